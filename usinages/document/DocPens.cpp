/*
 * Drawing resources of the document: the constructor makes empty pen and brush objects, and
 * MakeDisplayPens gives them their GDI handles before they can draw. The layer pens are made on
 * demand in one pen borrowed from the line styles, while SetDrawMode prepares the OpenGL state for
 * direct drawing. The pointer to the current document is kept at the end.
 */
#include "document/DocPens.h"

#include "operations/OneUsinage.h"

#include "frame/Graphic.h"
#include "frame/LayerColors.h"
#include "frame/PenAndLStyles.h"
#include "gl/wgl.h"
#include "ui/GdiObjects.h"

CUsinagesDoc::CUsinagesDoc()
    : m_WideGreyPen(new CPen), m_DedicatedPen(new CPen), m_GreyBrush(new CBrush), m_LineStyles(new CPenAndLStyles)
{
    for (auto& p : m_Pens)
        p.reset(new CPen);
}

// The document owns the operations in m_Usinages; each leaves the list before it is deleted.
CUsinagesDoc::~CUsinagesDoc()
{
    while (!m_Usinages.IsEmpty())
        delete m_Usinages.RemoveHead();
}

void CUsinagesDoc::MakeDisplayPens()
{
    struct PenDef {
        int style;
        int width;
        COLORREF colour;
    };
    // In member order: white, pink, cyan dotted, yellow, tool outline, wide red, highlight,
    // light green, dashed (made below), teal, second yellow.
    static const PenDef defs[11] = {
        {PS_SOLID, 1, RGB(255, 255, 255)}, {PS_SOLID, 1, RGB(226, 123, 154)},
        {PS_DOT, 1, RGB(0, 255, 255)},     {PS_SOLID, 1, RGB(255, 255, 0)},
        {PS_SOLID, 1, RGB(0, 0, 75)},      {PS_SOLID, 3, RGB(200, 0, 0)},
        {PS_SOLID, 1, RGB(255, 0, 0)},     {PS_SOLID, 1, RGB(150, 255, 150)},
        {PS_SOLID, 1, RGB(0, 0, 75)},      {PS_SOLID, 1, RGB(96, 192, 200)},
        {PS_SOLID, 1, RGB(255, 255, 0)},
    };
    for (int i = 0; i < 11; ++i) {
        // An old handle is released first, so the function can run again on pens already made.
        m_Pens[i]->DeleteObject();
        // Only the colour of entry 8 is used: its pen needs a custom pattern, 4 units drawn and 2
        // skipped, which the simple CreatePen cannot give.
        if (i == 8) {
            LOGBRUSH lb;
            lb.lbStyle = BS_SOLID;
            lb.lbColor = defs[i].colour;
            lb.lbHatch = 0;
            const DWORD dashes[2] = {4, 2};
            m_Pens[i]->CreatePen(PS_USERSTYLE | PS_COSMETIC, 1, &lb, 2, dashes);
        } else {
            m_Pens[i]->CreatePen(defs[i].style, defs[i].width, defs[i].colour);
        }
    }
    m_WideGreyPen->DeleteObject();
    m_WideGreyPen->CreatePen(PS_SOLID, 5, RGB(127, 127, 127));
    m_DedicatedPen->DeleteObject();
    m_DedicatedPen->CreatePen(PS_SOLID, 1, RGB(0, 0, 0));
    m_GreyBrush->DeleteObject();
    m_GreyBrush->CreateSolidBrush(RGB(127, 127, 127));
}

// Every call rebuilds the same pen, so a returned pointer shows the new style and colour after the
// next Get...Pen call. Select and use one pen before asking for another.
CPen* CUsinagesDoc::MakeLayerPen(int style, COLORREF colour)
{
    CPen& pen = m_LineStyles->GetPen();
    pen.DeleteObject();
    pen.CreatePen(style, 1, colour);
    return &pen;
}

CPen* CUsinagesDoc::GetProfilesPen() { return MakeLayerPen(PS_SOLID, GetProfilesLayerColor()); }
CPen* CUsinagesDoc::GetGeometryPen() { return MakeLayerPen(PS_SOLID, GetGeometryLayerColor()); }
CPen* CUsinagesDoc::GetMachiningsPen() { return MakeLayerPen(PS_SOLID, GetMachiningsLayerColor()); }
CPen* CUsinagesDoc::GetLinkMovesPen() { return MakeLayerPen(PS_DOT, GetLinkMovesLayerColor()); }

// Modes outside 2 to 13, and those without a case such as 4, change nothing, not even the colour.
// What a mode does not set stays as earlier calls left it: 9 and 10 leave the draw buffer and the
// logic operation alone.
void CUsinagesDoc::SetDrawMode(int mode)
{
    if (mode < 2 || mode > 13)
        return;
    bool hasColour = true;
    COLORREF c = RGB(255, 255, 255);
    switch (mode) {
    case 2:
        glDrawBuffer(GL_BACK);
        glEnable(GL_BLEND);
        glLineWidth(1.0f);
        glDisable(GL_LINE_STIPPLE);
        c = RGB(255, 0, 0);
        break;
    case 3:
        c = static_cast<COLORREF>((static_cast<long long>(m_Bkg1) + m_Bkg2) / 2);
        break;
    case 5:
        glLineWidth(1.0f);
        glEnable(GL_BLEND);
        // Drawn straight to the visible buffer with XOR, in the default white: drawing the same
        // shape a second time restores the pixels beneath.
        glDrawBuffer(GL_FRONT);
        glLogicOp(GL_XOR);
        glEnable(GL_COLOR_LOGIC_OP);
        break;
    case 7:
        glEnable(GL_BLEND);
        glLineWidth(3.0f);
        // Bits are taken from the lowest up, so 0xF0F0 skips 4 pixels, then draws 4.
        glLineStipple(1, 0xF0F0);
        glEnable(GL_LINE_STIPPLE);
        glDrawBuffer(GL_FRONT);
        glLogicOp(GL_XOR);
        glEnable(GL_COLOR_LOGIC_OP);
        break;
    case 9:
        glLineWidth(1.0f);
        glDisable(GL_LINE_STIPPLE);
        c = GetMachiningsLayerColor();
        break;
    case 10:
        glLineWidth(1.0f);
        glLineStipple(1, 0xF0F0);
        glEnable(GL_LINE_STIPPLE);
        c = GetLinkMovesLayerColor();
        break;
    case 13:
        glEnable(GL_BLEND);
        glLineWidth(3.0f);
        glDrawBuffer(GL_FRONT);
        glLogicOp(GL_XOR);
        glEnable(GL_COLOR_LOGIC_OP);
        break;
    default:
        hasColour = false;
        break;
    }
    if (hasColour)
        glColor3d(GetRValue(c) / 255.0, GetGValue(c) / 255.0, GetBValue(c) / 255.0);
}

namespace {
// Not owned here, and null until SetCurrentUsinagesDoc is called.
CUsinagesDoc* g_CurrentDoc = nullptr;
}

CUsinagesDoc* GetCurrentUsinagesDoc() { return g_CurrentDoc; }
void SetCurrentUsinagesDoc(CUsinagesDoc* doc) { g_CurrentDoc = doc; }
