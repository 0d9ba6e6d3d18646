/*
 * Reads, copies, cuts, reverses and joins ordered path lists in which contour elements stand among
 * technology records. Feed and compensation records act on what follows them, so an operation that
 * reorders or joins lists has to move or drop records along with the geometry. Lookups walk the
 * list by position, while reversing and appending take a snapshot of the pointers, empty the list
 * and fill a list from the snapshot. Changes go through the List helpers and ListReindex, so that
 * an indexed container stays in step.
 */
#include "milling/PathList.h"

#include <algorithm>
#include <cmath>
#include <vector>

#include "contours/ChainUtil.h"
#include "expressions/FormulaValue.h"
#include "geometry/ElemDistance.h"
#include "geometry/Tech_infos_type.h"
#include "milling/PathRecords.h"

namespace {

bool IsContour(CGraphicElem* e)
{
    return e && e->IsContourElement() != 0;
}

CTech_infos_type* AsRecord(CGraphicElem* e, int kind = -1)
{
    // Type 5 marks a technology record, so this test has to come before the static_cast. A
    // negative kind accepts a record of whatever kind.
    if (!e || e->GetType() != 5)
        return nullptr;
    CTech_infos_type* t = static_cast<CTech_infos_type*>(e);
    return kind < 0 || t->GetKind() == kind ? t : nullptr;
}

bool IsCutcom(CGraphicElem* e)
{
    CTech_infos_type* t = AsRecord(e);
    return t
        && (t->GetKind() == TECH_CUTCOM_LEFT || t->GetKind() == TECH_CUTCOM_RIGHT
            || t->GetKind() == TECH_CUTCOM_OFF);
}

std::vector<CGraphicElem*> Elems(const CGraphicElemList& list)
{
    // The snapshot holds the same pointers as the list, so the list can be emptied or refilled
    // afterwards without losing its elements.
    std::vector<CGraphicElem*> v;
    v.reserve(static_cast<size_t>(list.GetCount()));
    for (POSITION pos = list.GetHeadPosition(); pos;)
        v.push_back(list.GetNext(pos));
    return v;
}

// Replaces the list's elements by the given ones, in order.
void Refill(CGraphicElemList& list, const std::vector<CGraphicElem*>& v)
{
    // The elements are detached, not deleted, which is what allows v to hold the very elements
    // that were in the list.
    ListRemoveAll(list);
    for (CGraphicElem* e : v)
        ListAddTail(list, e);
}

double ContourLength(const CGraphicElemList& list)
{
    double total = 0.0;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        if (IsContour(e))
            total += AsGeom(e)->GetLength();
    }
    return total;
}

// b starts where a ends and goes on the same way.
bool Continues(CGeometrie& a, CGeometrie& b)
{
    if (Elem_EndPoint(a).Dist2(Elem_StartPoint(b)) >= GEOM_TOL2)
        return false;
    // The pair passes when the two returned vectors point into opposite half spaces. Perpendicular
    // ones give a product of 0 and are refused.
    CVector out(0, 0, 0), back(0, 0, 0);
    a.GetEndDirection(out.x, out.y, out.z);
    b.GetStartDirection(back.x, back.y, back.z);
    return out.Dot(back) < 0.0;
}

}  // namespace

double Path_Text_Number(const char* text, bool* percent)
{
    CString s(text ? text : "");
    const int at = s.Find('%');
    if (percent)
        *percent = at >= 0;
    CFormulaValue f;
    // Text from the percent sign on is dropped: 50% is read as 50 with percent set, 12 as 12 with
    // percent cleared.
    f = (at >= 0 ? s.Left(at) : s).GetString();
    return f.GetValue();
}

double Path_Text_Length(const char* text, double whole)
{
    bool percent = false;
    const double n = Path_Text_Number(text, &percent);
    // With whole at 80, the text 25% gives 20, while the text 25 gives 25 whatever whole is.
    return percent ? n * whole / 100.0 : n;
}

bool Chain_First_Start(CVector* out, const CGraphicElemList* list)
{
    CGraphicElem* e = nullptr;
    // out is written on success only; Path_Start_Point relies on this to keep its default of the
    // origin.
    if (!list || !Path_First_Elem(nullptr, *list, &e))
        return false;
    *out = Elem_StartPoint(*AsGeom(e));
    return true;
}

bool Chain_Last_End(CVector* out, const CGraphicElemList* list)
{
    CGraphicElem* e = nullptr;
    // No feed is asked for: with one, Path_Last_Elem would fail on a list that has a contour
    // element but no feed record before it.
    if (!list || !Path_Last_Elem(&e, nullptr, *list))
        return false;
    *out = Elem_EndPoint(*AsGeom(e));
    return true;
}

bool Path_First_Elem(double* feed, const CGraphicElemList& list, CGraphicElem** elem,
                     POSITION* pos)
{
    for (POSITION p = list.GetHeadPosition(); p;) {
        POSITION here = p;
        CGraphicElem* e = list.GetNext(p);
        if (CTech_infos_type* t = AsRecord(e, TECH_FEED)) {
            // Feeds are written as they are met, so feed can have changed even when no contour
            // element follows and the result is false.
            if (feed)
                *feed = t->GetValue();
        } else if (IsContour(e)) {
            *elem = e;
            if (pos)
                *pos = here;
            return true;
        }
    }
    return false;
}

bool Path_Last_Elem(CGraphicElem** elem, double* feed, const CGraphicElemList& list,
                    POSITION* pos)
{
    for (POSITION p = list.GetTailPosition(); p;) {
        POSITION here = p;
        CGraphicElem* e = list.GetPrev(p);
        if (!IsContour(e))
            continue;
        *elem = e;
        // elem and pos are filled before the feed is looked for, so they hold the element found
        // even when a missing feed record makes the result false.
        if (pos)
            *pos = here;
        if (!feed)
            return true;
        // The search starts on the contour element itself and passes over it, so the record found
        // stands before it.
        CTech_infos_type* t = Path_Find_Feed_Back(list, here);
        if (!t)
            return false;
        *feed = t->GetValue();
        return true;
    }
    return false;
}

POSITION Path_Copy_Range(POSITION start, const CGraphicElemList& source, CGraphicElemList& target,
                         POSITION stop)
{
    POSITION p = start;
    bool first = true;
    // The first flag lets start be copied even when it equals stop. In that case stop is already
    // behind and the copy runs to the end of the list. A null start copies nothing.
    while (p && (first || p != stop)) {
        first = false;
        CGraphicElem* e = source.GetNext(p);
        if (CGeometrie* g = AsGeom(e))
            ListAddTail(target, g->Duplicate());
    }
    return p;
}

void Path_Take_Length(CGraphicElemList& target, double L, BOOL reverse,
                      const CGraphicElemList& source)
{
    // Target is emptied before source is read, so the two must be different lists.
    ListRemoveAll(target);
    if (L <= 0.0)
        return;
    std::vector<CGeometrie*> elems;
    for (CGraphicElem* e : Elems(source))
        if (IsContour(e))
            elems.push_back(AsGeom(e));
    if (reverse)
        std::reverse(elems.begin(), elems.end());
    double total = 0.0;
    for (CGeometrie* g : elems)
        total += g->GetLength();
    // Without this return, a source of no length would never bring run up to L in the loop below,
    // and an empty one would make the modulo divide by zero.
    if (total < GEOM_TOL)
        return;
    double run = 0.0;
    for (size_t i = 0; run + GEOM_TOL < L; ++i) {
        CGeometrie* copy = elems[i % elems.size()]->Duplicate();
        if (reverse)
            copy->Reverse();
        const double len = copy->GetLength();
        run += len;
        // The overshoot is run - L. With elements of length 10 and L at 25, the third copy brings
        // run to 30, so it is cut at (10 - 5) / 10 = 0.5 of its length and the part beyond is
        // deleted.
        if (run > L && len > 0.0) {
            CVector cut(0, 0, 0);
            copy->GetPointAt((len - (run - L)) / len, &cut);
            delete copy->SplitAtPoint(&cut, GEOM_TOL);
        }
        ListAddTail(target, copy);
    }
}

bool Path_Reverse(CGraphicElemList& list)
{
    if (list.IsEmpty())
        return false;
    std::vector<CGraphicElem*> v = Elems(list);

    // Feed records move one place along: each takes the place of the next, the last goes to
    // the end, so that after the reversal every element is preceded by its own feed again.
    std::vector<size_t> feeds;
    for (size_t i = 0; i < v.size(); ++i)
        if (AsRecord(v[i], TECH_FEED))
            feeds.push_back(i);
    if (!feeds.empty()) {
        // Example: F100 A F200 B becomes A F100 B F200, and the reversal below makes it F200 B
        // F100 A. The first feed slot receives the null that carried starts with, and the last
        // feed is left in carried.
        CGraphicElem* carried = nullptr;
        for (size_t i : feeds)
            std::swap(carried, v[i]);
        v.push_back(carried);
        v.erase(std::remove(v.begin(), v.end(), nullptr), v.end());
    }

    // Compensation: starts become cancels, a cancel becomes the start of the other side of
    // the last start seen, with that start's corrector.
    CTech_infos_type* lastStart = nullptr;
    // The replaced records are deleted at the very end, because lastStart still reads the kind and
    // value of one of them and the list still points to them until it is refilled.
    std::vector<CGraphicElem*> replaced;
    for (CGraphicElem*& e : v) {
        CTech_infos_type* t = AsRecord(e);
        if (!t || !IsCutcom(t))
            continue;
        // Example: LEFT 3 followed later by OFF becomes OFF 3 followed by RIGHT 3, so the RIGHT
        // comes first once the order is turned round.
        if (t->GetKind() == TECH_CUTCOM_LEFT || t->GetKind() == TECH_CUTCOM_RIGHT) {
            lastStart = t;
            e = new CTech_infos_type(TECH_CUTCOM_OFF, t->GetValue());
        } else if (lastStart) {
            const int side = lastStart->GetKind() == TECH_CUTCOM_LEFT ? TECH_CUTCOM_RIGHT
                                                                      : TECH_CUTCOM_LEFT;
            e = new CTech_infos_type(static_cast<signed char>(side), lastStart->GetValue());
        } else {
            // A cancel met before any start has no side to turn over and stays as it is.
            continue;
        }
        replaced.push_back(t);
    }

    // Each compensation record moves behind the next contour element (the end without one).
    std::vector<CGraphicElem*> moved, pending;
    moved.reserve(v.size());
    for (CGraphicElem* e : v) {
        if (IsCutcom(e)) {
            pending.push_back(e);
            continue;
        }
        moved.push_back(e);
        if (IsContour(e)) {
            moved.insert(moved.end(), pending.begin(), pending.end());
            pending.clear();
        }
    }
    moved.insert(moved.end(), pending.begin(), pending.end());

    std::reverse(moved.begin(), moved.end());
    // Turning the order round is not enough: each contour element must also swap its ends, or
    // neighbours would no longer meet.
    for (CGraphicElem* e : moved)
        if (IsContour(e))
            AsGeom(e)->Reverse();
    Refill(list, moved);
    for (CGraphicElem* e : replaced)
        delete e;
    return true;
}

void Path_Append(CGraphicElemList& target, CGraphicElemList& source)
{
    CTech_infos_type* targetFeed = Path_Find_Feed_Back(target, nullptr);
    POSITION sourceFeedPos = nullptr, sourceFirstPos = nullptr;
    CTech_infos_type* sourceFeed = nullptr;
    for (POSITION p = source.GetHeadPosition(); p;) {
        POSITION here = p;
        CGraphicElem* e = source.GetNext(p);
        if (!sourceFeed && AsRecord(e, TECH_FEED)) {
            sourceFeed = AsRecord(e);
            sourceFeedPos = here;
        }
        if (!sourceFirstPos && IsContour(e))
            sourceFirstPos = here;
    }
    // A missing record counts as feed 0. A target at feed 100 and a source without a feed record
    // therefore differ, and nothing is dropped or merged.
    const double before = targetFeed ? targetFeed->GetValue() : 0.0;
    const double after = sourceFeed ? sourceFeed->GetValue() : 0.0;
    if (sourceFirstPos && std::fabs(before - after) < GEOM_TOL) {
        if (targetFeed && sourceFeed) {
            // Taking this record out can bring the source's first contour element to the head,
            // which the adjacency test below requires.
            ListRemoveAt(source, sourceFeedPos);
            delete sourceFeed;
        }
        // The joint's two elements must stand side by side: a record between them would end
        // up on the other side of the merged element.
        CGraphicElem* last = nullptr;
        POSITION lastPos = nullptr;
        const bool adjacent = Path_Last_Elem(&last, nullptr, target, &lastPos)
            && lastPos == target.GetTailPosition() && sourceFirstPos == source.GetHeadPosition();
        if (adjacent) {
            CGeometrie* a = AsGeom(last);
            CGeometrie* b = AsGeom(source.GetAt(sourceFirstPos));
            if (Continues(*a, *b) && Elem_Merge(*a, *b)) {
                // The target's element now covers the stretch of both, so its index entry is
                // renewed. The absorbed element leaves the source before it is deleted, so no list
                // keeps a dead pointer.
                ListReindex(target, a);
                ListRemoveAt(source, sourceFirstPos);
                delete b;
            }
        }
    }
    // The source is emptied before its elements enter the target, so an element never belongs to
    // both lists. The source ends up empty.
    const std::vector<CGraphicElem*> rest = Elems(source);
    ListRemoveAll(source);
    for (CGraphicElem* e : rest)
        ListAddTail(target, e);
}

void Path_Extend_End(CGeometrie* elem, double L, CGraphicElemList& path, POSITION pos)
{
    const double len = elem->GetLength();
    // The first test also protects the division by len below. A shortening that leaves less than
    // GEOM_TOL skips the move of the end point and goes on to the removal.
    if (len >= GEOM_TOL && len + L >= GEOM_TOL) {
        CVector end(0, 0, 0);
        // The fraction is counted from the start of the element: a length of 10 with L = 5 gives
        // 1.5, with L = -4 it gives 0.6.
        elem->GetPointAt(L / len + 1.0, &end);
        elem->SetEndPoint(end.x, end.y, end.z);
        ListReindex(path, elem);
        if (elem->GetLength() >= GEOM_TOL)
            return;
    }
    // The element vanished: it goes, and the zero-length contour elements before it.
    POSITION p = pos;
    // The previous position is taken before the removal, since pos is no longer usable after it.
    // The caller must not use pos or elem again either when the element has vanished.
    path.GetPrev(p);
    ListRemoveAt(path, pos);
    delete elem;
    while (p) {
        POSITION here = p;
        CGraphicElem* e = path.GetPrev(p);
        // Records met on the way back are stepped over and stay in the path.
        if (!IsContour(e))
            continue;
        if (AsGeom(e)->GetLength() >= GEOM_TOL)
            break;
        ListRemoveAt(path, here);
        delete e;
    }
}

void Chain_Length_Part(double* length, double* part, const char* text,
                       const CGraphicElemList& list)
{
    const double total = ContourLength(list);
    double value = 0.0;
    // With a total of 80, the text 25% gives 20 and the text 120 is held at 80.
    if (total >= GEOM_TOL)
        value = std::min(Path_Text_Length(text, total), total);
    if (length)
        *length = total;
    if (part)
        *part = value;
}

CVector Path_Start_Point(const CGraphicElemList& list)
{
    // The origin stands for a list without contour elements, so a caller that must tell it from a
    // real point there needs Chain_First_Start.
    CVector p(0, 0, 0);
    Chain_First_Start(&p, &list);
    return p;
}

CVector Path_End_Point(const CGraphicElemList& list)
{
    CVector p(0, 0, 0);
    Chain_Last_End(&p, &list);
    return p;
}
