// The materials dialog "Base de donnée matières" (template 602): up to ten materials, each
// with its designation and its cutting conditions, one of them current, kept in the
// materials file of the data folder.
#pragma once

#include "tools/Materials.h"
#include "ui/Dialog.h"
#include "ui/ListCtrl.h"

class CBdMaterials : public CDialog {
public:
    enum { IDD = 602 };
    enum {
        IDC_DESIGNATION = 1517, IDC_MODE = 1756, IDC_COEFFICIENT = 1750, IDC_LIST = 1751, IDC_ADD = 1752,
        IDC_MODIFY = 1753, IDC_SELECT = 1754, IDC_DELETE = 1755, IDC_UP = 1757, IDC_DOWN = 1758,
    };

    // The materials file: by default the one of the document's data folder.
    explicit CBdMaterials(CWnd* parent = nullptr, const char* materialsFile = nullptr);

    // After OK: whether the materials file was written (the caller then marks its document
    // modified).
    bool Stored() const { return m_stored; }
    const CMaterialDatabase& GetDatabase() const { return m_database; }

    // The fields of the dialog.
    CMaterialRec edited;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    int SelectedRow() const;
    void WriteRow(int row);
    void WriteNumbers(int from);
    void SelectRow(int row);
    void EnableCoefficient();
    void OnAdd();
    void OnModify();
    void OnSelect();
    void OnDelete();
    void OnMove(bool up);

    CString m_path;
    CMaterialDatabase m_database;
    CListCtrl m_list;
    bool m_stored = false;
};
