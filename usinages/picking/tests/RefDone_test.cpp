// The work-plane routines through the real frame: a plane edited with what stands on it, its
// undo, its renaming; activation; assignment of operations to a plane by name; the program
// origin and the rotation centre picked.
#include "PickFixture.h"

#include <algorithm>
#include <cmath>

#include "contours/pages/OriginDialogs.h"

#include "frame/FrameCommands.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/tests/OperationTestKind.h"
#include "picking/RefDone.h"

using pickfix::PickViewTest;

namespace {

// A work plane of the geometry pool: its name, origin and turn about X (degrees).
CReferentiel* Plane(COneUsinage* pool, const char* name, double x, double turnX = 0)
{
    // The pool's geometry list receives the plane, and the tests do not delete it. The matrix is
    // computed from the definition, stored, and then UpdateMatrices is called, so the transforms
    // read by ToWorld match the origin and the turn.
    auto* plane = new CReferentiel;
    CDialogReferentiel& def = plane->GetDefinition();
    def.m_Owner = plane;
    def.m_Name = name;
    def.m_Origin[0].SetValue(x);
    // Selects definition by angles, under which the first value of m_Row1 is the turn about X.
    def.m_DefType = REFDEF_ANGLES;
    def.m_Row1[0].SetValue(turnX);
    CMatrix44 m;
    def.ComputeMatrix(m);
    plane->SetDefinitionMatrix(m);
    plane->UpdateMatrices();
    pool->geometry->AddTail(plane);
    return plane;
}

// A null plane means the default one, whose coordinates are already world coordinates. The point
// is taken by value because Transform changes it in place.
CVector ToWorld(CVector p, const CReferentiel* plane)
{
    if (plane)
        p.Transform(plane->GetLocalToWorld());
    return p;
}
CVector WorldStart(CGeometrie* g, const CReferentiel* plane)
{
    CVector p;
    g->GetStartPoint(p.x, p.y, p.z);
    return ToWorld(p, plane);
}

class RefDoneTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        // These tests need the routine that each menu command installs by itself, and one of them
        // checks that none is left after completion.
        frame->SetCommandCallback(nullptr);
    }
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    bool Checked(UINT id) { return (frame->GetMainMenu().GetMenuState(id, MF_BYCOMMAND) & MF_CHECKED) != 0; }
    // Starts the command, takes the records as picked and lets its routine complete.
    bool Run(UINT id, const char* routine, std::initializer_list<ElPick*> records)
    {
        Command(id);
        CPick* pick = frame->GetCurrentPick();
        EXPECT_NE(pick, nullptr);
        for (ElPick* r : records)
            pick->GetPicked().AddTail(r);
        // Calls the routine by its registered name with argument 0, as a completion would, without
        // going through Validate or the pick counts.
        return FrameCommands_RoutineNamed(routine)(0);
    }
    // A contour on the plane (a geometry item of the tests) holding one segment.
    CTestOperation* ContourOn(CReferentiel* plane, const char* originName)
    {
        // An operation refers to its plane twice, by pointer and by name. Both are set to agree,
        // since renaming is checked through the name and assignment through the pointer.
        CTestOperation* op = Contour({Seg(0, 0, 5, 0)});
        op->attributes.SetReferential(plane);
        op->SetOriginName(originName);
        return op;
    }
    static CSegment_type* Seg(double x1, double y1, double x2, double y2)
    {
        auto* s = new CSegment_type;
        s->SetPoints(CVector(x1, y1, 0), CVector(x2, y2, 0));
        return s;
    }
    // The work-plane dialog answered: origin X, option, name.
    static void AnswerPlane(double x, int follow, const char* name = nullptr, int answer = IDOK)
    {
        // Queued before the command opens the dialog, and run later: the values are captured by
        // copy because this function has returned by then. The cast relies on the next dialog
        // being the work-plane one.
        UiTestPushDialogStep([=](CDialog& dlg) {
            auto& def = static_cast<CDialogReferentiel&>(dlg);
            def.m_Origin[0].SetValue(x);
            def.m_EntitiesFollow = follow;
            if (name)
                def.m_Name = name;
            dlg.EndDialog(answer);
        });
    }
};

TEST_F(RefDoneTest, MovingAPlaneKeepsOrCarriesWhatStandsOnIt)
{
    // The plane's origin moves from x 0 to 10. Without following, elements keep their world place:
    // the local start becomes -10, and -10 + 10 = 0. With following, the local start stays 0 and
    // the world start becomes 10.
    for (int follow : {0, 1}) {
        SCOPED_TRACE(follow);
        CReferentiel* plane = Plane(pool, "A", 0);
        auto* onPlane = Draw(Seg(0, 0, 10, 0));
        onPlane->GetAttributes().SetReferential(plane);
        CTestOperation* contour = ContourOn(plane, "A");
        auto* opElem = static_cast<CGeometrie*>(contour->geometry->GetHead());
        AnswerPlane(10, follow);
        EXPECT_TRUE(Run(29045, "EditRefDone", {new ElPick(plane, pool, 0, 0, 0)}));
        EXPECT_NEAR(plane->GetOrigin().x, 10, 1e-9);
        const double expected = follow ? 10 : 0;
        EXPECT_NEAR(WorldStart(onPlane, plane).x, expected, 1e-9);
        EXPECT_NEAR(WorldStart(opElem, plane).x, expected, 1e-9);
        EXPECT_TRUE(d->IsModified());
        EXPECT_EQ(frame->GetCurrentPick(), nullptr);
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        // Operations moved: the drawing's undo history is dropped.
        EXPECT_EQ(static_cast<CGeom_pool*>(pool)->GetStepCount(), follow ? 1 : 0);
        // Empties the history so that the step count of the second round does not include anything
        // from the first.
        static_cast<CGeom_pool*>(pool)->ClearUndo();
    }
}

TEST_F(RefDoneTest, OneUndoPutsThePlaneAndItsCompensatedElementsBack)
{
    CReferentiel* plane = Plane(pool, "A", 0);
    auto* onPlane = Draw(Seg(0, 0, 10, 0));
    onPlane->GetAttributes().SetReferential(plane);
    // No contour stands on the plane here, so no operation is changed and the undo step survives,
    // unlike in the test above.
    AnswerPlane(10, 0);
    Run(29045, "EditRefDone", {new ElPick(plane, pool, 0, 0, 0)});
    EXPECT_NEAR(WorldStart(onPlane, plane).x, 0, 1e-9);
    auto* geom = static_cast<CGeom_pool*>(pool);
    ASSERT_EQ(geom->GetStepCount(), 1);
    // Plane and element must come back together: restoring the plane alone would leave the local
    // start at -10 and put the element at world x -10.
    geom->Undo();
    EXPECT_NEAR(plane->GetOrigin().x, 0, 1e-9);
    CVector local;
    // Read in the plane's own coordinates, without ToWorld, to show that the compensation itself
    // was undone.
    onPlane->GetStartPoint(local.x, local.y, local.z);
    EXPECT_NEAR(local.x, 0, 1e-9);
    EXPECT_NEAR(WorldStart(onPlane, plane).x, 0, 1e-9);
}

TEST_F(RefDoneTest, RenamingAPlaneRenamesItsOperationsAndCancelChangesNothing)
{
    CReferentiel* plane = Plane(pool, "A", 0);
    CTestOperation* on = ContourOn(plane, "A");
    CTestOperation* other = ContourOn(nullptr, "DEFAULT");
    AnswerPlane(0, 1, "B");
    Run(29045, "EditRefDone", {new ElPick(plane, pool, 0, 0, 0)});
    CString name;
    on->GetOriginName(&name);
    EXPECT_EQ(name, "B");
    other->GetOriginName(&name);
    EXPECT_EQ(name, "DEFAULT");
    // The renaming has marked the document; clearing the flag makes the last check speak for the
    // cancelled edit alone.
    d->SetModifiedFlag(FALSE);
    // Origin and name are filled in before the cancel, so the checks show that typed values do not
    // reach the plane.
    AnswerPlane(25, 0, "C", IDCANCEL);
    Run(29045, "EditRefDone", {new ElPick(plane, pool, 0, 0, 0)});
    EXPECT_EQ(plane->GetDefinition().m_Name, "B");
    EXPECT_NEAR(plane->GetOrigin().x, 0, 1e-9);
    EXPECT_FALSE(d->IsModified());
}

TEST_F(RefDoneTest, AssignmentAcceptsOppositeAxesAndRefusesOthers)
{
    CReferentiel* up = Plane(pool, "Haut", 0);
    // Turned by 180 degrees, its Z axis lies on the same line as that of "Haut" but points the
    // other way, which is accepted. The 90 degrees of "Cote" make its Z axis perpendicular.
    CReferentiel* down = Plane(pool, "Bas", 0, 180);
    CReferentiel* side = Plane(pool, "Cote", 0, 90);
    CReferentiel* target = Plane(pool, "Cible", 50);
    CTestOperation* a = ContourOn(up, "Haut");
    CTestOperation* b = ContourOn(down, "Bas");
    CTestOperation* c = ContourOn(side, "Cote");
    // Opposite axes: accepted, both attached to the plane named.
    std::vector<CString> offered;
    // Captures by reference, which holds because the dialog runs inside the Run call below, while
    // the list still exists. The names are read before the answer is given.
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto& names = static_cast<CGetReferentielName&>(dlg);
        for (int i = 0; i < names.m_OriginCombo.GetCount(); ++i) {
            CString name;
            names.m_OriginCombo.GetLBText(i, name);
            offered.push_back(name);
        }
        names.m_OriginName = "Cible";
        dlg.EndDialog(IDOK);
    });
    Run(30162, "AssignRefDone", {new ElPick(nullptr, a, 0, 0, 0), new ElPick(nullptr, b, 0, 0, 0)});
    EXPECT_EQ(a->attributes.GetReferential(), target);
    EXPECT_EQ(b->attributes.GetReferential(), target);
    // The choice is limited to planes whose axis suits the picked operations, so the perpendicular
    // one is not offered.
    EXPECT_EQ(std::count(offered.begin(), offered.end(), CString("Cote")), 0);
    EXPECT_EQ(std::count(offered.begin(), offered.end(), CString("Cible")), 1);
    // Another axis: the first message, nothing attached.
    const size_t shown = UiTestMessageBoxTexts().size();
    // The first operation now stands on "Cible", not turned, and the other on a plane turned by 90
    // degrees. No dialog answer is queued: the refusal comes before a name is asked.
    Run(30162, "AssignRefDone", {new ElPick(nullptr, a, 0, 0, 0), new ElPick(nullptr, c, 0, 0, 0)});
    ASSERT_EQ(UiTestMessageBoxTexts().size(), shown + 1);
    EXPECT_EQ(Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString()),
              "ERREUR Impossible d'affecter à un unique reférentiel, des usinages présents sur des origines avec "
              "l'axe Z non homogène.");
    EXPECT_EQ(c->attributes.GetReferential(), side);
    // A name that no plane bears: the default plane.
    UiTestPushDialogStep([](CDialog& dlg) {
        static_cast<CGetReferentielName&>(dlg).m_OriginName = "Nulle part";
        dlg.EndDialog(IDOK);
    });
    Run(30162, "AssignRefDone", {new ElPick(nullptr, a, 0, 0, 0)});
    // The default plane is held as a null pointer, not as the object that GetDefaultRef returns.
    EXPECT_EQ(a->attributes.GetReferential(), nullptr);
    EXPECT_EQ(frame->GetCurrentPick(), nullptr);
}

TEST_F(RefDoneTest, ActivatingPlanesAndTheDefaultOne)
{
    CReferentiel* plane = Plane(pool, "A", 20);
    Run(30161, "ActivateRefDone", {new ElPick(plane, pool, 0, 0, 0)});
    EXPECT_EQ(d->GetCurrentRef(), plane);
    // Picking the default plane's own element sets the current plane to null, the same form that a
    // document without an active plane uses.
    Run(30161, "ActivateRefDone", {new ElPick(d->GetDefaultRef(), pool, 0, 0, 0)});
    EXPECT_EQ(d->GetCurrentRef(), nullptr);
    EXPECT_FALSE(Checked(30161));
}

TEST_F(RefDoneTest, ProgramOriginOnAnInclinedPlaneIsStoredInTheWorld)
{
    CReferentiel* inclined = Plane(pool, "Incline", 5, 90);
    d->SetCurrentRef(inclined);
    auto* record = new ElPick;
    // Given in the plane's coordinates. Turned by 90 degrees about X with the origin at x 5, (1,
    // 2, 0) has world x 6, y 0 and a z of magnitude 2.
    record->SetPickPoint(CVector(1, 2, 0), inclined);
    Run(29041, "PickOriginDone", {record});
    const CVector expected = ToWorld(CVector(1, 2, 0), inclined);
    EXPECT_LT(d->m_ProgramOrigin->GetPosition().Dist(expected), 1e-9);
    // Guards the test itself: on a plane that was not inclined z would be 0, and the turn would go
    // unchecked.
    EXPECT_GT(std::fabs(expected.z), 1.0);   // the plane's Y axis points along world Z
    EXPECT_TRUE(d->IsModified());
    d->SetCurrentRef(nullptr);
}

TEST_F(RefDoneTest, RotationCentrePickedInTheCurrentPlane)
{
    CReferentiel* plane = Plane(pool, "A", 10);
    d->SetCurrentRef(plane);
    d->SetModifiedFlag(FALSE);
    // Puts the check on another item of the group first, so that the test sees it move to 30705.
    Command(30703);
    auto* record = new ElPick;
    record->SetPickPoint(CVector(3, 4, 0), plane);
    Command(30705);
    frame->GetCurrentPick()->GetPicked().AddTail(record);
    EXPECT_TRUE(FrameCommands_RoutineNamed("PickRotationCentreDone")(0));
    EXPECT_EQ(d->m_RotationCentreMode, 2);
    // Kept in the coordinates of the current plane, unlike the program origin: in the world x
    // would be 13, as the plane's origin is at 10.
    EXPECT_NEAR(d->m_RotationCentre.x, 3, 1e-9);
    EXPECT_NEAR(d->m_RotationCentre.y, 4, 1e-9);
    EXPECT_TRUE(Checked(30705));
    for (UINT id : {30703u, 30704u, 30706u})
        EXPECT_FALSE(Checked(id));
    // Choosing the rotation centre does not mark the document as modified, whereas moving the
    // program origin does.
    EXPECT_FALSE(d->IsModified());
    d->SetCurrentRef(nullptr);
    // Without a pick mode the routine answers at once.
    EXPECT_FALSE(PickRotationCentreDone(0));
}

} // namespace
