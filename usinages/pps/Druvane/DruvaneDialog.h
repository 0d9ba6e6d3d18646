// The part-name dialog of the APT post-processor (resource 129 "Informations PP"): the PARTNO
// text and the comment flag, exchanged with their controls; built afresh in every run.
#pragma once

#include "base/CString.h"
#include "ui/Dialog.h"

class CInfosPP_dialog : public CDialog {
public:
    enum { IDD = 129 };
    enum { IDC_PARTNO = 1000, IDC_COMMENTS = 1001 };
    CInfosPP_dialog() : CDialog(IDD) {}

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;

    CString m_partno;
    int m_comments = 0;
};
