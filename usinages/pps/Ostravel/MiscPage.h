// Page "Divers": spline tolerance, default folder, comments, incremental moves, pauses,
// units and modal words (section <Divers>).
#pragma once

#include "ConfigPage.h"

class CMiscPage : public CConfigPage {
public:
    enum { IDD = 146 };
    explicit CMiscPage(CPpConfigDlg* config);

    BOOL Load(CDppFile& file) override;
    BOOL Save(CDppFile& file) override;

    double Toll_Splines;
    CString Defaut_Dir;
    int m_bDefaultDir;  // the default-folder switch: Defaut_Dir is written only when on
    int Comments_Spaces;  // 0 unchanged, 1 removed, 2 replaced by '.', 3 replaced by '_'
    int Comments_Uppercase;
    CString Comments_Start;  // Comments_characters start
    CString Comments_End;    // Comments_characters end
    int Incremental_moves_type;  // 0 G90/G91, 1 "/", 2 UVW
    int Comments_Shape_name;
    int Comments_Tool;
    int Comments_Other;
    CString Pause_Command;
    int Feed_Units;  // 0 as Mivo gives them, 1 mm/mn, 2 mm/tour
    int ActivateInsertPause;
    double Tangency_value;
    CString PauseCommand2Insert;
    int Units;  // 0 as Mivo gives them, 1 mm, 2 inches
    int Modal_G0;
    int Modal_G1;
    int Modal_F;
    // Read from older files only, never written; moved to the origins page (revision below 1.1).
    CString Defaut_Origin;
    int Output_Face_Change;

    // The revision of the section last read (0 when it had none).
    double m_Revision;

    enum {
        IDC_DEFAULT_DIR_LABEL = 1300, IDC_DEFAULT_DIR, IDC_DEFAULT_DIR_BROWSE, IDC_TOLL_SPLINES, IDC_COMMENTS_SPACES,
        IDC_COMMENTS_START, IDC_COMMENTS_END, IDC_COMMENTS_UPPER, IDC_COMMENTS_SHAPE, IDC_COMMENTS_TOOL,
        IDC_COMMENTS_OTHER, IDC_INCREMENTAL, IDC_PAUSE_COMMAND, IDC_FEED_UNITS, IDC_INSERT_PAUSE, IDC_TANGENCY,
        IDC_PAUSE_INSERT, IDC_UNITS, IDC_MODAL_G0, IDC_MODAL_G1, IDC_MODAL_F
    };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void ApplyRules() override;
    void RegisterHandlers(CHandlerTable& table) override;
};
