/*
 * Builds and rearranges runs of elements by comparing end points. Elems_To_Chains drains a loose
 * list into new chains, extending each at its tail and then at its head, and finally rotates the
 * open ones with Chain_StartAtGap. The reversal functions swap list slots and turn each element
 * round, so that the run still joins end to start. Chain_MergeAndCopy walks a chain with one
 * pending element that absorbs its continuations before a clone of it is emitted.
 */
#include "geometry/Chains.h"

#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/Referentiel.h"

namespace {

CVector Start(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = dynamic_cast<CGeometrie*>(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector End(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = dynamic_cast<CGeometrie*>(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

bool Meet(const CVector& a, const CVector& b)
{
    return a.Dist(b) < GEOM_TOL;
}

void ReverseElem(CGraphicElem* e)
{
    if (CGeometrie* g = dynamic_cast<CGeometrie*>(e))
        g->Reverse();
}

// Takes f out of the source list and its index.
void Take(CGrElemTree* source, POSITION pos)
{
    source->RemoveAt(pos);
}

}

void Elems_To_Chains(CGrElemTree* source, CGrElemTreeList* destination)
{
    if (!source || !destination)
        return;
    // Destination may already hold chains; this second list limits the final rotation to those
    // made here.
    CGrElemTreeList made;
    while (!source->IsEmpty()) {
        CGrElemTree* chain = new CGrElemTree();
        destination->AddTail(chain);
        made.AddTail(chain);
        CGraphicElem* e = source->RemoveHead();
        CGeometrie* g = dynamic_cast<CGeometrie*>(e);
        if (!g) {
            // Nothing to chain with: kept alone rather than lost.
            chain->AddTail(e);
            continue;
        }
        // The chain made for this element stays in destination, empty, so callers must expect
        // empty chains.
        if (g->GetLength() < GEOM_TOL) {
            delete e;
            continue;
        }
        chain->AddTail(e);
        // Grow at the tail.
        CVector current = End(e);
        // Each pass takes the first element that touches the open end, then scans the source again
        // from its head, since an element passed over earlier may touch the new end. The loop
        // terminates because every match shortens the source.
        for (bool found = true; found;) {
            found = false;
            for (POSITION pos = source->GetHeadPosition(); pos;) {
                POSITION here = pos;
                CGraphicElem* f = source->GetNext(pos);
                // An element touching with its end is turned round first. After (0,0)-(10,0), the
                // element (10,5)-(10,0) is added as (10,0)-(10,5), and the open end becomes
                // (10,5).
                if (Meet(End(f), current)) {
                    Take(source, here);
                    ReverseElem(f);
                } else if (Meet(Start(f), current)) {
                    Take(source, here);
                } else {
                    continue;
                }
                chain->AddTail(f);
                current = End(f);
                found = true;
                break;
            }
        }
        // Grow at the head.
        current = Start(chain->GetHead());
        for (bool found = true; found;) {
            found = false;
            for (POSITION pos = source->GetHeadPosition(); pos;) {
                POSITION here = pos;
                CGraphicElem* f = source->GetNext(pos);
                // The test is mirrored at the head: here an element has to end at the open point,
                // so one that starts there is reversed.
                if (Meet(Start(f), current)) {
                    Take(source, here);
                    ReverseElem(f);
                } else if (Meet(End(f), current)) {
                    Take(source, here);
                } else {
                    continue;
                }
                chain->AddHead(f);
                current = Start(f);
                found = true;
                break;
            }
        }
    }
    for (POSITION pos = made.GetHeadPosition(); pos;) {
        CGrElemTree* chain = made.GetNext(pos);
        // A chain whose ends meet is a loop and keeps its order.
        if (!chain->IsEmpty() && !Meet(Start(chain->GetHead()), End(chain->GetTail())))
            Chain_StartAtGap(chain);
    }
}

void Chain_StartAtGap(CGrElemTree* chain)
{
    if (!chain || chain->GetCount() < 2)
        return;
    POSITION pos = chain->GetHeadPosition();
    CVector prev = End(chain->GetNext(pos));
    // Number of elements before s, which is how many move to the back when a gap is found.
    int index = 1;
    while (pos) {
        CGraphicElem* s = chain->GetNext(pos);
        if (Start(s).Dist(prev) > GEOM_TOL) {
            // s and the elements after it, then the head and those before s.
            CGrElemTree front;
            // With A B C D and a gap between B and C, index is 2 and the chain becomes C D A B.
            for (int k = 0; k < index; ++k)
                front.AddTail(chain->RemoveHead());
            chain->AddTailList(&front);
            // The elements now belong to the chain, so the temporary list is emptied before it
            // goes out of scope.
            front.RemoveAll();
            return;
        }
        prev = End(s);
        ++index;
    }
}

void Elems_Reverse(CGraphicElemList& list, int i, int n, bool openRun)
{
    if (n <= 0 || i < 0)
        return;
    POSITION first = list.FindIndex(i);
    if (!first)
        return;
    if (n == 1) {
        ReverseElem(list.GetAt(first));
        return;
    }
    // In a loop the first element keeps its slot and the rest are reversed as a run: A B C becomes
    // A' C' B'. A' then ends where C' starts, because A used to start where C ended. An open run A
    // B C becomes C' B' A'.
    if (!openRun) {
        ReverseElem(list.GetAt(first));
        list.GetNext(first);
        ++i;
        --n;
    }
    POSITION last = list.FindIndex(i + n - 1);
    if (!first || !last)
        return;
    for (int k = 0; k < n / 2; ++k) {
        CGraphicElem* a = list.GetAt(first);
        CGraphicElem* b = list.GetAt(last);
        list.SetAt(first, b);
        list.SetAt(last, a);
        ReverseElem(a);
        ReverseElem(b);
        list.GetNext(first);
        list.GetPrev(last);
    }
    // With an odd count the swaps stop on either side of the middle element, which keeps its slot
    // but still has to be turned round.
    if (n % 2 == 1)
        ReverseElem(list.GetAt(first));
}

void Chains_Reverse(CGraphicElemList& list)
{
    const int count = list.GetCount();
    if (count == 0)
        return;
    if (count == 1) {
        CGraphicElem* e = list.GetHead();
        if (Meet(Start(e), End(e)))
            ReverseElem(e);
        else
            Elems_Reverse(list, 0, 1, true);
        return;
    }
    POSITION pos = list.GetHeadPosition();
    CVector s = Start(list.GetNext(pos));
    // The current run starts at index base and has k elements so far; s is its start point. For a
    // square of four segments followed by two open lines, the loop is reversed with base 0 and k
    // 4, and the rest with base 4 and k 2.
    int k = 1, base = 0;
    while (pos) {
        CGraphicElem* e = list.GetNext(pos);
        ++k;
        if (Meet(End(e), s)) {
            Elems_Reverse(list, base, k, false);
            base += k;
            k = 0;
            if (pos) {
                // The next run's first element is counted here, and pos moves past it, so the loop
                // goes on with its second one.
                s = Start(list.GetAt(pos));
                k = 1;
                list.GetNext(pos);
            }
        }
    }
    if (k > 0)
        Elems_Reverse(list, base, k, true);
}

void Chain_MergeAndCopy(CGrElemTree* chain, CGrElemTree* destination, CReferentiel* frame)
{
    if (!chain || !destination || chain->IsEmpty())
        return;
    // Only the clone is moved into the frame; the chain's element keeps its own. An element that
    // cannot be cloned is left out.
    auto emit = [&](CGraphicElem* e) {
        CGraphicElem* c = e->Clone();
        if (!c)
            return;
        c->ChangeReferential(frame);
        destination->AddTail(c);
    };
    POSITION pos = chain->GetHeadPosition();
    CGraphicElem* prev = chain->GetNext(pos);
    while (pos) {
        CGraphicElem* cur = chain->GetNext(pos);
        CGeometrie* gp = dynamic_cast<CGeometrie*>(prev);
        CGeometrie* gc = dynamic_cast<CGeometrie*>(cur);
        bool merged = false;
        if (gp && gc && gp->GetType() == gc->GetType() && Meet(Start(cur), End(prev))) {
            if (gp->GetType() == 3) {
                CArc_type* a = static_cast<CArc_type*>(gp);
                CArc_type* b = static_cast<CArc_type*>(gc);
                CVector ca, cb;
                a->GetCenter(ca.x, ca.y, ca.z);
                b->GetCenter(cb.x, cb.y, cb.z);
                // The radii must be exactly equal. Two arcs that together close the circle stay
                // separate, as the merged arc would start and end at the same point.
                merged = Meet(ca, cb) && a->GetRadius() == b->GetRadius() && !Meet(End(cur), Start(prev));
            } else if (gp->GetType() == 2) {
                CVector da, db;
                gp->GetStartDirection(da.x, da.y, da.z);
                gc->GetStartDirection(db.x, db.y, db.z);
                // Equal directions are required, so a segment that doubles back on the previous
                // one is not merged.
                merged = (da - db).Length() < GEOM_TOL;
            }
        }
        // The pending element grows and stays pending, so a long row collapses into one:
        // (0,0)-(5,0), (5,0)-(9,0), (9,0)-(9,4) gives two clones, the first running from (0,0) to
        // (9,0).
        if (merged) {
            const CVector e = End(cur);
            gp->SetEndPoint(e.x, e.y, e.z);
            // The changed element's box moves in the chain's index.
            chain->ReindexElem(prev);
            continue;
        }
        emit(prev);
        prev = cur;
    }
    // The last pending element has no successor to trigger its output.
    emit(prev);
}
