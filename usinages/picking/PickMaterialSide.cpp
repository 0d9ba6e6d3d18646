/*
 * Draws arrows on contours and lets clicks turn them before the choice is accepted. A non-zero
 * m_Side means the side of one operation is being picked; with zero, the list records are gone
 * through by m_Current. Bar buttons pass through SetFlags into the same handlers as the mouse. A
 * click flips and repaints, Validate steps on or completes, and drawing the list itself moves
 * m_Current past contours that need no choice.
 */
#include "picking/PickMaterialSide.h"

#include <cmath>

#include "cad_io/FacetGroup.h"
#include "contours/Profile.h"
#include "contours/ProfileNest.h"
#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/ElemDraw.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"

namespace {

// Applied to the cosine between two unit vectors, so it allows about 0.001 radian, or 0.06 degree,
// of tilt.
constexpr double kAxisTol = 5e-7;

// One arrow: a temporary point of kind 6 at the point, drawn after the shared arrow direction
// is set, in the work plane given.
void DrawArrow(CUsinagesDoc* doc, CDC* dc, const CMatrix44& screen, int mode, const CVector& at,
               const CVector& direction, CReferentiel* plane)
{
    // The direction reaches the arrow through shared state, not through an argument, so it must be
    // set anew before this Draw.
    GetSideDirection() = direction;
    CPoint_type arrow(at.x, at.y, at.z, 6);
    arrow.GetAttributes().SetReferential(plane);
    CMatrix44 m = screen;
    arrow.Draw(doc, dc, &m, mode);
}

// Gives null for an element that is not a CGeometrie, which is why the callers test the result.
CGeometrie* Geom(CGraphicElem* e) { return dynamic_cast<CGeometrie*>(e); }

// The point at the parameter and the tangent there.
void PointAndTangent(CGeometrie* g, double t, CVector* p, CVector* tangent)
{
    // The tangent is looked up from the point and not from the parameter, so the point has to be
    // computed first.
    g->GetPointAt(t, p);
    g->GetTangentAt(p, tangent);
}

// Either sense along the axis counts, and n must have unit length for the comparison with 1 to
// hold.
bool IsAxis(const CVector& n, const CVector& axis) { return std::fabs(std::fabs(n.Dot(axis)) - 1) <= kAxisTol; }

} // namespace

CPickMaterialSide::CPickMaterialSide(CUsinagesDoc* doc, CPtrList* contours, const WORD* prompts, BYTE variant)
    : CPick(doc, 0, 0, 0, prompts)
{
    // A side of zero sends clicks, validation and drawing down the list path.
    m_Contours = contours;
    m_Side = 0;
    Start(variant);
}

CPickMaterialSide::CPickMaterialSide(CUsinagesDoc* doc, COneUsinage* op, const WORD* prompts, BYTE variant)
    : CPick(doc, 0, 0, 0, prompts)
{
    m_Operation = op;
    // Without an operation the side is 1: nothing is drawn, and the first validation completes.
    m_Side = op ? op->materialSide : 1;
    Start(variant);
}

void CPickMaterialSide::Start(BYTE variant)
{
    ShowFrameBar(CMainFrame::BAR_MATERIAL_SIDE, true, true);
    for (UINT id : {30727u, 30729u, 29024u, 29025u})
        EnableBarButton(CMainFrame::BAR_MATERIAL_SIDE, id, true);
    m_Current = 0;
    m_Variant = variant;
    // Zero matches neither command, so this call changes nothing here.
    SetFlags(0);
    if (CMainFrame* frame = GetMainFrame())
        frame->SetActiveView(frame->GetGraphic());
}

CPickMaterialSide::~CPickMaterialSide()
{
    if (GetMainFrame())
        ShowFrameBar(CMainFrame::BAR_MATERIAL_SIDE, false, true);
}

void CPickMaterialSide::ShowBar(bool show)
{
    ShowFrameBar(CMainFrame::BAR_MATERIAL_SIDE, show, false);
}

void CPickMaterialSide::SetFlags(int value)
{
    if (value == 30727)
        OnLButtonDown(0, 0, 0);
    else if (value == 30729)
        Validate(0, 0, 0);
}

ProfileNestNode* CPickMaterialSide::Record(int index) const
{
    // FindIndex gives null past the end of the list, so an index that is too large yields a null
    // record.
    POSITION pos = m_Contours ? m_Contours->FindIndex(index) : nullptr;
    return pos ? static_cast<ProfileNestNode*>(m_Contours->GetAt(pos)) : nullptr;
}

int CPickMaterialSide::RecordCount() const
{
    // Zero in the operation form, so Validate completes there at once even while m_Side is still
    // 0.
    return m_Contours ? static_cast<int>(m_Contours->GetCount()) : 0;
}

void CPickMaterialSide::RepaintNow()
{
    if (CGraphic* view = View())
        view->RedrawNow();
}

void CPickMaterialSide::OnLButtonDown(UINT, int, int)
{
    if (m_Side != 0) {
        // The operation itself is changed by the completion routine.
        m_Side = static_cast<signed char>(-m_Side);
    } else if (m_Operation && m_Operation->GetKind() == KIND_FACET_MODEL) {
        // A facet model without a side gets one on the first click, written to the operation
        // immediately; later clicks take the branch above and change m_Side alone.
        m_Side = 1;
        m_Operation->materialSide = 1;
    } else if (ProfileNestNode* r = Record(m_Current)) {
        // Reversing the contour reverses its tangents, and this is what turns the arrows in
        // DrawListArrows, where no side factor is applied.
        if (r->profile)
            r->profile->Reverse();
        if (r->profile && !Chain_Is_Open3D(r->profile)) {
            Profiles_Nest_Flip(*r, false);
            if (r->level == 0) {
                // The outer contours that follow, up to another depth, turn with it.
                for (int i = m_Current + 1; i < RecordCount(); ++i) {
                    // With levels 0, 0, 0, 1, 0 and the first record current, records 1 and 2 are
                    // flipped, record 3 ends the loop and record 4 keeps its state.
                    ProfileNestNode* next = Record(i);
                    if (next->level != 0)
                        break;
                    Profiles_Nest_Flip(*next, true);
                }
            }
        }
    }
    RepaintNow();
}

void CPickMaterialSide::Validate(UINT, int, int)
{
    ++m_Current;
    if (m_Side != 0 || m_Current >= RecordCount()) {
        // Completion may delete the pick, so no member is touched after this call.
        CheckComplete();
        return;
    }
    RepaintNow();
}

void CPickMaterialSide::Draw(CDC* dc, const CMatrix44& screen, int mode)
{
    if (!m_Doc || !GetMainFrame())
        return;
    if (m_Side != 0)
        DrawOperationArrows(dc, screen, mode);
    else
        DrawListArrows(dc, screen, mode);
}

void CPickMaterialSide::DrawOperationArrows(CDC* dc, const CMatrix44& screen, int mode)
{
    COneUsinage* op = m_Operation;
    if (!op)
        return;
    CReferentiel* plane = op->attributes.GetReferential();
    CVector n(0, 0, 1);
    const int kind = op->GetKind();
    if (kind == KIND_FACET_MODEL) {
        CFacetGroup* mesh = op->GetFacets();
        if (!mesh)
            return;
        // One facet in four carries an arrow: a mesh of 10 facets shows them on facets 0, 4 and 8.
        for (int f = 0; f < mesh->GetFacetCount(); f += 4) {
            const CFacet& facet = mesh->GetFacet(f);
            if (facet.GetCount() == 0)
                continue;
            const CVector& at = mesh->GetVertex(mesh->GetFacetIds(f, 0)).m_Position;
            // Side 1 points against the facet normal and side -1 along it.
            DrawArrow(m_Doc, dc, screen, mode, at, facet.m_Normal * (m_Side * -1.0), plane);
        }
        return;
    }
    const bool turning = (kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) && op->GetSourceFileName().IsEmpty() &&
                         op->GetProfileMachType() == 1;
    // A turning profile lies in the XZ plane, so its normal is Y; with Z the cross product below
    // would not stay in that plane.
    if (turning)
        n.Set(0, 1, 0);
    CGrElemTree* geometry = op->geometry;
    if (!geometry)
        return;
    const bool swept = op->sweptSection && !op->sweptSection->IsEmpty();
    // Variants other than VARIANT_SIDE end inside this block even for a swept profile, so the
    // section code further down serves the side arrows alone.
    if (!swept || m_Variant != VARIANT_SIDE) {
        if (m_Variant != VARIANT_SIDE) {
            if (geometry->IsEmpty())
                return;
            CVector at, dir;
            // The side selects the end of the contour: positive puts the arrow on the last
            // element's end, negative on the first element's start.
            if (m_Side > 0) {
                if (CGeometrie* last = Geom(geometry->GetTail())) {
                    last->GetEndPoint(at.x, at.y, at.z);
                    last->GetEndDirection(dir.x, dir.y, dir.z);
                    DrawArrow(m_Doc, dc, screen, mode, at, dir, plane);
                }
            } else if (CGeometrie* first = Geom(geometry->GetHead())) {
                first->GetStartPoint(at.x, at.y, at.z);
                first->GetStartDirection(dir.x, dir.y, dir.z);
                DrawArrow(m_Doc, dc, screen, mode, at, dir, plane);
            }
            return;
        }
        for (POSITION pos = geometry->GetHeadPosition(); pos;) {
            CGraphicElem* e = geometry->GetNext(pos);
            CGeometrie* g = Geom(e);
            if (!g || !e->IsContourElement())
                continue;
            CVector p, t;
            PointAndTangent(g, 0.5, &p, &t);
            // With tangent (1,0,0), normal (0,0,1) and side 1 the arrow is (0,-1,0), to the right
            // of travel; side -1 puts it on the left.
            CVector d = t.Cross(n) * static_cast<double>(m_Side);
            if (turning) {
                // A turning profile keeps its elements in machine axes (X the radius, Z along
                // the axis): its arrows go where it was drawn (X along the axis, Y the radius).
                p.RotateAxes();
                d.RotateAxes();
            }
            DrawArrow(m_Doc, dc, screen, mode, p, d, plane);
        }
        return;
    }
    // A swept profile: the arrows sit on the section carried to the middle of each element.
    CProfile guide;
    guide.SetCopyOf(*geometry, false);
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGeometrie* g = Geom(geometry->GetNext(pos));
        if (!g)
            continue;
        CVector p;
        g->GetPointAt(0.5, &p);
        // The middle of the element is turned into a ratio along the whole chain, because the
        // section frame is asked for by ratio.
        const double a = Chain_Ratio_Of_Point(p, nullptr, nullptr, guide);
        CMatrix44 m;
        op->Profile_Frame_At_Ratio(nullptr, &guide, &m, a, 0);
        // The height of the path point is added to the frame here.
        m.AddTranslation(0, 0, p.z);
        for (POSITION sp = op->sweptSection->GetHeadPosition(); sp;) {
            CGeometrie* f = Geom(op->sweptSection->GetNext(sp));
            if (!f)
                continue;
            CVector q, t, at, dir;
            PointAndTangent(f, 0.5, &q, &t);
            // Point and direction are carried separately, since the frame's translation must move
            // the point but leave the direction alone. A path of 3 elements with a section of 4
            // gives 12 arrows.
            TransformPoint(q, m, at);
            TransformDir(t.Cross(n), m, dir);
            DrawArrow(m_Doc, dc, screen, mode, at, dir * static_cast<double>(m_Side), plane);
        }
    }
}

void CPickMaterialSide::DrawListArrows(CDC* dc, const CMatrix44& screen, int mode)
{
    if (!m_Contours)
        return;
    // Closed contours are decided by their nesting and are not shown.
    while (m_Current < RecordCount()) {
        // Records without a profile are passed over too, so the code after this loop can use the
        // profile untested.
        ProfileNestNode* r = Record(m_Current);
        if (r->profile && Chain_Is_Open3D(r->profile))
            break;
        ++m_Current;
    }
    // Posting lets the painting finish before completion, which may delete this pick. With three
    // closed contours, the first draw takes m_Current from 0 to 3 and posts.
    if (m_Current >= RecordCount()) {
        // Posted once: every draw until it arrives would post it again.
        if (!m_CompletionPosted)
            if (CMainFrame* frame = GetMainFrame()) {
                m_CompletionPosted = true;
                frame->PostMessage(WM_COMMAND, 30729, 0);
            }
        return;
    }
    CProfile* profile = Record(m_Current)->profile;
    CVector n(0, 0, 1);
    if (m_Variant == VARIANT_OWN_PLANE) {
        CVector point;
        // The fit gives a normal of either sense, so the tests below choose the one that the
        // arrows use.
        Chain_Fit_Plane(*profile, &point, &n);
        bool flip;
        if (IsAxis(n, CVector(0, 0, 1))) {
            flip = profile->AnyEndBelow(1);
        } else {
            flip = IsAxis(n, CVector(1, 0, 0)) ? !profile->AnyEndBelow(0) : profile->AnyEndBelow(1);
            // Outside the Z case the normal is first brought to a non-negative Y, then flip is
            // applied: (0,-1,0) becomes (0,1,0), and goes back to (0,-1,0) if flip is set.
            if (n.Dot(CVector(0, 1, 0)) < 0)
                n = n * -1.0;
        }
        if (flip)
            n = n * -1.0;
    }
    const bool single = profile->GetCount() == 1;
    for (POSITION pos = profile->GetHeadPosition(); pos;) {
        CGraphicElem* e = profile->GetNext(pos);
        CGeometrie* g = Geom(e);
        if (!g)
            continue;
        CReferentiel* plane = e->GetAttributes().GetReferential();
        auto arrow = [&](double t) {
            CVector p, tangent;
            PointAndTangent(g, t, &p, &tangent);
            DrawArrow(m_Doc, dc, screen, mode, p, tangent.Cross(n), plane);
        };
        // A lone closed element gets four arrows spaced 2/7 apart in parameter; other elements get
        // one at their middle.
        if (single && g->IsClosed()) {
            for (int i = 0; i < 4; ++i)
                arrow((i + 1) / 3.5);
        } else {
            arrow(0.5);
        }
    }
}
