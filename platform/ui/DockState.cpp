/*
 * Moves the arrangement of a frame's control bars between the live windows, a CDockState and the
 * profile. Saving runs GetDockState, which reads the frame's docked list and its floating frames,
 * then SaveState; loading runs LoadState, then SetDockState, which places the bars again and lays
 * the frame out. Bars are matched by control id alone, so they must exist as bars of the frame
 * before a layout is loaded, and an entry without a matching bar is passed over.
 */
#include "ui/DockState.h"

#include "base/CString.h"
#include "base/profile.h"
#include "ui/DocView.h"
#include "ui/Docking_p.h"

namespace {

constexpr DWORD kAlignOfSide[4] = {CBRS_ALIGN_TOP, CBRS_ALIGN_BOTTOM, CBRS_ALIGN_LEFT, CBRS_ALIGN_RIGHT};

CString BarSection(LPCTSTR name, size_t index)
{
    CString s;
    s.Format("%s-Bar%u", name, static_cast<unsigned>(index));
    return s;
}

}  // namespace

void CDockState::LoadState(LPCTSTR profileName)
{
    Clear();
    const CString summary = CString(profileName) + "-Summary";
    // This count alone bounds the loop; within a section, missing values fall back to a visible
    // bar docked at the top in row 0.
    const int count = static_cast<int>(GetProfileInt(summary, "Bars", 0));
    for (int i = 0; i < count; ++i) {
        const CString section = BarSection(profileName, static_cast<size_t>(i));
        CControlBarInfo info;
        info.m_nBarID = GetProfileInt(section, "BarID", 0);
        info.m_bVisible = GetProfileInt(section, "Visible", 1) != 0;
        info.m_bFloating = GetProfileInt(section, "Floating", 0) != 0;
        info.m_nSide = static_cast<int>(GetProfileInt(section, "Side", 0));
        info.m_nRow = static_cast<int>(GetProfileInt(section, "Row", 0));
        info.m_nPos = static_cast<int>(GetProfileInt(section, "Pos", 0));
        info.m_pointPos.x = static_cast<int>(GetProfileInt(section, "XPos", 0));
        info.m_pointPos.y = static_cast<int>(GetProfileInt(section, "YPos", 0));
        const int bars = static_cast<int>(GetProfileInt(section, "Bars", 0));
        for (int k = 0; k < bars; ++k) {
            CString entry;
            entry.Format("Bar#%d", k);
            info.m_arrBarID.push_back(GetProfileInt(section, entry, 0));
        }
        m_arrBarInfo.push_back(info);
    }
}

void CDockState::SaveState(LPCTSTR profileName) const
{
    // Sections left from an earlier, longer layout stay in the profile, but LoadState stops at
    // this count and does not reach them.
    WriteProfileInt(CString(profileName) + "-Summary", "Bars", static_cast<int>(m_arrBarInfo.size()));
    for (size_t i = 0; i < m_arrBarInfo.size(); ++i) {
        const CControlBarInfo& info = m_arrBarInfo[i];
        const CString section = BarSection(profileName, i);
        WriteProfileInt(section, "BarID", static_cast<int>(info.m_nBarID));
        WriteProfileInt(section, "Visible", info.m_bVisible ? 1 : 0);
        WriteProfileInt(section, "Floating", info.m_bFloating ? 1 : 0);
        WriteProfileInt(section, "Side", info.m_nSide);
        WriteProfileInt(section, "Row", info.m_nRow);
        WriteProfileInt(section, "Pos", info.m_nPos);
        WriteProfileInt(section, "XPos", info.m_pointPos.x);
        WriteProfileInt(section, "YPos", info.m_pointPos.y);
        WriteProfileInt(section, "Bars", static_cast<int>(info.m_arrBarID.size()));
        for (size_t k = 0; k < info.m_arrBarID.size(); ++k) {
            CString entry;
            entry.Format("Bar#%u", static_cast<unsigned>(k));
            WriteProfileInt(section, entry, static_cast<int>(info.m_arrBarID[k]));
        }
    }
}

void CFrameWnd::GetDockState(CDockState& state) const
{
    state.Clear();
    for (const CFrameDock::Docked& d : m_dock->docked) {
        CControlBar* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(d.bar));
        if (!bar)
            continue;
        CControlBarInfo info;
        info.m_nBarID = static_cast<UINT>(bar->GetDlgCtrlID());
        info.m_bVisible = bar->IsWindowVisible();
        info.m_nSide = d.side;
        info.m_nRow = d.row;
        info.m_nPos = d.pos;
        state.m_arrBarInfo.push_back(info);
    }
    // Side, row and place keep their 0 for a floating bar; SetDockState tests m_bFloating first,
    // so that 0 is not taken for the top side.
    for (const auto& frame : m_dock->floating) {
        CControlBar* bar = dynamic_cast<CControlBar*>(CWnd::FromHandle(CFrameDock::BarOfFloatingFrame(frame.get())));
        if (!bar)
            continue;
        CControlBarInfo info;
        info.m_nBarID = static_cast<UINT>(bar->GetDlgCtrlID());
        info.m_bVisible = frame->IsWindowVisible() && bar->IsWindowVisible();
        info.m_bFloating = TRUE;
        CRect r;
        frame->GetWindowRect(&r);
        info.m_pointPos = POINT{r.left, r.top};
        info.m_arrBarID.push_back(info.m_nBarID);
        state.m_arrBarInfo.push_back(info);
    }
}

void CFrameWnd::SetDockState(const CDockState& state)
{
    for (const CControlBarInfo& info : state.m_arrBarInfo) {
        CControlBar* bar = GetControlBar(info.m_nBarID);
        if (!bar)
            continue;
        if (info.m_bFloating) {
            // The stored entry has no orientation, so the bar's present alignment bits decide
            // whether it floats as a row or a column.
            FloatControlBar(bar, CPoint(info.m_pointPos.x, info.m_pointPos.y), bar->GetBarStyle() & CBRS_ALIGN_ANY);
        } else if (info.m_nSide >= 0 && info.m_nSide < 4) {
            if (bar->IsFloating())
                DockControlBar(bar);
            // For a bar that was floating, DockControlBar has just moved it back into the frame,
            // retired its small frame and added an entry in a row of its own choosing. That entry
            // goes here, since the list holds one per bar, and the stored row and place go in
            // unchanged.
            m_dock->Forget(bar->m_hWnd);
            m_dock->docked.push_back({bar->m_hWnd, info.m_nSide, info.m_nRow, info.m_nPos});
            bar->SetBarStyle((bar->GetBarStyle() & ~(CBRS_ALIGN_ANY | CBRS_FLOATING)) | kAlignOfSide[info.m_nSide]);
            bar->SetDockSite(this);
        }
        ShowControlBar(bar, info.m_bVisible, TRUE);
    }
    RecalcLayout();
}

void CFrameWnd::SaveBarState(LPCTSTR profileName) const
{
    CDockState state;
    GetDockState(state);
    state.SaveState(profileName);
}

void CFrameWnd::LoadBarState(LPCTSTR profileName)
{
    CDockState state;
    state.LoadState(profileName);
    // With no entries loaded the bars stay where they are.
    SetDockState(state);
}
