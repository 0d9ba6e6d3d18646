/*
 * Stores and loads a tool as nested blocks of text lines. Tool_Serialize passes the archive to
 * ToolParams_Serialize and CCutConditions::Serialize, and each of the three writes or reads
 * depending on the archive's state. A loader reads line by line through RecordLine and picks the
 * action by the key found; the block loaders start after their opening line, which Tool_Serialize
 * has already consumed. Each block has its own version, 1.0 until its version line is read, so
 * that line must come before the lines whose layout depends on it.
 */
#include "tools/ToolFile.h"

#include <cmath>
#include <cstdlib>

#include "base/CArchive.h"
#include "expressions/NumberText.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "geometry/Vector.h"
#include "tools/Tool.h"

namespace {

void Put(CArchive& ar, const CString& line)
{
    ar.WriteString((line + "\n").GetString());
}

CString Enc(const CString& text) { return Record_EncodeText(text); }
CString Enc(const CFormulaValue& f) { return Record_EncodeText(f.text); }

// One line of a block: the raw line, its prepared form and its quoted values. The values
// are taken from the raw line, so that a "#" or a "," inside a description or a holder
// text is kept; the number texts get the decimal points that the prepared line would give.
struct RecordLine {
    CString raw;
    CString line;
    CString value;
    // Set when Split_Param_Line returns 0; the loaders skip such lines without ending the block.
    bool comment = false;

    // False once the archive has no more lines, which ends the loader's loop, so a cut-off record
    // keeps the values read so far.
    bool Read(CArchive& ar)
    {
        if (!ar.ReadString(raw))
            return false;
        value.Empty();
        comment = Split_Param_Line(raw.GetString(), line, value) == 0;
        return true;
    }
    // Finds the key anywhere in the prepared line, not just at its start, so a new key must not be
    // contained in another line's text.
    bool Has(const char* key) const { return line.Find(key) >= 0; }
    // The number after the "=" of a version line ("<version = 1.7 />").
    float Version() const
    {
        CString text = value;
        text.TrimLeft('"');
        double v = 0.0;
        // The "=" is put back in front because Read_Double is given the number in its "=number"
        // form.
        Read_Double(("=" + text).GetString(), v);
        // The float type matters to the version tests: 1.2 read as a float equals 1.2f, while the
        // double 1.2 is slightly smaller than 1.2f and would pass "version < 1.2f".
        return static_cast<float>(v);
    }
    int Values(CString* values, int capacity) const
    {
        return Read_Quoted_List(raw.GetString(), values, capacity);
    }
};

CString Text(const CString& value) { return Record_DecodeText(value); }

// Since the values come from the raw line, a decimal comma is still there: "0,5" becomes "0.5".
// Descriptions and holder texts go through Text instead, which keeps their commas.
CString Number(const CString& value)
{
    CString t = Record_DecodeText(value);
    t.Replace(',', '.');
    return t;
}

void SetFormula(CFormulaValue& f, const CString& value) { f = Number(value).GetString(); }
int ToInt(const CString& value) { return CAtoi(Number(value).GetString()); }

} // namespace

// ---------------------------------------------------------------- cutting conditions

void CCutConditions::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString s;
        Put(ar, "<cut_conditions>");
        Put(ar, "<version = 6.3 />");
        // The loader takes these values by position and ignores their names. A new value belongs
        // at the end, with a higher version and a version test in the loader; inserting one in
        // between would shift all that follow.
        s.Format("<tool_cut_conditions, coolant=\"%d\", spindle=\"%s\", sens=\"%d\", cut_speed=\"%s\", "
                 "speed_calc=\"%d\", toothfeed=\"%s\", feed_calc=\"%s\", DSD=\"%s\", DLD=\"%s\", units=\"%d\", "
                 "z_angle=\"%s\"/>",
                 coolant, Enc(spindle).GetString(), sens, Enc(cut_speed).GetString(), speed_calc,
                 Enc(toothfeed).GetString(), Enc(feed_calc).GetString(), Enc(DSD).GetString(), Enc(DLD).GetString(),
                 units, Enc(z_angle).GetString());
        Put(ar, s);
        for (int k = 0; k < TOOL_FEED_COUNT; ++k) {
            s.Format("<tool_feedrates_%d, speed=\"%s\"/>", k, Enc(feeds[k]).GetString());
            Put(ar, s);
        }
        Put(ar, "</cut_conditions>");
        return;
    }

    float version = 1.0f;
    CString v[12];
    RecordLine rl;
    while (rl.Read(ar)) {
        if (rl.comment)
            continue;
        if (rl.Has("<version")) {
            version = rl.Version();
        } else if (rl.Has("<tool_cut_conditions")) {
            rl.Values(v, 12);
            coolant = ToInt(v[0]);
            SetFormula(spindle, v[1]);
            sens = ToInt(v[2]);
            SetFormula(cut_speed, v[3]);
            // A record of version 2.0 or lower leaves speed_calc as it was, while the later
            // additions below get fixed defaults.
            if (version > 2.0f)
                speed_calc = ToInt(v[4]);
            SetFormula(toothfeed, version > 3.0f ? v[5] : CString("1"));
            SetFormula(feed_calc, version > 4.0f ? v[6] : CString());
            SetFormula(DSD, version > 5.0f ? v[7] : CString("0.1"));
            SetFormula(DLD, version > 5.0f ? v[8] : CString("50%"));
            // A version 6.1 record has units but not yet z_angle: it passes this test, fails the
            // next one and gets an angle of 20.
            units = version >= 6.09f ? ToInt(v[9]) : 0;
            if (version > 6.1f)
                SetFormula(z_angle, v[10]);
            else
                z_angle.SetValue(20.0);
        } else if (rl.Has("<tool_feedrates_")) {
            // 16 is the length of the key, so this is the position of the index, a single digit. A
            // line without a digit there is skipped and the block goes on.
            const int at = rl.line.Find("<tool_feedrates_") + 16;
            const char c = at < rl.line.GetLength() ? rl.line[at] : '\0';
            if (c < '0' || c > '9')
                continue;
            const int k = c - '0';
            const int n = rl.Values(v, 12);
            CString text = n > 0 ? Number(v[0]) : CString();
            text.MakeLower();
            feeds[k] = text.GetString();
            // An "auto" feed keeps its text and takes its value from feed_calc, so the
            // tool_cut_conditions line has to be read before the feed lines.
            if (text.Find("auto") >= 0) {
                feed_values[k] = feed_calc.GetValue();
                continue;
            }
            CFormulaValue number;
            const int pct = text.Find('%');
            if (pct >= 0) {
                number.SetText(text.Left(pct).GetString());
                // The feed text is rebuilt from its evaluated number. %g keeps six significant
                // digits, so "1234.5678" becomes "1234.57"; the doubled percent sign prints one.
                text.Format("%g%%", number.GetValue());
            } else {
                number.SetText(text.GetString());
                text.Format("%g", number.GetValue());
            }
            // Before version 2.0 a second value of "1" marked a percentage, so "80" with that flag
            // becomes "80%".
            if (version < 2.0f && n > 1 && v[1] == "1")
                text += "%";
            feeds[k] = text.GetString();
            FeedValue(feeds[k], feed_values[k]);
            // The rapid feed may have been read before the work feed, so when it is a percentage
            // its value is computed again once the work feed is in.
            if (k == FEED_WORK && feeds[FEED_RAPID].text.Find('%') >= 0)
                FeedValue(feeds[FEED_RAPID], feed_values[FEED_RAPID]);
        } else {
            break; // normally "</cut_conditions>"
        }
    }
}

// ---------------------------------------------------------------- parameters

void ToolParams_Serialize(CTool& t, CArchive& ar)
{
    if (ar.IsStoring()) {
        CString s;
        Put(ar, "<params>");
        Put(ar, "<version = 1.7 />");
        // Family and type must be stored first, because the loader uses them to interpret the
        // tool_params_3 line.
        s.Format("<tool_params_1, Family=\"%d\", type=\"%d\", description=\"%s\"/>", t.Family, t.type,
                 Enc(t.description).GetString());
        Put(ar, s);
        s.Format("<tool_params_2, diameter=\"%s\", length=\"%s\", cut_length=\"%s\", end_length=\"%s\", "
                 "poc_num=\"%s\", support=\"%s\"/>",
                 Enc(t.diameter).GetString(), Enc(t.length).GetString(), Enc(t.cut_length).GetString(),
                 Enc(t.end_length).GetString(), Enc(t.poc_num).GetString(), Enc(t.support).GetString());
        Put(ar, s);
        s.Format("<tool_params_3, end_angle=\"%s\", orient_angle=\"%s\", retract_value=\"%s\", orient_type=\"%d\", "
                 "teeth_nb=\"%s\"/>",
                 Enc(t.end_angle).GetString(), Enc(t.orient_angle).GetString(), Enc(t.retract_value).GetString(),
                 t.orient_type, Enc(t.teeth_nb).GetString());
        Put(ar, s);
        s.Format("<tool_correctors, radius=\"%s\", length=\"%s\", radius2=\"%s\", br_fixe=\"%d\"/>",
                 Enc(t.cor_radius).GetString(), Enc(t.cor_length).GetString(), Enc(t.cor_radius2).GetString(),
                 t.br_fixe);
        Put(ar, s);
        Put(ar, "</params>");
        return;
    }

    float version = 1.0f;
    CString v[10];
    RecordLine rl;
    while (rl.Read(ar)) {
        if (rl.comment)
            continue;
        if (rl.Has("<version")) {
            version = rl.Version();
        } else if (rl.Has("<tool_params_1")) {
            rl.Values(v, 10);
            // Before version 1.2 one code held both family and type. Codes up to 5 are drills of
            // that type and 8 is drill type 6; 6 and 7 become mill types 0 and 1, 9 and 10 mill
            // types 2 and 3, and from 11 on turning types counted from 0.
            if (version < 1.2f) {
                const int code = ToInt(v[0]);
                if (code == 8) {
                    t.Family = TOOL_FAMILY_DRILL;
                    t.type = 6;
                } else if (code == 6 || code == 7) {
                    t.Family = TOOL_FAMILY_MILL;
                    t.type = code - 6;
                } else if (code == 9 || code == 10) {
                    t.Family = TOOL_FAMILY_MILL;
                    t.type = code - 7;
                } else if (code >= 11) {
                    t.Family = TOOL_FAMILY_TURN;
                    t.type = code - 11;
                } else {
                    t.Family = TOOL_FAMILY_DRILL;
                    t.type = code;
                }
            } else {
                t.Family = ToInt(v[0]);
                t.type = ToInt(v[1]);
            }
            t.description = Text(v[2]);
            // Turning types above 0 move up by one in records older than 1.7. An old code 13 thus
            // becomes type 2 above and type 3 here. This happens before tool_params_3 is read, so
            // the type tests there use the new numbering.
            if (version < 1.7f && t.Family == TOOL_FAMILY_TURN && t.type != 0)
                t.type += 1;
        } else if (rl.Has("<tool_params_2")) {
            rl.Values(v, 10);
            SetFormula(t.diameter, v[0]);
            SetFormula(t.length, v[1]);
            SetFormula(t.cut_length, v[2]);
            SetFormula(t.end_length, v[3]);
            SetFormula(t.poc_num, v[4]);
            t.support = Text(v[5]);
        } else if (rl.Has("<tool_params_3")) {
            // v is shared by the lines of the block, and v[4] still holds poc_num from the
            // tool_params_2 line. The preset replaces it for records whose list ends before
            // teeth_nb.
            v[4] = CString('1');
            rl.Values(v, 10);
            SetFormula(t.end_angle, v[0]);
            SetFormula(t.orient_angle, v[1]);
            SetFormula(t.retract_value, v[2]);
            const bool turn = t.Family == TOOL_FAMILY_TURN;
            // In these old turning records the fourth value is the end length, not an orientation.
            if (turn && (t.type == 7 || t.type == 9) && version < 1.2f) {
                SetFormula(t.end_length, v[3]);
                t.orient_type = 0;
            } else {
                t.orient_type = ToInt(v[3]);
            }
            // Older turning records get retract_value from the orientation, replacing the value
            // read above. The integer division is intended: orientation 3 gives 1 * pi/2 for types
            // 4, 7 and 9, and (1 + 1) * pi/2 = pi for the others, where even orientations give 0.
            if (version < 1.6f && turn) {
                const int o = t.orient_type;
                double inclination = 0.0;
                if (t.type == 4 || t.type == 7 || t.type == 9)
                    inclination = (o / 2) * GEOM_PI_2;
                else if (o == 1 || o == 3 || o == 5 || o == 7)
                    inclination = (o / 2 + 1) * GEOM_PI_2;
                t.retract_value.SetValue(inclination);
            }
            SetFormula(t.teeth_nb, v[4]);
        } else if (rl.Has("<tool_correctors")) {
            rl.Values(v, 10);
            SetFormula(t.cor_radius, v[0]);
            SetFormula(t.cor_length, v[1]);
            if (version >= 1.1f)
                SetFormula(t.cor_radius2, v[2]);
            else
                t.cor_radius2.SetValue(0.0);
            t.br_fixe = version >= 1.5f ? ToInt(v[3]) : 0;
        } else {
            break; // normally "</params>"
        }
    }
}

// ---------------------------------------------------------------- tool record

void Tool_Serialize(CTool& tool, CArchive& ar)
{
    if (ar.IsStoring()) {
        Put(ar, "<Tool>");
        Put(ar, "<version = 1.1 />");
        // The parameters go before the cutting conditions because loading an old record derives
        // the units from Family and br_fixe.
        ToolParams_Serialize(tool, ar);
        tool.cut_conditions.Serialize(ar);
        Put(ar, "</Tool>");
        return;
    }
    float version = 1.0f;
    RecordLine rl;
    while (rl.Read(ar)) {
        if (rl.comment)
            continue;
        if (rl.Has("<version")) {
            version = rl.Version();
        } else if (rl.Has("<params>")) {
            ToolParams_Serialize(tool, ar);
        } else if (rl.Has("<cut_conditions>")) {
            tool.cut_conditions.Serialize(ar);
            // This is the version of the tool record, not of the block just read. Older records
            // get units 1 for turning tools and for drills with br_fixe 1, and 0 otherwise,
            // overriding what the block loader set.
            if (version < 1.1f) {
                if (tool.Family == TOOL_FAMILY_DRILL)
                    tool.cut_conditions.units = tool.br_fixe == 1 ? 1 : 0;
                else
                    tool.cut_conditions.units = tool.Family == TOOL_FAMILY_TURN ? 1 : 0;
            }
        } else if (rl.Has("</Tool>")) {
            // Unlike the two inner blocks, unknown lines do not end this loop; they are passed
            // over until the closing line, including any left behind by an inner block that
            // stopped early.
            break;
        }
    }
}
