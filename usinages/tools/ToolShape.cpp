// Tool shape: build dispatch, shared construction helpers and drawing.
#include "tools/ToolShape.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdlib>

#include "geometry/ActiveDocument.h"
#include "tools/Tool.h"
#include "operations/GlSolids.h"
#include "tools/ToolShapeBuild.h"
#include "ui/DC.h"

namespace {

int g_GraphicLibrary = 0;
CMatrix44 g_CurrentToolMatrix;

} // namespace

CToolPens::~CToolPens() = default;

void Tool_SetGraphicLibrary(int library) { g_GraphicLibrary = library; }
int Tool_GetGraphicLibrary() { return g_GraphicLibrary; }
CMatrix44& Tool_CurrentMatrix() { return g_CurrentToolMatrix; }

// ---------------------------------------------------------------- helpers

namespace toolshape {

void ConvertElem(CGeometrie* e)
{
    if (e)
        e->ChangeUnits(Tool_GetToolUnits(), Tool_GetDrawingUnits());
}

void ConvertPoint(CVector& p)
{
    const int from = Tool_GetToolUnits();
    if (from != Tool_GetDrawingUnits())
        ConvertPointUnits(p, from != 0, from == 0);
}

double ConvertValue(double v)
{
    CVector p(v, 0, 0);
    ConvertPoint(p);
    return p.x;
}

CSegment_type* Segment(const CVector& a, const CVector& b, bool convert)
{
    if (a.IsNear(b, kNear2))
        return nullptr;
    CSegment_type* s = new CSegment_type(a, b);
    if (convert)
        ConvertElem(s);
    return s;
}

CArc_type* Arc(const CVector& a, const CVector& m, const CVector& b, bool convert)
{
    if (a.IsNear(b, kNear2))
        return nullptr;
    CArc_type* arc = Arc_From_3Points(a, m, b);
    if (!arc)
        return nullptr;
    if (convert)
        ConvertElem(arc);
    return arc;
}

CArc_type* CircleThrough(const CVector& p, bool convert)
{
    const CVector a(-p.x, p.y, p.z);
    if (a.IsNear(p, kNear2))
        return nullptr;
    CArc_type* arc = Arc_From_3Points(a, CVector(-p.y, p.x, p.z), p);
    if (!arc)
        return nullptr;
    arc->SetFullCircle();
    if (convert)
        ConvertElem(arc);
    return arc;
}

void Add(CGrElemTree& tree, CGeometrie* e)
{
    if (e)
        tree.AddTail(e);
}

void AddTurnedCopies(CGrElemTree& tree, CGeometrie* e, int count, double step)
{
    if (!e)
        return;
    for (int k = 0; k < count; ++k) {
        CGeometrie* copy = e->Duplicate();
        if (k != 0) {
            CMatrix44 rot;
            rot.SetRotation(2, k * step);
            copy->Transform(rot);
        }
        tree.AddTail(copy);
    }
    delete e;
}

ElemList::~ElemList() { Clear(); }

void ElemList::Clear()
{
    for (CGeometrie* e : items)
        delete e;
    items.clear();
}

bool BeginList(CTool& tool, bool revolution)
{
    const GLuint id = glGenLists(1);
    if (id == 0)
        return false;
    tool.gl_list = id;
    glNewList(id, GL_COMPILE);
    glPushAttrib(GL_LIGHTING_BIT);
    glColor3ub(0, 200, 0);
    glColorMaterial(revolution ? GL_FRONT_AND_BACK : GL_FRONT, GL_AMBIENT);
    glEnable(GL_COLOR_MATERIAL);
    glEnable(GL_LIGHTING);
    glEnable(GL_DEPTH_TEST);
    glLightModelf(GL_LIGHT_MODEL_TWO_SIDE, revolution ? 1.0f : 0.0f);
    return true;
}

void EndList(bool revolution)
{
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    if (revolution)
        glDisable(GL_COLOR_MATERIAL);
    glPopAttrib();
    glEndList();
}

namespace {

void SweepCap(const CVector& p)
{
    if (std::fabs(p.x) >= kTol)
        Gl_Revolve_Segment(20, nullptr, nullptr, CVector(0, 0, p.z), p);
}

} // namespace

void RevolveProfile(const ElemList& profile)
{
    if (profile.items.empty())
        return;
    CVector p;
    profile.items.front()->GetStartPoint(p.x, p.y, p.z);
    SweepCap(p);
    profile.items.back()->GetEndPoint(p.x, p.y, p.z);
    if (std::fabs(p.x) >= kTol)
        Gl_Revolve_Segment(20, nullptr, nullptr, p, CVector(0, 0, p.z));
    const CVector y(0, 1, 0);
    for (CGeometrie* e : profile.items) {
        if (e->GetType() != 3) {
            CVector a, b;
            e->GetStartPoint(a.x, a.y, a.z);
            e->GetEndPoint(b.x, b.y, b.z);
            Gl_Revolve_Segment(20, nullptr, nullptr, a, b);
            continue;
        }
        CVector* pts = nullptr;
        e->GetPoints(20, &pts);
        if (!pts)
            continue;
        CVector normals[20];
        for (int i = 0; i < 20; ++i) {
            CVector t;
            e->GetTangentAt(&pts[i], &t);
            normals[i] = t.Cross(y);
        }
        for (int i = 0; i < 19; ++i)
            Gl_Revolve_Segment(20, &normals[i], &normals[i + 1], pts[i], pts[i + 1]);
        std::free(pts);
    }
}

} // namespace toolshape

// ---------------------------------------------------------------- build

void Tool_Build_Shape(CTool& tool)
{
    Tool_Clear_Shape(tool);
    if (tool.Family == TOOL_FAMILY_TURN) {
        Tool_Shape_Turning(tool);
        Tool_Shape_Holder(tool, 0.0);
        return;
    }
    if (tool.Family == TOOL_FAMILY_MILL) {
        switch (tool.type) {
        case 4:
            Tool_Shape_Conical(tool);
            return;
        case 5:
            Tool_Shape_Disc(tool);
            return;
        case 6:
            Tool_Shape_Rounding(tool);
            return;
        default:
            break;
        }
        if (tool.type >= 0 && tool.type <= 3) {
            // These cutters are drawn with a flat (or rounded) end whatever angle the
            // record holds; the record itself is left as it is.
            Tool_Shape_Revolution(tool, 0.0);
            Tool_Shape_Holder(tool, tool.length.GetValue());
            return;
        }
    }
    Tool_Shape_Revolution(tool, tool.end_angle.GetValue());
    Tool_Shape_Holder(tool, tool.length.GetValue());
}

// ---------------------------------------------------------------- drawing

int Tool_Drawing_Choice(const CTool& tool, const CMatrix44& placement, bool openGL, CMatrix44& matrix)
{
    CVector axis;
    if (tool.Family == TOOL_FAMILY_TURN)
        axis.Set(1, 1, 1);
    else
        TransformDir(CVector(0, 0, 1), placement, axis);
    matrix = placement;
    const double scale = placement.GetAxisLength(0);
    if (std::hypot(axis.x, axis.y) < toolshape::kTol) {
        matrix.ResetRotation();
        matrix.SetAxesLength(scale);
        return TOOL_VIEW_TOP;
    }
    if (std::fabs(axis.z) < toolshape::kTol && !openGL) {
        matrix.ResetRotation();
        axis.Normalize();
        matrix(0, 0) = -axis.y;
        matrix(0, 1) = axis.x;
        matrix(0, 2) = 0;
        matrix(1, 0) = -axis.x;
        matrix(1, 1) = -axis.y;
        matrix(1, 2) = 0;
        matrix.SetAxesLength(scale);
        return TOOL_VIEW_SIDE;
    }
    return TOOL_VIEW_WIRE;
}

void Tool_Draw(CDC* dc, unsigned char mode, CMatrix44 placement, CTool& tool, CToolPens* pens)
{
    if (tool.shape_top.IsEmpty())
        Tool_Build_Shape(tool);
    const bool openGL = GetDisplayMode() == DISPLAY_OPENGL;
    CPen* oldPen = nullptr;
    bool penSelected = false;
    int oldRop = 0;
    if (openGL) {
        glColor3ub(0, 255, 0);
        glDisable(GL_LINE_STIPPLE);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixd(g_CurrentToolMatrix.m);
        const bool useList = g_GraphicLibrary == 1 && !glIsEnabled(GL_COLOR_LOGIC_OP);
        if (tool.gl_list == 0 && useList)
            Tool_Build_Shape(tool);
        if (tool.gl_list != 0 && useList) {
            glCallList(tool.gl_list);
            glPopMatrix();
            return;
        }
    } else if (dc) {
        CPen* pen = nullptr;
        if (pens && (mode == 1 || mode == 4))
            pen = pens->GetSecondToolPen();
        else if (pens && mode == 3)
            pen = pens->GetFirstToolPen();
        if (pen) {
            oldPen = dc->SelectObject(pen);
            penSelected = true;
        }
        if (mode == 4)
            oldRop = dc->SetROP2(R2_XORPEN);
    }

    CMatrix44 matrix;
    const int choice = Tool_Drawing_Choice(tool, placement, openGL, matrix);
    CGrElemTree& tree = choice == TOOL_VIEW_TOP    ? tool.shape_top
                        : choice == TOOL_VIEW_SIDE ? tool.shape_side
                                                   : tool.shape_wire;
    for (POSITION pos = tree.GetHeadPosition(); pos;)
        tree.GetNext(pos)->Draw(nullptr, dc, &matrix, 0);

    if (openGL) {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    } else if (dc) {
        if (mode == 4)
            dc->SetROP2(oldRop);
        if (penSelected)
            dc->SelectObject(oldPen);
    }
}
