/*
 * Documents, the views that show them, the frame window around both and the template that builds
 * the set work together here on top of Qt widgets. CSingleDocTemplate creates a document, a frame
 * and its view on the first open and reuses them for later ones. Menu and keyboard commands are
 * posted to the frame, which offers them to its base class, the active view and the document
 * before it handles New, Open, Save and Exit itself. A document and its views point at each other,
 * so both ends must change together through AddView, RemoveView and the destructors. Painting and
 * printing both wrap a QPainter in a CDC and by default end in the view's OnDraw.
 */
#include "ui/DocView.h"
#include "ui/Accel.h"
#include "ui/Docking_p.h"

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/DC_p.h"
#include "ui/Menu.h"
#include "ui/PrintDialog.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"

#include <QAction>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QPageLayout>
#include <QPainter>
#include <QPrinter>
#include <QShortcut>
#include <QShortcutEvent>

#include <algorithm>
#include <cstdio>
#include <unistd.h>

void MenuFillQMenu(QMenu* menu, HMENU h);   // Menu.cpp

IMPLEMENT_DYNAMIC(CDocument, CObject)

CPaintDC::CPaintDC(CWnd* wnd)
{
    // With no current painter for the window, m_painter stays null and this DC has no handle
    // attached.
    if (QPainter* painter = PaintPainterOf(wnd)) {
        m_painter = gdi::CreatePainterDC(painter, WidgetOf(wnd), wnd);
        Attach(m_painter->GetSafeHdc());
    }
}

CPaintDC::~CPaintDC()
{
    // The handle belongs to the DC in m_painter, which is destroyed after this body has run.
    // Detaching first keeps the base class from still holding it then.
    if (m_painter)
        Detach();
}

// ---------------------------------------------------------------------------------------------
// CDocument

CDocument::CDocument() = default;
CDocument::~CDocument()
{
    // The views can outlive the document. Clearing their pointer keeps a view's destructor from
    // calling RemoveView on a dead document.
    for (CView* v : m_views)
        v->SetDocument(nullptr);
}

void CDocument::SetTitle(LPCTSTR title)
{
    m_strTitle = title ? title : "";
    // The document may have no frame yet, or no longer, so the title is stored first and shown if
    // there is one.
    if (CFrameWnd* f = GetFrame())
        f->OnUpdateFrameTitle();
}

void CDocument::SetPathName(LPCTSTR path, BOOL addToMRU)
{
    m_strPathName = path ? path : "";
    if (addToMRU)
        if (CWinApp* app = AfxGetApp())
            app->AddToRecentFileList(m_strPathName);
    // The title is the part after the last separator of either kind: in "/home/u/plan.txt" the
    // last slash is at 7, so Mid(8) gives "plan.txt". Without a separator both searches give -1
    // and the whole name is kept.
    CString name = m_strPathName;
    const int cut = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (cut >= 0)
        name = name.Mid(cut + 1);
    SetTitle(name);
}

BOOL CDocument::IsModified() { return m_bModified; }
void CDocument::SetModifiedFlag(BOOL modified) { m_bModified = modified; }

BOOL CDocument::OnNewDocument()
{
    DeleteContents();
    // With an empty path the next DoFileSave asks the user for a file name.
    m_strPathName.Empty();
    SetModifiedFlag(FALSE);
    return TRUE;
}

BOOL CDocument::OnOpenDocument(LPCTSTR path)
{
    CFile file;
    // The file is opened before DeleteContents, so a path that cannot be opened leaves the current
    // contents, path and title alone. Storing the new path is left to the caller.
    if (!file.Open(path, CFile::modeRead | CFile::shareDenyWrite | CFile::typeBinary)) {
        ReportSaveLoadException(path, FALSE);
        return FALSE;
    }
    DeleteContents();
    SetModifiedFlag(TRUE);   // readers that stop early leave it set
    {
        // The inner block ends the archive's life before the file it reads from is closed.
        CArchive ar(&file, CArchive::load | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ar.Abort();
    }
    file.Close();
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Writes everything to a temporary file and renames it at the end, so a failed write leaves the
// previous file at the path as it was. The path and title are not touched; DoSave sets them
// afterwards.
BOOL CDocument::OnSaveDocument(LPCTSTR path)
{
    // The temporary file lies beside the target, so the rename stays on one file system.
    CString tmp;
    // For "/d/a.txt" and process 812 this gives "/d/a.txt.~812.tmp"; the process number keeps two
    // running programs from sharing one temporary file.
    tmp.Format("%s.~%d.tmp", path, static_cast<int>(::getpid()));
    CFile file;
    if (!file.Open(tmp, CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive | CFile::typeBinary)) {
        ReportSaveLoadException(path, TRUE);
        return FALSE;
    }
    BOOL ok;
    {
        CArchive ar(&file, CArchive::store | CArchive::bNoFlushOnDelete);
        Serialize(ar);
        ok = ar.Close();
    }
    // The call stands before the && so that it runs even when an earlier step failed: the file
    // must be closed before it is renamed or removed, and one failure keeps ok false to the end.
    ok = file.Flush() && ok;
    ok = file.Close() && ok;
    if (ok)
        ok = CFile::Rename(tmp, path);
    // The modified flag is left as it was, so the user is still asked about the unsaved changes
    // later. The message names the target, not the temporary file.
    if (!ok) {
        CFile::Remove(tmp);
        ReportSaveLoadException(path, TRUE);
        return FALSE;
    }
    SetModifiedFlag(FALSE);
    return TRUE;
}

// Empties the document but does not delete it; the template owns the object. No question about
// unsaved changes is asked here, so SaveModified must come first, as in CFrameWnd::OnClose.
void CDocument::OnCloseDocument()
{
    DeleteContents();
}

// Returns TRUE when the caller may discard the contents: nothing was changed, the save succeeded,
// or the user declined to save. FALSE means the user cancelled or the save failed, and the caller
// must stop.
BOOL CDocument::SaveModified()
{
    if (!IsModified())
        return TRUE;
    // The file's name, not the title, which may carry the document's modified mark.
    CString name = m_strPathName;
    const int cut = std::max(name.ReverseFind('/'), name.ReverseFind('\\'));
    if (cut >= 0)
        name = name.Mid(cut + 1);
    // A document that was never saved has no file name, so its title stands in.
    if (name.IsEmpty())
        name = m_strTitle;
    CString prompt;
    prompt.Format("Enregistrer les modifications de %s ?", name.GetString());
    switch (AfxMessageBox(prompt, MB_YESNOCANCEL | MB_ICONQUESTION)) {
    case IDCANCEL:
        return FALSE;
    case IDYES:
        return DoFileSave();
    // After "No" the modified flag stays set; the caller goes on to replace or close the contents.
    default:
        return TRUE;
    }
}

// Saves under the given path, or asks for one when it is null or empty. Cancelling the dialog
// returns FALSE, just as a failed save does. With replace FALSE the document keeps its own path
// and title.
BOOL CDocument::DoSave(LPCTSTR path, BOOL replace)
{
    CString name = path ? path : "";
    if (name.IsEmpty()) {
        // Used when there is no template or its filter is empty. The format is pairs of label and
        // pattern separated by bars, with a double bar at the end.
        CString filter = "Tous les fichiers (*.*)|*.*||";
        CString ext;
        if (m_pDocTemplate) {
            if (!m_pDocTemplate->GetFilter().IsEmpty())
                filter = m_pDocTemplate->GetFilter();
            ext = m_pDocTemplate->GetDefExt();
        }
        CFileDialog dlg(FALSE, ext.IsEmpty() ? nullptr : ext.GetString(), m_strPathName,
                        OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, filter, AfxGetMainWnd());
        if (dlg.DoModal() != IDOK)
            return FALSE;
        name = dlg.GetPathName();
    }
    if (!OnSaveDocument(name))
        return FALSE;
    // Done after the file is written, so a failed save does not leave the document pointing at a
    // file it never reached.
    if (replace)
        SetPathName(name);
    return TRUE;
}

BOOL CDocument::DoFileSave()
{
    // A null path makes DoSave ask for a name, so the first save of a new document behaves like
    // Save As.
    return DoSave(m_strPathName.IsEmpty() ? nullptr : m_strPathName.GetString());
}

void CDocument::ReportSaveLoadException(LPCTSTR path, BOOL saving)
{
    CString text;
    if (saving)
        text.Format("Impossible d'enregistrer le fichier %s.", path ? path : "");
    else
        text.Format("Impossible d'ouvrir le fichier %s.", path ? path : "");
    AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
}

// FALSE means the command was not handled, which lets CFrameWnd::OnCommand go on to its own cases.
// A derived document returns TRUE for the ones it takes.
BOOL CDocument::OnCmdMsg(UINT) { return FALSE; }

void CDocument::AddView(CView* view)
{
    // A view already in the list is not added again, so UpdateAllViews notifies it once per call.
    if (view && std::find(m_views.begin(), m_views.end(), view) == m_views.end()) {
        m_views.push_back(view);
        view->SetDocument(this);
    }
}

// Unlinks both sides without deleting the view. A view that is not in the list is ignored and
// keeps its document pointer.
void CDocument::RemoveView(CView* view)
{
    auto it = std::find(m_views.begin(), m_views.end(), view);
    if (it != m_views.end()) {
        m_views.erase(it);
        view->SetDocument(nullptr);
    }
}

void CDocument::UpdateAllViews(CView* sender, LPARAM hint, CObject* hintObject)
{
    // The loop runs over a copy, because an OnUpdate that adds or removes a view would otherwise
    // invalidate the iteration. The sender is skipped, as it already knows of its change; a null
    // sender updates all views.
    for (CView* v : std::vector<CView*>(m_views))
        if (v != sender)
            v->OnUpdate(sender, hint, hintObject);
}

// Takes the template's frame if there is one, otherwise the first frame found as top-level parent
// of a view. Null is a normal result, so callers must test it.
CFrameWnd* CDocument::GetFrame() const
{
    if (m_pDocTemplate && m_pDocTemplate->GetFrame())
        return m_pDocTemplate->GetFrame();
    for (CView* v : m_views)
        if (CWnd* top = v->GetTopLevelParent())
            if (auto* f = dynamic_cast<CFrameWnd*>(top))
                return f;
    return nullptr;
}

// ---------------------------------------------------------------------------------------------
// CView

CView::CView() = default;
CView::~CView()
{
    // Without this the document would keep a pointer to a deleted view and call it at the next
    // UpdateAllViews.
    if (m_pDocument)
        m_pDocument->RemoveView(this);
}

// Null sender and zero hint stand for no particular change, so an OnUpdate override must treat
// them as a full refresh.
void CView::OnInitialUpdate() { OnUpdate(nullptr, 0, nullptr); }
void CView::OnUpdate(CView*, LPARAM, CObject*) { Invalidate(FALSE); }
void CView::OnPrepareDC(CDC*, CPrintInfo*) {}
// An override returns FALSE to stop the print job. It runs before PrintPages reads m_strPdfPath
// and shows the dialog, so it can still set either up.
BOOL CView::OnPreparePrinting(CPrintInfo*) { return TRUE; }
void CView::OnBeginPrinting(CDC*, CPrintInfo*) {}
void CView::OnPrint(CDC* dc, CPrintInfo*) { OnDraw(dc); }
void CView::OnEndPrinting(CDC*, CPrintInfo*) {}

BOOL CView::CreateView(CWnd* parent, UINT id)
{
    // A placeholder size; the frame's or splitter's RecalcLayout gives the view its real place.
    const CRect r(0, 0, 100, 100);
    return Create(nullptr, "", WS_CHILD | WS_VISIBLE, r, parent, id);
}

void CView::RegisterHandlers(CHandlerTable& table)
{
    table.OnPaint([this] {
        QPainter* painter = PaintPainterOf(this);
        if (!painter)
            return;
        std::unique_ptr<CDC> dc = gdi::CreatePainterDC(painter, WidgetOf(this), this);
        // Runs before OnDraw so that whatever an override sets on the DC, such as mapping or
        // origin, applies to the drawing.
        OnPrepareDC(dc.get());
        OnDraw(dc.get());
    });
}

// Runs a whole print job: prepare, choose the output, then draw page by page. A path in
// m_strPdfPath writes a PDF without showing the dialog. FALSE means the view refused, the user
// cancelled or the output could not be opened; the begin and end hooks are not called then.
BOOL CView::PrintPages(CPrintInfo* info)
{
    CPrintInfo local;
    if (!info)
        info = &local;
    CPrintDialog dialog(FALSE);
    // A dialog supplied by the caller is used as it is; the local one is lent only when there is
    // none.
    const bool ownDialog = info->m_pPD == nullptr;
    if (ownDialog)
        info->m_pPD = &dialog;
    // Takes the lent dialog back on each way out of the function. The caller's info lives on after
    // the local dialog is gone and would otherwise keep a dangling pointer.
    struct Release {
        CPrintInfo* info;
        bool own;
        ~Release()
        {
            if (own)
                info->m_pPD = nullptr;
        }
    } release{info, ownDialog};
    if (!OnPreparePrinting(info))
        return FALSE;
    QPrinter printer(QPrinter::HighResolution);
    if (!info->m_strPdfPath.IsEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(QString::fromLocal8Bit(info->m_strPdfPath.GetString()));
    } else {
        if (info->m_pPD->DoModal() != IDOK)
            return FALSE;
        // A file name from the dialog takes precedence over a chosen device and is written as PDF.
        // With neither, the printer stays at Qt's default.
        if (!info->m_pPD->GetPrintFileName().IsEmpty()) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(QString::fromLocal8Bit(info->m_pPD->GetPrintFileName().GetString()));
        } else if (!info->m_pPD->GetDeviceName().IsEmpty())
            printer.setPrinterName(QString::fromLocal8Bit(info->m_pPD->GetDeviceName().GetString()));
        printer.setCopyCount(info->m_pPD->GetCopies());
    }
    // The resolution must be set before painter.begin, since it cannot change during a job. The
    // value is read back, so the view sees what the printer really uses.
    printer.setResolution(300);
    info->m_nResolution = printer.resolution();
    QPainter painter;
    if (!painter.begin(&printer)) {
        // The message is for a file chosen in the dialog. A caller that set m_strPdfPath itself
        // gets just the FALSE result.
        if (printer.outputFormat() == QPrinter::PdfFormat && info->m_strPdfPath.IsEmpty())
            AfxMessageBox(CString("Impossible d'imprimer dans le fichier ") + info->m_pPD->GetPrintFileName() + ".",
                          MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    // The printable area in device pixels: at 300 dots per inch, a printable width of 8 inches
    // gives 2400. Pages are drawn from 0,0 at its top left corner.
    const QRect page = printer.pageLayout().paintRectPixels(printer.resolution());
    info->m_rectDraw.SetRect(0, 0, page.width(), page.height());
    std::unique_ptr<CDC> dc = gdi::CreatePainterDC(&painter, nullptr, nullptr);
    // Set before the first hook, so that OnBeginPrinting and all later calls can tell paper from
    // screen.
    dc->m_bPrinting = TRUE;
    OnBeginPrinting(dc.get(), info);
    // At least one page is printed even if m_nMaxPage is 0. The limit is read again on each round,
    // so OnBeginPrinting or a page being drawn can still change it.
    for (UINT n = 1; n <= std::max(1u, info->m_nMaxPage); ++n) {
        // painter.begin has already opened the first page, so three pages need two calls of
        // newPage.
        if (n > 1)
            printer.newPage();
        info->m_nCurPage = n;
        // Set again for each page, because the view may have shrunk the rectangle for a header or
        // footer on the page before.
        info->m_rectDraw.SetRect(0, 0, page.width(), page.height());
        OnPrepareDC(dc.get(), info);
        OnPrint(dc.get(), info);
    }
    OnEndPrinting(dc.get(), info);
    // Must follow OnEndPrinting, which may still draw through the DC on this painter.
    painter.end();
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CSplitterWnd

CSplitterWnd::CSplitterWnd() = default;
CSplitterWnd::~CSplitterWnd() = default;

BOOL CSplitterWnd::CreateStatic(CWnd* parent, int rows, int cols, DWORD style, UINT id)
{
    // One row with one or two columns is all the layout supports; the pane, width and minimum
    // arrays are used with indexes 0 and 1.
    if (rows != 1 || cols < 1 || cols > 2)
        return FALSE;
    m_cols = cols;
    const CRect r(0, 0, 200, 100);
    return Create(nullptr, "", style | WS_CHILD, r, parent, id);
}

// Creates the view's window as a child of the splitter and stores the view in its column, so
// CreateStatic must have run first. Only the width of size is used, and it replaces any ideal
// width set earlier for that column.
BOOL CSplitterWnd::CreateView(int row, int col, CView* view, SIZE size)
{
    if (row != 0 || col < 0 || col >= m_cols || !view)
        return FALSE;
    if (!view->CreateView(this, AFX_IDW_PANE_FIRST + static_cast<UINT>(col)))
        return FALSE;
    m_panes[col] = view;
    m_ideal[col] = size.cx;
    RecalcLayout();
    return TRUE;
}

CWnd* CSplitterWnd::GetPane(int row, int col) const
{
    return (row == 0 && col >= 0 && col < m_cols) ? m_panes[col] : nullptr;
}

// Stores the values without moving anything; the new width shows at the next RecalcLayout. Columns
// 0 and 1 are accepted whatever m_cols is.
void CSplitterWnd::SetColumnInfo(int col, int ideal, int minimum)
{
    if (col < 0 || col > 1)
        return;
    m_ideal[col] = ideal;
    m_min[col] = minimum;
}

void CSplitterWnd::GetColumnInfo(int col, int& ideal, int& minimum) const
{
    ideal = (col >= 0 && col <= 1) ? m_ideal[col] : 0;
    minimum = (col >= 0 && col <= 1) ? m_min[col] : 0;
}

// The bar begins where column 0 ends: with m_ideal[0] at 150 and a bar 6 wide it covers x from 150
// up to 156. With one column the rectangle is empty and contains no point, so no drag can start.
CRect CSplitterWnd::GetBarRect() const
{
    CRect client;
    GetClientRect(&client);
    if (m_cols < 2)
        return CRect(0, 0, 0, 0);
    return CRect(m_ideal[0], 0, m_ideal[0] + m_barWidth, client.bottom);
}

void CSplitterWnd::RecalcLayout()
{
    if (!m_hWnd)
        return;
    CRect client;
    GetClientRect(&client);
    if (m_cols == 1) {
        if (m_panes[0] && m_panes[0]->m_hWnd)
            m_panes[0]->MoveWindow(0, 0, client.Width(), client.Height());
        return;
    }
    // Keeps the bar inside the window: for a client width of 200, a bar of 6 and an ideal of 250,
    // left becomes 194 and the second pane gets width 0. The inner max keeps the upper limit from
    // dropping below 0, which std::clamp does not allow.
    int left = std::clamp(m_ideal[0], 0, std::max(0, static_cast<int>(client.Width()) - m_barWidth));
    // Written back because GetBarRect reads it; the area that reacts to the mouse must match the
    // drawn gap. A width cut down here does not grow back when the window does.
    m_ideal[0] = left;
    if (m_panes[0] && m_panes[0]->m_hWnd)
        m_panes[0]->MoveWindow(0, 0, left, client.Height());
    if (m_panes[1] && m_panes[1]->m_hWnd)
        m_panes[1]->MoveWindow(left + m_barWidth, 0, std::max(0, static_cast<int>(client.Width()) - left - m_barWidth),
                               client.Height());
}

void CSplitterWnd::SetWndCursor(int shape)
{
    if (QWidget* w = WidgetOf(this))
        w->setCursor(shape == 1 ? Qt::SplitHCursor : Qt::ArrowCursor);
}

void CSplitterWnd::OnLButtonDown(UINT, CPoint point)
{
    if (GetBarRect().PtInRect(point)) {
        m_tracking = true;
        // Capture keeps the mouse moves coming to the splitter when the pointer leaves the narrow
        // bar and runs over a pane.
        SetCapture();
    }
}

void CSplitterWnd::OnMouseMove(UINT, CPoint point)
{
    if (m_tracking) {
        // The minimum is applied to dragging alone: with a minimum of 40, x at 25 gives 40.
        // RecalcLayout then applies the upper limit.
        m_ideal[0] = std::max(m_min[0], static_cast<int>(point.x));
        RecalcLayout();
    }
    // Comes after the layout, so the test uses the bar's new position.
    OnSetCursor(point);
}

void CSplitterWnd::OnLButtonUp(UINT, CPoint)
{
    if (m_tracking) {
        m_tracking = false;
        ReleaseCapture();
    }
}

BOOL CSplitterWnd::OnSetCursor(CPoint point)
{
    // While dragging, the split cursor stays even if the pointer is off the bar, for instance
    // below the minimum width.
    const bool overBar = m_tracking || GetBarRect().PtInRect(point);
    SetWndCursor(overBar ? 1 : 0);
    return overBar;
}

void CSplitterWnd::RegisterHandlers(CHandlerTable& table)
{
    table.OnSize([this](UINT, int, int) { RecalcLayout(); });
    table.OnMouse(WM_LBUTTONDOWN, [this](UINT f, CPoint p) { OnLButtonDown(f, p); });
    table.OnMouse(WM_MOUSEMOVE, [this](UINT f, CPoint p) { OnMouseMove(f, p); });
    table.OnMouse(WM_LBUTTONUP, [this](UINT f, CPoint p) { OnLButtonUp(f, p); });
}

// ---------------------------------------------------------------------------------------------
// CStatusBar

namespace {
// A pane's text from 4 pixels right of its frame to 2 pixels before it; the frame stands 2
// pixels left of the next pane.
constexpr int kTextLeft = 4;
constexpr int kTextRight = 2;
// 4 + 2 + 2 = 8 pixels on top of a pane's text width.
constexpr int kPaneMargins = kTextLeft + kTextRight + 2;
} // namespace

CStatusBar::CStatusBar() = default;
CStatusBar::~CStatusBar() = default;

BOOL CStatusBar::Create(CWnd* parent, DWORD style, UINT id)
{
    const CRect r(0, 0, 100, 22);
    return CWnd::Create(nullptr, "", style | WS_CHILD, r, parent, id);
}

// Replaces all panes, so earlier texts, tips and widths are lost. A null ids gives each pane the
// id 0. The first pane's -1 marks it as the one that stretches.
BOOL CStatusBar::SetIndicators(const UINT* ids, int count)
{
    m_panes.clear();
    for (int i = 0; i < count; ++i)
        m_panes.push_back({ids ? ids[i] : 0, i == 0 ? -1 : 120, CString(), 0, CString()});
    Invalidate();
    return TRUE;
}

// The width counts the text alone, without margins. For pane 0 it is stored but has no effect on
// the layout, since that pane takes what the others leave.
void CStatusBar::SetPaneInfo(int index, UINT id, UINT style, int width)
{
    if (index < 0 || index >= GetPaneCount())
        return;
    m_panes[index].id = id;
    m_panes[index].style = style;
    m_panes[index].width = width;
    Invalidate();
}

void CStatusBar::GetPaneInfo(int index, UINT& id, UINT& style, int& width) const
{
    id = style = 0;
    width = 0;
    if (index < 0 || index >= GetPaneCount())
        return;
    id = m_panes[index].id;
    style = m_panes[index].style;
    width = m_panes[index].width;
}

// Needs no repaint: the tip is read at the next mouse move over the bar.
void CStatusBar::SetTipText(int index, LPCTSTR text)
{
    if (index >= 0 && index < GetPaneCount())
        m_panes[index].tip = text ? text : "";
}

CString CStatusBar::GetTipText(int index) const
{
    return (index >= 0 && index < GetPaneCount()) ? m_panes[index].tip : CString();
}

BOOL CStatusBar::SetPaneText(int index, LPCTSTR text, BOOL update)
{
    if (index < 0 || index >= GetPaneCount())
        return FALSE;
    m_panes[index].text = text ? text : "";
    // With update FALSE the text is stored and appears at the next repaint, whatever causes it.
    if (update)
        Invalidate();
    return TRUE;
}

CString CStatusBar::GetPaneText(int index) const
{
    return (index >= 0 && index < GetPaneCount()) ? m_panes[index].text : CString();
}

// Returns the first pane when several share an id, and -1 when none has it.
int CStatusBar::CommandToIndex(UINT id) const
{
    for (int i = 0; i < GetPaneCount(); ++i)
        if (m_panes[i].id == id)
            return i;
    return -1;
}

int CStatusBar::GetHeightHint() const { return 22; }

// Walks from the right edge towards the wanted pane, taking off each width on the way. In a bar
// 500 wide with two panes, a text width of 120 takes 128 pixels, so pane 1 covers x from 372 to
// 498 and pane 0 from 2 to 370. A bad index gives an empty rectangle.
void CStatusBar::GetItemRect(int index, LPRECT rect) const
{
    *rect = CRect(0, 0, 0, 0);
    QWidget* w = WidgetOf(this);
    if (!w || index < 0 || index >= GetPaneCount())
        return;
    const int h = w->height();
    int right = w->width();
    for (int i = GetPaneCount() - 1; i >= 1; --i) {
        // The pane's width is its text's: the frame and the margins of the text come on top.
        const int width = std::max(0, m_panes[i].width) + kPaneMargins;
        if (i == index) {
            *rect = CRect(right - width, 2, right - 2, h - 2);
            return;
        }
        right -= width;
    }
    *rect = CRect(2, 2, std::max(2, right - 2), h - 2);
}

void CStatusBar::RegisterHandlers(CHandlerTable& table)
{
    // The tooltip of the pane under the pointer.
    table.OnMouse(WM_MOUSEMOVE, [this](UINT, CPoint p) {
        QWidget* w = WidgetOf(this);
        if (!w)
            return;
        // Stays empty when the pointer is between panes, which clears the tip of the pane it just
        // left.
        QString tip;
        for (int i = 0; i < GetPaneCount(); ++i) {
            CRect r;
            GetItemRect(i, &r);
            if (r.PtInRect(p))
                tip = ToQString(m_panes[i].tip);
        }
        if (w->toolTip() != tip)
            w->setToolTip(tip);
    });
    table.OnPaint([this] {
        QPainter* p = PaintPainterOf(this);
        QWidget* w = WidgetOf(this);
        if (!p || !w)
            return;
        p->fillRect(w->rect(), w->palette().window());
        std::vector<QRect> rects(m_panes.size());
        for (int i = 0; i < GetPaneCount(); ++i) {
            CRect r;
            GetItemRect(i, &r);
            rects[i] = QRect(r.left, r.top, r.Width(), r.Height());
        }
        p->setPen(w->palette().color(QPalette::Mid));
        for (size_t i = 0; i < m_panes.size(); ++i) {
            // With a one-pixel pen drawRect reaches one pixel past the given width and height, so
            // both are reduced by 1 to stay within the pane.
            p->drawRect(rects[i].adjusted(0, 0, -1, -1));
            p->setPen(w->palette().color(QPalette::WindowText));
            p->drawText(rects[i].adjusted(kTextLeft, 0, -kTextRight, 0), Qt::AlignVCenter | Qt::AlignLeft,
                        ToQString(m_panes[i].text));
            // Back to the frame colour for the next pane's border.
            p->setPen(w->palette().color(QPalette::Mid));
        }
    });
}

// ---------------------------------------------------------------------------------------------
// CFrameWnd

namespace {

// Alt and a title's mnemonic letter open the first menu of the bar with that letter, every
// time (the toolkit would move to the next title sharing the letter on each press).
class MenuMnemonics : public QObject
{
public:
    // Being a child of the bar, the filter is deleted with it and m_bar cannot outlive its target.
    explicit MenuMnemonics(QMenuBar* bar) : QObject(bar), m_bar(bar) { bar->installEventFilter(this); }
    bool eventFilter(QObject* watched, QEvent* e) override
    {
        if (watched != m_bar || e->type() != QEvent::Shortcut)
            return false;
        // The mnemonic of "&Edition" is Alt+E, so with "&Export" further right Alt+E still opens
        // Edition. Hidden and disabled titles are passed over. Returning true keeps the bar from
        // handling the key as well; unmatched keys go on to it.
        const QKeySequence key = static_cast<QShortcutEvent*>(e)->key();
        for (QAction* a : m_bar->actions())
            if (a->isVisible() && a->isEnabled() && !a->text().isEmpty() && QKeySequence::mnemonic(a->text()) == key) {
                m_bar->setActiveAction(a);
                return true;
            }
        return false;
    }

private:
    QMenuBar* m_bar;
};

} // namespace

struct CFrameWnd::Bar {
    QMenuBar* menuBar = nullptr;
};

CFrameWnd::CFrameWnd() : m_bar(new Bar), m_dock(new CFrameDock) {}
CFrameWnd::~CFrameWnd()
{
    // Destroyed here rather than in the base class, while the members that message handlers use,
    // such as m_bar and m_dock, still exist.
    if (m_hWnd)
        DestroyWindow();
}

BOOL CFrameWnd::LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect)
{
    m_strAppTitle = title ? title : "";
    if (!Create(nullptr, title, WS_OVERLAPPEDWINDOW, rect, nullptr, 0))
        return FALSE;
    // Set before OnCreateClient, so GetActiveDocument already works while the client is being
    // built.
    if (context)
        m_pDocument = context->m_pCurrentDoc;
    if (!OnCreateClient(context))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

BOOL CFrameWnd::OnCreateClient(CCreateContext* context)
{
    // With no view factory the frame opens without a client, which is not an error.
    if (!context || !context->m_pNewView)
        return TRUE;
    CView* view = context->m_pNewView();
    if (!view)
        return FALSE;
    // The view gets its document before its window exists, so handlers that run during creation
    // can already use it.
    if (context->m_pCurrentDoc)
        context->m_pCurrentDoc->AddView(view);
    if (!view->CreateView(this, AFX_IDW_PANE_FIRST))
        return FALSE;
    m_pViewActive = view;
    m_pClient = view;
    return TRUE;
}

// Rebuilds the Qt menu bar from the given menu; null leaves it without titles. Popup handles are
// kept in the connections below and read each time a menu opens, so the popups must live as long
// as the bar shows them. Titles are read just here: call again after changing them.
BOOL CFrameWnd::SetMenu(CMenu* menu)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return FALSE;
    m_pMenu = menu;
    // The bar and its filter are made once; later calls clear and refill the same bar.
    if (!m_bar->menuBar) {
        m_bar->menuBar = new QMenuBar(w);
        new MenuMnemonics(m_bar->menuBar);
    }
    m_bar->menuBar->clear();
    if (menu) {
        for (int i = 0; i < menu->GetMenuItemCount(); ++i) {
            CString text;
            menu->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            // The title keeps its mnemonic: Alt and the letter open the menu.
            QMenu* sub = m_bar->menuBar->addMenu(ToQString(text));
            CMenu* popup = menu->GetSubMenu(i);
            if (popup)
                MenuFillQMenu(sub, popup->GetSafeHmenu());
            // The connections hold the window handle, which IsWindow can test, rather than rely on
            // the frame object.
            const HWND me = m_hWnd;
            // The action's data carries the command id. Posting lets the menu finish its own event
            // handling before the command runs. The high word 0 marks a menu command; accelerators
            // send 1.
            QObject::connect(sub, &QMenu::triggered, sub, [me](QAction* a) {
                ::PostMessage(me, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(a->data().toUInt()), 0), 0);
            });
            // Before it shows, the frame updates the popup (WM_INITMENUPOPUP), which is then
            // shown as it stands.
            const HMENU h = popup ? popup->GetSafeHmenu() : nullptr;
            QObject::connect(sub, &QMenu::aboutToShow, sub, [me, sub, h, i] {
                if (!h || !IsWindow(me))
                    return;
                ::SendMessage(me, WM_INITMENUPOPUP, reinterpret_cast<WPARAM>(h), static_cast<LPARAM>(i));
                sub->clear();
                // clear() removes the actions but not the submenu objects, which would pile up at
                // each opening. They are collected before the refill, so the new ones are spared,
                // and deleted later because the menu is about to show.
                for (QMenu* child : sub->findChildren<QMenu*>(QString(), Qt::FindDirectChildrenOnly))
                    child->deleteLater();
                MenuFillQMenu(sub, h);
            });
            // The status bar shows the prompt of the item under the pointer.
            QObject::connect(sub, &QMenu::hovered, sub, [this](QAction* a) {
                // An action without a command id gives 0, hence an empty prompt that clears the
                // previous one.
                CString prompt;
                GetMessageString(a->data().toUInt(), prompt);
                SetMessageText(prompt);
            });
        }
    }
    // Qt keeps a child widget hidden when it is created after its parent was shown, so the bar is
    // shown explicitly. The layout then makes room for it.
    m_bar->menuBar->show();
    RecalcLayout();
    return TRUE;
}

void CFrameWnd::GetMessageString(UINT id, CString& text) const
{
    text.Empty();
    if (id == 0)
        return;
    text = LoadString(id);
    // The string may hold a prompt and a short tip split by a newline: "Ouvrir un fichier\nOuvrir"
    // gives "Ouvrir un fichier".
    const int nl = text.Find('\n');
    if (nl >= 0)
        text = text.Left(nl);
}

void CFrameWnd::SetMessageText(LPCTSTR text)
{
    if (m_pStatusBar && m_pStatusBar->m_hWnd)
        m_pStatusBar->SetPaneText(0, text);
}

void CFrameWnd::AddAccelerator(char ctrlKey, UINT id)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return;
    // Qt's letter keys have the codes of the capital letters, so 's' (115) becomes 83, 'S'.
    auto* sc = new QShortcut(QKeySequence(Qt::CTRL | static_cast<Qt::Key>(ctrlKey >= 'a' && ctrlKey <= 'z' ? ctrlKey - 32 : ctrlKey)), w);
    sc->setContext(Qt::WindowShortcut);
    const HWND me = m_hWnd;
    QObject::connect(sc, &QShortcut::activated, sc, [me, id] {
        ::PostMessage(me, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 1), 0);
    });
}

// Translates a Windows accelerator into a Qt shortcut: VK_F1 + 2 becomes Key_F1 + 2, that is F3,
// while capital letters and digits have the same code in both. Any other key is ignored without
// notice, so a new one needs its own branch here.
void CFrameWnd::AddAccelerator(BYTE modifiers, WORD key, UINT id)
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return;
    int k = 0;
    if (key == VK_LEFT)
        k = Qt::Key_Left;
    else if (key == VK_RIGHT)
        k = Qt::Key_Right;
    else if (key == VK_BACK)
        k = Qt::Key_Backspace;
    else if (key >= VK_F1 && key <= VK_F1 + 11)
        k = Qt::Key_F1 + (key - VK_F1);
    else if ((key >= 'A' && key <= 'Z') || (key >= '0' && key <= '9'))
        k = key;
    else
        return;
    int mods = 0;
    if (modifiers & FALT)
        mods |= Qt::ALT;
    if (modifiers & FCONTROL)
        mods |= Qt::CTRL;
    if (modifiers & FSHIFT)
        mods |= Qt::SHIFT;
    auto* sc = new QShortcut(QKeySequence(mods | k), w);
    sc->setContext(Qt::WindowShortcut);
    const HWND me = m_hWnd;
    QObject::connect(sc, &QShortcut::activated, sc, [me, id] {
        ::PostMessage(me, WM_COMMAND, MAKEWPARAM(static_cast<WORD>(id), 1), 0);
    });
}

// Shares out the frame's client area: menu bar at the top, status bar at the bottom, docked bars
// and client between. With 1000 by 700, a menu 25 high and a status bar of 22, the area runs from
// y 25 to 678. Call it after anything that adds, removes or resizes a bar.
void CFrameWnd::RecalcLayout()
{
    QWidget* w = WidgetOf(this);
    if (!w)
        return;
    int top = 0;
    if (m_bar->menuBar) {
        const int h = m_bar->menuBar->sizeHint().height();
        m_bar->menuBar->setGeometry(0, 0, w->width(), h);
        top = h;
    }
    int bottom = w->height();
    if (m_pStatusBar && m_pStatusBar->m_hWnd) {
        const int h = m_pStatusBar->GetHeightHint();
        bottom -= h;
        m_pStatusBar->MoveWindow(0, bottom, w->width(), h);
    }
    // In a very low window bottom can rise above top; the max makes the area empty instead of
    // negative.
    CRect area(0, top, w->width(), std::max(top, bottom));
    // The print preview covers the bars and the views while it is open.
    if (m_pPreview && m_pPreview->m_hWnd) {
        // Placed before the dock lays out its bars, so the preview gets the whole space between
        // menu and status bar.
        m_pPreview->MoveWindow(&area);
        if (QWidget* pw = WidgetOf(m_pPreview))
            pw->raise();
    }
    m_dock->Layout(area);
    if (m_pClient && m_pClient->m_hWnd)
        m_pClient->MoveWindow(area.left, area.top, std::max(0, static_cast<int>(area.Width())),
                              std::max(0, static_cast<int>(area.Height())));
}

// The active view's document comes first; m_pDocument serves frames with no active view or one
// without a document.
CDocument* CFrameWnd::GetActiveDocument()
{
    if (m_pViewActive && m_pViewActive->GetDocument())
        return m_pViewActive->GetDocument();
    return m_pDocument;
}

void CFrameWnd::OnUpdateFrameTitle()
{
    CString caption = m_strAppTitle;
    // A document "plan.txt" and an application title "App" give "plan.txt - App"; an untitled
    // document leaves the application title alone.
    if (CDocument* doc = GetActiveDocument())
        if (!doc->GetTitle().IsEmpty())
            caption = doc->GetTitle() + " - " + m_strAppTitle;
    if (m_hWnd)
        SetWindowText(caption);
}

// The first taker ends the search: base class, active view, document, then the cases below. A view
// or document can therefore replace a standard command such as Save by handling its id. FALSE
// tells the caller that nobody took it.
BOOL CFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    const UINT id = LOWORD(wParam);
    if (m_pViewActive && m_pViewActive->m_hWnd && m_pViewActive->OnCommand(wParam, lParam))
        return TRUE;
    CDocument* doc = GetActiveDocument();
    if (doc && doc->OnCmdMsg(id))
        return TRUE;
    CSingleDocTemplate* t = doc ? doc->GetDocTemplate() : nullptr;
    switch (id) {
    case ID_FILE_NEW:
        // SaveModified comes first, so cancelling its question or failing to save keeps the
        // current document.
        if (doc && doc->SaveModified() && t)
            t->OpenDocumentFile(nullptr);
        return TRUE;
    case ID_FILE_OPEN: {
        if (!doc || !t)
            return TRUE;
        CString filter = t->GetFilter().IsEmpty() ? CString("Tous les fichiers (*.*)|*.*||") : t->GetFilter();
        CFileDialog dlg(TRUE, t->GetDefExt().IsEmpty() ? nullptr : t->GetDefExt().GetString(), nullptr,
                        OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
        // The dialog just chooses the path; opening it is left to the application.
        if (dlg.DoModal() == IDOK)
            if (CWinApp* app = AfxGetApp())
                app->OpenDocumentFile(dlg.GetPathName());
        return TRUE;
    }
    case ID_FILE_SAVE:
        if (doc)
            doc->DoFileSave();
        return TRUE;
    case ID_FILE_SAVE_AS:
        if (doc)
            doc->DoSave(nullptr);
        return TRUE;
    case ID_APP_EXIT:
        // Goes through OnClose so that Exit asks about unsaved changes just like closing the
        // window.
        OnClose();
        return TRUE;
    default:
        return FALSE;
    }
}

// The order matters: the question can still cancel everything, so it comes before the contents are
// emptied, the window destroyed and the message loop told to quit.
void CFrameWnd::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && !doc->SaveModified())
        return;
    if (doc)
        doc->OnCloseDocument();
    DestroyWindow();
    PostQuitMessage(0);
}

void CFrameWnd::ActivateFrame(int show)
{
    // -1 lets the frame choose: a hidden one is shown normally and a minimized one restored. A
    // visible one is left as it is, so a maximized window keeps its size.
    if (show == -1) {
        QWidget* w = WidgetOf(this);
        if (!IsWindowVisible())
            show = SW_SHOWNORMAL;
        else if (w && w->isMinimized())
            show = SW_RESTORE;
    }
    if (show != -1)
        ShowWindow(show);
}

void CFrameWnd::RegisterHandlers(CHandlerTable& table)
{
    table.OnSize([this](UINT, int, int) { RecalcLayout(); });
    table.OnMessage(WM_CLOSE, [this](WPARAM, LPARAM) -> LRESULT {
        OnClose();
        // 0 marks the message as handled; the window goes away only if OnClose got past the
        // question.
        return 0;
    });
    // Files dropped on the frame are opened by the application, one after the other.
    table.OnMessage(WM_DROPFILES, [this](WPARAM w, LPARAM) -> LRESULT {
        const HDROP drop = reinterpret_cast<HDROP>(w);
        // The index 0xFFFFFFFF asks for the number of files instead of a name.
        const UINT n = DragQueryFile(drop, 0xFFFFFFFFu, nullptr, 0);
        std::vector<CString> files;
        for (UINT i = 0; i < n; ++i) {
            // A null buffer returns the length without the terminating zero, hence the extra byte.
            std::vector<char> path(DragQueryFile(drop, i, nullptr, 0) + 1);
            DragQueryFile(drop, i, path.data(), static_cast<UINT>(path.size()));
            files.push_back(path.data());
        }
        // Frees the drop handle, so the names had to be copied before. The files are opened after
        // that, as opening may take long or show a message.
        DragFinish(drop);
        if (QWidget* widget = WidgetOf(this))
            widget->activateWindow();
        for (const CString& f : files)
            if (CWinApp* app = AfxGetApp())
                app->OpenDocumentFile(f);
        return 0;
    });
}

// ---------------------------------------------------------------------------------------------
// CSingleDocTemplate

CSingleDocTemplate::CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, FrameFactory frame, ViewFactory view)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameFactory(frame), m_pViewFactory(view)
{
}

CSingleDocTemplate::~CSingleDocTemplate()
{
    // The frame and views go first, while the document they refer to still exists.
    CloseFrame();
    delete m_pDocument;
}

void CSingleDocTemplate::CloseFrame()
{
    if (m_pFrame) {
        CFrameWnd* f = m_pFrame;
        // Cleared before the delete, so GetFrame does not hand out a frame that is being
        // destroyed.
        m_pFrame = nullptr;
        if (m_pDocument)
            for (CView* v : std::vector<CView*>(m_pDocument->GetViews()))
                m_pDocument->RemoveView(v);
        delete f;
    }
}

// The first call builds the document and frame, later calls load into the same ones. A null or
// empty path starts a new document. Null is also returned when the file cannot be read, although
// the document and frame then stay in place.
CDocument* CSingleDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible)
{
    const bool first = m_pDocument == nullptr;
    if (first) {
        CObject* o = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
        m_pDocument = dynamic_cast<CDocument*>(o);
        if (!m_pDocument) {
            // The class made an object that is not a CDocument, or none at all; deleting null does
            // nothing.
            delete o;
            return nullptr;
        }
        // Must precede the frame's creation, since code run by it may ask the document for its
        // template.
        m_pDocument->SetDocTemplate(this);
        if (m_pFrameFactory) {
            m_pFrame = m_pFrameFactory();
            CCreateContext ctx;
            ctx.m_pCurrentDoc = m_pDocument;
            ctx.m_pNewView = m_pViewFactory;
            if (!m_pFrame || !m_pFrame->LoadFrame("", &ctx, CRect(0, 0, 1000, 700))) {
                delete m_pFrame;
                m_pFrame = nullptr;
                return nullptr;
            }
            if (CWinApp* app = AfxGetApp())
                if (!app->m_pMainWnd)
                    app->m_pMainWnd = m_pFrame;
        }
    }
    BOOL ok;
    if (path && *path) {
        ok = m_pDocument->OnOpenDocument(path);
        if (ok)
            m_pDocument->SetPathName(path);
    } else {
        ok = m_pDocument->OnNewDocument();
    }
    // As the framework does, the views start afresh on every new or opened document (a new
    // document does not keep the last one's zoom); the frame is shown the first time.
    if (m_pFrame) {
        // On the first call the views get their initial update even if the file failed to open,
        // because they have never had one and the frame is about to show.
        if (ok || first)
            for (CView* v : m_pDocument->GetViews())
                v->OnInitialUpdate();
        if (first && makeVisible)
            m_pFrame->ActivateFrame(-1);
        // Needed for a new document too, as CDocument::OnNewDocument does not refresh the caption.
        m_pFrame->OnUpdateFrameTitle();
    }
    return ok ? m_pDocument : nullptr;
}
