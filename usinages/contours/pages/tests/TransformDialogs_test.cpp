// The transformation dialogs in the main window built headless, driven through their
// controls: the step matrices, copies and rows they return applied to sample points, their
// picks in the view (the dialog hides and comes back), and the rotation's centre marker.
#include "../../../document/tests/DocFixture.h"

#include <cmath>
#include <filesystem>

#include "contours/pages/OriginDialogs.h"
#include "contours/pages/TransformDialogs.h"
#include "geometry/Referentiel.h"
#include "picking/PickElem.h"
#include "document/AppPaths.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/DisplayState.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "operations/OneUsinage.h"
#include "picking/PickPoint.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace transform_dialogs_test {

// Runs the translation, rotation, scale, mirror, pattern, origin and spline dialogs through their
// controls and checks what they return. The fixture opens a document in a real main window; a test
// queues a step with UiTestPushDialogStep and then calls DoModal, which runs it. The matrices the
// dialogs return are checked by applying them to sample points with Apply. A pick in the view is
// imitated by Pick, which adds a record to the current tool and calls the frame's command
// callback. Several tests open one dialog object repeatedly, so a later step can depend on values
// left by an earlier one.
CView* MakeTransformGraphic() { return new CGraphic; }

// Applies the matrix times times in a row, because a dialog returns the step between neighbouring
// copies: copy i lies where i applications lead. With times 0 the point comes back unchanged.
CVector Apply(const CMatrix44& m, const CVector& p, int times = 1)
{
    CVector q = p;
    for (int i = 0; i < times; ++i) {
        // A separate output keeps q intact while its coordinates are being read.
        CVector out;
        TransformPoint(q, m, out);
        q = out;
    }
    return q;
}

// A macro makes a failure report the line of the test. The do/while (0) turns it into one
// statement, so it can stand as a loop body without braces, and the copy in _p evaluates the
// argument once.
#define EXPECT_POINT(p, X, Y, Z)          \
    do {                                  \
        const CVector _p = (p);           \
        EXPECT_NEAR(_p.x, (X), 1e-9);     \
        EXPECT_NEAR(_p.y, (Y), 1e-9);     \
        EXPECT_NEAR(_p.z, (Z), 1e-9);     \
    } while (0)

class TransformTest : public DocTest {
protected:
    // home is read after the base SetUp, and the display mode and program folder are set before
    // the document and its view are created. Transformations_Install runs once the window exists.
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        program = home->path() + "/install";
        fs::create_directories(program);
        MivoSettings().programFolder = program.c_str();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make,
                                                    &MakeTransformGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(frame, nullptr);
        frame->ShowWindow(SW_SHOW);
        Transformations_Install();
        UiTestProcessEvents();
    }
    // The tool and the callback are dropped while d and frame still exist; both come from tmpl,
    // which is reset afterwards.
    void TearDown() override
    {
        d->DeleteCurrentTool();
        frame->SetCommandCallback(nullptr);
        tmpl.reset();
        DocTest::TearDown();
    }
    // A failed ASSERT leaves this helper, not the step that called it; the streamed id tells which
    // control refused the text.
    static void Type(CDialog& dlg, int id, const char* text)
    {
        ASSERT_TRUE(UiTestTypeText(&dlg, id, text)) << id;
    }
    // A point picked where the pick mode runs, then its completion.
    void Pick(CGraphicElem* elem, double x, double y, double z)
    {
        // A dialog must have started a pick mode before this is called, otherwise there is no
        // CPick to add a record to.
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        // A null elem stands for a pick on empty space. The cast gives the null operation its
        // pointer type.
        pick->GetPicked().AddTail(new ElPick(elem, static_cast<COneUsinage*>(nullptr), x, y, z));
        ASSERT_NE(frame->GetCommandCallback(), nullptr);
        // The callback is called directly, in place of the frame, to tell the dialog that the pick
        // is complete.
        EXPECT_TRUE(frame->GetCommandCallback()(0));
    }
    std::string program;
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

TEST_F(TransformTest, TranslationCopiesAndMoves)
{
    CTranslationValues t(frame);
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, 1399);   // vector
        // In vector mode the X field is the step itself, so copy i is expected at 10 * i.
        Type(dlg, 1395, "10");
        Type(dlg, 1391, "3");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(t.DoModal(), IDOK);
    ASSERT_EQ(t.GetCopies(), 3);
    for (int i = 1; i <= 3; ++i)
        EXPECT_POINT(Apply(t.m_Step, CVector(0, 0, 0), i), 10.0 * i, 0, 0);
    // Copies 0: the picked items move by the step.
    UiTestPushDialogStep([](CDialog& dlg) {
        // The same object is opened again and starts from its previous values; the step below
        // changes the copies and leaves the vector at 10.
        EXPECT_EQ(dlg.GetDlgItemInt(1391), 3u);   // the last use's values
        Type(dlg, 1391, "0");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(t.DoModal(), IDOK);
    EXPECT_EQ(t.GetCopies(), 0);
    // One application of the step (10, 0, 0) takes (1, 1, 1) to (11, 1, 1).
    EXPECT_POINT(Apply(t.m_Step, CVector(1, 1, 1)), 11, 1, 1);
    // Vector (0, 0, 0): with copies 2 OK, with copies 0 cancelled.
    UiTestPushDialogStep([](CDialog& dlg) {
        Type(dlg, 1395, "0");
        Type(dlg, 1391, "2");
        UiTestClickButton(&dlg, IDOK);
    });
    // A null vector is accepted as long as copies are asked for.
    EXPECT_EQ(t.DoModal(), IDOK);
    UiTestPushDialogStep([](CDialog& dlg) {
        Type(dlg, 1391, "0");
        UiTestClickButton(&dlg, IDOK);
    });
    // With neither a displacement nor copies there is nothing to do, so the OK button ends the
    // dialog as cancelled.
    EXPECT_EQ(t.DoModal(), IDCANCEL);
    // Point to point: at most one copy.
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, 1398);
        CString label;
        dlg.GetDlgItemText(1400, label);
        // The literal is UTF-8 and the control's text is in code page 1252, so the accented letter
        // matches after conversion.
        EXPECT_STREQ(label, Utf8ToCp1252("Point d'arrivé:").c_str());
        EXPECT_TRUE(dlg.GetDlgItem(1397)->IsWindowEnabled());
        // In this mode the fields are two points: X from 1 to 4 gives the step 3. The 5 copies
        // asked for are cut to 1.
        Type(dlg, 1397, "1");
        Type(dlg, 1395, "4");
        Type(dlg, 1391, "5");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(t.DoModal(), IDOK);
    EXPECT_EQ(t.GetCopies(), 1);
    EXPECT_POINT(Apply(t.m_Step, CVector(0, 0, 0)), 3, 0, 0);
}

TEST_F(TransformTest, TranslationPicksItsPointsWithTheDialogHidden)
{
    CTranslationValues t(frame);
    auto* seg = new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0));
    // The record and its segment belong to the test, which deletes them at the end, after the
    // preview has been cleared.
    std::vector<ElPick*> picked{new ElPick(seg, static_cast<COneUsinage*>(nullptr), 0, 0, 0)};
    t.SetPreviewElements(picked);
    EXPECT_EQ(Transform_GetPreviewTree()->GetCount(), 1);
    UiTestPushDialogStep([&](CDialog& dlg) {
        // The main window keeps the state the modal dialog gave it (enabled on this platform).
        const BOOL enabled = frame->IsWindowEnabled();
        // The rectangle is kept to check that the dialog comes back exactly where it was, not
        // merely visible.
        CRect before;
        dlg.GetWindowRect(&before);
        UiTestClickButton(&dlg, 1375);
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_TRUE(frame->IsWindowEnabled());
        EXPECT_NE(dynamic_cast<CPickPoint*>(d->GetCurrentTool()), nullptr);
        // The dialog has put its own function in the frame's callback; this is what Pick calls to
        // finish.
        EXPECT_EQ(frame->GetCommandCallback(), &Transform_OnPointPicked);
        Pick(nullptr, 2, 3, 0);
        EXPECT_TRUE(dlg.IsWindowVisible());
        CRect after;
        dlg.GetWindowRect(&after);
        EXPECT_EQ(after, before);
        EXPECT_EQ(frame->IsWindowEnabled(), enabled);
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        // The picked point is kept as the default point, and the end point below is measured from
        // it.
        EXPECT_POINT(Transform_GetDefaultPoint(), 2, 3, 0);
        // The end point: the preview moves from the default point.
        UiTestClickButton(&dlg, 1339);
        EXPECT_EQ(Transform_GetPickMode(), TRANSFORM_PICK_END);
        // The pointer is tested first, so a preview that does not exist fails the check instead of
        // being dereferenced.
        EXPECT_TRUE(TransformPreview() && TransformPreview()->IsReady());
        // The field shows the picked coordinate, 12, and not the distance. The step is then 12 - 2
        // = 10 in X and 3 - 3 = 0 in Y.
        Pick(nullptr, 12, 3, 0);
        CString x;
        dlg.GetDlgItemText(1395, x);
        EXPECT_STREQ(x, "12");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(t.DoModal(), IDOK);
    // The preview outlives DoModal, so it is cleared explicitly here, before the records it was
    // set up from are deleted.
    t.ClearPreview();
    EXPECT_TRUE(Transform_GetPreviewTree()->IsEmpty());
    EXPECT_POINT(Apply(t.m_Step, CVector(0, 0, 0)), 10, 0, 0);
    // A pick that ends with nothing changes nothing.
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestClickButton(&dlg, 1375);
        // Ends the pick without a record: the callback then finds no current tool and still has to
        // bring the dialog back.
        d->DeleteCurrentTool();
        EXPECT_TRUE(frame->GetCommandCallback()(0));
        EXPECT_TRUE(dlg.IsWindowVisible());
        CString x;
        dlg.GetDlgItemText(1397, x);
        // This is the X of the first pick, kept from the previous opening.
        EXPECT_STREQ(x, "2");
        UiTestClickButton(&dlg, IDCANCEL);
    });
    EXPECT_EQ(t.DoModal(), IDCANCEL);
    // The records go before the segment they were made from.
    for (ElPick* r : picked)
        delete r;
    delete seg;
}

TEST_F(TransformTest, RotationAboutACentreAndItsMarker)
{
    CRotations r(frame);
    COneUsinage* pool = d->GetGeomPool();
    ASSERT_NE(pool, nullptr);
    UiTestPushDialogStep([&](CDialog& dlg) {
        // While the dialog is open its centre marker is an element of the document's geometry
        // pool; r keeps the pointer after it has been taken out.
        EXPECT_NE(pool->geometry->Find(r.GetMarker()), nullptr);
        Type(dlg, 1134, "90");
        Type(dlg, 1401, "10");
        // The marker follows the typed centre at once, before OK.
        EXPECT_DOUBLE_EQ(r.GetMarker()->GetPosition().x, 10);
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    EXPECT_EQ(pool->geometry->Find(r.GetMarker()), nullptr);
    // (20, 0) lies 10 to the right of the centre (10, 0); a turn of 90 degrees puts it 10 above,
    // at (10, 10).
    EXPECT_POINT(Apply(r.m_Step, CVector(20, 0, 0)), 10, 10, 0);
    // An angle of 0 without copies closes as cancelled, the marker out of the pool.
    UiTestPushDialogStep([&](CDialog& dlg) {
        CString a;
        dlg.GetDlgItemText(1134, a);
        // The angle from the previous opening is offered again; the 0 typed over it leaves nothing
        // to rotate.
        EXPECT_STREQ(a, "90");
        Type(dlg, 1134, "0");
        UiTestClickButton(&dlg, IDOK);
    });
    EXPECT_EQ(r.DoModal(), IDCANCEL);
    EXPECT_EQ(pool->geometry->Find(r.GetMarker()), nullptr);
    // The Cancel button is tried as well, since the marker has to leave the pool however the
    // dialog closes.
    UiTestPushDialogStep([&](CDialog& dlg) { UiTestClickButton(&dlg, IDCANCEL); });
    EXPECT_EQ(r.DoModal(), IDCANCEL);
    EXPECT_EQ(pool->geometry->Find(r.GetMarker()), nullptr);
}

TEST_F(TransformTest, RotationAxisIn3D)
{
    CRotations r(frame);
    UiTestPushDialogStep([&](CDialog& dlg) {
        // The axis fields start disabled and open in 3D with a free axis.
        EXPECT_FALSE(dlg.GetDlgItem(1404)->IsWindowEnabled());
        UiTestClickButton(&dlg, 1448);
        EXPECT_EQ(dlg.IsDlgButtonChecked(1452), 1u);
        EXPECT_TRUE(dlg.GetDlgItem(1404)->IsWindowEnabled());
        EXPECT_TRUE(dlg.GetDlgItem(1403)->IsWindowEnabled());
        UiTestClickButton(&dlg, 1447);
        EXPECT_FALSE(dlg.GetDlgItem(1404)->IsWindowEnabled());
        CString z;
        // Back in 2D the axis is vertical: its Z component reads 1.
        dlg.GetDlgItemText(1406, z);
        EXPECT_STREQ(z, "1");
        // 3D, any axis, undefined: the warning, the dialog stays.
        UiTestClickButton(&dlg, 1448);
        Type(dlg, 1404, "0");
        Type(dlg, 1405, "0");
        Type(dlg, 1406, "0");
        // Queued before the click, because the warning opens while OK is being handled.
        UiTestPushMessageBoxAnswer(IDOK);
        UiTestClickButton(&dlg, IDOK);
        ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
        EXPECT_STREQ(UiTestMessageBoxTexts()[0], Utf8ToCp1252("Attention, Axe de rotation mal défini.").c_str());
        EXPECT_TRUE(dlg.IsWindowVisible());
        // A centre picked on empty space: a vertical axis through it.
        UiTestClickButton(&dlg, 1375);
        // X is taken from the pick, but the Z field reads 0 and not the picked 7. For a vertical
        // axis the height of the centre makes no difference to the rotation.
        Pick(nullptr, 3, 4, 7);
        CString text;
        dlg.GetDlgItemText(1401, text);
        EXPECT_STREQ(text, "3");
        dlg.GetDlgItemText(1403, text);
        EXPECT_STREQ(text, "0");
        dlg.GetDlgItemText(1406, text);
        EXPECT_STREQ(text, "1");
        Type(dlg, 1134, "180");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(r.DoModal(), IDOK);
    // Half a turn about the vertical axis through (3, 4) takes X from 4 to 2 * 3 - 4 = 2; Y is
    // already on the axis and Z is kept.
    EXPECT_POINT(Apply(r.m_Step, CVector(4, 4, 2)), 2, 4, 2);
}

TEST_F(TransformTest, ScaleAboutACentre)
{
    CScale s(frame);
    UiTestPushDialogStep([](CDialog& dlg) {
        CString f;
        dlg.GetDlgItemText(1404, f);
        EXPECT_STREQ(f, "2");
        // These two fields are the centre, (1, 1).
        Type(dlg, 1405, "1");
        Type(dlg, 1406, "1");
        EXPECT_FALSE(dlg.GetDlgItem(1657)->IsWindowEnabled());
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(s.DoModal(), IDOK);
    EXPECT_EQ(s.GetCopies(), 0);
    // The point is 1 away from the centre in X and Y, so a factor of 2 puts it at 1 + 2 * 1 = 3. Z
    // stays 7: the scale acts in the plane.
    EXPECT_POINT(Apply(s.m_Step, CVector(2, 2, 7)), 3, 3, 7);
    // A factor of 0 would flatten the items to a point of the plane, and 1 without a copy would
    // change nothing. Both end as cancelled.
    for (const char* f : {"0", "1"}) {
        UiTestPushDialogStep([f](CDialog& dlg) {
            Type(dlg, 1404, f);
            UiTestClickButton(&dlg, IDOK);
        });
        EXPECT_EQ(s.DoModal(), IDCANCEL) << f;
    }
    // The copy button: factor 1 with a copy is OK.
    UiTestPushDialogStep([](CDialog& dlg) {
        // The button's caption is the visible state: after the click it reads as copying.
        UiTestClickButton(&dlg, 1376);
        CString caption;
        dlg.GetDlgItemText(1376, caption);
        EXPECT_STREQ(caption, "Copie");
        UiTestClickButton(&dlg, IDOK);
    });
    EXPECT_EQ(s.DoModal(), IDOK);
    EXPECT_EQ(s.GetCopies(), 1);
}

TEST_F(TransformTest, MirrorAboutTheAxesAndAPickedLine)
{
    CSymmetry m(frame);
    UiTestPushDialogStep([](CDialog& dlg) {
        Type(dlg, 1411, "5");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(m.DoModal(), IDOK);
    // The mirror line is y = 5, so 7 becomes 2 * 5 - 7 = 3 while X and Z are kept.
    EXPECT_POINT(Apply(m.m_Step, CVector(1, 7, 2)), 1, 3, 2);
    UiTestPushDialogStep([](CDialog& dlg) {
        // The other axis is chosen and the offset of 5 stays from the last use: now x = 5, and X
        // goes from 7 to 3.
        UiTestClickButton(&dlg, 1409);
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(m.DoModal(), IDOK);
    EXPECT_POINT(Apply(m.m_Step, CVector(7, 1, 2)), 3, 1, 2);
    // A picked line through (0, 0) and (10, 10).
    CSegment_type line(CVector(0, 0, 0), CVector(10, 10, 0));
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestClickButton(&dlg, 1410);
        // A picked line brings its own position, so the offset field is closed. The click has also
        // started the pick that the next line completes.
        EXPECT_FALSE(dlg.GetDlgItem(1411)->IsWindowEnabled());
        Pick(&line, 5, 5, 0);
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(m.DoModal(), IDOK);
    // Mirroring about y = x swaps the two coordinates.
    EXPECT_POINT(Apply(m.m_Step, CVector(1, 0, 0)), 0, 1, 0);
    // A point at Z 4 keeps its height although the line lies at Z 0.
    EXPECT_POINT(Apply(m.m_Step, CVector(1, 0, 4)), 0, 1, 4);
    // A pick on no segment leaves no valid choice: cancelled.
    UiTestPushDialogStep([&](CDialog& dlg) {
        UiTestClickButton(&dlg, 1410);
        Pick(nullptr, 5, 5, 0);
        UiTestClickButton(&dlg, IDOK);
    });
    // OK was clicked, yet without a line there is no mirror to return.
    EXPECT_EQ(m.DoModal(), IDCANCEL);
}

TEST_F(TransformTest, PatternCountsAndSteps)
{
    CPattern p(frame);
    UiTestPushDialogStep([](CDialog& dlg) {
        // Spacing 10 along a row, 5 between rows, then 3 items in a row and 2 rows.
        Type(dlg, 1416, "10");
        Type(dlg, 1417, "5");
        Type(dlg, 1419, "3");
        Type(dlg, 1420, "2");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(p.DoModal(), IDOK);
    // The two counts differ in kind: copies leave out the original, so 3 items give 2, while rows
    // include the first one.
    EXPECT_EQ(p.GetCopies(), 2);
    EXPECT_EQ(p.GetRows(), 2);
    // Six instances: row 0 the picked items and two copies, row 1 three copies.
    int instances = 1 + p.GetCopies();
    for (int j = 1; j < p.GetRows(); ++j)
        instances += p.GetCopies() + 1;
    EXPECT_EQ(instances, 6);
    // Two steps along the row and one row step lead to the farthest instance, (20, 5).
    EXPECT_POINT(Apply(p.m_RowStep, Apply(p.m_Step, CVector(0, 0, 0), 2)), 20, 5, 0);
    UiTestPushDialogStep([](CDialog& dlg) {
        Type(dlg, 1420, "1");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(p.DoModal(), IDOK);
    EXPECT_EQ(p.GetCopies(), 2);
    EXPECT_POINT(Apply(p.m_Step, CVector(0, 0, 0), 2), 20, 0, 0);
    UiTestPushDialogStep([](CDialog& dlg) {
        Type(dlg, 1419, "1");
        UiTestClickButton(&dlg, IDOK);
    });
    // One item in one row is the picked item alone, so OK ends as cancelled.
    EXPECT_EQ(p.DoModal(), IDCANCEL);
}

// Saves pictures of the two dialogs with sample values typed in. They are closed with Cancel and
// the result of DoModal is not looked at; the check is that the images are written.
TEST_F(TransformTest, PicturesOfTheRotationAndPatternDialogs)
{
    const std::string dir = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/";
    CRotations r(frame);
    UiTestPushDialogStep([&](CDialog& dlg) {
        Type(dlg, 1134, "45");
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, UiTestDocImagePath(dir, "rotation_dialog.png").c_str()));
        UiTestClickButton(&dlg, IDCANCEL);
    });
    r.DoModal();
    CPattern p(frame);
    UiTestPushDialogStep([&](CDialog& dlg) {
        Type(dlg, 1416, "25");
        Type(dlg, 1419, "4");
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, UiTestDocImagePath(dir, "pattern_dialog.png").c_str()));
        UiTestClickButton(&dlg, IDCANCEL);
    });
    p.DoModal();
}

// The origins of the pool: "Haut" faces up, "Cote" along X.
struct PoolOrigins {
    explicit PoolOrigins(CUsinagesDoc* d) : pool(d->GetGeomPool())
    {
        CMatrix44 side;
        // A quarter turn takes the origin's facing direction from Z to X, which is what sorts it
        // under the other direction in the name lists.
        side.SetRotation(1, 3.14159265358979323846 / 2);
        // The first element spells out the pair type; the second, a plain braced pair, takes its
        // type from it.
        for (auto [name, m] : {std::pair<const char*, CMatrix44>{"Haut", CMatrix44()}, {"Cote", side}}) {
            auto* r = new CReferentiel;
            r->GetDefinition().m_Name = name;
            r->SetPlacement(m);
            pool->geometry->AddTail(r);
            made.push_back(r);
        }
    }
    // Takes the origins out of the pool before deleting them, so the pool keeps no dangling
    // pointers. One that is no longer in the pool is simply deleted.
    ~PoolOrigins()
    {
        for (CReferentiel* r : made) {
            if (POSITION pos = pool->geometry->Find(r))
                pool->geometry->RemoveAt(pos);
            delete r;
        }
    }
    // Borrowed from the document, not owned.
    COneUsinage* pool;
    // Owns the origins in order of creation: index 0 is "Haut", index 1 is "Cote", which the tests
    // pick as made[1].
    std::vector<CReferentiel*> made;
};

// Lists the entries in the order the combo shows them. A control that is not a combo box gives an
// empty list, so the comparison in the test fails instead of crashing.
std::vector<std::string> ComboEntries(CDialog& dlg, int id)
{
    auto* c = dynamic_cast<CComboBox*>(dlg.GetDlgItem(id));
    std::vector<std::string> out;
    for (int i = 0; c && i < c->GetCount(); ++i) {
        CString t;
        c->GetLBText(i, t);
        out.push_back(t.GetString());
    }
    return out;
}

TEST_F(TransformTest, MoveToOriginCopyModeFlipsAndPicksAnOrigin)
{
    // Declared before the dialog, so it is destroyed after it and the origins outlive their user.
    PoolOrigins origins(d);
    CMoveRef m(frame);
    UiTestPushDialogStep([](CDialog& dlg) {
        CString caption;
        dlg.GetDlgItemText(1376, caption);
        EXPECT_STREQ(caption, "Copie");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(m.DoModal(), IDOK);
    EXPECT_EQ(m.GetCopies(), 1);
    // The next opening moves; the button clicked in between keeps it copying.
    UiTestPushDialogStep([&](CDialog& dlg) {
        // Having copied last time, the dialog now opens to move. The sequence is 1 copy, then 0
        // turned back to 1 by the button, then 0 at the third opening.
        EXPECT_EQ(m.m_Copies, 0);
        UiTestClickButton(&dlg, 1376);
        // An origin picked in the view selects its exact name.
        UiTestClickButton(&dlg, CMoveRef::IDC_PICK_ORIGIN);
        EXPECT_FALSE(dlg.IsWindowVisible());
        EXPECT_NE(dynamic_cast<CPickElem*>(d->GetCurrentTool()), nullptr);
        // The combo still has to be set by the pick: the checked name is that of this origin, not
        // one typed by the step.
        Pick(origins.made[1], 0, 0, 0);
        EXPECT_TRUE(dlg.IsWindowVisible());
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(m.DoModal(), IDOK);
    EXPECT_STREQ(m.m_OriginName, "Cote");
    EXPECT_EQ(m.GetCopies(), 1);
    UiTestPushDialogStep([&](CDialog& dlg) { UiTestClickButton(&dlg, IDOK); });
    m.DoModal();
    EXPECT_EQ(m.GetCopies(), 0);
}

TEST_F(TransformTest, OriginNameListsByDirection)
{
    PoolOrigins origins(d);
    // The dialog takes pointers to these vectors, so they must outlive the blocks below.
    CVector up(0, 0, 1), along(1, 0, 0);
    const std::string def = d->GetDefaultOriginName().GetString();
    {
        CGetReferentielName g(frame);
        g.m_Direction = &up;
        // No origin has this name, so the selection falls back to the first entry, the default
        // origin.
        g.m_InitialName = "Nulle part";
        UiTestPushDialogStep([&](CDialog& dlg) {
            EXPECT_EQ(ComboEntries(dlg, 999), (std::vector<std::string>{def, "Haut"}));
            EXPECT_EQ(dynamic_cast<CComboBox*>(dlg.GetDlgItem(999))->GetCurSel(), 0);
            UiTestClickButton(&dlg, IDOK);
        });
        ASSERT_EQ(g.DoModal(), IDOK);
        EXPECT_EQ(std::string(g.m_OriginName.GetString()), def);
    }
    {
        CGetReferentielName g(frame);
        g.m_Direction = &along;
        UiTestPushDialogStep([&](CDialog& dlg) {
            // The default origin faces up and is filtered out here together with "Haut".
            EXPECT_EQ(ComboEntries(dlg, 999), (std::vector<std::string>{"Cote"}));
            UiTestClickButton(&dlg, IDCANCEL);
        });
        g.DoModal();
    }
    {
        CGetReferentielName g(frame);
        g.m_InitialName = "Haut";
        UiTestPushDialogStep([&](CDialog& dlg) {
            // Without a direction there is no filter: the default origin and both pool origins are
            // listed.
            EXPECT_EQ(ComboEntries(dlg, 999).size(), 3u);
            UiTestClickButton(&dlg, CGetReferentielName::IDC_PICK_ORIGIN);
            Pick(origins.made[1], 0, 0, 0);
            UiTestClickButton(&dlg, IDOK);
        });
        ASSERT_EQ(g.DoModal(), IDOK);
        // The picked origin replaces the initial name "Haut".
        EXPECT_STREQ(g.m_OriginName, "Cote");
    }
}

TEST_F(TransformTest, SplineSmoothingKeepsABadTolerance)
{
    CTransfSplinesDlg s(frame);
    UiTestPushDialogStep([](CDialog& dlg) {
        EXPECT_EQ(dlg.IsDlgButtonChecked(1624), 1u);
        CString t;
        dlg.GetDlgItemText(1540, t);
        EXPECT_STREQ(t, "0.005");
        // An expression that cannot be evaluated: OK beeps and leaves the dialog open, so the same
        // step can correct it.
        Type(dlg, 1540, "2*+3");
        UiTestClickButton(&dlg, IDOK);
        EXPECT_TRUE(dlg.IsWindowVisible());
        // At least one beep is required, not an exact number.
        EXPECT_GE(UiTestBeepCount(), 1);
        Type(dlg, 1540, "0.01");
        UiTestClickButton(&dlg, 1226);
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(s.DoModal(), IDOK);
    // Button 1226 corresponds to mode 3.
    EXPECT_EQ(s.m_Mode, 3);
    EXPECT_DOUBLE_EQ(s.m_Tolerance.GetValue(), 0.01);
}

}  // namespace transform_dialogs_test
