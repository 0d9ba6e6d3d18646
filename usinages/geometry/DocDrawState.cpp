/*
 * Supplies the GDI pens, the grey brush and the OpenGL line state that element drawing borrows
 * from a document. The constructor allocates the pen objects once and they keep their addresses;
 * MakeDisplayPens replaces only the GDI object inside them, so it has to run before they are first
 * used. The four layer getters all hand out one shared pen, remade at each call.
 */
#include "geometry/DocDrawState.h"

#include <cmath>

#include "geometry/GraphicViewState.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "gl/wgl.h"
#include "ui/GdiObjects.h"

CDocDrawState::CDocDrawState()
    : m_WideGreyPen(new CPen), m_DedicatedPen(new CPen), m_GreyBrush(new CBrush), m_LineStyles(new CPenAndLStyles)
{
    for (auto& p : m_Pens)
        p.reset(new CPen);
}

CDocDrawState::~CDocDrawState()
{
    // The operations go through their CObject base, whose destructor is virtual.
    CObList& operations = m_Usinages;
    // An operation leaves the list before it is deleted, so the list never holds a dead pointer.
    while (!operations.IsEmpty())
        delete operations.RemoveHead();
}

void CDocDrawState::MakeDisplayPens()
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
    // GDI does not delete a pen that is selected in a device context, so none of these may be
    // selected when this runs.
    for (int i = 0; i < 11; ++i) {
        m_Pens[i]->DeleteObject();
        // Entry 8 takes only its colour from the table; its dash pattern is 4 style units on, 2
        // off.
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

CPen* CDocDrawState::MakeLayerPen(int style, COLORREF colour)
{
    // A pointer obtained earlier stays the same but changes look: after GetGeometryPen, the result
    // of GetProfilesPen draws in the geometry colour.
    CPen& pen = m_LineStyles->GetPen();
    pen.DeleteObject();
    pen.CreatePen(style, 1, colour);
    return &pen;
}

CPen* CDocDrawState::GetProfilesPen() { return MakeLayerPen(PS_SOLID, GetProfilesLayerColor()); }
CPen* CDocDrawState::GetGeometryPen() { return MakeLayerPen(PS_SOLID, GetGeometryLayerColor()); }
CPen* CDocDrawState::GetMachiningsPen() { return MakeLayerPen(PS_SOLID, GetMachiningsLayerColor()); }
CPen* CDocDrawState::GetLinkMovesPen() { return MakeLayerPen(PS_DOT, GetLinkMovesLayerColor()); }

namespace {
// Channel by channel, so that no carry crosses from one channel into the next.
COLORREF MeanBackground(int top, int bottom)
{
    if (top == -1 && bottom == -1)
        return RGB(0, 0, 0);
    if (top == -1)
        return static_cast<COLORREF>(bottom);
    if (bottom == -1)
        return static_cast<COLORREF>(top);
    // RGB(200, 100, 0) and RGB(101, 50, 255) give RGB(150, 75, 127), each half rounded down.
    const COLORREF a = static_cast<COLORREF>(top);
    const COLORREF b = static_cast<COLORREF>(bottom);
    return RGB((GetRValue(a) + GetRValue(b)) / 2, (GetGValue(a) + GetGValue(b)) / 2,
               (GetBValue(a) + GetBValue(b)) / 2);
}
}  // namespace

void CDocDrawState::SetCurrentFeed(double feed)
{
    // Tested before the sign, so -0.0005 also means rapid. With a minimum of 50, a feed of 20
    // stores 50 and 80 stores 80.
    if (std::fabs(feed) < 0.001) {
        m_CurrentFeed = 0;
        return;
    }
    if (feed < 0)
        return;
    m_CurrentFeed = feed < m_MinimumFeed ? m_MinimumFeed : feed;
}

void CDocDrawState::SetDrawMode(int mode)
{
    if (mode < 2 || mode > 13)
        return;
    bool hasColour = true;
    COLORREF c = RGB(255, 255, 255);
    // Each mode sets only the states it names and leaves the rest as found. No branch turns
    // GL_COLOR_LOGIC_OP off, so it stays on after modes 5, 7 and 13 until other code disables it.
    switch (mode) {
    case 2:
        glDrawBuffer(GL_BACK);
        glEnable(GL_BLEND);
        glLineWidth(1.0f);
        glDisable(GL_LINE_STIPPLE);
        c = RGB(255, 0, 0);
        break;
    case 3:
        c = MeanBackground(m_Bkg1, m_Bkg2);
        break;
    case 5:
        glLineWidth(1.0f);
        glEnable(GL_BLEND);
        glDrawBuffer(GL_FRONT);
        // XOR with white inverts the pixels, so drawing the same figure again restores the
        // picture.
        glLogicOp(GL_XOR);
        glEnable(GL_COLOR_LOGIC_OP);
        break;
    case 7:
        glEnable(GL_BLEND);
        glLineWidth(3.0f);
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
// Not owned: whoever sets it must replace it before the document is deleted.
CDocDrawState* g_CurrentDoc = nullptr;
}

CDocDrawState* GetCurrentUsinagesDoc() { return g_CurrentDoc; }
void SetCurrentUsinagesDoc(CDocDrawState* doc) { g_CurrentDoc = doc; }
