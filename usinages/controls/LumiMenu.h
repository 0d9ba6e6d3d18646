// Owner-drawn menus: each item may show a picture taken from a toolbar resource by its
// command id; check marks are ticks or dots in a small box; the menu is drawn in the
// Windows XP style (a picture band on the left, a light selection with a frame) on Windows XP
// with a non-classic theme, and in the classic style elsewhere. A process-wide register of the
// pop-ups the class made lets a window tell whether a measuring request or a menu key belongs
// to one of them.
#pragma once

#include "ui/ImageList.h"
#include "ui/Menu.h"

#include <string>
#include <vector>

// The record of one item (the item's owner-draw data), owned by its menu.
struct LumiMenuData
{
    std::wstring text;          // with an optional tab before the accelerator
    int globalImageIndex = -1;  // the picture in the shared command-image list
    UINT flags = 0;             // as appended, MF_OWNERDRAW added
    UINT_PTR commandId = 0;     // the pop-up's handle for a pop-up item
    bool synced = false;
};

class LumiMenu : public CMenu
{
    DECLARE_DYNAMIC(LumiMenu)
public:
    LumiMenu();
    ~LumiMenu() override;

    std::vector<LumiMenuData*> items;
    std::vector<HMENU> popups;      // pop-ups made by LoadMenu / AppendItem, deleted with the menu
    int iconWidth = 16;
    int iconHeight = 15;
    bool builtFromResource = false;

    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    // Builds the whole menu tree from a menu resource; FALSE (the menu left as it was) when
    // there is none.
    virtual BOOL LoadMenu(UINT resourceId);
    virtual BOOL LoadMenu(LPCTSTR resourceName);
    // Unregisters the menu and its pop-ups, deletes the pop-ups it made, frees the records and
    // destroys the menu.
    virtual BOOL DestroyMenu();

    // Appends an owner-drawn item (command 0: a separator); the picture comes from the toolbar
    // resource's button of the command (-1: the picture the command already has, if any).
    BOOL AppendItem(const wchar_t* text, UINT flags, UINT_PTR commandId, int toolbarId = -1);
    BOOL AppendItem(LPCTSTR text, UINT flags, UINT_PTR commandId, int toolbarId = -1);
    BOOL ReplaceItem(UINT position, UINT flags, UINT_PTR commandId, LPCTSTR text);

    static BOOL IsRegistered(HMENU menu);
    static BOOL IsRegistered(const CMenu* menu) { return menu && IsRegistered(menu->m_hMenu); }
    // The WM_MENUCHAR answer for a character: the item that underlines it, executed; 0 when
    // none does or the menu is not one of this class.
    static LRESULT FindMenuKey(UINT ch, UINT flags, CMenu* menu);

    // Process-wide: the command-image list and the command of each of its pictures (normal,
    // then faded and shadow in the XP style with raised pictures).
    static CImageList& CommandImages();
    static const std::vector<UINT>& CommandImageIds();
    // The classic-theme flag, read from the settings store on first use; Refresh reads it again.
    static bool ClassicTheme();
    static void RefreshClassicTheme();
    // Windows XP with a non-classic theme.
    static bool XpThemed();

private:
    void Synchronise();
    void AlignAccelerators();
    void RestoreTopLevelTexts();
    int AddCommandPicture(UINT command, const CImageList& source, int index);
    void DrawXp(CDC& dc, const DRAWITEMSTRUCT& dis, const LumiMenuData& data);
    void DrawClassic(CDC& dc, const DRAWITEMSTRUCT& dis, const LumiMenuData& data);
    int ExtraMargin() const;
};

// A colour lightened by a factor f (0 < f <= 1; other factors leave it): each channel becomes
// f * (255 - channel) + channel, truncated.
COLORREF LightenColour(COLORREF colour, double factor);
