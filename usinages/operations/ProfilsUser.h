// User profiles (kind 5) and built profiles (kind 6): machinings on a contour whose
// parameter record is the profile sheet. The geometry item (strategy -1, order 0) owns the
// sheet and the geometry; each machining (one per machining definition, order 1 up) shares
// both and owns its definition and path. A user profile builds its geometry from the sheet's
// element records whenever it is rebuilt; a built profile consumes the sheet's elements once
// and keeps the geometry it built.
#pragma once

#include "operations/OneUsinage.h"

class CProfils_PSheet;
class CGeomPage;

class CProfils_user : public COneUsinage {
public:
    // No record (the subclasses set theirs).
    explicit CProfils_user(int group);
    // The geometry item on a record; its geometry is built at once.
    CProfils_user(CProfils_PSheet* record, int group);
    // A machining on a geometry item's lists, with its record and definition.
    CProfils_user(CProfils_PSheet* record, CDefUsi* definition, int group, int order, CGrElemTree* geometryList,
                  CGrElemTree* wallList, CGrElemTree* secondContourList, CGrElemTree* machinedGeometryList,
                  CGrElemTree* machinedSecondContourList, CGrElemTree* sweptSectionList, CDoubleArray* angles,
                  CByteArray* types, CStringArray* overlaps, CAttacheList* tabList);
    // A geometry item deletes its record.
    ~CProfils_user() override;

    int GetKind() const override { return KIND_USER_PROFILE; }
    CString GetListText() override;
    COneUsinage* Clone() override;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record) override;
    int Edit() override;
    CDefUsiList* GetDefUsiList() override;
    COneUsinage* NewMachining(CDefUsi* definition, int order) override;
    void GetFingerprint(int* first, int* second) override;
    void ApplyPatternStep(CTransformation* record, int i, int j) override;
    void MoveBy(const CMatrix44& m) override { COneUsinage::MoveBy(m); }
    void RotateTo(const CMatrix44& m) override { COneUsinage::RotateTo(m); }
    void Mirror(const CMatrix44& m) override { COneUsinage::Mirror(m); }
    void Transform(const CMatrix44& m) override { COneUsinage::Transform(m); }
    // The profile family's record (opening and closing lines included); loading starts after
    // the opening line. A machining whose item was not read is not added to the document.
    void Serialize(CArchive& ar) override;
    void GetOriginName(CString* name) override;
    void SetOriginName(const CString& name) override;
    void GetReferences(double* a, double* x, double* y, double* z, double* d) override;
    // The plug-in name cleared (unless empty or a built-in page's "**" name) and the plain
    // geometry page made, with the same five references.
    void ReleaseShapePage() override;
    // The contour's state (closed, open, three-dimensional) and the second contour and walls
    // made again from the geometry.
    void AnalyseProfile() override;
    void SetReferences(double a, double x, double y, double z, double d) override;
    void GetMatrix(CMatrix44* out) override;
    void BuildGeometry() override;
    // Only while the record still has its elements: a geometry that cannot be built again
    // stays.
    void ClearPaths(bool keepSweptSection) override;
    void ComputeToolpath() override;
    int GetProfileMachType() override;
    CString GetSourceFileName() const override;
    void BuildTurnDisplay() override;

    // The second level and the walls of a geometry item read from a document, and the
    // record's contour state.
    void BuildDepthContour();

    CProfils_PSheet* GetRecord() const { return m_Sheet; }
    // The record's geometry page (none without a record).
    CGeomPage* GetPage() const;

protected:
    // A machining of this kind on the item's lists (Clone and NewMachining).
    virtual COneUsinage* MakeMachining(CDefUsi* definition, int group, int order);
    // The copy of a geometry item (Clone): the same kind on the sheet, owning its lists.
    virtual CProfils_user* MakeItem(CProfils_PSheet* record, int group);
    // Takes a machining's values that Clone copies from the source.
    static void CopyPlacementFrom(COneUsinage& to, const COneUsinage& from);

    CProfils_PSheet* m_Sheet = nullptr;
    bool m_OwnsSheet = true;
};

class CProfils_builded : public CProfils_user {
public:
    explicit CProfils_builded(int group) : CProfils_user(group) {}
    // Consumes the record's elements into the geometry at once.
    CProfils_builded(CProfils_PSheet* record, int group);
    using CProfils_user::CProfils_user;

    int GetKind() const override { return KIND_BUILT_PROFILE; }
    void Rebuild(double a0, double x0, double y0, double z0, double d0) override;
    void BuildGeometry() override;

protected:
    COneUsinage* MakeMachining(CDefUsi* definition, int group, int order) override;
    CProfils_user* MakeItem(CProfils_PSheet* record, int group) override;
};

// The built profile made from a chain of elements that the profile builder collected (taken
// over), its sheet run modally, and on OK its machinings made and every tool path
// recomputed. The sheet's modal result (1 OK, 2 cancel, -1 failure); on cancel the document
// is as it was.
int Profile_Create_From_Chain(CGrElemTree* chain, BYTE contourState, int machType, double a, double d, double x,
                              double y, double z);

// The element takes the number of its record's header line (" ID=").
void Read_Elem_Id(const CString& line, CGraphicElem* elem);
// Builds a new machining's path (UpdateAfterEdit) with its definition's own tool standing in
// the document's tool list when the list lacks it; the list and the definition's tool index
// are as before afterwards.
void Machining_Update_With_Tool(COneUsinage& m, CDefUsi* definition);
