/*
 * Holds the drawing's elements, reads and writes their record, and keeps the history through which
 * edits are undone. AddElem, RemoveElem and RecordChange write into the last step, so NewUndoStep
 * has to come before an edit that should be undoable. Steps and drawing share element pointers,
 * and ownership follows the cursor: a done step owns what it removed, an undone step what it
 * added. The recent list only refers to elements and is rebuilt after edits, so that it does not
 * keep one that has gone.
 */
#include "operations/GeomPool.h"

#include <cstring>
#include <memory>

#include "base/CArchive.h"
#include "expressions/ParamLine.h"
#include "expressions/RecordReaders.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DocDrawState.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Layers.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Referentiel.h"
#include "geometry/Spline_type.h"
#include "operations/OperationDocument.h"

IMPLEMENT_DYNAMIC(CGeom_pool, COneUsinage)

namespace {

bool BeginsWith(const CString& s, const char* prefix)
{
    return std::strncmp(s.GetString(), prefix, std::strlen(prefix)) == 0;
}

// Layer and line-style numbers of the file being read, translated into the document's.
void MapReadAttributes(CAttributes& a)
{
    // A number of -1 is left as it is, since it names no entry to translate.
    if (a.GetLayer() != -1)
        a.SetLayer(MapReadLayerNumber(a.GetLayer()));
    // Without a current document there is no map, and the style keeps the number read from the
    // file.
    if (a.GetLineStyle() != -1)
        if (CDocDrawState* doc = GetCurrentUsinagesDoc())
            a.SetLineStyle(doc->GetLineStyles().GetStyleMapEntry(a.GetLineStyle()));
}

}  // namespace

CGeom_pool::CGeom_pool() : COneUsinage(0)
{
    // RemoveElem recognises plain-geometry items by this value, and takes elements out of no other
    // kind of operation.
    machinable = 0;
    colour = 2;
}

void CGeom_pool::GetReferences(double* a, double* x, double* y, double* z, double* d)
{
    *a = m_Refs[0];
    *x = m_Refs[1];
    *y = m_Refs[2];
    *z = m_Refs[3];
    *d = m_Refs[4];
}

void CGeom_pool::SetReferences(double a, double x, double y, double z, double d)
{
    m_Refs[0] = a;
    m_Refs[1] = x;
    m_Refs[2] = y;
    m_Refs[3] = z;
    m_Refs[4] = d;
}

void CGeom_pool::ClearPaths(bool keepSweptSection)
{
    // The pool's geometry is the drawing: only the computed lists go.
    DeleteElems(secondContour);
    DeleteElems(walls);
    // The swept section is a tree allocated on its own, so the tree is freed along with its
    // elements; the null pointer keeps the next call from freeing it again.
    if (!keepSweptSection && sweptSection) {
        DeleteElems(sweptSection);
        delete sweptSection;
        sweptSection = nullptr;
    }
    DeleteGlList();
}

void CGeom_pool::Serialize(CArchive& ar)
{
    if (!ar.IsStoring()) {
        ReadRecord(ar);
        return;
    }
    ar.WriteString("<builded_geom>\n");
    ar.WriteString(" <VERSION = 4.0 />\n");
    ar.WriteString(" <CYCLE_TYPE = -1 />\n");
    ar.WriteString(" <GEOMETRY version=\"1.1\" />\n");
    CActiveDocument* doc = GetActiveDocument();
    // This line tells ReadRecord to load the work plane that follows into the document's existing
    // default origin instead of creating another plane.
    if (CReferentiel* origin = doc ? doc->GetDefaultRef() : nullptr) {
        ar.WriteString(" <DEFAULT ORIGIN/>\n");
        origin->Serialize(ar);
    }
    // Work planes first, so that the attributes of the elements after them can name them.
    CGraphicElemList planes;
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        // GetNext moves pos on before the removal, so taking out the element at the saved position
        // does not disturb the walk.
        const POSITION at = pos;
        CGraphicElem* e = geometry->GetNext(pos);
        if (dynamic_cast<CReferentiel*>(e)) {
            geometry->RemoveAt(at);
            planes.AddTail(e);
        }
    }
    // Adding at the head reverses the planes: A, B are written as B, A. ReadRecord also adds
    // planes at the head, so reading the file gives A, B again.
    for (POSITION pos = planes.GetHeadPosition(); pos;)
        geometry->AddHead(planes.GetNext(pos));
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGraphicElem* e = geometry->GetNext(pos);
        e->Serialize(ar);
        e->GetAttributes().Serialize(ar);
    }
    ar.WriteString(" </GEOMETRY>\n");
    ar.WriteString("</builded_geom>\n");
}

bool CGeom_pool::ReadRecord(CArchive& ar)
{
    m_FailedLine = 0;
    CGrElemTree* target = nullptr;
    CGraphicElem* last = nullptr;
    bool defaultOrigin = false;
    int lineNumber = 0;
    CString raw, line, value;
    while (ar.ReadString(raw)) {
        ++lineNumber;
        if (Split_Param_Line(raw, line, value) == 0)
            continue;
        if (BeginsWith(line, "START GEOMETRY") || BeginsWith(line, "<GEOMETRY")) {
            // Until this line is met target is null, and elements read outside the block are
            // deleted again.
            target = geometry;
            continue;
        }
        if (line.Find("<ATTRIBUTES") >= 0) {
            // An attribute block belongs to the element read just before it, or to the pool itself
            // when there is none. Clearing last afterwards keeps a second block from overwriting
            // the same element.
            CAttributes& a = last ? last->GetAttributes() : attributes;
            a.Reset();
            a.Serialize(ar);
            MapReadAttributes(a);
            last = nullptr;
            continue;
        }
        if (line.Find("<DEFAULT ORIGIN") >= 0) {
            defaultOrigin = true;
            continue;
        }
        if (line.Find("<REFERENTIEL DEFINITION") >= 0) {
            CActiveDocument* doc = GetActiveDocument();
            // Only the first plane after the DEFAULT ORIGIN line fills the existing origin; the
            // flag is then cleared, so later planes become new elements.
            if (defaultOrigin && doc && doc->GetDefaultRef()) {
                doc->GetDefaultRef()->Serialize(ar);
                defaultOrigin = false;
                last = nullptr;
                continue;
            }
            auto* plane = new CReferentiel();
            // The result is discarded on purpose: a failure left over from earlier reading must
            // not be blamed on this record.
            Record_TakeFailed();
            plane->Serialize(ar);
            // Outside the geometry block the plane is dropped and reading goes on; inside it, a
            // refused record ends the whole reading.
            if (Record_TakeFailed() || !target) {
                delete plane;
                if (!target)
                    continue;
                m_FailedLine = lineNumber;
                return false;
            }
            target->AddHead(plane);
            last = plane;
            continue;
        }
        if (line == "END GEOMETRY" || BeginsWith(line, "</GEOMETRY>")) {
            target = nullptr;
            continue;
        }
        // The only way out with success: the closing line must be reached, in either spelling.
        if (BeginsWith(line, "</builded_geom>") || BeginsWith(line, "PROFIL USER END"))
            return true;
        // Lines that open no known element are passed over without failing.
        CGraphicElem* e = Record_CreateElement(line);
        if (!e)
            continue;
        Record_TakeFailed();
        e->Serialize(ar);
        if (Record_TakeFailed()) {
            delete e;
            m_FailedLine = lineNumber;
            return false;
        }
        if (auto* spline = dynamic_cast<CSpline_type*>(e); spline && spline->GetMark() == 1) {
            spline->SetRole(0);
            CGeometrie* reduced = spline->ReduceToPrimitive();
            // The reduction may return the spline itself, another element or null. The spline is
            // deleted only when it was replaced, and a null result is caught by the test below.
            if (reduced != spline) {
                delete spline;
                e = reduced;
            }
        }
        if (!e)
            continue;
        // The number is read after the reduction, so that a primitive replacing a spline receives
        // the ID from the spline's opening line.
        if (line.Find(" ID=") >= 0) {
            int id = 0;
            Read_Int(line, id);
            e->SetId(id);
        }
        if (!target) {
            delete e;
            continue;
        }
        target->AddTail(e);
        last = e;
    }
    m_FailedLine = lineNumber;
    return false;
}

// ---- the drawing's undo history ----

CGeomChange::~CGeomChange()
{
    delete stored;
}

CGeom_pool::~CGeom_pool()
{
    ClearUndo();
    // ClearUndo has just refilled this list from the drawing; it is emptied without deleting,
    // because the elements are not its own.
    m_Recent.RemoveAll();
}

bool CGeom_pool::DeletePathElem(CGraphicElem* elem)
{
    POSITION pos = geometry ? geometry->Find(elem) : nullptr;
    if (!pos)
        return false;
    geometry->RemoveAt(pos);
    // Emptied before the delete, so that the list at no time points to a freed element.
    m_Recent.RemoveAll();
    delete elem;
    RefreshRecent();
    return true;
}

bool CGeom_pool::RemovePathElem(CGraphicElem* elem)
{
    POSITION pos = geometry ? geometry->Find(elem) : nullptr;
    if (!pos)
        return false;
    // The element is taken out but not deleted: it passes to the caller, and no undo step records
    // it.
    geometry->RemoveAt(pos);
    RefreshRecent();
    return true;
}

void CGeom_pool::NewUndoStep()
{
    // The cursor counts the done steps, and those behind it are undone. With three steps and one
    // undone it stands at 2: the third is dropped, the new step takes its place and the cursor
    // becomes 3.
    while (m_Steps.size() > m_Cursor)
        DropLastStep();
    Step step{new CGrElemTree, new CGrElemTree, new CGeomChangeList, {}};
    m_Steps.push_back(step);
    m_CurRemoved = step.removed;
    m_CurAdded = step.added;
    m_CurChanged = step.changed;
    ++m_Cursor;
}

void CGeom_pool::AddElem(CGraphicElem* elem)
{
    if (!elem || !IsGeometryItem() || !geometry)
        return;
    // The drawing and the step then hold the same pointer. A call that returned above has not
    // taken the element, which stays with the caller.
    geometry->AddTail(elem);
    if (!m_Steps.empty()) {
        m_CurAdded = m_Steps.back().added;
        m_CurAdded->AddTail(elem);
    }
    RefreshRecent();
}

void CGeom_pool::RemoveElem(CGraphicElem* elem)
{
    CGrElemTree* from = nullptr;
    if (elem && geometry && geometry->Find(elem)) {
        from = geometry;
    } else if (COperationDocument* doc = elem ? GetOperationDocument() : nullptr) {
        const CUsinageList& list = doc->GetUsinages();
        for (POSITION pos = list.GetHeadPosition(); pos && !from;) {
            COneUsinage* op = list.GetNext(pos);
            if (op != this && op->machinable == 0 && op->geometry && op->geometry->Find(elem))
                from = op->geometry;
        }
    }
    if (from) {
        from->RemoveAt(from->Find(elem));
        if (!m_Steps.empty()) {
            Step& step = m_Steps.back();
            m_CurRemoved = step.removed;
            m_CurRemoved->AddTail(elem);
            // Pushed together with the entry in the removed tree, so that the same index finds
            // element and list in Undo and Redo.
            step.removedFrom.push_back(from);
        }
    }
    RefreshRecent();
}

void CGeom_pool::RecordChange(CGraphicElem* elem, const CGraphicElem& newGeometry)
{
    if (!elem)
        return;
    if (!m_Steps.empty()) {
        m_CurChanged = m_Steps.back().changed;
        // The copy has to be taken before the new geometry is written. The element keeps its
        // address, so the pointers held by lists and steps stay valid.
        m_CurChanged->push_back(new CGeomChange(elem, elem->Clone()));
    }
    elem->CopyGeometry(newGeometry);
}

void CGeom_pool::ExchangeChanges(Step& step)
{
    m_CurChanged = step.changed;
    for (CGeomChange* c : *step.changed) {
        // Changes to elements that are not in this list at the moment are passed over.
        if (!machinedGeometry || !machinedGeometry->Find(c->elem))
            continue;
        // A three-way swap, which lets the same call serve both directions. For a change from A to
        // B the copy holds A; Undo leaves A in the element and B in the copy, and Redo turns them
        // round again.
        std::unique_ptr<CGraphicElem> present(c->elem->Clone());
        c->elem->CopyGeometry(*c->stored);
        c->stored->CopyGeometry(*present);
    }
}

void CGeom_pool::Undo()
{
    if (m_Cursor == 0)
        return;
    // Lowered first, because the last done step lies just below the cursor: at cursor 3 it is
    // index 2.
    --m_Cursor;
    Step& step = m_Steps[m_Cursor];
    m_CurAdded = step.added;
    m_CurRemoved = step.removed;
    for (POSITION pos = step.added->GetHeadPosition(); pos;) {
        CGraphicElem* e = step.added->GetNext(pos);
        if (POSITION at = machinedGeometry ? machinedGeometry->Find(e) : nullptr)
            machinedGeometry->RemoveAt(at);
    }
    // Each removed element goes back to the list it was taken from.
    size_t i = 0;
    for (POSITION pos = step.removed->GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = step.removed->GetNext(pos);
        CGrElemTree* to = i < step.removedFrom.size() ? step.removedFrom[i] : machinedGeometry;
        if (to)
            to->AddTail(e);
    }
    ExchangeChanges(step);
    RefreshRecent();
    RepaintViews();
}

void CGeom_pool::Redo()
{
    if (m_Cursor >= m_Steps.size())
        return;
    // The first undone step sits at the cursor itself, which is why it is raised only at the end.
    Step& step = m_Steps[m_Cursor];
    m_CurAdded = step.added;
    m_CurRemoved = step.removed;
    size_t i = 0;
    for (POSITION pos = step.removed->GetHeadPosition(); pos; ++i) {
        CGraphicElem* e = step.removed->GetNext(pos);
        CGrElemTree* from = i < step.removedFrom.size() ? step.removedFrom[i] : machinedGeometry;
        if (POSITION at = from ? from->Find(e) : nullptr)
            from->RemoveAt(at);
    }
    // Without a list to add to, the walk must still advance, or the loop would not end.
    for (POSITION pos = step.added->GetHeadPosition(); pos;)
        if (machinedGeometry)
            machinedGeometry->AddTail(step.added->GetNext(pos));
        else
            step.added->GetNext(pos);
    ExchangeChanges(step);
    ++m_Cursor;
    RefreshRecent();
    RepaintViews();
}

void CGeom_pool::DropLastStep()
{
    if (m_Steps.empty())
        return;
    // A copy, because pop_back destroys the entry; the trees it points to live on until they are
    // deleted below. Whether the step is undone must also be settled before the size shrinks.
    Step step = m_Steps.back();
    const bool undone = m_Cursor < m_Steps.size();
    m_Steps.pop_back();
    if (m_Cursor > m_Steps.size())
        m_Cursor = static_cast<UINT>(m_Steps.size());
    // While a step is done its removed elements belong to it; while undone, its added ones.
    if (undone) {
        step.added->DeleteAll();
        step.removed->RemoveAll();
    } else {
        step.added->RemoveAll();
        step.removed->DeleteAll();
    }
    for (CGeomChange* c : *step.changed)
        delete c;
    // One match is enough to reset all three shortcuts, which would otherwise point into the trees
    // freed next.
    if (m_CurAdded == step.added || m_CurRemoved == step.removed || m_CurChanged == step.changed) {
        m_CurAdded = nullptr;
        m_CurRemoved = nullptr;
        m_CurChanged = nullptr;
    }
    delete step.added;
    delete step.removed;
    delete step.changed;
}

void CGeom_pool::ClearUndo()
{
    while (!m_Steps.empty())
        DropLastStep();
    m_Cursor = 0;
    RefreshRecent();
}

void CGeom_pool::RepaintViews()
{
    if (COperationDocument* doc = GetOperationDocument())
        doc->RepaintViews();
}

// ---- recent elements ----

namespace {

// The element's coordinates are those of the document's current origin.
bool InCurrentOrigin(CGraphicElem* e)
{
    CActiveDocument* doc = GetActiveDocument();
    CReferentiel* current = doc ? doc->GetCurrentRef() : nullptr;
    CReferentiel* own = e->GetAttributes().GetReferential();
    if (own == current)
        return true;
    CReferentiel* fallback = doc ? doc->GetDefaultRef() : nullptr;
    // An element without an origin of its own, or a document without a current one, stands for the
    // default origin. An element with none therefore matches when the default origin is the
    // current one.
    return (own ? own : fallback) == (current ? current : fallback);
}

}  // namespace

void CGeom_pool::RefreshRecent()
{
    m_Recent.RemoveAll();
    if (!geometry)
        return;
    // Walks back from the newest element. Of five elements with the fourth invisible, the fifth,
    // third and second are kept, in that order.
    for (POSITION pos = geometry->GetTailPosition(); pos && m_Recent.GetCount() < 3;) {
        CGraphicElem* e = geometry->GetPrev(pos);
        auto* g = dynamic_cast<CGeometrie*>(e);
        if (!e->IsContourElement() || !InCurrentOrigin(e) || !e->GetAttributes().IsVisible())
            continue;
        // Lines and arcs too short to matter are skipped; elements that are not a CGeometrie have
        // no length to test.
        if (g && g->GetLength() < GEOM_TOL)
            continue;
        m_Recent.AddTail(e);
    }
}

void CGeom_pool::Pick_Remember_Elem(CGraphicElem* elem)
{
    if (!elem || !elem->IsContourElement() || !InCurrentOrigin(elem))
        return;
    // Only the drawing's own elements: every way the pool deletes one refreshes the list, while
    // another operation frees its elements at each rebuild without telling the pool.
    if (!geometry || !geometry->Find(elem))
        return;
    if (!m_Recent.IsEmpty() && m_Recent.GetHead() == elem)
        return;
    POSITION at = m_Recent.Find(elem);
    const bool known = at != nullptr;
    if (known)
        m_Recent.RemoveAt(at);
    m_Recent.AddHead(elem);
    // Moving a known element to the head leaves the count unchanged, so only a new one can push
    // the oldest out: from A, B, C, picking C gives C, A, B, while picking D gives D, A, B.
    if (!known && m_Recent.GetCount() > 3)
        m_Recent.RemoveTail();
}
