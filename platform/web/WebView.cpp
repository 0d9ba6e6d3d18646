/*
 * Hosts a Qt WebEngine view as a child window and decides what its page may load, where it may
 * navigate and which events reach the owner. Create builds the view and a hooked page.
 * SetHttpsOnly swaps that page for one with its own profile, while SetLocalFolders adds a folder
 * list shared by the navigation hook, the request interceptor and the input watch. Navigations
 * pass the page's hook first, then the interceptor sees the requests that follow. WebViewPrepare
 * has to run before the application object exists, and hooks are kept only once Create has
 * succeeded.
 */
#include "web/WebView.h"

#include <QCoreApplication>
#include <QPointer>
#include <QFileInfo>
#include <QUrl>
#include <QWebEnginePage>
#include <QWebEngineProfile>
#include <QWebEngineSettings>
#include <QWebEngineUrlScheme>
#include <QWebEngineCertificateError>
#include <QWebEngineNewWindowRequest>
#include <QWebEngineUrlRequestInfo>
#include <QWebEngineUrlRequestInterceptor>
#include <QWebEngineUrlRequestJob>
#include <QWebEngineUrlSchemeHandler>
#include <QWebEngineView>

#include <QApplication>
#include <QEvent>
#include <QKeyEvent>
#include <QWidget>

#include <atomic>
#include <chrono>
#include <climits>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <unistd.h>

#include "base/filesys.h"
#include "ui/Wnd_p.h"

namespace {

// Pages ask for "app:" commands; the scheme is known to the engine so that a link to it is a
// navigation request like any other (and never reaches the desktop's opener).
class CNoScheme : public QWebEngineUrlSchemeHandler {
public:
    using QWebEngineUrlSchemeHandler::QWebEngineUrlSchemeHandler;
    // Reached only when no navigation hook has stopped the request; failing the job means an
    // "app:" address never yields content.
    void requestStarted(QWebEngineUrlRequestJob* job) override { job->fail(QWebEngineUrlRequestJob::RequestDenied); }
};

// The form in which hooks receive an address: a plain path for a file: URL, the whole URL
// otherwise, in code page 1252.
CString AddressText(const QUrl& url)
{
    QString text = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return CString(Utf8ToCp1252(text.toUtf8().toStdString()).c_str());
}

// Only https requests leave a restricted page (data: inside the page stays allowed).
class CHttpsOnlyInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    using QWebEngineUrlRequestInterceptor::QWebEngineUrlRequestInterceptor;
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QString scheme = info.requestUrl().scheme().toLower();
        if (scheme != "https" && scheme != "data")
            info.block(true);
    }
};

// The folders a confined view's pages may read, and the user's last click or key in it.
class CLocalFolders {
public:
    // Replaces the whole list. Paths are resolved before the lock is taken, so Inside never waits
    // on the file system because of a slow folder here.
    void Set(std::vector<std::string> folders)
    {
        std::vector<std::string> resolved;
        for (const std::string& f : folders) {
            // Trailing slashes go because Inside expects the separator right after the folder's
            // text.
            std::string r = Resolved(Lexical(f));
            while (r.size() > 1 && r.back() == '/')
                r.pop_back();
            // A relative folder comes out of Lexical empty and is dropped; "/" is dropped too, as
            // it would open the whole disk.
            if (!r.empty() && r != "/")
                resolved.push_back(r);
        }
        std::lock_guard<std::mutex> lock(m_mutex);
        m_folders = std::move(resolved);
    }
    bool Inside(const std::string& path) const
    {
        const std::string lexical = Lexical(path);
        if (lexical.empty())
            return false;
        // Links are resolved on both sides, so a link inside a folder that points elsewhere is
        // judged by its target. With the folder "/a/b", "/a/b/c" passes, "/a/bc" fails because the
        // character after the prefix is "c", and "/a/b" itself fails because it is not longer than
        // the folder.
        const std::string r = Resolved(lexical);
        std::lock_guard<std::mutex> lock(m_mutex);
        for (const std::string& f : m_folders)
            if (r.size() > f.size() && r.compare(0, f.size(), f) == 0 && r[f.size()] == '/')
                return true;
        return false;
    }
    // A click or key in the view: the one page navigation it may start, for a short while.
    void NoteInput() { m_input = Now(); }
    // Spends the noted input: the exchange leaves 0, which stands for none, so one input serves
    // one call even if it came too late. An input noted at 10000 ms is good up to 11500 ms and
    // refused at 11501.
    bool TakeInput()
    {
        const long long at = m_input.exchange(0);
        return at != 0 && Now() - at <= 1500;
    }

private:
    // A steady clock, so setting the system time can neither stretch nor cut the time allowed.
    static long long Now()
    {
        return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now().time_since_epoch())
            .count();
    }
    // Absolute, "." and ".." taken out; empty when relative.
    static std::string Lexical(const std::string& text)
    {
        return LexicallyNormalAbsolute(ToPosixPath(text.c_str()));
    }
    // The existing part with its links resolved, the rest appended.
    static std::string Resolved(const std::string& path)
    {
        // Cuts components off the end until realpath succeeds, collecting them in tail. If "/a/b"
        // is a link to "/c" and holds no "new", "/a/b/new/x.htm" becomes "/c/new/x.htm". An empty
        // path, or one of which no part resolves, comes back unchanged.
        std::string head = path, tail;
        while (!head.empty() && head != "/") {
            char buf[PATH_MAX];
            if (realpath(head.c_str(), buf))
                return std::string(buf) + tail;
            const size_t slash = head.rfind('/');
            tail = head.substr(slash) + tail;
            head = slash == 0 ? "/" : head.substr(0, slash);
        }
        return path;
    }

    mutable std::mutex m_mutex;
    std::vector<std::string> m_folders;
    std::atomic<long long> m_input{0};
};

// Expects a lower-case scheme. "app" counts as the page's own here, so callers that must keep it
// out, as AcceptLocal does for frames, test for it themselves.
bool IsPageScheme(const QString& scheme)
{
    return scheme == "data" || scheme == "blob" || scheme == "about" || scheme == "app";
}

// Requests of a confined page: file: only inside the folders (the main frame's own request
// has passed the navigation hook already), the page's own schemes, nothing of the network.
class CLocalInterceptor : public QWebEngineUrlRequestInterceptor {
public:
    // Shares the folder list with the page and the view, so a later Set takes effect without
    // installing a new interceptor.
    CLocalInterceptor(std::shared_ptr<CLocalFolders> folders, QObject* parent)
        : QWebEngineUrlRequestInterceptor(parent), m_folders(std::move(folders)) {}
    void interceptRequest(QWebEngineUrlRequestInfo& info) override
    {
        const QUrl url = info.requestUrl();
        const QString scheme = url.scheme().toLower();
        bool allowed = false;
        if (scheme == "file")
            allowed = info.resourceType() == QWebEngineUrlRequestInfo::ResourceTypeMainFrame ||
                      m_folders->Inside(url.toLocalFile().toUtf8().toStdString());
        else
            allowed = IsPageScheme(scheme);
        if (!allowed)
            info.block(true);
    }

private:
    std::shared_ptr<CLocalFolders> m_folders;
};

// Notes the user's clicks and keys in one view (the engine's widget inside it gets them).
class CInputWatch : public QObject {
public:
    CInputWatch(QWidget* view, std::shared_ptr<CLocalFolders> folders)
        : QObject(view), m_view(view), m_folders(std::move(folders))
    {
        // The filter sits on the application because events go to the engine's inner widget, which
        // a filter on the view itself would not see.
        qApp->installEventFilter(this);
    }
    ~CInputWatch() override
    {
        // The application object may already be gone when the view is destroyed late.
        if (qApp)
            qApp->removeEventFilter(this);
    }
    bool eventFilter(QObject* object, QEvent* event) override
    {
        const QEvent::Type t = event->type();
        // The release counts as well as the press: a click completes on release, which can come
        // long after the press if the button is held.
        bool input = t == QEvent::MouseButtonPress || t == QEvent::MouseButtonRelease;
        if (t == QEvent::KeyPress) {
            const int key = static_cast<QKeyEvent*>(event)->key();
            // Keys that can activate a focused link or button; ordinary typing does not entitle
            // the page to navigate.
            input = key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space;
        }
        // An application filter also sees objects that are not widgets, so the type is checked
        // before the cast. Input in other windows must not count for this view.
        if (input && object->isWidgetType() && m_view) {
            auto* w = static_cast<QWidget*>(object);
            if (w == m_view || m_view->isAncestorOf(w))
                m_folders->NoteInput();
        }
        // Only watches: the event goes on to its receiver.
        return false;
    }

private:
    QPointer<QWidget> m_view;
    std::shared_ptr<CLocalFolders> m_folders;
};

// A page that puts each navigation through its optional rules; a rule that is not set lets the
// navigation pass.
class CHookedPage : public QWebEnginePage {
public:
    CHookedPage(QWebEngineProfile* profile, QObject* parent) : QWebEnginePage(profile, parent) {}
    // Returns true to cancel the navigation, the reverse of what acceptNavigationRequest returns.
    std::function<bool(const CString&)> before;
    // When set, takes followed links in place of the page.
    std::function<void(const CString&)> link;
    bool httpsOnly = false;
    // Null while the page is not confined; an empty list, by contrast, confines it to no folder at
    // all.
    std::shared_ptr<CLocalFolders> folders;

protected:
    // The order matters: confinement comes first, so a link refused there never reaches the link
    // hook, and the before hook is asked last, only about main-frame navigations that the other
    // rules accept.
    bool acceptNavigationRequest(const QUrl& url, NavigationType type, bool isMainFrame) override
    {
        if (folders && !AcceptLocal(url, type, isMainFrame))
            return false;
        // With a link hook the page never follows a link itself, in a frame or not; a submitted
        // form is dropped without a report.
        if (link && (type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted)) {
            if (type == NavigationTypeLinkClicked)
                link(AddressText(url));
            return false;
        }
        // Stricter than the interceptor: data: may supply content inside the page, but neither the
        // page nor a frame may navigate to it.
        if (httpsOnly && url.scheme().toLower() != "https")
            return false;
        if (!isMainFrame || !before)
            return true;
        return !before(AddressText(url));
    }
    // A confined page: its frames only inside the folders; what the page itself starts only
    // on the user's click or key, to "app:", a page inside the folders or http(s).
    bool AcceptLocal(const QUrl& url, NavigationType type, bool isMainFrame)
    {
        const QString scheme = url.scheme().toLower();
        const bool inside = scheme == "file" && folders->Inside(url.toLocalFile().toUtf8().toStdString());
        // Frames need no input and use none up, but may not issue "app:" commands.
        if (!isMainFrame)
            return inside || (IsPageScheme(scheme) && scheme != "app");
        // The types left out, such as typed addresses, reload and back or forward, pass without an
        // input.
        const bool byPage = type == NavigationTypeLinkClicked || type == NavigationTypeFormSubmitted ||
                            type == NavigationTypeOther || type == NavigationTypeRedirect;
        if (!byPage)
            return true;
        // The input is spent before the target is looked at, so a refused target uses it up too,
        // and a second navigation needs a new click or key.
        if (!folders->TakeInput())
            return false;
        // http and https pass here so that the link or before hook can receive the address; if
        // neither takes it, CLocalInterceptor still blocks the request.
        return inside || scheme == "app" || scheme == "http" || scheme == "https";
    }
    // Script dialogs and messages stay silent.
    void javaScriptAlert(const QUrl&, const QString&) override {}
    bool javaScriptConfirm(const QUrl&, const QString&) override { return false; }
    bool javaScriptPrompt(const QUrl&, const QString&, const QString&, QString*) override { return false; }
    void javaScriptConsoleMessage(JavaScriptConsoleMessageLevel, const QString&, int, const QString&) override {}
};

}  // namespace

// Holds what must outlast a page swap. The guarded pointers turn null when the parent window
// destroys the view, which is why methods test them before use.
struct CWebView::Impl {
    // Both go with the parent window, which may go before this object.
    QPointer<QWebEngineView> view;
    QPointer<CHookedPage> page;
    std::shared_ptr<CLocalFolders> folders;
    std::function<void(const CString&, bool)> complete;
    // A second copy of the page's link hook, used for new-window requests.
    std::function<void(const CString&)> link;
};

// Qt wants custom schemes registered and shared OpenGL contexts set before the application object
// is built. Only the first call counts; later ones return whatever their argument.
void WebViewPrepare(bool sandboxOffForRoot)
{
    static bool done = false;
    if (done)
        return;
    done = true;
    QWebEngineUrlScheme app("app");
    app.setSyntax(QWebEngineUrlScheme::Syntax::Path);
    app.setFlags(QWebEngineUrlScheme::LocalScheme | QWebEngineUrlScheme::LocalAccessAllowed);
    QWebEngineUrlScheme::registerScheme(app);
    QCoreApplication::setAttribute(Qt::AA_ShareOpenGLContexts);
    // The engine's process sandbox cannot start for the super-user (build machines run as it).
    if (sandboxOffForRoot && geteuid() == 0)
        setenv("QTWEBENGINE_DISABLE_SANDBOX", "1", 0);
    // The final 0 keeps a value already present in the environment.
    setenv("QTWEBENGINE_CHROMIUM_FLAGS", "--disable-gpu --disable-logging", 0);
}

CWebView::CWebView() = default;

// The handlers made in ConnectPage capture this object and its Impl but live as long as the view,
// so they and the page's hooks are cut before the Impl is deleted.
CWebView::~CWebView()
{
    if (m_Impl && m_Impl->page) {
        m_Impl->page->before = nullptr;
        m_Impl->page->link = nullptr;
        // The page may outlive this object (its view belongs to the parent window).
        QObject::disconnect(m_Impl->page, nullptr, m_Impl->view, nullptr);
    }
    delete m_Impl;
}

BOOL CWebView::Create(DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    auto* view = new QWebEngineView(parent ? WidgetOf(parent) : nullptr);
    QWebEngineProfile* profile = QWebEngineProfile::defaultProfile();
    // The default profile is shared by the views created here, so its "app" handler is installed
    // once and owned by the profile.
    static CNoScheme* handler = nullptr;
    if (!handler) {
        handler = new CNoScheme(profile);
        profile->installUrlSchemeHandler("app", handler);
    }
    auto* page = new CHookedPage(profile, view);
    page->settings()->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, true);
    page->settings()->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    view->setPage(page);
    if (!AttachWidget(this, view, parent, id, style | WS_CHILD))
        return FALSE;
    // A repeated Create keeps the Impl, and with it the completion and link hooks.
    if (!m_Impl)
        m_Impl = new Impl;
    m_Impl->view = view;
    m_Impl->page = page;
    ConnectPage();
    MoveWindow(&rect);
    return TRUE;
}

// Reads the view and page from the Impl, so both must be set first. The handlers look up the hooks
// when a signal arrives, so a hook set later works without connecting again.
void CWebView::ConnectPage()
{
    Impl* impl = m_Impl;
    CHookedPage* page = impl->page;
    QObject::connect(page, &QWebEnginePage::loadFinished, impl->view, [this, impl](bool ok) {
        if (impl->complete)
            impl->complete(GetLocation(), ok);
    });
    // A page's new window is a link followed: never a window of the engine's own.
    QObject::connect(page, &QWebEnginePage::newWindowRequested, impl->view, [impl](QWebEngineNewWindowRequest& r) {
        if (impl->link)
            impl->link(AddressText(r.requestedUrl()));
    });
}

// A page is bound to its profile for life, so the restriction needs a new page; the before and
// link hooks are carried over to it.
void CWebView::SetHttpsOnly()
{
    if (!m_Impl || !m_Impl->view)
        return;
    QWebEngineView* view = m_Impl->view;
    // Off the record: nothing of the page (cookies, cache, storage) is kept on disk.
    auto* profile = new QWebEngineProfile;
    profile->setUrlRequestInterceptor(new CHttpsOnlyInterceptor(profile));
    profile->setHttpCacheType(QWebEngineProfile::MemoryHttpCache);
    profile->setPersistentCookiesPolicy(QWebEngineProfile::NoPersistentCookies);
    auto* page = new CHookedPage(profile, view);
    // The view's children go in order: the page before its profile.
    profile->setParent(view);
    page->httpsOnly = true;
    CHookedPage* old = m_Impl->page;
    page->before = old->before;
    page->link = old->link;
    QWebEngineSettings* s = page->settings();
    s->setAttribute(QWebEngineSettings::JavascriptEnabled, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanOpenWindows, false);
    s->setAttribute(QWebEngineSettings::JavascriptCanAccessClipboard, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessFileUrls, false);
    s->setAttribute(QWebEngineSettings::LocalContentCanAccessRemoteUrls, false);
    s->setAttribute(QWebEngineSettings::LocalStorageEnabled, false);
    s->setAttribute(QWebEngineSettings::PluginsEnabled, false);
    s->setAttribute(QWebEngineSettings::PdfViewerEnabled, false);
    s->setAttribute(QWebEngineSettings::NavigateOnDropEnabled, false);
    s->setAttribute(QWebEngineSettings::ErrorPageEnabled, false);
    s->setAttribute(QWebEngineSettings::AllowRunningInsecureContent, false);
    s->setAttribute(QWebEngineSettings::AllowGeolocationOnInsecureOrigins, false);
    QObject::connect(page, &QWebEnginePage::certificateError, view, [](const QWebEngineCertificateError& e) {
        // The signal hands over a const reference, while rejecting needs a mutable object, hence
        // the copy.
        QWebEngineCertificateError refused = e;
        refused.rejectCertificate();
    });
    // The outgoing page must not call the owner's hook during the swap.
    old->before = nullptr;
    view->setPage(page);
    m_Impl->page = page;
    delete old;
    // The old page's connections do not carry over; this must follow the assignment of
    // m_Impl->page, which ConnectPage reads.
    ConnectPage();
}

// The first call installs the confinement, later ones only replace the list. Until Set fills it
// the list is empty, so no path counts as inside.
void CWebView::SetLocalFolders(std::vector<std::string> folders)
{
    if (!m_Impl || !m_Impl->page)
        return;
    if (!m_Impl->folders) {
        m_Impl->folders = std::make_shared<CLocalFolders>();
        CHookedPage* page = m_Impl->page;
        page->folders = m_Impl->folders;
        page->setUrlRequestInterceptor(new CLocalInterceptor(m_Impl->folders, page));
        // Owned by the view, its parent, and so removed along with it.
        new CInputWatch(m_Impl->view, m_Impl->folders);
    }
    m_Impl->folders->Set(std::move(folders));
}

// Also false when no folders were ever set, so false does not mean that the view is confined.
bool CWebView::IsInsideLocalFolders(const std::string& path) const
{
    return m_Impl && m_Impl->folders && m_Impl->folders->Inside(path);
}

void CWebView::SetLinkHandler(std::function<void(const CString&)> hook)
{
    if (!m_Impl || !m_Impl->page)
        return;
    // Stored twice: the page uses its copy for clicked links, the Impl's serves new windows.
    m_Impl->link = hook;
    m_Impl->page->link = std::move(hook);
}

// The text normally arrives after this returns, but without a page done is called at once with an
// empty string.
void CWebView::GetPageText(std::function<void(const std::string&)> done)
{
    if (!m_Impl || !m_Impl->page) {
        if (done)
            done(std::string());
        return;
    }
    m_Impl->page->toPlainText([done](const QString& text) {
        if (done)
            done(text.toUtf8().toStdString());
    });
}

BOOL CWebView::Navigate(const CString& address)
{
    if (!m_Impl || !m_Impl->view)
        return FALSE;
    const std::string text = Cp1252ToUtf8(address.GetString());
    QUrl url;
    const QString q = QString::fromStdString(text);
    const int colon = q.indexOf(':');
    if (colon > 1 && !q.startsWith("/"))
        url = QUrl(q);
    else
        url = QUrl::fromLocalFile(QString::fromStdString(ToPosixPath(address.GetString())));
    m_Impl->view->setUrl(url);
    // TRUE means the load was handed to the view; its outcome comes through the completion hook.
    return TRUE;
}

void CWebView::GoBack()
{
    if (m_Impl && m_Impl->view)
        m_Impl->view->back();
}

void CWebView::GoForward()
{
    if (m_Impl && m_Impl->view)
        m_Impl->view->forward();
}

void CWebView::Refresh()
{
    if (m_Impl && m_Impl->view)
        m_Impl->view->reload();
}

CString CWebView::GetLocation() const
{
    if (!m_Impl || !m_Impl->view)
        return CString();
    const QUrl url = m_Impl->view->url();
    const QString text = url.isLocalFile() ? url.toLocalFile() : url.toString();
    return CString(Utf8ToCp1252(text.toUtf8().toStdString()).c_str());
}

// The hook lives on the page, so it is dropped if there is none yet. It returns true to cancel a
// main-frame navigation.
void CWebView::SetBeforeNavigate(std::function<bool(const CString&)> hook)
{
    if (m_Impl && m_Impl->page)
        m_Impl->page->before = std::move(hook);
}

// Kept in the Impl, so it survives the page swap in SetHttpsOnly; before Create there is nowhere
// to keep it.
void CWebView::SetDocumentComplete(std::function<void(const CString&, bool)> hook)
{
    if (m_Impl)
        m_Impl->complete = std::move(hook);
}

// The result arrives later. Without a page the script is dropped and done is not called, unlike in
// GetPageText.
void CWebView::RunScriptUtf8(const std::string& script, std::function<void(const std::string&)> done)
{
    if (!m_Impl || !m_Impl->page)
        return;
    m_Impl->page->runJavaScript(QString::fromStdString(script), [done](const QVariant& v) {
        // An undefined or null result arrives as an empty string, the same as a script that
        // returned "".
        if (done)
            done(v.isValid() && !v.isNull() ? v.toString().toUtf8().toStdString() : std::string());
    });
}

// Same as RunScriptUtf8, with script and result converted from and to code page 1252.
void CWebView::RunScript(const CString& script, std::function<void(const CString&)> done)
{
    RunScriptUtf8(Cp1252ToUtf8(script.GetString()), [done](const std::string& r) {
        if (done)
            done(CString(Utf8ToCp1252(r).c_str()));
    });
}
