// The converter's window: the vectoriser's panel on a property grid beside a preview of the
// result, with OK (the result goes to Mivo) and "Annuler".
#pragma once

#include "controls/PropertyGrid.h"
#include "geometry/GrElemTree.h"
#include "ui/Dialog.h"

class CImg2VecDlg : public CDialog
{
public:
    enum { IDD = 4700, IDC_PANEL = 4701, IDC_PREVIEW = 4702 };
    explicit CImg2VecDlg(const CString& image, CWnd* parent = nullptr);
    ~CImg2VecDlg() override;

    BOOL OnInitDialog() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The result of the panel's current options, traced again.
    void Retrace();
    // The list the panel fills; the caller takes its elements after OK.
    CGrElemTree& Result() { return m_Result; }
    CPropertyGrid& Panel() { return m_Panel; }

private:
    void PaintPreview(CDC& dc);

    CString m_Image;
    CPropertyGrid m_Panel;
    CGrElemTree m_Result;
    bool m_RetracePosted = false;
};
