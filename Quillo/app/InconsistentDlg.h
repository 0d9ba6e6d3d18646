// The modeless window "Contraintes Inconsistantes" (template 555): the constraints that the
// rank analysis found contradicting each other, one row each; a click highlights the row's
// constraint, the button deletes it and solves again.
#pragma once

#include "controls/ListCtrlEx.h"

#include "ui/Controls.h"
#include "ui/Dialog.h"

#include <cstdint>

class CInconsistentDlg : public CDialog {
public:
    enum { IDD = 555, IDC_LIST = 1701, IDC_ERROR = 1702 };
    CInconsistentDlg();

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    // "Détruire la contrainte sélectionnée".
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // A row for the constraint unless it has one; the window shown.
    void InconsistentListAdd(const char* text, uint32_t constraintId);
    // Every row deleted, the window hidden.
    void InconsistentListClear();
    // The row's constraint becomes the hover item (drawn highlighted); nothing without a row.
    void OnListClick();

    // Whether the error text is shown (also while the window is hidden).
    bool ErrorShown() const { return m_errorShown; }

    CListCtrlEx m_list;
    CStatic m_error;
    CButton m_delete;

private:
    bool m_errorShown = false;
};
