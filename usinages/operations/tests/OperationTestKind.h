// An operation kind for tests: the base protocol with a plain parameter record (references,
// origin name, definition list) and the kind code chosen by the test. Tests of other folders
// that need an operation include it too.
#pragma once

#include <functional>

#include "base/CString.h"
#include "operations/OneUsinage.h"

// Stands in for a real operation kind. An item keeps its parameters in its own fields; a machining
// made from it points back through record, and the accessors of references, origin name and
// definitions go through Record(), so they reach one shared set. Tests steer the rest through the
// public fields and hooks.
class CTestOperation : public COneUsinage {
public:
    explicit CTestOperation(int groupNumber = 0, int kindCode = 5) : COneUsinage(groupNumber), kind(kindCode) {}
    // A machining on the item's lists, with the item's record.
    CTestOperation(CTestOperation& item, int order, int kindCode)
        : COneUsinage(item.group, order, item.geometry, item.walls, item.secondContour, item.machinedGeometry,
                      item.machinedSecondContour, item.sweptSection, item.draftAngles, item.draftTypes,
                      item.draftOverlaps, item.tabs),
          kind(kindCode),
          record(&item)
    {
    }

    int GetKind() const override { return kind; }
    CString GetListText() override { return CString("test"); }
    // Gives null unless the test has set onClone.
    COneUsinage* Clone() override { return onClone ? onClone(*this) : nullptr; }
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS*) override { return 0; }
    int Edit() override { return 2; }
    CDefUsiList* GetDefUsiList() override { return &Record().definitions; }
    COneUsinage* NewMachining(CDefUsi* definition, int order) override
    {
        // Passes Record() and not this object, so a machining made from another machining still
        // hangs on the item and record is never more than one step deep.
        CTestOperation* m = new CTestOperation(Record(), order, kind);
        m->SetDefUsi(definition);
        m->strategy = 0;
        return m;
    }
    void GetFingerprint(int* a, int* b) override
    {
        if (a)
            *a = 0;
        if (b)
            *b = 0;
    }
    void ApplyPatternStep(CTransformation*, int, int) override {}
    void MoveBy(const CMatrix44& m) override { COneUsinage::MoveBy(m); }
    void RotateTo(const CMatrix44& m) override { COneUsinage::RotateTo(m); }
    void Mirror(const CMatrix44& m) override { COneUsinage::Mirror(m); }
    void Transform(const CMatrix44& m) override { COneUsinage::Transform(m); }
    void GetOriginName(CString* name) override
    {
        if (name)
            *name = Record().originName;
    }
    void SetOriginName(const CString& name) override { Record().originName = name; }
    // Order A, X, Y, Z, D. All five pointers must be valid, whereas GetFingerprint and
    // GetOriginName accept null.
    void GetReferences(double* a, double* x, double* y, double* z, double* d) override
    {
        const CTestOperation& r = Record();
        *a = r.refs[0];
        *x = r.refs[1];
        *y = r.refs[2];
        *z = r.refs[3];
        *d = r.refs[4];
    }
    void SetReferences(double a, double x, double y, double z, double d) override
    {
        // Written through a machining, the values change for its item and for the item's other
        // machinings too.
        CTestOperation& r = Record();
        r.refs[0] = a;
        r.refs[1] = x;
        r.refs[2] = y;
        r.refs[3] = z;
        r.refs[4] = d;
    }
    void BuildGeometry() override
    {
        // Counted before the hook runs, so onBuild already sees the current call in built.
        // ComputeToolpath does the same with computed.
        ++built;
        if (onBuild)
            onBuild(*this);
    }
    void ComputeToolpath() override
    {
        ++computed;
        if (onCompute)
            onCompute(*this);
    }
    int GetHoleModeFlag() override { return holeMode; }
    int GetProfileMachType() override { return machType; }

    // The record: the item's own, shared by its machinings.
    CTestOperation& Record() { return record ? *record : *this; }

    int kind;
    // Null in an item. It is not owned, so the item has to outlive its machinings.
    CTestOperation* record = nullptr;
    double refs[5] = {0, 0, 0, 0, 0};  // A, X, Y, Z, D
    CString originName;
    // Used in the item only; in a machining this list is bypassed, since GetDefUsiList goes
    // through Record().
    CDefUsiList definitions;
    int holeMode = 0;
    int machType = 0;
    int built = 0;
    int computed = 0;
    // The hooks may stay empty: each is tested before its call, as calling an empty std::function
    // throws.
    std::function<void(CTestOperation&)> onBuild;
    std::function<void(CTestOperation&)> onCompute;
    std::function<COneUsinage*(CTestOperation&)> onClone;
};
