// The auxiliary-functions record and dialog 554 "Fonctions Auxiliaires": the ordered list of
// the functions of one group (machining definitions with their function pages), the group's
// comment and references, and the "<FCT_AUXILIAIRES>" library file. The group head of the
// auxiliary-function operation owns it.
//
// The list's actions are kept here on the record, so the record is edited and checked without a
// window; the dialog's buttons call them.
#pragma once

#include <memory>
#include <vector>

#include "base/CString.h"
#include "operations/UsiDialog.h"

class CArchive;
class CFctAuxDefUsi;
class CCycleFctAuxiliaire;
class CListCtrl;

class CFonctionsAuxiliairesDlg : public CUsiDialog {
public:
    enum {
        IDD = 554,
        IDC_COMMENT = 1522,
        IDC_LIST = 1727,
        IDC_ADD = 1032,
        IDC_COPY = 1062,
        IDC_DELETE = 1033,
        IDC_EDIT = 1034,
        IDC_UP = 155,
        IDC_DOWN = 136,
        IDC_LOAD = 1110,
        IDC_SAVE = 1126,
    };

    explicit CFonctionsAuxiliairesDlg(CWnd* parent = nullptr);
    // Deletes the definitions of the list (a group head empties it first: its functions own
    // them) and those taken out of it.
    ~CFonctionsAuxiliairesDlg() override;

    // The comment and the CUsiDialog part; the definition list is not copied.
    CFonctionsAuxiliairesDlg& CopyParams(const CFonctionsAuxiliairesDlg& other);

    // ---- the list ----
    int GetCount() const { return m_DefUsiList.GetCount(); }
    CFctAuxDefUsi* GetAt(int i) const;
    // The two texts of row i: the kind's name and the summary.
    CString RowKind(int i) const;
    CString RowSummary(int i) const;
    // A new definition with a new page, for "Ajouter": after a non-empty list the page starts
    // with the kind, feed unit, feed text and spindle speed text of the last definition. The
    // caller owns it until Append.
    CFctAuxDefUsi* NewFunction() const;
    void Append(CFctAuxDefUsi* def);
    // "Copier": a clone of definition i appended; false without that row.
    bool CopyRow(int i);
    // "Detruire": definition i taken out of the list (not deleted: a function of the edited
    // group may still carry it); it stays with the record until TakeRemoved or the record's end.
    bool RemoveRow(int i);
    // The definitions taken out since the last call; the caller owns them.
    std::vector<CFctAuxDefUsi*> TakeRemoved();
    // Move up and down: rows i and i - 1 (i + 1) exchanged; the new row, or i when nothing moved.
    int MoveUp(int i);
    int MoveDown(int i);

    // ---- the library file ----
    // "<FCT_AUXILIAIRES>", one definition block per function, "</FCT_AUXILIAIRES>" without a line end.
    void SaveLibrary(CArchive& ar) const;
    // Appends the functions of a library archive; nothing when its first line is not the
    // header. The number added.
    int LoadLibrary(CArchive& ar);

    // The library file at a path: read and appended, or written; a file that cannot be opened
    // or created is reported by the document and changes nothing.
    bool ReadLibraryFile(const char* path);
    bool WriteLibraryFile(const char* path) const;

    // The references, the origin and the comment lines of the group head's block.
    void Serialize(CArchive& ar) override;

    // ---- the window (shapes/pages): the list of "Type" and "Valeur" and its buttons ----
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The buttons' actions on the first selected row.
    void OnAdd();
    void OnCopy();
    void OnDelete();
    void OnEdit();
    void OnMoveUp();
    void OnMoveDown();
    void OnLoad();
    void OnSave();
    // The row of the list control selected first, -1 for none.
    int SelectedRow() const;

    CString m_Comment;

private:
    // The list control's rows again from the list, the row given selected.
    void ShowRows(int select);
    // A function page shown modally over this dialog.
    INT_PTR EditPage(CFctAuxDefUsi* def);

    CDefUsiList m_Removed;
    std::unique_ptr<CListCtrl> m_List;   // a CListCtrlEx, made by the window
};
