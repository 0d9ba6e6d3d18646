// The configuration record and its file.
#include "TaumbrelConfig.h"

#include "base/filesys.h"
#include "base/msgbox.h"

#include <sys/stat.h>

#include "DppFile.h"
#include "DppText.h"
#include "PpsOutput.h"

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

// Each literal is split after \xE7 because a hex escape takes in as many hex digits as follow:
// joined to "age", the "a" would become part of the escape. The order is the cycle index shared by
// the templates, the modes and the records of the file.
const char* const TaumbrelCycleNames[TAUMBREL_CYCLES] = {
    "Per\xE7" "age Simple",        "Per\xE7" "age Profond",       "Per\xE7" "age Brise Copeaux", "Lamage",
    "Alesage",                     "Alesage Barre",               "Taraudage droite flexible",   "Taraudage droite Rigide",
    "Taraudage gauche flexible",   "Taraudage gauche Rigide",
};
// The position of a name is the coolant's index in coolantStart and coolantStop, and the number
// written in its <Coolant_type line.
const char* const TaumbrelCoolantNames[TAUMBREL_COOLANTS] = {"Lateral", "Centre", "Air", "Aspiration"};

// These defaults matter after a load too: LoadFile overwrites only what it finds, so a short file
// leaves the remaining settings as they stand here. The texts absent from the list, such as partno
// and editor, get no default of their own.
CTaumbrelSettings::CTaumbrelSettings()
    : endProg("#L R F M02"),
      charWordSeparator(" "),
      numerotation(1),
      incNum(1),
      arcFormat(0),
      spManagementType(0),
      numSProg(1),
      arcZAllowed(1),
      toolPreSelect(0),
      outputM6(0),
      outputToolDef(0),
      rapidFeed("22222"),
      modality(1),
      commentFormat(1),
      rMaxRadius(9999.999),
      callSP("CALL LBL $num_sp REP"),
      toolChangeMoves(0),
      firstMoveType(0),
      spindleWhen(2),
      reloadFirstTool(0),
      forceFeedOutput(0),
      toolChangeBlocks("TOOL CALL $tool_num Z $spindle_speed\r\n['TOOL DEF '$next_tool_num]"),
      toolDefBlocks("['TOOL DEF '4$tool_num]['L'+4.3DN$tool_length] ['R'+4.3DN$tool_rad]"),
      outputWhen(1),
      coolantOutput(0),
      forced(0),
      startBroche("L R F"),
      stopBroche("L R F M5")
{
    // Plain and deep drilling share this text. The $ names are placeholders, kept as they are in
    // the record and in the file.
    const char* drill = "CYCL DEF 1.0 PERCAGE PROFOND\r\nCYCL DEF 1.1 DIST -$ph_clear_dist\r\n"
                        "CYCL DEF 1.2 PROF $depth\r\nCYCL DEF 1.3 PASSE -$depthinc\r\n"
                        "CYCL DEF 1.4 TEMP $pause\r\nCYCL DEF 1.5 F$feed";
    const char* templates[TAUMBREL_CYCLES] = {
        drill,
        drill,
        "",
        "",
        "CYCL DEF 73.0 ALESAGE A L ALESOIR\r\nCYCL DEF 73.1 Q1=$ph_clear_dist Q2=$depth Q3=$pause\r\n"
        "CYCL DEF 73.2 Q4=$feed",
        "CYCL DEF 69.0 ALESAGE FINITION\r\nCYCL DEF 69.1 Q1=$ph_clear_dist Q2=$depth Q3=$tool_ret_x\r\n"
        "CYCL DEF 69.2 Q4=$tool_ret_y Q5=$feed Q6=$pause",
        "CYCL DEF 2.0 TARAUDAGE\r\nCYCL DEF 2.1 DIST=-$ph_clear_dist\r\nCYCL DEF 2.2 PROF $depth\r\n"
        "CYCL DEF 2.3 TEMP $pause\r\nCYCL DEF 2.4 F$feed",
        "CYCL DEF 17.0 TARAUDAGE RIGIDE\r\nCYCL DEF 17.1 DIST=$ph_clear_dist\r\nCYCL DEF 17.2 PROF $depth\r\n"
        "CYCL DEF 17.3 PAS $tool_thrds",
        "",
        "",
    };
    // Mode 1 goes with the cycles whose template above is empty (indexes 2, 3, 8 and 9), mode 0
    // with those that have a text. Changing one table calls for a look at the other.
    const int modes[TAUMBREL_CYCLES] = {0, 0, 1, 1, 0, 0, 0, 0, 1, 1};
    for (int i = 0; i < TAUMBREL_CYCLES; ++i) {
        cycles[i].tmpl = templates[i];
        cycles[i].mode = modes[i];
    }
    // The row order F, M, S, X, Y, Z must stay that of the letters string in
    // CNumberFormatsDialog::Read and Write, which turn a letter into a row and back by position.
    const char* w[TAUMBREL_WORDS] = {"F", "M", "S", "X", "Y", "Z"};
    const char* f[TAUMBREL_WORDS] = {"4", "02", "4.", "4.3", "4.3", "4.3"};
    const int d[TAUMBREL_WORDS] = {0, 0, 1, 1, 1, 1};
    for (int i = 0; i < TAUMBREL_WORDS; ++i) {
        words[i] = w[i];
        formats[i] = f[i];
        decimForced[i] = d[i];
    }
    coolantStart[0] = "M8";
    coolantStop[0] = "M9";
    coolantStart[1] = "M7";
    coolantStop[1] = "M9";
}

// Compares every setting that the file carries. A field added to the record has to be added here
// as well, or two records differing only in it would count as equal.
bool CTaumbrelSettings::operator==(const CTaumbrelSettings& o) const
{
    // The radius alone is compared with a tolerance, as it is stored with three decimals: 12.3456
    // is written as 12.346, and the difference of 0.0004 still counts as equal.
    bool same = partno == o.partno && startProg == o.startProg && endProg == o.endProg &&
                charEndBlock == o.charEndBlock && charWordSeparator == o.charWordSeparator &&
                numerotation == o.numerotation && incNum == o.incNum && arcFormat == o.arcFormat &&
                spManagementType == o.spManagementType && editor == o.editor && numSProg == o.numSProg &&
                endFile == o.endFile && arcZAllowed == o.arcZAllowed && toolPreSelect == o.toolPreSelect &&
                outputM6 == o.outputM6 && outputToolDef == o.outputToolDef && rapidFeed == o.rapidFeed &&
                modality == o.modality && commentFormat == o.commentFormat &&
                std::fabs(rMaxRadius - o.rMaxRadius) < 0.0005 && callSP == o.callSP &&
                toolChangeMoves == o.toolChangeMoves && firstMoveType == o.firstMoveType &&
                spindleWhen == o.spindleWhen && reloadFirstTool == o.reloadFirstTool &&
                forceFeedOutput == o.forceFeedOutput && toolChangeBlocks == o.toolChangeBlocks &&
                toolDefBlocks == o.toolDefBlocks && outputWhen == o.outputWhen && coolantOutput == o.coolantOutput &&
                forced == o.forced && startBroche == o.startBroche && stopBroche == o.stopBroche;
    // The test of same in the loop condition skips the remaining comparisons once a difference is
    // found.
    for (int i = 0; same && i < TAUMBREL_CYCLES; ++i)
        same = cycles[i].tmpl == o.cycles[i].tmpl && cycles[i].mode == o.cycles[i].mode;
    for (int i = 0; same && i < TAUMBREL_WORDS; ++i)
        same = words[i] == o.words[i] && formats[i] == o.formats[i] && decimForced[i] == o.decimForced[i];
    for (int i = 0; same && i < TAUMBREL_COOLANTS; ++i)
        same = coolantStart[i] == o.coolantStart[i] && coolantStop[i] == o.coolantStop[i];
    return same;
}

// The four sub-dialogs are tied to this object and keep no settings of their own: their Read and
// Write work on its fields through m_pConfig.
CTaumbrelConfig::CTaumbrelConfig()
    : CDialog(IDD), m_Cycles(this), m_Formats(this), m_Subprogram(this), m_ToolChange(this)
{
}

namespace {

// A block text as stored: escapes undone, trailing blanks and line breaks removed.
CString BlockText(const CString& line)
{
    // Trimming comes after decoding, so that line breaks which were stored as escapes are at the
    // end to be removed.
    return Dpp_TrimEnd(Dpp_DecodeText(Dpp_FirstValue(line)));
}

// Nothing is trimmed here, because blanks can be the value itself: the default word separator is a
// single space and would be lost.
CString Text(const CString& line)
{
    return Dpp_DecodeText(Dpp_FirstValue(line));
}

int Number(const CString& line)
{
    return Dpp_Int(Dpp_FirstValue(line));
}

} // namespace

// Reads the head of the file by position: the key names are not checked, so the order of the reads
// must be that of Write. Reaching the end of the file early is no error. The fields not yet
// reached keep their values and the result is TRUE; only a file that can't be opened gives FALSE.
BOOL CTaumbrelConfig::LoadFile(const CString& path)
{
    CDppFile file;
    if (!file.OpenRead(path)) {
        AfxMessageBox(CString("Impossible d'ouvrir: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString line;
    // Each call replaces the shared line, which the statement after it then parses.
    auto next = [&]() { return file.ReadLine(line) != FALSE; };
    if (!next()) return TRUE;
    partno = Text(line);
    if (!next()) return TRUE;
    startProg = BlockText(line);
    if (!next()) return TRUE;
    endProg = BlockText(line);
    if (!next()) return TRUE;
    charEndBlock = Text(line);
    if (!next()) return TRUE;
    charWordSeparator = Text(line);
    if (!next()) return TRUE;
    numerotation = Number(line);
    if (!next()) return TRUE;
    incNum = static_cast<unsigned int>(Number(line));
    if (!next()) return TRUE;
    arcFormat = Number(line);
    if (!next()) return TRUE;
    spManagementType = Number(line);
    if (!next()) return TRUE;
    editor = Text(line);
    if (!next()) return TRUE;
    numSProg = Number(line);
    if (!next()) return TRUE;
    endFile = BlockText(line);
    // FALSE here means that the file ended inside the cycles. What was read before that is kept,
    // and the load still succeeds.
    if (!m_Cycles.Read(file))
        return TRUE;
    // This read stops at the first line that is not a number format and hands it back, so the next
    // line read below is the one for arcZAllowed.
    if (!m_Formats.Read(file))
        return TRUE;
    if (!next()) return TRUE;
    arcZAllowed = Number(line);
    // Tool PreSelect and Output M6 on tool change are always 0.
    if (!next() || !next() || !next()) return TRUE;
    // Three lines were read just above and only the last is still in line; the two before it were
    // passed over, leaving toolPreSelect and outputM6 untouched.
    outputToolDef = Number(line);
    // From here on the sections are recognised by their tag, so they may come in any order or be
    // absent, and unknown lines are skipped. Each section's Read starts after its opening tag and
    // consumes its closing one. A <RapidFeed line outside <MainConfig sets the feed only, without
    // modality or comment format.
    while (next()) {
        if (Dpp_StartsWith(line, "<ConfigSP"))
            m_Subprogram.Read(file);
        else if (Dpp_StartsWith(line, "<RapidFeed"))
            rapidFeed = Text(line);
        else if (Dpp_StartsWith(line, "<ToolChange"))
            m_ToolChange.Read(file);
        else if (Dpp_StartsWith(line, "<MainConfig"))
            ReadMainConfig(file);
    }
    return TRUE;
}

// Reads up to the closing tag or the end of the file. Without a <Revision line the section is
// taken as revision 3.
BOOL CTaumbrelConfig::ReadMainConfig(CDppFile& file)
{
    CString line;
    double revision = 3.0;
    while (file.ReadLine(line) && !Dpp_StartsWith(line, "</MainConfig")) {
        const std::vector<CString> v = Dpp_QuotedValues(line, 5);
        if (Dpp_StartsWith(line, "<Revision")) {
            // The revision must come before the <RapidFeed line, whose third value is interpreted
            // by it.
            revision = Dpp_Real(Dpp_Value(v, 0));
        } else if (Dpp_StartsWith(line, "<RapidFeed")) {
            rapidFeed = Dpp_DecodeText(Dpp_Value(v, 0));
            modality = Dpp_Int(Dpp_Value(v, 1));
            // Brings older numbering to the present one, which is one higher. Below revision 2 the
            // value is not read and the result is 0 + 1 = 1; in revision 2 a stored 1 becomes 2;
            // from revision 3 on the value is taken as it is.
            commentFormat = revision < 2 ? 0 : Dpp_Int(Dpp_Value(v, 2));
            if (revision < 3)
                commentFormat += 1;
        } else if (Dpp_StartsWith(line, "<RMaxRadius")) {
            rMaxRadius = Dpp_Real(Dpp_Value(v, 0));
        }
    }
    return TRUE;
}

// The opening tag has already been consumed by LoadFile. Lines other than <Call_SP, the revision
// included, are passed over.
BOOL CSubprogramCallDialog::Read(CDppFile& file)
{
    CString line;
    while (file.ReadLine(line) && !Dpp_StartsWith(line, "</ConfigSP")) {
        if (Dpp_StartsWith(line, "<Call_SP"))
            m_pConfig->callSP = Text(line);
    }
    return TRUE;
}

BOOL CTool_Change::Read(CDppFile& file)
{
    CTaumbrelSettings& c = *m_pConfig;
    CString line;
    double revision = 1.1;
    // Either tag ends the section, as does the end of the file. The lines between are matched by
    // their start, so their order does not matter for the plain settings and a missing one leaves
    // its setting unchanged.
    while (file.ReadLine(line) && !Dpp_StartsWith(line, "</ToolChange") && !Dpp_StartsWith(line, "<ToolEnd/")) {
        const std::vector<CString> v = Dpp_QuotedValues(line, 15);
        auto num = [&](size_t i) { return Dpp_Int(Dpp_Value(v, i)); };
        if (Dpp_StartsWith(line, "<Revision")) {
            revision = Dpp_Real(Dpp_Value(v, 0));
        } else if (Dpp_StartsWith(line, "<ToolChangeMoves")) {
            c.toolChangeMoves = num(0);
            c.firstMoveType = num(1);
        } else if (Dpp_StartsWith(line, "<Reload_first_tool")) {
            c.reloadFirstTool = num(0);
        } else if (Dpp_StartsWith(line, "<ForceFeedOutput")) {
            c.forceFeedOutput = num(0);
        } else if (Dpp_StartsWith(line, "<Spindle_when")) {
            c.spindleWhen = num(0);
        } else if (Dpp_StartsWith(line, "<Output_When")) {
            c.outputWhen = num(0);
        } else if (Dpp_StartsWith(line, "<ToolChangeBlocks")) {
            // Decoded first and trimmed afterwards, as in BlockText. The coolant and spindle texts
            // below are decoded only, so their trailing blanks stay.
            c.toolChangeBlocks = Dpp_TrimEnd(Dpp_DecodeText(Dpp_Value(v, 0)));
        } else if (Dpp_StartsWith(line, "<ToolDefBlocks")) {
            c.toolDefBlocks = Dpp_TrimEnd(Dpp_DecodeText(Dpp_Value(v, 0)));
        } else if (Dpp_StartsWith(line, "<Coolant_type")) {
            const int t = num(0);
            // The number from the file becomes an array index, hence the range test. A line with
            // an empty number is ignored too, so that it can't be taken for a coolant.
            if (t >= 0 && t < TAUMBREL_COOLANTS && !Dpp_Value(v, 0).IsEmpty()) {
                c.coolantStart[t] = Dpp_DecodeText(Dpp_Value(v, 1));
                c.coolantStop[t] = Dpp_DecodeText(Dpp_Value(v, 2));
            }
        } else if (Dpp_StartsWith(line, "<Coolant_output")) {
            c.coolantOutput = num(0);
            c.forced = 0;
            if (revision > 1.7)
                c.forced = num(1);
        } else if (Dpp_StartsWith(line, "<start_blocks_control_broche")) {
            c.startBroche = Dpp_DecodeText(Dpp_Value(v, 0));
        } else if (Dpp_StartsWith(line, "<stop_blocks_control_broche")) {
            c.stopBroche = Dpp_DecodeText(Dpp_Value(v, 0));
        }
    }
    // The settings can be read with no window on screen. When there is one, the texts of the
    // coolant being shown are renewed first, then UpdateData(FALSE) carries them from the members
    // to the controls.
    if (m_hWnd) {
        m_strStart = c.coolantStart[m_nShown];
        m_strStop = c.coolantStop[m_nShown];
        UpdateData(FALSE);
    }
    return TRUE;
}

// The first line decides between two layouts: with a <version tag, three lines per cycle; without
// one, modes only. FALSE means the file ended too soon, and the cycles read up to then stay
// changed.
BOOL CCycleTemplatesDialog::Read(CDppFile& file)
{
    CTaumbrelSettings& c = *m_pConfig;
    CString line;
    if (!file.ReadLine(line))
        return FALSE;
    int version = 0;
    if (line.Find("<version") >= 0)
        version = Dpp_Int(Dpp_FirstValue(line));
    if (version != 0) {
        // Files before version 3 hold nine cycles, without a separate entry at index 4.
        const int count = version >= 3 ? 10 : 9;
        for (int i = 0; i < count; ++i) {
            if (!file.ReadLine(line))
                return FALSE;
            c.cycles[i].mode = Number(line);
            if (!file.ReadLine(line))
                return FALSE;
            // The whole line is the template, not a quoted value, so a template of several blocks
            // has to be stored on one line.
            c.cycles[i].tmpl = Dpp_DecodeText(line);
            // Steps over the closing tag without checking it; the three-line rhythm alone keeps
            // the reader in place.
            if (!file.ReadLine(line))
                return FALSE;
        }
        // Moves old entries 3 to 8 up to 4 to 9. It runs downwards so that each entry is copied
        // before it is overwritten; upwards, entry 3 would fill all the rest. Entry 3 itself is
        // not cleared, so 3 and 4 end up alike.
        if (count == 9)
            for (int i = 8; i >= 3; --i)
                c.cycles[i + 1] = c.cycles[i];
        return TRUE;
    }
    // The oldest form: six modes stored the other way round.
    for (int i = 0; i < 6; ++i) {
        // The first mode is in the line already read while looking for the version tag, so only
        // the later ones need a new read.
        if (i > 0 && !file.ReadLine(line))
            return FALSE;
        // A stored 1 gives |1 - 1| = 0 and a stored 0 gives |0 - 1| = 1. The templates and the
        // cycles from index 6 on keep their values.
        c.cycles[i].mode = std::abs(Number(line) - 1);
    }
    return TRUE;
}

// Takes lines for as long as their second character is one of the letters, as in <X. The number
// and order of the lines are free, and for a repeated letter the values of the later line win.
// FALSE means the end of the file was met before any other line.
BOOL CNumberFormatsDialog::Read(CDppFile& file)
{
    static const char letters[] = "FMSXYZ";
    CString line;
    for (;;) {
        if (!file.ReadLine(line))
            return FALSE;
        // The test for a zero character is needed because strchr also finds the terminating zero
        // of letters, which would give row 6, past the last word.
        const char* at = line.GetLength() > 1 && line[1] ? strchr(letters, line[1]) : nullptr;
        if (!at) {
            // The line belongs to the caller: without putting it back, LoadFile would lose the
            // arcZAllowed line and read every later setting one line off.
            file.UnreadLine();
            return TRUE;
        }
        // The distance from the start of letters is the row: S gives 2, X gives 3.
        ParseFormatLine(static_cast<int>(at - letters), line);
    }
}

// Takes the quoted values in the order word, format, forced decimal. Values missing at the end of
// the line leave the row's present ones.
void CNumberFormatsDialog::ParseFormatLine(int row, const CString& line)
{
    CTaumbrelSettings& c = *m_pConfig;
    const std::vector<CString> v = Dpp_QuotedValues(line, 3);
    if (v.size() >= 1)
        c.words[row] = Dpp_DecodeText(v[0]);
    if (v.size() >= 2)
        c.formats[row] = Dpp_DecodeText(v[1]);
    // The flag is the last character turned into its digit, "1" giving 1. The test for an empty
    // text keeps the index from becoming -1.
    if (v.size() >= 3 && !v[2].IsEmpty())
        c.decimForced[row] = v[2][v[2].GetLength() - 1] - '0';
}

// ---------------------------------------------------------------- writing

namespace {

// The name is there for people reading the file; LoadFile goes by the position of the line.
// Encoding lets a text with line breaks fit the one line it is allowed.
void Key(CDppFile& file, const char* name, const CString& value)
{
    file.Printf("%s = \"%s\"\n", name, Dpp_EncodeText(value).GetString());
}

// long long holds both the int settings and the unsigned incNum without changing their value.
void Num(CDppFile& file, const char* name, long long value)
{
    file.Printf("%s = \"%lld\"\n", name, value);
}

} // namespace

// Must produce what Read expects for version 3: the version line, then for each cycle an opening
// line with the mode, one template line and a closing line.
BOOL CCycleTemplatesDialog::Write(CDppFile& file) const
{
    file.Write("<version=\"3.0\"/>\n");
    for (const CTaumbrelCycle& cycle : m_pConfig->cycles) {
        file.Printf("<cycle enable=\"%d\">\n", cycle.mode);
        file.Write(Dpp_EncodeLines(cycle.tmpl).GetString());
        // The leading line break ends the template line, so an empty template still takes up its
        // line and the count of three holds.
        file.Write("\n</cycle>\n");
    }
    return TRUE;
}

// With the defaults, row 3 gives <X word="X", format="4.3", decim_forced="1"></X>. ParseFormatLine
// picks the values by position, so their order in the line is fixed.
BOOL CNumberFormatsDialog::Write(CDppFile& file) const
{
    static const char letters[] = "FMSXYZ";
    const CTaumbrelSettings& c = *m_pConfig;
    for (int i = 0; i < TAUMBREL_WORDS; ++i)
        file.Printf("<%c word=\"%s\", format=\"%s\", decim_forced=\"%d\"></%c>\n", letters[i],
                    Dpp_EncodeText(c.words[i]).GetString(), Dpp_EncodeText(c.formats[i]).GetString(), c.decimForced[i],
                    letters[i]);
    return TRUE;
}

BOOL CTaumbrelConfig::WriteMainConfig(CDppFile& file) const
{
    // The revision goes first and has to match the numbering of commentFormat: with a number below
    // 3, ReadMainConfig would add 1 to it at each load.
    file.Write("<MainConfig>\n<Revision=\"3.0\"/>\n");
    file.Printf("<RapidFeed=\"%s\" modality=\"%d\" comment_format=\"%d\"/>\n", Dpp_EncodeText(rapidFeed).GetString(),
                modality, commentFormat);
    // Three decimals at a width of at least 7: 12.5 is written as " 12.500", with a blank inside
    // the quotes, and the default 9999.999 takes 8 characters.
    file.Printf("<RMaxRadius=\"%7.3f\"/>\n", rMaxRadius);
    file.Write("</MainConfig>\n");
    return TRUE;
}

BOOL CSubprogramCallDialog::Write(CDppFile& file) const
{
    file.Write("<ConfigSP>\n<Revision=\"1.0\"/>\n");
    file.Printf("<Call_SP=\"%s\"/>\n", Dpp_EncodeText(m_pConfig->callSP).GetString());
    file.Write("</ConfigSP>\n");
    return TRUE;
}

BOOL CTool_Change::Write(CDppFile& file) const
{
    const CTaumbrelSettings& c = *m_pConfig;
    file.Write("<ToolChange>\n<Revision=\"1.1\"/>\n");
    file.Printf("<ToolChangeMoves=\"%d\" first_move_type=\"%d\"/>\n", c.toolChangeMoves, c.firstMoveType);
    file.Printf("<Spindle_when=\"%d\"/>\n", c.spindleWhen);
    file.Printf("<Reload_first_tool=\"%d\"/>\n", c.reloadFirstTool);
    file.Printf("<ForceFeedOutput=\"%d\"/>\n", c.forceFeedOutput);
    file.Printf("<ToolChangeBlocks=\"%s\"/>\n", Dpp_EncodeText(c.toolChangeBlocks).GetString());
    file.Printf("<ToolDefBlocks=\"%s\"/>\n", Dpp_EncodeText(c.toolDefBlocks).GetString());
    file.Printf("<Output_When=\"%d\" />\n", c.outputWhen);
    // Every coolant gets a line, even with empty texts, so that reading the file also clears
    // commands that were set before. The index in the line tells Read where the pair belongs.
    for (int t = 0; t < TAUMBREL_COOLANTS; ++t)
        file.Printf("<Coolant_type=\"%d\" Start=\"%s\" Stop=\"%s\"/>\n", t, Dpp_EncodeText(c.coolantStart[t]).GetString(),
                    Dpp_EncodeText(c.coolantStop[t]).GetString());
    file.Printf("<Coolant_output=\"%d\" forced=\"%d\"/>\n", c.coolantOutput, c.forced);
    file.Printf("<start_blocks_control_broche=\"%s\" />\n", Dpp_EncodeText(c.startBroche).GetString());
    file.Printf("<stop_blocks_control_broche=\"%s\" />\n", Dpp_EncodeText(c.stopBroche).GetString());
    file.Write("</ToolChange>\n");
    return TRUE;
}

// Fixes the order that LoadFile relies on. Down to "Output tool_def", a line added, dropped or
// moved here needs the same change there; the three sections after it are found by their tags.
void CTaumbrelConfig::Write(CDppFile& file) const
{
    Key(file, "Partno", partno);
    Key(file, "Start_Prog", startProg);
    Key(file, "End_Prog", endProg);
    Key(file, "Char_End_Block", charEndBlock);
    Key(file, "Char_Word_Separator", charWordSeparator);
    Num(file, "Numerotation", numerotation);
    Num(file, "Inc_Num", incNum);
    Num(file, "Arc_Format", arcFormat);
    Num(file, "Sp_Management_Type", spManagementType);
    Key(file, "Editor", editor);
    Num(file, "Num SProg", numSProg);
    Key(file, "End_File", endFile);
    m_Cycles.Write(file);
    m_Formats.Write(file);
    Num(file, "Arc_Z_Allowed", arcZAllowed);
    // LoadFile passes over this line and the next by count, so both must be written although their
    // values are not taken back.
    Num(file, "Tool PreSelect", toolPreSelect);
    Num(file, "Output M6 on tool change", outputM6);
    Num(file, "Output tool_def", outputToolDef);
    WriteMainConfig(file);
    m_Subprogram.Write(file);
    m_ToolChange.Write(file);
}

// Returns the bytes that SaveFile would store, collected in memory without opening a file on disk.
std::string CTaumbrelConfig::SaveText() const
{
    CDppFile file;
    Write(file);
    return file.GetWritten();
}

BOOL CTaumbrelConfig::SaveFile(const CString& path) const
{
    CDppFile file;
    // The whole text is built before the target is touched.
    Write(file);
    // A target that is no regular file (a device) is written in place: a temporary file renamed
    // over it would replace the device.
    struct stat st {};
    const std::string target = ToPosixPath(path);
    bool ok;
    // A path that does not exist fails the stat and takes the other branch, like a regular file.
    if (stat(target.c_str(), &st) == 0 && !S_ISREG(st.st_mode)) {
        FILE* f = fopen(target.c_str(), "wb");
        const std::string& bytes = file.GetWritten();
        // A failed open leaves ok false and skips the fwrite, which must not get a null stream.
        ok = f && fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
        // The close stands before ok so that it also takes place after a short write. Its result
        // counts because buffered bytes may reach the target only then, and an error shows up only
        // there.
        ok = Pps_CloseChecked(f) && ok;
    } else {
        ok = file.WriteFile(path) == CDppFile::writeDone;
    }
    // A failed open, a short write and a failed close all end in the same message and FALSE.
    if (!ok) {
        AfxMessageBox(CString("Impossible d'ouvrir: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}
