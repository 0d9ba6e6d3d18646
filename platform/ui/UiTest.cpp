/*
 * Lets tests drive the user interface without a person at the screen. A test pushes answers into
 * one queue per kind of dialog, and the UI layer takes them from the front through the Take hooks,
 * so answers must be pushed in the order the dialogs will open. What the layer showed is kept in
 * record lists that the test reads afterwards. The remaining functions act on live Qt widgets:
 * they find the widget behind a CWnd, send it synthetic input and mostly report FALSE when it is
 * missing. All queues and records are plain globals, so a test starts with UiTestReset to drop
 * what an earlier one left.
 */
#include "ui/UiTest.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/ToolBar.h"
#include "ui/Wnd_p.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QElapsedTimer>
#include <QFileDialog>
#include <QLabel>
#include <QListView>
#include <QPushButton>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPixmap>
#include <QPlainTextEdit>
#include <QSlider>
#include <QToolButton>

#include <chrono>
#include <deque>
#include <thread>

namespace {

// The path is handed over even when ok is FALSE, so a cancelled dialog can still carry one.
struct FileAnswer { CString path; BOOL ok; };
struct ColorAnswer { COLORREF color; BOOL ok; };
struct FontAnswer { CString face; int size; BOOL bold; BOOL italic; BOOL ok; };

// Turned on by UiTestReset and by each Push function; nothing here turns it off again.
bool g_testMode = false;
std::deque<std::function<void(CDialog&)>> g_steps;
std::deque<int> g_boxAnswers;
std::deque<UINT> g_menuAnswers;
std::deque<FileAnswer> g_fileAnswers;
std::deque<ColorAnswer> g_colorAnswers;
std::deque<FontAnswer> g_fontAnswers;
// Texts and captions grow together, so the same index in both lists describes the same message
// box.
std::vector<CString> g_boxTexts;
std::vector<CString> g_boxCaptions;
std::vector<CString> g_unanswered;
std::vector<UiTestFileDialogRecord> g_fileDialogs;
int g_beeps = 0;

// The result can be null, for a null parent among other cases, so callers test it or pass it
// through qobject_cast, which accepts null.
QWidget* ControlWidget(CWnd* parent, int id)
{
    CWnd* c = parent ? parent->GetDlgItem(id) : nullptr;
    return WidgetOf(c);
}

} // namespace

// Hooks read by the layer.
bool UiTestModeActive() { return g_testMode; }

// Hands over the oldest step, or returns false and leaves step untouched when none is queued.
// Unlike the menu, file, colour and font hooks, it looks only at the queue and not at the test
// mode.
bool UiTestTakeModalStep(std::function<void(CDialog&)>& step)
{
    if (g_steps.empty())
        return false;
    // The step leaves the queue before anyone runs it, so a step may itself push further steps or
    // open another dialog that takes the next one.
    step = std::move(g_steps.front());
    g_steps.pop_front();
    return true;
}

void UiTestRecordUnanswered(const CString& caption) { g_unanswered.push_back(caption); }

// False means that no answer was queued, and answer then keeps the caller's value.
bool UiTestTakeMessageBoxAnswer(int& answer)
{
    if (g_boxAnswers.empty())
        return false;
    answer = g_boxAnswers.front();
    g_boxAnswers.pop_front();
    return true;
}

void UiTestRecordMessageBox(const MessageBoxRequest& r)
{
    g_boxTexts.push_back(r.text);
    g_boxCaptions.push_back(r.caption);
}

void UiTestCountBeep(UINT) { ++g_beeps; }

// The return value tells whether a test is in charge, not whether an answer was queued. In test
// mode an empty queue gives true with id 0, so no real menu needs to wait for a choice.
bool UiTestTakeMenuAnswer(UINT& id)
{
    if (!g_testMode)
        return false;
    id = 0;
    if (!g_menuAnswers.empty()) {
        id = g_menuAnswers.front();
        g_menuAnswers.pop_front();
    }
    return true;
}

// In test mode this returns true even without a queued answer; the dialog then counts as cancelled
// and path keeps its old value.
bool UiTestTakeFileAnswer(const CFileDialog& dialog, CString& path, BOOL& ok)
{
    if (!g_testMode)
        return false;
    // Recorded before the queue is looked at, so a dialog that nobody answered still appears in
    // the records with the settings it had when it was opened.
    g_fileDialogs.push_back({dialog.m_bOpenFileDialog, dialog.m_strFilter, dialog.m_strFileName,
                             dialog.m_ofn.strInitialDir, dialog.m_ofn.Flags, dialog.m_ofn.strTitle,
                             dialog.m_strDefExt});
    ok = FALSE;
    if (!g_fileAnswers.empty()) {
        path = g_fileAnswers.front().path;
        ok = g_fileAnswers.front().ok;
        g_fileAnswers.pop_front();
    }
    return true;
}

// The folder browser answers from the file dialogs' queue and is recorded among them (not an
// open dialog, its title, the folder it started on and its flags).
bool UiTestTakeFolderAnswer(const CString& title, const CString& start, DWORD flags, CString& path, BOOL& ok)
{
    if (!g_testMode)
        return false;
    // Since files and folders share one queue, order matters across both: after pushing A and then
    // B, a file dialog followed by a folder browser receive A and B respectively.
    g_fileDialogs.push_back({FALSE, CString(), CString(), start, flags, title, CString()});
    ok = FALSE;
    if (!g_fileAnswers.empty()) {
        path = g_fileAnswers.front().path;
        ok = g_fileAnswers.front().ok;
        g_fileAnswers.pop_front();
    }
    return true;
}

// The colour each colour dialog was opened with in test mode, in order, whether or not an answer
// was queued.
static std::vector<COLORREF> g_colorStarts;

bool UiTestTakeColorAnswer(COLORREF initial, COLORREF& color, BOOL& ok)
{
    if (!g_testMode)
        return false;
    g_colorStarts.push_back(initial);
    ok = FALSE;
    if (!g_colorAnswers.empty()) {
        color = g_colorAnswers.front().color;
        ok = g_colorAnswers.front().ok;
        g_colorAnswers.pop_front();
    }
    return true;
}

// Works like the colour hook but keeps no record of the call. With an empty queue only ok is
// written, and face, size, bold and italic stay as the caller set them.
bool UiTestTakeFontAnswer(CString& face, int& size, BOOL& bold, BOOL& italic, BOOL& ok)
{
    if (!g_testMode)
        return false;
    ok = FALSE;
    if (!g_fontAnswers.empty()) {
        // A reference into the queue, so every field must be copied out before pop_front destroys
        // the element.
        const FontAnswer& a = g_fontAnswers.front();
        face = a.face;
        size = a.size;
        bold = a.bold;
        italic = a.italic;
        ok = a.ok;
        g_fontAnswers.pop_front();
    }
    return true;
}

// Public test API.

void UiTestReset()
{
    // The application object is made sure of first, so that a test can create windows straight
    // after the reset.
    EnsureUiApplication();
    g_testMode = true;
    g_steps.clear();
    g_boxAnswers.clear();
    g_menuAnswers.clear();
    g_fileAnswers.clear();
    g_colorAnswers.clear();
    g_fontAnswers.clear();
    g_boxTexts.clear();
    g_boxCaptions.clear();
    g_unanswered.clear();
    g_fileDialogs.clear();
    g_colorStarts.clear();
    g_beeps = 0;
}

// Returns the live list, not a copy: later dialogs append to it and UiTestReset empties it. A
// caller that needs the records beyond that must copy them.
const std::vector<UiTestFileDialogRecord>& UiTestFileDialogs()
{
    return g_fileDialogs;
}

const std::vector<COLORREF>& UiTestColorDialogStarts()
{
    return g_colorStarts;
}

void UiTestPushDialogStep(std::function<void(CDialog&)> step)
{
    // Pushing switches the test mode on, so a queued answer works even when UiTestReset was not
    // called; leftovers from earlier tests then remain in the queues.
    g_testMode = true;
    g_steps.push_back(std::move(step));
}

void UiTestPushMessageBoxAnswer(int answer)
{
    g_testMode = true;
    g_boxAnswers.push_back(answer);
}

const std::vector<CString>& UiTestMessageBoxTexts() { return g_boxTexts; }
const std::vector<CString>& UiTestMessageBoxCaptions() { return g_boxCaptions; }
const std::vector<CString>& UiTestUnansweredDialogs() { return g_unanswered; }
int UiTestBeepCount() { return g_beeps; }

void UiTestPushMenuAnswer(UINT id)
{
    g_testMode = true;
    g_menuAnswers.push_back(id);
}

void UiTestPushFileDialogAnswer(const CString& path, BOOL ok)
{
    g_testMode = true;
    g_fileAnswers.push_back({path, ok});
}

void UiTestPushColorDialogAnswer(COLORREF color, BOOL ok)
{
    g_testMode = true;
    g_colorAnswers.push_back({color, ok});
}

void UiTestPushFontDialogAnswer(const CString& face, int size, BOOL bold, BOOL italic, BOOL ok)
{
    g_testMode = true;
    g_fontAnswers.push_back({face, size, bold, italic, ok});
}

QFileDialog* FileDialogBrowser(CWnd* wnd);   // CommonDialogs.cpp

namespace {

// Any id other than IDCANCEL means the accepting button, which is Open or Save depending on the
// kind of dialog. The result is null when the box or the button does not exist.
QAbstractButton* BrowserButton(QFileDialog* fd, int id)
{
    // These object names belong to the widgets inside Qt's own file dialog. A native dialog has no
    // such children, and the lookups then find nothing.
    auto* box = fd ? fd->findChild<QDialogButtonBox*>(QStringLiteral("buttonBox")) : nullptr;
    if (!box)
        return nullptr;
    if (id == IDCANCEL)
        return box->button(QDialogButtonBox::Cancel);
    if (QPushButton* b = box->button(QDialogButtonBox::Open))
        return b;
    return box->button(QDialogButtonBox::Save);
}

// The browser's list view and the index of a name of the folder shown, once the folder's
// entries are read (the toolkit reads them in the background).
// The folder shown left for its parent and entered again, so that the browser reads it anew.
void RereadFolder(QFileDialog* fd)
{
    const QString folder = fd->directory().absolutePath();
    QDir up(folder);
    // At the root of the file system there is no parent, and the folder is merely set again.
    if (up.cdUp())
        fd->setDirectory(up);
    QCoreApplication::processEvents(QEventLoop::AllEvents, 50);
    fd->setDirectory(folder);
}

// The view the browser shows its folder in (its list or its details).
QAbstractItemView* BrowserView(QFileDialog* fd)
{
    if (!fd)
        return nullptr;
    if (fd->viewMode() == QFileDialog::Detail)
        return fd->findChild<QAbstractItemView*>(QStringLiteral("treeView"));
    return fd->findChild<QAbstractItemView*>(QStringLiteral("listView"));
}

// Waits up to about ten seconds for an entry whose displayed name equals name exactly, including
// case. On success view and index are both set; on failure index is unchanged, while view may
// already have been assigned.
bool BrowserEntry(QFileDialog* fd, const QString& name, QAbstractItemView*& view, QModelIndex& index)
{
    view = BrowserView(fd);
    if (!view || !view->model())
        return false;
    QElapsedTimer clock;
    clock.start();
    bool reread = false;
    do {
        // The toolkit's model at times drops a freshly entered folder's rows under a quick
        // test: the folder is read again once.
        if (!reread && clock.elapsed() > 2000) {
            // Set before the re-read so that it happens once at most, after two seconds without a
            // match.
            reread = true;
            RereadFolder(fd);
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the folder is read by a thread
        // Fetched anew on each pass, because entering a folder again can change the root index and
        // an index kept from an earlier pass may be stale.
        const QModelIndex root = view->rootIndex();
        QAbstractItemModel* m = view->model();
        // The model loads entries on demand, so rows not yet fetched would be missing from the
        // count below.
        if (m->canFetchMore(root))
            m->fetchMore(root);
        for (int r = 0; r < m->rowCount(root); ++r) {
            const QModelIndex i = m->index(r, 0, root);
            if (i.data().toString() == name) {
                index = i;
                return true;
            }
        }
    } while (clock.elapsed() < 10000);
    return false;
}

} // namespace

CString UiTestToolTipText(CWnd* wnd)
{
    QWidget* w = WidgetOf(wnd);
    return w ? FromQString(w->toolTip()) : CString();
}

// Describes each button that is not a separator by its id, the pixels of its picture and the tip
// shown while the mouse is over it.
std::vector<UiTestToolBarButton> UiTestToolBarButtons(CToolBar& bar)
{
    std::vector<UiTestToolBarButton> out;
    CDC dc;
    dc.CreateCompatibleDC(nullptr);
    CBitmap* old = dc.SelectObject(&bar.GetImages());
    // A button is 7 pixels larger than its picture each way: a 23 by 22 button holds a 16 by 15
    // picture.
    const CSize size = bar.GetButtonSize() - CSize(7, 7);
    for (int i = 0; i < bar.GetCount(); ++i) {
        UINT id = 0, style = 0;
        int image = 0;
        bar.GetButtonInfo(i, id, style, image);
        if (style & TBBS_SEPARATOR)
            continue;
        UiTestToolBarButton b;
        b.id = id;
        // Pixels are stored row by row, so pixel (x, y) is at y * size.cx + x. The pictures lie
        // side by side in one bitmap: with a width of 16, image 2 covers columns 32 to 47.
        for (int y = 0; y < size.cy; ++y)
            for (int x = 0; x < size.cx; ++x)
                b.picture.push_back(dc.GetPixel(size.cx * image + x, y));
        CRect r;
        bar.GetItemRect(i, &r);
        // The tip is read from the bar as a whole, so the mouse has to be over this button first.
        // It leaves again before the next button is visited.
        UiTestMouse(&bar, WM_MOUSEMOVE, r.CenterPoint());
        b.tip = UiTestToolTipText(&bar);
        UiTestMouseLeave(&bar);
        out.push_back(std::move(b));
    }
    // The bar's bitmap has to be deselected before dc is destroyed at the end of the function.
    dc.SelectObject(old);
    return out;
}

// Builds one "id:x,y " item per button in screen coordinates, each followed by a space. Button 101
// with the screen rectangle 100, 50, 123, 72 gives "101:111,61 ". A missing or hidden bar gives an
// empty string.
std::string UiTestToolBarButtonCentres(CToolBar* bar)
{
    std::string out;
    if (!bar || !bar->m_hWnd || !bar->IsWindowVisible())
        return out;
    for (int i = 0; i < bar->GetCount(); ++i) {
        // Entries with id 0, such as separators, cannot be named in the output and are left out.
        if (!bar->GetItemID(i))
            continue;
        CRect r;
        bar->GetItemRect(i, &r);
        bar->ClientToScreen(&r);
        out += std::to_string(bar->GetItemID(i)) + ":" + std::to_string(r.CenterPoint().x) + "," +
               std::to_string(r.CenterPoint().y) + " ";
    }
    return out;
}

// Clicks an entry as a user would, waiting for the folder to list it first. FALSE means there was
// no browser or the name did not turn up in time.
BOOL UiTestFileDialogClickEntry(CWnd* dialog, LPCTSTR name, BOOL doubleClick)
{
    QFileDialog* fd = FileDialogBrowser(dialog);
    QAbstractItemView* view = nullptr;
    QModelIndex index;
    if (!name || !BrowserEntry(fd, ToQString(name), view, index))
        return FALSE;
    // An entry outside the visible part would have a rectangle beyond the viewport, so it is
    // scrolled in and the layout settled before the position is taken.
    view->scrollTo(index);
    UiTestProcessEvents();
    const QPoint at = view->visualRect(index).center();
    // Item views receive their mouse events on the viewport, and visualRect uses its coordinates
    // too.
    QWidget* port = view->viewport();
    auto send = [&](QEvent::Type type, Qt::MouseButtons buttons) {
        QMouseEvent e(type, QPointF(at), port->mapToGlobal(QPointF(at)), Qt::LeftButton, buttons, Qt::NoModifier);
        QCoreApplication::sendEvent(port, &e);
    };
    send(QEvent::MouseButtonPress, Qt::LeftButton);
    send(QEvent::MouseButtonRelease, Qt::NoButton);
    // A double click arrives as press, release, double click, release; the second press is
    // replaced by the double-click event.
    if (doubleClick) {
        send(QEvent::MouseButtonDblClick, Qt::LeftButton);
        send(QEvent::MouseButtonRelease, Qt::NoButton);
    }
    UiTestProcessEvents();
    return TRUE;
}

BOOL UiTestFileDialogParentFolder(CWnd* dialog)
{
    QFileDialog* fd = FileDialogBrowser(dialog);
    auto* b = fd ? fd->findChild<QAbstractButton*>(QStringLiteral("toParentButton")) : nullptr;
    if (!b || !b->isEnabled())
        return FALSE;
    b->click();
    UiTestProcessEvents();
    return TRUE;
}

BOOL UiTestFileDialogTypeName(CWnd* dialog, LPCTSTR text)
{
    QFileDialog* fd = FileDialogBrowser(dialog);
    auto* edit = fd ? fd->findChild<QLineEdit*>(QStringLiteral("fileNameEdit")) : nullptr;
    if (!edit)
        return FALSE;
    edit->setFocus();
    // With everything selected, insert replaces the old name. A null text counts as an empty one
    // and clears the field.
    edit->selectAll();
    edit->insert(ToQString(text ? text : ""));
    UiTestProcessEvents();
    return TRUE;
}

BOOL UiTestFileDialogChooseType(CWnd* dialog, int index)
{
    QFileDialog* fd = FileDialogBrowser(dialog);
    auto* combo = fd ? fd->findChild<QComboBox*>(QStringLiteral("fileTypeCombo")) : nullptr;
    if (!combo || index < 0 || index >= combo->count())
        return FALSE;
    combo->setCurrentIndex(index);
    // Qt emits activated only for a choice made by the user, not for setCurrentIndex, so it is
    // emitted by hand to make the dialog apply the new filter.
    emit combo->activated(index);
    UiTestProcessEvents();
    return TRUE;
}

std::vector<CString> UiTestFileDialogEntries(CWnd* dialog)
{
    std::vector<CString> out;
    QAbstractItemView* view = BrowserView(FileDialogBrowser(dialog));
    if (!view || !view->model())
        return out;
    QAbstractItemModel* m = view->model();
    // The folder read: its count unchanged for 300 ms, and an empty folder given 3 s to show
    // its entries (10 s at most).
    QElapsedTimer clock, still;
    clock.start();
    still.start();
    // Starts at -1 so that the first count, even 0, registers as a change and restarts the quiet
    // period.
    int seen = -1;
    bool reread = false;
    // If five entries appear after 40 ms and no more follow, the loop ends at about 340 ms. A
    // folder that stays empty is watched for the full 3 s, with one re-read after 1.5 s.
    while (clock.elapsed() < 10000 && (still.elapsed() < 300 || (seen <= 0 && clock.elapsed() < 3000))) {
        if (!reread && seen <= 0 && clock.elapsed() > 1500) {
            reread = true;
            RereadFolder(FileDialogBrowser(dialog));
        }
        QCoreApplication::processEvents(QEventLoop::AllEvents, 20);
        std::this_thread::sleep_for(std::chrono::milliseconds(5));   // the folder is read by a thread
        if (m->canFetchMore(view->rootIndex()))
            m->fetchMore(view->rootIndex());
        const int n = m->rowCount(view->rootIndex());
        if (n != seen) {
            seen = n;
            still.restart();
        }
    }
    // Taken after the loop, since a re-read may have replaced the root used earlier.
    const QModelIndex root = view->rootIndex();
    for (int r = 0; r < m->rowCount(root); ++r)
        out.push_back(FromQString(m->index(r, 0, root).data().toString()));
    return out;
}

// Understands the words "open", "cancel" and "folder"; any other part is taken as the object name
// of a child widget. An unknown name gives an empty string, just as an empty field does.
CString UiTestFileDialogText(CWnd* dialog, LPCTSTR part)
{
    QFileDialog* fd = FileDialogBrowser(dialog);
    if (!fd || !part)
        return CString();
    const QString name = ToQString(part);
    if (name == QLatin1String("open") || name == QLatin1String("cancel")) {
        // "open" stands for the accepting button, so in a save dialog it returns the text of Save.
        QAbstractButton* b = BrowserButton(fd, name == QLatin1String("open") ? IDOK : IDCANCEL);
        return b ? FromQString(b->text()) : CString();
    }
    if (name == QLatin1String("folder"))
        return FromQString(QDir::cleanPath(fd->directory().absolutePath()));
    if (auto* combo = fd->findChild<QComboBox*>(name))
        return FromQString(combo->currentText());
    if (auto* label = fd->findChild<QLabel*>(name))
        return FromQString(label->text());
    if (auto* edit = fd->findChild<QLineEdit*>(name))
        return FromQString(edit->text());
    // A button's tip wins over its text, which helps with buttons that show only an icon.
    if (auto* button = fd->findChild<QAbstractButton*>(name))
        return FromQString(button->toolTip().isEmpty() ? button->text() : button->toolTip());
    return CString();
}

// Refuses a missing or disabled button, as a user could not press it either. The click runs its
// handlers before returning, but pending events are processed only on the file browser path;
// otherwise that is left to the caller.
BOOL UiTestClickButton(CWnd* parent, int id)
{
    // Open and Cancel of a file dialog with the toolkit's browser are the browser's.
    if (QFileDialog* fd = FileDialogBrowser(parent); fd && (id == IDOK || id == IDCANCEL)) {
        QAbstractButton* b = BrowserButton(fd, id);
        if (!b || !b->isEnabled())
            return FALSE;
        b->click();
        UiTestProcessEvents();
        return TRUE;
    }
    auto* b = qobject_cast<QAbstractButton*>(ControlWidget(parent, id));
    if (!b || !b->isEnabled())
        return FALSE;
    b->click();
    return TRUE;
}

BOOL UiTestFocus(CWnd* parent, int id)
{
    CWnd* c = parent ? parent->GetDlgItem(id) : nullptr;
    if (!c || !WidgetOf(c))
        return FALSE;
    c->SetFocus();
    UiTestProcessEvents();
    // Asks for the real keyboard focus, so this can be FALSE when the window is not the active
    // one. UiTestHasFocus is the looser check.
    return WidgetOf(c)->hasFocus() ? TRUE : FALSE;
}

// Replaces the control's text by typing: the old text is selected, so the first character
// overwrites it. An empty text sends no keys and leaves the old content in place.
BOOL UiTestTypeText(CWnd* parent, int id, LPCTSTR text)
{
    QWidget* w = ControlWidget(parent, id);
    if (!w)
        return FALSE;
    // The result is ignored on purpose of delivery: keys go straight to the target widget, whether
    // or not it gained the focus.
    UiTestFocus(parent, id);
    QWidget* target = w;
    if (auto* le = qobject_cast<QLineEdit*>(w))
        le->selectAll();
    else if (auto* pe = qobject_cast<QPlainTextEdit*>(w))
        pe->selectAll();
    else if (QWidget* proxy = w->focusProxy())
        target = proxy;
    // Composite controls such as an editable combo box keep their text in an inner line edit,
    // which takes precedence over the choice made above.
    if (QLineEdit* inner = w->findChild<QLineEdit*>()) {
        inner->selectAll();
        target = inner;
    }
    const QString t = ToQString(text);
    for (QChar ch : t) {
        // The key code is 0 because edits insert the text carried by the event. "Ab" therefore
        // sends four events: press and release for A, then for b.
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &press);
        QKeyEvent release(QEvent::KeyRelease, 0, Qt::NoModifier, QString(ch));
        QCoreApplication::sendEvent(target, &release);
    }
    return TRUE;
}

BOOL UiTestDragSlider(CWnd* parent, int id, int pos)
{
    auto* s = qobject_cast<QSlider*>(ControlWidget(parent, id));
    if (!s)
        return FALSE;
    // Marking the slider as held makes Qt report the change as a drag, with pressed, moved and
    // released signals in that order. Setting the value directly would skip these. Positions
    // outside the range are clamped by Qt.
    s->setSliderDown(true);
    s->setSliderPosition(pos);
    s->setSliderDown(false);
    return TRUE;
}

BOOL UiTestClickSpin(CWnd* parent, int id, BOOL up) { return UiTestClickSpinArrow(parent ? parent->GetDlgItem(id) : nullptr, up); }

BOOL UiTestClickSpinArrow(CWnd* spin, BOOL up)
{
    QWidget* w = WidgetOf(spin);
    if (!w)
        return FALSE;
    for (QToolButton* b : w->findChildren<QToolButton*>()) {
        const Qt::ArrowType a = b->arrowType();
        // Up also matches a right arrow and down a left one, so vertical and horizontal spins both
        // work.
        if ((up && (a == Qt::UpArrow || a == Qt::RightArrow)) || (!up && (a == Qt::DownArrow || a == Qt::LeftArrow))) {
            b->click();
            return TRUE;
        }
    }
    return FALSE;
}

// The down message selects the button, and anything other than the middle and right messages
// counts as left. The point is relative to the client area of wnd.
BOOL UiTestMouseClick(CWnd* wnd, UINT downMessage, CPoint client)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return FALSE;
    Qt::MouseButton button = Qt::LeftButton;
    if (downMessage == WM_MBUTTONDOWN)
        button = Qt::MiddleButton;
    else if (downMessage == WM_RBUTTONDOWN)
        button = Qt::RightButton;
    const QPoint p(client.x, client.y);
    // The event goes to the innermost child under the point, because sendEvent does no hit testing
    // of its own. Its local position must then be converted to that child's coordinates.
    QWidget* target = w->childAt(p);
    if (!target)
        target = w;
    const QPointF local = target->mapFrom(w, QPointF(p));
    const QPointF global = w->mapToGlobal(QPointF(p));
    QMouseEvent press(QEvent::MouseButtonPress, local, global, button, button, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    // The press may have closed the window, in which case target could be gone and no release is
    // sent. The click still counts as delivered. The wnd object itself must outlive the press, as
    // it is read here.
    if (!IsWindow(wnd->m_hWnd) || !WidgetOf(wnd))
        return TRUE;
    QMouseEvent release(QEvent::MouseButtonRelease, local, global, button, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(target, &release);
    return TRUE;
}

BOOL UiTestDragBorder(CWnd* wnd, UINT edge, const RECT& rect)
{
    if (!wnd || !wnd->m_hWnd)
        return FALSE;
    UserSizing(wnd, edge, rect);
    UiTestProcessEvents();
    return TRUE;
}

// Sends a key without text, which suits shortcuts and navigation; UiTestTypeText is the one for
// entering characters. Keys outside the table give FALSE.
BOOL UiTestPressKey(CWnd* wnd, UINT vk)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return FALSE;
    // The key goes to the focused widget only if it lies in the same top-level window as wnd;
    // otherwise wnd's own widget gets it.
    QWidget* target = QApplication::focusWidget();
    if (!target || target->window() != w->window())
        target = w;
    int key = 0;
    switch (vk) {
    case VK_RETURN: key = Qt::Key_Return; break;
    case VK_ESCAPE: key = Qt::Key_Escape; break;
    case VK_TAB: key = Qt::Key_Tab; break;
    case VK_F1: key = Qt::Key_F1; break;
    case VK_DELETE: key = Qt::Key_Delete; break;
    case VK_LEFT: key = Qt::Key_Left; break;
    case VK_RIGHT: key = Qt::Key_Right; break;
    case VK_UP: key = Qt::Key_Up; break;
    case VK_DOWN: key = Qt::Key_Down; break;
    default:
        // Letters and digits need no table: both key sets use the ASCII code, so 'A' is 65 in
        // each.
        if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
            key = static_cast<int>(vk);
        break;
    }
    if (!key)
        return FALSE;
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(target, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    // The press may have moved the focus or destroyed the target. Comparing pointers does not
    // touch the target, and the release is sent only while it still holds the focus.
    if (QApplication::focusWidget() == target)
        QApplication::sendEvent(target, &release);
    return TRUE;
}

void UiTestProcessEvents()
{
    EnsureUiApplication();
    // Handling events can post new ones, so several passes let such follow-up work finish too.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents);
}

BOOL UiTestSaveWindowImage(CWnd* wnd, const char* pngPath)
{
    QWidget* w = WidgetOf(wnd);
    if (!w || !pngPath)
        return FALSE;
    // Renders the widget with its children directly, so other windows covering it do not show in
    // the picture.
    const QPixmap pm = w->grab();
    if (pm.isNull())
        return FALSE;
    return pm.save(QString::fromLocal8Bit(pngPath), "PNG") ? TRUE : FALSE;
}

// Looks for a line edit, then for one inside the control, then for a plain text edit. The caret
// counts from 0, and is left unchanged when FALSE is returned.
BOOL UiTestEditCaret(CWnd* parent, int id, int& caret)
{
    QWidget* w = ControlWidget(parent, id);
    if (auto* le = qobject_cast<QLineEdit*>(w)) {
        caret = static_cast<int>(le->cursorPosition());
        return TRUE;
    }
    if (QLineEdit* inner = w ? w->findChild<QLineEdit*>() : nullptr) {
        caret = static_cast<int>(inner->cursorPosition());
        return TRUE;
    }
    if (auto* pe = qobject_cast<QPlainTextEdit*>(w)) {
        caret = pe->textCursor().position();
        return TRUE;
    }
    return FALSE;
}

BOOL UiTestHasFocus(CWnd* parent, int id)
{
    QWidget* w = ControlWidget(parent, id);
    if (!w)
        return FALSE;
    UiTestProcessEvents();
    // The focus inside the control's window (the window itself may not be the active one
    // on a display without a window manager).
    QWidget* f = w->window()->focusWidget();
    // The focus may sit on a child of the control, such as the inner edit of a combo box, and that
    // counts as well.
    return (f && (f == w || w->isAncestorOf(f))) ? TRUE : FALSE;
}

// A missing control and an empty one both give an empty string.
CString UiTestControlText(CWnd* parent, int id)
{
    CString t;
    if (parent && parent->GetDlgItem(id))
        parent->GetDlgItemText(id, t);
    return t;
}

BOOL UiTestControlEnabled(CWnd* parent, int id)
{
    CWnd* w = parent ? parent->GetDlgItem(id) : nullptr;
    // A control that does not exist is reported as not enabled.
    return w && w->IsWindowEnabled() ? TRUE : FALSE;
}

std::string UiTestDocImagePath(const std::string& docsImages, const char* name)
{
    // Only the exact value "1" directs images into docsImages. Otherwise they go to a temporary
    // folder that ends in the user id, for example -1000, so that users sharing a machine do not
    // write into each other's folder.
    const char* wanted = std::getenv("MIVO_DOC_IMAGES");
    std::filesystem::path dir = wanted && std::string(wanted) == "1"
                                    ? std::filesystem::path(docsImages)
                                    : std::filesystem::temp_directory_path() /
                                          ("mivo-doc-images-" + std::to_string(getuid()));
    std::error_code ec;
    // With an error code this overload does not throw, and an existing folder is no error. The
    // path is returned even if the folder could not be made, so a failure shows only when the
    // image is saved.
    std::filesystem::create_directories(dir, ec);
    return (dir / name).string();
}
