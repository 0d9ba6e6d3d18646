// The parameter record that the pocket shapes and the text engraving share: the shape
// record base (references, origin, owner, definitions) with the list of milling machining
// definitions shown in a ten-column list, its editing, and the pocket cycle library
// "poches.cyc" that definitions are read from and saved into.
//
// The record exists without a window; the list rows are kept here, in the order of the
// definitions, and the dialog shows them.
#pragma once

#include <vector>

#include "operations/UsiDialog.h"
#include "tools/CyclesUsi.h"

// The rows of a definition list: ten cell texts, a selected and a focused state each.
class CDefUsi;

class CDefinitionRows : public CDefinitionListCells {
public:
    enum { COLUMN_COUNT = 10 };
    struct Row {
        CString cells[COLUMN_COUNT];
        bool selected = false;
        bool focused = false;
    };

    int GetCount() const { return static_cast<int>(m_rows.size()); }
    // A new last row with an empty first cell; its index.
    int Append();
    // Removes a row; no other row is selected in its place. Ignores an index outside.
    void Remove(int row);
    void RemoveAll() { m_rows.clear(); }
    void SetItemText(int row, int column, const char* text) override;
    // Empty outside the rows.
    CString GetItemText(int row, int column) const;
    // The first row in the selected state, -1 for none.
    int GetSelected() const;
    // Selects and focuses only that row (-1: none).
    void Select(int row);
    // Exchanges all the cell texts of two rows.
    void SwapTexts(int a, int b);
    const Row& GetRow(int row) const { return m_rows[static_cast<size_t>(row)]; }

private:
    std::vector<Row> m_rows;
};

class CPocket_dialog : public CUsiDialog {
public:
    enum {
        IDC_DEFINITION_LIST = 1037,
        IDC_ADD = 1032,
        IDC_COPY = 1062,
        IDC_DELETE = 1033,
        IDC_EDIT = 1034,
        IDC_UP = 155,
        IDC_DOWN = 136,
        IDC_LOAD_LIBRARY = 1114,
        IDC_SAVE_LIBRARY = 1126,
    };

    CPocket_dialog(UINT templateId, CWnd* parent, COneUsinage* owner);
    ~CPocket_dialog() override;

    // The owner, the context byte and the library path, then the base's copy. The
    // definitions are not copied.
    CPocket_dialog& CopyParams(const CPocket_dialog& other);

    // The column titles of the definition list.
    static CString ColumnTitle(int column);
    // One row per definition, in list order, filled by its cycle page.
    void InitDefinitionList();

    // "Copier": the selected definition's clone is appended with its row.
    void OnCopyDefinition();
    // "Detruire": the selected definition and its row are deleted; the tools are re-linked
    // in every case.
    void OnDeleteDefinition();
    void OnMoveDefinitionUp();
    void OnMoveDefinitionDown();

    // The file halves of "Lire fichier" and of the save button. Reading appends the
    // library's definitions (each tool found or added in the document tool list); a file
    // whose first line lacks "<CYCLES_POCHES>" is ignored. Saving does nothing with an
    // empty list. The path becomes the library path. A file that cannot be opened or
    // created is reported through the document; false then, and false when writing failed.
    bool ReadCycleLibrary(const char* path);
    bool WriteCycleLibrary(const char* path);

    // ---- The window (tools/pages).
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // "Ajouter": a new milling definition edited in its dialog, kept on OK.
    void OnAddDefinition();
    // "Editer" or a double click: the selected definition edited, restored on cancel.
    void OnEditDefinition();
    // "Lire fichier" and the save button: the file dialogs, then the library read or written.
    void OnLoadCycleLibrary();
    void OnSaveCycleLibrary();
    // The list control shows the rows (texts and selection) again.
    void ShowDefinitionRows();
    // The template rows of the definition list, its buttons and the library buttons.
    static void AddDefinitionControls(CDialogTemplate& t);
    // The rows take the list control's selection.
    void TakeListSelection();
    // The folder of the cycle libraries (the configuration's "cycles_folder"); by default the
    // document's data folder with "\cycles".
    typedef CString (*CyclesFolderFn)();
    static void SetCyclesFolderSource(CyclesFolderFn source);
    static CString GetCyclesFolder();

    CDefinitionRows m_DefinitionRows;
    BYTE m_Context = 0;

private:
    // Runs the definition dialog with the main window repainted and this one hidden.
    INT_PTR EditInDialog(CDefUsi* definition, COneUsinage* working);
    // The owner rebuilt on the references and attached to its named frame; its working
    // machining for the definition (none without an owner).
    COneUsinage* MakeWorkingOperation(CDefUsi* definition, bool machiningFirst);
    void DisposeWorkingOperation(CDefUsi* definition, COneUsinage* working);

    CDefUsi* DefinitionAt(int index) const;
    void RelinkTools();
};
