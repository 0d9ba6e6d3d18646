// Rebuild, references and extents of operations.
#include <utility>

#include "contours/Profile.h"
#include "geometry/Geometrie.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "milling/PathRamps.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"

namespace {

CGeometrie* Geom(CGraphicElem* e)
{
    return dynamic_cast<CGeometrie*>(e);
}

// Transforms every element of the tree and moves the index entries with them.
void TransformTree(CGrElemTree* tree, const CMatrix44& m)
{
    if (!tree)
        return;
    // The index entries are renewed once, after the whole tree has moved, not element by element.
    for (POSITION pos = tree->GetHeadPosition(); pos;)
        tree->GetNext(pos)->Transform(m);
    tree->ReindexAll();
}

// Deletes a computed copy that is a tree of its own; the reference falls back to its list.
void DropCopy(CGrElemTree*& copy, CGrElemTree* base)
{
    if (copy && copy != base) {
        DeleteElems(copy);
        delete copy;
    }
    copy = base;
}

void Widen(CVector& min, CVector& max, const CVector& lo, const CVector& hi)
{
    // The six tests are independent, with no else between them: starting from an inverted box, the
    // first element has to set the minimum and the maximum of an axis together.
    if (lo.x < min.x) min.x = lo.x;
    if (lo.y < min.y) min.y = lo.y;
    if (lo.z < min.z) min.z = lo.z;
    if (hi.x > max.x) max.x = hi.x;
    if (hi.y > max.y) max.y = hi.y;
    if (hi.z > max.z) max.z = hi.z;
}

void WidenByTree(CGrElemTree* tree, CVector& min, CVector& max, const CMatrix44* m, bool visibleOnly)
{
    if (!tree)
        return;
    for (POSITION pos = tree->GetHeadPosition(); pos;) {
        CGraphicElem* e = tree->GetNext(pos);
        if (visibleOnly && !e->GetAttributes().IsVisible())
            continue;
        CVector lo, hi;
        e->GetBoundingBox(&lo, &hi, m);
        Widen(min, max, lo, hi);
    }
}

} // namespace

void COneUsinage::ClearPaths(bool keepSweptSection)
{
    DeleteElems(secondContour);
    DropCopy(machinedSecondContour, secondContour);
    DeleteElems(geometry);
    DropCopy(machinedGeometry, geometry);
    DeleteElems(walls);
    // The pointer is cleared along with the tree because Rebuild, ApplyReferences and the extents
    // test it to tell a swept operation from a flat one.
    if (!keepSweptSection && sweptSection) {
        DeleteElems(sweptSection);
        delete sweptSection;
        sweptSection = nullptr;
    }
    DeleteGlList();
}

void COneUsinage::Rebuild(double a0, double x0, double y0, double z0, double d0)
{
    // The swept section is kept, since the tests below need it to decide whether a sweep has to be
    // built. The lists themselves are emptied, not freed.
    ClearPaths(true);
    if (!geometry || geometry->IsEmpty()) {
        BuildGeometry();
        if (sweptSection)
            BuildSweep(a0, x0, y0);
        // Tabs come after the geometry and any sweep, so they are attached to the elements just
        // built and not to deleted ones.
        if (tabs && !tabs->IsEmpty())
            ReattachTabs();
    } else if (sweptSection) {
        BuildSweep(a0, x0, y0);
    } else {
        // The order matters: PrepareLists reads heights from the geometry and compares them with
        // the current references, so the elements must first be brought to those references.
        ApplyReferences(a0, x0, y0, z0, d0);
        PrepareLists();
    }
}

bool COneUsinage::ApplyReferences(double a0, double x0, double y0, double z0, double)
{
    DeleteGlList();
    // The parameters describe the reference the elements were last placed with; these locals
    // receive the current one. The method moves the elements by the difference between the two.
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    const int kind = GetKind();
    const bool profileKind = kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE || kind == KIND_PARTING_OFF;
    // These turned profiles get a newly built display and leave here; none of their lists is moved
    // by the matrix below.
    if (profileKind && (!HasShapePlugin() || kind == KIND_PARTING_OFF) && GetProfileMachType() == 1) {
        BuildTurnDisplay();
        return true;
    }

    CGrElemTree* source = geometry;
    CGrElemTree* target = secondContour;
    // A negative depth swaps the roles so that geometry stays the lower contour. With z0 = 0 and D
    // = 5, geometry goes to -5 and the second contour to 0; with D = -5, the second contour goes
    // to 5 and geometry to 0.
    if (D < 0.0 && !sweptSection)
        std::swap(source, target);
    if (!sweptSection && source) {
        DeleteElems(target);
        // When heights are kept, the source elements only have their attributes reset, and no
        // copies are made, so the target stays empty.
        const bool keepHeights = kind == KIND_PARTING_OFF
            || ((kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE) && GetProfileMachType() == 2);
        for (POSITION pos = source->GetHeadPosition(); pos;) {
            CGraphicElem* e = source->GetNext(pos);
            e->GetAttributes().Reset();
            if (keepHeights)
                continue;
            CGeometrie* g = Geom(e);
            if (!g)
                continue;
            // Heights are set relative to the previous reference z0 because the matrix below still
            // has to carry both contours to the current one. Using the current Z here would count
            // the shift twice.
            g->SetZ(z0 - D);
            CGeometrie* top = Geom(g->Clone());
            if (!top)
                continue;
            top->SetZ(z0);
            // The copy belongs to the target tree once added; with no target nothing would own it,
            // so it is deleted at once.
            if (target)
                target->AddTail(top);
            else
                delete top;
        }
        source->ReindexAll();
    }

    // p -> rotation of (p - previous reference) + current reference.
    CMatrix44 toOrigin, turn;
    toOrigin.SetTranslation(-x0, -y0, -z0);
    turn.SetRotation(2, DegToRad(A - a0));
    // For a previous reference at (10, 0), a current one at (20, 5) and a half turn, the point
    // (11, 0) becomes (1, 0), then (-1, 0), and finally (19, 5).
    CMatrix44 M = toOrigin * turn;
    M.AddTranslation(X, Y, Z);
    TransformTree(source, M);
    TransformTree(target, M);
    // A machined list may be the same tree as a contour already moved above; transforming it again
    // would shift and turn its elements twice.
    if (machinedSecondContour != secondContour && machinedSecondContour != geometry)
        TransformTree(machinedSecondContour, M);
    if (machinedGeometry != geometry && machinedGeometry != secondContour)
        TransformTree(machinedGeometry, M);

    // Swept walls are moved like the other elements. Flat walls are rebuilt from the contours,
    // which therefore must already be in their final place.
    if (sweptSection) {
        TransformTree(walls, M);
    } else if (walls && machinedGeometry && machinedSecondContour && !machinedSecondContour->IsEmpty()) {
        DeleteElems(walls);
        CGraphicElemList& bottom = *machinedGeometry;
        CGraphicElemList& top = *machinedSecondContour;
        CGeometrie* firstBottom = Geom(bottom.IsEmpty() ? nullptr : bottom.GetHead());
        CGeometrie* lastBottom = Geom(bottom.IsEmpty() ? nullptr : bottom.GetTail());
        bool closed = false;
        CVector prevBottom, prevTop;
        // The previous points are seeded with the two ends of the bottom contour, so on a closed
        // profile whose top starts straight above its bottom, the first element sees no gap and
        // adds no start wall.
        if (firstBottom && lastBottom) {
            const CVector s = Elem_StartPoint(*firstBottom);
            const CVector e = Elem_EndPoint(*lastBottom);
            closed = s.DistXY(e) <= GEOM_TOL;
            prevBottom = s;
            prevTop = e;
        }
        bool first = true;
        POSITION pb = bottom.GetHeadPosition(), pt = top.GetHeadPosition();
        while (pb && pt) {
            CGeometrie* b = Geom(bottom.GetNext(pb));
            CGeometrie* t = Geom(top.GetNext(pt));
            if (!b || !t)
                continue;
            const CVector bs = Elem_StartPoint(*b), ts = Elem_StartPoint(*t);
            // A start wall is needed at the beginning of an open profile and after a gap in either
            // contour; elsewhere the end wall before it already stands there. An open chain of
            // three joined elements gives four walls, a closed square also four.
            const bool startWall = (first && !closed) || bs.DistXY(prevBottom) > GEOM_TOL
                || ts.DistXY(prevTop) > GEOM_TOL;
            // A profile without depth has no walls (as its build gives none).
            if (startWall && bs.Dist(ts) > GEOM_TOL)
                walls->AddTail(new CSegment_type(bs, ts));
            prevBottom = Elem_EndPoint(*b);
            prevTop = Elem_EndPoint(*t);
            if (prevBottom.Dist(prevTop) > GEOM_TOL)
                walls->AddTail(new CSegment_type(prevBottom, prevTop));
            first = false;
        }
    }
    if (tabs && !tabs->IsEmpty())
        ReattachTabs();
    return true;
}

void COneUsinage::ComputeBox(CVector* min, CVector* max, const CMatrix44* frame)
{
    // The box starts inverted so that the first element replaces both limits. If nothing
    // contributes, it stays inverted, and callers have to expect that.
    boxMin.Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    boxMax.Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    CMatrix44 m;
    const CMatrix44* used = frame;
    if (CReferentiel* ref = attributes.GetReferential()) {
        // The local-to-world matrix stands first, so points leave the work plane before the
        // requested frame is applied.
        m = frame ? ref->GetLocalToWorld() * (*frame) : ref->GetLocalToWorld();
        used = &m;
    }
    if (IsGeometryItem()) {
        WidenByTree(geometry, boxMin, boxMax, used, true);
        if (sweptSection && machinedGeometry && machinedGeometry != geometry)
            WidenByTree(machinedGeometry, boxMin, boxMax, used, false);
        if (sweptSection)
            WidenByTree(walls, boxMin, boxMax, used, false);
        if (secondContour)
            WidenByTree(secondContour, boxMin, boxMax, used, false);
    } else {
        // Leaves the caller's min and max untouched, while the stored box has already been reset
        // to its inverted state.
        if (state == USI_STATE_DISABLED || !IsDependent())
            return;
        const CMatrix44 pm = frame ? placement * (*used) : placement;
        UINT index = 0;
        for (POSITION pos = path ? path->GetHeadPosition() : nullptr; pos;) {
            CGraphicElem* e = path->GetNext(pos);
            ++index;
            // The index is raised before the test and counts records that are not contour elements
            // too. With shownCount = 3, only the first two entries of the path are considered.
            if (state == USI_STATE_PARTIAL && index >= shownCount)
                break;
            if (!e->IsContourElement())
                continue;
            CVector lo, hi;
            e->GetBoundingBox(&lo, &hi, &pm);
            Widen(boxMin, boxMax, lo, hi);
        }
    }
    if (min)
        *min = boxMin;
    if (max)
        *max = boxMax;
}

void COneUsinage::WidenByDrawnPath(CVector& min, CVector& max)
{
    if (state == USI_STATE_DISABLED || !path)
        return;
    // The caller's box is widened, never reset, so several operations can be gathered in one. An
    // operation on a hidden work plane adds nothing.
    CReferentiel* plane = attributes.GetReferential();
    if (plane && !plane->GetAttributes().IsVisible())
        return;
    const CMatrix44 frame = plane ? plane->GetLocalToWorld() : CMatrix44();
    const CMatrix44 m = IsDependent() ? placement * frame : frame;
    UINT index = 0;
    for (POSITION pos = path->GetHeadPosition(); pos;) {
        CGraphicElem* e = path->GetNext(pos);
        ++index;
        if (state == USI_STATE_PARTIAL && index >= shownCount)
            break;
        if (!e->IsContourElement())
            continue;
        CVector lo, hi;
        e->GetBoundingBox(&lo, &hi, &m);
        Widen(min, max, lo, hi);
    }
}

void COneUsinage::GetExtentsInFrame(CVector* min, CVector* max, CVector windowMin, CVector windowMax)
{
    if (!IsGeometryItem() || !machinable || !min || !max)
        return;
    min->Set(GEOM_UNSET, GEOM_UNSET, GEOM_UNSET);
    max->Set(-GEOM_UNSET, -GEOM_UNSET, -GEOM_UNSET);
    // Each list is measured separately within the window, then merged. The machined geometry is
    // added only for a sweep and only if it is another tree, as it would otherwise be measured
    // twice.
    auto merge = [&](CGrElemTree* list) {
        if (!list)
            return;
        CVector lo, hi;
        Chain_Extents(*list, &lo, &hi, windowMin, windowMax);
        Widen(*min, *max, lo, hi);
    };
    merge(geometry);
    if (sweptSection && machinedGeometry != geometry)
        merge(machinedGeometry);
    merge(secondContour);
}

double COneUsinage::GetMachiningTime()
{
    if (state == USI_STATE_DISABLED)
        return 0.0;
    int perRevolution = 0;
    if (GetKind() != KIND_AUX_FUNCTION && defUsi)
        if (const CTool* tool = defUsi->GetDbTool())
            perRevolution = tool->cut_conditions.units == 1 ? 1 : 0;
    COperationDocument* doc = GetOperationDocument();
    // Static, so the reference below has a lasting object to bind to when there is no document.
    static const MachMecaProperties noMachine;
    const MachMecaProperties& meca = doc ? doc->GetMecaProperties() : noMachine;
    // Feed and spindle are declared outside both loops, so one pair serves the opening moves and
    // then the path, in the order in which they are run.
    double spindle = 0.0, feed = 0.0;
    time = 0.0;
    for (CGrElemTree* list : {&linkMoves, path}) {
        if (!list)
            continue;
        for (POSITION pos = list->GetHeadPosition(); pos;)
            time += Elem_Machining_Time(meca, list->GetNext(pos), feed, spindle, perRevolution);
    }
    return time;
}
