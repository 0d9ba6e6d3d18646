// Page "Posages": origins (work offsets): the default origin command, the blocks of a
// frame change, of positions the rotary tables cannot reach and of the rotary axes
// (section <POSAGES>).
#pragma once

#include "ConfigPage.h"

class COriginsPage : public CConfigPage {
public:
    enum { IDD = 155 };
    explicit COriginsPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    CString Defaut_Origin;
    int Output_Face_Change;  // 0 not managed, 1 before the tool load, 2 after it, 3 after the tables turn
    CString Origin_change_command;
    CString User_Command;
    CString RotAxis_Command;
    int OriginType;  // 0 machine, 1 local, 2 local with machine orientation, 3 machine with local orientation

    enum { IDC_DEFAUT_ORIGIN = 1133, IDC_FACE_CHANGE = 1134, IDC_USER_COMMAND = 1135, IDC_ORIGIN_CHANGE = 1136,
           IDC_ROTAXIS = 1137, IDC_ORIGIN_TYPE = 1145 };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ApplyRules() override;
    void RegisterHandlers(CHandlerTable& table) override;
};
