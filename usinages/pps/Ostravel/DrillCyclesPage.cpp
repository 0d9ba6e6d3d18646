#include "DrillCyclesPage.h"

#include <cstdio>
#include <cstdlib>

#include "DppText.h"
#include "DppVersion.h"

namespace {

const char* const kGroups[PP_DRILL_GROUPS] = {"Usinages de trous", "Trous broche fixe (tournage)",
                                              "Cycles Radiaux (tournage)"};
const char* const kTypes[PP_DRILL_TYPES] = {
    "Per\xE7" "age Simple", "Per\xE7" "age Profond", "Per\xE7" "age Brise Copeaux", "Lamage", "Alesage",
    "Alesage Barre", "Taraudage droite flexible", "Taraudage droite Rigide", "Taraudage gauche flexible",
    "Taraudage gauche Rigide",
};

struct DrillDefault {
    const char* templ;
    int mode;
};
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
    const std::vector<CString> v = Dpp_QuotedValues(line, 1);
    if (!v.empty())
        return Dpp_Real(v[0]);
    const std::string& s = line.str();
    size_t i = 0;
    while (i < s.size() && !(s[i] >= '0' && s[i] <= '9'))
        ++i;
    std::string number;
    while (i < s.size() && ((s[i] >= '0' && s[i] <= '9') || s[i] == '.' || s[i] == ','))
        number += s[i] == ',' ? '.' : s[i], ++i;
    return Dpp_Real(CString(number));
}

// A cycle tag of the oldest layouts and the type it sets; -1 for another line.
int TagType(const CString& line)
{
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
    for (int t = 0; t < PP_DRILL_TYPES; ++t) {
        m_Cycles[t].Template = kDefaults[t].templ;
        m_Cycles[t].Mode = kDefaults[t].mode;
        m_Cycles[PP_DRILL_TYPES + t] = m_Cycles[t];
    }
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

int CDrillCyclesPage::CurrentIndex() const
{
    const int type = static_cast<int>(m_nCurrent & 0xFFFF);
    const int group = static_cast<int>(m_nCurrent >> 16);
    const int index = group * PP_DRILL_TYPES + type;
    return (type < PP_DRILL_TYPES && index < PP_DRILL_ENTRIES) ? index : 0;
}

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
    double version = 1.0;
    bool blocksPending = true;
    bool ended = false;
    // The older tag layouts: the number words of version 2.0.
    CString depth[3], retract[3], pause[3];
    for (CDrillCycleEntry& e : m_Cycles)
        e.Mode = 1;

    CString line;
    bool haveLine = file.ReadLine(line);
    while (haveLine) {
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        if (!Dpp_Below(version, 4.0) && blocksPending) {
            // The cycle blocks, starting with the current line.
            const int types = Dpp_Below(version, 6.0) ? 9 : 10;
            const int groups = Dpp_Below(version, 7.0) ? 1 : (Dpp_Above(version, 8.1) ? 3 : 2);
            bool missing = false;
            for (int g = 0; g < groups && !missing; ++g) {
                for (int t = 0; t < types && !missing; ++t) {
                    CDrillCycleEntry& e = m_Cycles[g * PP_DRILL_TYPES + t];
                    e.Mode = Dpp_Int(Dpp_FirstValue(line));
                    CString templ, recall, end;
                    missing = !file.ReadLine(templ);
                    if (!missing) {
                        e.Template = Dpp_DecodeText(templ);
                        if (Dpp_Below(version, 8.0))
                            e.Template.Replace("$clearplane", "$clearplane_inc");
                        missing = !file.ReadLine(recall);
                    }
                    if (!missing) {
                        e.Recall = Dpp_DecodeText(recall);
                        if (Dpp_Below(version, 8.0))
                            e.Recall.Replace("$clearplane", "$clearplane_inc");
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
            if (!Dpp_Above(version, 5.0)) {
                for (int t = 8; t >= 3; --t)
                    m_Cycles[t + 1] = m_Cycles[t];
            }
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
            e.Mode = std::abs(Dpp_Int(Dpp_Value(v, 1)) - 1);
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
    if (!ended)
        file.SetCutShort();

    // The section's end: the older layouts' templates of group 0.
    for (int t = 0; t < PP_DRILL_TYPES; ++t)
        m_Cycles[t].Template = Dpp_DecodeText(m_Cycles[t].Template);
    if (Dpp_Is(version, 2.0)) {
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
    m_nCurrent = 0;
    LoadCurrent();
    return TRUE;
}

BOOL CDrillCyclesPage::Save(CDppFile& file)
{
    file.Write("<G_DRILL_CODES>\n");
    file.Write("<Version=\"9.0\"/>\n");
    for (const CDrillCycleEntry& e : m_Cycles) {
        file.Printf("<cycle enable=\"%d\">\n", e.Mode);
        file.Printf("%s\n", Dpp_EncodeText(e.Template).GetString());
        file.Printf("%s\n", e.RecallFlag == 1 ? Dpp_EncodeText(e.Recall).GetString() : "");
        file.Write("</cycle>\n");
    }
    file.Printf("<cycle_cancel=\"%s\"/>\n", Dpp_EncodeText(cycle_cancel).GetString());
    file.Printf("<z_approach_managed_by_cycle=\"%d\"/>\n", z_approach_managed_by_cycle);
    file.Write("</G_DRILL_CODES>\n");
    return TRUE;
}
