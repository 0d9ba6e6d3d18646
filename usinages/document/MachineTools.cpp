// The document's tools against the active machine's tool file: after a change of machine each
// machining takes the machine's own tool that can do its work (its pocket, its conditions);
// the tools that the machine does not have are named, and so are the holes that the tools
// now in use leave too small.
#include "document/UsinagesDoc.h"

#include <vector>

#include "drilling_turning/holes/HoleToolCheck.h"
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

} // namespace

CString CUsinagesDoc::MatchToolsToMachine()
{
    CString taken, missing;
    if (!m_ToolsDatabase)
        return CString();
    CTypedPtrList<CPtrList, CDefUsi*> definitions;
    GetDefinitions(definitions);
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        CDefUsi* def = definitions.GetNext(pos);
        CTool* tool = def->GetTool();
        if (!tool || MachineToolInPocket(*m_ToolsDatabase, *tool))
            continue;
        const CTool* replacement = nullptr;
        for (int i = 0; i < m_ToolsDatabase->GetCount() && !replacement; ++i)
            if (const CTool* t = m_ToolsDatabase->GetTool(i); t && Tool_SameCutter(*t, *tool))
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
    }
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
