// The grid window class "MFCGridCtrl" over a QTableWidget, and CGridCtrl. The toolkit's own
// headers are hidden: every row and column, the fixed ones included, is a row or column of
// the table, so that cell (0, 0) of the object is the top-left cell shown.
#include "ui/GridCtrl.h"

#include "ui/Wnd_p.h"

#include <QHeaderView>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTableWidget>

#include <algorithm>

namespace {

// A COLORREF keeps red in its low byte, while a QRgb keeps blue there, so passing the number
// straight to QColor would swap the two. Taken by parts, 0x000000FF becomes QColor(255, 0, 0),
// which is red.
QColor ToQColor(COLORREF c)
{
    return QColor(GetRValue(c), GetGValue(c), GetBValue(c));
}

} // namespace

// Window side of a CGridCtrl. Data goes out through Show, which copies the object's cells into the
// table, and comes back through itemChanged, which hands a user's edit to OnCellEdited. The
// object's copy is the lasting one; the table can be refilled from it at any time.
struct CGridCtrlImpl : CWndImpl
{
    QTableWidget* table = nullptr;

    static CWndImpl* Make(DWORD style, QWidget* parent)
    {
        auto* impl = new CGridCtrlImpl;
        impl->style = style;
        impl->table = new QTableWidget(parent);
        impl->table->horizontalHeader()->hide();
        impl->table->verticalHeader()->hide();
        impl->table->horizontalHeader()->setMinimumSectionSize(0);
        impl->table->verticalHeader()->setDefaultSectionSize(20);
        impl->table->setSelectionMode(QAbstractItemView::SingleSelection);
        impl->table->setEditTriggers(QAbstractItemView::DoubleClicked | QAbstractItemView::EditKeyPressed |
                                     QAbstractItemView::AnyKeyPressed | QAbstractItemView::SelectedClicked);
        impl->widget = impl->table;
        // itemChanged fires for changes made by code as well as by the user, so code that writes
        // to the items must block the table's signals first. The table is also the connection's
        // context, which ends the connection when the table is destroyed. If wnd is not a
        // CGridCtrl, the edit is dropped.
        QObject::connect(impl->table, &QTableWidget::itemChanged, impl->table, [impl](QTableWidgetItem* item) {
            if (auto* grid = dynamic_cast<CGridCtrl*>(impl->wnd))
                grid->OnCellEdited(item->row(), item->column(), FromQString(item->text()));
        });
        return impl;
    }

    // Shows the object's cells and settings.
    void Show(const CGridCtrl& g)
    {
        // Without this, filling the items would emit itemChanged and write half-built cells back
        // into the object while it is being read.
        const QSignalBlocker block(table);
        const int rows = g.GetRowCount();
        const int columns = g.GetColumnCount();
        table->setRowCount(rows);
        table->setColumnCount(columns);
        const QColor face = ToQColor(GetSysColor(COLOR_BTNFACE));
        const QColor normal = ToQColor(g.GetTextBkColor());
        for (int r = 0; r < rows; ++r) {
            for (int c = 0; c < columns; ++c) {
                // Items are reused between calls; a cell that has not been filled yet, such as one
                // in a newly added row, has none. setItem gives the table ownership of the new
                // item.
                QTableWidgetItem* item = table->item(r, c);
                if (!item) {
                    item = new QTableWidgetItem;
                    table->setItem(r, c, item);
                }
                item->setText(ToQString(g.GetItemText(r, c)));
                // With one fixed row and one fixed column, (0, 3) and (5, 0) are fixed and (1, 1)
                // is the first normal cell.
                const bool fixed = r < g.GetFixedRowCount() || c < g.GetFixedColumnCount();
                // Fixed cells stay enabled so that they are not drawn greyed, but can be neither
                // selected nor edited.
                Qt::ItemFlags flags = Qt::ItemIsEnabled;
                if (!fixed) {
                    flags |= Qt::ItemIsSelectable;
                    if (g.IsEditable())
                        flags |= Qt::ItemIsEditable;
                }
                item->setFlags(flags);
                item->setBackground(fixed ? face : normal);
            }
        }
        for (int c = 0; c < columns; ++c) {
            const int w = g.GetColumnWidth(c);
            table->setColumnWidth(c, w);
        }
        // Qt draws the grid in both directions or not at all, so any value except GVL_NONE turns
        // on the whole grid.
        table->setShowGrid(g.GetGridLines() != GVL_NONE);
        table->setHorizontalScrollBarPolicy(g.IsScrollBarEnabled(SB_HORZ) ? Qt::ScrollBarAsNeeded
                                                                           : Qt::ScrollBarAlwaysOff);
        table->setVerticalScrollBarPolicy(g.IsScrollBarEnabled(SB_VERT) ? Qt::ScrollBarAsNeeded
                                                                         : Qt::ScrollBarAlwaysOff);
        table->viewport()->update();
    }

    // The viewport leaves out the frame and any visible scroll bar, so this is the width left for
    // columns.
    int ClientWidth() const { return table->viewport()->width(); }
};

namespace {
// The constructor of this static object registers the class during program start-up, before a grid
// can be created by name. The name must match the one CGridCtrl::Create passes.
struct GridClassRegistration {
    GridClassRegistration() { RegisterWndClass("MFCGridCtrl", &CGridCtrlImpl::Make); }
} g_gridClass;
} // namespace

CGridCtrl::CGridCtrl(int rows, int columns, int fixedRows, int fixedColumns)
{
    // Columns come first so that SetRowCount builds each row at its full length. The fixed counts
    // are then limited to the grid: 3 rows with 5 fixed rows asked for gives 3.
    SetColumnCount(columns);
    SetRowCount(rows);
    m_fixedRows = std::clamp(fixedRows, 0, rows);
    m_fixedColumns = std::clamp(fixedColumns, 0, columns);
}

CGridCtrl::~CGridCtrl() = default;

// Members are listed by hand here and in operator=, so a new field has to be added to both or
// copies will lose it.
CGridCtrl::CGridCtrl(const CGridCtrl& other)
    : CWnd(other), m_cells(other.m_cells), m_widths(other.m_widths), m_columns(other.m_columns),
      m_fixedRows(other.m_fixedRows), m_fixedColumns(other.m_fixedColumns), m_gridLines(other.m_gridLines),
      m_editable(other.m_editable), m_bkColor(other.m_bkColor), m_horzBar(other.m_horzBar),
      m_vertBar(other.m_vertBar)
{
}

CGridCtrl& CGridCtrl::operator=(const CGridCtrl& other)
{
    if (this != &other) {
        CWnd::operator=(other);
        m_cells = other.m_cells;
        m_widths = other.m_widths;
        m_columns = other.m_columns;
        m_fixedRows = other.m_fixedRows;
        m_fixedColumns = other.m_fixedColumns;
        m_gridLines = other.m_gridLines;
        m_editable = other.m_editable;
        m_bkColor = other.m_bkColor;
        m_horzBar = other.m_horzBar;
        m_vertBar = other.m_vertBar;
        // If this object already has a window, it must now show the copied cells.
        Sync();
    }
    return *this;
}

BOOL CGridCtrl::Create(const RECT& rect, CWnd* parent, UINT id, DWORD style)
{
    if (!CWnd::Create("MFCGridCtrl", "", style, rect, parent, id))
        return FALSE;
    Sync();
    return TRUE;
}

void CGridCtrl::RegisterHandlers(CHandlerTable& table)
{
    CWnd::RegisterHandlers(table);
    // Called when the window is made or subclassed: show the cells the object holds.
    Sync();
}

BOOL CGridCtrl::SetRowCount(int rows)
{
    if (rows < 0)
        return FALSE;
    // Only added rows take the blank row; existing ones keep their texts. With 4 columns, going
    // from 2 rows to 5 appends three rows of 4 empty cells.
    m_cells.resize(static_cast<size_t>(rows), std::vector<CString>(static_cast<size_t>(m_columns)));
    // Keeps the fixed count within the grid when it shrinks: 3 fixed rows cut to 2 rows leaves 2
    // fixed.
    m_fixedRows = std::min(m_fixedRows, rows);
    Sync();
    return TRUE;
}

BOOL CGridCtrl::SetColumnCount(int columns)
{
    if (columns < 0)
        return FALSE;
    m_columns = columns;
    // Each row must hold exactly m_columns cells, because the cell methods check a column against
    // m_columns and then index the row directly.
    for (auto& row : m_cells)
        row.resize(static_cast<size_t>(columns));
    // Added columns start 64 pixels wide; the remaining ones keep their widths.
    m_widths.resize(static_cast<size_t>(columns), 64);
    m_fixedColumns = std::min(m_fixedColumns, columns);
    Sync();
    return TRUE;
}

BOOL CGridCtrl::SetFixedRowCount(int rows)
{
    if (rows < 0)
        return FALSE;
    // Grows the grid when needed, so asking for 3 fixed rows in a 2-row grid gives 3 rows, all
    // fixed. The count is set afterwards, once those rows exist.
    if (rows > GetRowCount())
        SetRowCount(rows);
    m_fixedRows = rows;
    Sync();
    return TRUE;
}

BOOL CGridCtrl::SetFixedColumnCount(int columns)
{
    if (columns < 0)
        return FALSE;
    if (columns > m_columns)
        SetColumnCount(columns);
    m_fixedColumns = columns;
    Sync();
    return TRUE;
}

BOOL CGridCtrl::SetItemText(int row, int column, LPCTSTR text)
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= m_columns)
        return FALSE;
    // A null text is stored as an empty one.
    m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = text ? text : "";
    // Updates the one item instead of refilling the table through Sync. Without a grid window, or
    // before the item exists, the stored text is enough, since Show reads it later.
    if (auto* impl = dynamic_cast<CGridCtrlImpl*>(m_pImpl)) {
        if (QTableWidgetItem* item = impl->table->item(row, column)) {
            const QSignalBlocker block(impl->table);
            item->setText(ToQString(text ? text : ""));
        }
    }
    return TRUE;
}

CString CGridCtrl::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetRowCount() || column < 0 || column >= m_columns)
        return CString();
    return m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)];
}

BOOL CGridCtrl::SetColumnWidth(int column, int width)
{
    if (column < 0 || column >= m_columns)
        return FALSE;
    m_widths[static_cast<size_t>(column)] = std::max(0, width);
    if (auto* impl = dynamic_cast<CGridCtrlImpl*>(m_pImpl))
        impl->table->setColumnWidth(column, m_widths[static_cast<size_t>(column)]);
    return TRUE;
}

int CGridCtrl::GetColumnWidth(int column) const
{
    if (column < 0 || column >= m_columns)
        return 0;
    return m_widths[static_cast<size_t>(column)];
}

// Shares the unused client width among the columns and never narrows one. Without a window there
// is no width to fill, so nothing changes.
void CGridCtrl::ExpandColumnsToFit(BOOL expandFixed)
{
    auto* impl = dynamic_cast<CGridCtrlImpl*>(m_pImpl);
    if (!impl)
        return;
    const int first = expandFixed ? 0 : m_fixedColumns;
    const int count = m_columns - first;
    if (count <= 0)
        return;
    int total = 0;
    // Fixed columns count towards the total even when they are not to be widened, since they take
    // up room too.
    for (int w : m_widths)
        total += w;
    const int spare = impl->ClientWidth() - total;
    if (spare <= 0)
        return;
    // The last column also takes the remainder, so the sum matches the client width exactly. Three
    // columns of 64 in 200 pixels leave 8 spare: each gains 2 and the last 2 more, giving 66, 66
    // and 68.
    for (int c = first; c < m_columns; ++c)
        m_widths[static_cast<size_t>(c)] += spare / count + (c == m_columns - 1 ? spare % count : 0);
    Sync();
}

void CGridCtrl::SetGridLines(int lines)
{
    m_gridLines = lines;
    Sync();
}

void CGridCtrl::SetEditable(BOOL editable)
{
    m_editable = editable ? TRUE : FALSE;
    Sync();
}

void CGridCtrl::SetTextBkColor(COLORREF color)
{
    m_bkColor = color;
    Sync();
}

void CGridCtrl::EnableScrollBars(int bar, BOOL enable)
{
    if (bar == SB_HORZ || bar == SB_BOTH)
        m_horzBar = enable ? TRUE : FALSE;
    if (bar == SB_VERT || bar == SB_BOTH)
        m_vertBar = enable ? TRUE : FALSE;
    Sync();
}

BOOL CGridCtrl::IsScrollBarEnabled(int bar) const
{
    // Any value other than SB_HORZ, SB_BOTH included, answers for the vertical bar.
    return bar == SB_HORZ ? m_horzBar : m_vertBar;
}

int CGridCtrl::GetClientWidth() const
{
    auto* impl = dynamic_cast<CGridCtrlImpl*>(m_pImpl);
    return impl ? impl->ClientWidth() : 0;
}

void CGridCtrl::Refresh()
{
    Sync();
}

// Stores the text without calling Sync, because the table already shows what the user typed.
void CGridCtrl::OnCellEdited(int row, int column, const CString& text)
{
    if (row >= 0 && row < GetRowCount() && column >= 0 && column < m_columns)
        m_cells[static_cast<size_t>(row)][static_cast<size_t>(column)] = text;
}

// Refills the whole table from the object, so each call costs rows times columns. The cast gives
// null when no grid window is attached, which lets the setters run before Create.
void CGridCtrl::Sync()
{
    if (auto* impl = dynamic_cast<CGridCtrlImpl*>(m_pImpl))
        if (impl->table)
            impl->Show(*this);
}
