/*
 * Holds the way subprograms are managed and the three templates that go with it, and edits them on
 * a settings page. Load and Save move the four values through a tagged section, while the exchange
 * binds the same members to a combo and three edits. OnTypeChange first pulls the controls into
 * the members, then adapts both to the type. Members changed from outside must therefore be shown
 * before it runs, as ShowSettings does.
 */
#include "SubprogramPage.h"

#include "DppText.h"
#include "PpConfigDlg.h"

CSubprogramPage::CSubprogramPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config), Sp_Management_Type(0), Start_SP("O$num_sp"), End_SP("M99"), Call_SP("M98 P$num_sp")
{
}

BOOL CSubprogramPage::Load(CDppFile& file)
{
    CString line;
    while (file.ReadLine(line)) {
        // Evaluated only for the template tags. The end of the text is trimmed when there is no
        // dialog or when its profile asks for it, since || binds tighter than the conditional
        // operator.
        auto templ = [&]() {
            const CString value = Dpp_DecodeText(Dpp_FirstValue(line));
            return !m_pConfig || m_pConfig->Profile().TrimTemplates ? Dpp_TrimEnd(value) : value;
        };
        // The revision is recognised but has no influence on the reading. The tests stop before
        // the equals sign, so the forms with and without a blank there, both written by Save,
        // match.
        if (Dpp_StartsWith(line, "<Revision")) {
        } else if (Dpp_StartsWith(line, "<Sp_Management_Type")) {
            Sp_Management_Type = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<Start_SP")) {
            Start_SP = templ();
        } else if (Dpp_StartsWith(line, "<End_SP")) {
            End_SP = templ();
        } else if (Dpp_StartsWith(line, "<Call_SP")) {
            Call_SP = templ();
        } else if (Dpp_StartsWith(line, "</ConfigSP")) {
            return TRUE;
        }
    }
    // Reached only when the lines run out before the closing tag. Values already read stay, and a
    // tag that did not occur leaves its member unchanged.
    file.SetCutShort();
    return TRUE;
}

BOOL CSubprogramPage::Save(CDppFile& file)
{
    file.Write("<ConfigSP>\n");
    file.Write("<Revision=\"1.1\"/>\n");
    file.Printf("<Sp_Management_Type = \"%d\"/>\n", Sp_Management_Type);
    file.Printf("<Start_SP=\"%s\"/>\n", Dpp_EncodeText(Start_SP).GetString());
    file.Printf("<End_SP=\"%s\"/>\n", Dpp_EncodeText(End_SP).GetString());
    file.Printf("<Call_SP=\"%s\"/>\n", Dpp_EncodeText(Call_SP).GetString());
    file.Write("</ConfigSP>\n");
    return TRUE;
}

// ---- the page


void CSubprogramPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    // The combo has no CBS_SORT style, so an entry's position stays equal to the value of
    // Sp_Management_Type.
    t.Row().Static(0xFFFF, "Type de Sous-Programme", 170).Combo(IDC_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 200).Stretch();
    t.Row().BeginGroup(0xFFFF, "Format d'ecriture");
    t.Row().Static(0xFFFF, "Debut de sous-programmes");
    t.Row().Add(CDlgItem{"EDIT", IDC_START_SP, "", PP_TEMPLATE_EDIT, 0, 0, 70, 1});
    t.Row().Static(0xFFFF, "Fin de sous-programmes");
    t.Row().Add(CDlgItem{"EDIT", IDC_END_SP, "", PP_TEMPLATE_EDIT, 0, 0, 70, 1});
    t.Row().Static(0xFFFF, "Appels des sous-programmes");
    t.Row().Add(CDlgItem{"EDIT", IDC_CALL_SP, "", PP_TEMPLATE_EDIT, 0, 0, 70, 1});
    t.EndGroup();
    t.Row().Static(0xFFFF, "Rappel: Les variables utilisablent sont:\n$num_sp: Le num\xE9ro du sous_programme.\n$start_sub_nb: Le "
                           "num\xE9ro de ligne du d\xE9" "but du sous-programme\n$start_sub_nb_p1: Num\xE9ro de la ligne suivant le "
                           "debut du S/P\n$end_sub_nb: Le Num\xE9ro de ligne de fin du S/P").Grow();
    t.Static(0xFFFF, "$end_sub_nb_p1:Num\xE9ro de la ligne suivant la fin du S/P\n$line_nb: Num\xE9ro de la ligne courante\n"
                     "$line_nb_p1: Numero de la ligne suivant la ligne courante\n$line_nb_p2: Numero de la deuxieme ligne "
                     "suivant la ligne courante").Grow();
}

void CSubprogramPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_CALL_SP, Call_SP);
    DDX_Text(pDX, IDC_START_SP, Start_SP);
    DDX_Text(pDX, IDC_END_SP, End_SP);
    DDX_CBIndex(pDX, IDC_TYPE, Sp_Management_Type);
}

BOOL CSubprogramPage::OnInitDialog()
{
    // Filled before the base class initialises the page, because DDX_CBIndex can only select a
    // position that exists.
    FillCombo(IDC_TYPE, {"Externe", "Interne", "Pas de Sous Programme"});
    CConfigPage::OnInitDialog();
    EnableControl(IDC_START_SP, Sp_Management_Type != 2);
    EnableControl(IDC_END_SP, Sp_Management_Type != 2);
    EnableControl(IDC_CALL_SP, Sp_Management_Type != 2);
    return TRUE;
}

void CSubprogramPage::OnTypeChange(bool ask)
{
    if (!HasWindow())
        return;
    StoreControls();
    const bool none = Sp_Management_Type == 2;
    // Type 2 only disables the edits; their texts are kept and come back into use with another
    // type.
    EnableControl(IDC_START_SP, !none);
    EnableControl(IDC_END_SP, !none);
    EnableControl(IDC_CALL_SP, !none);
    // The second button is the default, so pressing Enter answers No and keeps the current
    // templates.
    if (!none && ask &&
        AfxMessageBox("Souhaitez vous remettre les r\xE9glages par defaut pour ce type de sous-programme ?",
                      MB_YESNO | MB_DEFBUTTON2 | MB_ICONQUESTION) == IDYES) {
        // The internal call refers to the line number where the subprogram starts, the external
        // one to the subprogram's own number. The external set equals the constructor's starting
        // values.
        if (Sp_Management_Type == 1) {
            Start_SP = "G10";
            End_SP = "G11";
            Call_SP = "G12 N$start_sub_nb";
        } else {
            Start_SP = "O$num_sp";
            End_SP = "M99";
            Call_SP = "M98 P$num_sp";
        }
    }
    ShowControls();
}

void CSubprogramPage::ShowSettings()
{
    if (!HasWindow())
        return;
    // Needed first: OnTypeChange begins by storing the controls, which would overwrite freshly
    // loaded members with the old contents of the page.
    ShowControls();
    OnTypeChange(false);
}

void CSubprogramPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_TYPE, [this]() { OnTypeChange(true); });
}
