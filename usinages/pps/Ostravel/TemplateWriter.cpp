/*
 * Expands the "$" names and bracket groups of configured texts, either into program lines that are
 * written out or within a text in place. Ostravel_WriteTemplate cuts a template into lines, passes
 * each through Ostravel_LuaLine and sends what remains to WriteLine. Ostravel_ExpandText handles a
 * whole text without writing it and calls itself for the lines of the tool list. Both evaluate
 * computed groups first and then replace names through Ostravel_SubstituteName. They share the
 * run's variables and the host's formatter, whose result in Pp.Bloc is replaced by the next
 * formatting, so the order of steps matters.
 */
#include "TemplateWriter.h"

#include "ProgramFrame.h"

#include "expressions/FormulaValue.h"
#include "pp_host/PpInterface.h"

#include "BlockWriter.h"
#include "Output.h"
#include "DollarNames.h"
#include "PpConfigDlg.h"
#include "RunVariables.h"

#include <cstring>
#include <string>
#include <vector>

// Replaces the name wherever it occurs and returns 1, or returns 0 when it is absent or empty.
// Outside a group the value goes in unchanged, so a value like "[#var_x]" stays a group to be
// formatted later. Inside a group the whole group gives way to its quoted prefix and the formatted
// value: with the value 7, "N['T'$tool_num]X" becomes "NT7X".
int Ostravel_SubstituteName(CString& text, const char* name, CString value, const COstravelDollars& dollars,
                            COstravelVariables& vars, int planeCode)
{
    const int nameLength = static_cast<int>(strlen(name));
    int at = text.Find(name);
    if (at < 0 || nameLength == 0)
        return 0;
    // Inside a group, a value holding a group is formatted first; only there, since formatting
    // records the variable as written and would suppress it in the line.
    bool formattedDone = false;
    CString formatted = value;
    auto formatValue = [&]() {
        if (formattedDone || value.Find('[') < 0)
            return;
        // Set before the work, so one call formats the value at most once and later occurrences
        // reuse the result.
        formattedDone = true;
        CFormulaValue f;
        f.text = value;
        if (Ostravel_EvaluateGroup(f, dollars, vars, planeCode)) {
            formatted = f.text;
        } else {
            Pp.Format_Bloc(value);
            const CString bloc = Pp.Bloc;
            int first = 0;
            // The formatted block may start with its own word, which is dropped because the
            // enclosing group supplies the prefix: "X12.5" leaves "12.5". A block without a digit,
            // point or comma leaves nothing, and the group is then removed.
            while (first < bloc.GetLength() && !strchr("0123456789.,", bloc[first]))
                ++first;
            formatted = bloc.Mid(first);
        }
    };
    int guard = 0;
    // The counter ends the loop when the value contains the name itself and each replacement
    // brings it back.
    while (at >= 0 && guard++ < 100000) {
        const int close = text.Find(']', at);
        const int nextOpen = text.Find('[', at);
        // The name lies in a group when the next "]" comes before any further "[". The search
        // backwards then finds the bracket that opens it.
        const bool inGroup = close >= 0 && (nextOpen < 0 || close < nextOpen);
        int open = -1;
        if (inGroup)
            for (int i = at - 1; i >= 0; --i)
                if (text[i] == '[') {
                    open = i;
                    break;
                }
        CString prefix;
        bool plain = !inGroup || open < 0;
        if (!plain && open + 1 < text.GetLength() && text[open + 1] == '\'') {
            // A quote that closes only after the bracket is no prefix of this group, so the name
            // is then treated as plain text. Without any closing quote the prefix stays empty.
            const int q = text.Find('\'', open + 2);
            if (q >= 0 && q < close)
                prefix = text.Mid(open + 2, q - open - 2);
            else if (q > close)
                plain = true;
        }
        if (!plain)
            formatValue();
        if (plain) {
            // Works on the whole text, so one occurrence outside a group also settles those that
            // follow.
            text.Replace(name, value);
        } else if (formatted.IsEmpty()) {
            // An empty value takes the prefix with it, so no word is left without a number.
            text = text.Left(open) + text.Mid(close + 1);
        } else {
            text = text.Left(open) + prefix + formatted + text.Mid(close + 1);
        }
        at = text.Find(name);
    }
    return 1;
}

namespace {

// Step 4 of the writer: computed groups replaced, the others kept in place.
CString ReplaceComputedGroups(CString line, COstravelTemplateContext& ctx)
{
    CString kept;
    int guard = 0;
    for (;;) {
        const int open = line.Find('[');
        const int close = open >= 0 ? line.Find(']', open) : -1;
        if (open < 0)
            break;
        if (close < 0) {
            // A "[" without "]": its line up to the bracket is dropped.
            line = line.Mid(open + 1);
            continue;
        }
        CFormulaValue f;
        f.text = line.Mid(open, close - open + 1);
        // After a success the scan restarts at the beginning of the remaining line, so a result
        // that contains a group is evaluated too. Once the counter is used up, groups are only
        // moved to kept, which shortens the line and ends the loop.
        if (guard++ < 10000 && Ostravel_EvaluateGroup(f, *ctx.Dollars, *ctx.Vars, ctx.PlaneCode)) {
            line = line.Left(open) + f.text + line.Mid(close + 1);
            continue;
        }
        kept += line.Left(close + 1);
        line = line.Mid(close + 1);
    }
    return kept + line;
}

// The fixed names come first and mostly turn into variable groups. The spindle command follows,
// and the rounds after it also expand any names that the inserted command brings along.
void WriteLine(CString line, COstravelTemplateContext& ctx)
{
    COstravelVariables& v = *ctx.Vars;
    const COstravelDollars& d = *ctx.Dollars;
    line = ReplaceComputedGroups(line, ctx);
    auto sub = [&](const char* name, const char* value) { Ostravel_SubstituteName(line, name, value, d, v, ctx.PlaneCode); };
    sub("$feed", "[#var_f]");
    // The plane decides which two axes $xycur stands for; with another code this step leaves the
    // name alone.
    switch (ctx.PlaneCode) {
    case 0: case 1: sub("$xycur", "[#var_x][#var_y]"); break;
    case 2: case 3: sub("$xycur", "[#var_y][#var_z]"); break;
    case 4: case 5: sub("$xycur", "[#var_x][#var_z]"); break;
    default: break;
    }
    sub("$xcur", "[#var_x]");
    sub("$ycur", "[#var_y]");
    sub("$zcur", "[#var_z]");
    sub("$ccur", "[#var_c]");
    if (line.Find("$start_spindle") >= 0) {
        int direction = 0;
        double speed = 0;
        Pp.Get_Next_Spindle(&direction, &speed);
        const CToolChangePage& t = ctx.Config->m_ToolChange;
        const CMillTurnPage& mt = ctx.Config->m_MillTurn;
        const bool lathe = ctx.Machine && ctx.Machine->Machine_Type == 2 && ctx.OpClass != 9 &&
                           !(ctx.OpClass == 3 && ctx.Tool && ctx.Tool->broche_fixe);
        const CString cw = lathe ? mt.SPINDLE_START_CW : t.start_cw;
        const CString ccw = lathe ? mt.SPINDLE_START_CCW : t.start_ccw;
        // Direction 1 takes the clockwise command and 2 the counterclockwise one; any other
        // direction removes the name. This is a plain replacement, without the group handling of
        // Ostravel_SubstituteName.
        line.Replace("$start_spindle", direction == 1 ? cw : direction == 2 ? ccw : CString());
    }
    // Numeric names, always written, then text names, until none is left.
    for (int rounds = 0; rounds < 100000; ++rounds) {
        bool found = false;
        // Without the table entry the numeric names are skipped and only text names are replaced.
        if (VARPP* r = v.h_redefinable) {
            for (int i = 0; i < PP_DOLLAR_NUMBERS && !found; ++i) {
                if (line.Find(COstravelDollars::NumberNames[i]) < 0)
                    continue;
                // One table entry serves all the numeric names, so its format is set before each
                // use. The empty word makes the block the bare number that takes the place of the
                // name.
                r->Word.Empty();
                r->Total_Digits = 4;
                r->Decimals = 3;
                r->Sign_Mode = '0';
                r->Lead_Zeros = 'N';
                r->Trail_Zeros = 'N';
                r->Decimal_Char = '.';
                r->Decim_Forced = 0;
                v.var_redefinable = d.Values[i];
                // The last value is made to differ from the new one, for 12 it becomes 13, because
                // the host leaves out a value that has not changed.
                Pp.Set_Old_Value("var_redefinable", d.Values[i] + 1);
                Pp.Format_Bloc("[var_redefinable]");
                const CString value = Pp.Bloc;
                Ostravel_SubstituteName(line, COstravelDollars::NumberNames[i], value, d, v, ctx.PlaneCode);
                found = true;
            }
        }
        // Each replacement starts a new round, so an inserted text may itself contain numeric
        // names. The limit on rounds stops a text that contains its own name.
        if (found)
            continue;
        for (int i = 0; i < PP_DOLLAR_TEXTS && !found; ++i)
            if (line.Find(COstravelDollars::TextNames[i]) >= 0) {
                Ostravel_SubstituteName(line, COstravelDollars::TextNames[i], d.Texts[i], d, v, ctx.PlaneCode);
                found = true;
            }
        if (!found)
            break;
    }
    // Line marks: only a marked line is numbered.
    Ostravel_WriteMarkedLine(line, const_cast<CPpConfigDlg&>(*ctx.Config), *ctx.Writer);
}

} // namespace

// Returns whether anything of the line is left to write. The caller keeps inChunk and chunk
// between calls, so a chunk can span several lines. For "<lua>a=1</lua>G0" the chunk becomes a
// line break and "a=1", and "G0" is left to write.
bool Ostravel_LuaLine(CString& line, bool& inChunk, CString& chunk, const std::function<void(const CString&)>& run)
{
    const int open = line.Find("<lua>");
    if (open >= 0) {
        inChunk = true;
        chunk.Empty();
        line = line.Left(open) + line.Mid(open + 5);
    }
    if (!inChunk)
        return true;
    const int close = line.Find("</lua>");
    if (close < 0) {
        chunk += "\r\n" + line;
        return false;
    }
    chunk += "\r\n" + line.Left(close);
    inChunk = false;
    // Without a runner the chunk is still taken out of the text, just not executed.
    if (run)
        run(chunk);
    line = line.Mid(close + 7);
    return !line.IsEmpty();
}

void Ostravel_WriteTemplate(const CString& text, COstravelTemplateContext& ctx)
{
    if (!ctx.Config || !ctx.Vars || !ctx.Dollars || !ctx.Writer)
        return;
    CString all = text;
    // Doubled brackets become control characters before any group is looked for, so the searches
    // for "[" and "]" pass over them.
    all.Replace("[[", "\x1d");
    all.Replace("]]", "\x1e");
    const std::string s(all.GetString(), static_cast<size_t>(all.GetLength()));
    bool inChunk = false;
    CString chunk;
    size_t start = 0;
    // The last piece sets start two past the end, which stops the loop. A text ending in a line
    // break gives one more, empty piece, and empty pieces are skipped, also within a chunk.
    while (start <= s.size()) {
        size_t end = s.find("\r\n", start);
        if (end == std::string::npos)
            end = s.size();
        CString line = s.substr(start, end - start).c_str();
        start = end + 2;
        if (line.IsEmpty())
            continue;
        if (Ostravel_LuaLine(line, inChunk, chunk, ctx.RunChunk))
            WriteLine(line, ctx);
    }
}

namespace {

// A lathe's X as the turning settings write it.
double LatheX(double x, const COstravelTemplateContext& ctx)
{
    if (!ctx.Machine || ctx.Machine->Machine_Type != 2)
        return x;
    const CTurningCyclesPage& t = ctx.Config->m_TurningCycles;
    // Doubling comes before the change of sign, and each has its own setting: with both active, 25
    // becomes -50.
    if (t.Xvalues_type_radius == 0)
        x *= 2;
    if (t.TourelleInverseX == 1)
        x = -x;
    return x;
}

CString FormatAlone(const char* block)
{
    // The result is returned as a copy, since the next formatting replaces Pp.Bloc.
    Pp.Format_Bloc(block);
    return Pp.Bloc;
}

} // namespace

void Ostravel_ExpandText(CString& text, COstravelTemplateContext& ctx)
{
    if (text.IsEmpty() || !ctx.Config || !ctx.Vars || !ctx.Dollars)
        return;
    COstravelVariables& v = *ctx.Vars;
    COstravelDollars& d = *ctx.Dollars;
    const CPpConfigDlg& config = *ctx.Config;
    text.Replace("[[", "\x1d");
    text.Replace("]]", "\x1e");
    // Computed groups in place; the scan goes on after each group.
    for (int from = 0, guard = 0; guard < 100000; ++guard) {
        const int open = text.Find('[', from);
        const int close = open >= 0 ? text.Find(']', open) : -1;
        // An opening bracket without a closing one ends the scan and stays in the text, unlike in
        // WriteLine, where the part up to it is dropped.
        if (open < 0 || close < 0)
            break;
        CFormulaValue f;
        f.text = text.Mid(open, close - open + 1);
        if (Ostravel_EvaluateGroup(f, d, v, ctx.PlaneCode)) {
            text = text.Left(open) + f.text + text.Mid(close + 1);
            from = open + f.text.GetLength();
        } else {
            from = close + 1;
        }
    }
    auto sub = [&](const char* name, const CString& value) { Ostravel_SubstituteName(text, name, value, d, v, ctx.PlaneCode); };
    // Takes its text by value, so the paths kept in the output stay as they are.
    auto fileName = [&](CString t) {
        Ostravel_FileNameForm(t, config.m_Misc);
        return t;
    };
    if (ctx.Output) {
        sub("$mivo_filename", fileName(ctx.Output->DocumentPath));
        sub("$full_filename", fileName(ctx.Output->NcPath));
        sub("$filename", fileName(ctx.Output->NcName));
    }
    sub("$partno", v.var_partno);
    if (ctx.Tool) {
        CString n;
        n.Format("%d", ctx.Tool->pocket_number);
        sub("$tool_num", n);
    }
    sub("$tool_rad_corr_num", "[#rad_corr_num]");
    CString diam;
    // Written with three decimals, 12.5 as "12.500". The number comes from the dollar values and
    // not from ctx.Tool, which is why the tool list below sets both.
    diam.Format("%4.3f", d.Value("$tool_diam"));
    sub("$tool_diam", diam);
    sub("$xcur", "[#var_x]");
    sub("$ycur", "[#var_y]");
    sub("$zcur", "[#var_z]");
    if (ctx.Machine && (text.Find("$xtchge") >= 0 || text.Find("$ytchge") >= 0 || text.Find("$ztchge") >= 0)) {
        v.var_xn = LatheX(ctx.Machine->Tool_Change_X, ctx);
        v.var_yn = ctx.Machine->Tool_Change_Y;
        v.var_zn = ctx.Machine->Tool_Change_Z;
        // Formatted at once, because the block for $xncur below reuses var_xn, var_yn and var_zn.
        // There the groups stay in the text, so those variables must keep their values until it is
        // formatted.
        sub("$xtchge", FormatAlone("[#var_xn]"));
        sub("$ytchge", FormatAlone("[#var_yn]"));
        sub("$ztchge", FormatAlone("[#var_zn]"));
    }
    if (text.Find("$xncur") >= 0 || text.Find("$yncur") >= 0 || text.Find("$zncur") >= 0) {
        v.var_xn = LatheX(ctx.RefPoint[0], ctx);
        v.var_yn = ctx.RefPoint[1];
        v.var_zn = ctx.RefPoint[2];
        sub("$xncur", "[#var_xn]");
        sub("$yncur", "[#var_yn]");
        sub("$zncur", "[#var_zn]");
    }
    sub("$comments", "[var_pprint]");
    // A single pass in list order. The feed, spindle and tool list names are handled afterwards,
    // so they may also come from one of these texts.
    for (int i = 0; i < PP_DOLLAR_TEXTS; ++i)
        sub(COstravelDollars::TextNames[i], d.Texts[i]);
    if (text.Find("$feed") >= 0) {
        double feed = 0;
        Pp.Get_Next_Feed(&feed);
        v.var_f = feed;
        sub("$feed", FormatAlone("[#var_f]"));
    }
    if (text.Find("$spindle") >= 0) {
        int direction = 0;
        double speed = 0;
        Pp.Get_Next_Spindle(&direction, &speed);
        Pp.Spindle_Dir = static_cast<char>(direction);
        Pp.Spindle_Speed = speed;
        // The variable receives the amount alone, -1200 as 1200, while Pp.Spindle_Speed keeps the
        // sign.
        v.var_s = speed < 0 ? -speed : speed;
        CString spindle;
        if (VARPP* s = v.h_s) {
            // Formatting records S as written. The last value and text are put back, so that a
            // later S word with the same speed is not suppressed because of this expansion.
            const double lastValue = s->Last_Value;
            const CString lastText = s->Last_Text;
            s->Word = config.m_WordFormats.Word[CWordFormatsPage::IndexOf('S')];
            spindle = FormatAlone("[#var_s]");
            s->Last_Value = lastValue;
            s->Last_Text = lastText;
        }
        sub("$spindle", spindle);
    }
    if (text.Find("$tool_list") >= 0) {
        CString list;
        {  // the tool names come back after the list
            const COstravelToolNamesKept kept(d);
            PP_Mivo_TOOL_INFOS keptTool{};
            if (ctx.Tool)
                keptTool = *ctx.Tool;
            PP_Mivo_TOOL_INFOS tool{};
            PP_Mivo_TOOL_INFOS* current = ctx.Tool;
            // The nested call reads the pocket number through ctx.Tool, so it points to the local
            // record during the list. It has to be reset before the block ends, when that record
            // ceases to exist.
            ctx.Tool = &tool;
            // Numbers are asked for from 0 until the host reports no tool; the order number starts
            // at 1.
            for (int i = 0; i < 100000 && Pp.Get_Tool_By_Tool_Number(i, &tool) == 0; ++i) {
                d.Texts[2] = tool.description;
                d.Value("$tool_rad_corr_num") = tool.cor_rad_nb;
                d.Value("$tool_num") = tool.pocket_number;
                d.Value("$tool_order_num") = i + 1;
                d.Value("$tool_corr_length") = tool.cor_len_nb;
                d.Value("$tool_diam") = tool.diameter;
                d.Value("$tool_length") = tool.len;
                // A copy, since the expansion works in place and the configured format is needed
                // again for the next tool.
                CString line = config.m_Sequence.ToolListFormat;
                Ostravel_ExpandText(line, ctx);
                if (!list.IsEmpty())
                    list += "\r\n";
                list += line;
            }
            ctx.Tool = current;
            if (current)
                *current = keptTool;
        }
        // Comes last, so the finished lines, already expanded one by one, do not pass through the
        // other replacements again.
        sub("$tool_list", list);
    }
}
