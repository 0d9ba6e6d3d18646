// Toolkit side of the list view and header controls, for platform/ui only.
#pragma once

#include "ui/ListCtrl.h"
#include "ui/Wnd_p.h"

#include <QLineEdit>
#include <QScrollBar>
#include <QTimer>

#include <memory>
#include <vector>

struct ListViewImpl;

// State of a header control, with one Item per column. The column number used by filterChanged,
// pressed and tracking is the index into items, so inserting or removing an item shifts what a
// stored number refers to.
struct HeaderImpl : CWndImpl
{
    struct Item {
        CString text;
        int width = 100;
        int fmt = HDF_LEFT | HDF_STRING;
        LPARAM lParam = 0;
        int image = -1;
        // Null until an edit field is made for the column, so test it before use.
        QLineEdit* filter = nullptr;      // with HDS_FILTERBAR
    };
    std::vector<Item> items;
    HIMAGELIST imageList = nullptr;
    int bitmapMargin = 6;
    int filterTimeout = 1000;
    QTimer* filterTimer = nullptr;
    int filterChanged = -1;               // column whose filter changed, -2 several
    int pressed = -1;                     // item pressed with the left button
    int tracking = -1;                    // item whose divider is dragged
    int trackOffset = 0;
    int scrollX = 0;                      // the list's horizontal scroll

    static CWndImpl* Make(DWORD style, QWidget* parent);
    void Created() override;
    void StyleChanged() override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    bool FilterBar() const { return (style & HDS_FILTERBAR) != 0; }
    int RowHeight() const;
    // HDS_HIDDEN wins over the filter bar and gives 0. Otherwise the filter row is as high as the
    // caption row: a RowHeight of 20 gives 20 without the bar and 40 with it.
    int Height() const { return (style & HDS_HIDDEN) ? 0 : RowHeight() * (FilterBar() ? 2 : 1); }
    QRect ItemRect(int i) const;          // the item's caption cell
    QRect FilterRect(int i) const;        // its filter cell (filter bar only)
    QRect FilterButtonRect(int i) const;
    int TotalWidth() const;
    int DividerAt(QPoint p) const;
    UINT HitTest(QPoint p, int& item) const;
    void SyncFilters();
    void Paint(QPainter& painter);
    LRESULT Notify(UINT code, int item, int button = 0, HDITEM* hdi = nullptr);
    void FilterEdited(int column);
    void LayoutChanged();
};

// State of a list view. The columns live in the header's items, not here, and rows holds the lines
// of the report with their positions. Code that reads rows should go through EnsureLayout first,
// since layoutDirty marks them as out of date.
struct ListViewImpl : CWndImpl
{
    struct Item {
        std::vector<CString> texts;       // by sub-item
        UINT state = 0;
        LPARAM lParam = 0;
        int image = -1;
        int indent = 0;
        int groupId = I_GROUPIDNONE;
    };
    struct Group {
        int id = 0;
        CString header;
        UINT state = 0;
        UINT align = LVGA_HEADER_LEFT;
    };
    struct Row {                          // one line of the report: an item or a group caption
        int item = -1;
        int group = -1;
        // Independent of scrolling: a line at 60 under a header 20 high, with the list scrolled by
        // 30, lies at client y 50.
        int top = 0;                      // in content coordinates (0: below the header)
        int height = 0;
    };

    HeaderImpl* header = nullptr;
    QScrollBar* vbar = nullptr;
    QScrollBar* hbar = nullptr;
    std::vector<Item> items;
    std::vector<Group> groups;
    std::vector<Row> rows;
    bool groupView = false;
    DWORD lvExStyle = 0;
    HIMAGELIST imageLists[3] = {nullptr, nullptr, nullptr};
    // Owned here and destroyed with the list, unlike the plain handles in imageLists.
    std::unique_ptr<CImageList> checkImages;   // the state images of LVS_EX_CHECKBOXES
    COLORREF bk = 0, textBk = 0, text = 0;
    int focus = -1;
    int mark = -1;
    int ownerRowHeight = 0;               // LVS_OWNERDRAWFIXED: from WM_MEASUREITEM
    // Starts true so that the first EnsureLayout computes the layout.
    bool layoutDirty = true;
    bool relayouting = false;

    static CWndImpl* Make(DWORD style, QWidget* parent);
    void Created() override;
    void StyleChanged() override;
    QRect ClientArea() const override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

    // The view type is a number within the mask, not a set of flags. LVS_LIST (3) contains the bit
    // of LVS_REPORT (1), so a bare bit test would take a list for a report.
    bool Report() const { return (style & LVS_TYPEMASK) == LVS_REPORT; }
    // Without a header there are no columns, hence 0.
    int ColumnCount() const { return header ? static_cast<int>(header->items.size()) : 0; }
    int ColumnLeft(int col) const;
    int ColumnWidth(int col) const;
    int HeaderHeight() const;
    int RowHeight() const;
    // A hidden bar may still hold an old value, so its position counts only while it is visible.
    // The toolkit also calls a bar invisible while its window is hidden, and the offset then reads
    // 0.
    int ScrollY() const { return vbar && vbar->isVisible() ? vbar->value() : 0; }
    int ScrollX() const { return hbar && hbar->isVisible() ? hbar->value() : 0; }
    void Relayout();
    void EnsureLayout() { if (layoutDirty) Relayout(); }
    const Row* RowOfItem(int item) const;
    int ItemTop(int item) const;          // client y of the item's row, or -1 when not shown
    QRect ItemRect(int item, int code) const;
    QRect SubItemRect(int item, int sub, int code) const;
    int StateImageWidth() const;
    int SmallImageWidth() const;
    int HitTest(LVHITTESTINFO* info) const;
    bool SetState(int item, UINT state, UINT mask);
    void SelectOnly(int item);
    LRESULT NotifyList(UINT code, int item, int sub, UINT newState, UINT oldState, UINT changed, QPoint pt,
                       LPARAM lParam);
    void Click(UINT message, WPARAM flags, QPoint pt);
    void KeyDown(UINT vk);
    void Paint(QPainter& painter);
    void PaintItem(CDC& dc, NMLVCUSTOMDRAW& cd, int item, LRESULT listFlags);
    void PaintGroupCaption(CDC& dc, const Row& row);
    void EnsureVisible(int item);
    void MakeCheckImages();
    int Insert(const LVITEM* lvi);
    bool Delete(int item);
    CString Text(int item, int sub) const;
    int TopIndex() const;
    int CountPerPage() const;
    int TextWidth(const CString& s) const;
};
