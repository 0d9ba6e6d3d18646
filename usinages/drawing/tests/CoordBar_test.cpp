// The coordinate-entry bar in the real main frame: its controls, the objects the frame
// chooses, keys and characters through the frame, the fields that follow the cursor, the
// buttons, the reference-point pick, and the helpers of the drawing commands.
#include "../../document/tests/DocFixture.h"

#include <cmath>

#include "drawing/CoordBar.h"
#include "drawing/CoordEntry.h"
#include "drawing/DrawCmd.h"
#include "frame/FrameBars.h"
#include "frame/FrameCommands.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Text_type.h"
#include "picking/Pick.h"
#include "picking/PickPoint.h"
#include "picking/PointEntry.h"
#include "ui/UiTest.h"

using namespace docfix;

namespace {

// View factory handed to the document template in SetUp, so the keys and characters sent to
// frame->GetGraphic() pass through a real CGraphic.
CView* MakeCoordGraphic() { return new CGraphic; }

// The window text is in code page 1252; converting it to UTF-8 lets it be compared with the
// literals of this source, accents included.
std::string Text(CWnd& w)
{
    CString t;
    w.GetWindowText(t);
    return Cp1252ToUtf8(t.GetString());
}

// A point pick of the tests: records the mouse moves and clicks it is given.
class PointPick : public CPick {
public:
    using CPick::CPick;
    int GetKind() override { return PICK_KIND_POINTS; }
    void ShowBar(bool) override {}
    void Draw(CDC*, const CMatrix44&, int) override {}
    void OnLButtonDown(UINT flags, int x, int y) override
    {
        // Recorded before the base class handles the click, so the entry is there whatever the
        // base does with the point.
        clicks.push_back({x, y});
        CPick::OnLButtonDown(flags, x, y);
    }
    void OnLButtonDblClk(UINT, int, int) override {}
    void OnRButtonDown(UINT, int, int) override {}
    void OnRButtonDblClk(UINT, int, int) override {}
    // Moves are recorded and not passed on to CPick. The cast to int makes the replay flag
    // readable as -2, where the unsigned value would be a huge number.
    void OnMouseMove(UINT flags, int x, int y) override { moves.push_back({static_cast<int>(flags), x, y}); }
    void SetFlags(int value) override { m_Option = value; }
    // Counts the request and leaves the picked list as it is, so a test sees that undo was asked
    // for, not that a point went away.
    void UndoLastPoint() override { ++undos; }
    struct Move { int flags, x, y; };
    std::vector<Move> moves;
    std::vector<std::pair<int, int>> clicks;
    int undos = 0;
};

int g_calls = 0;
DWORD g_argument = 0;
// The one routine that counts its calls. Tests that must tell an ended command (one call) from one
// that goes on (none) start their pick with it.
bool SegmentDone(DWORD a) { ++g_calls; g_argument = a; return false; }
// The bodies are alike, but the functions must stay separate: SetUp registers each by its address
// with its own field set, and the bar's object follows from that. OtherDone is left unregistered
// to stand for a command without a field set.
bool PointsDone(DWORD) { return false; }
bool CentreDone(DWORD) { return false; }
bool CreateDimensionDone(DWORD) { return false; }
bool OtherDone(DWORD) { return false; }

// MakeReferencePick is a plain function and cannot reach the fixture, so SetUp leaves the current
// document here for it.
CDocument* g_doc = nullptr;
// Passes 1 and 1 as the point counts, where StartPoint passes 1 and 3. The static_cast holds
// because SetUp stores a CUsinagesDoc in g_doc before the maker can run.
CPick* MakeReferencePick() { return new PointPick(static_cast<CUsinagesDoc*>(g_doc), 0xFFFF, 1, 1, nullptr); }

class CoordBarTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        // The template makes document, frame and view together when it opens a document; the null
        // path below asks for a new, empty one. The display mode is set before that, so the view
        // is created with it.
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make,
                                                    &MakeCoordGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        g_doc = d;
        bar = frame->GetCoordBar();
        ASSERT_NE(bar, nullptr);
        frame->ShowWindow(SW_SHOW);
        UiTestProcessEvents();
        // These pairs are what the bar consults when a routine becomes current: SegmentDone leads
        // to cmdSegment, PointsDone to cmdPoint, CentreDone to cmdCentre. The dimension routine is
        // registered too, yet ends on cmdNone.
        FrameCommands_RegisterRoutine(&SegmentDone, CoordFieldSet::Segment);
        FrameCommands_RegisterRoutine(&PointsDone, CoordFieldSet::Point);
        FrameCommands_RegisterRoutine(&CentreDone, CoordFieldSet::Centre);
        FrameCommands_RegisterRoutine(&CreateDimensionDone, CoordFieldSet::Dimension);
        // The counter and the values behind these three accessors are not members of the fixture,
        // so they outlive a test. Without the reset, a reference point of (-1, 0, 0) and an angle
        // of 30 degrees would reach the tests that follow.
        g_calls = 0;
        LastPickedPoint() = CVector(0, 0, 0);
        CoordReferencePoint() = CVector(0, 0, 0);
        CoordReferenceAngle() = 0;
    }
    void TearDown() override
    {
        // A maker installed by one test must not reach another: RefTypeRunsAOnePointPickOfTheView
        // installs none and expects the default pick.
        CCoordBar::SetReferencePickMaker(nullptr);
        PreviewList().RemoveAll();
        // googletest runs TearDown even when an assertion in SetUp has failed, so d and frame can
        // still be null here. The tool and the callback are dropped while document and frame
        // exist; the template is released after them.
        if (d)
            d->DeleteCurrentTool();
        if (frame)
            frame->SetCommandCallback(nullptr);
        tmpl.reset();
        DocTest::TearDown();
    }
    // A running point command with the bar shown.
    PointPick* StartPoint(CommandCallback routine = &PointsDone)
    {
        // The document holds the pick from SetCurrentTool on, and DeleteCurrentTool or Escape ends
        // it, so the returned pointer is good just while the command runs. The tool is set before
        // the callback, and the events are run so that the bar has settled on return.
        auto* p = new PointPick(d, 0xFFFF, 1, 3, nullptr);
        d->SetCurrentTool(p);
        frame->SetCommandCallback(routine);
        UiTestProcessEvents();
        return p;
    }
    void Key(UINT vk, UINT modifiers = 0)
    {
        // The focus goes to the view, not to a field of the bar, so a key has to travel through
        // the frame to have an effect there. Pending events are run before returning, which lets
        // the caller check the result at once.
        frame->GetGraphic()->SetFocus();
        UiTestKey(frame->GetGraphic(), vk, modifiers);
        UiTestProcessEvents();
    }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
    CCoordBar* bar = nullptr;
};

}  // namespace

TEST_F(CoordBarTest, BarControlsInThePlacesOfTheirButtons)
{
    EXPECT_EQ(Text(*bar), "Select Point");
    EXPECT_FALSE(bar->IsWindowVisible()) << "hidden until a command asks for points";
    EXPECT_EQ(bar->GetDlgCtrlID(), 59966);
    EXPECT_EQ(frame->GetDockSide(bar), static_cast<UINT>(AFX_IDW_DOCKBAR_BOTTOM));
    EXPECT_EQ(bar->GetDockStyle(), CBRS_ALIGN_TOP | CBRS_ALIGN_BOTTOM);
    ASSERT_EQ(bar->GetCount(), 20);
    // The type selector holds "Abs", the second one its two entries.
    ASSERT_EQ(bar->typeSelector.GetCount(), 1);
    CString s;
    bar->typeSelector.GetLBText(0, s);
    EXPECT_EQ(s, "Abs");
    EXPECT_EQ(bar->typeSelector.GetCurSel(), 0);
    ASSERT_EQ(bar->lengthMode.GetCount(), 2);
    bar->lengthMode.GetLBText(0, s);
    EXPECT_EQ(Cp1252ToUtf8(s.GetString()), "Paramétre");
    bar->lengthMode.GetLBText(1, s);
    EXPECT_EQ(s, "Longueur");
    // Labels and fields where their buttons were; the length field shares the selector's place.
    struct Place { UINT id; int width; } const places[] = {{ID_COORD_TYPE, 45}, {ID_COORD_LABEL_X, 10}, {ID_COORD_X, 50},
                                                            {ID_COORD_LABEL_Y, 10}, {ID_COORD_Y, 50}, {ID_COORD_LABEL_L, 10},
                                                            {ID_COORD_LABEL_ANGLE, 20}, {ID_COORD_ANGLE, 40},
                                                            {ID_COORD_LABEL_Z, 10}, {ID_COORD_Z, 50}};
    for (const Place& p : places) {
        const int i = bar->CommandToIndex(p.id);
        ASSERT_GE(i, 0) << p.id;
        EXPECT_TRUE(bar->GetButtonStyle(i) & TBBS_SEPARATOR) << p.id;
        CRect item, control;
        // The item rectangle is in client coordinates of the bar and the control's in screen
        // coordinates, hence the conversion before the left edges are compared. The items are
        // separators whose width keeps the room for the control with the same id.
        bar->GetItemRect(i, &item);
        EXPECT_EQ(item.Width(), p.width) << p.id;
        CWnd* c = bar->GetDlgItem(static_cast<int>(p.id));
        ASSERT_NE(c, nullptr) << p.id;
        c->GetWindowRect(&control);
        bar->ScreenToClient(&control);
        EXPECT_EQ(control.left, item.left) << p.id;
    }
    CRect mode, field;
    bar->lengthMode.GetWindowRect(&mode);
    bar->fieldL.GetWindowRect(&field);
    // Both rectangles are still in screen coordinates, so they compare directly.
    EXPECT_EQ(mode.left, field.left);
    EXPECT_EQ(field.Width(), 50);
    EXPECT_EQ(field.Height(), 17);
    bar->fieldA.GetWindowRect(&field);
    EXPECT_EQ(field.Width(), 40);
    EXPECT_EQ(bar->labelA.GetDlgCtrlID(), static_cast<int>(ID_COORD_LABEL_ANGLE));
    EXPECT_EQ(Text(bar->labelA), "Ang");
    EXPECT_EQ(bar->freeBits, 0x7F);
    EXPECT_EQ(bar->coordType, COORD_ABS);
    EXPECT_EQ(bar->focusedField, static_cast<int>(ID_COORD_X));
    // The five fields have the indexes 0 to 4. 0x7F has all five field bits (0x1F) set, and a set
    // bit means free, so none is locked; index 5 lies past the last field and must also answer
    // false.
    for (int n = 0; n < 5; ++n)
        EXPECT_FALSE(bar->IsFieldLocked(n));
    EXPECT_FALSE(bar->IsFieldLocked(5));
}

TEST_F(CoordBarTest, TheRoutineChoosesTheObjectAndTheBarFollows)
{
    // The frame focuses the length field; each object's Begin then takes its own field, and
    // the type its selector shows (the entry-less one: "Abs").
    struct Case { CommandCallback routine; CDrawCmd* object; bool shown; UINT focused; BYTE layout; } const cases[] = {
        {&SegmentDone, &bar->cmdSegment, true, ID_COORD_X, 0},  {&PointsDone, &bar->cmdPoint, true, ID_COORD_X, 0},
        {&OtherDone, &bar->cmdNone, false, ID_COORD_LENGTH, 0}, {&CentreDone, &bar->cmdCentre, true, ID_COORD_LENGTH, 2},
        {&CreateDimensionDone, &bar->cmdNone, false, ID_COORD_LENGTH, 2},
    };
    for (const Case& c : cases) {
        // Type and focused field start from values that most rows do not expect, so a value left
        // over from the previous row shows up as a failure.
        bar->coordType = COORD_INC;
        bar->focusedField = ID_COORD_X;
        frame->SetCommandCallback(c.routine);
        UiTestProcessEvents();
        EXPECT_EQ(bar->GetCurrentCommand(), c.object);
        EXPECT_EQ(c.object->m_Bar, bar);
        EXPECT_EQ(bar->IsWindowVisible() != FALSE, c.shown);
        EXPECT_EQ(bar->focusedField, static_cast<int>(c.focused));
        EXPECT_EQ(bar->fieldLayout, c.layout);
        // The selector counts its entries from 0 and the coordinate types start at 1, so entry 0,
        // "Abs", is type 1. An object without entry leaves the selector out of it and must end on
        // COORD_ABS.
        if (c.object == &bar->cmdNone)
            EXPECT_EQ(bar->coordType, COORD_ABS);
        else
            EXPECT_EQ(bar->coordType, bar->typeSelector.GetCurSel() + 1);
    }
    // Clearing the routine changes nothing else.
    frame->SetCommandCallback(&SegmentDone);
    frame->SetCommandCallback(nullptr);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(bar->GetCurrentCommand(), &bar->cmdSegment);
    // The planar ones say so.
    EXPECT_TRUE(bar->cmdSegment.IsPlanar());
    EXPECT_TRUE(bar->cmdLength.IsPlanar());
    EXPECT_TRUE(bar->cmd3Points.IsPlanar());
    EXPECT_TRUE(bar->cmdCentre.IsPlanar());
    EXPECT_TRUE(bar->cmdSpline.IsPlanar());
    EXPECT_FALSE(bar->cmdPoint.IsPlanar());
    EXPECT_FALSE(bar->cmdNone.IsPlanar());
}

TEST_F(CoordBarTest, TabTurnsThroughTheFieldsOfTheLayoutAndNeverReachesTheView)
{
    PointPick* pick = StartPoint();
    ASSERT_TRUE(bar->IsWindowVisible());
    struct Case { BYTE layout; signed char type; std::vector<UINT> forward; } const cases[] = {
        {0, COORD_ABS, {30830, 30831, 30832, 30827, 30828, 30829, 30830}},
        {5, COORD_ABS, {30830, 30827, 30828, 30829, 30830}},
        {6, COORD_ABS, {30828, 30829, 30863, 30827, 30828}},
        {1, COORD_PARAM, {30827, 30828, 30829, 30863, 30827}},
    };
    for (const Case& c : cases) {
        // Layout and type are written straight into the bar, which lets one point command go
        // through layouts that other commands would set.
        bar->fieldLayout = c.layout;
        bar->coordType = c.type;
        // The "Param" layouts show the length-or-parameter selector in the length field's place.
        const bool param = c.layout == 6 || c.type == COORD_PARAM;
        bar->lengthMode.ShowWindow(param ? SW_SHOW : SW_HIDE);
        bar->fieldL.ShowWindow(param ? SW_HIDE : SW_SHOW);
        bar->focusedField = static_cast<int>(c.forward[0]);
        // Each list ends with the id it starts with, so the last step proves that Tab wraps round:
        // layout 5 goes 30830, 30827, 30828, 30829 and back to 30830.
        for (size_t i = 1; i < c.forward.size(); ++i) {
            Key(VK_TAB);
            EXPECT_EQ(bar->focusedField, static_cast<int>(c.forward[i])) << "layout " << int(c.layout) << " step " << i;
        }
        // Shift+Tab walks back.
        for (size_t i = c.forward.size() - 1; i-- > 0;) {
            // The loop condition tests i before lowering it, so the unsigned index stops at 0
            // without wrapping. With five ids the focus stands on index 4 and the steps expect 3,
            // 2, 1 and 0.
            Key(VK_TAB, MK_SHIFT);
            EXPECT_EQ(bar->focusedField, static_cast<int>(c.forward[i])) << "back, layout " << int(c.layout);
        }
    }
    // Shift+Tab from the selector of the layout 6 lands on Y.
    bar->lengthMode.ShowWindow(SW_SHOW);
    bar->fieldLayout = 6;
    bar->coordType = COORD_ABS;
    bar->focusedField = ID_COORD_LENGTH_MODE;
    Key(VK_TAB, MK_SHIFT);
    EXPECT_EQ(bar->focusedField, static_cast<int>(ID_COORD_Y));
    // A disabled field is passed over; the focus goes with the field.
    bar->lengthMode.ShowWindow(SW_HIDE);
    bar->fieldL.ShowWindow(SW_SHOW);
    bar->fieldLayout = 0;
    bar->coordType = COORD_ABS;
    bar->fieldY.EnableWindow(FALSE);
    bar->FocusField(ID_COORD_X);
    Key(VK_TAB);
    EXPECT_EQ(bar->focusedField, static_cast<int>(ID_COORD_LENGTH));
    // Key gave the focus to the view before sending the Tab, so the length field can have it here
    // only if the Tab moved it there.
    EXPECT_TRUE(UiTestHasFocus(bar, ID_COORD_LENGTH));
    bar->fieldY.EnableWindow(TRUE);
    EXPECT_TRUE(pick->moves.empty()) << "Tab is the bar's only";
    // Without the bar the keys are not taken.
    frame->SetCommandCallback(&OtherDone);
    // Has to come after SetCommandCallback, because the change of routine moves the focused field
    // to the length. A Tab that was still taken would then lead away from X.
    bar->focusedField = ID_COORD_X;
    Key(VK_TAB);
    EXPECT_EQ(bar->focusedField, static_cast<int>(ID_COORD_X));
}

TEST_F(CoordBarTest, TypedCharactersGoToTheFocusedFieldAndReplayTheCursor)
{
    PointPick* pick = StartPoint();
    // No mouse move has reached the view in this test, so the position to be replayed is written
    // by hand into the state the point picks share.
    PointPickShared().lastX = 120;
    PointPickShared().lastY = 80;
    bar->focusedField = ID_COORD_LENGTH;
    frame->GetGraphic()->SetFocus();
    UiTestChars(frame->GetGraphic(), "12.5");
    UiTestProcessEvents();
    EXPECT_EQ(Text(bar->fieldL), "12.5");
    EXPECT_TRUE(bar->fieldL.typed);
    // No UpdateData is called here: typing alone must have evaluated the text.
    EXPECT_DOUBLE_EQ(bar->length.GetValue(), 12.5);
    // Each character replays the last cursor position to the pick with the flag -2.
    ASSERT_EQ(pick->moves.size(), 4u);
    EXPECT_EQ(pick->moves.back().flags, -2);
    EXPECT_EQ(pick->moves.back().x, 120);
    EXPECT_EQ(pick->moves.back().y, 80);
    // Backspace erases; an emptied field is free again.
    for (int i = 0; i < 4; ++i)
        Key(VK_BACK);
    EXPECT_EQ(Text(bar->fieldL), "");
    EXPECT_FALSE(bar->fieldL.typed);
    // Left and Home move in the focused field.
    UiTestChars(frame->GetGraphic(), "34");
    // Home puts the caret before the 3, so the minus goes in front and the text reads "-34". Had
    // the key not reached the field, it would be "34-".
    Key(VK_HOME);
    UiTestChars(frame->GetGraphic(), "-");
    EXPECT_EQ(Text(bar->fieldL), "-34");
    EXPECT_DOUBLE_EQ(bar->length.GetValue(), -34);
}

TEST_F(CoordBarTest, FieldVariablesLAndToolDiameter)
{
    StartPoint();
    auto* seg = new CSegment_type(CVector(0, 0, 0), CVector(3, 4, 0));
    PreviewList().AddTail(seg);
    // "l" is the length of the segment in the preview, here 5 for (0, 0) to (3, 4), so "l*2" gives
    // 10. "$tooldiam+1" gives 1 because the tool diameter counts as 0 here, and "7/2" shows that
    // the division is not an integer one.
    struct Case { const char* text; double value; } const cases[] = {{"l*2", 10}, {"$tooldiam+1", 1}, {"7/2", 3.5}};
    for (const Case& c : cases) {
        bar->fieldX.SetWindowText(c.text);
        ASSERT_TRUE(bar->UpdateData(TRUE)) << c.text;
        EXPECT_DOUBLE_EQ(bar->x.GetValue(), c.value) << c.text;
        // The variable keeps the expression as it was typed next to its value, so "l*2" does not
        // turn into "10".
        EXPECT_EQ(bar->x.GetText(), c.text);
    }
    // Without a contour element first in the preview, "l" is 0.
    PreviewList().DeleteAll();
    bar->fieldX.SetWindowText("l+1");
    ASSERT_TRUE(bar->UpdateData(TRUE));
    EXPECT_DOUBLE_EQ(bar->x.GetValue(), 1);
}

TEST_F(CoordBarTest, FreeFieldsFollowTheCursorTypedOnesStay)
{
    StartPoint();
    // The bar starts with "Abs" alone in the selector. The four entries go in by the order of the
    // types, which lets a type be selected as its number less 1.
    bar->typeSelector.ResetContent();
    for (const char* t : {"Abs", "Inc", "Param", "Ref"})
        bar->typeSelector.AddString(t);
    // Calls the bar directly with one point as both cursor arguments and no snapped element.
    // COORD_NOT_GIVEN makes the bar work out the length itself, and a null angle does the same for
    // the direction.
    auto show = [&](int type, CVector p, double length = COORD_NOT_GIVEN, double ref = COORD_NOT_GIVEN,
                    const double* angle = nullptr) {
        bar->typeSelector.SetCurSel(type - 1);
        bar->ShowPointValues(p, p, nullptr, length, ref, angle);
    };
    show(COORD_ABS, CVector(1.23456, -2, 3.0005));
    EXPECT_EQ(Text(bar->fieldX), "1.235");
    EXPECT_EQ(Text(bar->fieldY), "-2");
    EXPECT_EQ(Text(bar->fieldZ), "3.001") << "halves away from zero";
    // The length is planar: the root of 1.23456² + 2² is 2.35, and Z = 3.0005 has no part in it.
    // The direction is -58.31 degrees, shown as 301.69 because angles are brought into the range
    // from 0 to 360.
    EXPECT_EQ(Text(bar->fieldL), "2.35");
    EXPECT_EQ(Text(bar->fieldA), "301.69");
    // A vertical direction reads 90 upward, 270 downward.
    show(COORD_ABS, CVector(0.0004, 5, 0));
    // The point is slightly off the vertical: 5 over 0.0004 is about 89.995 degrees, which must
    // still be shown as 90.
    EXPECT_EQ(Text(bar->fieldA), "90");
    show(COORD_ABS, CVector(0, -5, 0));
    EXPECT_EQ(Text(bar->fieldA), "270");
    // "Inc" from the previous point; a given length and angle are shown as they are.
    LastPickedPoint() = CVector(10, 10, 1);
    const double quarter = M_PI / 2;
    show(COORD_INC, CVector(13, 14, 1), 7.0, COORD_NOT_GIVEN, &quarter);
    // X, Y and Z are differences from (10, 10, 1). Measured, the length would be 5 and the angle
    // 53.13, so the 7 and the 90 below can come only from the given values.
    EXPECT_EQ(Text(bar->fieldX), "3");
    EXPECT_EQ(Text(bar->fieldY), "4");
    EXPECT_EQ(Text(bar->fieldZ), "0");
    EXPECT_EQ(Text(bar->fieldL), "7");
    EXPECT_EQ(Text(bar->fieldA), "90");
    // "Inc" with a base angle: the direction less that angle (the pick holds no point yet:
    // measured from the previous point, the origin of the type).
    show(COORD_INC, CVector(11, 11, 1), COORD_NOT_GIVEN, M_PI / 4);
    // From (10, 10) to (11, 11) the direction is 45 degrees, and taking off the base angle of 45
    // leaves 0.
    EXPECT_EQ(Text(bar->fieldA), "0");
    // "Ref": from the reference point, less the reference angle.
    CoordReferencePoint() = CVector(-1, 0, 0);
    CoordReferenceAngle() = M_PI / 6;
    show(COORD_REF, CVector(-1, 2, 0));
    EXPECT_EQ(Text(bar->fieldX), "0");
    EXPECT_EQ(Text(bar->fieldY), "2");
    // The point lies straight above the reference point at 90 degrees, less the reference angle of
    // 30. X and Y are offsets from the reference point and are not turned by that angle.
    EXPECT_EQ(Text(bar->fieldA), "60");
    // A typed field keeps its text while the cursor moves.
    bar->fieldX.SetWindowText("5");
    // The text is put in by code, so the mark that typing would leave is set by hand.
    bar->fieldX.typed = true;
    show(COORD_ABS, CVector(8, 9, 0));
    EXPECT_EQ(Text(bar->fieldX), "5");
    EXPECT_EQ(Text(bar->fieldY), "9");
    // The focused free field takes the focus with its text selected.
    bar->focusedField = ID_COORD_Y;
    show(COORD_ABS, CVector(8, 9.5, 0));
    EXPECT_TRUE(UiTestHasFocus(bar, ID_COORD_Y));
    int s = -1, e = -1;
    bar->fieldY.GetSel(s, e);
    // The field now holds "9.5", three characters, so a full selection runs from 0 to 3 and the
    // next typed character replaces the value.
    EXPECT_EQ(s, 0);
    EXPECT_EQ(e, 3);
}

TEST_F(CoordBarTest, ParameterTypeShowsTheParameterAndTheOffset)
{
    StartPoint();
    bar->typeSelector.ResetContent();
    for (const char* t : {"Abs", "Inc", "Param", "Ref"})
        bar->typeSelector.AddString(t);
    bar->typeSelector.SetCurSel(2);
    CSegment_type seg(CVector(0, 0, 0), CVector(10, 0, 0));
    // The pick refers to the segment by address, so seg has to outlive it. It stands at (4, 0, 0)
    // on an element 10 long, which gives the parameter 4 / 10 = 0.4.
    ElPick snapped(&seg, static_cast<COneUsinage*>(nullptr), 4, 0, 0);
    bar->ShowPointValues(CVector(4, 0, 0), CVector(4, 3, 0), &snapped, COORD_NOT_GIVEN, COORD_NOT_GIVEN, nullptr);
    EXPECT_EQ(Text(bar->fieldX), "0.4");
    // In this type the second field holds the distance of the cursor from the element: (4, 3) lies
    // 3 away from the X axis.
    EXPECT_EQ(Text(bar->fieldY), "3");
    bar->lengthMode.SetCurSel(1);
    bar->ShowPointValues(CVector(4, 0, 0), CVector(4, -2, 0), &snapped, COORD_NOT_GIVEN, COORD_NOT_GIVEN, nullptr);
    // With "Longueur" chosen the position is given as a length along the element, 4 where the
    // parameter was 0.4. The cursor is now on the other side, at Y = -2, and the offset is shown
    // without its sign.
    EXPECT_EQ(Text(bar->fieldX), "4");
    EXPECT_EQ(Text(bar->fieldY), "2");
    // Without a snapped element nothing changes.
    bar->ShowPointValues(CVector(9, 0, 0), CVector(9, 9, 0), nullptr, COORD_NOT_GIVEN, COORD_NOT_GIVEN, nullptr);
    // The cursor has moved to (9, 9), so the 4 of the previous call shows that the fields were
    // left alone.
    EXPECT_EQ(Text(bar->fieldX), "4");
}

TEST_F(CoordBarTest, TypeChangeClearsTheFieldsAndTellsTheFrame)
{
    StartPoint();
    bar->typeSelector.ResetContent();
    for (const char* t : {"Abs", "Inc", "Param", "Ref"})
        bar->typeSelector.AddString(t);
    bar->typeSelector.SetCurSel(0);
    for (CCoordEdit* f : {&bar->fieldX, &bar->fieldY, &bar->fieldL}) {
        f->SetWindowText("3");
        f->typed = true;
    }
    // Choosing the same type again is still a change of type.
    UiTestChooseComboItem(&bar->typeSelector, 0);
    UiTestProcessEvents();
    EXPECT_EQ(Text(bar->fieldX), "");
    EXPECT_FALSE(bar->fieldX.typed);
    EXPECT_FALSE(bar->fieldL.typed);
    EXPECT_EQ(bar->coordType, COORD_ABS);
    // The arc layout keeps its length.
    bar->fieldLayout = 2;
    bar->fieldL.SetWindowText("4");
    bar->fieldL.typed = true;
    UiTestChooseComboItem(&bar->typeSelector, 1);
    UiTestProcessEvents();
    EXPECT_EQ(bar->coordType, COORD_INC);
    EXPECT_EQ(Text(bar->fieldL), "4");
    EXPECT_TRUE(bar->fieldL.typed);
}

TEST_F(CoordBarTest, ButtonsEnterAndEscape)
{
    PointPick* pick = StartPoint(&SegmentDone);
    // Validate is grey until the typed values fix the point; then Enter clicks the view at 0, 0.
    bar->UpdateButtons();
    const int validate = bar->CommandToIndex(ID_COORD_VALIDATE);
    const int undo = bar->CommandToIndex(ID_COORD_UNDO);
    EXPECT_TRUE(bar->GetButtonStyle(validate) & TBBS_DISABLED);
    EXPECT_TRUE(bar->GetButtonStyle(undo) & TBBS_DISABLED);
    Key(VK_RETURN);
    // Calling OnCommand directly goes past the greyed button, so the command handler itself has to
    // refuse while the point is not fixed.
    frame->OnCommand(ID_COORD_VALIDATE, 0);
    EXPECT_TRUE(pick->clicks.empty());
    // The marks are set without any text, since completeness follows from which fields count as
    // typed. X and Y are enough in the plane, so L is closed to input.
    bar->fieldX.typed = true;
    bar->fieldY.typed = true;
    bar->UpdateFieldStates();
    EXPECT_TRUE(bar->complete);
    EXPECT_FALSE(bar->fieldL.IsWindowEnabled()) << "the untyped fields are disabled";
    EXPECT_TRUE(bar->fieldZ.IsWindowEnabled()) << "Z stays";
    EXPECT_TRUE(bar->fieldX.IsWindowEnabled());
    EXPECT_FALSE(bar->GetButtonStyle(validate) & TBBS_DISABLED);
    Key(VK_RETURN);
    ASSERT_EQ(pick->clicks.size(), 1u);
    EXPECT_EQ(pick->clicks[0], std::make_pair(0, 0));
    frame->OnCommand(ID_COORD_VALIDATE, 0);
    EXPECT_EQ(pick->clicks.size(), 2u);
    // Undo last point: only while the pick holds a point.
    frame->OnCommand(ID_COORD_UNDO, 0);
    EXPECT_EQ(pick->undos, 0);
    // An empty ElPick will do, because undo depends on whether the list holds anything and not on
    // what it holds.
    pick->GetPicked().AddTail(new ElPick);
    bar->UpdateButtons();
    EXPECT_FALSE(bar->GetButtonStyle(undo) & TBBS_DISABLED);
    frame->OnCommand(ID_COORD_UNDO, 0);
    EXPECT_EQ(pick->undos, 1);
    // Escape ends the command: the routine is asked with the pick gone.
    Key(VK_ESCAPE);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
    // The routine was not called by the two validated clicks or by undo, so this single call is
    // the one Escape made.
    EXPECT_EQ(g_calls, 1);
}

TEST_F(CoordBarTest, ReferencePickSavesTheCommandAndComesBackToIt)
{
    PointPick* pick = StartPoint(&SegmentDone);
    // The bar learns the id of the running command from the checked menu item. No menu was used to
    // start this one, so the item is checked by hand and its id must turn up in savedCommandId.
    frame->GetMainMenu().CheckMenuItem(30099, MF_BYCOMMAND | MF_CHECKED);
    // With this maker the reference pick is a PointPick as well, so the test can fill its list and
    // call CheckComplete itself.
    CCoordBar::SetReferencePickMaker(&MakeReferencePick);
    bar->typeSelector.ResetContent();
    for (const char* t : {"Abs", "Inc", "Param", "Ref"})
        bar->typeSelector.AddString(t);
    UiTestChooseComboItem(&bar->typeSelector, 3);
    UiTestProcessEvents();
    // The reference is picked with the bar hidden, the command kept aside.
    EXPECT_TRUE(bar->referencePick);
    EXPECT_EQ(bar->savedPick, pick);
    EXPECT_EQ(bar->savedCallback, &SegmentDone);
    EXPECT_EQ(bar->savedCommandId, 30099);
    auto* ref = dynamic_cast<PointPick*>(d->GetCurrentTool());
    ASSERT_NE(ref, nullptr);
    EXPECT_NE(ref, pick);
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(bar->fieldX.IsWindowEnabled());
    // Escape gives the command back.
    Key(VK_ESCAPE);
    // The very same pick object must return, which keeps the points already given to the command.
    EXPECT_EQ(d->GetCurrentTool(), pick);
    EXPECT_EQ(frame->GetCommandCallback(), &SegmentDone);
    EXPECT_FALSE(bar->referencePick);
    EXPECT_TRUE(bar->IsWindowVisible());
    EXPECT_EQ(g_calls, 0) << "the command goes on";
    // Picking a point on a segment: the reference point and the segment's direction.
    frame->GetMainMenu().CheckMenuItem(30099, MF_BYCOMMAND | MF_CHECKED);
    // Selector and type are both put back to "Abs", so the second choice of "Ref" starts from the
    // same state as the first.
    bar->typeSelector.SetCurSel(0);
    bar->coordType = COORD_ABS;
    UiTestChooseComboItem(&bar->typeSelector, 3);
    UiTestProcessEvents();
    ref = dynamic_cast<PointPick*>(d->GetCurrentTool());
    ASSERT_TRUE(ref && ref != pick);
    // Drawn from (5, 5) to the origin, the segment points to -135 degrees. Folding turns that by
    // 180 into the expected 45, so the order of the end points does not matter.
    CSegment_type seg(CVector(5, 5, 0), CVector(0, 0, 0));
    ref->GetPicked().AddTail(new ElPick(&seg, static_cast<COneUsinage*>(nullptr), 2, 2, 0));
    // One point reaches the maximum of this pick. The call itself stores the reference and puts
    // the saved command back, as no events are run before the checks below; ref must not be used
    // after it.
    EXPECT_EQ(ref->CheckComplete(), 1);
    EXPECT_NEAR(CoordReferenceAngle(), M_PI / 4, 1e-12) << "folded into [-pi/2, pi/2]";
    EXPECT_NEAR(CoordReferencePoint().x, 2, 1e-12);
    EXPECT_NEAR(CoordReferencePoint().y, 2, 1e-12);
    EXPECT_EQ(d->GetCurrentTool(), pick);
    EXPECT_EQ(frame->GetCommandCallback(), &SegmentDone);
    EXPECT_FALSE(bar->referencePick);
}

TEST_F(CoordBarTest, TurningModeRelabelsFromTheLatheMenuOnly)
{
    StartPoint();
    CRect r;
    bar->fieldX.GetWindowRect(&r);
    // A milling machine: no menu.
    d->m_Meca.type = 0;
    // A single answer is queued for two context menus. The milling machine must leave it
    // untouched, since the second call, on type 2, needs it to switch the mode.
    UiTestPushMenuAnswer(ID_TURNING_MODE);
    bar->OnContextMenu(r.TopLeft());
    UiTestProcessEvents();
    EXPECT_FALSE(CoordTurningMode());
    d->m_Meca.type = 2;
    bar->OnContextMenu(r.TopLeft());
    UiTestProcessEvents();
    EXPECT_TRUE(CoordTurningMode());
    // Turning mode renames the fields without moving them: X, Y and Z read Z, X and Y.
    EXPECT_EQ(Text(bar->labelX), "Z");
    EXPECT_EQ(Text(bar->labelY), "X");
    EXPECT_EQ(Text(bar->labelZ), "Y");
    // The same handler switches the mode off again, so it works as a toggle and the labels go back
    // with it.
    bar->OnTurningMode();
    EXPECT_FALSE(CoordTurningMode());
    EXPECT_EQ(Text(bar->labelX), "X");
}

TEST_F(CoordBarTest, EntryLessObjectKeepsTheCursorButForContourElements)
{
    CDrawCmdNone none;
    CSegment_type seg(CVector(0, 0, 0), CVector(10, 0, 0));
    CText_type text;
    CVector result;
    ElPick onSegment(&seg, static_cast<COneUsinage*>(nullptr), 4, 0, 0);
    EXPECT_FALSE(none.ApplyTypedValues(&result, CVector(4.2, 0.3, 0), &onSegment));
    // The result is the point stored in the pick, (4, 0). Projecting the cursor onto the segment
    // would have given 4.2.
    EXPECT_NEAR(result.x, 4, 1e-12);
    EXPECT_NEAR(result.y, 0, 1e-12);
    ElPick onText(&text, static_cast<COneUsinage*>(nullptr), 4, 0, 0);
    EXPECT_FALSE(none.ApplyTypedValues(&result, CVector(4.2, 0.3, 1), &onText));
    // A text is not a contour element, so the cursor comes through unchanged, its Z included. A
    // null element, below, gives the same.
    EXPECT_DOUBLE_EQ(result.x, 4.2);
    EXPECT_DOUBLE_EQ(result.z, 1);
    EXPECT_FALSE(none.ApplyTypedValues(&result, CVector(1, 2, 3), nullptr));
    EXPECT_DOUBLE_EQ(result.y, 2);
    EXPECT_FALSE(none.UpdateLocks());
    EXPECT_FALSE(none.ComputeCandidates(nullptr, nullptr, CVector(), &result, 1, 0, nullptr, nullptr, nullptr, nullptr, 0));
}

TEST(DrawCmdHelpers, LockCombinations)
{
    // free bits: X 0x10, Y 0x08, Z 0x04, L 0x02, A 0x01.
    const CVector o(0, 0, 0), east(5, 0, 0), north(0, 5, 0), diagonal(3, 3, 0);
    // The count is the number of set bits: 0x16 is 10110 in binary, so 3. The answer also depends
    // on the direction from o to b. With Y and the angle typed (0x16), a horizontal line has no
    // single crossing with the given Y, so east answers false and the diagonal true. With X and
    // the angle typed (0x0E), the vertical line fails for the same reason.
    struct Case { BYTE free; CVector b; bool answer; int count; } const cases[] = {
        {0x1F, east, false, 5},
        {0x1E, east, false, 4},
        {0x13, east, true, 3},      // X, L, A free: length and angle both free
        {0x0C, east, true, 2},
        {0x16, east, false, 3},     // angle and Y typed, horizontal
        {0x16, diagonal, true, 3},
        {0x0E, east, true, 3},      // angle and X typed, horizontal
        {0x0E, north, false, 3},    // angle and X typed, vertical
        {0x0E, CVector(0, -5, 0), false, 3},
        {0x15, CVector(-5, 0, 0), false, 3},   // length and Y typed, 180 degrees
        {0x00, east, true, 0},
    };
    for (const Case& c : cases) {
        // -1 can never be a number of free bits, so the check on count also proves that the
        // function writes it when it answers false.
        int count = -1;
        EXPECT_EQ(CheckLockCombination(&count, c.free, o, c.b), c.answer) << std::hex << int(c.free);
        EXPECT_EQ(count, c.count) << std::hex << int(c.free);
    }
}

TEST(DrawCmdHelpers, SnapCursorMarks)
{
    // The order of the rows matters, because the marker acts on the cursor set before it: after
    // the end cursor it gives the marked end cursor, and given once more it is stored as itself.
    // In this table IsSnapCursor is true for the free cursor and its marked form alone.
    struct Step { UINT given; UINT after; bool snap; } const steps[] = {
        {IDC_SNAP_FREE, IDC_SNAP_FREE, true},
        {IDC_SNAP_MARKER, IDC_SNAP_FREE_MARKED, true},
        {IDC_SNAP_END, IDC_SNAP_END, false},
        {IDC_SNAP_MARKER, IDC_SNAP_END_MARKED, false},
        {IDC_SNAP_MARKER, IDC_SNAP_MARKER, false},     // a marked cursor has no marked variant
        {IDC_SNAP_MIDDLE, IDC_SNAP_MIDDLE_MARKED, false},
        {IDC_SNAP_ON, IDC_SNAP_ON, false},
        {IDC_SNAP_MARKER, IDC_SNAP_ON_MARKED, false},
        {IDC_SNAP_MARKER, IDC_SNAP_MARKER, false},
        {4242, 4242, false},                            // a cursor without a marked form
        {IDC_SNAP_FREE, IDC_SNAP_FREE, true},
    };
    for (const Step& s : steps) {
        SetSnapCursor(s.given);
        EXPECT_EQ(GetSnapCursor(), s.after) << s.given;
        EXPECT_EQ(IsSnapCursor(), s.snap) << s.given;
    }
}

TEST_F(CoordBarTest, Screenshot)
{
    frame->MoveWindow(0, 0, 1000, 700);
    StartPoint(&SegmentDone);
    bar->typeSelector.ResetContent();
    for (const char* t : {"Abs", "Inc", "Param", "Ref"})
        bar->typeSelector.AddString(t);
    bar->typeSelector.SetCurSel(0);
    // The cursor used below lies at 60 degrees and about 24.9995 from the origin, so the typed 25
    // agrees with the free fields around it.
    bar->fieldL.SetWindowText("25");
    bar->fieldL.typed = true;
    bar->ShowPointValues(CVector(12.5, 21.65, 0), CVector(12.5, 21.65, 0), nullptr, COORD_NOT_GIVEN, COORD_NOT_GIVEN,
                         nullptr);
    bar->FocusField(ID_COORD_ANGLE);
    frame->RecalcLayout();
    UiTestProcessEvents();
    // The picture goes into the documentation folder of the source tree, so each run of this test
    // overwrites the file there. The fixed window size above keeps its dimensions steady.
    const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/coord_bar.png";
    EXPECT_TRUE(UiTestSaveWindowImage(frame, out.c_str()));
}

TEST_F(CoordBarTest, ThePointPickReadsTheBarThroughItsEntry)
{
    // The point pick knows the bar just through this interface, so the test works on the entry and
    // checks the effect on the bar's own controls.
    CPointEntry* entry = GetPointEntry();
    ASSERT_NE(entry, nullptr) << "the bar installs its entry";
    EXPECT_FALSE(entry->IsShown());
    // A real point pick of the segment command: the bar shows, its object is the field set.
    auto* pick = new CPickPoint(d, 0xFFFF, 1, 2, nullptr, nullptr);
    d->SetCurrentTool(pick);
    frame->SetCommandCallback(&SegmentDone);
    UiTestProcessEvents();
    EXPECT_TRUE(entry->IsShown());
    EXPECT_TRUE(entry->HasFieldSet());
    EXPECT_TRUE(entry->IsPlanar()) << "segments are drawn in the plane";
    EXPECT_EQ(entry->GetCoordType(), ENTRY_ABS);
    // A typed length, read from the field, saved and put back with its lock.
    bar->focusedField = ID_COORD_LENGTH;
    frame->GetGraphic()->SetFocus();
    UiTestChars(frame->GetGraphic(), "2*6");
    UiTestProcessEvents();
    // Reads and evaluates the texts of the fields; "2*6" becomes 12 while the saved text below
    // stays "2*6".
    entry->ReadFields();
    EXPECT_DOUBLE_EQ(entry->GetFieldValue(CPointEntry::FIELD_LENGTH), 12);
    const CPointEntry::SavedField saved = entry->SaveField(CPointEntry::FIELD_LENGTH);
    EXPECT_EQ(std::string(saved.text), "2*6");
    EXPECT_TRUE(saved.locked);
    bar->fieldL.Clear();
    // Together with Clear this plays a bar that has lost the typed length: 0x1F sets the five
    // field bits, which makes every field free. RestoreField then has to bring back the text, the
    // typed mark and the lock of the length, and leave X free.
    bar->freeBits = 0x1F;
    EXPECT_FALSE(entry->IsFieldLocked(CPointEntry::FIELD_LENGTH));
    entry->RestoreField(CPointEntry::FIELD_LENGTH, saved);
    EXPECT_EQ(Text(bar->fieldL), "2*6");
    EXPECT_TRUE(bar->fieldL.typed);
    EXPECT_TRUE(entry->IsFieldLocked(CPointEntry::FIELD_LENGTH));
    EXPECT_FALSE(entry->IsFieldLocked(CPointEntry::FIELD_X));
    // The length selector: "Longueur" is the length mode.
    EXPECT_FALSE(entry->IsLengthMode());
    bar->lengthMode.SetCurSel(1);
    EXPECT_TRUE(entry->IsLengthMode());
    // The free fields follow the cursor when no object is current.
    bar->SetCurrentCommand(nullptr);
    EXPECT_FALSE(entry->HasFieldSet());
    bar->fieldX.Clear();
    entry->ApplyTypedValues(CVector(3.25, -1, 0), CVector(3.25, -1, 0), nullptr, COORD_NOT_GIVEN, 0, nullptr);
    EXPECT_EQ(Text(bar->fieldX), "3.25");
    // The command's own object is put back first, so the pick ends below in the state a running
    // command would have.
    bar->SetCurrentCommand(&bar->cmdSegment);
    // The pick's end hides the bar.
    d->DeleteCurrentTool();
    UiTestProcessEvents();
    EXPECT_FALSE(bar->IsWindowVisible());
    EXPECT_FALSE(entry->IsShown());
}

TEST_F(CoordBarTest, RefTypeRunsAOnePointPickOfTheView)
{
    PointPick* pick = StartPoint(&SegmentDone);
    frame->GetMainMenu().CheckMenuItem(30099, MF_BYCOMMAND | MF_CHECKED);
    bar->typeSelector.ResetContent();
    for (const char* t : {"Abs", "Inc", "Param", "Ref"})
        bar->typeSelector.AddString(t);
    // No maker is installed in this test, so choosing "Ref" has to build the default pick, which
    // the cast below tells from the PointPick of the tests.
    UiTestChooseComboItem(&bar->typeSelector, 3);
    UiTestProcessEvents();
    auto* ref = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
    ASSERT_NE(ref, nullptr) << "the default reference pick is the view's point pick";
    EXPECT_EQ(ref->GetMinCount(), 1u);
    EXPECT_EQ(ref->GetMaxCount(), 1u);
    // The mask compares the low 16 bits, which must all be set, and leaves any higher mode flags
    // out of the check.
    EXPECT_EQ(ref->GetModeFlags() & 0xFFFF, 0xFFFFu);
    EXPECT_FALSE(bar->IsWindowVisible());
    Key(VK_ESCAPE);
    EXPECT_EQ(d->GetCurrentTool(), pick);
    EXPECT_FALSE(bar->referencePick);
}
