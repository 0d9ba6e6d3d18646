/*
 * Builds an HTML machining report from a template, shows it in an embedded browser and deletes it
 * when the dialog is closed with OK or Cancel. BuildPage copies the template line by line through
 * ProcessLine, which replaces the comment markers it finds. Column markers collect in m_Columns
 * until a list marker makes AddRows write one table row per operation or per tool, with Row and
 * CellText supplying the cells. The list then closes that set of columns, so in a template the
 * column markers must come before their list.
 */
#include "frame/Bom.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstring>
#include <cstdio>
#include <ctime>
#include <filesystem>
#include <system_error>

#include "base/filesys.h"
#include "base/msgbox.h"
#include "document/Astuces.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "expressions/FormulaValue.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "operations/OneUsinage.h"
#include "pp_host/PpInterface.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/Controls.h"

namespace {

// Source literals are UTF-8 while the interface texts and the page use code page 1252, so accented
// literals pass through here first.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Marker, default title (UTF-8) and whether the cell is a number.
struct BomMarker {
    const char* marker;
    const char* title;
    bool number;
};
// The row number is the marker's identity: the cases of CellText, its toolCell ranges and
// m_Formats all use it. Inserting or moving a row means renumbering them. Rows 26 to 35 map to
// feeds[0] to feeds[9], so "<!--ADD_SPEED_3" in row 29 reads feeds[3].
const BomMarker kMarkers[CBom::COLUMN_MARKERS] = {
    {"<!--ADD_TYPE", "Type d'outil", false},
    {"<!--ADD_POCKET_NUMBER", "Num Poche", true},
    {"<!--ADD_TOOL_DIAMETER", "Diamètre", true},
    {"<!--ADD_CUT_LENGTH", "Longueur de coupe", true},
    {"<!--ADD_LENGTH", "Longueur dépassante", true},
    {"<!--ADD_COR_RADIUS", "Num Corr", true},
    {"<!--ADD_COR_LENGTH", "Num Corr longueur", true},
    {"<!--ADD_DESCRIPTION", "Description", false},
    {"<!--ADD_MACHINING_TIME", "Temps d'usinage", false},
    {"<!--ADD_STATE", "Etat", false},
    {"<!--ADD_ORDER_NUM", "Num Ordre", true},
    {"<!--ADD_GROUP_NUM", "Num Groupe", true},
    {"<!--ADD_FORM", "Forme", false},
    {"<!--ADD_MACHINING_TYPE", "Type d'usinage", false},
    {"<!--ADD_TOOL_NUM", "Num outil", true},
    {"<!--ADD_2_COR_RADIUS", "Num Corr 2", true},
    {"<!--ADD_TOOL_FAMILY", "Famille d'outil", false},
    {"<!--ADD_ORIENTATION_TYPE", "Type d'orientation", false},
    {"<!--ADD_BROCHE_FIXE", "Broche fixe", false},
    {"<!--ADD_FEED_UNITS", "Feed units", false},
    {"<!--ADD_ORIENTATION_ANGLE", "Angle d'orientation", true},
    {"<!--ADD_RETRACT_VALUE", "Valeur de rétractation", true},
    {"<!--ADD_END_ANGLE", "Fin angle", true},
    {"<!--ADD_END_LENGTH", "Fin longueur", true},
    {"<!--ADD_TEETH_NB", "Teeth nb", true},
    {"<!--ADD_SUPPORT", "Support", true},
    {"<!--ADD_SPEED_0", "Vitesse1", true},
    {"<!--ADD_SPEED_1", "Vitesse2", true},
    {"<!--ADD_SPEED_2", "Vitesse3", true},
    {"<!--ADD_SPEED_3", "Vitesse4", true},
    {"<!--ADD_SPEED_4", "Vitesse5", true},
    {"<!--ADD_SPEED_5", "Vitesse6", true},
    {"<!--ADD_SPEED_6", "Vitesse7", true},
    {"<!--ADD_SPEED_7", "Vitesse8", true},
    {"<!--ADD_SPEED_8", "Vitesse9", true},
    {"<!--ADD_SPEED_9", "Vitesse10", true},
    {"<!--ADD_TOOL_VC", "VC outil", true},
    {"<!--ADD_TOOL_SPINDLE", "Tool spindle", true},
    {"<!--ADD_TOOL_FEED_BY_TOOTH", "Tool feed by tooth", true},
    {"<!--ADD_FEED_CALC", "Feed calc", true},
    {"<!--ADD_COOLANT_TYPE", "Coolant type", false},
    {"<!--ADD_CALCULATION_SPEED", "Vitesse de calcul", false},
    {"<!--ADD_SENS_HORAIRE", "Sens horaire", false},
    {"<!--ADD_SENS_USINAGE", "Sens", false},
    {"<!--ADD_CYCLE_COMMENT", "Commentaire", false},
    {"<!--ADD_DEPTH_OFFSET", "Sur-épaisseur Fond", true},
    {"<!--ADD_OVERLAP_VALUE", "Recouvrement", false},
    {"<!--ADD_PROFILE_OFFSET", "Sur-épaisseurs Côtés", true},
    {"<!--ADD_INC_PLUNGE", "Incrnts de plongées", true},
    {"<!--ADD_SLICE_DEPTH", "Nombre de passes", true},
    {"<!--ADD_Plunge_POS", "Plongée", false},
};

// Indexed by the cycle's own value. Milling uses the three texts, turning the first two; CellText
// checks the range before indexing.
const char* const kDirections[3] = {"Usinage en opposition", "Usinage en avalant", "Sens d'usinage indéfini"};
const char* const kPlungePositions[3] = {"Position Fixe", "Pos.Automatique", "Dist.perp.Trajet"};

// The parameter of the marker's comment (from the marker to the first "-->"), or the default
// when it is missing, has no quoted value or an empty one. A value stops at a comma.
std::string Param(const std::string& line, size_t marker, const char* name, const char* fallback)
{
    // Without a closing "-->" the rest of the line counts as the comment.
    const size_t end = line.find("-->", marker);
    const std::string comment = line.substr(marker, end == std::string::npos ? std::string::npos : end - marker);
    const std::string key = name;
    for (size_t at = comment.find(key); at != std::string::npos; at = comment.find(key, at + 1)) {
        // A whole name: not the tail of a longer one.
        if (at > 0 && (std::isalnum(static_cast<unsigned char>(comment[at - 1])) || comment[at - 1] == '_'))
            continue;
        // Blanks are allowed on both sides of the equals sign. A name with no equals sign after it
        // is passed over and the search goes on, but one followed by an unquoted value ends the
        // search with the default.
        size_t p = at + key.size();
        while (p < comment.size() && comment[p] == ' ')
            ++p;
        if (p >= comment.size() || comment[p] != '=')
            continue;
        ++p;
        while (p < comment.size() && comment[p] == ' ')
            ++p;
        if (p >= comment.size() || comment[p] != '"')
            return fallback;
        // With the closing quote missing, the value runs to the end of the comment. The comma cut
        // comes next, so width="60,5" gives 60.
        const size_t close = comment.find('"', p + 1);
        std::string value = comment.substr(p + 1, close == std::string::npos ? std::string::npos : close - p - 1);
        const size_t comma = value.find(',');
        if (comma != std::string::npos)
            value.erase(comma);
        return value.empty() ? std::string(fallback) : value;
    }
    return fallback;
}

// A text from a document or a tool file as HTML text: its markup is shown, never run.
std::string HtmlText(const std::string& text)
{
    // Works character by character into a new string, so the ampersand of an inserted entity is
    // not escaped again: a<b becomes a&lt;b.
    std::string out;
    for (const char c : text) {
        switch (c) {
        case '&': out += "&amp;"; break;
        case '<': out += "&lt;"; break;
        case '>': out += "&gt;"; break;
        case '"': out += "&quot;"; break;
        default: out += c;
        }
    }
    return out;
}

// The next whole line of the file, its end of line kept; false at the file's end.
bool ReadWholeLine(FILE* in, std::string& line)
{
    // fgets delivers at most 255 characters at a time, so pieces are joined until one ends in a
    // newline. A line of 600 characters takes three reads. A last line without a newline is still
    // returned, and the call after it gives false.
    line.clear();
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, in)) {
        line += buffer;
        if (!line.empty() && line.back() == '\n')
            return true;
    }
    return !line.empty();
}

// The search resumes behind the inserted text, so a replacement that contains `from` is not
// replaced again. `from` must not be empty, or the loop would match forever.
void ReplaceAll(std::string& s, const std::string& from, const std::string& to)
{
    for (size_t at = s.find(from); at != std::string::npos; at = s.find(from, at + to.size()))
        s.replace(at, from.size(), to);
}

// Gives null for a missing document or operation and for a negative tool index, which is how an
// operation without a tool shows up here.
CTool* ToolOf(CUsinagesDoc* doc, COneUsinage* op)
{
    const int index = op ? op->GetToolIndex() : -1;
    return doc && index >= 0 ? doc->GetToolTable().GetTool(index) : nullptr;
}

CString Decimal(int v)
{
    CString s;
    s.Format("%d", v);
    return s;
}

}  // namespace

const char* Bom_Marker(int index) { return index >= 0 && index < CBom::COLUMN_MARKERS ? kMarkers[index].marker : nullptr; }
// The title is returned in UTF-8, as the table holds it; ProcessLine converts it to code page 1252
// for the page.
const char* Bom_Title(int index) { return index >= 0 && index < CBom::COLUMN_MARKERS ? kMarkers[index].title : nullptr; }

CBom::CBom(CWnd* parent) : CDialog(IDD, parent) {}

void CBom::BuildTemplate(CDialogTemplate& t) { BuildReportDialogTemplate(t); }

// Splits decimal minutes into hours, minutes and seconds: 75.5 leaves 1 hour, 15 minutes and a
// rest of 0.5, giving 01:15'30. Seconds are truncated, not rounded.
CString CBom::FormatTime(double minutes)
{
    const int hours = static_cast<int>(minutes / 60.0);
    double rest = minutes - hours * 60.0;
    const int mins = static_cast<int>(rest);
    rest -= mins;
    // The small addition absorbs floating-point error: a product of 20.9999999999 would otherwise
    // be cut to 20 seconds instead of 21.
    const int secs = static_cast<int>(60.0 * rest + 1e-9);
    CString s;
    s.Format("%02d:%02d'%02d", hours, mins, secs);
    return s;
}

// Parses a numeric format into the arguments of CPp::Format_Reel. "N+04.03D" gives sign '+', lead
// 'Y', 4 integer digits, separator '.', trail 'Y', 3 decimals and forced 1. In "N0.3" the zero is
// not followed by a digit, so it is itself the integer count and lead stays 'N'.
CString CBom::FormatNumber(double value, const CString& format)
{
    const std::string f = format.GetString();
    // The first character is skipped, then a quoted text, so that its digits are not taken for
    // widths: "N'X1'4.3" gives 4 and 3. An unclosed quote uses up the whole format and leaves the
    // defaults.
    size_t i = 1;
    if (i < f.size() && f[i] == '\'') {
        const size_t close = f.find('\'', i + 1);
        i = close == std::string::npos ? f.size() : close + 1;
    }
    size_t digit = i;
    while (digit < f.size() && !std::isdigit(static_cast<unsigned char>(f[digit])))
        ++digit;
    // These defaults apply when the format has no digit, as with the plain "N" that ProcessLine
    // supplies: 4 integer digits, no decimals, no separator.
    char integers = 4, decimals = 0, lead = 'N', trail = 'N', sign = ' ', separator = ' ', forced = 0;
    if (digit < f.size()) {
        if (digit > 0 && (f[digit - 1] == '+' || f[digit - 1] == '-'))
            sign = f[digit - 1];
        size_t p = digit;
        if (f[p] == '0' && p + 1 < f.size() && std::isdigit(static_cast<unsigned char>(f[p + 1]))) {
            lead = 'Y';
            integers = static_cast<char>(f[p + 1] - '0');
            p += 2;
        } else {
            integers = static_cast<char>(f[p] - '0');
            ++p;
        }
        // A '$' ends the numeric part; another character in this place is taken as the decimal
        // separator.
        if (p < f.size() && f[p] != '$') {
            separator = f[p];
            ++p;
            if (p < f.size() && f[p] == '0') {
                trail = 'Y';
                ++p;
            }
            if (p < f.size() && f[p] != '$' && std::isdigit(static_cast<unsigned char>(f[p]))) {
                decimals = static_cast<char>(f[p] - '0');
                ++p;
            }
        }
        for (; p < f.size() && (f[p] == 'D' || f[p] == 'N'); ++p)
            if (f[p] == 'D')
                forced = 1;
    }
    CString out;
    // The first width is the total digit count, so 4 integer digits and 3 decimals are passed as 7
    // and 3.
    CPp::Format_Reel(value, &out, static_cast<char>(integers + decimals), decimals, "0", lead, trail, sign,
                     separator == ' ' ? 0 : separator, forced);
    return out;
}

// Supplies one cell either as a number through *number or as returned text, and *isNumber tells
// Row which to use. It starts from the table's flag, and a case clears it when the operation has
// no such value, so the empty text shows as a dash. `marker` must be a valid row of kMarkers, and
// `op` must not be null for the cells that describe the operation itself.
CString CBom::CellText(int marker, COneUsinage* op, double minutes, bool* isNumber, double* number)
{
    *isNumber = kMarkers[marker].number;
    *number = 0;
    CTool* tool = ToolOf(m_Doc, op);
    // Rows 0 to 7 and 14 to 42 read the tool. Leaving early when there is none is what lets their
    // cases use `tool` and `cc` without a test, so a new tool marker outside these ranges must be
    // added here.
    const bool toolCell = marker <= 7 || (marker >= 14 && marker <= 42);
    if (toolCell && !tool) {
        *isNumber = false;
        return CString();
    }
    const CCutConditions* cc = tool ? &tool->cut_conditions : nullptr;
    CCyclesUsi* cycle = op && op->GetDefUsi() ? op->GetDefUsi()->cycle : nullptr;
    // A missing cycle, or one of neither kind, leaves both pointers null, and the cells that
    // depend on them come out as a dash.
    auto* mill = dynamic_cast<CCycles_fraisage*>(cycle);
    auto* turn = dynamic_cast<CCycles_tournage*>(cycle);
    switch (marker) {
    case 0: {
        CString s;
        Tool_Type_Name(s, *tool);
        return s;
    }
    case 1: *number = tool->poc_num.GetValue(); break;
    case 2: *number = tool->diameter.GetValue(); break;
    case 3: *number = tool->cut_length.GetValue(); break;
    case 4: *number = tool->length.GetValue(); break;
    case 5: *number = tool->cor_radius.GetValue(); break;
    case 6: *number = std::floor(tool->cor_length.GetValue()); break;
    case 7: return tool->description;
    case 8: return FormatTime(minutes);
    case 9: return op->GetState() == 1 ? CString("Suppressed") : CString("Normal");
    case 10: *number = op->orderNumber; break;
    case 11: *number = op->group; break;
    case 12: return op->GetListText();
    case 13: return op->GetCycleText(0).Left(9);
    // Same source as case 1 but cut to a whole number: a pocket value of 12.5 stays 12.5 there and
    // gives 12 here.
    case 14: *number = std::floor(tool->poc_num.GetValue()); break;
    case 15: *number = std::floor(tool->cor_radius2.GetValue()); break;
    case 16: return Decimal(tool->Family);
    case 17: return Decimal(tool->orient_type);
    case 18: return tool->br_fixe ? CString("Oui") : CString("Non");
    case 19: return Decimal(cc->units);
    case 20: *number = tool->orient_angle.GetValue(); break;
    case 21: *number = tool->retract_value.GetValue(); break;
    case 22: *number = tool->end_angle.GetValue(); break;
    case 23: *number = tool->end_length.GetValue(); break;
    case 24: *number = tool->teeth_nb.GetValue(); break;
    // The support is stored as text, so it is evaluated as a formula to get a number.
    case 25: {
        CFormulaValue f;
        f.SetText(tool->support.GetString());
        *number = f.GetValue();
        break;
    }
    case 36: *number = cc->cut_speed.GetValue(); break;
    case 37: *number = cc->spindle.GetValue(); break;
    case 38: *number = cc->toothfeed.GetValue(); break;
    case 39: *number = cc->feed_calc.GetValue(); break;
    case 40: return Decimal(cc->coolant);
    case 41: return Decimal(cc->speed_calc);
    case 42: return Decimal(cc->sens);
    case 43:
        *isNumber = false;
        // The stored value is checked against the table's size before it is used as an index;
        // anything else falls through to an empty cell.
        if (mill && mill->sens >= 0 && mill->sens <= 2)
            return Cp(kDirections[mill->sens]);
        if (turn && turn->direction >= 0 && turn->direction <= 1)
            return Cp(kDirections[turn->direction]);
        return CString();
    case 44:
        *isNumber = false;
        return cycle ? cycle->comment : CString();
    case 45:
        if (mill)
            *number = mill->depth_offset;
        else if (turn)
            *number = turn->OFFSETZ.GetValue();
        else
            *isNumber = false;
        break;
    case 46: return mill ? mill->overlap : CString();
    case 47:
        if (mill)
            *number = mill->side_offset.GetValue();
        else if (turn)
            *number = turn->OFFSETX.GetValue();
        else
            *isNumber = false;
        break;
    case 48:
        if (mill)
            *number = mill->inc_plunge;
        else if (turn)
            *number = turn->INC_PLUNGE;
        else
            *isNumber = false;
        break;
    case 49: {
        double a = 0, x = 0, y = 0, z = 0, d = 0;
        // Of the five values filled in, d is the one used below.
        op->GetReferences(&a, &x, &y, &z, &d);
        if (mill) {
            const double dsd = cc ? cc->DSD.GetValue() : 0;
            switch (mill->prof_pass_type) {
            // With d = 12 and DSD = 4 this gives 3. The quotient is not rounded here, so d = 10
            // gives 2.5. A zero divisor yields 0 instead of a division by zero.
            case 0: *number = dsd != 0 ? d / dsd : 0; break;
            case 1: *number = mill->z_prof_pass.GetValue() != 0 ? d / mill->z_prof_pass.GetValue() : 0; break;
            case 2: *number = mill->z_pass_number; break;
            default: *number = static_cast<double>(mill->levels.size()); break;
            }
        } else if (turn) {
            // The field may hold a word instead of a number. If its text contains "auto" in any
            // letter case, the tool's DSD is shown; without a tool the field's numeric value is
            // used.
            CString pass = turn->Z_PROF_PASS.GetText();
            pass.MakeLower();
            *number = pass.Find("auto") >= 0 && cc ? cc->DSD.GetValue() : turn->Z_PROF_PASS.GetValue();
        } else {
            *isNumber = false;
        }
        break;
    }
    case 50:
        if (mill && mill->plunge_position >= 0 && mill->plunge_position <= 2)
            return Cp(kPlungePositions[mill->plunge_position]);
        return CString();
    default:
        // `cc` is valid here because rows 26 to 35 belong to the tool cells, which were left early
        // when no tool was found.
        if (marker >= 26 && marker <= 35)
            *number = cc->feeds[marker - 26].GetValue();
        break;
    }
    // Number cells end up here. The empty text does not matter to them, since Row looks at
    // *isNumber first.
    return CString();
}

// Writes one table row with a cell for each collected column, in template order. Texts are
// escaped, and a cell with neither a number nor a text shows a dash.
std::string CBom::Row(COneUsinage* op, double minutes, bool toolList)
{
    std::string row = "<tr>";
    for (const Column& c : m_Columns) {
        bool isNumber = false;
        double number = 0;
        const CString text = CellText(c.marker, op, minutes, &isNumber, &number);
        CString cell;
        if (isNumber)
            cell.Format("<td align=\"%s\">%s</td>", c.align.GetString(), FormatNumber(number, m_Formats[c.marker]).GetString());
        else if (text.IsEmpty())
            cell.Format("<td align=\"%s\"> - </td>", c.align.GetString());
        else
            cell.Format("<td align=\"%s\">%s</td>", c.align.GetString(), HtmlText(text.GetString()).c_str());
        row += cell.GetString();
    }
    row += "</tr>";
    // This trailing comment is the place where AddRows puts the next row. After the last row it
    // remains in the page, where a browser does not display it.
    row += toolList ? "<!--USED_TOOL_LIST_SUITE-->" : "<!--OPERATIONS_LIST_SUITE-->";
    return row;
}

// Replaces the list marker at position `at` by the first row, then chains the others through the
// trailing comment that Row leaves. If there are no rows, the marker stays in the line as an
// ordinary HTML comment.
void CBom::AddRows(std::string& line, bool toolList, size_t at)
{
    const std::string marker = toolList ? "<!--USED_TOOL_LIST-->" : "<!--OPERATIONS_LIST-->";
    const std::string suite = toolList ? "<!--USED_TOOL_LIST_SUITE-->" : "<!--OPERATIONS_LIST_SUITE-->";
    std::vector<std::pair<COneUsinage*, double>> rows;
    // A time below zero is replaced by the result of GetMachiningTime(); zero is kept as a real
    // time.
    const auto timeOf = [](COneUsinage* op) { return op->time < 0 ? op->GetMachiningTime() : op->time; };
    if (!toolList) {
        for (POSITION pos = m_Doc->GetMachiningOrder().GetHeadPosition(); pos;) {
            COneUsinage* op = m_Doc->GetMachiningOrder().GetNext(pos);
            // Operations in state 1, shown as "Suppressed" by CellText, get no row and add no
            // time.
            if (op->GetState() != 1)
                rows.push_back({op, timeOf(op)});
        }
    } else {
        // Merges neighbouring operations of one tool into a single row, which requires
        // m_ToolOrdered to be sorted by tool. Times of 2 and 1.5 minutes on tool 3, then 4 on tool
        // 5, give rows of 3.5 and 4. The row is built from the group's last operation, so its
        // operation cells describe that one.
        COneUsinage* last = nullptr;
        double sum = 0;
        int tool = 0;
        for (COneUsinage* op : m_ToolOrdered) {
            if (op->GetState() == 1)
                continue;
            if (last && op->GetToolIndex() != tool) {
                rows.push_back({last, sum});
                sum = 0;
            }
            tool = op->GetToolIndex();
            sum += timeOf(op);
            last = op;
        }
        // The loop writes a group when the tool changes, so the final group has to be added here.
        // `last` is null when there was nothing to list.
        if (last)
            rows.push_back({last, sum});
    }
    bool first = true;
    for (const auto& r : rows) {
        const std::string row = Row(r.first, r.second, toolList);
        if (first) {
            line.replace(at, marker.size(), row);
            first = false;
        } else {
            // Searching from the end finds the comment left by the row just written, which keeps
            // the rows in order.
            const size_t s = line.rfind(suite);
            if (s != std::string::npos)
                line.replace(s, suite.size(), row);
        }
    }
}

// Accepts a picture name relative to the template folder. A leading slash or backslash, a drive
// letter or a ".." component is refused.
bool CBom::PictureInTemplates(const std::string& name)
{
    if (name.empty())
        return true;  // the folder itself: not a picture, the copy fails and says so
    if (name[0] == '/' || name[0] == '\\' || (name.size() > 1 && name[1] == ':'))
        return false;
    for (size_t start = 0; start <= name.size();) {
        size_t end = name.find_first_of("/\\", start);
        if (end == std::string::npos)
            end = name.size();
        // Compares a whole path component: "img/../x.png" is refused, while "a..b.png" is
        // accepted.
        if (name.compare(start, end - start, "..") == 0)
            return false;
        start = end + 1;
    }
    return true;
}

// Rewrites one template line in place. Pictures are noted first, while the src text is still as in
// the template. Then at most one of the file name, screen copy and total time markers is replaced,
// then column markers, and last a list marker.
void CBom::ProcessLine(std::string& line)
{
    // Images.
    if (size_t src = line.find("src"); src != std::string::npos) {
        // Looks at the first src of the line, with its value in double quotes.
        const size_t q1 = line.find('"', src);
        const size_t q2 = q1 == std::string::npos ? q1 : line.find('"', q1 + 1);
        if (q2 != std::string::npos) {
            const std::string name = line.substr(q1 + 1, q2 - q1 - 1);
            // A src that holds the screen copy marker is a picture to be rendered below, not a
            // file to copy, so it goes into neither list.
            if (name.find("SCREEN_COPY") != std::string::npos) {
            } else if (!PictureInTemplates(name)) {
                m_RefusedImages.push_back(CString(name.c_str()));
            } else if (m_Images.size() < MAX_IMAGES) {
                m_Images.push_back(CString(name.c_str()));
            }
        }
    }
    if (size_t at = line.find("<!--ADD_FILE_NAME"); at != std::string::npos) {
        const std::string all = Param(line, at, "all_path", "0");
        std::string text = m_Doc ? m_Doc->GetPathName().GetString() : "";
        // Unless all_path is given a value other than "0", the folder is cut off at the last slash
        // or backslash, leaving the bare file name.
        if (all == "0") {
            const size_t cut = text.find_last_of("\\/");
            if (cut != std::string::npos)
                text = text.substr(cut + 1);
        }
        const size_t end = line.find("-->", at);
        // A marker without its closing "-->" is replaced up to the end of the line.
        line.replace(at, end == std::string::npos ? std::string::npos : end + 3 - at, HtmlText(text));
    } else if (size_t at = line.find("<!--SCREEN_COPY"); at != std::string::npos) {
        const std::string w = Param(line, at, "width", "350");
        const std::string h = Param(line, at, "height", "250");
        // Anything but "blue" becomes "white", so the value used to render and to name the picture
        // is one of two words.
        const std::string colour = Param(line, at, "background-color", "blue") == "blue" ? "blue" : "white";
        m_PictureWidth = w.c_str();
        m_PictureHeight = h.c_str();
        CMainFrame* frame = GetMainFrame();
        if (CGraphic* g = frame ? frame->GetGraphic() : nullptr)
            g->RenderToBitmap(nullptr, colour.c_str(), m_ReportFolder.GetString(), std::atoi(w.c_str()), std::atoi(h.c_str()));
        // The marker stands inside a quoted src value, so the search includes the closing quote
        // and the replacement brings its own. src="<!--SCREEN_COPY width="350"-->" becomes
        // src="screen_copy_blue.png" width="350" height="250".
        size_t end = line.find("-->\"", at);
        CString text;
        text.Format("screen_copy_%s.png\" width=\"%s\" height=\"%s\"", colour.c_str(), w.c_str(), h.c_str());
        line.replace(at, end == std::string::npos ? std::string::npos : end + 4 - at, text.GetString());
    } else if (size_t at = line.find("<!--TOTAL_MACHINING_TIME-->"); at != std::string::npos) {
        const double minutes = m_Doc ? m_Doc->GetTotalMachiningTime() : 0;
        line.replace(at, std::strlen("<!--TOTAL_MACHINING_TIME-->"), FormatTime(minutes).GetString());
    }
    // Column markers: the line becomes the column's title cell.
    for (int i = 0; i < COLUMN_MARKERS; ++i) {
        const size_t at = line.find(kMarkers[i].marker);
        if (at == std::string::npos)
            continue;
        // A marker that is the head of a longer one ("<!--ADD_LENGTH" in "<!--ADD_LENGTHS") is
        // not it; the markers here end at a blank, a comma or "-->".
        const char next = at + std::strlen(kMarkers[i].marker) < line.size() ? line[at + std::strlen(kMarkers[i].marker)] : ' ';
        if (std::isalnum(static_cast<unsigned char>(next)) || next == '_')
            continue;
        // A count of -1 means that no set of columns is open. The first column marker after a list
        // brings it to 0 and drops the previous table's columns; later markers add to the set.
        m_ColumnCount = std::max(m_ColumnCount, -1) + 1;
        if (m_ColumnCount == 0)
            m_Columns.clear();
        Column c;
        c.marker = i;
        c.name = Param(line, at, "name", Utf8ToCp1252(kMarkers[i].title).c_str()).c_str();
        c.width = Param(line, at, "width", "60").c_str();
        // Stored by marker and not by column, so two columns with the same marker share the format
        // read last.
        m_Formats[i] = Param(line, at, "format", "N").c_str();
        c.align = Param(line, at, "align", "center").c_str();
        m_Columns.push_back(c);
        CString th;
        th.Format("<th align=\"%s\" width=\"%s\">%s</th>", c.align.GetString(), c.width.GetString(), c.name.GetString());
        // The whole line is replaced, including any text around the marker, so a template gives
        // each column marker a line of its own.
        line = th.GetString();
    }
    // Lists.
    if (size_t at = line.find("<!--USED_TOOL_LIST-->"); at != std::string::npos) {
        // No column marker since the last list, so the columns left over from it must not be used
        // again.
        if (m_ColumnCount < 0)
            m_Columns.clear();
        AddRows(line, true, at);
        // Closes the set, so that the next column marker starts a new table.
        m_ColumnCount = -1;
    } else if (size_t at2 = line.find("<!--OPERATIONS_LIST-->"); at2 != std::string::npos) {
        if (m_ColumnCount < 0)
            m_Columns.clear();
        AddRows(line, false, at2);
        m_ColumnCount = -1;
    }
}

// Creates the report folder, writes the page and copies its pictures. It returns false when the
// folder or one of the two files cannot be opened or created, after telling the user. Pictures
// that are missing or refused bring a warning and the result is still true.
bool CBom::BuildPage(CUsinagesDoc* doc)
{
    m_Doc = doc;
    if (CWnd* hide = GetDlgItem(IDC_HIDE))
        hide->ShowWindow(SW_HIDE);
    m_Images.clear();
    m_RefusedImages.clear();
    // The output name is the template's in lower case with a suffix: "Fiche.HTML" gives
    // "fiche_tempo.html". Lowering comes first so that the extension is matched in any letter
    // case.
    CString output = m_TemplateName;
    output.MakeLower();
    output.Replace(".html", "_tempo.html");
    char date[32] = {};
    const std::time_t now = std::time(nullptr);
    std::tm tm{};
    localtime_r(&now, &tm);
    std::strftime(date, sizeof date, "%d-%m-%y", &tm);
    const CString folderName = CString(date) + "_Temp";
    const CString temp = MivoSettings().systemFilesFolder + "/temp";
    // The folder is named after the day, so a second report on the same day uses the same folder
    // and replaces the first.
    m_ReportFolder = temp + "/" + folderName;
    std::string path = (temp + "/" + folderName + "/" + output).GetString();
    ReplaceAll(path, "\\", "/");
    ReplaceAll(path, "//", "/");
    m_OutputPath = path.c_str();
    namespace fs = std::filesystem;
    std::error_code ec;
    const fs::path folder = ToPosixPath(m_ReportFolder.GetString());
    // An error here is not examined, because creating the folder itself then fails and is reported
    // below.
    fs::create_directories(folder.parent_path(), ec);
    // create_directory returns false for an existing folder as well as for an error. A leftover
    // folder is therefore removed with its content and created again, and a second failure is the
    // one reported.
    if (!fs::create_directory(folder, ec)) {
        fs::remove_all(folder, ec);
        if (!fs::create_directory(folder, ec)) {
            MessageBox(Cp("Le répertoire n'a pas pu être créé.\nCela peut être dû à des problèmes de droits d'accès."),
                       "Erreur", MB_OK | MB_ICONERROR);
            return false;
        }
    }
    const std::string templatePath =
        ToPosixPath((MivoSettings().systemFilesFolder + "/conf/Templates_docs_HTML/" + m_TemplateName).GetString());
    std::FILE* out = std::fopen(ToPosixPath(m_OutputPath.GetString()).c_str(), "w");
    std::FILE* in = std::fopen(templatePath.c_str(), "r");
    m_ToolOrdered.clear();
    if (doc)
        for (POSITION pos = doc->GetMachiningOrder().GetHeadPosition(); pos;)
            m_ToolOrdered.push_back(doc->GetMachiningOrder().GetNext(pos));
    // Puts operations without a tool last: tool indices 5, -1, 2 come out as 2, 5, -1. The stable
    // sort keeps the machining order within a tool, and the grouping in AddRows depends on equal
    // tools being adjacent.
    std::stable_sort(m_ToolOrdered.begin(), m_ToolOrdered.end(), [](COneUsinage* a, COneUsinage* b) {
        const int ta = a->GetToolIndex(), tb = b->GetToolIndex();
        if ((ta < 0) != (tb < 0))
            return tb < 0;
        return ta < tb;
    });
    // Both files are opened before the test, so the one that did open has to be closed here.
    if (!out || !in) {
        if (out)
            std::fclose(out);
        if (in)
            std::fclose(in);
        MessageBox(Cp("La fiche n'a pas pu être créée dans le dossier temporaire. Cela peut être dû à des problèmes "
                      "de droits d'accès."),
                   "Erreur", MB_OK | MB_ICONERROR);
        return false;
    }
    // Columns are carried from line to line in members, so they are reset before the first line is
    // read.
    m_ColumnCount = -1;
    m_Columns.clear();
    // Whole lines: a marker is never cut.
    for (std::string line; ReadWholeLine(in, line);) {
        ProcessLine(line);
        std::fputs(line.c_str(), out);
    }
    // The files are closed before returning, which flushes the page to disk before OnInitDialog
    // has the browser load it.
    std::fclose(in);
    std::fclose(out);
    // A failed copy does not stop the others; `ec` is set anew by each copy, and one failure is
    // enough for the single warning after the loop.
    bool copied = true;
    for (const CString& image : m_Images) {
        const fs::path from = ToPosixPath((MivoSettings().systemFilesFolder + "/conf/Templates_docs_HTML/" + image).GetString());
        fs::copy_file(from, folder / fs::path(image.GetString()).filename(), fs::copy_options::overwrite_existing, ec);
        copied = copied && !ec;
    }
    if (!copied)
        MessageBox(Cp("Toutes les images n'ont pas pu être copiées dans le dossier temporaire.\nCela peut être dû au "
                      "fait qu'il manque une image dans le dossier des templates ou à des problèmes de droits d'accès."),
                   "Avertissement", MB_OK | MB_ICONEXCLAMATION);
    if (!m_RefusedImages.empty()) {
        CString names;
        for (const CString& image : m_RefusedImages)
            names += "\n" + image;
        MessageBox(Cp("Images refusées, hors du dossier des templates (non copiées) :") + names, "Avertissement",
                   MB_OK | MB_ICONEXCLAMATION);
    }
    return true;
}

// The page has to exist before the browser is pointed at it, so BuildPage runs first, and on
// failure the dialog ends without creating the browser.
BOOL CBom::OnInitDialog()
{
    CDialog::OnInitDialog();
    CMainFrame* main = GetMainFrame();
    auto* doc = main ? dynamic_cast<CUsinagesDoc*>(main->GetActiveDocument()) : nullptr;
    if (!BuildPage(doc)) {
        EndDialog(IDCANCEL);
        return TRUE;
    }
    CMainFrame* frame = GetMainFrame();
    if (CGraphic* g = frame ? frame->GetGraphic() : nullptr)
        g->Invalidate();
    m_Browser.CreateInPlaceOf(this, IDC_BROWSER);
    m_Browser.Navigate(m_OutputPath);
    return TRUE;
}

// Success is judged by the folder being gone, not by what remove_all reports, so a folder that was
// already missing counts as removed.
bool CBom::RemoveReportFolder()
{
    std::error_code ec;
    const std::filesystem::path folder = ToPosixPath(m_ReportFolder.GetString());
    std::filesystem::remove_all(folder, ec);
    return !std::filesystem::exists(folder, ec);
}

// A folder that cannot be removed brings a message but does not keep the dialog open; OnCancel
// does the same.
void CBom::OnOK()
{
    if (!RemoveReportFolder())
        MessageBox(Cp("Le dossier temporaire n'a pas pu être détruit, ce qui peut entraîner des problèmes par la "
                      "suite.\nCela peut être dû à des problèmes de droits d'accès."),
                   "Erreur", MB_OK | MB_ICONEXCLAMATION);
    CDialog::OnOK();
}

void CBom::OnCancel()
{
    if (!RemoveReportFolder())
        MessageBox(Cp("Le dossier temporaire n'a pas pu être détruit, ce qui peut entraîner des problèmes par la "
                      "suite.\nCela peut être dû à des problèmes de droits d'accès."),
                   "Erreur", MB_OK | MB_ICONEXCLAMATION);
    CDialog::OnCancel();
}

void CBom::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // Print preview and page setup are commands of the browser control, so they act on the page it
    // is showing.
    table.OnCommand(IDC_PRINT, [this]() { m_Browser.ExecWB(CExplorer1::OLECMDID_PRINTPREVIEW, CExplorer1::OLECMDEXECOPT_DODEFAULT); });
    table.OnCommand(IDC_PAGE_SETUP, [this]() { m_Browser.ExecWB(CExplorer1::OLECMDID_PAGESETUP, CExplorer1::OLECMDEXECOPT_PROMPTUSER); });
}
