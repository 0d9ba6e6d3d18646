/*
 * Shows the program's icon in the desktop's tray through Qt's tray icon. CreateShellTray hands out
 * the object behind its interface; the caller sets picture, tip and visibility, and clicks come
 * back as window message numbers through the handler given to SetMouseHandler. Pictures are looked
 * up by icon handle.
 */
#include "ui/ShellTray.h"

#include "ui/Resources_p.h"
#include "ui/winmsg.h"

#include <QApplication>
#include <QIcon>
#include <QPixmap>
#include <QSystemTrayIcon>

namespace {

// Goes from code page 1252 through UTF-8, which is what fromStdString expects: byte 0xE9 becomes
// two bytes and then one é.
QString Text(const CString& s)
{
    return QString::fromStdString(Cp1252ToUtf8(std::string_view(s.GetString(), static_cast<size_t>(s.GetLength()))));
}

// The pixmap has its own pixels, so the icon may be destroyed afterwards. An unknown handle gives
// an empty icon.
QIcon ToQIcon(HICON icon)
{
    const QImage* img = IconImage(icon);
    return img ? QIcon(QPixmap::fromImage(*img)) : QIcon();
}

class QtShellTray : public IShellTray
{
public:
    QtShellTray()
    {
        QObject::connect(&m_icon, &QSystemTrayIcon::activated, [this](QSystemTrayIcon::ActivationReason r) {
            // Tested at each click, since clicks can arrive before a handler is set and an empty
            // function throws when called.
            if (!m_handler)
                return;
            switch (r) {
            case QSystemTrayIcon::Context: m_handler(WM_RBUTTONUP); break;
            case QSystemTrayIcon::DoubleClick: m_handler(WM_LBUTTONDBLCLK); break;
            case QSystemTrayIcon::Trigger: m_handler(WM_LBUTTONUP); break;
            case QSystemTrayIcon::MiddleClick: m_handler(WM_MBUTTONUP); break;
            default: break;
            }
        });
        QObject::connect(&m_icon, &QSystemTrayIcon::messageClicked, [this] {
            if (m_handler)
                m_handler(NIN_BALLOONUSERCLICK);
        });
    }
    bool IsAvailable() const override { return QSystemTrayIcon::isSystemTrayAvailable(); }
    bool Add(HICON icon, const CString& tip, bool hidden) override
    {
        if (!IsAvailable())
            return false;
        m_icon.setIcon(ToQIcon(icon));
        m_icon.setToolTip(Text(tip));
        m_icon.setVisible(!hidden);
        return true;
    }
    bool SetIcon(HICON icon) override
    {
        // Stored even without a tray; the result tells only whether one is there now.
        m_icon.setIcon(ToQIcon(icon));
        return IsAvailable();
    }
    bool SetTip(const CString& tip) override
    {
        m_icon.setToolTip(Text(tip));
        return IsAvailable();
    }
    bool SetHidden(bool hidden) override
    {
        m_icon.setVisible(!hidden);
        return IsAvailable();
    }
    bool ShowBalloon(const CString& title, const CString& text, UINT iconFlags, UINT timeoutMs) override
    {
        if (!IsAvailable() || !QSystemTrayIcon::supportsMessages())
            return false;
        // The flags are compared as a whole value, so anything but these three shows no symbol.
        const QSystemTrayIcon::MessageIcon kind = iconFlags == NIIF_INFO      ? QSystemTrayIcon::Information
                                                  : iconFlags == NIIF_WARNING ? QSystemTrayIcon::Warning
                                                  : iconFlags == NIIF_ERROR   ? QSystemTrayIcon::Critical
                                                                              : QSystemTrayIcon::NoIcon;
        m_icon.showMessage(Text(title), Text(text), kind, static_cast<int>(timeoutMs));
        return true;
    }
    bool Remove() override
    {
        // Only hides: picture, tip and handler stay, and SetHidden(false) brings the icon back.
        m_icon.hide();
        return true;
    }
    void SetMouseHandler(std::function<void(UINT)> handler) override { m_handler = std::move(handler); }

private:
    QSystemTrayIcon m_icon;
    std::function<void(UINT)> m_handler;
};

}  // namespace

std::unique_ptr<IShellTray> CreateShellTray()
{
    return std::make_unique<QtShellTray>();
}
