/*
 * Gives top-level windows an opacity, a shape cut by a key colour and a topmost tool form, working
 * on the Qt widget behind the handle. SetLayeredWindowAttributes also stores its arguments as
 * properties of the widget, which GetLayeredWindowAttributes reads back, and IsPointInWindowShape
 * tests the mask it set.
 */
#include "ui/LayeredWindow.h"

#include "ui/Wnd_p.h"

#include <QBitmap>
#include <QImage>
#include <QPixmap>
#include <QRegion>
#include <QVariant>
#include <QWidget>

namespace {
constexpr const char* kKey = "mivoLayeredKey";
constexpr const char* kAlpha = "mivoLayeredAlpha";
constexpr const char* kFlags = "mivoLayeredFlags";
}  // namespace

BOOL SetLayeredWindowAttributes(HWND hwnd, COLORREF key, BYTE alpha, DWORD flags)
{
    QWidget* w = WidgetOf(hwnd);
    if (!w || !w->isWindow())
        return FALSE;
    w->setProperty(kKey, static_cast<unsigned>(key));
    w->setProperty(kAlpha, static_cast<unsigned>(alpha));
    w->setProperty(kFlags, static_cast<unsigned>(flags));
    w->setWindowOpacity((flags & LWA_ALPHA) ? alpha / 255.0 : 1.0);
    if (flags & LWA_COLORKEY) {
        // The shape is a snapshot: what the window paints later does not change it until this
        // function is called again.
        const QImage picture = w->grab().toImage().convertToFormat(QImage::Format_RGB32);
        const QRgb rgb = qRgb(GetRValue(key), GetGValue(key), GetBValue(key));
        // The shape: every pixel but the key's (the mask's set bits are what stays).
        if (!picture.isNull())
            w->setMask(QRegion(QBitmap::fromImage(picture.createMaskFromColor(rgb, Qt::MaskOutColor))).xored(
                QRegion(picture.rect())));
    } else {
        w->clearMask();
    }
    return TRUE;
}

BOOL GetLayeredWindowAttributes(HWND hwnd, COLORREF* key, BYTE* alpha, DWORD* flags)
{
    QWidget* w = WidgetOf(hwnd);
    // The flags property marks a window that was given attributes; even flags of 0 leave a valid
    // property.
    if (!w || !w->property(kFlags).isValid())
        return FALSE;
    if (key)
        *key = static_cast<COLORREF>(w->property(kKey).toUInt());
    if (alpha)
        *alpha = static_cast<BYTE>(w->property(kAlpha).toUInt());
    if (flags)
        *flags = static_cast<DWORD>(w->property(kFlags).toUInt());
    return TRUE;
}

BOOL IsPointInWindowShape(HWND hwnd, POINT client)
{
    QWidget* w = WidgetOf(hwnd);
    if (!w || !w->rect().contains(client.x, client.y))
        return FALSE;
    // An empty mask means that no shape was set, so the whole rectangle counts.
    return w->mask().isEmpty() || w->mask().contains(QPoint(client.x, client.y)) ? TRUE : FALSE;
}

BOOL MakeTopMostToolWindow(HWND hwnd)
{
    QWidget* w = WidgetOf(hwnd);
    if (!w || !w->isWindow())
        return FALSE;
    // Read before the flags change, because setWindowFlags hides a visible widget and it has to be
    // shown again.
    const bool shown = w->isVisible();
    w->setWindowFlags(Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint | Qt::WindowDoesNotAcceptFocus);
    w->setAttribute(Qt::WA_ShowWithoutActivating);
    if (shown)
        w->show();
    return TRUE;
}
