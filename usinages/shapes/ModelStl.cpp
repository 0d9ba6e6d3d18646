#include "shapes/ModelStl.h"

#include <GL/gl.h>

#include <cmath>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DisplayState.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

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
        GLfloat c[4] = {0, 0, 0, 0};
        glGetFloatv(GL_CURRENT_COLOR, c);
        if (c[0] == 1.0f && c[1] == 0.0f && c[2] == 0.0f)
            for (int i = 0; i < n; ++i)
                FacetOutline(*m_Facets, m_Facets->GetFacet(i));
        return;
    }
    glList = glGenLists(1);
    glNewList(glList, GL_COMPILE_AND_EXECUTE);
    if (GetShadedMode()) {
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_NORMALIZE);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, GL_TRUE);
        const double side = materialSide;
        glBegin(GL_TRIANGLES);
        for (int i = 0; i < n; ++i) {
            const CFacet& f = m_Facets->GetFacet(i);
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
    switch (GetDisplayMode()) {
    case DISPLAY_OPENGL:
        DrawGL(view, drawType);
        return;
    case DISPLAY_GDI:
        break;
    default:
        return;
    }
    if (!dc)
        return;
    CMatrix44 m = view ? *view : CMatrix44();
    if (CReferentiel* plane = attributes.GetReferential())
        m = plane->GetLocalToWorld() * m;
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
        pts.push_back(pts.front());
        dc->Polyline(pts.data(), static_cast<int>(pts.size()));
    }
    dc->SelectObject(old);
}
