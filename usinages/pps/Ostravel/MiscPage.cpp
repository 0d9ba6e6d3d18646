/*
 * Carries general program settings between the <Divers> section of the configuration file, the
 * members and the page's controls. Load fills the members line by line, DoDataExchange moves them
 * to and from the controls, and Save writes from the members, so edits must be stored before
 * saving. ApplyRules derives visibility and enabling from the members, which is why the handlers
 * call StoreControls first. Values read by position or kept as a combo index tie Load, Save and
 * OnInitDialog to one order.
 */
#include "MiscPage.h"

#include "controls/FolderPicker.h"

#include "DppText.h"
#include "PpConfigDlg.h"

// These values also stand in for keys a section lacks, since Load overwrites just the members
// whose lines it finds.
CMiscPage::CMiscPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Toll_Splines(0.01),
      m_bDefaultDir(0),
      Comments_Spaces(0),
      Comments_Uppercase(1),
      Comments_Start("("),
      Comments_End(")"),
      Incremental_moves_type(0),
      Comments_Shape_name(1),
      Comments_Tool(1),
      Comments_Other(0),
      Pause_Command("['G4P'4.3N$pause]"),
      Feed_Units(0),
      ActivateInsertPause(0),
      Tangency_value(7.0),
      Units(0),
      Modal_G0(0),
      Modal_G1(0),
      Modal_F(0),
      Defaut_Origin("G54"),
      Output_Face_Change(0),
      m_Revision(0.0)
{
}

// Reads up to the closing tag and leaves the file just after it. The opening <Divers> line and
// unknown keys match no test and are skipped, and a repeated key takes its last value.
BOOL CMiscPage::Load(CDppFile& file)
{
    // Reset here because a section without a revision line must read as 0, even if an earlier Load
    // left 1.1; the other members keep their old values.
    m_Revision = 0.0;
    CString line;
    while (file.ReadLine(line)) {
        // The quoted values are picked by position and the attribute names are not checked, so
        // <Comments_characters start="(" end=")"/> gives "(" as value 0 and ")" as value 1.
        const std::vector<CString> v = Dpp_QuotedValues(line);
        auto text = [&](size_t i) { return Dpp_DecodeText(Dpp_Value(v, i)); };
        auto number = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        auto real = [&](size_t i) { return Dpp_Real(Dpp_Value(v, i)); };
        if (Dpp_StartsWith(line, "<Revision")) {
            m_Revision = real(0);
        } else if (Dpp_StartsWith(line, "<Toll_Splines")) {
            Toll_Splines = real(0);
        } else if (Dpp_StartsWith(line, "<Defaut_Dir")) {
            Defaut_Dir = text(0);
            // The switch follows the text: an empty folder turns it off. Without this line in the
            // section, both members stay as they were.
            m_bDefaultDir = Defaut_Dir.IsEmpty() ? 0 : 1;
        } else if (Dpp_StartsWith(line, "<Comments_Spaces")) {
            Comments_Spaces = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Uppercase")) {
            Comments_Uppercase = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_characters")) {
            Comments_Start = text(0);
            Comments_End = text(1);
        } else if (Dpp_StartsWith(line, "<Incremental_moves_by_slash")) {
            // A second key for the same member: its 1 falls on the "/" choice of
            // Incremental_moves_type. Save writes the other key, and if a section holds both, the
            // later line wins.
            Incremental_moves_type = number(0);
        } else if (Dpp_StartsWith(line, "<Incremental_moves_type")) {
            Incremental_moves_type = number(0);
        } else if (Dpp_StartsWith(line, "<Defaut_Origin")) {
            // Save has no counterpart for this key or the next, so their values outlive a save
            // only if they are copied to the COriginsPage members of the same names.
            Defaut_Origin = text(0);
        } else if (Dpp_StartsWith(line, "<Output_Face_Change")) {
            Output_Face_Change = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Shape_name")) {
            Comments_Shape_name = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Tool")) {
            Comments_Tool = number(0);
        } else if (Dpp_StartsWith(line, "<Comments_Other")) {
            Comments_Other = number(0);
        } else if (Dpp_StartsWith(line, "<Pause_Command")) {
            Pause_Command = text(0);
        } else if (Dpp_StartsWith(line, "<Feed_Units")) {
            Feed_Units = number(0);
        } else if (Dpp_StartsWith(line, "<Units")) {
            Units = number(0);
        } else if (Dpp_StartsWith(line, "<ActivateInsertPause")) {
            ActivateInsertPause = number(0);
        } else if (Dpp_StartsWith(line, "<PauseCommand2Insert")) {
            PauseCommand2Insert = text(0);
        } else if (Dpp_StartsWith(line, "<Tangency_value")) {
            Tangency_value = real(0);
        } else if (Dpp_StartsWith(line, "<Modal")) {
            // <Modal G0="1" G1="0" F="1"/> gives 1, 0, 1 in this order; changing the order in Save
            // without changing it here would swap the settings.
            Modal_G0 = number(0);
            Modal_G1 = number(1);
            Modal_F = number(2);
        } else if (Dpp_StartsWith(line, "</Divers")) {
            return TRUE;
        }
    }
    // The file ended before </Divers>. What was read so far stays in the members, and the result
    // is still TRUE, so the mark on the file is the sole sign of a cut section.
    file.SetCutShort();
    return TRUE;
}

BOOL CMiscPage::Save(CDppFile& file)
{
    // The encoded string is a temporary that lives until the end of the whole Printf statement, so
    // the pointer from GetString stays valid during the call.
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<Divers>\n");
    // A fixed text, not m_Revision: whatever revision was loaded, the section is written in the
    // 1.1 layout, without the two origin keys.
    file.Write("<Revision=\"1.1\"/>\n");
    // %f keeps six decimals: 0.01 is written as 0.010000, and a tolerance below 0.0000005 would be
    // written as zero.
    file.Printf("<Toll_Splines=\"%f\"/>\n", Toll_Splines);
    // With the switch off the key is left out, unless the profile demands it; an empty folder may
    // then be written, which Load reads back as switch off. A page without a dialog goes by the
    // switch alone.
    if (m_bDefaultDir || (m_pConfig && m_pConfig->Profile().DefaultDirAlways))
        file.Printf("<Defaut_Dir=\"%s\"/>\n", text(Defaut_Dir).GetString());
    file.Printf("<Comments_Spaces=\"%d\"/>\n", Comments_Spaces);
    file.Printf("<Comments_Uppercase=\"%d\"/>\n", Comments_Uppercase);
    file.Printf("<Comments_characters start=\"%s\" end=\"%s\"/>\n", text(Comments_Start).GetString(),
                text(Comments_End).GetString());
    file.Printf("<Incremental_moves_type=\"%d\"/>\n", Incremental_moves_type);
    file.Printf("<Comments_Shape_name=\"%d\"/>\n", Comments_Shape_name);
    file.Printf("<Comments_Tool=\"%d\"/>\n", Comments_Tool);
    file.Printf("<Comments_Other=\"%d\"/>\n", Comments_Other);
    file.Printf("<Pause_Command=\"%s\"/>\n", text(Pause_Command).GetString());
    file.Printf("<Feed_Units=\"%d\"/>\n", Feed_Units);
    file.Printf("<ActivateInsertPause=\"%d\"/>\n", ActivateInsertPause);
    file.Printf("<Tangency_value=\"%f\"/>\n", Tangency_value);
    file.Printf("<PauseCommand2Insert=\"%s\"/>\n", text(PauseCommand2Insert).GetString());
    file.Printf("<Units=\"%d\"/>\n", Units);
    file.Printf("<Modal G0=\"%d\" G1=\"%d\" F=\"%d\"/>\n", Modal_G0, Modal_G1, Modal_F);
    file.Write("</Divers>\n");
    return TRUE;
}

// ---- the page

void CMiscPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    // This label has an ID of its own, unlike the 0xFFFF ones, because ApplyRules shows and hides
    // it together with the field and button.
    t.Row().Static(IDC_DEFAULT_DIR_LABEL, "Repertoire par defaut:", 150).Edit(IDC_DEFAULT_DIR).Grow()
        .Button(IDC_DEFAULT_DIR_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 30);
    // The literal is split after \xE9 because a hex escape takes in every hex digit that follows,
    // and the "c" of "composition" is one.
    t.Row().Static(0xFFFF, "Tolerance de d\xE9" "composition des splines et grands arcs  inferieure \xE0 ", 380)
        .Edit(IDC_TOLL_SPLINES, 90).Stretch();
    t.Row().BeginGroup(0xFFFF, "Commentaires");
    t.Row().Combo(IDC_COMMENTS_SPACES, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 240).Static(0xFFFF, "Debut", 40)
        .Edit(IDC_COMMENTS_START, 40).Static(0xFFFF, "Fin", 30).Edit(IDC_COMMENTS_END, 40).Check(IDC_COMMENTS_UPPER, "Uniquement en Majuscule").Stretch();
    t.Row().Check(IDC_COMMENTS_SHAPE, "Ajouter le nom de la forme").Check(IDC_COMMENTS_TOOL, "Ajouter le commentaire outil")
        .Check(IDC_COMMENTS_OTHER, "Ajouter les parametres d'usinages").Stretch();
    t.EndGroup();
    t.Row().Static(0xFFFF, "Deplacements incrementaux:", 180).Combo(IDC_INCREMENTAL, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150)
        .Static(0xFFFF, "Commande de Pause ($pause_delay)", 220).Edit(IDC_PAUSE_COMMAND).Grow();
    t.Row().Static(0xFFFF, "Unit\xE9s des avances (F)", 180).Combo(IDC_FEED_UNITS, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150)
        .Static(0xFFFF, "Unit\xE9s pour le programme", 220).Combo(IDC_UNITS, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 150).Stretch();
    t.Row().BeginGroup(0xFFFF, "Pause entre \xE9l\xE9ments");
    t.Row().Static(0xFFFF, "Insere une commande de pause entre 2 lignes dont les \xE9l\xE9ments ont un angle de tangence "
                           "superieur \xE0 la valeur de consigne").Grow();
    t.Row().Check(IDC_INSERT_PAUSE, "Activer cette fonction").Static(0xFFFF, "Valeur de tangence en degr\xE9:", 170)
        .Edit(IDC_TANGENCY, 80).Static(0xFFFF, "Commande \xE0 inserer", 130).Edit(IDC_PAUSE_INSERT).Grow();
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Modalit\xE9s");
    t.Row().Check(IDC_MODAL_G0, "G0").Check(IDC_MODAL_G1, "G1").Check(IDC_MODAL_F, "F M\xEAme apr\xE8s G0").Stretch();
    t.EndGroup();
}

// Combos are exchanged as the index of the chosen entry, and that index is the number stored in
// the file.
void CMiscPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_DEFAULT_DIR, Defaut_Dir);
    DDX_Text(pDX, IDC_TOLL_SPLINES, Toll_Splines);
    DDX_CBIndex(pDX, IDC_COMMENTS_SPACES, Comments_Spaces);
    DDX_Text(pDX, IDC_COMMENTS_START, Comments_Start);
    DDX_Text(pDX, IDC_COMMENTS_END, Comments_End);
    DDX_Check(pDX, IDC_COMMENTS_UPPER, Comments_Uppercase);
    DDX_Check(pDX, IDC_COMMENTS_SHAPE, Comments_Shape_name);
    DDX_Check(pDX, IDC_COMMENTS_TOOL, Comments_Tool);
    DDX_Check(pDX, IDC_COMMENTS_OTHER, Comments_Other);
    DDX_CBIndex(pDX, IDC_INCREMENTAL, Incremental_moves_type);
    DDX_Text(pDX, IDC_PAUSE_COMMAND, Pause_Command);
    DDX_CBIndex(pDX, IDC_FEED_UNITS, Feed_Units);
    DDX_Check(pDX, IDC_INSERT_PAUSE, ActivateInsertPause);
    DDX_Text(pDX, IDC_TANGENCY, Tangency_value);
    DDX_Text(pDX, IDC_PAUSE_INSERT, PauseCommand2Insert);
    DDX_CBIndex(pDX, IDC_UNITS, Units);
    DDX_Check(pDX, IDC_MODAL_G0, Modal_G0);
    DDX_Check(pDX, IDC_MODAL_G1, Modal_G1);
    DDX_Check(pDX, IDC_MODAL_F, Modal_F);
}

// The position of each text is its stored value, so entries may be added at the end but not
// reordered: "UVW" is third and is saved as 2. The lists are filled before the base class call so
// that an index set from then on finds its entry.
BOOL CMiscPage::OnInitDialog()
{
    FillCombo(IDC_COMMENTS_SPACES, {"Sans Changement", "Enlever les espaces", "Remplacer les espaces par '.'",
                                    "Remplacer les espaces par '_'"});
    FillCombo(IDC_INCREMENTAL, {"G90/G91", "/ (CN Tigre)", "UVW"});
    FillCombo(IDC_FEED_UNITS, {"Valeurs Mivo", "mm/mn", "mm/tour"});
    FillCombo(IDC_UNITS, {"Valeurs Mivo", "mm", "pouces"});
    return CConfigPage::OnInitDialog();
}

void CMiscPage::ApplyRules()
{
    if (!HasWindow())
        return;
    // A profile that always writes the default folder always shows it (Grisolde).
    const bool always = m_pConfig && m_pConfig->Profile().DefaultDirAlways;
    // The same condition as in Save, so the folder can be seen and edited exactly when it will be
    // written.
    for (int id : {IDC_DEFAULT_DIR_LABEL, IDC_DEFAULT_DIR, IDC_DEFAULT_DIR_BROWSE})
        ShowControl(id, m_bDefaultDir != 0 || always);
    EnableControl(IDC_TANGENCY, ActivateInsertPause != 0);
    EnableControl(IDC_PAUSE_INSERT, ActivateInsertPause != 0);
}

void CMiscPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    // ApplyRules looks at ActivateInsertPause, not at the check box; without storing first, the
    // two pause fields would follow the previous state.
    table.OnCommand(IDC_INSERT_PAUSE, [this]() {
        StoreControls();
        ApplyRules();
    });
    // Storing first starts the picker from the folder as typed and keeps unsaved edits in the
    // other fields, which ShowControls would otherwise overwrite with old member values. Cancel
    // leaves the folder unchanged.
    table.OnCommand(IDC_DEFAULT_DIR_BROWSE, [this]() {
        StoreControls();
        CFolderPickerDialog dlg(Defaut_Dir, nullptr, this);
        if (dlg.DoModal() != IDOK)
            return;
        Defaut_Dir = dlg.folder;
        ShowControls();
    });
}
