// The tab control (window class "SysTabControl32"): a row of tabs with texts and pictures of
// an image list over a display area where the caller places the pages. Child windows of the
// control go into the display area; TCM_ADJUSTRECT answers that area in their coordinates.
#pragma once

#include "ui/ImageList.h"
#include "ui/Wnd.h"

inline constexpr const char* WC_TABCONTROL = "SysTabControl32";

inline constexpr UINT TCM_FIRST = 0x1300;
inline constexpr UINT TCM_GETIMAGELIST = TCM_FIRST + 2;
inline constexpr UINT TCM_SETIMAGELIST = TCM_FIRST + 3;
inline constexpr UINT TCM_GETITEMCOUNT = TCM_FIRST + 4;
inline constexpr UINT TCM_GETITEM = TCM_FIRST + 5;
inline constexpr UINT TCM_SETITEM = TCM_FIRST + 6;
inline constexpr UINT TCM_INSERTITEM = TCM_FIRST + 7;
inline constexpr UINT TCM_DELETEITEM = TCM_FIRST + 8;
inline constexpr UINT TCM_DELETEALLITEMS = TCM_FIRST + 9;
inline constexpr UINT TCM_GETITEMRECT = TCM_FIRST + 10;
inline constexpr UINT TCM_GETCURSEL = TCM_FIRST + 11;
inline constexpr UINT TCM_SETCURSEL = TCM_FIRST + 12;
inline constexpr UINT TCM_ADJUSTRECT = TCM_FIRST + 40;

inline constexpr UINT TCN_FIRST = 0u - 550u;
inline constexpr UINT TCN_SELCHANGE = TCN_FIRST - 1;
inline constexpr UINT TCN_SELCHANGING = TCN_FIRST - 2;

inline constexpr UINT TCIF_TEXT = 0x0001;
inline constexpr UINT TCIF_IMAGE = 0x0002;
inline constexpr UINT TCIF_PARAM = 0x0008;

struct TCITEM
{
    UINT mask = 0;
    DWORD dwState = 0;
    DWORD dwStateMask = 0;
    LPSTR pszText = nullptr;
    int cchTextMax = 0;
    int iImage = -1;
    LPARAM lParam = 0;
};

class CTabCtrl : public CWnd
{
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;

    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const;
    int GetItemCount() const;
    BOOL GetItem(int item, TCITEM* tcItem) const;
    BOOL SetItem(int item, TCITEM* tcItem);
    // The new tab's index, -1 on failure.
    int InsertItem(int item, LPCTSTR text, int image = -1);
    int InsertItem(int item, TCITEM* tcItem);
    BOOL DeleteItem(int item);
    BOOL DeleteAllItems();
    BOOL GetItemRect(int item, LPRECT rect) const;
    int GetCurSel() const;
    // Selects a tab without TCN_ notifications; answers the former selection.
    int SetCurSel(int item);
    // larger FALSE: the display area of a window rectangle (in the coordinates of the
    // control's child windows); TRUE: the window rectangle around a display area.
    void AdjustRect(BOOL larger, LPRECT rect);
};
