// The tool lists and the object through which the system reaches them, `CToolListPage`:
// the database list, filled from the machine's tool database file (.tls), and the
// document list, stored in the machining document, whose positions the machining
// definitions keep as their tool index. Both are written and read through the same
// "<tool_list>" block.
//
// The class is also the page of the two tool lists (dialogs 372 and 373): list operations,
// the tool database file, the cells, the row comparison and the filters of the list control
// here; the page's window, on the controls library, in tools/pages.
#pragma once

#include <memory>
#include <vector>

#include "base/CString.h"
#include "base/collections.h"
#include "base/wintypes.h"
#include "ui/TabPage.h"

class CArchive;
class CCutConditions;
class CListCtrlEx;
class CTool;
class CToolListPage;
class CToolUsiDlg;
class CWnd;

// A list of tools that owns them, with its modified flag.
class CToolList : public CTypedPtrList<CPtrList, CTool*> {
public:
    CToolList() = default;
    ~CToolList() override;
    CToolList(const CToolList&) = delete;
    CToolList& operator=(const CToolList&) = delete;

    // Deletes every tool and empties the list.
    void DeleteTools();

    int modified = 0;
};

// The two lists of the program run.
CToolList& Tool_DatabaseList();
CToolList& Tool_DocumentList();

// Storing writes the "<tool_list>" block of the page's list. Loading starts after the
// opening line and adds each "<Tool>" record through FindOrAdd (an equal tool is reused);
// the position of each record goes to indexes when given. With stop set, a "<Tool_list>"
// line ends the reading. The first line that is none of the block's (normally
// "</tool_list>") ends it and is consumed.
void ToolList_Serialize(CArchive& ar, BOOL stop, CToolListPage* page, std::vector<int>* indexes);

class CToolListPage : public CTabPageSSL {
public:
    enum { IDD_DATABASE = 372, IDD_DOCUMENT = 373 };
    enum { COLUMN_COUNT = 9 };
    static constexpr signed char SORT_END = -20;

    // Dialog 373 works on the document list, any other on the database list.
    explicit CToolListPage(UINT dialogId, CWnd* parent = nullptr);
    ~CToolListPage() override;
    CToolListPage(const CToolListPage&) = delete;
    CToolListPage& operator=(const CToolListPage&) = delete;

    // Database page: fills the list from the tool file when the list is empty (see the
    // file format in the source); with stop set, a current-version file is not read.
    // Document page: only clears the list's modified flag. TRUE when a file was read.
    virtual BOOL Load(BOOL stop);
    // Writes the list to the tool file through a temporary file with the extension
    // ".tmp" that then replaces the tool file in one step. Nothing for an empty list or
    // no tool file. A failure is shown and keeps the modified flag. TRUE when saved.
    virtual BOOL Save();

    UINT GetDialogId() const { return m_nDialogId; }
    BOOL UsesFilter() const { return m_bFilter; }
    CToolList* GetList() const { return m_pList; }
    int* GetModifiedFlag() const { return &m_pList->modified; }
    int GetCount() const { return m_pList->GetCount(); }

    // The tool at a zero-based position, none outside the list.
    CTool* GetTool(int index) const;
    // The position of the first tool equal by its parameters; else a copy (conditions,
    // parameters, no shape) is appended. -1 for none.
    int FindOrAdd(const CTool* tool);
    // Appends such a copy; -1 for none.
    int Add(const CTool* tool);
    void RemoveLast();
    void DeleteAll();
    // One shared record, overwritten by every call: a copy of the tool at toolIndex, with
    // the definition's own cutting conditions when it does not use the tool's; with an
    // index outside the list its parameters are reset (its conditions stay).
    CTool* GetToolOf(int toolIndex, BOOL useToolConditions, const CCutConditions& definitionConditions);

    // The list side of the buttons "Ajouter", "Détruire" and "Modifier".
    // Adds a copy of the edited tool unless an equal one is listed; its position, -1 when
    // nothing was added. Marks the list modified when it grew.
    int AddEdited(const CTool& edited);
    // Deletes a tool of the list; marks the list modified. False when it is not listed.
    bool DeleteTool(CTool* tool);
    // The listed tool takes the edited tool's conditions and parameters, loses its shape;
    // marks the list modified. False when it is not listed.
    bool ModifyTool(CTool* tool, const CTool& edited);

    // Rows of the list control. Cell text of a column counted from 1.
    static CString GetCellText(const CTool& tool, int column);
    // Row order by up to nine keys (column numbers counted from 1, negative for descending,
    // SORT_END ends them): < 0, 0 or > 0.
    static int CompareRows(const CTool* a, const CTool* b, const signed char* keys);
    // Whether a cell passes a header filter: "?" only is "*", a filter without "*" is
    // "*filter*", compared in capitals with "?" one character and "*" any run.
    static bool FilterMatches(const char* filter, const char* cell);
    // The tools the list control shows: the list's tools sorted by the keys, less the rows
    // whose cell fails the filter of its column (filters: nine texts, empty for none).
    void GetRows(std::vector<CTool*>& rows, const signed char* keys, const CString* filters) const;

    // Shared by both pages for the run: the nine column widths and the sort keys.
    static int s_ColumnWidths[COLUMN_COUNT];
    static signed char s_SortKeys[COLUMN_COUNT];

    // The tool file of the active machine; empty until the document sets it.
    static void SetToolFilePath(const char* path);
    static const CString& GetToolFilePath();
    // The path with its file name's extension replaced by ".tmp" (appended when it has none).
    static CString TempFileName(const char* path);

    // ---- The page's window (tools/pages).
    enum {
        IDC_LIST = 1455, IDC_ADD = 1456, IDC_DELETE = 1459, IDC_MODIFY = 1467, IDC_SELECT = 1468,
    };
    // The tool page whose edited tool the buttons use; none: they do nothing.
    CToolUsiDlg* editor = nullptr;
    // The list control while the window exists, else none.
    CListCtrlEx* GetListCtrl() const { return m_pListCtrl; }
    // Empties the list control and adds one row per tool.
    void FillList();
    // Inserts a row at the position with the tool's cells; the row's user data is the tool.
    void AddRow(int position, CTool* tool);
    // Selects the row of the tool alone, scrolls it into view, then runs "Selectionner".
    void SelectTool(CTool* tool);
    // "Selectionner": the editor's tool becomes a copy of the first selected row's tool.
    void OnSelect();
    // "Ajouter": the editor's tool added unless an equal one is listed; its row selected.
    void OnAdd();
    // "Détruire": every selected row's tool deleted.
    void OnDelete();
    // "Modifier": the first selected row's tool takes the editor's tool.
    void OnModify();
    // A header click (Ctrl held: an added sort key); the keys are shared by both pages.
    void OnColumnClick(int column);
    // The rows again, sorted, less those that fail a header filter.
    void OnFilterChange();
    // The program message 0x8000: the type column's filter (empty: none).
    void OnSetTypeFilter(const char* text);
    enum { WM_SET_TYPE_FILTER = 0x8000 };

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

protected:
    void OnSize(int cx, int cy);
    // The tool of a row, none outside the list.
    CTool* RowTool(int row) const;
    CListCtrlEx* m_pListCtrl = nullptr;
    std::unique_ptr<CWnd> m_listCtrlOwner;

private:
    // Reads an opened tool file into the list.
    void ReadToolFile(CArchive& ar, BOOL stop, ULONGLONG fileLength);
    // Puts a copy of the work tool at position n - 1, filling a gap with copies.
    void PlaceOlderTool(const CTool& work, int n);

    UINT m_nDialogId;
    CToolList* m_pList;
    BOOL m_bFilter;
};
