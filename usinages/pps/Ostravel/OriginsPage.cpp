/*
 * Holds the settings for work offsets and moves them between the <POSAGES> section, the members
 * and the page's controls. Load and Save work on the members alone, while DoDataExchange links
 * these to the controls. Output_Face_Change governs the page: ApplyRules enables the other fields
 * according to it, after its handler has stored the new choice.
 */
#include "OriginsPage.h"

#include "DppText.h"

// The defaults remain for any key the section lacks. In the origin change command, $ref_num+53
// comes to 54 for reference number 1, the same number as in the default origin G54. The commands
// span several lines, joined by CR LF.
COriginsPage::COriginsPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Defaut_Origin("G54"),
      Output_Face_Change(0),
      Origin_change_command("#($ref_name)\r\n#($ref_comment)\r\n#['G'2.1$ref_num+53]"),
      User_Command("#($ref_name)\r\n#($ref_comment)\r\n#(Orientez la pi\xE8" "ce SVP)\r\n#M0"),
      OriginType(0)
{
}

// Reads up to </POSAGES> and leaves the file just after that line. Keys may come in any order, and
// unknown ones are skipped.
BOOL COriginsPage::Load(CDppFile& file)
{
    CString line;
    while (file.ReadLine(line)) {
        // Captures the line by reference, so it decodes the first quoted value of the line now
        // being tested.
        auto text = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };
        // The version is recognised and passed over; no reading below depends on it.
        if (Dpp_StartsWith(line, "<Version")) {
        } else if (Dpp_StartsWith(line, "<Defaut_Origin")) {
            Defaut_Origin = text();
        } else if (Dpp_StartsWith(line, "<Output_Face_Change")) {
            Output_Face_Change = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<Origin_change_command")) {
            Origin_change_command = text();
        } else if (Dpp_StartsWith(line, "<User_Command")) {
            User_Command = text();
        } else if (Dpp_StartsWith(line, "<RotAxis_Command")) {
            RotAxis_Command = text();
        } else if (Dpp_StartsWith(line, "<OriginType")) {
            OriginType = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "</POSAGES")) {
            return TRUE;
        }
    }
    // End of file before the closing tag: the values read so far are kept, and the caller learns
    // of it from the file, not from the result.
    file.SetCutShort();
    return TRUE;
}

// Writes all six settings, including those ApplyRules has disabled, so turning origin output off
// does not lose the commands. Load takes each value from a single line, so a command of several
// lines must leave Dpp_EncodeText as one line to be read back whole.
BOOL COriginsPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<POSAGES>\n");
    file.Write("<Version=\"1.0\"/>\n");
    file.Printf("<Defaut_Origin=\"%s\"/>\n", text(Defaut_Origin).GetString());
    file.Printf("<Output_Face_Change=\"%d\"/>\n", Output_Face_Change);
    file.Printf("<Origin_change_command=\"%s\"/>\n", text(Origin_change_command).GetString());
    file.Printf("<User_Command=\"%s\"/>\n", text(User_Command).GetString());
    file.Printf("<RotAxis_Command=\"%s\"/>\n", text(RotAxis_Command).GetString());
    file.Printf("<OriginType=\"%d\"/>\n", OriginType);
    file.Write("</POSAGES>\n");
    return TRUE;
}

// ---- the page


void COriginsPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    t.Row().Static(0xFFFF, "Sortie des informations de d\xE9" "calage d'origine", 300)
        .Combo(IDC_FACE_CHANGE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 220).Stretch();
    t.Row().Static(0xFFFF, "Commande d'origine \xE0 activer par defaut");
    t.Row().Add(CDlgItem{"EDIT", IDC_DEFAUT_ORIGIN, "", PP_TEMPLATE_EDIT, 0, 0, 40, 1});
    // "sp\xE9" and "cifiques" are separate literals because "c" is a hex digit and would be drawn
    // into the escape.
    t.Row().Static(0xFFFF, "Commandes de Changement d'origine").Grow().Static(0xFFFF, "Commandes sp\xE9" "cifiques pour les positions inatteignables").Grow();
    t.Row().Add(CDlgItem{"EDIT", IDC_ORIGIN_CHANGE, "", PP_TEMPLATE_EDIT, 0, 0, 90, 1})
        .Add(CDlgItem{"EDIT", IDC_USER_COMMAND, "", PP_TEMPLATE_EDIT, 0, 0, 90, 1});
    t.Row().Static(0xFFFF, "Commandes de rotation des axes\n$rotaxis");
    t.Row().Add(CDlgItem{"EDIT", IDC_ROTAXIS, "", PP_TEMPLATE_EDIT, 0, 0, 50, 1});
    t.Row().Static(0xFFFF, "Origine du programme", 300).Combo(IDC_ORIGIN_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 260).Stretch();
    t.Row().Static(0xFFFF, "Variables disponiblent pour les r\xE9" "f\xE9rentiels:\nNumero:$ref_num  Nom:$ref_name  "
                           "Commentaire:$ref_comment\nType de plan de travail:$ref_wp\nOrigine:$ref_ori_x, $ref_ori_y, $ref_ori_z").Grow();
}

void COriginsPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DEFAUT_ORIGIN, Defaut_Origin);
    DDX_Text(pDX, IDC_USER_COMMAND, User_Command);
    DDX_Text(pDX, IDC_ORIGIN_CHANGE, Origin_change_command);
    DDX_CBIndex(pDX, IDC_FACE_CHANGE, Output_Face_Change);
    DDX_Text(pDX, IDC_ROTAXIS, RotAxis_Command);
    DDX_CBIndex(pDX, IDC_ORIGIN_TYPE, OriginType);
}

// The order of the entries is the file format: the index is what is stored, so "Origine Locale" is
// saved as 1. Filling comes before the base class call, so that later index transfers find their
// entries.
BOOL COriginsPage::OnInitDialog()
{
    FillCombo(IDC_FACE_CHANGE, {"Ne pas gerer", "Avant Chargement outil", "apr\xE8s chargement outil", "Apr\xE8s la rotation des plateaux"});
    FillCombo(IDC_ORIGIN_TYPE, {"Origine Machine", "Origine Locale", "Origine Locale Orientation Machine",
                                "Origine Machine Orientation Locale"});
    return CConfigPage::OnInitDialog();
}

void COriginsPage::ApplyRules()
{
    if (!HasWindow())
        return;
    // Choice 0, "Ne pas gerer", greys out the five other fields; 1 to 3 enable them. Their
    // contents are not touched.
    const BOOL on = Output_Face_Change != 0;
    for (int id : {IDC_DEFAUT_ORIGIN, IDC_USER_COMMAND, IDC_ORIGIN_CHANGE, IDC_ROTAXIS, IDC_ORIGIN_TYPE})
        EnableControl(id, on);
}

void COriginsPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    // The new choice must reach Output_Face_Change before the rules run: going from entry 0 to 1
    // would otherwise leave the fields disabled.
    table.OnCommand(IDC_FACE_CHANGE, [this]() {
        StoreControls();
        ApplyRules();
    });
}
