// The drilling phase's dialog driven headless, on phase records set as the drilling page
// sets them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <unistd.h>

#include "base/CArchive.h"
#include "base/msgbox.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "tools/DrillPhase.h"
#include "tools/tests/CycleTestUtil.h"
#include "tools/tests/DialogTestUtil.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/Dialog.h"
#include "ui/UiTest.h"

namespace fs = std::filesystem;

namespace {

using Phase = CCycles_percage_phases_drill;

// The window the phase dialog belongs to: it records the commands posted to it.
class CPhaseOwner : public CDialog {
public:
    // Command ids in order of arrival. The test of the Enter key counts the IDOK entries here.
    std::vector<UINT> commands;
    void BuildTemplate(CDialogTemplate& t) override { t.Caption("Cycle").MinSize(300, 200); }
    void RegisterHandlers(CHandlerTable& t) override
    {
        CDialog::RegisterHandlers(t);
        t.OnMessage(WM_COMMAND, [this](WPARAM w, LPARAM) {
            // The low word of WM_COMMAND's first parameter is the control or command id; the high
            // word carries the notification code and is dropped.
            commands.push_back(LOWORD(w));
            return LRESULT(0);
        });
    }
};

// Looks at the control's own style bit, not at IsWindowVisible, which would also depend on its
// parents being shown. A control that does not exist counts as hidden.
bool Visible(CWnd* d, int id)
{
    CWnd* w = d->GetDlgItem(id);
    return w && (w->GetStyle() & WS_VISIBLE) != 0;
}

// A missing control counts as disabled, so a negative check alone does not prove that the control
// exists.
bool Enabled(CWnd* d, int id)
{
    CWnd* w = d->GetDlgItem(id);
    return w && w->IsWindowEnabled();
}

CString Text(CWnd* d, int id)
{
    CString s;
    d->GetDlgItemText(id, s);
    return s;
}

// The cast is unchecked: the id must belong to a combo box. A missing control stays a null
// pointer, which Items allows for.
CComboBox* Combo(CWnd* d, int id) { return static_cast<CComboBox*>(d->GetDlgItem(id)); }

// Lists the combo's texts in display order. A missing combo gives an empty list, the same as an
// empty combo.
std::vector<CString> Items(CWnd* d, int id)
{
    std::vector<CString> out;
    CComboBox* c = Combo(d, id);
    for (int i = 0; c && i < c->GetCount(); ++i) {
        CString s;
        c->GetLBText(i, s);
        out.push_back(s);
    }
    return out;
}

std::string DocImage(const char* name)
{
    return UiTestDocImagePath((fs::path(MIVO_TEST_SOURCE_DIR) / ".." / ".." / ".." / "docs" / "images").string(), name);
}

// Gives one dialog run a shown owner window and resets the UI test state before and after it.
// Loops build a new rig for each row, so that one row's dialog does not influence the next.
struct PhaseRig {
    PhaseRig()
    {
        UiTestReset();
        owner.Create(0, nullptr);
        owner.ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    ~PhaseRig()
    {
        // The owner may already have lost its window by now, and then there is nothing left to
        // destroy.
        if (owner.m_hWnd)
            owner.DestroyWindow();
        UiTestReset();
    }
    // Runs the phase's dialog with one step inside its loop; the step's end leaves it by
    // "Annuler" unless it was ended.
    INT_PTR Run(Phase& phase, std::function<void(Phase&)> step)
    {
        // The phases are built without a parent, so the owner has to be set before DoModal creates
        // the window.
        phase.m_pParentWnd = &owner;
        // The step is queued before DoModal, because that call returns only once the dialog has
        // ended. For the same reason a step may safely refer to the test's local variables.
        UiTestPushDialogStep([step](CDialog& d) {
            auto& p = static_cast<Phase&>(d);
            // Lets the messages of the opening run first, so that the step sees the dialog in its
            // settled state.
            UiTestProcessEvents();
            step(p);
            // A step that left by OK has already ended the dialog, and its answer must not be
            // replaced. If OK was refused, the dialog is still visible and Run returns IDCANCEL,
            // which the tests expecting IDOK notice.
            if (IsWindow(p.m_hWnd) && p.IsWindowVisible())
                p.EndDialog(IDCANCEL);
        });
        return phase.DoModal();
    }
    CPhaseOwner owner;
};

// Gives the phase's record as text, to check what an accepted dialog would write.
std::string Stored(Phase& phase)
{
    return cycletest::Store([&](CArchive& ar) { phase.Serialize(ar); });
}

} // namespace

TEST(DrillPhaseDialog, NewPhaseOpensOnTheDefaultFeedsAndCaptions)
{
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 1;
    // The cycle type is set before the defaults are asked for, here and in the other tests; keep
    // this order when adding one.
    phase.SetNewPhaseDefaults();
    rig.Run(phase, [](Phase& p) {
        CString caption;
        p.GetWindowText(caption);
        // The literal is split because "f" is a hex digit: written in one piece, the escape would
        // take it in and no longer mean the single character E9.
        EXPECT_EQ(caption, CString("D\xE9" "finition de la Phase"));
        EXPECT_EQ(Text(&p, Phase::IDC_RETRACT_FEED), CString("DEFAUT"));
        EXPECT_EQ(Text(&p, Phase::IDC_WORK_FEED), CString("DEFAUT"));
        EXPECT_EQ(Text(&p, Phase::IDC_FINAL_RETRACT_FEED), CString("RAPID"));
        EXPECT_EQ(Text(&p, Phase::IDC_RETRACT_CAPTION), CString("Vitesse de retrait"));
        EXPECT_EQ(Text(&p, Phase::IDC_DISTANCE_CAPTION), CString("Dist Relevage Relative"));
        const std::vector<CString> passTypes = Items(&p, Phase::IDC_PASS_TYPE);
        ASSERT_EQ(passTypes.size(), 2u);
        EXPECT_EQ(passTypes[0], CString("Nbre de passes :"));
        EXPECT_EQ(passTypes[1], CString("Profondeur de passe:"));
        EXPECT_EQ(Combo(&p, Phase::IDC_PASS_TYPE)->GetCurSel(), 0);
        // A new drilling phase offers just "auto" as its number of passes.
        EXPECT_EQ(Items(&p, Phase::IDC_PASSES), std::vector<CString>{CString("auto")});
        // One pass: no retract feed; phase type 0: no retract distance; no pause: no delay.
        EXPECT_FALSE(Enabled(&p, Phase::IDC_RETRACT_FEED));
        EXPECT_FALSE(Enabled(&p, Phase::IDC_RETRACT_DISTANCE));
        EXPECT_FALSE(Enabled(&p, Phase::IDC_PAUSE_DELAY));
        UiTestSaveWindowImage(&p, DocImage("drilling_phase_dialog.png").c_str());
    });
    // What the dialog chose for the markers is the phase's now.
    EXPECT_EQ(phase.retract_feed, CString("DEFAUT"));
    EXPECT_EQ(phase.final_retract_feed, CString("RAPID"));
    EXPECT_EQ(phase.work_feed, CString("DEFAUT"));
}

TEST(DrillPhaseDialog, CycleTypesShowTheirControls)
{
    const int drillFields[] = {Phase::IDC_PHASE_TYPE, Phase::IDC_DEPTH_TYPE, Phase::IDC_PAUSE_DELAY,
                               Phase::IDC_PASSES, Phase::IDC_WORK_FEED, Phase::IDC_RETRACT_FEED,
                               Phase::IDC_FINAL_RETRACT_FEED, Phase::IDC_DEPTH, Phase::IDC_PASS_TYPE,
                               Phase::IDC_RETRACT_DISTANCE, Phase::IDC_PAUSE_TYPE};
    // Expected visibility for one cycle type. Type 8 swaps the drilling fields for a text box with
    // two file buttons, and type 7 adds the attack angle and the correction to the usual fields;
    // the other types listed share one layout.
    struct Row {
        int cycle;
        bool userCycle, attack, correction, spindles;
    };
    const Row rows[] = {
        {0, false, false, false, true}, {1, false, false, false, true}, {3, false, false, false, true},
        {5, false, false, false, true}, {6, false, false, false, true}, {7, false, true, true, true},
        {8, true, false, false, false},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.cycle);
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = static_cast<signed char>(row.cycle);
        phase.SetNewPhaseDefaults();
        rig.Run(phase, [&](Phase& p) {
            // The drilling fields and the user cycle's controls exclude each other: the same flag
            // is expected negated here and as it stands further down.
            for (int id : drillFields)
                EXPECT_EQ(Visible(&p, id), !row.userCycle) << id;
            for (int id : {Phase::IDC_SPINDLE_DOWN, Phase::IDC_SPINDLE_RETRACT, Phase::IDC_SPINDLE_DOWN_CAPTION,
                           Phase::IDC_SPINDLE_RETRACT_CAPTION})
                EXPECT_EQ(Visible(&p, id), row.spindles) << id;
            for (int id : {Phase::IDC_USER_CYCLE, Phase::IDC_READ_FILE, Phase::IDC_SAVE_FILE})
                EXPECT_EQ(Visible(&p, id), row.userCycle) << id;
            EXPECT_EQ(Visible(&p, Phase::IDC_ATTACK_ANGLE), row.attack);
            EXPECT_EQ(Visible(&p, Phase::IDC_ATTACK_CAPTION), row.attack);
            EXPECT_EQ(Visible(&p, Phase::IDC_ACTIVE_CORRECTION), row.correction);
            // The rapid approach belongs to every cycle, the user cycle's too.
            EXPECT_TRUE(Visible(&p, Phase::IDC_RAPID));
            if (row.userCycle) {
                // With both automatic scroll styles, a long program line moves sideways in the
                // multiline box instead of being wrapped.
                const DWORD style = p.GetDlgItem(Phase::IDC_USER_CYCLE)->GetStyle();
                EXPECT_TRUE(style & ES_MULTILINE);
                EXPECT_TRUE(style & ES_AUTOVSCROLL);
                EXPECT_TRUE(style & ES_AUTOHSCROLL);
                auto* save = static_cast<CButton*>(p.GetDlgItem(Phase::IDC_SAVE_FILE));
                auto* open = static_cast<CButton*>(p.GetDlgItem(Phase::IDC_READ_FILE));
                EXPECT_NE(save->GetBitmap(), nullptr);
                EXPECT_NE(open->GetBitmap(), nullptr);
                UiTestSaveWindowImage(&p, DocImage("drilling_phase_user_cycle.png").c_str());
            }
            // For these two cycles the dialog opens with an empty, locked retract feed. The lock
            // is not final: typing several passes opens the field, as the test of the passes
            // shows.
            if (row.cycle == 5 || row.cycle == 6) {
                EXPECT_EQ(Text(&p, Phase::IDC_RETRACT_FEED), CString(""));
                EXPECT_FALSE(Enabled(&p, Phase::IDC_RETRACT_FEED));
                EXPECT_FALSE(Enabled(&p, Phase::IDC_FINAL_RETRACT_FEED));
            }
            if (row.cycle == 7) {
                EXPECT_FALSE(Enabled(&p, Phase::IDC_DEPTH_TYPE));
                EXPECT_FALSE(Enabled(&p, Phase::IDC_PAUSE_TYPE));
                EXPECT_FALSE(Enabled(&p, Phase::IDC_PAUSE_DELAY));
                // Thread milling counts turns instead of passes, so its list has a single entry,
                // which is preselected and locked.
                EXPECT_EQ(Items(&p, Phase::IDC_PASS_TYPE),
                          std::vector<CString>{CString("Nbre de tours: (<0 = Chgmnt sens)")});
                EXPECT_EQ(Combo(&p, Phase::IDC_PASS_TYPE)->GetCurSel(), 0);
                EXPECT_FALSE(Enabled(&p, Phase::IDC_PASS_TYPE));
                EXPECT_EQ(Text(&p, Phase::IDC_RETRACT_CAPTION), CString("Vitesse approche Z"));
                EXPECT_EQ(Text(&p, Phase::IDC_DISTANCE_CAPTION), CString("Diam Nominal Taraudage"));
                // The phase type list changes with the cycle: thread milling has four kinds, from
                // right-hand tapping to left-hand threading.
                const std::vector<CString> kinds = Items(&p, Phase::IDC_PHASE_TYPE);
                ASSERT_EQ(kinds.size(), 4u);
                EXPECT_EQ(kinds[0], CString("Taraudage \xE0 droite"));
                EXPECT_EQ(kinds[3], CString("Filetage \xE0 gauche"));
                // Unlike drilling, which offers "auto", thread milling has no ready-made number to
                // choose.
                EXPECT_TRUE(Items(&p, Phase::IDC_PASSES).empty());
                // Thread milling always has its diameter.
                EXPECT_TRUE(Enabled(&p, Phase::IDC_RETRACT_DISTANCE));
                UiTestSaveWindowImage(&p, DocImage("drilling_phase_thread_milling.png").c_str());
            }
        });
    }
}

TEST(DrillPhaseDialog, PhaseTypeAboveTheListIsLimitedToItsLastItem)
{
    for (int cycle : {1, 7}) {
        SCOPED_TRACE(cycle);
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = static_cast<signed char>(cycle);
        phase.SetNewPhaseDefaults();
        // An index of 9 lies beyond both lists. With the four kinds of thread milling, for
        // example, it must come down to 3.
        phase.phase_type = 9;
        rig.Run(phase, [&](Phase& p) {
            CComboBox* c = Combo(&p, Phase::IDC_PHASE_TYPE);
            EXPECT_EQ(c->GetCurSel(), c->GetCount() - 1);
            // The phase's own index and name have to follow the limited selection, or the record
            // would disagree with what the dialog shows.
            EXPECT_EQ(p.phase_type, c->GetCount() - 1);
            CString last;
            c->GetLBText(c->GetCount() - 1, last);
            EXPECT_EQ(p.phase_type_name, last);
        });
    }
}

TEST(DrillPhaseDialog, ClosingTheTypeListsEnablesTheirFields)
{
    struct Row {
        int cycle, phaseType;
        bool distance;
    };
    // In drilling, type 0 has no retract distance while types 1 and 2 do. In thread milling the
    // field holds the nominal diameter and stays enabled for both types tried.
    const Row rows[] = {{1, 0, false}, {1, 1, true}, {1, 2, true}, {7, 0, true}, {7, 1, true}};
    for (const Row& row : rows) {
        // Packs both numbers into one trace value: cycle 7 with type 1 shows as 71.
        SCOPED_TRACE(row.cycle * 10 + row.phaseType);
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = static_cast<signed char>(row.cycle);
        phase.SetNewPhaseDefaults();
        // The phase starts on another type than the one to be chosen, so that the choice is a real
        // change: the row for type 2 starts at 0, the row for type 0 starts at 1.
        phase.phase_type = row.phaseType == 0 ? 1 : 0;
        rig.Run(phase, [&](Phase& p) {
            UiTestChooseComboItem(Combo(&p, Phase::IDC_PHASE_TYPE), row.phaseType);
            UiTestProcessEvents();
            EXPECT_EQ(p.phase_type, row.phaseType);
            EXPECT_EQ(Enabled(&p, Phase::IDC_RETRACT_DISTANCE), row.distance);
        });
    }
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 1;
    phase.SetNewPhaseDefaults();
    rig.Run(phase, [&](Phase& p) {
        // The pause list works both ways: entry 1 opens the delay field and entry 0 locks it
        // again. The phase's type and name are updated while the dialog is still open.
        UiTestChooseComboItem(Combo(&p, Phase::IDC_PAUSE_TYPE), 1);
        EXPECT_TRUE(Enabled(&p, Phase::IDC_PAUSE_DELAY));
        EXPECT_EQ(p.pause_type_name, CString("A chaque passe"));
        UiTestChooseComboItem(Combo(&p, Phase::IDC_PAUSE_TYPE), 0);
        EXPECT_FALSE(Enabled(&p, Phase::IDC_PAUSE_DELAY));
        EXPECT_EQ(p.pause_type, 0);
    });
}

TEST(DrillPhaseDialog, PassesDecideTheRetractFeed)
{
    struct Row {
        int cycle;
        const char* passes;
        bool retract;
    };
    // A single pass has nothing to retract between passes, so the feed stays locked; two or more
    // open it. Cycles 5 and 6 follow the same rule, although they open with the field locked.
    const Row rows[] = {
        {1, "1", false}, {1, "3", true}, {0, "2", true}, {5, "3", true}, {6, "1", false}, {6, "3", true},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cycle) + " " + row.passes);
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = static_cast<signed char>(row.cycle);
        phase.SetNewPhaseDefaults();
        rig.Run(phase, [&](Phase& p) {
            UiTestTypeText(&p, Phase::IDC_PASSES, row.passes);
            // Moving the focus to another control ends the edit in the passes field, so the dialog
            // reacts to the complete text.
            UiTestFocus(&p, Phase::IDC_RAPID);
            UiTestProcessEvents();
            EXPECT_EQ(Enabled(&p, Phase::IDC_RETRACT_FEED), row.retract);
        });
    }
    // Thread milling and user cycles leave it as the opening set it.
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 7;
    phase.SetNewPhaseDefaults();
    rig.Run(phase, [&](Phase& p) {
        // The state is compared with the one found at the opening, not with a fixed value, because
        // the rule is that typing a number changes nothing here.
        const bool before = Enabled(&p, Phase::IDC_RETRACT_FEED);
        UiTestTypeText(&p, Phase::IDC_PASSES, "3");
        UiTestFocus(&p, Phase::IDC_RAPID);
        UiTestProcessEvents();
        EXPECT_EQ(Enabled(&p, Phase::IDC_RETRACT_FEED), before);
    });
}

TEST(DrillPhaseDialog, NumberOfPassesBecomesWhole)
{
    struct Row {
        int cycle, passType;
        const char* typed;
        const char* shown;
    };
    // Drilling rounds up and never goes below one pass: 2.2 becomes 3, while 0.4 and -2 become 1.
    // The word "auto" is kept, and so is 2.6 when the pass type is a depth. Thread milling cuts
    // the fraction off and keeps the sign, which stands for a change of direction: 3.7 becomes 3
    // and -2.5 becomes -2.
    const Row rows[] = {
        {1, 0, "2.6", "3"},  {1, 0, "2.2", "3"}, {1, 0, "0.4", "1"}, {1, 0, "-2", "1"}, {1, 0, "4", "4"},
        {1, 0, "auto", "auto"}, {1, 1, "2.6", "2.6"}, {7, 0, "3.7", "3"}, {7, 0, "-2.5", "-2"},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(std::to_string(row.cycle) + " " + row.typed);
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = static_cast<signed char>(row.cycle);
        phase.SetNewPhaseDefaults();
        // Set after the defaults, so that the row's pass type is the one the dialog opens with.
        phase.pass_type = row.passType;
        rig.Run(phase, [&](Phase& p) {
            UiTestTypeText(&p, Phase::IDC_PASSES, row.typed);
            UiTestFocus(&p, Phase::IDC_RAPID);
            UiTestProcessEvents();
            EXPECT_EQ(Text(&p, Phase::IDC_PASSES), CString(row.shown));
            UiTestClickButton(&p, IDOK);
        });
        // The whole number, not the text as typed, must also be what the phase keeps after OK.
        EXPECT_EQ(phase.passes.text, CString(row.shown));
    }
}

TEST(DrillPhaseDialog, SpindleSpeedsAreChecked)
{
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 1;
    phase.SetNewPhaseDefaults();
    // The word "DEFAUT" is an accepted speed: the downward one stays untouched and must pass the
    // check on OK and reach the record.
    phase.spindle_down.text = "DEFAUT";
    phase.spindle_retract.text = "DEFAUT";
    const INT_PTR answer = rig.Run(phase, [&](Phase& p) {
        // The second character is the letter O, not a zero, so the text is not a number.
        UiTestTypeText(&p, Phase::IDC_SPINDLE_RETRACT, "1O00");
        UiTestFocus(&p, Phase::IDC_RAPID);
        UiTestProcessEvents();
        EXPECT_GE(UiTestBeepCount(), 1);
        EXPECT_TRUE(UiTestHasFocus(&p, Phase::IDC_SPINDLE_RETRACT));
        // The low word is the start of the selection and the high word its end. From 0 to 4 covers
        // all four characters, so the next typing replaces the wrong speed.
        const DWORD sel = Combo(&p, Phase::IDC_SPINDLE_RETRACT)->GetEditSel();
        EXPECT_EQ(LOWORD(sel), 0);
        EXPECT_EQ(HIWORD(sel), 4);
        // OK refuses it too.
        const int beeps = UiTestBeepCount();
        UiTestClickButton(&p, IDOK);
        EXPECT_TRUE(IsWindow(p.m_hWnd) && p.IsWindowVisible());
        EXPECT_GT(UiTestBeepCount(), beeps);
        UiTestTypeText(&p, Phase::IDC_SPINDLE_RETRACT, "1200");
        UiTestClickButton(&p, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(phase.spindle_down.text, CString("DEFAUT"));
    EXPECT_EQ(phase.spindle_retract.text, CString("1200"));
    EXPECT_NE(Stored(phase).find("<PHASE_SPINDLE_SPEED DOWN=\"DEFAUT\", RETRACT=\"1200\"/>"), std::string::npos);
}

TEST(DrillPhaseDialog, FormulasOnOk)
{
    // An attack angle that does not evaluate keeps the dialog open.
    {
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = 7;
        phase.SetNewPhaseDefaults();
        std::vector<std::string> shown;
        // Answers message boxes in place of a user, who is not there in a headless run; a real box
        // would wait for a click.
        MessageBoxHandler previous = SetMessageBoxHandler([&](const MessageBoxRequest& r) {
            shown.push_back(r.text.str());
            return IDOK;
        });
        const INT_PTR answer = rig.Run(phase, [&](Phase& p) {
            // A leading multiplication sign has no left operand, so the formula cannot be
            // evaluated. OK must leave the dialog open until the angle is corrected to 45.
            UiTestTypeText(&p, Phase::IDC_ATTACK_ANGLE, "*45");
            UiTestClickButton(&p, IDOK);
            EXPECT_TRUE(IsWindow(p.m_hWnd) && p.IsWindowVisible());
            UiTestTypeText(&p, Phase::IDC_ATTACK_ANGLE, "45");
            UiTestClickButton(&p, IDOK);
        });
        // The handler refers to the local list of texts, so it has to be taken out before that
        // list goes out of scope.
        SetMessageBoxHandler(previous);
        EXPECT_EQ(answer, IDOK);
        EXPECT_EQ(phase.attack_angle.GetValue(), 45);
    }
    // The retract distance keeps its variables as typed.
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 1;
    phase.SetNewPhaseDefaults();
    // Type 1 is needed because the retract distance is locked for type 0 in drilling.
    phase.phase_type = 1;
    const INT_PTR answer = rig.Run(phase, [&](Phase& p) {
        UiTestTypeText(&p, Phase::IDC_RETRACT_DISTANCE, "$diam/2");
        UiTestClickButton(&p, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    // The formula itself is kept, not a computed number, so that the variable can still be
    // resolved later.
    EXPECT_EQ(phase.retract_distance.text, CString("$diam/2"));
    EXPECT_NE(Stored(phase).find("UP_DISTANCE_INC=\"$diam/2\""), std::string::npos);
}

TEST(DrillPhaseDialog, EnterWithoutCtrlTellsTheOwner)
{
    for (const bool ctrl : {false, true}) {
        SCOPED_TRACE(ctrl);
        PhaseRig rig;
        Phase phase;
        phase.cycle_type = 1;
        phase.SetNewPhaseDefaults();
        rig.Run(phase, [&](Phase& p) {
            UiTestFocus(&p, Phase::IDC_DEPTH);
            UiTestKey(&p, VK_RETURN, ctrl ? MK_CONTROL : 0);
            UiTestProcessEvents();
        });
        // A command posted to the owner may still be waiting when the dialog has ended, so the
        // queue is emptied before counting.
        UiTestProcessEvents();
        int oks = 0;
        for (UINT c : rig.owner.commands)
            oks += c == IDOK ? 1 : 0;
        // Plain Enter must reach the owner as exactly one IDOK; with Ctrl held down, none may
        // arrive.
        EXPECT_EQ(oks, ctrl ? 0 : 1);
    }
}

TEST(DrillPhaseDialog, HelpTopic)
{
    CString topic;
    // The handler captures nothing, so it reaches the local topic through this static pointer. The
    // assignment below is separate from the initialization, which would happen just once if the
    // test were repeated in one process.
    static CString* s_topic = nullptr;
    s_topic = &topic;
    SetHoleHelpHandler([](const CString& t) { *s_topic = t; });
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 1;
    phase.SetNewPhaseDefaults();
    rig.Run(phase, [](Phase& p) { UiTestPressKey(&p, VK_F1); });
    // The topic is a local variable, so the handler must be gone before the test returns.
    SetHoleHelpHandler(nullptr);
    EXPECT_EQ(topic, CString("000187"));
}

namespace {

// A temporary data folder that lives as long as the object. The tests declare it before the
// document and the rig, so it is removed after both are gone.
struct ScratchData {
    ScratchData()
    {
        // The process id in the name keeps test processes that run at the same time out of each
        // other's folder.
        dir = fs::temp_directory_path() / ("mivo_phase_" + std::to_string(getpid()));
        fs::create_directories(dir / "cycles");
    }
    ~ScratchData()
    {
        std::error_code ec;
        // The overload with an error code reports a failed removal there instead of throwing,
        // which would end the program if it happened in a destructor.
        fs::remove_all(dir, ec);
    }
    fs::path dir;
};

} // namespace

TEST(DrillPhaseDialog, UserCycleFiles)
{
    ScratchData data;
    // Makes the scratch folder the data folder, which is why the file dialog below suggests a path
    // in its "cycles" folder.
    CDataFolderDocument doc(data.dir.string());
    const fs::path three = data.dir / "three.txt";
    {
        std::ofstream out(three);
        out << "G0 X10\nG1 Z-2 F100\nG0 Z5\n";
    }
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 8;
    phase.SetNewPhaseDefaults();
    const fs::path saved = data.dir / "saved.cyc";
    const INT_PTR answer = rig.Run(phase, [&](Phase& p) {
        // A file that cannot be opened changes nothing.
        UiTestTypeText(&p, Phase::IDC_USER_CYCLE, "M0");
        // The answer is queued before the click, because the click opens the file dialog and needs
        // the answer at once. The same holds for the other file steps.
        UiTestPushFileDialogAnswer((data.dir / "missing.txt").string().c_str());
        UiTestClickButton(&p, Phase::IDC_READ_FILE);
        EXPECT_EQ(Text(&p, Phase::IDC_USER_CYCLE), CString("M0"));
        ASSERT_EQ(UiTestFileDialogs().size(), 1u);
        const UiTestFileDialogRecord& r = UiTestFileDialogs()[0];
        EXPECT_TRUE(r.open);
        EXPECT_EQ(r.filter, CString("Fichiers Txt (*.TXT)|*.txt|Tous les fichiers (*.*)|*.*||"));
        EXPECT_EQ(r.defExt, CString("txt"));
        EXPECT_EQ(fs::path(r.fileName.GetString()), data.dir / "cycles" / "user_cycle.txt");
        EXPECT_TRUE(r.flags & OFN_FILEMUSTEXIST);
        EXPECT_TRUE(r.flags & OFN_HIDEREADONLY);
        // Three lines.
        UiTestPushFileDialogAnswer(three.string().c_str());
        UiTestClickButton(&p, Phase::IDC_READ_FILE);
        // The file has bare line feeds, while a multiline edit box needs a carriage return before
        // each. The last line keeps its line end as well.
        EXPECT_EQ(Text(&p, Phase::IDC_USER_CYCLE), CString("G0 X10\r\nG1 Z-2 F100\r\nG0 Z5\r\n"));
        // Saved as typed: the controls are read first.
        p.SetDlgItemText(Phase::IDC_USER_CYCLE, "G0 X1\r\nG0 Y2\r\n");
        UiTestPushFileDialogAnswer(saved.string().c_str());
        UiTestClickButton(&p, Phase::IDC_SAVE_FILE);
        // The records add up over the run: the failed reading, the successful one and now the
        // saving, which is at index 2.
        ASSERT_EQ(UiTestFileDialogs().size(), 3u);
        EXPECT_FALSE(UiTestFileDialogs()[2].open);
        EXPECT_EQ(UiTestFileDialogs()[2].defExt, CString("cyc"));
        EXPECT_TRUE(UiTestFileDialogs()[2].flags & OFN_OVERWRITEPROMPT);
        // Reading the first file again after saving makes the phase end with a text different from
        // the saved one, so the two checks below cannot be confused.
        UiTestPushFileDialogAnswer(three.string().c_str());
        UiTestClickButton(&p, Phase::IDC_READ_FILE);
        UiTestClickButton(&p, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    std::ifstream in(saved);
    // Iterators over the stream buffer take the bytes as they are, without skipping white space,
    // so the line ends can be compared too.
    std::string savedText((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    // Each line and its line feed, which text mode writes as a Windows text file has it.
    EXPECT_EQ(savedText, "G0 X1\r\nG0 Y2\r\n");
    EXPECT_EQ(phase.user_cycle, CString("G0 X10\r\nG1 Z-2 F100\r\nG0 Z5\r\n"));
    const std::vector<std::string> lines = cycletest::Lines(Stored(phase));
    int userLines = 0;
    for (const std::string& l : lines)
        userLines += l.rfind("  USER CYCLE = ", 0) == 0 ? 1 : 0;
    EXPECT_EQ(userLines, 3);
    EXPECT_NE(Stored(phase).find("  USER CYCLE = G1 Z-2 F100"), std::string::npos);
}

TEST(DrillPhaseDialog, LongUserLineSurvivesOk)
{
    ScratchData data;
    CDataFolderDocument doc(data.dir.string());
    // Four characters and 296 digits make a line of 300, to show that neither reading the file nor
    // OK cuts a long line.
    const std::string longLine = "G1 X" + std::string(296, '1');
    const fs::path file = data.dir / "long.txt";
    {
        std::ofstream out(file);
        out << longLine << "\nG0 Z5\n";
    }
    PhaseRig rig;
    Phase phase;
    phase.cycle_type = 8;
    phase.SetNewPhaseDefaults();
    const INT_PTR answer = rig.Run(phase, [&](Phase& p) {
        UiTestPushFileDialogAnswer(file.string().c_str());
        UiTestClickButton(&p, Phase::IDC_READ_FILE);
        UiTestClickButton(&p, IDOK);
    });
    EXPECT_EQ(answer, IDOK);
    EXPECT_EQ(phase.user_cycle, CString((longLine + "\r\nG0 Z5\r\n").c_str()));
    // The line feed in the searched text proves that the record ends right after the last digit,
    // so the long line was neither split nor shortened.
    EXPECT_NE(Stored(phase).find("  USER CYCLE = " + longLine + "\n"), std::string::npos);
}
