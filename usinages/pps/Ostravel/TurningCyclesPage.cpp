/*
 * Holds a table of threading cycle entries, loads and saves it with a few turning-wide settings,
 * and lets the user edit one entry at a time. The controls work on the copy m_Work, which
 * StoreCurrent and LoadCurrent move to and from the entry numbered m_nCurrent. Since the data
 * exchange ends by storing that copy, the index may change only after a store and must be followed
 * by a load. Load accepts several layouts; Save writes version 4.0, where the entry texts are
 * found by their line position and not by a tag.
 */
#include "TurningCyclesPage.h"

#include "DppText.h"
#include "DppVersion.h"

namespace {

// Shares its index with the default templates below and with the lines of the list box, so the
// orders must stay the same.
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
    // The first six entries get a preparation text and the listed ones a threading template; what
    // is not set here keeps the entry's own defaults.
    for (int i = 0; i < PP_TURN_ENTRIES; ++i) {
        if (i < 6)
            m_Cycles[i].Preparation = "$move_type $xcur $zcur";
        if (i < PP_TURN_LISTED)
            m_Cycles[i].Threading = kThreading[i];
    }
    // Without this the first exchange would store an unfilled m_Work over entry 0.
    LoadCurrent();
}

// Gives an empty text, not a null pointer, for an entry outside the listed ones.
const char* CTurningCyclesPage::EntryName(int entry)
{
    return entry >= 0 && entry < PP_TURN_LISTED ? kNames[entry] : "";
}

void CTurningCyclesPage::StoreCurrent()
{
    if (m_nCurrent >= 0 && m_nCurrent < PP_TURN_ENTRIES)
        m_Cycles[m_nCurrent] = m_Work;
}

// An index out of range falls back to entry 0, so m_Work matches an existing entry afterwards.
void CTurningCyclesPage::LoadCurrent()
{
    if (m_nCurrent < 0 || m_nCurrent >= PP_TURN_ENTRIES)
        m_nCurrent = 0;
    m_Work = m_Cycles[m_nCurrent];
}

// Takes the optional version line, then the entry blocks by position, then the tag lines.
// Throughout, line holds the next line not yet handled. When the input runs out, missing stops the
// further reads, the values read so far stay, and the file is marked as cut short.
BOOL CTurningCyclesPage::Load(CDppFile& file)
{
    double version = 0.0;
    bool ended = false;
    CString line;
    bool haveLine = file.ReadLine(line);
    // Without a version line the version stays 0 and this first line is handled as data of the
    // oldest layout.
    if (haveLine && Dpp_StartsWith(line, "<Version")) {
        version = Dpp_Real(Dpp_FirstValue(line));
        haveLine = file.ReadLine(line);
    }
    bool missing = !haveLine;
    if (haveLine && Dpp_Above(version, 3.0)) {
        // A full block has seven lines: tool return, preparation, threading, recall, cancel,
        // recall flag and the closing line. Versions between 3.0 and 4.0 lack the preparation,
        // cancel and flag lines, so their blocks have four.
        const bool full = !Dpp_Below(version, 4.0);
        for (int i = 0; i < PP_TURN_ENTRIES && !missing; ++i) {
            CTurningCycleEntry& e = m_Cycles[i];
            e.ToolReturn = Dpp_Int(Dpp_FirstValue(line));
            // Emptied first so that a block without a preparation line does not keep the
            // constructor's default.
            e.Preparation.Empty();
            CString text;
            if (full) {
                missing = !file.ReadLine(text);
                if (!missing)
                    e.Preparation = Dpp_DecodeText(text);
            }
            // The condition also does the reading: nothing is read once a line was missing, and a
            // failed read sets the flag for the steps after it.
            if (!missing && !(missing = !file.ReadLine(text)))
                e.Threading = Dpp_DecodeText(text);
            if (!missing && !(missing = !file.ReadLine(text))) {
                e.Recall = Dpp_DecodeText(text);
                // Derived from the text for blocks without a flag line; in a full block the stored
                // flag replaces it below.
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
        // Older layouts have no blocks. The current line gives the cancel text for the whole
        // table, and it is not used up: the loop below starts with it again.
        const CString cancel = Dpp_DecodeText(Dpp_FirstValue(line));
        for (CTurningCycleEntry& e : m_Cycles) {
            // The recall text is taken from the threading template the entry already has.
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
            // One value for the whole table, as met in layouts without blocks; in the block
            // layouts this tag opens a block and is used up by the loop above.
            for (CTurningCycleEntry& e : m_Cycles)
                e.ToolReturn = number(0);
        } else if (Dpp_StartsWith(line, "<cycle_recall")) {
            for (CTurningCycleEntry& e : m_Cycles)
                e.RecallFlag = number(0);
        } else if (Dpp_StartsWith(line, "</CYCLES_TOURNAGE")) {
            // Leaves before another read, so the line after the section is still there for the
            // next reader.
            ended = true;
            break;
        }
        if (!file.ReadLine(line))
            break;
    }
    if (!ended)
        file.SetCutShort();
    // m_Work still holds the entry from before the load; a later exchange would store it over the
    // new values.
    LoadCurrent();
    return TRUE;
}

// Writes m_Cycles, so edits in the controls must have gone through an exchange first. The order of
// the lines in a block must match Load, and an empty text still needs its own line because Load
// counts lines.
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

// ---- the page


void CTurningCyclesPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    t.Row().List(IDC_LIST, LBS_NOTIFY | WS_VSCROLL | WS_BORDER | WS_TABSTOP, 250, 200);
    t.BeginGroup(0xFFFF, "");
    t.Row().Static(0xFFFF, "Preparation du cycle");
    t.Row().Add(CDlgItem{"EDIT", IDC_PREPARATION, "", PP_TEMPLATE_EDIT, 0, 0, 45, 1});
    // Split after \xE9 because the following e is a hex digit and would be taken into the escape.
    t.Row().Static(0xFFFF, "Filetage (Code d'avance synchronis\xE9" "e)");
    t.Row().Add(CDlgItem{"EDIT", IDC_THREADING, "", PP_TEMPLATE_EDIT, 0, 0, 55, 1});
    t.Row().Check(IDC_RECALL_CHECK, "Rappel de cycle (utilis\xE9 \xE0 partir de la 2eme passe)");
    t.Row().Add(CDlgItem{"EDIT", IDC_RECALL, "", PP_TEMPLATE_EDIT, 0, 0, 45, 1});
    t.Row().Check(IDC_TOOL_RETURN, "Le cycle g\xE8re le retour d'outil").Stretch().Static(0xFFFF, "Annulation de cycle", 120)
        .Edit(IDC_CANCEL, 120);
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Point pilot\xE9 tournage");
    t.Row().Radio(IDC_PILOT_CENTRE, "Centre du rayon de plaquette", true);
    t.Row().Radio(IDC_PILOT_POINT, "Pointe fictive de l'outil", false);
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Valeurs des cotes X");
    t.Row().Radio(IDC_X_DIAM, "Diametre", true).Radio(IDC_X_RADIUS, "Rayon", false);
    t.Row().Check(IDC_INV_X, "Inversion signe").Check(IDC_INV_CORR, "Inversion Corr");
    t.EndGroup();
    t.BeginGroup(0xFFFF, "Valeurs des cotes I");
    t.Row().Radio(IDC_I_DIAM, "Diametre", true).Radio(IDC_I_RADIUS, "Rayon", false);
    t.Row().Check(IDC_INV_I, "Inversion signe").Check(IDC_INV_G2G3, "Inv G2/G3");
    t.EndGroup();
    t.Row().Static(0xFFFF, "Variables:\n$tool_thrds: pas de filet\n$feed: vitesse d'avance format\xE9" "e\n$feed_value: Valeur "
                           "vitesse avance\n$filet_number:Nbre de filets").Grow();
}

// Runs for showing as well as storing.
void CTurningCyclesPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_List);
    DDX_Text(pDX, IDC_PREPARATION, m_Work.Preparation);
    DDX_Text(pDX, IDC_THREADING, m_Work.Threading);
    DDX_Text(pDX, IDC_CANCEL, m_Work.Cancel);
    DDX_Text(pDX, IDC_RECALL, m_Work.Recall);
    DDX_Check(pDX, IDC_RECALL_CHECK, m_Work.RecallFlag);
    DDX_Check(pDX, IDC_TOOL_RETURN, m_Work.ToolReturn);
    DDX_Radio(pDX, IDC_PILOT_CENTRE, ToolPilotPoint);
    DDX_Radio(pDX, IDC_X_DIAM, Xvalues_type_radius);
    DDX_Radio(pDX, IDC_I_DIAM, Ivalues_type_radius);
    DDX_Check(pDX, IDC_INV_X, TourelleInverseX);
    DDX_Check(pDX, IDC_INV_CORR, InverseCorr);
    DDX_Check(pDX, IDC_INV_I, InverseSign_I);
    DDX_Check(pDX, IDC_INV_G2G3, InverseG2G3);
    // Done in both directions, which is harmless while m_Work belongs to m_nCurrent; after a
    // change of index without LoadCurrent it would copy one entry over another.
    StoreCurrent();
}

BOOL CTurningCyclesPage::OnInitDialog()
{
    m_nCurrent = 0;
    // Has to come before the base call so that the first exchange works with entry 0.
    LoadCurrent();
    CConfigPage::OnInitDialog();
    for (int i = 0; i < PP_TURN_LISTED; ++i)
        m_List.AddString(EntryName(i));
    m_List.SetCurSel(0);
    return TRUE;
}

// Uses the flag in m_Work, so it is right after a store or a load.
void CTurningCyclesPage::ApplyRules()
{
    if (!HasWindow())
        return;
    EnableControl(IDC_RECALL, m_Work.RecallFlag == 1);
}

void CTurningCyclesPage::ShowSettings()
{
    CConfigPage::ShowSettings();
    // The table can be longer than the list, so an entry without a line leaves the selection as it
    // is.
    if (HasWindow() && m_List.m_hWnd && m_nCurrent < m_List.GetCount())
        m_List.SetCurSel(m_nCurrent);
}

void CTurningCyclesPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_LIST, [this]() {
        // Stores into the entry being left, while the index still points to it; then the index
        // moves and the new entry is loaded and shown.
        StoreControls();
        const int line = m_List.GetCurSel();
        // Without a selection the index stays, and the same entry is loaded again.
        if (line >= 0 && line < PP_TURN_LISTED)
            m_nCurrent = line;
        LoadCurrent();
        ShowSettings();
    });
    // The store puts the new check state into m_Work before the rule enables or disables the
    // recall text.
    table.OnCommand(IDC_RECALL_CHECK, [this]() {
        StoreControls();
        ApplyRules();
    });
}
