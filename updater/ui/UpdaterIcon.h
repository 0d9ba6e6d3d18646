// The updater's window icon: the settings' icon file at 64 x 64, else the built-in icon 106.
#pragma once

#include <string>

struct HICON__;
class CWnd;

// An icon of a picture file scaled to 64 x 64; none when the file is missing or does not load.
// The caller destroys it.
HICON__* LoadIconFile(const std::u16string& path);
// The settings' icon file (UPDATER/ICON) or, when it gives none, the built-in icon 106. The
// caller destroys it.
HICON__* LoadUpdaterIcon();

// The icon of one window: loaded and set as the window's big icon by Apply, destroyed with
// the holder (the window keeps only the handle).
class CUpdaterWindowIcon
{
public:
    CUpdaterWindowIcon() = default;
    CUpdaterWindowIcon(const CUpdaterWindowIcon&) = delete;
    CUpdaterWindowIcon& operator=(const CUpdaterWindowIcon&) = delete;
    ~CUpdaterWindowIcon();
    void Apply(CWnd& window);
    HICON__* Get() const { return m_icon; }

private:
    HICON__* m_icon = nullptr;
};
