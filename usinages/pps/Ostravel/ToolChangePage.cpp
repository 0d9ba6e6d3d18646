#include "ToolChangePage.h"

#include "DppText.h"
#include "DppVersion.h"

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
    Coolant_Start[0] = "M8";
    Coolant_Stop[0] = "M9";
    Coolant_Start[1] = "M7";
    Coolant_Stop[1] = "M9";
    m_Grid.SetItemText(0, 0, "De...");
    m_Grid.SetItemText(0, 1, "... A");
    m_Grid.SetItemText(0, 2, "Code machine");
    m_Grid.SetGridLines(GVL_BOTH);
    m_Grid.SetEditable(TRUE);
    m_Grid.SetTextBkColor(RGB(255, 255, 224));
    m_strCoolantStart = Coolant_Start[0];
    m_strCoolantStop = Coolant_Stop[0];
}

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

void CToolChangePage::CleanGearTable()
{
    bool emptying = false;
    for (int row = 1; row < m_Grid.GetRowCount(); ++row) {
        for (int col = 0; col < 3; ++col) {
            if (!emptying && m_Grid.GetItemText(row, col).IsEmpty()) {
                emptying = true;
                for (int before = 0; before < col; ++before)
                    m_Grid.SetItemText(row, before, "");
            }
            if (emptying)
                m_Grid.SetItemText(row, col, "");
        }
    }
}

BOOL CToolChangePage::Load(CDppFile& file)
{
    double revision = 0.0;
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
            ToolGestCorrLength = number(0);
            if (Dpp_Below(revision, 1.5) && number(1) == 0)
                oldRadius = true;
            cradius_output_alone = number(2);
            cancel_cradius_alone = Dpp_Above(revision, 1.6) ? number(3) : number(2);
        } else if (Dpp_StartsWith(line, "<Reload_first_tool")) {
            Reload_first_tool = number(0);
        } else if (Dpp_StartsWith(line, "<ToolStartStop")) {
            stop = value(0);
            start_cw = value(1);
            start_ccw = value(2);
            start_wc_cw = value(3);
            start_wc_ccw = value(4);
            m_bSpindleWithCoolant = (!start_wc_cw.IsEmpty() || !start_wc_ccw.IsEmpty()) ? 1 : 0;
            stop_before_reverse = Dpp_Above(revision, 1.5) ? number(5) : 0;
        } else if (Dpp_StartsWith(line, "<Output_When")) {
            Output_When = number(0);
            sm_2lines = Dpp_Below(revision, 1.4) ? 0 : number(1);
        } else if (Dpp_StartsWith(line, "<Coolant_type")) {
            const int t = number(0);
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
            ToolChangeBlocks = Dpp_TrimEnd(value(0));
        } else if (Dpp_StartsWith(line, "<Spindle_when")) {
            Spindle_when = number(0) + (Dpp_Below(revision, 1.3) ? 1 : 0);
        } else if (Dpp_StartsWith(line, "<AUTOMATIC GEAR BOX")) {
            AUTOMATIC_GEAR_BOX = number(0);
        } else if (Dpp_StartsWith(line, "<GEARDEF_FROM")) {
            if (gearRow < PP_GEAR_ROWS) {
                for (int col = 0; col < 3; ++col)
                    m_Grid.SetItemText(gearRow, col, value(static_cast<size_t>(col)));
                ++gearRow;
            }
        } else if (Dpp_StartsWith(line, "</ToolChange") || Dpp_StartsWith(line, "<ToolEnd/")) {
            m_strCoolantStart = Coolant_Start[m_nCoolantType];
            m_strCoolantStop = Coolant_Stop[m_nCoolantType];
            return TRUE;
        }
    }
    file.SetCutShort();
    m_strCoolantStart = Coolant_Start[m_nCoolantType];
    m_strCoolantStop = Coolant_Stop[m_nCoolantType];
    return TRUE;
}

BOOL CToolChangePage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    if (!m_bSpindleWithCoolant) {
        start_wc_cw.Empty();
        start_wc_ccw.Empty();
    }
    file.Write("<ToolChange>\n");
    file.Write("<Revision=\"1.8\"/>\n");
    file.Printf("<ToolGestCorrLength=\"%d\" CorrRadius=\"%d\" cradius_output_alone=\"%d\" cancel_cradius_alone=\"%d\"/>\n",
                ToolGestCorrLength, 0, cradius_output_alone, cancel_cradius_alone);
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
