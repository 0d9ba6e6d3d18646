// The hole operation (kind 3). One class, two roles told apart by the strategy byte:
// - the hole set (strategy -1) owns the hole record with its positions and shows one point
//   per position; it has no tool path;
// - a hole machining (strategy = the drilling cycle type 0 to 10) shares the hole set's record
//   and geometry, keeps its machining definition, its drawn hole shapes and its drilling path.
#pragma once

#include "operations/OneUsinage.h"

class CArchive;
class CPercage_dialog;
class CPosition;
class CTool;

class CPercages : public COneUsinage {
public:
    // A new hole set on the record (owned from now on); builds its position points.
    CPercages(int group, CPercage_dialog* record);
    // A hole machining on a record and the lists of the operation `set` (the hole set or one
    // of its machinings): shared, never freed. Owns the definition unless it is dependent.
    CPercages(CPercage_dialog* record, CDefUsi* definition, int group, int order, COneUsinage& set);
    ~CPercages() override;

    CPercage_dialog* GetRecord() const { return m_Record; }
    // After reading: whether the block put the operation into the document. One that it did
    // not (a machining whose hole set is missing, which also marks the document damaged, a
    // block of group 0 or of a version between 2 and 3, no document) is the caller's to delete.
    bool ReadKept() const { return m_Kept; }

    // ---- the protocol ----
    void Serialize(CArchive& ar) override;
    int GetKind() const override { return KIND_HOLES; }
    void Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType) override;
    void ComputeBox(CVector* min, CVector* max, const CMatrix44* frame = nullptr) override;
    // The box of what Draw shows (the set's points, a machining's hole shapes), in world
    // coordinates: the view's fit takes it. Left as it is when nothing is drawn.
    void GetDrawnBox(CVector* min, CVector* max);
    void GetExtentsInFrame(CVector* min, CVector* max, CVector dirX, CVector dirY) override;
    CString GetListText() override;
    COneUsinage* Clone() override;
    CElPickList* BuildPathList(const int pick[2], const CMatrix44& view, int tolerance) override;
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* record) override;
    int Edit() override;
    CDefUsiList* GetDefUsiList() override;
    COneUsinage* NewMachining(CDefUsi* definition, int order) override;
    void GetFingerprint(int* first, int* second) override;
    void ApplyPatternStep(CTransformation* record, int i, int j) override;
    // TranslateByMatrix: the hole set's reference point through the matrix.
    void MoveBy(const CMatrix44& m) override;
    // PlaceByMatrix: the reference point through the matrix, its turn about Z added to A.
    void RotateTo(const CMatrix44& m) override;
    // TransformByMatrix: the position points through the matrix, the references folded into
    // the positions (A, X, Y, D become 0, Z kept).
    void Mirror(const CMatrix44& m) override;
    void Transform(const CMatrix44& m) override { Mirror(m); }
    void GetOriginName(CString* name) override;
    void SetOriginName(const CString& name) override;
    // D is always answered 0.
    void GetReferences(double* a, double* x, double* y, double* z, double* d) override;
    void SetReferences(double a, double x, double y, double z, double d) override;
    COneUsinage* CopyAsDependent(COneUsinage* repeated) override;
    void BuildGeometry() override;
    void ClearPaths(bool keepSweptSection) override;
    void ComputeToolpath() override;
    int GetHoleModeFlag() override;
    CPercage_dialog* GetHoleSet() const override { return m_Record; }
    // The set's points placed again from its record, and the paths of the machinings that
    // share the record computed again.
    void RebuildFromRecord();

    // The drawn shapes of the machined holes: none in a hole set; shared by a dependent
    // machining with the machining it repeats.
    CGrElemTree* HoleShapes = nullptr;

    // The dialog run by Edit (tests answer it): the modal result, 1 for OK. Without one the
    // record's own dialog runs.
    static int (*EditHook)(CPercage_dialog& record);

private:
    // Where the record is placed: the position p at (X + x cos A - y sin A, ...).
    CVector Place(const CPosition& p) const;
    // One drilling computation into the list.
    void ComputeOnce(CGrElemTree& into, int computation, int computations, int causingPhase);
    // Takes over a hole set's record and lists (the reader's relinking).
    void ShareSet(CPercages& set);

    CPercage_dialog* m_Record;
    bool m_OwnsRecord;
    bool m_Kept = false;
    friend struct PercagesReader;
};

