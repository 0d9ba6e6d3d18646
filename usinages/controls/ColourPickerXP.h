// The colour button of the dialogs and bars: a push button with a swatch and a drop-down
// arrow, or (combo look) a swatch followed by the colour's name or values. A click, Down or F4
// opens the palette pop-up (CColourPalettePopup).
//
// Messages to the parent (wParam the colour, lParam the picker's control id):
// CPN_SELCHANGE when the selection changes, CPN_DROPDOWN when the pop-up opens, CPN_CLOSEUP
// when it closes (before CPN_SELENDOK or CPN_SELENDCANCEL).
#pragma once

#include "controls/ThemeHandle.h"
#include "ui/Controls.h"

inline constexpr UINT CPN_SELCHANGE = WM_USER + 1001;      // 2025
inline constexpr UINT CPN_DROPDOWN = WM_USER + 1002;       // 2026
inline constexpr UINT CPN_CLOSEUP = WM_USER + 1003;        // 2027
inline constexpr UINT CPN_SELENDOK = WM_USER + 1004;       // 2028
inline constexpr UINT CPN_SELENDCANCEL = WM_USER + 1005;   // 2029

// The automatic colour: the picker then stands for its default colour.
inline constexpr COLORREF CLR_AUTOMATIC = 0xFF000000;

// The palette shared by every picker: 40 named colours in 8 columns.
struct ColourTableEntry
{
    COLORREF colour;
    CString name;   // at most 255 characters
};
inline constexpr int kColourPaletteCount = 40;
// The palette's entry count (40; a pop-up takes at most 100).
int ColourPaletteCount();
const ColourTableEntry& ColourPaletteEntry(int index);
// The palette index of a colour, -1 when it is not in the palette.
int ColourPaletteIndex(COLORREF colour);
// Names entry i with string firstId + i, keeping the default name where a string is missing;
// 0 restores the 40 default names.
void SetColorNames(UINT firstId);
// The program's strings of the palette: 199 "Plus de couleurs" and the names 200 to 239, in
// the program's string table (added where missing).
void RegisterColourPickerStrings();

class CColourPickerXP : public CButton
{
public:
    CColourPickerXP();
    ~CColourPickerXP() override;

    BOOL Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CButton::Create;

    virtual COLORREF GetColor(BOOL resolveAutomatic) const;
    virtual COLORREF GetColor() const;
    virtual void SetColor(COLORREF colour);
    virtual COLORREF GetDefaultColor() const;
    virtual void SetDefaultColor(COLORREF colour);
    virtual void SetCustomText(LPCTSTR text);
    virtual void SetDefaultText(LPCTSTR text);
    virtual void SetTrackSelection(BOOL track);
    virtual BOOL GetTrackSelection() const;
    virtual void SetComboLook(BOOL combo);
    virtual BOOL GetComboLook() const;
    virtual void SetValueLetters(LPCTSTR letters);
    virtual void SetShowValuesWithName(BOOL show);
    virtual BOOL GetShowValuesWithName() const;
    // Combo look only: redraws the drop-down button part hot or normal.
    virtual void DrawHot(BOOL hot);

    BOOL IsPopupOpen() const { return popupOpen != 0; }
    // The sketcher's variant, for every picker of the program: the top-level owner's redrawing
    // is off while the pop-up is created, and the owner then gets its activation and redraw
    // messages (also when the creation failed).
    static bool& OwnerRedrawAroundPopup();
    CString GetDefaultText() const { return defaultText; }
    CString GetCustomText() const { return customText; }
    // The text the combo look shows: the default text for automatic, a palette colour's name
    // (followed by its values with showValuesWithName), else the three values.
    CString ComboText() const;

    void PreSubclassWindow() override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    void OpenPopup();
    CRect DropDownRect() const;
    void OpenThemes();

    COLORREF colour = CLR_AUTOMATIC;
    COLORREF defaultColour;
    CString defaultText = "Automatic";
    CString customText = "More Colors...";
    int popupOpen = 0;
    int trackSelection = 0;
    int hover = 0;
    int flatMenus = 0;
    int comboLook = 0;
    int showValuesWithName = 0;
    CString valueLetters = "RGB";
    CThemeHandle buttonTheme;
    CThemeHandle editTheme;
    CThemeHandle comboTheme;
    bool themesOpened = false;
};
