#include "milling/ChainOffset.h"

#include <algorithm>
#include <cmath>
#include <memory>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemJoin.h"
#include "geometry/Intersect.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "milling/SourceReach.h"

namespace {

constexpr double TURN_TOL = 5e-05;
// A piece cut off an offset at an inner corner may lie this much beyond the distance.
constexpr double CUT_TOL = 1e-6;
// Rounding arcs shorter in chord are not made in 3D; in the plane those lower in sagitta
// than the tolerance become their chord.
constexpr double MIN_ARC_CHORD = 0.1;
constexpr double MIN_ARC_SAGITTA = GEOM_TOL;
// A rounding arc of different distances is kept only beyond this interior angle.
constexpr double MIN_UNEQUAL_ARC_ANGLE = 1.5707463267948965;
// Rounding arcs carry this corner flag.
constexpr BYTE ROUNDING_ARC_FLAG = 2;
// Role marks.
constexpr int MARK_JOIN = 1;
constexpr int MARK_FLIPPED = 2;
// Trim modes of CGeometrie::NearestIntersection.
constexpr BYTE TRIM_ANY = 0;
constexpr BYTE TRIM_ON_BOTH = 1;
constexpr BYTE TRIM_ON_THIS = 4;
constexpr BYTE TRIM_ON_OTHER = 5;

CVector StartOf(CGeometrie* e)
{
    return Elem_StartPoint(*e);
}

CVector EndOf(CGeometrie* e)
{
    return Elem_EndPoint(*e);
}

// Unit direction of travel at the start of an element.
CVector StartTravel(CGeometrie* e)
{
    return Elem_StartDirection(*e) * -1.0;
}

// The direction turned a quarter to the right in XY, with length g (signed).
CVector RightOf(const CVector& d, double g)
{
    CVector r = d.Cross(CVector(0, 0, 1));
    r.SetLength(g);
    return r;
}

bool IsArc(CGeometrie* e)
{
    return e && e->GetType() == 3;
}

bool RunsAgainst(CGeometrie* first, CGeometrie* second)
{
    return Elem_RunsOpposite(*first, *second);
}

// The offset of an arc went through the arc's centre: its radius changed sign.
bool Flipped(CGeometrie* source, CGeometrie* offset)
{
    return IsArc(source)
        && Sign(static_cast<CArc_type*>(offset)->GetRadius())
               != Sign(static_cast<CArc_type*>(source)->GetRadius());
}

// A copy on the XY plane: flat elements keep their shape, others are projected.
std::unique_ptr<CGeometrie> FlatCopy(CGeometrie* e)
{
    std::unique_ptr<CGeometrie> c(e->IsFlat() ? e->Duplicate() : e->DuplicateFlat());
    if (c && e->IsFlat())
        c->SetZ(0.0);
    return c;
}

// Plan distances from points to a flat arc as CArc_type::NearestPoint finds them (the point
// of the circle towards the point where that lies on the arc or within the tolerance of an
// end, else the nearer end), without its general steps. Not for an arc that it takes for its
// chord (usable() false), nor for a point at the centre.
class FlatArcDistance {
public:
    explicit FlatArcDistance(CArc_type& arc)
        : m_S(arc.GetStart()), m_M(arc.GetMiddle()), m_E(Elem_EndPoint(arc)), m_C(Arc_Centre(arc)),
          m_R(std::fabs(arc.GetRadius()))
    {
        m_Usable = !(m_S.Dist(m_E) >= GEOM_TOL && m_S.Dist(m_M) * SinAngle3P(m_S, m_M, m_E) < 0.1 * GEOM_TOL);
        m_Sense = Cross(m_S, m_M) >= 0.0 ? 1.0 : -1.0;
        m_Wide = m_Sense * Cross(m_S, m_E) < 0.0;
    }
    bool Usable() const { return m_Usable; }
    // False for a point at the centre.
    bool Distance(const CVector& q, double* distance) const
    {
        const double vx = q.x - m_C.x, vy = q.y - m_C.y;
        const double length = std::sqrt(vx * vx + vy * vy);
        if (!(length > 1e-12))
            return false;
        const CVector p(m_C.x + vx * m_R / length, m_C.y + vy * m_R / length, m_C.z);
        // The sweep runs from the start through the middle to the end: within it, p lies on
        // the turning side of the start and on the other of the end (for a sweep beyond half
        // a turn, on either).
        const bool fromStart = m_Sense * Cross(m_S, p) >= 0.0, toEnd = m_Sense * Cross(p, m_E) >= 0.0;
        const bool inSweep = m_Wide ? fromStart || toEnd : fromStart && toEnd;
        if (inSweep || p.DistXY(m_S) < GEOM_TOL || p.DistXY(m_E) < GEOM_TOL)
            *distance = std::fabs(length - m_R);
        else
            *distance = (m_E.Dist(q) < m_S.Dist(q) ? m_E : m_S).DistXY(q);
        return true;
    }

private:
    double Cross(const CVector& a, const CVector& b) const
    {
        return (a.x - m_C.x) * (b.y - m_C.y) - (a.y - m_C.y) * (b.x - m_C.x);
    }
    CVector m_S, m_M, m_E, m_C;
    double m_R;
    double m_Sense = 1.0;
    bool m_Usable = false, m_Wide = false;
};

// The offset of one chain: the walk over its elements with the joint treatment at every
// corner. The work state follows the output element by element.
class ChainOffsetWalk {
public:
    ChainOffsetWalk(const CGraphicElemList& chain, CGrElemTree* out, int n,
                    const CDoubleArray& distances, bool open, double cornerLimit, bool plan,
                    bool index, bool complete)
        : m_Out(out), m_Distances(distances), m_Open(open), m_Limit(cornerLimit), m_Plan(plan),
          m_Index(index), m_Complete(complete && !plan)
    {
        POSITION pos = chain.GetHeadPosition();
        for (int i = 0; i < n && pos; ++i)
            m_Source.push_back(AsGeom(chain.GetNext(pos)));
    }

    void Run();
    // Writes one distance per output element, then zeros up to twice the element count.
    void WriteDistances(CDoubleArray& distances) const;

private:
    struct Item {
        CGeometrie* elem;    // in the output
        CGeometrie* source;  // the source element, or the element itself for joining segments
        double distance;
        // Source corners (index of the element starting there) that the element's start and
        // end were offset from.
        int startCorner;
        int endCorner;
    };

    int Count() const { return static_cast<int>(m_Source.size()); }
    double D(int i) const
    {
        return i >= 0 && i < m_Distances.GetCount() ? m_Distances.ElementAt(i) : 0.0;
    }
    CGeometrie* Last() const { return m_Items.empty() ? nullptr : m_Items.back().elem; }
    CGeometrie* SourceOf(CGeometrie* e) const;

    // Appends an element made at the current corner, or (offsets) with its own corners.
    void Append(CGeometrie* e, CGeometrie* source, double distance);
    void Append(CGeometrie* e, CGeometrie* source, double distance, int startCorner,
                int endCorner);
    // Takes the last output element off the output and deletes it.
    void DeleteLast();
    // Takes an output element off the output and deletes it.
    void DeleteItem(CGeometrie* e);
    void AppendJoin(const CVector& from, const CVector& to, int mark);
    double JoinDistance() const;

    bool Touch(CGeometrie* p, CGeometrie* e) const;
    // The crossings of the source elements p and e when one of them is an arc, copied out of
    // the shared intersection array; none in plan view.
    std::vector<CVector> ArcCrossings(CGeometrie* p, CGeometrie* e) const;
    signed char Turn(CGeometrie* p, CGeometrie* e, CGeometrie* o,
                     const std::vector<CVector>& crossings, double* angle) const;
    signed char ChordTurnXY(CGeometrie* p, CGeometrie* e) const;
    // Joins a's end and b's start at their intersection nearest to r (plan view for 3D).
    BYTE Join(CGeometrie* a, CGeometrie* b, const CVector& r, BYTE mode) const;
    bool Intersect(CGeometrie* a, CGeometrie* b) const;
    // The source elements p and e, joined at p's end, cross each other again at x, away from
    // that corner: between the corner and x they close a small loop whose tip is the corner.
    // crossings: their ArcCrossings.
    bool LoopAtCorner(CGeometrie* p, CGeometrie* e, const std::vector<CVector>& crossings,
                      CVector* x) const;
    // At such an inner corner: the offset round the outside of the loop, its sides taken
    // backwards (the loop runs against the chain) and its tip rounded.
    void LoopTip(CGeometrie* p, CGeometrie* e, const CVector& x);
    void InheritJoinMark(CGeometrie* l, CGeometrie* o) const;

    void Joint(CGeometrie* p, CGeometrie* e, CGeometrie* o, bool wrap);
    void TangentJoint(CGeometrie* p, CGeometrie* e, CGeometrie* o);
    // Complete raw offset, equal distances: the last output element and o (the offsets of
    // the source elements p and e) trimmed to their crossing when what that cuts off lies
    // within the distance of the other source element; false when they are left alone.
    bool TrimWithin(CGeometrie* p, CGeometrie* e, CGeometrie* o);
    // TrimWithin of two segments.
    bool TrimSegments(CSegment_type& a, CSegment_type& b) const;
    // The piece of offset that a trim to trimmed cuts off (at its end, or at its start) lies
    // within distance of the source element other.
    bool CutWithin(CGeometrie* offset, CGeometrie* trimmed, bool atEnd, CGeometrie* other,
                   double distance) const;
    // Complete raw offset, an inner corner of equal distances: trimmed as above, or joined
    // through the source corner.
    void InnerJoint(CGeometrie* p, CGeometrie* e, CGeometrie* o);
    void LinkThrough(const CVector& from, const CVector& corner, const CVector& to);
    void RoundingArc(CGeometrie* p, CGeometrie* e, CGeometrie* o, double angle, bool wrap);
    void UseArc(CArc_type* arc, CGeometrie* e, CGeometrie* o, bool fromPrevious,
                const CVector& anchor, double g, bool inOutput);
    void Trim(CGeometrie* o, CVector anchor, bool outer);
    // An outer corner without its rounding arc: the chord from the last output element's end
    // to o's start (mark 1), unless the two cross.
    void ChordJoint(CGeometrie* o);
    // At the closing joint: drops the swallowed first offsets and trims the last offset with
    // the next one instead.
    void DropSwallowedFirst();
    // Joins the ends that the corner treatment left apart through the source corners
    // between them.
    void BridgeGaps();
    bool SourceTouchesAt(int corner) const;
    // The source elements before and after a corner; false at the ends of an open chain.
    bool CornerElems(int corner, CGeometrie** p, CGeometrie** e) const;
    // A swallowed offset may go: both its corners turn away from the offset side and every
    // inner point of it lies nearer the source than the distance. Next to a rounded corner
    // the offset of a swallowed element can still hold a piece of the clean offset that its
    // neighbours do not give; such an element stays.
    bool Swallowable(CGeometrie* e, double distance, int startCorner, int endCorner);
    bool Swallowable(const Item& item);
    bool OuterCorner(int corner) const;
    // Inner points of the element (or all of it, with whole) lie nearer the source than the
    // distance.
    bool Covered(CGeometrie* e, double distance, bool whole);
    CVector CornerPoint(int corner) const;

    CGrElemTree* m_Out;
    const CDoubleArray& m_Distances;
    const bool m_Open;
    const double m_Limit;
    const bool m_Plan;
    // The output elements go into the container's index.
    const bool m_Index;
    // The complete raw offset (plane only), for callers that split it at its crossings and
    // remove what gouges: no offset is dropped or trimmed beyond what lies within the
    // distance of the source.
    const bool m_Complete;
    std::vector<CGeometrie*> m_Source;
    std::unique_ptr<CSourceReach> m_Reach;
    std::vector<Item> m_Items;
    // Index of the current element and of the previous one, side of the offset at the joint.
    int m_H = 0;
    int m_L = 0;
    int m_Side = 1;
    // The first offset element while it is in the output, and the rounding arc made at the
    // closing corner in the first step of a closed chain.
    CGeometrie* m_FirstOffset = nullptr;
    CArc_type* m_ClosingArc = nullptr;
    // The first offset was swallowed by a corner: the next offset appended takes its place.
    bool m_FirstLost = false;
    bool m_FirstStep = false;
    // Set by a trim that found the current offset swallowed by its corner, with the corner
    // kind of that trim.
    bool m_Swallowed = false;
    bool m_SwallowedOuter = false;
};

CGeometrie* ChainOffsetWalk::SourceOf(CGeometrie* e) const
{
    // Asked for the last elements: search from the end.
    for (auto it = m_Items.rbegin(); it != m_Items.rend(); ++it)
        if (it->elem == e)
            return it->source;
    return e;
}

void ChainOffsetWalk::Append(CGeometrie* e, CGeometrie* source, double distance)
{
    Append(e, source, distance, m_H, m_H);
}

void ChainOffsetWalk::Append(CGeometrie* e, CGeometrie* source, double distance,
                             int startCorner, int endCorner)
{
    // Indexed once the walk has finished trimming.
    m_Out->CGraphicElemList::AddTail(e);
    m_Items.push_back(Item{e, source, distance, startCorner, endCorner});
}

void ChainOffsetWalk::DeleteItem(CGeometrie* e)
{
    for (auto it = m_Items.begin(); it != m_Items.end(); ++it) {
        if (it->elem != e)
            continue;
        if (e == m_Items.back().elem)
            m_Out->CGraphicElemList::RemoveTail();
        else
            m_Out->CGraphicElemList::RemoveAt(m_Out->Find(e));
        m_Items.erase(it);
        if (e == m_FirstOffset) {
            m_FirstOffset = nullptr;
            m_FirstLost = true;
        }
        if (e == m_ClosingArc)
            m_ClosingArc = nullptr;
        delete e;
        return;
    }
}

void ChainOffsetWalk::DeleteLast()
{
    if (CGeometrie* l = Last())
        DeleteItem(l);
}

double ChainOffsetWalk::JoinDistance() const
{
    const int n = Count();
    if (m_H == 0 || m_H >= n)
        return std::min(std::fabs(D(n - 1)), std::fabs(D(0)));
    return std::min(std::fabs(D(m_H - 1)), std::fabs(D(m_H)));
}

void ChainOffsetWalk::AppendJoin(const CVector& from, const CVector& to, int mark)
{
    CSegment_type* s = new CSegment_type(from, to);
    if (m_Complete && mark == MARK_JOIN)
        mark = OFFSET_MARK_CHORD;
    if (!m_Plan)
        s->SetRole(mark);
    Append(s, s, JoinDistance());
}

bool ChainOffsetWalk::Touch(CGeometrie* p, CGeometrie* e) const
{
    const CVector a = EndOf(p), b = StartOf(e);
    if (m_Plan)
        return a.DistXY(b) <= GEOM_TOL;
    return a.Dist2XY(b) < GEOM_TOL2;
}

signed char ChainOffsetWalk::ChordTurnXY(CGeometrie* p, CGeometrie* e) const
{
    // An arc stands for its chord at the joint: the last two of ten points for the previous
    // element, the first two for the next one.
    CVector pts[10];
    std::unique_ptr<CGeometrie> a, b;
    if (IsArc(p)) {
        static_cast<CArc_type*>(p)->FillPoints(pts, 10);
        a = std::make_unique<CSegment_type>(pts[8], pts[9]);
    } else {
        a.reset(p->Duplicate());
    }
    if (IsArc(e)) {
        static_cast<CArc_type*>(e)->FillPoints(pts, 10);
        b = std::make_unique<CSegment_type>(pts[0], pts[1]);
    } else {
        b.reset(e->Duplicate());
    }
    return a->GetTurnDirection(*b);
}

std::vector<CVector> ChainOffsetWalk::ArcCrossings(CGeometrie* p, CGeometrie* e) const
{
    if (m_Plan || (!IsArc(p) && !IsArc(e)))
        return {};
    CVector* pts = nullptr;
    const int count = Elem_Intersect(*p, *e, &pts);
    return std::vector<CVector>(pts, pts + std::max(count, 0));
}

signed char ChainOffsetWalk::Turn(CGeometrie* p, CGeometrie* e, CGeometrie* o,
                                  const std::vector<CVector>& crossings, double* angle) const
{
    signed char turn = p->GetCornerTurn(*e, angle);
    if (m_Plan) {
        CVector* pts = nullptr;
        if ((IsArc(p) || IsArc(e)) && p->GetType() <= 3 && e->GetType() <= 3
            && Elem_Intersect_Alt(*p, *e, &pts) == 1) {
            turn = 0;
            *angle = 0.0;
        }
        const bool foldsOnto =
            EndOf(p).DistXY(StartOf(e)) <= GEOM_TOL && std::fabs(*angle) < TURN_TOL;
        if (o && turn == 0 && !foldsOnto)
            turn = ChordTurnXY(p, e);
        return turn;
    }
    if (turn == 0 && *angle < GEOM_TOL) {
        const signed char chord = Elem_TurnDirection(*p, *e);
        if (chord != 0 && chord == m_Side)
            turn = chord;
    }
    if (o && turn == 0 && std::fabs(*angle) >= TURN_TOL)
        turn = Elem_TurnDirection(*p, *e);
    if (crossings.size() == 1) {
        const signed char t = p->GetTurnDirection(*e);
        turn = t == m_Side ? t : 0;
    }
    return turn;
}

BYTE ChainOffsetWalk::Join(CGeometrie* a, CGeometrie* b, const CVector& r, BYTE mode) const
{
    if (!a || !b || a == b)
        return 0;
    if (!m_Plan)
        return a->NearestIntersection(b, r.x, r.y, r.z, mode);
    const CVector aEnd = EndOf(a), bStart = StartOf(b);
    const BYTE result = a->NearestIntersectionXY(*b, r.x, r.y, r.z, mode);
    // The plan form answers 0 for a point beyond both elements, yet mode 0 has joined them
    // there (extensions that meet): that is a join here.
    const bool moved = EndOf(a).Dist(aEnd) > 0.0 || StartOf(b).Dist(bStart) > 0.0;
    if (result == 0 && mode == TRIM_ANY && moved && EndOf(a).DistXY(StartOf(b)) < GEOM_TOL)
        return 1;
    return result;
}

bool ChainOffsetWalk::Intersect(CGeometrie* a, CGeometrie* b) const
{
    CVector* pts = nullptr;
    if (!m_Plan)
        return Elem_Intersect(*a, *b, &pts) > 0;
    std::unique_ptr<CGeometrie> fa = FlatCopy(a), fb = FlatCopy(b);
    return fa && fb && Elem_Intersect(*fa, *fb, &pts) > 0;
}

bool ChainOffsetWalk::LoopAtCorner(CGeometrie* p, CGeometrie* e,
                                   const std::vector<CVector>& crossings, CVector* x) const
{
    const CVector corner = EndOf(p), other = StartOf(p);
    for (CVector q : crossings) {
        // The corner itself, or the other corner of a chain of these two elements only.
        if (q.Dist(corner) < GEOM_TOL || (q.Dist(other) < GEOM_TOL && q.Dist(EndOf(e)) < GEOM_TOL))
            continue;
        if (p->IsPointOn(&q, 1, GEOM_TOL) && e->IsPointOn(&q, 1, GEOM_TOL)) {
            *x = q;
            return true;
        }
    }
    return false;
}

void ChainOffsetWalk::LoopTip(CGeometrie* p, CGeometrie* e, const CVector& x)
{
    const double g = D(m_H);
    const CVector c = StartOf(e);
    // The loop's sides from the crossing to the tip and back, against the chain's travel.
    std::unique_ptr<CGeometrie> in(e->Duplicate()), out(p->Duplicate());
    in->SetEndPoint(x.x, x.y, x.z);
    in->Reverse();
    out->SetStartPoint(x.x, x.y, x.z);
    out->Reverse();
    const CVector s = c + RightOf(Elem_EndDirection(*in), g);
    const CVector t = c + RightOf(StartTravel(out.get()), g);
    auto offset = [&](std::unique_ptr<CGeometrie>& side) {
        CGeometrie* o = side->Duplicate();
        if (!o->Offset(g, 1)) {
            delete o;
            return;
        }
        if (Flipped(side.get(), o))
            o->SetRole(MARK_FLIPPED);
        // Its own source: it never runs against it, so no trim takes it for swallowed.
        Append(o, o, std::fabs(g));
    };
    offset(in);
    if (s.Dist(t) > GEOM_TOL) {
        CArc_type* arc = new CArc_type(s, t, static_cast<signed char>(m_Side), c);
        arc->SetFilletMark(ROUNDING_ARC_FLAG);
        Append(arc, e, std::fabs(g));
    }
    offset(out);
}

void ChainOffsetWalk::InheritJoinMark(CGeometrie* l, CGeometrie* o) const
{
    // Not in the complete offset: its chords lie within the tolerance of the distance, and the
    // elements trimmed against them need no allowance.
    if (!m_Plan && !m_Complete && l->GetMark() == MARK_JOIN)
        o->SetRole(MARK_JOIN);
}

void ChainOffsetWalk::Run()
{
    const int n = Count();
    if (n == 0)
        return;
    CGeometrie* p = nullptr;
    m_L = 0;
    if (!m_Open) {
        p = m_Source[n - 1];
        m_L = n - 1;
    }
    int zeroRun = 2;
    const int steps = m_Open ? n : n + 1;
    for (int step = 0; step < steps; ++step) {
        const bool wrap = step == n;
        m_H = wrap ? 0 : step;
        m_FirstStep = step == 0 && !m_Open;
        CGeometrie* e = m_Source[m_H];
        const double dh = D(m_H), dl = D(m_L);
        m_Side = (dh > 0.0 || dl > 0.0) ? 1 : -1;
        if (std::fabs(dl - dh) < GEOM_TOL && std::fabs(dh) < GEOM_TOL)
            ++zeroRun;
        else
            zeroRun = 0;

        CGeometrie* o = nullptr;
        if (wrap) {
            o = m_FirstOffset;
        } else if (e) {
            o = e->Duplicate();
            if (!o->Offset(dh, m_Plan ? 0 : 1)) {
                delete o;
                o = nullptr;
            } else if (!m_Plan && Flipped(e, o)) {
                o->SetRole(MARK_FLIPPED);
            }
            if (m_H == 0)
                m_FirstOffset = o;
        }

        m_Swallowed = false;
        if (p && e && p != e && Touch(p, e) && zeroRun <= 2)
            Joint(p, e, o, wrap);
        if (m_Swallowed && wrap) {
            DropSwallowedFirst();
        } else if (m_Swallowed) {
            // Its corner is closed by the next joint, from the previous offset.
            delete o;
            o = nullptr;
            if (m_H == 0)
                m_FirstOffset = nullptr;
        }

        if (!wrap && o) {
            const double next = m_H + 1 < n ? D(m_H + 1) : D(0);
            Append(o, e, std::min(std::fabs(dh), std::fabs(next)), m_H, m_H + 1);
            if (m_FirstLost) {
                m_FirstOffset = o;
                m_FirstLost = false;
            }
        }
        p = e;
        m_L = m_H;
    }
    if (!m_Plan)
        BridgeGaps();
    if (m_Index)
        for (const Item& it : m_Items)
            m_Out->IndexElem(it.elem);
}

void ChainOffsetWalk::Joint(CGeometrie* p, CGeometrie* e, CGeometrie* o, bool wrap)
{
    double angle = 0.0;
    const std::vector<CVector> crossings = ArcCrossings(p, e);
    const signed char turn = Turn(p, e, o, crossings, &angle);
    if (o && turn == 0) {
        // The chain folds back on itself (a slit narrower than the tolerance, its bottom taken
        // into a wall): its offsets are rounded about the fold's tip like an outer corner.
        // Joined straight across, the joint ran through the tip and went with the gouge test,
        // and the loop with it.
        if (!m_Plan && angle < TURN_TOL && EndOf(p).DistXY(StartOf(e)) <= GEOM_TOL) {
            RoundingArc(p, e, o, angle, wrap);
            return;
        }
        TangentJoint(p, e, o);
        return;
    }
    if (turn == 0) {
        RoundingArc(p, e, o, angle, wrap);
        return;
    }
    const bool outer = turn == m_Side;
    CVector x(0, 0, 0);
    if (!outer && IsEqual(D(m_L), D(m_H)) && LoopAtCorner(p, e, crossings, &x)) {
        // The offsets of p and e stay untrimmed: split at their crossings with the loop's
        // offset, their pieces within the distance of the loop go with the gouge test, and
        // the gaps on either side are bridged through the corner. The closing corner had its
        // loop made in the first step.
        if (!wrap)
            LoopTip(p, e, x);
        return;
    }
    if (!outer) {
        if (m_Complete && IsEqual(D(m_L), D(m_H)))
            InnerJoint(p, e, o);
        else if (o)
            Trim(o, StartOf(o), false);
        return;
    }
    if (angle <= m_Limit) {
        RoundingArc(p, e, o, angle, wrap);
        return;
    }
    CGeometrie* l = Last();
    if (l && o && Intersect(l, o)) {
        Trim(o, StartOf(o), true);
        // The first step of a closed chain had no previous offset to extend and rounded the
        // closing corner; now that the neighbours meet, that arc goes.
        CGeometrie* last = Last();
        if (wrap && m_ClosingArc && last && last != m_ClosingArc
            && EndOf(last).DistXY(StartOf(o)) < GEOM_TOL)
            DeleteItem(m_ClosingArc);
        return;
    }
    RoundingArc(p, e, o, angle, wrap);
}

void ChainOffsetWalk::TangentJoint(CGeometrie* p, CGeometrie* e, CGeometrie* o)
{
    CGeometrie* l = Last();
    if (!IsEqual(D(m_L), D(m_H))) {
        if (l && EndOf(l).DistXY(StartOf(o)) > GEOM_TOL)
            AppendJoin(EndOf(l), StartOf(o), 0);
        return;
    }
    if (m_Complete) {
        // Offsets that flipped stay (the split drops them); ends a little apart are trimmed
        // where they cross, else joined by their chord.
        if (l && l != o && EndOf(l).Dist2XY(StartOf(o)) >= GEOM_TOL2 && !TrimWithin(p, e, o))
            AppendJoin(EndOf(l), StartOf(o), MARK_JOIN);
        return;
    }
    if (l && EndOf(l).Dist2XY(StartOf(o)) >= GEOM_TOL2) {
        std::unique_ptr<CGeometrie> lc(l->Duplicate()), oc(o->Duplicate());
        if (Join(lc.get(), oc.get(), EndOf(l), TRIM_ANY) == 1) {
            if (!RunsAgainst(o, oc.get()) && !RunsAgainst(l, lc.get())) {
                l->CopyGeometry(*lc);
                o->CopyGeometry(*oc);
            } else {
                AppendJoin(EndOf(l), StartOf(o), MARK_JOIN);
            }
        }
    }
    // Offsets that now run against their source are dropped, the one before is joined on.
    const CVector back = StartOf(e);
    while ((l = Last()) && l != o && RunsAgainst(SourceOf(l), l)) {
        DeleteLast();
        l = Last();
        if (!l || l == o || Join(l, o, back, TRIM_ON_BOTH) != 1)
            break;
    }
}

bool ChainOffsetWalk::CutWithin(CGeometrie* offset, CGeometrie* trimmed, bool atEnd,
                                CGeometrie* other, double distance) const
{
    // A segment cut off a segment's offset: the distance to the other segment changes
    // convexly along it, and both its ends lie within the distance (the crossing on the
    // other's offset, the corner's offset point beside the corner).
    if (offset->GetType() == 2 && other->GetType() == 2)
        return true;
    constexpr int SAMPLES = 8;
    std::unique_ptr<FlatArcDistance> otherArc;
    if (IsArc(other) && other->IsFlat()) {
        otherArc = std::make_unique<FlatArcDistance>(static_cast<CArc_type&>(*other));
        if (!otherArc->Usable())
            otherArc.reset();
    }
    auto within = [&](const CVector& q) {
        double gap = 0.0;
        if (otherArc && otherArc->Distance(q, &gap))
            return gap <= distance + CUT_TOL;
        CVector r(0, 0, 0);
        other->NearestPoint(&q, &r);
        return q.DistXY(r) <= distance + CUT_TOL;
    };
    const CVector from = atEnd ? EndOf(trimmed) : StartOf(offset);
    const CVector to = atEnd ? EndOf(offset) : StartOf(trimmed);
    if (IsArc(offset) && offset->IsFlat()) {
        // The cut piece of a flat arc: points at even angles from its start, turning as the
        // arc does.
        CArc_type& arc = static_cast<CArc_type&>(*offset);
        CVector n(0, 0, 1);
        arc.GetNormal(n);
        const CVector c = Arc_Centre(arc);
        const double radius = std::fabs(arc.GetRadius());
        const double sense = (n.z >= 0.0 ? 1.0 : -1.0) * Sign(arc.GetRadius());
        const double a0 = std::atan2(from.y - c.y, from.x - c.x);
        double sweep = ModPositive(sense * (std::atan2(to.y - c.y, to.x - c.x) - a0), GEOM_2PI);
        // No longer than the arc: ends a hair the wrong way round are together.
        if (sweep > arc.GetSweepAngle() + TURN_TOL)
            sweep = 0.0;
        for (int k = 1; k < SAMPLES; ++k) {
            const double a = a0 + sense * sweep * k / SAMPLES;
            if (!within(CVector(c.x + radius * std::cos(a), c.y + radius * std::sin(a), c.z)))
                return false;
        }
        return true;
    }
    std::unique_ptr<CGeometrie> cut(offset->Duplicate());
    if (atEnd)
        cut->SetStartPoint(from.x, from.y, from.z);
    else
        cut->SetEndPoint(to.x, to.y, to.z);
    for (int k = 1; k < SAMPLES; ++k) {
        CVector q(0, 0, 0);
        cut->GetPointAt(static_cast<double>(k) / SAMPLES, &q);
        if (!within(q))
            return false;
    }
    return true;
}

bool ChainOffsetWalk::TrimSegments(CSegment_type& a, CSegment_type& b) const
{
    // The join at the crossing on both, as Join does it, without copies: what it cuts off
    // lies within the distance (CutWithin).
    CVector x(0, 0, 0);
    if (IntersectLines2D(a.GetStart(), a.GetEnd(), b.GetStart(), b.GetEnd(), &x) == 0
        || !IsPointOnSegment(a.GetStart(), a.GetEnd(), x, 0, GEOM_TOL)
        || !IsPointOnSegment(b.GetStart(), b.GetEnd(), x, 0, GEOM_TOL))
        return false;
    // Neither trimmed piece may run against its segment: the two directions within
    // GEOM_TOL radians of each other (a cosine above that of 45 degrees, the sine below).
    static const double sinTol = std::sin(GEOM_TOL);
    auto keepsDirection = [](const CVector& from, const CVector& to, const CVector& s,
                             const CVector& t) {
        const CVector u = from - to, v = s - t;
        const double uv = u.Dot(v), norms = u.Dot(u) * v.Dot(v);
        const CVector c = u.Cross(v);
        return uv > 0.0 && uv * uv > 0.5 * norms && c.Dot(c) < sinTol * sinTol * norms;
    };
    if (!keepsDirection(a.GetStart(), x, a.GetStart(), a.GetEnd())
        || !keepsDirection(x, b.GetEnd(), b.GetStart(), b.GetEnd()))
        return false;
    a.SetEndPoint(x.x, x.y, x.z);
    b.SetStartPoint(x.x, x.y, x.z);
    return true;
}

bool ChainOffsetWalk::TrimWithin(CGeometrie* p, CGeometrie* e, CGeometrie* o)
{
    CGeometrie* l = Last();
    if (!l || !o || l == o || SourceOf(l) != p || l->GetMark() == MARK_FLIPPED
        || o->GetMark() == MARK_FLIPPED)
        return false;
    if (l->GetType() == 2 && o->GetType() == 2)
        return TrimSegments(static_cast<CSegment_type&>(*l), static_cast<CSegment_type&>(*o));
    std::unique_ptr<CGeometrie> lc(l->Duplicate()), oc(o->Duplicate());
    if (Join(lc.get(), oc.get(), StartOf(e), TRIM_ON_BOTH) != 1 || RunsAgainst(l, lc.get())
        || RunsAgainst(o, oc.get()))
        return false;
    const double d = std::fabs(D(m_H));
    if (!CutWithin(l, lc.get(), true, e, d) || !CutWithin(o, oc.get(), false, p, d))
        return false;
    l->CopyGeometry(*lc);
    o->CopyGeometry(*oc);
    InheritJoinMark(l, o);
    return true;
}

void ChainOffsetWalk::InnerJoint(CGeometrie* p, CGeometrie* e, CGeometrie* o)
{
    CGeometrie* l = Last();
    if (!l || !o || l == o)
        return;
    const CVector from = EndOf(l), to = StartOf(o);
    if (from.Dist2XY(to) < GEOM_TOL2 || TrimWithin(p, e, o))
        return;
    // What lies between the two offsets is within the distance of the corner: the links go
    // with the gouge test, the offsets keep every piece of the clean offset.
    LinkThrough(from, StartOf(e), to);
}

void ChainOffsetWalk::LinkThrough(const CVector& from, const CVector& corner, const CVector& to)
{
    const int mark = m_Complete ? OFFSET_MARK_LINK : 0;
    if (from.Dist(corner) > GEOM_TOL)
        AppendJoin(from, corner, mark);
    else
        AppendJoin(from, to, mark);
    if (corner.Dist(to) > GEOM_TOL && from.Dist(corner) > GEOM_TOL)
        AppendJoin(corner, to, mark);
}

void ChainOffsetWalk::RoundingArc(CGeometrie* p, CGeometrie* e, CGeometrie* o, double angle,
                                  bool wrap)
{
    const double dh = D(m_H), dl = D(m_L);
    CGeometrie* l = Last();
    CVector c = StartOf(e);
    const CVector pe = EndOf(p);
    if (c.Dist(pe) > GEOM_TOL)
        c = (c + pe) * 0.5;
    // Anchor at the end of the previous offset when that is missing.
    auto previousEnd = [&]() {
        if (l)
            return EndOf(l);
        return m_FirstOffset ? EndOf(m_FirstOffset) : c;
    };
    double g = dh;
    CVector anchor = o ? StartOf(o) : previousEnd();
    bool fromPrevious = false;
    if (std::fabs(dh) < std::fabs(dl)) {
        g = dl;
        anchor = previousEnd();
        fromPrevious = true;
    }
    if (std::fabs(g) < GEOM_TOL) {
        Trim(o, anchor, true);
        return;
    }
    const CVector s = c + RightOf(Elem_EndDirection(*p), g);
    const CVector t = c + RightOf(StartTravel(e), g);
    CArc_type* arc = new CArc_type(s, t, static_cast<signed char>(m_Side), c);
    if (m_Plan && s.Dist(t) < MIN_ARC_CHORD) {
        delete arc;
        Trim(o, anchor, true);
        return;
    }
    // Too flat an arc becomes its chord, which stays within the tolerance of the distance;
    // any other arc stays, however short.
    if (!m_Plan && arc->GetSagitta() < MIN_ARC_SAGITTA) {
        delete arc;
        ChordJoint(o);
        return;
    }
    if (wrap) {
        // The closing corner was rounded in the first step (at the head of the output).
        delete arc;
        if (m_ClosingArc)
            UseArc(m_ClosingArc, e, o, fromPrevious, anchor, g, true);
        return;
    }
    const bool pending = s.Dist(t) > GEOM_TOL && (IsEqual(dl, dh) || angle > MIN_UNEQUAL_ARC_ANGLE);
    if (!pending || arc->GetLength() < GEOM_TOL) {
        delete arc;
        if (l && o && Join(l, o, StartOf(e), TRIM_ANY) != 1 && EndOf(l).Dist(StartOf(o)) > GEOM_TOL)
            AppendJoin(EndOf(l), StartOf(o), MARK_JOIN);
        return;
    }
    UseArc(arc, e, o, fromPrevious, anchor, g, false);
}

void ChainOffsetWalk::ChordJoint(CGeometrie* o)
{
    CGeometrie* l = Last();
    if (!l || !o || l == o)
        return;
    const CVector from = EndOf(l), to = StartOf(o);
    if (from.Dist(to) <= GEOM_TOL)
        return;
    // Offsets that cross each other (arcs) are trimmed there, never at their extensions.
    std::unique_ptr<CGeometrie> lc(l->Duplicate()), oc(o->Duplicate());
    if (Join(lc.get(), oc.get(), from, TRIM_ON_BOTH) == 1 && !RunsAgainst(l, lc.get())
        && !RunsAgainst(o, oc.get())) {
        l->CopyGeometry(*lc);
        o->CopyGeometry(*oc);
        InheritJoinMark(l, o);
        return;
    }
    AppendJoin(from, to, MARK_JOIN);
}

void ChainOffsetWalk::UseArc(CArc_type* arc, CGeometrie* e, CGeometrie* o, bool fromPrevious,
                             const CVector& anchor, double g, bool inOutput)
{
    arc->SetFilletMark(ROUNDING_ARC_FLAG);
    CGeometrie* l = Last();
    if (l == arc)
        l = nullptr;
    if (!IsEqual(D(m_L), D(m_H))) {
        const BYTE r = fromPrevious ? Join(arc, o, anchor, TRIM_ON_THIS)
                                    : Join(l, arc, anchor, TRIM_ON_OTHER);
        if (r == 2 || arc->GetLength() < GEOM_TOL) {
            Join(l, o, anchor, TRIM_ANY);
            if (inOutput)
                DeleteItem(arc);
            else
                delete arc;
            return;
        }
        if (r == 0)
            Join(l, arc, anchor, TRIM_ANY);
    }
    if (!inOutput) {
        Append(arc, e, std::fabs(g));
        if (m_FirstStep)
            m_ClosingArc = arc;
    }
}

void ChainOffsetWalk::Trim(CGeometrie* o, CVector anchor, bool outer)
{
    const bool equal = IsEqual(D(m_L), D(m_H));
    for (;;) {
        CGeometrie* l = Last();
        if (!l || !o || l == o)
            return;
        bool swallowed = false, oSwallowed = false;
        {
            std::unique_ptr<CGeometrie> lc(l->Duplicate()), oc(o->Duplicate());
            if (Join(lc.get(), oc.get(), anchor, TRIM_ANY) == 1) {
                if (!RunsAgainst(l, lc.get()) && !RunsAgainst(o, oc.get())) {
                    l->CopyGeometry(*lc);
                    o->CopyGeometry(*oc);
                    InheritJoinMark(l, o);
                } else {
                    swallowed = RunsAgainst(SourceOf(l), lc.get());
                    oSwallowed = RunsAgainst(o, oc.get());
                }
            }
        }
        // An element swallowed by the corner shows when the trim reverses it.
        if (Join(l, o, anchor, TRIM_ON_BOTH) != 1) {
            // No crossing on both: a swallowed previous offset goes and the one before it is
            // trimmed instead; a swallowed current one is dropped by the caller. Otherwise
            // the chain would stay open here.
            if (!swallowed || !Swallowable(m_Items.back())) {
                m_Swallowed = oSwallowed && Swallowable(o, std::fabs(D(m_H)), m_H, m_H + 1);
                m_SwallowedOuter = outer;
                return;
            }
            DeleteLast();
            if (CGeometrie* nl = Last())
                anchor = EndOf(nl);
            continue;
        }
        std::unique_ptr<CGeometrie> before(o->Duplicate());
        std::unique_ptr<CGeometrie> lc(l->Duplicate()), oc(o->Duplicate());
        BYTE r = Join(lc.get(), oc.get(), anchor, outer ? TRIM_ANY : TRIM_ON_THIS);
        if (r != 1 && !outer && !equal)
            r = Join(lc.get(), oc.get(), anchor, TRIM_ANY);
        if (r != 1)
            return;
        if (!RunsAgainst(l, lc.get()) && !RunsAgainst(o, oc.get())) {
            l->CopyGeometry(*lc);
            o->CopyGeometry(*oc);
            InheritJoinMark(l, o);
            return;
        }
        if (!RunsAgainst(SourceOf(l), lc.get()) || !Swallowable(m_Items.back()))
            return;
        DeleteLast();
        o->CopyGeometry(*before);
        if (CGeometrie* nl = Last())
            anchor = EndOf(nl);
    }
}

void ChainOffsetWalk::DropSwallowedFirst()
{
    while (m_Swallowed && m_FirstOffset && m_FirstOffset != Last()) {
        const auto first = std::find_if(m_Items.begin(), m_Items.end(),
                                        [this](const Item& it) { return it.elem == m_FirstOffset; });
        if (first == m_Items.end() || !Swallowable(*first))
            return;
        DeleteItem(m_FirstOffset);
        // A rounding arc of the closing corner has no corner left either.
        if (m_ClosingArc && m_ClosingArc != Last())
            DeleteItem(m_ClosingArc);
        if (m_Items.size() < 2)
            return;
        m_FirstOffset = m_Items.front().elem;
        m_FirstLost = false;
        m_Swallowed = false;
        Trim(m_FirstOffset, StartOf(m_FirstOffset), m_SwallowedOuter);
    }
}

bool ChainOffsetWalk::CornerElems(int corner, CGeometrie** p, CGeometrie** e) const
{
    const int n = Count();
    if (m_Open && (corner <= 0 || corner >= n))
        return false;
    *p = m_Source[(corner + n - 1) % n];
    *e = m_Source[corner % n];
    return *p && *e && *p != *e;
}

bool ChainOffsetWalk::OuterCorner(int corner) const
{
    const int n = Count();
    CGeometrie *p = nullptr, *e = nullptr;
    if (!CornerElems(corner, &p, &e))
        return false;
    const double d = D(corner % n);
    const int side = (d > 0.0 || D((corner + n - 1) % n) > 0.0) ? 1 : -1;
    double angle = 0.0;
    const signed char turn = p->GetCornerTurn(*e, &angle);
    if (turn != 0 && turn != side && IsEqual(d, D((corner + n - 1) % n))) {
        // The tip of a loop is rounded as well.
        CVector x(0, 0, 0);
        return LoopAtCorner(p, e, ArcCrossings(p, e), &x);
    }
    return turn != 0 && turn == side;
}

bool ChainOffsetWalk::Swallowable(const Item& item)
{
    return Swallowable(item.elem, item.distance, item.startCorner, item.endCorner);
}

bool ChainOffsetWalk::Swallowable(CGeometrie* e, double distance, int startCorner,
                                  int endCorner)
{
    if (m_Plan || !e)
        return true;
    return !OuterCorner(startCorner) && !OuterCorner(endCorner) && Covered(e, distance, false);
}

bool ChainOffsetWalk::Covered(CGeometrie* e, double distance, bool whole)
{
    if (!m_Reach)
        m_Reach = std::make_unique<CSourceReach>(m_Source);
    // Seven inner points; or, for the whole element, points so close together that, the
    // distance to the source changing no faster than the point moves, every point between
    // them lies nearer than the distance when each of them lies nearer by half the spacing.
    const int samples = whole ? 32 : 8;
    const double margin = whole ? 0.5 * e->GetLength() / samples : 0.0;
    for (int k = whole ? 0 : 1; k <= (whole ? samples : samples - 1); ++k) {
        CVector p(0, 0, 0);
        e->GetPointAt(static_cast<double>(k) / samples, &p);
        if (!m_Reach->Reaches(&p, 1, distance, GEOM_TOL + margin, 0.0))
            return false;
    }
    return true;
}

bool ChainOffsetWalk::SourceTouchesAt(int corner) const
{
    CGeometrie *p = nullptr, *e = nullptr;
    return CornerElems(corner, &p, &e) && Touch(p, e);
}

CVector ChainOffsetWalk::CornerPoint(int corner) const
{
    const int n = Count();
    if (m_Open && corner >= n)
        return EndOf(m_Source[n - 1]);
    return StartOf(m_Source[corner % n]);
}

void ChainOffsetWalk::BridgeGaps()
{
    // Where a corner treatment could not join two offsets (offsets between them were
    // swallowed and their neighbours do not meet), the chain is closed through the source: from the first end in to its source
    // corner, along the corners to the second element's corner and out to its start. An
    // offset of a source element on the way that is not wholly within the distance of the
    // source goes in whole, reached from its corners. The links lie nearer the source than the
    // distance but at their outer ends, so the gouge test removes them; the offsets keep the
    // pieces of the clean offset that the swallowing lost.
    const int n = Count();
    const size_t count = m_Items.size();
    if (count < 2)
        return;
    const size_t pairs = m_Open ? count - 1 : count;
    struct Bridge {
        size_t after;
        std::vector<Item> items;
    };
    std::vector<Bridge> bridges;
    for (size_t i = 0; i < pairs; ++i) {
        const Item& a = m_Items[i];
        const Item& b = m_Items[(i + 1) % count];
        CVector from = EndOf(a.elem);
        const CVector to = StartOf(b.elem);
        if (from.Dist2XY(to) < GEOM_TOL2 || a.distance < GEOM_TOL || b.distance < GEOM_TOL)
            continue;
        int first = a.endCorner, last = b.startCorner;
        if (!m_Open) {
            first %= n;
            last %= n;
            if (last < first)
                last += n;
        }
        if (last < first || last - first >= n)
            continue;
        bool touching = true;
        for (int c = first; c <= last && touching; ++c)
            touching = SourceTouchesAt(c);
        if (!touching)
            continue;
        Bridge bridge{i, {}};
        const double joinDistance = std::min(a.distance, b.distance);
        auto link = [&](const CVector& p, int corner) {
            if (p.Dist(from) < GEOM_TOL)
                return;
            CSegment_type* seg = new CSegment_type(from, p);
            if (m_Complete)
                seg->SetRole(OFFSET_MARK_LINK);
            bridge.items.push_back(Item{seg, seg, joinDistance, corner, corner});
            from = p;
        };
        for (int c = first; c < last; ++c) {
            CGeometrie* e = m_Source[c % n];
            const double dc = D(c % n);
            CGeometrie* o = e && std::fabs(dc) >= GEOM_TOL ? e->Duplicate() : nullptr;
            // An offset that went whole within the distance of the source has nothing to
            // give; nor has one that failed or went through its arc's centre.
            const bool usable =
                o && o->Offset(dc, 1) && !Flipped(e, o) && !Covered(o, std::fabs(dc), true);
            link(CornerPoint(c), c);
            if (!usable) {
                // Along the source to its end corner.
                delete o;
                if (IsArc(e))
                    for (double t : {0.25, 0.5, 0.75}) {
                        CVector q(0, 0, 0);
                        e->GetPointAt(t, &q);
                        link(q, c);
                    }
                continue;
            }
            link(StartOf(o), c);
            bridge.items.push_back(Item{o, e, std::fabs(dc), c, c + 1});
            from = EndOf(o);
        }
        link(CornerPoint(last), last);
        link(to, last);
        bridges.push_back(std::move(bridge));
    }
    // From the last gap backwards, so that the indices before stay valid.
    for (auto it = bridges.rbegin(); it != bridges.rend(); ++it) {
        POSITION pos = m_Out->Find(m_Items[it->after].elem);
        for (const Item& item : it->items)
            pos = m_Out->CGraphicElemList::InsertAfter(pos, item.elem);
        m_Items.insert(m_Items.begin() + static_cast<long>(it->after) + 1, it->items.begin(),
                       it->items.end());
    }
}

void ChainOffsetWalk::WriteDistances(CDoubleArray& distances) const
{
    const int size = std::max(2 * Count(), static_cast<int>(m_Items.size()));
    CDoubleArray work;
    work.SetSize(size);
    for (size_t i = 0; i < m_Items.size(); ++i)
        work.ElementAt(static_cast<int>(i)) = m_Items[i].distance;
    distances.CopyFrom(work);
}

void RunOffset(const CGraphicElemList& chain, CGrElemTree* out, int n, CDoubleArray& distances,
               int open, double cornerLimit, bool plan, bool index = true, bool complete = false)
{
    if (n <= 0 || !out)
        return;
    ChainOffsetWalk walk(chain, out, n, distances, open != 0, cornerLimit, plan, index, complete);
    walk.Run();
    walk.WriteDistances(distances);
}

}

void Chain_Offset(const CGraphicElemList& chain, CGrElemTree* out, int n, CDoubleArray& distances,
                  int open, double cornerLimit)
{
    RunOffset(chain, out, n, distances, open, cornerLimit, false);
}

void Chain_Offset_Complete(const CGraphicElemList& chain, CGrElemTree* out, int n,
                           CDoubleArray& distances, int open, double cornerLimit)
{
    RunOffset(chain, out, n, distances, open, cornerLimit, false, false, true);
}

void Chain_Offset_3D(const CGraphicElemList& chain, CGrElemTree* out, int n,
                     CDoubleArray& distances, int open, double cornerLimit)
{
    RunOffset(chain, out, n, distances, open, cornerLimit, true);
}
