// Reading and writing the machine database file (.mch).
//
// The file is read line by line; each line is recognised by how it begins and
// its values are the texts between successive pairs of double quotes. Numbers
// are read and written without regard to the process's numeric locale, which
// is never changed here.
#include <cerrno>
#include <charconv>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CFile.h"
#include "base/msgbox.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/MachineDatabaseText.h"
#include "fleetbank/OneMachine.h"

namespace {

using fleetbank_text::Q;

// Matches case-sensitively and from the very first character, so an indented tag is not
// recognised. A line shorter than the prefix does not match, because strncmp stops at the line's
// terminating zero.
bool StartsWith(const CString& line, const char* prefix)
{
    return std::strncmp(line.GetString(), prefix, std::strlen(prefix)) == 0;
}

// Lines of the file with their numbers, read whole whatever their length.
class LineSource {
public:
    explicit LineSource(CStdioFile& file) : m_file(file) {}
    // Counts a line only once it has been delivered, so at end of file the number stays that of
    // the last line read. The main loop and the block readers share one LineSource, which keeps
    // the count right inside blocks too.
    bool Next(CString& line)
    {
        if (!m_file.ReadString(line))
            return false;
        ++m_number;
        return true;
    }
    int Number() const { return m_number; }

private:
    CStdioFile& m_file;
    int m_number = 0;
};

// The quoted values of one line, decoded; missing values read as empty.
class Values {
public:
    // Quoted texts are taken by position, not by attribute name. The order in which WriteMachine
    // puts values on a line is therefore the file format; renaming an attribute changes nothing
    // for this reader, while moving one does.
    explicit Values(const CString& line) : m_count(Read_Quoted_List(line, m_texts)) {}
    CString Text(int i) const
    {
        // Indices are 1-based, so value 1 is m_texts[0]. Decoding happens here, on access, and an
        // index past m_count gives an empty text; this is how a line with fewer values than
        // expected is still accepted.
        return i >= 1 && i <= m_count ? Record_DecodeText(m_texts[i - 1]) : CString();
    }
    int Int(int i) const { return CAtoi(Text(i)); }
    // A numeric setting: the text stored and evaluated, no error reported.
    void Formula(int i, CFormulaValue& f) const { f = Text(i).GetString(); }

private:
    // Must stay declared before m_count: members are initialised in declaration order, and the
    // initialiser of m_count fills this array. With the two swapped, the array would be filled
    // before its strings were constructed.
    CString m_texts[12];
    int m_count;
};

// The version of a header or block line: the first number after the first
// double quote or, failing that, after the first "="; 0 when there is none.
double LineVersion(const CString& line)
{
    double v = 0.0;
    Read_Double(line, v);
    return v;
}

// Accepts the plain heading and the tagged one that WriteMachineDatabase produces. The version in
// the heading is not examined; a block whose layout depends on a version takes it from its own
// opening line.
bool IsHeader(const CString& line)
{
    return StartsWith(line, "Machines Database Mivo") || StartsWith(line, "<Machines Database Mivo V=");
}

// Needed because a line with no known tag is otherwise tried as an oldest-layout machine, where an
// empty line would fail and stop the read. An empty string counts as blank.
bool IsBlank(const CString& line)
{
    for (char c : line.str())
        if (c != ' ' && c != '\t' && c != '\r')
            return false;
    return true;
}

// What a block body did: read to its end (or to the end of the file), or met
// a line that is none of its lines.
enum class Body { ok, badLine };

// Fills the machining settings from the lines that follow the opening tag, which the caller has
// already consumed. If the file ends early, the fields not yet reached keep the values they had.
Body ReadMecaBlock(LineSource& src, CMecaPage& meca, double version)
{
    CString line;
    // Six lines are five data lines plus the closing tag. The data lines may come in any order,
    // but the closing tag is merely accepted and does not end the loop, so adding or dropping a
    // line in the written block means changing this count as well.
    for (int i = 0; i < 6; ++i) {
        if (!src.Next(line))
            return Body::ok;
        const Values v(line);
        if (StartsWith(line, "<datas")) {
            meca.m_nType = v.Int(1);
            v.Formula(2, meca.m_MaxFeed);
            v.Formula(3, meca.m_MinFeed);
            meca.m_bOutputFirstMove = v.Int(4);
            v.Formula(5, meca.m_RapidFeed);
            v.Formula(6, meca.m_MaxSpindle);
            v.Formula(7, meca.m_MinSpindle);
            v.Formula(8, meca.m_ToolChangeTime);
            // The ninth value counts from block version 2.0 on. For an older block, say 1.0, the
            // field is set to "0" explicitly instead of being left as it was.
            if (version >= 2.0)
                v.Formula(9, meca.m_HMini);
            else
                meca.m_HMini = "0";
        } else if (StartsWith(line, "<start_pos")) {
            v.Formula(1, meca.m_StartX);
            v.Formula(2, meca.m_StartY);
            v.Formula(3, meca.m_StartZ);
        } else if (StartsWith(line, "<tl_chge_pos")) {
            v.Formula(1, meca.m_TlChgeX);
            v.Formula(2, meca.m_TlChgeY);
            v.Formula(3, meca.m_TlChgeZ);
        } else if (StartsWith(line, "<tool_file")) {
            meca.m_strToolFile = v.Text(1);
        } else if (StartsWith(line, "<postprocessor")) {
            meca.m_strPostProcessor = v.Text(1);
            meca.m_strPpOptions = v.Text(2);
        } else if (!StartsWith(line, "</MECA_CONFIGURATION")) {
            return Body::badLine;
        }
    }
    return Body::ok;
}

Body ReadPortBlock(LineSource& src, CPortPage& port, double version)
{
    CString line;
    // A block line without a number has version 0.0 and so takes this branch too. Two lines are
    // still consumed, the same count as for newer blocks, so the main loop resumes at the line
    // after the block.
    if (version < 2.0) {
        // The oldest port block: its lines are not read; the settings of the
        // older programs' single configuration apply.
        for (int i = 0; i < 2 && src.Next(line); ++i) {
        }
        port.m_nPort = 0;
        port.m_nBaudRate = 4;
        port.m_nParity = 0;
        port.m_nDataBits = 0;
        port.m_nStopBits = 0;
        port.m_nFlowControl = 5;
        // The stored text is a backslash and two digits, not the control character itself: decimal
        // 19 is XOFF and, on the next line, 17 is XON. The setting is kept in this escaped form.
        port.m_strXoff = "\\19";
        port.m_strXon = "\\17";
        port.m_bRts = 1;
        port.m_bDtr = 1;
        return Body::ok;
    }
    for (int i = 0; i < 2; ++i) {
        if (!src.Next(line))
            return Body::ok;
        if (StartsWith(line, "<port")) {
            const Values v(line);
            port.m_nPort = v.Int(1);
            port.m_nBaudRate = v.Int(2);
            port.m_nParity = v.Int(3);
            port.m_nDataBits = v.Int(4);
            port.m_nStopBits = v.Int(5);
            port.m_nFlowControl = v.Int(6);
            port.m_strXoff = v.Text(7);
            port.m_strXon = v.Text(8);
            // A port number outside 0 to 255 is replaced by 1, so "300" and "-2" both become 1
            // while "0" is kept.
            if (port.m_nPort < 0 || port.m_nPort > 255)
                port.m_nPort = 1;
            // Values 9 and 10 hold the two line states from version 3.0 on. A 2.x block gets both
            // switched on, as the oldest blocks do.
            if (version >= 3.0) {
                port.m_bRts = v.Int(9);
                port.m_bDtr = v.Int(10);
            } else {
                port.m_bRts = 1;
                port.m_bDtr = 1;
            }
        } else if (!StartsWith(line, "</RS232_CONFIGURATION")) {
            return Body::badLine;
        }
    }
    return Body::ok;
}

Body ReadReceiveBlock(LineSource& src, CReceivePage& r)
{
    CString line;
    // Two parameter lines and the closing tag. As in the machining block, the count ends the
    // block, not the tag.
    for (int i = 0; i < 3; ++i) {
        if (!src.Next(line))
            return Body::ok;
        const Values v(line);
        if (StartsWith(line, "<parameters1")) {
            r.m_strEndReception = v.Text(1);
            r.m_nIgnoredChar = v.Int(2);
            r.m_strEndOfLine = v.Text(3);
            r.m_strIgnoreLinesWith = v.Text(4);
            r.m_bRemoveEmptyLines = v.Int(5);
        } else if (StartsWith(line, "<parameters2")) {
            r.m_bRemoveSpaces = v.Int(1);
            r.m_strReplyToStart = v.Text(2);
            r.m_strSendToReceive = v.Text(3);
            r.m_strStartReceiveAfter = v.Text(4);
            // The time-out is kept as formula text rather than converted to a number, so an
            // expression typed by the user survives a read and a later write.
            v.Formula(5, r.m_TimeOut);
        } else if (!StartsWith(line, "</RECEIVE_CONFIGURATION")) {
            return Body::badLine;
        }
    }
    return Body::ok;
}

Body ReadSendBlock(LineSource& src, CSendPage& s)
{
    CString line;
    // The same three-line shape as the receive block, and the tag names parameters1 and
    // parameters2 are the same as well. Only the enclosing block tells which meaning the values
    // have, which is why each block has its own reader.
    for (int i = 0; i < 3; ++i) {
        if (!src.Next(line))
            return Body::ok;
        const Values v(line);
        if (StartsWith(line, "<parameters1")) {
            s.m_strEndOfLine = v.Text(1);
            s.m_strEndBy = v.Text(2);
            s.m_strIgnoreLinesWith = v.Text(3);
            s.m_strIgnoreThoseCar = v.Text(4);
            s.m_bRemoveSpaces = v.Int(5);
            s.m_bReplaceTab = v.Int(6);
        } else if (StartsWith(line, "<parameters2")) {
            s.m_strStartAfter = v.Text(1);
            v.Formula(2, s.m_Delay);
            s.m_bWaitForXon = v.Int(3);
            s.m_strCloseTransferBy = v.Text(4);
        } else if (!StartsWith(line, "</SEND_CONFIGURATION")) {
            return Body::badLine;
        }
    }
    return Body::ok;
}

Body ReadFilesBlock(LineSource& src, CFilesPage& f)
{
    CString line;
    // One data line and the closing tag.
    for (int i = 0; i < 2; ++i) {
        if (!src.Next(line))
            return Body::ok;
        if (StartsWith(line, "<parameters1")) {
            const Values v(line);
            f.m_strDefaultDir = v.Text(1);
            f.m_strExtension = v.Text(2);
        } else if (!StartsWith(line, "</FILES_CONFIGURATION")) {
            return Body::badLine;
        }
    }
    return Body::ok;
}

Body ReadFeedBlock(LineSource& src, CFeedPage& f)
{
    CString line;
    // One data line and the closing tag; its five values are all formulas.
    for (int i = 0; i < 2; ++i) {
        if (!src.Next(line))
            return Body::ok;
        if (StartsWith(line, "<parameters1")) {
            const Values v(line);
            v.Formula(1, f.m_FeedMin);
            v.Formula(2, f.m_FeedMax);
            v.Formula(3, f.m_RadiusMin);
            v.Formula(4, f.m_RadiusMax);
            v.Formula(5, f.m_Factor);
        } else if (!StartsWith(line, "</FEED_MODULATION")) {
            return Body::badLine;
        }
    }
    return Body::ok;
}

// An axis line for an axis other than the fourth or fifth, or an axis value
// line before any axis was named, has no place in the record: it stops the
// read like any other unknown line.
Body ReadAxisBlock(LineSource& src, CAxisPage& axes)
{
    CString line;
    // The axis named by the latest parameters1 line. It carries over from line to line, so the
    // detail lines that follow go to that axis until another parameters1 line selects the other
    // one.
    CExtraAxis* axis = nullptr;
    // Eleven is the longest block: two axes of five lines each, plus the closing tag. Here the
    // closing tag does end the loop, since WriteMachine leaves out inactive axes: one active axis
    // gives six lines and none gives just the tag.
    for (int i = 0; i < 11; ++i) {
        if (!src.Next(line))
            return Body::ok;
        if (StartsWith(line, "</AXIS_PROPERTIES"))
            return Body::ok;
        const Values v(line);
        if (StartsWith(line, "<parameters1")) {
            // The index is checked before it is used on the two-element array. The value is the
            // array position, so a file with only the second axis active has a single group, with
            // axe="1".
            const int index = v.Int(1);
            if (index != 0 && index != 1)
                return Body::badLine;
            axis = &axes.m_Axis[index];
            // The file has no value for this flag: the presence of a parameters1 line is what
            // marks the axis active, matching the writer, which skips inactive axes.
            axis->m_bActive = 1;
            axis->m_bSpindleAxis = v.Int(2);
            axis->m_nRotationSense = v.Int(3);
            axis->m_strName = v.Text(4);
            continue;
        }
        const bool known = StartsWith(line, "<parameters2") || StartsWith(line, "<parameters3") ||
                           StartsWith(line, "<parameters4") || StartsWith(line, "<parameters5");
        if (!known || !axis)
            return Body::badLine;
        if (StartsWith(line, "<parameters2")) {
            v.Formula(1, axis->m_OrgX);
            v.Formula(2, axis->m_OrgY);
            v.Formula(3, axis->m_OrgZ);
        } else if (StartsWith(line, "<parameters3")) {
            v.Formula(1, axis->m_DirX);
            v.Formula(2, axis->m_DirY);
            v.Formula(3, axis->m_DirZ);
        } else if (StartsWith(line, "<parameters4")) {
            v.Formula(1, axis->m_FreqMin);
            v.Formula(2, axis->m_FreqMax);
            v.Formula(3, axis->m_FreqRapid);
        } else {
            v.Formula(1, axis->m_LimitMinus);
            v.Formula(2, axis->m_LimitPlus);
        }
    }
    return Body::ok;
}

// "%d" with white space before it, as scanf reads it.
bool ScanInt(const char*& p, int& value)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    // Looks past an optional sign without moving p, so a lone "-" is refused. The conversion below
    // still starts at the sign, and p then moves just behind the last digit: for "-12" followed by
    // a tab, value is -12 and p points at the tab.
    const char* q = p;
    if (*q == '+' || *q == '-')
        ++q;
    if (*q < '0' || *q > '9')
        return false;
    value = CAtoi(p);
    p = q;
    while (*p >= '0' && *p <= '9')
        ++p;
    return true;
}

// "%f" with white space before it, always with a decimal point.
bool ScanFloat(const char*& p, float& value)
{
    while (*p == ' ' || *p == '\t' || *p == '\r' || *p == '\n' || *p == '\v' || *p == '\f')
        ++p;
    const char* end = p;
    const double v = CTextToDouble(p, &end);
    // An unmoved end pointer means that no number was found; a real 0 moves it, so the two cases
    // are told apart without looking at the value.
    if (end == p)
        return false;
    value = static_cast<float>(v);
    p = end;
    return true;
}

// "%f" without regard to the locale.
std::string FixedText(double v)
{
    // Large enough for any finite double: the longest has 309 digits before the point, and with a
    // sign, the point and six decimals that makes 317 characters.
    char buf[400];
    const auto r = std::to_chars(buf, buf + sizeof buf, v, std::chars_format::fixed, 6);
    return r.ec == std::errc() ? std::string(buf, r.ptr) : std::string("0.000000");
}

// A machine of the oldest layout, one line: eight integers and seven
// decimals separated by tabs (decimal commas allowed), then behind the 15th
// tab the post-processor (optionally " |" and its options), the tool file and
// the description. False when the fifteen numbers are not there.
bool ReadOldestLayout(const CString& line, COneMachine& m)
{
    CString numbers = line;
    numbers.Replace(',', '.');
    int ints[8];
    float decimals[7];
    const char* p = numbers.GetString();
    // The numbers must be taken in file order, because each scan leaves p where the next one
    // starts. Nothing in m is touched until all fifteen are there, so a refused line leaves the
    // machine unchanged.
    for (int& i : ints)
        if (!ScanInt(p, i))
            return false;
    for (float& f : decimals)
        if (!ScanFloat(p, f))
            return false;

    // The texts come from the line as written: the comma conversion is for
    // the numbers only.
    const std::string& s = line.str();
    size_t tab = std::string::npos;
    size_t from = 0;
    int tabs = 0;
    // Finds the 15th tab, the one that ends the last number. The scanners also accept other white
    // space between numbers, so a line can pass them with fewer than 15 tabs; it is then kept as a
    // machine whose texts are empty.
    while (tabs < 15) {
        tab = s.find('\t', from);
        if (tab == std::string::npos)
            break;
        ++tabs;
        from = tab + 1;
    }
    CMecaPage& meca = *m.m_pMeca;
    // The leading integer becomes the machine's name. Its number is set separately by the caller,
    // from its place in the list.
    m.m_strName = std::to_string(ints[0]);
    meca.m_strPostProcessor.Empty();
    meca.m_strPpOptions.Empty();
    meca.m_strToolFile.Empty();
    m.m_strDescription.Empty();
    if (tabs == 15) {
        const std::string rest = s.substr(tab + 1);
        const size_t t1 = rest.find('\t');
        std::string pp = rest.substr(0, t1);
        if (t1 != std::string::npos) {
            const std::string after = rest.substr(t1 + 1);
            const size_t t2 = after.find('\t');
            meca.m_strToolFile = after.substr(0, t2);
            // The description is everything behind the second tab, further tabs included. Each
            // missing tab leaves the texts after it empty.
            if (t2 != std::string::npos)
                m.m_strDescription = after.substr(t2 + 1);
        }
        const size_t bar = pp.find('|');
        if (bar != std::string::npos) {
            meca.m_strPpOptions = pp.substr(bar + 1);
            // Drops the bar and the one character before it, the blank in " |". For "abc |x" the
            // bar is at 4, so the options are "x" and the name is the first 3 characters, "abc".
            // With the bar in first place the name is empty.
            pp = bar >= 1 ? pp.substr(0, bar - 1) : std::string();
        }
        meca.m_strPostProcessor = pp;
    }
    // The integers are not in record order: the first-move flag is the fifth, between the minimum
    // feed and the rapid feed. The record keeps feeds, speeds and positions as formulas, so the
    // numbers are turned back into text.
    meca.m_nType = ints[1];
    meca.m_bOutputFirstMove = ints[4];
    meca.m_MaxFeed = std::to_string(ints[2]).c_str();
    meca.m_MinFeed = std::to_string(ints[3]).c_str();
    meca.m_RapidFeed = std::to_string(ints[5]).c_str();
    meca.m_MaxSpindle = std::to_string(ints[6]).c_str();
    meca.m_MinSpindle = std::to_string(ints[7]).c_str();
    meca.m_StartX = FixedText(decimals[0]).c_str();
    meca.m_StartY = FixedText(decimals[1]).c_str();
    meca.m_StartZ = FixedText(decimals[2]).c_str();
    meca.m_TlChgeX = FixedText(decimals[3]).c_str();
    meca.m_TlChgeY = FixedText(decimals[4]).c_str();
    meca.m_TlChgeZ = FixedText(decimals[5]).c_str();
    meca.m_ToolChangeTime = FixedText(decimals[6]).c_str();
    meca.m_HMini = "0";
    return true;
}

std::string Int(int v) { return std::to_string(v); }

// Appends one machine to out in the form the block readers expect. Each block must have exactly
// the lines its reader counts, and each line its values in the order the reader indexes them.
void WriteMachine(const COneMachine& m, std::string& out)
{
    out += "<MACHINE_DESCRIPTION name=\"" + Q(m.m_strName) + "\" description=\"" + Q(m.m_strDescription) + "\"/>\n";
    m.m_pMeca->WriteMachineDatabase(out);

    const CPortPage& p = *m.m_pPort;
    // The version decides how the block is read back: with 3.0 the reader takes the last two
    // values of the port line; a lower one would make it ignore them.
    out += "<RS232_CONFIGURATION v=\"3.0\">\n";
    out += "<port number=\"" + Int(p.m_nPort) + "\" baudrate=\"" + Int(p.m_nBaudRate) + "\" parity=\"" +
           Int(p.m_nParity) + "\" databits=\"" + Int(p.m_nDataBits) + "\" stopbits=\"" + Int(p.m_nStopBits) +
           "\" ctrlflux=\"" + Int(p.m_nFlowControl) + "\" xoff=\"" + Q(p.m_strXoff) + "\", xon=\"" + Q(p.m_strXon) +
           "\", Rts_on=\"" + Int(p.m_bRts) + "\", Dtr_on=\"" + Int(p.m_bDtr) + "\"/>\n";
    out += "</RS232_CONFIGURATION>\n";

    const CReceivePage& r = *m.m_pReceive;
    out += "<RECEIVE_CONFIGURATION v=\"1.0\">\n";
    out += "<parameters1 end_reception=\"" + Q(r.m_strEndReception) + "\" ignored_char=\"" + Int(r.m_nIgnoredChar) +
           "\" endoflines=\"" + Q(r.m_strEndOfLine) + "\" ignorelinewith=\"" + Q(r.m_strIgnoreLinesWith) +
           "\" remove_empty_line=\"" + Int(r.m_bRemoveEmptyLines) + "\"/>\n";
    out += "<parameters2 remove_spaces=\"" + Int(r.m_bRemoveSpaces) + "\" reply_to_start=\"" + Q(r.m_strReplyToStart) +
           "\" send_to_receive=\"" + Q(r.m_strSendToReceive) + "\" start_receive_after=\"" +
           Q(r.m_strStartReceiveAfter) + "\" timeout=\"" + Q(r.m_TimeOut) + "\"/>\n";
    out += "</RECEIVE_CONFIGURATION>\n";

    const CSendPage& s = *m.m_pSend;
    out += "<SEND_CONFIGURATION v=\"1.0\">\n";
    out += "<parameters1 endoflines=\"" + Q(s.m_strEndOfLine) + "\" end_by=\"" + Q(s.m_strEndBy) +
           "\" ignore_lines_with=\"" + Q(s.m_strIgnoreLinesWith) + "\" ignore_those_car=\"" +
           Q(s.m_strIgnoreThoseCar) + "\" remove_spaces=\"" + Int(s.m_bRemoveSpaces) + "\" replace_tab=\"" +
           Int(s.m_bReplaceTab) + "\"/>\n";
    // Unlike the other formulas written here, the delay goes out as an evaluated whole number. An
    // expression entered for it is thus replaced by its result once the file is saved and read
    // again.
    out += "<parameters2 start_after=\"" + Q(s.m_strStartAfter) + "\" delay_before_next_line=\"" +
           Int(Record_TruncToInt(s.m_Delay.GetValue())) + "\" wait_for_xon=\"" + Int(s.m_bWaitForXon) +
           "\" close_tranfert_by=\"" + Q(s.m_strCloseTransferBy) + "\"/>\n";
    out += "</SEND_CONFIGURATION>\n";

    const CFilesPage& f = *m.m_pFiles;
    out += "<FILES_CONFIGURATION v=\"1.0\">\n";
    out += "<parameters1 default_dir=\"" + Q(f.m_strDefaultDir) + "\" ext_file=\"" + Q(f.m_strExtension) + "\"/>\n";
    out += "</FILES_CONFIGURATION>\n";

    const CFeedPage& fm = *m.m_pFeed;
    out += "<FEED_MODULATION v=\"1.0\">\n";
    out += "<parameters1 f_mini=\"" + Q(fm.m_FeedMin) + "\" f_maxi=\"" + Q(fm.m_FeedMax) + "\" r_mini=\"" +
           Q(fm.m_RadiusMin) + "\" r_maxi=\"" + Q(fm.m_RadiusMax) + "\" factor=\"" + Q(fm.m_Factor) + "\"/>\n";
    out += "</FEED_MODULATION>\n";

    out += "<AXIS_PROPERTIES v=\"1.0\">\n";
    for (int i = 0; i < 2; ++i) {
        const CExtraAxis& a = m.m_pAxis->m_Axis[i];
        // An inactive axis is left out entirely, and its settings are not saved. The block's
        // opening and closing tags are written even when both axes are inactive.
        if (!a.m_bActive)
            continue;
        out += "<parameters1 axe=\"" + Int(i) + "\" axe_broche=\"" + Int(a.m_bSpindleAxis) + "\" sens_rotation=\"" +
               Int(a.m_nRotationSense) + "\" m_name=\"" + Q(a.m_strName) + "\"/>\n";
        out += "<parameters2 ox=\"" + Q(a.m_OrgX) + "\" oy=\"" + Q(a.m_OrgY) + "\" oz=\"" + Q(a.m_OrgZ) + "\"/>\n";
        out += "<parameters3 dx=\"" + Q(a.m_DirX) + "\" dy=\"" + Q(a.m_DirY) + "\" dz=\"" + Q(a.m_DirZ) + "\"/>\n";
        out += "<parameters4 f_mini=\"" + Q(a.m_FreqMin) + "\" fmaxi=\"" + Q(a.m_FreqMax) + "\" frapid=\"" +
               Q(a.m_FreqRapid) + "\"/>\n";
        out += "<parameters5 limit_moins=\"" + Q(a.m_LimitMinus) + "\" limit_plus=\"" + Q(a.m_LimitPlus) + "\"/>\n";
    }
    out += "</AXIS_PROPERTIES>\n";
    out += "</MACHINE_DESCRIPTION>\n";
}

} // namespace

int CFleetbank::ReadMachineDatabase()
{
    CStdioFile file;
    // Returns before anything is cleared, so the machines, m_bReadWhole and the stop line all
    // remain those of the previous read.
    if (!file.Open(m_strDataBaseName, CFile::modeRead | CFile::typeText))
        return 0;
    ClearMachines();
    m_bReadWhole = true;
    m_nReadStopLine = 0;

    LineSource src(file);
    CString line;
    // An empty file holds nothing that a save could lose.
    if (!src.Next(line))
        return 0;
    // An unknown first line marks the file as not read whole, which makes WriteMachineDatabase
    // refuse to replace a file that is not a machine database.
    if (!IsHeader(line)) {
        m_bReadWhole = false;
        m_nReadStopLine = 1;
        return 0;
    }

    // Points at the machine that receives the blocks. It stays valid as m_Machines grows, because
    // the vector moves the owning pointers and not the machines themselves.
    COneMachine* current = nullptr;
    // Records the line last delivered, which may lie inside a block. Machines read so far stay in
    // the list, including one whose block was cut short.
    auto stop = [&] {
        m_bReadWhole = false;
        m_nReadStopLine = src.Number();
    };
    while (src.Next(line)) {
        if (StartsWith(line, "<MACHINE_DESCRIPTION")) {
            auto m = std::make_unique<COneMachine>();
            const Values v(line);
            m->m_strName = v.Text(1);
            m->m_strDescription = v.Text(2);
            m_Machines.push_back(std::move(m));
            current = m_Machines.back().get();
            current->m_nNumber = static_cast<int>(m_Machines.size());
            continue;
        }
        // Does not reset current, so a block after the closing tag still goes to the machine
        // before it.
        if (StartsWith(line, "</MACHINE_DESCRIPTION"))
            continue;
        // This block is passed over: eight lines are consumed, fewer if the file ends, and none of
        // their values are kept.
        if (StartsWith(line, "<COMMUNICATION_CONFIGURATION v=")) {
            for (int i = 0; i < 8 && src.Next(line); ++i) {
            }
            continue;
        }
        const bool meca = StartsWith(line, "<MECA_CONFIGURATION");
        const bool port = StartsWith(line, "<RS232_CONFIGURATION");
        const bool receive = StartsWith(line, "<RECEIVE_CONFIGURATION");
        const bool send = StartsWith(line, "<SEND_CONFIGURATION");
        const bool files = StartsWith(line, "<FILES_CONFIGURATION");
        const bool feed = StartsWith(line, "<FEED_MODULATION");
        const bool axis = StartsWith(line, "<AXIS_PROPERTIES v=");
        if (meca || port || receive || send || files || feed || axis) {
            // A block outside any machine has nowhere to go.
            if (!current) {
                stop();
                break;
            }
            // Must be taken before a block reader runs, since line still holds the opening tag
            // here.
            const double version = LineVersion(line);
            Body body = Body::ok;
            if (meca)
                body = ReadMecaBlock(src, *current->m_pMeca, version);
            else if (port)
                body = ReadPortBlock(src, *current->m_pPort, version);
            else if (receive)
                body = ReadReceiveBlock(src, *current->m_pReceive);
            else if (send)
                body = ReadSendBlock(src, *current->m_pSend);
            else if (files)
                body = ReadFilesBlock(src, *current->m_pFiles);
            else if (feed)
                body = ReadFeedBlock(src, *current->m_pFeed);
            else
                body = ReadAxisBlock(src, *current->m_pAxis);
            if (body == Body::badLine) {
                stop();
                break;
            }
            continue;
        }
        if (IsBlank(line))
            continue;
        // Whatever is left can only be a machine of the oldest layout. Such a line fills the name,
        // the description and the machining page; the other pages keep what COneMachine starts
        // with.
        auto m = std::make_unique<COneMachine>();
        if (!ReadOldestLayout(line, *m)) {
            stop();
            break;
        }
        m_Machines.push_back(std::move(m));
        current = m_Machines.back().get();
        current->m_nNumber = static_cast<int>(m_Machines.size());
    }
    // Also reached after a stop, so 1 does not mean that the whole file was read; m_bReadWhole
    // tells that.
    return 1;
}

int CFleetbank::WriteMachineDatabase()
{
    if (!m_bReadWhole) {
        CString text;
        // The message text must take the file name as a string first and the line number as an
        // integer second.
        text.Format(Fleetbank_LoadString(IDS_FLEETBANK_NOT_READ_WHOLE).GetString(), m_strDataBaseName.GetString(),
                    m_nReadStopLine);
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return 0;
    }
    // The complete text is built in memory before the file is opened, because opening with
    // modeCreate empties the existing file.
    std::string out = "<Machines Database Mivo V=\"3.0\">\n";
    for (const auto& m : m_Machines)
        WriteMachine(*m, out);

    m_strWriteError.Empty();
    CStdioFile file;
    // Successful calls do not reset errno, so it is cleared to keep an older error from being
    // reported. EIO stands in when a failure sets no code.
    errno = 0;
    if (!file.Open(m_strDataBaseName, CFile::modeCreate | CFile::modeWrite | CFile::typeText)) {
        m_strWriteError = std::strerror(errno ? errno : EIO);
        return 0;
    }
    const BOOL written = file.Write(out.data(), static_cast<UINT>(out.size()));
    // Saved before Close, which may change errno.
    const int writeErrno = errno;
    // The file is closed whether or not the write succeeded, and the result counts: buffered data
    // may reach the disk only now, so a full disk can show up here first. The write's error takes
    // precedence over the one from closing.
    const BOOL closed = file.Close();
    if (!(written && closed)) {
        m_strWriteError = std::strerror(writeErrno ? writeErrno : (errno ? errno : EIO));
        return 0;
    }
    return 1;
}
