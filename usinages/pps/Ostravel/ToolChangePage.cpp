/*
 * Reads the ToolChange section line by line into plain members, edits them through dialog controls
 * and writes them back as revision 1.8. Load converts the values of older revisions, so Save has a
 * single layout to produce. Four coolant types share one pair of edit fields, and m_nCoolantType
 * says which array slot those fields belong to. The controls have to be stored before that index
 * moves, and before a rule reads a member that a click has just changed. The gear table has no
 * member besides the grid, whose texts count up to the first incomplete row.
 */
#include "ToolChangePage.h"

#include "DppText.h"
#include "PpConfigDlg.h"
#include "DppVersion.h"

// These defaults also stay in force for settings whose tags a loaded section does not contain.
// m_nCoolantType has to start at a valid slot because Load uses it as an array index at its end.
CToolChangePage::CToolChangePage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      ToolGestCorrLength(1),
      cradius_output_alone(0),
      cancel_cradius_alone(0),
      ToolGestCorrLengthString("G43H$tool_corr_length"),
      ToolGestCorrRadString("$tool_num"),
      ToolChangeMoves(1),
      first_move_type(0),
      stop("M5"),
      start_cw("M3"),
      start_ccw("M4"),
      start_wc_cw("M13"),
      start_wc_ccw("M14"),
      stop_before_reverse(0),
      m_bSpindleWithCoolant(1),
      Output_When(1),
      sm_2lines(0),
      Coolant_output(0),
      forced(0),
      Spindle_when(2),
      Reload_first_tool(0),
      ToolChangeBlocks("T$tool_num M06 $comments\r\n['T'02$next_tool_num]"),
      AUTOMATIC_GEAR_BOX(1),
      m_Grid(PP_GEAR_ROWS, 3, 1, 0),
      m_nCoolantType(0)
{
    // Types 0 and 1 get codes here; types 2 and 3 start with empty texts until a file or the user
    // fills them.
    Coolant_Start[0] = "M8";
    Coolant_Stop[0] = "M9";
    Coolant_Start[1] = "M7";
    Coolant_Stop[1] = "M9";
    // The row loops of this class start at 1, so these titles are neither counted, cleared nor
    // saved.
    m_Grid.SetItemText(0, 0, "De...");
    m_Grid.SetItemText(0, 1, "... A");
    m_Grid.SetItemText(0, 2, "Code machine");
    m_Grid.SetGridLines(GVL_BOTH);
    m_Grid.SetEditable(TRUE);
    m_Grid.SetTextBkColor(RGB(255, 255, 224));
    // The copies behind the edit fields must match the current slot from the start, since storing
    // the page writes them back into that slot.
    m_strCoolantStart = Coolant_Start[0];
    m_strCoolantStop = Coolant_Stop[0];
}

// Stops at the first incomplete row, so complete rows after a gap do not count: with rows 1, 2 and
// 4 filled and row 3 lacking its code the result is 2. Save uses the result as the number of the
// last row to write.
int CToolChangePage::GetGearRangeCount() const
{
    int n = 0;
    for (int row = 1; row < m_Grid.GetRowCount(); ++row) {
        bool complete = true;
        for (int col = 0; col < 3; ++col)
            if (m_Grid.GetItemText(row, col).IsEmpty())
                complete = false;
        if (!complete)
            break;
        ++n;
    }
    return n;
}

// Scans the cells in reading order, and once the first empty cell is met the flag stays set to the
// end of the table. If row 3 has its two limits but no code, the scan stops at column 2, row 3 is
// cleared entirely and so are rows 4 to 9; GetGearRangeCount then gives 2.
void CToolChangePage::CleanGearTable()
{
    bool emptying = false;
    for (int row = 1; row < m_Grid.GetRowCount(); ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!emptying && m_Grid.GetItemText(row, col).IsEmpty()) {
                emptying = true;
                // The cells to the left were already passed as filled, so they are cleared here;
                // the test below takes this cell and those after it.
                for (int before = 0; before < col; ++before)
                    m_Grid.SetItemText(row, before, "");
            }
            if (emptying)
                m_Grid.SetItemText(row, col, "");
        }
    }
}

// Tells lines apart by how they start, and the first matching branch wins. A longer tag must
// therefore be tested before a shorter one that begins the same way: ToolGestCorrLengthString
// before ToolGestCorrLength, Lateral_Broche before Lateral. Unknown lines are passed over. The
// result is TRUE even when the section has no end; that case is reported through SetCutShort.
BOOL CToolChangePage::Load(CDppFile& file)
{
    // Stays 0 when the section has no revision line, which then takes the path of the oldest
    // layouts. The revision has to be read before the values that depend on it.
    double revision = 0.0;
    // Set by the compensation line and used by the radius text line, so it works when they come in
    // that order, as Save writes them.
    bool oldRadius = false;
    int gearRow = 1;
    CString line;
    while (file.ReadLine(line)) {
        const std::vector<CString> v = Dpp_QuotedValues(line);
        auto value = [&](size_t i) { return Dpp_DecodeText(Dpp_Value(v, i)); };
        auto number = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        if (Dpp_StartsWith(line, "<Revision")) {
            revision = Dpp_Real(Dpp_Value(v, 0));
        } else if (Dpp_StartsWith(line, "<ToolChangeMoves")) {
            ToolChangeMoves = number(0);
            first_move_type = number(1);
        } else if (Dpp_StartsWith(line, "<ToolGestCorrLengthString")) {
            ToolGestCorrLengthString = value(0);
        } else if (Dpp_StartsWith(line, "<ToolGestCorrRadString")) {
            ToolGestCorrRadString = oldRadius ? CString("$tool_corr_rad_num") : value(0);
        } else if (Dpp_StartsWith(line, "<ToolGestCorrLength")) {
            // Below revision 1.5 a second number of 0 makes the radius text become
            // $tool_corr_rad_num, whatever text the file holds. Save also writes 0 there, but
            // under revision 1.8, where this test does not apply.
            ToolGestCorrLength = number(0);
            if (Dpp_Below(revision, 1.5) && number(1) == 0)
                oldRadius = true;
            cradius_output_alone = number(2);
            // Up to revision 1.6 one number serves both settings: a third value of 1 switches on
            // both the radius output alone and its cancelling.
            cancel_cradius_alone = Dpp_Above(revision, 1.6) ? number(3) : number(2);
        } else if (Dpp_StartsWith(line, "<Reload_first_tool")) {
            Reload_first_tool = number(0);
        } else if (Dpp_StartsWith(line, "<ToolStartStop")) {
            stop = value(0);
            start_cw = value(1);
            start_ccw = value(2);
            start_wc_cw = value(3);
            start_wc_ccw = value(4);
            // The flag has no place of its own in the file. It is on when at least one of the two
            // combined codes has a text, which is why Save empties both when it is off.
            m_bSpindleWithCoolant = (!start_wc_cw.IsEmpty() || !start_wc_ccw.IsEmpty()) ? 1 : 0;
            stop_before_reverse = Dpp_Above(revision, 1.5) ? number(5) : 0;
        } else if (Dpp_StartsWith(line, "<Output_When")) {
            Output_When = number(0);
            sm_2lines = Dpp_Below(revision, 1.4) ? 0 : number(1);
        } else if (Dpp_StartsWith(line, "<Coolant_type")) {
            const int t = number(0);
            // The index comes from the file, so it is checked before it reaches the arrays; a line
            // with another type number is skipped.
            if (t >= 0 && t < PP_COOLANT_TYPES) {
                Coolant_Start[t] = value(1);
                Coolant_Stop[t] = value(2);
            }
        } else if (Dpp_StartsWith(line, "<Coolant_output")) {
            Coolant_output = number(0);
            forced = Dpp_Above(revision, 1.7) ? number(1) : 0;
        } else if (Dpp_StartsWith(line, "<Lateral_Broche")) {
            // ignored
        } else if (Dpp_StartsWith(line, "<Lateral")) {
            // The single-code tags carry no type number: this one sets the start code of type 0,
            // and the next one that of type 1.
            Coolant_Start[0] = value(0);
        } else if (Dpp_StartsWith(line, "<Broche")) {
            Coolant_Start[1] = value(0);
        } else if (Dpp_StartsWith(line, "<Stop_Coolant")) {
            Coolant_Stop[0] = value(0);
        } else if (Dpp_StartsWith(line, "<Codes_Vitesses_Broche")) {
            VR = value(0);
            VC = value(1);
            VM = value(2);
        } else if (Dpp_StartsWith(line, "<ToolChange=") || Dpp_StartsWith(line, "<ToolChangeBlock")) {
            // Trailing blanks are cut unless a configuration is present and its profile turns
            // trimming off; a page without a configuration trims.
            ToolChangeBlocks = !m_pConfig || m_pConfig->Profile().TrimTemplates ? Dpp_TrimEnd(value(0)) : value(0);
        } else if (Dpp_StartsWith(line, "<Spindle_when")) {
            // Below revision 1.3 the choices were numbered one lower, so a stored 0 becomes 1 and
            // a stored 1 becomes 2.
            Spindle_when = number(0) + (Dpp_Below(revision, 1.3) ? 1 : 0);
        } else if (Dpp_StartsWith(line, "<AUTOMATIC GEAR BOX")) {
            AUTOMATIC_GEAR_BOX = number(0);
        } else if (Dpp_StartsWith(line, "<GEARDEF_FROM")) {
            // Row 0 is the header, so nine range lines fit in rows 1 to 9; a tenth is read and
            // dropped.
            if (gearRow < PP_GEAR_ROWS) {
                for (int col = 0; col < 3; ++col)
                    m_Grid.SetItemText(gearRow, col, value(static_cast<size_t>(col)));
                ++gearRow;
            }
        } else if (Dpp_StartsWith(line, "</ToolChange") || Dpp_StartsWith(line, "<ToolEnd/")) {
            // Bring the edit copies in line with the loaded slot, otherwise the next store would
            // put the codes from before the load back into the arrays. Returning here leaves the
            // lines after the section to the next reader.
            m_strCoolantStart = Coolant_Start[m_nCoolantType];
            m_strCoolantStop = Coolant_Stop[m_nCoolantType];
            return TRUE;
        }
    }
    // The input ended before the closing tag. What was read so far is kept and the file is marked.
    file.SetCutShort();
    m_strCoolantStart = Coolant_Start[m_nCoolantType];
    m_strCoolantStop = Coolant_Stop[m_nCoolantType];
    return TRUE;
}

// Writes the members, not the controls, so edits on an open page must have been stored before. The
// line order matters to Load, which needs the revision first and the compensation line before the
// radius text.
BOOL CToolChangePage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    // This changes the page itself, not just the output: the two combined codes are gone after
    // saving with the flag off.
    if (!m_bSpindleWithCoolant) {
        start_wc_cw.Empty();
        start_wc_ccw.Empty();
    }
    file.Write("<ToolChange>\n");
    // This number selects the conversions in Load. A change of layout needs a new number here
    // together with a matching test there.
    file.Write("<Revision=\"1.8\"/>\n");
    file.Printf("<ToolGestCorrLength=\"%d\" CorrRadius=\"%d\" cradius_output_alone=\"%d\" cancel_cradius_alone=\"%d\"/>\n",
                ToolGestCorrLength, 0, cradius_output_alone, cancel_cradius_alone);
    // The encoded text is a temporary that lives until the end of the statement, so the pointer
    // from GetString must not be kept beyond the Printf call.
    file.Printf("<ToolGestCorrLengthString=\"%s\"/>\n", text(ToolGestCorrLengthString).GetString());
    file.Printf("<ToolGestCorrRadString=\"%s\"/>\n", text(ToolGestCorrRadString).GetString());
    file.Printf("<ToolChangeMoves=\"%d\" first_move_type=\"%d\"/>\n", ToolChangeMoves, first_move_type);
    file.Printf("<ToolStartStop stop=\"%s\" start_cw=\"%s\" start_ccw=\"%s\" start_wc_cw=\"%s\" start_wc_ccw=\"%s\" "
                "stop_before_reverse=\"%d\"/>\n",
                text(stop).GetString(), text(start_cw).GetString(), text(start_ccw).GetString(),
                text(start_wc_cw).GetString(), text(start_wc_ccw).GetString(), stop_before_reverse);
    file.Printf("<Output_When=\"%d\" sm_2lines=\"%d\"/>\n", Output_When, sm_2lines);
    for (int t = 0; t < PP_COOLANT_TYPES; ++t)
        file.Printf("<Coolant_type=\"%d\" Start=\"%s\" Stop=\"%s\"/>\n", t, text(Coolant_Start[t]).GetString(),
                    text(Coolant_Stop[t]).GetString());
    file.Printf("<Coolant_output=\"%d\" forced=\"%d\"/>\n", Coolant_output, forced);
    file.Printf("<Spindle_when=\"%d\"/>\n", Spindle_when);
    file.Printf("<Reload_first_tool=\"%d\"/>\n", Reload_first_tool);
    file.Printf("<ToolChangeBlocks=\"%s\"/>\n", text(ToolChangeBlocks).GetString());
    file.Printf("<Codes_Vitesses_Broche VR=\"%s\" VC=\"%s\" VM=\"%s\"/>\n", text(VR).GetString(), text(VC).GetString(),
                text(VM).GetString());
    file.Printf("<AUTOMATIC GEAR BOX=\"%d\"/>\n", AUTOMATIC_GEAR_BOX);
    // With the automatic gearbox the ranges are left out of the file, so a table filled in earlier
    // is not kept by such a save.
    if (!AUTOMATIC_GEAR_BOX) {
        const int ranges = GetGearRangeCount();
        for (int row = 1; row <= ranges; ++row)
            file.Printf("<GEARDEF_FROM=\"%s\" TO=\"%s\" MACHINE_CODE=\"%s\"/>\n",
                        text(m_Grid.GetItemText(row, 0)).GetString(), text(m_Grid.GetItemText(row, 1)).GetString(),
                        text(m_Grid.GetItemText(row, 2)).GetString());
    }
    file.Write("</ToolChange>\n");
    return TRUE;
}

// ---- the page


void CToolChangePage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    // The literal is split after \xE9 because a hex escape takes in as many hex digits as follow,
    // and the b of the next word is one.
    t.Row().Static(0xFFFF, "D\xE9placement vers position de d\xE9" "but d'usinage", 300).Combo(IDC_FIRST_MOVE, PP_DROP_LIST, 140)
        .Space(20).Static(0xFFFF, "D\xE9placement vers position de chgmnt outil", 270).Combo(IDC_TOOLCHANGE_MOVES, PP_DROP_LIST, 120).Stretch();
    t.Row().Check(IDC_CORR_LENGTH, "Gestion Correcteurs Longueur").Edit(IDC_CORR_LENGTH_STRING, 160)
        .Check(IDC_CRADIUS_ALONE, "Correction de rayon seul").Check(IDC_CANCEL_CRADIUS_ALONE, "Annulation correction de rayon seul")
        .Stretch();
    t.Row().Static(0xFFFF, "Correcteur de rayon", 140).Edit(IDC_CORR_RAD_STRING, 160).Space(20)
        .Static(0xFFFF, "Mise en route broche", 140).Combo(IDC_SPINDLE_WHEN, PP_DROP_LIST, 180).Stretch();
    t.Row().BeginGroup(0xFFFF, "Mise en route broche");
    t.Row().Static(0xFFFF, "Arr\xEAt Broche", 80).Edit(IDC_STOP, 50).Static(0xFFFF, "Sens Horaire", 80).Edit(IDC_START_CW, 50)
        .Static(0xFFFF, "Sens Anti-Horaire", 110).Edit(IDC_START_CCW, 50).Space(20).Check(IDC_SPINDLE_COOLANT, "Broche + lubrifiant")
        .Edit(IDC_START_WC_CW, 50).Edit(IDC_START_WC_CCW, 50).Check(IDC_STOP_BEFORE_REVERSE, "Arret avant chngmnt sens").Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Vitesse Broche / Gammes de Vitesse");
    // The doubled ampersand shows as one; a single one would mark the next character as the access
    // key.
    t.Row().Check(IDC_SM_2LINES, "S && M sur 2 lignes").Static(0xFFFF, "VR Constante", 90).Edit(IDC_VR, 60)
        .Static(0xFFFF, "Code VR Max", 90).Edit(IDC_VM, 60).Static(0xFFFF, "Code VC Const", 90).Edit(IDC_VC, 60)
        .Check(IDC_AUTO_GEARBOX, "Boite Automatique").Stretch();
    t.Row().Add(CDlgItem{"MFCGridCtrl", IDC_GRID, "", WS_BORDER | WS_TABSTOP, 0, 330, 120, 0}).Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Blocs pour Changement outil");
    t.Row().Add(CDlgItem{"EDIT", IDC_TOOLCHANGE_BLOCKS, "", PP_TEMPLATE_EDIT, 0, 0, 60, 1});
    t.Row().Static(0xFFFF, "Exemples de Variables:\n $tool_num, $next_tool_num, $tool_order_num, $comments, $xcur, $ycur, "
                           "$zcur, $xncur, $yncur, $zncur, $tool_rad_corr_num,$xtchge, $ytchge, $ztchge,$feed,$spindle,"
                           "$tool_comments,$start_spindle").Grow();
    t.Row().Check(IDC_RELOAD_FIRST, "Prepare le 1er outil en fin de programme").Stretch();
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Lubrifiant");
    // The list has no LBS_SORT style, because the line number of an entry is used directly as the
    // coolant type.
    t.Row().Static(0xFFFF, "Mise en route", 90).Combo(IDC_OUTPUT_WHEN, PP_DROP_LIST, 170).Space(20)
        .Static(0xFFFF, "Type lubrifiant", 90).List(IDC_COOLANT_TYPE, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 130, 70)
        .Space(20).Static(0xFFFF, "Marche", 50).Edit(IDC_COOLANT_START, 60).Static(0xFFFF, "Arr\xEAt", 40)
        .Edit(IDC_COOLANT_STOP, 60).Stretch();
    t.Row().Check(IDC_COOLANT_OUTPUT, "G\xE9n\xE9rer 1 ligne / Commande").Check(IDC_FORCED, "invisible Forcer start debut cyclei")
        .Stretch();
    t.EndGroup();
}

// Serves both directions: members to controls, and back when m_bSaveAndValidate is set.
void CToolChangePage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_GRID, m_Grid);
    DDX_Control(pDX, IDC_COOLANT_TYPE, m_CoolantList);
    DDX_CBIndex(pDX, IDC_FIRST_MOVE, first_move_type);
    DDX_CBIndex(pDX, IDC_TOOLCHANGE_MOVES, ToolChangeMoves);
    DDX_Check(pDX, IDC_CORR_LENGTH, ToolGestCorrLength);
    DDX_Text(pDX, IDC_CORR_LENGTH_STRING, ToolGestCorrLengthString);
    DDX_Check(pDX, IDC_CRADIUS_ALONE, cradius_output_alone);
    DDX_Check(pDX, IDC_CANCEL_CRADIUS_ALONE, cancel_cradius_alone);
    DDX_Text(pDX, IDC_CORR_RAD_STRING, ToolGestCorrRadString);
    DDX_Text(pDX, IDC_STOP, stop);
    DDX_Text(pDX, IDC_START_CW, start_cw);
    DDX_Text(pDX, IDC_START_CCW, start_ccw);
    DDX_Check(pDX, IDC_SPINDLE_COOLANT, m_bSpindleWithCoolant);
    DDX_Text(pDX, IDC_START_WC_CW, start_wc_cw);
    DDX_Text(pDX, IDC_START_WC_CCW, start_wc_ccw);
    DDX_Check(pDX, IDC_STOP_BEFORE_REVERSE, stop_before_reverse);
    DDX_CBIndex(pDX, IDC_SPINDLE_WHEN, Spindle_when);
    DDX_Check(pDX, IDC_SM_2LINES, sm_2lines);
    DDX_Text(pDX, IDC_VR, VR);
    DDX_Text(pDX, IDC_VM, VM);
    DDX_Text(pDX, IDC_VC, VC);
    DDX_Check(pDX, IDC_AUTO_GEARBOX, AUTOMATIC_GEAR_BOX);
    DDX_Text(pDX, IDC_TOOLCHANGE_BLOCKS, ToolChangeBlocks);
    DDX_Check(pDX, IDC_RELOAD_FIRST, Reload_first_tool);
    DDX_CBIndex(pDX, IDC_OUTPUT_WHEN, Output_When);
    DDX_Text(pDX, IDC_COOLANT_START, m_strCoolantStart);
    DDX_Text(pDX, IDC_COOLANT_STOP, m_strCoolantStop);
    DDX_Check(pDX, IDC_COOLANT_OUTPUT, Coolant_output);
    DDX_Check(pDX, IDC_FORCED, forced);
    // The two edit copies must have been filled by the lines above before they go into the slot.
    // When the page is being shown nothing is written back.
    if (pDX->m_bSaveAndValidate && m_nCoolantType >= 0 && m_nCoolantType < PP_COOLANT_TYPES) {
        Coolant_Start[m_nCoolantType] = m_strCoolantStart;
        Coolant_Stop[m_nCoolantType] = m_strCoolantStop;
    }
}

BOOL CToolChangePage::OnInitDialog()
{
    m_nCoolantType = 0;
    m_strCoolantStart = Coolant_Start[0];
    m_strCoolantStop = Coolant_Stop[0];
    // The position of a text is the number kept in the member and in the file, so new choices
    // belong at the end of a list; inserting one would change the meaning of stored values.
    FillCombo(IDC_FIRST_MOVE, {"Sans", "Z puis XY", "XY puis Z", " XYZ", "Z seul"});
    FillCombo(IDC_TOOLCHANGE_MOVES, {"Sans", "Avec", "Z seul", "XY Seuls"});
    FillCombo(IDC_SPINDLE_WHEN, {"Avant Positionnement", "Avant Descente", "Apr\xE8s Descente", "Pas de mise route"});
    FillCombo(IDC_OUTPUT_WHEN, {"Avant Positionnement", "Avant Descente", "Apr\xE8s Descente"});
    CConfigPage::OnInitDialog();
    // The box remains part of the exchange, so a loaded value of forced survives storing the page
    // although the user cannot see it.
    ShowControl(IDC_FORCED, FALSE);
    m_Grid.SetTextBkColor(RGB(255, 255, 224));
    const int third = m_Grid.GetClientWidth() / 3;
    for (int col = 0; col < 3; ++col)
        m_Grid.SetColumnWidth(col, third);
    // Filled after the base call because DDX_Control binds the list during the exchange. The order
    // gives the slots: Lateral is 0 and Aspiration is 3.
    for (const char* type : {"Lateral", "Centre", "Air", "Aspiration"})
        m_CoolantList.AddString(type);
    m_CoolantList.SetCurSel(0);
    GearboxRule();
    return TRUE;
}

// Hiding is done by column widths of zero, so the grid keeps its texts and they reappear when the
// automatic gearbox is switched off.
void CToolChangePage::GearboxRule()
{
    if (!HasWindow())
        return;
    // The click has changed just the check box so far; storing brings the new state into
    // AUTOMATIC_GEAR_BOX before it is tested.
    StoreControls();
    if (AUTOMATIC_GEAR_BOX) {
        m_Grid.SetEditable(FALSE);
        for (int col = 0; col < 3; ++col)
            m_Grid.SetColumnWidth(col, 0);
    } else {
        m_Grid.SetEditable(TRUE);
        const int third = m_Grid.GetClientWidth() / 3;
        for (int col = 0; col < 3; ++col)
            m_Grid.SetColumnWidth(col, third);
        // The integer division can leave pixels over, for example 400 / 3 gives three columns of
        // 133 and one pixel; this spreads the columns over the full width.
        m_Grid.ExpandColumnsToFit();
    }
    m_Grid.ShowScrollBar(SB_HORZ, FALSE);
    m_Grid.ShowScrollBar(SB_VERT, FALSE);
    m_Grid.Refresh();
}

// Decides from the members, not from the check boxes, so a handler has to store the controls
// before calling it.
void CToolChangePage::ApplyRules()
{
    if (!HasWindow())
        return;
    EnableControl(IDC_START_WC_CW, m_bSpindleWithCoolant != 0);
    EnableControl(IDC_START_WC_CCW, m_bSpindleWithCoolant != 0);
    EnableControl(IDC_CORR_LENGTH_STRING, ToolGestCorrLength != 0);
}

void CToolChangePage::ShowSettings()
{
    if (!HasWindow())
        return;
    // The copies are refreshed before the controls are shown. GearboxRule below stores the
    // controls again, and stale texts would then overwrite the slot.
    if (m_nCoolantType >= 0 && m_nCoolantType < PP_COOLANT_TYPES) {
        m_strCoolantStart = Coolant_Start[m_nCoolantType];
        m_strCoolantStop = Coolant_Stop[m_nCoolantType];
    }
    CConfigPage::ShowSettings();
    m_Grid.Refresh();
    GearboxRule();
}

void CToolChangePage::OnOK()
{
    // Cleaning first leaves in the table exactly the rows that GetGearRangeCount counts and Save
    // writes.
    CleanGearTable();
    StoreControls();
}

void CToolChangePage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_AUTO_GEARBOX, [this]() { GearboxRule(); });
    // Shared by the two check boxes that enable or disable edit fields.
    auto rule = [this]() {
        StoreControls();
        ApplyRules();
    };
    table.OnCommand(IDC_CORR_LENGTH, rule);
    table.OnCommand(IDC_SPINDLE_COOLANT, rule);
    table.OnCommand(IDC_COOLANT_TYPE, [this]() {
        // Stored while m_nCoolantType still names the old type. If type 0 is shown, its start code
        // is edited to M88 and type 1 is clicked, M88 goes to slot 0 and the fields then show slot
        // 1; moving the index first would put M88 into slot 1.
        StoreControls();
        const int type = m_CoolantList.GetCurSel();
        // GetCurSel gives -1 when no line is selected; the old type then stays current.
        if (type < 0 || type >= PP_COOLANT_TYPES)
            return;
        m_nCoolantType = type;
        m_strCoolantStart = Coolant_Start[type];
        m_strCoolantStop = Coolant_Stop[type];
        ShowControls();
    });
}
