// The layers list of the side panel: the program's layer table. Four groups of rows: the five
// predefined layers, the user layers, the colours and the line styles used in the document;
// each row's check box shows or hides what it stands for. It writes and reads the layer block
// "<Layers_Definitions>" of conf/layers.ini and of every document, and the DXF LAYER table.
// The rows are the table; once the list has its window (an extended list control with its
// groups, check boxes, colour picker and name editor) it shows them, and what the user edits
// there comes back into the rows.
#pragma once

#include <cstdio>
#include <map>
#include <vector>

#include "base/CString.h"
#include "controls/ListCtrlEx.h"

class CArchive;
class CAttributes;
class CUsinagesDoc;

// Page commands.
enum {
    ID_LAYER_ADD = 30774,
    ID_LAYER_DELETE = 30775,
    ID_LAYER_SAVE_CONFIG = 30777,
    ID_LAYER_UPDATE_COLOURS = 30779,
    ID_LAYER_SET_COLOUR = 30783,
    ID_LAYER_SET_CURRENT = 30785,
};
// Notifications of the list: a check box changed (row, mouse message), a cell was edited (row, column).
enum { WM_LIST_CHECK_CHANGED = 42768, WM_LIST_CELL_EDITED = 42770 };

class CListCtrlLayer : public CListCtrlEx {
public:
    enum { KIND_PREDEFINED = 0, KIND_USER = 1, KIND_COLOUR = 2, KIND_STYLE = 3 };
    struct Row {
        CString text;       // column 0
        int group = 0;
        DWORD userValue = 0;  // kind in the low 16 bits, number in the high 16 bits
        bool checked = true;
        int background0 = -1;   // column 0 background (colour rows)
        int background1 = -1;   // column 1 background (layer colours)
    };

    CListCtrlLayer();
    ~CListCtrlLayer() override;

    // The five predefined rows, checked, with their default colours.
    void InitRows();
    int GetRowCount() const { return static_cast<int>(m_Rows.size()); }
    const Row& GetRow(int i) const { return m_Rows[i]; }
    static int KindOf(const Row& r) { return static_cast<int>(r.userValue & 0xFFFF); }
    static int NumberOf(const Row& r) { return static_cast<int>(r.userValue >> 16); }
    void SetCheck(int row, bool checked);
    void SetRowText(int row, const CString& text);
    void SetLayerColour(int row, COLORREF colour);

    int GetUserLayerCount() const { return m_UserLayerCount; }
    int GetColourRowCount() const { return m_ColourRowCount; }
    int FindUserLayer(const CString& name) const;
    int FindLayerRow(int number) const;
    void GetLayerName(int number, CString& out) const;
    int GetUserLayerNumber(int index) const;
    COLORREF GetLayerColor(int number) const;
    bool IsAttributesShown(const CAttributes& a, bool isOperation) const;
    void ClearUserLayers();
    void RebuildLayerRowMap();
    int NextFreeLayerNumber() const;
    bool AddUserLayer(const CString& name, int colour, int status, int fileNumber);
    void SerializeLayers(CArchive& ar);
    bool WriteDxfLayers(FILE* file) const;
    // While a file is read: the document's number of a layer number of the file (-1 for one
    // that the file's block did not declare).
    int MapFileLayer(int fileNumber) const;

    // The page commands.
    void AddLayer();
    void DeleteSelectedLayer();
    void SetSelectedAsCurrentLayer();
    void SetSelectedAsCurrentColour();
    void UpdateColoursAndStyles();
    // Writes the user layers into conf/layers.ini through a temporary file; false (with a
    // message naming the file) when it could not be written.
    bool SaveConfig();
    // A cell was edited (42770), a check box changed (42768): what the window shows comes
    // back into the row.
    void OnCellEdited(int row, int column);
    void OnCheckChanged(int row);
    void RecomputeVisibility();
    // The list's window: report view, the columns "Nom" (200) and "Couleur" (60), the four
    // groups, check boxes; the rows shown.
    BOOL CreateList(CWnd* parent, const RECT& rect, UINT id);
    // The page's context menu.
    void OnRButtonDown(UINT flags, CPoint point) override;

    int GetSelectedRow() const { return m_Selected; }
    void SetSelectedRow(int row) { m_Selected = row; }

    // The one list of the process (none before the side panel is built).
    static CListCtrlLayer* Get();

    void RegisterHandlers(CHandlerTable& table) override;

private:
    void InsertRow(int at, const Row& r);
    void DeleteRow(int at);
    void InstallLookups();
    // The window shows the rows again (all, or one).
    void ShowRows();
    void ShowRow(int row);

    std::vector<Row> m_Rows;
    int m_UserLayerCount = 0;
    int m_ColourRowCount = 0;
    std::map<int, int> m_LayerMap;      // layer number -> row
    std::map<int, int> m_ReadMap;       // while a file is read: file number -> document number
    bool m_Reading = false;
    int m_Selected = -1;
};
