// Tools and technology records: tool change with its Lua scripts, feed, spindle, coolant,
// compensation, functions, stops, comments, pauses and rotary tables.
#include "PpsRecords.h"
#include "TaumbrelRun.h"

#include "base/msgbox.h"
#include "geometry/Vector.h"

#include "TaumbrelConfig.h"

#include "PpsLua.h"

#include <cmath>

// ---------------------------------------------------------------- Lua

// The scripts of the tool-change texts on the post-processors' shared binding: Mivo_write to
// the configured-block writer (numbers with "%f"), the tool order counter, this library's
// spindle writer.
void Taumbrel_LuaOpen()
{
    // The callbacks capture nothing and call Taumbrel_Run() when a script uses them, so they also
    // work on a run state made again after this call. Write drops the result of
    // Write_Config_Blocs: a script is not told of a failed block, and Taumbrel_Pp_Tool_Change
    // looks at Failed before it takes its next line.
    CPpsLuaHost host;
    host.Write = [](const CString& text) { Write_Config_Blocs(text); };
    host.ToolOrder = []() { return Taumbrel_Run().ToolOrder; };
    host.SpindleOn = []() { Taumbrel_Pp_Set_Spindle(); };
    host.NumbersWithDecimals = true;
    Pps_LuaOpen(std::move(host));
}

void Taumbrel_LuaClose() { Pps_LuaClose(); }

void Taumbrel_LuaRun(const CString& chunk) { Pps_LuaRun(chunk); }

// ---------------------------------------------------------------- tools

BYTE Taumbrel_Pp_Begin_Tool()
{
    // Keeps the operation's tool record in the run. Taumbrel_Pp_Tool_Change does not rely on it
    // and fetches a record of its own.
    PP_RUN_STATE& r = Taumbrel_Run();
    Pp.Get_Tool(Pp.Shape_Num, &r.Tool);
    return 1;
}

BYTE Taumbrel_Pp_Tool_Change()
{
    // Works in a fixed order: the data of this tool and the next, then the feed, then the
    // configured lines and scripts, and last the old values that decide what the following blocks
    // write again.
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    PP_Mivo_TOOL_INFOS tool{};
    Pp.Get_Tool(Pp.Shape_Num, &tool);
    // Must be set before the call of Taumbrel_Pp_Set_Feed below, which reads it to tell a feed per
    // revolution from a feed per minute.
    r.FeedUnits = tool.feed_units;
    // The next tool: the first later operation with another tool.
    CString nextNum;
    CString nextComment;
    double nextValue = 0;
    unsigned int index = 0;
    // Tools are compared by pocket number, and the loop ends where the host has no further
    // operation. With pockets 3, 3, 7 and the current operation first, the second is passed over
    // and 7 is taken. After the last tool nextNum stays empty.
    for (int j = Pp.Shape_Num + 1; Pp.Get_Tool_Number(j, &index) == 0; ++j) {
        PP_Mivo_TOOL_INFOS t{};
        if (Pp.Get_Tool(j, &t) == 0 && t.pocket_number != tool.pocket_number) {
            nextNum.Format("%d", t.pocket_number);
            nextValue = t.pocket_number;
            nextComment = t.description;
            break;
        }
    }
    // After the last tool the next one can be that of operation 0, provided both its tool number
    // and its pocket differ from the current ones. Otherwise "$next_tool_num" is replaced by an
    // empty text, while the template value is 0.
    if (nextNum.IsEmpty() && c.reloadFirstTool &&
        Pp.Get_Tool_Number(0, &index) == 0 && static_cast<int>(index) != Pp.Tool_Num) {
        PP_Mivo_TOOL_INFOS t{};
        if (Pp.Get_Tool(0, &t) == 0 && t.pocket_number != tool.pocket_number) {
            nextNum.Format("%d", t.pocket_number);
            nextValue = t.pocket_number;
            nextComment = t.description;
        }
    }
    CString toolNum;
    toolNum.Format("%d", tool.pocket_number);
    // Counted before the lines are written, so "$tool_order_num", the template value and a script
    // asking for the order all get the number of this change.
    ++r.ToolOrder;
    CString order;
    order.Format("%d", r.ToolOrder);
    // A tool without a description is named by its type and diameter. The number is padded to
    // eight characters: a diameter of 10 gives "D  10.000".
    if (tool.description.IsEmpty())
        v.var_pprint.Format("%s D%8.3f", tool.string_type.GetString(), tool.diameter);
    else
        v.var_pprint = tool.description;
    v.var_pprint = Upper_Comment(v.var_pprint);
    r.Template[TV_TOOL_RAD_CORR_NUM] = tool.cor_rad_nb;
    r.Template[TV_TOOL_NUM] = tool.pocket_number;
    r.Template[TV_TOOL_ORDER_NUM] = r.ToolOrder;
    r.Template[TV_NEXT_TOOL_NUM] = nextValue;
    r.Template[TV_TOOL_LENGTH_CORR_NUM] = tool.cor_len_nb;
    r.Template[TV_TOOL_RAD] = tool.diameter / 2;
    r.Template[TV_TOOL_DIAM] = tool.diameter;
    r.Template[TV_TOOL_LENGTH] = tool.len;
    r.TemplateText[TT_NEXT_TOOL_COMMENTS] = nextComment;
    // Taumbrel_Pp_Set_Feed takes its input from Pp.Feed and Pp.Spindle_Speed, so both are filled
    // with the coming values first. The direction is fetched too but not handed on: Pp.Spindle_Dir
    // stays as it was.
    Pp.Get_Next_Feed(&Pp.Feed);
    int dir = 0;
    double speed = 0;
    Pp.Get_Next_Spindle(&dir, &speed);
    Pp.Spindle_Speed = speed;
    Taumbrel_Pp_Set_Feed();
    if (r.Failed)
        return 0;
    // "$spindle_speed" prints this cell, which starts with the speed of the tool record. A script
    // that calls the spindle writer can replace it by Pp.Spindle_Speed for the lines after it.
    v.var_s = tool.spindle_speed;
    // The tool-change point of the machine.
    const double change[3] = {r.Machine.Tool_Change_X, r.Machine.Tool_Change_Y, r.Machine.Tool_Change_Z};
    // Gathers over all ordinary lines which axes the configured text sent to the change point; the
    // others are treated differently at the end.
    bool axisNamed[3] = {false, false, false};
    // The width of 4 is a minimum and three decimals already exceed it: 5 gives "5.000" and 12.5
    // gives "12.500".
    auto printed = [](double value) {
        CString t;
        t.Format("%4.3f", value);
        return t;
    };
    // Writes one configured line outside a script. The line is passed by value because the names
    // are replaced in place. Coordinates and speed become variable groups for the block engine to
    // format, whereas radius, diameter and length go in as finished text.
    auto ordinary = [&](CString line) {
        Replace_Var(line, "$tool_order_num", order);
        Replace_Var(line, "$spindle_speed", "[#var_s]");
        Replace_Var(line, "$tool_num", toolNum);
        Replace_Var(line, "$xcur", "[#var_x]");
        Replace_Var(line, "$ycur", "[#var_y]");
        Replace_Var(line, "$zcur", "[#var_z]");
        v.var_xn = change[0];
        v.var_yn = change[1];
        v.var_zn = change[2];
        const char* names[3] = {"$xncur", "$yncur", "$zncur"};
        const char* groups[3] = {"[#var_xn]", "[#var_yn]", "[#var_zn]"};
        bool named[3];
        for (int k = 0; k < 3; ++k) {
            named[k] = Replace_Var(line, names[k], groups[k]);
            axisNamed[k] = axisNamed[k] || named[k];
        }
        Replace_Var(line, "$next_tool_num", nextNum);
        Replace_Var(line, "$comments", "[var_pprint]");
        Replace_Var(line, "$tool_rad", printed(tool.diameter / 2));
        Replace_Var(line, "$tool_diam", printed(tool.diameter));
        Replace_Var(line, "$tool_len", printed(tool.len));
        if (!Write_Config_Blocs(line))
            return false;
        // The position moves to the change point after the line is written, since "$xcur" in the
        // same line must still print the position before the change. The host's old value follows,
        // so the next move is compared with the point the machine really stands at.
        const char* vars[3] = {"var_x", "var_y", "var_z"};
        double* cells[3] = {&v.var_x, &v.var_y, &v.var_z};
        for (int k = 0; k < 3; ++k)
            if (named[k]) {
                *cells[k] = change[k];
                Pp.Set_Old_Value(vars[k], change[k]);
            }
        return true;
    };
    bool inScript = false;
    CString script;
    // A script may begin and end inside one line or run over several. inScript and script carry
    // the unfinished part from one line to the next.
    for (const CString& line : Taumbrel_Lines(c.toolChangeBlocks)) {
        if (r.Failed)
            return 0;
        if (!inScript) {
            const int tag = line.Find("<lua>");
            if (tag < 0) {
                if (!ordinary(line))
                    return 0;
                continue;
            }
            inScript = true;
            // "<lua>" is five characters long. Text in front of the tag is kept and becomes the
            // beginning of the script.
            script = line.Left(tag) + line.Mid(tag + 5);
        } else {
            // The line break taken out by Taumbrel_Lines is put back, so that a Lua comment begun
            // with "--" ends with its own line.
            script += "\r\n" + line;
        }
        // Searched on the opening line too. "<lua>a()</lua>T" leaves "a()</lua>T", the end tag is
        // found at 3, "a()" is run, and "T" from position 9 is written as an ordinary line.
        const int close = script.Find("</lua>");
        if (close < 0)
            continue;
        const CString after = script.Mid(close + 6);
        Taumbrel_LuaRun(script.Left(close));
        inScript = false;
        script = CString();
        if (!after.IsEmpty() && !ordinary(after))
            return 0;
    }
    // A script without its end tag runs to the end of the configured text.
    if (inScript)
        Taumbrel_LuaRun(script);
    // An axis that no ordinary line named gets an old value far from usual coordinates, so the
    // next move differs from it and writes the axis even if it has not moved. Y keeps its old
    // value on machine type 2.
    const char* vars[3] = {"var_x", "var_y", "var_z"};
    for (int k = 0; k < 3; ++k) {
        if (axisNamed[k] || (k == 1 && r.Machine.Machine_Type == 2))
            continue;
        Pp.Set_Old_Value(vars[k], 999999);
    }
    // 0 is neither 3 nor 4, the values Taumbrel_Pp_Set_Spindle compares with, so the spindle start
    // is written again after the change even in the same direction.
    Pp.Set_Old_Value("var_broche", 0);
    r.AfterToolChange = true;
    // An empty old text equals no printed feed word, so the next feed is written even when its
    // value is the one before the change.
    if (c.forceFeedOutput) {
        v.var_f = -999999999999.0;
        Pp.Set_Old_Value_Str("var_f", "");
    }
    return Taumbrel_Result();
}

// ---------------------------------------------------------------- feed and spindle

BYTE Taumbrel_Pp_Set_Feed()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    const double feed = Pp.Feed;
    const double speed = Pp.Spindle_Speed;
    // A feed per revolution without a spindle speed has no feed per minute.
    if (r.FeedUnits && feed != 0 && speed == 0) {
        // The operation is fetched just for its text, which tells the user where the speed is
        // missing.
        PP_Mivo_SHAPE_INFOS shape{};
        Pp.Get_Shape(Pp.Shape_Num, &shape);
        Taumbrel_Fail(CString("Avance par tour sans vitesse de broche: ") + shape.Text);
        return 0;
    }
    // A feed its word would round to 0 is one unit of the word: 0 writes the rapid word.
    v.var_f = Pps_NonZeroFeed(feed, Pp.Get_Var_Top_Address("var_f"));
    // Both units are kept for the configured texts. A feed of 0.2 per revolution at speed 1000
    // gives 200 per minute; a feed of 200 per minute at 1000 gives 0.2 per revolution. Speed 0
    // gives 0 instead of a division by zero.
    r.Template[TV_FEED_VAL_MMPMN] = r.FeedUnits ? feed * speed : feed;
    r.Template[TV_FEED_VAL_TRPMN] = r.FeedUnits == 1 ? feed : (speed != 0 ? feed / speed : 0);
    // Emptying the old text makes the feed word appear again. This happens on each change between
    // zero and non-zero feed. A zero feed after a zero feed leaves it alone with modality on, so
    // the word is not repeated, and empties it with modality off.
    if (feed != 0) {
        if (r.FeedIsZero)
            Pp.Set_Old_Value_Str("var_f", "");
        r.FeedIsZero = false;
    } else {
        if (!r.FeedIsZero || !r.Config->modality)
            Pp.Set_Old_Value_Str("var_f", "");
        r.FeedIsZero = true;
    }
    return 1;
}

BYTE Taumbrel_Pp_Set_Spindle()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelConfig& c = *r.Config;
    CTaumbrelVars& v = r.V;
    unsigned int next = 0;
    // A stop is dropped when the next operation has the same tool: the spindle keeps turning
    // between them and no cell is changed. After the last operation the host finds no next tool
    // and the stop is written.
    if (Pp.Spindle_Dir == 0 && Pp.Get_Tool_Number(Pp.Shape_Num + 1, &next) == 0 &&
        static_cast<int>(next) == Pp.Tool_Num)
        return 1;
    v.var_s = Pp.Spindle_Speed;
    r.Template[TV_SPINDLE] = Pp.Spindle_Speed;
    if (Pp.Spindle_Dir == 1 || Pp.Spindle_Dir == 2) {
        // Directions 1 and 2 become 3 and 4, and a stop becomes 5, as in the usual M3, M4 and M5.
        v.var_broche = Pp.Spindle_Dir == 1 ? 3 : 4;
        // The start is written when the direction differs from the last one. A new speed in the
        // same direction fills var_s but gives no block here.
        if (r.VarBroche && r.VarBroche->Last_Value != v.var_broche) {
            CString tmpl;
            // "%s [var_broche]": the host already puts a blank separator before the group.
            const bool blankSeparator = CPp::Word_Spacing_On && CPp::Word_Separator[0] == ' ';
            tmpl.Format(blankSeparator ? "%s[var_broche]" : "%s [var_broche]", c.startBroche.GetString());
            if (!Taumbrel_Block(tmpl))
                return 0;
        }
    } else if (Pp.Spindle_Dir == 0) {
        v.var_broche = 5;
        CString stop = c.stopBroche;
        stop.Trim();
        if (!stop.IsEmpty() && !Taumbrel_Block(stop))
            return 0;
        // Set even when the configured stop text is empty and nothing was written, so that the
        // next start counts as a change.
        Pp.Set_Old_Value("var_broche", 5);
    }
    return Taumbrel_Result();
}

// ---------------------------------------------------------------- coolant

bool Write_Switch_Blocs(int mask, bool on)
{
    PP_RUN_STATE& r = Taumbrel_Run();
    const CTaumbrelConfig& c = *r.Config;
    // A coolant stop with no coolant on writes nothing; CoolantOn is set at the end of this
    // function for that test.
    if (!r.CoolantOn && !on)
        return true;
    std::vector<CString> lines;
    // Bit t of the mask stands for coolant type t: mask 5 collects the lines of types 0 and 2.
    for (int t = 0; t < TAUMBREL_COOLANTS; ++t) {
        if (!(mask & (1 << t)))
            continue;
        for (const CString& l : Taumbrel_Lines(on ? c.coolantStart[t] : c.coolantStop[t]))
            if (!l.IsEmpty())
                lines.push_back(l);
    }
    // A line held in another collected line goes (of two equal lines one stays).
    std::vector<CString> kept;
    // For "M8", "M8", "M7 M8" the last line alone stays, as it holds the other two. For "M8", "M8"
    // the first stays, because an equal line gives way just to an earlier one.
    for (size_t i = 0; i < lines.size(); ++i) {
        bool inOther = false;
        for (size_t j = 0; j < lines.size() && !inOther; ++j) {
            if (i == j || lines[j].Find(lines[i]) < 0)
                continue;
            inOther = lines[j] != lines[i] || j < i;
        }
        if (!inOther)
            kept.push_back(lines[i]);
    }
    bool ok = true;
    // With output mode 0 the lines become one text, in which a '#' survives as the first character
    // and nowhere else: "#M8" and "#M7" give "#M8M7". Other modes write the lines one by one and
    // stop at the first that fails.
    if (c.coolantOutput == 0 && !kept.empty()) {
        CString joined;
        for (const CString& l : kept)
            joined += l;
        CString text = joined.Left(1);
        CString rest = joined.Mid(1);
        rest.Remove('#');
        ok = Write_Config_Blocs(text + rest);
    } else {
        for (const CString& l : kept)
            ok = ok && Write_Config_Blocs(l);
    }
    r.CoolantOn = on;
    return ok;
}

BYTE Taumbrel_Pp_Set_Coolant()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    const int mask = static_cast<int>(e.Tech.Value);
    bool ok;
    // The mask is remembered because the record that switches off carries 0 and cannot say which
    // stop texts are due.
    if (mask != 0) {
        r.CoolantMask = mask;
        ok = Write_Switch_Blocs(mask, true);
    } else {
        // The stop texts of the types that were on.
        ok = Write_Switch_Blocs(r.CoolantMask, false);
    }
    return ok ? Taumbrel_Result() : 0;
}

// ---------------------------------------------------------------- other records

BYTE Taumbrel_Pp_Set_Cutcom()
{
    // Writes no block: the text waits in var_corr_rad for a later one. A side other than 0, 1 or 2
    // leaves the previous text in place.
    CTaumbrelVars& v = Taumbrel_Run().V;
    if (Pp.Cutcom_Side == 0)
        v.var_corr_rad = "L";
    else if (Pp.Cutcom_Side == 1)
        v.var_corr_rad = "R";
    else if (Pp.Cutcom_Side == 2)
        v.var_corr_rad = "0";
    return 1;
}

BYTE Taumbrel_Pp_Func()
{
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 1;
    // The text of the record may hold several lines. Each is formatted as a template of its own,
    // and the first that fails ends the work.
    for (const CString& line : Taumbrel_Lines(CString(e.Tech.Text)))
        if (!Taumbrel_Block(line))
            return 0;
    return Taumbrel_Result();
}

BYTE Taumbrel_Pp_Stop()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    r.V.var_stop = e.Tech.Value;
    const bool ok = Taumbrel_Block("[var_stop]");
    // The old value is moved off the one just written, so a second stop with the same value is
    // written too.
    Pp.Set_Old_Value("var_stop", -1);
    return ok ? Taumbrel_Result() : 0;
}

BYTE Taumbrel_Pp_Comment()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 1;
    // var_pprint is shared with the tool change, whose tool text is overwritten here.
    r.V.var_pprint = Upper_Comment(CString(e.Tech.Text));
    return Taumbrel_Block("[#var_pprint]") ? Taumbrel_Result() : 0;
}

BYTE Taumbrel_Pp_Pause()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 1;
    // No block is written here; the value is stored for the configured texts that name the pause.
    r.Template[TV_PAUSE] = e.Tech.Value;
    return 1;
}

BYTE Taumbrel_Pp_Rot_Tables()
{
    PP_RUN_STATE& r = Taumbrel_Run();
    CTaumbrelVars& v = r.V;
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    // Elements other than this kind of technology record are accepted without output.
    if (e.Type != PP_ELEM_TECH || e.Tech.Kind != 26)
        return 1;
    // The table turns to the record's angles on the machine's rotary axes, at rapid.
    const CString words = Pps_RotaryTableWords(r.Machine, e, v.var_a, v.var_b, v.var_c);
    if (words.IsEmpty()) {
        Taumbrel_Fail(Pps_NoRotaryAxisMessage());
        return 0;
    }
    // A feed of 0 gives the rapid word. var_f is borrowed for this one block and gets Pp.Feed back
    // at the end.
    v.var_f = 0;
    if (!Taumbrel_Block("[#!var_goto]" + words + "[#var_f]"))
        return 0;
    // The next cutting block writes its feed again.
    Pp.Set_Old_Value("var_f", 0);
    // When the feed in force is itself zero, the rapid word just written still holds and need not
    // be repeated.
    if (!r.FeedIsZero)
        Pp.Set_Old_Value_Str("var_f", "");
    v.var_f = Pp.Feed;
    return Taumbrel_Result();
}

BYTE Taumbrel_Pp_Tech_Infos()
{
    // Gives no output; the result just tells whether the element could be read.
    PP_Mivo_ELEMENT_INFOS e{};
    if (Pp.Get_Elem(static_cast<unsigned int>(Pp.Elem_Num), &e) != 0)
        return 0;
    return 1;
}
