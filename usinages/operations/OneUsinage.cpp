/*
 * Gives operations and geometry items their base behaviour: who owns their lists, how they are
 * drawn or copied out, and how their toolpath is cleared and rebuilt. Geometry lists may belong to
 * the object or be shared from its item, and a path may be shared with the operation it repeats;
 * m_OwnsLists, m_OwnsPath and the dependence number decide who frees what. Draw shows the item's
 * shape, as a shaded solid or as lines, while DrawOnDC walks the toolpath up to a display limit.
 * The draft types, matched by index, hide open walls in both drawing and copying.
 */
#include "operations/OneUsinage.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <typeinfo>

#include "cad_io/FacetGroup.h"
#include "contours/Attache.h"
#include "expressions/RecordReaders.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DisplayState.h"
#include "geometry/DocDrawState.h"
#include "geometry/DoubleArray.h"
#include "geometry/ElemDraw.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/LayerColors.h"
#include "geometry/OperationView.h"
#include "geometry/Arc_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Tech_infos_type.h"
#include "gl/wgl.h"
#include "operations/ElemReach.h"
#include "operations/GeomPool.h"
#include "operations/GlSolids.h"
#include "operations/OperationDocument.h"
#include "tools/CyclesUsi.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "ui/DC.h"

IMPLEMENT_DYNAMIC(COneUsinage, CObject)

namespace {

// The operations as the geometry's drawing and picking read them, installed with the code that
// makes operations (an operation cannot exist without this file).
class COperationViewOfUsinages : public COperationView {
public:
    COperationViewOfUsinages() { SetOperationView(this); }
    bool IsMachinable(const COneUsinage& op) const override { return op.machinable != 0; }
    bool IsGeometryPool(const COneUsinage& op) const override { return op.GetKind() == KIND_GEOMETRY_POOL; }
    CReferentiel* GetWorkPlane(const COneUsinage& op) const override { return op.attributes.GetReferential(); }
    // The first operation is the geometry pool, shown with the geometry layer; the others
    // with the profiles' layer.
    void DeleteGLLists(CDocDrawState& doc) const override
    {
        // The flag is cleared before the null test below, so a head entry that is null or has no
        // display list still counts as the first.
        bool first = true;
        for (POSITION pos = doc.m_Usinages.GetHeadPosition(); pos;) {
            COneUsinage* op = doc.m_Usinages.GetNext(pos);
            const bool skip = first && !IsGeometryLayerShown();
            first = false;
            if (skip || !op || !op->glList)
                continue;
            glDeleteLists(op->glList, 1);
            // A zero here makes the next shaded drawing build the list again.
            op->glList = 0;
            if (!IsProfilesLayerShown())
                break;
        }
    }
};

// The constructor registers this object during static initialization. It is static so that the
// registered address stays good while the program runs.
const COperationViewOfUsinages g_operationView;

} // namespace

// An operation made this way owns its lists. The two machined pointers start as aliases of
// geometry and secondContour and are never freed by themselves; both members must be declared
// after the lists they copy, since initialisers run in declaration order.
COneUsinage::COneUsinage(int groupNumber)
    : group(groupNumber),
      path(new CGrElemTree),
      secondContour(new CGrElemTree),
      geometry(new CGrElemTree),
      walls(new CGrElemTree),
      machinedGeometry(geometry),
      machinedSecondContour(secondContour),
      draftAngles(new CDoubleArray),
      draftTypes(new CByteArray),
      draftOverlaps(new CStringArray),
      m_OwnsLists(true)
{
    // The arrays start empty and grow by ten entries at a time.
    draftTypes->SetSize(0, 10);
    draftOverlaps->SetSize(0, 10);
}

// Only the path is created here. The other lists belong to the caller, must outlive this operation
// and are left alone by the destructor.
COneUsinage::COneUsinage(int groupNumber, int order, CGrElemTree* geometryList, CGrElemTree* wallList,
                         CGrElemTree* secondContourList, CGrElemTree* machinedGeometryList,
                         CGrElemTree* machinedSecondContourList, CGrElemTree* sweptSectionList,
                         CDoubleArray* angles, CByteArray* types, CStringArray* overlaps, CAttacheList* tabList)
    : group(groupNumber),
      orderNumber(order),
      path(new CGrElemTree),
      secondContour(secondContourList),
      geometry(geometryList),
      walls(wallList),
      machinedGeometry(machinedGeometryList),
      machinedSecondContour(machinedSecondContourList),
      sweptSection(sweptSectionList),
      draftAngles(angles),
      draftTypes(types),
      draftOverlaps(overlaps),
      tabs(tabList),
      m_OwnsLists(false)
{
}

COneUsinage::~COneUsinage()
{
    // Must come first: it empties linkMoves and the path while path, secondPath and the dependence
    // are still set.
    ClearToolpath();
    if (m_OwnsPath) {
        DeleteElems(path);
        delete path;
    }
    // A repeating operation uses the definition of the one it repeats, so only an independent one
    // deletes it.
    if (!IsDependent() && m_OwnsPath)
        delete defUsi;
    path = nullptr;
    defUsi = nullptr;
    delete simulation;
    simulation = nullptr;
    // Only the operation that made the lists frees them: a machining shares its item's.
    if (m_OwnsLists) {
        // The qualified name binds the call to this class's version. The elements go first, then
        // the list objects that held them.
        COneUsinage::ClearPaths(false);
        delete geometry;
        delete walls;
        delete secondContour;
        geometry = walls = secondContour = nullptr;
        // These may point at the lists just deleted, so they are cleared with them and not deleted
        // a second time.
        machinedGeometry = machinedSecondContour = nullptr;
        delete draftAngles;
        delete draftTypes;
        delete draftOverlaps;
        if (tabs) {
            for (POSITION pos = tabs->GetHeadPosition(); pos;)
                delete tabs->GetNext(pos);
            delete tabs;
        }
    }
    draftAngles = nullptr;
    draftTypes = nullptr;
    draftOverlaps = nullptr;
    tabs = nullptr;
    DeleteProfiles();
    DeleteGlList();
    // The block comes from calloc in LoadParametricsData, hence free and not delete.
    std::free(parametricsData);
    parametricsData = nullptr;
    parametricsSize = 0;
    ToBeReversed = 0;
}

void COneUsinage::ShareItemLists(COneUsinage& item)
{
    // Sharing with itself would free the lists and then copy pointers to them.
    if (&item == this)
        return;
    if (m_OwnsLists) {
        COneUsinage::ClearPaths(false);
        delete geometry;
        delete walls;
        delete secondContour;
        delete draftAngles;
        delete draftTypes;
        delete draftOverlaps;
        if (tabs) {
            for (POSITION pos = tabs->GetHeadPosition(); pos;)
                delete tabs->GetNext(pos);
            delete tabs;
        }
        // From here on the lists belong to the item, which must outlive this operation. Left true,
        // the flag would make both destructors free the same lists.
        m_OwnsLists = false;
    }
    geometry = item.geometry;
    walls = item.walls;
    secondContour = item.secondContour;
    // The machined pointers have to be replaced as well, because until now they could point at the
    // lists deleted above.
    machinedGeometry = item.machinedGeometry;
    machinedSecondContour = item.machinedSecondContour;
    sweptSection = item.sweptSection;
    draftAngles = item.draftAngles;
    draftTypes = item.draftTypes;
    draftOverlaps = item.draftOverlaps;
    tabs = item.tabs;
}

void COneUsinage::DeleteGlList()
{
    if (glList)
        glDeleteLists(glList, 1);
    glList = 0;
}

// In the partial state drawing stops when its counter, which starts at 1, reaches this value, so a
// count of 4 shows three elements.
void COneUsinage::SetShownCount(UINT count)
{
    shownCount = count;
    solidTool = 0;
}

void COneUsinage::ClearToolpath()
{
    // The link moves are this operation's own even when its path is shared, so they are deleted
    // before the ownership test.
    DeleteElems(&linkMoves);
    // A machining that repeats another shares its path (also where the one repeated has order
    // number 0 in a damaged file, which leaves it without a dependence number).
    if (IsDependent() || !m_OwnsPath)
        return;
    // secondPath may be the same list as path; without the comparison the list would be deleted
    // here and then used below.
    if (secondPath && secondPath != path) {
        DeleteElems(secondPath);
        delete secondPath;
    }
    secondPath = nullptr;
    // Only the elements go. The path list itself stays allocated, so the pointer remains valid for
    // the next computation.
    DeleteElems(path);
}

void COneUsinage::ReattachTabs()
{
    if (!tabs)
        return;
    for (POSITION pos = tabs->GetHeadPosition(); pos;)
        tabs->GetNext(pos)->PlaceOnContours(geometry, secondContour);
}

int Group_Next_Order(int groupNumber)
{
    COperationDocument* doc = GetOperationDocument();
    if (!doc)
        return 0;
    int next = 0;
    const CUsinageList& list = doc->GetUsinages();
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const COneUsinage* op = list.GetNext(pos);
        // The last operation of the group in list order decides, not the highest number. Orders 0,
        // 1, 2 give 3, and a group without operations gives 0.
        if (op && op->group == groupNumber)
            next = op->orderNumber + 1;
    }
    return next;
}

// ---- base behaviours of the virtual protocol ----

namespace {

// Has to equal OPEN_WALL in LevelContours.cpp, which tests the same draftTypes array.
constexpr BYTE DRAFT_OPEN = 127;

// An index outside the array, or no array at all, counts as not open, so elements without a draft
// entry are drawn.
bool ElemOpen(const CByteArray* types, int i)
{
    return types && i >= 0 && i < types->GetSize() && types->GetAt(i) == DRAFT_OPEN;
}

// Wall k stands at the end of geometry element k: hidden when that element and the next
// one are both open.
bool WallShown(const CByteArray* types, int k, int count)
{
    if (count <= 0)
        return true;
    // The index wraps, so on a contour of four elements wall 3 is judged by elements 3 and 0.
    const int e = k % count;
    return !(ElemOpen(types, e) && ElemOpen(types, (e + 1) % count));
}

// The same walls with a swept section of n elements: runs of 2n - 1 per geometry element.
bool SweptWallShown(const CByteArray* types, int k, int n, int count)
{
    if (count <= 0 || n <= 0)
        return true;
    // With n = 3 the runs are 5 long, so wall 7 belongs to element 1. Inside the run of an open
    // element every other wall is hidden, and which half depends on whether the element's index is
    // even.
    const int e = k / (2 * n - 1);
    if (ElemOpen(types, e) && (k + 1) % 2 == e % 2)
        return false;
    // The neighbour is the previous element here, not the next as in WallShown; element 0 looks
    // back to the last one.
    return !(ElemOpen(types, e) && ElemOpen(types, e == 0 ? count - 1 : e - 1));
}

void MovePositionTo(CGraphicElem* e, const CMatrix44* placement)
{
    auto* g = dynamic_cast<CGeometrie*>(e);
    COperationDocument* doc = GetOperationDocument();
    // Entries of type 5 are technical records without an end point, so they leave the document's
    // position as it was.
    if (!g || !doc || e->GetType() == 5)
        return;
    CVector p = Elem_EndPoint(*g);
    // Only the placement of a repeated operation is applied, never the view, so the position is
    // independent of the display.
    if (placement)
        p.Transform(*placement);
    doc->SetCurrentPosition(p.x, p.y, p.z);
}

// The elements of a long list the view's window may show, indexed for lookup; false when
// the list is to be drawn whole (short, no window, a view seen edge-on).
bool VisibleElems(const CGrElemTree& list, const CMatrix44& m, CElemReach& out)
{
    const DrawWindow* w = GetDrawWindow();
    return w && ElemsReachingWindow(list, m, w->x0, w->y0, w->x1, w->y1, out);
}

}  // namespace

namespace {

// A table slot of an element's address (Fibonacci hashing of the address less its alignment).
std::size_t Slot(const CGraphicElem* e, std::size_t mask)
{
    // The mask must be a power of two less one, and the same for storing and for looking up, or an
    // element would be sought in the wrong slot.
    return static_cast<std::size_t>((reinterpret_cast<std::uintptr_t>(e) >> 4) * 0x9E3779B97F4A7C15ull >> 20) & mask;
}

}  // namespace

// Lists shorter than this are walked whole: the window search would cost more than it saves.
constexpr int kReachFrom = 64;
// Pixels around the window that a line's pen may still reach.
constexpr double kReachMargin = 16;

bool ElemsReachingWindow(const CGrElemTree& list, const CMatrix44& m, double x0, double y0, double x1, double y1,
                         CElemReach& out)
{
    if (list.GetCount() < kReachFrom)
        return false;
    // The caller's object may hold an earlier result. Its slots are rebuilt only on success, so it
    // must not be consulted after a false return.
    out.found.clear();
    if (!list.SearchWindow(m, x0 - kReachMargin, y0 - kReachMargin, x1 + kReachMargin, y1 + kReachMargin, &out.found))
        return false;
    out.Index();
    return true;
}

// Builds an open-addressed table with linear probing. It is a power of two at least twice the
// number of elements, so 100 elements get 256 slots; being at most half full, it always has an
// empty slot to end a search.
void CElemReach::Index()
{
    std::size_t size = 16;
    while (size < 2 * found.size())
        size *= 2;
    m_Slots.assign(size, nullptr);
    m_Mask = size - 1;
    for (const CGraphicElem* e : found) {
        if (!e)
            continue;
        for (std::size_t i = Slot(e, m_Mask);; i = (i + 1) & m_Mask) {
            // An element found twice by the search is stored once.
            if (m_Slots[i] == e)
                break;
            if (!m_Slots[i]) {
                m_Slots[i] = e;
                break;
            }
        }
    }
}

bool CElemReach::Contains(const CGraphicElem* e) const
{
    // Before Index has run there is no table, and the mask would lead to a slot that does not
    // exist.
    if (m_Slots.empty() || !e)
        return false;
    for (std::size_t i = Slot(e, m_Mask);; i = (i + 1) & m_Mask) {
        if (m_Slots[i] == e)
            return true;
        // The first empty slot proves absence, because elements are never taken out of the table
        // one by one.
        if (!m_Slots[i])
            return false;
    }
}

// Only lines, arcs and polylines are skipped: they draw within their box, where markers,
// texts and frames of other kinds reach beyond it; so are elements placed by a work plane
// of their own.
bool ElemBeyondWindow(CGraphicElem* e, const CElemReach& reaching)
{
    // The lookup comes first, since an element found in the window needs no type test at all.
    if (reaching.Contains(e))
        return false;
    if (e->GetAttributes().GetReferential())
        return false;
    // The three kinds themselves first: a type comparison where a failed cast walks the
    // hierarchy.
    const std::type_info& t = typeid(*e);
    if (t == typeid(CSegment_type) || t == typeid(CArc_type) || t == typeid(CPolyline_type))
        return true;
    // Classes derived from the three kinds fail the exact comparison above and are caught here.
    return dynamic_cast<CSegment_type*>(e) || dynamic_cast<CArc_type*>(e) || dynamic_cast<CPolyline_type*>(e);
}

// Draws a geometry item in its work plane: the shaded solid when one can be shown, otherwise the
// contour, second contour, walls and tabs as lines. Nothing is drawn in any state but the normal
// one.
void COneUsinage::Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType)
{
    if (!IsGeometryItem() || state != USI_STATE_NORMAL || !geometry)
        return;
    CMatrix44 m = view ? *view : CMatrix44();
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    bool pushed = false;
    if (CReferentiel* plane = attributes.GetReferential()) {
        if (!plane->GetAttributes().IsVisible())
            return;
        // The plane's matrix stands on the left, so points go from plane to world first and then
        // through the view.
        m = plane->GetLocalToWorld() * m;
        if (gl) {
            const CMatrix44 l2w = plane->GetLocalToWorld();
            glMatrixMode(GL_MODELVIEW);
            glPushMatrix();
            glMultMatrixd(l2w.m);
            pushed = true;
        }
    }
    // Every return after the push has to call this, or the model-view stack would keep the plane's
    // matrix for later drawing.
    auto popPlane = [&]() {
        if (pushed) {
            glMatrixMode(GL_MODELVIEW);
            glPopMatrix();
        }
    };
    if (gl && GetShadedMode() && colour != 2 && DrawShadedSolid(m, drawType)) {
        popPlane();
        return;
    }
    // Lines.
    CPen* saved = dc ? dc->GetCurrentPen() : nullptr;
    // Taken before drawType is changed below, as it also decides at the end whether a pen has to
    // be put back.
    const bool plain = colour == 2 && drawType != 2 && drawType != 8;
    if (plain && dc && doc)
        if (CPen* pen = doc->GetGeometryPen())
            dc->SelectObject(pen);
    if (colour != 2 && drawType == 0)
        drawType = 8;
    // Types 2 and 8 reach the elements unchanged and others become 12. For an item whose colour is
    // not 2, type 0 has just become 8.
    const int own = (drawType == 2 || drawType == 8) ? drawType : 12;
    // With a swept section the machined geometry is drawn in place of the geometry list.
    if (sweptSection && machinedGeometry) {
        for (POSITION pos = machinedGeometry->GetHeadPosition(); pos;)
            machinedGeometry->GetNext(pos)->Draw(doc, dc, &m, own);
    } else {
        // A frame of its own places the list: its index boxes are not the view's model.
        CElemReach visible;
        const bool cull = !attributes.GetReferential() && VisibleElems(*geometry, m, visible);
        for (POSITION pos = geometry->GetHeadPosition(); pos;) {
            CGraphicElem* e = geometry->GetNext(pos);
            if (cull && ElemBeyondWindow(e, visible))
                continue;
            if (colour == 2) {
                // Elements of an item with colour 2 carry their own visibility and may have their
                // own plane; hiding either hides the element.
                CReferentiel* plane = e->GetAttributes().GetReferential();
                if (!e->GetAttributes().IsVisible() || (plane && !plane->GetAttributes().IsVisible()))
                    continue;
                e->Draw(doc, dc, &m, (drawType == 2 || drawType == 8) ? drawType : 11);
            } else {
                e->Draw(doc, dc, &m, own);
            }
        }
    }
    if (secondContour) {
        int i = 0;
        for (POSITION pos = secondContour->GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = secondContour->GetNext(pos);
            if (!ElemOpen(draftTypes, i))
                e->Draw(doc, dc, &m, own);
        }
    }
    if (walls) {
        // Walls are matched to elements of geometry, so its count is used even when the machined
        // geometry was drawn. It cannot be null here, having been tested on entry.
        const int count = geometry->GetCount();
        const int n = sweptSection ? sweptSection->GetCount() : 0;
        int k = 0;
        for (POSITION pos = walls->GetHeadPosition(); pos; ++k) {
            CGraphicElem* e = walls->GetNext(pos);
            if (sweptSection ? SweptWallShown(draftTypes, k, n, count) : WallShown(draftTypes, k, count))
                e->Draw(doc, dc, &m, own);
        }
    }
    if (tabs)
        for (POSITION pos = tabs->GetHeadPosition(); pos;)
            tabs->GetNext(pos)->Draw(doc, dc, &m, own);
    if (plain && dc && saved)
        dc->SelectObject(saved);
    if (plain && gl) {
        const COLORREF c = GetGeometryLayerColor();
        // No attribute push surrounds this method, so the geometry layer's colour stays current
        // after it returns.
        glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    popPlane();
}

// Returns true only if the solid was really shown; on false Draw goes on with lines. It needs both
// machined contours, bottom and top.
bool COneUsinage::DrawShadedSolid(const CMatrix44& m, int drawType)
{
    if (!machinedGeometry || machinedGeometry->IsEmpty() || !machinedSecondContour || machinedSecondContour->IsEmpty())
        return false;
    // The view's Z axis as the working matrix turns it.
    CVector axis(0, 0, 1), origin(0, 0, 0);
    axis.Transform(m);
    origin.Transform(m);
    // Subtracting the transformed origin removes the translation and leaves a direction. A shift
    // of 5 in X takes the axis to (5, 0, 1) and the origin to (5, 0, 0), which gives (0, 0, 1)
    // again.
    axis = axis - origin;
    axis.Normalize();
    BYTE open = 0, drafted = 0;
    GetDraftFlags(&open, &drafted);
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    const int kind = GetKind();
    const bool profile = kind == KIND_USER_PROFILE || kind == KIND_BUILT_PROFILE;
    if (profile)
        GetReferences(&a, &x, &y, &z, &d);
    // An upright profile seen straight along Z would show only its outline, so lines are enough. A
    // tilted view, a swept section, a draft, another kind, machining type 1 or a nonzero d calls
    // for the solid.
    const bool tried = axis.DistXY(CVector(0, 0, 1)) >= GEOM_TOL || sweptSection || drafted || !profile ||
                       GetProfileMachType() == 1 || std::fabs(d) > GEOM_TOL;
    if (!tried)
        return false;
    if (drawType == 2) {
        glColor3ub(255, 0, 0);
        // With colour material enabled the red also governs the lit surfaces; it is switched off
        // again after the list has been drawn.
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT_AND_DIFFUSE);
        glEnable(GL_COLOR_MATERIAL);
    } else {
        const int own = attributes.GetColor();
        // A colour of -1 means none of its own, so the profiles layer's colour is taken.
        const COLORREF c = own == -1 ? GetProfilesLayerColor() : static_cast<COLORREF>(own);
        glColor3ub(GetRValue(c), GetGValue(c), GetBValue(c));
    }
    bool drawn = false;
    if (glList) {
        glCallList(glList);
        drawn = true;
    } else {
        // The first drawing builds the list and later ones replay it until DeleteGlList or the
        // operation view drops it.
        drawn = Build_Solid_Display_List(this);
    }
    if (drawType == 2)
        glDisable(GL_COLOR_MATERIAL);
    return drawn && glList;
}

// Draws the toolpath: link moves first, then the path, each element under the matrix of the frame
// in force at that point. In the partial state it stops at shownCount and shows the simulation
// element there.
void COneUsinage::DrawOnDC(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType)
{
    if (state == USI_STATE_DISABLED)
        return;
    CReferentiel* plane = attributes.GetReferential();
    if (plane && !plane->GetAttributes().IsVisible())
        return;
    const bool gl = GetDisplayMode() == DISPLAY_OPENGL;
    if (gl) {
        // Matched by the pops at the end. No return may be added between them, or the GL stacks
        // would stay unbalanced.
        glPushAttrib(GL_CURRENT_BIT | GL_LINE_BIT | GL_PIXEL_MODE_BIT | GL_DEPTH_BUFFER_BIT | GL_ACCUM_BUFFER_BIT |
                     GL_VIEWPORT_BIT | GL_COLOR_BUFFER_BIT);
        if (doc) {
            if (drawType == 2)
                doc->SetDrawMode(2);
            else if (drawType == 0 || drawType == 1)
                doc->SetDrawMode(std::fabs(doc->GetCurrentFeed()) < 0.001 ? 10 : 9);
        }
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
    }
    CPen* saved = nullptr;
    if (!gl && dc && doc && drawType != 8) {
        CPen* pen = nullptr;
        if (drawType == 3)
            pen = &doc->GetDashedPen();
        else if (drawType == 2)
            pen = &doc->GetHighlightPen();
        else if (drawType == 1)
            pen = std::fabs(doc->GetCurrentFeed()) < 0.001 ? doc->GetLinkMovesPen() : doc->GetMachiningsPen();
        if (pen)
            saved = dc->SelectObject(pen);
    }
    const CMatrix44 V = view ? *view : CMatrix44();
    const CMatrix44* place = IsDependent() ? &placement : nullptr;
    auto frameMatrix = [&](CReferentiel* frame) {
        CMatrix44 m = frame ? frame->GetLocalToWorld() * V : V;
        // The placement of a repeated operation is applied first, then the frame and the view.
        return place ? *place * m : m;
    };
    const bool partial = state == USI_STATE_PARTIAL;
    COperationDocument* odoc = GetOperationDocument();
    const bool footprint = partial && odoc && odoc->footprints && odoc->simTool && GetKind() != KIND_HOLES;
    // Both walks share this counter. With shownCount 5 and two link moves, two path elements are
    // drawn before the limit.
    UINT counter = 1;
    bool ended = false;
    // Walks a list with the partial-display limit; false once the limit is reached.
    auto walk = [&](CGrElemTree* list, CMatrix44 m, bool linkLayer) {
        for (POSITION pos = list->GetHeadPosition(); pos; ++counter) {
            if (partial && counter >= shownCount) {
                if (simulation) {
                    simulation->Draw(doc, dc, &m, 0);
                    if (footprint)
                        Path_Draw_Footprint(odoc->simTool, simulation, dc, m);
                }
                ended = true;
                return;
            }
            CGraphicElem* e = list->GetNext(pos);
            if (e->GetType() == 5) {
                const int k = static_cast<CTech_infos_type*>(e)->GetKind();
                if (k == 27 || k == 28 || k == 37) {
                    // These record kinds change the frame for the elements that follow. m is the
                    // walk's own copy, so the change ends with the list.
                    m = frameMatrix(static_cast<CTech_infos_type*>(e)->GetLinkedFrame());
                    if (gl)
                        glLoadMatrixd(m.m);
                }
            }
            // A hidden link layer suppresses only the drawing; its elements still count towards
            // the limit and still move the position.
            if (!linkLayer || IsLinkMovesLayerShown()) {
                e->Draw(doc, dc, &m, drawType);
                if (footprint)
                    Path_Draw_Footprint(odoc->simTool, e, dc, m);
            }
            // Comes after the drawing, so that while an element is drawn the document still holds
            // the end of the one before it.
            MovePositionTo(e, place);
        }
    };
    walk(&linkMoves, frameMatrix(nullptr), true);
    if (!ended) {
        const CMatrix44 m = frameMatrix(plane);
        if (gl)
            glLoadMatrixd(m.m);
        if (secondPath && secondPath != path)
            for (POSITION pos = secondPath->GetHeadPosition(); pos;) {
                // Draw takes a pointer to a matrix it could change, so each element is given a
                // fresh copy.
                CMatrix44 copy = m;
                secondPath->GetNext(pos)->Draw(doc, dc, &copy, drawType);
            }
        // In full display a separate second path stands in for the path. In partial display the
        // path is walked as well, since that walk is the one that observes the limit.
        if (path && (!secondPath || partial))
            walk(path, m, false);
    }
    if (saved && dc)
        dc->SelectObject(saved);
    if (gl) {
        // glPopMatrix acts on the current matrix mode, which element drawing may have changed.
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
        glPopAttrib();
        glDisable(GL_LINE_STIPPLE);
    }
}

// Appends transformed copies of the toolpath to target, with the same counting as DrawOnDC but one
// matrix throughout: frame records inside the path do not change it.
void COneUsinage::ForEachElemTransformed(CGrElemTree* target, const CMatrix44* matrix)
{
    if (!target || state == USI_STATE_DISABLED)
        return;
    CReferentiel* plane = attributes.GetReferential();
    if (plane && !plane->GetAttributes().IsVisible())
        return;
    const CMatrix44 given = matrix ? *matrix : CMatrix44();
    // A repeated operation is placed by its placement alone, others by their work plane if they
    // have one.
    CMatrix44 m = IsDependent() ? placement * given : (plane ? plane->GetLocalToWorld() * given : given);
    const CMatrix44* place = IsDependent() ? &placement : nullptr;
    const bool partial = state == USI_STATE_PARTIAL;
    UINT counter = 1;
    bool ended = false;
    auto walk = [&](CGrElemTree* list) {
        for (POSITION pos = list->GetHeadPosition(); pos && !ended; ++counter) {
            if (partial && counter >= shownCount) {
                ended = true;
                return;
            }
            CGraphicElem* e = list->GetNext(pos);
            e->AddTransformedCopy(target, &m);
            MovePositionTo(e, place);
        }
    };
    walk(&linkMoves);
    // Elements of a separate second path are copied in full and do not count towards the limit.
    if (secondPath && secondPath != path)
        for (POSITION pos = secondPath->GetHeadPosition(); pos;)
            secondPath->GetNext(pos)->AddTransformedCopy(target, &m);
    if (path && !ended)
        walk(path);
}

bool COneUsinage::HasShapePlugin() const
{
    const CString source = GetSourceFileName();
    // Find returns -1 when the marker is absent, so one at the very start, index 0, also rules the
    // name out.
    return !source.IsEmpty() && source.Find("**") < 0;
}

// Collects the item's outline as copies instead of drawing it, with the same rules for hidden
// planes and open elements as the line drawing.
void COneUsinage::DrawGeometry(CGrElemTree* target, const CMatrix44* matrix)
{
    if (!target || !IsGeometryItem() || state != USI_STATE_NORMAL)
        return;
    CMatrix44 m = matrix ? *matrix : CMatrix44();
    if (CReferentiel* plane = attributes.GetReferential()) {
        if (!plane->GetAttributes().IsVisible())
            return;
        m = plane->GetLocalToWorld() * m;
    }
    if (geometry)
        for (POSITION pos = geometry->GetHeadPosition(); pos;)
            geometry->GetNext(pos)->AddTransformedCopy(target, &m);
    if (secondContour && machinedSecondContour) {
        int i = 0;
        for (POSITION pos = secondContour->GetHeadPosition(); pos; ++i) {
            CGraphicElem* e = secondContour->GetNext(pos);
            if (!ElemOpen(draftTypes, i))
                e->AddTransformedCopy(target, &m);
        }
    }
    if (walls) {
        // Without geometry the count is 0, for which WallShown lets every wall through.
        const int count = geometry ? geometry->GetCount() : 0;
        int k = 0;
        for (POSITION pos = walls->GetHeadPosition(); pos; ++k) {
            CGraphicElem* e = walls->GetNext(pos);
            if (WallShown(draftTypes, k, count))
                e->AddTransformedCopy(target, &m);
        }
    }
    if (tabs)
        for (POSITION pos = tabs->GetHeadPosition(); pos;)
            tabs->GetNext(pos)->AddOutlineCopies(target, &m);
}


COneUsinage* COneUsinage::Duplicate()
{
    return Clone();
}

void COneUsinage::ReleaseShapePage() {}

CCyclesUsi* COneUsinage::GetCycle() const
{
    return defUsi ? defUsi->cycle : nullptr;
}

// The former page is not deleted here. Without a definition nothing is stored, and the page stays
// with the caller.
void COneUsinage::SetCycle(CCyclesUsi* page)
{
    if (defUsi)
        defUsi->cycle = page;
}

CString COneUsinage::GetCycleText(int markFlag)
{
    CCyclesUsi* cycle = GetCycle();
    if (!cycle)
        return CString();
    // A cycle exists only inside a definition, so defUsi cannot be null past the test above.
    // Without a tool the number is 0.
    const CTool* tool = defUsi->GetTool();
    const int toolNumber = tool ? Record_TruncToInt(tool->poc_num.value) : 0;
    return cycle->GetDescription(markFlag, toolNumber);
}

void COneUsinage::GetMatrix(CMatrix44* out)
{
    if (out)
        out->SetIdentity();
}

void COneUsinage::NotifyCycle()
{
    if (CCyclesUsi* cycle = GetCycle())
        cycle->RemapGroups();
}

// ---- lifecycle ----

bool COneUsinage::UpdateAfterEdit()
{
    // For a repeating operation this removes only its link moves, since the path belongs to the
    // operation it repeats.
    ClearToolpath();
    if (IsDependent()) {
        double x = GEOM_UNSET, y = GEOM_UNSET, z = GEOM_UNSET;
        CVector axis(0, 0, 1);
        // A repeating operation rebuilds just the moves that lead to the start of the shared path.
        // Without a start point none are made, and the update still succeeds.
        if (GetPathStart(&x, &y, &z, &axis)) {
            CVector start;
            ToolpathStartArgs args{&linkMoves, &start, OpeningMode(false), CVector(x, y, z), axis};
            BuildToolpath(args);
        }
        return true;
    }
    CCyclesUsi* cycle = GetCycle();
    // Without a cycle the strategy becomes -1. It is set before the computation so that the new
    // path is built with the current value.
    strategy = cycle ? static_cast<signed char>(cycle->strategy) : -1;
    ComputeToolpath();
    // The stored time belonged to the previous path, so it goes back to -1.
    time = -1.0;
    return true;
}

// The box only ever grows: 0 to 10 in X with 4 to 12 given becomes 0 to 12. Content that has
// shrunk needs the box reset beforehand.
void COneUsinage::UpdateBox(const CVector& min, const CVector& max)
{
    if (min.x < boxMin.x) boxMin.x = min.x;
    if (min.y < boxMin.y) boxMin.y = min.y;
    if (min.z < boxMin.z) boxMin.z = min.z;
    if (max.x > boxMax.x) boxMax.x = max.x;
    if (max.y > boxMax.y) boxMax.y = max.y;
    if (max.z > boxMax.z) boxMax.z = max.z;
}

int COneUsinage::GetToolIndex(int* out) const
{
    int index = -1;
    // Geometry items, and operations without a definition, report -1; the same value goes to out
    // when it is given.
    if (!IsGeometryItem() && defUsi)
        index = defUsi->GetToolIndex();
    if (out)
        *out = index;
    return index;
}

// ---- placement ----

void COneUsinage::SettleReadDefinition(CDefUsi* read, bool kept)
{
    // Acts only on the definition this operation itself holds, and only while it is a repeating
    // one.
    if (!read || defUsi != read || !IsDependent())
        return;
    if (kept) {
        // Keeping its own definition makes the operation independent.
        dependence = 0;
    } else {
        delete read;
        // Cleared because CopyAsDependent deletes the definition it finds here and would otherwise
        // free it twice.
        defUsi = nullptr;
    }
}

COneUsinage* COneUsinage::CopyAsDependent(COneUsinage* repeated)
{
    if (!repeated)
        return this;
    // Has to precede the new dependence: ClearToolpath stops early for a repeating operation and
    // would leave the second path behind.
    ClearToolpath();
    dependence = repeated->orderNumber;
    group = repeated->group;
    CDefUsi* own = defUsi;
    CDefUsi* shared = repeated->GetDefUsi();
    if (own && shared) {
        // The list entry of the definition that goes takes the shared one.
        if (CDefUsiList* list = GetDefUsiList())
            if (POSITION pos = list->Find(own))
                list->SetAt(pos, shared);
    }
    // Deleted only after the list entry has been redirected, so the list never refers to a freed
    // definition.
    if (own != shared)
        delete own;
    // Cleared first so that SetDefUsi does not meet the pointer just deleted.
    defUsi = nullptr;
    SetDefUsi(shared);
    // When the path is already the shared one, deleting it would destroy the path of the repeated
    // operation.
    if (path != repeated->path) {
        DeleteElems(path);
        delete path;
    }
    path = repeated->path;
    // From now on neither ClearToolpath nor the destructor touches the path.
    m_OwnsPath = false;
    return this;
}

// Reads the whole file into a new block and replaces the old data only once everything has been
// read; any failure returns false with the former data intact.
bool COneUsinage::LoadParametricsData(CString filePath)
{
    FILE* f = std::fopen(filePath.GetString(), "rb");
    if (!f)
        return false;
    long size = -1;
    if (std::fseek(f, 0, SEEK_END) == 0)
        size = std::ftell(f);
    if (size < 0 || std::fseek(f, 0, SEEK_SET) != 0) {
        std::fclose(f);
        return false;
    }
    // An empty file still gets one byte, because calloc may return null for size 0 and that would
    // pass for a failed allocation. The stored size stays 0.
    BYTE* data = static_cast<BYTE*>(std::calloc(size > 0 ? static_cast<size_t>(size) : 1, 1));
    if (!data) {
        std::fclose(f);
        return false;
    }
    const size_t got = size > 0 ? std::fread(data, 1, static_cast<size_t>(size), f) : 0;
    std::fclose(f);
    // A short read is treated as a failure, so a partial file never becomes the stored data.
    if (got != static_cast<size_t>(size)) {
        std::free(data);
        return false;
    }
    std::free(parametricsData);
    parametricsData = data;
    parametricsSize = static_cast<UINT>(size);
    return true;
}

// ---- element queries ----

namespace {

bool TreeHolds(CGrElemTree* tree, CGraphicElem* elem)
{
    return tree && elem && tree->Find(elem) != nullptr;
}

bool TreeTake(CGrElemTree* tree, CGraphicElem* elem)
{
    if (!tree)
        return false;
    POSITION pos = tree->Find(elem);
    if (!pos)
        return false;
    // Only the list entry goes; the element itself survives and passes to the caller.
    tree->RemoveAt(pos);
    return true;
}

} // namespace

bool COneUsinage::RemovePathElem(CGraphicElem* elem)
{
    if (!IsGeometryItem() || state != USI_STATE_NORMAL || !elem)
        return false;
    // The lists are tried in turn and the search ends at the first that holds the element, so it
    // is taken from one list only.
    return TreeTake(geometry, elem) || TreeTake(secondContour, elem) || TreeTake(walls, elem);
}

bool COneUsinage::DeletePathElem(CGraphicElem* elem)
{
    // An element not found in these lists is not deleted, so a false return leaves it with the
    // caller.
    if (!RemovePathElem(elem))
        return false;
    delete elem;
    return true;
}

bool COneUsinage::HasPathElem(CGraphicElem* elem)
{
    if (!IsGeometryItem() || GetKind() == KIND_AUX_FUNCTION)
        return false;
    // With a swept section the machined geometry is what Draw shows, so the element is looked for
    // there.
    CGrElemTree* first = sweptSection ? machinedGeometry : geometry;
    return TreeHolds(first, elem) || TreeHolds(secondContour, elem) || TreeHolds(walls, elem);
}

void COneUsinage::CollectSelected()
{
    // Has an effect only when the object is a geometry pool; other items pass through unchanged.
    if (auto* pool = dynamic_cast<CGeom_pool*>(this))
        pool->RefreshRecent();
}

void COneUsinage::AddElem(CGraphicElem* elem)
{
    // On this return the element is neither stored nor freed, so it is still the caller's.
    if (!elem || !IsGeometryItem() || !geometry)
        return;
    if (elem->GetType() != 10)
        if (auto* g = dynamic_cast<CGeometrie*>(elem)) {
            double a = 0, x = 0, y = 0, z = 0, d = 0;
            GetReferences(&a, &x, &y, &z, &d);
            // Geometry is brought to the item's reference height before it joins the list.
            // Elements of type 10 skip this and keep their own height.
            g->SetZ(z);
        }
    geometry->AddTail(elem);
    CollectSelected();
}

void COneUsinage::ClearAndReselect()
{
    COneUsinage::ClearPaths(false);
    CollectSelected();
}

void COneUsinage::SetFacets(CFacetGroup* store, bool owned)
{
    // The base class keeps no facets, so a store handed over for good is deleted at once to avoid
    // a leak; one that is only lent is left alone.
    if (owned)
        delete store;
}

void COneUsinage::FreeGlResources()
{
    FreePictureTexture();
    DeleteGlList();
}
