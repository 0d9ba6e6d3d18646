// The multiple-document frame over the toolkit's MDI area.
#include "ui/MDI.h"

#include "base/CFile.h"
#include "ui/CommonDialogs.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"

#include <QCoreApplication>
#include <QEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>

#include <algorithm>

namespace {

// ActivateFrame takes this value as well as SW_MINIMIZE, and GetShowCmd returns it for a minimised
// child, so a stored GetShowCmd result can be handed back to ActivateFrame.
constexpr int kShowMinimized = 2;

// Null when the window's widget is missing or is not a QMdiArea, as before LoadFrame has attached
// one; callers test for that.
QMdiArea* AreaOf(CWnd* client)
{
    return qobject_cast<QMdiArea*>(WidgetOf(client));
}

// Runs after the message being handled, when no window object is in use any more.
template <class F>
void Later(F f)
{
    // The queued connection matters: even when called on the application's own thread, f waits for
    // the event loop instead of running inside this call.
    QMetaObject::invokeMethod(QCoreApplication::instance(), f, Qt::QueuedConnection);
}

} // namespace

// The close box of a child window asks the child's object (WM_CLOSE), which may refuse.
class MdiSubCloseFilter : public QObject {
public:
    // The sub-window is the parent, so Qt deletes the filter together with it.
    MdiSubCloseFilter(QObject* parent, HWND child) : QObject(parent), m_child(child) {}
    // CloseChild sets this before taking the window down, so that close events then pass through
    // to Qt.
    bool closing = false;

protected:
    bool eventFilter(QObject* o, QEvent* e) override
    {
        if (e->type() == QEvent::Close && !closing) {
            // Ignoring the event and returning true keeps the sub-window open for now. The message
            // is posted, not sent, so the child's answer comes after Qt has finished with this
            // close event.
            e->ignore();
            ::PostMessage(m_child, WM_CLOSE, 0, 0);
            return true;
        }
        return QObject::eventFilter(o, e);
    }

private:
    HWND m_child;
};

// Keeps the Qt types out of the header. The QPointer becomes null by itself if Qt deletes the
// sub-window first; the filter is a plain pointer because the sub-window owns it.
struct CMDIChildWnd::Sub {
    QPointer<QMdiSubWindow> window;
    MdiSubCloseFilter* filter = nullptr;
    QMetaObject::Connection stateChange;
};

// ---------------------------------------------------------------------------------------------
// CMDIFrameWnd

CMDIFrameWnd::CMDIFrameWnd() = default;
CMDIFrameWnd::~CMDIFrameWnd() = default;

// The base frame comes first because its widget is the parent of the area. The area is then
// attached to m_wndMDIClient, through which AreaOf finds it again.
BOOL CMDIFrameWnd::LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect)
{
    if (!CFrameWnd::LoadFrame(title, nullptr, rect))
        return FALSE;
    (void)context;
    auto* area = new QMdiArea(WidgetOf(this));
    // Makes MDINext step through the children by recent use instead of creation order.
    area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    if (!AttachWidget(&m_wndMDIClient, area, this, AFX_IDW_PANE_FIRST, WS_CHILD | WS_VISIBLE))
        return FALSE;
    // The signal's argument is ignored: it is null when the program loses the focus, whereas
    // ActiveChanged asks the area for its current sub-window. With the area as context, the
    // connection ends when the area is destroyed.
    QObject::connect(area, &QMdiArea::subWindowActivated, area, [this](QMdiSubWindow*) { ActiveChanged(); });
    SetClientWindow(&m_wndMDIClient);
    // SetDefaultMenu may have been called before there was a window; it then just stored the menu,
    // which is put up here.
    if (m_pDefaultMenu)
        SetMenu(m_pDefaultMenu);
    return TRUE;
}

// With a child active, the visible menu is left alone and the new default is picked up by the next
// ActiveChanged that needs it.
void CMDIFrameWnd::SetDefaultMenu(CMenu* menu)
{
    m_pDefaultMenu = menu;
    if (m_hWnd && !m_pActive)
        SetMenu(menu);
}

void CMDIFrameWnd::AddDocTemplate(CMultiDocTemplate* docTemplate)
{
    if (!docTemplate)
        return;
    m_templates.push_back(docTemplate);
    if (!docTemplate->GetMainFrame())
        docTemplate->SetMainFrame(this);
}

CMDIChildWnd* CMDIFrameWnd::MDIGetActive() const
{
    return m_pActive;
}

void CMDIFrameWnd::MDIActivate(CMDIChildWnd* child)
{
    QMdiArea* area = AreaOf(&m_wndMDIClient);
    if (!area || !child || !child->m_sub->window)
        return;
    area->setActiveSubWindow(child->m_sub->window);
    // Qt sends no signal when the window is already the active one, so the menu, view and title
    // are brought up to date explicitly.
    ActiveChanged();
}

void CMDIFrameWnd::MDINext()
{
    if (QMdiArea* area = AreaOf(&m_wndMDIClient)) {
        area->activateNextSubWindow();
        ActiveChanged();
    }
}

void CMDIFrameWnd::MDICascade()
{
    if (QMdiArea* area = AreaOf(&m_wndMDIClient))
        area->cascadeSubWindows();
}

// Minimised and hidden children keep their places. They are left out before counting, so the
// others share the whole area.
void CMDIFrameWnd::MDITile(UINT how)
{
    QMdiArea* area = AreaOf(&m_wndMDIClient);
    if (!area)
        return;
    std::vector<QMdiSubWindow*> shown;
    for (CMDIChildWnd* c : m_children)
        if (c->m_sub->window && !c->m_sub->window->isMinimized() && c->m_sub->window->isVisible())
            shown.push_back(c->m_sub->window);
    if (shown.empty())
        return;
    const QRect r = area->viewport()->rect();
    const int n = static_cast<int>(shown.size());
    for (int i = 0; i < n; ++i) {
        QMdiSubWindow* w = shown[static_cast<size_t>(i)];
        // A maximised window has to return to normal before it can take a tile's geometry.
        if (w->isMaximized())
            w->showNormal();
        if (how == 1) {   // MDITILE_HORIZONTAL: one above the other
            // Both edges are computed from the full height, so rounding leaves no gap: height 100
            // with 3 windows gives edges 0, 33, 66 and 100, the last tile being one pixel taller.
            const int top = r.height() * i / n, bottom = r.height() * (i + 1) / n;
            w->setGeometry(0, top, r.width(), bottom - top);
        } else {          // side by side
            const int left = r.width() * i / n, right = r.width() * (i + 1) / n;
            w->setGeometry(left, 0, right - left, r.height());
        }
    }
}

// Places the icons left to right in creation order without wrapping: three that are 200 wide start
// at x = 0, 200 and 400.
void CMDIFrameWnd::MDIIconArrange()
{
    QMdiArea* area = AreaOf(&m_wndMDIClient);
    if (!area)
        return;
    const QRect r = area->viewport()->rect();
    int x = 0;
    for (CMDIChildWnd* c : m_children) {
        QMdiSubWindow* w = c->m_sub->window;
        if (!w || !w->isMinimized())
            continue;
        w->move(x, r.height() - w->height());
        x += w->width();
    }
}

CDocument* CMDIFrameWnd::GetActiveDocument()
{
    return m_pActive ? m_pActive->GetActiveDocument() : nullptr;
}

// An application title "Editor" and a document "Report" give "Editor - Report"; without a
// document, or with an untitled one, the application title stands alone.
void CMDIFrameWnd::OnUpdateFrameTitle()
{
    CString caption = m_strAppTitle;
    if (CDocument* doc = GetActiveDocument())
        if (!doc->GetTitle().IsEmpty())
            caption = m_strAppTitle + " - " + doc->GetTitle();
    if (m_hWnd)
        SetWindowText(caption);
}

void CMDIFrameWnd::ChildCreated(CMDIChildWnd* child)
{
    m_children.push_back(child);
}

// The child leaves the list before ActiveChanged runs, so it cannot be chosen again as the active
// one.
void CMDIFrameWnd::ChildGone(CMDIChildWnd* child)
{
    m_children.erase(std::remove(m_children.begin(), m_children.end(), child), m_children.end());
    if (m_pActive == child)
        m_pActive = nullptr;
    ActiveChanged();
}

// Chooses the active child in three steps: the area's current sub-window, else the previous active
// child if still listed, else the newest child. The result is therefore null just when there are
// no children. Menu, active view and caption are then derived from it, so this must run after
// every change to the list or the activation.
void CMDIFrameWnd::ActiveChanged()
{
    QMdiArea* area = AreaOf(&m_wndMDIClient);
    // The current window stays active while the frame itself is not the active window.
    QMdiSubWindow* cur = area ? area->currentSubWindow() : nullptr;
    CMDIChildWnd* active = nullptr;
    for (CMDIChildWnd* c : m_children)
        if (c->m_sub->window && c->m_sub->window == cur)
            active = c;
    if (!active && !m_children.empty() && m_pActive &&
        std::find(m_children.begin(), m_children.end(), m_pActive) != m_children.end())
        active = m_pActive;
    if (!active && !m_children.empty())
        active = m_children.back();
    m_pActive = active;
    CMenu* want = m_pDefaultMenu;
    if (active && active->GetTemplate() && active->GetTemplate()->GetMenu())
        want = active->GetTemplate()->GetMenu();
    // Compared with the menu in place, so that switching between children with the same menu does
    // not set it again.
    if (m_hWnd && want != m_pMenu)
        SetMenu(want);
    m_pViewActive = active ? active->GetActiveView() : nullptr;
    OnUpdateFrameTitle();
}

// The first handler to return TRUE ends the search. File New and File Open count as handled even
// without a template.
BOOL CMDIFrameWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (m_pActive && m_pActive->m_hWnd && m_pActive->OnCommand(wParam, lParam))
        return TRUE;
    CMultiDocTemplate* t = m_templates.empty() ? nullptr : m_templates.front();
    switch (LOWORD(wParam)) {
    case ID_WINDOW_CASCADE:
        MDICascade();
        return TRUE;
    case ID_WINDOW_TILE_HORZ:
        MDITile(1);
        return TRUE;
    case ID_WINDOW_TILE_VERT:
        MDITile(0);
        return TRUE;
    case ID_WINDOW_ARRANGE:
        MDIIconArrange();
        return TRUE;
    case ID_NEXT_PANE:
        MDINext();
        return TRUE;
    case ID_FILE_NEW:
        if (t)
            t->OpenDocumentFile(nullptr);
        return TRUE;
    case ID_FILE_OPEN: {
        if (!t)
            return TRUE;
        // A label and its pattern are separated by '|', and '||' ends the list.
        const CString filter = t->GetFilter().IsEmpty() ? CString("Tous les fichiers (*.*)|*.*||") : t->GetFilter();
        CFileDialog dlg(TRUE, t->GetDefExt().IsEmpty() ? nullptr : t->GetDefExt().GetString(), nullptr,
                        OFN_HIDEREADONLY | OFN_FILEMUSTEXIST, filter, this);
        if (dlg.DoModal() == IDOK) {
            if (CWinApp* app = AfxGetApp())
                app->OpenDocumentFile(dlg.GetPathName());
            else
                t->OpenDocumentFile(dlg.GetPathName());
        }
        return TRUE;
    }
    case ID_APP_EXIT:
        // Takes the same path as the close box, so a child can still refuse.
        OnClose();
        return TRUE;
    default:
        return FALSE;
    }
}

// Works on a copy because each CloseChild removes its child from m_children through ChildGone. The
// lookup skips children that disappeared while an earlier one was closing. Children closed before
// a refusal stay closed.
BOOL CMDIFrameWnd::CloseAllChildren()
{
    for (CMDIChildWnd* c : std::vector<CMDIChildWnd*>(m_children))
        if (std::find(m_children.begin(), m_children.end(), c) != m_children.end() && !c->CloseChild())
            return FALSE;
    return TRUE;
}

void CMDIFrameWnd::OnClose()
{
    if (!CloseAllChildren())
        return;
    DestroyWindow();
    PostQuitMessage(0);
}

// ---------------------------------------------------------------------------------------------
// CMDIChildWnd

CMDIChildWnd::CMDIChildWnd() : m_sub(new Sub) {}

// Leaves the frame's list first, so the frame no longer refers to this child while its window
// goes. After CloseChild, m_pMDIFrame and the sub-window pointer are already null and those steps
// do nothing. The state connection is cut before the sub-window is deleted because its handler
// uses this object.
CMDIChildWnd::~CMDIChildWnd()
{
    if (m_pMDIFrame)
        m_pMDIFrame->ChildGone(this);
    if (m_hWnd)
        DestroyWindow();
    QObject::disconnect(m_sub->stateChange);
    delete m_sub->window.data();
}

BOOL CMDIChildWnd::CreateChild(CMDIFrameWnd* mainFrame, CCreateContext* context)
{
    QMdiArea* area = mainFrame ? AreaOf(mainFrame->GetMDIClient()) : nullptr;
    if (!area)
        return FALSE;
    m_strAppTitle = mainFrame->GetAppTitle();
    if (!Create(nullptr, "", WS_CHILD, CRect(0, 0, 600, 400), mainFrame->GetMDIClient(), 0))
        return FALSE;
    // Set before OnCreateClient, so the document is already known when the view is made.
    if (context)
        m_pDocument = context->m_pCurrentDoc;
    // Qt wraps the child's widget in a new sub-window, so the widget must exist by now. The area
    // owns the sub-window.
    QMdiSubWindow* sub = area->addSubWindow(WidgetOf(this));
    m_sub->window = sub;
    m_sub->filter = new MdiSubCloseFilter(sub, m_hWnd);
    sub->installEventFilter(m_sub->filter);
    sub->resize(600, 400);
    // Minimised is tested first and wins if both flags are set.
    m_sub->stateChange = QObject::connect(sub, &QMdiSubWindow::windowStateChanged, sub, [this](Qt::WindowStates, Qt::WindowStates now) {
        OnChildSize((now & Qt::WindowMinimized) ? SIZE_MINIMIZED : (now & Qt::WindowMaximized) ? SIZE_MAXIMIZED : SIZE_RESTORED);
    });
    m_pMDIFrame = mainFrame;
    mainFrame->ChildCreated(this);
    // A failure here leaves the child registered and its window alive; OpenDocumentFile then
    // undoes both through CloseDocument.
    if (!OnCreateClient(context))
        return FALSE;
    RecalcLayout();
    return TRUE;
}

// Does nothing by default; derived frames override it to follow the window state.
void CMDIChildWnd::OnChildSize(UINT) {}

void CMDIChildWnd::ActivateFrame(int show)
{
    QMdiSubWindow* sub = m_sub->window;
    if (!sub)
        return;
    // CreateChild makes the inner window without WS_VISIBLE, so it is shown here in addition to
    // the sub-window around it.
    if (QWidget* w = WidgetOf(this))
        w->show();
    switch (show) {
    case SW_SHOWMAXIMIZED:
        sub->showMaximized();
        break;
    case SW_MINIMIZE:
    case kShowMinimized:
        sub->showMinimized();
        break;
    // A visible maximised child stays maximised; a hidden or minimised one returns to normal.
    case -1:
        if (!sub->isVisible())
            sub->showNormal();
        else if (sub->isMinimized())
            sub->showNormal();
        break;
    default:
        sub->showNormal();
        break;
    }
    MDIActivate();
}

void CMDIChildWnd::MDIActivate()
{
    if (m_pMDIFrame)
        m_pMDIFrame->MDIActivate(this);
}

int CMDIChildWnd::GetShowCmd() const
{
    QMdiSubWindow* sub = m_sub->window;
    if (!sub)
        return SW_SHOWNORMAL;
    if (sub->isMinimized())
        return kShowMinimized;
    if (sub->isMaximized())
        return SW_SHOWMAXIMIZED;
    return SW_SHOWNORMAL;
}

// The title goes to the child's own window and to the sub-window around it, which draws the
// caption. The main frame's caption follows if this child is the active one.
void CMDIChildWnd::OnUpdateFrameTitle()
{
    CDocument* doc = GetActiveDocument();
    const CString title = doc ? doc->GetTitle() : CString();
    if (m_hWnd)
        SetWindowText(title);
    if (m_sub->window)
        m_sub->window->setWindowTitle(ToQString(title));
    if (m_pMDIFrame && m_pMDIFrame->MDIGetActive() == this)
        m_pMDIFrame->OnUpdateFrameTitle();
}

// FALSE lets the main frame try its own commands next. Save and Save As report FALSE without a
// document, but TRUE when saving fails or is cancelled.
BOOL CMDIChildWnd::OnCommand(WPARAM wParam, LPARAM lParam)
{
    if (CWnd::OnCommand(wParam, lParam))
        return TRUE;
    if (m_pViewActive && m_pViewActive->m_hWnd && m_pViewActive->OnCommand(wParam, lParam))
        return TRUE;
    CDocument* doc = GetActiveDocument();
    const UINT id = LOWORD(wParam);
    if (doc && doc->OnCmdMsg(id))
        return TRUE;
    switch (id) {
    case ID_FILE_SAVE:
        if (doc && doc->DoFileSave())
            OnUpdateFrameTitle();
        return doc != nullptr;
    case ID_FILE_SAVE_AS:
        if (doc && doc->DoSave(nullptr))
            OnUpdateFrameTitle();
        return doc != nullptr;
    case ID_FILE_CLOSE:
        // The command counts as handled even if the user cancels the close.
        CloseChild();
        return TRUE;
    default:
        return FALSE;
    }
}

void CMDIChildWnd::OnClose()
{
    CloseChild();
}

// The save question belongs to the document's last frame: with two frames open the first closes
// silently, and the second asks. A refusal returns before anything has been changed.
BOOL CMDIChildWnd::CloseChild()
{
    CDocument* doc = GetActiveDocument();
    if (m_pTemplate && doc && m_pTemplate->GetFrames(doc).size() <= 1 && !doc->SaveModified())
        return FALSE;
    // Kept in a local because the member is cleared below, while the view itself is deleted at the
    // end.
    CView* view = m_pViewActive;
    if (doc && view)
        doc->RemoveView(view);
    m_pViewActive = nullptr;
    m_pClient = nullptr;
    if (m_pMDIFrame) {
        CMDIFrameWnd* main = m_pMDIFrame;
        // Cleared before the call so that the destructor does not report this child a second time.
        m_pMDIFrame = nullptr;
        main->ChildGone(this);
    }
    if (m_sub->filter)
        m_sub->filter->closing = true;
    QObject::disconnect(m_sub->stateChange);
    // DestroyWindow may take the sub-window with it; the guarded local copy is then null and
    // nothing is deleted twice.
    QPointer<QMdiSubWindow> sub = m_sub->window;
    m_sub->window = nullptr;
    if (m_hWnd)
        DestroyWindow();
    if (sub)
        sub->deleteLater();
    // FrameClosed drops this frame's entry and, if it was the document's last, closes the document
    // and queues its deletion.
    CMultiDocTemplate* t = m_pTemplate;
    m_pTemplate = nullptr;
    if (t)
        t->FrameClosed(this);
    // The objects go once the message under way is done with them.
    Later([this, view] {
        // Queued calls run in order, so a document released by FrameClosed is deleted before the
        // view and the frame.
        delete view;
        delete this;
    });
    return TRUE;
}

// ---------------------------------------------------------------------------------------------
// CMultiDocTemplate

CMultiDocTemplate::CMultiDocTemplate(UINT resourceId, CRuntimeClass* docClass, FrameFactory frame, ViewFactory view)
    : m_nIDResource(resourceId), m_pDocClass(docClass), m_pFrameFactory(frame), m_pViewFactory(view)
{
}

// Deletes everything at once, with no save question. Frames closed earlier have already left
// m_frames through FrameClosed and are not deleted twice. The documents go last because the loop
// still uses them to detach the views.
CMultiDocTemplate::~CMultiDocTemplate()
{
    for (Entry& e : std::vector<Entry>(m_frames)) {
        e.frame->m_pTemplate = nullptr;
        CView* v = e.frame->GetActiveView();
        if (v && e.doc)
            e.doc->RemoveView(v);
        delete e.frame;
        delete v;
    }
    m_frames.clear();
    for (CDocument* d : m_docs)
        delete d;
}

// Null when no frame was set and the program's main window is of another type.
CMDIFrameWnd* CMultiDocTemplate::GetMainFrame() const
{
    if (m_pMainFrame)
        return m_pMainFrame;
    return dynamic_cast<CMDIFrameWnd*>(AfxGetMainWnd());
}

// Returns a new list, so callers such as CloseDocument can close frames while going through it.
std::vector<CMDIChildWnd*> CMultiDocTemplate::GetFrames(const CDocument* doc) const
{
    std::vector<CMDIChildWnd*> out;
    for (const Entry& e : m_frames)
        if (e.doc == doc)
            out.push_back(e.frame);
    return out;
}

CDocument* CMultiDocTemplate::OpenDocumentFile(LPCTSTR path, BOOL makeVisible)
{
    CMDIFrameWnd* main = GetMainFrame();
    if (!main || !m_pFrameFactory)
        return nullptr;
    CObject* o = m_pDocClass ? m_pDocClass->CreateObject() : nullptr;
    auto* doc = dynamic_cast<CDocument*>(o);
    if (!doc) {
        // The object exists but may be no CDocument, so it is deleted through the original
        // pointer; deleting null does nothing.
        delete o;
        return nullptr;
    }
    CFrameWnd* f = m_pFrameFactory();
    auto* frame = dynamic_cast<CMDIChildWnd*>(f);
    if (!frame) {
        delete f;
        delete doc;
        return nullptr;
    }
    // Document and frame are registered before the window is made, so that CloseDocument finds
    // both if a later step fails.
    m_docs.push_back(doc);
    frame->SetTemplate(this);
    m_frames.push_back({doc, frame});
    CCreateContext ctx;
    ctx.m_pCurrentDoc = doc;
    ctx.m_pNewView = m_pViewFactory;
    BOOL ok = frame->CreateChild(main, &ctx);
    if (ok) {
        if (path && *path) {
            ok = doc->OnOpenDocument(path);
            if (ok)
                doc->SetPathName(path);
        } else {
            ok = doc->OnNewDocument();
            if (ok) {
                CString title;
                // The counter advances once a new document has succeeded and is not turned back on
                // closing: with the default name the titles run Document1, Document2, even if the
                // first is gone.
                title.Format("%s%u", m_strDocName.GetString(), ++m_nUntitled);
                doc->SetTitle(title);
            }
        }
    }
    if (!ok) {
        CloseDocument(doc);
        return nullptr;
    }
    // Runs after the document has been loaded or initialised, so the views start from its final
    // content.
    for (CView* v : doc->GetViews())
        v->OnInitialUpdate();
    if (makeVisible)
        frame->ActivateFrame(-1);
    frame->OnUpdateFrameTitle();
    if (CView* v = frame->GetActiveView())
        v->SetFocus();
    return doc;
}

// The entry is erased first, so GetFrames counts the frames that remain. An unknown frame leaves
// doc null and changes nothing.
void CMultiDocTemplate::FrameClosed(CMDIChildWnd* frame)
{
    CDocument* doc = nullptr;
    for (auto it = m_frames.begin(); it != m_frames.end(); ++it)
        if (it->frame == frame) {
            doc = it->doc;
            m_frames.erase(it);
            break;
        }
    if (!doc || !GetFrames(doc).empty())
        return;
    doc->OnCloseDocument();
    m_docs.erase(std::remove(m_docs.begin(), m_docs.end(), doc), m_docs.end());
    // Deferred because callers further up, such as a command handler, may still be using the
    // document.
    Later([doc] { delete doc; });
}

void CMultiDocTemplate::CloseDocument(CDocument* doc)
{
    for (CMDIChildWnd* f : GetFrames(doc)) {
        if (f->m_hWnd || f->m_sub->window) {
            // No question: the document goes whatever its state.
            doc->SetModifiedFlag(FALSE);
            // Even after the last frame the document stays valid for this loop, since FrameClosed
            // merely queues its deletion.
            f->CloseChild();
        } else {
            // This frame never got a window, as when CreateChild failed early, so there is nothing
            // to close: it is just unregistered and deleted later.
            f->m_pTemplate = nullptr;
            FrameClosed(f);
            Later([f] { delete f; });
        }
    }
}
