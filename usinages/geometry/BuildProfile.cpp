/*
 * Turns a series of clicks into a machining profile. Each accepted click duplicates the document's
 * element, trims the previous copy and the new one to their intersection and extends the chain;
 * clicking the first element again closes the chain and leads to CreateProfile. That method merges
 * the pieces into a new tree, has FillProfile classify it as closed, open, flat or turned, and
 * passes it to the host. The document's own elements are only referred to, for picking and for
 * recognising the first one.
 */
#include "geometry/BuildProfile.h"

#include <cmath>
#include <memory>

#include "base/msgbox.h"
#include "contours/Profile.h"
#include "geometry/Chains.h"
#include "geometry/Geometrie.h"
#include "geometry/Intersect.h"
#include "geometry/Matrix44.h"

IMPLEMENT_DYNAMIC(CBuildProfile, CObject)

CBuildProfileHost::~CBuildProfileHost() = default;

namespace {

// An element that is not a CGeometrie gives the origin.
CVector StartOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = dynamic_cast<CGeometrie*>(e))
        g->GetStartPoint(p.x, p.y, p.z);
    return p;
}

CVector EndOf(CGraphicElem* e)
{
    CVector p(0, 0, 0);
    if (CGeometrie* g = dynamic_cast<CGeometrie*>(e))
        g->GetEndPoint(p.x, p.y, p.z);
    return p;
}

}

CBuildProfile::CBuildProfile(CBuildProfileHost* owner) : m_Owner(owner) {}

CBuildProfile::~CBuildProfile()
{
    // DeleteAll destroys the elements this object owns; the two lists below hold the document's
    // elements and are only emptied.
    m_Chain.DeleteAll();
    m_Elements.DeleteAll();
    m_Picked.RemoveAll();
    m_Candidates.RemoveAll();
}

void CBuildProfile::OnLButtonDown(UINT, CPoint point)
{
    if (!m_Owner || !m_Owner->HasMainWindow())
        return;
    m_Candidates.RemoveAll();
    CMatrix44 screen;
    m_Owner->GetScreenMatrix(screen);
    CGraphicElemList found;
    m_Owner->FindElements(point, screen, 8, found);
    for (POSITION pos = found.GetHeadPosition(); pos;)
        m_Candidates.AddTail(found.GetNext(pos));
    m_Owner->ShowMachiningTime(static_cast<double>(m_Candidates.GetCount()));
    m_State = 0;
    if (m_Candidates.IsEmpty())
        return;

    if (m_Chain.IsEmpty()) {
        CGraphicElem* c = m_Candidates.GetHead();
        // Several elements under the cursor are ambiguous: the first is highlighted, the others
        // are drawn normally and nothing enters the chain until a later click finds a single one.
        m_Owner->DrawElemInActiveView(c, 1);
        if (m_Candidates.GetCount() == 1) {
            CGeometrie* g = dynamic_cast<CGeometrie*>(c);
            if (g) {
                // The document's element is remembered, not its copy, because the closing test
                // compares it with what a later click finds.
                m_First = c;
                m_Picked.AddTail(c);
                m_Chain.AddTail(g->Duplicate());
            }
            m_Candidates.RemoveAll();
        } else {
            POSITION pos = m_Candidates.GetHeadPosition();
            m_Candidates.GetNext(pos);
            while (pos)
                m_Owner->DrawElemInActiveView(m_Candidates.GetNext(pos), 0);
        }
        return;
    }

    CGeometrie* last = dynamic_cast<CGeometrie*>(m_Chain.GetTail());
    for (POSITION pos = m_Candidates.GetHeadPosition(); pos;) {
        // GetNext moves pos on before the removal, so the loop never continues from a removed
        // position.
        POSITION here = pos;
        CGraphicElem* c = m_Candidates.GetNext(pos);
        CVector* pts = nullptr;
        if (!last || Elem_Intersect(*c, *last, &pts) == 0)
            m_Candidates.RemoveAt(here);
    }
    if (m_Candidates.IsEmpty()) {
        MessageBeep(MB_ICONEXCLAMATION);
        return;
    }
    // If several elements meet the last piece, the chain is left unchanged and the user has to
    // click again. Past this point last is not null, since without it the loop above would have
    // removed every candidate.
    if (m_Candidates.GetCount() > 1)
        return;

    CGraphicElem* c = m_Candidates.GetHead();
    CGeometrie* gc = dynamic_cast<CGeometrie*>(c);
    if (!gc)
        return;
    std::unique_ptr<CGeometrie> d(gc->Duplicate());
    CVector* pts = nullptr;
    if (!d || Elem_Intersect(*d, *last, &pts) == 0)
        return;
    // Copied out because a later Elem_Intersect call may reuse the array behind pts. When there
    // are several intersections, the first one is the joint.
    const CVector x = pts[0];
    last->SetEndPoint(x.x, x.y, x.z);
    d->SetStartPoint(x.x, x.y, x.z);
    // The new end point changes the element's box, so the chain's index has to be refreshed.
    m_Chain.ReindexElem(last);
    m_Owner->DrawElemInActiveView(last, 1);
    m_Owner->DrawElemInActiveView(d.get(), 1);
    m_Candidates.RemoveAll();

    if (c == m_First) {
        // Closing: the first piece starts where the clicked element meets it. The same
        // element as the first one has no crossing of its own with it (the lines
        // coincide): the joint just made is then the closing point.
        CGeometrie* head = dynamic_cast<CGeometrie*>(m_Chain.GetHead());
        if (head) {
            CVector close = x;
            if (Elem_Intersect(*d, *head, &pts) > 0)
                close = pts[0];
            head->SetStartPoint(close.x, close.y, close.z);
            m_Chain.ReindexElem(head);
        }
        // The host may delete this builder during the call, so no member may be touched
        // afterwards. The copy d was needed only for the joint and is destroyed on return.
        CreateProfile();
        return;
    }
    m_Chain.AddTail(d.release());
    m_Picked.AddTail(c);
}

int CBuildProfile::CreateProfile()
{
    if (!m_Owner)
        return -1;
    CGrElemTree* merged = new CGrElemTree();
    Chain_MergeAndCopy(m_Elements.IsEmpty() ? &m_Chain : &m_Elements, merged, m_Owner->GetCurrentFrame());
    CProfileSheetData sheet;
    FillProfile(*merged, sheet);
    // The pointer is kept in a local because the release below may destroy this object and its
    // m_Owner.
    CBuildProfileHost* owner = m_Owner;
    if (owner->IsTurningProfileMode())
        sheet.kind = 1;
    // From here on only the copies are used.
    owner->ReleaseProfileBuilder(this);
    return owner->CreateMachiningProfile(merged, sheet);
}

void CBuildProfile::FillProfile(CGrElemTree& chain, CProfileSheetData& sheet)
{
    const bool turning = m_Owner && m_Owner->IsTurningProfileMode();
    if (!chain.IsEmpty() && sheet.state == 0) {
        POSITION pos = chain.GetHeadPosition();
        CVector prev = EndOf(chain.GetNext(pos));
        // Each start is compared with the previous end. A chain of one element skips this loop and
        // is judged by the closing test alone, so a single segment gets state 2 and a full circle
        // keeps 0.
        while (pos) {
            CGraphicElem* e = chain.GetNext(pos);
            if (StartOf(e).Dist(prev) > GEOM_TOL)
                sheet.state = 2;
            prev = EndOf(e);
        }
        if (!(EndOf(chain.GetTail()).Dist(StartOf(chain.GetHead())) < GEOM_TOL))
            sheet.state = 2;
    }
    bool flat = true;
    double z0 = chain.IsEmpty() ? 0.0 : StartOf(chain.GetHead()).z;
    for (POSITION pos = chain.GetHeadPosition(); pos && flat;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(chain.GetNext(pos));
        // Flat means that each element is flat and ends at the height where the chain starts. An
        // empty chain passes as flat at height 0.
        flat = g && g->IsFlat() && IsEqual(EndOf(g).z, z0);
    }
    z0 = RoundTo(z0, 6);
    if (flat) {
        sheet.a.SetValue(0.0);
        sheet.d.SetValue(0.0);
        sheet.x.SetValue(0.0);
        sheet.y.SetValue(0.0);
        sheet.z.SetValue(z0);
        if (turning)
            sheet.kind = 1;
        return;
    }
    if (!turning) {
        sheet.kind = 2;
        sheet.state = 5;
        return;
    }
    // A turning profile drawn in a vertical plane: turned about Z until its plane holds the
    // X axis (on the side of positive X), then laid flat.
    sheet.kind = 1;
    sheet.state = 2;
    CProfile profile;
    profile.Assign(chain);
    CVector p(0, 0, 0), n(0, 0, 1);
    Chain_Fit_Plane(profile, &p, &n);
    // The cross product gives the horizontal direction lying in the plane. With n = (1, 0, 0) it
    // is (0, -1, 0), flipped to (0, 1, 0); its angle to X is then 90 degrees, and the turn by
    // -angle brings it onto X.
    CVector v = n.Cross(CVector(0, 0, 1));
    if (v.y < 0.0)
        v = v * -1.0;
    v.Normalize();
    // Rounding can push the dot product slightly past 1, where acos gives NaN, hence the clamp.
    const double angle = std::acos(std::fmax(-1.0, std::fmin(1.0, v.Dot(CVector(1, 0, 0)))));
    CMatrix44 m;
    m.SetRotationAxis(0, 0, 1, -angle);
    profile.Transform(m);
    if (profile.AnyEndBelow(0)) {
        CMatrix44 half;
        half.SetRotationAxis(0, 0, 1, GEOM_PI);
        profile.Transform(half);
    }
    for (POSITION pos = profile.GetHeadPosition(); pos;)
        if (CGeometrie* g = dynamic_cast<CGeometrie*>(profile.GetNext(pos)))
            g->RotateAxesInv();
    // The profile worked on the chain's own elements, so it lets go of them before it is
    // destroyed; their boxes have moved, so the chain is indexed again.
    profile.Detach();
    chain.ReindexAll();
}
