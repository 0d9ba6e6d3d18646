#include "document/SketchExchange.h"

#include <cmath>
#include <memory>
#include <vector>

#include "document/SketchModel.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"

namespace {

constexpr double kTol = 0.0005;
constexpr double kMicro = 1000.0;

CVector Start(CGeometrie* g)
{
    CVector p;
    g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector End(CGeometrie* g)
{
    CVector p;
    g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

bool Near(const CVector& a, const CVector& b) { return std::fabs(a.x - b.x) < kTol && std::fabs(a.y - b.y) < kTol; }

void Constraint(int kind, uint32_t a, uint32_t b)
{
    SketchConstraint c;
    SketchModel::ClearConstraintRecord(c);
    c.kind = kind;
    c.ids[0] = a;
    c.ids[1] = b;
    Sketch().AddConstraint(c);
}

// What the walk remembers of the entity before.
struct Placed {
    uint32_t entity = 0;
    int kind = -1;
    uint32_t startPoint = 0, endPoint = 0;  // the points standing for the element's ends
    CVector start, end;                     // the element's ends (sketch plane, before scaling)
    CGeometrie* first = nullptr;            // its first and last element, for the turns
    CGeometrie* last = nullptr;
};

}  // namespace

void WriteExchangeUsi(CGrElemTree* elements, int planeMode)
{
    if (!elements || elements->IsEmpty())
        return;
    SketchModel& model = Sketch();
    std::vector<CGeometrie*> source;
    for (POSITION pos = elements->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(elements->GetNext(pos)))
            source.push_back(g);
    if (source.empty())
        return;
    const bool closed = Near(Start(source.front()), End(source.back()));
    // The elements as the sketch sees them: in plane mode 1 permuted copies.
    std::vector<std::unique_ptr<CGeometrie>> copies;
    std::vector<CGeometrie*> used;
    for (size_t i = 0; i < source.size(); ++i) {
        CGeometrie* g = source[i];
        g->SetId(static_cast<int>(i) + 1);
        if (planeMode == 1) {
            CGeometrie* c = g->Duplicate();
            c->RotateAxesInv();
            c->SetZ(0);
            c->SetId(static_cast<int>(i) + 1);
            copies.emplace_back(c);
            g = c;
        }
        used.push_back(g);
    }

    Placed prev, first;
    bool onlyCircle = false;
    int entitiesMade = 0;
    for (size_t i = 0; i < used.size(); ++i) {
        CGeometrie* g = used[i];
        Placed cur;
        cur.first = cur.last = g;
        cur.start = Start(g);
        cur.end = End(g);
        bool circle = false;
        if (dynamic_cast<CSegment_type*>(g)) {
            cur.kind = SK_SEGMENT;
            cur.entity = model.AddEntityOfKind(SK_SEGMENT);
            cur.startPoint = SketchKey(cur.entity, 0);
            cur.endPoint = SketchKey(cur.entity, 1);
            model.SetPointParams(cur.start.x * kMicro, cur.start.y * kMicro, cur.startPoint);
            model.SetPointParams(cur.end.x * kMicro, cur.end.y * kMicro, cur.endPoint);
            if (std::fabs(cur.start.x - cur.end.x) < kTol)
                Constraint(SKC_VERTICAL, cur.startPoint, cur.endPoint);
            else if (std::fabs(cur.start.y - cur.end.y) < kTol)
                Constraint(SKC_HORIZONTAL, cur.startPoint, cur.endPoint);
        } else if (auto* arc = dynamic_cast<CArc_type*>(g)) {
            arc->Update();
            const CVector centre = arc->GetCentre();
            const double radius = arc->GetRadius();
            circle = arc->IsFullCircle();
            // The arcs that continue it on the same circle.
            while (!circle && i + 1 < used.size()) {
                auto* next = dynamic_cast<CArc_type*>(used[i + 1]);
                if (!next)
                    break;
                next->Update();
                const CVector c2 = next->GetCentre();
                if ((c2 - centre).Length() >= kTol || std::fabs(next->GetRadius() - radius) >= kTol ||
                    !Near(Start(next), cur.end))
                    break;
                ++i;
                cur.last = next;
                cur.end = End(next);
                circle = Near(cur.end, cur.start);
            }
            if (circle) {
                cur.kind = SK_CIRCLE;
                cur.entity = model.AddEntityOfKind(SK_CIRCLE);
                cur.startPoint = cur.endPoint = SketchKey(cur.entity, 0);
                model.SetPointParams(centre.x * kMicro, centre.y * kMicro, cur.startPoint);
                model.SetParamValue(std::fabs(radius) * kMicro, SketchKey(cur.entity, 0));
            } else {
                cur.kind = SK_ARC;
                cur.entity = model.AddEntityOfKind(SK_ARC);
                const bool exchanged = radius > 0;
                const uint32_t p0 = SketchKey(cur.entity, 0), p1 = SketchKey(cur.entity, 1);
                const CVector a = exchanged ? cur.end : cur.start, b = exchanged ? cur.start : cur.end;
                model.SetPointParams(a.x * kMicro, a.y * kMicro, p0);
                model.SetPointParams(b.x * kMicro, b.y * kMicro, p1);
                model.SetPointParams(centre.x * kMicro, centre.y * kMicro, SketchKey(cur.entity, 2));
                cur.startPoint = exchanged ? p1 : p0;
                cur.endPoint = exchanged ? p0 : p1;
            }
        } else if (dynamic_cast<CSpline_type*>(g)) {
            cur.kind = SK_SPLINE;
            cur.entity = model.AddEntityOfKind(SK_SPLINE);
            cur.startPoint = SketchKey(cur.entity, 0);
            cur.endPoint = SketchKey(cur.entity, 1);
            model.SetPointParams(cur.start.x * kMicro, cur.start.y * kMicro, cur.startPoint);
            model.SetPointParams(cur.end.x * kMicro, cur.end.y * kMicro, cur.endPoint);
        } else {
            continue;
        }
        ++entitiesMade;
        if (entitiesMade == 1) {
            first = cur;
            onlyCircle = circle;
        } else {
            onlyCircle = false;
        }
        // The joints with the entity before (full circles take no part).
        if (prev.kind >= 0 && !circle && prev.kind != SK_CIRCLE && Near(cur.start, prev.end)) {
            Sketch().AddCoincidentConstraint(prev.endPoint, cur.startPoint);
            const bool smooth = prev.last->GetTurnDirection(*cur.first) == 0;
            if (smooth) {
                if (prev.kind == SK_SEGMENT && cur.kind == SK_ARC)
                    Constraint(SKC_PARALLEL, cur.startPoint, prev.entity);
                else if (prev.kind == SK_ARC && cur.kind == SK_SEGMENT)
                    Constraint(SKC_PARALLEL, prev.endPoint, cur.entity);
                else if (prev.kind == SK_ARC && cur.kind == SK_ARC)
                    Constraint(SKC_PARALLEL, prev.endPoint, cur.startPoint);
            }
        }
        prev = cur;
    }
    if (closed && entitiesMade > 0 && !onlyCircle && prev.kind != SK_CIRCLE && first.kind != SK_CIRCLE)
        Sketch().AddCoincidentConstraint(prev.endPoint, first.startPoint);
}

CGraphicElem* FindElemByNumber(CGrElemTree* elements, int number)
{
    if (!elements)
        return nullptr;
    for (POSITION pos = elements->GetHeadPosition(); pos;) {
        CGraphicElem* e = elements->GetNext(pos);
        if (e && e->GetId() == number)
            return e;
    }
    return nullptr;
}
