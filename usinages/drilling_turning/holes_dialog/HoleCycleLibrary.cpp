/*
 * Saves drilling definitions with their tools as tagged text and reads them back. The link between
 * the two is the order of the blocks: the reader keeps the last tool and gives a copy and its
 * document index to each definition that follows. A block is gathered whole in memory before it is
 * parsed, so a cut one adds nothing to the tool list.
 */
#include "drilling_turning/holes_dialog/HoleCycleLibrary.h"

#include "base/CFile.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolFile.h"
#include "tools/ToolList.h"

void HoleLibrary_Write(CArchive& ar, CDefUsiList& definitions)
{
    ar.WriteString("<CYCLES_PERCAGES>\n");
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        CDefUsi* def = definitions.GetNext(pos);
        // A definition whose index names no document tool is written with its own tool.
        CTool* tool = page.GetTool(def->tool_index);
        if (!tool)
            tool = def->GetTool();
        if (tool)
            Tool_Serialize(*tool, ar);
        const int index = def->tool_index;
        // The index means something only in this document, so -1 is written; the live definition
        // gets its own back straight after.
        def->tool_index = -1;
        def->Serialize(ar);
        def->tool_index = index;
    }
    ar.WriteString("</CYCLES_PERCAGES>");
}

namespace {

// The lines up to and with the one holding the end tag, into the memory file (rewound). False
// when the archive ends before it.
bool TakeBlock(CArchive& ar, const char* endTag, CMemFile& into)
{
    CString l;
    while (ar.ReadString(l)) {
        // ReadString drops the line end, which the parser of the block needs to tell lines apart.
        const CString out = l + "\n";
        into.Write(out.GetString(), static_cast<UINT>(out.GetLength()));
        if (l.Find(endTag) >= 0) {
            into.SeekToBegin();
            return true;
        }
    }
    return false;
}

} // namespace

int HoleLibrary_Read(CArchive& ar, std::vector<CDefUsi*>& definitions)
{
    CString line;
    if (!ar.ReadString(line) || line.Find("<CYCLES_PERCAGES>") < 0)
        return HOLE_LIBRARY_NOT_A_LIBRARY;
    CToolListPage page(CToolListPage::IDD_DOCUMENT);
    CTool scratch;
    bool haveTool = false;
    int toolIndex = -1;
    while (ar.ReadString(line)) {
        if (line.Find("</CYCLES_PERCAGES>") >= 0)
            return HOLE_LIBRARY_READ;
        if (line.Find("<Tool>") >= 0) {
            CMemFile block;
            if (!TakeBlock(ar, "</Tool>", block))
                return HOLE_LIBRARY_CUT;
            CArchive in(&block, CArchive::load);
            CTool tool;
            Tool_Serialize(tool, in);
            Tool_Copy(tool, scratch);
            toolIndex = page.FindOrAdd(&scratch);
            haveTool = true;
        } else if (line.Find("<machining_definition>") >= 0) {
            CMemFile block;
            if (!TakeBlock(ar, "</machining_definition>", block))
                return HOLE_LIBRARY_CUT;
            CArchive in(&block, CArchive::load);
            auto* def = new CDefUsi;
            def->SetCycle(new CCycles_percages);
            DefUsi_SetEdited(def);
            def->tool_index = toolIndex;
            if (haveTool && def->GetTool())
                Tool_Copy(scratch, *def->GetTool());
            def->Serialize(in);
            // The definition was written with index -1, so index and tool are set again after the
            // read, which may have replaced them.
            def->tool_index = toolIndex;
            if (haveTool && def->GetTool())
                Tool_Copy(scratch, *def->GetTool());
            DefUsi_SetEdited(nullptr);
            definitions.push_back(def);
        }
    }
    // Reached only when the input ends without the closing tag; definitions already added stay
    // with the caller.
    return HOLE_LIBRARY_CUT;
}
