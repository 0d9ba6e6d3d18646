/*
 * Keeps a triangle mesh in a facet store and draws, picks, measures and moves it. Placing the
 * model changes the vertices themselves: ApplyReferences, and for an independent geometry item
 * also MoveBy, RotateTo and Transform, go through TransformFacets, so the other methods read
 * positions that are already placed. The OpenGL drawing is cached in a display list, so a change
 * to the store must be followed by FreeGlResources, or the former picture stays. A machining made
 * by MakeMachining points at its maker's store without owning it and needs that store to stay
 * alive.
 */
#include "shapes/ModelStl.h"

#include <GL/gl.h>

#include <algorithm>
#include <cmath>
#include <vector>

#include "base/filesys.h"
#include "cad_io/FacetGroup.h"
#include "drilling_turning/Transformation.h"
#include "geometry/ActiveDocument.h"
#include "geometry/ElPick.h"
#include "geometry/DisplayState.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "shapes/ShapePages.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

// The store stays null until SetFacets runs, which is why drawing, box, picking and moving test
// m_Facets first.
CModelStl::CModelStl(CProfils_PSheet* record, int group) : CProfils_user(group)
{
    m_Sheet = record;
    m_OwnsSheet = true;
}

CModelStl::~CModelStl()
{
    if (m_OwnsFacets)
        delete m_Facets;
}

// Handing in the store already held does not delete it; only its ownership changes. With a null
// store the flag is ignored, since the new empty store has no other owner.
void CModelStl::SetFacets(CFacetGroup* store, bool owned)
{
    if (m_OwnsFacets && store != m_Facets)
        delete m_Facets;
    m_Facets = store ? store : new CFacetGroup;
    m_OwnsFacets = store ? owned : true;
    FreeGlResources();
}

void CModelStl::ClearPaths(bool keepSweptSection)
{
    (void)keepSweptSection;
    FreeGlResources();
}

namespace {

void FacetOutline(const CFacetGroup& store, const CFacet& f)
{
    glBegin(GL_LINE_LOOP);
    for (int k = 0; k < f.GetCount(); ++k) {
        const CVector& p = store.GetVertex(static_cast<int>(f.m_Ids[k])).m_Position;
        glVertex3d(p.x, p.y, p.z);
    }
    glEnd();
}

}  // namespace

void CModelStl::DrawGL(const CMatrix44* view, int drawType)
{
    (void)view;
    (void)drawType;
    if (!m_Facets)
        return;
    const int n = m_Facets->GetFacetCount();
    if (glList) {
        glCallList(glList);
        // Nothing in the list sets a colour, so the caller's current colour is still in force
        // here. Exactly (1, 0, 0) counts as the highlight.
        GLfloat c[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_COLOR, c);
        if (c[0] == 1.0f && c[1] == 0.0f && c[2] == 0.0f)
            for (int i = 0; i < n; ++i)
                FacetOutline(*m_Facets, m_Facets->GetFacet(i));
        return;
    }
    glList = glGenLists(1);
    // The list is drawn while it is recorded, so the first call already shows the model. It also
    // freezes the present shading mode: another mode shows only once the list has been freed and
    // compiled again.
    glNewList(glList, GL_COMPILE_AND_EXECUTE);
    if (GetShadedMode()) {
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        // Lighting needs normals of length 1, and a view that scales would change their length.
        glEnable(GL_NORMALIZE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        const double side = materialSide;
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < n; ++i) {
            const CFacet& f = m_Facets->GetFacet(i);
            // GL_TRIANGLES takes vertices in threes, so a facet with fewer would shift the
            // grouping of the facets after it.
            if (f.GetCount() < 3)
                continue;
            const CVector nrm = f.m_Normal * side;
            for (int k = 0; k < 3; ++k) {
                const CVector& p = m_Facets->GetVertex(static_cast<int>(f.m_Ids[k])).m_Position;
                glNormal3d(nrm.x, nrm.y, nrm.z);
                glVertex3d(p.x, p.y, p.z);
            }
        }
        glEnd();
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
    } else {
        for (int i = 0; i < n; ++i)
            FacetOutline(*m_Facets, m_Facets->GetFacet(i));
    }
    glEndList();
}

void CModelStl::Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType)
{
    (void)doc;
    if (state == USI_STATE_DISABLED || !IsGeometryItem() || !m_Facets)
        return;
    if (CDlgSTL* page = GetStlPage(); page && page->display == 0)
        return;
    CMatrix44 m;
    switch (GetDrawTarget(dc, view, &m)) {
    case DRAW_WITH_GL:
        DrawGL(view, drawType);
        return;
    case DRAW_NOTHING:
        return;
    case DRAW_ON_DC:
        break;
    }
    // Cyan unless drawType is 2 (blue) or 8, which takes over the colour of the pen selected in
    // the DC; when that pen cannot be read the cyan stays.
    COLORREF colour = RGB(0, 255, 255);
    if (drawType == 2)
        colour = RGB(0, 0, 255);
    else if (drawType == 8)
        if (CPen* current = dc->GetCurrentPen()) {
            LOGPEN lp;
            if (current->GetLogPen(&lp))
                colour = lp.lopnColor;
        }
    CPen pen(PS_SOLID, 1, colour);
    CPen* old = dc->SelectObject(&pen);
    std::vector<POINT> pts;
    for (int i = 0; i < m_Facets->GetFacetCount(); ++i) {
        const CFacet& f = m_Facets->GetFacet(i);
        pts.clear();
        for (int k = 0; k < f.GetCount() && k < 3; ++k) {
            CVector p = m_Facets->GetVertex(static_cast<int>(f.m_Ids[k])).m_Position;
            p.Transform(m);
            pts.push_back(POINT{static_cast<LONG>(p.x), static_cast<LONG>(p.y)});
        }
        if (pts.size() < 2)
            continue;
        // Polyline does not close a figure by itself, so the first point is repeated: a triangle
        // is sent as four points.
        pts.push_back(pts.front());
        dc->Polyline(pts.data(), static_cast<int>(pts.size()));
    }
    dc->SelectObject(old);
}

// Null without a page or with a page of another type; Draw and BuildPathList then treat the model
// as displayed.
CDlgSTL* CModelStl::GetStlPage() const
{
    return dynamic_cast<CDlgSTL*>(GetPage());
}

CString CModelStl::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    text += "Facettes";
    if (CGeomPage* page = GetPage()) {
        CString title = PathFindFileName(page->name);
        const int dot = title.ReverseFind('.');
        // The dot must not be the first character: "part.stl" gives "part", while ".stl" is kept
        // whole instead of becoming empty.
        if (dot > 0)
            title = title.Left(dot);
        title.Trim();
        text += " " + title;
    }
    return text;
}

void CModelStl::ComputeBox(CVector* min, CVector* max, const CMatrix44* frame)
{
    if (!IsGeometryItem()) {
        COneUsinage::ComputeBox(min, max, frame);
        return;
    }
    // Start values that the vertices then narrow down; a model without vertices hands them to the
    // caller unchanged.
    boxMin.Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    boxMax.Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    CMatrix44 m;
    const CMatrix44* used = frame;
    if (CReferentiel* plane = attributes.GetReferential()) {
        // Products apply from left to right: first the plane's local to world, then the caller's
        // frame.
        m = frame ? plane->GetLocalToWorld() * (*frame) : plane->GetLocalToWorld();
        used = &m;
    }
    if (m_Facets)
        for (int i = 0; i < m_Facets->GetVertexCount(); ++i) {
            CVector p = m_Facets->GetVertex(i).m_Position;
            if (used)
                p.Transform(*used);
            boxMin.Set(std::min(boxMin.x, p.x), std::min(boxMin.y, p.y), std::min(boxMin.z, p.z));
            boxMax.Set(std::max(boxMax.x, p.x), std::max(boxMax.y, p.y), std::max(boxMax.z, p.z));
        }
    if (min)
        *min = boxMin;
    if (max)
        *max = boxMax;
}

CElPickList* CModelStl::BuildPathList(const int pick[2], const CMatrix44& view, int tolerance)
{
    CMatrix44 m;
    if (!PickGate(view, &m))
        return nullptr;
    auto* list = new CElPickList(10);
    if (IsGeometryItem()) {
        CDlgSTL* page = GetStlPage();
        if (m_Facets && (!page || page->display != 0))
            for (int i = 0; i < m_Facets->GetVertexCount(); ++i) {
                const CVector& p = m_Facets->GetVertex(i).m_Position;
                // One probe serves all vertices, so the picks in the list share the same element
                // and only the coordinates stored in each pick tell them apart. The probe ends up
                // on the last vertex tested.
                m_Probe.SetPosition(p.x, p.y, p.z);
                CVector nearest(0, 0, 0);
                if (m_Probe.PickDistance(pick, &m, &nearest, 2 * tolerance) < tolerance)
                    list->AddHead(new ElPick(&m_Probe, this, p.x, p.y, p.z));
            }
    } else if (path) {
        const CMatrix44 pm = IsDependent() ? placement * m : m;
        for (POSITION pos = path->GetHeadPosition(); pos;) {
            CGraphicElem* e = path->GetNext(pos);
            CVector nearest(0, 0, 0);
            if (e->PickDistance(pick, &pm, &nearest, 2 * tolerance) < tolerance) {
                list->AddHead(new ElPick(e, this, nearest.x, nearest.y, nearest.z));
                break;
            }
        }
    }
    // The caller gets either null or a list with at least one pick, so it need not test for an
    // empty one.
    if (list->IsEmpty()) {
        delete list;
        return nullptr;
    }
    return list;
}

void CModelStl::TransformFacets(const CMatrix44& m)
{
    if (m_Facets)
        m_Facets->Transform(m);
    FreeGlResources();
}

// The former reference point is brought to the origin, the model turned by the difference of the
// angles about axis 2, then moved to the new point. With the reference going from (10, 0, 0) at 0
// degrees to (20, 5, 0) at 180, the vertex (12, 0, 0) becomes (2, 0, 0), then (-2, 0, 0), then
// (18, 5, 0). Turning before the first shift would swing the model round the origin instead.
bool CModelStl::ApplyReferences(double a0, double x0, double y0, double z0, double)
{
    FreeGlResources();
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    CMatrix44 toOrigin, turn;
    toOrigin.SetTranslation(-x0, -y0, -z0);
    turn.SetRotation(2, DegToRad(A - a0));
    CMatrix44 M = toOrigin * turn;
    M.AddTranslation(X, Y, Z);
    if (IsGeometryItem())
        TransformFacets(M);
    return true;
}

void CModelStl::MoveBy(const CMatrix44& m)
{
    if (IsGeometryItem() && !IsDependent())
        TransformFacets(m);
    else
        COneUsinage::MoveBy(m);
}

void CModelStl::RotateTo(const CMatrix44& m)
{
    if (IsGeometryItem() && !IsDependent())
        TransformFacets(m);
    else
        COneUsinage::RotateTo(m);
}

void CModelStl::Transform(const CMatrix44& m)
{
    if (IsGeometryItem() && !IsDependent())
        TransformFacets(m);
    else
        COneUsinage::Transform(m);
    FreeGlResources();
}

void CModelStl::ApplyPatternStep(CTransformation* t, int i, int j)
{
    CGeomPage* page = GetPage();
    if (!t || !IsGeometryItem() || !page)
        return;
    CVector P(page->x.GetValue(), page->y.GetValue(), page->z.GetValue());
    // When the step yields no point the page keeps its values. The facets themselves are not moved
    // here.
    if (!Pattern_StepPoint(*t, &P, i, j))
        return;
    page->x.SetValue(P.x);
    page->y.SetValue(P.y);
    page->z.SetValue(P.z);
}

COneUsinage* CModelStl::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    auto* m = new CModelStl(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour, machinedGeometry,
                            machinedSecondContour, sweptSection, draftAngles, draftTypes, draftOverlaps, tabs);
    // Only the pointer is copied, so a move of the vertices reaches both items; the false flag
    // keeps the machining's destructor from deleting the store.
    m->m_Facets = m_Facets;
    m->m_OwnsFacets = false;
    return m;
}

CProfils_user* CModelStl::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    auto* item = new CModelStl(record, groupNumber);
    // A null store makes SetFacets create an empty one, so a new item has a store of its own from
    // the start.
    item->SetFacets(nullptr);
    return item;
}
