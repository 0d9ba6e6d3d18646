// The hole-milling phase dialog "Définition de la Phase" (template 30117) driven headless on
// the real main frame and document: its rules, the lateral overlap, the profile menu, the
// swept profile built from picked elements, and the picks of its values with the dialogs
// hidden and back.
#include "../../../picking/tests/PickFixture.h"
#include "../../../picking/tests/SketcherStandIn.h"

#include "ToolPagesTestKit.h"

#include <cmath>

#include "controls/ListCtrlEx.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "geometry/Arc_type.h"
#include "geometry/ElPick.h"
#include "geometry/Point_type.h"
#include "geometry/Segment_type.h"
#include "tools/Cycles_percages.h"
#include "tools/DefUsi.h"
#include "tools/HoleMillPhase.h"

namespace holemill_test {

using namespace pickfix;
using H = CCycles_percage_phases_mill;

// The index is checked against the count before GetLBText, so a missing control or an index past
// the end gives an empty string and a failed comparison instead of a bad read. The cast is
// unchecked, so the id must be that of a combo box.
CString ComboItem(CWnd* d, int id, int i)
{
    auto* c = static_cast<CComboBox*>(d->GetDlgItem(id));
    CString s;
    if (c && i < c->GetCount())
        c->GetLBText(i, s);
    return s;
}

// Gives -1 for a missing control, so that it cannot be mistaken for a combo that exists and is
// empty, which gives 0.
int ComboCount(CWnd* d, int id)
{
    auto* c = static_cast<CComboBox*>(d->GetDlgItem(id));
    return c ? c->GetCount() : -1;
}

// A pick list over elements that the test owns; the records go with it.
struct Picked {
    CPickListRef list;
    ~Picked()
    {
        // Deletes the pick records only. Their elements belong to the fixture and are deleted in
        // TearDown, which runs after the test body, so a record never outlives the element it
        // points to.
        while (!list.IsEmpty())
            delete list.RemoveHead();
    }
    // Returns itself so that picks can be chained. The order of the calls is the order of picking,
    // and it matters: without a point, the start of the first element becomes the origin of the
    // profile.
    Picked& Add(CGraphicElem* e, double x = 0, double y = 0, double z = 0)
    {
        list.AddTail(new ElPick(e, nullptr, x, y, z));
        return *this;
    }
};

// Each geometry gives two entries, its start and then its end, so two joined segments give four
// points with the joint present twice. Elements that are not geometries are skipped. The profile
// is dereferenced at once and must not be null.
std::vector<CVector> Points(CGrElemTree* profile)
{
    std::vector<CVector> out;
    for (POSITION pos = profile->GetHeadPosition(); pos;)
        if (auto* g = dynamic_cast<CGeometrie*>(profile->GetNext(pos))) {
            out.push_back(Elem_StartPoint(*g));
            double x, y, z;
            g->GetEndPoint(x, y, z);
            out.push_back(CVector(x, y, z));
        }
    return out;
}

class HoleMillPhaseTest : public PickViewTest {
protected:
    void SetUp() override
    {
        PickViewTest::SetUp();
        // Created after the base fixture is up and reset before the base is torn down, so the
        // phase lives entirely within the life of the frame and the document.
        phase = std::make_unique<H>(nullptr);
        // The diameter must not be 0, because OK is refused for it; the test of that refusal
        // overwrites this value.
        phase->diameter = "12";
        phase->depth = "5";
        phase->start_altitude = "0";
    }
    void TearDown() override
    {
        // The phase goes first, then the elements its profile may have been built from, then the
        // base fixture.
        phase.reset();
        for (CGraphicElem* e : owned)
            delete e;
        owned.clear();
        PickViewTest::TearDown();
    }
    // Registers an element for deletion in TearDown and returns it with its own type, so that it
    // can be created inside an Add call. An element that something else deletes must not be passed
    // here, or it would be deleted twice.
    template <class T>
    T* Own(T* e)
    {
        owned.push_back(e);
        return e;
    }
    // The dialog run with a step, then closed by the button.
    INT_PTR Run(std::function<void(CDialog&)> step, int close = IDCANCEL)
    {
        // The step is queued before DoModal because DoModal returns only once the dialog has
        // closed. An ASSERT that fails in the step leaves just that lambda, so the button below is
        // still clicked and the modal loop still ends.
        UiTestPushDialogStep([step, close](CDialog& d) {
            step(d);
            // A step may have closed the dialog itself; there is then no window left to click in.
            if (d.m_hWnd)
                UiTestClickButton(&d, close);
        });
        return phase->DoModal();
    }
    // Plays the user's click: the record is put straight into the running pick tool, which is then
    // asked whether it has enough. The element may be null for a pick of a bare point. The events
    // are processed before returning, so callers can check the restored dialogs and the new values
    // at once.
    void CompletePick(CGraphicElem* e, const CVector& at)
    {
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        pick->GetPicked().AddTail(new ElPick(e, nullptr, at.x, at.y, at.z));
        pick->CheckComplete();
        UiTestProcessEvents();
    }

    std::unique_ptr<H> phase;
    std::vector<CGraphicElem*> owned;
};

TEST_F(HoleMillPhaseTest, AChamferPhaseShowsTheContactPosition)
{
    // With a chamfer the lateral overlap list is reused for the contact position, so its caption,
    // its entries and its rule on losing the focus all differ from those of a plain phase.
    phase->chamfer = 1;
    Run([](CDialog& dlg) {
        EXPECT_FALSE(Visible(&dlg, H::IDC_SIDE_ALLOWANCE));
        EXPECT_FALSE(Visible(&dlg, H::IDC_BOTTOM_ALLOWANCE));
        EXPECT_TRUE(Visible(&dlg, H::IDC_LATERAL_PASS_TYPE));
        EXPECT_FALSE(Visible(&dlg, H::IDC_LATERAL_CAPTION));
        EXPECT_EQ(ItemText(&dlg, H::IDC_OVERLAP_CAPTION), CString("Position Pt Contact"));
        ASSERT_EQ(ComboCount(&dlg, H::IDC_LATERAL_OVERLAP), 5);
        EXPECT_EQ(ComboItem(&dlg, H::IDC_LATERAL_OVERLAP, 0), CString("Milieu"));
        EXPECT_EQ(ComboItem(&dlg, H::IDC_LATERAL_OVERLAP, 3), CString("Haut-0.2"));
        EXPECT_EQ(ComboItem(&dlg, H::IDC_LATERAL_OVERLAP, 4), CString("Bas+0.2"));
        EXPECT_EQ(ItemText(&dlg, H::IDC_LATERAL_OVERLAP), CString("Milieu"));
        EXPECT_FALSE(Visible(&dlg, H::IDC_PROFILE));
        // Leaving the list keeps the contact position.
        UiTestFocus(&dlg, H::IDC_LATERAL_OVERLAP);
        UiTestFocus(&dlg, H::IDC_RAPID);
        EXPECT_EQ(ItemText(&dlg, H::IDC_LATERAL_OVERLAP), CString("Milieu"));
    });
    // Run closes with Cancel by default, so this also shows that the text is in the phase although
    // the dialog was not accepted.
    EXPECT_EQ(phase->lateral_overlap.text, CString("Milieu"));
}

TEST_F(HoleMillPhaseTest, PathFollowingOffersTwoCorrections)
{
    phase->type = 2;
    // Correction 2 is the third entry, which path following does not have: its list holds only 0
    // and 1. The phase must therefore come out with 1, the last entry that exists.
    phase->correction = 2;
    Run([](CDialog& dlg) {
        EXPECT_EQ(ComboCount(&dlg, H::IDC_CORRECTION), 2);
        EXPECT_EQ(ItemText(&dlg, H::IDC_CORRECTION), CString("Corr+Parcours centre outil"));
        EXPECT_FALSE(Visible(&dlg, H::IDC_ACTIVE_CORRECTION));
        // Another type brings the third entry back, but the correction already lowered to 1 does
        // not return to 2.
        UiTestChooseComboItem(dlg.GetDlgItem(H::IDC_TYPE), 1);
        EXPECT_EQ(ComboCount(&dlg, H::IDC_CORRECTION), 3);
    });
    EXPECT_EQ(phase->correction, 1);
}

TEST_F(HoleMillPhaseTest, AHelicalRiseForcesTheDiameter)
{
    Run([&](CDialog& dlg) {
        EXPECT_EQ(ComboCount(&dlg, H::IDC_RISE_VALUE_TYPE), 2);
        // A helical rise adds a third value type at index 2, selects it and locks the list. The
        // phase is read while the dialog is still open, since the choice is stored at once.
        UiTestChooseComboItem(dlg.GetDlgItem(H::IDC_RISE_TYPE), 1);
        EXPECT_EQ(ComboCount(&dlg, H::IDC_RISE_VALUE_TYPE), 3);
        EXPECT_EQ(ItemText(&dlg, H::IDC_RISE_VALUE_TYPE), CString("Diametre"));
        EXPECT_FALSE(Enabled(&dlg, H::IDC_RISE_VALUE_TYPE));
        EXPECT_TRUE(Enabled(&dlg, H::IDC_RISE_SLOPE));
        EXPECT_EQ(phase->rise_value_type, 2);
        // Back from the helix the third entry disappears, so a stored 2 would point past the end
        // of the list; the value type falls back to 0.
        UiTestChooseComboItem(dlg.GetDlgItem(H::IDC_RISE_TYPE), 0);
        EXPECT_EQ(ComboCount(&dlg, H::IDC_RISE_VALUE_TYPE), 2);
        EXPECT_EQ(phase->rise_value_type, 0);
        EXPECT_TRUE(Enabled(&dlg, H::IDC_RISE_VALUE_TYPE));
        EXPECT_FALSE(Enabled(&dlg, H::IDC_RISE_SLOPE));
        // No rise: nothing of it can be edited.
        UiTestChooseComboItem(dlg.GetDlgItem(H::IDC_RISE_TYPE), 2);
        EXPECT_FALSE(Enabled(&dlg, H::IDC_RISE_VALUE));
        EXPECT_FALSE(Enabled(&dlg, H::IDC_RISE_SLOPE));
        // A helical plunge opens its slope and helix diameter.
        EXPECT_FALSE(Enabled(&dlg, H::IDC_PLUNGE_SLOPE));
        UiTestChooseComboItem(dlg.GetDlgItem(H::IDC_PLUNGE_TYPE), 1);
        EXPECT_TRUE(Enabled(&dlg, H::IDC_PLUNGE_SLOPE));
        EXPECT_TRUE(Enabled(&dlg, H::IDC_HELIX_DIAMETER));
    });
}

TEST_F(HoleMillPhaseTest, TheLateralOverlapTexts)
{
    Run([&](CDialog& dlg) {
        // A bare number is a length in mm and a percentage is capped at 100, both printed with two
        // decimals. So 35 gives 35.00mm and 150% gives 100.00%. An empty text and any case of
        // "auto" shown here give auto.
        struct Case {
            const char* typed;
            const char* shown;
        } cases[] = {{"35", "35.00mm"}, {"150%", "100.00%"}, {"", "auto"}, {"12.5%", "12.50%"}, {"Auto", "auto"}};
        for (const Case& c : cases) {
            SCOPED_TRACE(c.typed);
            // The text is normalised when the list loses the focus, so the list must have it
            // first. From the second case on the focus sits on the other control, and moving it
            // there again would trigger nothing.
            UiTestFocus(&dlg, H::IDC_LATERAL_OVERLAP);
            dlg.GetDlgItem(H::IDC_LATERAL_OVERLAP)->SetWindowText(c.typed);
            UiTestFocus(&dlg, H::IDC_RAPID);
            EXPECT_EQ(ItemText(&dlg, H::IDC_LATERAL_OVERLAP), CString(c.shown));
        }
    });
}

TEST_F(HoleMillPhaseTest, AZeroDiameterKeepsTheDialogOpen)
{
    // Static because the handler below captures nothing and could not reach an ordinary local.
    static CString topic;
    SetHoleHelpHandler([](const CString& t) { topic = t; });
    phase->diameter = "0";
    // The first OK is refused and must leave the dialog usable. F1, the corrected diameter and the
    // type are then handled in that same dialog, and only the second OK ends DoModal.
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, IDOK);
        EXPECT_TRUE(dlg.m_hWnd && dlg.IsWindowVisible());
        UiTestPressKey(&dlg, VK_F1);
        UiTestTypeText(&dlg, H::IDC_DIAMETER, "10");
        UiTestChooseComboItem(dlg.GetDlgItem(H::IDC_TYPE), 1);
        UiTestClickButton(&dlg, IDOK);
    });
    EXPECT_EQ(phase->DoModal(), IDOK);
    ASSERT_GE(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], CString("Erreur: Le Diametre ne peut pas \xEAtre \xE0 zero !"));
    EXPECT_EQ(phase->type_name, CString("Contournage"));
    EXPECT_EQ(phase->diameter.GetValue(), 10);
    EXPECT_EQ(topic, CString("030117"));
    // The handler is set through a free function and would otherwise stay in place for the tests
    // that follow.
    SetHoleHelpHandler(nullptr);
}

TEST_F(HoleMillPhaseTest, SweptProfileFromPickedElements)
{
    // Left of its reference point: mirrored to positive X.
    {
        // The picks lie in the XZ plane and the profile comes out flat, with Z at 0. Measured from
        // the point at the origin, X -10 and -12 become 10 and 12, hence the largest value of 12
        // below.
        Picked p;
        p.Add(Own(new CPoint_type(0, 0, 0)))
            .Add(Own(new CSegment_type(-10, 0, 0, -10, 0, -5)))
            .Add(Own(new CSegment_type(-10, 0, -5, -12, 0, -8)));
        phase->SetSweptProfileFromElements(&p.list);
        ASSERT_NE(phase->GetSweptProfile(), nullptr);
        double largest = -1;
        for (const CVector& v : Points(phase->GetSweptProfile())) {
            EXPECT_GT(v.x, -1e-9);
            EXPECT_NEAR(v.z, 0, 1e-9);
            largest = std::max(largest, v.x);
        }
        EXPECT_NEAR(largest, 12, 1e-9);
    }
    // Both ends at one X: upwards.
    {
        // Both ends are at X 5, so the distance to the axis cannot decide the direction. The
        // height does: the first point must be lower in Y than the last.
        Picked p;
        p.Add(Own(new CPoint_type(0, 0, 0)))
            .Add(Own(new CSegment_type(5, 0, 0, 8, 0, -5)))
            .Add(Own(new CSegment_type(8, 0, -5, 5, 0, -10)));
        phase->SetSweptProfileFromElements(&p.list);
        const std::vector<CVector> v = Points(phase->GetSweptProfile());
        ASSERT_EQ(v.size(), 4u);
        EXPECT_NEAR(v.front().x, 5, 1e-9);
        EXPECT_NEAR(v.back().x, 5, 1e-9);
        EXPECT_LT(v.front().y, v.back().y);
    }
    // Any other: ends nearer the axis; without a point the first element's start is the origin.
    {
        // The start (12, 0, 3) becomes the origin, so the ends lie at X 0 and at 18 - 12 = 6. The
        // profile must finish at the end nearer the axis, so it runs from 6 to 0, against the
        // order of picking.
        Picked p;
        p.Add(Own(new CSegment_type(12, 0, 3, 18, 0, -2))).Add(Own(new CSegment_type(18, 0, -2, 18, 0, -8)));
        // Bytes of an earlier sketch, there to show that building a profile from picked elements
        // empties them.
        phase->SetSketchData(reinterpret_cast<const BYTE*>("abc"), 3);
        phase->SetSweptProfileFromElements(&p.list);
        const std::vector<CVector> v = Points(phase->GetSweptProfile());
        ASSERT_EQ(v.size(), 4u);
        EXPECT_LT(v.back().x, v.front().x);
        bool origin = false;
        for (const CVector& q : v)
            origin = origin || q.Length() < 1e-9;
        EXPECT_TRUE(origin);
        EXPECT_TRUE(phase->GetSketchData().empty());
    }
    // Nothing picked: no profile.
    Picked none;
    // An empty list does not keep the profile of the block above; it replaces it with null.
    phase->SetSweptProfileFromElements(&none.list);
    EXPECT_EQ(phase->GetSweptProfile(), nullptr);
}

TEST_F(HoleMillPhaseTest, StraightProfileRemovesTheProfileAndTheSketch)
{
    Picked p;
    p.Add(Own(new CSegment_type(5, 0, 0, 5, 0, -10)));
    phase->SetSweptProfileFromElements(&p.list);
    // Set after the profile, because building a profile from elements clears the sketch.
    phase->SetSketchData(reinterpret_cast<const BYTE*>("sketch"), 6);
    Run([&](CDialog& dlg) {
        EXPECT_EQ(ItemText(&dlg, H::IDC_PROFILE), CString("Profil\xE9"));
        EXPECT_FALSE(Enabled(&dlg, H::IDC_DIAMETER));
        EXPECT_FALSE(Enabled(&dlg, H::IDC_PICK_DEPTH));
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, DocImage("hole_milling_phase_30117_swept_profile.png").c_str()));
        // Cancel at the question: all stays.
        UiTestPushMenuAnswer(H::ID_PROFILE_STRAIGHT);
        // The menu and the question are modal, so their answers are queued before the click that
        // opens them, one of each per click.
        UiTestPushMessageBoxAnswer(IDCANCEL);
        UiTestClickButton(&dlg, H::IDC_PROFILE);
        EXPECT_NE(phase->GetSweptProfile(), nullptr);
        UiTestPushMenuAnswer(H::ID_PROFILE_STRAIGHT);
        UiTestPushMessageBoxAnswer(IDOK);
        UiTestClickButton(&dlg, H::IDC_PROFILE);
        EXPECT_EQ(phase->GetSweptProfile(), nullptr);
        EXPECT_TRUE(phase->GetSketchData().empty());
        EXPECT_EQ(ItemText(&dlg, H::IDC_PROFILE), CString("Profil droit"));
        EXPECT_TRUE(Enabled(&dlg, H::IDC_DIAMETER));
        EXPECT_TRUE(Enabled(&dlg, H::IDC_DEPTH));
        EXPECT_TRUE(Enabled(&dlg, H::IDC_START_ALTITUDE));
    });
    // One question for each of the two clicks, the cancelled one included.
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0],
              CString("Etes vous sur de vouloir detruire les \xE9l\xE9ments s\xE9lectionn\xE9s ?"));
}

TEST_F(HoleMillPhaseTest, PicksOfTheValuesWithTheDialogsHidden)
{
    // The phase dialog opened by the drilling page of a definition dialog.
    CDefUsi def;
    def.tool->Family = TOOL_FAMILY_MILL;
    auto* page = new CCycles_percages;
    page->cycle_type = 9;
    def.SetCycle(page);
    // The edited definition is held through a pointer to this local, so it is cleared again before
    // the function ends.
    DefUsi_SetEdited(&def);
    // The arc has radius 10 about the origin, so its pick must give a diameter of 20. The segment
    // below is 7.5 long, the depth expected from it.
    auto* arc = Draw(new CArc_type(CVector(10, 0, 0), CVector(-10, 0, 0), 1, CVector(0, 0, 0)));
    auto* seg = Draw(new CSegment_type(0, 0, 0, 0, 0, -7.5));
    CDialog* defDialog = nullptr;
    // The steps are used in the order in which the dialogs open. The click on Add opens the phase
    // dialog and returns only when that one has closed, so defDialog is set before it for the
    // second step to read.
    UiTestPushDialogStep([&](CDialog& dd) {
        defDialog = &dd;
        UiTestClickButton(page, CCycles_percages::IDC_ADD);
        UiTestClickButton(&dd, IDCANCEL);
    });
    UiTestPushDialogStep([&](CDialog& pd) {
        auto& ph = static_cast<H&>(pd);
        // The diameter: both dialogs hidden while the pick runs.
        UiTestClickButton(&pd, H::IDC_PICK_DIAMETER);
        EXPECT_FALSE(pd.IsWindowVisible());
        EXPECT_FALSE(defDialog->IsWindowVisible());
        // The frame must accept input during the pick, although two modal dialogs are still
        // running.
        EXPECT_TRUE(frame->IsWindowEnabled());
        EXPECT_EQ(H::PickingValue(), H::PICK_DIAMETER);
        CompletePick(arc, CVector(10, 0, 0));
        EXPECT_TRUE(pd.IsWindowVisible());
        EXPECT_TRUE(defDialog->IsWindowVisible());
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        EXPECT_DOUBLE_EQ(ph.diameter.GetValue(), 20);
        EXPECT_EQ(ItemText(&pd, H::IDC_DIAMETER), CString("20"));
        // Without an arc: 0.
        UiTestClickButton(&pd, H::IDC_PICK_DIAMETER);
        // The segment has no diameter to give, and the 20 of the previous pick must not survive.
        CompletePick(seg, CVector(0, 0, -1));
        EXPECT_DOUBLE_EQ(ph.diameter.GetValue(), 0);
        // The depth: a segment's length, else the start altitude less the point's Z.
        UiTestTypeText(&pd, H::IDC_START_ALTITUDE, "2");
        UiTestClickButton(&pd, H::IDC_PICK_DEPTH);
        // The length 7.5 wins over the picked point, which would have given 2 - (-3) = 5.
        CompletePick(seg, CVector(0, 0, -3));
        EXPECT_DOUBLE_EQ(ph.depth.GetValue(), 7.5);
        UiTestClickButton(&pd, H::IDC_PICK_DEPTH);
        // Without an element the start altitude counts: 2 - (-6) = 8.
        CompletePick(nullptr, CVector(4, 4, -6));
        EXPECT_DOUBLE_EQ(ph.depth.GetValue(), 8);
        // The altitude: the point's Z.
        UiTestClickButton(&pd, H::IDC_PICK_ALTITUDE);
        CompletePick(nullptr, CVector(1, 1, 3.25));
        EXPECT_DOUBLE_EQ(ph.start_altitude.GetValue(), 3.25);
        // The profile through the menu.
        UiTestPushMenuAnswer(H::ID_PROFILE_PICK);
        UiTestClickButton(&pd, H::IDC_PROFILE);
        EXPECT_FALSE(pd.IsWindowVisible());
        CompletePick(seg, CVector(0, 0, -1));
        EXPECT_TRUE(pd.IsWindowVisible());
        EXPECT_NE(ph.GetSweptProfile(), nullptr);
        EXPECT_EQ(ItemText(&pd, H::IDC_PROFILE), CString("Profil\xE9"));
        UiTestClickButton(&pd, IDCANCEL);
    });
    def.DoModal();
    DefUsi_SetEdited(nullptr);
    EXPECT_EQ(d->GetCurrentTool(), nullptr);
}

TEST_F(HoleMillPhaseTest, TheSweptProfileEditedInTheSketcher)
{
    sketchstandin::SketcherStandIn sketcher;
    sketcher.Install(home->path(), data);
    // The length is given because the text holds a zero byte that would otherwise end it after
    // four characters. The zero and the line break also show any change made to the bytes on their
    // way to the sketcher and back.
    const std::string sketch("QILO\0\r\nwall", 11);
    // Only the sketch is set and no profile; that alone must make the button read as a profile.
    phase->SetSketchData(reinterpret_cast<const BYTE*>(sketch.data()), static_cast<UINT>(sketch.size()));
    sketcher.Reply({{5, 0, 0, 6, 0, -4}, {6, 0, -4, 6, 0, -10}});
    Run([&](CDialog& dlg) {
        EXPECT_EQ(ItemText(&dlg, H::IDC_PROFILE), CString("Profil\xE9"));
        // The menu button's arrow part: its three items, the last one chosen.
        CWnd* button = dlg.GetDlgItem(H::IDC_PROFILE);
        ASSERT_NE(button, nullptr);
        UiTestPushMenuAnswer(H::ID_PROFILE_EDIT);
        ClickArrowPart(button);
        // The sketch bytes handed over as they are; the returned elements are the profile.
        ASSERT_EQ(sketcher.Args().size(), 1u);
        EXPECT_EQ(sketcher.Args()[0], sketcher.temp + "/exchange.qilo");
        EXPECT_EQ(sketcher.Given(), sketch);
        ASSERT_NE(phase->GetSweptProfile(), nullptr);
        EXPECT_EQ(phase->GetSweptProfile()->GetCount(), 2);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(phase->GetSketchData().data()), phase->GetSketchData().size()),
                  sketch);
        // Both exchange files must be gone after the run, so that the next one cannot take them
        // for its own result.
        EXPECT_FALSE(sketcher.Exists("exchange.qilo"));
        EXPECT_FALSE(sketcher.Exists("exchange.usi"));
        // The modal state is restored as well: the dialog is usable again and the frame is
        // disabled behind it.
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_TRUE(dlg.IsWindowEnabled());
        EXPECT_FALSE(frame->IsWindowEnabled());
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        EXPECT_FALSE(Enabled(&dlg, H::IDC_DIAMETER));
        // A run that returns nothing keeps the profile; a stale geometry file is not read.
        CGrElemTree* kept = phase->GetSweptProfile();
        // The planted file holds no records, so reading it as a result would change the profile.
        // The unchanged pointer shows that the profile was neither removed nor rebuilt.
        sketchstandin::WriteBytes(sketcher.temp + "/exchange.usi", sketchstandin::Records({}));
        UiTestPushMenuAnswer(H::ID_PROFILE_EDIT);
        UiTestClickButton(&dlg, H::IDC_PROFILE);
        EXPECT_EQ(sketcher.Args().size(), 2u);
        EXPECT_EQ(phase->GetSweptProfile(), kept);
        // A sketch with new bytes and no element: the profile removed, the bytes kept.
        sketcher.ReplySketch("QILO edited");
        sketcher.Reply({});
        UiTestPushMenuAnswer(H::ID_PROFILE_EDIT);
        UiTestClickButton(&dlg, H::IDC_PROFILE);
        EXPECT_EQ(phase->GetSweptProfile(), nullptr);
        EXPECT_EQ(std::string(reinterpret_cast<const char*>(phase->GetSketchData().data()), phase->GetSketchData().size()),
                  "QILO edited");
        // The profile is gone, but the remaining sketch bytes still count as one for the button.
        EXPECT_EQ(ItemText(&dlg, H::IDC_PROFILE), CString("Profil\xE9"));
    });
}

} // namespace holemill_test
