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
};
