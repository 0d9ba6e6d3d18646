/*
 * Keeps the materials as an ordered list, edits them by row index and stores them in a tagged text
 * file. Successful edits raise the changed flag; Load clears it and StoreChanges writes only while
 * it is set. Select also copies the chosen row into a single static record, so later edits of the
 * list do not reach that record until a row is selected again.
 */
#include "tools/Materials.h"

#include <utility>

#include "base/CFile.h"
#include "base/strtable.h"
#include "expressions/NumberText.h"
#include "expressions/RecordReaders.h"
#include "expressions/RecordText.h"

namespace {

const StringTableRow kMaterialStrings[] = {
    {30734, "Conditions de coupes indépendantes"},
    {30735, "Conditions de coupes dépendantes coefficient:"},
    {129, "Erreur, nombre maximum de matière atteint."},
    {130, "Pas de matièresélectionnée dans la liste."},
};

// Runs its loop once. A text that AfxLoadString already finds is left alone; only missing ids are
// registered from the table.
void RegisterMaterialStrings()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString probe;
    for (const StringTableRow& row : kMaterialStrings)
        if (!AfxLoadString(row.id, probe))
            RegisterStringTableUtf8(nullptr, &row, 1);
}

} // namespace

bool operator==(const CMaterialRec& a, const CMaterialRec& b)
{
    return a.number == b.number && a.designation == b.designation && a.mode == b.mode &&
           a.coefficient == b.coefficient;
}

CString Material_NumberText(int index, bool current)
{
    CString t;
    // The index counts from 0 and the text from 1: index 0 gives "1", or "*1" when current.
    t.Format(current ? "*%d" : "%d", index + 1);
    return t;
}

CString Material_RowText(const CMaterialRec& rec)
{
    RegisterMaterialStrings();
    CString t = rec.designation + " ";
    // A mode above 0 counts as proportional: with coefficient 80 the row ends in text 30735
    // followed by "80%".
    if (rec.mode <= 0) {
        t += LoadString(30734);
    } else {
        CString c;
        c.Format("%d%%", rec.coefficient);
        t += LoadString(30735) + c;
    }
    t.Trim();
    return t;
}

CMaterialDatabase::Result CMaterialDatabase::Add(const CMaterialRec& rec)
{
    if (rows.size() >= MAX_MATERIALS)
        return FULL;
    CMaterialRec r = rec;
    // Delete lowers only numbers above 0, so the -1 of an added material survives later deletions.
    r.number = -1;
    rows.push_back(r);
    changed = true;
    return OK;
}

CMaterialDatabase::Result CMaterialDatabase::Modify(int row, const CMaterialRec& rec)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return NO_SELECTION;
    CMaterialRec& r = rows[static_cast<size_t>(row)];
    r.designation = rec.designation;
    r.mode = rec.mode;
    r.coefficient = rec.coefficient;
    changed = true;
    return OK;
}

CMaterialDatabase::Result CMaterialDatabase::Delete(int row, int* selected)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return NO_SELECTION;
    rows.erase(rows.begin() + row);
    changed = true;
    // Rows are picked by position, not by number: numbers 1, 2, -1, 3 become 1, -1, 2 after row 0
    // is deleted.
    for (size_t i = static_cast<size_t>(row); i < rows.size(); ++i)
        if (rows[i].number > 0)
            --rows[i].number;
    // The same index now names the following row; past the end it falls back to the last one, so
    // deleting row 2 of three gives 1.
    if (selected)
        *selected = rows.empty() ? -1 : (row < static_cast<int>(rows.size()) ? row : static_cast<int>(rows.size()) - 1);
    return OK;
}

bool CMaterialDatabase::MoveUp(int row)
{
    if (row <= 0 || row >= static_cast<int>(rows.size()))
        return false;
    std::swap(rows[static_cast<size_t>(row)], rows[static_cast<size_t>(row - 1)]);
    changed = true;
    return true;
}

bool CMaterialDatabase::MoveDown(int row)
{
    if (row < 0 || row + 1 >= static_cast<int>(rows.size()))
        return false;
    std::swap(rows[static_cast<size_t>(row)], rows[static_cast<size_t>(row + 1)]);
    changed = true;
    return true;
}

bool CMaterialDatabase::Select(int row)
{
    if (row < 0 || row >= static_cast<int>(rows.size()))
        return false;
    // Selecting the current row again leaves the flag alone but still refreshes the document's
    // record below.
    if (current_row != row)
        changed = true;
    current_row = row;
    Materials_DocumentCurrent() = rows[static_cast<size_t>(row)];
    return true;
}

bool CMaterialDatabase::Load(const char* path)
{
    CStdioFile f;
    if (!path || !f.Open(path, CFile::modeRead | CFile::typeText))
        return false;
    // Filled apart from the member list, so a file rejected further down leaves the database as it
    // was.
    std::vector<CMaterialRec> read;
    int current = -1;
    bool header = false;
    CString line;
    while (f.ReadString(line)) {
        CString q[4];
        if (line.Find("<materials") >= 0) {
            header = true;
            Read_Quoted_List(line.GetString(), q);
            // The values are taken by position: the first quoted text of the header is the
            // version, the second the current row.
            current = CAtoi(q[1].GetString());
        } else if (line.Find("<MATERIAL ") >= 0 && read.size() < MAX_MATERIALS) {
            // A line with fewer than four quoted values is skipped, and the rows after it move up
            // by one.
            if (Read_Quoted_List(line.GetString(), q) < 4)
                continue;
            CMaterialRec r;
            r.number = CAtoi(q[0].GetString());
            r.mode = CAtoi(q[1].GetString());
            r.coefficient = CAtoi(q[2].GetString());
            r.designation = Record_DecodeText(q[3]);
            read.push_back(r);
        } else if (line.Find("</materials>") >= 0) {
            break;
        }
    }
    f.Close();
    if (!header)
        return false;
    rows = std::move(read);
    // A current row outside the rows read, such as 5 with three rows, becomes -1.
    current_row = current >= 0 && current < static_cast<int>(rows.size()) ? current : -1;
    changed = false;
    return true;
}

bool CMaterialDatabase::Save(const char* path) const
{
    CStdioFile f;
    if (!path || !f.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeText))
        return false;
    CString t;
    t.Format("<materials version=\"1.0\" current=\"%d\">\n", current_row);
    bool ok = f.WriteString(t.GetString());
    for (const CMaterialRec& r : rows) {
        // The order of the attributes matters, because Load reads them by position and ignores
        // their names.
        t.Format("  <MATERIAL NUMBER=\"%d\" MODE=\"%d\" COEF=\"%d\" DESIGNATION=\"%s\"/>\n", r.number, r.mode,
                 r.coefficient, Record_EncodeText(r.designation).GetString());
        // The write stands before "&& ok" so that later lines are still written after one has
        // failed.
        ok = f.WriteString(t.GetString()) && ok;
    }
    ok = f.WriteString("</materials>\n") && ok;
    f.Close();
    return ok;
}

bool CMaterialDatabase::StoreChanges(const char* path)
{
    // An unchanged list never touches the file; a failed save keeps the flag, so the next call
    // tries again.
    if (!changed || !Save(path))
        return false;
    changed = false;
    return true;
}

CString Materials_DefaultPath(const char* dataFolder)
{
    CString p(dataFolder ? dataFolder : "");
    // A separator is added only where one is lacking; an empty or null folder gives the relative
    // path "conf/materials.txt".
    if (!p.IsEmpty() && p[p.GetLength() - 1] != '/' && p[p.GetLength() - 1] != '\\')
        p += "/";
    return p + "conf/materials.txt";
}

CMaterialRec& Materials_DocumentCurrent()
{
    static CMaterialRec current;
    return current;
}
