// The tool parameters page "Parametres" (dialog 368) of the tool tabs: the family, one
// picture button per type, the dimensions, the correctors, the orientation of turning tools
// and a picture of the tool. Labels and enabled edits follow the family and the type. The
// page edits the tool its host hands it and never owns it.
#pragma once

#include "shapes/BitmapEx.h"
#include "ui/Controls.h"
#include "ui/TabPage.h"

class CTool;

class CToolUsiParamsDlg : public CTabPageSSL {
public:
    enum { IDD = 368 };
    enum {
        IDC_FAMILY = 1070, IDC_TYPE_FIRST = 1622, IDC_TYPE_LAST = 1635,
        IDC_POCKET = 1045, IDC_DESCRIPTION = 1046, IDC_DIAMETER = 1047, IDC_CUT_LENGTH = 1041,
        IDC_LENGTH = 1044, IDC_END_ANGLE = 1290, IDC_END_LENGTH = 1317, IDC_ORIENT_ANGLE = 1188,
        IDC_RETRACT = 1189, IDC_INCLINATION = 1291, IDC_TEETH = 1050, IDC_COR_LENGTH = 1042,
        IDC_COR_RADIUS = 1048, IDC_COR_RADIUS2 = 1049, IDC_SUPPORT = 1319, IDC_BR_FIXE = 1645,
        IDC_RESET = 1651, IDC_PICTURE = 1590,
        IDC_LBL_DIAMETER = 1584, IDC_LBL_CUT_LENGTH = 1585, IDC_LBL_LENGTH = 1586, IDC_LBL_END_ANGLE = 1587,
        IDC_LBL_END_LENGTH = 1553, IDC_LBL_RETRACT = 1588, IDC_LBL_ORIENT_ANGLE = 1589,
        IDC_LBL_TEETH = 1591, IDC_LBL_INCLINATION = 1592, IDC_LBL_SUPPORT = 1676,
    };
    // The orientation buttons for orient_type 0 to 8.
    static const UINT kOrientButtons[9];
    enum { TYPE_BUTTONS = 14 };

    explicit CToolUsiParamsDlg(CTool* tool, CWnd* parent = nullptr);
    ~CToolUsiParamsDlg() override;

    // After a family change.
    virtual void LayoutFamily();
    // After a type or orientation change.
    virtual void LayoutType();
    // Turning tools: the tool's picture mirrored and turned as the holder stands.
    void ShowTurningPicture();
    // Turning tools: the dimensioned drawing of the insert while a dimension is edited.
    void ShowDimensionPicture();
    // "Reset val": the usual clearance and insert angles of the turning types 0, 1, 2, 5, 6.
    void ResetAngles();

    CTool* GetTool() const { return m_pTool; }
    // The picture shown in the frame 1590.
    const CBitmapEx& GetPicture() const { return m_picture; }
    // The string id of a type's name in a family, 0 outside the family's table.
    static UINT TypeNameId(int family, int type);
    // The number of types of a family (0 to 2; others count as family 0).
    static int TypeCount(int family);

    // Set by the host: a lathe whose turret stands on the other side.
    int mirror = 0;

    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnInitDialog() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    class CPictureFrame : public CStatic {
    public:
        CToolUsiParamsDlg* page = nullptr;
        void RegisterHandlers(CHandlerTable& table) override;
    };

    // The controls into the tool; the tool stays as it was when a value does not evaluate.
    bool SaveControls();
    // The tool's values into the controls.
    void ShowValues();
    // A family outside 0 to 2 shows as family 0, a type outside its family's table as the
    // family's highest type.
    void ClampTool();
    void LoadPicture(UINT bitmapId);
    void Enable(int id, bool on);
    void Show(int id, bool on);
    void Label(int id, UINT stringId);
    void OnLeaveSizeEdit();
    // Every control in its place.
    void PlaceControls();
    void PaintPicture(CDC& dc);

    CTool* m_pTool;
    CBitmapEx m_picture;
    HICON m_blankIcon = nullptr;
    HICON m_typeIcons[TYPE_BUTTONS] = {};
    UINT m_slotIds[TYPE_BUTTONS] = {};
    HICON m_orientIcons[9] = {};
    CPictureFrame m_frame;
    // The family whose controls show (the retract edit of turning tools is 1291).
    int m_shownFamily = 0;
    bool m_showing = false;
};
