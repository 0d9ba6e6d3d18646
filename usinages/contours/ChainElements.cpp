#include "contours/ChainElements.h"

#include <algorithm>
#include <cmath>
#include <utility>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
#include "contours/PointGrid.h"
#include "contours/Profile.h"

namespace {

CProfile* ProfileAt(const CProfileList& list, POSITION pos)
{
    return static_cast<CProfile*>(list.GetAt(pos));
}

bool IsClosedElem(CGraphicElem* e)
{
    CGeometrie* g = AsGeom(e);
    return g && g->IsClosed();
}

void RemoveProfile(CProfileList& list, CProfile* p)
{
    if (POSITION pos = list.Find(p))
        list.RemoveAt(pos);
    delete p;
}

// The chainer's state: the elements still to chain in their order (as the input list would
// hold them), the growing chain and its end point, and the start points of all elements in a
// grid (elements keep their starts while they wait and while they are in the chain).
class CChainer {
public:
    CChainer(const ChainRules& rules, CGraphicElemList& input, CProfileList& out, int group,
             int index, int keepOpen, signed char filter)
        : m_Rules(rules), m_Input(input), m_Out(out), m_Group(group), m_Index(index),
          m_KeepOpen(keepOpen), m_Filter(filter), m_Starts(GEOM_TOL)
    {
        // The ends of every element, looked up many times while the chains grow. The input
        // list is emptied: the chainer keeps its elements in order by sequence number.
        m_Items.reserve(static_cast<size_t>(input.GetCount()));
        m_Starts.Reserve(static_cast<size_t>(input.GetCount()));
        for (POSITION pos = input.GetHeadPosition(); pos;) {
            CGraphicElem* e = input.GetNext(pos);
            const CVector s = ElemStart(e);
            m_Items.push_back(Item{e, s, ElemEnd(e), 0, false, -1});
            m_Starts.Add(s);
            Put(static_cast<int>(m_Items.size()) - 1, m_NextTail++);
        }
        if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&input))
            tree->RemoveAll();
        else
            input.RemoveAll();
    }

    void Run();

private:
    struct Item {
        CGraphicElem* elem;
        CVector start, end;
        // Sequence number while waiting (the head of the input first).
        long seq;
        bool pending;
        // Position in the chain, or -1.
        int chainPos;
    };

    template <class It>
    CProfile* MakeProfile(It first, It last, int open);
    bool CloseLoop();
    void DeadEnd();
    void FilterLoop(CProfile* loop);
    // The next element's start meets the chain's end.
    bool Continues(const CVector& start) const
    {
        return m_Rules.spatial ? start.Dist(m_End) <= GEOM_TOL : start.Dist2XY(m_End) < GEOM_TOL2;
    }
    // An element's start closes a loop at the chain's end.
    bool Closes(const CVector& start) const
    {
        return m_Rules.spatial ? start.Dist(m_End) <= GEOM_TOL : start.DistXY(m_End) <= GEOM_TOL;
    }
    // Puts the elements back at the head of the input one by one, in their order.
    template <class It>
    void PutBack(It first, It last)
    {
        for (It it = first; it != last; ++it)
            Put(*it, m_NextHead--);
    }
    void Put(int i, long seq)
    {
        Item& it = m_Items[static_cast<size_t>(i)];
        it.seq = seq;
        it.pending = true;
        ++m_PendingCount;
        // Head numbers only fall: the latest is the first of all.
        if (seq < 0)
            m_HeadStack.emplace_back(seq, i);
    }
    void Take(int i)
    {
        m_Items[static_cast<size_t>(i)].pending = false;
        --m_PendingCount;
    }
    // The waiting element of the lowest sequence number.
    int FirstPending()
    {
        while (!m_HeadStack.empty()) {
            const auto [seq, i] = m_HeadStack.back();
            const Item& it = m_Items[static_cast<size_t>(i)];
            if (it.pending && it.seq == seq)
                return i;
            m_HeadStack.pop_back();
        }
        for (; m_TailCursor < m_Items.size(); ++m_TailCursor) {
            const Item& it = m_Items[m_TailCursor];
            if (it.pending && it.seq == static_cast<long>(m_TailCursor))
                return static_cast<int>(m_TailCursor);
        }
        return -1;  // not reached while elements wait
    }
    void PushChain(int i)
    {
        m_Items[static_cast<size_t>(i)].chainPos = static_cast<int>(m_Chain.size());
        m_Chain.push_back(i);
        m_End = m_Items[static_cast<size_t>(i)].end;
    }
    void PopChain()
    {
        m_Items[static_cast<size_t>(m_Chain.back())].chainPos = -1;
        m_Chain.pop_back();
    }
    void ClearChain()
    {
        for (int i : m_Chain)
            m_Items[static_cast<size_t>(i)].chainPos = -1;
        m_Chain.clear();
    }
    CGraphicElem* ElemAt(int i) const { return m_Items[static_cast<size_t>(i)].elem; }

    const ChainRules m_Rules;
    CGraphicElemList& m_Input;
    CProfileList& m_Out;
    int m_Group;
    int m_Index;
    int m_KeepOpen;
    signed char m_Filter;
    std::vector<Item> m_Items;
    CPointGrid m_Starts;
    // Waiting elements put back at the head, the latest last (stale entries skipped), and
    // the first element of the input's own order that may still wait.
    std::vector<std::pair<long, int>> m_HeadStack;
    size_t m_TailCursor = 0;
    size_t m_PendingCount = 0;
    long m_NextHead = -1;
    long m_NextTail = 0;
    std::vector<int> m_Chain;
    CVector m_End{0, 0, 0};
};

template <class It>
CProfile* CChainer::MakeProfile(It first, It last, int open)
{
    CProfile* p = new CProfile();
    std::vector<CGraphicElem*> elems;
    elems.reserve(static_cast<size_t>(last - first));
    for (It it = first; it != last; ++it)
        elems.push_back(ElemAt(*it));
    p->AddTailElems(elems);
    p->m_GroupTag = m_Group;
    p->m_IndexTag = m_Index;
    p->SetOpen(open);
    p->ComputeOrientation();
    m_Out.AddTail(p);
    return p;
}

// The closing test: a loop ends where an element of the chain starts at the chain's end
// (the first such element of the chain).
bool CChainer::CloseLoop()
{
    const size_t n = m_Chain.size();
    size_t first = n;
    m_Starts.ForNear(m_End, [&](int k) {
        const Item& it = m_Items[static_cast<size_t>(k)];
        if (it.chainPos < 0)
            return;
        const size_t i = static_cast<size_t>(it.chainPos);
        if (i >= first)
            return;
        if (i + 1 == n && !m_Rules.closeAtLast && !IsClosedElem(it.elem))
            return;
        if (Closes(it.start))
            first = i;
    });
    if (first == n)
        return false;
    const long i = static_cast<long>(first);
    PutBack(m_Chain.begin(), m_Chain.begin() + i);
    CProfile* loop = MakeProfile(m_Chain.begin() + i, m_Chain.end(), 0);
    ClearChain();
    FilterLoop(loop);
    return true;
}

void CChainer::FilterLoop(CProfile* loop)
{
    if (m_Filter == 0)
        return;
    if (m_Filter == -1 && loop->GetOrientation() != -1) {
        RemoveProfile(m_Out, loop);
        return;
    }
    const CVector mid = FirstElemMiddle(*loop);
    for (POSITION pos = m_Out.GetHeadPosition(); pos;) {
        CProfile* m = ProfileAt(m_Out, pos);
        m_Out.GetNext(pos);
        if (m == loop || m->IsOpen() || m->IsEmpty() || !ProfileBoxesMeet(*loop, *m))
            continue;
        const bool loopInside = Chain_Contains_Point(*m, mid);
        if (m_Filter == -1) {
            if (loopInside) {
                RemoveProfile(m_Out, m);
            } else if (Chain_Contains_Point(*loop, FirstElemMiddle(*m))) {
                RemoveProfile(m_Out, loop);
                return;
            }
        } else if (loopInside && loop->GetOrientation() == m_Filter) {
            RemoveProfile(m_Out, loop);
            return;
        } else if (Chain_Contains_Point(*loop, FirstElemMiddle(*m)) && m->GetOrientation() == m_Filter) {
            RemoveProfile(m_Out, m);
        }
    }
}

void CChainer::DeadEnd()
{
    // A closed element at the end closes its own loop, whether open runs are kept or not.
    if (IsClosedElem(ElemAt(m_Chain.back())) && CloseLoop())
        return;
    if (m_KeepOpen == 1) {
        CProfile* p = MakeProfile(m_Chain.begin(), m_Chain.end(), 1);
        ClearChain();
        if (m_Filter != 0 && m_Filter != p->GetOrientation())
            RemoveProfile(m_Out, p);
        return;
    }
    // A dangling end is peeled off; the rest goes back to be chained again.
    delete ElemAt(m_Chain.back());
    PopChain();
    PutBack(m_Chain.begin(), m_Chain.end());
    ClearChain();
}

void CChainer::Run()
{
    std::vector<std::pair<long, int>> found;
    std::vector<int> cands;
    while (m_PendingCount > 0) {
        if (m_Chain.empty()) {
            const int i = FirstPending();
            if (i < 0)
                break;
            Take(i);
            PushChain(i);
        }
        // The elements starting at the chain's end, in their order.
        found.clear();
        m_Starts.ForNear(m_End, [&](int k) {
            const Item& it = m_Items[static_cast<size_t>(k)];
            if (it.pending && Continues(it.start))
                found.emplace_back(it.seq, k);
        });
        std::sort(found.begin(), found.end());
        cands.clear();
        for (const auto& f : found) {
            Take(f.second);
            cands.push_back(f.second);
        }
        if (cands.size() > 1) {
            // The sharpest right turn wins; of equal turns the earlier candidate.
            CGraphicElem* last = ElemAt(m_Chain.back());
            double best = GEOM_UNSET;
            for (size_t i = 0; i < cands.size(); ++i) {
                double angle = 0.0;
                const signed char turn = last->GetTurnDirection(*ElemAt(cands[i]), &angle);
                const double value = turn == -1 ? -angle : angle;
                if (value < best) {
                    best = value;
                    std::swap(cands[0], cands[i]);
                }
            }
            PutBack(cands.begin() + 1, cands.end());
            cands.resize(1);
        }
        if (cands.size() == 1) {
            PushChain(cands[0]);
            CloseLoop();
            continue;
        }
        DeadEnd();
    }
    if (m_Chain.empty())
        return;
    if (m_KeepOpen == 1) {
        MakeProfile(m_Chain.begin(), m_Chain.end(), 1);
    } else {
        for (int i : m_Chain)
            delete ElemAt(i);
    }
    ClearChain();
}

// Q's position that meets the point: the first element starting there (of an open Q only
// its first element), else the last element when Q ends there; none otherwise.
POSITION TouchingPosition(CProfile& q, const CVector& point)
{
    for (POSITION e = q.GetHeadPosition(); e;) {
        POSITION here = e;
        if (ElemStart(q.GetNext(e)).Dist(point) <= GEOM_TOL)
            return here;
        if (q.IsOpen())
            break;
    }
    if (ElemEnd(q.GetTail()).Dist(point) <= GEOM_TOL)
        return q.GetTailPosition();
    return nullptr;
}

// Joins the first two profiles that touch at a point; false when none do.
bool MergeOnce(CProfileList& out)
{
    for (POSITION pp = out.GetHeadPosition(); pp;) {
        POSITION phere = pp;
        CProfile* p = static_cast<CProfile*>(out.GetNext(pp));
        for (POSITION pq = pp; pq;) {
            POSITION qhere = pq;
            CProfile* q = static_cast<CProfile*>(out.GetNext(pq));
            if (q->IsEmpty() || p->IsEmpty() || !ProfileBoxesMeet(*p, *q))
                continue;
            for (POSITION g = p->GetHeadPosition(); g;) {
                POSITION gpos = g;
                POSITION match = TouchingPosition(*q, ElemStart(p->GetNext(g)));
                if (!match)
                    continue;
                // An open Q goes in whole, and only in front of an open P that starts where Q
                // ends: turned round as a loop or put inside P, its pieces would be out of order.
                if (q->IsOpen()
                    && (match != q->GetTailPosition() || gpos != p->GetHeadPosition() || !p->IsOpen()
                        || q->GetCount() == 0))
                    continue;
                if (!q->IsOpen())
                    q->StartAt(match);
                for (POSITION e = q->GetHeadPosition(); e;)
                    p->InsertBefore(gpos, q->GetNext(e));
                q->Detach();
                delete q;
                out.RemoveAt(qhere);
                out.RemoveAt(phere);
                out.AddHead(p);
                p->UpdateFlags();
                p->CheckOpen();
                p->ComputeOrientation();
                return true;
            }
        }
    }
    return false;
}

}  // namespace

void Chain_Elements_By(const ChainRules& rules, CGraphicElemList& input, CProfileList& profiles,
                       int groupTag, int indexTag, int keepOpen, signed char orientation,
                       int merge)
{
    CChainer chainer(rules, input, profiles, groupTag, indexTag, keepOpen, orientation);
    chainer.Run();
    if (merge)
        while (MergeOnce(profiles)) {
        }
}

void Chain_Elements(CGrElemTree& input, CProfileList& profiles, int groupTag, int indexTag,
                    int keepOpen, signed char orientation, int merge)
{
    Chain_Elements_By(ChainRules(), input, profiles, groupTag, indexTag, keepOpen, orientation,
                      merge);
}

void Chain_Reorder(CGrElemTree& elems)
{
    std::vector<CGraphicElem*> result;
    auto touches = [&elems](CGraphicElem* self, const CVector& p) {
        for (POSITION pos = elems.GetHeadPosition(); pos;) {
            CGraphicElem* o = elems.GetNext(pos);
            if (o != self && (ElemStart(o).DistXY(p) <= GEOM_TOL || ElemEnd(o).DistXY(p) <= GEOM_TOL))
                return true;
        }
        return false;
    };
    while (!elems.IsEmpty()) {
        // A run starts at a free end where there is one.
        POSITION start = nullptr;
        bool reverse = false;
        for (POSITION pos = elems.GetHeadPosition(); pos;) {
            POSITION here = pos;
            CGraphicElem* t = elems.GetNext(pos);
            if (!touches(t, ElemStart(t))) {
                start = here;
                break;
            }
            if (touches(t, ElemEnd(t)) && pos)
                continue;
            start = here;
            reverse = true;
            break;
        }
        CGraphicElem* t = elems.GetAt(start);
        elems.RemoveAt(start);
        if (reverse)
            if (CGeometrie* g = AsGeom(t))
                g->Reverse();
        result.push_back(t);
        CVector r = ElemEnd(t);
        for (bool moved = true; moved;) {
            moved = false;
            for (POSITION pos = elems.GetHeadPosition(); pos && !moved;) {
                POSITION here = pos;
                CGraphicElem* e = elems.GetNext(pos);
                const bool forwards = ElemStart(e).DistXY(r) <= GEOM_TOL;
                if (!forwards && !(ElemEnd(e).DistXY(r) <= GEOM_TOL))
                    continue;
                elems.RemoveAt(here);
                if (!forwards)
                    if (CGeometrie* g = AsGeom(e))
                        g->Reverse();
                result.push_back(e);
                r = ElemEnd(e);
                moved = true;
            }
        }
    }
    for (CGraphicElem* e : result)
        elems.AddTail(e);
}

CProfileList* Chain_Split_Loops(const CGraphicElemList& list)
{
    CProfileList* loops = new CProfileList();
    if (list.IsEmpty())
        return loops;
    CProfile* p = new CProfile();
    CVector s(0, 0, 0);
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        const bool starts = p->IsEmpty();
        p->AddTail(e);
        if (starts) {
            // The first element of a loop is not tested on its own.
            s = ElemStart(e);
            continue;
        }
        if (ElemEnd(e).Dist(s) <= GEOM_TOL) {
            p->UpdateFlags();
            loops->AddTail(p);
            p = new CProfile();
        }
    }
    if (p->IsEmpty()) {
        delete p;
    } else {
        p->UpdateFlags();
        loops->AddTail(p);
    }
    return loops;
}

void Profiles_Split_At_Gaps(CProfileList& profiles)
{
    for (POSITION pos = profiles.GetHeadPosition(); pos; profiles.GetNext(pos)) {
        CProfile* p = ProfileAt(profiles, pos);
        POSITION gap = nullptr;
        if (p->IsEmpty() || Chain_Is_Connected(&gap, *p) || !gap)
            continue;
        const signed char orientation = p->GetOrientation();
        CProfile* q = new CProfile();
        for (POSITION g = gap; g;) {
            POSITION here = g;
            CGraphicElem* e = p->GetNext(g);
            p->RemoveAt(here);
            q->AddTail(e);
        }
        q->m_IndexTag = p->m_IndexTag;
        q->m_GroupTag = p->m_GroupTag;
        q->ComputeBox();
        q->CheckOpen();
        q->SetOrientation(orientation);
        profiles.AddTail(q);
        // Caches of the shortened profile go; its orientation stays.
        p->UpdateFlags();
        p->ComputeBox();
        p->CheckOpen();
        p->SetOrientation(orientation);
    }
}

void Chain_Remove_Degenerate(CGraphicElemList& list, CDoubleArray* values)
{
    RemoveElemsIf(list, values, [](CGraphicElem* e) {
        CGeometrie* g = AsGeom(e);
        return g && (g->GetType() == 1 || g->GetLength() < GEOM_TOL);
    });
}
