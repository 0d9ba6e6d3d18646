/*
 * Keeps a contour as an owned, ordered list of geometry elements with cached facts about it, and
 * answers questions about such chains. The cached length, box, open flag and orientation describe
 * the elements at the time they were computed, so members that edit the list reset or recompute
 * what they affect, with the open flag set before the orientation that depends on it. The free
 * chain functions work on plain lists and hold no state; the members build on them. Joints are
 * judged by end points meeting within GEOM_TOL. The larger operations at the end walk a distance
 * along a profile and cut it down to the part between two points.
 */
#include "contours/Profile.h"

#include <cmath>
#include <limits>
#include <memory>
#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/Chains.h"
#include "geometry/CurveApprox.h"
#include "geometry/Predicates.h"
#include "geometry/Segment_type.h"
#include "geometry/ElemJoin.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/PointSet.h"
#include "geometry/Polyline_type.h"
#include "geometry/Spline_type.h"

IMPLEMENT_DYNAMIC(CProfile, CGrElemTree)

namespace {

CGeometrie* Geom(CGraphicElem* e)
{
    return AsGeom(e);
}

// An element that is no geometry yields the origin, so the distance tests below treat it as lying
// there instead of failing.
CVector StartOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = Geom(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = Geom(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

// A full circle alone in a list is a contour of its own, so the open and closed tests ask for it
// separately from the comparison of end points.
bool IsSingleFullCircle(const CGraphicElemList& l)
{
    if (l.GetCount() != 1)
        return false;
    CArc_type* a = dynamic_cast<CArc_type*>(l.GetHead());
    return a && a->IsFullCircle();
}

}

CProfile::CProfile() : m_BoxMin(0, 0, 0), m_BoxMax(0, 0, 0) {}

CProfile::~CProfile()
{
    // The elements die with the profile. Whoever wants to keep them must call Detach first.
    DeleteAll();
}

void CProfile::DeleteCompanion()
{
    delete m_Companion;
    m_Companion = nullptr;
}

void CProfile::DeleteAll()
{
    CGrElemTree::DeleteAll();
    m_Length = 0.0;
    m_BoxValid = 0;
    DeleteCompanion();
}

// Lets go of the elements without deleting them, so the caller must already hold their pointers.
// The companion is not handed over but deleted.
void CProfile::Detach()
{
    RemoveAll();
    m_Length = 0.0;
    m_BoxValid = 0;
    DeleteCompanion();
}

// Compares only the start of the head with the end of the tail, in space; gaps between inner
// elements go unnoticed here, unlike in CheckOpen. An empty profile counts as closed.
void CProfile::SetOpenFlag()
{
    m_Open = 0;
    if (IsEmpty())
        return;
    if (StartOf(GetHead()).Dist(EndOf(GetTail())) > GEOM_TOL && !IsSingleFullCircle(*this))
        m_Open = 1;
}

// Appends the pointers themselves, not copies: the profile will delete these elements, so the
// source must not delete them too. An empty source changes nothing, not even the companion.
void CProfile::Assign(const CGraphicElemList& source)
{
    if (source.IsEmpty())
        return;
    DeleteCompanion();
    for (POSITION pos = source.GetHeadPosition(); pos;)
        AddTail(source.GetNext(pos));
    // The open flag has to be current before ComputeOrientation reads it.
    SetOpenFlag();
    m_BoxValid = 0;
    m_Length = 0.0;
    ComputeOrientation();
}

// To be called after the elements were changed from outside: drops the companion and the cached
// values and derives the flags again. Returns the orientation, or 0 for an empty profile, whose
// flags stay as they were.
signed char CProfile::UpdateFlags()
{
    DeleteCompanion();
    m_Length = 0.0;
    if (IsEmpty())
        return 0;
    SetOpenFlag();
    m_BoxValid = 0;
    return ComputeOrientation();
}

bool CProfile::CheckOpen()
{
    // Stricter than SetOpenFlag: a gap at an inner joint also makes the profile open. An empty
    // list is not connected, so it ends up open, and the short circuit keeps GetHead from being
    // called on it.
    if (Chain_Is_Connected(nullptr, *this)
        && (IsSingleFullCircle(*this) || StartOf(GetHead()).Dist(EndOf(GetTail())) <= GEOM_TOL)) {
        m_Open = 0;
        return false;
    }
    m_Open = 1;
    return true;
}

signed char CProfile::ComputeOrientation()
{
    // The box members serve as output here, but m_BoxValid is not set, so the next GetBox still
    // computes the box through Chain_Box.
    const signed char turn = GetListRunBox(*this, 0, GetCount(), &m_BoxMin, &m_BoxMax);
    // An open profile has no sense of rotation and gets 1 whatever the run reported.
    m_Orientation = m_Open ? 1 : turn;
    return m_Orientation;
}

void CProfile::ComputeBox()
{
    // Starts from an inverted box so that the first element replaces both corners. An empty
    // profile keeps it, with min above max, and it is still marked valid.
    m_BoxMin.Set(1e12, 1e12, 1e12);
    m_BoxMax.Set(-1e12, -1e12, -1e12);
    Chain_Box(*this, &m_BoxMin, &m_BoxMax, nullptr);
    m_BoxValid = 1;
}

void CProfile::GetBox(CVector* min, CVector* max)
{
    if (!m_BoxValid)
        ComputeBox();
    *min = m_BoxMin;
    *max = m_BoxMax;
}

double CProfile::GetLength()
{
    // A stored length below GEOM_TOL means "not computed", which is why edits reset it to 0.0. A
    // profile that really is that short is summed again on each call.
    if (m_Length >= GEOM_TOL)
        return m_Length;
    m_Length = Chain_Elems_Length(*this);
    return m_Length;
}

void CProfile::Transform(const CMatrix44& m)
{
    // The elements move in place, so the index must be rebuilt before anything searches it again;
    // length and box are stale for the same reason.
    Chain_Transform(*this, m);
    ReindexAll();
    if (m_Companion)
        m_Companion->Transform(m);
    m_Length = 0.0;
    m_BoxValid = 0;
    ComputeBox();
}

bool CProfile::AnyEndBelow(int axis) const
{
    return Chain_Goes_Below(*this, axis);
}

// ---------------------------------------------------------------------------------------
// Chain queries

int Chain_Is_Connected(POSITION* out, const CGraphicElemList& list)
{
    if (list.IsEmpty())
        return 0;
    POSITION pos = list.GetHeadPosition();
    CVector prev = EndOf(list.GetNext(pos));
    while (pos) {
        POSITION here = pos;
        CGraphicElem* e = list.GetNext(pos);
        if (StartOf(e).Dist(prev) > GEOM_TOL) {
            if (out)
                *out = here;
            return 0;
        }
        prev = EndOf(e);
    }
    return 1;
}

double Chain_Elems_Length(const CGraphicElemList& list)
{
    double sum = 0.0;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(list.GetNext(pos)))
            sum += g->GetLength();
    return sum;
}

// Grows the box passed in rather than starting a new one, so min and max must be set beforehand.
// This lets several lists share one box, as in Chains_Box; Chain_Box_New does the initialising for
// a single list.
void Chain_Box(const CGraphicElemList& list, CVector* min, CVector* max, const CMatrix44* m)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CVector lo, hi;
        list.GetNext(pos)->GetBoundingBox(&lo, &hi, m);
        min->Set(std::fmin(min->x, lo.x), std::fmin(min->y, lo.y), std::fmin(min->z, lo.z));
        max->Set(std::fmax(max->x, hi.x), std::fmax(max->y, hi.y), std::fmax(max->z, hi.z));
    }
}

void Chain_Transform(const CGraphicElemList& list, const CMatrix44& m)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        list.GetNext(pos)->Transform(m);
}

// Tests end points only, so the start of the first element and the course of an arc between its
// ends do not count. An axis outside 0 to 2 gives false.
bool Chain_Goes_Below(const CGraphicElemList& list, int axis)
{
    if (axis < 0 || axis > 2)
        return false;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const CVector e = EndOf(list.GetNext(pos));
        const double v = axis == 0 ? e.x : (axis == 1 ? e.y : e.z);
        if (v < -GEOM_TOL)
            return true;
    }
    return false;
}

// Gathers at most 1000 sample points from the elements and fits a plane through them. A result of
// 2 or 3 means that a plane was found and written; with 0 or 1, point and normal are not written.
// They are read even then, so callers must initialise them. A list without samples returns 1.
int Chain_Fit_Plane(const CGraphicElemList& list, CVector* point, CVector* normal)
{
    constexpr size_t kMax = 1000;
    std::vector<CVector> s;
    // Takes up to 10 points at an even step from the front. With 25 points the step is 25 / 10 = 2
    // and the indices are 0, 2, ... 18; with 7 points the step is 1 and each is taken. An element
    // whose samples might not fit is passed over whole.
    auto sampleEvery = [&](const CVector* pts, size_t k) {
        const size_t n = std::min<size_t>(k, 10);
        if (n == 0 || s.size() >= kMax - n)
            return;
        const size_t step = k / n;
        for (size_t i = 0; i < n; ++i)
            s.push_back(pts[i * step]);
    };
    for (POSITION pos = list.GetHeadPosition(); pos && s.size() < kMax;) {
        CGraphicElem* e = list.GetNext(pos);
        switch (e->GetType()) {
        case 1:
            s.push_back(StartOf(e));
            break;
        case 2:
            // Both points must fit under the limit: 998 + 2 = 1000. The arc case leaves room for
            // three in the same way.
            if (s.size() <= 998) {
                s.push_back(StartOf(e));
                s.push_back(EndOf(e));
            }
            break;
        case 3:
            if (s.size() <= 997) {
                CVector p[3];
                static_cast<CArc_type*>(e)->FillPoints(p, 3);
                s.insert(s.end(), p, p + 3);
            }
            break;
        case 4: {
            CPolyline_type* pl = static_cast<CPolyline_type*>(e);
            sampleEvery(pl->GetPointArray(), pl->GetCount());
            break;
        }
        case 8: {
            CSpline_type* sp = static_cast<CSpline_type*>(e);
            // The poles stand in for the curve; only x, y and z of each are used. A spline without
            // poles is sampled through its polyline, if it has one.
            const int k = sp->GetPoleCount();
            if (k > 0) {
                std::vector<CVector> poles;
                for (int i = 0; i < k; ++i) {
                    const C4dVector* p = sp->GetPole(i);
                    poles.emplace_back(p->x, p->y, p->z);
                }
                sampleEvery(poles.data(), poles.size());
            } else if (const CPolyline_type* pl = sp->GetPolyline()) {
                sampleEvery(pl->GetPointArray(), pl->GetCount());
            }
            break;
        }
        default:
            break;
        }
    }
    if (s.size() > kMax)
        s.resize(kMax);
    if (s.empty())
        return 1;
    double plane[4] = {0, 0, 0, 0};
    // The samples go in as raw coordinates, one CVector apart, starting at the x of the first.
    // That is why the empty case has to return before this.
    const bool fitted = PlaneFromPoints(static_cast<unsigned>(s.size()), &s[0].x, sizeof(CVector), nullptr, 0, plane);
    if (fitted) {
        normal->Set(plane[0], plane[1], plane[2]);
        // The plane is n.x + d = 0: its point on the normal through the origin is -d n.
        *point = *normal * -plane[3];
    }
    bool allOn = true;
    for (const CVector& p : s)
        if ((p - *point).Dot(*normal) > GEOM_TOL)
            allOn = false;
    if (fitted)
        return allOn ? 3 : 2;
    return allOn ? 1 : 0;
}

// ---------------------------------------------------------------------------------------
// Filling, copying and cutting

void CProfile::SetCompanion(CGeometrie* e)
{
    // The profile owns its companion. Setting the same pointer again must do nothing, as it would
    // otherwise be deleted and then stored.
    if (e == m_Companion)
        return;
    DeleteCompanion();
    m_Companion = e;
}

// Moves the elements over and takes ownership. Those shorter than GEOM_TOL, and those that are no
// geometry, are deleted on the way. The source must be another container, since appending to the
// list being walked would never end.
signed char CProfile::TakeElems(CGrElemTree& source)
{
    DeleteCompanion();
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGraphicElem* e = source.GetNext(pos);
        CGeometrie* g = Geom(e);
        if (g && g->GetLength() >= GEOM_TOL)
            AddTail(e);
        else
            delete e;
    }
    // Each element now belongs to this profile or is deleted, so the source must forget its
    // pointers without deleting them.
    source.RemoveAll();
    if (IsEmpty())
        return 0;
    SetOpenFlag();
    m_BoxValid = 0;
    m_Length = 0.0;
    return ComputeOrientation();
}

// Expects an empty profile: the duplicates are appended, while flags, tags, box and length are
// taken over from the source as they stand. The companion is not copied.
void CProfile::CopyFrom(const CProfile& source)
{
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(source.GetNext(pos));
        if (g)
            AddTail(g->Duplicate());
    }
    m_Open = source.m_Open;
    m_Orientation = source.m_Orientation;
    m_IndexTag = source.m_IndexTag;
    m_GroupTag = source.m_GroupTag;
    m_BoxMin = source.m_BoxMin;
    m_BoxMax = source.m_BoxMax;
    m_Length = source.m_Length;
    m_BoxValid = source.m_BoxValid;
    DeleteCompanion();
}

void CProfile::Reverse()
{
    Elems_Reverse(*this, 0, GetCount(), m_Open != 0);
    // Length and box hold for either direction, so only the sign of the orientation changes. The
    // companion is turned too, to keep running the same way.
    m_Orientation = static_cast<signed char>(-m_Orientation);
    if (m_Companion)
        m_Companion->Reverse();
}

void CProfile::SetZ(double z)
{
    for (POSITION pos = GetHeadPosition(); pos;)
        if (CGeometrie* g = Geom(GetNext(pos)))
            g->SetZ(z);
    ReindexAll();
    m_BoxValid = 0;
    ComputeBox();
    if (m_Companion)
        m_Companion->SetZ(z);
}

// Rotates the list so that pos becomes the head: A B C D with pos at C becomes C D A B. pos must
// belong to this list, or the loop runs it empty. pos itself stays valid, but the elements moved
// to the tail get new positions, so those saved for them are lost.
void CProfile::StartAt(POSITION pos)
{
    if (!pos || pos == GetHeadPosition())
        return;
    // Re-link through the plain list so the index keeps its entries.
    CGraphicElemList& list = *this;
    std::vector<CGraphicElem*> front;
    while (list.GetHeadPosition() != pos)
        front.push_back(list.RemoveHead());
    for (CGraphicElem* e : front)
        list.AddTail(e);
    DeleteCompanion();
}

// Cuts the profile at the first element that carries the point and hands the rest to a new profile
// owned by the caller, or deletes it when newProfile is null. When the point is on no element, or
// the cut falls behind the tail, nothing changes and *newProfile stays null. The open flag and
// orientation are not recomputed here; UpdateFlags does that.
void CProfile::SplitAtPoint(const CVector& point, CProfile** newProfile)
{
    if (newProfile)
        *newProfile = nullptr;
    POSITION cutBehind = nullptr;  // last element kept
    bool cutInFront = false;
    POSITION hit = nullptr;
    CGeometrie* second = nullptr;
    for (POSITION pos = GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGeometrie* g = Geom(GetNext(pos));
        if (!g)
            continue;
        // 1 is inside the element, which is then split; 2 is at its start, so the cut goes in
        // front; anything else cuts behind it. At the joint of A and B, A is met first, so the cut
        // falls behind A.
        const BYTE on = g->IsPointOn(&point, 0, GEOM_TOL);
        if (on == 0)
            continue;
        hit = here;
        if (on == 1)
            second = g->SplitAtPoint(&point, GEOM_TOL);
        cutInFront = (on == 2);
        break;
    }
    if (!hit)
        return;
    if (second) {
        // The split changed the element that stays, so its index entry must follow.
        ReindexElem(GetAt(hit));
        cutBehind = hit;
    } else if (cutInFront) {
        cutBehind = hit;
        // GetPrev leaves null at the head, which below means that the whole list is moved.
        GetPrev(cutBehind);  // none when the cut is in front of the first element
    } else {
        cutBehind = hit;
    }
    if (!second && cutBehind == GetTailPosition())
        return;

    DeleteCompanion();
    m_Length = 0.0;
    m_BoxValid = 0;
    std::vector<CGraphicElem*> moved;
    // The split-off half precedes the following elements, so it has to be first to keep the order
    // of the chain.
    if (second)
        moved.push_back(second);
    POSITION from = cutBehind;
    if (from)
        GetNext(from);
    else
        from = GetHeadPosition();
    while (from) {
        POSITION here = from;
        // GetNext steps on before RemoveAt makes the old position invalid.
        moved.push_back(GetNext(from));
        RemoveAt(here);
    }
    if (newProfile) {
        CProfile* np = new CProfile();
        for (CGraphicElem* e : moved)
            np->AddTail(e);
        *newProfile = np;
    } else {
        for (CGraphicElem* e : moved)
            delete e;
    }
}

// ---------------------------------------------------------------------------------------
// More chain queries

namespace {

// A missing or empty list counts as open. Without inSpace the heights are ignored: a helix turn
// ending right above its start is closed in plan but open in space.
bool EndsOpen(const CGraphicElemList* list, bool inSpace)
{
    if (!list || list->IsEmpty())
        return true;
    if (IsSingleFullCircle(*list))
        return false;
    CVector a = StartOf(list->GetHead());
    CVector b = EndOf(list->GetTail());
    if (!inSpace) {
        a.z = 0.0;
        b.z = 0.0;
    }
    return a.Dist(b) > GEOM_TOL;
}

}

bool Chain_Is_Open(const CGraphicElemList* list)
{
    return EndsOpen(list, false);
}

bool Chain_Is_Open3D(const CGraphicElemList* list)
{
    return EndsOpen(list, true);
}

// Not the same as Chain_Is_Open: here an empty list gives false and a single full circle gives
// true, as does a tail that is no contour element. Ends exactly GEOM_TOL apart count as apart.
bool Chain_Ends_Apart(const CGraphicElemList& list)
{
    if (list.IsEmpty())
        return false;
    if (!list.GetTail()->IsContourElement())
        return true;
    if (IsSingleFullCircle(list))
        return true;
    CVector a = StartOf(list.GetHead());
    CVector b = EndOf(list.GetTail());
    a.z = 0.0;
    b.z = 0.0;
    return !(a.Dist(b) < GEOM_TOL);
}

void Chain_Box_New(const CGraphicElemList& list, CVector* min, CVector* max, const CMatrix44* m)
{
    min->Set(999999999999.0, 999999999999.0, 999999999999.0);
    max->Set(-999999999999.0, -999999999999.0, -999999999999.0);
    Chain_Box(list, min, max, m);
}

// Looks inwards from each end for the first contour element, so other elements at the ends are
// skipped. Outputs may be null, and they keep their values when no such element exists.
void Chain_End_Points(const CGraphicElemList& list, CVector* start, CVector* startDir,
                      CVector* end, CVector* endDir)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        CGeometrie* g = Geom(e);
        if (!g || !e->IsContourElement())
            continue;
        if (start)
            g->GetStartPoint(start->x, start->y, start->z);
        if (startDir)
            g->GetStartDirection(startDir->x, startDir->y, startDir->z);
        break;
    }
    for (POSITION pos = list.GetTailPosition(); pos;) {
        CGraphicElem* e = list.GetPrev(pos);
        CGeometrie* g = Geom(e);
        if (!g || !e->IsContourElement())
            continue;
        if (end)
            g->GetEndPoint(end->x, end->y, end->z);
        if (endDir)
            g->GetEndDirection(endDir->x, endDir->y, endDir->z);
        break;
    }
}

// Returns 0 for found and -1 for not found; the 0 is not an index.
int Chain_Find_Elem(const CGraphicElemList& list, const CGraphicElem* e)
{
    for (POSITION pos = list.GetHeadPosition(); pos;)
        if (list.GetNext(pos) == e)
            return 0;
    return -1;
}

bool Chain_Find_Point(const CVector& point, const CGraphicElemList& list, int* index,
                      double* param)
{
    int i = 0;
    for (POSITION pos = list.GetHeadPosition(); pos; ++i) {
        CGeometrie* g = Geom(list.GetNext(pos));
        if (g && g->IsPointOn(&point, 0, GEOM_TOL) != 0) {
            if (index)
                *index = i;
            if (param)
                *param = g->GetParameter(&point);
            return true;
        }
    }
    // Without a hit the index is the number of elements and param is not written.
    if (index)
        *index = i;
    return false;
}

// Searches count elements from index first, stopping early at the end of the list. Outputs are
// optional and preset to null or the largest double, which is what remains when the range is empty
// or first is negative.
void Chain_Nearest_Point(const CGraphicElemList& list, int first, int count, const CVector* ref,
                         CVector* point, CGraphicElem** elem, POSITION* pos, double* dist,
                         int tieMode)
{
    const double big = std::numeric_limits<double>::max();
    double best = big;
    if (point)
        point->Set(big, big, big);
    if (elem)
        *elem = nullptr;
    if (pos)
        *pos = nullptr;
    if (dist)
        *dist = big;
    POSITION p = first >= 0 ? list.FindIndex(first) : nullptr;
    if (!p || count <= 0)
        return;
    // Without a reference point the search measures from the end of the first element in the
    // range.
    CVector r = ref ? *ref : EndOf(list.GetAt(p));
    for (int k = 0; p && k < count; ++k) {
        POSITION here = p;
        CGraphicElem* e = list.GetNext(p);
        CGeometrie* g = Geom(e);
        if (!g)
            continue;
        CVector q;
        g->NearestPoint(&r, &q);
        const double d = r.Dist(q);
        bool take;
        // Mode 0 takes any smaller distance. Otherwise distances within GEOM_TOL of the best are
        // ties: mode 1 gives them to the later element, other modes keep the earlier one. At a
        // joint, mode 1 thus finds the element that starts there and mode 2 the one that ends
        // there.
        if (tieMode == 0)
            take = d < best;
        else if (std::fabs(d - best) <= GEOM_TOL)
            take = tieMode == 1;
        else
            take = d < best;
        if (!take)
            continue;
        best = d;
        if (point)
            *point = q;
        if (elem)
            *elem = e;
        if (pos)
            *pos = here;
        if (dist)
            *dist = d;
    }
}

void Chain_Nearest_Point_All(const CGraphicElemList& list, const CVector* ref, CVector* point,
                             CGraphicElem** elem, POSITION* pos, double* dist, int tieMode)
{
    Chain_Nearest_Point(list, 0, list.GetCount(), ref, point, elem, pos, dist, tieMode);
}

bool Chain_Point_At_Ratio(CVector* point, POSITION* pos, CProfile& profile, double ratio)
{
    if (pos)
        *pos = nullptr;
    if (profile.IsEmpty())
        return false;
    const double total = profile.GetLength();
    const double target = total * ratio;
    double s = 0.0;
    for (POSITION p = profile.GetHeadPosition(); p;) {
        POSITION here = p;
        CGeometrie* g = Geom(profile.GetNext(p));
        // Written before the tests, so when the ratio lies beyond the end and the result is false,
        // pos is left at the last element.
        if (pos)
            *pos = here;
        if (!g)
            continue;
        const double l = g->GetLength();
        if (s + l > target - GEOM_TOL && l > 0.0 && total > 0.0) {
            // Turns the ratio into a parameter of this element. With lengths 30 and 70 and ratio
            // 0.65, the second element gets (0.65 - 0.3) * 100 / 70 = 0.5. The tolerance above
            // makes a target on a joint resolve to the end of the earlier element.
            const double t = (ratio - s / total) * total / l;
            if (point)
                g->GetPointAt(t, point);
            return true;
        }
        s += l;
    }
    return false;
}

double Chain_Ratio_Of_Point(const CVector& point, POSITION* pos, CGraphicElem** elem,
                            CProfile& profile)
{
    if (pos)
        *pos = nullptr;
    if (elem)
        *elem = nullptr;
    const double total = profile.GetLength();
    double sum = 0.0;
    for (POSITION p = profile.GetHeadPosition(); p;) {
        CGraphicElem* e = profile.GetNext(p);
        CGeometrie* g = Geom(e);
        if (!g)
            continue;
        if (g->IsPointOn(&point, 0, GEOM_TOL) == 0) {
            sum += g->GetLength();
            continue;
        }
        // p has already moved on, so pos receives the position behind the found element, null at
        // the tail, while elem is the element itself.
        if (pos)
            *pos = p;
        if (elem)
            *elem = e;
        // The inverse of Chain_Point_At_Ratio: halfway along the second of lengths 30 and 70 gives
        // (30 + 0.5 * 70) / 100 = 0.65. A point on no element gives -1.
        return total > 0.0 ? (sum + g->GetParameter(&point) * g->GetLength()) / total : 0.0;
    }
    return -1.0;
}

// ---------------------------------------------------------------------------------------
// Copies, Z, duplicates and located points

namespace {

void CopyInto(CProfile& p, const CGraphicElemList& source, bool axis, bool asArcs)
{
    for (POSITION pos = source.GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(source.GetNext(pos));
        if (!g || g->GetLength() < GEOM_TOL)
            continue;
        CGeometrie* d = g->Duplicate();
        if (!d)
            continue;
        // Only the duplicate is turned, so the source keeps its frame, and this happens before the
        // element enters the profile, whose index then sees the final geometry.
        if (axis)
            d->RotateAxesInv();
        if (asArcs)
            Elem_To_Path_Elems(d, &p);
        else
            p.AddTail(d);
    }
}

}

void CProfile::SetCopyOf(const CGraphicElemList& source, bool axis)
{
    m_Length = 0.0;
    DeleteCompanion();
    CopyInto(*this, source, axis, false);
    if (IsEmpty())
        return;
    SetOpenFlag();
    m_BoxValid = 0;
    ComputeOrientation();
}

signed char CProfile::SetClonesAsArcs(const CGraphicElemList& source, bool axis)
{
    m_Length = 0.0;
    DeleteCompanion();
    CopyInto(*this, source, axis, true);
    if (IsEmpty())
        return 0;
    SetOpenFlag();
    m_BoxValid = 0;
    return ComputeOrientation();
}

// Grows the box passed in, which the caller must have initialised; null entries are skipped.
void Chains_Box(const CGrElemTreeList& lists, CVector* min, CVector* max, const CMatrix44* m)
{
    for (POSITION pos = lists.GetHeadPosition(); pos;)
        if (CGrElemTree* t = lists.GetNext(pos))
            Chain_Box(*t, min, max, m);
}

// Box of the part of the list that lies in the window. If nothing does, min stays above max, which
// callers can test for.
void Chain_Extents(const CGraphicElemList& list, CVector* min, CVector* max,
                   const CVector& windowMin, const CVector& windowMax)
{
    min->Set(999999999999.0, 999999999999.0, 999999999999.0);
    max->Set(-999999999999.0, -999999999999.0, -999999999999.0);
    auto grow = [&](const CVector& lo, const CVector& hi) {
        min->Set(std::fmin(min->x, lo.x), std::fmin(min->y, lo.y), std::fmin(min->z, lo.z));
        max->Set(std::fmax(max->x, hi.x), std::fmax(max->y, hi.y), std::fmax(max->z, hi.z));
    };
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        const BYTE rel = e->TestBox(windowMin, windowMax);
        if (rel == BOX_DISJOINT)
            continue;
        if (rel == BOX_OVERLAP) {
            // An element crossing the window counts by its chord, clipped to the window: with x
            // from 0 to 10, a segment from x = 5 to 15 adds 5 to 10. The chord can miss the window
            // although the boxes overlap, and the element is then skipped.
            CVector a = StartOf(e);
            CVector b = EndOf(e);
            if (ClipSegmentBoxXYInPlace(&a, &b, windowMin, windowMax) == 1)
                continue;
            grow(CVector(std::fmin(a.x, b.x), std::fmin(a.y, b.y), std::fmin(a.z, b.z)),
                 CVector(std::fmax(a.x, b.x), std::fmax(a.y, b.y), std::fmax(a.z, b.z)));
            continue;
        }
        CVector lo, hi;
        e->GetBoundingBox(&lo, &hi, nullptr);
        grow(lo, hi);
    }
}

// Moves the elements to height z and afterwards removes and deletes those left shorter than
// GEOM_TOL, so pointers and positions held by the caller may no longer be valid.
void Chain_Set_Z(CGraphicElemList& list, double z)
{
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(list.GetNext(pos));
        if (!g)
            continue;
        if (CArc_type* a = dynamic_cast<CArc_type*>(g)) {
            const double zs = StartOf(a).z;
            const double ze = EndOf(a).z;
            const double zm = a->GetMiddle().z;
            // Arcs whose start, middle and end differ in height are left where they are. All three
            // pairs are compared because two differences within the tolerance may add up to more
            // than it.
            if (std::fabs(zs - ze) > GEOM_TOL || std::fabs(zs - zm) > GEOM_TOL
                || std::fabs(ze - zm) > GEOM_TOL)
                continue;
        }
        g->SetZ(z);
    }
    // A tree keeps its index in step.
    CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&list);
    if (tree)
        tree->ReindexAll();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* e = list.GetNext(pos);
        CGeometrie* g = Geom(e);
        if (g && g->GetLength() < GEOM_TOL) {
            if (tree)
                tree->RemoveAt(here);
            else
                list.RemoveAt(here);
            delete e;
        }
    }
}

// Finds another segment or arc with the same start and the same end; one drawn in the opposite
// direction does not match. e may itself be in the list and is skipped.
POSITION Chain_Find_Duplicate(CGeometrie* e, const CGraphicElemList& list)
{
    CArc_type* arc = dynamic_cast<CArc_type*>(e);
    if (!arc && !dynamic_cast<CSegment_type*>(e))
        return nullptr;
    const CVector s = StartOf(e);
    const CVector t = EndOf(e);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        POSITION here = pos;
        CGraphicElem* o = list.GetNext(pos);
        if (o == e)
            continue;
        if (arc) {
            CArc_type* b = dynamic_cast<CArc_type*>(o);
            // Ends alone do not settle it for arcs: the two halves of a circle of radius 5 can
            // share both ends, yet their middles are 10 apart.
            if (!b || b->GetMiddle().Dist(arc->GetMiddle()) > GEOM_TOL)
                continue;
        } else if (!dynamic_cast<CSegment_type*>(o)) {
            continue;
        }
        if (StartOf(o).Dist(s) <= GEOM_TOL && EndOf(o).Dist(t) <= GEOM_TOL)
            return here;
    }
    return nullptr;
}

// Finds the element carrying the point in plan view. At a joint of A and B, mode 1 passes over A
// and reports B, while the other modes report A. Without a hit, elem is not written.
int Chain_Locate_Point(const CGraphicElemList& list, const CVector& point, int mode,
                       POSITION* pos, int* index, CGraphicElem** elem, double* param)
{
    if (pos)
        *pos = nullptr;
    if (index)
        *index = 0;
    if (param)
        *param = 0.0;
    int i = 0;
    bool first = true;
    for (POSITION p = list.GetHeadPosition(); p; first = false) {
        POSITION here = p;
        CGraphicElem* e = list.GetNext(p);
        CGeometrie* g = Geom(e);
        const BYTE on = g ? g->IsPointOnXY(&point, 1, GEOM_TOL) : 0;
        if (on == 0) {
            ++i;
            continue;
        }
        if (mode == 2 && on == 2 && !first)
            continue;
        // p is null at the tail, so the end of the last element is still accepted.
        if (mode == 1 && on == 3 && p)
            continue;  // the successor's test decides
        if (pos)
            *pos = here;
        if (index)
            *index = i;
        if (elem)
            *elem = e;
        if (param)
            *param = g->GetParameter(&point);
        return 1;
    }
    return 0;
}

// ---------------------------------------------------------------------------------------
// Walking a distance

namespace {

// Length of the element seen from above; a vertical segment has none. The flattened copy exists
// only for the measurement.
double PlanLength(CGeometrie* g)
{
    if (g->IsFlat())
        return g->GetLength();
    std::unique_ptr<CGeometrie> flat(g->DuplicateFlat());
    return flat ? flat->GetLength() : 0.0;
}

}

// Walks a plan distance from point, on the element at pos, forwards (1) or backwards (-1).
// distance is also an output: on arrival it holds the way covered inside the reached element,
// counted from where the walk entered it. A start behind the point that leaves the sum negative
// writes no point or element.
void Profile_Walk(CProfile& profile, POSITION pos, int direction, const CVector& point,
                  double* distance, CVector* outPoint, CGraphicElem** outElem, int* reached)
{
    if (reached)
        *reached = 1;
    CGeometrie* g = pos ? Geom(profile.GetAt(pos)) : nullptr;
    if (!g || (direction != 1 && direction != -1))
        return;
    const bool forwards = direction == 1;
    const bool open = profile.IsOpen() != 0;
    double plan = 0.0;
    for (POSITION p = profile.GetHeadPosition(); p;)
        if (CGeometrie* e = Geom(profile.GetNext(p)))
            plan += PlanLength(e);
    // On a closed profile each lap must use up some distance, or the loop below would not end.
    if (plan < GEOM_TOL)
        return;  // nothing to walk on
    {
        const double l = PlanLength(g);
        // Shifts the start to the entry of the element so the loop handles whole elements.
        // Forwards with length 10, parameter 0.4 and distance 8 this gives 4 + 8 = 12, so 2 remain
        // for the next element; backwards it is 6 + 8 = 14, so 4 remain.
        const double covered = g->GetParameter(&point) * l;
        *distance += forwards ? covered : l - covered;
    }
    POSITION here = pos;
    CGeometrie* prev = nullptr;
    while (here && *distance >= 0.0) {
        CGraphicElem* el = profile.GetAt(here);
        CGeometrie* e = Geom(el);
        if (!e)
            return;
        if (prev) {
            const CVector left = forwards ? EndOf(prev) : StartOf(prev);
            const CVector entry = forwards ? StartOf(e) : EndOf(e);
            // Compares squared distances: the limit is a gap of 0.0005. At a wider one the walk
            // stops with reached 0, the element before the gap in outElem, and the remaining
            // distance unspent.
            if (entry.Dist2(left) > 2.5e-7) {
                if (outElem)
                    *outElem = prev;
                if (reached)
                    *reached = 0;
                return;
            }
        }
        const double l = PlanLength(e);
        const bool last = forwards ? here == profile.GetTailPosition()
                                   : here == profile.GetHeadPosition();
        CGraphicElem* result = el;
        // Past the end of an open profile the distance is cut to the element's length: outPoint
        // becomes the end point and outElem null, which tells the caller that the walk ran out.
        // reached stays 1.
        if (open && last && l < *distance) {
            *distance = l;
            result = nullptr;
        }
        if (std::fabs(*distance - l) <= GEOM_TOL || *distance < l) {
            const double f = l > 0.0 ? *distance / l : 0.0;
            // The way is counted from the entry, which is parameter 1 when walking backwards.
            if (outPoint)
                e->GetPointAt(forwards ? f : 1.0 - f, outPoint);
            if (outElem)
                *outElem = result;
            return;
        }
        *distance -= l;
        prev = e;
        if (forwards) {
            profile.GetNext(here);
            if (!here && !open)
                here = profile.GetHeadPosition();
        } else {
            profile.GetPrev(here);
            if (!here && !open)
                here = profile.GetTailPosition();
        }
    }
}

// ---------------------------------------------------------------------------------------
// Keeping the part between two points

namespace {

// Link elements made by corner shaping: segments with mark 1, arcs of fillet kind 2.
bool IsLinkElem(CGraphicElem* e)
{
    if (CSegment_type* s = dynamic_cast<CSegment_type*>(e))
        return s->GetMark() == 1;
    if (CArc_type* a = dynamic_cast<CArc_type*>(e))
        return a->GetFilletMark() == 2;
    return false;
}

// Link test at the end of the profile: segments of role 12 (written into the mark word).
bool IsEndLinkElem(CGraphicElem* e)
{
    if (CSegment_type* s = dynamic_cast<CSegment_type*>(e))
        return s->GetMark() == 12;
    if (CArc_type* a = dynamic_cast<CArc_type*>(e))
        return a->GetFilletMark() == 2;
    return false;
}

int IndexOf(const CGraphicElemList& l, CGraphicElem* e)
{
    int i = 0;
    for (POSITION p = l.GetHeadPosition(); p; ++i)
        if (l.GetNext(p) == e)
            return i;
    return -1;
}

}

// Keeps the part between the points nearest to p1 and p2 and deletes the rest, so pointers to
// elements of this profile, firstElem and lastElem included, may be invalid afterwards. A closed
// profile is followed forwards from p1 to p2, across the seam if need be; on an open one the order
// of the points does not matter.
void CProfile::CutAtNearest(const CVector& p1, const CVector& p2, CGraphicElem* firstElem,
                            CGraphicElem* lastElem)
{
    if (IsEmpty())
        return;
    const bool closed = m_Open == 0;

    // 1. First cut element and point.
    POSITION fpos = firstElem ? Find(firstElem) : nullptr;
    // Mode 1 for the first element and mode 2 for the last: with cuts at joints, the part begins
    // with the element starting there and stops with the one ending there, without an empty piece
    // at either end.
    if (!fpos)
        Chain_Nearest_Point_All(*this, &p1, nullptr, nullptr, &fpos, nullptr, 1);
    if (!fpos)
        return;
    // A link element cannot begin the part; the next one does. At the other end the previous
    // element is taken instead.
    if (IsLinkElem(GetAt(fpos))) {
        GetNext(fpos);
        if (!fpos)
            fpos = GetHeadPosition();
    }
    CGeometrie* first = Geom(GetAt(fpos));
    if (!first)
        return;
    CVector c1;
    first->NearestPoint(&p1, &c1);

    // 2.
    if (closed)
        StartAt(fpos);

    // 3. Last cut element and point.
    CGeometrie* last = nullptr;
    CVector c2;
    // Compared in plan, so two points above one another count as the same.
    CVector a = p1, b = p2;
    a.z = b.z = 0.0;
    if (a.Dist(b) <= GEOM_TOL) {
        c2 = c1;
        last = first;  // on a closed profile step 4 keeps the whole loop
    } else {
        POSITION lpos = lastElem ? Find(lastElem) : nullptr;
        if (!lpos)
            Chain_Nearest_Point_All(*this, &p2, nullptr, nullptr, &lpos, nullptr, 2);
        if (!lpos)
            return;
        if (IsLinkElem(GetAt(lpos))) {
            GetPrev(lpos);
            if (!lpos)
                lpos = GetTailPosition();
        }
        last = Geom(GetAt(lpos));
        if (!last)
            return;
        last->NearestPoint(&p2, &c2);
    }

    // 4. and 5.
    if (first == last) {
        // Both cuts lie on one element. If c2 follows c1, the piece between them is all that
        // stays. If not, a closed part runs around the loop, so the element is needed twice: a
        // square cut on side A becomes the rear of A, B, C, D and the front of A.
        if (!(first->GetParameter(&c2) - first->GetParameter(&c1) >= GEOM_TOL)) {
            if (closed) {
                last = first->Duplicate();
                AddTail(last);
            } else {
                std::swap(c1, c2);
            }
        }
    } else if (!closed) {
        if (IndexOf(*this, last) < IndexOf(*this, first)) {
            std::swap(first, last);
            std::swap(c1, c2);
        }
        // Brings the first element to the head: A B C D E cut on B and D becomes B C D E A, so
        // what is unwanted lies behind D and goes in one sweep below.
        StartAt(Find(first));
    }

    // 6. Move the ends, drop what lies outside.
    first->SetStartPoint(c1.x, c1.y, c1.z);
    last->SetEndPoint(c2.x, c2.y, c2.z);
    ReindexElem(first);
    if (last != first)
        ReindexElem(last);
    // Needed when one element of an open profile holds both cuts, since the list was not rotated
    // then.
    while (!IsEmpty() && GetHead() != first)
        delete RemoveHead();
    POSITION lp = Find(last);
    if (lp) {
        GetNext(lp);
        while (lp) {
            POSITION here = lp;
            CGraphicElem* e = GetNext(lp);
            RemoveAt(here);
            delete e;
        }
    }
    // Noted now because first may be deleted in the next step.
    const bool sameElem = first == last;
    if (!IsEmpty() && GetHead() == first && first->GetLength() < GEOM_TOL) {
        delete RemoveHead();
        // A link that led away from the vanished element has nothing left to join, so it goes too;
        // the same is done at the tail.
        if (!IsEmpty() && IsLinkElem(GetHead()) && !(sameElem))
            delete RemoveHead();
        // last was the element just deleted and must not be touched again.
        if (sameElem)
            last = nullptr;
    }
    if (last && !IsEmpty() && GetTail() == last && last->GetLength() < GEOM_TOL) {
        delete RemoveTail();
        if (!IsEmpty() && IsEndLinkElem(GetTail()))
            delete RemoveTail();
    }

    // 7.
    m_Length = 0.0;
    m_BoxValid = 0;
    // Even a closed profile is normally open after the cut, so the flag is taken from the ends
    // that remain; an empty result counts as open.
    m_Open = Chain_Is_Open3D(this) ? 1 : 0;
    ComputeBox();
    DeleteCompanion();
}
