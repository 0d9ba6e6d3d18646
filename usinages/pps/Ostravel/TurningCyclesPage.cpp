#include "TurningCyclesPage.h"

#include "DppText.h"
#include "DppVersion.h"

namespace {

const char* const kNames[PP_TURN_LISTED] = {
    "Filetage", "Filetage pas variable croissant", "Filetage pas variable decroissant", "Filetage Frontal",
    "Filetage Frontal pas variable croissant", "Filetage Frontal pas variable decroissant", "Filetages Speciaux",
};

const char* const kThreading[PP_TURN_LISTED] = {
    "G33 ['X'+4.3N$x_end_part_elem]['Z'+4.3N$z_end_part_elem]['K'4.3N$filet_pitch_1]['EA'4.3N$filet_cone_angle]"
    "['EB'4.3N$filet_entry_angle]['R'4.3$filet_exit_length]['P'4.3$filet_depth]['Q'4.3$filet_last_slice_depth]"
    "['F'1$filet_number]['S'2$filet_slices_nb]",
    "G84 $xycur['Z'+4.3DN$depth]$feed",
    "G74 $xycur['Z'+4.3DN$depth]['F'4.3$tool_thrds]",
    "G33 ['X'+4.3$x_end_part_elem]['Z'+4.3$z_end_part_elem]['K'4.3$filet_pitch_1]['EA'4.3$filet_cone_angle]"
    "['EB'4.3$filet_entry_angle]['R'4.3$filet_exit_length]['P'4.3$filet_depth]['Q'4.3$filet_last_slice_depth]"
    "['F'1$filet_number]['S'2$filet_slices_nb]",
    "G73 $xycur['Z'+4.3DN$depth]['F'4.3$tool_thrds]",
    "G33 ['K'4.3N$filet_pitch_1]['C'4.3N$filet_start_angle]",
    "",
};

} // namespace

CTurningCyclesPage::CTurningCyclesPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      ToolPilotPoint(1),
      Xvalues_type_radius(0),
      TourelleInverseX(0),
      InverseCorr(0),
      Ivalues_type_radius(0),
      InverseSign_I(0),
      InverseG2G3(0),
      m_nCurrent(0)
{
    for (int i = 0; i < PP_TURN_ENTRIES; ++i) {
        if (i < 6)
            m_Cycles[i].Preparation = "$move_type $xcur $zcur";
        if (i < PP_TURN_LISTED)
            m_Cycles[i].Threading = kThreading[i];
    }
    LoadCurrent();
}

const char* CTurningCyclesPage::EntryName(int entry)
{
    return entry >= 0 && entry < PP_TURN_LISTED ? kNames[entry] : "";
}

void CTurningCyclesPage::StoreCurrent()
{
    if (m_nCurrent >= 0 && m_nCurrent < PP_TURN_ENTRIES)
        m_Cycles[m_nCurrent] = m_Work;
}

void CTurningCyclesPage::LoadCurrent()
{
    if (m_nCurrent < 0 || m_nCurrent >= PP_TURN_ENTRIES)
        m_nCurrent = 0;
    m_Work = m_Cycles[m_nCurrent];
}

BOOL CTurningCyclesPage::Load(CDppFile& file)
{
    double version = 0.0;
    bool ended = false;
    CString line;
    bool haveLine = file.ReadLine(line);
    if (haveLine && Dpp_StartsWith(line, "<Version")) {
        version = Dpp_Real(Dpp_FirstValue(line));
        haveLine = file.ReadLine(line);
    }
    bool missing = !haveLine;
    if (haveLine && Dpp_Above(version, 3.0)) {
        const bool full = !Dpp_Below(version, 4.0);
        for (int i = 0; i < PP_TURN_ENTRIES && !missing; ++i) {
            CTurningCycleEntry& e = m_Cycles[i];
            e.ToolReturn = Dpp_Int(Dpp_FirstValue(line));
            e.Preparation.Empty();
            CString text;
            if (full) {
                missing = !file.ReadLine(text);
                if (!missing)
                    e.Preparation = Dpp_DecodeText(text);
            }
            if (!missing && !(missing = !file.ReadLine(text)))
                e.Threading = Dpp_DecodeText(text);
            if (!missing && !(missing = !file.ReadLine(text))) {
                e.Recall = Dpp_DecodeText(text);
                e.RecallFlag = e.Recall.IsEmpty() ? 0 : 1;
            }
            if (full) {
                if (!missing && !(missing = !file.ReadLine(text)))
                    e.Cancel = Dpp_DecodeText(Dpp_FirstValue(text));
                if (!missing && !(missing = !file.ReadLine(text)))
                    e.RecallFlag = Dpp_Int(Dpp_FirstValue(text));
            }
            if (!missing)
                missing = !file.ReadLine(text) || !file.ReadLine(line);
        }
    } else if (haveLine) {
        const CString cancel = Dpp_DecodeText(Dpp_FirstValue(line));
        for (CTurningCycleEntry& e : m_Cycles) {
            e.Recall = e.Threading;
            e.Cancel = cancel;
        }
    }
    // The tag lines, starting with the current line.
    while (!missing) {
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        auto number = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        if (Dpp_StartsWith(line, "<cycle_cancel")) {
            const CString cancel = Dpp_DecodeText(Dpp_Value(v, 0));
            for (CTurningCycleEntry& e : m_Cycles)
                e.Cancel = cancel;
        } else if (Dpp_StartsWith(line, "<approach_managed_by_cycle")) {
        } else if (Dpp_StartsWith(line, "<ToolPilotPoint")) {
            ToolPilotPoint = number(0);
            Xvalues_type_radius = number(1);
        } else if (Dpp_StartsWith(line, "<TourelleInverseX")) {
            TourelleInverseX = number(0);
            InverseCorr = number(1);
            if (Dpp_Below(version, 2.0)) {
                Ivalues_type_radius = Xvalues_type_radius;
                InverseSign_I = TourelleInverseX;
            }
        } else if (Dpp_StartsWith(line, "<Ivalues_type_radius")) {
            Ivalues_type_radius = number(0);
            InverseSign_I = number(1);
            InverseG2G3 = Dpp_Below(version, 3.0) ? 0 : number(2);
        } else if (Dpp_StartsWith(line, "<tool_return_managed_by_cycle")) {
            for (CTurningCycleEntry& e : m_Cycles)
                e.ToolReturn = number(0);
        } else if (Dpp_StartsWith(line, "<cycle_recall")) {
            for (CTurningCycleEntry& e : m_Cycles)
                e.RecallFlag = number(0);
        } else if (Dpp_StartsWith(line, "</CYCLES_TOURNAGE")) {
            ended = true;
            break;
        }
        if (!file.ReadLine(line))
            break;
    }
    if (!ended)
        file.SetCutShort();
    LoadCurrent();
    return TRUE;
}

BOOL CTurningCyclesPage::Save(CDppFile& file)
{
    auto text = [](const CString& s) { return Dpp_EncodeText(s); };
    file.Write("<CYCLES_TOURNAGE>\n");
    file.Write("<Version=\"4.0\"/>\n");
    for (const CTurningCycleEntry& e : m_Cycles) {
        file.Printf("<tool_return_managed_by_cycle=\"%d\"/>\n", e.ToolReturn);
        file.Printf("%s\n", text(e.Preparation).GetString());
        file.Printf("%s\n", text(e.Threading).GetString());
        file.Printf("%s\n", text(e.Recall).GetString());
        file.Printf("<cycle_cancel=\"%s\"/>\n", text(e.Cancel).GetString());
        file.Printf("<cycle_recall=\"%d\"/>\n", e.RecallFlag);
        file.Write("</cycle>\n");
    }
    file.Printf("<ToolPilotPoint=\"%d\", Xvalues_type_radius=\"%d\"/>\n", ToolPilotPoint, Xvalues_type_radius);
    file.Printf("<TourelleInverseX=\"%d\", InverseCorr=\"%d\"/>\n", TourelleInverseX, InverseCorr);
    file.Printf("<Ivalues_type_radius=\"%d\", InverseSign_I=\"%d\", InverseG2G3=\"%d\"/>\n", Ivalues_type_radius,
                InverseSign_I, InverseG2G3);
    file.Write("</CYCLES_TOURNAGE>\n");
    return TRUE;
}
