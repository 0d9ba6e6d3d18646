// The report list of the dialogs and of the side panel's layer table: per-row records with
// the caller's value and per-cell colours, editor kinds and choices; in-place editing with an
// edit box, a drop-down list or a colour picker; four check-box behaviours; sort keys, filter
// bar and column chooser through its header; cell and alternating row colours, an owner-drawn
// mode, a text for the empty list and a column that yields to the vertical scroll bar.
//
// Messages to the parent: LCX_CHECKCHANGED (row, the mouse message) when a click changed a
// check box and the check mode handled it; LCX_CELLCHANGED (row, column) when an edit changed
// a cell; WM_USER (0, 0) when the column chooser showed or hid a column.
#pragma once

#include "controls/ColourPickerXP.h"
#include "controls/ListCtrlExHeader.h"
#include "ui/Controls.h"

#include <vector>

inline constexpr UINT LCX_CHECKCHANGED = 42768;
inline constexpr UINT LCX_CELLCHANGED = 42770;
inline constexpr UINT kFilterBoxId = 700;

// Editor kinds of a cell.
enum : BYTE { kEditorNone = 0, kEditorColour = 1, kEditorList = 2, kEditorText = 3 };

// Row states (GetRowState, ApplyRowState, DeleteItems): one bit of each pair is reported.
enum : UINT {
    kRowSelected = 0x2, kRowNotSelected = 0x4, kRowChecked = 0x8, kRowNotChecked = 0x10,
    kRowFocused = 0x20, kRowNotFocused = 0x40
};

// A cell's values: colours (-1 unset), editor kind and the drop-down's choices, each ended by
// a vertical bar.
struct CListCellInfo
{
    COLORREF textColour = static_cast<COLORREF>(-1);
    COLORREF background = static_cast<COLORREF>(-1);
    BYTE editorKind = kEditorNone;
    CString choices;
};

// The record of a row, kept in its item data.
struct CListCtrlExRow
{
    DWORD_PTR userValue = 0;   // wide enough for a pointer
    std::vector<COLORREF> textColours;
    std::vector<COLORREF> backgrounds;
    std::vector<BYTE> editorKinds;
    std::vector<CString> choices;
};

class CListCtrlEx : public CListCtrl
{
    DECLARE_DYNCREATE(CListCtrlEx)
public:
    CListCtrlEx();
    ~CListCtrlEx() override;

    int ellipsis = 1;
    int highlightExtension = 1;
    int columnChooser = 0;
    int alternateRows = 1;
    CListCtrlExHeader header;
    CComboBox* filterBox = nullptr;
    CEdit editBox;
    CColourPickerXP colourEditor;
    CComboBox comboEditor;
    int filterColumn = -1;
    CString emptyText;
    int minHighlightRight = 0;
    int editingEnabled = 0;
    int editRow = -1;
    int editColumn = -1;
    CWnd* activeEditor = nullptr;
    // 0 check boxes left to the list view, 1 free, 2 single check, 3 read-only.
    int checkMode = 1;
    int yieldingColumn = -1;
    int stateImageWidth = 0;
    COLORREF textBackground;
    COLORREF background;
    COLORREF oddRowColour = RGB(240, 247, 249);
    COLORREF evenRowColour = RGB(229, 232, 239);

    int GetColumnCount() const;
    BOOL SetItemUserData(int row, DWORD_PTR value);
    DWORD_PTR GetItemUserData(int row) const;
    BOOL SetCellColors(int row, int column, const CListCellInfo& info);
    CListCellInfo GetCellColors(int row, int column) const;
    void SetItemCheck(int row, BOOL checked);
    void SetItemGroup(int row, int groupId);
    UINT GetRowState(int row) const;
    BOOL ApplyRowState(int row, UINT state);
    // The rows' records go with them.
    BOOL DeleteItem(int row);
    BOOL DeleteAllItems();
    void DeleteItem(int row, BOOL selectNext);
    int DeleteItems(UINT mask);
    void EnableEditing(BOOL enable);
    BOOL StartEdit(int row, int column);
    BOOL EndEdit(BOOL commit);
    BOOL IsEditing() const;
    virtual void OnRButtonDown(UINT flags, CPoint point);
    // Only with the header's filter bar: an empty text clears the column's filter.
    void SetColumnFilter(int column, LPCTSTR text);

    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    CListCtrlExRow* Record(int row) const;
    CListCtrlExRow* EnsureRecord(int row);
    void FreeRecord(int row);
    void RedrawSelection();
    void DeselectAll();
    void OnButton(UINT message, UINT flags, CPoint point);
    bool ApplyCheckMode(int row, bool wasChecked, UINT message);
    CRect CellRect(int row, int column) const;
    void OnPaint();
    void OnCustomDraw(NMHDR* hdr, LRESULT* result);
    void OnFilterButton(NMHDR* hdr, LRESULT* result);
    void OnHeaderRightClick();
    void DestroyFilterBox();
};

// The text shortened with "..." from its end so that it fits the room with the margin; an
// empty text stays empty.
CString ShortenText(CDC* dc, const CString& text, int room, int margin);
