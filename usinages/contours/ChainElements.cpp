#include "contours/ChainElements.h"

#include <deque>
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

// The chainer's state: the growing chain and its end point.
class CChainer {
public:
    CChainer(const ChainRules& rules, CGraphicElemList& input, CProfileList& out, int group,
             int index, int keepOpen, signed char filter)
        : m_Rules(rules), m_Input(input), m_Out(out), m_Group(group), m_Index(index),
          m_KeepOpen(keepOpen), m_Filter(filter)
    {
        // The ends of every element, looked up many times while the chains grow.
        for (POSITION pos = input.GetHeadPosition(); pos;) {
            CGraphicElem* e = input.GetNext(pos);
            m_Ends.emplace(e, std::make_pair(ElemStart(e), ElemEnd(e)));
        }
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
            ListAddHead(m_Input, *it);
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
    std::deque<CGraphicElem*> m_Chain;
    CVector m_End{0, 0, 0};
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

// The closing test: a loop ends where an element of the chain starts at the chain's end.
bool CChainer::CloseLoop()
{
    const size_t n = m_Chain.size();
    for (size_t i = 0; i < n; ++i) {
        if (i + 1 == n && !m_Rules.closeAtLast && !IsClosedElem(m_Chain[i]))
            break;
        if (!Closes(Start(m_Chain[i])))
            continue;
        PutBack(m_Chain.begin(), m_Chain.begin() + static_cast<long>(i));
        CProfile* loop = MakeProfile(m_Chain.begin() + static_cast<long>(i), m_Chain.end(), 0);
        m_Chain.clear();
        FilterLoop(loop);
        return true;
    }
    return false;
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
        m_Chain.clear();
        if (m_Filter != 0 && m_Filter != p->GetOrientation())
            RemoveProfile(m_Out, p);
        return;
    }
    // A dangling end is peeled off; the rest goes back to be chained again.
    delete m_Chain.back();
    m_Chain.pop_back();
    PutBack(m_Chain.begin(), m_Chain.end());
    m_Chain.clear();
}

void CChainer::Run()
{
    while (!m_Input.IsEmpty()) {
        if (m_Chain.empty()) {
            CGraphicElem* e = ListRemoveHead(m_Input);
            m_Chain.push_back(e);
            m_End = End(e);
        }
        std::vector<CGraphicElem*> cands;
        for (POSITION pos = m_Input.GetHeadPosition(); pos;) {
            POSITION here = pos;
            CGraphicElem* e = m_Input.GetNext(pos);
            if (Continues(Start(e))) {
                ListRemoveAt(m_Input, here);
                cands.push_back(e);
            }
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
            m_Chain.push_back(cands[0]);
            m_End = End(cands[0]);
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
    m_Chain.clear();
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
