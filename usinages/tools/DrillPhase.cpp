/*
 * Keeps the parameters of one drilling phase, turns its depth text into a depth for a given tool,
 * and moves the phase to and from its text record. Most values stay as text so that formulas and
 * variables survive storage; the depth is evaluated only when GetDepth is called. Serialize writes
 * the tagged form and also reads an older form made of plain keys, choosing between them by the
 * version line. The user cycle is one text with its lines joined by "\r\n", and the same cutting
 * and joining helpers serve both the record and the separate user cycle file.
 */
#include "tools/DrillPhase.h"

#include <cmath>
#include <cstring>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "tools/RecordValues.h"
#include "tools/Tool.h"

namespace {

const double kPi = 3.14159265358979323846;

// Puts the number in with six decimals: "$diam/2" with 8 becomes "8.000000/2", ready to be
// evaluated as a formula.
void Replace(CString& text, const char* name, double v)
{
    CString n;
    n.Format("%lf", v);
    text.Replace(name, n.GetString());
}

// Tests a prefix only, so a short key also accepts longer ones; callers must test the longer key
// first.
bool StartsWith(const CString& s, const char* key)
{
    return std::strncmp(s.GetString(), key, std::strlen(key)) == 0;
}

CString Enc(const CString& s)
{
    return Record_EncodeText(s);
}

CString I(int v)
{
    CString t;
    t.Format("%d", v);
    return t;
}

// The separator goes in front of a new piece, so the text never gains a trailing "\r\n" here.
void AppendUserLine(CString& text, const CString& piece)
{
    if (!text.IsEmpty())
        text += "\r\n";
    text += piece;
}

// The pieces of a text cut at each "\r\n"; a text ending with "\r\n" has no empty last piece.
template <typename F>
void ForEachUserLine(const CString& text, F f)
{
    // Works on a copy of the text, so the callback may change the original. "G81\r\n\r\nM5" gives
    // "G81", an empty piece and "M5".
    const std::string s = text.str();
    size_t start = 0;
    while (start < s.size()) {
        size_t end = s.find("\r\n", start);
        // The last piece without a separator runs to the end, and the start then moves past the
        // size, which ends the loop.
        if (end == std::string::npos)
            end = s.size();
        f(CString(s.substr(start, end - start).c_str()));
        start = end + 2;
    }
}

} // namespace

CCycles_percage_phases::CCycles_percage_phases(UINT templateId, CWnd* parent) : CDialog(templateId, parent) {}

CCycles_percage_phases::~CCycles_percage_phases() = default;

// A phase kind that does not override this has depth 0 whatever the tool.
double CCycles_percage_phases::GetDepth(const CTool*, double, double) const
{
    return 0;
}

CCycles_percage_phases_drill::CCycles_percage_phases_drill(CWnd* parent) : CCycles_percage_phases(IDD, parent)
{
    spindle_down = "DEFAUT";
    spindle_retract = "DEFAUT";
}

// Resets only part of the phase: the cycle type, depth type, attack angle, correction flag,
// spindle texts and the two type names keep their current values.
void CCycles_percage_phases_drill::SetNewPhaseDefaults()
{
    depth = "0";
    passes = "1";
    retract_distance.SetValue(2);
    rapid_approach = "2.";
    pause_delay = "0";
    pause_type = 0;
    phase_type = 0;
    pass_type = 0;
    user_cycle.Empty();
    work_feed = "-S9";
    retract_feed = "-S9";
    final_retract_feed = "-S9";
}

// The text is converted directly, without the $ variables that GetDepth replaces.
double CCycles_percage_phases_drill::GetRapidApproach() const
{
    return CAtof(rapid_approach.GetString());
}

void CCycles_percage_phases_drill::CopyFrom(const CCycles_percage_phases& base)
{
    // A phase of another kind fails the cast and leaves this one unchanged.
    const auto* o = dynamic_cast<const CCycles_percage_phases_drill*>(&base);
    if (!o || o == this)
        return;
    cycle_type = o->cycle_type;
    depth = o->depth;
    pause_delay = o->pause_delay;
    passes = o->passes;
    rapid_approach = o->rapid_approach;
    retract_feed = o->retract_feed;
    retract_distance = o->retract_distance;
    pause_type = o->pause_type;
    phase_type = o->phase_type;
    work_feed = o->work_feed;
    depth_type = o->depth_type;
    pass_type = o->pass_type;
    active_correction = o->active_correction;
    user_cycle = o->user_cycle;
    final_retract_feed = o->final_retract_feed;
    attack_angle = o->attack_angle;
    spindle_down = o->spindle_down;
    spindle_retract = o->spindle_retract;
    pause_type_name = o->pause_type_name;
    phase_type_name = o->phase_type_name;
}

// The parameter a stands for $diam and b for $depth in the depth text. The depth type then decides
// how the evaluated number is read: 0 takes it as it is, 1 adds a length for the tool's end, and 2
// treats it as a diameter to be reached and returns the depth that gives it.
double CCycles_percage_phases_drill::GetDepth(const CTool* tool, double a, double b) const
{
    if (!tool)
        return 0;
    const double D = tool->GetDiameter();
    CString t = depth;
    // The $ sign keeps "$diam" from matching inside "$tooldiam", so the order of the three
    // replacements does not matter.
    Replace(t, "$tooldiam", D);
    Replace(t, "$diam", a);
    Replace(t, "$depth", b);
    CFormulaValue f;
    f = t.GetString();
    const double d0 = f.GetValue();
    const double alpha = tool->end_angle.GetValue();
    const double E = tool->end_length.GetValue();
    const double C = tool->cut_length.GetValue();
    // An angle of 180 or 0 means there is no cone to compute. For 0 the tangent is 0 and the
    // divisions below would fail, so each use of the cone formula for a drill comes after a test
    // of this flag.
    const bool flat = alpha == 180.0 || alpha == 0.0;
    const double tanHalf = std::tan(alpha / 2.0 * kPi / 180.0);
    // Height of the tip cone at diameter x: with a 90 degree tip the tangent is 1, so diameter 10
    // gives 5.
    auto tf = [&](double x) { return (x / 2.0) / tanHalf; };
    if (depth_type == 0)
        return d0;
    // The typed depth is extended by the tool's end. A drill of diameter 10 with a 118 degree tip
    // and depth 20 gives 20 + 5 / 1.664, about 23.0. Mill types not listed below add nothing.
    if (depth_type == 1) {
        double e = 0;
        if (tool->Family == TOOL_FAMILY_MILL) {
            if (tool->type == 2 || tool->type == 3 || tool->type == 6)
                e = tool->GetCornerRadius();
            else if (tool->type == 4)
                e = C;
        } else if (tool->Family == TOOL_FAMILY_DRILL) {
            e = flat ? 0.0 : tf(D);
            if (tool->type == 0 && E > e)
                e = E;
        }
        return d0 + e;
    }
    // The number is a diameter here: for a drill other than type 0, with a 90 degree tip and
    // diameter 10, 6 gives depth 3, while 12 is held to the tool's own diameter and gives 5.
    if (depth_type == 2 && tool->Family == TOOL_FAMILY_DRILL) {
        if (flat)
            return 0;
        const bool centre = tool->type == 0;
        if (d0 >= D)
            return centre ? C + ((D - E) / 2.0) / tanHalf : tf(D);
        if (centre) {
            // Type 0 has a narrower front part of diameter E and length C before the cone. With a
            // 90 degree tip, E = 4, C = 5 and d0 = 8 the result is (8 - 4) / 2 + 5 = 7.
            if (d0 >= E)
                return ((d0 - E) / 2.0) / tanHalf + (E > 0.0005 ? C : 0.0);
            return tf(E);
        }
        return tf(d0);
    }
    if (depth_type == 2 && tool->Family == TOOL_FAMILY_MILL) {
        // The cutter's height at the mark diameter, limited by its cutting length.
        return std::fabs(Tool_Height_At_Diameter(d0, -C, *tool));
    }
    // Reached by depth type 2 with a tool that is neither a drill nor a mill, and by unlisted
    // depth types: the number is used unchanged.
    return d0;
}

// The cycle type is not part of the record, although it selects which lines are written, so it
// must be set before storing.
void CCycles_percage_phases_drill::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        auto line = [&](const CString& s) { ar.WriteString(s + "\n"); };
        line(" <PHASE>");
        line(" <version = \"3.0\"/>");
        if (cycle_type == 8) {
            line("  <DISTANCE RAPID_APPROACH= \"" + Enc(rapid_approach) + "\"/>");
            // Each line of the user text becomes its own record line, written as it is, without
            // the encoding used for the other texts.
            ForEachUserLine(user_cycle, [&](const CString& piece) { line("  USER CYCLE = " + piece); });
        } else {
            line("  <PHASE TYPE = \"" + I(phase_type) + "\", STRING=\"" + Enc(phase_type_name) + "\"/>");
            line("  <DEPTH TYPE= \"" + I(depth_type) + "\", VALUE=\"" + Enc(depth) + "\", NB_PASS=\"" +
                 Enc(passes.text) + "\", PASS_TYPE=\"" + I(pass_type) + "\"/>");
            line("  <DISTANCE RAPID_APPROACH= \"" + Enc(rapid_approach) + "\", UP_DISTANCE_INC=\"" +
                 Enc(retract_distance.text) + "\", ATTK_ANGLE=\"" + Enc(attack_angle.text) + "\"/>");
            line("  <PAUSE DELAY = \"" + Enc(pause_delay) + "\", TYPE=\"" + I(pause_type) + "\", STRING=\"" +
                 Enc(pause_type_name) + "\"/>");
            line("  <PHASE_FEEDRATES WORK=\"" + Enc(work_feed) + "\", RETRACT=\"" + Enc(retract_feed) +
                 "\", FINAL_RETRACT=\"" + Enc(final_retract_feed) + "\"/>");
            // Cycle types 5 and 7 get no spindle line, so on reading such a record both spindle
            // values stay as they were.
            if (cycle_type != 5 && cycle_type != 7 && cycle_type != 8)
                line("  <PHASE_SPINDLE_SPEED DOWN=\"" + Enc(spindle_down.text) + "\", RETRACT=\"" +
                     Enc(spindle_retract.text) + "\"/>");
            if (cycle_type == 7)
                line("  <PHASE_PARAMS ACTIV_CORR=\"" + I(active_correction) + "\"/>");
        }
        line(" </PHASE>");
        return;
    }

    // The user lines are appended one by one while reading, so the old text has to go first. Other
    // fields keep their former value when their line is absent.
    user_cycle.Empty();
    // Stays 0 until a version line is read, and 0 selects the older plain keys. The version line
    // therefore has to come before the tagged lines.
    double version = 0;
    CString q[8];
    CString raw, L, V;
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw.GetString(), L, V))
            continue;
        auto texts = [&]() { Read_Record_Texts(raw.GetString(), L.GetString(), q, 8); };
        auto userLine = [&]() {
            CString piece;
            // Cuts the raw line at its first equals sign, so later ones belong to the text: "USER
            // CYCLE = R1=5" gives "R1=5". Blanks around the piece are dropped.
            const int eq = raw.Find('=');
            if (eq >= 0)
                piece = raw.Mid(eq + 1);
            piece.Trim();
            AppendUserLine(user_cycle, piece);
        };
        bool matched = true;
        if (raw.Find("<version") >= 0) {
            Read_Double(L.GetString(), version);
        } else if (version > 0) {
            if (raw.Find("<PHASE TYPE") >= 0) {
                texts();
                phase_type = CAtoi(q[0].GetString());
                phase_type_name = q[1];
            } else if (raw.Find("<DEPTH TYPE") >= 0) {
                texts();
                depth_type = CAtoi(q[0].GetString());
                depth = q[1];
                passes = q[2].GetString();
                // The fourth text is taken as the pass type only from version 3 on; a record of
                // version 2 gets 0.
                pass_type = version >= 3 ? CAtoi(q[3].GetString()) : 0;
            } else if (raw.Find("<DISTANCE RAPID_APPROACH") >= 0) {
                texts();
                rapid_approach = q[0];
                retract_distance = q[1].GetString();
                attack_angle = q[2].GetString();
            } else if (raw.Find("<PAUSE DELAY") >= 0) {
                texts();
                pause_delay = q[0];
                pause_type = CAtoi(q[1].GetString());
                pause_type_name = q[2];
            } else if (raw.Find("<PHASE_FEEDRATES") >= 0) {
                texts();
                work_feed = q[0];
                retract_feed = q[1];
                final_retract_feed = q[2];
            } else if (raw.Find("<PHASE_SPINDLE_SPEED") >= 0) {
                texts();
                spindle_down = q[0].GetString();
                spindle_retract = q[1].GetString();
            } else if (raw.Find("<PHASE_PARAMS") >= 0) {
                texts();
                active_correction = CAtoi(q[0].GetString());
            } else if (StartsWith(L, "USER CYCLE")) {
                userLine();
            } else {
                matched = false;
            }
        } else {
            // "DEPTH TYPE" must be tested before "DEPTH", which would otherwise take its line and
            // put the type number into the depth text.
            if (StartsWith(L, "DEPTH TYPE"))
                depth_type = CAtoi(V.GetString());
            else if (StartsWith(L, "DEPTH"))
                depth = V;
            else if (StartsWith(L, "NUMBER OF PASS"))
                passes = V.GetString();
            else if (StartsWith(L, "PHASE TYPE"))
                phase_type = CAtoi(V.GetString());
            else if (StartsWith(L, "PHASE STRING"))
                phase_type_name = V;
            else if (StartsWith(L, "RAPID APPROACH DISTANCE"))
                rapid_approach = V;
            else if (StartsWith(L, "UP DISTANCE INC"))
                retract_distance = V.GetString();
            else if (StartsWith(L, "PAUSE DELAY"))
                pause_delay = V;
            else if (StartsWith(L, "PAUSE TYPE"))
                pause_type = CAtoi(V.GetString());
            else if (StartsWith(L, "PAUSE STRING"))
                pause_type_name = V;
            else if (StartsWith(L, "PHASE FEEDRATE"))
                work_feed = V;
            else if (StartsWith(L, "PHASE RETRACT FEEDRATE"))
                retract_feed = V;
            else if (StartsWith(L, "USER CYCLE"))
                userLine();
            else
                matched = false;
        }
        // The end is looked for only in lines that no key claimed, so a user cycle line containing
        // "PHASE END" does not stop the reading. Other unknown lines, the opening one included,
        // are passed over.
        if (!matched && (raw.Find("PHASE END") >= 0 || raw.Find("</PHASE>") >= 0))
            break;
    }
}

// A null or empty folder gives a relative path. A separator is added only when missing: "cam" and
// "cam/" both give "cam/cycles/user_cycle.txt".
CString DrillPhase_UserCycleDefaultPath(const char* mainFolder)
{
    CString p(mainFolder ? mainFolder : "");
    if (!p.IsEmpty() && p[p.GetLength() - 1] != '/' && p[p.GetLength() - 1] != '\\')
        p += "/";
    return p + "cycles/user_cycle.txt";
}

// The output text is assigned only after the whole file has been read, so a file that cannot be
// opened leaves it unchanged.
bool DrillPhase_ReadUserCycleFile(const char* path, CString& text)
{
    CStdioFile f;
    if (!path || !f.Open(path, CFile::modeRead | CFile::typeText))
        return false;
    CString result, line;
    // Whole lines: a line longer than the edit box holds stays one NC line.
    while (f.ReadString(line)) {
        line.TrimRight("\r\n");
        AppendUserLine(result, line);
    }
    // The result ends with a line break, even for an empty file. ForEachUserLine makes no extra
    // piece of it, so reading "A" and "B" and writing them back gives two lines again.
    result += "\r\n";
    f.Close();
    text = result;
    return true;
}

// Opening for writing empties an existing file, and an empty text leaves it empty and still
// returns true.
bool DrillPhase_WriteUserCycleFile(const char* path, const CString& text)
{
    CStdioFile f;
    if (!path || !f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return false;
    bool ok = true;
    // The write stands before the && so that the remaining lines are still written after a
    // failure, while the result stays false.
    ForEachUserLine(text, [&](const CString& piece) { ok = f.WriteString((piece + "\n").GetString()) && ok; });
    f.Close();
    return ok;
}
