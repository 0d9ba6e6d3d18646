// What the record kinds of shapes share (the rectangular shape and the engraved text): the
// geometry item owns its parameter record, a pocket record, and its machinings share it with
// the item's lists; references, origin and definitions come from the record; machinings,
// copies, the user profile made of the shape, and the document block with its older forms.
#pragma once

#include "operations/OneUsinage.h"

class CPocket_dialog;

class CShapeOperation : public COneUsinage {
public:
    // The geometry item on the record (taken over).
    CShapeOperation(CPocket_dialog* record, int group);
    // A machining on an item's record and lists, owning its definition.
    CShapeOperation(CPocket_dialog* record, CDefUsi* definition, int group, int order, CGrElemTree* geometryList,
                    CGrElemTree* wallList, CGrElemTree* secondContourList, CGrElemTree* machinedGeometryList,
                    CGrElemTree* machinedSecondContourList, CGrElemTree* sweptSectionList, CDoubleArray* angles,
                    CByteArray* types, CStringArray* overlaps, CAttacheList* tabList);
    ~CShapeOperation() override;

    CDefUsiList* GetDefUsiList() override;
    void GetOriginName(CString* name) override;
    void SetOriginName(const CString& name) override;
    void GetReferences(double* a, double* x, double* y, double* z, double* d) override;
    void SetReferences(double a, double x, double y, double z, double d) override;
    // Its path computed at once, the definition's own tool standing in the document's list
    // meanwhile when the list lacks it (the definition then names its previous tool again).
    COneUsinage* NewMachining(CDefUsi* definition, int order) override;
    // An item with copies of its machinings in a new group, or a machining of the same item.
    COneUsinage* Clone() override;
    // The shape made into a user profile with its machinings (each list its own new tree);
    // none for a machining.
    COneUsinage* Duplicate() override;
    // The record's dialog; any answer but OK gives the values back.
    int Edit() override;
    // The kind's block, opening and closing lines included; loading starts after the opening
    // line (the reader made a geometry item on a new record).
    void Serialize(CArchive& ar) override;

    // Whether the last read made the operation part of the document (the reader frees it
    // otherwise).
    bool ReadKept() const;
    CPocket_dialog* GetShapeRecord() const { return m_Record; }

    // The lines and keys of the kind's block.
    struct BlockForm {
        const char* opening;       // "<rectangular_shape>"
        const char* closing;       // "</rectangular_shape>"
        const char* olderEnd;      // "RECTANGULAR SHAPE END"
        const char* olderRecord;   // the record's key below version 3
        const char* record;        // from version 3
        bool unknownGroupKept;     // a machining of a group not read keeps its number
    };

protected:
    virtual const BlockForm& Form() const = 0;
    // A new record of the kind (owner this operation), a copy of one, and a machining of the
    // kind on an item's lists.
    virtual CPocket_dialog* NewRecord() = 0;
    virtual void CopyRecord(CPocket_dialog& to, const CPocket_dialog& from) = 0;
    virtual CShapeOperation* MakeItem(CPocket_dialog* record, int group) = 0;
    virtual CShapeOperation* MakeMachining(CPocket_dialog* record, CDefUsi* definition, int group, int order,
                                           COneUsinage& item) = 0;
    // The Z reference of the user profile made of the shape.
    virtual double DuplicateZ() = 0;

    CPocket_dialog* m_Record = nullptr;
    bool m_OwnsRecord = true;
};
