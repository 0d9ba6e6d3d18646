// The milling cycle page driven through its controls: the strategy choice and its refusals,
// the rules of UpdateControls as tables, the pass modes, the overlap and ramp texts, the
// allowance lock, the checks against the tool and the levels list.
#include "ToolPagesTestKit.h"

#include <cmath>
#include <memory>

#include "controls/PropertyList.h"
#include "operations/OneUsinage.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/pages/PropertyListNiveauxUsinages.h"

#include "../../../operations/tests/OperationTestKind.h"

namespace millpage_test {

using P = CCycles_fraisage;

// Hosts one milling page for a test. Fields are set on the page after construction and before
// Open, so that the page starts with them; a field changed later needs UpdateData(FALSE) to reach
// its control.
struct PageRig {
    explicit PageRig(BYTE context = 0, COneUsinage* owner = nullptr) : page(nullptr, context, owner, 0.0, 0.0)
    {
        UiTestReset();
    }
    // A test may already have destroyed the page to see what it saves, hence the checks of the
    // handles. The page window goes before its host. Clearing the edited definition here means
    // that a definition declared before the rig is still alive when the pointer to it is dropped.
    ~PageRig()
    {
        if (page.m_hWnd)
            page.DestroyWindow();
        if (host.m_hWnd)
            host.DestroyWindow();
        DefUsi_SetEdited(nullptr);
    }
    // Must be called once the fields are set and before any of the helpers below, which work on
    // live controls. The result is to be asserted, because a failed creation leaves no controls to
    // look up.
    bool Open()
    {
        host.width = 780;
        host.height = 720;
        if (!host.Open() || !page.Create(P::IDD, &host))
            return false;
        page.MoveWindow(0, 0, 760, 700);
        page.ShowWindow(SW_SHOW);
        UiTestProcessEvents();
        return true;
    }
    void Choose(int id, int index)
    {
        UiTestChooseComboItem(page.GetDlgItem(id), index);
        UiTestProcessEvents();
    }
    void Click(int id)
    {
        UiTestClickButton(&page, id);
        UiTestProcessEvents();
    }
    // Relies on FromHandle giving back the page's own list object attached to this window, which
    // is what makes the cast valid. The page must be open, since the control is dereferenced
    // unchecked.
    CPropertyListNiveauxUsinages& Levels()
    {
        return *static_cast<CPropertyListNiveauxUsinages*>(CWnd::FromHandle(page.GetDlgItem(P::IDC_LEVELS)->m_hWnd));
    }
    std::vector<double> LevelValues()
    {
        std::vector<double> v;
        for (int i = 0; i < Levels().GetCount(); ++i)
            v.push_back(Levels().LevelValue(i));
        return v;
    }
    // The texts as the rows hold them, needed beside the numbers because an empty row and a row of
    // 0 can be told apart only here.
    std::vector<std::string> LevelTexts()
    {
        std::vector<std::string> v;
        for (int i = 0; i < Levels().GetCount(); ++i)
            v.push_back(Levels().Row(i)->value.GetString());
        return v;
    }
    CRecordingHost host;
    CCycles_fraisage page;
};

const std::vector<CString>& Boxes() { return UiTestMessageBoxTexts(); }

// Compares the start of each text only, so a table can give the first words of a long message.
// Find returns 0 for a match at the very beginning; a match further on does not count.
bool Shown(const std::vector<CString>& texts, const char* start)
{
    for (const CString& t : texts)
        if (t.Find(start) == 0)
            return true;
    return false;
}

TEST(MillingPage, StrategyChoicesThatAreRefused)
{
    struct Case {
        const char* name;
        BYTE context;
        // Indices of the strategy list, which are also the values stored in the page.
        int from, to;
        const char* message;   // null: accepted
    };
    // Some literals are cut after \xE9 because a hexadecimal escape takes every hex digit that
    // follows, and the next letter, e, is one. Joined, the two would form a single escape.
    const Case cases[] = {
        {"contouring islands reversed", 0, 0, 10, "Erreur: Fonction non support\xE9" "e dans cette version"},
        {"corner plunging in engraving", 1, 7, 5, "Erreur: Fonction non support\xE9" "e pour les gravures..."},
        {"islands contouring in system engraving", 2, 7, 9, "Erreur: Fonction non support\xE9" "e pour les gravures..."},
        {"sweeping an open profile", 2, 7, 3, "Erreur: Fonction non support\xE9" "e pour Profils ouverts..."},
        {"facing an open profile", 2, 7, 4, "Erreur: Fonction non support\xE9" "e pour Profils ouverts..."},
        {"corner plunging in a pocket", 0, 0, 5, nullptr},
        {"sweeping a pocket", 0, 0, 3, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig(c.context);
        rig.page.strategy = c.from;
        ASSERT_TRUE(rig.Open());
        rig.page.contour_number = 3;
        // Sends the 3 to its control; otherwise the next transfer from the controls would put the
        // old number back into the field.
        rig.page.UpdateData(FALSE);
        // Drops whatever was recorded while the page opened, so the check sees only the messages
        // of the choice.
        UiTestReset();
        rig.Choose(P::IDC_STRATEGY, c.to);
        // For an accepted choice "never" serves as a start that no message has, so the same line
        // expects false.
        EXPECT_EQ(Shown(Boxes(), c.message ? c.message : "never"), c.message != nullptr);
        // A refusal must put back both the field and the selection in the list; otherwise the page
        // would show a strategy it does not hold.
        EXPECT_EQ(rig.page.strategy, c.message ? c.from : c.to);
        EXPECT_EQ(static_cast<CComboBox*>(rig.page.GetDlgItem(P::IDC_STRATEGY))->GetCurSel(), rig.page.strategy);
        if (!c.message && c.to == 5)
            EXPECT_EQ(rig.page.contour_number, 0);   // corner plunging has no lateral passes
    }
}

TEST(MillingPage, RampOnThePathAndTheVCarveArrangement)
{
    // "Rampe Sur Parcours" (type 3) is allowed with "Contournage" and refused with "Escargot".
    for (int strategy : {6, 0}) {
        SCOPED_TRACE(strategy);
        PageRig rig;
        rig.page.strategy = strategy;
        ASSERT_TRUE(rig.Open());
        UiTestReset();
        rig.Choose(P::IDC_PLUNGE_TYPE, 3);
        const bool refused = strategy == 0;
        EXPECT_EQ(Shown(Boxes(), "La plong\xE9" "e en rampe n'est pas permise pour ce type de cycle..."), refused);
        // After the refusal the plunge type is 0, in the field and in the list alike.
        EXPECT_EQ(rig.page.plunge_type, refused ? 0 : 3);
        EXPECT_EQ(static_cast<CComboBox*>(rig.page.GetDlgItem(P::IDC_PLUNGE_TYPE))->GetCurSel(), refused ? 0 : 3);
    }
    PageRig rig;
    ASSERT_TRUE(rig.Open());
    EXPECT_FALSE(Visible(&rig.page, P::IDC_TOLERANCE));
    rig.Choose(P::IDC_STRATEGY, 16);
    EXPECT_TRUE(Visible(&rig.page, P::IDC_TOLERANCE));
    EXPECT_TRUE(Visible(&rig.page, P::IDC_LBL_TOLERANCE));
    for (int id : {P::IDC_PLUNGE_TYPE, P::IDC_PLUNGE_X, P::IDC_PLUNGE_Y})
        EXPECT_FALSE(Enabled(&rig.page, id)) << id;
}

// The state UpdateControls leaves for a strategy, from the list of its rules.
struct Expected {
    // The first five are compared with the enabled state of their controls, the last three with
    // their visibility.
    bool directions, plungeType, islandsPick, levelsRadio, countRadio, tolerance, islandOffset, zPriority;
    int plungePosition;   // -1: as chosen
};

// Restates the rules apart from the page, so that a changed rule must be changed in both places.
// Strategy 11, for example, gives directions enabled, plunge type, islands pick and both radios
// disabled, tolerance visible, island offset and Z priority hidden, and plunge position 1.
Expected ExpectedFor(int s)
{
    const bool testSet = s == 0 || s == 1 || s == 2 || s == 3 || s == 5 || s == 8;
    (void)testSet;
    Expected e{};
    e.directions = s != 5;
    e.plungeType = !(s == 8 || s == 5 || s == 2 || s == 11 || s == 9 || s == 16);
    e.islandsPick = s == 0 || s == 1 || s == 2 || s == 3 || s == 8 || s == 9 || s == 16;
    e.levelsRadio = !(s == 5 || s == 11 || s == 12 || s == 15 || s == 16);
    e.countRadio = !(s == 5 || s == 11);
    e.tolerance = s == 11 || s == 16;
    // Holds for 0, 1, 2, 3, 5, 8 and 9; the facing strategy 4 is taken out of the range.
    e.islandOffset = (s <= 5 || s == 8 || s == 9) && s != 4;
    e.zPriority = s == 6 || s == 7;
    e.plungePosition = (s == 9 || s == 8 || s == 5 || s == 11 || s == 16) ? 1 : -1;
    return e;
}

TEST(MillingPage, UpdateControlsOverTheStrategies)
{
    for (int s = 0; s < STRATEGY_COUNT; ++s) {
        if (s == 10)
            continue;   // never accepted
        SCOPED_TRACE(Strategy_Name(s).GetString());
        PageRig rig;
        rig.page.strategy = s;
        // Starts at 0 so that a forced position of 1 can be seen as a change.
        rig.page.plunge_position = 0;
        ASSERT_TRUE(rig.Open());
        const Expected e = ExpectedFor(s);
        P& p = rig.page;
        for (int id : {P::IDC_DIRECTION_0, P::IDC_DIRECTION_1, P::IDC_DIRECTION_2})
            EXPECT_EQ(Enabled(&p, id), e.directions);
        EXPECT_EQ(Enabled(&p, P::IDC_PLUNGE_TYPE), e.plungeType);
        EXPECT_EQ(Enabled(&p, P::IDC_PICK_ISLANDS), e.islandsPick);
        EXPECT_EQ(Enabled(&p, P::IDC_MODE_LEVELS), e.levelsRadio);
        EXPECT_EQ(Enabled(&p, P::IDC_MODE_COUNT), e.countRadio);
        EXPECT_EQ(Visible(&p, P::IDC_TOLERANCE), e.tolerance);
        EXPECT_EQ(Visible(&p, P::IDC_ISLAND_OFFSET), e.islandOffset);
        EXPECT_EQ(Visible(&p, P::IDC_Z_PRIORITY), e.zPriority);
        // Strategies that leave the position as chosen carry -1 and are not checked for it.
        if (e.plungePosition >= 0)
            EXPECT_EQ(p.plunge_position, e.plungePosition);
        // A disabled plunge type must also be 0, so that no type stays active that the user can no
        // longer see to change.
        if (!e.plungeType)
            EXPECT_EQ(p.plunge_type, 0);
        // Neither the levels nor the count can be chosen for these two, so the page itself sets
        // mode 2.
        if (s == 5 || s == 11)
            EXPECT_EQ(p.prof_pass_type, 2);
        // The labels of the allowances.
        const char* side = s == 12 ? "Sur-\xE9paisseur Surf" : s == 15 ? "Position Pt Contact"
                         : (s == 13 || s == 14) ? "Decalage Lateral" : "Sur-\xE9paisseurs Cot\xE9s";
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_SIDE_OFFSET), CString(side));
        EXPECT_EQ(Visible(&p, P::IDC_CONTACT), s == 15);
        // Strategy 6 alone offers the optimised part path.
        EXPECT_EQ(static_cast<CComboBox*>(p.GetDlgItem(P::IDC_CORRECTOR))->GetCount(), s == 6 ? 3 : 2);
    }
}

TEST(MillingPage, PassControlsByModeAndStrategy)
{
    struct Case {
        int strategy, mode;
        bool count, depth, list, floorEnabled;
        // The mode the page holds after opening, which differs from the given one when the
        // strategy does not offer it.
        int modeAfter;
    };
    // Modes are 0 for the tool value, 1 for the depth, 2 for the count and 3 for the levels.
    // Strategy 12 opened in mode 3 has no levels, so it falls to 2 and shows the count. Strategy 4
    // in mode 1 also goes to 2, but shows count and depth together. Strategy 11 goes to 2 and
    // shows neither.
    const Case cases[] = {
        {0, 0, false, false, false, true, 0}, {0, 1, false, true, false, true, 1},
        {0, 2, true, false, false, true, 2},  {0, 3, false, false, true, false, 3},
        {4, 0, true, false, false, true, 0},  {4, 1, true, true, false, true, 2},
        {13, 2, true, true, false, true, 2},  {12, 3, true, false, false, true, 2},
        {16, 3, true, false, false, true, 2}, {11, 0, false, false, false, true, 2},
        {7, 3, false, false, true, false, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strategy " << c.strategy << " mode " << c.mode);
        PageRig rig;
        rig.page.strategy = c.strategy;
        rig.page.prof_pass_type = c.mode;
        ASSERT_TRUE(rig.Open());
        P& p = rig.page;
        EXPECT_EQ(Visible(&p, P::IDC_Z_PASSES), c.count);
        EXPECT_EQ(Visible(&p, P::IDC_Z_PASS_DEPTH), c.depth);
        EXPECT_EQ(Visible(&p, P::IDC_LEVELS), c.list);
        EXPECT_EQ(Visible(&p, P::IDC_LEVEL_ADD), c.list);
        // The depth allowance is disabled in just the rows where the levels list is shown.
        EXPECT_EQ(Enabled(&p, P::IDC_DEPTH_OFFSET), c.floorEnabled);
        EXPECT_EQ(p.prof_pass_type, c.modeAfter);
    }
}

TEST(MillingPage, PlungeAndRetractPositions)
{
    struct Case {
        int strategy, plunge, retract;
        const char* plungeLabel;
        bool pickPlunge, plungeY;
        const char* retractLabel;
        bool retractX, retractY, pickRetract;
        int plungeAfter, retractAfter;
    };
    // Position 0 takes coordinates, with Y and the pick button enabled. Positions 1 and 2 take one
    // distance, so the label changes and Y and the pick are disabled. Retract position 3 has
    // nothing to enter. Strategy 0 turns 2 into 1 on both sides, and strategy 2 turns a retract of
    // 1 into 3.
    const Case cases[] = {
        {6, 0, 0, "X", true, true, "X", true, true, true, 0, 0},
        {6, 1, 2, "Distance", false, false, "Distance", true, false, false, 1, 2},
        {6, 2, 3, "Distance", false, false, "X", false, false, false, 2, 3},
        {0, 2, 2, "Distance", false, false, "Distance", true, false, false, 1, 1},
        {2, 0, 1, "X", true, true, "X", false, false, false, 0, 3},
        {7, 0, 1, "X", true, true, "Distance", true, false, false, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << "strategy " << c.strategy << " plunge " << c.plunge << " retract " << c.retract);
        PageRig rig;
        rig.page.strategy = c.strategy;
        rig.page.plunge_position = c.plunge;
        rig.page.retract_position = c.retract;
        ASSERT_TRUE(rig.Open());
        P& p = rig.page;
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_PLUNGE_X), CString(c.plungeLabel));
        EXPECT_EQ(Enabled(&p, P::IDC_PICK_PLUNGE), c.pickPlunge);
        EXPECT_EQ(Enabled(&p, P::IDC_PLUNGE_Y), c.plungeY);
        EXPECT_EQ(ItemText(&p, P::IDC_LBL_RETRACT_X), CString(c.retractLabel));
        EXPECT_EQ(Enabled(&p, P::IDC_RETRACT_X), c.retractX);
        EXPECT_EQ(Enabled(&p, P::IDC_RETRACT_Y), c.retractY);
        EXPECT_EQ(Enabled(&p, P::IDC_PICK_RETRACT), c.pickRetract);
        EXPECT_EQ(p.plunge_position, c.plungeAfter);
        EXPECT_EQ(p.retract_position, c.retractAfter);
    }
}

TEST(MillingPage, PassModeChangesAndLevels)
{
    // The shape starts at Z 0 and is 10 deep, so its floor is at -10; the levels expected below
    // are worked out from that.
    CTestOperation shape(1, 5);
    shape.refs[3] = 0;    // Z
    shape.refs[4] = 10;   // depth
    {
        PageRig rig(0, &shape);
        rig.page.prof_pass_type = 2;
        rig.page.z_pass_number = 4;
        ASSERT_TRUE(rig.Open());
        rig.Click(P::IDC_MODE_LEVELS);
        EXPECT_EQ(rig.page.prof_pass_type, 3);
        // Four passes over a depth of 10 give steps of 2.5, the last one on the floor.
        EXPECT_EQ(rig.LevelValues(), (std::vector<double>{-2.5, -5, -7.5, -10}));
        EXPECT_EQ(rig.LevelTexts()[0], "-2.5");
        // "Profondeur" from the levels: the depth over their number.
        rig.Click(P::IDC_MODE_DEPTH);
        EXPECT_DOUBLE_EQ(rig.page.z_prof_pass.GetValue(), 2.5);
    }
    {
        PageRig rig(0, &shape);
        rig.page.prof_pass_type = 2;
        // A single pass still becomes two levels, 10 / 2 = 5 apart, and not one level at -10.
        rig.page.z_pass_number = 1;
        ASSERT_TRUE(rig.Open());
        rig.Click(P::IDC_MODE_LEVELS);
        EXPECT_EQ(rig.LevelValues(), (std::vector<double>{-5, -10}));
    }
    {
        // "Valeur outil" with a tool whose standard depth of cut is 0.
        CDefUsi def;
        // Declared before the rig, the definition outlives it, and the rig clears the pointer to
        // it on destruction.
        def.tool->cut_conditions.DSD.SetValue(0);
        DefUsi_SetEdited(&def);
        PageRig rig(0, &shape);
        rig.page.prof_pass_type = 1;
        ASSERT_TRUE(rig.Open());
        UiTestReset();
        rig.Click(P::IDC_MODE_TOOL);
        EXPECT_TRUE(Shown(Boxes(), "Attention Profondeur passe non d\xE9" "fini dans les conditions de coupe outil"));
        // The message only warns: the mode changes to the tool value all the same.
        EXPECT_EQ(rig.page.prof_pass_type, 0);
    }
}

TEST(MillingPage, OverlapRampAndLockedAllowances)
{
    // A percentage loses its inner space and is capped at 100. A bare number keeps its sign, takes
    // a point for a comma and gets a trailing space. Text that is no number gives auto.
    const std::pair<const char*, const char*> overlaps[] = {
        {"30 %", "30%"}, {"2", "2 "}, {"150%", "100%"}, {"x", "auto"}, {"", "auto"}, {"Auto", "auto"},
        {"0,5", "0.5 "}, {"-1", "-1 "},
    };
    for (const auto& [typed, kept] : overlaps)
        EXPECT_EQ(CCycles_fraisage::NormaliseOverlap(typed), CString(kept)) << typed;
    // The degree sign stays with a number, while a word without one gives auto, as for the
    // overlap.
    EXPECT_EQ(CCycles_fraisage::NormaliseRampAngle("10\xB0"), CString("10\xB0"));
    EXPECT_EQ(CCycles_fraisage::NormaliseRampAngle("Angle"), CString("auto"));

    PageRig rig;
    rig.page.strategy = 0;
    rig.page.lock_on = 1;
    ASSERT_TRUE(rig.Open());
    // Typed and left: the combo shows the normalised text.
    UiTestTypeText(&rig.page, P::IDC_OVERLAP, "30 %");
    // The text is normalised when the combo loses the focus, not while it is being typed.
    UiTestFocus(&rig.page, P::IDC_COMMENT);
    UiTestProcessEvents();
    EXPECT_EQ(ItemText(&rig.page, P::IDC_OVERLAP), CString("30%"));
    EXPECT_EQ(rig.page.overlap, CString("30%"));
    // The lock copies the side allowance as it is typed.
    EXPECT_FALSE(Enabled(&rig.page, P::IDC_ISLAND_OFFSET));
    UiTestTypeText(&rig.page, P::IDC_SIDE_OFFSET, "0.3");
    // The focus has not left the side allowance here, so the copy is made on each change of the
    // text and not on leaving the field.
    UiTestProcessEvents();
    EXPECT_EQ(ItemText(&rig.page, P::IDC_ISLAND_OFFSET), CString("0.3"));
    EXPECT_DOUBLE_EQ(rig.page.island_offset.GetValue(), 0.3);
    rig.Click(P::IDC_LOCK);
    EXPECT_EQ(rig.page.lock_on, 0);
    EXPECT_TRUE(Enabled(&rig.page, P::IDC_ISLAND_OFFSET));
    // Unlocked, the island allowance keeps the 0.3 it last received: it neither follows the new
    // 0.5 nor returns to an older value.
    UiTestTypeText(&rig.page, P::IDC_SIDE_OFFSET, "0.5");
    UiTestProcessEvents();
    EXPECT_EQ(ItemText(&rig.page, P::IDC_ISLAND_OFFSET), CString("0.3"));
}

TEST(MillingPage, ValidationMessages)
{
    struct Case {
        const char* name;
        // Applied to the page before it opens, so that the controls start with the faulty values
        // and Validate meets them there.
        std::function<void(CCycles_fraisage&)> set;
        const char* message;   // null: accepted
    };
    // The figures work against the tool's 10. An overlap of 50% leaves a step of 5, whose half,
    // 2.5, is below the smoothing radius of 3. An overlap of -12 is a step of 12, more than 10,
    // and 100% leaves a step of 0. The entry radius 3 exceeds the plunge distance 2, and the exit
    // radius 6 exceeds 5. Three facing passes of 1 are too high for an approach at 2.
    const Case cases[] = {
        {"lateral passes not whole", [](P& p) { p.contour_number = 1.5; }, "Erreur: Le nombre de passe laterales devrait"},
        {"smoothing radius against the step", [](P& p) { p.strategy = 3; p.overlap = "50%"; p.smoothing_radius = 3; },
         "Erreur: Rayon de lissage >= passe laterale/2..."},
        {"step above the diameter", [](P& p) { p.overlap = "-12"; }, "Erreur: Prof passe laterale > Diametre"},
        {"step of 0", [](P& p) { p.overlap = "100%"; }, "Erreur: Le recouvrement ne peut"},
        {"plunge increment of 0", [](P& p) { p.strategy = 2; p.inc_plunge = 0; }, "Erreur: Increment de plong\xE9"},
        {"plunge increment given", [](P& p) { p.strategy = 2; p.inc_plunge = 1; }, nullptr},
        {"entry radius above the plunge distance",
         [](P& p) { p.strategy = 6; p.plunge_position = 1; p.plunge_x = 2; p.entry_radius = 3; }, "Rayon d'entr\xE9 Trop Grand"},
        {"exit radius above the plunge distance",
         [](P& p) { p.strategy = 6; p.plunge_position = 1; p.plunge_x = 5; p.exit_radius = 6; p.retract_position = 3; },
         "Rayon de sortie Trop Grand"},
        {"facing above the approach height",
         [](P& p) { p.strategy = 4; p.prof_pass_type = 2; p.z_pass_number = 3; p.z_prof_pass.SetValue(1); p.plunge_z = 2; },
         "ERREUR: Hauteur d'approche rapide inferieure"},
        {"facing passes without depth",
         [](P& p) { p.strategy = 4; p.prof_pass_type = 2; p.z_pass_number = 3; p.z_prof_pass.SetValue(0); },
         "ERREUR: Nombre de passes superieur"},
        {"accepted", [](P&) {}, nullptr},
    };
    CTool tool;
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig;
        c.set(rig.page);
        ASSERT_TRUE(rig.Open());
        UiTestReset();
        // Validate takes the tool as an argument, so no edited definition has to be set for these
        // cases.
        const bool accepted = rig.page.Validate(&tool);
        EXPECT_EQ(accepted, c.message == nullptr);
        if (c.message)
            EXPECT_TRUE(Shown(Boxes(), c.message));
        else
            EXPECT_TRUE(Boxes().empty());
    }
}

TEST(MillingPage, LevelsQuestionsWhereCancelRefuses)
{
    CTestOperation shape(1, 5);
    shape.refs[3] = 0;
    shape.refs[4] = 10;
    CTool tool;
    SetTool(tool, TOOL_FAMILY_MILL, 0, 10);
    struct Case {
        const char* name;
        std::vector<double> levels;
        // The button for the question, or 0 where none may come up and no answer is queued.
        int answer;
        bool accepted;
        const char* message;
    };
    // With Z 0 and a depth of 10 the floor is at -10. A level at -12 lies below it and raises a
    // question: Cancel refuses the values, while OK accepts the same levels. Levels at -5 and -10
    // reach the floor without passing it and raise none.
    const Case cases[] = {
        {"deeper than the shape, cancel", {-5, -12}, IDCANCEL, false, "Au moins une passe est plus profonde"},
        {"deeper than the shape, ok", {-5, -12}, IDOK, true, "Au moins une passe est plus profonde"},
        {"above the approach, cancel", {3, -10}, IDCANCEL, false, "ERREUR: Hauteur d'approche rapide"},
        {"inside", {-5, -10}, 0, true, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        PageRig rig(0, &shape);
        rig.page.prof_pass_type = 3;
        rig.page.levels = c.levels;
        ASSERT_TRUE(rig.Open());
        UiTestReset();
        if (c.answer)
            UiTestPushMessageBoxAnswer(c.answer);
        // The result follows the answer, while the message must have appeared for both answers.
        EXPECT_EQ(rig.page.Validate(&tool), c.accepted);
        if (c.message)
            EXPECT_TRUE(Shown(Boxes(), c.message));
        else
            EXPECT_TRUE(Boxes().empty());
    }
}

TEST(MillingPage, LevelsListAddRemoveAndSort)
{
    PageRig rig;
    rig.page.prof_pass_type = 3;
    rig.page.levels = {10, 5, 0};
    ASSERT_TRUE(rig.Open());
    CPropertyListNiveauxUsinages& list = rig.Levels();
    // Printed as the post-processors print numbers.
    ASSERT_EQ(rig.LevelTexts(), (std::vector<std::string>{"+10.", "+5.", "0"}));
    // After row 2: a copy of its value below it, current.
    list.SetCurrentLevel(1);
    // Index 1 is the second row, so its +5. is repeated at index 2 and the 0 moves down. The row
    // names are renumbered too, which is why the row at index 3 is called 4.
    rig.Click(P::IDC_LEVEL_ADD);
    EXPECT_EQ(rig.LevelTexts(), (std::vector<std::string>{"+10.", "+5.", "+5.", "0"}));
    EXPECT_EQ(list.GetCurrentLevel(), 2);
    EXPECT_EQ(list.Row(3)->name, CString("4"));
    // No current row: a copy of the last value appended.
    list.SetCurrentLevel(-1);
    // -1 means that no row is current; the added row then becomes the current one, here index 4.
    rig.Click(P::IDC_LEVEL_ADD);
    EXPECT_EQ(rig.LevelTexts(), (std::vector<std::string>{"+10.", "+5.", "+5.", "0", "0"}));
    EXPECT_EQ(list.GetCurrentLevel(), 4);
    // No current row: the last removed.
    list.SetCurrentLevel(-1);
    rig.Click(P::IDC_LEVEL_REMOVE);
    EXPECT_EQ(rig.LevelTexts(), (std::vector<std::string>{"+10.", "+5.", "+5.", "0"}));
    // A row emptied and another typed: sorted on leaving the editor, empty rows last.
    list.Row(0)->value = "";
    // Making a row current opens its editor, which must be visible before anything can be typed in
    // it.
    list.SetCurrentLevel(2);
    ASSERT_TRUE(list.EditEditor().IsWindowVisible());
    UiTestTypeText(&list, 713, "3");
    UiTestFocus(&rig.page, P::IDC_COMMENT);
    UiTestProcessEvents();
    // The rows held an empty text, 5, 3 and 0 before the sort. The order is descending, and the
    // empty row goes last instead of counting as a 0 among the numbers. The typed 3 keeps its
    // plain form, without the sign and point of the loaded values.
    EXPECT_EQ(rig.LevelTexts(), (std::vector<std::string>{"+5.", "3", "0", ""}));
    // The rows are saved into the record when the page closes.
    rig.page.DestroyWindow();
    // The empty row is not dropped on saving: it is stored as a 0, which gives two zeros at the
    // end.
    EXPECT_EQ(rig.page.levels, (std::vector<double>{5, 3, 0, 0}));

    // A single row is never removed.
    PageRig one;
    // One level is the smallest list allowed, so the remove button must leave it as it is.
    one.page.prof_pass_type = 3;
    one.page.levels = {-1};
    ASSERT_TRUE(one.Open());
    one.Click(P::IDC_LEVEL_REMOVE);
    EXPECT_EQ(one.LevelValues(), (std::vector<double>{-1}));
}

} // namespace millpage_test
