/*
 * Holds the drilling cycle templates in one flat table, edits them on a page, and reads and writes
 * them as a configuration section. The controls never edit the table directly: they work on copies
 * of one entry, which LoadCurrent takes out and StoreCurrent puts back, with m_nCurrent naming the
 * entry. Load accepts several section layouts, picks one by the version number it meets on the
 * way, and converts older template names at the end. Save writes a single layout, with version and
 * group count taken from the profile. Code that moves m_nCurrent has to store the old entry before
 * and load the new one after.
 */
#include "DrillCyclesPage.h"

#include <cstdio>
#include <cstdlib>

#include "DppText.h"
#include "DppVersion.h"
#include "PpConfigDlg.h"

namespace {

// The position is the group number, and the text is also the key under which the list box files
// its items, so the names have to stay distinct.
const char* const kGroups[PP_DRILL_GROUPS] = {"Usinages de trous", "Trous broche fixe (tournage)",
                                              "Cycles Radiaux (tournage)"};
// The position is the type number used in the table, in the list and in the file order of the
// blocks, so an insertion shifts saved data. The literals are split after \xE7 because the
// following "a" is a hex digit and would be read as part of the escape.
const char* const kTypes[PP_DRILL_TYPES] = {
    "Per\xE7" "age Simple", "Per\xE7" "age Profond", "Per\xE7" "age Brise Copeaux", "Lamage", "Alesage",
    "Alesage Barre", "Taraudage droite flexible", "Taraudage droite Rigide", "Taraudage gauche flexible",
    "Taraudage gauche Rigide",
};

struct DrillDefault {
    const char* templ;
    int mode;
};
// Runs parallel to kTypes. The fourth type has no template and mode 1, so it starts as not using a
// canned cycle.
const DrillDefault kDefaults[PP_DRILL_TYPES] = {
    {"G81 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['Q'4.3$stepinc]['P'4.3$pause]", 0},
    {"G82 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['Q'4.3$stepinc]['P'4.3$pause]", 0},
    {"G83 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['Q'4.3$stepinc]['P'4.3$pause]", 0},
    {"", 1},
    {"G85 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['P'4.3$pause]", 0},
    {"G86 $xycur['Z'+4.3DN$depth]$feed['R'+4.3$retrel]['P'4.3$pause]", 0},
    {"G84 $xycur['Z'+4.3DN$depth]$feed", 0},
    {"G74 $xycur['Z'+4.3DN$depth]['F'4.3$tool_thrds]", 0},
    {"G85 $xycur['Z'+4.3DN$depth]$feed", 0},
    {"G73 $xycur['Z'+4.3DN$depth]['F'4.3$tool_thrds]", 0},
};

// The version of a "<Version" line: its first quoted value, or the number from the
// first digit on when the line has none.
double ReadVersion(const CString& line)
{
    // A quoted value wins: <Version="8.1"/> gives 8.1 without looking at the rest of the line.
    const std::vector<CString> v = Dpp_QuotedValues(line, 1);
    if (!v.empty())
        return Dpp_Real(v[0]);
    const std::string& s = line.str();
    size_t i = 0;
    while (i < s.size() && !(s[i] >= '0' && s[i] <= '9'))
        ++i;
    std::string number;
    // A decimal comma is taken as a point, so an unquoted 2,0 reads as 2.0. The character is
    // appended before ++i runs, since the comma operator evaluates left to right.
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == ','))
        number += s[i] == ',' ? '.' : s[i], ++i;
    return Dpp_Real(CString(number));
}

// A cycle tag of the oldest layouts and the type it sets; -1 for another line.
int TagType(const CString& line)
{
    // Matched by prefix from first to last, so the numbered thread tags have to stand before the
    // bare "<GThread", which would otherwise catch them all and give type 5.
    static const struct {
        const char* key;
        int type;
    } tags[] = {{"<GSimple", 0},  {"<GDeep", 1},    {"<GBrkchp", 2},  {"<GReam", 3},    {"<GBore", 4},
                {"<GThread4", 8}, {"<GThread3", 7}, {"<GThread2", 6}, {"<GThread1", 5}, {"<GThread", 5}};
    for (const auto& t : tags)
        if (Dpp_StartsWith(line, t.key))
            return t.type;
    return -1;
}

} // namespace

CDrillCyclesPage::CDrillCyclesPage(CPpConfigDlg* config)
    : CConfigPage(IDD, config),
      cycle_cancel("G80"),
      z_approach_managed_by_cycle(0),
      m_nCurrent(0),
      m_nMode(0),
      m_nRecallFlag(0)
{
    // Groups 0 and 1 start with the same defaults. Group 2 keeps the empty template and mode 0
    // that CDrillCycleEntry gives itself.
    for (int t = 0; t < PP_DRILL_TYPES; ++t) {
        m_Cycles[t].Template = kDefaults[t].templ;
        m_Cycles[t].Mode = kDefaults[t].mode;
        m_Cycles[PP_DRILL_TYPES + t] = m_Cycles[t];
    }
    // The working copies must match entry 0 from the start, or the first StoreCurrent would
    // overwrite it with blanks.
    LoadCurrent();
}

const char* CDrillCyclesPage::GroupName(int group)
{
    return group >= 0 && group < PP_DRILL_GROUPS ? kGroups[group] : "";
}

const char* CDrillCyclesPage::TypeName(int type)
{
    return type >= 0 && type < PP_DRILL_TYPES ? kTypes[type] : "";
}

// Unpacks m_nCurrent into a table index: 131081 is group 2, type 9, hence 2 * 10 + 9 = 29. A type
// of 10 or more, or an index past the table, falls back to entry 0, so the result can be used as a
// subscript without a further check.
int CDrillCyclesPage::CurrentIndex() const
{
    const int type = static_cast<int>(m_nCurrent & 0xFFFF);
    const int group = static_cast<int>(m_nCurrent >> 16);
    const int index = group * PP_DRILL_TYPES + type;
    return (type < PP_DRILL_TYPES && index < PP_DRILL_ENTRIES) ? index : 0;
}

// Writes to whichever entry m_nCurrent names at the moment of the call. A field added to the entry
// has to be added here and in LoadCurrent alike.
void CDrillCyclesPage::StoreCurrent()
{
    CDrillCycleEntry& e = m_Cycles[CurrentIndex()];
    e.Mode = m_nMode;
    e.RecallFlag = m_nRecallFlag;
    e.Template = m_strTemplate;
    e.Recall = m_strRecall;
}

void CDrillCyclesPage::LoadCurrent()
{
    const CDrillCycleEntry& e = m_Cycles[CurrentIndex()];
    m_nMode = e.Mode;
    m_nRecallFlag = e.RecallFlag;
    m_strTemplate = e.Template;
    m_strRecall = e.Recall;
}

BOOL CDrillCyclesPage::Load(CDppFile& file)
{
    // A section without a version line is read as the oldest layout, 1.0.
    double version = 1.0;
    bool blocksPending = true;
    bool ended = false;
    // The older tag layouts: the number words of version 2.0.
    CString depth[3], retract[3], pause[3];
    // Entries the section does not mention end up as not using a canned cycle; their template text
    // stays what it was before the load.
    for (CDrillCycleEntry& e : m_Cycles)
        e.Mode = 1;

    CString line;
    bool haveLine = file.ReadLine(line);
    while (haveLine) {
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        // From version 4.0 on, the line after the version line opens the first block. Blocks are
        // read by position, not by tag, and blocksPending makes sure this happens once; the lines
        // behind them go through the tag tests below.
        if (!Dpp_Below(version, 4.0) && blocksPending) {
            // The cycle blocks, starting with the current line.
            const int types = Dpp_Below(version, 6.0) ? 9 : 10;
            // Below 7.0 the file holds one group, from 7.0 to 8.1 two, above 8.1 three. Asking for
            // more than the file has would run into the lines after the blocks.
            const int groups = Dpp_Below(version, 7.0) ? 1 : (Dpp_Above(version, 8.1) ? 3 : 2);
            bool missing = false;
            for (int g = 0; g < groups && !missing; ++g) {
                for (int t = 0; t < types && !missing; ++t) {
                    // The step between groups is always ten, also when the file has nine types per
                    // group.
                    CDrillCycleEntry& e = m_Cycles[g * PP_DRILL_TYPES + t];
                    // On entry line already holds the opening line of this block; the last read of
                    // the previous turn fetched it.
                    e.Mode = Dpp_Int(Dpp_FirstValue(line));
                    CString templ, recall, end;
                    // Each read depends on the one before; the first failure ends both loops and
                    // leaves the entries filled so far as they are.
                    missing = !file.ReadLine(templ);
                    if (!missing) {
                        e.Template = Dpp_DecodeText(templ);
                        // Blocks of versions 4.0 up to 8.0 get the new name here, versions below
                        // 4.0 at the end of Load. The two ranges must not overlap: a second pass
                        // would turn "$clearplane_inc" into "$clearplane_inc_inc".
                        if (Dpp_Below(version, 8.0))
                            e.Template.Replace("$clearplane", "$clearplane_inc");
                        missing = !file.ReadLine(recall);
                    }
                    if (!missing) {
                        e.Recall = Dpp_DecodeText(recall);
                        if (Dpp_Below(version, 8.0))
                            e.Recall.Replace("$clearplane", "$clearplane_inc");
                        // The file has no flag for the recall; an empty line means it is off,
                        // which is how Save writes it.
                        e.RecallFlag = e.Recall.IsEmpty() ? 0 : 1;
                        missing = !file.ReadLine(end) || !file.ReadLine(line);
                    }
                }
            }
            if (missing) {
                // The section is cut short: nothing more is read or migrated.
                file.SetCutShort();
                m_nCurrent = 0;
                LoadCurrent();
                return TRUE;
            }
            // Up to version 5.0 the list had no separate fourth type. Types 3 to 8 move up to 4 to
            // 9, from the top down so that no entry is overwritten before it is copied; entry 3
            // keeps its content and so equals entry 4.
            if (!Dpp_Above(version, 5.0)) {
                for (int t = 8; t >= 3; --t)
                    m_Cycles[t + 1] = m_Cycles[t];
            }
            // After the last block, line holds the cancel code line, already read by the loop.
            cycle_cancel = Dpp_DecodeText(Dpp_FirstValue(line));
            blocksPending = false;
            haveLine = file.ReadLine(line);
            continue;
        }
        const int tagType = TagType(line);
        if (Dpp_StartsWith(line, "<Version")) {
            version = ReadVersion(line);
        } else if (tagType >= 0) {
            CDrillCycleEntry& e = m_Cycles[tagType];
            const CString first = Dpp_Value(v, 0);
            // The old flag has the opposite sense: 1 becomes mode 0, template used, and 0 becomes
            // mode 1.
            e.Mode = std::abs(Dpp_Int(Dpp_Value(v, 1)) - 1);
            // Version 1.0 stores only a G number for types 0 to 6, so the template is built around
            // it: 81 on type 0 starts as "G81$xyzcur$feed". The old "$xyzcur" is replaced at the
            // end of Load with the other old names. Types 7 and 8 already carry a full template.
            if (Dpp_Is(version, 1.0) && tagType <= 6) {
                CString t;
                const int g = Dpp_Int(first);
                if (tagType <= 4)
                    t.Format("G%d$xyzcur$feed['R'4.3$retrel]['Q'4.3$depthrel]['P'4$pause]", g);
                else if (tagType == 5)
                    t.Format("G%d$xyzcur$feed['R'4.3$retrel]", g);
                else
                    t.Format("G%d$xyzcur['R'4.3$retrel]%s", g, Dpp_Value(v, 2).GetString());
                e.Template = t;
            } else {
                e.Template = first;
            }
        } else if (Dpp_StartsWith(line, "<GDEPTH") || Dpp_StartsWith(line, "<GRETRACT") ||
                   Dpp_StartsWith(line, "<GPAUSE")) {
            // Three words per number: address letter, format, and a flag for the "D" suffix. They
            // are only collected here, as the templates that need them may come later.
            CString* words = Dpp_StartsWith(line, "<GDEPTH") ? depth : (Dpp_StartsWith(line, "<GRETRACT") ? retract : pause);
            for (size_t i = 0; i < 3; ++i)
                words[i] = Dpp_Value(v, i);
        } else if (Dpp_StartsWith(line, "<G_DRILL_CODES")) {
        } else if (Dpp_StartsWith(line, "</G_DRILL_CODES")) {
            ended = true;
            break;
        } else if (Dpp_StartsWith(line, "<cycle_cancel")) {
            cycle_cancel = Dpp_DecodeText(Dpp_Value(v, 0));
        } else if (Dpp_StartsWith(line, "<z_approach_managed_by_cycle")) {
            z_approach_managed_by_cycle = Dpp_Int(Dpp_Value(v, 0));
        } else if (Dpp_Is(version, 1.0)) {
            ended = true;  // the oldest layout ends at its first unknown line
            break;
        }
        haveLine = file.ReadLine(line);
    }
    // Reaching the end of the file without a closing line is reported, but what was read is still
    // converted and kept.
    if (!ended)
        file.SetCutShort();

    // The section's end: the older layouts' templates of group 0.
    for (int t = 0; t < PP_DRILL_TYPES; ++t)
        m_Cycles[t].Template = Dpp_DecodeText(m_Cycles[t].Template);
    if (Dpp_Is(version, 2.0)) {
        // Builds a formatted group from the three words: "Q", "4.3" and "0" with "$stepinc" give
        // ['Q'4.3$stepinc]; a third word other than 0 puts a "D" before the name.
        auto group = [](const CString* w, const char* name) {
            CString g;
            g.Format("['%s'%s%s%s]", w[0].GetString(), w[1].GetString(), Dpp_Int(w[2]) != 0 ? "D" : "", name);
            return g;
        };
        const CString stepinc = group(depth, "$stepinc");
        const CString retrel = group(retract, "$retrel");
        const CString retabs = group(retract, "$retabs");
        const CString pauseGroup = group(pause, "$pause");
        for (int t = 0; t < PP_DRILL_TYPES; ++t) {
            CString& s = m_Cycles[t].Template;
            // Version 2.0 replaces "$depthinc" by the step group here, so the general rule below,
            // which makes it "$depthrel", finds nothing left to change.
            s.Replace("$depthinc", stepinc);
            s.Replace("$retrel", retrel);
            s.Replace("$retabs", retabs);
            s.Replace("$pause", pauseGroup);
            s.Replace("$tool_thrds", "['F'4.3$tool_thrds]");
        }
    }
    if (!Dpp_Above(version, 4.0)) {
        for (int t = 0; t < PP_DRILL_TYPES; ++t) {
            CString& s = m_Cycles[t].Template;
            s.Replace("$depthinc", "$depthrel");
            s.Replace("$xyzcur", "$xycur['Z'+4.3DN$depth]");
            s.Replace("$zcur", "['Z'+4.3DN$depth]");
            if (Dpp_Below(version, 4.0))
                s.Replace("$clearplane", "$clearplane_inc");
        }
    }
    // Puts the loaded entry 0 into the working copies. Without it the next StoreCurrent would
    // write the values from before the load over it.
    m_nCurrent = 0;
    LoadCurrent();
    return TRUE;
}

// Writes the table as it stands, without a StoreCurrent of its own; edits get there through
// DoDataExchange.
BOOL CDrillCyclesPage::Save(CDppFile& file)
{
    file.Write("<G_DRILL_CODES>\n");
    const CPpProfile& profile = m_pConfig ? m_pConfig->Profile() : Pp_EngineProfile();
    // Load derives the layout from this version, so DrillVersion and DrillRows have to agree: two
    // rows need 7.0 to 8.1, three need more than 8.1. Ten types are written per row, which Load
    // expects only from 6.0 on.
    file.Printf("<Version=\"%s\"/>\n", profile.DrillVersion);
    for (int i = 0; i < profile.DrillRows * PP_DRILL_TYPES && i < PP_DRILL_ENTRIES; ++i) {
        const CDrillCycleEntry& e = m_Cycles[i];
        file.Printf("<cycle enable=\"%d\">\n", e.Mode);
        file.Printf("%s\n", Dpp_EncodeText(e.Template).GetString());
        // The line is written even when empty, because Load counts four lines per block.
        file.Printf("%s\n", e.RecallFlag == 1 ? Dpp_EncodeText(e.Recall).GetString() : "");
        file.Write("</cycle>\n");
    }
    file.Printf("<cycle_cancel=\"%s\"/>\n", Dpp_EncodeText(cycle_cancel).GetString());
    file.Printf("<z_approach_managed_by_cycle=\"%d\"/>\n", z_approach_managed_by_cycle);
    file.Write("</G_DRILL_CODES>\n");
    return TRUE;
}

// ---- the page


void CDrillCyclesPage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    t.Row().Add(CDlgItem{"LISTBOX", IDC_LIST, "", PP_GROUP_LIST, 0, 250, 260, 0});
    t.BeginGroup(0xFFFF, "");
    t.Row().Radio(IDC_MODE_CYCLE, "Cycle disponible", true).Radio(IDC_MODE_SUB, "Utilise sous-programme", false).Stretch();
    t.Row().Add(CDlgItem{"EDIT", IDC_TEMPLATE, "", PP_TEMPLATE_EDIT, 0, 0, 60, 1});
    t.Row().Check(IDC_RECALL_CHECK, "Rappel de cycle");
    t.Row().Add(CDlgItem{"EDIT", IDC_RECALL, "", PP_TEMPLATE_EDIT, 0, 0, 50, 1});
    t.Row().Check(IDC_Z_APPROACH, "L'approche en Z est g\xE9r\xE9" "e par le cycle");
    t.Row().Static(0xFFFF, "Annulation de cycle", 130).Edit(IDC_CANCEL, 120).Stretch();
    t.EndGroup();
    t.Row().Static(0xFFFF, "Variables:\n$feed: vitesse d'avance format\xE9" "e\n$feed_value: Valeur de la vitesse d'avance\n$xycur: "
                           "Position XY du 1er trou\n$zcur: Altitude du 1er trou\n$retrel: Valeur du retrait relatif\n"
                           "$break_chip_dist: Dist bris copeaux\n").Grow();
    t.Static(0xFFFF, "$retabs: Valeur du retrait absolu\n$stepinc: Profondeur de passe\n$stepnb: Nombre de passes\n"
                     "$tool_length_corr_num:N\xB0 corr long\n$clearplane_inc: Altitude inc/abs s\xE9" "cu\n$depth:Profondeur de percage").Grow();
    t.Static(0xFFFF, "$depthrel: Profondeur du percage relative\n$tool_thrds: pas de filet\n$spindle: Vit Rotation\n"
                     "$orientangle: Orientation\n$siderectract: Retrait lat\xE9ral\n$pause: Valeur de la pause\n").Grow();
    t.Static(0xFFFF, "Format des Nombres: [+04,03DN]\n Avec: \n+ force la presence du signe\n- Force l'absence du signe\n"
                     "0 Force les zeros de t\xEAtes suivi du nbre de chiffre significatifs").Grow();
}

void CDrillCyclesPage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_List);
    DDX_Radio(pDX, IDC_MODE_CYCLE, m_nMode);
    DDX_Text(pDX, IDC_TEMPLATE, m_strTemplate);
    DDX_Check(pDX, IDC_RECALL_CHECK, m_nRecallFlag);
    DDX_Text(pDX, IDC_CANCEL, cycle_cancel);
    DDX_Text(pDX, IDC_RECALL, m_strRecall);
    DDX_Check(pDX, IDC_Z_APPROACH, z_approach_managed_by_cycle);
    // Runs in both directions. When the controls are being filled it only writes back what
    // LoadCurrent took out, provided m_nCurrent has not moved since.
    StoreCurrent();
}

BOOL CDrillCyclesPage::OnInitDialog()
{
    // Done before the base class call, so that a data exchange started there finds copies that
    // belong to entry 0.
    m_nCurrent = 0;
    LoadCurrent();
    CConfigPage::OnInitDialog();
    const int rows = m_pConfig ? m_pConfig->Profile().DrillRows : PP_DRILL_GROUPS;
    for (int g = 0; g < rows && g < PP_DRILL_GROUPS; ++g) {
        m_List.AddGroup(GroupName(g));
        for (int type = 0; type < PP_DRILL_TYPES; ++type) {
            const int item = m_List.AddItem(GroupName(g), TypeName(type));
            // Packs group and type as CurrentIndex unpacks them: group 1, type 3 is 65539.
            m_List.SetItemValue(GroupName(g), item, static_cast<DWORD>(g * 65536 + type));
        }
    }
    m_List.SetCurSel(0);
    return TRUE;
}

void CDrillCyclesPage::ApplyRules()
{
    if (!HasWindow())
        return;
    // Mode 0 is the first radio button, the canned cycle; only then does the template matter. The
    // recall text likewise opens only with its check box.
    EnableControl(IDC_TEMPLATE, m_nMode == 0);
    EnableControl(IDC_RECALL, m_nRecallFlag == 1);
}

void CDrillCyclesPage::OnSelChange()
{
    // The exchange stores into the entry m_nCurrent names, so the edits have to be taken in before
    // it changes.
    StoreControls();
    const int line = m_List.GetCurSel();
    // A click on a group header leaves m_nCurrent alone, and the same entry is shown again.
    if (line >= 0 && !m_List.IsGroupHeader(line)) {
        CString group;
        if (m_List.GetGroupName(line, group)) {
            const long value = m_List.GetItemValue(group, m_List.GetItemIndex(line));
            if (value >= 0)
                m_nCurrent = static_cast<DWORD>(value);
        }
    }
    LoadCurrent();
    ShowSettings();
}

void CDrillCyclesPage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_LIST, [this]() { OnSelChange(); });
    // The controls are read first because ApplyRules decides on m_nMode and m_nRecallFlag, not on
    // the buttons themselves.
    auto rule = [this]() {
        StoreControls();
        ApplyRules();
    };
    table.OnCommand(IDC_MODE_CYCLE, rule);
    table.OnCommand(IDC_MODE_SUB, rule);
    table.OnCommand(IDC_RECALL_CHECK, rule);
}
