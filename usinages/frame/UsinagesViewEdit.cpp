// The side view's "Edition": a machining on a working copy of its definition, a shape in its
// parameter dialog with its machinings brought in line with its definitions afterwards, a tool
// in the tool database dialog, a work plane in its editor through an element pick.
#include "frame/UsinagesView.h"

#include "document/UsinagesDoc.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "frame/TreeCtrlKALDO.h"
#include "geometry/Referentiel.h"
#include "operations/GeomPool.h"
#include "operations/OneUsinage.h"
#include "picking/EditElement.h"
#include "picking/PickElem.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "tools/pages/ToolUsiDlg.h"

#include <algorithm>
#include <vector>

namespace {

// The strategy of the rest machining ("Reprise d'Ebauche").
constexpr int STRATEGY_REST_MACHINING = 8;

// Copies the pointers into a vector, in list order, so a caller can go on looping while the list
// itself is emptied or refilled. A null list gives an empty vector. The definitions themselves are
// not cloned.
std::vector<CDefUsi*> Definitions(CDefUsiList* list)
{
    std::vector<CDefUsi*> out;
    if (list)
        for (POSITION pos = list->GetHeadPosition(); pos;)
            out.push_back(list->GetNext(pos));
    return out;
}

// Collects the other members of the item's group in the order of m_Usinages. EditGeometryItem
// hands out definitions in this order, so the first independent machining found takes the first
// definition.
std::vector<COneUsinage*> GroupOf(CUsinagesDoc& doc, const COneUsinage* item)
{
    std::vector<COneUsinage*> out;
    for (POSITION pos = doc.m_Usinages.GetHeadPosition(); pos;)
        if (COneUsinage* o = doc.m_Usinages.GetNext(pos); o != item && o->group == item->group)
            out.push_back(o);
    return out;
}

// The machining shares the geometry item's lists.
void ShareLists(COneUsinage& m, const COneUsinage& from)
{
    m.geometry = from.geometry;
    m.walls = from.walls;
    m.secondContour = from.secondContour;
    m.machinedGeometry = from.machinedGeometry;
    m.machinedSecondContour = from.machinedSecondContour;
}

} // namespace

void CUsinages_View::OnEdition()
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    CTreeCtrlKALDO& tree = GetActiveTree();
    HTREEITEM item = tree.GetFirstSelectedItem();
    if (!doc || !item || doc->GetUsinages().IsEmpty())
        return;
    // The image of the selected item decides what is edited. An image without a case opens
    // nothing, yet still reaches the ClearUndo at the end.
    switch (tree.GetItemImageIndex(item)) {
    case TREE_IMAGE_OPERATION:
        EditUsinage(tree.GetItemUsinage(item));
        break;
    case TREE_IMAGE_TOOL:
        EditTool(item);
        break;
    case TREE_IMAGE_WORK_PLANE: {
        auto* origin = reinterpret_cast<CReferentiel*>(tree.GetItemData(item));
        // A work plane item that carries no pointer stands for the document's default plane.
        if (!origin)
            origin = doc->GetDefaultRef();
        auto* pick = new CPickElem(doc, 0xFFFF, 0, 0xFFFFFFFF, nullptr);
        doc->SetCurrentTool(pick);
        if (auto* frame = GetMainFrame())
            frame->SetCommandCallback(nullptr);
        // EditSelectedElement is given nothing but the document, so the pick has to be the current
        // tool and hold the plane before that call.
        pick->GetPicked().AddTail(new ElPick(origin, nullptr, 0, 0, 0));
        EditSelectedElement(doc);
        break;
    }
    default:
        break;
    }
    if (auto* pool = dynamic_cast<CGeom_pool*>(doc->GetGeomPool()))
        pool->ClearUndo();
}

// Runs the tool dialog on one tool, then writes the result into the tools of the operations listed
// under it and recomputes what follows from them. A result other than IDOK returns before the
// copying starts.
void CUsinages_View::EditTool(HTREEITEM toolItem)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    CTreeCtrlKALDO& type = GetTypeTree();
    CTreeCtrlKALDO& tree = GetActiveTree();
    auto* tool = reinterpret_cast<CTool*>(tree.GetItemData(toolItem));
    CToolBd dlg(this);
    CToolListPage& tools = doc->GetToolTable();
    // The tool is found by its address, and the page takes a position counted from 1: the tool at
    // index 0 is passed as 1.
    for (int i = 0; i < tools.GetCount(); ++i)
        if (tools.GetTool(i) == tool)
            dlg.GetToolPage().SetEditTool(i + 1);
    if (dlg.DoModal() != IDOK)
        return;
    CTool* edited = dlg.GetToolPage().GetTool();
    // The operations under the tool's item of the type tree, up to the first other item.
    std::vector<COneUsinage*> ops;
    HTREEITEM from = nullptr;
    // The selected handle may belong to the other tree, so the type tree is searched from its root
    // for the item that carries the same tool pointer.
    for (HTREEITEM i = type.GetRootItem(); i && !from; i = type.GetNextItemDeep(i, false))
        if (type.GetItemImageIndex(i) == TREE_IMAGE_TOOL && type.GetItemData(i) == reinterpret_cast<DWORD_PTR>(tool))
            from = i;
    // The walk stops at the first item that is not an operation. With the items T1, op, op, T2, op
    // and T1 edited, the two operations before T2 are gathered. A tool without an item in this
    // tree gives an empty list.
    for (HTREEITEM i = from ? type.GetNextItemDeep(from, false) : nullptr; i; i = type.GetNextItemDeep(i, false)) {
        if (type.GetItemImageIndex(i) != TREE_IMAGE_OPERATION)
            break;
        if (COneUsinage* op = type.GetItemUsinage(i))
            ops.push_back(op);
    }
    // The values go into the tool object the definition already has, so its pointer stays the
    // same. Operations without a definition or a tool are passed over.
    for (COneUsinage* op : ops)
        if (edited && op->GetDefUsi() && op->GetDefUsi()->GetTool())
            Tool_Copy(*edited, *op->GetDefUsi()->GetTool());
    // The tool values must be in place before the links and the operations are updated, and the
    // toolpaths are recomputed after both.
    doc->UpdateToolLinks(nullptr);
    for (COneUsinage* op : ops)
        op->UpdateAfterEdit();
    doc->RecomputeToolpaths();
    RefreshTree();
    if (CGraphic* g = GetMainFrame() ? GetMainFrame()->GetGraphic() : nullptr) {
        g->UpdateWindow();
        g->Invalidate(TRUE);
    }
}

void CUsinages_View::EditUsinage(COneUsinage* op)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    if (!op || !doc || doc->GetUsinages().IsEmpty())
        return;
    if (!op->IsGeometryItem()) {
        // A machining whose edit is not confirmed ends here, before the document is marked as
        // modified and the toolpaths are recomputed.
        if (!EditMachining(op))
            return;
    } else {
        EditGeometryItem(op);
    }
    if (auto* pool = dynamic_cast<CGeom_pool*>(doc->GetGeomPool()))
        pool->ClearUndo();
    doc->UpdateToolLinks(nullptr);
    doc->SetModifiedFlag(TRUE);
    doc->RecomputeToolpaths();
    doc->UpdateAllViews(nullptr);
}

bool CUsinages_View::EditMachining(COneUsinage* op)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    // A dependent machining shares the definition of the machining it repeats.
    if (op->IsDependent())
        if (COneUsinage* first = doc->FindUsinageByDef(op->GetDefUsi()))
            op = first;
    // The dialog runs with the machining's own work plane as the current one. The former plane is
    // put back before the result is tested, so Cancel restores it too.
    CReferentiel* previous = doc->GetCurrentRef();
    doc->SetCurrentRef(op->attributes.GetReferential());
    const int result = op->MakeWorkingCopy();
    doc->SetCurrentRef(previous);
    if (result != IDOK)
        return false;
    op->UpdateAfterEdit();
    for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
        t->SetUsinageText(op, op->GetCycleText(op->GetState()));
    // The rest machinings after it start from what it leaves.
    const std::vector<CDefUsi*> defs = Definitions(op->GetDefUsiList());
    // With the definitions A, B, C and A edited, B and C are updated if their strategy is rest
    // machining; with C edited, nothing follows it. The test against end() is needed because at +
    // 1 is not valid when the definition is missing.
    auto at = std::find(defs.begin(), defs.end(), op->GetDefUsi());
    if (at != defs.end())
        for (auto it = at + 1; it != defs.end(); ++it)
            if ((*it)->cycle && (*it)->cycle->strategy == STRATEGY_REST_MACHINING)
                if (COneUsinage* rest = doc->FindUsinageByDef(*it))
                    rest->UpdateAfterEdit();
    for (COneUsinage* o : GroupOf(*doc, op))
        if (o->IsDependent() && o->GetDefUsi() == op->GetDefUsi())
            for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
                t->UpdateUsinageItem(o, o);
    // The texts are already renewed in both trees; a tree grouped by tools is also rebuilt, since
    // its branches depend on the tools in use.
    for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
        if (t->m_ViewFlags & TREE_BY_TOOLS)
            t->RebuildByMode();
    return true;
}

// Lets the sheet work on clones put in the list in place of the originals. Cancel deletes the
// clones and relists the originals; OK deals the edited definitions out to the group's machinings,
// drops or creates machinings to match, and deletes the originals last.
void CUsinages_View::EditGeometryItem(COneUsinage* item)
{
    CUsinagesDoc* doc = GetUsinagesDoc();
    // An auxiliary-function group follows its list itself: the head's Edit deletes, makes and
    // renumbers its functions, and puts the list back on "Annuler".
    if (item->GetKind() == KIND_AUX_FUNCTION) {
        CReferentiel* previous = doc->GetCurrentRef();
        doc->SetCurrentRef(item->attributes.GetReferential());
        const int result = item->Edit();
        doc->SetCurrentRef(previous);
        if (result == IDOK) {
            for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
                t->SetUsinageText(item, item->GetListText());
            RefreshTrees();
        }
        return;
    }
    CDefUsiList* list = item->GetDefUsiList();
    if (!list)
        return;
    // The references are read before the dialog and given back to Rebuild after it.
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    item->GetReferences(&a, &x, &y, &z, &d);
    // Keeps the list as it was, repeats included, because Cancel has to restore it entry for
    // entry.
    const std::vector<CDefUsi*> former = Definitions(list);
    // Each distinct definition's machining marked as being edited, a copy of it edited.
    std::vector<CDefUsi*> distinct;
    // A definition is listed again for a machining that repeats it. A list A, B, A gives the
    // distinct definitions A, B, so each is cloned once here and deleted once at the end.
    for (CDefUsi* def : former)
        if (std::find(distinct.begin(), distinct.end(), def) == distinct.end())
            distinct.push_back(def);
    std::vector<signed char> states;
    std::vector<CDefUsi*> snapshot;
    // The vectors distinct, states and snapshot share one index. A definition without a machining
    // therefore still adds a state, the normal one.
    for (CDefUsi* def : distinct) {
        COneUsinage* m = doc->FindUsinageByDef(def);
        states.push_back(m ? m->state : static_cast<signed char>(USI_STATE_NORMAL));
        if (m)
            m->state = USI_STATE_PARTIAL;
        snapshot.push_back(def->Clone());
    }
    // This takes the pointers out without deleting the definitions, which are still held by former
    // and by the machinings.
    list->RemoveAll();
    for (CDefUsi* copy : snapshot)
        list->AddTail(copy);
    CString originName;
    item->GetOriginName(&originName);
    CReferentiel* previous = doc->GetCurrentRef();
    doc->SetCurrentRef(item->attributes.GetReferential());
    const int result = item->Edit();
    doc->SetCurrentRef(previous);

    if (result != IDOK) {
        // The copies still listed; the sheet has deleted those whose rows were deleted, and
        // the ones it added are its own.
        while (!list->IsEmpty())
            delete list->RemoveHead();
        list->RemoveAll();
        for (CDefUsi* def : former)
            list->AddTail(def);
        for (size_t i = 0; i < distinct.size(); ++i)
            if (COneUsinage* m = doc->FindUsinageByDef(distinct[i]))
                m->state = states[i];
        return;
    }

    for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
        t->SetUsinageText(item, item->GetListText());
    CString newName;
    item->GetOriginName(&newName);
    item->Rebuild(a, x, y, z, d);
    if (newName != originName) {
        item->SetReferentiel(Find_Referentiel_By_Name(newName), false);
        for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
            t->UpdateUsinageItem(item, item);
    }

    // Read again after the dialog: the surviving clones and the definitions added in the sheet, in
    // the order the sheet left them.
    const std::vector<CDefUsi*> defs = Definitions(list);
    // Takes a machining out of both trees and both document lists while its pointer is still
    // valid, then detaches its definition and deletes it. The definition itself is not deleted
    // here.
    const auto drop = [&](COneUsinage* o) {
        CUsinagePtrList gone;
        gone.AddTail(o);
        for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
            t->RemoveUsinages(gone);
        if (POSITION p = doc->m_Usinages.Find(o))
            doc->m_Usinages.RemoveAt(p);
        if (POSITION p = doc->m_SortedUsinages.Find(o))
            doc->m_SortedUsinages.RemoveAt(p);
        o->SetDefUsi(nullptr);
        delete o;
    };
    // The independent machinings take the definitions in their new order.
    size_t next = 0;
    int order = 1;
    COneUsinage* last = nullptr;
    std::vector<std::pair<CDefUsi*, COneUsinage*>> holders;
    std::vector<COneUsinage*> group = GroupOf(*doc, item);
    // The loop takes references to the pointers so that a dropped machining can be set to null in
    // the group itself.
    for (COneUsinage*& o : group) {
        if (o->IsDependent())
            continue;
        // There are more independent machinings than definitions left. With three machinings and
        // two definitions, the first two take defs[0] and defs[1] and the third is dropped.
        if (next >= defs.size()) {
            drop(o);
            o = nullptr;  // gone: the pass over the repeats below skips it
            continue;
        }
        o->SetDefUsi(defs[next]);
        if (next < states.size())
            o->state = states[next];
        ShareLists(*o, *item);
        o->UpdateAfterEdit();
        for (CTreeCtrlKALDO* t : {&GetTypeTree(), &GetSortedTree()})
            t->UpdateUsinageItem(o, o);
        o->orderNumber = order++;
        holders.push_back({defs[next], o});
        last = o;
        ++next;
    }
    // The definitions added in the dialog make new machinings.
    for (; next < defs.size(); ++next) {
        // The index goes on from where the loop above stopped, so these are the definitions no
        // existing machining took.
        CDefUsi* def = defs[next];
        def->tool_index = doc->GetToolTable().FindOrAdd(def->GetTool());
        COneUsinage* m = item->NewMachining(def, order++);
        if (!m)
            continue;
        // Each new machining goes right after the previous one, or after the geometry item when
        // there is none, so m_Usinages keeps the order of the definitions.
        POSITION after = doc->m_Usinages.Find(last ? last : item);
        if (after)
            doc->m_Usinages.InsertAfter(after, m);
        else
            doc->m_Usinages.AddTail(m);
        doc->m_SortedUsinages.AddTail(m);
        AddUsinage(m);
        holders.push_back({def, m});
        last = m;
    }
    // The machinings that repeat another follow the definition they named.
    for (COneUsinage* o : group) {
        if (!o || !o->IsDependent())
            continue;
        // The dependence counts from 1 and its sign is ignored: -2 gives k = 1, the second clone.
        // A dependence of 0 or one beyond the snapshot falls back to the last clone.
        const int k = std::abs(o->dependence) - 1;
        CDefUsi* named = snapshot.empty() ? nullptr
                                          : (k >= 0 && k < static_cast<int>(snapshot.size()) ? snapshot[k] : snapshot.back());
        auto at = std::find(defs.begin(), defs.end(), named);
        // The sheet may have deleted the named clone, so the pointer is only compared until it is
        // found in defs. If it is not there, the repeat goes with it.
        if (!named || at == defs.end()) {
            drop(o);
            continue;
        }
        // The position is counted again in the new order: a repeat of the second definition, now
        // moved to the front, gets the dependence 1.
        o->dependence = static_cast<int>(at - defs.begin()) + 1;
        o->orderNumber = order++;
        // The repeat adds its own entry to the list, which is how duplicates come to be there at
        // the next edit. The vector defs is a separate copy and does not grow.
        list->AddTail(named);
        for (const auto& h : holders)
            if (h.first == named)
                ShareLists(*o, *h.second);
        o->SetDefUsi(named);
    }
    // The originals can go only now, when the machinings of the group have taken a new definition
    // or been dropped.
    for (CDefUsi* def : distinct)
        delete def;
    RefreshTrees();
}
