// The list view (report view) and its header control.
//
// The list view draws its rows itself: before each row and cell it sends NM_CUSTOMDRAW to
// its parent (reflected to the list object first), which may change the colours or ask for a
// notification after painting; with LVS_OWNERDRAWFIXED each row is drawn by DrawItem. Check
// boxes are the state images 1 (unchecked) and 2 (checked). With group view on, the rows are
// shown under their groups' captions, in group order; rows of no group are not shown.
// The header is a child window of the list with id 0; the list forwards the header's
// notifications to its own parent.
#pragma once

#include "ui/CommCtrl.h"
#include "ui/ImageList.h"
#include "ui/OwnerDraw.h"

class CHeaderCtrl : public CWnd
{
    DECLARE_DYNAMIC(CHeaderCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    int GetItemCount() const;
    int InsertItem(int index, HDITEM* item);
    BOOL DeleteItem(int index);
    BOOL GetItem(int index, HDITEM* item) const;
    BOOL SetItem(int index, HDITEM* item);
    BOOL GetItemRect(int index, LPRECT rect) const;
    CImageList* SetImageList(CImageList* list);
    CImageList* GetImageList() const;
    int SetBitmapMargin(int width);
    int GetBitmapMargin() const;
    int SetFilterChangeTimeout(DWORD timeout);
    BOOL EditFilter(int column, BOOL discardChanges);
    BOOL ClearFilter(int column);
    BOOL ClearAllFilters();
    int HitTest(HDHITTESTINFO* info) const;
};

class CListCtrl : public CWnd
{
    DECLARE_DYNAMIC(CListCtrl)
public:
    BOOL Create(DWORD style, const RECT& rect, CWnd* parent, UINT id);
    using CWnd::Create;
    void RegisterHandlers(CHandlerTable& table) override;
    // Owner-drawn rows (LVS_OWNERDRAWFIXED).
    virtual void DrawItem(LPDRAWITEMSTRUCT dis);

    // Columns.
    int InsertColumn(int col, const LVCOLUMN* column);
    int InsertColumn(int col, LPCTSTR heading, int format = LVCFMT_LEFT, int width = -1, int subItem = -1);
    BOOL DeleteColumn(int col);
    BOOL GetColumn(int col, LVCOLUMN* column) const;
    BOOL SetColumn(int col, const LVCOLUMN* column);
    int GetColumnWidth(int col) const;
    BOOL SetColumnWidth(int col, int width);
    CHeaderCtrl* GetHeaderCtrl() const;

    // Items.
    int GetItemCount() const;
    int InsertItem(const LVITEM* item);
    int InsertItem(int index, LPCTSTR text);
    int InsertItem(int index, LPCTSTR text, int image);
    int InsertItem(UINT mask, int index, LPCTSTR text, UINT state, UINT stateMask, int image, LPARAM lParam);
    BOOL DeleteItem(int index);
    BOOL DeleteAllItems();
    BOOL GetItem(LVITEM* item) const;
    BOOL SetItem(const LVITEM* item);
    BOOL SetItemText(int index, int subItem, LPCTSTR text);
    CString GetItemText(int index, int subItem) const;
    int GetItemText(int index, int subItem, LPTSTR buffer, int length) const;
    BOOL SetItemState(int index, UINT state, UINT mask);
    BOOL SetItemState(int index, LVITEM* item);
    UINT GetItemState(int index, UINT mask) const;
    BOOL SetItemData(int index, DWORD_PTR data);
    DWORD_PTR GetItemData(int index) const;
    BOOL SetCheck(int index, BOOL check = TRUE);
    BOOL GetCheck(int index) const;
    int GetNextItem(int start, int flags) const;
    UINT GetSelectedCount() const;
    int GetSelectionMark() const;
    int SetSelectionMark(int index);
    int FindItem(LVFINDINFO* info, int start = -1) const;
    BOOL SortItems(PFNLVCOMPARE compare, DWORD_PTR data);

    // Geometry.
    BOOL GetItemRect(int index, LPRECT rect, UINT code) const;
    BOOL GetSubItemRect(int item, int subItem, int area, CRect& rect) const;
    int HitTest(LVHITTESTINFO* info) const;
    int HitTest(CPoint pt, UINT* flags = nullptr) const;
    int SubItemHitTest(LVHITTESTINFO* info);
    BOOL EnsureVisible(int index, BOOL partialOK);
    int GetTopIndex() const;
    int GetCountPerPage() const;
    BOOL Scroll(CSize size);
    BOOL RedrawItems(int first, int last);
    BOOL Update(int index);
    int GetStringWidth(LPCTSTR text) const;

    // Looks.
    DWORD SetExtendedStyle(DWORD style);
    DWORD GetExtendedStyle() const;
    CImageList* SetImageList(CImageList* list, int kind);
    CImageList* GetImageList(int kind) const;
    COLORREF GetBkColor() const;
    BOOL SetBkColor(COLORREF c);
    COLORREF GetTextColor() const;
    BOOL SetTextColor(COLORREF c);
    COLORREF GetTextBkColor() const;
    BOOL SetTextBkColor(COLORREF c);

    // Groups.
    int EnableGroupView(BOOL enable);
    BOOL IsGroupViewEnabled() const;
    int InsertGroup(int index, PLVGROUP group);
    int RemoveGroup(int groupId);
    void RemoveAllGroups();
    BOOL HasGroup(int groupId) const;
    int GetGroupCount() const;
};
