#include "Quillo/app/DynamicEditBox.h"

#include "Quillo/app/SketchDC.h"
#include "Quillo/app/tools.h"
#include "Quillo/constraint.h"
#include "Quillo/selection.h"
#include "Quillo/undoredo.h"
#include "Quillo/util.h"
#include "Quillo/view.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

#include "ui/DC.h"
#include "ui/GdiObjects.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace {

constexpr double kEmpty = 999999999.0;
constexpr double kPi = 3.14159265358979323846;

struct Px {
    int x, y;
};

Px Screen(double x, double y) { return {ToScreenX(x), ToScreenY(y)}; }

double Dist(double ax, double ay, double bx, double by) { return std::hypot(ax - bx, ay - by); }

CMatrix44 Translation(double dx, double dy)
{
    CMatrix44 m;
    m.SetTranslation(dx, dy, 0);
    return m;
}

CMatrix44 RotationAbout(double cx, double cy, double angle)
{
    CMatrix44 r;
    r.SetRotation(2, angle);
    return Translation(-cx, -cy) * r * Translation(cx, cy);
}

CMatrix44 UniformScale(double s)
{
    CMatrix44 m;
    m.m[0] = m.m[5] = m.m[10] = s;
    return m;
}

int SignOf(double v) { return v > 0 ? 1 : v < 0 ? -1 : 0; }

}  // namespace

DynamicEditBox& SketchEditFrame()
{
    static DynamicEditBox box;
    return box;
}

bool DynamicEditBox::Empty() const { return IsEqual(x0, kEmpty); }

void DynamicEditBox::Fit()
{
    double xmin = kEmpty, ymin = kEmpty, xmax = -kEmpty, ymax = -kEmpty;
    // Points of the datum and points of entities that are not POINT entities leave the
    // selection; so do the datum's lines.
    selection.erase(std::remove_if(selection.begin(), selection.end(),
                                   [](const SelectionItem& s) {
                                       if (s.kind == PICK_POINT) {
                                           const hEntity e = EntityOf(s.pointId);
                                           const SketchEntity* en = SketchEntityById(e);
                                           return e == REFERENCE_ENTITY || !en || en->kind != ENTITY_POINT;
                                       }
                                       return s.kind == PICK_LINE && EntityOf(s.lineId) == REFERENCE_ENTITY;
                                   }),
                    selection.end());
    if (SK)
        for (const SelectionItem& s : selection) {
            hEntity e = 0;
            if (s.kind == PICK_POINT)
                e = EntityOf(s.pointId);
            else if (s.kind == PICK_LINE)
                e = EntityOf(s.lineId);
            else if (s.kind == PICK_ENTITY)
                e = s.entityId;
            if (!e)
                continue;
            for (int i = 0; i < SK->edgeCount; ++i) {
                const SketchEdge& d = SK->edges[i];
                if (d.entity != e)
                    continue;
                xmin = std::min({xmin, d.x0, d.x1});
                ymin = std::min({ymin, d.y0, d.y1});
                xmax = std::max({xmax, d.x0, d.x1});
                ymax = std::max({ymax, d.y0, d.y1});
            }
        }
    if (!IsEqual(xmin, kEmpty)) {
        const double margin = ToModelLength(4);
        xmin -= margin;
        ymin -= margin;
        xmax += margin;
        ymax += margin;
    }
    x0 = xmin, y0 = ymin;
    x1 = xmax, y1 = ymin;
    x2 = xmax, y2 = ymax;
    x3 = xmin, y3 = ymax;
}

void DynamicEditBox::Draw() const
{
    if (Empty() || !sketchDC.dc)
        return;
    const Px c[4] = {Screen(x0, y0), Screen(x1, y1), Screen(x2, y2), Screen(x3, y3)};
    CPen grey(PS_SOLID, 3, RGB(127, 127, 127));
    CBrush greyBrush(RGB(127, 127, 127));
    CPen* oldPen = sketchDC.dc->SelectObject(&grey);
    CBrush* oldBrush = sketchDC.dc->SelectObject(&greyBrush);
    int mx, my;
    auto map = [&](Px p) {
        mx = p.x + viewClientWidth / 2;
        my = viewClientHeight / 2 - p.y;
    };
    map(c[0]);
    sketchDC.dc->MoveTo(mx, my);
    for (int i = 1; i <= 4; ++i) {
        map(c[i % 4]);
        sketchDC.dc->LineTo(mx, my);
    }
    sketchDC.dc->SelectObject(oldPen);
    sketchDC.dc->SelectObject(oldBrush);
    SetDrawColor(19);
    for (int i = 0; i < 4; ++i) {
        const Px a = c[i], b = c[(i + 1) % 4];
        const Px handles[2] = {a, {(a.x + b.x) / 2, (a.y + b.y) / 2}};
        for (const Px h : handles)
            DrawFillRect(h.x - 3, h.y + 3, h.x + 4, h.y - 4);
    }
}

int DynamicEditBox::HitCorner(int mx, int my) const
{
    const Px c[4] = {Screen(x0, y0), Screen(x1, y1), Screen(x2, y2), Screen(x3, y3)};
    const int k[4] = {2, 1, 4, 3};
    for (int i = 0; i < 4; ++i)
        if (Dist(c[i].x, c[i].y, mx, my) < 4)
            return k[i];
    return 0;
}

int DynamicEditBox::HitSideMiddle(int mx, int my) const
{
    const Px c[4] = {Screen(x0, y0), Screen(x1, y1), Screen(x2, y2), Screen(x3, y3)};
    for (int i = 0; i < 4; ++i) {
        const Px a = c[i], b = c[(i + 1) % 4];
        if (Dist((a.x + b.x) / 2.0, (a.y + b.y) / 2.0, mx, my) < 4)
            return i + 1;
    }
    return 0;
}

int DynamicEditBox::HitSide(int mx, int my) const
{
    const Px c[4] = {Screen(x0, y0), Screen(x1, y1), Screen(x2, y2), Screen(x3, y3)};
    for (int i = 0; i < 4; ++i) {
        const Px a = c[i], b = c[(i + 1) % 4];
        if (PointSegmentDistance(mx, my, a.x, a.y, b.x - a.x, b.y - a.y, true) < 4)
            return i + 1;
    }
    return 0;
}

bool DynamicEditBox::Contains(int mx, int my) const
{
    const double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
    for (int i = 0; i < 4; ++i) {
        const int j = (i + 1) % 4;
        const double sx = xs[j] - xs[i], sy = ys[j] - ys[i];
        const Px p = Screen(xs[i], ys[i]);
        const double vx = mx - p.x, vy = my - p.y;
        if (sx * vy - sy * vx < 0)
            return false;
    }
    return true;
}

int DynamicEditBox::MouseDown(int mx, int my)
{
    int k;
    if ((k = HitCorner(mx, my)))
        mode = static_cast<signed char>(10 + k);
    else if ((k = HitSideMiddle(mx, my)))
        mode = static_cast<signed char>(20 + k);
    else if ((k = HitSide(mx, my)))
        mode = static_cast<signed char>(30 + k);
    else if (!Empty() && Contains(mx, my))
        mode = 40;
    else
        mode = 0;
    if (mode)
        UndoRememberOnce();
    pressX = ToModelLength(mx);
    pressY = ToModelLength(my);
    return mode;
}

void DynamicEditBox::MouseMove(int mx, int my, int* lastX, int* lastY)
{
    if (mode == 0)
        return;
    CMatrix44 m;
    const int k = mode % 10;
    const double ax = (k == 2 || k == 4) ? x1 - x0 : x2 - x1, ay = (k == 2 || k == 4) ? y1 - y0 : y2 - y1;
    auto project = [&](int px, int py, double* x, double* y) {
        ProjectPointOnLine(x, y, ToModelLength(px), ToModelLength(py), pressX, pressY, ax, ay);
    };
    if (mode == 40) {
        m = Translation(ToModelLength(mx - *lastX), ToModelLength(my - *lastY));
    } else if (mode > 30) {
        double cx, cy, lx, ly;
        project(mx, my, &cx, &cy);
        project(*lastX, *lastY, &lx, &ly);
        m = Translation(cx - lx, cy - ly);
    } else if (mode > 20) {
        double cx, cy, lx, ly;
        project(mx, my, &cx, &cy);
        project(*lastX, *lastY, &lx, &ly);
        const double dx = ax + (cx - lx), dy = ay + (cy - ly);
        const double a = std::hypot(ax, ay);
        if (a <= 0)
            return;
        m = UniformScale(std::hypot(dx, dy) / a);
    } else {
        const double cx = (x0 + x2) / 2, cy = (y0 + y2) / 2;
        const double w = std::hypot(x1 - x0, y1 - y0), h = std::hypot(x0 - x3, y0 - y3);
        const double xs[4] = {x0, x1, x2, x3}, ys[4] = {y0, y1, y2, y3};
        // The grabbed corner and its neighbour: k 1 -> c1 (c0), 2 -> c0 (c1), 3 -> c3 (c0), 4 -> c2 (c3).
        const int g = k == 1 ? 1 : k == 2 ? 0 : k == 3 ? 3 : 2;
        const int n = g == 1 ? 0 : g == 0 ? 1 : g == 2 ? 3 : 0;
        const double a0 = CVector(xs[g] - cx, ys[g] - cy, 0).AngleXY();
        const double mxm = ToModelX(mx), mym = ToModelY(my);
        double a1 = CVector(mxm - cx, mym - cy, 0).AngleXY();
        m = RotationAbout(cx, cy, a1 - a0);
        CVector G(xs[g], ys[g], 0), N(xs[n], ys[n], 0);
        G.Transform(m);
        N.Transform(m);
        int gx = ToScreenX(G.x), gy = ToScreenY(G.y);
        const int nx = ToScreenX(N.x), ny = ToScreenY(N.y);
        const int snap = SnapRubberBand(1, nx, ny, &gx, &gy);
        if (snap) {
            // A width side (c0-c1 or c2-c3) reported horizontal, or the height side c3-c0
            // reported vertical: the offset spans w across; else h.
            // G-N is a width side (c1-c0, c0-c1, c2-c3) but for c3-c0, a height side.
            const bool widthSide = g != 3;
            const bool wide = (widthSide && snap == 2) || (!widthSide && snap == 1);
            const int sx = SignOf(mxm - cx), sy = SignOf(mym - cy);
            const double ox = sx * (wide ? w : h) / 2, oy = sy * (wide ? h : w) / 2;
            a1 = CVector(ox, oy, 0).AngleXY();
            m = RotationAbout(cx, cy, a1 - a0);
        }
    }
    Apply(m);
    *lastX = mx;
    *lastY = my;
    solvePending = 1;
    InvalidateSketchView();
}

void DynamicEditBox::ApplyValue(double value)
{
    CMatrix44 m;
    const int k = mode % 10;
    switch (mode / 10) {
    case 1: m = RotationAbout((x0 + x2) / 2, (y0 + y2) / 2, value * kPi / 180.0); break;
    case 2: m = UniformScale(value); break;
    case 3: m = (k == 2 || k == 4) ? Translation(value * 1000, 0) : Translation(0, value * 1000); break;
    default: return;
    }
    Apply(m);
    solvePending = 1;
    InvalidateSketchView();
}

void DynamicEditBox::Apply(const CMatrix44& m)
{
    if (!SK)
        return;
    if (!selection.empty())
        UndoRemember();
    // Each entity moves once, even when a POINT entity is selected as a point and as an entity.
    std::vector<hEntity> moved;
    for (const SelectionItem& s : selection) {
        hEntity e = 0;
        if (s.kind == PICK_POINT)
            e = EntityOf(s.pointId);
        else if (s.kind == PICK_LINE)
            e = EntityOf(s.lineId);
        else if (s.kind == PICK_ENTITY)
            e = s.entityId;
        const SketchEntity* en = e ? SketchEntityById(e) : nullptr;
        if (!en || e == REFERENCE_ENTITY || std::find(moved.begin(), moved.end(), e) != moved.end())
            continue;
        moved.push_back(e);
        for (int p = 0; p < en->pointCount; ++p) {
            double x, y;
            SketchGetPoint(PointKey(e, p), &x, &y);
            CVector v(x, y, 0);
            v.Transform(m);
            SketchSetPoint(PointKey(e, p), v.x, v.y);
        }
    }
    for (const SelectionItem& s : selection)
        if (s.kind == PICK_CONSTRAINT)
            if (SketchConstraint* c = SketchFindConstraint(s.constraintId))
                MeasureConstraintValue(c);
    double* xs[4] = {&x0, &x1, &x2, &x3};
    double* ys[4] = {&y0, &y1, &y2, &y3};
    for (int i = 0; i < 4; ++i) {
        CVector v(*xs[i], *ys[i], 0);
        v.Transform(m);
        *xs[i] = v.x;
        *ys[i] = v.y;
    }
}
