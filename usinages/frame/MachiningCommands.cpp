// The main frame's machining commands: the new operations of the "&Fraisage" and "&Tournage"
// menus, the tool, materials and machine databases, the machining order, and the
// post-processing run.
#include "frame/MainFrame.h"

#include <clocale>
#include <cstdio>
#include <cstring>

#include "base/dynlib.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "ui/CmdUI.h"
#include "document/AppState.h"
#include "document/SortCriteria.h"
#include "document/UsinagesDoc.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/Percages.h"
#include "fleetbank/Fleetbank.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "frame/ListCtrlLayer.h"
#include "frame/UsinagesView.h"
#include "geometry/Referentiel.h"
#include "milling/StrategyMessages.h"
#include "operations/GearProfile.h"
#include "operations/Gravures.h"
#include "operations/Poches.h"
#include "operations/ProfilsUser.h"
#include "operations/TurnTronconnage.h"
#include "pp_host/PpRun.h"
#include "shapes/GravuresImages.h"
#include "shapes/ModelStl.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/BdMaterials.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Gravure_dialog.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "tools/pages/ToolUsiDlg.h"

namespace {

// Empties the definitions list of an editor whose operation is dropped. The list itself stays
// usable, and a call on an empty list does nothing.
void DeleteDefinitions(CDefUsiList& list)
{
    while (!list.IsEmpty())
        delete list.RemoveHead();
}

// One machining per definition, numbered from 1 in list order, each on a tool of the
// document's list (an equal one, else a copy appended). rebuild: each path is made before the
// machining is added.
void AddMachinings(CUsinagesDoc& doc, COneUsinage& shape, CDefUsiList& definitions, bool rebuild)
{
    int n = 1;
    // GetNext moves pos on before the body runs, so the continue for a refused machining goes to
    // the next definition instead of looping on the same one.
    for (POSITION pos = definitions.GetHeadPosition(); pos;) {
        CDefUsi* def = definitions.GetNext(pos);
        // The tool index is written into the definition before NewMachining receives it. A
        // definition without a tool, or a document without a tool list, keeps the index it had.
        if (def->GetTool() && doc.m_DocTools)
            def->tool_index = doc.m_DocTools->FindOrAdd(def->GetTool());
        // The number goes up even when NewMachining returns null: of three definitions whose
        // second gives nothing, the machinings are numbered 1 and 3.
        COneUsinage* m = shape.NewMachining(def, n++);
        if (!m)
            continue;
        if (rebuild)
            m->UpdateAfterEdit();
        doc.AddUsinage(m);
    }
}

// Removes the operation from the tail of the document's list (where it was appended).
void RemoveTail(CUsinagesDoc& doc, COneUsinage* op)
{
    // The tail is tried first because RunShapeEditor and NewSheetOperation append the operation
    // just before their editor runs; Find covers a list that grew meanwhile. An operation that is
    // not in the list leaves it unchanged. The operation itself is not freed here: the caller
    // deletes it afterwards.
    if (!doc.m_Usinages.IsEmpty() && doc.m_Usinages.GetTail() == op)
        doc.m_Usinages.RemoveTail();
    else if (POSITION pos = doc.m_Usinages.Find(op))
        doc.m_Usinages.RemoveAt(pos);
}

// Last step of an accepted editor. The shape is rebuilt on its own references before the
// machinings are made from it, and the toolpaths are recomputed once at the end, with the new
// machinings already in the document; that is why AddMachinings gets false for rebuild. Updating
// the views is left to the caller.
void FinishShape(CUsinagesDoc& doc, COneUsinage& op, CDefUsiList& definitions)
{
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    op.GetReferences(&a, &x, &y, &z, &d);
    op.Rebuild(a, x, y, z, d);
    doc.ShowInSidePanel(&op);
    AddMachinings(doc, op, definitions, false);
    doc.SetModifiedFlag(TRUE);
    doc.RecomputeToolpaths();
}

// The machine database library: the one the process holds, else loaded by name. Tests
// replace the finder.
HMODULE DefaultFleetbankFinder(const char* name)
{
    // A module the process already holds is preferred to a lookup by name. When neither gives one
    // the result is null, which OnMachineDatabase tests.
    if (HMODULE lib = Fleetbank_GetModule())
        return lib;
    return LoadLibrary(name);
}
// Never null: it starts on the default finder, and MachineDatabase_SetLibraryFinder puts the
// default back when given null. OnMachineDatabase therefore calls it without a test.
HMODULE (*g_FleetbankFinder)(const char*) = &DefaultFleetbankFinder;

// ---- machining order ----

CTool* ToolOf(const COneUsinage* op)
{
    // Null stands for a missing operation, definition or tool alike. ExchangeSort uses this to
    // leave toolless operations where they are.
    CDefUsi* def = op ? op->GetDefUsi() : nullptr;
    return def ? def->GetTool() : nullptr;
}

// The value of a turning tool counts twice so that it can be ranked with the other families: a
// turning tool of 4 ranks as 8, after a tool of 6 from another family.
double EffectiveDiameter(const CTool& t)
{
    const double d = t.diameter.GetValue();
    return t.Family == TOOL_FAMILY_TURN ? 2 * d : d;
}

double WorkFeed(const CTool& t) { return t.cut_conditions.feeds[FEED_WORK].GetValue(); }

// An operation without a definition or a cycle gives 0, and so ties with one whose strategy is 0.
int CycleIndex(const COneUsinage* op)
{
    CDefUsi* def = op->GetDefUsi();
    return def && def->cycle ? def->cycle->strategy : 0;
}

// Two nulls count as the same tool, but a single null would be dereferenced by Tool_Equal's
// arguments. The orders that call this run with needTools true in ExchangeSort, which keeps
// toolless operations out.
bool SameTool(const CTool* a, const CTool* b) { return a == b || Tool_Equal(*a, *b); }

// -1, 0, 1 by the tool type, then pocket-number text, then work feed (0 when all equal).
int CompareToolKeys(const CTool& a, const CTool& b)
{
    if (a.type != b.type)
        return a.type > b.type ? 1 : -1;
    // The pocket numbers are compared as text, character by character: "10" comes before "2", and
    // an empty text before both.
    const int text = std::strcmp(a.poc_num.GetText().GetString(), b.poc_num.GetText().GetString());
    if (text != 0)
        return text > 0 ? 1 : -1;
    const double fa = WorkFeed(a), fb = WorkFeed(b);
    return fa > fb ? 1 : (fa < fb ? -1 : 0);
}

// Whether b must come before a: order by tool.
bool ToolOrderBefore(const COneUsinage* a, const COneUsinage* b)
{
    const CTool* ta = ToolOf(a);
    const CTool* tb = ToolOf(b);
    // Two machinings of one shape that depend on nothing keep their order numbers whatever their
    // tools: number 1 stays before number 2 even when its tool has the larger diameter.
    if (a->group == b->group && a->dependence == 0 && b->dependence == 0)
        return a->orderNumber > b->orderNumber;
    if (!SameTool(ta, tb)) {
        if (ta->type != tb->type)
            return ta->type > tb->type;
        const double da = EffectiveDiameter(*ta), db = EffectiveDiameter(*tb);
        // Diameters that IsEqual takes as equal fall through to the pocket and feed keys instead
        // of being ranked by a rounding difference.
        if (!IsEqual(da, db))
            return da > db;
        // The types are already known to be equal here, so the pocket text decides and then the
        // work feed. Two different tools equal in all of these give false and keep their places.
        return CompareToolKeys(*ta, *tb) > 0;
    }
    // On one tool, the machinings are grouped by shape, and inside a shape they follow their order
    // numbers.
    if (a->group == b->group)
        return a->orderNumber > b->orderNumber;
    return a->group > b->group;
}

// Order by type.
bool TypeOrderBefore(const COneUsinage* a, const COneUsinage* b)
{
    if (a->group == b->group) {
        // A dependence other than 0 takes the place of the order number. With a dependence of 3 on
        // a and order number 2 without dependence on b, the keys are 3 and 2, so b goes first.
        // Equal keys fall through to the kind and the cycle.
        const int ka = a->dependence != 0 ? a->dependence : a->orderNumber;
        const int kb = b->dependence != 0 ? b->dependence : b->orderNumber;
        if (ka != kb)
            return ka > kb;
    }
    if (a->GetKind() != b->GetKind())
        return a->GetKind() > b->GetKind();
    return CycleIndex(a) > CycleIndex(b);
}

// The "Posages" key: no frame first, then the frames by address (fixed during one sort).
int CompareFrames(const COneUsinage* a, const COneUsinage* b)
{
    const CReferentiel* fa = a->attributes.GetReferential();
    const CReferentiel* fb = b->attributes.GetReferential();
    if (fa == fb)
        return 0;
    if (!fa)
        return -1;
    if (!fb)
        return 1;
    // std::less gives a total order even for pointers to unrelated objects, which the plain <
    // operator does not guarantee. The order follows the addresses, so it may differ from one run
    // of the program to the next.
    return std::less<const CReferentiel*>()(fa, fb) ? -1 : 1;
}

// Multi-criteria order: -1, 0, 1 of a's key against b's for one criterion (0: the next
// criterion decides).
int CompareCriterion(int criterion, const COneUsinage* a, const COneUsinage* b, bool* settledAfter)
{
    *settledAfter = false;
    const CTool* ta = ToolOf(a);
    const CTool* tb = ToolOf(b);
    switch (criterion) {
    case CSortCriteria::SORT_ORIGINS:
        return CompareFrames(a, b);
    case CSortCriteria::SORT_TOOL_TYPES:
        if (SameTool(ta, tb))
            return 0;
        *settledAfter = true;
        // A 0 from here means two different tools with the same type, pocket text and feed. As
        // settledAfter is set, MultiOrderBefore then leaves the pair in place and asks no later
        // criterion.
        return CompareToolKeys(*ta, *tb);
    case CSortCriteria::SORT_TOOL_DIAMETERS: {
        // Both tools are dereferenced without a test, so this criterion depends on the caller
        // having passed over toolless operations.
        const double da = EffectiveDiameter(*ta), db = EffectiveDiameter(*tb);
        if (IsEqual(da, db))
            return 0;
        return da > db ? 1 : -1;
    }
    case CSortCriteria::SORT_SHAPES:
        return a->group == b->group ? 0 : (a->group > b->group ? 1 : -1);
    case CSortCriteria::SORT_MACHINING_TYPES:
        if (a->GetKind() != b->GetKind())
            return a->GetKind() > b->GetKind() ? 1 : -1;
        return CycleIndex(a) == CycleIndex(b) ? 0 : (CycleIndex(a) > CycleIndex(b) ? 1 : -1);
    default:
        return 0;
    }
}

// Tells whether b must come before a, as ExchangeSort expects. The order numbers inside one shape
// are looked at first, and that test ignores the chosen directions; after it the first criterion
// that separates the pair decides. A full tie gives false.
bool MultiOrderBefore(const COneUsinage* a, const COneUsinage* b, const CSortCriteria& criteria)
{
    if (a->group == b->group && a->dependence == 0 && b->dependence == 0 && a->orderNumber > b->orderNumber)
        return true;
    for (int i = 0; i < 5; ++i) {
        // An empty slot is skipped and does not end the search, so a criterion chosen after a gap
        // still counts.
        const int c = criteria.m_Criteria[i];
        if (c == CSortCriteria::SORT_NONE)
            continue;
        bool settled = false;
        const int r = CompareCriterion(c, a, b, &settled);
        // Direction 0 is ascending, any other value descending. For diameters 10 and 6, r is 1:
        // direction 0 exchanges them, another direction leaves 10 first.
        if (r != 0)
            return criteria.m_Directions[i] == 0 ? r > 0 : r < 0;
        if (settled)
            return false;
    }
    return false;
}

// The exchange sort over the machining order; toolless operations are passed over when asked.
// True when anything was exchanged.
template <class Before>
bool ExchangeSort(CTypedPtrList<CObList, COneUsinage*>& list, bool needTools, Before before)
{
    bool exchanged = false;
    // Only the pointers are exchanged, the list nodes stay, so pa and pb remain valid throughout.
    // For keys 3, 1, 2 the first pass gives 1, 3, 2 and the second 1, 2, 3. A toolless operation
    // that is passed over keeps its exact position in the list.
    for (POSITION pa = list.GetHeadPosition(); pa; list.GetNext(pa)) {
        if (needTools && !ToolOf(list.GetAt(pa)))
            continue;
        POSITION pb = pa;
        list.GetNext(pb);
        while (pb) {
            // Read again on each round, because an exchange has put another operation at pa.
            COneUsinage* a = list.GetAt(pa);
            COneUsinage* b = list.GetAt(pb);
            if ((!needTools || ToolOf(b)) && before(a, b)) {
                list.SetAt(pa, b);
                list.SetAt(pb, a);
                exchanged = true;
            }
            list.GetNext(pb);
        }
    }
    return exchanged;
}

} // namespace

void MachineDatabase_SetLibraryFinder(HMODULE (*finder)(const char* name))
{
    // Null restores the default finder, so a test can undo its replacement this way.
    g_FleetbankFinder = finder ? finder : &DefaultFleetbankFinder;
}

// ---------------------------------------------------------------------------------------------
// New operations

// The editor of a new shape run modally on its operation, already in the document's list;
// Cancel (and, when asked, an editor that cannot open) takes the operation and its
// definitions away again.
template <class Dialog>
static void RunShapeEditor(CUsinagesDoc& doc, Dialog* dialog, COneUsinage* op, bool failedOpenCancels)
{
    // The operation gets its frame and its place in the document's list before the editor opens,
    // so the editor works on an operation the document already knows. Each way out must therefore
    // either finish the operation or take it away again.
    op->attributes.SetReferential(doc.GetCurrentRef());
    doc.m_Usinages.AddTail(op);
    dialog->SetOwner(op);
    const INT_PTR result = dialog->DoModal();
    if (result == IDCANCEL || (failedOpenCancels && result == -1)) {
        // The definitions are emptied first, while the operation built on this dialog still
        // exists; then the operation leaves the document's list, so that no pointer to it remains
        // there when it is deleted.
        DeleteDefinitions(dialog->m_DefUsiList);
        RemoveTail(doc, op);
        delete op;
        return;
    }
    FinishShape(doc, *op, dialog->m_DefUsiList);
    doc.UpdateAllViews(nullptr);
}

template <class Dialog, class Operation>
static void NewShapeWithDialog(CUsinagesDoc* doc, bool failedOpenCancels)
{
    if (!doc)
        return;
    // The dialog is made first because the operation's constructor takes it; SetOwner in
    // RunShapeEditor makes the link in the other direction.
    auto* dialog = new Dialog(nullptr, nullptr);
    RunShapeEditor(*doc, dialog, new Operation(dialog, doc->GetNewGroupNumber()), failedOpenCancels);
}

void CMainFrame::OnNewPocket() { NewShapeWithDialog<CPoches_dialog, CPoches>(GetDoc(), false); }

void CMainFrame::OnNewTextEngraving() { NewShapeWithDialog<CGravure_dialog, CGravures>(GetDoc(), true); }

// Does the work of NewShapeWithDialog by hand, because CPercages takes its group number before the
// dialog and CPercage_dialog is built with a single argument.
void CMainFrame::OnNewHoles()
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    auto* dialog = new CPercage_dialog(nullptr);
    RunShapeEditor(*doc, dialog, new CPercages(doc->GetNewGroupNumber(), dialog), true);
}

// Unlike RunShapeEditor, the dialog runs before any operation exists, so cancelling leaves the
// document's list untouched and uses no group number. The turning and radial holes pass true for
// rebuildEach, the repetitions false.
void CMainFrame::NewHolesFirst(int mode, bool radial, bool rebuildEach)
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    auto* dialog = new CPercage_dialog(nullptr);
    if (radial)
        dialog->SetRadial(1);
    dialog->MachiningType = mode;
    if (dialog->DoModal() == IDCANCEL) {
        DeleteDefinitions(dialog->m_DefUsiList);
        // No operation has been built on the dialog yet, so it is deleted here.
        delete dialog;
        return;
    }
    auto* op = new CPercages(doc->GetNewGroupNumber(), dialog);
    op->attributes.SetReferential(doc->GetCurrentRef());
    doc->m_Usinages.AddTail(op);
    dialog->SetOwner(op);
    doc->ShowInSidePanel(op);
    AddMachinings(*doc, *op, dialog->m_DefUsiList, rebuildEach);
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
}

void CMainFrame::OnNewRepetitions() { NewHolesFirst(CPercage_dialog::MACHINING_REPEAT, false, false); }
void CMainFrame::OnNewTurningHoles() { NewHolesFirst(CPercage_dialog::MACHINING_HOLES_MENU, false, true); }
void CMainFrame::OnNewRadialHoles() { NewHolesFirst(CPercage_dialog::MACHINING_HOLES_MENU, true, true); }

// The code is either one of the markers "**1**" to "**5**", each with its own operation class, or
// the path of a plug-in library, which falls to CProfils_user. The sheet is made first because the
// operations take it in their constructors.
void CMainFrame::NewSheetOperation(const CString& code, bool plugin)
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    auto* sheet = new CProfils_PSheet(this, code);
    const int group = doc->GetNewGroupNumber();
    COneUsinage* op = nullptr;
    if (code == "**1**")
        op = new CGravuresImages(sheet, group);
    else if (code == "**2**")
        op = new CTurnTronconnage(sheet, group);
    else if (code == "**3**")
        op = new CModelStl(sheet, group);
    else if (code == "**4**")
        op = new CGearProfile(sheet, group);
    else if (code == "**5**")
        op = new CRadialRectProfile(sheet, group);
    else
        op = new CProfils_user(sheet, group);
    op->attributes.SetReferential(doc->GetCurrentRef());
    // A plug-in of the conf folder draws plain geometry.
    if (plugin && code.Find("formes") < 0) {
        // The whole path is searched for "formes": a library that LoadPlugins found in that folder
        // keeps the colour and machinable state its constructor gave, while one from "conf" gets
        // these two values.
        op->colour = 2;
        op->machinable = 0;
    }
    doc->m_Usinages.AddTail(op);
    sheet->SetProfile(op);
    const INT_PTR result = sheet->DoModal();
    if (result == IDCANCEL || result == -1) {
        DeleteDefinitions(sheet->GetDefinitions());
        RemoveTail(*doc, op);
        delete op;
        return;
    }
    FinishShape(*doc, *op, sheet->GetDefinitions());
    // Posted, not sent: the layer list handles it from the message loop, after the shape and its
    // machinings have been added.
    if (plugin && m_SideView)
        m_SideView->GetSheet().m_Page3.GetList().PostMessage(WM_COMMAND, ID_LAYER_UPDATE_COLOURS, 0);
    doc->UpdateAllViews(nullptr);
}

void CMainFrame::NewProfileMachining(const CString& path) { NewSheetOperation(path, true); }
void CMainFrame::OnNewImageEngraving() { NewSheetOperation("**1**", false); }
void CMainFrame::OnNewPartingOff() { NewSheetOperation("**2**", false); }
void CMainFrame::OnNewFacetModel() { NewSheetOperation("**3**", false); }
void CMainFrame::OnNewGear() { NewSheetOperation("**4**", false); }
void CMainFrame::OnNewRadialRectangles() { NewSheetOperation("**5**", false); }

// ---------------------------------------------------------------------------------------------
// Databases

void CMainFrame::AfterDatabaseDialog(CUsinagesDoc& doc, bool ok)
{
    // Only an accepted dialog marks the document as modified, but the tool links, toolpaths and
    // views are brought up to date after a cancelled one too. The links come before the toolpaths,
    // which are computed with the linked tools.
    if (ok)
        doc.SetModifiedFlag(TRUE);
    doc.UpdateToolLinks(nullptr);
    doc.RecomputeToolpaths();
    if (m_SideView)
        m_SideView->RefreshTree();
    if (m_Graphic)
        m_Graphic->RedrawNow();
}

namespace {

// The database dialog run modally, then the document brought up to date with it.
template <class Dialog>
void RunDatabaseDialog(CUsinagesDoc* doc, const std::function<void(CUsinagesDoc&, bool)>& after)
{
    if (!doc)
        return;
    Dialog dialog(nullptr);
    after(*doc, dialog.DoModal() == IDOK);
}

} // namespace

void CMainFrame::OnToolDatabase()
{
    RunDatabaseDialog<CToolBd>(GetDoc(), [this](CUsinagesDoc& doc, bool ok) { AfterDatabaseDialog(doc, ok); });
}

void CMainFrame::OnMaterialDatabase()
{
    RunDatabaseDialog<CBdMaterials>(GetDoc(), [this](CUsinagesDoc& doc, bool ok) { AfterDatabaseDialog(doc, ok); });
}

void CMainFrame::OnMachineDatabase()
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    static const char kLibrary[] = "libfleetbank.so";
    // The handle is kept in the frame, so the finder is asked again only as long as it has found
    // nothing; after a failure the next use of the command tries once more.
    if (!m_Fleetbank)
        m_Fleetbank = g_FleetbankFinder(kLibrary);
    if (!m_Fleetbank) {
        AfxMessageBox(LoadString(111) + kLibrary, MB_OK);
        return;
    }
    // The dialog takes its resources from the library itself (FleetbankDialog.cpp).
    auto* bank = new CFleetbank(nullptr);
    // The database name and the active machine are set before DoModal, so that the dialog opens on
    // the document's current machine.
    bank->SetDataBaseName(MivoSettings().machineDatabase);
    bank->SetDataBaseMaxMachNb(0);
    bank->m_nActiveMachine = doc->m_Machine.number;
    if (bank->DoModal() != IDCANCEL) {
        doc->ReadMachine(*bank);
        // The machinings on the new machine's tools; what cannot be matched is said.
        const CString report = doc->TakeMachineTools();
        {
            // What the paths computed again refuse, told in one box, not one a machining.
            CStrategyMessagesGathered gathered;
            // The inner braces limit the gathering of messages to these four calls: it has ended
            // before the panel is refreshed and before the tool report is shown.
            doc->UpdateToolLinks(nullptr);
            doc->UpdateReferentials();
            doc->ReloadTools();
            doc->RecomputeToolpaths();
        }
        if (m_SideView)
            m_SideView->RefreshTree();
        if (m_Graphic)
            m_Graphic->RedrawNow();
        // Shown last, so that the panel and the drawing behind the box already show the new
        // machine.
        if (!report.IsEmpty())
            AfxMessageBox(report, MB_OK | MB_ICONWARNING);
    }
    delete bank;
    // setlocale acts on the whole process. LC_NUMERIC is put back to "C" after the dialog,
    // accepted or cancelled, so that numbers are again read and written with a decimal point, 1.5
    // and not 1,5.
    std::setlocale(LC_NUMERIC, "C");
}

// ---------------------------------------------------------------------------------------------
// Machining order

void CMainFrame::AfterOrderChange(CUsinagesDoc& doc)
{
    doc.SetModifiedFlag(TRUE);
    doc.RecomputeToolpaths();
    // 30000 is the command that RegisterFrameCommands ties to the graphic view's redraw. Being
    // posted, it runs after this handler has returned.
    PostMessage(WM_COMMAND, 30000, 0);
    if (m_SideView)
        m_SideView->RefreshTree();
}

void CMainFrame::OnOrderByTool()
{
    CUsinagesDoc* doc = GetDoc();
    // When the list is already in order nothing is exchanged, so the document is not marked as
    // modified and no toolpath is recomputed.
    if (doc && ExchangeSort(doc->m_SortedUsinages, true, &ToolOrderBefore))
        AfterOrderChange(*doc);
}

void CMainFrame::OnOrderByShape()
{
    CUsinagesDoc* doc = GetDoc();
    if (!doc)
        return;
    // The order is built again from the document's own list, which keeps the shapes and their
    // machinings in the order they were added. RemoveAll drops pointers only; the operations stay
    // in m_Usinages.
    doc->m_SortedUsinages.RemoveAll();
    for (POSITION pos = doc->m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc->m_Usinages.GetNext(pos);
        // Entries without a definition, such as the shapes themselves, do not enter the machining
        // order.
        if (op->GetDefUsi())
            doc->m_SortedUsinages.AddTail(op);
    }
    AfterOrderChange(*doc);
}

void CMainFrame::OnOrderByType()
{
    CUsinagesDoc* doc = GetDoc();
    // Toolless operations take part here (false), since TypeOrderBefore reads no tool.
    if (doc && ExchangeSort(doc->m_SortedUsinages, false, &TypeOrderBefore))
        AfterOrderChange(*doc);
}

void CMainFrame::OnOrderMultiCriteria()
{
    CSortCriteria& criteria = SortCriteria();
    const INT_PTR result = criteria.DoModal();
    CUsinagesDoc* doc = GetDoc();
    if (!doc || result == IDCANCEL)
        return;
    // Binds the criteria as the third argument, because ExchangeSort calls its comparison with two
    // operations.
    const auto before = [&criteria](const COneUsinage* a, const COneUsinage* b) {
        return MultiOrderBefore(a, b, criteria);
    };
    if (ExchangeSort(doc->m_SortedUsinages, true, before))
        AfterOrderChange(*doc);
}

// ---------------------------------------------------------------------------------------------

// Whether the machinings of the order suit the document's machine, asked before the program is
// written: a turning machining cannot go out on a machine that is no lathe (refused); a milling
// machining on a lathe needs a driven tool (the user says whether to go on). Holes and
// auxiliary functions go out on both.
bool Machinings_Suit_Machine(CUsinagesDoc& doc)
{
    const bool lathe = doc.GetMecaProperties().type == 2;
    // Each keeps the list text of the first machining that does not suit. At most one of them is
    // filled: turning only when the machine is no lathe, milling only when it is one.
    CString turning, milling;
    for (POSITION pos = doc.m_SortedUsinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc.m_SortedUsinages.GetNext(pos);
        if (!op || op->IsGeometryItem() || op->state == USI_STATE_DISABLED)
            continue;
        const CDefUsi* def = op->GetDefUsi();
        const bool turns = op->GetKind() == KIND_PARTING_OFF ||
                           (def && def->cycle && def->cycle->GetDialogId() == CCyclesUsi::IDD_TURNING);
        const bool either = op->GetKind() == KIND_HOLES || op->GetKind() == KIND_AUX_FUNCTION;
        if (turns && !lathe && turning.IsEmpty())
            turning = op->GetListText();
        else if (!turns && !either && lathe && milling.IsEmpty())
            milling = op->GetListText();
    }
    const CString machine = doc.m_Machine.name;
    char text[1024];
    if (!turning.IsEmpty()) {
        // The French text is UTF-8 while the machine and machining names are in code page 1252, so
        // the names are converted before formatting and the whole text is converted back for the
        // box. snprintf cuts a text that is too long for the buffer.
        std::snprintf(text, sizeof text,
                      "La machine active \"%s\" n'est pas un tour : l'usinage de tournage \"%s\" ne peut pas y être "
                      "post-traité. Activer un tour (Outils > Bd Machines) et reconstruire le document.",
                      Cp1252ToUtf8(machine.GetString()).c_str(), Cp1252ToUtf8(turning.GetString()).c_str());
        AfxMessageBox(Utf8ToCp1252(text).c_str(), MB_OK | MB_ICONSTOP);
        return false;
    }
    if (!milling.IsEmpty()) {
        std::snprintf(text, sizeof text,
                      "La machine active \"%s\" est un tour : l'usinage de fraisage \"%s\" demande un outil tournant. "
                      "Post-traiter quand même ?",
                      Cp1252ToUtf8(machine.GetString()).c_str(), Cp1252ToUtf8(milling.GetString()).c_str());
        return AfxMessageBox(Utf8ToCp1252(text).c_str(), MB_YESNO | MB_ICONQUESTION) == IDYES;
    }
    return true;
}

void CMainFrame::OnPostProcess()
{
    if (CUsinagesDoc* doc = GetDoc(); doc && !Machinings_Suit_Machine(*doc))
        return;
    RunPostProcessor();
}

void CMainFrame::RegisterMachiningCommands()
{
    // Each command is also recorded in m_Registered, from which the frame's destructor unregisters
    // it; the handlers capture this and must not outlive the frame.
    const auto add = [this](UINT id, std::function<void(UINT)> run) {
        FrameCommands_Register(id, id, std::move(run));
        m_Registered.push_back({id, id});
    };
    add(30003, [this](UINT) { OnNewPocket(); });
    add(30006, [this](UINT) { OnNewHoles(); });
    add(30022, [this](UINT) { OnNewTextEngraving(); });
    add(30917, [this](UINT) { OnNewRepetitions(); });
    add(30725, [this](UINT) { OnNewTurningHoles(); });
    add(30934, [this](UINT) { OnNewRadialHoles(); });
    add(29085, [this](UINT) { OnNewImageEngraving(); });
    add(30714, [this](UINT) { OnNewPartingOff(); });
    add(30939, [this](UINT) { OnNewFacetModel(); });
    add(30912, [this](UINT) { OnNewGear(); });
    add(30942, [this](UINT) { OnNewRadialRectangles(); });
    // One handler serves the whole plug-in range: the id less ID_PLUGIN_FIRST is the slot that
    // LoadPlugins filled. Slots from m_PluginCount up are ignored and shown gray. The range is
    // recorded by hand because add takes a single id.
    FrameCommands_Register(ID_PLUGIN_FIRST, ID_PLUGIN_LAST, [this](UINT id) {
        const int n = static_cast<int>(id - ID_PLUGIN_FIRST);
        if (n < m_PluginCount)
            NewProfileMachining(m_PluginPaths[n]);
    }, [this](CCmdUI* ui) { ui->Enable(static_cast<int>(ui->m_nID - ID_PLUGIN_FIRST) < m_PluginCount); });
    m_Registered.push_back({ID_PLUGIN_FIRST, ID_PLUGIN_LAST});
    add(30040, [this](UINT) { OnToolDatabase(); });
    add(30873, [this](UINT) { OnMaterialDatabase(); });
    add(30002, [this](UINT) { OnMachineDatabase(); });
    add(30707, [this](UINT) { OnOrderByTool(); });
    add(30044, [this](UINT) { OnOrderByShape(); });
    add(30046, [this](UINT) { OnOrderByType(); });
    add(30812, [this](UINT) { OnOrderMultiCriteria(); });
    // "Edition > Simulation": the side panel's simulate command on its chosen machinings.
    add(ID_SIMULATION, [this](UINT) {
        if (m_SideView)
            m_SideView->OnCommand(ID_SIMULATION, 0);
    });
    add(29042, [this](UINT) { OnPostProcess(); });
    add(30700, [this](UINT) { OnPostProcess(); });
}
