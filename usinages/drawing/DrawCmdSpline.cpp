// The spline-by-points object: each point of the spline under the typed values.
#include <cmath>

#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "drawing/DrawCmd.h"
#include "drawing/DrawCmdSupport.h"
#include "geometry/Geometrie.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"

using namespace drawcmd;

namespace {

double ToRad(double deg) { return deg * M_PI / 180.0; }

// The parameter of the X value along the element ("Longueur": a length along it).
double ParamOf(CCoordBar* bar, CGeometrie& e)
{
    double t = bar->Val(FX);
    if (bar->lengthMode.m_hWnd && bar->lengthMode.GetCurSel() == 1 && e.ComputeLength() > 0)
        t /= e.ComputeLength();
    return t;
}

}  // namespace

void CDrawCmdSpline::Begin(BYTE mode)
{
    CCoordBar* bar = m_Bar;
    if (!bar)
        return;
    const int index = ResetForBegin(mode, 0, ID_COORD_X);
    if (index == 2) {
        SetupParamFields();
        UpdateLocks();
    } else {
        SetupFields(FALSE);
    }
    bar->coordType = static_cast<signed char>(index + 1);
    bar->savedPick = nullptr;
    EnableFields();
}

void CDrawCmdSpline::ApplyOnElement(CVector* point, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!bar || !point)
        return;
    bar->UpdateData(TRUE);
    const double X = bar->Val(FX), Y = bar->Val(FY), Z = bar->Val(FZ), L = bar->Val(FL);
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL), a = bar->Typed(FA);
    if (bar->coordType == COORD_PARAM) {
        auto* e = snapped && snapped->GetElement() ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
        if (!e)
            return;
        CVector p;
        e->GetPointAt(ParamOf(bar, *e), &p);
        snapped->SetPickPoint(p, Plane());
        CVector n = NormalAt(*e, p);
        n.SetLength(std::fabs(Y));
        *point = Nearer3D(p + n, p - n, *point);
        return;
    }
    const CVector o = Origin(bar);
    const bool records = PickCount() > 0;
    bool hasB = false;
    CVector b;
    switch (bar->coordType) {
    case COORD_ABS:
        hasB = records;
        b = LastPickedPoint();
        break;
    case COORD_INC:
        hasB = true;
        b = LastPickedPoint();
        if (a && records)
            b = Placed(Picks()->GetTail());
        break;
    default:
        hasB = true;
        b = records ? LastPickedPoint() : CoordReferencePoint();
        break;
    }
    double deg = bar->Val(FA);
    if (bar->coordType == COORD_REF)
        deg += CoordReferenceAngle() * 180.0 / M_PI;
    const double r = ToRad(deg);
    const double z = o.z + Z;
    if (l && a) {
        if (hasB)
            *point = CVector(b.x + L * std::cos(r), b.y + L * std::sin(r), b.z + Z);
    } else if (x && y) {
        *point = CVector(o.x + X, o.y + Y, z);
    } else if (x && a) {
        if (hasB)
            *point = CVector(b.x + X, b.y + X * std::tan(r), b.z + Z);
    } else if (x && l) {
        if (std::fabs(X) > L) {
            *point = CVector(o.x + (X > 0 ? L : -L), o.y, z);
        } else {
            const double s = std::sqrt(L * L - X * X);
            *point = CVector(o.x + X, o.y + s, z);
            const CVector field(X, Y, Z), alt(X, o.y - s, Z);
            if (field.Dist2(*point) > field.Dist2(alt))
                point->y = o.y - s;
        }
    } else if (y && a) {
        if (hasB && std::fabs(std::tan(r)) > 1e-12)
            *point = CVector(b.x + Y / std::tan(r), b.y + Y, b.z + Z);
    } else if (y && l) {
        if (std::fabs(Y) > L) {
            *point = CVector(o.x, o.y + (Y > 0 ? L : -L), z);
        } else {
            const double s = std::sqrt(L * L - Y * Y);
            *point = CVector(o.x + s, o.y + Y, z);
            const CVector field(X, Y, Z), alt(o.x - s, Y, Z);
            if (field.Dist2(*point) > field.Dist2(alt))
                point->x = o.x - s;
        }
    }
}

bool CDrawCmdSpline::ApplyTypedValues(CVector* result, CVector c, ElPick* snapped)
{
    CCoordBar* bar = m_Bar;
    if (!result)
        return false;
    *result = c;
    if (!bar)
        return false;
    bar->UpdateData(FALSE);
    result->z = bar->Typed(FZ) ? bar->Val(FZ) : 0;
    if (bar->complete) {
        ApplyOnElement(result, snapped);
        return true;
    }
    const bool x = bar->Typed(FX), y = bar->Typed(FY), l = bar->Typed(FL);
    const bool a = bar->Typed(FA) && bar->fieldLayout != 3;
    const bool hasG = snapped != nullptr;
    const CVector g = hasG ? Placed(snapped) : c;
    if (bar->coordType == COORD_PARAM) {
        *result = c;
        auto* e = snapped && snapped->GetElement() ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane())) : nullptr;
        if (!e)
            return false;
        if (x) {
            CVector p;
            e->GetPointAt(ParamOf(bar, *e), &p);
            snapped->SetPickPoint(p, Plane());
            const CVector n = NormalAt(*e, p);
            if (n.LengthXY() > 0)
                ProjectPointOnLine(p, p + n, c, result);
        } else if (y) {
            CVector n = NormalAt(*e, g);
            n.SetLength(std::fabs(bar->Val(FY)));
            *result = Nearer3D(g + n, g - n, c);
        }
        return true;
    }
    if (!x && !y && !a && !l) {
        *result = g;
        return true;
    }
    CVector o = Origin(bar);
    if (bar->Typed(FZ) && bar->coordType == COORD_ABS)
        o.z = bar->Val(FZ);
    const CVector b = PickCount() > 0 || bar->coordType == COORD_INC ? LastPickedPoint() : o;
    if (x || y || a) {
        double deg = bar->Val(FA);
        if (bar->coordType == COORD_REF)
            deg += CoordReferenceAngle() * 180.0 / M_PI;
        const double r = ToRad(deg);
        if (x)
            *result = CVector(o.x + bar->Val(FX), g.y, o.z);
        else if (y)
            *result = CVector(g.x, o.y + bar->Val(FY), o.z);
        else
            ProjectPointOnLine(b, CVector(b.x + std::cos(r), b.y + std::sin(r), b.z), c, result);
        CGeometrie* e = snapped && snapped->GetPickPoint().GetKind() == POINT_ON_ELEMENT && snapped->GetElement()
                            ? dynamic_cast<CGeometrie*>(snapped->GetPlacedElem(Plane()))
                            : nullptr;
        if (e) {
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi);
            const double span = std::max(hi.Dist(lo), 1.0);
            CVector p0, p1;
            if (a) {
                p0 = b;
                p1 = CVector(result->x, result->y, 0);
            } else if (x) {
                p0 = CVector(result->x, lo.y, result->z);
                p1 = CVector(result->x, hi.y, result->z);
            } else {
                p0 = CVector(lo.x, result->y, result->z);
                p1 = CVector(hi.x, result->y, result->z);
            }
            CVector d = p1 - p0;
            if (d.Length() <= kTol)
                d = x ? CVector(0, 1, 0) : CVector(1, 0, 0);
            d.SetLength(span);
            CVector hit;
            if (NearestCrossing(*e, p0 - d * 1.1, p0 + d * 1.1, c, &hit))
                *result = hit;
        }
        return true;
    }
    // Only the length: at that distance from the base towards the snapped point or the cursor.
    CVector d = g - b;
    if (d.Length() > 0)
        d.SetLength(bar->Val(FL));
    *result = b + d;
    if (snapped && snapped->GetElement() &&
        (snapped->GetElement()->IsContourElement() || snapped->GetElement()->GetType() == 110))
        *result = g;
    return false;
}
