/*
 * Keeps a table of line styles and turns a style and a colour into a GDI pen or an OpenGL stipple.
 * Drawing goes through ResolveColour, which settles the colour and whether there is anything to
 * apply, and then through MakePen or MakeGlStyle, which look the pattern up by table index.
 * Reading goes through AddStyle, which merges equal patterns, so m_StyleMap records the table row
 * that each style read ended up in. The calls share state: a colour of 0 stands for
 * m_CurrentColor, and MakePen keeps one cached pen.
 */
#include "geometry/PenAndLStyles.h"

#include <algorithm>

#include "geometry/DxfWrite.h"

#include <cstring>
#include <string>

#include "base/CArchive.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"

#include "geometry/Attributes.h"
#include "geometry/LayerColors.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

CPenAndLStyles::CPenAndLStyles()
    : m_Pen(new CPen), m_PenColor(0), m_CurrentColor(RGB(96, 192, 200))
{
}

CPenAndLStyles::~CPenAndLStyles() = default;

void CPenAndLStyles::RemoveAll()
{
    // The pen cached by MakePen stays, which does no harm to later styles: it is matched by colour
    // and dashes, not by table index.
    m_StyleMap.clear();
    m_Pen->DeleteObject();
    m_Styles.clear();
}

int CPenAndLStyles::AddStyle(const CString& name, const CString& definition, const unsigned* pattern,
                             int length, int mapIndex)
{
    // Without a pattern the style is solid, whatever length was passed.
    if (length < 0 || !pattern)
        length = 0;
    // Styles are the same when their patterns are the same. A second style with equal runs gets
    // the row of the first, and its own name and definition are dropped; this also joins all solid
    // styles into one row.
    int index = -1;
    for (size_t i = 0; i < m_Styles.size() && index < 0; ++i) {
        const std::vector<unsigned>& p = m_Styles[i].pattern;
        if (static_cast<int>(p.size()) != length)
            continue;
        bool same = true;
        for (int k = 0; k < length && same; ++k)
            same = p[k] == pattern[k];
        if (same)
            index = static_cast<int>(i);
    }
    if (index < 0) {
        Style s;
        s.name = name;
        s.definition = definition;
        s.pattern.assign(pattern, pattern + length);
        m_Styles.push_back(std::move(s));
        index = static_cast<int>(m_Styles.size()) - 1;
    }
    // -1 appends to the map, and a value below -1 leaves it alone. With two entries and mapIndex 4
    // the map grows to five, and slots 2 and 3 hold -1 for "no style".
    if (mapIndex == -1) {
        m_StyleMap.push_back(index);
    } else if (mapIndex >= 0) {
        if (static_cast<size_t>(mapIndex) >= m_StyleMap.size())
            m_StyleMap.resize(mapIndex + 1, -1);
        m_StyleMap[mapIndex] = index;
    }
    return index;
}

bool CPenAndLStyles::GetStyle(int n, CString& name, CString& definition) const
{
    // -1 stands for row 0. The result is true when there is no such row, and the two strings then
    // keep their contents.
    if (n == -1)
        n = 0;
    if (n < 0 || n >= GetCount())
        return true;
    name = m_Styles[n].name;
    definition = m_Styles[n].definition;
    return false;
}

int CPenAndLStyles::FindStyleByText(const CString& text) const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_Styles[i].name + " " + m_Styles[i].definition == text)
            return i;
    return -1;
}

void CPenAndLStyles::ResetStyleMap()
{
    m_StyleMap.resize(m_Styles.size());
    for (size_t i = 0; i < m_StyleMap.size(); ++i)
        m_StyleMap[i] = static_cast<int>(i);
}

int CPenAndLStyles::GetStyleMapEntry(int n) const
{
    if (n < 0 || static_cast<size_t>(n) >= m_StyleMap.size())
        return -1;
    return m_StyleMap[n];
}

const unsigned* CPenAndLStyles::GetPattern(int n, int* length) const
{
    if (n < 0 || n >= GetCount() || m_Styles[n].pattern.empty()) {
        if (length)
            *length = 0;
        return nullptr;
    }
    if (length)
        *length = static_cast<int>(m_Styles[n].pattern.size());
    return m_Styles[n].pattern.data();
}

bool CPenAndLStyles::ResolveColour(const CAttributes& attributes, int automaticColour, COLORREF* colour)
{
    // On false, *colour and m_CurrentColor are unchanged and the callers leave the drawing state
    // as it is.
    if (!attributes.HasOwnAttributes() && automaticColour == -1)
        return false;
    // -1 means no colour of its own: the layer's colour, or the automatic one without a layer,
    // goes into m_CurrentColor. The 0 returned is a marker that MakePen and MakeGlStyle replace by
    // that member, so ResolveColour has to run before them.
    if (attributes.GetColor() == -1) {
        m_CurrentColor = attributes.GetLayer() != -1 ? GetLayerColor(attributes.GetLayer())
                                                     : static_cast<COLORREF>(automaticColour);
        *colour = 0;
    } else {
        *colour = static_cast<COLORREF>(attributes.GetColor());
    }
    return true;
}

// The result is the pen to put back later. It is null both when nothing was selected and when the
// style pen was already in the context; *selected tells the two cases apart.
CPen* CPenAndLStyles::SelectPen(const CAttributes& attributes, CDC* dc, int automaticColour, bool* selected)
{
    COLORREF colour = 0;
    if (selected)
        *selected = false;
    if (!dc || !ResolveColour(attributes, automaticColour, &colour))
        return nullptr;
    if (selected)
        *selected = true;
    return MakePen(dc, colour, attributes.GetLineStyle());
}

void CPenAndLStyles::ApplyGlStyle(const CAttributes& attributes, int automaticColour)
{
    COLORREF colour = 0;
    if (ResolveColour(attributes, automaticColour, &colour))
        MakeGlStyle(colour, attributes.GetLineStyle());
}

CPen* CPenAndLStyles::MakePen(CDC* dc, COLORREF colour, int style)
{
    // 0 takes the colour left by ResolveColour, and CLR_INVALID repeats the colour of the last
    // call.
    if (colour == 0)
        colour = m_CurrentColor;
    else if (colour == CLR_INVALID)
        colour = m_PenColor;
    // Styles beyond the table draw solid rather than fault.
    int n = 0;
    const unsigned* pattern = GetPattern(style, &n);
    // With n at 0 the comparison below reads nothing through pattern, which may be null, and a
    // solid pen matches an empty dash list.
    if (!pattern || n < 1)
        n = 0;
    m_PenColor = colour;
    const bool samePattern = m_StylePenDashes.size() == static_cast<std::size_t>(n) &&
                             std::equal(m_StylePenDashes.begin(), m_StylePenDashes.end(), pattern);
    if (!m_StylePen || m_StylePenColor != colour || !samePattern) {
        std::vector<DWORD> dashes;
        if (n)
            dashes.assign(pattern, pattern + n);
        std::unique_ptr<CPen> pen(new CPen);
        if (!dashes.empty()) {
            LOGBRUSH lb;
            lb.lbStyle = BS_SOLID;
            lb.lbColor = colour;
            lb.lbHatch = 0;
            // A cosmetic pen must have width 1. The array gives dash and gap lengths in turn,
            // starting with a dash.
            pen->CreatePen(PS_USERSTYLE | PS_COSMETIC, 1, &lb, static_cast<int>(dashes.size()), dashes.data());
        } else {
            pen->CreatePen(PS_SOLID, 1, colour);
        }
        // The new pen goes in before the old one is deleted, so the context never holds a
        // deleted pen.
        CPen* previous = dc ? dc->SelectObject(pen.get()) : nullptr;
        // The old style pen is deleted when pen goes out of scope, so it must not be handed back
        // as the one to restore.
        if (previous == m_StylePen.get())
            previous = nullptr;
        m_StylePen.swap(pen);
        m_StylePenColor = colour;
        m_StylePenDashes.swap(dashes);
        return previous;
    }
    CPen* previous = dc ? dc->SelectObject(m_StylePen.get()) : nullptr;
    return previous == m_StylePen.get() ? nullptr : previous;
}

unsigned CPenAndLStyles::GetGlStipple(int n) const
{
    int len = 0;
    const unsigned* pattern = GetPattern(n, &len);
    if (!pattern)
        return 0xFFFF;
    std::vector<unsigned> counts;
    std::string period;
    // Even entries are drawn runs and odd entries gaps. Each is doubled and cut at 17, which also
    // bounds the string: {4, 2} becomes eight 1s and four 0s.
    for (int k = 0; k < len; ++k) {
        const unsigned count = pattern[k] * 2 > 17 ? 17 : pattern[k] * 2;
        counts.push_back(count);
        period.append(count, (k % 2 == 0) ? '1' : '0');
    }
    // A period of nothing draws the line solid.
    if (period.find('1') == std::string::npos)
        return 0xFFFF;
    if (period.size() <= 32) {
        std::string text;
        // Whole periods only are repeated, up to 32 bits, and the last 16 are used. The 12 bits of
        // {4, 2} fit twice, and the low 16 bits of those 24 are 0x0FF0.
        while (text.size() + period.size() <= 32)
            text += period;
        unsigned bits = 0;
        for (char c : text)
            bits = (bits << 1) | (c == '1' ? 1u : 0u);
        if (bits & 0xFFFF)
            return bits & 0xFFFF;
    }
    // A period that does not fit, or whose last 16 bits are all gap: its runs scaled down to
    // 16 bits (each at least one), so that the line is never drawn as nothing.
    const double total = static_cast<double>(period.size());
    std::vector<int> runs;
    int sum = 0;
    // {10, 5, 5, 5} gives counts 17, 10, 10, 10 with a total of 47, which scale to 6, 3, 3, 3.
    for (unsigned c : counts) {
        const int r = c == 0 ? 0 : std::max(1, static_cast<int>(std::lround(c * 16.0 / total)));
        runs.push_back(r);
        sum += r;
    }
    // Rounding can miss 16, so the longest run takes up the difference, where it shows least: 6,
    // 3, 3, 3 sums to 15 and becomes 7, 3, 3, 3, which packs to 0xFE38.
    while (sum != 16) {
        const size_t big = static_cast<size_t>(std::max_element(runs.begin(), runs.end()) - runs.begin());
        if (sum > 16) {
            // When no run is longer than 1 there are more than 16 of them; the packing below then
            // stops after 16 bits.
            if (runs[big] <= 1)
                break;
            --runs[big];
            --sum;
        } else {
            ++runs[big];
            ++sum;
        }
    }
    unsigned bits = 0;
    int used = 0;
    for (size_t k = 0; k < runs.size() && used < 16; ++k)
        for (int i = 0; i < runs[k] && used < 16; ++i, ++used)
            bits = (bits << 1) | (k % 2 == 0 ? 1u : 0u);
    bits <<= (16 - used);
    return bits & 0xFFFF;
}

void CPenAndLStyles::MakeGlStyle(COLORREF colour, int style)
{
    if (colour == 0)
        colour = m_CurrentColor;
    // CLR_INVALID keeps the colour OpenGL already has.
    if (colour != CLR_INVALID)
        glColor3ub(GetRValue(colour), GetGValue(colour), GetBValue(colour));
    int len = 0;
    // Stippling is OpenGL state that lasts between calls, so a solid style has to switch it off or
    // it would inherit the dashes of the element drawn before.
    if (style == -1 || !GetPattern(style, &len) || len < 1) {
        glDisable(GL_LINE_STIPPLE);
        return;
    }
    glLineStipple(1, static_cast<GLushort>(GetGlStipple(style)));
    glEnable(GL_LINE_STIPPLE);
}

namespace {

// The line's first tag after its leading blanks.
bool StartsWithTag(const CString& line, const char* tag)
{
    const char* p = line.GetString();
    while (*p == ' ' || *p == '\t')
        ++p;
    return std::strncmp(p, tag, std::strlen(tag)) == 0;
}

}  // namespace

void CPenAndLStyles::Serialize(CArchive& ar)
{
    CString line;
    if (ar.IsStoring()) {
        ar.WriteString("<LinesStyles_Definition>\n");
        ar.WriteString(" <VERSION = \"1.0\" />\n");
        for (const Style& st : m_Styles) {
            line.Format(" <NAME = \"%s\" />\n", Record_EncodeText(st.name).GetString());
            ar.WriteString(line);
            line.Format(" <DEFINITION = \"%s\" />\n", Record_EncodeText(st.definition).GetString());
            ar.WriteString(line);
            // A solid style gets no STYLE line, and the reading branch takes the missing line as
            // an empty pattern.
            if (!st.pattern.empty()) {
                CString values;
                for (size_t i = 0; i < st.pattern.size(); ++i) {
                    CString v;
                    v.Format(i == 0 ? "\"%u\"" : ",\"%u\"", st.pattern[i]);
                    values += v;
                }
                line = " <STYLE = " + values + "/>\n";
                // Removes every blank, including the leading one: {4, 2} is written as
                // <STYLE="4","2"/>. StartsWithTag accepts lines with or without leading blanks.
                line.Replace(" ", "");
                ar.WriteString(line);
            }
        }
        ar.WriteString("</LinesStyles_Definition>\n");
        return;
    }
    // Only the map starts afresh. The table keeps its rows and the styles read are merged into it,
    // so entry i of the map gives the table row of the i-th style read.
    m_StyleMap.clear();
    bool pending = false;
    CString name, definition;
    while (ar.ReadString(line)) {
        if (line.Find("</LinesStyles_Definition>") >= 0)
            break;
        if (StartsWithTag(line, "<VERSION")) {
            double version = 1.0;
            Read_Double(line, version);
        } else if (StartsWithTag(line, "<NAME")) {
            // A style is stored when its STYLE line comes. A new NAME while one is still pending
            // means that the previous style had none, so it is stored as solid first.
            if (pending)
                AddStyle(name, definition, nullptr, 0, -1);
            CString texts[1];
            Read_Quoted_List(line, texts);
            name = Record_DecodeText(texts[0]);
            // Otherwise a style without a DEFINITION line would take over the text of the one
            // before.
            definition.Empty();
            pending = true;
        } else if (StartsWithTag(line, "<DEFINITION")) {
            CString texts[1];
            Read_Quoted_List(line, texts);
            definition = Record_DecodeText(texts[0]);
        } else if (StartsWithTag(line, "<STYLE")) {
            // A STYLE line holds at most 100 values: the rest are dropped.
            int values[100];
            const int n = Read_Ints(line, values);
            std::vector<unsigned> pattern;
            for (int i = 0; i < n; ++i)
                pattern.push_back(static_cast<unsigned>(values[i]));
            AddStyle(name, definition, pattern.data(), static_cast<int>(pattern.size()), -1);
            pending = false;
        }
    }
    // Stores a last style without a STYLE line, whether the loop ended at the closing tag or at
    // the end of the archive.
    if (pending)
        AddStyle(name, definition, nullptr, 0, -1);
}

bool CPenAndLStyles::WriteDxfLineTypes(FILE* file) const
{
    WriteDxfTableHead(file, "LTYPE", "5", GetCount());
    for (const Style& st : m_Styles) {
        // Group 40 takes the total pattern length and group 73 the number of runs. Group 49 gives
        // each run, with gaps negative: {4, 2} writes 2 runs, total 6, then 4 and -2.
        double sum = 0;
        for (unsigned v : st.pattern)
            sum += v;
        WriteDxfTableRecordHead(file, "LTYPE", "AcDbLinetypeTableRecord");
        std::fprintf(file, "2\n%s\n70\n0\n3\n%s\n72\n65\n73\n%d\n40\n%f\n", st.name.GetString(),
                     st.definition.GetString(), static_cast<int>(st.pattern.size()), sum);
        for (size_t i = 0; i < st.pattern.size(); ++i)
            std::fprintf(file, i % 2 == 0 ? "49\n%f\n" : "49\n-%f\n", static_cast<double>(st.pattern[i]));
    }
    std::fprintf(file, "0\nENDTAB\n");
    return true;
}
