/*
 * Resolves dollar names in template text and renders a group that holds a number format followed
 * by a formula. The group's prefix and format configure the shared redefinable variable, its names
 * are replaced by current values, and the formula's result is then formatted by the host under
 * that configuration. Because the variable record and Pp.Bloc are shared, each evaluation
 * overwrites what the previous one left there.
 */
#include "DollarNames.h"

#include "expressions/FormulaValue.h"
#include "pp_host/PpInterface.h"

#include "PpConfigDlg.h"
#include "RunVariables.h"

#include <cstring>

// The position of a name is also its index in Values, so both must change together. Replacement
// runs in this order on plain text, so a name that begins with another must come first: with
// $depth ahead of $depthrel, the latter would turn into a number followed by "rel".
const char* const COstravelDollars::NumberNames[PP_DOLLAR_NUMBERS] = {
    "$tool_thrds", "$retrel", "$retabs", "$pause", "$stepinc", "$stepnb", "$clearplane_inc", "$depthrel", "$depth",
    "$feed_value", "$orientangle", "$sideretract", "$x_start_part_elem", "$z_start_part_elem", "$x_end_part_elem",
    "$z_end_part_elem", "$x_start_filet_end_tool_dim", "$z_start_filet_end_tool_dim", "$x_end_filet_end_tool_dim",
    "$z_end_filet_end_tool_dim", "$filet_number", "$filet_angle_between", "$filet_depth", "$filet_pitch_1",
    "$filet_pitch_2", "$filet_cone_angle", "$filet_last_slice_depth", "$filet_slices_nb", "$filet_slices_depth",
    "$filet_entry_length", "$filet_exit_length", "$filet_entry_angle", "$filet_exit_angle", "$filet_bottom_diam",
    "$spindle", "$xtchge", "$ytchge", "$ztchge", "$xcur", "$ycur", "$zcur", "$xncur", "$yncur", "$zncur",
    "$tool_rad_corr_num", "$tool_num", "$tool_order_num", "$next_tool_num", "$xmin", "$ymin", "$zmin", "$xmax",
    "$ymax", "$zmax", "$feed_val_mmpmn", "$feed_val_trpmn", "$ref_num", "$ref_ori_x", "$ref_ori_y", "$ref_ori_z",
    "$ref_wp", "$line_nb", "$break_chip_dist", "$tool_corr_length", "$prev_tool_num", "$tool_diam", "$tool_length",
    "$clearplane_abs", "$var_a", "$var_b", "$var_c", "$var_na", "$var_nb", "$var_nc"};

const char* const COstravelDollars::TextNames[PP_DOLLAR_TEXTS] = {"$ref_name", "$ref_comment", "$tool_comments",
                                                                  "$next_tool_comments"};

void COstravelDollars::Reset()
{
    for (double& v : Values)
        v = 0;
    for (CString& t : Texts)
        t.Empty();
}

// Exact, case-sensitive match; a null or unknown name gives -1.
int COstravelDollars::NumberIndex(const char* name)
{
    for (int i = 0; i < PP_DOLLAR_NUMBERS; ++i)
        if (name && std::strcmp(NumberNames[i], name) == 0)
            return i;
    return -1;
}

double& COstravelDollars::Value(const char* name)
{
    // An unknown name gets this shared dummy, cleared at each such lookup, so a value written to
    // it never reaches Values.
    static double none = 0;
    const int i = NumberIndex(name);
    if (i < 0) {
        none = 0;
        return none;
    }
    return Values[i];
}

namespace {

bool IsDigitChar(char c) { return c >= '0' && c <= '9'; }

// Every occurrence of the numeric names, the text first cut at the first "$" of the first name
// found (moved back over "(" right before it). False when no name occurs.
bool ReplaceNumbers(CString& text, const COstravelDollars& dollars, bool backOverParens)
{
    bool cut = false;
    for (int i = 0; i < PP_DOLLAR_NUMBERS; ++i) {
        const char* name = COstravelDollars::NumberNames[i];
        if (text.Find(name) < 0)
            continue;
        // Cut only once, before the first replacement, while the dollar sign still marks where the
        // formula starts. With backOverParens, "4.3(($depth+1)*2)" becomes "(($depth+1)*2)", which
        // keeps the parentheses balanced.
        if (!cut) {
            int at = text.Find('$');
            while (backOverParens && at > 0 && text[at - 1] == '(')
                --at;
            text = text.Mid(at);
            cut = true;
        }
        CString value;
        // Six decimals, so 2.5 enters the formula as 2.500000.
        value.Format("%f", dollars.Values[i]);
        text.Replace(name, value);
    }
    return cut;
}

} // namespace

// Returns 1 when the group's text and value were replaced by the result, and 0 when the group
// stays as it was: empty text, no redefinable variable, or no known numeric name.
int Ostravel_EvaluateGroup(CFormulaValue& group, const COstravelDollars& dollars, COstravelVariables& vars, int planeCode)
{
    if (group.text.IsEmpty())
        return 0;
    const CFormulaValue kept = group;
    VARPP* r = vars.h_redefinable;
    if (!r)
        return 0;
    // Every field the format below may set is put back first, since the record still holds the
    // previous group's format.
    r->Trail_Zeros = 'N';
    r->Lead_Zeros = 'N';
    r->Decim_Forced = 0;
    r->Decimal_Char = 0;
    r->Decimals = 0;
    r->Zero_Text = "-123456789";
    r->Sign_Mode = ' ';

    CString text = group.text;
    const int n = text.GetLength();
    CString prefix;
    // The first character is skipped. A quoted prefix may contain digits, which would otherwise
    // start the number format; without a closing quote, the whole rest is prefix and no formula
    // remains.
    if (n > 1 && text[1] == '\'') {
        const int close = text.Find('\'', 2);
        if (close < 0) {
            prefix = text.Mid(2);
            text.Empty();
        } else {
            prefix = text.Mid(2, close - 2);
            text = text.Mid(close + 1);
        }
    } else {
        int d = 1;
        while (d < n && !IsDigitChar(text[d]))
            ++d;
        prefix = text.Mid(1, d - 1);
    }
    r->Word = prefix;

    // The number format from the first digit.
    const int len = text.GetLength();
    int d = 0;
    while (d < len && !IsDigitChar(text[d]))
        ++d;
    int integer = 4;
    int pos = d;
    bool always = false;
    if (d < len) {
        // The sign stands right before the first digit: "+" selects '+', a single "-" selects '0'
        // and "--" selects '-'.
        if (d > 0 && text[d - 1] == '+')
            r->Sign_Mode = '+';
        else if (d > 0 && text[d - 1] == '-')
            r->Sign_Mode = (d > 1 && text[d - 2] == '-') ? '-' : '0';
        // A leading 0 asks for leading zeros and the digit after it is the count: "04.3" gives
        // four integer digits, while "4.3" gives the same count without the zeros.
        if (text[d] == '0') {
            r->Lead_Zeros = 'Y';
            integer = (d + 1 < len && IsDigitChar(text[d + 1])) ? text[d + 1] - '0' : 0;
            pos = d + 2;
        } else {
            integer = text[d] - '0';
            pos = d + 1;
        }
        if (pos < len && text[pos] == 'D')
            ++pos;
        if (pos < len && text[pos] == 'N') {
            always = true;
            ++pos;
            if (pos < len && text[pos] == 'D')
                ++pos;
        }
        if (pos < len && text[pos] != '$') {
            // A space here means no decimal character.
            r->Decimal_Char = text[pos] == ' ' ? 0 : text[pos];
            ++pos;
            // A 0 after the decimal character asks for trailing zeros, so ".03" means three
            // decimals with the zeros kept.
            if (pos < len && text[pos] == '0') {
                r->Trail_Zeros = 'Y';
                ++pos;
            }
            if (pos < len && text[pos] != '$' && IsDigitChar(text[pos])) {
                r->Decimals = static_cast<signed char>(text[pos] - '0');
                ++pos;
            }
        }
    } else {
        pos = len;
    }
    // The total covers both sides of the decimal character: "4.3" gives 7.
    r->Total_Digits = static_cast<char>(integer + r->Decimals);
    r->Decim_Forced = 0;
    // Suffix letters are accepted in either order up to the formula; D forces the decimal
    // character and N makes the group always written.
    for (; pos < len && text[pos] != '$'; ++pos) {
        if (text[pos] == 'D')
            r->Decim_Forced = 1;
        else if (text[pos] == 'N')
            always = true;
        else
            break;
    }
    // The last written value (0, or one no result equals when the group is always written),
    // as the group's own format writes it: modal output compares the written texts.
    Pp.Set_Old_Value("var_redefinable", always ? -999999.99999 : 0.0);

    if (!ReplaceNumbers(text, dollars, true)) {
        group = kept;
        return 0;
    }
    if (prefix.Find("$t_axis") >= 0) {
        // The $t_axis prefix takes the word of the axis chosen by the plane code: Z up to 1, X for
        // 2 and 3, Y above. It must be set before the formatting below.
        const VARPP* axis = planeCode <= 1 ? vars.h_z : planeCode <= 3 ? vars.h_x : vars.h_y;
        if (axis)
            r->Word = axis->Word;
    }
    CFormulaValue f;
    f.text = text;
    Evaluate_Formula(f);
    // The host formats the variable by name, so the result has to be stored in it first. The text
    // comes back in Pp.Bloc, replacing any block that was waiting there.
    vars.var_redefinable = f.value;
    Pp.Format_Bloc("[var_redefinable]");
    CString result = Pp.Bloc;
    result.Trim();
    group.text = result;
    group.value = f.value;
    return 1;
}

void Ostravel_SubstituteNumbers(CString& text, const COstravelDollars& dollars)
{
    ReplaceNumbers(text, dollars, false);
}

// Spaces are treated before the case: "Face avant" with Comments_Spaces 3 and Comments_Uppercase 1
// becomes "FACE_AVANT". Other space settings leave the spaces in place.
void Ostravel_FileNameForm(CString& text, const CMiscPage& misc)
{
    switch (misc.Comments_Spaces) {
    case 1: text.Remove(' '); break;
    case 2: text.Replace(' ', '.'); break;
    case 3: text.Replace(' ', '_'); break;
    default: break;
    }
    if (misc.Comments_Uppercase == 1)
        text.MakeUpper();
}
