// The main window's layout from one run to the next: the section "Settings" of the profile
// (placement and side panel, two dialog rectangles, the tool list's columns, the snap options,
// the dimension style, the hole-position picking state) and the bars' state under
// "Settings\ToolBars"; the layout overrides that keep the bars tidy.
#include "frame/MainFrame.h"

#include <cstdio>
#include <cstring>
#include <map>

#include "base/process.h"
#include "base/profile.h"
#include "controls/MainSplitter.h"
#include "drawing/CoordBar.h"
#include "drilling_turning/holes_dialog/HolesOptims.h"
#include "frame/FrameBars.h"
#include "geometry/AnnotationSettings.h"
#include "tools/DefUsi.h"
#include "tools/ToolList.h"
#include "tools/pages/ToolDialogsFrame.h"
#include "tools/pages/ToolUsiDlg.h"
#include "ui/DockState.h"
#include "ui/SysUi.h"
#include "ui/WindowPlacement.h"

namespace {

// Loading and saving share both names, so a changed name loses the layout already stored under the
// old one.
const char* const kSection = "Settings";
const char* const kBarState = "Settings\\ToolBars";

// A required value: false when it is missing or empty.
bool Required(const char* entry, CString& text)
{
    text = GetProfileString(kSection, entry, "");
    return !text.IsEmpty();
}

// A dialog rectangle stored as left, right, top, bottom; one beyond the right or the lower
// edge of the screen is centred on it with its size kept. True when all four numbers parsed.
bool ReadDialogRect(const char* entry, CRect& r, int screenW, int screenH, bool& present)
{
    CString text;
    present = Required(entry, text);
    if (!present)
        return false;
    // Starts from the present rectangle, so a number missing from the text keeps its current
    // value.
    int l = r.left, rt = r.right, t = r.top, b = r.bottom;
    const int n = std::sscanf(text.GetString(), "%d,%d,%d,%d", &l, &rt, &t, &b);
    r.left = l;
    r.right = rt;
    r.top = t;
    r.bottom = b;
    // On a screen 1920 wide, a rectangle from 2000 to 2400 passes the limit of 1910; its width of
    // 400 is kept and it moves to 760 to 1160.
    if (r.left > screenW - 10) {
        const int w = r.right - r.left;
        r.left = (screenW - w) / 2;
        r.right = r.left + w;
    }
    if (r.top > screenH - 10) {
        const int h = r.bottom - r.top;
        r.top = (screenH - h) / 2;
        r.bottom = r.top + h;
    }
    // The rectangle has been changed by now even when fewer than four numbers parsed; the result
    // only tells the caller whether to go on.
    return n == 4;
}

void WriteValue(const char* entry, const CString& value) { WriteProfileString(kSection, entry, value); }

// The machining-definition and tool-database dialogs open where they last closed: the
// rectangles the frame reads and writes with its layout ("UsiWindowPos", "BdtoolWindowPos").
class CFrameToolDialogs : public CToolDialogsFrame
{
public:
    explicit CFrameToolDialogs(CMainFrame& f) : frame(f) {}
    // The two rectangles kept by the frame are returned at once, whatever they hold. Another
    // dialog gets false until SetDialogRect has been called for its id.
    bool GetDialogRect(UINT id, RECT& rect) const override
    {
        if (const CRect* kept = Kept(id)) {
            rect = *kept;
            return true;
        }
        const auto it = others.find(id);
        if (it == others.end())
            return false;
        rect = it->second;
        return true;
    }
    void SetDialogRect(UINT id, const RECT& rect) override
    {
        if (CRect* kept = Kept(id))
            *kept = rect;
        else
            others[id] = rect;
    }
    int GetScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }

private:
    // Gives a pointer into the frame's own members, so SetDialogRect changes directly what
    // SaveLayoutSettings later writes. Null sends the caller to the map.
    CRect* Kept(UINT id) const
    {
        if (id == CDefUsi::IDD)
            return &frame.m_UsiWindowRect;
        if (id == CToolBd::IDD)
            return &frame.m_BdToolWindowRect;
        return nullptr;
    }
    // A plain reference: the frame has to outlive this object, which it owns through
    // m_ToolDialogs.
    CMainFrame& frame;
    // Lasts as long as this object; these rectangles are not written to the profile.
    std::map<UINT, RECT> others;
};

}  // namespace

void CMainFrame::InstallToolDialogs()
{
    // The frame keeps ownership and only lends the pointer to SetToolDialogsFrame, so
    // RemoveToolDialogs has to withdraw it before the object is destroyed.
    m_ToolDialogs = std::make_unique<CFrameToolDialogs>(*this);
    SetToolDialogsFrame(m_ToolDialogs.get());
}

void CMainFrame::RemoveToolDialogs()
{
    // Withdraws the registration only if it is still this frame's object, so one installed by
    // somebody else stays in place. The order matters: a reset first would leave the registered
    // pointer dangling.
    if (m_ToolDialogs && &GetToolDialogsFrame() == m_ToolDialogs.get())
        SetToolDialogsFrame(nullptr);
    m_ToolDialogs.reset();
}

// Reads the entries in a fixed order and stops with false at the first required one that is
// missing or malformed. Nothing is rolled back: values read before that point stay applied, and
// the placement is already filled in once step 1 has passed.
bool CMainFrame::LoadLayoutSettings(WINDOWPLACEMENT& placement)
{
    // Cleared ahead of the first early return, so that a load which fails at once leaves a panel
    // width of 0 and both rectangles with no width.
    m_SidePanelWidth = 0;
    m_UsiWindowRect.left = m_UsiWindowRect.right = 0;
    m_BdToolWindowRect.left = m_BdToolWindowRect.right = 0;
    const int screenW = GetSystemMetrics(SM_CXSCREEN), screenH = GetSystemMetrics(SM_CYSCREEN);
    CString text;

    // 1. The placement and the side panel's width (an older form has ten numbers).
    if (!Required("WindowPos", text))
        return false;
    // The numbers go into a copy, so a text that parses only in part leaves the caller's placement
    // as it was.
    WINDOWPLACEMENT p = placement;
    int width = 0;
    const char* s = text.GetString();
    const char* const kPlacement = "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d";
    int n = std::sscanf(s, "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d,%d", &p.flags, &p.showCmd, &p.ptMinPosition.x,
                        &p.ptMinPosition.y, &p.ptMaxPosition.x, &p.ptMaxPosition.y, &p.rcNormalPosition.left,
                        &p.rcNormalPosition.top, &p.rcNormalPosition.right, &p.rcNormalPosition.bottom, &width);
    // A text of ten numbers stops the first scan at 10, so it is scanned again without the panel
    // width, which becomes 0. Fewer than ten numbers end the load.
    if (n < 11) {
        width = 0;
        n = std::sscanf(s, kPlacement, &p.flags, &p.showCmd, &p.ptMinPosition.x, &p.ptMinPosition.y,
                        &p.ptMaxPosition.x, &p.ptMaxPosition.y, &p.rcNormalPosition.left, &p.rcNormalPosition.top,
                        &p.rcNormalPosition.right, &p.rcNormalPosition.bottom);
        if (n < 10)
            return false;
    }
    // A window last seen beyond the screen comes back onto it, with a positive height.
    RECT& normal = p.rcNormalPosition;
    // The minimised position decides, and the normal rectangle is rewritten with it. On a screen
    // 1920 wide, an x of 1915 puts the window at 0 to 800.
    if (p.ptMinPosition.x > screenW - 10) {
        p.ptMinPosition.x = 0;
        p.ptMaxPosition.x = 800;
        normal.left = 0;
        normal.right = 800;
    }
    if (p.ptMinPosition.y > screenH - 10) {
        const LONG h = normal.bottom - normal.top;
        p.ptMinPosition.y = 0;
        p.ptMaxPosition.y = 0;
        normal.top = 0;
        // Keeps the height if it fits the screen. At 1080 lines, a window from 1200 to 1900 comes
        // back as 0 to 700, while one 1500 high is cut to 600.
        normal.bottom = h > 0 && h <= screenH ? h : std::min(600, screenH);
    }
    // Repairs an empty or inverted height: with a minimised x or y of 0, top 40 and bottom 40
    // become 40 and 640 on a screen at least 600 high.
    if (normal.bottom <= normal.top && (p.ptMinPosition.x == 0 || p.ptMinPosition.y == 0))
        normal.bottom = normal.top + std::min(600, screenH);
    // Windows requires the structure's size in this field, and the stored text doesn't carry it.
    p.length = sizeof(WINDOWPLACEMENT);
    placement = p;
    m_SidePanelWidth = width;

    // 2. to 5. The dialog rectangles and the tool list's columns.
    bool present = false;
    if (!ReadDialogRect("UsiWindowPos", m_UsiWindowRect, screenW, screenH, present))
        return false;
    if (!Required("UsiToolsColumnWidth", text))
        return false;
    // Scans straight into the tool list's shared widths, so a text that breaks off has already
    // changed the first ones. The tenth number is read only to be counted; SaveLayoutSettings
    // writes it as 0.
    int* w = CToolListPage::s_ColumnWidths;
    int tenth = 0;
    if (std::sscanf(text.GetString(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &w[0], &w[1], &w[2], &w[3], &w[4], &w[5],
                    &w[6], &w[7], &w[8], &tenth) != 10)
        return false;
    if (!Required("UsiToolsColumnSortOrder", text))
        return false;
    // Unlike the widths, the keys pass through a local array and are stored only when all ten
    // numbers parsed.
    int o[10];
    if (std::sscanf(text.GetString(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", &o[0], &o[1], &o[2], &o[3], &o[4], &o[5],
                    &o[6], &o[7], &o[8], &o[9]) != 10)
        return false;
    // Keeps the low byte with its sign: -2 becomes 254 under the mask and -2 again as a signed
    // char.
    for (int i = 0; i < CToolListPage::COLUMN_COUNT; ++i)
        CToolListPage::s_SortKeys[i] = static_cast<signed char>(o[i] & 0xFF);
    if (!ReadDialogRect("BdtoolWindowPos", m_BdToolWindowRect, screenW, screenH, present))
        return false;

    // 6. to 9. The snap options and the dimension style.
    if (!Required("snap", text))
        return false;
    // The entry has to exist, but a text that isn't a number just leaves the present options and
    // the load goes on.
    unsigned long snap = 0;
    if (std::sscanf(text.GetString(), "%lu", &snap) == 1)
        m_SnapOptions = static_cast<DWORD>(snap);
    // This is the shared settings object, so each value takes effect as it is read. The two
    // prefixes and the font may be empty or absent without ending the load.
    CAnnotationSettings& a = GetAnnotationSettings();
    a.radiusPrefix = GetProfileString(kSection, "Dimensions_PR", "");
    a.diameterPrefix = GetProfileString(kSection, "Dimensions_PD", "");
    a.fontFace = GetProfileString(kSection, "Dimensions_POL", "");
    if (!Required("Dimensions_CD", text))
        return false;
    a.decimalChar = text[0];
    // Paired by position with realNames, and SaveLayoutSettings repeats the same pairing; a change
    // of order in one place would swap the stored values.
    double* const reals[5] = {&a.extensionOvershoot, &a.extensionGap, &a.arrowLength, &a.arrowAngle, &a.textHeight};
    const char* const realNames[5] = {"Dimensions_D1", "Dimensions_D2", "Dimensions_D3", "Dimensions_D4",
                                      "Dimensions_D5"};
    for (int i = 0; i < 5; ++i) {
        if (!Required(realNames[i], text))
            return false;
        // A text that isn't a number leaves the present value; only a missing or empty entry ends
        // the load.
        double v = 0;
        if (std::sscanf(text.GetString(), "%lf", &v) == 1)
            *reals[i] = v;
    }

    // 10. The hole-position picking state, when stored: the flags and the tolerance take the
    // ninth and tenth values as they parse, the sort keys only a whole text.
    text = GetProfileString(kSection, "CPickPositionsDrilling", "");
    // An absent entry is accepted here, so a profile without it still loads completely.
    if (!text.IsEmpty()) {
        CPickState& holes = HolesPickState();
        int k[8];
        if (std::sscanf(text.GetString(), "%d,%d,%d,%d,%d,%d,%d,%d,%d,%lf", &k[0], &k[1], &k[2], &k[3], &k[4], &k[5],
                        &k[6], &k[7], &holes.PickFlags, &holes.Tolerance) == 10)
            for (int i = 0; i < 8; ++i)
                holes.SortKeys[i] = static_cast<signed char>(k[i] & 0xFF);
    }
    return true;
}

// The counterpart of LoadLayoutSettings: entry names, number counts and field order have to agree
// in both. An entry the loader requires but this method doesn't write would make every later load
// return false.
void CMainFrame::SaveLayoutSettings(const WINDOWPLACEMENT& p)
{
    // Without a splitter the width is saved as 0, which ActivateFrame later ignores.
    int sidePanel = 0, minimum = 0;
    if (m_Splitter)
        m_Splitter->GetColumnInfo(0, sidePanel, minimum);
    CString v;
    v.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d,%d", p.flags, p.showCmd, static_cast<int>(p.ptMinPosition.x),
             static_cast<int>(p.ptMinPosition.y), static_cast<int>(p.ptMaxPosition.x),
             static_cast<int>(p.ptMaxPosition.y), static_cast<int>(p.rcNormalPosition.left),
             static_cast<int>(p.rcNormalPosition.top), static_cast<int>(p.rcNormalPosition.right),
             static_cast<int>(p.rcNormalPosition.bottom), sidePanel);
    WriteValue("WindowPos", v);
    const CRect& u = m_UsiWindowRect;
    v.Format("%d,%d,%d,%d", static_cast<int>(u.left), static_cast<int>(u.right), static_cast<int>(u.top),
             static_cast<int>(u.bottom));
    WriteValue("UsiWindowPos", v);
    const int* w = CToolListPage::s_ColumnWidths;
    // The closing 0 fills the tenth place, which the loader demands before it accepts the text;
    // the sort order below does the same.
    v.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", w[0], w[1], w[2], w[3], w[4], w[5], w[6], w[7], w[8], 0);
    WriteValue("UsiToolsColumnWidth", v);
    const signed char* o = CToolListPage::s_SortKeys;
    v.Format("%d,%d,%d,%d,%d,%d,%d,%d,%d,%d", o[0], o[1], o[2], o[3], o[4], o[5], o[6], o[7], o[8], 0);
    WriteValue("UsiToolsColumnSortOrder", v);
    const CRect& t = m_BdToolWindowRect;
    v.Format("%d,%d,%d,%d", static_cast<int>(t.left), static_cast<int>(t.right), static_cast<int>(t.top),
             static_cast<int>(t.bottom));
    WriteValue("BdtoolWindowPos", v);
    // Options with the top bit set are written as a negative number, and the loader's unsigned
    // scan wraps it back: 0x80000000 is stored as -2147483648 and read as 0x80000000.
    v.Format("%d", static_cast<int>(m_SnapOptions));
    WriteValue("snap", v);
    const CAnnotationSettings& a = GetAnnotationSettings();
    v.Format("%s", a.radiusPrefix.GetString());
    WriteValue("Dimensions_PR", v);
    v.Format("%s", a.diameterPrefix.GetString());
    WriteValue("Dimensions_PD", v);
    v.Format("%s", a.fontFace.GetString());
    WriteValue("Dimensions_POL", v);
    v.Format("%c", a.decimalChar);
    WriteValue("Dimensions_CD", v);
    const double reals[5] = {a.extensionOvershoot, a.extensionGap, a.arrowLength, a.arrowAngle, a.textHeight};
    const char* const realNames[5] = {"Dimensions_D1", "Dimensions_D2", "Dimensions_D3", "Dimensions_D4",
                                      "Dimensions_D5"};
    for (int i = 0; i < 5; ++i) {
        // Six decimals are stored, so 0.1234567 comes back as 0.123457.
        v.Format("%f", reals[i]);
        WriteValue(realNames[i], v);
    }
    WriteValue("CPickPositionsDrilling", HolesPick_ProfileText());
}

// Checks that the bars named in a stored state exist in this frame, so that ActivateFrame applies
// the state whole or not at all. A state without bars passes.
bool CMainFrame::VerifyBarState(LPCTSTR profileName)
{
    CDockState state;
    state.LoadState(profileName);
    for (const CControlBarInfo& info : state.m_arrBarInfo) {
        // Zero entries name no bar and are skipped. Only the low 16 bits are looked up, so 0x1E801
        // is sought as 0xE801.
        for (UINT id : info.m_arrBarID)
            if (id != 0 && !GetControlBar(id & 0xFFFF))
                return false;
        // A floating entry is let through without its own lookup, though the bars listed inside it
        // were checked above.
        if (!info.m_bFloating && !GetControlBar(info.m_nBarID))
            return false;
    }
    return true;
}

namespace {

// A placement that can't be read counts as not minimised.
bool Minimised(CWnd* wnd)
{
    WINDOWPLACEMENT p;
    return GetWindowPlacement(wnd, &p) && p.showCmd == SW_SHOWMINIMIZED;
}

}  // namespace

// Needs a live window: if its placement can't be read, nothing is written and the earlier layout
// stays in the profile.
void CMainFrame::StoreLayout()
{
    WINDOWPLACEMENT p;
    p.length = sizeof(WINDOWPLACEMENT);
    if (!GetWindowPlacement(this, &p))
        return;
    // A minimised window is stored as shown, or as maximised if it would be restored to that, so
    // the next run doesn't open as an icon.
    if (p.showCmd == SW_SHOWMINIMIZED) {
        p.showCmd = SW_SHOW;
        if (p.flags & WPF_RESTORETOMAXIMIZED)
            p.showCmd = SW_SHOWMAXIMIZED;
    }
    SaveLayoutSettings(p);
    SaveBarState(kBarState);
}

void CMainFrame::ActivateFrame(int show)
{
    // For -1 the state of the window chooses the command: hidden gives SW_SHOWNORMAL and minimised
    // gives SW_RESTORE. A window already in view keeps -1 and the method returns without touching
    // the layout.
    if (show == -1) {
        if (!IsWindowVisible())
            show = SW_SHOWNORMAL;
        else if (Minimised(this))
            show = SW_RESTORE;
    }
    if (show == -1)
        return;
    WINDOWPLACEMENT p;
    // When the load fails the window is simply shown, and neither the panel width nor the bars'
    // state is applied.
    if (!LoadLayoutSettings(p)) {
        ShowWindow(show);
        return;
    }
    // SW_SHOWNORMAL leaves the stored command in force, so a window closed maximised opens
    // maximised; another command replaces it.
    if (show != SW_SHOWNORMAL)
        p.showCmd = static_cast<UINT>(show);
    SetWindowPlacement(this, &p);
    const LONG normalWidth = p.rcNormalPosition.right - p.rcNormalPosition.left;
    // The stored width is used only if the panel fits the normal window: 250 is applied to a
    // window 800 wide, 900 is not.
    if (m_Splitter && m_SidePanelWidth > 1 && m_SidePanelWidth < normalWidth) {
        m_Splitter->SetColumnInfo(0, std::max(0, m_SidePanelWidth), 0);
        m_Splitter->RecalcLayout();
    }
    // The check has to precede the loading, since a state may name bars this frame doesn't have.
    if (VerifyBarState(kBarState)) {
        LoadBarState(kBarState);
        // These bars show only while the commands that need them run.
        for (CWnd* bar : ContextBars())
            if (bar && bar->m_hWnd && bar->IsWindowVisible())
                bar->ShowWindow(SW_HIDE);
    }
    // Runs after the bars were loaded or hidden, so the view takes up the space that is really
    // left.
    RecalcLayout();
}

// The pointers are borrowed from the frame and may be null, so callers test them. OnSetPreviewMode
// lists the same bars itself; a new one has to be added in both places.
std::vector<CWnd*> CMainFrame::ContextBars() const
{
    return {m_CoordBar.get(), m_Bars[BAR_SIMULATION].get(), m_Bars[BAR_ISLANDS].get(),
            m_Bars[BAR_MATERIAL_SIDE].get(), m_Bars[BAR_TABS].get(), m_Bars[BAR_SELECTION].get()};
}

// Acts only when the preview is left, and then hides the bars that belong to running commands. The
// last FALSE asks for the change at once instead of delayed.
void CMainFrame::OnSetPreviewMode(BOOL preview)
{
    if (preview)
        return;
    for (CControlBar* bar : {static_cast<CControlBar*>(m_Bars[BAR_SIMULATION].get()),
                             static_cast<CControlBar*>(m_CoordBar.get()),
                             static_cast<CControlBar*>(m_Bars[BAR_SELECTION].get()),
                             static_cast<CControlBar*>(m_Bars[BAR_ISLANDS].get()),
                             static_cast<CControlBar*>(m_Bars[BAR_TABS].get()),
                             static_cast<CControlBar*>(m_Bars[BAR_MATERIAL_SIDE].get())})
        if (bar && bar->m_hWnd)
            ShowControlBar(bar, FALSE, FALSE);
}

void CMainFrame::TidyFloatingBars()
{
    // A floating simulation or attributes bar shows no close box.
    for (CControlBar* bar : {static_cast<CControlBar*>(m_Bars[BAR_SIMULATION].get()),
                             static_cast<CControlBar*>(m_Bars[BAR_ATTRIBUTES].get())}) {
        if (!bar || !bar->m_hWnd || !bar->IsWindowVisible() || !bar->IsFloating())
            continue;
        CWnd* mini = bar->GetParent();
        // The WS_SYSMENU test makes repeated calls harmless: once the style is gone the bar is
        // skipped and doesn't flicker. A parent that is the main window itself is left alone.
        if (!mini || mini == this || !(mini->GetStyle() & WS_SYSMENU))
            continue;
        mini->ModifyStyle(WS_SYSMENU, 0);
        // Hiding and showing the bar again makes its small frame appear with the new style, as a
        // changed style alone doesn't redraw the caption.
        ShowControlBar(bar, FALSE, FALSE);
        ShowControlBar(bar, TRUE, FALSE);
    }
}
