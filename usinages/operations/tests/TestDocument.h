// A document for the operation tests: the two operation lists, a default origin name, a
// program origin, a machine, a current frame, and a link test that asks each machinable
// geometry item as the document does. It installs itself for its lifetime, as the operations'
// document, the active document and the tool records' document.
#pragma once

#include <cmath>
#include <functional>

#include "geometry/ActiveDocument.h"
#include "geometry/Matrix44.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "milling/MillingDocument.h"
#include "operations/OperationDocument.h"
#include "tools/MachiningDocument.h"

// One object answers for four interfaces, so the operations and tools under test share the same
// lists and counters. Keep one alive at a time: the constructor replaces whatever was installed,
// and the destructor sets null instead of restoring the earlier document.
class CTestDocument : public COperationDocument,
                      public CMillingDocument,
                      public CActiveDocument,
                      public CMachiningDocument {
public:
    CTestDocument()
    {
        SetOperationDocument(this);
        SetMillingDocument(this);
        SetActiveDocument(this);
        SetMachiningDocument(this);
    }
    ~CTestDocument() override
    {
        SetOperationDocument(nullptr);
        SetMillingDocument(nullptr);
        SetActiveDocument(nullptr);
        SetMachiningDocument(nullptr);
        // The installed pointers are already null when the operations are deleted, so their
        // destructors run with no document set. Only usinages is walked, because order holds the
        // same pointers and a second walk would delete them twice.
        if (ownsOperations)
            for (POSITION pos = usinages.GetHeadPosition(); pos;)
                delete usinages.GetNext(pos);
    }

    const CUsinageList& GetUsinages() const override { return usinages; }
    const CUsinageList& GetMachiningOrder() const override { return order; }
    void RemoveUsinage(COneUsinage* op) override
    {
        // The operation is unlinked from each list that holds it but not deleted, so it is no
        // longer freed by the destructor here. The counter goes up even if neither list had it.
        if (POSITION pos = usinages.Find(op))
            usinages.RemoveAt(pos);
        if (POSITION pos = order.Find(op))
            order.RemoveAt(pos);
        ++removed;
    }
    CString GetDefaultOriginName() override { return defaultName; }
    CProgramOriginElem* GetProgramOriginElem() override { return &origin; }
    CReferentiel* GetCurrentRef() override { return current; }
    CReferentiel* GetDefaultRef() override { return defaultRef; }
    // No number ever resolves to a referential here.
    CReferentiel* GetElemByNum(int) override { return nullptr; }
    const MachMecaProperties& GetMecaProperties() const override { return meca; }
    const MachFeedProperties& GetFeedProperties() const override { return feeds; }
    // The result 0 comes without the two output pointers being written, so a caller must not read
    // them.
    int GetGroupRenumbering(const int**, const int**) const override { return 0; }
    COneUsinage* GetEditedOperation() const override { return nullptr; }
    void ReportFileError(const char*, bool) override {}
    bool LinkHitsParts(const CVector& a, const CVector& b) override
    {
        // Counted before any early return, so the total is of calls, including links too short to
        // test.
        ++linkTests;
        // A link shorter than the tolerance never hits, even when a test has set its own function.
        if (a.Dist(b) < GEOM_TOL)
            return false;
        if (hits)
            return hits(a, b);
        for (POSITION pos = usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = usinages.GetNext(pos);
            if (!op->IsGeometryItem() || op->GetKind() == KIND_GEOMETRY_POOL || op->GetKind() == KIND_AUX_FUNCTION)
                continue;
            // Fresh copies for each operation, since Transform works in place and the next
            // operation needs the world points again. Without a referential the world points are
            // used as they are.
            CVector la = a, lb = b;
            if (CReferentiel* r = op->attributes.GetReferential()) {
                la.Transform(r->GetWorldToLocal());
                lb.Transform(r->GetWorldToLocal());
            }
            if (op->SegmentHitsGeometry(la, lb))
                return true;
        }
        return false;
    }
    void GetBoundingBox(CVector* min, CVector* max) override
    {
        // These starting values are also the result when no operation contributes a box.
        min->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
        max->Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
        for (POSITION pos = usinages.GetHeadPosition(); pos;) {
            CVector lo, hi;
            COneUsinage* op = usinages.GetNext(pos);
            op->ComputeBox(&lo, &hi);
            // A box whose low x exceeds its high x counts as empty and is skipped. Otherwise the
            // boxes are merged: x ranges 0 to 10 and 5 to 20 give 0 to 20.
            if (lo.x <= hi.x) {
                min->Set(std::fmin(min->x, lo.x), std::fmin(min->y, lo.y), std::fmin(min->z, lo.z));
                max->Set(std::fmax(max->x, hi.x), std::fmax(max->y, hi.y), std::fmax(max->z, hi.z));
            }
        }
    }
    void UpdateToolLinks(CDefUsiList*) override { ++toolLinks; }
    // Goes to the operation list alone, leaving the machining order and the side panel count
    // untouched.
    void AppendUsinage(COneUsinage* op) override { usinages.AddTail(op); }
    void AddUsinage(COneUsinage* op) override
    {
        usinages.AddTail(op);
        // Unlike Add, this puts geometry items into the machining order as well.
        order.AddTail(op);
        ++sidePanel;
    }
    void ShowInSidePanel(COneUsinage*) override { ++sidePanel; }
    void SetModifiedFlag(BOOL value) override { modified = value != 0; }
    // Returns the new count, so the first call gives 1 and the result is never 0 in a test.
    int RecomputeToolpaths() override { return ++recomputed; }
    void SetCurrentPosition(double x, double y, double z) override { position.Set(x, y, z); }
    void RepaintViews() override { ++repaints; }

    // Appends to the operation list and, for a machining, to the machining order.
    void Add(COneUsinage* op)
    {
        usinages.AddTail(op);
        if (!op->IsGeometryItem())
            order.AddTail(op);
    }

    // Replaces the geometry test of links when set.
    std::function<bool(const CVector&, const CVector&)> hits;
    CUsinageList usinages;
    CUsinageList order;
    CString defaultName = "DEFAULT";
    CProgramOriginElem origin;
    CReferentiel* current = nullptr;
    CReferentiel* defaultRef = nullptr;  // none unless a test gives one
    MachMecaProperties meca;
    MachFeedProperties feeds;
    // Set to false when the test keeps ownership of its operations, for instance if they live on
    // the stack; otherwise every operation in usinages must come from new.
    bool ownsOperations = true;
    int removed = 0;
    int toolLinks = 0;
    int repaints = 0;
    int linkTests = 0;
    // Shared by AddUsinage and ShowInSidePanel, so it cannot tell which of them was called.
    int sidePanel = 0;
    int recomputed = 0;
    bool modified = false;
    CVector position{0, 0, 0};
};
