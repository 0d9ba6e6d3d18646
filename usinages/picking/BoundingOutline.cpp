/*
 * Turns the picked items into a stock outline, a rectangle or a circle, when the user ends the
 * pick. Both handlers measure the items in the current work plane with PickedBox, end the pick,
 * and let a modal stock dialog adjust the box. The resulting elements then go either to the
 * geometry pool or into a new built profile, and FinishOutline refreshes the document and the
 * views. The circle handler also feeds the XY points to a Miniball and shows its circle in the
 * document while the dialog is open. Ownership of the outline elements passes along with the list
 * that carries them.
 */
#include "picking/BoundingOutline.h"

#include <cmath>
#include <memory>

#include "document/UsinagesDoc.h"
#include "frame/GeomStarters.h"
#include "frame/MainFrame.h"
#include "geometry/Arc_type.h"
#include "geometry/BuildProfile.h"
#include "geometry/Miniball.h"
#include "geometry/Polyline_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "picking/ContourTools.h"
#include "picking/Pick.h"
#include "shapes/BrutDialogs.h"
#include "shapes/ProfilsPSheet.h"

namespace {

// Larger than any expected coordinate, so the first box added replaces both the minimum and the
// maximum.
constexpr double kUnset = 999999999999.0;

// While any is false, min and max still hold the inverted start values and must not be used as
// coordinates. Callers test the flag first.
struct OutlineBox {
    CVector min{kUnset, kUnset, kUnset};
    CVector max{-kUnset, -kUnset, -kUnset};
    bool any = false;
    // Grows the box by another box, given as its low corner a and high corner b. Only a is
    // compared with min and only b with max, so swapped corners would give a wrong result.
    void Add(const CVector& a, const CVector& b)
    {
        min.Set(std::fmin(min.x, a.x), std::fmin(min.y, a.y), std::fmin(min.z, a.z));
        max.Set(std::fmax(max.x, b.x), std::fmax(max.y, b.y), std::fmax(max.z, b.z));
        any = true;
    }
};

// Accepts a null ball, so the rectangle can share the measuring code without collecting points. Z
// is dropped because the enclosing circle is sought in the work plane.
void AddXY(CMiniball* ball, const CVector& p)
{
    if (!ball)
        return;
    const double xy[2] = {p.x, p.y};
    ball->AddPoint(CMiniballPoint(2, xy));
}

// A null polyline adds nothing. Only vertices are added, so a curve counts with the precision of
// its polyline.
void AddVertices(CMiniball* ball, CPolyline_type* poly)
{
    for (UINT i = 0; poly && i < poly->GetCount(); ++i)
        AddXY(ball, poly->GetPoint(i));
}

// The box of the picked items in the current work plane; the ball, when given, receives the
// XY points of the items.
OutlineBox PickedBox(CUsinagesDoc* doc, CPick& pick, CMiniball* ball)
{
    OutlineBox box;
    CReferentiel* current = doc->GetCurrentRef();
    CMatrix44 toLocal;
    doc->m_CurrentAttributes.GetRefInverse(&toLocal);
    for (POSITION pos = pick.GetPicked().GetHeadPosition(); pos;) {
        ElPick* r = pick.GetPicked().GetNext(pos);
        COneUsinage* owner = r->GetOwner();
        // A machinable item is measured as a whole through its owner. The geometry pool is
        // excluded, so that a pick in it counts as the single element and not as everything the
        // pool holds.
        if (owner && owner->machinable && owner->GetKind() != KIND_GEOMETRY_POOL) {
            CVector a, b;
            owner->ComputeBox(&a, &b, &toLocal);
            box.Add(a, b);
            if (!ball)
                continue;
            for (CGrElemTree* list : {owner->machinedGeometry, owner->machinedSecondContour, owner->walls}) {
                for (POSITION p = list ? list->GetHeadPosition() : nullptr; p;) {
                    auto* g = dynamic_cast<CGeometrie*>(list->GetNext(p));
                    if (!g)
                        continue;
                    // Type 1 has only its start point to offer, so it is converted and added
                    // directly instead of going through a polyline.
                    if (g->GetType() == 1) {
                        CVector s = StartOf(g);
                        Ref2Ref_Point(s, owner->attributes.GetReferential(), current, &s);
                        AddXY(ball, s);
                        continue;
                    }
                    std::unique_ptr<CPolyline_type> poly(g->ToPolyline(0.1));
                    if (!poly)
                        continue;
                    // The polyline is first labelled with the owner's plane, because
                    // ChangeReferential needs to know the plane the points are in before it
                    // converts them to the current one.
                    poly->GetAttributes().SetReferential(owner->attributes.GetReferential());
                    poly->ChangeReferential(current);
                    AddVertices(ball, poly.get());
                }
            }
            continue;
        }
        auto* g = dynamic_cast<CGeometrie*>(r->GetPlacedElem(current));
        if (!g || !g->IsContourElement())
            continue;
        if (g->GetType() == 1) {
            CVector a, b;
            g->GetBoundingBox(&a, &b);
            box.Add(a, b);
            AddXY(ball, StartOf(g));
            continue;
        }
        // Elements of practically no length are left out before the conversion to a polyline, and
        // add nothing to the box.
        if (g->GetLength() < GEOM_TOL)
            continue;
        std::unique_ptr<CPolyline_type> poly(g->ToPolyline(0.1));
        if (!poly)
            continue;
        AddVertices(ball, poly.get());
        poly->ChangeReferential(current);
        CVector a, b;
        poly->GetBoundingBox(&a, &b);
        box.Add(a, b);
    }
    return box;
}

// The stock dialogs, kept from their first use to the end of the program.
CBrutRectangulaire& RectangleDialog()
{
    // Being static, the dialog is built on the first call and keeps its members between uses. The
    // callers must therefore set the box again before each DoModal.
    static CBrutRectangulaire dialog;
    return dialog;
}

CBrutCirculaire& CircleDialog()
{
    static CBrutCirculaire dialog;
    return dialog;
}

// The built profile "Brut" on the outline's elements (taken over), its Z reference the
// grown box's top and its depth the box's height.
void BuildStockProfile(CUsinagesDoc* doc, CGrElemTree& outline, bool fillFromOutline, const CVector& min,
                       const CVector& max)
{
    auto* sheet = new CProfils_PSheet(nullptr, CString());
    CGeomPage* page = sheet->GetGeomPage();
    CBuildProfile builder(doc);
    CProfileSheetData data;
    CGrElemTree none;
    // The profile data is read while the elements are still in outline, as the loop below empties
    // that list. The circle passes fillFromOutline as false and so fills the data from an empty
    // list.
    builder.FillProfile(fillFromOutline ? outline : none, data);
    if (page) {
        page->name = "Brut";
        page->a = data.a;
        page->d = data.d;
        page->x = data.x;
        page->y = data.y;
        page->z = data.z;
        page->machType = data.kind;
    }
    sheet->contourState = data.state;
    // The elements are moved to the sheet one by one from the head, which keeps their order. The
    // outline ends empty and the caller has nothing left to free.
    sheet->ownElements = 1;
    while (!outline.IsEmpty())
        sheet->elements.AddTail(outline.RemoveHead());
    auto* profile = new CProfils_builded(sheet, doc->GetNewGroupNumber());
    double a = 0, x = 0, y = 0, z = 0, d = 0;
    // The current references are read first so that a, x and y keep their values, and only Z and
    // depth are replaced. With min.z = -10 and max.z = 5 the reference Z is 5 and the depth 15.
    profile->GetReferences(&a, &x, &y, &z, &d);
    profile->SetReferentiel(doc->GetCurrentRef(), false);
    z = max.z;
    d = max.z - min.z;
    profile->SetReferences(a, x, y, z, d);
    profile->Rebuild(a, x, y, z, d);
    doc->AppendUsinage(profile);
    doc->ShowInSidePanel(profile);
    if (auto* pool = dynamic_cast<CGeom_pool*>(doc->GetGeomPool()))
        pool->ClearUndo();
}

void FinishOutline(CUsinagesDoc* doc, bool profile)
{
    if (COneUsinage* pool = doc->GetGeomPool())
        pool->CollectSelected();
    doc->SetModifiedFlag(TRUE);
    if (profile)
        if (CMainFrame* f = GetMainFrame())
            f->RefreshSideTrees();
    InvalidateContourView();
}

// Takes over the elements in every case: without a pool they are deleted, otherwise they are
// moved. The undo step is opened once before the loop, so the sides of a rectangle belong to one
// step.
void AddToPool(CUsinagesDoc* doc, CGrElemTree& elems)
{
    auto* pool = dynamic_cast<CGeom_pool*>(doc->GetGeomPool());
    if (!pool) {
        elems.DeleteAll();
        return;
    }
    pool->NewUndoStep();
    while (!elems.IsEmpty())
        pool->AddElem(elems.RemoveHead());
}

void Uncheck(UINT id)
{
    if (CMainFrame* f = GetMainFrame())
        f->GetMainMenu().CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
}

}  // namespace

// Returns false when there is no pick or the dialog is cancelled, and true when the outline is
// made or nothing usable was picked.
bool BoundingRectangleDone(DWORD)
{
    Uncheck(30909);
    CUsinagesDoc* doc = ContourDoc();
    CPick* pick = CurrentPickOf(doc);
    if (!pick)
        return false;
    // The box is taken before EndContourPick, since measuring needs the pick's records.
    const OutlineBox box = PickedBox(doc, *pick, nullptr);
    EndContourPick(doc);
    // Nothing usable picked: no outline at the unset coordinates.
    if (!box.any)
        return true;
    CBrutRectangulaire& dlg = RectangleDialog();
    dlg.m_BoxMin = box.min;
    dlg.m_BoxMax = box.max;
    if (dlg.DoModal() != IDOK) {
        InvalidateContourView();
        return false;
    }
    CVector min, max;
    dlg.GetBox(&min, &max);
    // The first corner is repeated at the end, so side i runs from corner i to corner i + 1
    // without a modulo. The sides are drawn at Z 0, and the box's heights serve only the profile.
    const CVector corners[5] = {{min.x, min.y, 0}, {min.x, max.y, 0}, {max.x, max.y, 0}, {max.x, min.y, 0}, {min.x, min.y, 0}};
    CGrElemTree sides;
    for (int i = 0; i < 4; ++i) {
        // A side without length is not created: if min.x equals max.x, the two sides along X are
        // skipped.
        if (corners[i].IsNear(corners[i + 1], 2.5e-7))
            continue;
        auto* s = new CSegment_type;
        s->SetPoints(corners[i], corners[i + 1]);
        s->GetAttributes() = doc->m_CurrentAttributes;
        sides.AddTail(s);
    }
    const bool profile = dlg.m_CreateProfile != 0;
    if (profile)
        BuildStockProfile(doc, sides, true, min, max);
    else
        AddToPool(doc, sides);
    FinishOutline(doc, profile);
    return true;
}

bool BoundingCircleDone(DWORD)
{
    Uncheck(30910);
    CUsinagesDoc* doc = ContourDoc();
    CPick* pick = CurrentPickOf(doc);
    if (!pick)
        return false;
    // The dimension 2 must match the points that AddXY builds.
    CMiniball ball(2);
    const OutlineBox box = PickedBox(doc, *pick, &ball);
    if (!box.any) {
        EndContourPick(doc);
        return true;
    }
    ball.Build();
    const CMiniballPoint c = ball.GetCenter();
    // Rounding can leave a squared radius slightly below zero, for instance with a single point.
    // The clamp keeps sqrt from returning NaN.
    const double r = std::sqrt(std::fmax(0.0, ball.GetSquaredRadius()));
    const double z = box.min.z;
    auto* circle = new CArc_type();
    // The circle is given by a start point, its centre and its normal. For centre (10, 0) and
    // radius 5 it starts at (5, 0), at the lowest Z of the box.
    circle->SetCircle(CVector(c[0] - r, c[1], z), CVector(c[0], c[1], z), CVector(0, 0, 1));
    circle->GetAttributes() = doc->m_CurrentAttributes;
    // The circle is put in the document for the time of the dialog, which also gets a pointer to
    // it and the radius.
    doc->AddElem(circle);
    EndContourPick(doc);
    CBrutCirculaire& dlg = CircleDialog();
    dlg.m_BoxMin = box.min;
    dlg.m_BoxMax = box.max;
    dlg.m_Radius = r;
    dlg.m_Circle = circle;
    const INT_PTR answer = dlg.DoModal();
    // The dialog outlives this call, so its pointer is cleared before the circle is deleted or
    // passed on.
    dlg.m_Circle = nullptr;
    // The document must let go of the circle before the branches below delete it or give it to
    // another owner.
    doc->RemoveAllElems();
    if (answer != IDOK) {
        delete circle;
        InvalidateContourView();
        return false;
    }
    CVector min, max;
    dlg.GetBox(&min, &max);
    const bool profile = dlg.m_CreateProfile != 0;
    CGrElemTree outline;
    if (!profile) {
        circle->GetAttributes() = doc->m_CurrentAttributes;
        outline.AddTail(circle);
        AddToPool(doc, outline);
    } else {
        // The quarter points are read while the circle is still whole, because SetBy3Points below
        // changes the curve they are measured on.
        CVector p0, p25, p50, p75;
        circle->GetPointAt(0.0, &p0);
        circle->GetPointAt(0.25, &p25);
        circle->GetPointAt(0.5, &p50);
        circle->GetPointAt(0.75, &p75);
        // A circle too small for its halves stays whole.
        if (auto* second = Arc_From_3Points(p50, p75, p0)) {
            // The existing circle becomes the first half, p0 to p50 through p25, and second runs
            // from p50 back to p0 through p75. Together they form a closed outline in one
            // direction.
            circle->SetNotFullCircle();
            circle->SetBy3Points(p0, p25, p50);
            second->GetAttributes() = circle->GetAttributes();
            outline.AddTail(circle);
            outline.AddTail(second);
        } else {
            outline.AddTail(circle);
        }
        BuildStockProfile(doc, outline, false, min, max);
    }
    FinishOutline(doc, profile);
    return true;
}

void BoundingOutline_Register()
{
    // The names are the keys under which the routines are filed, so they must stay equal to those
    // used to look them up.
    GeomStarters_SetRoutine("BoundingRectangleDone", &BoundingRectangleDone);
    GeomStarters_SetRoutine("BoundingCircleDone", &BoundingCircleDone);
}
