/*
 * Holds the window behaviour shared by several dialogs: size limits, system commands, control
 * placement and the discarding of tool list changes. The frame is reached through
 * GetToolDialogsFrame, which falls back on a built-in object when none is installed.
 * ToolDialog_SysCommand asks that frame for the height to maximise to.
 */
#include "tools/pages/ToolDialogsFrame.h"

#include <algorithm>
#include <map>

#include "tools/DefUsi.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolList.h"

#include "ui/SysUi.h"

CToolDialogsFrame::~CToolDialogsFrame() = default;

namespace {

class CBuiltInFrame : public CToolDialogsFrame {
public:
    bool GetDialogRect(UINT id, RECT& rect) const override
    {
        auto it = m_rects.find(id);
        if (it == m_rects.end())
            return false;
        rect = it->second;
        return true;
    }
    void SetDialogRect(UINT id, const RECT& rect) override { m_rects[id] = rect; }
    int GetScreenHeight() const override { return GetSystemMetrics(SM_CYSCREEN); }

private:
    std::map<UINT, RECT> m_rects;
};

CToolDialogsFrame* g_frame = nullptr;

} // namespace

CToolDialogsFrame& GetToolDialogsFrame()
{
    // Created at the first call and kept, so rectangles stored in it survive while another frame
    // is installed.
    static CBuiltInFrame builtIn;
    return g_frame ? *g_frame : builtIn;
}

// The frame is not owned: its owner must reset this to null before destroying it.
void SetToolDialogsFrame(CToolDialogsFrame* frame) { g_frame = frame; }

void ToolDialog_Sizing(WPARAM edge, RECT* r, int width, int minHeight)
{
    // The width stays; the left edge moves back when it was the one dragged.
    if (edge == WMSZ_LEFT || edge == WMSZ_TOPLEFT || edge == WMSZ_BOTTOMLEFT)
        r->left = r->right - width;
    else
        r->right = r->left + width;
    // The dragged edge gives way: with a minimum of 200 and the top edge dragged to a height of
    // 150, the top moves back to bottom - 200.
    if (r->bottom - r->top < minHeight) {
        if (edge == WMSZ_TOP || edge == WMSZ_TOPLEFT || edge == WMSZ_TOPRIGHT)
            r->top = r->bottom - minHeight;
        else
            r->bottom = r->top + minHeight;
    }
}

bool ToolDialog_SysCommand(CWnd* dialog, WPARAM command, int minHeight)
{
    CRect r;
    dialog->GetWindowRect(&r);
    // The system uses the low four bits of the command itself, so they are masked off before
    // comparing.
    switch (command & 0xFFF0) {
    case SC_MINIMIZE:
        dialog->SetWindowPos(nullptr, r.left, r.top, r.Width(), minHeight, SWP_NOZORDER);
        return true;
    case SC_MAXIMIZE:
        dialog->SetWindowPos(nullptr, r.left, 0, r.Width(), GetToolDialogsFrame().GetScreenHeight(), SWP_NOZORDER);
        return true;
    default:
        return false;
    }
}

// For a client of 400 by 300 and buttons 75 by 23, OK goes to x 315, the extra button to x 230,
// and all tops to 269. Tabs at left 7 become 386 by 255.
void ToolDialog_PlaceControls(CWnd* dialog, int cx, int cy, UINT tabsId, UINT extraButtonId)
{
    auto rectOf = [dialog](UINT id, CRect& r) -> CWnd* {
        CWnd* w = dialog->GetDlgItem(static_cast<int>(id));
        if (w) {
            w->GetWindowRect(&r);
            dialog->ScreenToClient(&r);
        }
        return w;
    };
    CRect r;
    if (CWnd* w = rectOf(IDCANCEL, r))
        w->SetWindowPos(nullptr, 10, cy - 8 - r.Height(), 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    // Stands in for OK's left edge when there is no OK button, so the extra button is still
    // placed.
    int okLeft = cx - 10;
    if (CWnd* w = rectOf(IDOK, r)) {
        okLeft = cx - 10 - r.Width();
        w->SetWindowPos(nullptr, okLeft, cy - 8 - r.Height(), 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    }
    if (extraButtonId)
        if (CWnd* w = rectOf(extraButtonId, r))
            w->SetWindowPos(nullptr, okLeft - 10 - r.Width(), cy - 8 - r.Height(), 0, 0, SWP_NOZORDER | SWP_NOSIZE);
    if (CWnd* w = rectOf(tabsId, r))
        w->SetWindowPos(nullptr, r.left, r.top, std::max(0, cx - 2 * static_cast<int>(r.left)), std::max(0, cy - 45),
                        SWP_NOZORDER);
}

void ToolLists_DiscardChanges()
{
    // No window is created for these two; they serve to reach each list and its change flag by
    // dialog id.
    CToolListPage database(CToolListPage::IDD_DATABASE), used(CToolListPage::IDD_DOCUMENT);
    if (*database.GetModifiedFlag()) {
        database.DeleteAll();
        database.Load(FALSE);
        *database.GetModifiedFlag() = 0;
    }
    if (*used.GetModifiedFlag()) {
        used.DeleteAll();
        if (CMachiningDocument* doc = GetMachiningDocument()) {
            CTypedPtrList<CPtrList, CDefUsi*> definitions;
            doc->GetDefinitions(definitions);
            for (POSITION pos = definitions.GetHeadPosition(); pos;) {
                CDefUsi* def = definitions.GetNext(pos);
                // The rebuilt list may number tools differently, so each definition stores its new
                // index. Without a document the list stays empty.
                def->tool_index = used.FindOrAdd(def->GetTool());
            }
        }
        *used.GetModifiedFlag() = 0;
    }
}
