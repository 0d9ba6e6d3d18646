#include "contours/ChainElements.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <map>
#include <unordered_map>
#include <utility>
#include <vector>

#include "contours/ChainContain.h"
#include "contours/ChainUtil.h"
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

// Start points sorted into square cells of 0.0005: every start within 0.0005 of a point lies
// in the point's cell or in one of the eight around it.
class CStartGrid {
public:
    void Add(const CVector& p, long id) { m_Cells[Key(p)].push_back(id); }
    void Remove(const CVector& p, long id)
    {
        const auto it = m_Cells.find(Key(p));
        if (it == m_Cells.end())
            return;
        std::vector<long>& v = it->second;
        v.erase(std::find(v.begin(), v.end(), id));
        if (v.empty())
            m_Cells.erase(it);
    }
    void Clear() { m_Cells.clear(); }
    // The ids near the point (a superset of those within 0.0005), in no order.
    void Near(const CVector& p, std::vector<long>& out) const
    {
        out.clear();
        const long long cx = Cell(p.x), cy = Cell(p.y);
        for (long long dx = -1; dx <= 1; ++dx)
            for (long long dy = -1; dy <= 1; ++dy) {
                const auto it = m_Cells.find(Pack(cx + dx, cy + dy));
                if (it != m_Cells.end())
                    out.insert(out.end(), it->second.begin(), it->second.end());
            }
    }

private:
    static long long Cell(double v) { return static_cast<long long>(std::floor(v / GEOM_TOL)); }
    static unsigned long long Pack(long long x, long long y)
    {
        return (static_cast<unsigned long long>(x) * 0x9E3779B97F4A7C15ull)
            ^ static_cast<unsigned long long>(y);
    }
    static unsigned long long Key(const CVector& p) { return Pack(Cell(p.x), Cell(p.y)); }
    // Cells keyed by their packed indices; colliding cells only widen a query.
    std::unordered_map<unsigned long long, std::vector<long>> m_Cells;
};

// The chainer's state: the elements still to chain in their order (as the input list would
// hold them), the growing chain and its end point, and the start points of both in grids.
class CChainer {
public:
    CChainer(const ChainRules& rules, CGraphicElemList& input, CProfileList& out, int group,
             int index, int keepOpen, signed char filter)
        : m_Rules(rules), m_Input(input), m_Out(out), m_Group(group), m_Index(index),
          m_KeepOpen(keepOpen), m_Filter(filter)
    {
        // The ends of every element, looked up many times while the chains grow. The input
        // list is emptied: the chainer keeps its elements in order by sequence number.
        for (POSITION pos = input.GetHeadPosition(); pos;) {
            CGraphicElem* e = input.GetNext(pos);
            m_Ends.emplace(e, std::make_pair(ElemStart(e), ElemEnd(e)));
            Put(e, m_NextTail++);
        }
        if (CGrElemTree* tree = dynamic_cast<CGrElemTree*>(&input))
            tree->RemoveAll();
        else
            input.RemoveAll();
    }

    void Run();

private:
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
    void Put(CGraphicElem* e, long seq)
    {
        m_Pending.emplace(seq, e);
        m_Seq[e] = seq;
        m_Starts.Add(Start(e), seq);
    }
    void Take(CGraphicElem* e)
    {
        const auto it = m_Seq.find(e);
        m_Starts.Remove(Start(e), it->second);
        m_Pending.erase(it->second);
        m_Seq.erase(it);
    }
    void PushChain(CGraphicElem* e)
    {
        m_ChainStarts.Add(Start(e), static_cast<long>(m_Chain.size()));
        m_Chain.push_back(e);
        m_End = End(e);
    }
    void PopChain()
    {
        m_ChainStarts.Remove(Start(m_Chain.back()), static_cast<long>(m_Chain.size()) - 1);
        m_Chain.pop_back();
    }
    void ClearChain()
    {
        m_Chain.clear();
        m_ChainStarts.Clear();
    }

    CVector Start(CGraphicElem* e) const
    {
        const auto it = m_Ends.find(e);
        return it != m_Ends.end() ? it->second.first : ElemStart(e);
    }
    CVector End(CGraphicElem* e) const
    {
        const auto it = m_Ends.find(e);
        return it != m_Ends.end() ? it->second.second : ElemEnd(e);
    }

    const ChainRules m_Rules;
    std::unordered_map<CGraphicElem*, std::pair<CVector, CVector>> m_Ends;
    CGraphicElemList& m_Input;
    CProfileList& m_Out;
    int m_Group;
    int m_Index;
    int m_KeepOpen;
    signed char m_Filter;
    // Elements to chain by sequence number (the head first), and their start points.
    std::map<long, CGraphicElem*> m_Pending;
    std::unordered_map<CGraphicElem*, long> m_Seq;
    CStartGrid m_Starts;
    long m_NextHead = -1;
    long m_NextTail = 0;
    std::deque<CGraphicElem*> m_Chain;
    // The chain's start points by position in the chain.
    CStartGrid m_ChainStarts;
    CVector m_End{0, 0, 0};
    std::vector<long> m_Near;
};

template <class It>
CProfile* CChainer::MakeProfile(It first, It last, int open)
{
    CProfile* p = new CProfile();
    for (It it = first; it != last; ++it)
        p->AddTail(*it);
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
    m_ChainStarts.Near(m_End, m_Near);
    size_t first = n;
    for (long k : m_Near) {
        const size_t i = static_cast<size_t>(k);
        if (i >= first)
            continue;
        if (i + 1 == n && !m_Rules.closeAtLast && !IsClosedElem(m_Chain[i]))
            continue;
        if (Closes(Start(m_Chain[i])))
            first = i;
    }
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
    if (IsClosedElem(m_Chain.back()) && CloseLoop())
        return;
    if (m_KeepOpen == 1) {
        CProfile* p = MakeProfile(m_Chain.begin(), m_Chain.end(), 1);
        ClearChain();
        if (m_Filter != 0 && m_Filter != p->GetOrientation())
            RemoveProfile(m_Out, p);
        return;
    }
    // A dangling end is peeled off; the rest goes back to be chained again.
    delete m_Chain.back();
    PopChain();
    PutBack(m_Chain.begin(), m_Chain.end());
    ClearChain();
}

void CChainer::Run()
{
    std::vector<std::pair<long, CGraphicElem*>> found;
    while (!m_Pending.empty()) {
        if (m_Chain.empty()) {
            CGraphicElem* e = m_Pending.begin()->second;
            Take(e);
            PushChain(e);
        }
        // The elements starting at the chain's end, in their order.
        found.clear();
        m_Starts.Near(m_End, m_Near);
        for (long seq : m_Near) {
            CGraphicElem* e = m_Pending.at(seq);
            if (Continues(Start(e)))
                found.emplace_back(seq, e);
        }
        std::sort(found.begin(), found.end());
        std::vector<CGraphicElem*> cands;
        for (const auto& f : found) {
            Take(f.second);
            cands.push_back(f.second);
        }
        if (cands.size() > 1) {
            // The sharpest right turn wins; of equal turns the earlier candidate.
            CGraphicElem* last = m_Chain.back();
            double best = GEOM_UNSET;
            for (size_t i = 0; i < cands.size(); ++i) {
                double angle = 0.0;
                const signed char turn = last->GetTurnDirection(*cands[i], &angle);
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
        for (CGraphicElem* e : m_Chain)
            delete e;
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
