// The text-engraving record: the text (several lines), the font (a Windows font or a system
// engraving font), its height, width, spacings and style, the effects, and the reference
// point, angle and depth of the pocket record it derives from, with its
// " <TEXT_SHAPE_PARAMETERS>" block in the document and the fingerprint that tells the
// engraving operation when its outlines must be built again.
#pragma once

#include "tools/Pocket_dialog.h"
#include "ui/GdiObjects.h"

// The text inside its record line: CR LF pairs become 0x01 0x02 (as the older records
// have them), a lone LF 0x01 0x03, a lone CR 0x01 0x04 and a 0x01 byte 0x01 0x01.
CString Engraving_EncodeLineBreaks(const CString& text);
// The reverse. 0x01 followed by 0x02 gives CR LF; any other byte after 0x01 than those
// above, and a 0x01 at the end, stay as they are.
CString Engraving_DecodeLineBreaks(const CString& text);

class CGravure_dialog : public CPocket_dialog {
public:
    enum { IDD = 188 };
    enum { FONT_SYSTEM = 0, FONT_WINDOWS = 1 };
    enum { JUSTIFY_LEFT = 0, JUSTIFY_CENTRE = 1, JUSTIFY_RIGHT = 2 };

    // The defaults; machining context 1 and a Windows font.
    CGravure_dialog(CWnd* parent, COneUsinage* owner);
    ~CGravure_dialog() override;

    // Every own field (not the controls), then the pocket record's copy.
    CGravure_dialog& CopyParams(const CGravure_dialog& other);

    // Two integers that change whenever a field that shapes the outlines changes.
    void GetFingerprint(int& first, int& second) const;

    // Storing writes the block; loading is called after the opening line was read and
    // reads up to the closing line (or the end of the archive).
    void Serialize(CArchive& ar) override;

    // The face name of the font record, cut to what it holds (31 characters).
    void SetFaceName(const char* name);

    int m_TextOnArc = 0;
    int m_Slanted = 0;
    CFormulaValue m_StartAngle;      // degrees, start of the text on the circle
    CFormulaValue m_Height;          // character height (mm)
    CFormulaValue m_Width;           // per cent of the natural width
    CString m_Text;                  // lines separated by CR LF
    int m_Underline = 0;
    int m_Superscript = 0;
    CFormulaValue m_Value;           // circle radius (arc flags) or slant angle
    int m_Subscript = 0;
    int m_Strikeout = 0;
    CString m_ValueLabel;            // "Rayon", "Angle" or empty
    int m_TextInArc = 0;
    int m_Mirror = 0;
    int m_FontType = FONT_WINDOWS;
    CString m_CharSpacing = "100%";  // a percentage or a distance
    CString m_LineSpacing = "100%";
    int m_ZoomAuto = 1;
    LOGFONT m_LogFont{};
    int m_Justification = JUSTIFY_LEFT;
    CString m_FontName;              // system font file (.fnc) or the Windows face name

    // ---- The dialog (188), with its live preview in the view's display tree.
    enum {
        IDC_TEXT = 1180, IDC_FONT = 1350, IDC_STYLE = 1351, IDC_HEIGHT = 1165, IDC_WIDTH = 1166,
        IDC_WIDTH_SPIN = 1195, IDC_CHAR_SPACING = 1442, IDC_LINE_SPACING = 1443, IDC_STRIKEOUT = 1041,
        IDC_UNDERLINE = 1182, IDC_SUBSCRIPT = 1177, IDC_SUPERSCRIPT = 1176, IDC_ON_ARC = 1178,
        IDC_INSIDE_ARC = 1183, IDC_SLANTED = 1181, IDC_MIRROR = 1184, IDC_VALUE_LABEL = 1179,
        IDC_START_ANGLE = 1163, IDC_PICK_REFERENCE = 1278, IDC_ALIGN_LEFT = 190, IDC_ALIGN_CENTRE = 192,
        IDC_ALIGN_RIGHT = 191, IDC_ZOOM_AUTO = 1185,
    };
    void BuildTemplate(CDialogTemplate& t) override;
    void DoDataExchange(CDataExchange* dx) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;
    void UpdatePreview();
    void OnTextOnArc();
    void OnTextInsideArc();
    void OnSlanted();
    void OnSuperscript();
    void OnSubscript();
    void OnAlignLeft();
    void OnAlignCenter();
    void OnAlignRight();
    void OnFontChange();
    void OnCharSpacingSelected();
    void OnLineSpacingSelected();
    void OnPickReferencePoint();
    // The completion of the reference point's pick.
    static bool OnReferencePointPicked(DWORD);
    // X, Y and Z rounded to 4 decimals.
    void SetReferencePoint(double x, double y, double z);
    void OnDestroy();

    // The font combo (a preview combo of the main window's folder; owned).
    CComboBox* m_FontCombo = nullptr;
    CComboBox m_StyleCombo;
    CSpinButtonCtrl m_WidthSpin;
    // The text box's font (the record's at height 20).
    CFont m_TextFont;
    CRect m_PickPlacement;
};
