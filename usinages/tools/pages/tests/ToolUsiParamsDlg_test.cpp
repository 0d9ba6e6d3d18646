// The tool parameters page driven headless: layouts by family and type, the type buttons,
// the broadcast of the type name, the picture and the saving of the values.
#include "ToolPagesTestKit.h"

#include <memory>

#include "shapes/BitmapEx.h"
#include "tools/ToolImages.h"
#include "tools/pages/ToolUsiParamsDlg.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"

namespace {

using P = CToolUsiParamsDlg;

// Opens a parameters page on the caller's own tool, inside a recording host. The page changes that
// tool directly, so a test reads the results there, and the tool must outlive the rig.
struct PageRig {
    explicit PageRig(CTool& tool, int mirror = 0)
    {
        UiTestReset();
        host = std::make_unique<CRecordingHost>();
        ok = host->Open();
        page = std::make_unique<P>(&tool);
        // Set before Create, so that the first layout and picture already take it into account.
        page->mirror = mirror;
        ok = ok && page->Create(P::IDD, host.get());
        if (ok) {
            page->MoveWindow(0, 0, 700, 560);
            page->ShowWindow(SW_SHOW);
            UiTestProcessEvents();
        }
    }
    ~PageRig()
    {
        // A page whose creation failed has no window to destroy. Otherwise the child goes before
        // its parent.
        if (page && page->m_hWnd)
            page->DestroyWindow();
        host->DestroyWindow();
    }
    // The item's position in the combo is also the family number. The pending messages are handled
    // before returning, so the tool has already changed when the caller looks at it.
    void Choose(int family)
    {
        UiTestChooseComboItem(page->GetDlgItem(P::IDC_FAMILY), family);
        UiTestProcessEvents();
    }
    bool ok = false;
    std::unique_ptr<CRecordingHost> host;
    std::unique_ptr<P> page;
};

// The enabled state (1 on, 0 off) of each control a layout sets, by family and type.
struct LayoutCase {
    int family, type;
    // These columns follow the order of the expectations in the test. The orient column is the
    // field of the orientation angle, which carries the insert's thickness for family 2.
    int cut, length, teeth, orient, retract, endAngle, endLength, corr2;
    const char* endLengthLabel;
};

// Read {0, 4, 1, 1, 1, 1, 1, 0, 0, 0} as drilling type 4 with cut length, length, teeth,
// orientation and retraction on, and the last three fields off. A type without a row, such as
// milling type 1, is not checked.
const LayoutCase kLayouts[] = {
    // Drilling tools: cut length always on (see docs/DESIGN.md), length and teeth on.
    {0, 0, 1, 1, 1, 0, 0, 1, 1, 0, "(D2) Petit Diam\xEAtre"},
    {0, 1, 1, 1, 1, 0, 0, 1, 0, 0, "(D2) Petit Diam\xEAtre"},
    {0, 2, 1, 1, 1, 0, 0, 0, 0, 0, "(D2) Petit Diam\xEAtre"},
    {0, 3, 1, 1, 1, 0, 0, 0, 0, 0, "(D2) Petit Diam\xEAtre"},
    {0, 4, 1, 1, 1, 1, 1, 0, 0, 0, "(D2) Petit Diam\xEAtre"},
    {0, 5, 1, 1, 1, 0, 0, 0, 1, 0, "Valeur du pas"},
    {0, 6, 1, 1, 1, 0, 0, 0, 1, 0, "Valeur du pas"},
    // Milling cutters.
    {1, 0, 1, 1, 1, 0, 0, 0, 0, 0, "(D2) Petit Diam\xEAtre"},
    {1, 2, 1, 1, 1, 0, 0, 0, 0, 0, "(D2) Petit Diam\xEAtre"},
    {1, 3, 1, 1, 1, 0, 0, 0, 1, 0, "(R) Rayon en bout"},
    {1, 4, 1, 1, 1, 0, 0, 1, 1, 0, "(R) Rayon en bout"},
    {1, 5, 1, 1, 1, 0, 0, 0, 1, 0, "(D2) Petit Diam\xEAtre"},
    {1, 6, 0, 1, 1, 0, 0, 0, 1, 0, "(R) Rayon en bout"},
    // Turning tools: teeth and the side retraction off, insert thickness on but type 9.
    {2, 0, 1, 0, 0, 1, 0, 1, 1, 0, "(A) Angle de Pointe"},
    {2, 3, 1, 0, 0, 1, 0, 1, 0, 0, "(A) Angle de Pointe"},
    {2, 4, 0, 0, 0, 1, 0, 0, 0, 0, "(A) Angle de Pointe"},
    {2, 6, 1, 1, 0, 1, 0, 1, 1, 0, "(A) Angle de Pointe"},
    {2, 7, 1, 1, 0, 1, 0, 0, 0, 1, "(A) Angle de Pointe"},
    {2, 8, 1, 1, 0, 1, 0, 0, 1, 0, "(A) Angle de Pointe"},
    {2, 9, 0, 1, 0, 0, 0, 0, 0, 0, "(A) Angle de Pointe"},
};

TEST(ToolParamsPage, LayoutsFollowFamilyAndType)
{
    ToolListsClean clean;
    for (const LayoutCase& c : kLayouts) {
        // Reached from another family's layout, so that no state of the template helps.
        CTool tool;
        // Family 1 is reached from turning type 4, the others from milling type 6. Both starting
        // layouts have the cut length switched off, so a layout that forgets to switch it on again
        // is caught.
        SetTool(tool, c.family == 1 ? 2 : 1, c.family == 1 ? 4 : 6, 10);
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        // The type is written straight into the tool and then shown, so that the change of family
        // starts from the type of the case and not from the 4 or 6 used for opening.
        tool.type = c.type;
        rig.page->UpdateData(FALSE);
        // The family chosen in the combo, then the type button clicked.
        UiTestChooseComboItem(rig.page->GetDlgItem(P::IDC_FAMILY), c.family);
        UiTestClickButton(rig.page.get(), P::IDC_TYPE_FIRST + c.type);
        UiTestProcessEvents();
        CWnd* p = rig.page.get();
        SCOPED_TRACE(testing::Message() << "family " << c.family << " type " << c.type);
        EXPECT_EQ(tool.Family, c.family);
        EXPECT_EQ(tool.type, c.type);
        EXPECT_EQ(Enabled(p, P::IDC_CUT_LENGTH), c.cut != 0);
        EXPECT_EQ(Enabled(p, P::IDC_LENGTH), c.length != 0);
        EXPECT_EQ(Enabled(p, P::IDC_TEETH), c.teeth != 0);
        EXPECT_EQ(Enabled(p, P::IDC_ORIENT_ANGLE), c.orient != 0);
        EXPECT_EQ(Enabled(p, P::IDC_RETRACT), c.retract != 0);
        EXPECT_EQ(Enabled(p, P::IDC_END_ANGLE), c.endAngle != 0);
        EXPECT_EQ(Enabled(p, P::IDC_END_LENGTH), c.endLength != 0);
        EXPECT_EQ(Enabled(p, P::IDC_COR_RADIUS2), c.corr2 != 0);
        EXPECT_EQ(ItemText(p, P::IDC_LBL_END_LENGTH), CString(c.endLengthLabel));
        // Turning tools reuse the same controls under other captions: the diameter field holds a
        // radius and the orientation field a thickness. Whoever reads these fields has to look at
        // the family first.
        if (c.family == 2) {
            EXPECT_EQ(ItemText(p, P::IDC_LBL_DIAMETER), CString("Rayon"));
            EXPECT_EQ(ItemText(p, P::IDC_LBL_ORIENT_ANGLE), CString("Epaisseur plaquette"));
            EXPECT_EQ(ItemText(p, P::IDC_LBL_END_ANGLE), CString("(B) Angl De-talonnage"));
            EXPECT_FALSE(Enabled(p, P::IDC_LBL_RETRACT));
        } else {
            EXPECT_EQ(ItemText(p, P::IDC_LBL_DIAMETER), CString("Diametre"));
            EXPECT_EQ(ItemText(p, P::IDC_LBL_CUT_LENGTH), CString("(L1) Lg Coupe"));
            EXPECT_EQ(ItemText(p, P::IDC_LBL_RETRACT), CString("Retraction laterale"));
            EXPECT_EQ(ItemText(p, P::IDC_LBL_ORIENT_ANGLE), CString("Angle d'orientation"));
            // Among drills and cutters, the conical cutter, family 1 type 4, is the one with a
            // caption of its own here.
            EXPECT_EQ(ItemText(p, P::IDC_LBL_END_ANGLE),
                      CString(c.family == 1 && c.type == 4 ? "(A) Angle" : "Angle de la pointe"));
            // Outside turning there is no insert to orient: the value -1 says so, and the first
            // orientation button is hidden.
            EXPECT_EQ(tool.orient_type, -1);
            EXPECT_FALSE(Visible(p, P::kOrientButtons[0]));
        }
    }
}

// A change of family keeps the type's number when the new family has it and otherwise lowers it to
// the highest one there: 6 stays 6 in family 2, while 9 becomes 6 in family 0.
TEST(ToolParamsPage, FamilyChangesKeepOrLowerTheType)
{
    {
        CTool tool;
        SetTool(tool, 1, 6, 12);
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        rig.Choose(2);
        EXPECT_EQ(tool.Family, 2);
        EXPECT_EQ(tool.type, 6);   // the turning family has ten types
    }
    {
        CTool tool;
        SetTool(tool, 2, 9, 0.4);
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        rig.Choose(0);
        EXPECT_EQ(tool.Family, 0);
        EXPECT_EQ(tool.type, 6);   // the highest drilling type
        EXPECT_EQ(tool.orient_type, -1);
    }
}

TEST(ToolParamsPage, ThreadingInsertOrientationAndBlankTypeButton)
{
    CTool tool;
    SetTool(tool, 2, 8, 0.2);
    // Not an orientation that this insert keeps: the page replaces 2 by 7 while it opens, as the
    // first expectation shows.
    tool.orient_type = 2;
    PageRig rig(tool);
    ASSERT_TRUE(rig.ok);
    EXPECT_EQ(tool.orient_type, 7);
    for (int id : {1637, 1639, 1644, 1641})
        EXPECT_FALSE(Enabled(rig.page.get(), id)) << id;
    // The value of a button is not simply its distance from 1637: 1638 gives 1, but 1643 gives 7.
    // The identifiers are therefore listed one by one.
    for (int id : {1638, 1640, 1643, 1642, 1646})
        EXPECT_TRUE(Enabled(rig.page.get(), id)) << id;
    // An orientation button of the insert changes orient_type.
    UiTestClickButton(rig.page.get(), 1643);
    // The value was already 7, so this click shows only that it is kept; the click on 1638 after
    // it shows a real change.
    EXPECT_EQ(tool.orient_type, 7);
    UiTestClickButton(rig.page.get(), 1638);
    EXPECT_EQ(tool.orient_type, 1);

    // A milling cutter has seven types: the eighth button brings the previous type back.
    CTool mill;
    SetTool(mill, 1, 3, 8);
    PageRig millRig(mill);
    ASSERT_TRUE(millRig.ok);
    // Offset 9 lies beyond the milling types. The click must leave 3 in the tool and also move the
    // check mark back, since the button itself has just been pressed.
    UiTestClickButton(millRig.page.get(), P::IDC_TYPE_FIRST + 9);
    EXPECT_EQ(mill.type, 3);
    EXPECT_EQ(millRig.page->IsDlgButtonChecked(P::IDC_TYPE_FIRST + 3), static_cast<UINT>(BST_CHECKED));
    EXPECT_EQ(millRig.page->IsDlgButtonChecked(P::IDC_TYPE_FIRST + 9), static_cast<UINT>(BST_UNCHECKED));
}

// The pixels of an icon.
std::vector<unsigned char> IconPixels(HICON icon)
{
    // Two handles may differ for the same picture, so icons are compared by their pixels. A null
    // icon or a failed query gives an empty result.
    ICONINFO info{};
    if (!icon || !GetIconInfo(icon, &info))
        return {};
    CBitmap* colour = CBitmap::FromHandle(info.hbmColor);
    BITMAP bm{};
    colour->GetBitmap(&bm);
    // Room for four bytes per pixel: an icon of 32 by 32 takes 4096 bytes.
    std::vector<unsigned char> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    colour->GetBitmapBits(static_cast<DWORD>(px.size()), px.data());
    // GetIconInfo makes both bitmaps for its caller, who has to delete them. This waits until the
    // pixels are copied, because colour only wraps the same handle.
    DeleteObject(info.hbmColor);
    DeleteObject(info.hbmMask);
    return px;
}

TEST(ToolParamsPage, EachFamilyShowsItsIconsTooltipsAndCheckBox)
{
    // Comes before any page is opened or icon loaded, since the icons are looked up by number from
    // then on.
    ToolImages_Register();
    // One row per family, with the type as the position in the row. Numbers may repeat: turning
    // types 2 and 6 share icon 506.
    const std::vector<std::vector<UINT>> icons = {
        {485, 486, 487, 491, 493, 494, 504},
        {500, 501, 502, 503, 569, 636, 571},
        {505, 610, 506, 512, 509, 513, 506, 507, 508, 510}};
    const std::vector<std::vector<const char*>> tips = {
        {"Foret \xE0 Centrer", "Foret", "Fraise \xE0 Lamer", "Alesoir", "Barre d'alesage", "Taraud", "Fraise \xE0 Fileter"},
        {"Fraise Ebauche", "Fraise Finition", "Fraise Boule", "Fraise Torique", "Fraise Conique", "Fraise 3 tailles",
         "Fraise \xE0 rayonner"},
        {"Plaquette Ebauche", "Plaquette Ebauche", "Plaquette Finition", "Plaquette de plong\xE9" "e (triangulaire)",
         "Plaquette Ronde", "Plaquette Polygonale", "Plaquette Parallelogramme", "Outil \xE0 tronconner ou \xE0 Gorge",
         "Outil \xE0 fileter", "But\xE9" "e"}};
    for (int family = 0; family < 3; ++family) {
        CTool tool;
        SetTool(tool, family, 0, 6);
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        for (int i = 0; i < P::TYPE_BUTTONS; ++i) {
            auto* b = static_cast<CButton*>(rig.page->GetDlgItem(P::IDC_TYPE_FIRST + i));
            // Buttons beyond the last type of a family must show the blank icon and have an empty
            // tooltip. Families 0 and 1 have seven types, so for them this starts at offset 7.
            const UINT expected = i < static_cast<int>(icons[family].size()) ? icons[family][i] : IDI_TOOL_BLANK;
            HICON want = LoadIconResource(expected);
            EXPECT_EQ(IconPixels(b->GetIcon()), IconPixels(want)) << family << " " << i;
            // The icon loaded for comparison belongs to the test; the one taken from the button is
            // left alone.
            DestroyIcon(want);
            CString tip;
            rig.page->toolTip.GetText(tip, b);
            EXPECT_EQ(tip, CString(i < static_cast<int>(tips[family].size()) ? tips[family][i] : "")) << family << " " << i;
        }
        // One check box serves two families under different captions and is hidden for milling
        // cutters.
        const bool check = family != 1;
        EXPECT_EQ(Visible(rig.page.get(), P::IDC_BR_FIXE), check);
        if (check)
            EXPECT_EQ(ItemText(rig.page.get(), P::IDC_BR_FIXE), CString(family == 0 ? "Broche fixe" : "Outil Symmetrique"));
        EXPECT_EQ(Visible(rig.page.get(), P::IDC_RESET), family == 2);
        EXPECT_EQ(Visible(rig.page.get(), P::IDC_INCLINATION), family == 2);
    }
}

TEST(ToolParamsPage, ResetValuesOfInserts)
{
    // Each entry is a type, then the end angle and end length expected after the click. Starting
    // from 7 and 33, type 6 gets 5 and 55 and type 0 gets 5 and 80, while type 4 keeps what it
    // had.
    for (const auto& c : std::vector<std::tuple<int, double, double>>{{6, 5, 55}, {0, 5, 80}, {4, 7, 33}}) {
        CTool tool;
        SetTool(tool, 2, std::get<0>(c), 0.8);
        tool.end_angle.SetValue(7);
        tool.end_length.SetValue(33);
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        UiTestClickButton(rig.page.get(), P::IDC_RESET);
        EXPECT_EQ(tool.end_angle.GetValue(), std::get<1>(c));
        EXPECT_EQ(tool.end_length.GetValue(), std::get<2>(c));
        EXPECT_EQ(ItemText(rig.page.get(), P::IDC_END_ANGLE), CString(tool.end_angle.GetText()));
    }
}

TEST(ToolParamsPage, ChoosingATypeBroadcastsItsName)
{
    CTool tool;
    SetTool(tool, 1, 0, 10);
    PageRig rig(tool);
    ASSERT_TRUE(rig.ok);
    // Forgets what was broadcast while the page opened, so that the text read below comes from the
    // click.
    rig.host->recorder.texts.clear();
    UiTestClickButton(rig.page.get(), P::IDC_TYPE_FIRST + 2);
    // Must stop the test on failure, because back() on an empty vector is undefined. Only the last
    // text is compared, so a click may broadcast more than once.
    ASSERT_FALSE(rig.host->recorder.texts.empty());
    EXPECT_EQ(rig.host->recorder.texts.back(), "Fraise Boule");
}

TEST(ToolParamsPage, AValueThatDoesNotEvaluateKeepsTheToolAndTheFocus)
{
    CTool tool;
    SetTool(tool, 1, 0, 10);
    tool.teeth_nb.SetValue(4);
    PageRig rig(tool);
    ASSERT_TRUE(rig.ok);
    // A good value, typed before the bad one. It must wait as well: the fields are saved together
    // or not at all.
    UiTestTypeText(rig.page.get(), P::IDC_LENGTH, "55");
    UiTestTypeText(rig.page.get(), P::IDC_DIAMETER, "2*/3");
    UiTestFocus(rig.page.get(), P::IDC_TEETH);
    EXPECT_TRUE(UiTestHasFocus(rig.page.get(), P::IDC_DIAMETER));
    EXPECT_EQ(tool.diameter.GetValue(), 10);
    EXPECT_EQ(tool.length.GetValue(), 40);   // nothing of the failed save reached the tool
    // A good value is saved when the edit is left.
    UiTestTypeText(rig.page.get(), P::IDC_DIAMETER, "2*6");
    // The expression now gives 12, and the same save also takes the 55 that was still waiting in
    // the length field.
    UiTestFocus(rig.page.get(), P::IDC_TEETH);
    EXPECT_EQ(tool.diameter.GetValue(), 12);
    EXPECT_EQ(tool.length.GetValue(), 55);
    // Enter and Escape leave the page as it is.
    UiTestKey(rig.page.get(), VK_RETURN);
    UiTestKey(rig.page.get(), VK_ESCAPE);
    UiTestProcessEvents();
    EXPECT_TRUE(rig.page->IsWindowVisible());
}

TEST(ToolParamsPage, DamagedFamilyAndTypeStayInsideTheTables)
{
    // Each entry is the family and type as damaged, then as corrected. Families outside 0 to 2
    // become 0. A type too high drops to the last one, 40 to 6 and 99 to 9, and the negative type
    // -5 also ends at the last one, 6, not at 0.
    for (const auto& c : std::vector<std::tuple<int, int, int, int>>{{7, 2, 0, 2}, {-3, 40, 0, 6}, {1, -5, 1, 6}, {2, 99, 2, 9}}) {
        CTool tool;
        SetTool(tool, std::get<0>(c), std::get<1>(c), 5);
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        EXPECT_EQ(tool.Family, std::get<2>(c));
        EXPECT_EQ(tool.type, std::get<3>(c));
    }
}

// The frame's pixels against the bitmap as the picture class turns it (turned: false for a
// picture shown as drawn).
void ExpectFrameShows(P& page, UINT bitmapId, bool mirror, double angle, bool turned = true)
{
    CBitmap source;
    ASSERT_TRUE(LoadBitmapResource(bitmapId, source));
    CBitmapEx expected;
    expected.CopyFromHandle(source);
    // Mirrored before it is turned. In the opposite order the picture would lean the other way.
    if (mirror)
        expected.FlipHorizontal();
    if (turned)
        expected.Rotate(angle, 0x00FFFFFF);
    CWnd* frame = page.GetDlgItem(P::IDC_PICTURE);
    // Lets the frame paint itself before its pixels are taken.
    UiTestProcessEvents();
    CBitmap grab;
    ASSERT_TRUE(UiTestGrabWindow(frame, grab));
    BITMAP bm{};
    grab.GetBitmap(&bm);
    std::vector<unsigned char> px(static_cast<size_t>(bm.bmWidth) * bm.bmHeight * 4);
    grab.GetBitmapBits(static_cast<DWORD>(px.size()), px.data());
    // The picture stands in the middle of the frame: 120 pixels wide in a frame of 200, it starts
    // at 40. One larger than the frame starts at 0 instead of a negative position.
    const int x0 = std::max(0, (bm.bmWidth - expected.m_Width) / 2);
    const int y0 = std::max(0, (bm.bmHeight - expected.m_Height) / 2);
    int differ = 0, compared = 0;
    // Both loops also stop at the edge of the frame, so a picture larger than the frame is
    // compared only where it can be seen. With a height of 100, y = 0 at the top is matched with
    // row 99.
    for (int y = 0; y < expected.m_Height && y0 + y < bm.bmHeight; ++y)
        for (int x = 0; x < expected.m_Width && x0 + x < bm.bmWidth; ++x) {
            const unsigned char* g = &px[(static_cast<size_t>(y0 + y) * bm.bmWidth + x0 + x) * 4];
            // The bytes come as blue, green and red and are joined as 0x00RRGGBB. The fourth byte
            // is left out because it says nothing about the colour.
            const std::uint32_t got = g[0] | (g[1] << 8) | (g[2] << 16);
            // Rows of the picture are counted from the bottom.
            differ += got != expected.GetPixel(x, expected.m_Height - 1 - y) ? 1 : 0;
            ++compared;
        }
    // Without this, a frame too small to show anything would pass with no difference found. An
    // area of 40 by 25 pixels would not yet be enough.
    EXPECT_GT(compared, 1000);
    EXPECT_EQ(differ, 0);
}

TEST(ToolParamsPage, TurningPictureIsMirroredAndTurned)
{
    ToolImages_Register();
    CTool tool;
    SetTool(tool, 2, 2, 0.4);
    tool.br_fixe = 1;
    tool.retract_value.SetValue(30);
    {
        PageRig rig(tool);
        ASSERT_TRUE(rig.ok);
        // The value 30 appears as a turn of -30, and the symmetry box, br_fixe at 1, as the
        // mirroring.
        ExpectFrameShows(*rig.page, 607, true, -30);
        EXPECT_TRUE(UiTestSaveWindowImage(rig.page.get(), DocImage("tool_params_turning.png").c_str()));
        // While a dimension is edited: the dimensioned drawing, neither mirrored nor turned.
        UiTestTypeText(rig.page.get(), P::IDC_DIAMETER, "0.8");
        ExpectFrameShows(*rig.page, 489, false, 0, false);
    }
    {
        // A lathe whose turret stands on the other side.
        PageRig rig(tool, 1);
        ASSERT_TRUE(rig.ok);
        // With the page's mirror at 1 as well, the two mirrorings cancel out and the picture is
        // shown unflipped. The angle becomes 30 less 180, which is -150.
        ExpectFrameShows(*rig.page, 607, false, -150);
    }
}

TEST(ToolParamsPage, ScreenshotsOfADrillAndATorusCutter)
{
    CTool drill;
    SetTool(drill, 0, 0, 3.15, 4, 50);
    // For this type the end length field carries the caption of the small diameter (D2), so 1.6 is
    // a diameter here and not a length.
    drill.end_length.SetValue(1.6);
    drill.end_angle.SetValue(60);
    drill.description = "Foret \xE0 centrer A3,15";
    PageRig rig(drill);
    ASSERT_TRUE(rig.ok);
    // Saved before the second rig is built, whose constructor resets the test interface.
    EXPECT_TRUE(UiTestSaveWindowImage(rig.page.get(), DocImage("tool_params_centre_drill.png").c_str()));
    CTool torus;
    SetTool(torus, 1, 3, 12, 25, 60);
    torus.end_length.SetValue(1);
    torus.teeth_nb.SetValue(4);
    torus.description = "Torique D12 R1";
    PageRig rig2(torus);
    ASSERT_TRUE(rig2.ok);
    // For a torus cutter the same end length field is captioned as the radius at the tip, so the
    // value 1 set above is shown as a radius.
    EXPECT_EQ(ItemText(rig2.page.get(), P::IDC_LBL_END_LENGTH), CString("(R) Rayon en bout"));
    EXPECT_TRUE(UiTestSaveWindowImage(rig2.page.get(), DocImage("tool_params_torus.png").c_str()));
}

} // namespace
