#include "MillTurnPage.h"

#include "DppText.h"
#include "PpConfigDlg.h"
#include "DppVersion.h"

// Only the first four functions get a default; the others start empty. Members whose line is
// missing from a loaded section keep the value they had.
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
    // Without a version line, version stays 0.0 and the section is treated as older than 2.0; the
    // line just read is then already the first function.
    if (file.ReadLine(line) && Dpp_StartsWith(line, "<Version")) {
        version = Dpp_Real(Dpp_FirstValue(line));
        file.ReadLine(line);
    }
    // The ten functions by position.
    int read = 0;
    if (!file.IsAtEnd()) {
        for (; read < PP_MILLTURN_FUNCTIONS; ++read) {
            // The first function is already in line, so reading starts with the second. If the
            // file ends early, read stays below the full count, which also skips the conversion
            // and the tagged lines.
            if (read > 0 && !file.ReadLine(line))
                break;
            Fct[read] = Dpp_DecodeText(Dpp_FirstValue(line));
        }
    }
    // Before 2.0 the third function was the end of face milling, which is now the fourth. "G17",
    // "G112", "G18" thus becomes "G17", "G112", an empty text and "G18".
    if (read == PP_MILLTURN_FUNCTIONS && Dpp_Below(version, 2.0)) {
        Fct[3] = Fct[2];
        Fct[2].Empty();
    }
    while (read == PP_MILLTURN_FUNCTIONS && file.ReadLine(line)) {
        const std::vector<CString> v = Dpp_QuotedValues(line);
        auto text = [&](size_t i) { return Dpp_DecodeText(Dpp_Value(v, i)); };
        auto number = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        // Each _drilling tag is tested before its shorter form, since Dpp_StartsWith would accept
        // the longer line for the short tag as well.
        if (Dpp_StartsWith(line, "<Output_XC_drilling")) {
            Output_XC_drilling = number(0);
            // Up to and including 2.0 the section has no CREF, so it is set to "$ccur" here
            // instead of keeping the previous one.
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
    // Also reached when the functions were incomplete, as the loop for the tagged lines then never
    // ran.
    if (!ended)
        file.SetCutShort();
    // The edit field's text is a copy, so it has to follow the newly loaded function.
    m_strFunction = Fct[m_nFunction];
    return TRUE;
}

// Save, BuildTemplate and DoDataExchange all ask here, so that file, control and exchange agree. A
// profile version of 2.0 gives false, 2.1 true. Without a dialog the engine's profile decides.
bool CMillTurnPage::WritesCref() const
{
    const CPpProfile& profile = m_pConfig ? m_pConfig->Profile() : Pp_EngineProfile();
    return Dpp_Above(Dpp_Real(profile.MillTurnVersion), 2.0);
}

BOOL CMillTurnPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<FRAISAGE_TOURNAGE>\n");
    const CPpProfile& profile = m_pConfig ? m_pConfig->Profile() : Pp_EngineProfile();
    file.Printf("<Version=\"%s\"/>\n", profile.MillTurnVersion);
    // Writes the whole array, including empty entries and those the page does not show, because
    // Load counts the lines.
    for (const CString& f : Fct)
        file.Printf("<Fct =\"%s\"/>\n", text(f).GetString());
    if (WritesCref())
        file.Printf("<Output_XC=\"%d\", CREF=\"%s\"/>\n", Output_XC, text(CREF).GetString());
    else
        file.Printf("<Output_XC=\"%d\"/>\n", Output_XC);
    // Has to stay ahead of the TourelleInverseX line, from which Load may copy this value in an
    // older section.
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

// ---- the page


void CMillTurnPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    t.Row().Static(0xFFFF, "Gestion des parcours avec des outils tournants").Grow();
    t.Row().List(IDC_FUNCTIONS, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 200, 90)
        .Add(CDlgItem{"EDIT", IDC_FUNCTION_TEXT, "", PP_TEMPLATE_EDIT, 0, 0, 90, 1});
    t.Row().BeginGroup(0xFFFF, "Axes pilot\xE9" "es en fraisage frontal");
    // CREF only where the section keeps it (a 2.0 section, Grisolde's, has no CREF).
    if (WritesCref())
        t.Row().Combo(IDC_OUTPUT_XC, PP_DROP_LIST, 150).Static(0xFFFF, "CREF", 40).Edit(IDC_CREF, 90).Stretch();
    else
        t.Row().Combo(IDC_OUTPUT_XC, PP_DROP_LIST, 150).Stretch();
    t.Row().BeginGroup(0xFFFF, "Valeurs des cotes X");
    t.Row().Radio(IDC_X_DIAM, "Diametre", true).Radio(IDC_X_RADIUS, "Rayon", false);
    t.Row().Check(IDC_INV_X, "Inversion signe").Check(IDC_INV_CORR, "Inversion Corr");
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Valeurs des cotes I");
    t.Row().Radio(IDC_I_DIAM, "Diametre", true).Radio(IDC_I_RADIUS, "Rayon", false);
    t.Row().Check(IDC_INV_I, "Inversion signe").Check(IDC_INV_G2G3, "Inv G2/G3");
    t.EndGroup();
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Axes pilot\xE9s hors fraisage (percages/indexations...)");
    t.Row().Combo(IDC_OUTPUT_XC_DRILLING, PP_DROP_LIST, 150).Radio(IDC_XD_DIAM, "Diametre", true)
        .Radio(IDC_XD_RADIUS, "Rayon", false).Check(IDC_INV_X_DRILLING, "Inversion signe").Stretch();
    t.Row().Static(0xFFFF, "Blocs d'indexation");
    t.Row().Add(CDlgItem{"EDIT", IDC_INDEXATION, "", PP_TEMPLATE_EDIT, 0, 0, 50, 1});
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Controle Broche");
    t.Row().Static(0xFFFF, "Arr\xEAt Broche", 90).Edit(IDC_SPINDLE_STOP, 60).Static(0xFFFF, "Sens Horaire", 90)
        .Edit(IDC_SPINDLE_CW, 60).Static(0xFFFF, "Sens Anti-Horaire", 110).Edit(IDC_SPINDLE_CCW, 60).Stretch();
    t.Row().Static(0xFFFF, "Frein Actif", 90).Edit(IDC_BRAKE_ON, 60).Static(0xFFFF, "Frein Desactiv\xE9", 90)
        .Edit(IDC_BRAKE_OFF, 60).Stretch();
    t.EndGroup();
}

void CMillTurnPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_FUNCTIONS, m_List);
    DDX_Text(pDX, IDC_FUNCTION_TEXT, m_strFunction);
    // The index in the combo is the stored value, so the order of the entries filled in
    // OnInitDialog is part of the file format: 0 "XY", 1 "XC (Polaire)", 2 "XC (Y)".
    DDX_CBIndex(pDX, IDC_OUTPUT_XC, Output_XC);
    DDX_Radio(pDX, IDC_X_DIAM, Xvalues_type_radius);
    DDX_Check(pDX, IDC_INV_X, TourelleInverseX);
    DDX_Check(pDX, IDC_INV_CORR, InverseCorr);
    DDX_Radio(pDX, IDC_I_DIAM, Ivalues_type_radius);
    DDX_Check(pDX, IDC_INV_I, InverseSign_I);
    DDX_Check(pDX, IDC_INV_G2G3, InverseG2G3);
    // The field exists only under this condition in BuildTemplate, so the exchange has to use the
    // same test.
    if (WritesCref())
        DDX_Text(pDX, IDC_CREF, CREF);
    DDX_CBIndex(pDX, IDC_OUTPUT_XC_DRILLING, Output_XC_drilling);
    DDX_Radio(pDX, IDC_XD_DIAM, Xvalues_type_radius_drilling);
    DDX_Check(pDX, IDC_INV_X_DRILLING, TourelleInverseX_drilling);
    DDX_Text(pDX, IDC_INDEXATION, INDEXATION);
    DDX_Text(pDX, IDC_SPINDLE_STOP, SPINDLE_STOP);
    DDX_Text(pDX, IDC_SPINDLE_CW, SPINDLE_START_CW);
    DDX_Text(pDX, IDC_SPINDLE_CCW, SPINDLE_START_CCW);
    DDX_Text(pDX, IDC_BRAKE_ON, SPINDLE_BRAKE_ON);
    DDX_Text(pDX, IDC_BRAKE_OFF, SPINDLE_BRAKE_OFF);
    // Files the edited text under m_nFunction and not under the list's selection, which may
    // already have moved on.
    if (pDX->m_bSaveAndValidate && m_nFunction >= 0 && m_nFunction < 4)
        Fct[m_nFunction] = m_strFunction;
}

// The combos are filled before the base call so that their entries exist when the stored indexes
// are shown. The list is filled after it, because m_List is attached to its control only in
// DoDataExchange.
BOOL CMillTurnPage::OnInitDialog()
{
    m_nFunction = 0;
    m_strFunction = Fct[0];
    FillCombo(IDC_OUTPUT_XC, {"XY", "XC (Polaire)", "XC (Y)"});
    FillCombo(IDC_OUTPUT_XC_DRILLING, {"XY", "XC (Polaire)", "XC (Y)"});
    CConfigPage::OnInitDialog();
    for (const char* f : {"Debut Fraisage Frontal", "Debut contournage", "Fin contournage", "Fin Fraisage Frontal"})
        m_List.AddString(f);
    m_List.SetCurSel(0);
    return TRUE;
}

// When the user goes from function 0 to 1, m_nFunction is still 0 here, so the edited text lands
// in Fct[0]. Only then does the list handler load Fct[1]; in the reverse order the text would
// overwrite the newly chosen function.
BOOL CMillTurnPage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    StoreControls();
    return CConfigPage::OnCommand(wParam, lParam);
}

// Takes the text from Fct again, since the functions may have changed since the field was last
// filled.
void CMillTurnPage::ShowSettings()
{
    if (m_nFunction >= 0 && m_nFunction < 4)
        m_strFunction = Fct[m_nFunction];
    CConfigPage::ShowSettings();
}

void CMillTurnPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_FUNCTIONS, [this]() {
        const int f = m_List.GetCurSel();
        // Without a selection the index is negative; the edit field then stays on the current
        // function.
        if (f < 0 || f >= 4)
            return;
        m_nFunction = f;
        m_strFunction = Fct[f];
        // Rewrites the other controls as well, which loses nothing because OnCommand has just
        // stored them.
        ShowControls();
    });
}
