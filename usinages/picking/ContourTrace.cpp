// The closed loop around a point shown inside it: the ray towards +X finds the first element,
// the trace turns as sharply left as it can at every junction, and the two loops met at the
// first junction are compared.
#include <cmath>
#include <cstdlib>
#include <vector>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "contours/ChainContain.h"
#include "contours/ChainElements.h"
#include "contours/Profile.h"
#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "frame/MainFrame.h"
#include "geometry/BuildProfile.h"
#include "geometry/Chains.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "picking/ContourBuild.h"
#include "picking/ContourTools.h"
#include "picking/Pick.h"

namespace {

CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

void NoClosedContour()
{
    AfxMessageBox(Cp("Impossible de construire un contour fermé avec les éléments sélectionnés"), MB_OK);
}

bool Contains(const CGraphicElemList& list, const CGraphicElem* e)
{
    return list.Find(const_cast<CGraphicElem*>(e)) != nullptr;
}

void RemoveFrom(CGraphicElemList& list, CGraphicElem* e)
{
    if (POSITION p = list.Find(e))
        list.RemoveAt(p);
}

// The first element hit by the ray from P towards +X (nearest in XY, the first in pool order
// among equals); none when nothing is hit.
CGeometrie* RayHit(CGrElemTree& pool, const CVector& p)
{
    CSegment_type ray;
    ray.SetPoints(p, CVector(p.x + 1, p.y, p.z));
    double best = 999999999999.0;
    CGeometrie* hit = nullptr;
    for (POSITION pos = pool.GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(pool.GetNext(pos));
        if (!g)
            continue;
        CVector* pts = nullptr;
        const int n = Elem_Intersect(*g, ray, &pts);
        for (int i = 0; i < n; ++i) {
            const CVector q = pts[i];
            if (q.x < p.x || !g->IsPointOn(&q, 1, GEOM_TOL))
                continue;
            const double d = q.DistXY(p);
            if (d < best) {
                best = d;
                hit = g;
            }
        }
    }
    return hit;
}

// The direction from the end of e back into e (into the element from its start for start).
CVector DirectionInto(CGeometrie* e, bool atEnd)
{
    CVector u;
    if (e->GetType() == 3) {
        CVector* pts = nullptr;
        e->GetPoints(3, &pts);
        if (pts) {
            u = pts[1] - (atEnd ? pts[2] : pts[0]);
            std::free(pts);
        }
        u.Normalize();
        return u;
    }
    if (atEnd)
        e->GetEndDirection(u.x, u.y, u.z);
    else
        e->GetStartDirection(u.x, u.y, u.z);
    return u * -1.0;
}

// One trace from the first element of the loop; false when it reaches an end.
bool Trace(CGrElemTree& pool, CGrElemTree& loop, bool& junction)
{
    const CVector s0 = StartOf(loop.GetHead());
    for (;;) {
        auto* last = dynamic_cast<CGeometrie*>(loop.GetTail());
        const CVector c = EndOf(last);
        const CVector t = DirectionInto(last, true);
        CGeometrie* taken = nullptr;
        double bestAngle = 2 * GEOM_PI;
        // The pool as it stands when the scan starts (elements taken or put back meanwhile are
        // not met again).
        std::vector<CGeometrie*> scan;
        for (POSITION pos = pool.GetHeadPosition(); pos;)
            if (auto* g = dynamic_cast<CGeometrie*>(pool.GetNext(pos)))
                scan.push_back(g);
        for (CGeometrie* y : scan) {
            const CVector ys = StartOf(y), ye = EndOf(y);
            if (ye.DistXY(c) < GEOM_TOL)
                y->Reverse();
            else if (!(ys.DistXY(c) < GEOM_TOL))
                continue;
            if (taken)
                junction = true;
            const CVector u = DirectionInto(y, false);
            double angle = t.AngleTo(u);
            const double z = t.Cross(u).z;
            if (z > 0 && !IsEqual(z, 0.0))
                angle = 2 * GEOM_PI - angle;
            if (taken && !(angle < bestAngle))
                continue;
            if (taken) {
                loop.RemoveTail();
                pool.AddHead(taken);
            }
            bestAngle = angle;
            taken = y;
            // Taken out of the pool as the scan goes on.
            RemoveFrom(pool, y);
            loop.AddTail(y);
        }
        if (!taken)
            return false;
        if (EndOf(taken).IsNearXY(s0, 2.5e-7))
            return true;
    }
}

bool InsideLoop(const CGrElemTree& loop, const CVector& p)
{
    return Chain_Run_Contains_Point(loop, 0, static_cast<int>(loop.GetCount()), p);
}

// Whether a point of X off L lies inside L.
bool PointOffAndInside(const CGrElemTree& loop, CGraphicElem* x)
{
    for (const CVector& q : {StartOf(x), EndOf(x)}) {
        int index = 0;
        double param = 0;
        if (!Chain_Find_Point(q, loop, &index, &param) && InsideLoop(loop, q))
            return true;
    }
    return false;
}

}  // namespace

bool InsidePointPickDone(DWORD)
{
    CUsinagesDoc* doc = ContourDoc();
    auto* pool = static_cast<CGrElemTree*>(CompletionObject());
    CMainFrame* f = GetMainFrame();
    if (f)
        f->GetMainMenu().CheckMenuItem(30100, MF_BYCOMMAND | MF_UNCHECKED);
    CPick* pick = CurrentPickOf(doc);
    if (!pick) {
        if (pool) {
            pool->DeleteAll();
            delete pool;
        }
        return false;
    }
    // The routine owns the pool from here on: a command arriving while the profile sheet is
    // open cancels the pick without reaching it.
    pick->m_Object = nullptr;
    if (!pool)
        pool = new CGrElemTree;
    // The point in the current work plane.
    CVector p(0, 0, 0);
    if (!pick->GetPicked().IsEmpty()) {
        CPoint_type& pt = pick->GetPicked().GetHead()->GetPickPoint();
        CPoint_type copy;
        const CVector at = pt.GetPosition();
        copy.SetPosition(at.x, at.y, at.z);
        copy.GetAttributes() = pt.GetAttributes();
        copy.ChangeReferential(doc->m_CurrentAttributes.GetReferential());
        p = copy.GetPosition();
    }
    CGrElemTree loop;
    CGraphicElemList saved;  // the elements stay the pool's meanwhile
    int pass = 1;
    bool build = false;
    for (;;) {
        CGeometrie* j = RayHit(*pool, p);
        if (!j) {
            NoClosedContour();
            break;
        }
        RemoveFrom(*pool, j);
        loop.AddTail(j);
        bool junction = false;
        if (!Trace(*pool, loop, junction)) {
            NoClosedContour();
            while (!loop.IsEmpty())
                pool->AddTail(loop.RemoveHead());
            break;
        }
        const bool inside = InsideLoop(loop, p);
        if (inside && !(junction && pass == 1)) {
            build = true;
            break;
        }
        if (!inside && !junction) {
            loop.DeleteAll();
            continue;
        }
        // A junction: the other way round the first element is tried; a loop around the
        // point found first is kept for the choice.
        j->Reverse();
        if (inside)
            for (POSITION pos = loop.GetHeadPosition(); pos;)
                saved.AddTail(loop.GetNext(pos));
        while (!loop.IsEmpty())
            pool->AddTail(loop.RemoveHead());
        if (pass == 1) {
            pass = 2;
            continue;
        }
        build = !saved.IsEmpty();
        break;
    }
    if (build) {
        // The choice between the saved loop and L.
        bool takeSaved = !saved.IsEmpty() && loop.IsEmpty();
        if (!saved.IsEmpty() && !loop.IsEmpty())
            for (POSITION pos = saved.GetHeadPosition(); pos && !takeSaved;) {
                CGraphicElem* x = saved.GetNext(pos);
                if (!Contains(loop, x) && PointOffAndInside(loop, x))
                    takeSaved = true;
            }
        if (takeSaved) {
            for (POSITION pos = loop.GetHeadPosition(); pos;) {
                CGraphicElem* e = loop.GetNext(pos);
                if (!Contains(saved, e))
                    delete e;
            }
            loop.RemoveAll();
            for (POSITION pos = saved.GetHeadPosition(); pos;) {
                CGraphicElem* e = saved.GetNext(pos);
                RemoveFrom(*pool, e);
                loop.AddTail(e);
            }
        }
        saved.RemoveAll();
            auto* builder = new CBuildProfile(doc);
        doc->DeleteProfileBuilder();
        doc->m_ProfileBuilder = builder;
        Chain_Reorder(loop);
        CVector min, max;
        const int n = static_cast<int>(loop.GetCount());
        if (GetListRunBox(loop, 0, n, &min, &max) != -1)
            Elems_Reverse(loop, 0, n, false);
        while (!loop.IsEmpty())
            builder->GetElements().AddTail(loop.RemoveHead());
        if (builder->CreateProfile() == 1)
            doc->SetModifiedFlag(TRUE);
        if (f)
            f->PostMessage(WM_COMMAND, 30100, 0);
    }
    saved.RemoveAll();
    loop.DeleteAll();
    pool->DeleteAll();
    delete pool;
    doc->DeleteProfileBuilder();
    EndContourPick(doc);
    InvalidateContourView();
    return true;
}
