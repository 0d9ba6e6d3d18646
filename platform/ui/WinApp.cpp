/*
 * Runs an MFC-style application on Qt: sets up the QApplication, pumps events until a quit is
 * requested, and shows message boxes and sounds beeps for the base layer. AfxWinMain goes through
 * AfxInitUi, InitInstance and Run, which ends in ExitInstance. A CWinApp object must exist before
 * that, because its constructor registers it in g_app, where the free functions find it. In test
 * mode message boxes are still shown but answer themselves, and beeps are only counted. The
 * recent-file list is kept in the application object, read from the profile on request and written
 * back when a path is added or dropped.
 */
#include "ui/WinApp.h"

#include <QGuiApplication>
#include <QScreen>

#include "ui/FontTable.h"
#include "ui/Menu.h"
#include "ui/Wnd_p.h"
#include "base/msgbox.h"
#include "base/profile.h"

#include <QAbstractButton>
#include <QApplication>
#include <QClipboard>
#include <QEventLoop>
#include <QFont>
#include <QLibraryInfo>
#include <QMessageBox>
#include <QPushButton>
#include <QShortcut>
#include <QTimer>
#include <QTranslator>

#include <algorithm>
#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <cstring>

void InstallWindowDispatch();              // Wnd.cpp
QApplication* NewUiApplication(int& argc, char** argv);   // Wnd.cpp
bool UiQuitRequested(int* code);           // Wnd.cpp
void UiClearQuit();                        // Wnd.cpp
bool UiTestModeActive();                   // UiTest.cpp
bool UiTestTakeMessageBoxAnswer(int& answer);
void UiTestRecordMessageBox(const MessageBoxRequest& request);
void UiTestCountBeep(UINT type);

namespace {

CWinApp* g_app = nullptr;
// Kept apart from QCoreApplication::instance(): a QApplication made elsewhere still needs the
// fonts, translations and handlers that AfxInitUi sets.
bool g_uiStarted = false;

// Buttons of a box type, in the order the system shows them, with their French captions.
struct BoxButton {
    int answer;
    QMessageBox::ButtonRole role;
    const char* caption;   // Windows-1252
};

// The mask cuts the button set out of a word that also holds the icon and default button: MB_YESNO
// | MB_ICONQUESTION is 0x24 and gives 4, MB_YESNO. An unknown type gets a lone OK, so the list is
// never empty and ShowMessageBox may use its front.
std::vector<BoxButton> ButtonsOf(UINT type)
{
    switch (type & MB_TYPEMASK) {
    case MB_OKCANCEL: return {{IDOK, QMessageBox::AcceptRole, "OK"}, {IDCANCEL, QMessageBox::RejectRole, "Annuler"}};
    case MB_ABORTRETRYIGNORE:
        return {{IDABORT, QMessageBox::RejectRole, "&Abandonner"}, {IDRETRY, QMessageBox::AcceptRole, "&Recommencer"},
                {IDIGNORE, QMessageBox::AcceptRole, "&Ignorer"}};
    case MB_YESNOCANCEL:
        return {{IDYES, QMessageBox::YesRole, "&Oui"}, {IDNO, QMessageBox::NoRole, "&Non"}, {IDCANCEL, QMessageBox::RejectRole, "Annuler"}};
    case MB_YESNO: return {{IDYES, QMessageBox::YesRole, "&Oui"}, {IDNO, QMessageBox::NoRole, "&Non"}};
    case MB_RETRYCANCEL: return {{IDRETRY, QMessageBox::AcceptRole, "&Recommencer"}, {IDCANCEL, QMessageBox::RejectRole, "Annuler"}};
    case MB_CANCELTRYCONTINUE:
        // The literal is split because a hex escape takes in all hex digits after it, and the "e"
        // that follows \xE9 is one.
        return {{IDCANCEL, QMessageBox::RejectRole, "Annuler"}, {IDTRYAGAIN, QMessageBox::AcceptRole, "&R\xE9" "essayer"},
                {IDCONTINUE, QMessageBox::AcceptRole, "&Continuer"}};
    default: return {{IDOK, QMessageBox::AcceptRole, "OK"}};
    }
}

int ShowMessageBox(const MessageBoxRequest& r)
{
    EnsureUiApplication();
    // The box belongs to the owner's top-level window, else to the main window, else to none.
    QWidget* parent = WidgetOf(r.owner);
    if (parent)
        parent = parent->window();
    else if (CWnd* main = AfxGetMainWnd())
        parent = WidgetOf(main);
    QMessageBox box(parent);
    box.setWindowTitle(ToQString(r.caption));
    box.setText(ToQString(r.text));
    switch (r.type & MB_ICONMASK) {
    case MB_ICONHAND: box.setIcon(QMessageBox::Critical); break;
    case MB_ICONQUESTION: box.setIcon(QMessageBox::Question); break;
    case MB_ICONEXCLAMATION: box.setIcon(QMessageBox::Warning); break;
    case MB_ICONASTERISK: box.setIcon(QMessageBox::Information); break;
    default: break;
    }
    // Has to outlive box.exec(): the copy shortcut below holds a reference to it.
    const std::vector<BoxButton> buttons = ButtonsOf(r.type);
    std::vector<std::pair<QAbstractButton*, int>> made;
    for (const BoxButton& b : buttons)
        made.push_back({box.addButton(ToQString(b.caption), b.role), b.answer});
    // Ctrl+C copies the box as the system's message boxes do: the caption, the text and the
    // buttons between dashed lines.
    auto* copy = new QShortcut(QKeySequence::Copy, &box);
    QObject::connect(copy, &QShortcut::activated, &box, [&box, &buttons]() {
        const QString line = QStringLiteral("---------------------------\n");
        QString text = line + box.windowTitle() + "\n" + line + box.text() + "\n" + line;
        // The mnemonic mark is dropped, so "&Oui" is copied as "Oui".
        for (const BoxButton& b : buttons)
            text += ToQString(b.caption).remove('&') + "   ";
        QGuiApplication::clipboard()->setText(text + "\n" + line);
    });
    const int defAnswer = MessageBoxDefaultAnswer(r.type);
    for (auto& m : made) {
        if (m.second == defAnswer)
            if (auto* pb = qobject_cast<QPushButton*>(m.first))
                box.setDefaultButton(pb);
        // Escape and the close box stand for Cancel, or for the only button there is. Yes/No and
        // Abort/Retry/Ignore boxes get no escape button here.
        if (m.second == IDCANCEL || (made.size() == 1))
            box.setEscapeButton(m.first);
    }
    if (UiTestModeActive()) {
        UiTestRecordMessageBox(r);
        // Starts as the default answer, which stands when the queue has nothing to put in its
        // place.
        int answer = defAnswer;
        UiTestTakeMessageBoxAnswer(answer);
        QAbstractButton* target = nullptr;
        for (auto& m : made)
            if (m.second == answer)
                target = m.first;
        // A queued answer the box does not offer, such as IDYES for a plain OK box, presses the
        // first button; without a target the box would stay open.
        if (!target)
            target = made.front().first;
        // The box is shown, then answered as a click on its button would.
        QTimer::singleShot(0, &box, [target]() { target->click(); });
    }
    // Blocks until the box closes; the click queued in test mode is delivered inside this loop.
    box.exec();
    QAbstractButton* clicked = box.clickedButton();
    for (auto& m : made)
        if (m.first == clicked)
            return m.second;
    // Closed without a button: the system answers IDCANCEL when the box has it, else IDOK.
    for (auto& m : made)
        if (m.second == IDCANCEL)
            return IDCANCEL;
    // Several buttons and no Cancel, as in a Yes/No box: the default button's answer is returned.
    return made.size() == 1 ? made.front().second : defAnswer;
}

// The count is kept in and out of test mode; the sound needs an application object and is left out
// in test mode.
void Beep(UINT type)
{
    UiTestCountBeep(type);
    if (!UiTestModeActive() && qApp)
        QApplication::beep();
}

} // namespace

void EnsureUiApplication()
{
    if (!QCoreApplication::instance()) {
        // Static because Qt goes on using the arguments for as long as the application lives.
        static int argc = 1;
        static char arg0[] = "mivo";
        static char* argv[] = {arg0, nullptr};
        AfxInitUi(argc, argv);
        return;
    }
    // The application object already exists, so AfxInitUi does not look at the arguments and does
    // only the rest of the setup.
    if (!g_uiStarted)
        AfxInitUi(0, nullptr);
}

namespace {
QtMessageHandler g_previousQtHandler = nullptr;

// The off-screen platform reports every window-manager request it cannot serve; nothing to
// act on, so those lines are dropped.
void QtMessages(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    // Only warnings that begin with this text are dropped; all other messages go on to the handler
    // that was there before.
    if (type == QtWarningMsg && message.startsWith(QLatin1String("This plugin does not support")))
        return;
    if (g_previousQtHandler)
        g_previousQtHandler(type, context, message);
    else
        std::fprintf(stderr, "%s\n", qPrintable(qFormatLogMessage(type, context, message)));
}
} // namespace

namespace {
// The system's French wording where the toolkit's catalogue words it otherwise.
class SystemWording : public QTranslator
{
public:
    using QTranslator::QTranslator;
    // A QTranslator without a loaded catalogue counts as empty. This one answers from its own
    // table, so it must say otherwise.
    bool isEmpty() const override { return false; }
    // Context and source must both match, so "File" in another context is left alone. A null
    // string makes Qt ask the next translator, here the French catalogue.
    QString translate(const char* context, const char* source, const char*, int) const override
    {
        static const struct {
            const char* context;
            const char* source;
            const char* text;
        } wording[] = {
            {"QFileDialog", "Look in:", "Regarder dans :"},
            // The type column of the file browser, which the catalogue leaves in English.
            {"QAbstractFileIconProvider", "Folder", "Dossier"},
            {"QAbstractFileIconProvider", "File", "Fichier"},
            {"QAbstractFileIconProvider", "%1 File", "Fichier %1"},
        };
        if (!context || !source)
            return QString();
        for (const auto& w : wording)
            if (std::strcmp(context, w.context) == 0 && std::strcmp(source, w.source) == 0)
                return QString::fromUtf8(w.text);
        return QString();
    }
};

// The toolkit's own dialogs (file, colour, print, font) and buttons speak French, as the
// programs do, whatever the desktop's language.
void LoadToolkitTranslations()
{
    // Also marks that the work was done: it is set even when no catalogue is found, so a second
    // call neither tries nor reports again.
    static QTranslator* translator = nullptr;
    if (translator)
        return;
    translator = new QTranslator(qApp);
    const QString folder = QLibraryInfo::path(QLibraryInfo::TranslationsPath);
    // The toolkit's own folder is tried first, then the usual system folder.
    if (translator->load(QStringLiteral("qtbase_fr"), folder) ||
        translator->load(QStringLiteral("qtbase_fr"), QStringLiteral("/usr/share/qt6/translations"))) {
        QCoreApplication::installTranslator(translator);
    } else {
        // A missing catalogue is reported but stops nothing: the dialogs keep the toolkit's
        // wording, apart from the entries of SystemWording.
        std::fprintf(stderr, "qtbase_fr.qm introuvable dans %s\n", qPrintable(folder));
    }
    // Installed last, so searched first.
    QCoreApplication::installTranslator(new SystemWording(qApp));
}
} // namespace

void AfxInitUi(int argc, char** argv)
{
    // Later calls do nothing, so EnsureUiApplication can be called freely before any use of the
    // toolkit.
    if (g_uiStarted)
        return;
    static bool handlerInstalled = false;
    // Installed before the application is made, so that messages from the start of the platform
    // plugin pass through it too.
    if (!handlerInstalled) {
        handlerInstalled = true;
        g_previousQtHandler = qInstallMessageHandler(&QtMessages);
    }
    if (!QCoreApplication::instance()) {
        // Without any display the toolkit would stop the program: draw off screen instead.
        if (!std::getenv("QT_QPA_PLATFORM") && !std::getenv("DISPLAY") && !std::getenv("WAYLAND_DISPLAY"))
            qputenv("QT_QPA_PLATFORM", "offscreen");
        // QApplication keeps a reference to the count and the pointer to the array, so both are
        // static. The argument strings are not copied and must stay valid as well.
        static int s_argc = 1;
        static char s_arg0[] = "mivo";
        static char* s_argv[] = {s_arg0, nullptr};
        static std::vector<char*> keep;
        if (argc > 0 && argv) {
            s_argc = argc;
            keep.assign(argv, argv + argc);
            // The array ends with a null pointer, as the one given to main does.
            keep.push_back(nullptr);
            NewUiApplication(s_argc, keep.data());
        } else {
            NewUiApplication(s_argc, s_argv);
        }
    }
    // Set before the steps below, so a call back into EnsureUiApplication from one of them does
    // not start the setup again.
    g_uiStarted = true;
    LoadToolkitTranslations();
    // The toolkit took the locale from the environment: numbers stay in the C form.
    std::setlocale(LC_NUMERIC, "C");
    QFont f(QString::fromStdString(FontFamilyForFace("MS Shell Dlg")));
    f.setPointSize(8);
    QApplication::setFont(f);
    // The program ends when Run sees a quit request. Otherwise Qt would ask to quit as soon as no
    // window is left, for example between a splash and the main window.
    QApplication::setQuitOnLastWindowClosed(false);
    InstallWindowDispatch();
    SetMessageBoxHandler(&ShowMessageBox);
    SetBeepHandler(&Beep);
}

void AfxPumpWaitingMessages()
{
    EnsureUiApplication();
    // Handles what is waiting and returns without blocking. A quit request is not looked at here;
    // it is left for Run.
    QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL AppPreTranslateMessage(MSG* msg)
{
    return g_app ? g_app->PreTranslateMessage(msg) : FALSE;
}

CWinApp::CWinApp(LPCTSTR appName)
{
    if (appName) {
        m_strAppName = appName;
        AfxSetAppName(appName);
    }
    // The first object made is the application; a later one does not take its place.
    if (!g_app)
        g_app = this;
}

CWinApp::~CWinApp()
{
    // Only the registered object clears the pointer, so destroying another one leaves the
    // application in place.
    if (g_app == this)
        g_app = nullptr;
}

BOOL CWinApp::InitInstance() { return TRUE; }

// FALSE means that no more idle time is wanted, and Run then sleeps until the next event.
BOOL CWinApp::OnIdle(LONG) { return FALSE; }

int CWinApp::ExitInstance() { return m_nExitCode; }

BOOL CWinApp::PreTranslateMessage(MSG*) { return FALSE; }

namespace {

// Processes the events that come within `ms` milliseconds (at least one wake-up).
void WaitForEventsAtMost(QEventLoop& loop, int ms)
{
    QTimer wake;
    wake.setSingleShot(true);
    // The wait has no time limit of its own: the timer's event is what ends it after `ms` when
    // nothing else comes.
    wake.start(ms);
    loop.processEvents(QEventLoop::WaitForMoreEvents);
}

} // namespace

int CWinApp::Run()
{
    EnsureUiApplication();
    QEventLoop loop;
    // The count given to OnIdle: 0, 1, 2... for as long as it asks for more, and 0 again after any
    // event.
    LONG idle = 0;
    bool idleDone = false;
    int code = 0;
    while (!UiQuitRequested(&code)) {
        // Idle work starts only once a pass finds nothing to handle. Each pass that did handle
        // events goes back to the quit test first.
        if (loop.processEvents(QEventLoop::AllEvents)) {
            idle = 0;
            idleDone = false;
            continue;
        }
        // Asked again so that a quit noted meanwhile does not wait for idle work or for another
        // event.
        if (UiQuitRequested(&code))
            break;
        if (!idleDone && OnIdle(idle++)) {
            // More idle time is wanted (a splash waiting for its time): a short pause between
            // the calls instead of a spinning loop; a message still ends it at once.
            WaitForEventsAtMost(loop, 10);
            continue;
        }
        idleDone = true;
        // Sleeps until something happens; after that a new round of idle calls begins at 0.
        loop.processEvents(QEventLoop::WaitForMoreEvents);
        idle = 0;
        idleDone = false;
    }
    // The request is used up here; left in place, it would end a later Run at once.
    UiClearQuit();
    // Stored before the call because the default ExitInstance returns this member.
    m_nExitCode = code;
    return ExitInstance();
}

CWinApp* AfxGetApp() { return g_app; }

CWnd* AfxGetMainWnd()
{
    // A main window object whose handle is not there yet, or is gone, counts as none, so callers
    // never get a window that is not open.
    if (!g_app || !g_app->m_pMainWnd || !g_app->m_pMainWnd->m_hWnd)
        return nullptr;
    return g_app->m_pMainWnd;
}

int AfxWinMain(int argc, char** argv)
{
    AfxInitUi(argc, argv);
    CWinApp* app = AfxGetApp();
    if (!app)
        return -1;
    // After a failed start ExitInstance still runs for its clean-up, but its result is not used:
    // the program answers -1 and the event loop is not entered.
    if (!app->InitInstance()) {
        app->ExitInstance();
        return -1;
    }
    return app->Run();
}

// Opens nothing. OnOpenRecentFile takes null as a failure and drops the entry, so a program with a
// recent-file menu has to override this.
CDocument* CWinApp::OpenDocumentFile(LPCTSTR) { return nullptr; }

namespace {

// Loaded and added paths both pass through here, so C:\a\b.txt and C:/a/b.txt compare as the same
// entry.
CString SlashPath(const CString& path)
{
    CString p = path;
    p.Replace('\\', '/');
    return p;
}

} // namespace

// Empty slots are skipped and the list closes up: with File1 empty and File2 set, File2's path
// comes first. A maximum of 0 leaves the list empty and makes AddToRecentFileList do nothing.
void CWinApp::LoadStdProfileSettings(UINT maxFiles)
{
    m_maxRecentFiles = maxFiles;
    m_recentFiles.clear();
    for (UINT i = 1; i <= maxFiles; ++i) {
        CString entry;
        entry.Format("File%u", i);
        const CString path = GetProfileString("Recent File List", entry);
        if (!path.IsEmpty())
            m_recentFiles.push_back(SlashPath(path));
    }
}

void CWinApp::AddToRecentFileList(LPCTSTR path)
{
    if (!path || !*path || m_maxRecentFiles == 0)
        return;
    const CString p = SlashPath(path);
    if (p.FindOneOf("*?") >= 0)   // a pattern names no file
        return;
    // Erasing yields the next position, so the iterator moves on only past entries that stay. Case
    // is ignored, and the newest spelling is the one kept.
    for (auto it = m_recentFiles.begin(); it != m_recentFiles.end();)
        it = it->CompareNoCase(p) == 0 ? m_recentFiles.erase(it) : it + 1;
    m_recentFiles.insert(m_recentFiles.begin(), p);
    // With a maximum of 4 and the list a b c d, adding e gives e a b c and drops d; adding c gives
    // c a b d and drops nothing.
    if (m_recentFiles.size() > m_maxRecentFiles)
        m_recentFiles.resize(m_maxRecentFiles);
    WriteRecentFileList();
}

void CWinApp::WriteRecentFileList()
{
    for (UINT i = 1; i <= m_maxRecentFiles; ++i) {
        CString entry;
        entry.Format("File%u", i);
        // All slots up to the maximum are written. Those past the end of the list get null, which
        // removes the value, so no path of a longer earlier list comes back at the next load.
        WriteProfileString("Recent File List", entry, i <= m_recentFiles.size() ? m_recentFiles[i - 1].GetString() : nullptr);
    }
}

// Rebuilds the entries where the old ones stood. The menu must already hold an item with an ID of
// the recent-file range to mark the place; without one it is left unchanged.
void CWinApp::UpdateRecentFileMenu(CMenu* popup) const
{
    if (!popup)
        return;
    int at = -1;
    // The index stays put after a removal, because the next item has moved into its place.
    for (int i = 0; i < popup->GetMenuItemCount();) {
        const UINT id = popup->GetMenuItemID(i);
        if (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST) {
            if (at < 0)
                at = i;
            popup->RemoveMenu(static_cast<UINT>(i), MF_BYPOSITION);
        } else {
            ++i;
        }
    }
    if (at < 0)
        return;
    // The greyed item also holds the place: it carries the first ID of the range, so the next
    // update finds where to insert.
    if (m_recentFiles.empty()) {
        // "Fichier récent" in Windows-1252.
        popup->InsertMenu(static_cast<UINT>(at), MF_BYPOSITION | MF_STRING | MF_GRAYED, ID_FILE_MRU_FILE1,
                          "Fichier r\xe9" "cent");
        return;
    }
    // No more entries than there are command IDs, or the last ones would run into the IDs of other
    // commands.
    const UINT count = std::min<UINT>(static_cast<UINT>(m_recentFiles.size()), ID_FILE_MRU_LAST - ID_FILE_MRU_FILE1 + 1);
    for (UINT n = 0; n < count; ++n) {
        CString shown = m_recentFiles[n];
        // A doubled "&" shows as the character itself: R&D.txt in first place becomes "&1
        // R&&D.txt", with 1 as its mnemonic.
        shown.Replace("&", "&&");
        CString text;
        text.Format("&%u %s", n + 1, shown.GetString());
        popup->InsertMenu(static_cast<UINT>(at) + n, MF_BYPOSITION | MF_STRING, ID_FILE_MRU_FILE1 + n, text);
    }
}

BOOL CWinApp::OnOpenRecentFile(UINT id)
{
    if (id < ID_FILE_MRU_FILE1 || id > ID_FILE_MRU_LAST)
        return FALSE;
    // The reverse of the numbering in UpdateRecentFileMenu: ID_FILE_MRU_FILE1 + 2 is the third
    // path. An ID without a path gives FALSE, as does one outside the range.
    const size_t n = id - ID_FILE_MRU_FILE1;
    if (n >= m_recentFiles.size())
        return FALSE;
    // A copy, since opening the document may add to the list and so move or free the entry.
    const CString path = m_recentFiles[n];
    if (!OpenDocumentFile(path)) {
        // Searched again by name, because the index may no longer fit after the attempt to open.
        for (auto it = m_recentFiles.begin(); it != m_recentFiles.end(); ++it)
            if (it->CompareNoCase(path) == 0) {
                m_recentFiles.erase(it);
                break;
            }
        WriteRecentFileList();
    }
    // The command counts as handled even when the file could not be opened.
    return TRUE;
}

