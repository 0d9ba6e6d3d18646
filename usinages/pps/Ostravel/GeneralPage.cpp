/*
 * Loads, saves and edits the general post-processor settings: program start and end blocks, block
 * format, numbering, arc limits and the first subprogram number. Load fills the members from the
 * section mostly by line position, and Save writes the lines in that same order, so the two have
 * to change together. DoDataExchange moves the members to and from the controls laid out by
 * BuildTemplate; ApplyRules then enables or hides controls by the numbering switch, the machine
 * and the subprogram type. Load also hands two settings of older files to other parts of
 * m_pConfig.
 */
#include "GeneralPage.h"

#include "DppText.h"
#include "DppVersion.h"
#include "PpConfigDlg.h"

#include "expressions/FormulaDDX.h"
#include "pp_host/PpInterface.h"
#include "ui/CommonDialogs.h"

// These values stay in force for whatever Load does not reach: a section that stops early, or has
// no optional arc lines, leaves the remaining members as they were. Partno and Editor start empty.
CGeneralPage::CGeneralPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      Start_Prog("\r\n#(Debut Programme)\r\n($filename)"),
      End_Prog("#G0Z100.\r\n#M02\r\n#(Fin de Programme)"),
      Char_End_Block(";"),
      Char_Word_Separator(" "),
      Numerotation(0),
      Inc_Num(10),
      first_num(10),
      Arc_Format(0),
      Num_SProg(1),
      End_File("#M30\r\n"),
      Arc_Z_Allowed(0),
      RMaxOpenAngle(360.0),
      ArcsLimitQuadrants(0),
      RMaxRadius(9999.999),
      RMinRadius(0.0),
      ArcInvG2G3(0),
      RFlecheMini(0.001)
{
}

// Returns TRUE on each path, even for a truncated section; a premature end shows only in the mark
// set by SetCutShort. Members are assigned as their lines arrive, so a short section leaves the
// first ones new and the later ones old.
BOOL CGeneralPage::Load(CDppFile& file)
{
    CString line;
    // The next line; at the end of the file the section is cut short.
    auto next = [&]() {
        if (file.ReadLine(line))
            return true;
        file.SetCutShort();
        return false;
    };
    // Works on whatever line holds at the moment of the call, so it has to run before the
    // following next() replaces the text.
    auto first = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };

    if (!next())
        return TRUE;
    // The tag is optional. next() runs only when it was found, so a section without it goes on
    // with the same line.
    if (Dpp_StartsWith(line, "<MainTAB") && !next())
        return TRUE;
    // Stays 0.0 without a revision line, which then counts as an old file with no first_num.
    double revision = 0.0;
    if (Dpp_StartsWith(line, "<Revision")) {
        revision = Dpp_Real(Dpp_FirstValue(line));
        if (!next())
            return TRUE;
    }
    // From here on the lines are taken by position.
    Partno = first();
    if (!next())
        return TRUE;
    // The line is consumed with or without a window, because the lines after it are found by
    // position; only the copy into the other settings needs the open dialog.
    if (m_pConfig && m_pConfig->GetSafeHwnd()) {
        // Older files kept the comment switch here.
        const int comments = Dpp_Int(Dpp_FirstValue(line));
        m_pConfig->m_Misc.Comments_Shape_name = comments;
        m_pConfig->m_Misc.Comments_Tool = comments;
        m_pConfig->m_Misc.Comments_Other = comments;
    }
    if (!next())
        return TRUE;
    // Without a dialog the templates are trimmed; with one, its profile decides.
    // Char_Word_Separator is deliberately read through first(): its default is a single blank,
    // which trimming would remove.
    const bool trim = !m_pConfig || m_pConfig->Profile().TrimTemplates;
    auto templ = [&]() { return trim ? Dpp_TrimEnd(first()) : first(); };
    Start_Prog = templ();
    if (!next())
        return TRUE;
    End_Prog = templ();
    if (!next())
        return TRUE;
    Char_End_Block = first();
    if (!next())
        return TRUE;
    Char_Word_Separator = first();
    if (!next())
        return TRUE;
    Numerotation = Dpp_Int(first());
    if (!next())
        return TRUE;
    {
        // One line carries two values. At revision 1.1, "10" and "5" give Inc_Num 10 and first_num
        // 5; at revision 1.0 only the 10 is taken and first_num keeps its former value.
        const std::vector<CString> v = Dpp_QuotedValues(line, 2);
        Inc_Num = Dpp_Int(Dpp_Value(v, 0));
        if (Dpp_Above(revision, 1.0))
            first_num = Dpp_Int(Dpp_Value(v, 1));
    }
    if (!next())
        return TRUE;
    Arc_Format = Dpp_Int(first());
    if (!next())
        return TRUE;
    if (m_pConfig && m_pConfig->GetSafeHwnd()) {
        // Older files kept the subprogram management type here.
        m_pConfig->m_Subprogram.Sp_Management_Type = Dpp_Int(Dpp_FirstValue(line));
    }
    if (!next())
        return TRUE;
    Editor = first();
    if (!next())
        return TRUE;
    Num_SProg = Dpp_Int(first());
    if (!next())
        return TRUE;
    End_File = templ();
    if (!next())
        return TRUE;
    Arc_Z_Allowed = Dpp_Int(first());

    // Optional lines. The first two are given back to the next reader when they are not
    // there; the last four end the section with the line consumed.
    if (!next())
        return TRUE;
    if (!Dpp_StartsWith(line, "<RMaxOpenAngle")) {
        file.UnreadLine();
        return TRUE;
    }
    RMaxOpenAngle = Dpp_Real(Dpp_FirstValue(line));
    if (!next())
        return TRUE;
    if (!Dpp_StartsWith(line, "<ArcsLimitQuadrants")) {
        file.UnreadLine();
        return TRUE;
    }
    ArcsLimitQuadrants = Dpp_Int(Dpp_FirstValue(line));
    // Two cases share this return and the ones below: at the end of the file next() has already
    // marked the section as cut short, while a line with another tag leaves no mark.
    if (!next() || !Dpp_StartsWith(line, "<RMaxRadius"))
        return TRUE;
    RMaxRadius = Dpp_Real(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<RMinRadius"))
        return TRUE;
    RMinRadius = Dpp_Real(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<ArcInvG2G3"))
        return TRUE;
    ArcInvG2G3 = Dpp_Int(Dpp_FirstValue(line));
    if (!next() || !Dpp_StartsWith(line, "<RFlecheMini"))
        return TRUE;
    RFlecheMini = Dpp_Real(Dpp_FirstValue(line));
    // The result does not matter, since the members are complete by now; a missing line still
    // marks the file as cut short.
    next();  // the end tag
    return TRUE;
}

// Up to Arc_Z_Allowed, Load ignores the names in these lines, so adding, dropping or moving one
// there would shift the later values into the wrong members.
BOOL CGeneralPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<MainTAB>\n");
    // Has to be above 1.0, or Load would skip first_num.
    file.Write("<Revision=\"1.1\"/>\n");
    file.Printf("Partno = \"%s\"\n", text(Partno).GetString());
    // Keeps the place of the old comment switch. Without it Load would take Start_Prog for that
    // switch and End_Prog for Start_Prog.
    file.Write("dummy = \"0\"\n");
    file.Printf("Start_Prog = \"%s\"\n", text(Start_Prog).GetString());
    file.Printf("<End_Prog = \"%s\"/>\n", text(End_Prog).GetString());
    file.Printf("<Char_End_Block = \"%s\"/>\n", text(Char_End_Block).GetString());
    file.Printf("<Char_Word_Separator = \"%s\"/>\n", text(Char_Word_Separator).GetString());
    file.Printf("<Numerotation = \"%d\"/>\n", Numerotation);
    file.Printf("<Inc_Num = \"%d\", first_num=\"%d\"/>\n", Inc_Num, first_num);
    file.Printf("<Arc_Format = \"%d\"/>\n", Arc_Format);
    // Keeps the place of the old subprogram type, between Arc_Format and Editor.
    file.Write("<dummy = \"0\"/>\n");
    file.Printf("<Editor = \"%s\"/>\n", text(Editor).GetString());
    file.Printf("<Num SProg = \"%d\"/>\n", Num_SProg);
    file.Printf("<End_File = \"%s\"/>\n", text(End_File).GetString());
    file.Printf("<Arc_Z_Allowed = \"%d\"/>\n", Arc_Z_Allowed);
    // Three decimals survive in the file: 12.3456 is written as 12.346, padded to seven
    // characters, and 0.0004 becomes 0.000.
    file.Printf("<RMaxOpenAngle=\"%7.3f\"/>\n", RMaxOpenAngle);
    file.Printf("<ArcsLimitQuadrants=\"%d\"/>\n", ArcsLimitQuadrants);
    file.Printf("<RMaxRadius=\"%7.3f\"/>\n", RMaxRadius);
    file.Printf("<RMinRadius=\"%7.3f\"/>\n", RMinRadius);
    file.Printf("<ArcInvG2G3=\"%d\"/>\n", ArcInvG2G3);
    file.Printf("<RFlecheMini=\"%7.3f\"/>\n", RFlecheMini);
    file.Write("</MainTAB>\n");
    return TRUE;
}

// ---- the page


void CGeneralPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    t.Row().Static(0xFFFF, "Nom de Piece (PARTNO):", 150).Edit(IDC_PARTNO).Grow();
    // The literal is split after \xE9 because the "b" that follows is a hexadecimal digit and
    // would be read as part of the escape.
    t.Row().Static(0xFFFF, "Blocs d\xE9" "but programme").Grow().Static(0xFFFF, "Blocs fin de programme").Grow()
        .Static(0xFFFF, "Blocs fin de fichiers").Grow();
    t.Row().Add(CDlgItem{"EDIT", IDC_START_PROG, "", PP_WRAPPED_EDIT, 0, 0, 100, 1})
        .Add(CDlgItem{"EDIT", IDC_END_PROG, "", PP_WRAPPED_EDIT, 0, 0, 100, 1})
        .Add(CDlgItem{"EDIT", IDC_END_FILE, "", PP_WRAPPED_EDIT, 0, 0, 100, 1});
    t.Row().BeginGroup(0xFFFF, "Format des blocs");
    t.Row().Static(0xFFFF, "Carateres de fin de blocs", 160).Edit(IDC_CHAR_END_BLOCK, 40).Space(30)
        .Static(0xFFFF, "Caractere S\xE9paration mots", 170).Edit(IDC_CHAR_WORD_SEP, 40).Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Num\xE9rotation");
    t.Row().Check(IDC_NUMEROTATION, "Num\xE9rotation").Space(30).Static(IDC_INC_NUM_LABEL, "Increment", 70).Edit(IDC_INC_NUM, 60)
        .Space(20).Static(IDC_FIRST_NUM_LABEL, "1er N\xB0", 40).Edit(IDC_FIRST_NUM, 60).Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Format ARCS");
    t.Row().Radio(IDC_ARC_IJK_REL, "IJK Relatif", true).Radio(IDC_ARC_IJK_ABS, "IJK Absolu", false)
        .Radio(IDC_ARC_R, "Format R", false).Space(30).Check(IDC_ARC_Z, "Z Permis").Stretch();
    t.Row().Static(0xFFFF, "R max", 40).Edit(IDC_RMAX, 80).Static(0xFFFF, "R min", 40).Edit(IDC_RMIN, 80)
        .Static(0xFFFF, "Ang Max", 50).Edit(IDC_ANGMAX, 80).Space(20).Check(IDC_QUADRANTS, "Quadrants")
        .Check(IDC_INV_G2G3, "Inv G2/G3").Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Divers");
    t.Row().Static(0xFFFF, "Editeur Blocks", 100).Edit(IDC_EDITOR).Grow().Button(IDC_EDITOR_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 30);
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Gestion des Sous-programmes");
    t.Row().Static(0xFFFF, "1er Numero S/P :", 100).Edit(IDC_NUM_SPROG, 60).Stretch();
    t.EndGroup();
    // The label has an identifier of its own, unlike those with 0xFFFF, so that ApplyRules can
    // hide it together with its field.
    t.Row().Static(IDC_MAX_SPINDLE_LABEL, "Valeur de Vitesse maxi de rotation de broche", 280).Edit(IDC_MAX_SPINDLE, 120).Stretch();
    t.Row().Static(IDC_LAST_CONFIG, "Derni\xE8re configuration charg\xE9" "e:").Grow();
}

void CGeneralPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PARTNO, Partno);
    DDX_Text(pDX, IDC_START_PROG, Start_Prog);
    DDX_Text(pDX, IDC_END_PROG, End_Prog);
    DDX_Text(pDX, IDC_END_FILE, End_File);
    DDX_Text(pDX, IDC_CHAR_END_BLOCK, Char_End_Block);
    // The check comes straight after the exchange of the same field, as it applies to the value
    // just transferred. The limit is the profile's, or 2 characters without a dialog.
    DDV_MaxChars(pDX, Char_End_Block, m_pConfig ? m_pConfig->Profile().EndBlockChars : 2);
    DDX_Text(pDX, IDC_CHAR_WORD_SEP, Char_Word_Separator);
    DDV_MaxChars(pDX, Char_Word_Separator, 1);
    DDX_Check(pDX, IDC_NUMEROTATION, Numerotation);
    DDX_Text(pDX, IDC_INC_NUM, Inc_Num);
    DDX_Text(pDX, IDC_FIRST_NUM, first_num);
    // Stores the index of the checked button, counted from the one named here: "Format R" gives 2.
    // The order of the three buttons is therefore part of the file format.
    DDX_Radio(pDX, IDC_ARC_IJK_REL, Arc_Format);
    DDX_Check(pDX, IDC_ARC_Z, Arc_Z_Allowed);
    DDX_Text(pDX, IDC_RMAX, RMaxRadius);
    DDX_Text(pDX, IDC_RMIN, RMinRadius);
    DDX_Text(pDX, IDC_ANGMAX, RMaxOpenAngle);
    DDX_Check(pDX, IDC_QUADRANTS, ArcsLimitQuadrants);
    DDX_Check(pDX, IDC_INV_G2G3, ArcInvG2G3);
    DDX_Text(pDX, IDC_EDITOR, Editor);
    DDX_Text(pDX, IDC_NUM_SPROG, Num_SProg);
    // Exchanged for other machines too, where ApplyRules merely hides the field.
    DDX_Formula(pDX, IDC_MAX_SPINDLE, m_MaxSpindleSpeed);
}

// Decides from the members and not from the controls, so a handler has to call StoreControls
// first. Without a window there is nothing to adjust.
void CGeneralPage::ApplyRules()
{
    if (!HasWindow())
        return;
    EnableControl(IDC_INC_NUM, Numerotation != 0);
    EnableControl(IDC_FIRST_NUM, Numerotation != 0);
    PP_Mivo_MACH_INFOS machine;
    // A result other than 0 counts as "no lathe", and the machine record is then not looked at.
    const bool lathe = Pp.Get_Machine(&machine) == 0 && machine.Machine_Type == 2;
    ShowControl(IDC_MAX_SPINDLE, lathe);
    ShowControl(IDC_MAX_SPINDLE_LABEL, lathe);
    EnableControl(IDC_NUM_SPROG, m_pConfig->m_Subprogram.Sp_Management_Type != 2);
}

void CGeneralPage::ShowLastConfig()
{
    if (!HasWindow())
        return;
    CString text;
    text.Format("Derni\xE8re configuration charg\xE9" "e:%s", m_pConfig->m_strLastConfig.GetString());
    SetDlgItemText(IDC_LAST_CONFIG, text);
}

// The line with the last configuration is not part of DoDataExchange, so it is refreshed
// separately.
void CGeneralPage::ShowSettings()
{
    CConfigPage::ShowSettings();
    ShowLastConfig();
}

void CGeneralPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_NUMEROTATION, [this]() {
        // Brings the new state of the check box into Numerotation, which ApplyRules reads.
        StoreControls();
        ApplyRules();
    });
    table.OnCommand(IDC_EDITOR_BROWSE, [this]() {
        CFileDialog dlg(TRUE, nullptr, "*.exe", OFN_HIDEREADONLY, "Fichiers executable (*.EXE)|*.exe||", this);
        if (dlg.DoModal() != IDOK)
            return;
        // Saves pending edits of the other fields before ShowControls rewrites them from the
        // members. Editor is set in between, or the old text of its control would replace the
        // chosen path.
        StoreControls();
        Editor = dlg.GetPathName();
        ShowControls();
    });
}

void CGeneralPage::OnActivate()
{
    // Whenever the page shows again, the subprogram type may have changed.
    EnableControl(IDC_NUM_SPROG, m_pConfig->m_Subprogram.Sp_Management_Type != 2);
}
