#include "PadView.h"

#include "PadText.h"
#include "TelvoApp.h"

#include "TelvoStrings.h"

#include "base/CArchive.h"
#include "base/localmem.h"
#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "ui/Clipboard.h"
#include "ui/CommonDialogs.h"
#include "ui/PrintDialog.h"
#include "ui/Resources.h"

#include <cstring>
#include <memory>
#include <sys/stat.h>

IMPLEMENT_DYNCREATE(CPadDoc, CDocument)

int CPadView::s_tabStops = 32;
BOOL CPadView::s_wordWrap = FALSE;
int CPadFrame::s_showCmd = SW_SHOWMAXIMIZED;
LOGFONT CPadView::s_displayFont{};
LOGFONT CPadView::s_printFont{};

namespace {
constexpr int kScreenDpi = 96;
}  // namespace

void CPadView::ReadFontSetting(const char* section, LOGFONT& lf)
{
    lf = LOGFONT{};
    lf.lfHeight = static_cast<LONG>(static_cast<int>(GetProfileInt(section, "Height", 0)));
    lf.lfWeight = static_cast<LONG>(static_cast<int>(GetProfileInt(section, "Weight", 0)));
    lf.lfItalic = static_cast<BYTE>(GetProfileInt(section, "Italic", 0));
    lf.lfUnderline = static_cast<BYTE>(GetProfileInt(section, "Underline", 0));
    lf.lfPitchAndFamily = static_cast<BYTE>(GetProfileInt(section, "PitchAndFamily", 0));
    lf.lfCharSet = static_cast<BYTE>(GetProfileInt(section, "CharSet", 1));
    const CString face = GetProfileString(section, "FaceName", "System");
    std::strncpy(lf.lfFaceName, face.GetString(), 31);
    lf.lfFaceName[31] = '\0';
}

void CPadView::WriteFontSetting(const char* section, const LOGFONT& lf, const LOGFONT& read)
{
    auto put = [section](const char* key, long value, long old) {
        if (value != old)
            WriteProfileInt(section, key, static_cast<int>(value));
    };
    put("Height", lf.lfHeight, read.lfHeight);
    put("Weight", lf.lfWeight, read.lfWeight);
    put("Italic", lf.lfItalic, read.lfItalic);
    put("Underline", lf.lfUnderline, read.lfUnderline);
    put("PitchAndFamily", lf.lfPitchAndFamily, read.lfPitchAndFamily);
    put("CharSet", lf.lfCharSet, read.lfCharSet);
    if (std::strncmp(lf.lfFaceName, read.lfFaceName, 31) != 0)
        WriteProfileString(section, "FaceName", CString(lf.lfFaceName).Left(31));
}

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
    if (s_displayFont.lfHeight != 0) {
        UseDisplayFont(s_displayFont);
        m_printFont = s_printFont;
    }
    return TRUE;
}

void CPadView::UseDisplayFont(const LOGFONT& lf)
{
    m_font.DeleteObject();
    if (m_font.CreateFontIndirect(&lf))
        SetEditFont(&m_font);
}

void CPadView::OnChooseFont()
{
    LOGFONT lf{};
    if (m_font.GetSafeHandle())
        m_font.GetLogFont(&lf);
    else
        std::strcpy(lf.lfFaceName, "System");
    CFontDialog dlg(&lf, CF_EFFECTS | CF_SCREENFONTS, nullptr, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    UseDisplayFont(chosen);
    s_displayFont = chosen;
}

void CPadView::OnChoosePrintFont()
{
    const CString printer = GetDefaultPrinterName();
    if (printer.IsEmpty()) {
        AfxMessageBox(IDS_TELVO_NO_PRINTER_DEFAULTS, MB_OK | MB_ICONSTOP);
        return;
    }
    int dpiX = 0, dpiY = 0;
    if (!GetPrinterResolution(printer, &dpiX, &dpiY) || dpiX <= 0 || dpiY <= 0) {
        AfxMessageBox(IDS_TELVO_NO_PRINTER_INFO, MB_OK | MB_ICONSTOP);
        return;
    }
    // The dialog works in screen pixels, the font is kept in printer dots.
    LOGFONT lf = m_printFont.lfHeight != 0 ? m_printFont : s_displayFont;
    if (lf.lfHeight == 0)
        std::strcpy(lf.lfFaceName, "System");
    else if (m_printFont.lfHeight != 0) {
        lf.lfHeight = MulDiv(lf.lfHeight, kScreenDpi, dpiY);
        lf.lfWidth = MulDiv(lf.lfWidth, kScreenDpi, dpiX);
    }
    CFontDialog dlg(&lf, CF_EFFECTS | CF_PRINTERFONTS, nullptr, AfxGetMainWnd());
    if (dlg.DoModal() != IDOK)
        return;
    LOGFONT chosen{};
    dlg.GetCurrentFont(&chosen);
    chosen.lfHeight = MulDiv(chosen.lfHeight, dpiY, kScreenDpi);
    chosen.lfWidth = MulDiv(chosen.lfWidth, dpiX, kScreenDpi);
    m_printFont = chosen;
    s_printFont = chosen;
}

void CPadView::OnMirrorDisplayFont()
{
    m_printFont = LOGFONT{};
    s_printFont = LOGFONT{};
}

void CPadView::OnEditCopy()
{
    int a, b;
    GetSel(a, b);
    const int n = GetTextLength();
    // The whole text when the selection covers it (an empty text counts as covered).
    const CString text = (a == 0 && b >= n) ? GetEditText() : GetSelText();
    if (!OpenClipboard(m_hWnd))
        return;
    EmptyClipboard();
    SetClipboardText(text.GetString(), static_cast<size_t>(text.GetLength()));
    CloseClipboard();
}

void CPadView::OnEditCut()
{
    OnEditCopy();
    int a, b;
    GetSel(a, b);
    if (a != b)
        ReplaceSel("", TRUE);
}

void CPadView::OnColorsChanged()
{
    if (CTelvoApp* app = TelvoApp())
        SetColors(app->m_textColor, app->m_bkgColor);
    Invalidate();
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

void CPadView::OnRepeatFind() { OnEditRepeat(); }

void CPadView::RegisterHandlers(CHandlerTable& table)
{
    CEditView::RegisterHandlers(table);
    table.OnCommand(ID_TELVO_CLEAN, [this] { OnCleanFile(); });
    table.OnCommand(ID_TELVO_INSERT_SPACES, [this] { OnInsertSpaces(); });
    table.OnCommand(ID_TELVO_REMOVE_SPACES, [this] { OnRemoveSpaces(); });
    table.OnCommand(ID_TELVO_REMOVE_EMPTY_LINES, [this] { OnRemoveEmptyLines(); });
    table.OnCommand(ID_TELVO_LINE_ENDS, [this] { OnEditLineEnds(); });
    table.OnCommand(ID_TELVO_ADJUST_FEED, [this] {
        if (CommandEnabled(ID_TELVO_ADJUST_FEED))
            m_feedDlg.DoModal();
    });
    table.OnCommand(ID_TELVO_ADJUST_SPINDLE, [this] {
        if (CommandEnabled(ID_TELVO_ADJUST_SPINDLE))
            m_spindleDlg.DoModal();
    });
    table.OnCommand(ID_TELVO_TAB_STOPS, [this] { OnSetTabStops(); });
    table.OnCommand(ID_TELVO_WORD_WRAP, [this] { OnWordWrap(); });
    table.OnCommand(ID_TELVO_GO_TOP, [this] { OnGoTop(); });
    table.OnCommand(ID_TELVO_GO_END, [this] { OnGoEnd(); });
    table.OnCommand(ID_EDIT_REPEAT, [this] { OnRepeatFind(); });
    table.OnCommand(ID_EDIT_UNDO, [this] { Undo(); });
    table.OnCommand(ID_EDIT_CUT, [this] { if (CommandEnabled(ID_EDIT_CUT)) OnEditCut(); });
    table.OnCommand(ID_EDIT_COPY, [this] { if (CommandEnabled(ID_EDIT_COPY)) OnEditCopy(); });
    table.OnCommand(ID_EDIT_FIND, [this] { if (CommandEnabled(ID_EDIT_FIND)) OnEditFind(); });
    table.OnCommand(ID_EDIT_REPLACE, [this] { if (CommandEnabled(ID_EDIT_REPLACE)) OnEditReplace(); });
    table.OnCommand(ID_TELVO_FONT, [this] { OnChooseFont(); });
    table.OnCommand(ID_TELVO_PRINTER_FONT, [this] { OnChoosePrintFont(); });
    table.OnCommand(ID_TELVO_MIRROR_FONT, [this] { OnMirrorDisplayFont(); });
    table.OnCommand(ID_TELVO_COLORS, [this] { OnColorsChanged(); });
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

BOOL CPadView::OnPreparePrinting(CPrintInfo*) { return TRUE; }

void CPadView::OnBeginPrinting(CDC* dc, CPrintInfo* info)
{
    // The printer font in printer dots; the display font is in screen pixels.
    const int dpi = info->m_nResolution > 0 ? info->m_nResolution : dc->GetDeviceCaps(LOGPIXELSY);
    LOGFONT lf = m_printFont;
    if (lf.lfHeight == 0) {
        lf = s_displayFont;
        if (lf.lfHeight == 0) {
            lf = LOGFONT{};
            lf.lfHeight = -10 * 96 / 72;
            std::strcpy(lf.lfFaceName, "Courier New");
        }
        lf.lfHeight = MulDiv(lf.lfHeight, dpi, kScreenDpi);
        lf.lfWidth = MulDiv(lf.lfWidth, dpi, kScreenDpi);
    }
    m_printingFont.DeleteObject();
    m_printingFont.CreateFontIndirect(&lf);
    m_pOldPrintFont = dc->SelectObject(&m_printingFont);
    TEXTMETRIC tm{};
    dc->GetTextMetrics(&tm);
    m_printLineHeight = std::max(1, static_cast<int>(tm.tmHeight + tm.tmExternalLeading));
    // A page of the open preview: its times and opening page stay those of its start.
    const bool previewOpen = info->m_bPreview && m_nPreviewPage != 0;
    std::unique_ptr<CWaitCursor> wait;
    if (info->m_bPreview && !previewOpen)
        wait = std::make_unique<CWaitCursor>();
    // The times: the file's (its path holds a ".") or the system's, as the page setup says.
    const time_t now = std::time(nullptr);
    time_t fileTime = now;
    bool hasFileTime = false;
    CDocument* doc = GetDocument();
    m_printName = doc ? (doc->GetPathName().IsEmpty() ? doc->GetTitle() : doc->GetPathName()) : CString();
    if (doc && doc->GetPathName().Find('.') >= 0) {
        hasFileTime = true;
        struct stat st {};
        if (stat(doc->GetPathName(), &st) == 0)
            fileTime = st.st_mtime;
    }
    const CPageSetupDlg& setup = CPageSetupDlg::Instance();
    if (!previewOpen) {
        m_headerTime = setup.m_nHeaderTime == 0 && hasFileTime ? fileTime : now;
        m_footerTime = setup.m_nFooterTime == 0 && hasFileTime ? fileTime : now;
    }
    // The lines, whole, page by page in the body left by the header and the footer.
    m_printLines.clear();
    std::vector<int> lineChars;
    const CString text = GetEditText();
    int from = 0;
    while (from <= text.GetLength()) {
        const int crlf = text.Find("\r\n", from);
        if (crlf < 0) {
            if (from < text.GetLength()) {
                m_printLines.push_back(text.Mid(from));
                lineChars.push_back(from);
            }
            break;
        }
        m_printLines.push_back(text.Mid(from, crlf - from));
        lineChars.push_back(from);
        from = crlf + 2;
    }
    const int h = m_printLineHeight, q = h / 4;
    int body = info->m_rectDraw.Height();
    if (!setup.FormatHeader(m_headerTime, m_printName, 1).IsEmpty())
        body -= h + 2 * q;
    if (!setup.FormatFooter(m_footerTime, m_printName, 1).IsEmpty())
        body -= h + 2 * q;
    const int perPage = std::max(1, body / h);
    m_pageStarts.clear();
    m_pageStartChars.clear();
    for (int i = 0; i < static_cast<int>(m_printLines.size()) || m_pageStarts.empty(); i += perPage) {
        m_pageStarts.push_back(i);
        m_pageStartChars.push_back(i < static_cast<int>(lineChars.size()) ? lineChars[static_cast<size_t>(i)] : 0);
    }
    info->m_nMaxPage = static_cast<UINT>(m_pageStarts.size());
    // A preview opens at the caret's page: the first whose following page begins after the
    // caret, else the last.
    if (info->m_bPreview && !previewOpen) {
        int caret = 0, end = 0;
        GetSel(caret, end);
        UINT page = info->m_nMaxPage;
        for (size_t p = 1; p < m_pageStartChars.size(); ++p)
            if (m_pageStartChars[p] > caret) {
                page = static_cast<UINT>(p);
                break;
            }
        m_nPreviewPage = page;
        info->m_nCurPage = page;
    }
}

void CPadView::OnEndPrintPreview(CPrintInfo* info)
{
    const UINT opened = m_nPreviewPage;
    m_nPreviewPage = 0;
    if (!info || info->m_nCurPage == opened || info->m_nCurPage == 0 || info->m_nCurPage > m_pageStartChars.size())
        return;
    const int start = m_pageStartChars[info->m_nCurPage - 1];
    SetSel(start, start);
    ScrollCaret();
}

void CPadView::OnPrint(CDC* dc, CPrintInfo* info)
{
    const CPageSetupDlg& setup = CPageSetupDlg::Instance();
    const CRect r = info->m_rectDraw;
    const int h = m_printLineHeight, q = h / 4;
    const unsigned page = info->m_nCurPage;
    int top = r.top, bottom = r.bottom;
    const CString header = setup.FormatHeader(m_headerTime, m_printName, page);
    if (!header.IsEmpty()) {
        dc->TextOut(r.left, r.top, header);
        dc->MoveTo(r.left, r.top + h + q);
        dc->LineTo(r.right, r.top + h + q);
        top = r.top + h + 2 * q;
    }
    const CString footer = setup.FormatFooter(m_footerTime, m_printName, page);
    if (!footer.IsEmpty()) {
        bottom = r.bottom - h - 2 * q;
        dc->TextOut(r.left, r.bottom - h, footer);
        dc->MoveTo(r.left, r.bottom - h - q);
        dc->LineTo(r.right, r.bottom - h - q);
    }
    if (page == 0 || page > m_pageStarts.size())
        return;
    const int first = m_pageStarts[page - 1];
    const int last = page < m_pageStarts.size() ? m_pageStarts[page] : static_cast<int>(m_printLines.size());
    int y = top;
    for (int i = first; i < last && y + h <= bottom + 1; ++i, y += h) {
        // Tabs as blanks to the next stop of eight.
        CString line;
        for (int k = 0; k < m_printLines[static_cast<size_t>(i)].GetLength(); ++k) {
            const char c = m_printLines[static_cast<size_t>(i)][k];
            if (c == '\t')
                do
                    line += ' ';
                while (line.GetLength() % 8);
            else
                line += c;
        }
        dc->TextOut(r.left, y, line);
    }
}

void CPadView::OnEndPrinting(CDC* dc, CPrintInfo*)
{
    if (m_pOldPrintFont)
        dc->SelectObject(m_pOldPrintFont);
    m_pOldPrintFont = nullptr;
    m_printLines.clear();
}
