// Test support: mouse and keyboard input, grabs and menu snapshots.
#include "ui/UiTest.h"

#include "ui/DC_p.h"
#include "ui/SysUi.h"
#include "ui/Wnd_p.h"

#include <QApplication>
#include <QComboBox>
#include <QEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QUrl>
#include <QDropEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPixmap>
#include <QPointer>

#include <algorithm>
#include <string>

namespace {

// The flag, not the path, marks a pending request: an empty path is a valid one that fills the
// bitmap alone. One request is held at a time, so a second UiTestSetMenuSnapshot replaces one not
// yet taken.
bool g_menuSnapshotWanted = false;
std::string g_menuSnapshot;
int g_menuSnapshotHot = -1;
// Not owned: only the pointer is kept, so the caller's bitmap has to live until the menu has taken
// the request.
CBitmap* g_menuSnapshotBitmap = nullptr;

// Letters and digits need no table because both sides use their ASCII codes ('A' is 65 in each). 0
// means a key that is not listed, which UiTestKey answers with FALSE before sending anything.
int QtKey(UINT vk)
{
    if ((vk >= 'A' && vk <= 'Z') || (vk >= '0' && vk <= '9'))
        return static_cast<int>(vk);
    // Both numberings run without gaps here: VK_F5 is VK_F1 + 4 and becomes Qt::Key_F1 + 4, which
    // is Key_F5.
    if (vk >= VK_F1 && vk <= VK_F12)
        return Qt::Key_F1 + static_cast<int>(vk - VK_F1);
    switch (vk) {
    case VK_BACK: return Qt::Key_Backspace;
    case VK_TAB: return Qt::Key_Tab;
    case VK_RETURN: return Qt::Key_Return;
    case VK_SHIFT: return Qt::Key_Shift;
    case VK_CONTROL: return Qt::Key_Control;
    case VK_MENU: return Qt::Key_Alt;
    case VK_ESCAPE: return Qt::Key_Escape;
    case VK_SPACE: return Qt::Key_Space;
    case VK_PRIOR: return Qt::Key_PageUp;
    case VK_NEXT: return Qt::Key_PageDown;
    case VK_END: return Qt::Key_End;
    case VK_HOME: return Qt::Key_Home;
    case VK_LEFT: return Qt::Key_Left;
    case VK_UP: return Qt::Key_Up;
    case VK_RIGHT: return Qt::Key_Right;
    case VK_DOWN: return Qt::Key_Down;
    case VK_INSERT: return Qt::Key_Insert;
    case VK_DELETE: return Qt::Key_Delete;
    default: return 0;
    }
}

// Takes the same flag word as Buttons; each of the two reads its own bits and ignores the rest.
Qt::KeyboardModifiers Modifiers(UINT flags)
{
    Qt::KeyboardModifiers m = Qt::NoModifier;
    if (flags & MK_CONTROL)
        m |= Qt::ControlModifier;
    if (flags & MK_SHIFT)
        m |= Qt::ShiftModifier;
    if (flags & UITEST_ALT)
        m |= Qt::AltModifier;
    return m;
}

Qt::MouseButtons Buttons(UINT flags)
{
    Qt::MouseButtons b = Qt::NoButton;
    if (flags & MK_LBUTTON)
        b |= Qt::LeftButton;
    if (flags & MK_RBUTTON)
        b |= Qt::RightButton;
    if (flags & MK_MBUTTON)
        b |= Qt::MiddleButton;
    return b;
}

// A focused widget anywhere in the same top-level window gets the keys, so a key sent to a dialog
// reaches the edit inside it. When the focus is in another top-level window or nowhere, the
// window's own widget gets them.
QWidget* KeyTarget(CWnd* wnd)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return nullptr;
    QWidget* f = QApplication::focusWidget();
    if (f && (f == w || w->isAncestorOf(f) || f->window() == w->window()))
        return f;
    return w;
}

} // namespace

// Hands the request out once: the flag is cleared, so the menu after this one draws no snapshot.
// When nothing is pending, the three output arguments stay untouched.
bool UiTestTakeMenuSnapshot(std::string& path, int& hotIndex, CBitmap*& into)
{
    if (!g_menuSnapshotWanted)
        return false;
    g_menuSnapshotWanted = false;
    path = g_menuSnapshot;
    hotIndex = g_menuSnapshotHot;
    into = g_menuSnapshotBitmap;
    return true;
}

void UiTestSetMenuSnapshot(const char* pngPath, int hotIndex, CBitmap* into)
{
    g_menuSnapshotWanted = true;
    // A std::string cannot be built from a null pointer, so "no file" is stored as an empty path.
    g_menuSnapshot = pngPath ? pngPath : "";
    g_menuSnapshotHot = hotIndex;
    g_menuSnapshotBitmap = into;
}

// The image into a bitmap (Menu.cpp's snapshots).
void UiTestImageToBitmap(const QImage& image, CBitmap* bitmap)
{
    if (!bitmap || image.isNull())
        return;
    // The old picture is given up before the new one is made; when CreateBitmap fails it is gone
    // too.
    bitmap->DeleteObject();
    if (!bitmap->CreateBitmap(image.width(), image.height(), 1, 32, nullptr))
        return;
    // The pixels are written straight into the image behind the bitmap, in the 32-bit form that
    // CreateBitmap was asked for.
    if (QImage* dst = gdi::BitmapImage(bitmap))
        *dst = image.convertToFormat(QImage::Format_RGB32);
}

// The event is sent directly, not queued, so the handlers have run when this returns. TRUE says
// that it was sent, not that a widget accepted it.
BOOL UiTestMouse(CWnd* wnd, UINT message, CPoint client, UINT keyFlags)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return FALSE;
    QEvent::Type type = QEvent::MouseMove;
    Qt::MouseButton button = Qt::NoButton;
    switch (message) {
    case WM_MOUSEMOVE: break;
    case WM_LBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::LeftButton; break;
    case WM_LBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::LeftButton; break;
    case WM_LBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::LeftButton; break;
    case WM_RBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::RightButton; break;
    case WM_RBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::RightButton; break;
    case WM_RBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::RightButton; break;
    case WM_MBUTTONDOWN: type = QEvent::MouseButtonPress; button = Qt::MiddleButton; break;
    case WM_MBUTTONUP: type = QEvent::MouseButtonRelease; button = Qt::MiddleButton; break;
    case WM_MBUTTONDBLCLK: type = QEvent::MouseButtonDblClick; button = Qt::MiddleButton; break;
    default: return FALSE;
    }
    // The point goes through screen coordinates so that the receiver gets it in its own: client
    // (15, 25) over a child placed at (10, 20) arrives there as (5, 5).
    const QPointF global = w->mapToGlobal(QPointF(client.x, client.y));
    QWidget* target = nullptr;
    // The capture is asked first, so a drag that leaves the window still reaches its owner.
    // Otherwise the child under the point gets the event, or the window itself where no child
    // lies.
    if (CWnd* cap = CWnd::GetCapture())
        target = WidgetOf(cap);
    if (!target) {
        target = w->childAt(QPoint(client.x, client.y));
        if (!target)
            target = w;
    }
    // Qt counts the button of a press among those held, and no longer counts it on release.
    // WM_LBUTTONDOWN with flags 0 gives "left held"; WM_LBUTTONUP with MK_LBUTTON gives none.
    // Other buttons in the flags stay held.
    Qt::MouseButtons held = Buttons(keyFlags);
    if (type == QEvent::MouseButtonPress || type == QEvent::MouseButtonDblClick)
        held |= button;
    else if (type == QEvent::MouseButtonRelease)
        held &= ~Qt::MouseButtons(button);
    const QPointF local = target->mapFromGlobal(global);
    QMouseEvent ev(type, local, global, button, held, Modifiers(keyFlags));
    QApplication::sendEvent(target, &ev);
    return TRUE;
}

BOOL UiTestMouseLeave(CWnd* wnd)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return FALSE;
    QEvent leave(QEvent::Leave);
    QApplication::sendEvent(w, &leave);
    return TRUE;
}

BOOL UiTestKey(CWnd* wnd, UINT vk, UINT modifiers, BOOL release)
{
    QWidget* target = KeyTarget(wnd);
    const int key = QtKey(vk);
    if (!target || !key)
        return FALSE;
    // Qt's edit widgets insert the event's text, not its key code. 'A' without MK_SHIFT gives 65 -
    // 65 + 97 = 97, "a". Arrows, Tab and function keys keep an empty text.
    QString text;
    if (vk >= 'A' && vk <= 'Z')
        text = QString(QChar((modifiers & MK_SHIFT) ? vk : vk - 'A' + 'a'));
    else if (vk >= '0' && vk <= '9')
        text = QString(QChar(vk));
    else if (vk == VK_SPACE)
        text = QStringLiteral(" ");
    else if (vk == VK_RETURN)
        text = QStringLiteral("\r");
    else if (vk == VK_ESCAPE)
        text = QString(QChar(27));
    // With Ctrl or Alt the key is a command: Ctrl+C must not also type a "c".
    if (modifiers & (MK_CONTROL | UITEST_ALT))
        text.clear();
    // The window may destroy itself, and its object with it, while it handles the key: after
    // the press it is found again by its handle (never reused), not by the object.
    const HWND hwnd = wnd->m_hWnd;
    // Turns null when the widget is destroyed, which the plain pointer would not show.
    const QPointer<QWidget> guard(target);
    QKeyEvent press(QEvent::KeyPress, key, Modifiers(modifiers), text);
    QApplication::sendEvent(target, &press);
    if (release) {
        // The release goes where the press went, unless the key moved the focus or the window went.
        CWnd* again = CWnd::FromHandle(hwnd);
        QKeyEvent up(QEvent::KeyRelease, key, Modifiers(modifiers), text);
        // The order matters: the window and the widget are checked first, and only then is the
        // focus looked up again. After a Tab that moved the focus, the release is left out and the
        // result is still TRUE.
        if (again && guard && KeyTarget(again) == target)
            QApplication::sendEvent(target, &up);
    }
    return TRUE;
}

// The receiver is chosen once, before the first character; if a character moves the focus, the
// rest still goes to the first widget.
BOOL UiTestChars(CWnd* wnd, LPCTSTR text, UINT modifiers)
{
    QWidget* target = KeyTarget(wnd);
    if (!target || !text)
        return FALSE;
    // Stops when a character closes the window (see UiTestKey).
    const HWND hwnd = wnd->m_hWnd;
    const QPointer<QWidget> guard(target);
    // Both checks are needed: the focused widget can go while its window stays, and the window's
    // handle can go before the widget does.
    auto alive = [&]() { return guard && CWnd::FromHandle(hwnd); };
    for (QChar ch : ToQString(text)) {
        if (!alive())
            break;
        // Letters carry the code of their capital ('a' has key 65), other characters key 0, and
        // the text tells them apart. Unlike in UiTestKey, the text stays whatever the modifiers
        // are.
        QKeyEvent press(QEvent::KeyPress, ch.isLetter() ? ch.toUpper().unicode() : 0, Modifiers(modifiers), QString(ch));
        QApplication::sendEvent(target, &press);
        QKeyEvent up(QEvent::KeyRelease, ch.isLetter() ? ch.toUpper().unicode() : 0, Modifiers(modifiers), QString(ch));
        if (alive())
            QApplication::sendEvent(target, &up);
    }
    return TRUE;
}

BOOL UiTestChooseComboItem(CWnd* combo, int index)
{
    // The cast gives null for a window that is no combo box, so that case ends in FALSE like an
    // index out of range.
    auto* c = qobject_cast<QComboBox*>(WidgetOf(combo));
    if (!c || index < 0 || index >= c->count())
        return FALSE;
    c->setCurrentIndex(index);
    c->hidePopup();
    // setCurrentIndex announces only the change of index. Qt emits activated for a user's choice
    // alone, so it is emitted here by hand, also when the index was already current.
    emit c->activated(index);
    return TRUE;
}

void UiTestActivateApp(BOOL active) { BroadcastActivateApp(active); }

BOOL UiTestGrabWindow(CWnd* wnd, CBitmap& bitmap)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return FALSE;
    // The widget is drawn into an image of its own, so windows lying over it on the screen do not
    // show.
    const QImage img = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (img.isNull())
        return FALSE;
    // Up to here a failure leaves the caller's bitmap as it was; from here its old contents are
    // lost.
    bitmap.DeleteObject();
    if (!bitmap.CreateBitmap(img.width(), img.height(), 1, 32, nullptr))
        return FALSE;
    QImage* dst = gdi::BitmapImage(&bitmap);
    if (!dst)
        return FALSE;
    *dst = img;
    return TRUE;
}

BOOL UiTestSaveScreenImage(const RECT& screenRect, const char* pngPath)
{
    if (!pngPath)
        return FALSE;
    // RECT's right and bottom lie just outside the area, so 100 to 300 is 200 wide. An empty or
    // inverted rectangle is refused below.
    const QRect area(screenRect.left, screenRect.top, screenRect.right - screenRect.left, screenRect.bottom - screenRect.top);
    if (area.isEmpty())
        return FALSE;
    QImage canvas(area.size(), QImage::Format_RGB32);
    // This ground shows wherever no window covers the rectangle.
    canvas.fill(QColor(58, 110, 165));
    QPainter p(&canvas);
    std::vector<QWidget*> tops;
    for (QWidget* t : QApplication::topLevelWidgets())
        if (t->isVisible())
            tops.push_back(t);
    auto rank = [](QWidget* t) {
        const Qt::WindowType k = t->windowType();
        // The window list has no stacking order: a modal dialog lies over the other windows.
        return k == Qt::ToolTip ? 4 : k == Qt::Popup ? 3 : k == Qt::Tool ? 2 : t->isModal() ? 1 : 0;
    };
    // Higher ranks are painted later and so lie on top. The stable sort keeps the toolkit's order
    // among windows of equal rank.
    std::stable_sort(tops.begin(), tops.end(), [&](QWidget* a, QWidget* b) { return rank(a) < rank(b); });
    // With the area starting at (100, 50), a window at (150, 80) is drawn at (50, 30); what falls
    // outside the canvas is cut off.
    for (QWidget* t : tops)
        p.drawPixmap(t->geometry().topLeft() - area.topLeft(), t->grab());
    // The painter has to let go of the image before it is saved.
    p.end();
    return canvas.save(QString::fromLocal8Bit(pngPath), "PNG") ? TRUE : FALSE;
}

UiTestDragResult UiTestDragData(CWnd* wnd, const std::vector<std::pair<CString, std::string>>& formats)
{
    UiTestDragResult result;
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return result;
    // The data lives only as long as this call, and the events carry a pointer to it: a handler
    // that needs it later must copy it.
    QMimeData data;
    for (const auto& [mime, bytes] : formats)
        data.setData(QString::fromStdString(mime.GetString()),
                     QByteArray(bytes.data(), static_cast<qsizetype>(bytes.size())));
    const QPoint at(w->width() / 2, w->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return result;
    QDragMoveEvent move(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &move);
    // Accepting is not enough: a handler that accepts but changes the action to move or link
    // counts as showing no copy.
    result.copyShown = move.isAccepted() && move.dropAction() == Qt::CopyAction;
    if (!result.copyShown) {
        // The window took the enter, so it is told that the drag is over and can end whatever it
        // began then.
        QDragLeaveEvent leave;
        QApplication::sendEvent(w, &leave);
        return result;
    }
    QDropEvent drop(QPointF(at), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    result.dropped = drop.isAccepted() ? TRUE : FALSE;
    return result;
}

BOOL UiTestDropFiles(CWnd* wnd, const std::vector<CString>& paths)
{
    QWidget* w = WidgetOf(wnd);
    if (!w)
        return FALSE;
    QMimeData data;
    QList<QUrl> urls;
    // Paths are read in the locale's 8-bit encoding, not through ToQString.
    for (const CString& p : paths)
        urls << QUrl::fromLocalFile(QString::fromLocal8Bit(p.GetString()));
    data.setUrls(urls);
    const QPointF at(w->width() / 2.0, w->height() / 2.0);
    // Only enter and drop are sent, with no move between them; a window that decides in its move
    // handler is driven by UiTestDragData instead.
    QDragEnterEvent enter(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &enter);
    if (!enter.isAccepted())
        return FALSE;
    QDropEvent drop(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(w, &drop);
    return drop.isAccepted() ? TRUE : FALSE;
}
