/*
 * Edits a pocket's machining definitions and reads or writes them as a cycle library. The
 * definitions and their display rows are two separate sequences matched only by index, so an edit
 * must change both at the same position. In a library file a tool record applies to the
 * definitions after it, until the next tool record. Deleting a definition or reading a library
 * ends by having the current document link the tools again.
 */
#include "tools/Pocket_dialog.h"

#include "base/CArchive.h"
#include "base/CFile.h"
#include "base/strtable.h"
#include "tools/MachiningDocument.h"
#include "operations/Strategies.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolFile.h"
#include "tools/ToolList.h"

namespace {

const StringTableRow kListTitles[] = {
    {5014, "Cycle     "},
    {5016, "Nb ou Prof passes"},
    {5017, "Outil"},
    {5018, "Diametre"},
    {5019, "N\xB0 de Poche"},
};

// Texts that AfxLoadString already finds are kept, and the table only fills the gaps.
void RegisterListTitles()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    CString probe;
    for (const StringTableRow& row : kListTitles)
        if (!AfxLoadString(row.id, probe))
            RegisterStringTable(&row, 1);
}

// Created on first use and shared by both library methods: reading gets tool indexes from its
// FindOrAdd, and writing looks them up with GetTool.
CToolListPage& DocumentToolList()
{
    static CToolListPage page(CToolListPage::IDD_DOCUMENT);
    return page;
}

} // namespace

int CDefinitionRows::Append()
{
    m_rows.emplace_back();
    return GetCount() - 1;
}

void CDefinitionRows::Remove(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    m_rows.erase(m_rows.begin() + row);
}

void CDefinitionRows::SetItemText(int row, int column, const char* text)
{
    if (row < 0 || row >= GetCount() || column < 0 || column >= COLUMN_COUNT)
        return;
    m_rows[static_cast<size_t>(row)].cells[column] = text ? text : "";
}

CString CDefinitionRows::GetItemText(int row, int column) const
{
    if (row < 0 || row >= GetCount() || column < 0 || column >= COLUMN_COUNT)
        return CString();
    return m_rows[static_cast<size_t>(row)].cells[column];
}

int CDefinitionRows::GetSelected() const
{
    for (int i = 0; i < GetCount(); ++i)
        if (m_rows[static_cast<size_t>(i)].selected)
            return i;
    return -1;
}

void CDefinitionRows::Select(int row)
{
    for (int i = 0; i < GetCount(); ++i) {
        m_rows[static_cast<size_t>(i)].selected = (i == row);
        m_rows[static_cast<size_t>(i)].focused = (i == row);
    }
}

void CDefinitionRows::SwapTexts(int a, int b)
{
    if (a < 0 || b < 0 || a >= GetCount() || b >= GetCount())
        return;
    // The selected and focused states stay where they are, so a caller that moves a definition
    // must call Select on its new row.
    for (int c = 0; c < COLUMN_COUNT; ++c)
        std::swap(m_rows[static_cast<size_t>(a)].cells[c], m_rows[static_cast<size_t>(b)].cells[c]);
}

CPocket_dialog::CPocket_dialog(UINT templateId, CWnd* parent, COneUsinage* owner) : CUsiDialog(templateId, parent)
{
    m_Owner = owner;
}

CPocket_dialog::~CPocket_dialog() = default;

CPocket_dialog& CPocket_dialog::CopyParams(const CPocket_dialog& other)
{
    if (&other == this)
        return *this;
    m_Owner = other.m_Owner;
    m_Context = other.m_Context;
    m_LibraryPath = other.m_LibraryPath;
    CUsiDialog::CopyParams(other);
    return *this;
}

CString CPocket_dialog::ColumnTitle(int column)
{
    RegisterListTitles();
    // An id of 0 means that the title comes from the fixed table: column 4 loads string 5016,
    // column 5 gives "Off Z".
    static const int ids[CDefinitionRows::COLUMN_COUNT] = {5014, 0, 0, 0, 5016, 0, 0, 5017, 5018, 5019};
    static const char* const fixed[CDefinitionRows::COLUMN_COUNT] = {"", " X ", " Y ", " Z ", "", "Off Z",
                                                                      "Off contour", "", "", ""};
    if (column < 0 || column >= CDefinitionRows::COLUMN_COUNT)
        return CString();
    return ids[column] ? LoadString(static_cast<UINT>(ids[column])) : CString(fixed[column]);
}

// Accepts the -1 that GetSelected returns for no selection and answers null, so callers need only
// the one test.
CDefUsi* CPocket_dialog::DefinitionAt(int index) const
{
    if (index < 0 || index >= m_DefUsiList.GetCount())
        return nullptr;
    POSITION pos = m_DefUsiList.FindIndex(index);
    return pos ? m_DefUsiList.GetAt(pos) : nullptr;
}

void CPocket_dialog::RelinkTools()
{
    if (CMachiningDocument* doc = GetMachiningDocument())
        doc->UpdateToolLinks(&m_DefUsiList);
}

void CPocket_dialog::InitDefinitionList()
{
    m_DefinitionRows.RemoveAll();
    for (POSITION pos = m_DefUsiList.GetHeadPosition(); pos;) {
        CDefUsi* def = m_DefUsiList.GetNext(pos);
        // The row is added even for a definition without a cycle; a blank row keeps the later
        // indexes in step.
        const int row = m_DefinitionRows.Append();
        if (def && def->cycle)
            def->cycle->FillListRow(m_DefinitionRows, def->tool, row);
    }
}

void CPocket_dialog::OnCopyDefinition()
{
    CDefUsi* selected = DefinitionAt(m_DefinitionRows.GetSelected());
    if (!selected)
        return;
    // The copy goes to the end of both sequences, and the selection stays on the original.
    CDefUsi* copy = selected->Clone();
    const int row = m_DefinitionRows.Append();
    if (copy->cycle)
        copy->cycle->FillListRow(m_DefinitionRows, copy->tool, row);
    m_DefUsiList.AddTail(copy);
}

void CPocket_dialog::OnDeleteDefinition()
{
    const int row = m_DefinitionRows.GetSelected();
    if (row >= 0 && row < m_DefUsiList.GetCount()) {
        m_DefinitionRows.Remove(row);
        POSITION pos = m_DefUsiList.FindIndex(row);
        // The pointer is fetched before RemoveAt, which ends the use of pos. The list holds bare
        // pointers, so the definition is deleted separately.
        CDefUsi* def = m_DefUsiList.GetAt(pos);
        m_DefUsiList.RemoveAt(pos);
        delete def;
    }
    RelinkTools();
}

void CPocket_dialog::OnMoveDefinitionDown()
{
    const int row = m_DefinitionRows.GetSelected();
    if (row < 0 || row + 1 >= m_DefinitionRows.GetCount() || row + 1 >= m_DefUsiList.GetCount())
        return;
    m_DefinitionRows.SwapTexts(row, row + 1);
    POSITION pos = m_DefUsiList.FindIndex(row);
    CDefUsi* def = m_DefUsiList.GetAt(pos);
    m_DefUsiList.RemoveAt(pos);
    // With the definition taken out, its former successor sits at index row. Moving A down in A,
    // B, C leaves B, C, and inserting after index 0 gives B, A, C.
    m_DefUsiList.InsertAfter(m_DefUsiList.FindIndex(row), def);
    m_DefinitionRows.Select(row + 1);
}

void CPocket_dialog::OnMoveDefinitionUp()
{
    const int row = m_DefinitionRows.GetSelected();
    if (row <= 0 || row >= m_DefUsiList.GetCount())
        return;
    m_DefinitionRows.SwapTexts(row, row - 1);
    POSITION pos = m_DefUsiList.FindIndex(row);
    CDefUsi* def = m_DefUsiList.GetAt(pos);
    m_DefUsiList.RemoveAt(pos);
    // The predecessor's index is not affected by the removal. Moving C up in A, B, C leaves A, B,
    // and inserting before index 1 gives A, C, B.
    m_DefUsiList.InsertBefore(m_DefUsiList.FindIndex(row - 1), def);
    m_DefinitionRows.Select(row - 1);
}

bool CPocket_dialog::ReadCycleLibrary(const char* path)
{
    // The path is remembered even when the file then fails to open.
    m_LibraryPath = path ? path : "";
    CFile file;
    if (!file.Open(m_LibraryPath.GetString(), CFile::modeRead | CFile::shareDenyWrite)) {
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->ReportFileError(m_LibraryPath.GetString(), false);
        return false;
    }
    bool tagFound = false;
    {
        // The archive works on the file object, so the inner block ends its life before the file
        // is closed.
        CArchive ar(&file, CArchive::load);
        CString line;
        // Only the first line is tested. Without the tag nothing is appended and the result is
        // false, with no error reported.
        if (ar.ReadString(line) && line.Find("<CYCLES_POCHES>") >= 0) {
            tagFound = true;
            CTool working;
            // Working tool and index persist from line to line, so several definitions can follow
            // one tool record. The index stays -1 until the first tool has been read.
            int currentIndex = -1;
            CToolListPage& docList = DocumentToolList();
            // Reading runs to the end of the file; lines with neither tag, the closing one
            // included, are passed over.
            while (ar.ReadString(line)) {
                if (line.Find("<Tool>") >= 0) {
                    Tool_Serialize(working, ar);
                    currentIndex = docList.FindOrAdd(&working);
                } else if (line.Find("<machining_definition>") >= 0) {
                    CDefUsi* def = new CDefUsi(nullptr);
                    // Strategies and a pocket cycle are in place before Serialize runs; the row
                    // code below uses the cycle without testing it.
                    def->CreateStrategies(CStrategies::MODE_MILLING);
                    def->SetCycle(new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_POCKET, nullptr, 0.0, 0.0));
                    CDefUsi* previousEdited = DefUsi_GetEdited();
                    // The definition being read is the edited one only during Serialize; the
                    // previous one is put back straight afterwards.
                    DefUsi_SetEdited(def);
                    def->Serialize(ar);
                    DefUsi_SetEdited(previousEdited);
                    // Set after Serialize, so the index and tool copy from the preceding tool
                    // record stand whatever it has read.
                    def->tool_index = currentIndex;
                    Tool_Copy(working, *def->tool);
                    const int row = m_DefinitionRows.Append();
                    m_DefinitionRows.SetItemText(row, 0, Strategy_Name(def->cycle->strategy));
                    def->cycle->FillListRow(m_DefinitionRows, def->tool, row);
                    m_DefUsiList.AddTail(def);
                }
            }
        }
        ar.Close();
    }
    file.Close();
    // One call after the loop covers all the definitions just read.
    if (tagFound)
        RelinkTools();
    return tagFound;
}

bool CPocket_dialog::WriteCycleLibrary(const char* path)
{
    // Tested before the file is opened, because modeCreate would empty an existing library.
    if (m_DefUsiList.IsEmpty())
        return false;
    m_LibraryPath = path ? path : "";
    CFile file;
    if (!file.Open(m_LibraryPath.GetString(), CFile::modeCreate | CFile::modeWrite | CFile::shareExclusive)) {
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->ReportFileError(m_LibraryPath.GetString(), true);
        return false;
    }
    BOOL written = TRUE;
    {
        CArchive ar(&file, CArchive::store);
        ar.WriteString("<CYCLES_POCHES>\n");
        for (POSITION pos = m_DefUsiList.GetHeadPosition(); pos;) {
            CDefUsi* def = m_DefUsiList.GetNext(pos);
            // A definition whose index names no document tool takes its own tool copy, so
            // that a tool record precedes every definition.
            CTool* tool = DocumentToolList().GetTool(def->tool_index);
            if (!tool)
                tool = def->tool;
            if (tool)
                Tool_Serialize(*tool, ar);
            def->Serialize(ar);
        }
        ar.WriteString("</CYCLES_POCHES>");
        // Buffered data may be written only at this point, so the result of Close counts as part
        // of the writing.
        written = ar.Close();
    }
    // The file is closed even when the archive has failed, and a failure of either one is
    // reported.
    const BOOL closed = file.Close();
    if (!written || !closed) {
        if (CMachiningDocument* doc = GetMachiningDocument())
            doc->ReportFileError(m_LibraryPath.GetString(), true);
        return false;
    }
    return true;
}
