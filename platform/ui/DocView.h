// Documents and views: CDocument, CView, CFrameWnd, the single-document template, the
// splitter window and the status bar.
//
// Saving never leaves half a file under the document's name: the document is written into
// a temporary file beside the target, flushed to the disk and renamed over the target only
// when the whole write succeeded.
#pragma once

#include "base/CObject.h"
#include "base/CString.h"
#include "ui/DC.h"
#include "ui/Wnd.h"
#include "ui/ToolBar.h"

#include <memory>
#include <vector>

class CArchive;
class CDC;
class CDocument;
class CFrameWnd;
class CMenu;
class CView;
class CSingleDocTemplate;

// The device context of a window's WM_PAINT (only inside the paint handler).
class CPaintDC : public CDC {
public:
    explicit CPaintDC(CWnd* wnd);
    ~CPaintDC() override;
    CPaintDC(const CPaintDC&) = delete;
    CPaintDC& operator=(const CPaintDC&) = delete;

private:
    std::unique_ptr<CDC> m_painter;
};

// Framework command ids.
enum : UINT {
    ID_FILE_NEW = 0xE100,
    ID_FILE_OPEN = 0xE101,
    ID_FILE_CLOSE = 0xE102,
    ID_FILE_SAVE = 0xE103,
    ID_FILE_SAVE_AS = 0xE104,
    ID_FILE_PRINT = 0xE107,
    ID_FILE_PRINT_DIRECT = 0xE108,
    ID_FILE_PRINT_PREVIEW = 0xE109,
    ID_APP_EXIT = 0xE141,
    AFX_IDW_PANE_FIRST = 0xE900,
    AFX_IDW_STATUS_BAR = 0xE801,
};

// What a printing pass knows: the pages and the printer DC's size in pixels.
struct CPrintInfo {
    BOOL m_bPreview = FALSE;
    UINT m_nCurPage = 1;
    UINT m_nNumPreviewPages = 1;
    // The pages printed, 1 to m_nMaxPage (a view may set it in OnBeginPrinting).
    UINT m_nMaxPage = 1;
    // The printed pages' dots per inch (set by PrintPages; the DC's own answer is the screen's).
    int m_nResolution = 0;
    CRect m_rectDraw;
    // Where the pages go: a PDF file when set (tests), else the printer chosen in the print
    // dialog, which the view may adjust in OnPreparePrinting (flags, highest page, hook).
    CString m_strPdfPath;
    class CPrintDialog* m_pPD = nullptr;
};

class CDocument : public CObject {
    DECLARE_DYNAMIC(CDocument)
public:
    CDocument();
    ~CDocument() override;

    const CString& GetTitle() const { return m_strTitle; }
    virtual void SetTitle(LPCTSTR title);
    const CString& GetPathName() const { return m_strPathName; }
    // Sets the path and the title (the path's file name); no recent-file entry is kept.
    virtual void SetPathName(LPCTSTR path, BOOL addToMRU = TRUE);

    virtual BOOL IsModified();
    virtual void SetModifiedFlag(BOOL modified = TRUE);

    // Empties the document, clears the path and the modified flag.
    virtual BOOL OnNewDocument();
    // Reads the file through Serialize; FALSE (with a message) when it cannot be opened.
    virtual BOOL OnOpenDocument(LPCTSTR path);
    // Writes through Serialize into a temporary file renamed over path; FALSE (with a
    // message) when anything failed, and the previous file is then untouched.
    virtual BOOL OnSaveDocument(LPCTSTR path);
    virtual void OnCloseDocument();
    virtual void DeleteContents() {}
    // Asks whether to save a modified document; FALSE when the user cancels.
    virtual BOOL SaveModified();
    // Save under path (none: asks for a name with the template's filter); replace: the
    // document takes the new path.
    virtual BOOL DoSave(LPCTSTR path, BOOL replace = TRUE);
    virtual BOOL DoFileSave();
    // Reports a file that could not be read or written.
    virtual void ReportSaveLoadException(LPCTSTR path, BOOL saving);
    // Commands routed to the document by the frame; TRUE when handled.
    virtual BOOL OnCmdMsg(UINT id);

    void AddView(CView* view);
    void RemoveView(CView* view);
    // Views in the order they were added.
    const std::vector<CView*>& GetViews() const { return m_views; }
    void UpdateAllViews(CView* sender, LPARAM hint = 0, CObject* hintObject = nullptr);
    CSingleDocTemplate* GetDocTemplate() const { return m_pDocTemplate; }
    void SetDocTemplate(CSingleDocTemplate* t) { m_pDocTemplate = t; }
    // The frame that shows the document, none without a view.
    CFrameWnd* GetFrame() const;

protected:
    CString m_strTitle;
    CString m_strPathName;
    BOOL m_bModified = FALSE;
    std::vector<CView*> m_views;
    CSingleDocTemplate* m_pDocTemplate = nullptr;
};

class CView : public CWnd {
public:
    CView();
    ~CView() override;

    CDocument* GetDocument() const { return m_pDocument; }
    void SetDocument(CDocument* doc) { m_pDocument = doc; }

    virtual void OnDraw(CDC* dc) = 0;
    virtual void OnInitialUpdate();
    virtual void OnUpdate(CView* sender, LPARAM hint, CObject* hintObject);
    virtual void OnPrepareDC(CDC* dc, CPrintInfo* info = nullptr);
    virtual BOOL OnPreparePrinting(CPrintInfo* info);
    virtual void OnBeginPrinting(CDC* dc, CPrintInfo* info);
    virtual void OnPrint(CDC* dc, CPrintInfo* info);
    virtual void OnEndPrinting(CDC* dc, CPrintInfo* info);
    // Prints the pages 1 to info->m_nMaxPage (one unless OnBeginPrinting sets more) through the
    // print virtuals: into info->m_strPdfPath when set, else on the printer chosen in the
    // print dialog. FALSE when nothing was printed.
    BOOL PrintPages(CPrintInfo* info);
    // The print preview: the pages the print virtuals draw (info->m_bPreview set; each page as
    // RenderPrintPage draws it, when first shown), in a window over the main frame's client
    // area with "Imprimer", "Page précédente", "Page suivante", "Zoom" and "Fermer". It opens
    // on page 1, or on the page OnBeginPrinting of the first page drawn sets in m_nCurPage, and
    // goes up to the m_nMaxPage that it sets. The main frame hears OnSetPreviewMode(TRUE)
    // before it shows and FALSE once "Fermer" closed it, the view OnEndPrintPreview before
    // that; "Imprimer" closes it and prints. FALSE when there is no frame or
    // OnPreparePrinting refuses.
    BOOL PrintPreview(CPrintInfo* info = nullptr);
    // The preview closed, info->m_nCurPage the page it showed last.
    virtual void OnEndPrintPreview(CPrintInfo* info) { (void)info; }
    // The page info->m_nCurPage drawn by the print virtuals (OnBeginPrinting to OnEndPrinting)
    // into a 32-bit bitmap of the printer page's pixels at 'dpi' (white paper): drawn as
    // PrintPages draws it (its resolution, m_rectDraw and device size), then scaled to 'dpi'.
    BOOL RenderPrintPage(CPrintInfo* info, int dpi, CBitmap& page);

    // Creates the view window as a child of parent.
    virtual BOOL CreateView(CWnd* parent, UINT id);
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    CDocument* m_pDocument = nullptr;
};

// The panes of a splitter: created by its owner with CreateView.
class CSplitterWnd : public CWnd {
public:
    CSplitterWnd();
    ~CSplitterWnd() override;

    // One row of 'cols' panes (1 or 2).
    BOOL CreateStatic(CWnd* parent, int rows, int cols, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_PANE_FIRST);
    // Puts the view into pane (row, col) with the given ideal size.
    BOOL CreateView(int row, int col, CView* view, SIZE size);
    CWnd* GetPane(int row, int col) const;
    void SetColumnInfo(int col, int ideal, int minimum);
    void GetColumnInfo(int col, int& ideal, int& minimum) const;
    void RecalcLayout();
    int GetSplitterBarWidth() const { return m_barWidth; }
    // Where the bar lies (client coordinates).
    CRect GetBarRect() const;

    void RegisterHandlers(CHandlerTable& table) override;

protected:
    // The standard handling of the bar: tracking on press, resize cursor over the bar.
    virtual void OnLButtonDown(UINT flags, CPoint point);
    virtual void OnMouseMove(UINT flags, CPoint point);
    virtual void OnLButtonUp(UINT flags, CPoint point);
    // The cursor over the point: TRUE when the splitter set one.
    virtual BOOL OnSetCursor(CPoint point);
    // Sets the window's cursor: 0 the default arrow, 1 the horizontal resize cursor.
    void SetWndCursor(int shape);

    int m_cols = 1;
    CWnd* m_panes[2] = {nullptr, nullptr};
    int m_ideal[2] = {100, 100};
    int m_min[2] = {10, 10};
    int m_barWidth = 6;
    bool m_tracking = false;
};

class CStatusBar : public CWnd {
public:
    CStatusBar();
    ~CStatusBar() override;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, UINT id = AFX_IDW_STATUS_BAR);
    // Panes by id (0 for the message pane, which stretches); widths in pixels.
    BOOL SetIndicators(const UINT* ids, int count);
    void SetPaneInfo(int index, UINT id, UINT style, int width);
    void GetPaneInfo(int index, UINT& id, UINT& style, int& width) const;
    // The tooltip of a pane, shown while the pointer rests on it (empty: none).
    void SetTipText(int index, LPCTSTR text);
    CString GetTipText(int index) const;
    BOOL SetPaneText(int index, LPCTSTR text, BOOL update = TRUE);
    CString GetPaneText(int index) const;
    int CommandToIndex(UINT id) const;
    int GetPaneCount() const { return static_cast<int>(m_panes.size()); }
    int GetHeightHint() const;
    // The pane's rectangle in the bar's client area (panes 1 on from the right edge, pane 0
    // over the rest).
    void GetItemRect(int index, LPRECT rect) const;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    struct Pane {
        UINT id;
        int width;
        CString text;
        UINT style = 0;
        CString tip;
    };
    std::vector<Pane> m_panes;
};

// Windows are not run-time classes here: the template makes frames and views with factories.
typedef CView* (*ViewFactory)();
typedef CFrameWnd* (*FrameFactory)();

struct CCreateContext {
    CDocument* m_pCurrentDoc = nullptr;
    ViewFactory m_pNewView = nullptr;
};

class CFrameWnd : public CWnd {
public:
    CFrameWnd();
    ~CFrameWnd() override;

    // The top-level window with its client area; OnCreateClient makes the views.
    virtual BOOL LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect);
    virtual BOOL OnCreateClient(CCreateContext* context);
    // The menu bar (the frame keeps the menu, not owned).
    BOOL SetMenu(CMenu* menu);
    CMenu* GetMenu() const { return m_pMenu; }
    // The status-bar prompt of a command: its string up to the first line end.
    virtual void GetMessageString(UINT id, CString& text) const;
    // Pane 0 of the status bar.
    virtual void SetMessageText(LPCTSTR text);
    // Ctrl + key (an ASCII letter) sends WM_COMMAND id to the frame.
    void AddAccelerator(char ctrlKey, UINT id);
    // A letter, VK_LEFT, VK_RIGHT, VK_BACK or F1 to F12, with FALT, FCONTROL and FSHIFT among the
    // modifiers, sends WM_COMMAND id to the frame.
    void AddAccelerator(BYTE modifiers, WORD key, UINT id);
    // The window that fills the client area between the menu and the status bar.
    void SetClientWindow(CWnd* wnd) { m_pClient = wnd; RecalcLayout(); }
    void SetStatusBar(CStatusBar* bar) { m_pStatusBar = bar; RecalcLayout(); }
    CStatusBar* GetStatusBar() const { return m_pStatusBar; }
    virtual void RecalcLayout();
    // The print preview starts (TRUE) or has ended (FALSE).
    virtual void OnSetPreviewMode(BOOL preview) { (void)preview; }
    // The open print preview's window, or none.
    CWnd* GetPreviewWindow() const { return m_pPreview; }
    CWnd* m_pPreview = nullptr;

    // Docking bars. The sides (CBRS_ALIGN_*) bars may dock at.
    void EnableDocking(DWORD sides);
    // Docks the bar at the side (AFX_IDW_DOCKBAR_*; 0: the first the bar allows of top, bottom,
    // left, right): in the row (column) that the screen rectangle's top (left) edge lies in,
    // from its left (top) edge on; in a new inner row without rectangle or outside every row.
    void DockControlBar(CControlBar* bar, UINT side = 0, LPCRECT rect = nullptr);
    // Floats the bar in a small frame of its own whose corner is at the screen point;
    // CBRS_ALIGN_TOP or CBRS_ALIGN_BOTTOM lay it out as a row, otherwise as a column.
    void FloatControlBar(CControlBar* bar, CPoint point, DWORD style = CBRS_ALIGN_TOP);
    // Shows or hides the bar (its floating frame for a floating bar) and lays the frame out.
    void ShowControlBar(CControlBar* bar, BOOL show, BOOL delay);
    // The dock side (AFX_IDW_DOCKBAR_*) of the frame a bar let go at the screen point would
    // dock at, among the sides in 'allowed' (CBRS_ALIGN_*): the point lies on the side's rows
    // or within a few pixels inside them; 0 where it would float.
    UINT DockSideAt(CPoint screen, DWORD allowed) const;
    // A bar dragged by the user and let go at the screen point, 'grab' being where it was
    // held in it: docked at the side under the point (in the row there), else floated there.
    void DropControlBar(CControlBar* bar, CPoint screen, CPoint grab, BOOL forceFloat = FALSE);
    // The side (AFX_IDW_DOCKBAR_*) the bar is docked at; 0 when it floats or is not docked.
    UINT GetDockSide(const CControlBar* bar) const;
    // Takes the bar out of the layout (its floating frame goes); the bar's window stays.
    void RemoveControlBar(CControlBar* bar);
    // The bar of the control id among the frame's children, none if there is none.
    CControlBar* GetControlBar(UINT id) const;
    // The docking layout of the frame's bars, and its profile form (DockState.h). Setting it
    // places each bar the frame has and shows or hides it; entries of other bars are skipped.
    void GetDockState(class CDockState& state) const;
    void SetDockState(const class CDockState& state);
    void SaveBarState(LPCTSTR profileName) const;
    void LoadBarState(LPCTSTR profileName);

    CView* GetActiveView() const { return m_pViewActive; }
    void SetActiveView(CView* view) { m_pViewActive = view; }
    virtual CDocument* GetActiveDocument();
    void SetDocument(CDocument* doc) { m_pDocument = doc; }
    // Caption "<document title> - <application title>".
    virtual void OnUpdateFrameTitle();
    void SetAppTitle(LPCTSTR title) { m_strAppTitle = title; OnUpdateFrameTitle(); }
    const CString& GetAppTitle() const { return m_strAppTitle; }

    // Commands: the frame's table, then the active view, then the document, then the
    // framework's File commands.
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Closing: asks the document to save when modified, closes it and ends the program.
    virtual void OnClose();
    // Shown for its document: -1 shows a hidden frame normal and restores a minimised one.
    virtual void ActivateFrame(int showCommand = -1);

protected:
    CMenu* m_pMenu = nullptr;
    CWnd* m_pClient = nullptr;
    CStatusBar* m_pStatusBar = nullptr;
    CView* m_pViewActive = nullptr;
    CDocument* m_pDocument = nullptr;
    CString m_strAppTitle;
    struct Bar;
    std::unique_ptr<Bar> m_bar;
    std::unique_ptr<struct CFrameDock> m_dock;
};

// The single-document template: one document (from its run-time class), one frame and its
// views. The template owns the document and the frame.
class CSingleDocTemplate {
public:
    CSingleDocTemplate(UINT resourceId, CRuntimeClass* docClass, FrameFactory frame, ViewFactory view);
    ~CSingleDocTemplate();
    CSingleDocTemplate(const CSingleDocTemplate&) = delete;
    CSingleDocTemplate& operator=(const CSingleDocTemplate&) = delete;

    UINT GetResourceId() const { return m_nIDResource; }
    // Filter of the file dialogs and the default extension (without dot).
    void SetFilter(LPCTSTR filter, LPCTSTR defExt) { m_strFilter = filter; m_strDefExt = defExt; }
    const CString& GetFilter() const { return m_strFilter; }
    const CString& GetDefExt() const { return m_strDefExt; }

    // First call: makes the document, the frame (with its views) and shows the frame. Then
    // a new document (path none) or the file read into the document. None on failure.
    CDocument* OpenDocumentFile(LPCTSTR path, BOOL makeVisible = TRUE);
    CDocument* GetDocument() const { return m_pDocument; }
    CFrameWnd* GetFrame() const { return m_pFrame; }
    // Deletes the frame window (the document stays until the template goes).
    void CloseFrame();

private:
    UINT m_nIDResource;
    CRuntimeClass* m_pDocClass;
    FrameFactory m_pFrameFactory;
    ViewFactory m_pViewFactory;
    CDocument* m_pDocument = nullptr;
    CFrameWnd* m_pFrame = nullptr;
    CString m_strFilter;
    CString m_strDefExt;
};
