// A document for the operation tests: the two operation lists, a default origin name, a
// program origin, a machine, rotary axes about Z (axis 1) and X (axis 2) through the origin,
// and a link test that asks each machinable geometry item as the document does. It installs
// itself for its lifetime.
#pragma once

#include "geometry/Matrix44.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "operations/OperationDocument.h"

class CTestDocument : public COperationDocument {
public:
    CTestDocument() { SetOperationDocument(this); }
    ~CTestDocument() override
    {
        SetOperationDocument(nullptr);
        if (ownsOperations)
            for (POSITION pos = usinages.GetHeadPosition(); pos;)
                delete usinages.GetNext(pos);
    }

    const CUsinageList& GetUsinages() const override { return usinages; }
    const CUsinageList& GetMachiningOrder() const override { return order; }
    void RemoveUsinage(COneUsinage* op) override
    {
        if (POSITION pos = usinages.Find(op))
            usinages.RemoveAt(pos);
        if (POSITION pos = order.Find(op))
            order.RemoveAt(pos);
        ++removed;
    }
    CString GetDefaultOriginName() override { return defaultName; }
    CProgramOriginElem* GetProgramOriginElem() override { return &origin; }
    CReferentiel* GetCurrentRef() override { return current; }
    bool IsLayerShown(int layer) override { return layers[layer]; }
    const MachMecaProperties& GetMecaProperties() const override { return meca; }
    // Axis 1 turns about Z, axis 2 about X, both through the world origin, on the table.
    void ApplyRotaryAxes(CMatrix44& m, CMatrix44*, double a1, double a2) override
    {
        if (!IsEqual(a2, 0.0))
            m.Rotate(0, a2);
        if (!IsEqual(a1, 0.0))
            m.Rotate(2, a1);
    }
    bool LinkHitsParts(const CVector& a, const CVector& b) override
    {
        ++linkTests;
        if (a.Dist(b) < GEOM_TOL)
            return false;
        for (POSITION pos = usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = usinages.GetNext(pos);
            if (!op->IsGeometryItem() || op->GetKind() == KIND_GEOMETRY_POOL || op->GetKind() == KIND_AUX_FUNCTION)
                continue;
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
        min->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
        max->Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
        for (POSITION pos = usinages.GetHeadPosition(); pos;) {
            CVector lo, hi;
            COneUsinage* op = usinages.GetNext(pos);
            op->ComputeBox(&lo, &hi);
            if (lo.x <= hi.x) {
                min->Set(std::fmin(min->x, lo.x), std::fmin(min->y, lo.y), std::fmin(min->z, lo.z));
                max->Set(std::fmax(max->x, hi.x), std::fmax(max->y, hi.y), std::fmax(max->z, hi.z));
            }
        }
    }
    void UpdateToolLinks(CDefUsiList*) override { ++toolLinks; }
    void RepaintViews() override { ++repaints; }
    void EditInSketcher(COneUsinage*) override {}

    // Appends to the operation list and, for a machining, to the machining order.
    void Add(COneUsinage* op)
    {
        usinages.AddTail(op);
        if (!op->IsGeometryItem())
            order.AddTail(op);
    }

    CUsinageList usinages;
    CUsinageList order;
    CString defaultName = "DEFAULT";
    CProgramOriginElem origin;
    CReferentiel* current = nullptr;
    MachMecaProperties meca;
    bool layers[3] = {true, true, true};
    bool ownsOperations = true;
    int removed = 0;
    int toolLinks = 0;
    int repaints = 0;
    int linkTests = 0;
};
