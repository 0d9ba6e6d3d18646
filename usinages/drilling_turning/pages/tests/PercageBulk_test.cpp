// The hole dialog's commands that change many positions at once, run in the real main frame
// and document, offscreen: transformations, the editing of several rows, picking from the
// drawing with the pick filter, positions files, the cycle library and the ordering methods.
#include "HoleDialogFixture.h"

#include <algorithm>
#include <cstdio>
#include <fstream>
#include <map>
#include <random>
#include <sstream>

#include "base/timeutil.h"
#include "expressions/NumberText.h"
#include "drilling_turning/holes_dialog/EditHolePosition.h"
#include "drilling_turning/holes_dialog/HolesOptims.h"
#include "drilling_turning/pages/PercagesPickPositions.h"
#include "geometry/Arc_type.h"
#include "picking/PickPoint.h"

namespace {

// Gives each test its own temporary directory, so files written by one test cannot be read by
// another. Dialog answers and file names are queued before the command that consumes them, and
// results are read back from the working positions or from the files.
class HoleBulkTest : public HoleDialogTest {
protected:
    void SetUp() override
    {
        HoleDialogTest::SetUp();
        // mkdtemp writes the final name over the X characters, so this must be a writable array
        // and not a pointer to a literal.
        char tmpl[] = "/tmp/mivo_holes_XXXXXX";
        ASSERT_NE(mkdtemp(tmpl), nullptr);
        dir = tmpl;
    }
    void TearDown() override
    {
        std::string cmd = "rm -rf '" + dir + "'";
        EXPECT_EQ(std::system(cmd.c_str()), 0);
        HoleDialogTest::TearDown();
    }
    // Answers the transformation dialog with the values that fill sets.
    static void AnswerTransformation(const std::function<void(CTransformation&)>& fill, int result = IDOK)
    {
        // The values are set straight on the dialog object and EndDialog is called directly. The
        // OK handler, which would read the controls back over those values, is not involved. The
        // filler is copied because the step runs after this function has returned.
        UiTestPushDialogStep([fill, result](CDialog& dlg) {
            auto* t = dynamic_cast<CTransformation*>(&dlg);
            ASSERT_NE(t, nullptr);
            fill(*t);
            dlg.EndDialog(result);
        });
    }
    // The list holds bare pointers, so RemoveAll alone would leak the definitions. GetNext moves
    // the position on before the element is deleted. The list control of the dialog is not touched
    // and has to be emptied separately.
    static void DeleteDefinitions(CPercage_dialog& rec)
    {
        for (POSITION pos = rec.m_DefUsiList.GetHeadPosition(); pos;)
            delete rec.m_DefUsiList.GetNext(pos);
        rec.m_DefUsiList.RemoveAll();
    }
    void WriteFile(const std::string& name, const std::string& text) const
    {
        // Binary mode keeps the line ends exactly as given. The stream is a temporary, closed at
        // the end of the statement, so the file is complete before a dialog reads it.
        std::ofstream(dir + "/" + name, std::ios::binary) << text;
    }
    std::string ReadFile(const std::string& name) const
    {
        std::ifstream in(dir + "/" + name, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
    CString Path(const std::string& name) const { return CString((dir + "/" + name).c_str()); }

    std::string dir;
};

// ---------------------------------------------------------------------------------------------
// Transformations and multi-edit.

TEST_F(HoleBulkTest, TranslationCopiesAndOneUndo)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 0, 0);
        Add(w, 0, 10, 0);
        Select(w, {0, 1});
        // For a translation the count is the number of copies besides the original: offsets 5, 10
        // and 15 for each selected row. The copies go to the end of the list, grouped by source
        // row.
        AnswerTransformation([](CTransformation& t) {
            t.Kind = CTransformation::KIND_TRANSLATION;
            t.FirstX.SetValue(5);
            t.FirstCount = 3;
        });
        w.OnTransformations();
        EXPECT_EQ(Points(rec.WorkPositions),
                  "(0,0,0) (0,10,0) (5,0,0) (10,0,0) (15,0,0) (5,10,0) (10,10,0) (15,10,0)");
        // The six copies are one undo step, so a single undo leaves the two source rows.
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,0,0) (0,10,0)");
    });
}

TEST_F(HoleBulkTest, RepetitionAddsFiveRowsRemovedByOneUndo)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 1, 1, 0);
        Select(w, {0});
        // Here the counts include the original, unlike in a translation: 3 places along X times 2
        // along Y make 6, of which 5 are new. The first direction runs fastest, giving X 1, 11, 21
        // at Y 1 and then the same at Y 21.
        AnswerTransformation([](CTransformation& t) {
            t.Kind = CTransformation::KIND_REPETITION;
            t.FirstX.SetValue(10);
            t.FirstCount = 3;
            t.SecondY.SetValue(20);
            t.SecondCount = 2;
        });
        w.OnTransformations();
        EXPECT_EQ(w.RowCount(), 6);
        EXPECT_EQ(Points(rec.WorkPositions), "(1,1,0) (11,1,0) (21,1,0) (1,21,0) (11,21,0) (21,21,0)");
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,1,0)");
    });
}

TEST_F(HoleBulkTest, SymmetryCopyAndInPlace)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 3, 4, 1);
        Select(w, {0});
        AnswerTransformation([](CTransformation& t) {
            t.Kind = CTransformation::KIND_SYMMETRY;
            // The mirror lies at X = 10, so X = 3 goes to 2 * 10 - 3 = 17, while Y and Z stay as
            // they are.
            t.FirstX.SetValue(10);
            t.FirstY.SetValue(7);  // not read: only the X mirror is chosen
            t.MirrorX = 1;
            t.FirstCount = 1;
        });
        w.OnTransformations();
        EXPECT_EQ(Points(rec.WorkPositions), "(3,4,1) (17,4,1)");
        Select(w, {0, 1});
        AnswerTransformation([](CTransformation& t) {
            t.Kind = CTransformation::KIND_SYMMETRY;
            t.FirstX.SetValue(10);
            t.MirrorX = 1;
            // A count of 0 changes the selected rows themselves instead of adding copies. The rows
            // at 3 and 17 trade places, which shows as a swapped order in the list with no new
            // row.
            t.FirstCount = 0;
        });
        w.OnTransformations();
        EXPECT_EQ(Points(rec.WorkPositions), "(17,4,1) (3,4,1)");
    });
}

TEST_F(HoleBulkTest, RotationInPlaceAndInPolarForm)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 10, 0, 0);
        Select(w, {0});
        // A quarter turn in place about the default centre, the origin: (10,0) goes to (0,10). The
        // same filler serves both forms, so the two results can be compared.
        auto rotate = [](CTransformation& t) {
            t.Kind = CTransformation::KIND_ROTATION;
            t.AngleText = "90";
            t.FirstCount = 0;
        };
        AnswerTransformation(rotate);
        w.OnTransformations();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,10,0)");
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(10,0,0)");
        // In polar form the rotation turns the cartesian point; the list comes back polar.
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_POLAR);
        // In polar form point.x holds the angle and point.y the distance. The cartesian (10,0)
        // therefore becomes angle 0, distance 10, which prints just like the cartesian result of
        // the first rotation.
        w.OnEntryFormChange();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,10,0)");
        Select(w, {0});
        AnswerTransformation(rotate);
        w.OnTransformations();
        EXPECT_EQ(rec.EntryForm, HOLE_FORM_POLAR);
        // The row reads angle 90, distance 10. A rotation applied to the stored pair as if it were
        // X and Y would have given other numbers.
        EXPECT_EQ(Points(rec.WorkPositions), "(90,10,0)");
    });
}

TEST_F(HoleBulkTest, TransformationWithoutSelection)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 1, 2, 3);
        Select(w, {});
        w.OnTransformations();
        ASSERT_FALSE(UiTestMessageBoxTexts().empty());
        // The message is in a single-byte encoding where \xE0 is the accented a. The space after
        // it ends the hexadecimal escape, which would otherwise swallow following hexadecimal
        // digits.
        EXPECT_EQ(UiTestMessageBoxTexts().back(), "Erreur: Selectionnez des positions \xE0 transformer...");
        EXPECT_EQ(Points(rec.WorkPositions), "(1,2,3)");
        // No dialog was left without an answer, which shows that the command stopped at the
        // message and never opened the transformation dialog.
        EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    });
}

TEST_F(HoleBulkTest, EditingSeveralRows)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 1, 2, 5);
        Add(w, 3, 4, 5);
        Add(w, 6, 7, 5);
        Select(w, {0, 1, 2});
        UiTestPushDialogStep([](CDialog& dlg) {
            auto* e = dynamic_cast<CEDitHolePosition*>(&dlg);
            ASSERT_NE(e, nullptr);
            // A coordinate starts ticked just when the selected rows agree on it. X is 1, 3, 6 and
            // Y is 2, 4, 7, so both start off; Z is 5 in the three rows, so it starts on with that
            // value.
            EXPECT_EQ(e->ApplyX, 0);
            EXPECT_EQ(e->ApplyY, 0);
            EXPECT_EQ(e->ApplyZ, 1);
            EXPECT_NEAR(e->ValueZ.GetValue(), 5, 1e-12);
            e->ValueZ.SetValue(-2);
            dlg.EndDialog(IDOK);
        });
        w.OnEditPositions();
        // The new Z reaches all three rows, while X and Y, left unticked, keep their separate
        // values. This is one undo step as well.
        EXPECT_EQ(Points(rec.WorkPositions), "(1,2,-2) (3,4,-2) (6,7,-2)");
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,2,5) (3,4,5) (6,7,5)");
        // Cancel changes nothing; the preview is refreshed all the same: a stray temporary
        // element goes, one marker per selected row stays.
        Select(w, {1});
        d->AddElem(new CPoint_type(50, 50, 0));
        // One element is the marker of the selected row and the other is the stray point just
        // added.
        ASSERT_EQ(d->GetElemTree()->GetCount(), 2);
        UiTestPushDialogStep([](CDialog& dlg) { dlg.EndDialog(IDCANCEL); });
        w.OnEditPositions();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,2,5) (3,4,5) (6,7,5)");
        EXPECT_EQ(d->GetElemTree()->GetCount(), 1);
    });
}

// ---------------------------------------------------------------------------------------------
// Picking.

TEST_F(HoleBulkTest, PickedPositionsInTheRecordsFrameAndForm)
{
    CPercage_dialog rec;
    rec.m_RefX.SetValue(100);
    rec.m_RefY.SetValue(50);
    rec.m_RefZ.SetValue(-3);
    Run(rec, [&](CPercageDialogWnd& w) {
        CPosition p;
        // Picked points arrive in drawing coordinates. Taking off the reference (100, 50, -3)
        // gives the stored (5, 0, 0).
        p.point = CVector(105, 50, -3);
        p.diameter = 8;
        w.AddPickedPositions({p});
        EXPECT_EQ(Points(rec.WorkPositions), "(5,0,0)");
        EXPECT_TRUE(rec.GetDlgItem(IDC_HOLE_UNDO)->IsWindowEnabled());
        // Turned by the angle, written in polar form.
        rec.m_RefA.SetValue(90);
        // Writes the new angle to the controls first, so that a later read of the controls does
        // not bring the old angle back.
        rec.UpdateData(FALSE);
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_POLAR);
        w.OnEntryFormChange();
        // The offset from the reference is (0, 7). Turned back by the 90 degree angle it is (7,
        // 0), stored in polar form as angle 0, distance 7. The earlier row (5, 0) has likewise
        // become angle 0, distance 5.
        p.point = CVector(100, 57, -3);
        w.AddPickedPositions({p});
        EXPECT_EQ(Points(rec.WorkPositions), "(0,5,0) (0,7,0)");
        // Undo removes the last picked batch and leaves the row of the first one.
        w.OnUndo();
        EXPECT_EQ(w.RowCount(), 1);
    });
}

TEST_F(HoleBulkTest, PickEndingWithNothingOrCancelledAddsNothing)
{
    CPercage_dialog rec;
    // Start and end are the same point, so the arc has to be declared a full circle. The centre
    // (20, 10) is 5 away from (25, 10), which gives the diameter 10 expected at the end of the
    // test.
    auto* circle = new CArc_type(CVector(25, 10, 0), CVector(25, 10, 0), 1, CVector(20, 10, 0));
    circle->SetFullCircle();
    circle->Update(true);
    d->GetGeomPool()->geometry->AddTail(circle);
    Run(rec, [&](CPercageDialogWnd& w) {
        // Picking needs the drawing, so the modal dialog hides and the frame it had disabled is
        // enabled again. The end of the pick must reverse both and clear the callback and the
        // current tool, or the frame would stay usable behind the dialog.
        w.OnPickPositions();
        EXPECT_FALSE(rec.IsWindowVisible());
        EXPECT_TRUE(frame->IsWindowEnabled());
        ASSERT_NE(dynamic_cast<CPick*>(d->GetCurrentTool()), nullptr);
        ASSERT_NE(frame->GetCommandCallback(), nullptr);
        // Calling the callback by hand ends the pick. With nothing picked no filter dialog opens,
        // which is why no answer is queued here.
        frame->GetCommandCallback()(0);
        EXPECT_TRUE(rec.IsWindowVisible());
        EXPECT_TRUE(rec.IsWindowEnabled());
        EXPECT_FALSE(frame->IsWindowEnabled());
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_EQ(w.RowCount(), 0);
        // Picked, then the filter is cancelled.
        w.OnPickPositions();
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        pick->AddPick(circle, nullptr, true);
        // Queued before the callback runs, because the filter dialog opens and closes inside that
        // call.
        UiTestPushDialogStep([](CDialog& dlg) {
            auto* f = dynamic_cast<CPercagesPickPositions*>(&dlg);
            ASSERT_NE(f, nullptr);
            EXPECT_EQ(f->FoundList.GetItemCount(), 1);
            dlg.EndDialog(IDCANCEL);
        });
        frame->GetCommandCallback()(0);
        EXPECT_EQ(w.RowCount(), 0);
        EXPECT_TRUE(rec.IsWindowVisible());
        EXPECT_FALSE(frame->IsWindowEnabled());
        // Picked and retrieved: the circle's centre comes in with its diameter.
        w.OnPickPositions();
        // The previous pick ended with its tool, so the pointer is fetched again for the new one;
        // the old pointer must not be used any more.
        pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        pick->AddPick(circle, nullptr, true);
        UiTestPushDialogStep([](CDialog& dlg) {
            ASSERT_TRUE(UiTestClickButton(&dlg, IDC_PICK_FOUND_ALL));
            ASSERT_TRUE(UiTestClickButton(&dlg, IDC_PICK_TRANSFER));
            ASSERT_TRUE(UiTestClickButton(&dlg, IDC_PICK_TRANSFER));  // rows moved twice appear once
            auto& f = static_cast<CPercagesPickPositions&>(dlg);
            EXPECT_EQ(f.RetrievedList.GetItemCount(), 1);
            ASSERT_TRUE(UiTestClickButton(&dlg, IDOK));
        });
        frame->GetCommandCallback()(0);
        EXPECT_EQ(Points(rec.WorkPositions), "(20,10,0)");
        EXPECT_NEAR(rec.WorkPositions.GetHead()->diameter, 10, 1e-9);
    });
}

TEST_F(HoleBulkTest, PickFilterQuestionZoomPanAndSettings)
{
    // Two circles of radius 5 on the same axis, at Z 0 and Z -15. Taken separately they are two
    // rows; taken as the ends of one hole they give a single row of depth 15.
    auto* circle = new CArc_type(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    circle->SetFullCircle();
    circle->Update(true);
    auto* lower = new CArc_type(CVector(5, 0, -15), CVector(5, 0, -15), 1, CVector(0, 0, -15));
    lower->SetFullCircle();
    lower->Update(true);
    d->GetGeomPool()->geometry->AddTail(circle);
    d->GetGeomPool()->geometry->AddTail(lower);
    CHolesOptims& o = HolesOptims();
    // The settings are one shared object, so the mode is saved here and put back at the end,
    // leaving the other tests unaffected.
    const int mode = o.DepthMode;
    o.DepthMode = 0;
    CPickList picked;
    picked.AddTail(new ElPick(circle, nullptr, 5, 0, 0));
    picked.AddTail(new ElPick(lower, nullptr, 5, 0, -15));
    CPercagesPickPositions f(picked, frame);
    UiTestPushDialogStep([&](CDialog&) {
        // Mode 0: no depth column, both circles listed.
        EXPECT_EQ(f.FoundList.GetColumnCount(), 6);
        EXPECT_EQ(f.FoundList.GetItemCount(), 2);
        // OK with nothing retrieved asks; Cancel keeps the dialog.
        UiTestPushMessageBoxAnswer(IDCANCEL);
        f.OnOK();
        ASSERT_FALSE(UiTestMessageBoxTexts().empty());
        EXPECT_NE(UiTestMessageBoxTexts().back().Find("est vide"), -1);
        EXPECT_TRUE(f.IsWindowVisible());
        // The panel closed unchanged keeps the retrieved list, a new mode empties it.
        ASSERT_TRUE(UiTestClickButton(&f, IDC_PICK_FOUND_ALL));
        f.OnTransfer();
        EXPECT_EQ(f.RetrievedList.GetItemCount(), 2);
        f.ApplySettings(false);
        EXPECT_EQ(f.RetrievedList.GetItemCount(), 2);
        // In mode 1 the two coaxial circles become one hole: the rows go from 2 to 1 and a seventh
        // column appears for the depth. The retrieved rows belonged to the old grouping and are
        // dropped.
        o.DepthMode = 1;
        f.ApplySettings(false);
        EXPECT_EQ(f.RetrievedList.GetItemCount(), 0);
        EXPECT_EQ(f.FoundList.GetColumnCount(), 7);
        ASSERT_EQ(f.FoundList.GetItemCount(), 1);
        EXPECT_NEAR(CAtof(f.FoundList.GetItemText(0, 5).GetString()), 15, 1e-9);
        // A selected row is marked in the drawing: kind 9 in the found list, 8 in the other.
        d->DeleteAllElems();
        f.FoundList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_EQ(d->GetElemTree()->GetCount(), 1);
        auto* marker = dynamic_cast<CPoint_type*>(d->GetElemTree()->GetHead());
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetKind(), 9);
        f.OnTransfer();
        f.RetrievedList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        ASSERT_EQ(d->GetElemTree()->GetCount(), 2);
        // The new marker is appended, so the tail is the one for the retrieved list. Markers of
        // both lists exist side by side and follow their own selection.
        EXPECT_EQ(static_cast<CPoint_type*>(d->GetElemTree()->GetTail())->GetKind(), 8);
        f.FoundList.SetItemState(0, 0, LVIS_SELECTED);
        EXPECT_EQ(d->GetElemTree()->GetCount(), 1);
        // Deleting the retrieved row also takes its marker out of the drawing, which brings the
        // count to 0.
        f.OnDeleteRetrieved();
        EXPECT_EQ(f.RetrievedList.GetItemCount(), 0);
        EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
        // A column click is a sort key that the pick state keeps.
        f.OnFoundColumnClick(1);
        // A key is the column index plus one, with the sign as direction: column 1 gives 2, and a
        // second click gives -2. Without the offset, column 0 could not carry a sign.
        EXPECT_EQ(HolesPickState().SortKeys[0], 2);
        f.OnFoundColumnClick(1);
        EXPECT_EQ(HolesPickState().SortKeys[0], -2);
        // A click with Ctrl on another header adds a key.
        CRect item;
        f.FoundList.header.GetItemRect(3, &item);
        const CPoint at(item.CenterPoint().x, item.top + 3);
        // Sent as real mouse messages because the Ctrl state travels with them. The second key is
        // 4, for column 3, and the first key stays at -2; a click without Ctrl sets the first key
        // instead.
        UiTestMouse(&f.FoundList.header, WM_LBUTTONDOWN, at, MK_LBUTTON | MK_CONTROL);
        UiTestMouse(&f.FoundList.header, WM_LBUTTONUP, at, MK_CONTROL);
        UiTestProcessEvents();
        EXPECT_EQ(HolesPickState().SortKeys[0], -2);
        EXPECT_EQ(HolesPickState().SortKeys[1], 4);
        // Zoom/pan: the dialog hides, a point pick runs with the information window.
        f.OnZoomPan();
        EXPECT_FALSE(f.IsWindowVisible());
        EXPECT_NE(dynamic_cast<CPickPoint*>(d->GetCurrentTool()), nullptr);
        ASSERT_NE(f.InfoWindow, nullptr);
        EXPECT_TRUE(f.InfoWindow->IsWindowVisible());
        // A point given on the circle in the view: the window describes the arc.
        CGraphic* view = frame->GetGraphic();
        ASSERT_NE(view, nullptr);
        view->MoveWindow(0, 0, 800, 600);
        view->OnSize(800, 600);
        // An identity matrix makes this a top view. With scale 10 in an 800 by 600 window the
        // origin is at pixel (400, 300), so X = 5 lies 50 pixels to the right, at the pixel passed
        // below.
        view->GetViewMatrix().SetIdentity();
        view->SetScale(10);
        CPercagesPickPositions::ShowPickedElementInfo(0, 400 + 50, 300, CVector(5, 0, 0));
        CString title, text;
        f.InfoWindow->GetWindowText(title);
        f.InfoWindow->GetDlgItemText(IDC_INFO_TEXT, text);
        EXPECT_EQ(title, "Arc");
        // Both circles lie under the point in a top view; the first found is described.
        CString upper, below;
        upper.Format("X:%11.4f Y:%11.4f Z:%11.4f\n R:%f L:%f", 5.0, 0.0, 0.0, 5.0, circle->GetLength());
        below.Format("X:%11.4f Y:%11.4f Z:%11.4f\n R:%f L:%f", 5.0, 0.0, -15.0, 5.0, circle->GetLength());
        EXPECT_TRUE(text == upper || text == below) << text.GetString();
        ASSERT_NE(frame->GetCommandCallback(), nullptr);
        // Ends the point pick: the dialog comes back, the information window hides and the tool is
        // gone, so the dialog can be closed normally afterwards.
        frame->GetCommandCallback()(0);
        EXPECT_TRUE(f.IsWindowVisible());
        EXPECT_FALSE(f.InfoWindow->IsWindowVisible());
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        f.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(f.DoModal(), IDCANCEL);
    // The picked elements were allocated by the test and are deleted by it, once the dialog has
    // ended. The arcs they point to were handed to the document's geometry and are not deleted
    // here.
    for (POSITION pos = picked.GetHeadPosition(); pos;)
        delete picked.GetNext(pos);
    o.DepthMode = mode;
    // The sort keys live outside the dialog object. They are all set back so that the order chosen
    // here does not reach the next filter dialog.
    for (signed char& k : HolesPickState().SortKeys)
        k = -20;
}

TEST_F(HoleBulkTest, PickFilterHeaderTextFilters)
{
    CHolesOptims& o = HolesOptims();
    const int mode = o.DepthMode;
    o.DepthMode = 0;
    CPickList picked;
    for (double x : {1.0, 12.0, 21.0, 123.0}) {
        auto* p = new CPoint_type(x, 0, 0);
        d->GetGeomPool()->geometry->AddTail(p);
        picked.AddTail(new ElPick(p, nullptr, x, 0, 0));
    }
    CPercagesPickPositions f(picked, frame);
    // Puts a text into the filter field of a column header and refreshes the list at once by
    // calling the change handler. The assertion sits in a lambda, so a failure leaves the lambda
    // and not the test.
    auto setFilter = [&](int column, const CString& text) {
        // The length counts the terminating zero. The structure takes a non-const pointer because
        // it also serves for reading a filter back; setting one does not write to the text.
        HD_TEXTFILTER tf{const_cast<char*>(text.GetString()), text.GetLength() + 1};
        HDITEM hdi{};
        hdi.mask = HDI_FILTER;
        hdi.type = HDFT_ISSTRING;
        hdi.pvFilter = &tf;
        ASSERT_TRUE(f.FoundList.GetHeaderCtrl()->SetItem(column, &hdi));
        f.OnFilterChange();
    };
    UiTestPushDialogStep([&](CDialog&) {
        ASSERT_EQ(f.FoundList.GetItemCount(), 4);
        // The cells read "1.000", "12.000", "21.000", "123.000": "1?" finds a "1" followed by a
        // character in every one of them, "12" in two.
        setFilter(1, "1?");
        EXPECT_EQ(f.FoundList.GetItemCount(), 4);
        // A filter matches anywhere in the cell: "12" is found in "12.000" and in "123.000", but
        // not in "21.000".
        setFilter(1, "12");
        ASSERT_EQ(f.FoundList.GetItemCount(), 2);
        EXPECT_EQ(CAtof(f.FoundList.GetItemText(0, 1).GetString()), 12);
        EXPECT_EQ(CAtof(f.FoundList.GetItemText(1, 1).GetString()), 123);
        // The first column numbers the rows shown. The point at 123 was the fourth row and is now
        // the second.
        EXPECT_EQ(f.FoundList.GetItemText(1, 0), "2");
        setFilter(1, "??");
        EXPECT_EQ(f.FoundList.GetItemCount(), 4);
        // A filter far longer than any cell: read whole, it matches nothing.
        setFilter(1, CString('7', 3000));
        EXPECT_EQ(f.FoundList.GetItemCount(), 0);
        // An empty text removes the filter and brings the four rows back.
        setFilter(1, "");
        EXPECT_EQ(f.FoundList.GetItemCount(), 4);
        f.EndDialog(IDCANCEL);
    });
    f.DoModal();
    for (POSITION pos = picked.GetHeadPosition(); pos;)
        delete picked.GetNext(pos);
    o.DepthMode = mode;
}

TEST_F(HoleBulkTest, InformationTexts)
{
    CString title, text;
    // Built from three points, this is a half circle of radius 5 about the origin. The length
    // printed is therefore 5 times pi, about 15.708, and not that of a full circle.
    CArc_type arc(CVector(5, 0, 0), CVector(0, 5, 0), CVector(-5, 0, 0));
    ASSERT_TRUE(PickInfo_Describe(&arc, CVector(5, 0, 0), title, text));
    EXPECT_EQ(title, "Arc");
    CString expected;
    expected.Format("X:%11.4f Y:%11.4f Z:%11.4f\n R:%f L:%f", 5.0, 0.0, 0.0, 5.0, arc.GetLength());
    EXPECT_EQ(text, expected);
    CPoint_type point(1, 2, 3);
    ASSERT_TRUE(PickInfo_Describe(&point, CVector(1, 2, 3), title, text));
    EXPECT_EQ(title, "Point");
    CSegment_type seg(0, 0, 0, 3, 4, 0);
    ASSERT_TRUE(PickInfo_Describe(&seg, CVector(0, 0, 0), title, text));
    EXPECT_EQ(title, "Segment");
}

// ---------------------------------------------------------------------------------------------
// Positions files.

TEST_F(HoleBulkTest, PositionsFileRoundTrip)
{
    CPercage_dialog rec;
    // Lets the rows have their own diameter and depth, which the files must carry besides the
    // three coordinates.
    rec.VariableDiamsDepths = 1;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 1, 2, 3, 8, 15);
        Add(w, -4.5, 6, 0, 10, 2.5);
        UiTestPushFileDialogAnswer(Path("a.pts"));
        w.OnSavePositions();
        // The same command writes the semicolon-separated form when the chosen name ends in .csv.
        UiTestPushFileDialogAnswer(Path("a.csv"));
        w.OnSavePositions();
        EXPECT_NE(ReadFile("a.csv").find(';'), std::string::npos);
        const std::string before = Points(rec.WorkPositions);
        // The list is emptied by the ordinary delete command, which records an undo step. The undo
        // position is therefore taken after it and not before.
        Select(w, {0, 1});
        w.OnDeletePositions();
        const int undoPos = rec.UndoPos;
        UiTestPushFileDialogAnswer(Path("a.pts"));
        w.OnReadPositions();
        EXPECT_EQ(Points(rec.WorkPositions), before);
        EXPECT_NEAR(rec.WorkPositions.GetTail()->diameter, 10, 1e-9);
        EXPECT_NEAR(rec.WorkPositions.GetTail()->depth, 2.5, 1e-9);
        // Reading records no undo step; reading what is in the list adds no row.
        EXPECT_EQ(rec.UndoPos, undoPos);
        // Both rows are already in the list, so the count stays at 2 even though the file is in
        // the other format.
        UiTestPushFileDialogAnswer(Path("a.csv"));
        w.OnReadPositions();
        EXPECT_EQ(w.RowCount(), 2);
    });
}

TEST_F(HoleBulkTest, PositionsFileForms)
{
    // 290 characters stand before the second number, so a reader that cut lines at a short fixed
    // length would split the three values or lose the last two.
    std::string longLine = "7";
    while (longLine.size() < 290)
        longLine += " ";
    longLine += "8 9";
    // Semicolons, tabs, commas and blanks all separate values. The heading without numbers and the
    // remark starting with "!" give no row, although the remark holds three numbers. A word before
    // the numbers is passed over, and an exponent is accepted.
    WriteFile("b.pts", "X;Y;Z\n1;2;3\n4\t5\t6\n! a remark 7 7 7\n10,11,12\nTrou 13 14 0\n1.5e-3 1 0\n" + longLine +
                           "\n\n");
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        UiTestPushFileDialogAnswer(Path("b.pts"));
        w.OnReadPositions();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,2,3) (4,5,6) (10,11,12) (13,14,0) (0.002,1,0) (7,8,9)");
        // The text above shows 0.0015 rounded to 0.002, so the fifth position is also checked at
        // full precision.
        EXPECT_NEAR(rec.WorkPositions.GetAt(rec.WorkPositions.FindIndex(4))->point.x, 0.0015, 1e-12);
    });
}

// ---------------------------------------------------------------------------------------------
// The cycle library.

TEST_F(HoleBulkTest, CycleLibraryRoundTrip)
{
    CPercage_dialog rec;
    // The approach distances 2 and 5 tell the two definitions apart after the file has been read
    // back in.
    rec.m_DefUsiList.AddTail(Drilling(2));
    rec.m_DefUsiList.AddTail(Drilling(5));
    Run(rec, [&](CPercageDialogWnd& w) {
        UiTestPushFileDialogAnswer(Path("cycles.cyc"));
        w.OnSaveCycles();
        const std::string text = ReadFile("cycles.cyc");
        // Searching backwards from position 0 can match at the very start only, so this tests that
        // the file begins with the opening tag.
        EXPECT_EQ(text.rfind("<CYCLES_PERCAGES>\n", 0), 0u);
        ASSERT_GE(text.size(), 18u);
        // The closing tag is 18 characters long, so nothing may follow it, not even a line end.
        // The size check before it keeps the subtraction from wrapping around.
        EXPECT_EQ(text.substr(text.size() - 18), "</CYCLES_PERCAGES>");
        // The document's tool list loses its drill: reading adds it back, once.
        Tool_DocumentList().DeleteTools();
        DeleteDefinitions(rec);
        w.MachiningList.DeleteAllItems();
        UiTestPushFileDialogAnswer(Path("cycles.cyc"));
        w.OnReadCycles();
        EXPECT_EQ(w.MachiningList.GetItemCount(), 2);
        ASSERT_EQ(rec.m_DefUsiList.GetCount(), 2);
        // Both definitions use the same drill. The first one read adds it to the document and the
        // second finds it there, so both can refer to index 0.
        EXPECT_EQ(Tool_DocumentList().GetCount(), 1);
        auto* c = static_cast<CCycles_percages*>(rec.m_DefUsiList.GetTail()->cycle);
        EXPECT_NEAR(c->approach_distance.GetValue(), 5, 1e-9);
        EXPECT_EQ(rec.m_DefUsiList.GetHead()->tool_index, 0);
        ASSERT_NE(rec.m_DefUsiList.GetHead()->GetTool(), nullptr);
        EXPECT_NEAR(rec.m_DefUsiList.GetHead()->GetTool()->diameter.GetValue(), 8, 1e-9);
        // A library cut inside its second definition adds only the first.
        const size_t cut = text.rfind("<machining_definition>");
        ASSERT_NE(cut, std::string::npos);
        WriteFile("cut.cyc", text.substr(0, cut + 40));
        DeleteDefinitions(rec);
        w.MachiningList.DeleteAllItems();
        UiTestPushFileDialogAnswer(Path("cut.cyc"));
        w.OnReadCycles();
        EXPECT_EQ(rec.m_DefUsiList.GetCount(), 1);
        // A file that is no library adds nothing.
        WriteFile("bad.cyc", "hello\n" + text);
        UiTestPushFileDialogAnswer(Path("bad.cyc"));
        w.OnReadCycles();
        EXPECT_EQ(rec.m_DefUsiList.GetCount(), 1);
    });
    // The definitions read in are still in the record after the dialog has ended, and the test
    // frees them.
    DeleteDefinitions(rec);
}

TEST_F(HoleBulkTest, CycleLibraryWithAMissingToolWritesItsOwnCopy)
{
    CPercage_dialog rec;
    CDefUsi* def = Drilling();
    rec.m_DefUsiList.AddTail(def);
    Run(rec, [&](CPercageDialogWnd& w) {
        // The document holds one tool, at index 0. With an index past the end, GetTool still
        // returns a tool, the one kept by the definition itself.
        def->tool_index = 7;  // no such document tool
        ASSERT_NE(def->GetTool(), nullptr);
        // A diameter other than the 8 of the document's drill shows which of the two tools was
        // written and read back.
        def->GetTool()->diameter.SetValue(4.5);
        UiTestPushFileDialogAnswer(Path("own.cyc"));
        w.OnSaveCycles();
        const std::string text = ReadFile("own.cyc");
        EXPECT_NE(text.find("<Tool>"), std::string::npos);
        // This frees the definition created above, so the local pointer to it must not be used
        // after this line.
        DeleteDefinitions(rec);
        UiTestPushFileDialogAnswer(Path("own.cyc"));
        w.OnReadCycles();
        ASSERT_EQ(rec.m_DefUsiList.GetCount(), 1);
        ASSERT_NE(rec.m_DefUsiList.GetHead()->GetTool(), nullptr);
        EXPECT_NEAR(rec.m_DefUsiList.GetHead()->GetTool()->diameter.GetValue(), 4.5, 1e-9);
    });
    DeleteDefinitions(rec);
}

// ---------------------------------------------------------------------------------------------
// Ordering.

TEST_F(HoleBulkTest, OrderingSharedStepsAndNearest)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 0, 0);
        // With a single position there is nothing to order: the method returns early and reports
        // no text.
        w.SortNearestFirst();
        EXPECT_TRUE(g_sortTexts.empty());
        Add(w, 10, 0, 0);
        Add(w, 5, 0, 0);
        // Starts at the first row and goes to the closest one left each time: from 0 to 5, then to
        // 10.
        w.SortNearestFirst();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,0,0) (5,0,0) (10,0,0)");
        // Sorting empties the undo and redo history; earlier steps cannot be taken back after it.
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_UNDO)->IsWindowEnabled());
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_REDO)->IsWindowEnabled());
        ASSERT_FALSE(g_sortTexts.empty());
        EXPECT_EQ(g_sortTexts.back(), "Trier (0)");
        CString caption;
        w.SortButton.GetWindowText(caption);
        EXPECT_EQ(caption, "Trier (0)");
        // Method 1: the highest Y first; two equal positions merge.
        Add(w, 3, 20, 0);
        Add(w, 3, 20, 0);
        // The start is chosen by the method and not by the list: the largest Y wins, so (3,20)
        // moves from the end to the front.
        w.SortNearestAutoFirst();
        EXPECT_EQ(g_sortTexts.back(), "Trier (1)");
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 8), "(3,20,0)");
        EXPECT_EQ(w.RowCount(), 4);
        for (int m = 2; m <= 4; ++m) {
            if (m == 2)
                w.SortByAngle(0);
            else if (m == 3)
                w.SortSpiralIn();
            else
                w.SortSpiralOut();
            // For these three methods just the final caption is checked; the orders they give are
            // the subject of the next test.
            EXPECT_EQ(g_sortTexts.back(), "Trier (" + std::to_string(m) + ")");
        }
    });
}

TEST_F(HoleBulkTest, SpiralsKeepingTheFirstPosition)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 10, 0, 0);
        Add(w, 0, 0, 0);
        Add(w, 0, 10, 0);
        Add(w, 10, 10, 0);
        // The four corners are followed around from (0,10) over (10,10) and (10,0) to (0,0). The
        // outward spiral below gives the exact reverse.
        w.SortSpiralIn();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,10,0) (10,10,0) (10,0,0) (0,0,0)");
        w.SortSpiralOut();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,0,0) (10,0,0) (10,10,0) (0,10,0)");
        // From (10, 0): the spiral from there, then the positions before it backwards.
        Select(w, {1});
        w.OnPositionUp();
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 8), "(10,0,0)");
        // The inward order is (0,10), (10,10), (10,0), (0,0). Starting at (10,0) it runs on to
        // (0,0), then takes the positions before the start backwards: (10,10) and (0,10).
        w.SortSpiralInKeepFirst();
        EXPECT_EQ(g_sortTexts.back(), "Trier (3)");
        EXPECT_EQ(Points(rec.WorkPositions), "(10,0,0) (0,0,0) (10,10,0) (0,10,0)");
        // The row numbers follow the new order instead of moving with their positions.
        EXPECT_EQ(Numbers(w), "1 2 3 4");
    });
}

TEST_F(HoleBulkTest, MethodOneMergesEqualPositions)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 0, 0);
        Add(w, 3, 20, 0);
        Add(w, 5, 0, 0);
        // Moved in place onto the first: the list holds one place twice.
        Select(w, {2});
        AnswerTransformation([](CTransformation& t) {
            t.Kind = CTransformation::KIND_TRANSLATION;
            // 5 - 5 = 0, so the third row lands on the first. The count of 0 moves it in place,
            // and the transformation itself does not remove the double.
            t.FirstX.SetValue(-5);
            t.FirstCount = 0;
        });
        w.OnTransformations();
        ASSERT_EQ(Points(rec.WorkPositions), "(0,0,0) (3,20,0) (0,0,0)");
        // The doubled place is merged into one row, so three rows become two, and the highest Y
        // comes first.
        w.SortNearestAutoFirst();
        EXPECT_EQ(Points(rec.WorkPositions), "(3,20,0) (0,0,0)");
        EXPECT_EQ(Numbers(w), "1 2");
    });
}

TEST_F(HoleBulkTest, NearestInPolarFormAndMethodOneRenumbered)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_POLAR);
        w.OnEntryFormChange();
        // Polar rows: (angle, distance); method 0 takes them as X and Y.
        Add(w, 0, 10, 0);
        Add(w, 90, 10, 0);
        Add(w, 5, 10, 0);
        // The stored pairs are compared as plain numbers: from (0,10) the pair (5,10) is 5 away
        // and (90,10) is 90 away.
        w.SortNearestFirst();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,10,0) (5,10,0) (90,10,0)");
        // Method 1 orders the cartesian places, the highest Y (90 degrees) first.
        w.SortNearestAutoFirst();
        // As cartesian places, 90 degrees gives Y = 10, 5 degrees about 0.87 and 0 degrees gives
        // 0. The rows are still stored in polar form afterwards.
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 9), "(90,10,0)");
        EXPECT_EQ(Numbers(w), "1 2 3");
        EXPECT_EQ(rec.EntryForm, HOLE_FORM_POLAR);
    });
}

TEST_F(HoleBulkTest, OptimalTextsAndShortLimit)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        const double xs[6] = {0, 30, 10, 40, 20, 50};
        for (int i = 0; i < 6; ++i)
            Add(w, xs[i], i % 2 ? 5 : 0, 0, 3 + i, 10 + i);
        // Two positions or a limit under a second change nothing.
        rec.SortOptions.SortValue.SetValue(0.5);
        w.SortOptimalKeepFirst();
        EXPECT_TRUE(g_sortTexts.empty());
        rec.SortOptions.SortValue.SetValue(1);
        std::map<std::string, int> before;
        for (POSITION pos = rec.WorkPositions.GetHeadPosition(); pos;) {
            const CPosition* p = rec.WorkPositions.GetNext(pos);
            // The key joins place, diameter and depth, and the value counts how often it occurs.
            // Comparing the two maps shows that a sort changes the order and nothing else, also if
            // some positions were equal.
            ++before[std::to_string(p->point.x) + "," + std::to_string(p->point.y) + "," + std::to_string(p->diameter) +
                     "," + std::to_string(p->depth)];
        }
        w.SortOptimalKeepFirst();
        const std::vector<std::string> steps = {"Tri en cours",    "Tri en cours0%",  "Tri en cours10%",
                                                "Tri en cours20%", "Tri en cours30%", "Tri en cours50%",
                                                "Tri en cours60%", "Tri en cours80%", "Tri en cours90%",
                                                "Trier (5)"};
        // The whole sequence is compared, so the progress texts must come in this order with no
        // repeats. The percentages do not advance evenly: 40 and 70 do not occur.
        EXPECT_EQ(g_sortTexts, steps);
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 7), "(0,0,0)");
        std::map<std::string, int> after;
        for (POSITION pos = rec.WorkPositions.GetHeadPosition(); pos;) {
            const CPosition* p = rec.WorkPositions.GetNext(pos);
            ++after[std::to_string(p->point.x) + "," + std::to_string(p->point.y) + "," + std::to_string(p->diameter) +
                    "," + std::to_string(p->depth)];
        }
        EXPECT_EQ(before, after);
        // Emptied so that the last text checked below comes from this sort and not from the one
        // before.
        g_sortTexts.clear();
        w.SortOptimalAutoFirst();
        EXPECT_EQ(g_sortTexts.back(), "Trier (6)");
        // Highest Y, then the smaller X: (30, 5).
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 8), "(30,5,0)");
    });
}

TEST_F(HoleBulkTest, OptimalOnTenThousandHolesWithinTheLimit)
{
    CPercage_dialog rec;
    // A fixed seed gives the same holes on every run with the same standard library, so a slow or
    // failing case can be repeated.
    std::mt19937 rng(7);
    std::uniform_real_distribution<double> u(0, 2000);
    for (int i = 0; i < 10000; ++i) {
        auto* p = new CPosition;
        p->point = CVector(std::round(u(rng) * 100) / 100, std::round(u(rng) * 100) / 100, 0);
        // The holes are put into the record before the dialog opens, which fills its working list
        // from them. This avoids ten thousand passes through the add command.
        rec.Positions.AddTail(p);
    }
    Run(rec, [&](CPercageDialogWnd& w) {
        ASSERT_EQ(w.RowCount(), 10000);
        std::vector<std::pair<double, double>> before, after;
        for (POSITION pos = rec.WorkPositions.GetHeadPosition(); pos;) {
            const CPosition* p = rec.WorkPositions.GetNext(pos);
            before.push_back({p->point.x, p->point.y});
        }
        rec.SortOptions.SortValue.SetValue(1);
        const long start = mivo_clock();
        w.SortOptimalAutoFirst();
        const long elapsed = mivo_clock() - start;
        std::printf("optimal order of 10000 holes, limit 1 s: %ld ms\n", elapsed);
        // The limit is kept to within a few hundredths of a second (docs/BENCHMARKS.md); the
        // test allows for a busy machine.
        EXPECT_LT(elapsed, 2500);
        for (POSITION pos = rec.WorkPositions.GetHeadPosition(); pos;) {
            const CPosition* p = rec.WorkPositions.GetNext(pos);
            after.push_back({p->point.x, p->point.y});
        }
        EXPECT_EQ(g_sortTexts.back(), "Trier (6)");
        // First the order must have changed. Both lists are then sorted and compared, which shows
        // that no hole was lost, doubled or altered on the way.
        EXPECT_NE(before, after);
        std::sort(before.begin(), before.end());
        std::sort(after.begin(), after.end());
        EXPECT_EQ(before, after);
    });
}

// ---------------------------------------------------------------------------------------------
// Screenshots.

TEST_F(HoleBulkTest, Screenshots)
{
    const std::string images = std::string(MIVO_FRAME_TEST_DIR) + "/../../../docs/images/";
    CHolesOptims& o = HolesOptims();
    const int mode = o.DepthMode;
    o.DepthMode = 1;
    // A counterbore, a chamfered hole and two plain holes.
    struct C {
        double x, y, z, d;
    };
    // The counterbore is 20 wide down to -5, then 10 wide down to -15, so two circles share the
    // step. The chamfered hole narrows from 12 to 10 within the first unit of depth and goes to
    // -20. The plain holes are 8 wide and 12 deep.
    const C circles[] = {{0, 0, 0, 20},   {0, 0, -5, 20},  {0, 0, -5, 10},  {0, 0, -15, 10}, {40, 0, 0, 12},
                         {40, 0, -1, 10}, {40, 0, -20, 10}, {80, 0, 0, 8},   {80, 0, -12, 8}, {80, 30, 0, 8},
                         {80, 30, -12, 8}};
    CPickList picked;
    for (const C& c : circles) {
        // Start and end lie half a diameter to the right of the centre, so for the first circle at
        // X = 10.
        auto* a = new CArc_type(CVector(c.x + c.d / 2, c.y, c.z), CVector(c.x + c.d / 2, c.y, c.z), 1,
                                CVector(c.x, c.y, c.z));
        a->SetFullCircle();
        a->Update(true);
        d->GetGeomPool()->geometry->AddTail(a);
        picked.AddTail(new ElPick(a, nullptr, c.x, c.y, c.z));
    }
    CPercagesPickPositions f(picked, frame);
    UiTestPushDialogStep([&](CDialog&) {
        EXPECT_EQ(f.FoundList.GetColumnCount(), 7);
        f.FoundList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        f.FoundList.SetItemState(2, LVIS_SELECTED, LVIS_SELECTED);
        f.OnTransfer();
        // Lets the window repaint after the transfer, so that the saved picture shows the moved
        // rows.
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&f, (images + "dlg_pick_positions.png").c_str()));
        f.EndDialog(IDCANCEL);
    });
    f.DoModal();
    for (POSITION pos = picked.GetHeadPosition(); pos;)
        delete picked.GetNext(pos);
    // The settings panel is the shared settings object itself, run as a dialog. The step is pushed
    // after the first dialog has ended, so that it answers the panel.
    UiTestPushDialogStep([&](CDialog& panel) {
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&panel, (images + "dlg_holes_optims.png").c_str()));
        panel.EndDialog(IDCANCEL);
    });
    o.DoModal();
    // Put back after the panel has closed, because its picture is meant to show mode 1.
    o.DepthMode = mode;
}

} // namespace
