// Point and region picks of an operation, and the small queries on its own geometry.
#include "contours/ChainContain.h"
#include "contours/Profile.h"
#include "geometry/DoubleArray.h"
#include "geometry/ActiveDocument.h"
#include "geometry/ElPick.h"
#include "geometry/LayerColors.h"
#include "geometry/Geometrie.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/ElemReach.h"
#include "operations/OneUsinage.h"
#include "operations/OperationDocument.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace {

// OpenAt and WallHidden compare with this for exact equality, so another byte value in draftTypes
// leaves the element treated as not open.
constexpr BYTE OPEN_WALL = 127;

// A missing array or an index past its end counts as not open. There is no fallback to entry 0
// here, unlike in WallHidden.
bool OpenAt(const CByteArray* types, int i)
{
    return types && i >= 0 && i < types->GetSize() && types->GetAt(i) == OPEN_WALL;
}

// Wall k stands at the end of geometry element k; an index beyond the types reads index 0.
bool WallHidden(const CByteArray* types, int k, int wallCount)
{
    // The fallback to index 0 below needs at least one entry, so an empty array must leave here,
    // and its walls stay visible.
    if (!types || types->GetSize() == 0)
        return false;
    auto open = [&](int i) { return types->GetAt(i < types->GetSize() ? i : 0) == OPEN_WALL; };
    // Wall k stands between elements k and k + 1, and the last one wraps round to element 0. With
    // 4 walls, k = 3 looks at types 3 and 0, and the wall is hidden when both are open.
    const int next = k + 1 < wallCount ? k + 1 : 0;
    return open(k) && open(next);
}

CElPickList* NewPickList()
{
    return new CElPickList(10);
}

// Turns an empty list into null, so callers can test the pointer alone. A non-empty list is handed
// on with its records, which are not freed here.
CElPickList* Result(CElPickList* list)
{
    if (list && list->IsEmpty()) {
        delete list;
        return nullptr;
    }
    return list;
}

// The point pick's rule: a hit within 0.0005 of the best so far goes to the head.
struct PointPick {
    const int* pick;
    const CMatrix44* matrix;
    int tolerance;
    COneUsinage* owner;
    CElPickList* list;
    double best = GEOM_UNSET;

    // Adds a record and returns true on a hit. The path search uses the return value to stop,
    // while the geometry searches ignore it and test on.
    bool Test(CGraphicElem* e)
    {
        CVector nearest(0, 0, 0);
        // The snap candidates ask with INT_MAX (any distance): the doubled size stays an int.
        const int size = tolerance > INT_MAX / 2 ? INT_MAX : 2 * tolerance;
        const double d = e->PickDistance(pick, matrix, &nearest, size);
        // The limit is strict: a distance equal to the tolerance is a miss. A NaN distance fails
        // the comparison too and is rejected.
        if (!(d < tolerance))
            return false;
        ElPick* record = new ElPick(e, owner, nearest.x, nearest.y, nearest.z);
        // The later of two near-equal hits goes in front. With best 1.0, a hit at 1.0004 still
        // takes the head and best becomes 1.0004. Farther hits are appended in the order visited,
        // so the list is not sorted by distance.
        if (d <= best + GEOM_TOL) {
            best = d;
            list->AddHead(record);
        } else {
            list->AddTail(record);
        }
        return true;
    }
};

} // namespace

// Decides whether the operation can be picked at all and builds its matrix. The output is written
// only when the result is true, so callers must return on false before using it.
bool COneUsinage::PickGate(const CMatrix44& view, CMatrix44* working)
{
    COneUsinage& op = *this;
    if (op.state != USI_STATE_NORMAL || !op.attributes.IsVisible())
        return false;
    // The three layer tests add up: an operation that is neither machinable nor a geometry item
    // needs both the geometry layer and the machinings layer.
    if (!op.machinable && !IsGeometryLayerShown())
        return false;
    if (op.machinable && op.IsGeometryItem() && !IsProfilesLayerShown())
        return false;
    if (!op.IsGeometryItem() && !IsMachiningsLayerShown())
        return false;
    // A hidden work plane hides what is placed on it. The left factor of a matrix product acts
    // first, so points go from the plane to the world and then through the view.
    CReferentiel* plane = op.attributes.GetReferential();
    if (plane && !plane->GetAttributes().IsVisible())
        return false;
    *working = plane ? plane->GetLocalToWorld() * view : view;
    return true;
}

// The working matrix is filled only for DRAW_ON_DC; with the other two results it keeps what the
// caller had in it.
COneUsinage::DrawTarget COneUsinage::GetDrawTarget(CDC* dc, const CMatrix44* view, CMatrix44* working)
{
    switch (GetDisplayMode()) {
    case DISPLAY_OPENGL:
        return DRAW_WITH_GL;
    case DISPLAY_GDI:
        break;
    default:
        return DRAW_NOTHING;
    }
    // A null device context matters only in GDI mode, since the OpenGL case has already returned.
    if (!dc)
        return DRAW_NOTHING;
    *working = view ? *view : CMatrix44();
    if (CReferentiel* plane = attributes.GetReferential())
        *working = plane->GetLocalToWorld() * *working;
    return DRAW_ON_DC;
}

// A geometry item collects its hits over several lists, while a machining gives at most one record
// for its path. Null means either that the gate refused or that nothing was near enough.
CElPickList* COneUsinage::BuildPathList(const int pick[2], const CMatrix44& view, int tolerance)
{
    CMatrix44 m;
    if (!PickGate(view, &m))
        return nullptr;
    const int kind = GetKind();
    if (IsGeometryItem() && kind == KIND_AUX_FUNCTION)
        return nullptr;
    CElPickList* list = NewPickList();
    if (IsGeometryItem()) {
        PointPick p{pick, &m, tolerance, this, list};
        if (kind == KIND_GEOMETRY_POOL) {
            // The program origin is not walked with the lists, so it is tested separately. Being
            // first, it falls behind an element hit at the same distance.
            COperationDocument* doc = GetOperationDocument();
            CProgramOriginElem* origin = doc ? doc->GetProgramOriginElem() : nullptr;
            if (origin && (machinable || origin->GetAttributes().IsVisible()))
                p.Test(origin);
        }
        // With a swept section the machined list stands in for the drawn one; the two are not both
        // searched.
        if (CGrElemTree* first = sweptSection ? machinedGeometry : geometry)
            for (POSITION pos = first->GetHeadPosition(); pos;) {
                CGraphicElem* e = first->GetNext(pos);
                // An element's own visibility counts only in plain geometry. The elements of a
                // machinable profile are tested even when individually hidden.
                if (!machinable && !e->GetAttributes().IsVisible())
                    continue;
                p.Test(e);
            }
        if (secondContour && machinedSecondContour) {
            int i = 0;
            // The index advances for skipped elements too, because draftTypes is addressed by
            // position in the list.
            for (POSITION pos = secondContour->GetHeadPosition(); pos; ++i) {
                CGraphicElem* e = secondContour->GetNext(pos);
                if (!OpenAt(draftTypes, i))
                    p.Test(e);
            }
        }
        if (walls) {
            const int count = walls->GetCount();
            int k = 0;
            for (POSITION pos = walls->GetHeadPosition(); pos; ++k) {
                CGraphicElem* e = walls->GetNext(pos);
                if (!WallHidden(draftTypes, k, count))
                    p.Test(e);
            }
        }
    } else if (path) {
        // The placement is the left factor, so it moves the path before the work plane and the
        // view are applied.
        const CMatrix44 pm = IsDependent() ? placement * m : m;
        PointPick p{pick, &pm, tolerance, this, list};
        for (POSITION pos = path->GetHeadPosition(); pos;)
            if (p.Test(path->GetNext(pos)))
                break;
    }
    return Result(list);
}

// Plain geometry gives one record per element that passes. A machinable operation is picked as a
// unit with a single record: modes 4 and 5 need one passing element, the other modes need them
// all.
CElPickList* COneUsinage::PickElements(int selType, const CVector corners[2], const CMatrix44& view)
{
    CMatrix44 m;
    if (!PickGate(view, &m))
        return nullptr;
    CElPickList* list = NewPickList();
    const bool asOne = machinable != 0;
    const bool anyPart = selType == 4 || selType == 5;
    // Tests one element; false ends the search (the list holds the answer).
    auto test = [&](CGraphicElem* e, const CMatrix44& matrix) {
        CVector point(0, 0, 0);
        const bool passes = e->HitTest(selType, corners, &matrix, &point) != 0;
        if (!asOne) {
            if (passes)
                list->AddTail(new ElPick(e, this, point.x, point.y, point.z));
            return true;
        }
        if (!passes) {
            if (anyPart)
                return true;
            // The profile is picked whole or not at all.
            for (POSITION pos = list->GetHeadPosition(); pos;)
                delete list->GetNext(pos);
            // The records were freed just above. Emptying the list lets Result return null, even
            // when earlier elements had passed: if two pass and the third fails, nothing is
            // picked.
            list->RemoveAll();
            return false;
        }
        // The first passing element stands for the whole operation, and later ones add no record.
        if (list->IsEmpty())
            list->AddTail(new ElPick(e, this, point.x, point.y, point.z));
        // One hit settles modes 4 and 5. The other modes must go on, since a later element can
        // still fail and cancel the pick.
        return !anyPart;
    };
    if (IsGeometryItem()) {
        // The flag is shared by the three lists below, so an answer found in one also keeps the
        // following ones from being walked.
        bool going = true;
        // The modes that take only what lies inside the box or crosses it skip, in a long
        // list of the drawing, what lies wholly beyond the box (the list's R-tree tells).
        CElemReach reaching;
        // A skipped element never reaches the test, so machinable operations, whose rule may need
        // every element, are not narrowed. The corners may come in either order: (50, 10) and (20,
        // 40) give the window 20, 10 to 50, 40.
        const bool narrow = geometry && !asOne && (selType == 2 || selType == 4) && !attributes.GetReferential() &&
                            ElemsReachingWindow(*geometry, m, std::min(corners[0].x, corners[1].x),
                                                std::min(corners[0].y, corners[1].y), std::max(corners[0].x, corners[1].x),
                                                std::max(corners[0].y, corners[1].y), reaching);
        if (geometry)
            for (POSITION pos = geometry->GetHeadPosition(); pos && going;) {
                CGraphicElem* e = geometry->GetNext(pos);
                if (!machinable && !e->GetAttributes().IsVisible())
                    continue;
                if (narrow && ElemBeyondWindow(e, reaching))
                    continue;
                going = test(e, m);
            }
        if (secondContour && machinedSecondContour) {
            int i = 0;
            for (POSITION pos = secondContour->GetHeadPosition(); pos && going; ++i) {
                CGraphicElem* e = secondContour->GetNext(pos);
                if (!OpenAt(draftTypes, i))
                    going = test(e, m);
            }
        }
        if (walls) {
            const int count = walls->GetCount();
            int k = 0;
            for (POSITION pos = walls->GetHeadPosition(); pos && going; ++k) {
                CGraphicElem* e = walls->GetNext(pos);
                if (!WallHidden(draftTypes, k, count))
                    going = test(e, m);
            }
        }
    } else if (path) {
        // A dependent machining: its placement, then the view (no work plane).
        const CMatrix44 pm = IsDependent() ? placement * view : m;
        bool going = true;
        for (POSITION pos = path->GetHeadPosition(); pos && going;) {
            CGraphicElem* e = path->GetNext(pos);
            // Technology records are never picked and take no part in the whole-path rule.
            if (e->GetType() == 5)
                continue;
            going = test(e, pm);
        }
    }
    return Result(list);
}

// Takes one end of the element, its end point when atEnd is nonzero and otherwise its start, and
// collects the other contour elements having an end at that spot.
CElPickList* COneUsinage::FindTouchingElems(CGraphicElem* elem, int atEnd)
{
    if (!elem || !elem->IsContourElement() || !IsGeometryItem() || state != USI_STATE_NORMAL || !geometry)
        return nullptr;
    CReferentiel* plane = attributes.GetReferential();
    if (plane && !plane->GetAttributes().IsVisible())
        return nullptr;
    CGeometrie* g = dynamic_cast<CGeometrie*>(elem);
    if (!g)
        return nullptr;
    // Both sides of the comparison are converted to this same frame, so the recorded hit positions
    // are in it as well.
    CActiveDocument* doc = GetActiveDocument();
    CReferentiel* current = doc ? doc->GetCurrentRef() : nullptr;
    CReferentiel* elemPlane = elem->GetAttributes().GetReferential();
    CVector point;
    Ref2Ref_Point(atEnd ? Elem_EndPoint(*g) : Elem_StartPoint(*g), elemPlane, current, &point);

    CElPickList* list = NewPickList();
    auto visit = [&](CGrElemTree* tree, bool skipOpen) {
        int i = 0;
        for (POSITION pos = tree->GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = tree->GetNext(pos);
            // Planes are compared by pointer. An element on another plane is left out even if it
            // meets the point in space, which is why elemPlane can serve for the conversions
            // below.
            if (e == elem || !e->IsContourElement() || e->GetAttributes().GetReferential() != elemPlane)
                continue;
            // The second contour is filtered by its draft types, the main geometry by element
            // visibility.
            if (skipOpen ? OpenAt(draftTypes, i) : !e->GetAttributes().IsVisible())
                continue;
            CGeometrie* o = dynamic_cast<CGeometrie*>(e);
            if (!o)
                continue;
            CVector s, t;
            Ref2Ref_Point(Elem_StartPoint(*o), elemPlane, current, &s);
            Ref2Ref_Point(Elem_EndPoint(*o), elemPlane, current, &t);
            // The start point wins when both ends touch, so an element closed on itself gives one
            // record and not two.
            const bool atStart = s.Dist(point) < GEOM_TOL;
            if (atStart || t.Dist(point) < GEOM_TOL) {
                const CVector& hit = atStart ? s : t;
                list->AddTail(new ElPick(e, this, hit.x, hit.y, hit.z));
            }
        }
    };
    visit(geometry, false);
    if (secondContour)
        visit(secondContour, true);
    return Result(list);
}

// Tests the lists in turn and stops at the first crossing. A missing list counts as not crossed.
bool COneUsinage::SegmentHitsGeometry(const CVector& a, const CVector& b)
{
    if (!IsGeometryItem() || !machinable)
        return false;
    CSegment_type link(a, b);
    const int flags = CHAIN_HIT_ON_CHAIN | CHAIN_HIT_ON_ELEM | CHAIN_HIT_NOT_ELEM_ENDS;  // 11
    auto crosses = [&](CGrElemTree* list) {
        return list && Chain_Intersect_Elem_Alt(flags, link, list, nullptr, nullptr);
    };
    if (crosses(geometry))
        return true;
    // When both pointers name the same list it has just been tested, so it is not searched again.
    if (sweptSection && machinedGeometry != geometry && crosses(machinedGeometry))
        return true;
    return crosses(secondContour);
}

bool COneUsinage::IsFlat()
{
    // No geometry counts as flat, whereas an element that is not a CGeometrie makes the answer
    // false.
    if (!geometry || geometry->IsEmpty())
        return true;
    bool first = true;
    double z0 = 0.0;
    for (POSITION pos = geometry->GetHeadPosition(); pos;) {
        CGeometrie* g = dynamic_cast<CGeometrie*>(geometry->GetNext(pos));
        if (!g)
            return false;
        const CVector s = Elem_StartPoint(*g);
        if (first) {
            z0 = s.z;
            first = false;
            continue;
        }
        if (!g->IsFlat() || !IsEqual(s.z, z0))
            return false;
    }
    return true;
}

// Stops at the first element that is not a contour element; a missing or empty list gives true.
bool COneUsinage::AllElemsGeometric()
{
    if (!geometry)
        return true;
    for (POSITION pos = geometry->GetHeadPosition(); pos;)
        if (!geometry->GetNext(pos)->IsContourElement())
            return false;
    return true;
}

bool COneUsinage::IsClosedProfile()
{
    // Two conditions are needed: the outer ends must meet, and then the chain must be connected.
    // The position filled by the second call is not used.
    if (!geometry || Chain_Ends_Apart(*geometry))
        return false;
    POSITION at = nullptr;
    return Chain_Is_Connected(&at, *geometry) != 0;
}

void COneUsinage::GetDraftFlags(BYTE* open, BYTE* drafted)
{
    // A swept section counts as drafted from the outset, so the loop then has only the open flag
    // left to find.
    BYTE o = 0, d = sweptSection ? 1 : 0;
    if (draftAngles && draftAngles->GetCount() > 0 && geometry) {
        int i = 0;
        for (POSITION pos = geometry->GetHeadPosition(); pos && !(o && d); ++i) {
            // The element itself is not needed; the call moves the position on so that the index
            // stays within the geometry.
            geometry->GetNext(pos);
            if (i < draftAngles->GetCount() && !IsEqual(draftAngles->ElementAt(i), 0.00005))
                d = 1;
            if (OpenAt(draftTypes, i))
                o = 1;
        }
    }
    // Either output pointer may be null when the caller wants just one flag.
    if (open)
        *open = o;
    if (drafted)
        *drafted = d;
}
