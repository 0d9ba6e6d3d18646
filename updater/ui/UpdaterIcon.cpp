/*
 * Makes the updater's window icon from the settings' picture file, falling back to a built-in
 * resource, and ties the handle's life to a holder object.
 */
#include "updater/ui/UpdaterIcon.h"

#include "updater/ui/ModeSilent.h"

#include "ui/DC.h"
#include "ui/ImageIO.h"
#include "ui/PaintDC.h"
#include "ui/Resources.h"
#include "ui/Wnd.h"
#include "base/widetext.h"

#include "UpdaterSettings.h"

#include <sys/stat.h>

HICON LoadIconFile(const std::u16string& path)
{
    struct stat st{};
    if (path.empty() || ::stat(Utf16ToUtf8(path).c_str(), &st) != 0 || !S_ISREG(st.st_mode))
        return nullptr;
    CBitmap picture;
    if (!LoadImageFile(Utf16ToCp1252(path).c_str(), picture))
        return nullptr;
    BITMAP bm{};
    picture.GetBitmap(&bm);
    CBitmap scaled;
    CClientDC screen(nullptr);
    scaled.CreateCompatibleBitmap(&screen, 64, 64);
    CDC from, to;
    from.CreateCompatibleDC(&screen);
    to.CreateCompatibleDC(&screen);
    CBitmap* oldFrom = from.SelectObject(&picture);
    CBitmap* oldTo = to.SelectObject(&scaled);
    // The whole picture is stretched to the square without keeping its proportions: 128 x 32 is
    // halved in width and doubled in height.
    to.StretchBlt(0, 0, 64, 64, &from, 0, 0, bm.bmWidth, bm.bmHeight, SRCCOPY);
    from.SelectObject(oldFrom);
    to.SelectObject(oldTo);
    ICONINFO info{TRUE, 32, 32, nullptr, static_cast<HBITMAP>(scaled.GetSafeHandle())};
    return CreateIconIndirect(&info);
}

HICON LoadUpdaterIcon()
{
    if (HICON icon = LoadIconFile(CUpdaterSettings::Instance().GetIcon()))
        return icon;
    RegisterSilentModeResources();
    return LoadIconResource(CModeSilent::IDI_SILENT_NORMAL);
}

CUpdaterWindowIcon::~CUpdaterWindowIcon()
{
    // The holder has to outlive the window's use of the icon, since the handle is dead from here
    // on.
    if (m_icon)
        DestroyIcon(m_icon);
}

void CUpdaterWindowIcon::Apply(CWnd& window)
{
    // The old icon is destroyed only after the window has been given the new one, so a repeated
    // Apply never leaves it with a dead handle.
    HICON old = m_icon;
    m_icon = LoadUpdaterIcon();
    window.SetIcon(m_icon, TRUE);
    if (old)
        DestroyIcon(old);
}
