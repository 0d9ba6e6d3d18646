#include "PadView.h"

#include "PadText.h"
#include "TelvoApp.h"

#include "base/CArchive.h"
#include "base/profile.h"
#include "ui/CommonDialogs.h"

IMPLEMENT_DYNCREATE(CPadDoc, CDocument)

int CPadView::s_tabStops = 32;
BOOL CPadView::s_wordWrap = FALSE;
int CPadFrame::s_showCmd = SW_SHOWMAXIMIZED;

// ---------------------------------------------------------------------------------------------
// CPadDoc

CPadView* CPadDoc::GetPadView() const
{
    return m_views.empty() ? nullptr : dynamic_cast<CPadView*>(m_views.front());
}

void CPadDoc::Serialize(CArchive& ar)
{
    if (CPadView* v = GetPadView())
        v->SerializeRaw(ar);
}

void CPadDoc::DeleteContents()
{
    if (CPadView* v = GetPadView())
        v->SetEditText("");
}

void CPadDoc::SaveAsStart(const CString& docPath, const CString& folder, const CString& ext, CString& name,
                          CString& filter)
{
    CString title = docPath;
    const int cut = std::max(title.ReverseFind('/'), title.ReverseFind('\\'));
    if (cut >= 0)
        title = title.Mid(cut + 1);
    const int dot = title.ReverseFind('.');
    if (dot > 0)
        title = title.Left(dot);
    if (title.IsEmpty())
        title = "*";
    CString e = ext.IsEmpty() ? CString("ISO") : ext;
    if (e == "-") {
        name.Format("%s%s", folder.GetString(), title.GetString());
        filter = "Tous les fichiers (*.*)|*.*||";
    } else {
        name.Format("%s%s.%s", folder.GetString(), title.GetString(), e.GetString());
        filter.Format("Fichier (*.%s)|*.%s|Tous les fichiers (*.*)|*.*||", e.GetString(), e.GetString());
    }
}

BOOL CPadDoc::DoSave(LPCTSTR path, BOOL replace)
{
    CString target = path ? path : "";
    if (target.IsEmpty()) {
        CTelvoApp* app = TelvoApp();
        CString folder = app ? app->m_files.default_dir : CString();
        if (!folder.IsEmpty() && folder.Right(1) != "/" && folder.Right(1) != "\\")
            folder += "/";
        CString name, filter;
        SaveAsStart(m_strPathName, folder, app ? app->m_files.ext_file : CString(), name, filter);
        DWORD flags = OFN_HIDEREADONLY | OFN_PATHMUSTEXIST;
        if (!app || !app->m_config.m_bSaveOverNoPrompt)
            flags |= OFN_OVERWRITEPROMPT;
        const CString ext = app && app->m_files.ext_file != "-"
                                ? (app->m_files.ext_file.IsEmpty() ? CString("ISO") : app->m_files.ext_file)
                                : CString();
        CFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : ext.GetString(), name, flags, filter, AfxGetMainWnd());
        if (dlg.DoModal() != IDOK)
            return FALSE;
        target = dlg.GetPathName();
    }
    if (!OnSaveDocument(target))
        return FALSE;
    if (replace)
        SetPathName(target);
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CPadView

CPadView::CPadView() = default;

BOOL CPadView::CreateView(CWnd* parent, UINT id)
{
    if (!CEditView::CreateView(parent, id))
        return FALSE;
    SetTabStops(s_tabStops);
    SetWordWrap(s_wordWrap);
    if (CTelvoApp* app = TelvoApp())
        SetColors(app->m_textColor, app->m_bkgColor);
    return TRUE;
}

bool CPadView::CommandEnabled(UINT id) const
{
    switch (id) {
    case ID_TELVO_LINE_ENDS:
    case ID_TELVO_CLEAN:
    case ID_TELVO_ADJUST_FEED:
    case ID_TELVO_ADJUST_SPINDLE:
    case ID_TELVO_GO_TOP:
    case ID_TELVO_GO_END:
    case ID_TELVO_INSERT_SPACES:
    case ID_TELVO_REMOVE_SPACES:
    case ID_EDIT_SELECT_ALL:
    case ID_EDIT_FIND:
    case ID_EDIT_REPEAT:
    case ID_EDIT_REPLACE:
        return GetTextLength() != 0;
    case ID_EDIT_CUT:
    case ID_EDIT_COPY:
    case ID_EDIT_CLEAR: {
        int a, b;
        GetSel(a, b);
        return a != b;
    }
    case ID_EDIT_UNDO:
        return CanUndo() != FALSE;
    default:
        return true;
    }
}

bool CPadView::ApplyTextCommand(bool (*command)(CString&))
{
    CString text = GetEditText();
    if (!command(text))
        return false;
    SetEditText(text);
    if (m_pDocument)
        m_pDocument->SetModifiedFlag(TRUE);
    return true;
}

void CPadView::OnCleanFile() { ApplyTextCommand(&PadText_Clean); }
void CPadView::OnInsertSpaces() { ApplyTextCommand(&PadText_InsertSpaces); }
void CPadView::OnRemoveSpaces() { ApplyTextCommand(&PadText_RemoveSpaces); }
void CPadView::OnRemoveEmptyLines() { ApplyTextCommand(&RemoveEmptyLines); }

void CPadView::OnEditLineEnds()
{
    if (m_lineEndsDlg.DoModal() != IDOK)
        return;
    CString text = GetEditText();
    if (PadText_EditLineEnds(text, m_lineEndsDlg.m_strRemove, m_lineEndsDlg.m_strAdd)) {
        SetEditText(text);
        if (m_pDocument)
            m_pDocument->SetModifiedFlag(TRUE);
    }
}

void CPadView::OnSetTabStops()
{
    CSetTabStops dlg;
    dlg.m_nTabStops = GetTabStops() / 4;
    if (dlg.DoModal() != IDOK)
        return;
    SetTabStops(dlg.m_nTabStops * 4);
    s_tabStops = dlg.m_nTabStops * 4;
}

void CPadView::OnWordWrap()
{
    SetWordWrap(!GetWordWrap());
    s_wordWrap = GetWordWrap();
}

void CPadView::OnGoTop()
{
    SetSel(0, 0);
    ScrollCaret();
}

void CPadView::OnGoEnd()
{
    const int n = GetTextLength();
    SetSel(n, n);
    ScrollCaret();
}

void CPadView::OnRepeatFind()
{
    if (!m_strLastFind.IsEmpty() && FindText(m_strLastFind))
        ScrollCaret();
}

void CPadView::RegisterHandlers(CHandlerTable& table)
{
    CEditView::RegisterHandlers(table);
    table.OnCommand(ID_TELVO_CLEAN, [this] { OnCleanFile(); });
    table.OnCommand(ID_TELVO_INSERT_SPACES, [this] { OnInsertSpaces(); });
    table.OnCommand(ID_TELVO_REMOVE_SPACES, [this] { OnRemoveSpaces(); });
    table.OnCommand(ID_TELVO_REMOVE_EMPTY_LINES, [this] { OnRemoveEmptyLines(); });
    table.OnCommand(ID_TELVO_LINE_ENDS, [this] { OnEditLineEnds(); });
    table.OnCommand(ID_TELVO_TAB_STOPS, [this] { OnSetTabStops(); });
    table.OnCommand(ID_TELVO_WORD_WRAP, [this] { OnWordWrap(); });
    table.OnCommand(ID_TELVO_GO_TOP, [this] { OnGoTop(); });
    table.OnCommand(ID_TELVO_GO_END, [this] { OnGoEnd(); });
    table.OnCommand(ID_EDIT_REPEAT, [this] { OnRepeatFind(); });
    table.OnCommand(ID_EDIT_UNDO, [this] { Undo(); });
    table.OnCommand(ID_EDIT_CUT, [this] { Cut(); });
    table.OnCommand(ID_EDIT_COPY, [this] { Copy(); });
    table.OnCommand(ID_EDIT_PASTE, [this] { Paste(); });
    table.OnCommand(ID_EDIT_CLEAR, [this] { Clear(); });
    table.OnCommand(ID_EDIT_SELECT_ALL, [this] { SelectAll(); });
}

// ---------------------------------------------------------------------------------------------
// CPadFrame

void CPadFrame::ActivateFrame(int show)
{
    if (show == -1 && GetShowCmd() == SW_SHOWNORMAL)
        show = s_showCmd == SW_SHOWMAXIMIZED ? SW_SHOWMAXIMIZED : SW_SHOWNORMAL;
    CMDIChildWnd::ActivateFrame(show);
}

void CPadFrame::OnChildSize(UINT type)
{
    if (type == SIZE_MAXIMIZED)
        s_showCmd = SW_SHOWMAXIMIZED;
    else if (type == SIZE_RESTORED)
        s_showCmd = SW_SHOWNORMAL;
}
