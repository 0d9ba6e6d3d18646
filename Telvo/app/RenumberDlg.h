// The renumbering dialog (template 118, "Renumérotation"): the settings of the block
// renumbering, kept in the default .ren file of the user's configuration folder, loaded from
// and saved to other .ren files.
#pragma once

#include "Renumber.h"

#include "ui/Dialog.h"

class CRenumberDlg : public CDialog {
public:
    enum { IDD = 118 };
    enum {
        IDC_SAVE = 3, IDC_LOAD = 4, IDC_FIRST = 1058, IDC_CHARS = 1059, IDC_INCREMENT = 1062, IDC_HEAD = 1063,
        IDC_TRAIL = 1064, IDC_WIDTH = 1065, IDC_ZEROS = 1066, IDC_REMOVE_BLANK = 1067, IDC_REMOVE_NUMBERS = 1068,
        IDC_JUMPS = 1069, IDC_START = 1101, IDC_END = 1102, IDC_RANGE = 1108, IDC_NUMBER_COMMENTS = 1109,
        IDC_COMMENT = 1110, IDC_REPLACE = 1111, IDC_REPLACE_BY = 1112, IDC_RULE = 1113, IDC_SAMPLE = 1114,
    };
    CRenumberDlg() : CDialog(IDD, nullptr) {}

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void UpdateControls();
    void OnWidthChanged();
    void OnLoad();
    void OnSave();
    // 1 when read (the settings as far as the file could be read), 0 when not.
    int ReadSettings(const char* path);
    // 1 when written; 0 with a message naming the file.
    int WriteSettings(const char* path);
    // "defaut.ren" in the user's configuration folder of Telvo.
    static CString DefaultSettingsPath();

    RenumberSettings m_s;
    // The editor has a selection (range 2 is kept only then).
    bool m_bHasSelection = false;

private:
    void ShowSample();
};
