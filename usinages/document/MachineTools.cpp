// The document's tools against the active machine's tool file: after a change of machine each
// machining takes the machine's own tool that can do its work (its pocket, its conditions);
// the tools that the machine does not have are named, and so are the holes that the tools
// now in use leave too small.
#include "document/UsinagesDoc.h"

#include <clocale>
#include <memory>
#include <vector>

#include "document/AppState.h"
#include "drilling_turning/holes/HoleToolCheck.h"
#include "fleetbank/Fleetbank.h"
#include "drilling_turning/holes/Percages.h"
#include "operations/OneUsinage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// "T5 Fraise carbure 3 dents D6".
CString MachineToolText(const CTool& t)
{
    CString s;
    s.Format("T%s %s", t.poc_num.GetText().GetString(), t.description.GetString());
    return s;
}

// The machine's tool in the wanted one's pocket that can do its work.
const CTool* MachineToolInPocket(CToolListPage& machine, const CTool& wanted)
{
    for (int i = 0; i < machine.GetCount(); ++i)
        if (const CTool* t = machine.GetTool(i))
            if (t->poc_num.GetText() == wanted.poc_num.GetText() && Tool_SameCutter(*t, wanted))
                return t;
    return nullptr;
}

bool SamePlacedTool(const CTool& a, const CTool& b)
{
    return a.poc_num.GetText() == b.poc_num.GetText() && a.description == b.description && ToolParams_Equal(a, b);
}

} // namespace

CString CUsinagesDoc::MatchToolsToMachine()
{
    CString taken, missing;
    if (!m_ToolsDatabase)
        return CString();
    CTypedPtrList<CPtrList, CDefUsi*> definitions;
    GetDefinitions(definitions);
    std::vector<PlacedTool> placed;
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        CDefUsi* def = definitions.GetNext(pos);
        CTool* tool = def->GetTool();
        if (!tool)
            continue;
        // What the machining asks of its tool: a tool an earlier change of machine put in
        // place asks what the one it replaced asked.
        CTool wanted;
        Tool_Copy(*tool, wanted);
        for (const PlacedTool& p : m_PlacedTools)
            if (SamePlacedTool(*p.tool, *tool)) {
                wanted.cut_length = p.cutLength;
                wanted.length = p.length;
                break;
            }
        if (MachineToolInPocket(*m_ToolsDatabase, wanted))
            continue;
        const CTool* replacement = nullptr;
        for (int i = 0; i < m_ToolsDatabase->GetCount() && !replacement; ++i)
            if (const CTool* t = m_ToolsDatabase->GetTool(i); t && Tool_SameCutter(*t, wanted))
                replacement = t;
        const CString was = MachineToolText(*tool);
        if (!replacement) {
            if (missing.Find(" " + was + "\n") < 0)
                missing += " " + was + "\n";
            continue;
        }
        const CString line = " " + was + " -> " + MachineToolText(*replacement) + "\n";
        if (taken.Find(line) < 0)
            taken += line;
        Tool_Copy(*replacement, *tool);
        PlacedTool p{std::make_unique<CTool>(), wanted.cut_length, wanted.length};
        Tool_Copy(*replacement, *p.tool);
        placed.push_back(std::move(p));
    }
    // The tools put in place now, then those of earlier changes still in use.
    for (PlacedTool& p : m_PlacedTools) {
        bool used = false;
        for (POSITION pos = definitions.GetHeadPosition(); pos && !used;)
            if (const CTool* t = definitions.GetNext(pos)->GetTool())
                used = SamePlacedTool(*p.tool, *t);
        bool again = false;
        for (const PlacedTool& q : placed)
            again = again || SamePlacedTool(*p.tool, *q.tool);
        if (used && !again)
            placed.push_back(std::move(p));
    }
    m_PlacedTools = std::move(placed);
    CString report;
    if (!taken.IsEmpty())
        report += "Les outils suivants sont remplac\xE9s par ceux de la base outils de la machine :\n" + taken;
    if (!missing.IsEmpty())
        report += CString(report.IsEmpty() ? "" : "\n") +
                  "Les outils suivants ne sont pas dans la base outils de la machine, v\xE9rifiez les usinages "
                  "qui les utilisent :\n" + missing;
    const CString holes = HolesLeftSmallText();
    if (!holes.IsEmpty())
        report += CString(report.IsEmpty() ? "" : "\n") + holes;
    if (!report.IsEmpty())
        report = "Machine \xAB " + m_Machine.name + " \xBB\n\n" + report;
    return report;
}

void CUsinagesDoc::ReadMachine(const CFleetbank& bank)
{
    bank.GetCurMachineProperties(&m_Machine);
    bank.GetCurMecaProperties(&m_Meca);
    bank.GetCurFilesProperties(&m_Files);
    bank.GetCurFeedProperties(&m_Feeds);
    bank.GetCurAxisProperties(&m_Axes);
    std::setlocale(LC_NUMERIC, "C");
}

CString CUsinagesDoc::MachineToolFilePath() const
{
    CString file = m_Meca.tool_file;
    if (file.IsEmpty() || file == "DEFAULT")
        file = "tools.tls";
    if (file.Find(':') < 0 && file.Find('/') < 0 && file.Find('\\') < 0)
        file = MivoSettings().systemFilesFolder + "/conf/" + file;
    return file;
}

CString CUsinagesDoc::TakeMachineTools()
{
    m_ToolFile = MachineToolFilePath();
    CToolListPage::SetToolFilePath(m_ToolFile);
    m_ToolsDatabase->DeleteAll();
    m_ToolsDatabase->Load(FALSE);
    std::setlocale(LC_NUMERIC, "C");
    return MatchToolsToMachine();
}

CString CUsinagesDoc::HolesLeftSmallText()
{
    std::vector<HoleLeftSmall> all;
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        auto* set = dynamic_cast<CPercages*>(m_Usinages.GetNext(pos));
        if (!set || !set->IsGeometryItem() || !set->GetRecord())
            continue;
        std::vector<CDefUsi*> definitions;
        for (POSITION m = m_Usinages.GetHeadPosition(); m;) {
            COneUsinage* op = m_Usinages.GetNext(m);
            if (op != set && op->group == set->group && op->GetState() != USI_STATE_DISABLED && op->GetDefUsi())
                definitions.push_back(op->GetDefUsi());
        }
        for (const HoleLeftSmall& h : Hole_LeftSmall(*set->GetRecord(), definitions))
            all.push_back(h);
    }
    return Hole_LeftSmallText(all);
}
