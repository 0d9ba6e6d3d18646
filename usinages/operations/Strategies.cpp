/*
 * Writes and reads the text block of a definition's linking strategies: a version line, then one
 * line each for short transitions, long transitions and turning retracts. Storing formats the
 * fields in a fixed order, and loading takes them back by position, not by name, so both branches
 * of Serialize must keep the same order. The version read so far decides whether the later
 * additions are taken from a line or set to zero. The constructor's values remain wherever a
 * loaded line is absent or too short.
 */
#include "operations/Strategies.h"

#include <cstring>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "expressions/NumberText.h"
#include "expressions/RecordText.h"
#include "tools/RecordValues.h"

namespace {

// Returns a temporary. The GetString() pointers taken from it in Serialize last only until the end
// of the Format call, so keep these calls inside the argument list.
CString Text(const CFormulaValue& f)
{
    return Record_EncodeText(f.text);
}

// The number behind the first "=" of the line.
double VersionOf(const CString& line)
{
    // The text "<version = 1.3 />" leaves "1.3 />" for CAtof; an opening quote before the number
    // is dropped too. Without "=" the result is 0.0, which fails every version test in Serialize.
    const int eq = line.Find('=');
    if (eq < 0)
        return 0.0;
    CString rest = line.Mid(eq + 1);
    rest.Trim();
    rest.TrimLeft('"');
    return CAtof(rest.GetString());
}

} // namespace

CStrategies::CStrategies()
{
    short_transitions.altitude_type = 0;
    short_transitions.altitude_value = "";
    short_transitions.max_dist = "50%";
    short_transitions.up = "";
    short_transitions.approach = "2.";
    short_transitions.liss_rad.SetValue(0.0);
    short_transitions.StopCoolant = 0;
    long_transitions.altitude_type = 1;
    long_transitions.altitude_value = "";
    long_transitions.up = "";
    long_transitions.approach = "2.";
    long_transitions.liss_rad.SetValue(0.0);
    long_transitions.StopCoolant = 0;
    retract_angle = "45";
    retract_length = "50%";
    retract_radius = "0";
}

void CStrategies::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        CString line;
        ar.WriteString("<strategies>\n");
        // Must precede the records, because the loader applies to each line the version it has met
        // by then. Adding a value to a record calls for a higher number here and a matching test
        // below.
        ar.WriteString("<version = 1.3 />\n");
        const CTransitionSettings& s = short_transitions;
        line.Format("<short_transitions, max_dist=\"%s\", altitude_type=\"%d\", altitude_value=\"%s\", up=\"%s\", "
                    "approach=\"%s\", liss_rad=\"%s\", StopCoolant=\"%d\"/>\n",
                    Text(s.max_dist).GetString(), s.altitude_type, Text(s.altitude_value).GetString(),
                    Text(s.up).GetString(), Text(s.approach).GetString(), Text(s.liss_rad).GetString(),
                    s.StopCoolant);
        ar.WriteString(line);
        const CTransitionSettings& l = long_transitions;
        line.Format("<long_transitions, altitude_type=\"%d\", altitude_value=\"%s\", up=\"%s\", approach=\"%s\", "
                    "liss_rad=\"%s\", StopCoolant=\"%d\"/>\n",
                    l.altitude_type, Text(l.altitude_value).GetString(), Text(l.up).GetString(),
                    Text(l.approach).GetString(), Text(l.liss_rad).GetString(), l.StopCoolant);
        ar.WriteString(line);
        line.Format("<tournage, retract_length=\"%s\", retract_angle=\"%s\", retract_radius=\"%s\"/>\n",
                    Text(retract_length).GetString(), Text(retract_angle).GetString(),
                    Text(retract_radius).GetString());
        ar.WriteString(line);
        ar.WriteString("</strategies>\n");
        return;
    }

    // A block without a version line counts as the first version.
    double version = 1.0;
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        // A line that cannot be split is passed over and does not end the block.
        if (!Split_Param_Line(raw, line, value))
            continue;
        if (line.Find("<version") >= 0) {
            version = VersionOf(line);
            continue;
        }
        const bool isShort = line.Find("<short_transitions") >= 0;
        const bool isLong = !isShort && line.Find("<long_transitions") >= 0;
        const bool isTurning = !isShort && !isLong && line.Find("<tournage") >= 0;
        // Ends on the closing "</strategies>" line as on any other unknown line.
        if (!isShort && !isLong && !isTurning)
            break;
        CString v[10];
        // The longest line, the short transitions, holds seven values, so ten places are enough.
        const int n = Read_Record_Texts(raw, line, v, 10);
        // Only the values that the line holds are taken; the others keep their field.
        auto formula = [&](int i, CFormulaValue& f) {
            if (i < n)
                f = v[i].GetString();
        };
        auto integer = [&](int i, int& target) {
            if (i < n)
                target = CAtoi(v[i].GetString());
        };
        if (isTurning) {
            formula(0, retract_length);
            formula(1, retract_angle);
            // Below 1.2 the radius becomes 0 even if the line has a third value.
            if (version >= 1.2)
                formula(2, retract_radius);
            else
                retract_radius.SetInt(0);
            continue;
        }
        // Both kinds share the code below; max_dist shifts the short line by one. Thus
        // altitude_type is value 1 of a short line but value 0 of a long one.
        CTransitionSettings& t = isShort ? short_transitions : long_transitions;
        int i = 0;
        if (isShort)
            formula(i++, t.max_dist);
        integer(i++, t.altitude_type);
        formula(i++, t.altitude_value);
        formula(i++, t.up);
        formula(i++, t.approach);
        if (version >= 1.1)
            formula(i, t.liss_rad);
        else
            t.liss_rad.SetValue(0.0);
        // Advances whether or not the radius was read, so StopCoolant is value 6 of a short line
        // and value 5 of a long one.
        ++i;
        // Strictly greater: a 1.2 block still gets 0, and only later ones such as 1.3 supply the
        // coolant flag.
        if (version > 1.2)
            integer(i, t.StopCoolant);
        else
            t.StopCoolant = 0;
    }
}
