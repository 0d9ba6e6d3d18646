// The tool database file (version 4.0):
//   <Tool Database Mivo Version=4.0>
//   <tool_list>
//   <version = "1.0"/>
//   <Tool> ... </Tool>      one record per tool, in list order
//   </tool_list>
//   </Tool Database Mivo>
// Older files (version 1, 2.0 and 3.0) hold one tool per line; they are still read.
#include "tools/ToolList.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "geometry/ActiveDocument.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "tools/Tool.h"
#include "tools/ToolFile.h"

namespace {

// One path for all pages. While it is empty, Load on the database page and Save do nothing.
CString g_toolFilePath;

void FeedText(CFormulaValue& f, int value)
{
    f.SetInt(value);
}

// Cutting conditions of a tool of the older layouts.
void OlderConditions(CCutConditions& c, int feed1, int feed4, bool v3)
{
    // The general value goes in first and the exceptions overwrite it. With feed1 = 200 and feed4
    // = 80, versions 1 and 2 end with work 200, plunge 80, rapid and rise 0 and the rest at
    // "100%"; version 3 leaves plunge at "100%" too.
    for (int k = 0; k < TOOL_FEED_COUNT; ++k)
        c.feeds[k] = "100%";
    c.feeds[FEED_RAPID] = "0";
    c.feeds[FEED_RISE] = "0";
    FeedText(c.feeds[FEED_WORK], feed1);
    if (!v3)
        FeedText(c.feeds[FEED_PLUNGE], feed4);
    // The numbers must match the texts above: "100%" stands for the work feed, so these entries
    // get feed1 itself.
    for (int k = 0; k < TOOL_FEED_COUNT; ++k)
        c.feed_values[k] = feed1;
    c.feed_values[FEED_RAPID] = 0.0;
    c.feed_values[FEED_RISE] = 0.0;
    if (!v3)
        c.feed_values[FEED_PLUNGE] = feed4;
}

// Versions 1 and 2: tab-separated columns ending with the description. The tool number,
// or 0 when the line has none.
int ReadTabbedLine(const CString& raw, CTool& t, bool v2)
{
    int n = 0, type = 0, poc = 0, corR = 0, corL = 0, feed1 = 0, feed4 = 0, coolant = 0;
    double diam = 0, cut = 0, orient = 0, retract = 0, spindle = 0, cut2 = 0, angle = 0, endLength = 0;
    int used = 0;
    const char* s = raw.GetString();
    // sscanf does not count %n, so a full line gives 13. It sets used only when all 13 columns
    // were converted, which is why used is relied on only in that case.
    const int count = std::sscanf(s, "%d %d %d %lf %lf %d %d %d %d %lf %lf %lf %d%n", &n, &type, &poc, &diam, &cut,
                                  &corR, &corL, &feed1, &feed4, &orient, &retract, &spindle, &coolant, &used);
    // Also catches the negative result for an empty line. ReadToolFile skips a line whose number
    // is below 1.
    if (count < 1)
        return 0;
    int count2 = 0, used2 = 0;
    // The three extra columns are scanned from where the first scan stopped. used2 is set only
    // when all three are read; the else branch turns the negative end-of-input result into 0.
    if (v2 && count == 13) {
        count2 = std::sscanf(s + used, "%lf %lf %lf%n", &cut2, &angle, &endLength, &used2);
        if (count2 > 0)
            used += used2;
        else
            count2 = 0;
    }
    t.Family = TOOL_FAMILY_DRILL;
    // Each threshold is the number of columns that must have been converted. A field whose column
    // is absent is not touched and keeps what the caller's tool held.
    if (count >= 2)
        t.type = type;
    if (count >= 3)
        t.poc_num.SetInt(poc);
    if (count >= 4)
        t.diameter.SetValue(diam);
    if (count >= 5)
        t.cut_length.SetValue(cut);
    if (count >= 6)
        t.cor_radius.SetInt(corR);
    if (count >= 7)
        t.cor_length.SetInt(corL);
    if (count >= 10)
        t.orient_angle.SetValue(orient);
    if (count >= 11)
        t.retract_value.SetValue(retract);
    if (count >= 12)
        t.cut_conditions.spindle.SetValue(spindle);
    if (count >= 13)
        t.cut_conditions.coolant = coolant;
    // Needs both feed columns, the eighth and the ninth; with only the first of them the
    // conditions keep their feeds.
    if (count >= 9)
        OlderConditions(t.cut_conditions, feed1, feed4, false);
    // In version 2 the first extra column replaces the cut length taken from the fifth column, so
    // this must come after it.
    if (v2) {
        if (count2 >= 1)
            t.cut_length.SetValue(cut2);
        if (count2 >= 2)
            t.end_angle.SetValue(angle);
        if (count2 >= 3)
            t.end_length.SetValue(endLength);
    } else {
        // Version 1 has no angle column, so the angle follows from the type just read.
        t.end_angle.SetValue(t.type == 0 ? 90.0 : (t.type == 1 ? 118.0 : 180.0));
    }
    // The description: the rest of the line from its first word.
    t.description.Empty();
    // Only with all numeric columns read does used point at the description. A version 2 line with
    // 13 columns and just two of the three extra ones ends with an empty description.
    if (count == 13 && (!v2 || count2 == 3)) {
        const char* rest = s + used;
        while (*rest == ' ' || *rest == '\t')
            ++rest;
        t.description = rest;
    }
    return n;
}

// Version 3.0: blank-separated tokens, each read by the record-line rules; the first token
// is skipped, token 18 (the description) ends with "/". The tool number, 0 without one.
int ReadTokenLine(const CString& raw, CTool& t)
{
    const char* s = raw.GetString();
    const int len = raw.GetLength();
    int pos = 0;
    // Stops at the blank after the first token, so the loop below starts with the tool number as
    // token 1.
    while (pos < len && s[pos] != ' ')
        ++pos;
    int n = 0, feed1 = 0;
    bool haveFeed = false;
    t.Family = TOOL_FAMILY_DRILL;
    for (int i = 1; i <= 18; ++i) {
        // A run of blanks counts as one separator, so a column cannot be left empty without
        // shifting those after it.
        while (pos < len && s[pos] == ' ')
            ++pos;
        // A token counts only when its end mark follows: a blank, or "/" for the description,
        // which may itself contain blanks. Without the mark the reading ends, and the fields set
        // so far stay.
        const int end = raw.Find(i == 18 ? '/' : ' ', pos);
        if (end < 0)
            break;
        const CString token = raw.Mid(pos, end - pos);
        pos = end + 1;
        double d = 0.0;
        // Each token is read both as a fraction and as a whole number; the switch takes the form
        // its field needs.
        Read_Double(token.GetString(), d);
        int k = 0;
        Read_Int(token.GetString(), k);
        switch (i) {
        case 1: n = k; break;
        case 2: t.type = k; break;
        case 3: t.poc_num.SetValue(d); break;
        case 4: t.diameter.SetValue(d); break;
        case 5: t.length.SetValue(d); break;
        // The feed is only noted here. haveFeed tells a feed of 0 from a line that ended before
        // this token.
        case 6: t.cor_radius.SetValue(d); break;
        case 7: t.cor_length.SetValue(d); break;
        case 8: feed1 = k; haveFeed = true; break;
        case 9: break; // feed 4 is "100%" in this layout
        case 10: t.orient_angle.SetValue(d); break;
        case 11: t.retract_value.SetValue(d); break;
        case 12: t.cut_conditions.spindle.SetValue(d); break;
        case 13: t.cut_conditions.coolant = k; break;
        case 14: t.cut_length.SetValue(d); break;
        case 15: t.end_angle.SetValue(d); break;
        case 16: t.end_length.SetValue(d); break;
        // Overrides the end length of token 16, for types 5 and 8 only. It relies on token 2
        // having set the type already.
        case 17:
            if (t.type == 5 || t.type == 8)
                t.end_length.SetValue(d);
            break;
        case 18: Read_Quoted(token.GetString(), t.description); break;
        }
    }
    // Touches only the feed texts and values, so the spindle and coolant read in the loop survive.
    if (haveFeed)
        OlderConditions(t.cut_conditions, feed1, 0, true);
    return n;
}

void Report(const CString& text)
{
    AfxMessageBox(text.GetString(), MB_OK | MB_ICONEXCLAMATION);
}

int CompareNumbers(double a, double b) { return a < b ? -1 : (a > b ? 1 : 0); }

} // namespace

// ---------------------------------------------------------------- lists

CToolList::~CToolList()
{
    DeleteTools();
}

// Each pointer leaves the list before its tool is deleted, so the list never holds a dead one. The
// modified flag is not changed.
void CToolList::DeleteTools()
{
    while (!IsEmpty())
        delete RemoveHead();
}

// Created at the first call and kept until the program ends, so every caller works on the same
// object.
CToolList& Tool_DatabaseList()
{
    static CToolList list;
    return list;
}

CToolList& Tool_DocumentList()
{
    static CToolList list;
    return list;
}

// Indexed by column number less one, since the columns are counted from 1.
int CToolListPage::s_ColumnWidths[COLUMN_COUNT] = {120, 230, 60, 60, 60, 70, 100, 50, 50};
// With SORT_END in front CompareRows finds every pair equal, and the stable sort in GetRows then
// keeps the list's own order.
signed char CToolListPage::s_SortKeys[COLUMN_COUNT] = {SORT_END, SORT_END, SORT_END, SORT_END, SORT_END,
                                                       SORT_END, SORT_END, SORT_END, SORT_END};

// The dialog number picks the list once and for all. The page does not own it: pages with the same
// number share one list and its modified flag, and the tools outlive the page.
CToolListPage::CToolListPage(UINT dialogId, CWnd* parent)
    : CTabPageSSL(dialogId, parent),
      m_nDialogId(dialogId),
      m_pList(dialogId == IDD_DOCUMENT ? &Tool_DocumentList() : &Tool_DatabaseList()),
      m_bFilter(dialogId == IDD_DOCUMENT ? FALSE : TRUE)
{
}

CToolListPage::~CToolListPage() = default;

// A null path is stored as an empty one.
void CToolListPage::SetToolFilePath(const char* path) { g_toolFilePath = path ? path : ""; }
const CString& CToolListPage::GetToolFilePath() { return g_toolFilePath; }

// The dot must come after the last slash to count as an extension: "base\tools.tls" gives
// "base\tools.tmp", while "base.v2\tools" gives "base.v2\tools.tmp". The result lies in the same
// folder as the tool file, which Save's rename builds on.
CString CToolListPage::TempFileName(const char* path)
{
    CString p = path ? path : "";
    const int slash = std::max(p.ReverseFind('\\'), p.ReverseFind('/'));
    const int dot = p.ReverseFind('.');
    if (dot > slash)
        return p.Left(dot) + ".tmp";
    return p + ".tmp";
}

// FindIndex walks from the head, so the cost grows with the index. The list still owns the
// returned tool, and deleting or replacing that tool ends the pointer's life.
CTool* CToolListPage::GetTool(int index) const
{
    if (index < 0 || index >= m_pList->GetCount())
        return nullptr;
    return m_pList->GetAt(m_pList->FindIndex(index));
}

// The list owns the copy; the caller keeps its own tool. The modified flag is left alone, so
// loading through this path does not mark the list as changed.
int CToolListPage::Add(const CTool* tool)
{
    if (!tool)
        return -1;
    CTool* copy = new CTool;
    Tool_Copy(*tool, *copy);
    m_pList->AddTail(copy);
    return m_pList->GetCount() - 1;
}

// GetNext returns the tool at pos and moves pos on, while i counts along, so i is the position of
// the tool just compared.
int CToolListPage::FindOrAdd(const CTool* tool)
{
    if (!tool)
        return -1;
    int i = 0;
    for (POSITION pos = m_pList->GetHeadPosition(); pos; ++i)
        if (ToolParams_Equal(*m_pList->GetNext(pos), *tool))
            return i;
    return Add(tool);
}

void CToolListPage::RemoveLast()
{
    if (!m_pList->IsEmpty())
        delete m_pList->RemoveTail();
}

void CToolListPage::DeleteAll()
{
    m_pList->DeleteTools();
}

CTool* CToolListPage::GetToolOf(int toolIndex, BOOL useToolConditions, const CCutConditions& definitionConditions)
{
    static CTool shared;
    // The caller gets a copy, so changing it does not alter the listed tool. The definition's
    // conditions go in last, because Tool_Copy has just brought the tool's own.
    if (const CTool* tool = GetTool(toolIndex)) {
        Tool_Copy(*tool, shared);
        if (!useToolConditions)
            shared.cut_conditions.Copy(definitionConditions);
    } else {
        ToolParams_Reset(shared);
    }
    return &shared;
}

// FindOrAdd gives a position in both cases, so growth is seen from the count. With three tools and
// an equal one at position 1 the count stays 3 and the result is -1; a new tool makes it 4 and the
// result is 3.
int CToolListPage::AddEdited(const CTool& edited)
{
    const int before = m_pList->GetCount();
    const int index = FindOrAdd(&edited);
    if (m_pList->GetCount() == before)
        return -1;
    m_pList->modified = 1;
    return index;
}

// The search goes by pointer, so an equal copy is not found. On success the caller's pointer is
// dead and the tools behind it move up one position.
bool CToolListPage::DeleteTool(CTool* tool)
{
    POSITION pos = tool ? m_pList->Find(tool) : nullptr;
    if (!pos)
        return false;
    m_pList->RemoveAt(pos);
    delete tool;
    m_pList->modified = 1;
    return true;
}

// Overwrites the tool in place, so its pointer and its position in the list stay valid.
bool CToolListPage::ModifyTool(CTool* tool, const CTool& edited)
{
    if (!tool || !m_pList->Find(tool))
        return false;
    m_pList->modified = 1;
    Tool_Copy(edited, *tool);
    return true;
}

// ---------------------------------------------------------------- rows

CString CToolListPage::GetCellText(const CTool& tool, int column)
{
    CString text;
    const bool turn = tool.Family == TOOL_FAMILY_TURN;
    switch (column) {
    case 1: Tool_Type_Name(text, tool); break;
    case 2: text = tool.description; break;
    // For a turning tool the diameter field holds a radius, so columns 3 and 4 swap roles. A
    // turning value of 0.8 shows 1.6 in column 3 and its own text in column 4; a drill of 10 shows
    // its own text in column 3 and 5 in column 4.
    case 3:
        if (turn)
            text.Format(Tool_GetCoordFormat().GetString(), 2.0 * tool.diameter.GetValue());
        else
            text = tool.diameter.text;
        break;
    case 4:
        if (turn)
            text = tool.diameter.text;
        else
            text.Format(Tool_GetCoordFormat().GetString(), tool.diameter.GetValue() / 2.0);
        break;
    case 5: text = tool.cut_length.text; break;
    case 6: text = tool.poc_num.text; break;
    case 7: text = tool.length.text; break;
    case 8: text = tool.cor_radius.text; break;
    case 9: text = tool.cor_length.text; break;
    default: break;
    }
    return text;
}

// The first key that tells the rows apart decides: {-3, 1, SORT_END} sorts by falling diameter
// and, among equal diameters, by type. Nine keys need no end mark, as the loop stops at
// COLUMN_COUNT.
int CToolListPage::CompareRows(const CTool* a, const CTool* b, const signed char* keys)
{
    for (int i = 0; i < COLUMN_COUNT && keys[i] != SORT_END; ++i) {
        const int key = keys[i];
        int c = 0;
        switch (key < 0 ? -key : key) {
        case 1:
            // Type numbers are compared only within one family.
            c = a->Family != b->Family ? CompareNumbers(a->Family, b->Family) : CompareNumbers(a->type, b->type);
            break;
        case 2: c = a->description.CompareNoCase(b->description.GetString()); break;
        case 3:
        case 4: c = CompareNumbers(a->diameter.GetValue(), b->diameter.GetValue()); break;
        case 5: c = CompareNumbers(a->cut_length.GetValue(), b->cut_length.GetValue()); break;
        case 6: c = CompareNumbers(a->poc_num.GetValue(), b->poc_num.GetValue()); break;
        case 7: c = CompareNumbers(a->length.GetValue(), b->length.GetValue()); break;
        case 8: c = CompareNumbers(a->cor_radius.GetValue(), b->cor_radius.GetValue()); break;
        case 9: c = CompareNumbers(a->cor_length.GetValue(), b->cor_length.GetValue()); break;
        default: break;
        }
        if (c != 0)
            return key < 0 ? -c : c;
    }
    return 0;
}

bool CToolListPage::FilterMatches(const char* filter, const char* cell)
{
    CString f = filter ? filter : "";
    if (!f.IsEmpty() && f.SpanIncluding("?").GetLength() == f.GetLength())
        f = "*";
    // A star typed by the user fixes the ends: "10" becomes "*10*" and finds "D10", while "10*"
    // stays as it is and finds only cells that start with 10.
    if (f.Find('*') < 0)
        f = "*" + f + "*";
    CString c = cell ? cell : "";
    f.MakeUpper();
    c.MakeUpper();
    return Match_Wildcard(f.GetString(), c.GetString());
}

// Gives the list's own pointers, not copies, so the rows must be fetched again once a tool has
// been deleted. Null keys keep the list order, null filters keep every row.
void CToolListPage::GetRows(std::vector<CTool*>& rows, const signed char* keys, const CString* filters) const
{
    rows.clear();
    for (POSITION pos = m_pList->GetHeadPosition(); pos;)
        rows.push_back(m_pList->GetNext(pos));
    if (keys)
        std::stable_sort(rows.begin(), rows.end(),
                         [keys](const CTool* a, const CTool* b) { return CompareRows(a, b, keys) < 0; });
    if (!filters)
        return;
    // The filters apply one after another, so a row must pass all of them. Removing rows keeps the
    // order of the others, hence the sort can come first.
    for (int column = 1; column <= COLUMN_COUNT; ++column) {
        const CString& filter = filters[column - 1];
        if (filter.IsEmpty())
            continue;
        rows.erase(std::remove_if(rows.begin(), rows.end(),
                                  [&](const CTool* t) {
                                      return !FilterMatches(filter.GetString(), GetCellText(*t, column).GetString());
                                  }),
                   rows.end());
    }
}

// ---------------------------------------------------------------- the tool-list block

void ToolList_Serialize(CArchive& ar, BOOL stop, CToolListPage* page, std::vector<int>* indexes)
{
    if (!page)
        return;
    // Storing writes the whole list of the page; stop and indexes play a part only in loading.
    if (ar.IsStoring()) {
        ar.WriteString("<tool_list>\n");
        ar.WriteString("<version = \"1.0\"/>\n");
        CToolList* list = page->GetList();
        for (POSITION pos = list->GetHeadPosition(); pos;)
            Tool_Serialize(*list->GetNext(pos), ar);
        ar.WriteString("</tool_list>\n");
        return;
    }
    CTool work;
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        if (Split_Param_Line(raw.GetString(), line, value) == 0)
            continue;
        if (line.Find("<version") >= 0)
            continue;
        if (line.Find("<Tool_list>") >= 0) {
            if (stop)
                break;
            continue;
        }
        if (line.Find("<Tool>") >= 0) {
            Tool_Serialize(work, ar);
            // There is one index per record, even when records share a tool: reading A, B, A into
            // an empty list gives 0, 1, 0.
            const int index = page->FindOrAdd(&work);
            if (indexes)
                indexes->push_back(index);
            continue;
        }
        break; // normally "</tool_list>"
    }
}

// ---------------------------------------------------------------- the tool file

void CToolListPage::PlaceOlderTool(const CTool& work, int n)
{
    // n must be at least 1, which ReadToolFile checks. An existing position is replaced: the new
    // copy is ready before the old tool is deleted, and the other positions do not move.
    if (POSITION pos = m_pList->FindIndex(n - 1)) {
        CTool* copy = new CTool;
        Tool_Copy(work, *copy);
        delete m_pList->GetAt(pos);
        m_pList->SetAt(pos, copy);
        return;
    }
    // With three tools and n = 6 this adds three copies, at positions 4 to 6. Those at 4 and 5
    // only fill the gap and are replaced when lines with these numbers follow.
    while (m_pList->GetCount() < n) {
        CTool* copy = new CTool;
        Tool_Copy(work, *copy);
        m_pList->AddTail(copy);
    }
}

void CToolListPage::ReadToolFile(CArchive& ar, BOOL stop, ULONGLONG fileLength)
{
    m_pList->modified = 0;
    CString first;
    if (!ar.ReadString(first) || first.Find("Tool Database") < 0)
        return;
    double version = 0.0;
    Read_Double(first.GetString(), version);

    CTool work;
    CString raw;
    while (ar.ReadString(raw)) {
        if (raw.Find("</Tool Database Mivo") >= 0)
            break;
        // From version 4 on, the line just read is taken as the opening line of the tool block,
        // and ToolList_Serialize carries on with the line after it. With stop set the loop ends
        // before any tool is read.
        if (version >= 4.0) {
            if (stop && raw.Find("<tool_list") >= 0)
                break;
            ToolList_Serialize(ar, stop, this, nullptr);
            continue;
        }
        int n;
        // Any version below 4.0 other than 3.0 is read as tabbed columns, with the extra ones only
        // for exactly 2.0. The exact comparison works because both numbers have an exact binary
        // form.
        if (version == 3.0)
            n = ReadTokenLine(raw, work);
        else
            n = ReadTabbedLine(raw, work, version == 2.0);
        // A tool number has a list position and cannot exceed what the file could describe:
        // a number beyond the file's size in bytes is a bad line.
        if (n < 1 || static_cast<ULONGLONG>(n) > fileLength)
            continue;
        PlaceOlderTool(work, n);
    }
}

BOOL CToolListPage::Load(BOOL stop)
{
    if (m_nDialogId == IDD_DOCUMENT) {
        m_pList->modified = 0;
        return FALSE;
    }
    // A filled list is never read over, so changes not yet saved are kept.
    if (!m_pList->IsEmpty() || g_toolFilePath.IsEmpty())
        return FALSE;
    const CString path = g_toolFilePath;
    const CString temp = TempFileName(path.GetString());
    CFile file;
    bool fromTemp = false;
    if (!file.Open(path.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
        // Save can leave a complete temporary file behind when its final rename fails, so that
        // file serves when the tool file cannot be opened.
        if (!file.Open(temp.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
            if (GetActiveDocument())
                Tool_DocumentList().modified = 1;
            return FALSE;
        }
        fromTemp = true;
    }
    {
        // The inner block ends the archive's life before the file it reads from is closed.
        CArchive ar(&file, CArchive::load);
        ReadToolFile(ar, stop, file.GetLength());
        ar.Close();
    }
    file.Close();
    // Comes after the file is closed, since Windows does not normally rename a file held open. The
    // temporary file then takes the tool file's name.
    if (fromTemp)
        CFile::Rename(temp.GetString(), path.GetString());
    return TRUE;
}

// The tool file stays untouched until the new contents are fully written and closed under the
// temporary name; only then does the rename put them in its place.
BOOL CToolListPage::Save()
{
    if (m_pList->IsEmpty() || g_toolFilePath.IsEmpty())
        return FALSE;
    const CString path = g_toolFilePath;
    const CString temp = TempFileName(path.GetString());
    CString text;
    CFile file;
    if (!file.Open(temp.GetString(), CFile::modeCreate | CFile::modeReadWrite | CFile::shareExclusive)) {
        text.Format("%s\nNom de fichier non valide.", temp.GetString());
        Report(text);
        return FALSE;
    }
    BOOL ok;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteString("<Tool Database Mivo Version=4.0>\n");
        ToolList_Serialize(ar, FALSE, this, nullptr);
        ar.WriteString("</Tool Database Mivo>\n");
        // Closing writes out what the archive still buffers, so a full disk may show only here.
        ok = ar.Close();
    }
    // file.Close() stands first so that it runs even when ok is already false; the other way round
    // the file would stay open and could not be removed below.
    ok = file.Close() && ok;
    if (!ok) {
        // A half-written file must not be taken for the tool file.
        CFile::Remove(temp.GetString());
        text.Format(Utf8ToCp1252("Erreur d'écriture du fichier %s : la base d'outils n'a pas été enregistrée.").c_str(),
                    temp.GetString());
        Report(text);
        return FALSE;
    }
    // Here, unlike after a failed write, the temporary file is complete, so it is kept and named
    // in the message.
    if (!CFile::Rename(temp.GetString(), path.GetString())) {
        text.Format(Utf8ToCp1252("Impossible de remplacer le fichier %s : la base d'outils enregistrée est restée dans %s.")
                        .c_str(),
                    path.GetString(), temp.GetString());
        Report(text);
        return FALSE;
    }
    // Reached only after the rename, so every failure above leaves the flag as it was.
    m_pList->modified = 0;
    return TRUE;
}
