// The hole dialog run on its record in the real main frame and document, offscreen: the
// position list, undo, forms, markers, the check on OK, the definitions, the repetition
// layout, the sort button and its options, and the end-to-end road of a hole command.
#include "HoleDialogFixture.h"

namespace {

// The moves' end points of a path.
std::vector<CVector> MoveEnds(const CGrElemTree* path)
{
    // A null path gives an empty vector, so a machining without a path fails the Visits checks
    // that follow instead of crashing the run.
    std::vector<CVector> out;
    // GetNext both returns the element and advances pos, so it must run exactly once per pass.
    // Elements that are not CGeometrie are stepped over and leave no entry.
    for (POSITION pos = path ? path->GetHeadPosition() : nullptr; pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(path->GetNext(pos))) {
            CVector e;
            g->GetEndPoint(e.x, e.y, e.z);
            out.push_back(e);
        }
    return out;
}

bool Visits(const std::vector<CVector>& ends, double x, double y)
{
    // Z is ignored on purpose of the comparison: moves at different heights over the same hole
    // count alike. The 1e-6 tolerance absorbs the rounding of the reference transform.
    for (const CVector& e : ends)
        if (std::fabs(e.x - x) < 1e-6 && std::fabs(e.y - y) < 1e-6)
            return true;
    return false;
}

std::string SetPoints(CPercages& set)
{
    // Builds one text in list order, so a single string comparison covers the number, the order
    // and the values of the points. The set's geometry list must exist; elements that are not
    // points are skipped.
    std::string s;
    // Three %g values take at most 13 characters each, as in -1.23457e+308, so 3 x 13 plus the
    // punctuation and the final zero fits well within 96.
    char buf[96];
    for (POSITION pos = set.geometry->GetHeadPosition(); pos;)
        if (auto* p = dynamic_cast<CPoint_type*>(set.geometry->GetNext(pos))) {
            std::snprintf(buf, sizeof buf, "(%g,%g,%g)", p->GetPosition().x, p->GetPosition().y, p->GetPosition().z);
            s += buf;
        }
    return s;
}

TEST_F(HoleDialogTest, HoleCommandEndToEndAndCancelAfterAnEditedDefinition)
{
    // The steps of "&Usinages de trous": a new record run modally.
    auto* rec = new CPercage_dialog;
    rec->MachiningType = CPercage_dialog::MACHINING_HOLES;
    // The arguments are the angle in degrees, then the X, Y and Z of the reference. With angle 0
    // and origin (100,50), the relative position (20,10) is machined at (120,60).
    rec->SetReferences(0, 100, 50, 0, 0);
    const INT_PTR result = Run(*rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 0, 0);
        Add(w, 20, 0, 0);
        Add(w, 20, 10, 0);
        // The answer is queued before the call that opens the definition, because that call runs a
        // modal dialog and returns once it is closed.
        AnswerDefinition();
        w.OnAddMachining();
        EXPECT_EQ(w.MachiningList.GetItemCount(), 1);
        // A new record has no operation: nothing is previewed.
        EXPECT_EQ(DefUsi_GetWorkingOperation(), nullptr);
        w.OnOK();
    });
    ASSERT_EQ(result, IDOK);
    // The record keeps the positions relative to the reference, as typed. The offset (100,50)
    // shows up in the geometry and the path, not here.
    EXPECT_EQ(Points(rec->Positions), "(0,0,0) (20,0,0) (20,10,0)");
    ASSERT_EQ(rec->m_DefUsiList.GetCount(), 1);
    // On OK each definition becomes one hole machining.
    auto* set = new CPercages(d->GetNewGroupNumber(), rec);
    d->AppendUsinage(set);
    // The order numbers passed to NewMachining start at 1 and follow the list of definitions.
    // After the loop m is the last machining made, here the single one.
    int order = 1;
    CPercages* m = nullptr;
    for (POSITION pos = rec->m_DefUsiList.GetHeadPosition(); pos;) {
        // The cast is unchecked: it relies on NewMachining giving a CPercages for a hole
        // definition.
        m = static_cast<CPercages*>(set->NewMachining(rec->m_DefUsiList.GetNext(pos), order++));
        d->AddUsinage(m);
    }
    ASSERT_NE(m, nullptr);
    // The ends are absolute: 0+100 and 0+50, then 20+100, then 10+50 for the last hole.
    const std::vector<CVector> ends = MoveEnds(m->path);
    EXPECT_TRUE(Visits(ends, 100, 50));
    EXPECT_TRUE(Visits(ends, 120, 50));
    EXPECT_TRUE(Visits(ends, 120, 60));

    // Opened again: a position changed, the definition edited (which commits the positions
    // and rebuilds the operation for the preview), then Cancel.
    const std::string setBefore = SetPoints(*set);
    const size_t pathBefore = MoveEnds(m->path).size();
    // This step runs later, inside set->Edit(). It captures the locals by reference, which works
    // because Edit returns before they go out of scope.
    UiTestPushDialogStep([&](CDialog&) {
        auto* w = static_cast<CPercageDialogWnd*>(rec->GetWindowPart());
        // With a row selected, Add replaces that row instead of appending, so the first position
        // (0,0,0) becomes (5,5,0).
        Select(*w, {0});
        Add(*w, 5, 5, 0);
        w->MachiningList.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
        // Steps nest: the inner one must be queued before OnEditMachining, which opens the
        // definition from within the outer step.
        UiTestPushDialogStep([&](CDialog& def) {
            // While the definition runs, a temporary machining is previewed.
            COneUsinage* preview = DefUsi_GetWorkingOperation();
            EXPECT_NE(preview, nullptr);
            if (preview) {
                // The preview must be bound to the very definition on screen, so that it follows
                // the values being edited.
                EXPECT_EQ(preview->GetDefUsi(), &def);
            }
            // The new position has already reached the operation's geometry in absolute form,
            // 100+5 and 50+5, while the hole dialog is still open.
            EXPECT_EQ(SetPoints(*set).find("(105,55,0)") != std::string::npos, true);
            // The definition is accepted although the hole dialog is cancelled afterwards. Cancel
            // therefore has to take back a change that was already committed.
            def.EndDialog(IDOK);
        });
        w->OnEditMachining();
        // The temporary machining lives no longer than the definition dialog; one left behind
        // would still be the working operation here.
        EXPECT_EQ(DefUsi_GetWorkingOperation(), nullptr);
        rec->EndDialog(IDCANCEL);
    });
    // Edit opens the dialog, runs the queued steps and returns the dialog's own result. The checks
    // below compare record, geometry and path with the state before.
    EXPECT_EQ(set->Edit(), IDCANCEL);
    EXPECT_EQ(Points(rec->Positions), "(0,0,0) (20,0,0) (20,10,0)");
    EXPECT_EQ(SetPoints(*set), setBefore);
    const std::vector<CVector> after = MoveEnds(m->path);
    EXPECT_EQ(after.size(), pathBefore);
    EXPECT_TRUE(Visits(after, 100, 50));
    // (105,55) would still be visited if the points were restored but the path was not recomputed.
    EXPECT_FALSE(Visits(after, 105, 55));
}

TEST_F(HoleDialogTest, RowsAddReplaceDeleteMove)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 1, 1, 0);
        // Adding the same values a second time leaves one row.
        Add(w, 1, 1, 0);
        EXPECT_EQ(w.RowCount(), 1);
        Select(w, {0});
        Add(w, 2, 2, 0);
        EXPECT_EQ(Points(rec.WorkPositions), "(2,2,0)");
        // The selection is cleared first, otherwise the adds that follow would replace the
        // selected row. X then runs from 20 to 60, which gives 1 + 5 = 6 rows.
        Select(w, {});
        for (int i = 2; i <= 6; ++i)
            Add(w, i * 10, 0, 0);
        EXPECT_EQ(w.RowCount(), 6);
        // Row indexes count from 0: 1 and 4 are X 20 and X 50. The displayed numbers count from 1
        // and are closed up again after the deletion.
        Select(w, {1, 4});
        w.OnDeletePositions();
        EXPECT_EQ(Numbers(w), "1 2 3 4");
        EXPECT_EQ(Points(rec.WorkPositions), "(2,2,0) (30,0,0) (40,0,0) (60,0,0)");
        // Up with the first row selected moves only the other one.
        Select(w, {0, 2});
        // Row 0 has nothing above it and stays; row 2 (X 40) changes places with row 1 (X 30).
        w.OnPositionUp();
        EXPECT_EQ(Points(rec.WorkPositions), "(2,2,0) (40,0,0) (30,0,0) (60,0,0)");
        // The control's own text is read as well, since the record could be reordered without the
        // list being redrawn. Column 1 holds the first coordinate with three decimals.
        EXPECT_EQ(w.PositionList.GetItemText(1, 1), "40.000");
        // Down with the last row selected moves nothing.
        Select(w, {1, 3});
        // The two directions differ: Up still moves the other selected row when one is blocked,
        // while Down leaves row 1 in place as soon as the last row is selected too.
        w.OnPositionDown();
        EXPECT_EQ(Points(rec.WorkPositions), "(2,2,0) (40,0,0) (30,0,0) (60,0,0)");
        // Move to row 4 asks "Position :" with 1.
        Select(w, {0});
        UiTestPushDialogStep([](CDialog& dlg) {
            // A cast to a reference throws when the dialog is of another type, so a wrong dialog
            // cannot pass unnoticed.
            auto& ask = dynamic_cast<CGetOneValue&>(dlg);
            EXPECT_EQ(ask.m_label, "Position :");
            EXPECT_DOUBLE_EQ(ask.m_value.GetValue(), 1.0);
            ask.m_value.SetValue(4);
            dlg.EndDialog(IDOK);
        });
        // The target counts from 1: the first row goes to place 4, the three others close up by
        // one, and the selection follows the moved row to index 3.
        w.OnMovePositionTo();
        EXPECT_EQ(Points(rec.WorkPositions), "(40,0,0) (30,0,0) (60,0,0) (2,2,0)");
        EXPECT_TRUE(w.PositionList.GetItemState(3, LVIS_SELECTED));
        // Outside 1 to the row count nothing moves.
        for (int n : {0, 5}) {
            UiTestPushDialogStep([n](CDialog& dlg) {
                dynamic_cast<CGetOneValue&>(dlg).m_value.SetValue(n);
                dlg.EndDialog(IDOK);
            });
            w.OnMovePositionTo();
            EXPECT_EQ(Points(rec.WorkPositions), "(40,0,0) (30,0,0) (60,0,0) (2,2,0)");
        }
        // Double click: the five values into the entry fields; a column click deselects all.
        w.OnPositionDblClk(2);
        // The double click fills the controls; UpdateData(TRUE) copies them into EntryValues,
        // which would otherwise keep the former numbers.
        rec.UpdateData(TRUE);
        EXPECT_DOUBLE_EQ(rec.EntryValues[0].GetValue(), 60);
        Select(w, {0, 1});
        w.OnPositionColumnClick();
        EXPECT_EQ(w.PositionList.GetSelectedCount(), 0u);
    });
}

TEST_F(HoleDialogTest, KeysOfThePositionList)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        // The entry fields are filled first, because Insert in the list adds the position they
        // describe.
        Entry(w, 3, 4, 0);
        w.PositionList.SetFocus();
        UiTestKey(&w.PositionList, VK_INSERT);
        UiTestProcessEvents();
        EXPECT_EQ(w.RowCount(), 1);
        Select(w, {0});
        // The focus is put back on the list before each key, as handling the previous key may have
        // moved it.
        w.PositionList.SetFocus();
        UiTestKey(&w.PositionList, VK_DELETE);
        UiTestProcessEvents();
        EXPECT_EQ(w.RowCount(), 0);
        w.PositionList.SetFocus();
        UiTestKey(&w.PositionList, VK_HOME);
        UiTestProcessEvents();
        // Home leaves the list and puts the focus on the first entry field, ready for the next
        // position.
        EXPECT_TRUE(UiTestHasFocus(&rec, IDC_HOLE_ENTRY_1));
    });
}

TEST_F(HoleDialogTest, UndoAndRedo)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_UNDO)->IsWindowEnabled());
        // Undo with no step behind it must leave UndoPos at 0 and not go negative.
        w.OnUndo();
        EXPECT_EQ(rec.UndoPos, 0);
        for (int i = 1; i <= 6; ++i)
            Add(w, i, 0, 0);
        // UndoPos counts the steps applied: six single adds make six steps.
        EXPECT_EQ(rec.UndoPos, 6);
        // Deleting two rows at once is one step. A single undo brings both back at their old
        // indexes 1 and 4, and the numbers run from 1 to 6 again.
        Select(w, {1, 4});
        w.OnDeletePositions();
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,0,0) (2,0,0) (3,0,0) (4,0,0) (5,0,0) (6,0,0)");
        EXPECT_EQ(Numbers(w), "1 2 3 4 5 6");
        w.OnRedo();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,0,0) (3,0,0) (4,0,0) (6,0,0)");
        // This takes back the redone deletion, so that the next undo meets the sixth add.
        w.OnUndo();
        // Single adds are undone last first.
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,0,0) (2,0,0) (3,0,0) (4,0,0) (5,0,0)");
        w.OnUndo();
        EXPECT_EQ(Points(rec.WorkPositions), "(1,0,0) (2,0,0) (3,0,0) (4,0,0)");
        EXPECT_TRUE(rec.GetDlgItem(IDC_HOLE_REDO)->IsWindowEnabled());
        // An edit after an undo drops the step that could have been redone.
        Add(w, 9, 9, 0);
        // UndoPos equal to the number of steps means that nothing lies ahead to redo; the button
        // state follows from it.
        EXPECT_EQ(rec.UndoPos, static_cast<int>(rec.UndoSteps.size()));
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_REDO)->IsWindowEnabled());
        // Replacing and undoing restores the old values, redo the new.
        Select(w, {0});
        // A replacement is also one step and must carry both the old and the new values to be
        // walked in both directions.
        Add(w, 7, 7, 7);
        w.OnUndo();
        // Seven characters cover the first row, since both (1,0,0) and (7,7,7) are that long. The
        // other rows are not compared here.
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 7), "(1,0,0)");
        w.OnRedo();
        EXPECT_EQ(Points(rec.WorkPositions).substr(0, 7), "(7,7,7)");
        // Context menu: "Défaire" grey with nothing to undo.
        Select(w, {1});
        // Moving a row empties the history instead of adding a step: both buttons go grey and
        // UndoPos returns to 0. Steps that remember row indexes would no longer fit the new order.
        w.OnPositionUp();
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_UNDO)->IsWindowEnabled());
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_REDO)->IsWindowEnabled());
        EXPECT_EQ(rec.UndoPos, 0);
    });
}

TEST_F(HoleDialogTest, UndoWalkedInAnotherForm)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 5, 0);
        Add(w, 10, 0, 0);
        Select(w, {0});
        // The step is recorded while the list is Cartesian and is undone after the switch to
        // polar, so its values need converting on the way back.
        w.OnDeletePositions();
        // CheckRadioButton changes the marks without sending a click notification, so the handler
        // is called by hand on the next line.
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_POLAR);
        w.OnEntryFormChange();
        // The remaining position (10,0,0) reads angle 0, distance 10 in polar form.
        EXPECT_EQ(Points(rec.WorkPositions), "(0,10,0)");
        w.OnUndo();
        // The position comes back in the polar form: angle 90, distance 5.
        EXPECT_EQ(Points(rec.WorkPositions), "(90,5,0) (0,10,0)");
    });
}

TEST_F(HoleDialogTest, ContextMenuGreysUndoAndRedo)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 1, 0, 0);
        CBitmap shot;
        // 0 stands for a menu closed without a choice. The answer must be queued before the right
        // click opens the menu.
        UiTestPushMenuAnswer(0);
        w.OnPositionRightClick();
        // Undo possible, redo not: the menu answered nothing, so nothing changes.
        EXPECT_EQ(rec.UndoPos, 1);
        UiTestPushMenuAnswer(IDC_HOLE_UNDO);
        w.OnPositionRightClick();
        // The chosen command takes effect once the pending events are handled; the single add is
        // then undone and no row is left.
        UiTestProcessEvents();
        EXPECT_EQ(w.RowCount(), 0);
    });
}

TEST_F(HoleDialogTest, CoordinateForms)
{
    CPercage_dialog rec;
    // The form is set on the record before the dialog opens, as the first fill of the list depends
    // on it.
    rec.EntryForm = HOLE_FORM_SPHERICAL;
    auto* p = new CPosition;
    // Positions holds Cartesian values whatever the entry form is; WorkPositions holds them in the
    // form on screen.
    p->point = CVector(0, 0, 7);
    rec.Positions.AddTail(p);
    Run(rec, [&](CPercageDialogWnd& w) {
        // It opens in the form last used: spherical; a point on the Z axis is (0, 90, r).
        EXPECT_EQ(rec.EntryForm, HOLE_FORM_SPHERICAL);
        EXPECT_EQ(Points(rec.WorkPositions), "(0,90,7)");
        LVCOLUMN col{};
        char text[64];
        col.mask = LVCF_TEXT;
        col.pszText = text;
        col.cchTextMax = 64;
        // Column 0 is the row number, so column 2 is the second coordinate, called Phi in the
        // spherical form.
        w.PositionList.GetColumn(2, &col);
        EXPECT_STREQ(text, "Phi");
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_CARTESIAN);
        w.OnEntryFormChange();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,0,7)");
        Add(w, 0, 5, 0);
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_POLAR);
        w.OnEntryFormChange();
        // (0,5,0) becomes angle 90, distance 5. The point on the Z axis has distance 0 and its
        // angle is given as 0, so its text does not change.
        EXPECT_EQ(Points(rec.WorkPositions), "(0,0,7) (90,5,0)");
        // Going back checks that the conversions undo each other: a user may switch forms several
        // times without the positions drifting.
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_CARTESIAN);
        w.OnEntryFormChange();
        EXPECT_EQ(Points(rec.WorkPositions), "(0,0,7) (0,5,0)");
        // The dialog is left in polar form on purpose: OK must remember that form and still store
        // Cartesian positions.
        rec.CheckRadioButton(IDC_HOLE_CARTESIAN, IDC_HOLE_SPHERICAL, IDC_HOLE_POLAR);
        w.OnEntryFormChange();
        w.OnOK();
    });
    EXPECT_EQ(rec.EntryForm, HOLE_FORM_POLAR);
    EXPECT_EQ(Points(rec.Positions), "(0,0,7) (0,5,0)");
}

TEST_F(HoleDialogTest, RadialRecordShowsRadiusAngleAndZ)
{
    CPercage_dialog rec;
    // A radial record shows radius, angle and Z. The point (0,10,3) lies 10 from the axis at 90
    // degrees, hence (10,90,3).
    rec.SetRadial(1);
    auto* p = new CPosition;
    p->point = CVector(0, 10, 3);
    rec.Positions.AddTail(p);
    Run(rec, [&](CPercageDialogWnd& w) {
        EXPECT_EQ(Points(rec.WorkPositions), "(10,90,3)");
        // The heading and the label of the second entry field must change together, or the user
        // would type an angle under the wrong name.
        EXPECT_EQ(w.Headers[0][2], "C");
        CString label;
        rec.GetDlgItemText(IDC_HOLE_LABEL_2, label);
        EXPECT_EQ(label, "C");
        w.OnOK();
    });
    ASSERT_EQ(rec.Positions.GetCount(), 1);
    const CVector back = rec.Positions.GetHead()->point;
    // The way back goes through the cosine of 90 degrees, which is not exactly 0 in floating
    // point, so the values are compared with a tolerance.
    EXPECT_NEAR(back.x, 0, 1e-9);
    EXPECT_NEAR(back.y, 10, 1e-9);
    EXPECT_NEAR(back.z, 3, 1e-9);
}

TEST_F(HoleDialogTest, MarkersOfTheSelectedRows)
{
    CPercage_dialog rec;
    rec.SetReferences(90, 100, 0, 0, 0);
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 10, 0, 0);
        Add(w, 20, 0, 0);
        Select(w, {0});
        CGrElemTree* elems = d->GetElemTree();
        // An ASSERT inside a lambda leaves the lambda alone; the test body goes on after Run.
        ASSERT_EQ(elems->GetCount(), 1);
        auto* marker = dynamic_cast<CPoint_type*>(elems->GetHead());
        ASSERT_NE(marker, nullptr);
        EXPECT_EQ(marker->GetKind(), 9);
        // The position (10,0) turned by 90 degrees is (0,10), and adding the origin (100,0) gives
        // (100,10).
        EXPECT_NEAR(marker->GetPosition().x, 100, 1e-9);
        EXPECT_NEAR(marker->GetPosition().y, 10, 1e-9);
        // The row keeps the pointer of its marker in its user data, which ties the two together.
        // It goes back to 0 when the marker is removed, so no row points at a deleted element.
        EXPECT_EQ(w.PositionList.GetItemUserData(0), reinterpret_cast<DWORD_PTR>(marker));
        Select(w, {});
        EXPECT_EQ(elems->GetCount(), 0);
        EXPECT_EQ(w.PositionList.GetItemUserData(0), 0u);
        Select(w, {0, 1});
        // A refresh must replace the markers and not add to them: two selected rows still give
        // two.
        w.RefreshPreview();
        EXPECT_EQ(elems->GetCount(), 2);
    });
    // The dialog closed with both rows still selected, so closing it has to clear the markers from
    // the document.
    EXPECT_EQ(d->GetElemTree()->GetCount(), 0);
}

TEST_F(HoleDialogTest, SafetyHeightsOnOK)
{
    struct Case {
        const char* name;
        double refZ, holeZ, approach;
        int answer;  // 0: no message expected
        double corrected;
        const char* rapid;
    };
    // The hole top is refZ + holeZ, and the question comes when the approach is below it. Example:
    // 5 + 10 = 15, so an approach of 12 is asked about although it is above 10; with -5 the top is
    // 5 and 8 passes. Yes sets top + 1 with rapid "1" and top + 2 with rapid "0". Equal heights
    // ask nothing, and No keeps the value.
    const Case cases[] = {
        {"below, Yes", 0, 10, 5, IDYES, 10 + 1, "1"},
        {"below, Yes, no rapid approach", 0, 10, 5, IDYES, 10 + 2, "0"},
        {"below, No", 0, 10, 5, IDNO, 5, "1"},
        {"equal", 0, 10, 10, 0, 10, "1"},
        {"reference Z 5, above the relative top", 5, 10, 12, IDYES, 15 + 1, "1"},
        {"reference Z -5, below the relative top only", -5, 10, 8, 0, 8, "1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Clears the message texts of the previous case, since the number of messages is checked
        // per case.
        UiTestReset();
        CPercage_dialog rec;
        rec.SetReferences(0, 0, 0, c.refZ, 0);
        CDefUsi* def = Drilling(c.approach, 1, c.rapid);
        rec.m_DefUsiList.AddTail(def);
        // An answer is queued just for the cases that expect a message; one left over could answer
        // a later question.
        if (c.answer)
            UiTestPushMessageBoxAnswer(c.answer);
        const INT_PTR r = Run(rec, [&](CPercageDialogWnd& w) {
            Add(w, 0, 0, c.holeZ);
            w.OnOK();
        });
        EXPECT_EQ(r, IDOK);
        const auto& boxes = UiTestMessageBoxTexts();
        if (c.answer) {
            ASSERT_EQ(boxes.size(), 1u);
            const std::string text = boxes[0].GetString();
            // The message ends with the numbers of the machinings concerned, counted from 1.
            EXPECT_EQ(text.substr(text.size() - 4), " (1)");
            EXPECT_EQ(text.find("Attention, La hauteur de securit"), 0u);
        } else {
            EXPECT_TRUE(boxes.empty());
        }
        EXPECT_NEAR(static_cast<CCycles_percages*>(def->cycle)->approach_distance.GetValue(), c.corrected, 1e-9);
        // The test owns the definition: it deletes it and empties the list before rec is destroyed
        // at the end of the pass, so the record is not left with a dead pointer.
        delete def;
        rec.m_DefUsiList.RemoveAll();
    }
}

TEST_F(HoleDialogTest, SafetyCancelKeepsTheDialogAndMillingWithoutPhases)
{
    CPercage_dialog rec;
    CDefUsi* drill = Drilling(5, 1);
    auto* mill = new CDefUsi;
    auto* mc = new CCycles_percages;
    mill->SetCycle(mc);
    // This second cycle is given no phases, which is the case under test. Its approach of 3 is
    // below the highest hole, as is the drill's 5.
    mc->cycle_type = 9;
    mc->approach_distance.SetValue(3);
    mc->approach_distance_type = 1;
    rec.m_DefUsiList.AddTail(drill);
    rec.m_DefUsiList.AddTail(mill);
    // The answers are used in order: the first OK is cancelled, the second is confirmed with Yes.
    UiTestPushMessageBoxAnswer(IDCANCEL);
    UiTestPushMessageBoxAnswer(IDYES);
    bool stillOpen = false;
    Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 0, 10);
        // The second hole is lower, at Z 4. The highest one, at 10, decides the height.
        Add(w, 5, 0, 4);
        w.OnOK();
        // Read between the two OKs, because after Run the window is closed in any case.
        stillOpen = rec.m_hWnd != nullptr && rec.IsWindowVisible();
        // The positions are already written to the record when the question is asked, so
        // cancelling the question does not take them back.
        EXPECT_EQ(Points(rec.Positions), "(0,0,10) (5,0,4)");
        w.OnOK();
    });
    EXPECT_TRUE(stillOpen);
    // Two OKs give two messages: both definitions are named in one question, not asked about one
    // by one.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    const std::string text = UiTestMessageBoxTexts()[1].GetString();
    EXPECT_EQ(text.substr(text.size() - 6), " (1,2)");
    // The milling cycle without phases takes a top of 0: 10 + 0 + 2 mm.
    EXPECT_NEAR(mc->approach_distance.GetValue(), 12, 1e-9);
    rec.m_DefUsiList.RemoveAll();
    delete drill;
    delete mill;
}

// Holes drilled only by a tool smaller than them: OK asks; Annuler goes back to the dialog,
// OK keeps them. A reaming of their size after the pre-drill asks nothing.
TEST_F(HoleDialogTest, HolesLeftSmallerThanDrawnAskBeforeOk)
{
    CPercage_dialog rec;
    // With this option on, the diameter and depth given with a position count; the last two
    // arguments of Add are diameter 50 and depth 10.
    rec.VariableDiamsDepths = 1;
    CDefUsi* drill = Drilling();
    drill->tool->Family = TOOL_FAMILY_DRILL;
    drill->tool->diameter.SetValue(12);
    // The description is quoted in the message, so the user can tell which tool leaves the holes
    // too small.
    drill->tool->description = "Foret HSS-Co D12";
    rec.m_DefUsiList.AddTail(drill);
    UiTestPushMessageBoxAnswer(IDCANCEL);
    UiTestPushMessageBoxAnswer(IDOK);
    bool stillOpen = false;
    const INT_PTR r = Run(rec, [&](CPercageDialogWnd& w) {
        Add(w, 0, 0, 0, 50, 10);
        // A second hole of the same diameter: the expected text names D50 once, so equal diameters
        // are grouped.
        Add(w, 80, 0, 0, 50, 10);
        w.OnOK();
        stillOpen = rec.m_hWnd != nullptr && rec.IsWindowVisible();
        w.OnOK();
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(r, IDOK);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    // The accented letters are single Latin-1 bytes, as the dialog produces them. The final line
    // break belongs to the text.
    EXPECT_EQ(std::string(UiTestMessageBoxTexts()[0].GetString()),
              "Attention: les trous de diam\xE8tre D50 ne sont perc\xE9s qu'au diam\xE8tre D12 (Foret HSS-Co D12): "
              "aucun usinage ne les am\xE8ne \xE0 leur diam\xE8tre.\n");
    // A reamer of the holes' size after the drill: nothing to ask.
    UiTestReset();
    CPercage_dialog again;
    again.VariableDiamsDepths = 1;
    CDefUsi* ream = Drilling();
    // The second definition works at 50, the holes' own diameter, which settles the pre-drill at
    // 12.
    static_cast<CCycles_percages*>(ream->cycle)->cycle_type = 4;
    ream->tool->diameter.SetValue(50);
    // The same drill now stands in the lists of both records, so both lists are emptied below
    // before it is deleted once.
    again.m_DefUsiList.AddTail(drill);
    again.m_DefUsiList.AddTail(ream);
    EXPECT_EQ(Run(again, [&](CPercageDialogWnd& w) {
                  Add(w, 0, 0, 0, 50, 10);
                  w.OnOK();
              }),
              IDOK);
    EXPECT_TRUE(UiTestMessageBoxTexts().empty());
    rec.m_DefUsiList.RemoveAll();
    again.m_DefUsiList.RemoveAll();
    delete drill;
    delete ream;
}

TEST_F(HoleDialogTest, MachiningDefinitions)
{
    CPercage_dialog rec;
    for (int i = 0; i < 3; ++i) {
        CDefUsi* def = Drilling();
        // Different cycle types give the rows different names, so an exchange of rows can be seen
        // in the text.
        static_cast<CCycles_percages*>(def->cycle)->cycle_type = i;
        rec.m_DefUsiList.AddTail(def);
    }
    // The pointers are kept to check that moving a row exchanges the definitions themselves and
    // does not copy them.
    std::vector<CDefUsi*> before;
    for (POSITION pos = rec.m_DefUsiList.GetHeadPosition(); pos;)
        before.push_back(rec.m_DefUsiList.GetNext(pos));
    Run(rec, [&](CPercageDialogWnd& w) {
        CListCtrlEx& list = w.MachiningList;
        ASSERT_EQ(list.GetItemCount(), 3);
        EXPECT_EQ(list.GetItemText(1, 0), Drill_Cycle_Name(1));
        EXPECT_EQ(list.GetItemText(1, 1), "10.000");
        // Column widths: (t + 15) (W - 2) / sum.
        CRect r;
        list.GetClientRect(&r);
        int sum = 0;
        // The six headings are measured exactly as the dialog writes them; the padding spaces
        // after Cycle count in the width.
        for (const char* h : {"Cycle     ", "Profondeur", "Nb ou Prof passes", "Outil", "Diametre", "N\xB0 de Poche"})
            sum += list.GetStringWidth(h) + 15;
        // The product comes before the integer division. Dividing first would round the ratio,
        // which is below 1, down to 0.
        EXPECT_EQ(list.GetColumnWidth(3), (list.GetStringWidth("Outil") + 15) * (r.Width() - 2) / sum);
        // The middle one up: rows and definitions exchange; the first does not move.
        list.SetItemState(1, LVIS_SELECTED, LVIS_SELECTED);
        w.OnMachiningUp();
        EXPECT_EQ(list.GetItemText(0, 0), Drill_Cycle_Name(1));
        EXPECT_EQ(rec.m_DefUsiList.GetHead(), before[1]);
        // The selection moved with the row, so this second call acts on row 0, which has nothing
        // above it.
        w.OnMachiningUp();
        EXPECT_EQ(rec.m_DefUsiList.GetHead(), before[1]);
        // Copy appends an identical row.
        w.OnCopyMachining();
        ASSERT_EQ(list.GetItemCount(), 4);
        for (int c = 0; c < 6; ++c)
            EXPECT_EQ(list.GetItemText(3, c), list.GetItemText(0, c));
        // A cancelled new definition is deleted.
        AnswerDefinition(IDCANCEL);
        w.OnAddMachining();
        EXPECT_EQ(list.GetItemCount(), 4);
        EXPECT_EQ(rec.m_DefUsiList.GetCount(), 4);
        // Row 0 is selected anew on each pass, as the deletion removes the selected row. The loop
        // ends because each deletion shortens the list by one.
        while (list.GetItemCount() > 0) {
            list.SetItemState(0, LVIS_SELECTED, LVIS_SELECTED);
            // LibraryIconFilled is 1 while a machining is selected and falls back to 0 once the
            // list is empty.
            EXPECT_EQ(w.LibraryIconFilled, 1);
            w.OnDeleteMachining();
        }
        EXPECT_EQ(w.LibraryIconFilled, 0);
        EXPECT_TRUE(rec.m_DefUsiList.IsEmpty());
    });
}

TEST_F(HoleDialogTest, AnEditedOperationIsAttachedToTheWorkPlaneItsOriginNames)
{
    auto* plane = new CReferentiel;
    plane->GetDefinition().m_Name = "P1";
    CMatrix44 m;
    m.SetTranslation(0, 0, 10);
    plane->SetPlacement(m);
    // The document's work planes: the pool's elements.
    ASSERT_NE(d->GetGeomPool()->machinedGeometry, nullptr);
    d->GetGeomPool()->machinedGeometry->AddTail(plane);
    auto* rec = new CPercage_dialog;
    auto* first = new CPosition;
    rec->Positions.AddTail(first);
    auto* set = new CPercages(d->GetNewGroupNumber(), rec);
    d->AppendUsinage(set);
    // Neither the operation nor the document's current attributes may start on P1; otherwise the
    // check further down would hold without the dialog doing anything.
    ASSERT_NE(set->attributes.GetReferential(), plane);
    ASSERT_NE(d->m_CurrentAttributes.GetReferential(), plane);
    UiTestPushDialogStep([&](CDialog&) {
        auto* w = static_cast<CPercageDialogWnd*>(rec->GetWindowPart());
        // The origin "P1" chosen in the dialog.
        rec->SetOriginName("P1");
        // UpdateData(FALSE) copies the name into the control, so that reading the controls again
        // later does not put the old origin back.
        rec->UpdateData(FALSE);
        UiTestPushDialogStep([&](CDialog& def) {
            // Checked while the definition is open: the attachment must be done before it opens,
            // so that what the definition shows refers to the right plane.
            EXPECT_EQ(set->attributes.GetReferential(), plane);
            def.EndDialog(IDCANCEL);
        });
        w->OnAddMachining();
        rec->EndDialog(IDCANCEL);
    });
    EXPECT_EQ(set->Edit(), IDCANCEL);
}

TEST_F(HoleDialogTest, RepetitionLayoutAndItsPick)
{
    CPercage_dialog rec;
    rec.MachiningType = CPercage_dialog::MACHINING_REPEAT;
    // The segment runs from X 3 to X 13 at Y 4, so the pick point (5,4,0) set below lies on it and
    // is not one of its ends.
    auto* seg = new CSegment_type(3, 4, 0, 13, 4, 0);
    d->GetGeomPool()->geometry->AddTail(seg);
    Run(rec, [&](CPercageDialogWnd& w) {
        CString caption;
        rec.GetWindowText(caption);
        EXPECT_EQ(caption, "R\xE9p\xE9titions d'usinages");
        EXPECT_EQ(w.MachiningList.GetColumnCount(), 1);
        // The identifier is streamed into the message, as the failing control could not be told
        // from the loop otherwise.
        for (UINT id : {1707u, 999u, 1802u, 1003u, 1803u, 1522u, 1687u, 1062u, 1034u, 1126u, 1114u})
            EXPECT_FALSE(rec.GetDlgItem(id)->IsWindowVisible()) << id;
        for (UINT id : {1555u, 1804u, 1805u})
            EXPECT_TRUE(rec.GetDlgItem(id)->IsWindowVisible()) << id;
        // In this layout adding a machining opens no definition: the dialog hides and a pick tool
        // takes over the document.
        w.OnAddMachining();
        EXPECT_FALSE(rec.IsWindowVisible());
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        pick->AddPick(seg, nullptr, true);
        pick->GetPicked().GetHead()->GetPickPoint().SetPosition(5, 4, 0);
        // Checked before the call below, since calling an empty callback would end the whole run.
        ASSERT_NE(frame->GetCommandCallback(), nullptr);
        // The callback is called by hand to end the pick. It shows the dialog again, keeps the
        // pick point, and releases both the tool and the callback.
        frame->GetCommandCallback()(0);
        EXPECT_TRUE(rec.IsWindowVisible());
        EXPECT_TRUE(w.HasRepetitionPick);
        EXPECT_NEAR(w.RepetitionPickPoint.x, 5, 1e-9);
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        // The picked point serves the repetition and is not added to the list of positions.
        EXPECT_EQ(w.RowCount(), 0);
    });
}

TEST_F(HoleDialogTest, VariableDiametersAndDepthsColumns)
{
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd& w) {
        // Diameter 6 and depth 12 are stored even while their columns are hidden, which is why
        // they appear as soon as the option is switched on.
        Add(w, 1, 2, 3, 6, 12);
        EXPECT_EQ(w.PositionList.GetColumnCount(), 4);
        EXPECT_FALSE(rec.GetDlgItem(IDC_HOLE_ENTRY_D)->IsWindowVisible());
        // CheckDlgButton sends no notification either, so the handler is called by hand.
        rec.CheckDlgButton(IDC_HOLE_VARIABLE, 1);
        w.OnVariableDiamsDepths();
        EXPECT_EQ(w.PositionList.GetColumnCount(), 6);
        EXPECT_EQ(w.PositionList.GetItemText(0, 4), "6.000");
        EXPECT_EQ(w.PositionList.GetItemText(0, 5), "12.000");
        EXPECT_TRUE(rec.GetDlgItem(IDC_HOLE_ENTRY_D)->IsWindowVisible());
        EXPECT_TRUE(rec.GetDlgItem(IDC_HOLE_LABEL_P)->IsWindowVisible());
        rec.CheckDlgButton(IDC_HOLE_VARIABLE, 0);
        w.OnVariableDiamsDepths();
        EXPECT_EQ(w.PositionList.GetColumnCount(), 4);
        // Switching the option off removes the two columns, not the values behind them.
        EXPECT_DOUBLE_EQ(rec.WorkPositions.GetHead()->diameter, 6);
        EXPECT_EQ(w.Headers[1][1], "Rho");
        EXPECT_EQ(w.Headers[2][3], "Theta");
    });
}

TEST_F(HoleDialogTest, SortOptionsPanel)
{
    CPercage_dialog rec;
    CHolesSortOptions& o = rec.SortOptions;
    EXPECT_EQ(o.SortMethod, 0);
    EXPECT_EQ(o.AutoFirstPosition, 1);
    Run(rec, [&](CPercageDialogWnd& w) {
        CString text;
        w.SortButton.GetWindowText(text);
        EXPECT_EQ(text, "Trier");
        EXPECT_EQ(w.SortButton.GetDlgCtrlID(), 1120);
        CRect button;
        w.SortButton.GetWindowRect(&button);
        UiTestPushDialogStep([&](CDialog& panel) {
            CRect r;
            panel.GetWindowRect(&r);
            EXPECT_EQ(r.left, button.left);
            // Both rectangles are in screen coordinates: the panel opens flush with the left edge
            // of the button and directly below it.
            EXPECT_EQ(r.top, button.bottom);
            CString v;
            panel.GetDlgItemText(1517, v);
            EXPECT_EQ(v, "0");
            panel.GetDlgItemText(1518, v);
            EXPECT_EQ(v, "1");
            EXPECT_FALSE(panel.GetDlgItem(1517)->IsWindowEnabled());
            EXPECT_FALSE(panel.GetDlgItem(1518)->IsWindowEnabled());
            // A click is followed by the pending events, so that labels and fields are up to date
            // before they are read.
            auto choose = [&](UINT id) {
                UiTestClickButton(&panel, static_cast<int>(id));
                UiTestProcessEvents();
            };
            choose(1817);
            panel.GetDlgItemText(1818, v);
            // The literal is split because a hexadecimal escape takes as many hex digits as
            // follow: written together, the letter e would become part of the character code.
            EXPECT_EQ(v, "Dur\xE9" "e maximum");
            panel.GetDlgItemText(1517, v);
            EXPECT_EQ(v, "60");
            EXPECT_FALSE(panel.GetDlgItem(1518)->IsWindowEnabled());
            // A typed value must survive choosing the same method again; 60 is filled in when the
            // method changes, not on a repeated click.
            panel.SetDlgItemText(1517, "30");
            choose(1817);
            panel.GetDlgItemText(1517, v);
            EXPECT_EQ(v, "30");
            choose(1464);
            panel.GetDlgItemText(1818, v);
            EXPECT_EQ(v, "Dur\xE9" "e maximum");
            // This method takes no value: the field goes grey and the former label stays.
            EXPECT_FALSE(panel.GetDlgItem(1517)->IsWindowEnabled());
            choose(1226);
            panel.GetDlgItemText(1818, v);
            EXPECT_EQ(v, "Valeur de l'angle");
            panel.GetDlgItemText(1517, v);
            EXPECT_EQ(v, "0");
            EXPECT_TRUE(panel.GetDlgItem(1517)->IsWindowEnabled());
            EXPECT_TRUE(panel.GetDlgItem(1518)->IsWindowEnabled());
            choose(1816);
            panel.EndDialog(IDCANCEL);
        });
        // The arrow part: the rightmost 16 pixels.
        UiTestMouseClick(&w.SortButton, WM_LBUTTONDOWN, CPoint(button.Width() - 5, button.Height() / 2));
        UiTestProcessEvents();
        // The panel was cancelled, so no ordering may have run.
        EXPECT_TRUE(g_sortTexts.empty());
        // OK makes the button send its command: the ordering runs.
        Add(w, 0, 0, 0);
        Add(w, 0, 10, 0);
        UiTestPushDialogStep([](CDialog& panel) { panel.EndDialog(IDOK); });
        UiTestMouseClick(&w.SortButton, WM_LBUTTONDOWN, CPoint(button.Width() - 5, button.Height() / 2));
        UiTestProcessEvents();
        EXPECT_EQ(g_sortTexts, std::vector<std::string>{"Trier (1)"});
        // The positions were added as (0,0,0) then (0,10,0); the exchanged order shows that the
        // result of the ordering came back into the list.
        EXPECT_EQ(Points(rec.WorkPositions), "(0,10,0) (0,0,0)");
    });
}

TEST_F(HoleDialogTest, HelpTopic)
{
    SetHoleHelpHandler(&RecordHelp);
    // The topic is global and may hold the result of another test, so it is emptied before the
    // help message is sent.
    g_helpTopic.Empty();
    CPercage_dialog rec;
    Run(rec, [&](CPercageDialogWnd&) { rec.SendMessage(WM_HELP, 0, 0); });
    EXPECT_EQ(g_helpTopic, "000174");
}

TEST_F(HoleDialogTest, Screenshots)
{
    // The folder is built from a path fixed at compile time. Running this test writes three images
    // into the documentation folder, over any of the same name.
    const std::string dir = std::string(MIVO_FRAME_TEST_DIR) + "/../../../docs/images/";
    {
        CPercage_dialog rec;
        rec.VariableDiamsDepths = 1;
        rec.m_DefUsiList.AddTail(Drilling());
        Run(rec, [&](CPercageDialogWnd& w) {
            // X goes from 0 to 62.5 in steps of 12.5 while Y alternates between 0 and 20, which
            // gives a zigzag of six holes.
            for (int i = 0; i < 6; ++i)
                Add(w, i * 12.5, (i % 2) * 20, 0, 8, 15);
            // The pending events are handled first, so that the image shows the filled list and
            // not a window still to be painted.
            UiTestProcessEvents();
            EXPECT_TRUE(UiTestSaveWindowImage(&rec, (dir + "dlg_holes.png").c_str()));
        });
        // The definition is deleted through the list before the list is emptied, because its
        // pointer is held nowhere else in this block.
        delete rec.m_DefUsiList.GetHead();
        rec.m_DefUsiList.RemoveAll();
    }
    {
        CPercage_dialog rec;
        rec.MachiningType = CPercage_dialog::MACHINING_REPEAT;
        Run(rec, [&](CPercageDialogWnd& w) {
            Add(w, 10, 10, 0);
            UiTestProcessEvents();
            EXPECT_TRUE(UiTestSaveWindowImage(&rec, (dir + "dlg_holes_repetition.png").c_str()));
        });
    }
    {
        CPercage_dialog rec;
        Run(rec, [&](CPercageDialogWnd& w) {
            // The image is taken inside the step, as the panel exists just while its modal loop
            // runs.
            UiTestPushDialogStep([&](CDialog& panel) {
                UiTestClickButton(&panel, 1817);
                UiTestProcessEvents();
                EXPECT_TRUE(UiTestSaveWindowImage(&panel, (dir + "dlg_sort_options.png").c_str()));
                panel.EndDialog(IDCANCEL);
            });
            CRect b;
            w.SortButton.GetClientRect(&b);
            // Four pixels from the right edge is within the arrow part, so the panel opens and no
            // sort is started.
            UiTestMouseClick(&w.SortButton, WM_LBUTTONDOWN, CPoint(b.right - 4, b.bottom / 2));
            UiTestProcessEvents();
        });
    }
}

} // namespace
