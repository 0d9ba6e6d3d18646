// Layer removal: the document's operations and elements on a layer destroyed, or taken off
// the layer.
#include "document/UsinagesDoc.h"

#include <utility>
#include <vector>

#include "document/DocumentHost.h"
#include "geometry/GrElemTree.h"
#include "operations/GeomPool.h"

void CUsinagesDoc::DestroyUsinages(COneUsinage* op)
{
    if (!op || !m_Usinages.Find(op))
        return;
    if (CDocumentHost* host = GetDocumentHost(); host && host->DestroyInSideView(op))
        return;
    // The machinings share the lists of their geometry item: they go first, the owner last.
    std::vector<COneUsinage*> taken;
    if (op->IsGeometryItem())
        for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* other = m_Usinages.GetNext(pos);
            if (other != op && other->group == op->group && !other->IsGeometryItem())
                taken.push_back(other);
        }
    taken.push_back(op);
    for (COneUsinage* t : taken) {
        if (POSITION pos = m_Usinages.Find(t))
            m_Usinages.RemoveAt(pos);
        if (POSITION pos = m_SortedUsinages.Find(t))
            m_SortedUsinages.RemoveAt(pos);
    }
    for (COneUsinage* t : taken)
        delete t;
    if (CDocumentHost* host = GetDocumentHost())
        host->RefreshSideTrees();
}

void CUsinagesDoc::DeleteLayerEntities(int layer)
{
    std::vector<COneUsinage*> ops;
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;)
        ops.push_back(m_Usinages.GetNext(pos));
    // Machinings before the operations that stand by themselves: each machining is judged
    // while its shape is still there to give its layer.
    for (size_t a = 0; a < ops.size(); ++a)
        for (size_t b = a + 1; b < ops.size(); ++b)
            if (ops[a]->IsGeometryItem() && !ops[b]->IsGeometryItem()) {
                std::swap(ops[a], ops[b]);
                break;
            }
    auto* pool = dynamic_cast<CGeom_pool*>(GetGeomPool());
    // Nothing of this can be undone: the pool's undo steps could put a freed element back.
    bool undoDropped = false;
    bool destroyed = false;
    for (COneUsinage* op : ops) {
        if (!m_Usinages.Find(op))
            continue;  // taken with its shape
        if (op->machinable) {
            int own = op->attributes.GetLayer();
            if (!op->IsGeometryItem())
                if (COneUsinage* head = FindUsinageByGroup(op->group))
                    own = head->attributes.GetLayer();
            if (own != layer)
                continue;
            DestroyUsinages(op);
            destroyed = true;
            continue;
        }
        if (!op->geometry)
            continue;
        for (POSITION pos = op->geometry->GetHeadPosition(); pos;) {
            const POSITION at = pos;
            CGraphicElem* e = op->geometry->GetNext(pos);
            if (e->GetAttributes().GetLayer() != layer)
                continue;
            if (op == pool && !undoDropped) {
                pool->ClearUndo();
                undoDropped = true;
            }
            op->geometry->RemoveAt(at);
            delete e;
        }
    }
    // No deleted element stays selected or remembered.
    if (!m_Usinages.IsEmpty())
        m_Usinages.GetHead()->CollectSelected();
    if (destroyed) {
        UpdateToolLinks(nullptr);
        RecomputeToolpaths();
    }
    UpdateAllViews(nullptr);
}

void CUsinagesDoc::DetachLayerEntities(int layer)
{
    for (POSITION pos = m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = m_Usinages.GetNext(pos);
        if (op->machinable) {
            if (op->attributes.GetLayer() == layer)
                op->attributes.SetLayer(-1);
            continue;
        }
        if (!op->geometry)
            continue;
        for (POSITION e = op->geometry->GetHeadPosition(); e;) {
            CGraphicElem* elem = op->geometry->GetNext(e);
            if (elem->GetAttributes().GetLayer() == layer)
                elem->GetAttributes().SetLayer(-1);
        }
    }
    UpdateAllViews(nullptr);
}
