/*
 * Writes the time and position panes of the status bar and runs the right-button menu that toggles
 * the imaginary-tip display. The position pane has two modes, kept in m_SimulationDisplay:
 * FitPositionPane turns the tool mode off, FitSimulationPane turns it on, and while it is on
 * ShowPosition writes nothing. ShowToolPosition stores the position and description it was given,
 * so that OnImaginaryTip can show them again without a new simulation step. The menu command
 * reaches the most recently constructed bar through g_CommandBar.
 */
#include "frame/StatusBar_NC.h"

#include <cmath>

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameCommands.h"
#include "tools/Tool.h"
#include "ui/Menu.h"
#include "ui/PaintDC.h"
#include "ui/WinApp.h"

namespace {

// Samples that are measured for the pane width and not displayed; their character counts follow
// the formats used below.
const char kPositionWidth[] = "X:+0000.000 Y:+0000.000 Z:+0000.000";
const char kSimulationWidth[] = "X:+0000.000 Y:+0000.000 Z:+0000.000 F00000";

// Returns at once when the menu is already registered, so each new bar may call it.
void RegisterStatusMenu()
{
    if (FindMenuResource(IDR_STATUS_MENU))
        return;
    RegisterMenuResource(nullptr, IDR_STATUS_MENU,
                         {{MF_POPUP | MF_END, 0, "Options"}, {MF_STRING | MF_END, ID_IMAGINARY_TIP, "Cotes pointe fictive"}});
}

// The document of the frame that holds the bar.
CUsinagesDoc* ActiveDocument(CWnd* bar)
{
    // Climbs from the bar's parent to the nearest frame; the result is null without a frame or
    // when its document is of another class.
    for (CWnd* w = bar ? bar->GetParent() : nullptr; w; w = w->GetParent())
        if (auto* frame = dynamic_cast<CFrameWnd*>(w))
            return dynamic_cast<CUsinagesDoc*>(frame->GetActiveDocument());
    return nullptr;
}

}  // namespace

CString StatusBar_PositionText(double x, double y, double z, int inch)
{
    CString t;
    // Sign and zero padding keep nine characters per coordinate in both units: 12.5 gives
    // +0012.500, or +012.5000 in inches.
    t.Format(inch ? "X:%+09.4f Y:%+09.4f Z:%+09.4f" : "X:%+09.3f Y:%+09.3f Z:%+09.3f", x, y, z);
    return t;
}

CString StatusBar_ToolText(const CVector& p, int inch, double feed)
{
    CString t;
    // A feed under 0.0005 in size reads F:MAX, one below 10 keeps four decimals (2.5 gives
    // F:2.5000), and a larger one loses its fraction (1250.7 gives F:01250).
    if (std::fabs(feed) < 0.0005)
        t.Format(inch ? "X:%+09.4f Y:%+09.4f Z:%+09.4f F:MAX          " : "X:%+09.3f Y:%+09.3f Z:%+09.3f F:MAX          ",
                 p.x, p.y, p.z);
    else if (feed < 10)
        t.Format(inch ? "X:%+09.4f Y:%+09.4f Z:%+09.4f F:%5.4f        " : "X:%+09.3f Y:%+09.3f Z:%+09.3f F:%5.4f        ",
                 p.x, p.y, p.z, feed);
    else
        t.Format(inch ? "X:%+09.4f Y:%+09.4f Z:%+09.4f F:%05d        " : "X:%+09.3f Y:%+09.3f Z:%+09.3f F:%05d        ",
                 p.x, p.y, p.z, static_cast<int>(feed));
    return t;
}

CString StatusBar_TimeText(double t)
{
    // Each part is truncated from what the larger ones leave: 90.5 minutes gives 1 hour, 30
    // minutes, 30 seconds.
    const int h = static_cast<int>(t / 60);
    const int m = static_cast<int>(t - 60 * h);
    const int s = static_cast<int>((t - (60 * h + m)) * 60);
    CString text;
    text.Format("%s: %02dH%02d' %02d''", LoadStringOrRegister(29405, "Temps").GetString(), h, m, s);
    return text;
}

namespace {
CStatusBar_NC* g_CommandBar = nullptr;   // the bar that command 30924 acts on
}

CStatusBar_NC::CStatusBar_NC()
{
    RegisterStatusMenu();
    g_CommandBar = this;
    // The handler goes through g_CommandBar and does not capture this, so it acts on the current
    // bar and does nothing once that is null.
    FrameCommands_Register(ID_IMAGINARY_TIP, ID_IMAGINARY_TIP, [](UINT) {
        if (g_CommandBar)
            g_CommandBar->OnImaginaryTip();
    });
}

CStatusBar_NC::~CStatusBar_NC()
{
    // A bar that a newer one has replaced must leave the newer one's command registration alone.
    if (g_CommandBar == this) {
        g_CommandBar = nullptr;
        FrameCommands_Unregister(ID_IMAGINARY_TIP, ID_IMAGINARY_TIP);
    }
}

int CStatusBar_NC::TextWidth(const char* text)
{
    CClientDC dc(this);
    CFont* old = dc.SelectObject(GetFont());
    const int w = dc.GetTextExtent(CString(text)).cx;
    // The previous font goes back before the device context is destroyed.
    if (old)
        dc.SelectObject(old);
    return w;
}

void CStatusBar_NC::SetPositionText(const CString& text)
{
    const int i = CommandToIndex(ID_INDICATOR_XYZ);
    if (i >= 0)
        SetPaneText(i, text);
}

void CStatusBar_NC::ShowMachiningTime(double minutes)
{
    const int i = CommandToIndex(ID_INDICATOR_TIME);
    if (i >= 0)
        SetPaneText(i, StatusBar_TimeText(minutes));
}

void CStatusBar_NC::ShowPosition(double x, double y, double z, int inch, int)
{
    if (m_SimulationDisplay == 1)
        return;
    SetPositionText(StatusBar_PositionText(x, y, z, inch));
}

void CStatusBar_NC::FitPositionPane()
{
    m_SimulationDisplay = 0;
    m_ToolText.Empty();
    const int i = CommandToIndex(ID_INDICATOR_XYZ);
    if (i < 0)
        return;
    SetPaneInfo(i, ID_INDICATOR_XYZ, 0, TextWidth(kPositionWidth));
    SetTipText(i, "");
}

void CStatusBar_NC::FitSimulationPane()
{
    const int i = CommandToIndex(ID_INDICATOR_XYZ);
    // Without the pane the mode stays off, so the switch comes after this test.
    if (i < 0)
        return;
    SetPaneInfo(i, ID_INDICATOR_XYZ, 0, TextWidth(kSimulationWidth));
    m_SimulationDisplay = 1;
}

void CStatusBar_NC::SetRelativeOrigin(const CVector& offset) { m_TipOffset = offset; }

void CStatusBar_NC::ShowToolPosition(const CString& toolDescription, int inch, const CVector& position, double feed)
{
    m_ToolPosition = position;
    m_ToolText = toolDescription;
    // The offset goes into a copy; m_ToolPosition stays without it, so repeated toggling never
    // adds the offset twice.
    CVector shown = position;
    if (m_ImaginaryTip) {
        shown.x += m_TipOffset.x;
        shown.y += m_TipOffset.y;
        shown.z += m_TipOffset.z;
    }
    SetPositionText(StatusBar_ToolText(shown, inch, feed));
    const int i = CommandToIndex(ID_INDICATOR_XYZ);
    if (i >= 0)
        SetTipText(i, toolDescription);
}

void CStatusBar_NC::OnImaginaryTip()
{
    m_ImaginaryTip = m_ImaginaryTip ? 0 : 1;
    // The simulated tool's description as the last position gave it.
    CUsinagesDoc* doc = ActiveDocument(this);
    // A copy, because ShowToolPosition assigns m_ToolText from the reference it receives.
    const CString description = m_ToolText;
    ShowToolPosition(description, Tool_GetDrawingUnits(), m_ToolPosition, doc ? doc->GetCurrentFeed() : 0.0);
}

// The returned pop-up belongs to the caller's menu object, which must outlive its use.
CMenu* CStatusBar_NC::LoadOptionsMenu(CMenu& menu)
{
    CUsinagesDoc* doc = ActiveDocument(this);
    if (!doc || doc->GetMecaProperties().type != 2 || m_SimulationDisplay != 1)
        return nullptr;
    if (!menu.LoadMenu(IDR_STATUS_MENU))
        return nullptr;
    CMenu* popup = menu.GetSubMenu(0);
    if (popup)
        popup->CheckMenuItem(ID_IMAGINARY_TIP, MF_BYCOMMAND | (m_ImaginaryTip ? MF_CHECKED : MF_UNCHECKED));
    return popup;
}

void CStatusBar_NC::OnRightButton(CPoint point)
{
    CMenu menu;
    CMenu* popup = LoadOptionsMenu(menu);
    if (!popup)
        return;
    ClientToScreen(&point);
    popup->TrackPopupMenu(TPM_LEFTALIGN | TPM_RIGHTBUTTON, point.x, point.y, GetParent());
}

void CStatusBar_NC::RegisterHandlers(CHandlerTable& table)
{
    CStatusBar::RegisterHandlers(table);
    table.OnMouse(WM_RBUTTONDOWN, [this](UINT, CPoint p) { OnRightButton(p); });
}
