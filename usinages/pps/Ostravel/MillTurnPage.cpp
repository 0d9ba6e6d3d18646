#include "MillTurnPage.h"

#include "DppText.h"
#include "DppVersion.h"

CMillTurnPage::CMillTurnPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Output_XC(0),
      CREF("0."),
      Xvalues_type_radius(0),
      TourelleInverseX(0),
      InverseCorr(0),
      Ivalues_type_radius(0),
      InverseSign_I(0),
      InverseG2G3(0),
      Output_XC_drilling(0),
      Xvalues_type_radius_drilling(0),
      TourelleInverseX_drilling(0),
      SPINDLE_STOP("M5"),
      SPINDLE_START_CW("M3"),
      SPINDLE_START_CCW("M4"),
      SPINDLE_BRAKE_ON("M68"),
      SPINDLE_BRAKE_OFF("M69"),
      INDEXATION("$xcur$ccur"),
      m_nFunction(0)
{
    Fct[0] = "G17";
    Fct[1] = "G112";
    Fct[2] = "G113";
    Fct[3] = "G18";
    m_strFunction = Fct[0];
}

BOOL CMillTurnPage::Load(CDppFile& file)
{
    double version = 0.0;
    CString line;
    bool ended = false;
    if (file.ReadLine(line) && Dpp_StartsWith(line, "<Version")) {
        version = Dpp_Real(Dpp_FirstValue(line));
        file.ReadLine(line);
    }
    // The ten functions by position.
    int read = 0;
    if (!file.IsAtEnd()) {
        for (; read < PP_MILLTURN_FUNCTIONS; ++read) {
            if (read > 0 && !file.ReadLine(line))
                break;
            Fct[read] = Dpp_DecodeText(Dpp_FirstValue(line));
        }
    }
    if (read == PP_MILLTURN_FUNCTIONS && Dpp_Below(version, 2.0)) {
        Fct[3] = Fct[2];
        Fct[2].Empty();
    }
    while (read == PP_MILLTURN_FUNCTIONS && file.ReadLine(line)) {
        const std::vector<CString> v = Dpp_QuotedValues(line);
        auto text = [&](size_t i) { return Dpp_DecodeText(Dpp_Value(v, i)); };
        auto number = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        if (Dpp_StartsWith(line, "<Output_XC_drilling")) {
            Output_XC_drilling = number(0);
            if (!Dpp_Above(version, 2.0))
                CREF = "$ccur";
        } else if (Dpp_StartsWith(line, "<Output_XC")) {
            Output_XC = number(0);
            if (Dpp_Above(version, 2.0))
                CREF = text(1);
        } else if (Dpp_StartsWith(line, "<Xvalues_type_radius_drilling")) {
            Xvalues_type_radius_drilling = number(0);
        } else if (Dpp_StartsWith(line, "<Xvalues_type_radius")) {
            Xvalues_type_radius = number(0);
        } else if (Dpp_StartsWith(line, "<TourelleInverseX_drilling")) {
            TourelleInverseX_drilling = number(0);
        } else if (Dpp_StartsWith(line, "<TourelleInverseX")) {
            TourelleInverseX = number(0);
            InverseCorr = number(1);
            if (Dpp_Below(version, 2.0)) {
                InverseSign_I = TourelleInverseX;
                Ivalues_type_radius = Xvalues_type_radius;
            }
        } else if (Dpp_StartsWith(line, "<Ivalues_type_radius")) {
            Ivalues_type_radius = number(0);
            InverseSign_I = number(1);
            InverseG2G3 = number(2);
        } else if (Dpp_StartsWith(line, "<SPINDLE_STOP")) {
            SPINDLE_STOP = text(0);
        } else if (Dpp_StartsWith(line, "<SPINDLE_START_CW")) {
            SPINDLE_START_CW = text(0);
        } else if (Dpp_StartsWith(line, "<SPINDLE_START_CCW")) {
            SPINDLE_START_CCW = text(0);
        } else if (Dpp_StartsWith(line, "<SPINDLE_BRAKE_ON")) {
            SPINDLE_BRAKE_ON = text(0);
        } else if (Dpp_StartsWith(line, "<SPINDLE_BRAKE_OFF")) {
            SPINDLE_BRAKE_OFF = text(0);
        } else if (Dpp_StartsWith(line, "<INDEXATION")) {
            INDEXATION = text(0);
        } else if (Dpp_StartsWith(line, "</FRAISAGE_TOURNAGE")) {
            ended = true;
            break;
        }
    }
    if (!ended)
        file.SetCutShort();
    m_strFunction = Fct[m_nFunction];
    return TRUE;
}

BOOL CMillTurnPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<FRAISAGE_TOURNAGE>\n");
    file.Write("<Version=\"2.1\"/>\n");
    for (const CString& f : Fct)
        file.Printf("<Fct =\"%s\"/>\n", text(f).GetString());
    file.Printf("<Output_XC=\"%d\", CREF=\"%s\"/>\n", Output_XC, text(CREF).GetString());
    file.Printf("<Xvalues_type_radius=\"%d\"/>\n", Xvalues_type_radius);
    file.Printf("<TourelleInverseX=\"%d\", InverseCorr=\"%d\"/>\n", TourelleInverseX, InverseCorr);
    file.Printf("<Ivalues_type_radius=\"%d\", InverseSign_I=\"%d\", InverseG2G3=\"%d\"/>\n", Ivalues_type_radius,
                InverseSign_I, InverseG2G3);
    file.Printf("<Output_XC_drilling=\"%d\"/>\n", Output_XC_drilling);
    file.Printf("<Xvalues_type_radius_drilling=\"%d\"/>\n", Xvalues_type_radius_drilling);
    file.Printf("<TourelleInverseX_drilling=\"%d\"/>\n", TourelleInverseX_drilling);
    file.Printf("<SPINDLE_STOP=\"%s\"/>\n", text(SPINDLE_STOP).GetString());
    file.Printf("<SPINDLE_START_CW=\"%s\"/>\n", text(SPINDLE_START_CW).GetString());
    file.Printf("<SPINDLE_START_CCW=\"%s\"/>\n", text(SPINDLE_START_CCW).GetString());
    file.Printf("<SPINDLE_BRAKE_ON=\"%s\"/>\n", text(SPINDLE_BRAKE_ON).GetString());
    file.Printf("<SPINDLE_BRAKE_OFF=\"%s\"/>\n", text(SPINDLE_BRAKE_OFF).GetString());
    file.Printf("<INDEXATION=\"%s\"/>\n", text(INDEXATION).GetString());
    file.Write("</FRAISAGE_TOURNAGE>\n");
    return TRUE;
}
