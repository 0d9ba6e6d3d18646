/*
 * Holds, copies, stores and reads one machining definition, which owns its cycle page, its tool
 * and its strategies record. The tool index ties the definition to the shared document tool list,
 * while the tool itself is a private copy, so loading, previewing and the older record lines must
 * keep the two in step. The DefUsi_Legacy functions work on no argument object but on the edited
 * definition registered through DefUsi_SetEdited, which therefore has to be set before they are
 * called. The tool number should be applied before feeds and coolant, since these look up the
 * document tool by the index it sets.
 */
#include "tools/DefUsi.h"

#include "base/CArchive.h"
#include "tools/MachiningDocument.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "operations/OneUsinage.h"
#include "operations/Strategies.h"
#include "tools/CyclesUsi.h"
#include "tools/ToolList.h"

namespace {

// Neither pointer owns its object; nothing here deletes through them.
CDefUsi* g_edited = nullptr;
COneUsinage* g_working = nullptr;

// The page is built on the first call and the same one is returned afterwards, so every caller
// here sees the same tools and indices.
CToolListPage& DocumentToolList()
{
    static CToolListPage page(CToolListPage::IDD_DOCUMENT);
    return page;
}

CToolListPage& DatabaseToolList()
{
    static CToolListPage page(CToolListPage::IDD_DATABASE);
    return page;
}

// Reads past a block whose reader is missing, up to its closing line.
void SkipBlock(CArchive& ar, const char* closing)
{
    // The closing line is consumed too, so the caller continues with the line after the block; the
    // end of the archive also stops the loop.
    CString line;
    while (ar.ReadString(line))
        if (line.Find(closing) >= 0)
            return;
}

} // namespace

void DefUsi_SetEdited(CDefUsi* definition)
{
    g_edited = definition;
}

CDefUsi* DefUsi_GetEdited()
{
    return g_edited;
}

void DefUsi_SetWorkingOperation(COneUsinage* operation)
{
    g_working = operation;
}

COneUsinage* DefUsi_GetWorkingOperation()
{
    return g_working;
}

CDefUsi::CDefUsi(CWnd* parent) : CDialog(IDD, parent), tool(new CTool) {}

CDefUsi::~CDefUsi()
{
    DestroyPages();
    // The legacy functions dereference this pointer after a null test only, so it must not outlive
    // the object.
    if (g_edited == this)
        g_edited = nullptr;
    delete cycle;
    delete tool;
    delete strategies;
}

void CDefUsi::CopyFrom(const CDefUsi& other)
{
    if (&other == this)
        return;
    cut_conditions.Copy(other.cut_conditions);
    // A cycle page that exists on one side only is left alone: this function neither creates nor
    // deletes one.
    if (cycle && other.cycle)
        cycle->CopyFrom(*other.cycle);
    if (other.tool) {
        if (!tool)
            tool = new CTool;
        Tool_Copy(*other.tool, *tool);
    }
    tool_index = other.tool_index;
    use_tool_cut_condition = other.use_tool_cut_condition;
    if (strategies && other.strategies)
        *strategies = *other.strategies;
}

CTool* CDefUsi::GetDbTool() const
{
    return DocumentToolList().GetToolOf(tool_index, use_tool_cut_condition != 0, cut_conditions);
}

double CDefUsi::GetToolDiameter() const
{
    return tool ? tool->diameter.value : 0.0;
}

int CDefUsi::StrategiesModeOfCycle() const
{
    // Without a cycle page the id is 0, which falls through to milling.
    const int id = cycle ? cycle->GetDialogId() : 0;
    if (id == CCyclesUsi::IDD_TURNING)
        return CStrategies::MODE_TURNING;
    if (id == CCyclesUsi::IDD_DRILLING)
        return CStrategies::MODE_DRILLING;
    return CStrategies::MODE_MILLING;
}

CDefUsi* CDefUsi::Clone() const
{
    CDefUsi* copy = new CDefUsi(nullptr);
    // CopyFrom fills only a page and a strategies record that the target already has, so both must
    // exist in the copy before it runs.
    if (cycle)
        copy->cycle = cycle->Clone();
    if (strategies)
        copy->CreateStrategies(StrategiesModeOfCycle());
    copy->CopyFrom(*this);
    return copy;
}

void CDefUsi::CreateStrategies(int mode)
{
    delete strategies;
    strategies = new CStrategies;
    strategies->mode = static_cast<BYTE>(mode);
}

void CDefUsi::SetCycle(CCyclesUsi* page)
{
    // Passing the current page again must return here, otherwise the delete below would destroy
    // the page being kept. From this call on the definition owns the page.
    if (page == cycle)
        return;
    delete cycle;
    cycle = page;
}

void CDefUsi::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        ar.WriteString("<machining_definition>\n");
        ar.WriteString("<version = 1.0 />\n");
        CString line;
        line.Format("<tool_num=\"%d\" use_tool_cut_condition=\"%d\"/>\n", tool_index,
                    use_tool_cut_condition ? 1 : 0);
        ar.WriteString(line);
        if (cycle)
            cycle->Serialize(ar);
        cut_conditions.Serialize(ar);
        if (strategies)
            strategies->Serialize(ar);
        ar.WriteString("</machining_definition>\n");
        return;
    }

    CString raw, line, value;
    // The blocks may come in any order, but a cycle page must be attached beforehand: it receives
    // its parameters here and decides the mode of a strategies record created on the way.
    while (ar.ReadString(raw)) {
        if (!Split_Param_Line(raw, line, value))
            continue;
        if (line.Find("<version") >= 0)
            continue;
        if (line.Find("<tool_num") >= 0) {
            int v[2] = {tool_index, use_tool_cut_condition};
            Read_Ints(line, v);
            tool_index = v[0];
            use_tool_cut_condition = v[1] != 0 ? 1 : 0;
            // An index outside the document tool list keeps the own tool.
            if (const CTool* listed = DocumentToolList().GetTool(tool_index)) {
                if (!tool)
                    tool = new CTool;
                Tool_Copy(*listed, *tool);
            }
        } else if (line.Find("<cycle_params>") >= 0) {
            if (cycle)
                cycle->Serialize(ar);
            else
                SkipBlock(ar, "</cycle_params>");
        } else if (line.Find("<cut_conditions>") >= 0) {
            cut_conditions.Serialize(ar);
        } else if (line.Find("<strategies>") >= 0) {
            if (!strategies)
                CreateStrategies(StrategiesModeOfCycle());
            strategies->Serialize(ar);
        } else {
            break;
        }
    }
}

// Works on the definition of the document's edited operation, which need not be this object.
void CDefUsi::PreviewToolpath()
{
    CMachiningDocument* doc = GetMachiningDocument();
    COneUsinage* operation = doc ? doc->GetEditedOperation() : nullptr;
    CDefUsi* definition = operation ? operation->GetDefUsi() : nullptr;
    if (!definition)
        return;
    CToolListPage& list = DocumentToolList();
    const int previous = definition->tool_index;
    const int index = list.Add(definition->tool);
    // The path is rebuilt while the index points at the copy. With 5 tools in the list the copy
    // sits at index 5, and after the rebuild both the copy and the index are taken back.
    definition->tool_index = index;
    // The rebuild must leave the end of the list as it is, because RemoveLast below removes
    // whatever tool is last.
    operation->UpdateAfterEdit();
    if (index != -1)
        list.RemoveLast();
    // The appended copy is gone: the definition refers to its own tool again.
    definition->tool_index = previous;
}

void DefUsi_LegacyToolNumber(int number)
{
    CDefUsi* definition = g_edited;
    if (!definition || !definition->tool)
        return;
    // The number in the record counts from 1 and the list from 0, so number 3 reads index 2.
    CToolListPage& database = DatabaseToolList();
    database.DeleteAll();
    database.Load(FALSE);
    if (const CTool* listed = database.GetTool(number - 1))
        Tool_Copy(*listed, *definition->tool);
    definition->tool_index = DocumentToolList().FindOrAdd(definition->tool);
}

void DefUsi_LegacyFeedrate(bool toolDefault)
{
    CDefUsi* definition = g_edited;
    if (!definition)
        return;
    // Only the flag changes in this case; the definition's own feeds keep their values.
    if (!toolDefault) {
        definition->use_tool_cut_condition = 0;
        return;
    }
    // When the index is not in the document list the own feeds stay unchanged, yet the flag is
    // still set below.
    if (const CTool* listed = DocumentToolList().GetTool(definition->tool_index))
        for (int i = 0; i < TOOL_FEED_COUNT; ++i)
        {
            definition->cut_conditions.feeds[i] = listed->cut_conditions.feeds[i];
            definition->cut_conditions.feed_values[i] = listed->cut_conditions.feed_values[i];
        }
    definition->use_tool_cut_condition = 1;
}

// Shares the flag with DefUsi_LegacyFeedrate, so the later of the two calls decides its value.
void DefUsi_LegacyCoolant(bool toolDefault, int coolant)
{
    CDefUsi* definition = g_edited;
    if (!definition)
        return;
    if (!toolDefault) {
        definition->cut_conditions.coolant = coolant;
        definition->use_tool_cut_condition = 0;
        return;
    }
    if (const CTool* listed = DocumentToolList().GetTool(definition->tool_index))
        definition->cut_conditions.coolant = listed->cut_conditions.coolant;
    definition->use_tool_cut_condition = 1;
}

const CTool* DefUsi_EditedDbTool()
{
    CDefUsi* definition = g_edited;
    // The index is checked first, so an edited definition with index -1 or a stale index gives
    // null without calling GetDbTool.
    if (!definition || !DocumentToolList().GetTool(definition->tool_index))
        return nullptr;
    return definition->GetDbTool();
}
