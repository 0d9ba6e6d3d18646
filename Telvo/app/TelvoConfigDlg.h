// The options dialog (template 129): Telvo.cfg's seven rows in a property list, OK and Cancel.
#pragma once

#include "TelvoConfig.h"

#include "ui/Dialog.h"

#include <memory>

class CPropertyList;

class CTelvoConfigDlg : public CDialog {
public:
    enum { IDD = 129, IDC_LIST = 1095 };
    explicit CTelvoConfigDlg(CTelvoConfig& config, CWnd* parent = nullptr);
    ~CTelvoConfigDlg() override;

    // The list while the dialog is open (null otherwise).
    CPropertyList* GetPropertyList() const;

    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    // Writes the file from the rows, applies the rows OK applies at once (with the restart
    // message), deletes the rows.
    void OnOK() override;
    // Deletes the rows; nothing written.
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    struct Window;
    void PlaceControls(int cx, int cy);
    void DeleteRows();
    CTelvoConfig& m_config;
    std::unique_ptr<Window> m_window;
};
