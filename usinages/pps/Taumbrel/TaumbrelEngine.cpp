// The block engine: the run state, the output variables, block numbering and writing, and the
// configured texts with their groups of own format and "$" names.
#include "PpsOutput.h"
#include "PpsRunState.h"
#include "TaumbrelRun.h"

#include "base/msgbox.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"

#include "TaumbrelConfig.h"

#include <cctype>
#include <cstdio>
#include <cstring>

// Entry k names the value r.Template[k]. The order also decides the matching, because names are
// found as plain substrings in table order: "$depthrel" stands before "$depth" and
// "$tool_rad_corr_num" before "$tool_rad". The other way round, the short name would match first
// and leave "rel" in the text. A new name that extends an existing one has to go ahead of it.
const char* const TaumbrelTemplateNames[TAUMBREL_TEMPLATE_VARS] = {
    "$tool_thrds", "$retrel", "$retabs", "$pause", "$stepinc", "$stepnb", "$clearplane", "$depthrel", "$depth",
    "$feed_value", "$appabs", "$apprel", "$x_start_part_elem", "$z_start_part_elem", "$x_end_part_elem",
    "$z_end_part_elem", "$x_start_filet_end_tool_dim", "$z_start_filet_end_tool_dim", "$x_end_filet_end_tool_dim",
    "$z_end_filet_end_tool_dim", "$filet_number", "$filet_angle_between", "$filet_depth", "$filet_pitch_1",
    "$filet_pitch_2", "$filet_cone_angle", "$filet_last_slice_depth", "$filet_slices_nb", "$filet_slices_depth",
    "$filet_entry_length", "$filet_exit_length", "$filet_entry_angle", "$filet_exit_angle", "$filet_bottom_diam",
    "$spindle", "$xtchge", "$ytchge", "$ztchge", "$xcur", "$ycur", "$zcur", "$xncur", "$yncur", "$zncur",
    "$tool_rad_corr_num", "$tool_num", "$tool_order_num", "$next_tool_num", "$xmin", "$ymin", "$zmin", "$xmax",
    "$ymax", "$zmax", "$feed_val_mmpmn", "$feed_val_trpmn", "$tool_length_corr_num", "$tool_rad", "$tool_diam",
    "$tool_length", "$ref_wp", "$line_nb", "$break_chip_dist",
};
// Parallel to r.TemplateText. These values are inserted as text, without number formatting.
const char* const TaumbrelTextNames[TAUMBREL_TEXT_VARS] = {"$ref_name", "$ref_comment", "$tool_comments",
                                                           "$next_tool_comments"};

namespace {

CPpsRunState<PP_RUN_STATE> g_run;

} // namespace

PP_RUN_STATE::PP_RUN_STATE() : Config(std::make_unique<CTaumbrelConfig>()) {}

// Closes what is still open when the run state goes away: the main file first, then the temporary
// file of each slot.
PP_RUN_STATE::~PP_RUN_STATE()
{
    Pps_CloseChecked(Nc);
    for (CPpsTempFile& slot : Slots)
        slot.Close();
}

PP_RUN_STATE& Taumbrel_Run()
{
    return g_run.Get();
}

void Taumbrel_Load()
{
    g_run.Renew();
}

// Lua is closed while the run state still exists, and the state is released after it.
void Taumbrel_Unload()
{
    Taumbrel_LuaClose();
    g_run.Release();
}

// Records a failure of the run. Callers pass an empty message when the host has already reported
// the reason.
void Taumbrel_Fail(const CString& message)
{
    g_run.Fail(message);
}

BYTE Taumbrel_Result(BYTE result)
{
    return g_run.Result(result);
}

BYTE Taumbrel_EndProgram(FILE*& nc, const CString& path, bool written)
{
    return g_run.EndProgram(nc, path, written);
}

// A null variable or a negative decimal count gives 0, so callers can round without testing first.
int Taumbrel_Decimals(const VARPP* v)
{
    return v && v->Decimals > 0 ? v->Decimals : 0;
}

// Rounds to the decimals the variable is written with: with 3 decimals, 1.2346 becomes 1.235.
double Taumbrel_Round(double value, const VARPP* v)
{
    return RoundTo(value, Taumbrel_Decimals(v));
}

// Splits at CR LF, as a multi-line edit delivers its text. "A", an empty line and "B", each ended
// by CR LF, give three entries: the empty line in between is kept, but the final CR LF adds none.
// A lone line feed does not split.
std::vector<CString> Taumbrel_Lines(const CString& text)
{
    std::vector<CString> lines;
    int start = 0;
    while (start < text.GetLength()) {
        const int end = text.Find("\r\n", start);
        if (end < 0) {
            lines.push_back(text.Mid(start));
            break;
        }
        lines.push_back(text.Mid(start, end - start));
        start = end + 2;
    }
    return lines;
}

// ---------------------------------------------------------------- output variables

void Taumbrel_DeclareVariables()
{
    // The host is given the addresses of cells inside r.V and formats from them, so the run state
    // must stay where it is while these variables are in use.
    PP_RUN_STATE& r = Taumbrel_Run();
    const CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    const double huge = 9999999999.99999;
    const char* real = " |99999.9999999999|1|N|N|0.|||";
    // Declares a variable with the format and forced point of one row of the number format dialog.
    // The word is passed apart from the row, so that the ivar_ variables can put "I" before it
    // while sharing the axis format.
    auto word = [&](const char* name, double* cell, const CString& w, int row, double initial) {
        Pp.Init_Var(name, cell, w, c.formats[row], static_cast<char>(c.decimForced[row]), initial);
    };
    Pp.Init_Var("test", &v.test, "X|9999.999|1|N|N|1||", huge);
    Pp.Init_Var("var_goto", &v.var_goto, "L||1|N|N||||", 0);
    Pp.Init_Var("var_godlta", &v.var_godlta, "||1|N|N||||", 0);
    Pp.Init_Var("var_circle", &v.var_circle, "CC||1|No|N||||", 0);
    Pp.Init_Var("depth", &v.depth, real, huge);
    Pp.Init_Var("feedrate", &v.feedrate, " |99999|1|N|N|0|||", 9999999999.0);
    Pp.Init_Var("rapto", &v.rapto, real, huge);
    Pp.Init_Var("retracto", &v.retracto, real, huge);
    Pp.Init_Var("tempo", &v.tempo, real, huge);
    Pp.Init_Var("pass", &v.pass, real, huge);
    // Comes after the declarations, which receive the same cells together with an initial value.
    v.rapto = v.retracto = v.pass = 1e9;
    v.tempo = 0;
    Pp.Init_Var("radius", &v.radius, real, huge);
    Pp.Init_Var("tool_len", &v.tool_len, "LENGTH, |99999.999|1|N|N|0.|||", huge);
    Pp.Init_Var("tool_rad", &v.tool_rad, "$$->CUTTER / |99999.9999999999|1|N|N|0.|||", huge);
    Pp.Init_Var("tool_num", &v.tool_num, " |99999|1|N|N|0|||", 9999999999.0);
    Pp.Init_Var("tool_cor_len", &v.tool_cor_len, "OSETNO, |99999|1|N|N|0|||", 9999999999.0);
    Pp.Init_Var("tool_side_retract", &v.tool_side_retract, real, huge);
    Pp.Init_Var("tool_orient_angle", &v.tool_orient_angle, " |99999.99999|1|N|N|0.|||", 99999.99999);
    v.tool_side_retract = v.tool_orient_angle = 1e9;
    Pp.Init_Var("var_rapid", &v.var_rapid, "||1|N|N||||", 0);
    Pp.Init_Var("var_f", &v.var_f, "F|9999|1|N|N|MAX|||", 9999);
    Pp.Init_Var("var_def_sp", &v.var_def_sp, "DEFSUB /|99|1|No|N||||", 0);
    // Comment delimiters from comment_format: 2 wins over 1.
    CString pprint;
    // A value of 3 therefore gives the semicolon form, and 0 or 4 give no delimiter. Bit 4 plays
    // no part here; Upper_Comment applies it.
    if (c.commentFormat & 2)
        pprint = ";||";
    else if (c.commentFormat & 1)
        pprint = "(|)|";
    else
        pprint = "||";
    Pp.Init_Var_Str("var_pprint", &v.var_pprint, pprint);
    Pp.Init_Var_Str("var_end", &v.var_end, "FINI ||");
    Pp.Init_Var_Str("var_cycle", &v.var_cycle, "CYCLE / ||");
    Pp.Init_Var_Str("var_off", &v.var_off, "OFF ||");
    Pp.Init_Var_Str("var_ltl", &v.var_ltl, "||");
    Pp.Init_Var_Str("var_spindle", &v.var_spindle, "SPINDL /||");
    Pp.Init_Var_Str("var_corr_rad", &v.var_corr_rad, "R||");
    Pp.Init_Var("var_m", &v.var_m, "M|99|1|N|N|0|||", 0);
    Pp.Init_Var("var_n", &v.var_n, "|9999|1|N|N|0|||", 0);
    Pp.Init_Var("var_stop", &v.var_stop, "STOP M|99|1|N|N|0|||", -1);
    word("var_x", &v.var_x, c.words[TAUMBREL_X], TAUMBREL_X, huge);
    word("var_y", &v.var_y, c.words[TAUMBREL_Y], TAUMBREL_Y, huge);
    word("var_z", &v.var_z, c.words[TAUMBREL_Z], TAUMBREL_Z, huge);
    word("var_xn", &v.var_xn, c.words[TAUMBREL_X], TAUMBREL_X, huge);
    word("var_yn", &v.var_yn, c.words[TAUMBREL_Y], TAUMBREL_Y, huge);
    word("var_zn", &v.var_zn, c.words[TAUMBREL_Z], TAUMBREL_Z, huge);
    word("ivar_x", &v.ivar_x, "I" + c.words[TAUMBREL_X], TAUMBREL_X, huge);
    word("ivar_y", &v.ivar_y, "I" + c.words[TAUMBREL_Y], TAUMBREL_Y, huge);
    word("ivar_z", &v.ivar_z, "I" + c.words[TAUMBREL_Z], TAUMBREL_Z, huge);
    Pp.Init_Var("ivar_pa", &v.ivar_pa, "IPA|9999.999|1|N|N|0.|||", 0);
    word("var_f", &v.var_f, c.words[TAUMBREL_F], TAUMBREL_F, huge);
    word("var_broche", &v.var_broche, c.words[TAUMBREL_M], TAUMBREL_M, 0);
    word("feedrate", &v.feedrate, c.words[TAUMBREL_F], TAUMBREL_F, 9999999999.0);
    word("var_s", &v.var_s, c.words[TAUMBREL_S], TAUMBREL_S, huge);
    Pp.Init_Var("var_def_sp", &v.var_def_sp, "DEFSUB /|99|1|No|N||||", 0);
    Pp.Init_Var("var_def_sp_ext", &v.var_def_sp_ext, "LBL |9999|1|No|N|1||||", 0);
    Pp.Init_Var("var_def_sp_ext_call", &v.var_def_sp_ext_call, "CALL LBL |9999|1|No|N|1|||", 0);
    Pp.Init_Var_Str("var_origin", &v.var_origin, "||");
    Pp.Init_Var_Str("var_pprint", &v.var_pprint, pprint);
    // Current and old value are both set to "0", so the variable starts without a difference
    // between them.
    v.var_corr_rad = "0";
    Pp.Set_Old_Value_Str("var_corr_rad", "0");
    v.var_def_sp_ext = 0;
    // The pointers are looked up once, after the declarations they depend on, and kept in the run
    // state for later use.
    r.VarX = Pp.Get_Var_Top_Address("var_x");
    r.VarY = Pp.Get_Var_Top_Address("var_y");
    r.VarZ = Pp.Get_Var_Top_Address("var_z");
    r.VarBroche = Pp.Get_Var_Top_Address("var_broche");
    // The rapid feed typed in the main dialog becomes the zero text of the feed word.
    if (VARPP* f = Pp.Get_Var_Top_Address("var_f"))
        f->Zero_Text = c.rapidFeed;
    // The rotary axes of a rotary-table record, in the X word's format.
    for (const char* letter : {"A", "B", "C"}) {
        CString w = c.words[TAUMBREL_X];
        // The axis letter takes the place of X inside the configured word: "X=" gives "A=". The
        // lower-case x is tried when no capital was replaced, and a word with neither becomes the
        // bare letter.
        if (w.Replace("X", letter) == 0 && w.Replace("x", letter) == 0)
            w = letter;
        const CString name = CString("var_") + CString(letter).MakeLower();
        double* cell = letter[0] == 'A' ? &v.var_a : letter[0] == 'B' ? &v.var_b : &v.var_c;
        Pp.Init_Var(name, cell, w, c.formats[TAUMBREL_X], static_cast<char>(c.decimForced[TAUMBREL_X]), huge);
    }
    // Declared with no word and no format, because Format_Redef_Group and Write_Config_Blocs fill
    // in its fields before numbers are written through it.
    Pp.Init_Var("var_redefinable", &v.var_redefinable, "", "", 1, 999999999.999);
    r.VarRedef = Pp.Get_Var_Top_Address("var_redefinable");
}

// ---------------------------------------------------------------- writing blocks

bool Taumbrel_RawLine(const CString& line)
{
    // Writes a line to the main file as it is: no block number, no end-of-block text, and no
    // regard for the current Level.
    PP_RUN_STATE& r = Taumbrel_Run();
    if (r.Failed)
        return false;
    const std::string bytes = line.str() + "\r\n";
    // A file that is not open, a short write and a stream error are handled alike: the run is
    // marked failed, and later calls return at once.
    if (!r.Nc || fwrite(bytes.data(), 1, bytes.size(), r.Nc) != bytes.size() || ferror(r.Nc)) {
        Taumbrel_Fail("Impossible d'ecrire le fichier: " + r.NcPath);
        return false;
    }
    return true;
}

bool Write_Text(const CString& formatted)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    const CTaumbrelConfig& c = *r.Config;
    if (r.Failed)
        return false;
    CString text = formatted;
    // An empty block succeeds without writing a line and without using up a number.
    if (text.IsEmpty())
        return true;
    if (c.numerotation == 1) {
        // The number alone goes through the host: the block's own text is never read again as
        // a template, so "[" and "$" typed by the user reach the file as typed.
        r.V.var_n += c.incNum;
        // var_n was raised beforehand, so from 0 with a step of 10 the first block carries 10.
        // This call replaces Pp.Bloc, which is why the block text has to be held in a separate
        // string by now.
        if (Pp.Format_Bloc("[#var_n]") != 0) {
            // The empty message leaves the host's own report as the explanation.
            Taumbrel_Fail(CString());
            return false;
        }
        const CString number = Pp.Bloc;
        if (!number.IsEmpty())
            text = number + (CPp::Word_Spacing_On ? CString(CPp::Word_Separator[0]) : CString()) + text;
    }
    // The end-of-block text follows the block, so it comes after the number as well and before CR
    // LF.
    text += c.charEndBlock;
    // Level 0 writes to the main file; level n writes to Slots[n - 1], so level 2 uses Slots[1].
    // Level must not exceed the number of slots.
    FILE* f = r.Level == 0 ? r.Nc : r.Slots[r.Level - 1].File;
    const CString& name = r.Level == 0 ? r.NcPath : r.Slots[r.Level - 1].Name;
    const std::string bytes = text.str() + "\r\n";
    if (!f || fwrite(bytes.data(), 1, bytes.size(), f) != bytes.size() || ferror(f)) {
        Taumbrel_Fail("Impossible d'ecrire le fichier: " + name);
        return false;
    }
    return true;
}

bool Write_Bloc()
{
    // Passes a copy, since Write_Text may format a block number and so overwrite Pp.Bloc.
    return Write_Text(CString(Pp.Bloc));
}

// Formats a template through the host and writes the result to the file of the current level.
// After a failure it does nothing and returns false, so a chain of calls stops at the first error.
bool Taumbrel_Block(const CString& tmpl)
{
    if (Taumbrel_Run().Failed)
        return false;
    if (Pp.Format_Bloc(tmpl) != 0) {
        // The host said why.
        Taumbrel_Fail(CString());
        return false;
    }
    return Write_Bloc();
}

CString Upper_Comment(const CString& comment)
{
    CString text = comment;
    // Bit 4 is the third item of the comment combo, "force majuscule".
    if (Taumbrel_Run().Config->commentFormat & 4)
        text.MakeUpper();
    return text;
}

// ---------------------------------------------------------------- configured texts

namespace {

bool IsDigit(char ch)
{
    // Compares with the ASCII digits directly; isdigit must not be given a negative char, which
    // accented letters can be.
    return ch >= '0' && ch <= '9';
}

// The first template variable name occurring in the text, -1 when none.
int FirstTemplateName(const CString& text)
{
    for (int i = 0; i < TAUMBREL_TEMPLATE_VARS; ++i)
        if (text.Find(TaumbrelTemplateNames[i]) >= 0)
            return i;
    // Callers use the sign of the result as a plain "contains a name" test.
    return -1;
}

CString Printed(double value)
{
    char buffer[64];
    // Fixed notation with six decimals, without an exponent, ready to be put into a formula: 2.5
    // becomes "2.500000".
    snprintf(buffer, sizeof buffer, "%f", value);
    return buffer;
}

// The group scan of a configured line: groups of own format replaced, others kept.
CString ExpandGroups(const CString& input)
{
    // line is the part still to be scanned and kept the part already passed. From "[X4.3$xcur]
    // [#var_y]" the first group is replaced by its text, while the second has no template name and
    // stays for the host.
    CString line = input;
    CString kept;
    for (;;) {
        const int open = line.Find('[');
        if (open < 0)
            break;
        const int close = line.Find(']', open);
        if (close < 0) {
            line = line.Mid(open + 1);
            break;
        }
        const CString group = line.Mid(open, close - open + 1);
        CString result;
        if (Format_Redef_Group(group, &result)) {
            // The replacement goes back into line, so the scan continues with the text around it.
            line = line.Left(open) + result + line.Mid(close + 1);
        } else {
            // A refused group moves to kept together with the text before it; left in line, it
            // would be found again without end.
            kept += line.Left(close + 1);
            line = line.Mid(close + 1);
        }
    }
    return kept + line;
}

// The text of the number of var_redefinable with its current format.
CString FormatRedefinable(double value, bool always)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    VARPP* v = r.VarRedef;
    if (!v)
        return CString();
    // The value is stored unrounded, while the text is made from the value rounded to the current
    // decimals.
    r.V.var_redefinable = value;
    CString number;
    const int d = v->Decimals < 0 ? 0 : v->Decimals;
    CPp::Format_Reel(RoundTo(value, d), &number, v->Total_Digits, v->Decimals, v->Zero_Text, v->Lead_Zeros,
                     v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced);
    (void)always;
    return v->Word + number + v->Suffix;
}

// The zero text of a format as the host's format form makes it.
CString ZeroText(int intDigits, int decimals, char decimalChar, bool lead, bool trail, bool forcedPoint)
{
    // With 4 integer digits, 3 decimals, a point and both kinds of zeros this gives "0000.000";
    // with no zeros but a forced point, "0.". Leading zeros with 0 digits still give one zero.
    CString z = lead ? CString('0', intDigits > 0 ? intDigits : 1) : CString("0");
    if (decimalChar && (lead || forcedPoint))
        z += decimalChar;
    if (trail)
        z += CString('0', decimals);
    return z;
}

} // namespace

// Reads a group such as "[X+4.3D$xcur]" from left to right: word X, sign mark +, 4 integer digits,
// the point, 3 decimals, flag D, then the expression. It gives the format to var_redefinable and
// the finished text to result. False means the group is not of this kind, and the caller leaves it
// alone.
bool Format_Redef_Group(const CString& group, CString* result)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    VARPP* v = r.VarRedef;
    if (!v || group.GetLength() < 2 || group[0] != '[')
        return false;
    // Groups without a template name, such as "[#var_x]", are turned away here, before the format
    // of var_redefinable is touched.
    if (FirstTemplateName(group) < 0)
        return false;
    const std::string g = group.str();
    size_t i = 1;
    std::string word;
    // Quotes allow a word with digits in it: "['G1 X'4.3$xcur]" has the word "G1 X". An unquoted
    // word ends at the first digit, "$" or "]".
    if (g[i] == '\'') {
        const size_t end = g.find('\'', i + 1);
        if (end == std::string::npos)
            return false;
        word = g.substr(i + 1, end - i - 1);
        i = end + 1;
    } else {
        while (i < g.size() && !IsDigit(g[i]) && g[i] != '$' && g[i] != ']')
            ++i;
        word = g.substr(1, i - 1);
        // The sign marks belong to the format.
        while (!word.empty() && (word.back() == '+' || word.back() == '-'))
            word.pop_back();
        // Steps back to just after the trimmed word, so that the sign marks removed from it are
        // read next.
        i = 1 + word.size();
    }
    // Sign marks.
    bool stripSigns = false;
    // The double mark is tested first, otherwise it would be taken for a single "-". Without a
    // mark, RedefSign keeps the value it had before this group.
    if (g.compare(i, 2, "--") == 0) {
        r.RedefSign = '-';
        i += 2;
    } else if (g[i] == '+') {
        r.RedefSign = '+';
        i += 1;
    } else if (g[i] == '-') {
        r.RedefSign = '0';
        stripSigns = true;
        i += 1;
    }
    // Integer digits.
    bool lead = false;
    int intDigits = 4;
    if (i < g.size() && IsDigit(g[i])) {
        // A 0 followed by another digit asks for leading zeros: "04" means four digits filled with
        // zeros, while "0" alone means no integer digits. One digit is read, and without one the
        // count stays at 4.
        if (g[i] == '0' && i + 1 < g.size() && IsDigit(g[i + 1])) {
            lead = true;
            ++i;
        }
        intDigits = g[i] - '0';
        ++i;
    }
    // Decimal character and decimals.
    char decimalChar = 0;
    bool trail = false;
    int decimals = 0;
    if (i < g.size() && g[i] != '$' && g[i] != ']') {
        // A blank holds the place of the decimal character without printing one: "4 3" means 4
        // integer digits and 3 decimals with no point.
        decimalChar = g[i] == ' ' ? 0 : g[i];
        ++i;
        if (i < g.size() && g[i] == '0' && i + 1 < g.size() && IsDigit(g[i + 1])) {
            trail = true;
            ++i;
        }
        if (i < g.size() && IsDigit(g[i])) {
            decimals = g[i] - '0';
            ++i;
        }
    }
    // Flags.
    bool forcedPoint = false, always = false;
    // D forces the point and N keeps a zero value; they may come in either order, and another
    // character ends the flags.
    for (; i < g.size() && g[i] != '$'; ++i) {
        if (g[i] == 'D')
            forcedPoint = true;
        else if (g[i] == 'N')
            always = true;
        else
            break;
    }
    // The expression: the template names by their values.
    const int dollar = group.Find('$');
    if (dollar < 0)
        return false;
    CString expr = group.Mid(dollar);
    if (!expr.IsEmpty() && expr[expr.GetLength() - 1] == ']')
        expr = expr.Left(expr.GetLength() - 1);
    // Each name becomes its printed value, so "$depth+2" with a depth of 5 is evaluated as
    // "5.000000+2". The longer names come first in the table, which keeps "$depth" from breaking
    // "$depthrel".
    for (int k = 0; k < TAUMBREL_TEMPLATE_VARS; ++k)
        expr.Replace(TaumbrelTemplateNames[k], Printed(r.Template[k]));
    CFormulaValue f;
    f = expr.GetString();
    const double value = f.GetValue();

    // The fields stay as set here until another group or Write_Config_Blocs changes them.
    v->Word = word.c_str();
    v->Suffix = "";
    v->Sign_Mode = r.RedefSign;
    v->Lead_Zeros = lead ? 'Y' : 'N';
    v->Trail_Zeros = trail ? 'Y' : 'N';
    // The total covers both sides of the point: "4.3" gives 7.
    v->Total_Digits = static_cast<char>(intDigits + decimals);
    v->Decimals = static_cast<signed char>(decimals);
    v->Decimal_Char = decimalChar;
    v->Decim_Forced = forcedPoint ? 1 : 0;
    v->Zero_Text = ZeroText(intDigits, decimals, decimalChar, lead, trail, forcedPoint);
    CString number;
    CPp::Format_Reel(RoundTo(value, decimals), &number, v->Total_Digits, v->Decimals, v->Zero_Text, v->Lead_Zeros,
                     v->Trail_Zeros, v->Sign_Mode, v->Decimal_Char, v->Decim_Forced);
    r.V.var_redefinable = value;
    // A value that rounds to zero removes the whole group, word included, unless N was given:
    // 0.0004 with 3 decimals writes nothing. True is still returned, as the group has been dealt
    // with.
    if (!always && RoundTo(value, decimals) == 0) {
        *result = "";
        return true;
    }
    // Only the number loses its signs; a sign inside the word stays.
    if (stripSigns) {
        number.Remove('+');
        number.Remove('-');
    }
    *result = v->Word + number;
    return true;
}

// Replaces the occurrences of name and tells whether there was one. Outside a group the name alone
// gives way to the value. Inside one the whole group is replaced by its quoted prefix and the
// value: "['U'$xcur]" with 12.5 becomes "U12.5".
bool Replace_Var(CString& text, const CString& name, const CString& value)
{
    if (name.IsEmpty())
        return false;
    bool found = false;
    int from = 0;
    for (;;) {
        const int at = text.Find(name, from);
        if (at < 0)
            break;
        found = true;
        const int closeAfter = text.Find(']', at + name.GetLength());
        const int openAfter = text.Find('[', at + name.GetLength());
        const int openBefore = text.Left(at).ReverseFind('[');
        // The name is inside a group when the next bracket after it closes and the last bracket
        // before it opens.
        const bool inGroup = closeAfter >= 0 && (openAfter < 0 || closeAfter < openAfter) && openBefore >= 0 &&
                             text.Mid(openBefore, at - openBefore).Find(']') < 0;
        if (!inGroup) {
            text = text.Left(at) + value + text.Mid(at + name.GetLength());
            // The search resumes behind the inserted value, so a value that contains the name is
            // not expanded again.
            from = at + value.GetLength();
            continue;
        }
        // In a group: the prefix between its two quotes (none without them).
        const CString group = text.Mid(openBefore, closeAfter - openBefore + 1);
        CString prefix;
        const int q1 = group.Find('\'');
        const int q2 = q1 >= 0 ? group.Find('\'', q1 + 1) : -1;
        if (q1 >= 0 && q2 > q1)
            prefix = group.Mid(q1 + 1, q2 - q1 - 1);
        CString shown = value;
        // A value that is itself a group, such as "[#var_x]", cannot be nested in another, so it
        // is formatted right away.
        if (shown.Find('[') >= 0) {
            CString own;
            if (Format_Redef_Group(shown, &own)) {
                shown = own;
            } else if (Pp.Format_Bloc(shown) == 0) {
                const CString bloc = Pp.Bloc;
                // Skips the word of the formatted value up to its digits, point, comma or minus:
                // "X12.5" leaves "12.5", to which the prefix of the outer group is added.
                int k = 0;
                while (k < bloc.GetLength() && !IsDigit(bloc[k]) && bloc[k] != '.' && bloc[k] != ',' && bloc[k] != '-')
                    ++k;
                shown = bloc.Mid(k);
            }
        }
        // An empty value drops the prefix too, so no word is left without a number.
        const CString replacement = shown.IsEmpty() ? CString() : prefix + shown;
        text = text.Left(openBefore) + replacement + text.Mid(closeAfter + 1);
        from = openBefore + replacement.GetLength();
    }
    return found;
}

// Writes a configured text line by line. Groups with their own format are worked out first, then
// the remaining "$" names are replaced, and the host formats what is left. It stops at the first
// block that fails.
bool Write_Config_Blocs(const CString& text)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    for (const CString& original : Taumbrel_Lines(text)) {
        if (r.Failed)
            return false;
        if (original.IsEmpty())
            continue;
        // Comes before the single replacements, so that an expression such as "$xcur+5" inside a
        // formatted group is evaluated as a whole.
        CString line = ExpandGroups(original);
        Replace_Var(line, "$feed", "[#var_f]");
        Replace_Var(line, "$xycur", "[#var_x][#var_y]");
        Replace_Var(line, "$xcur", "[#var_x]");
        Replace_Var(line, "$ycur", "[#var_y]");
        Replace_Var(line, "$zcur", "[#var_z]");
        // Has to come before the table names are tried: "$spindle" is among them and would leave
        // "_speed" behind.
        Replace_Var(line, "$spindle_speed", "[#var_s]");
        // var_redefinable: no word, 4 digits of which 3 decimals, point always written.
        if (VARPP* v = r.VarRedef) {
            // Set again for each line after ExpandGroups, whose groups leave their own word and
            // format in these fields.
            v->Word = "";
            v->Suffix = "";
            v->Total_Digits = 4;
            v->Decimals = 3;
            v->Sign_Mode = ' ';
            v->Lead_Zeros = 'N';
            v->Trail_Zeros = 'N';
            v->Decimal_Char = '.';
            v->Decim_Forced = 1;
            v->Zero_Text = "0.";
        }
        // Keeps the sign mark of a group on this line from carrying over to the next.
        r.RedefSign = ' ';
        for (;;) {
            // Repeats until no name is left. Number names are tried before text names, and a text
            // just inserted is searched as well.
            const int k = FirstTemplateName(line);
            if (k >= 0) {
                Replace_Var(line, TaumbrelTemplateNames[k], FormatRedefinable(r.Template[k], true));
                continue;
            }
            bool replaced = false;
            for (int t = 0; t < TAUMBREL_TEXT_VARS && !replaced; ++t)
                if (line.Find(TaumbrelTextNames[t]) >= 0)
                    replaced = Replace_Var(line, TaumbrelTextNames[t], r.TemplateText[t]);
            if (!replaced)
                break;
        }
        // The host puts the word separator before each group: a blank typed before one would
        // double it.
        if (CPp::Word_Spacing_On && CPp::Word_Separator[0] == ' ')
            while (line.Find(" [") >= 0)
                line.Replace(" [", "[");
        // A leading "#" asks for a block number and is removed before output. Other lines are
        // written with numbering switched off; a "#" line is numbered when the configuration
        // itself has numbering on.
        const bool numbered = !line.IsEmpty() && line[0] == '#';
        if (numbered)
            line = line.Mid(1);
        const int saved = c.numerotation;
        if (!numbered)
            c.numerotation = 0;
        const bool ok = Taumbrel_Block(line);
        // Restored before the result is tested, so a failed block does not leave numbering
        // switched off.
        c.numerotation = saved;
        if (!ok)
            return false;
    }
    return !r.Failed;
}
