// The text-engraving dialog in the main window built headless: the effects' rules, the font
// choice, the live preview in the display tree, the reference point picked in the view.
#include "base/filesys.h"
#include "../../document/tests/DocFixture.h"

#include <filesystem>
#include <fstream>
#include <string>

#include <unistd.h>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "document/AppPaths.h"
#include "frame/Graphic.h"
#include "frame/MainFrame.h"
#include "geometry/DisplayState.h"
#include "geometry/ElPick.h"
#include "operations/EngravingText.h"
#include "picking/PickPoint.h"
#include "tools/Gravure_dialog.h"
#include "ui/ListCtrl.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace gravure_dialog_test {

// View factory for the document template, which takes a plain function pointer. Each call makes a
// new CGraphic, the view in which the preview and the pick tests look at their results.
CView* MakeGravureGraphic() { return new CGraphic; }

// Each test gets a real document, main frame and view, made by a document template inside a
// throwaway home. A test then builds a CGravure_dialog record on the frame, queues a step with
// UiTestPushDialogStep and calls DoModal. The step runs while the dialog is open and has to click
// OK or Cancel itself, because DoModal returns only when the dialog ends.
class GravureTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        SetDisplayMode(DISPLAY_GDI);
        program = home->path() + "/install";
        fs::create_directories(program);
        MivoSettings().programFolder = program.c_str();
        // A stroke font beside the program.
        fontDir = std::string(GetProgramFolder().GetString()) + "/FontSyst";
        // An existing folder is no error for create_directories, so test programs that start
        // together can all make this call.
        fs::create_directories(fontDir);
        // The folder is the test program's, shared by every test program running at once.
        fontName = "zz_dialog_test_" + std::to_string(getpid()) + ".fnc";
        fontFile = fontDir + "/" + fontName;
        // The temporary stream closes at the end of the statement, so the empty file is on disk
        // before a dialog lists the fonts. An empty font is enough to be listed and chosen; the
        // test that engraves with it writes the strokes itself.
        std::ofstream(fontFile) << "";
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGravureGraphic);
        // With a null path the template makes a new untitled document together with its frame. The
        // two pointers below are taken from the template after this call.
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_NE(frame, nullptr);
        // A fixed size, a shown window and one round of events give the view its real client area
        // before a test reads its scale or saves its picture.
        frame->MoveWindow(0, 0, 900, 600);
        frame->ShowWindow(SW_SHOW);
        UiTestProcessEvents();
    }
    void TearDown() override
    {
        // The pick tool and the command callback are dropped while the document and the frame
        // still exist. The template goes next, and the home folder that everything was built in
        // goes last.
        d->DeleteCurrentTool();
        frame->SetCommandCallback(nullptr);
        tmpl.reset();
        fs::remove(fontFile);
        DocTest::TearDown();
    }
    static CString Text(CDialog& dlg, int id)
    {
        CString s;
        dlg.GetDlgItemText(id, s);
        return s;
    }
    // The system entry is this test's own font file; other programs' fonts come and go.
    int FontIndex(CComboBox* c, bool system) const
    {
        for (int i = 0; i < c->GetCount(); ++i) {
            // Item data 0 marks a system font, and a Windows font has another value. The
            // comparison skips an entry of the kind that was not asked for.
            if ((c->GetItemData(i) == 0) != system)
                continue;
            CString name;
            c->GetLBText(i, name);
            // For a Windows font the first entry will do. For a system font the name has to match
            // this process's own file, so with system true a result of -1 means the dialog did not
            // list it.
            if (!system || fontName == name.GetString())
                return i;
        }
        // A machine without Windows fonts also ends here, so callers test the index before they
        // choose an entry.
        return -1;
    }
    std::string program, fontDir, fontName, fontFile;
    // Owner of the window side of the fixture. The frame and document pointers below are only
    // borrowed from it and are not deleted in TearDown.
    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

// Checks that slanted, inside arc and on arc exclude one another, and that the value label and the
// fields follow the effect in force.
TEST_F(GravureTest, ArcAndSlantRules)
{
    CGravure_dialog rec(frame, nullptr);
    // Queued before DoModal, which would otherwise block with nobody to press a button.
    UiTestPushDialogStep([](CDialog& dlg) {
        UiTestClickButton(&dlg, CGravure_dialog::IDC_SLANTED);
        UiTestClickButton(&dlg, CGravure_dialog::IDC_INSIDE_ARC);
        // Third effect clicked in a row: the two earlier ticks must both be gone, not just the
        // last one.
        UiTestClickButton(&dlg, CGravure_dialog::IDC_ON_ARC);
        EXPECT_EQ(dlg.IsDlgButtonChecked(CGravure_dialog::IDC_SLANTED), 0u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(CGravure_dialog::IDC_INSIDE_ARC), 0u);
        EXPECT_STREQ(Text(dlg, CGravure_dialog::IDC_VALUE_LABEL), "Rayon");
        // Going back from the arc to the slant must also switch the label from Rayon to Angle and
        // leave the start angle disabled.
        UiTestClickButton(&dlg, CGravure_dialog::IDC_SLANTED);
        EXPECT_EQ(dlg.IsDlgButtonChecked(CGravure_dialog::IDC_ON_ARC), 0u);
        EXPECT_EQ(dlg.IsDlgButtonChecked(CGravure_dialog::IDC_INSIDE_ARC), 0u);
        EXPECT_STREQ(Text(dlg, CGravure_dialog::IDC_VALUE_LABEL), "Angle");
        EXPECT_TRUE(dlg.GetDlgItem(1003)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CGravure_dialog::IDC_START_ANGLE)->IsWindowEnabled());
        // A second click on the same box unticks it. With no effect left the label is empty and
        // control 1003, enabled a moment ago, is disabled again.
        UiTestClickButton(&dlg, CGravure_dialog::IDC_SLANTED);
        EXPECT_STREQ(Text(dlg, CGravure_dialog::IDC_VALUE_LABEL), "");
        EXPECT_FALSE(dlg.GetDlgItem(1003)->IsWindowEnabled());
        EXPECT_FALSE(dlg.GetDlgItem(CGravure_dialog::IDC_START_ANGLE)->IsWindowEnabled());
        UiTestClickButton(&dlg, IDCANCEL);
    });
    rec.DoModal();
}

// Checks how the choice of font drives the style list and the record, first with a system font and
// then, if the machine has one, with a Windows font.
TEST_F(GravureTest, FontChoiceAndStyle)
{
    CGravure_dialog rec(frame, nullptr);
    bool sawWindowsFont = false;
    // A failed ASSERT inside this lambda leaves the lambda only, not the test. The pointers are
    // therefore checked here before they are used.
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* fonts = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CGravure_dialog::IDC_FONT));
        auto* style = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CGravure_dialog::IDC_STYLE));
        // The machining definitions' list of the pocket dialog, with its ten columns.
        auto* list = dynamic_cast<CListCtrl*>(dlg.GetDlgItem(CPocket_dialog::IDC_DEFINITION_LIST));
        ASSERT_NE(list, nullptr);
        ASSERT_NE(list->GetHeaderCtrl(), nullptr);
        EXPECT_EQ(list->GetHeaderCtrl()->GetItemCount(), 10);
        EXPECT_NE(dlg.GetDlgItem(CPocket_dialog::IDC_ADD), nullptr);
        ASSERT_NE(fonts, nullptr);
        ASSERT_NE(style, nullptr);
        const int system = FontIndex(fonts, true);
        ASSERT_GE(system, 0);
        // The record is read while the dialog is still open: choosing an entry changes m_FontType
        // at once, without waiting for OK.
        UiTestChooseComboItem(fonts, system);
        EXPECT_FALSE(style->IsWindowEnabled());
        EXPECT_EQ(style->GetCurSel(), 0);
        EXPECT_EQ(rec.m_FontType, CGravure_dialog::FONT_SYSTEM);
        EXPECT_EQ(rec.m_Context, 2);
        const int windows = FontIndex(fonts, false);
        // Without a Windows font this part is skipped. The flag tells the checks after DoModal
        // which font was chosen last.
        if (windows >= 0) {
            sawWindowsFont = true;
            UiTestChooseComboItem(fonts, windows);
            EXPECT_TRUE(style->IsWindowEnabled());
            // Entry 3 is bold and italic together: weight 700 and italic 1 in the record's
            // LOGFONT.
            UiTestChooseComboItem(style, 3);
            EXPECT_EQ(rec.m_LogFont.lfWeight, 700);
            EXPECT_EQ(rec.m_LogFont.lfItalic, 1);
            EXPECT_EQ(rec.m_LogFont.lfHeight, 720);
            LOGFONT box{};
            // Two fonts are kept apart: m_LogFont has height 720, while the m_TextFont object must
            // stay at height 20.
            rec.m_TextFont.GetLogFont(&box);
            EXPECT_EQ(box.lfHeight, 20);
        }
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(rec.DoModal(), IDOK);
    if (sawWindowsFont) {
        EXPECT_EQ(rec.m_FontType, CGravure_dialog::FONT_WINDOWS);
        EXPECT_EQ(rec.m_LogFont.lfWeight, 700);
    }
}

// Checks that typing fills the document's element tree with the preview and that both OK and
// Cancel empty it again.
TEST_F(GravureTest, PreviewFollowsTheTextAndLeavesWithTheDialog)
{
    CGravure_dialog rec(frame, nullptr);
    // With automatic zoom off the preview must leave the view's scale alone, which is compared
    // below with the value read before the dialog opens.
    rec.m_ZoomAuto = 0;
    rec.m_Height.SetValue(10);
    CGraphic* view = frame->GetGraphic();
    const double scale = view->GetScale();
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* fonts = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CGravure_dialog::IDC_FONT));
        const int windows = FontIndex(fonts, false);
        if (windows >= 0)
            UiTestChooseComboItem(fonts, windows);
        UiTestTypeText(&dlg, CGravure_dialog::IDC_TEXT, "AB");
        if (windows >= 0)
            EXPECT_FALSE(d->GetElemTree()->IsEmpty());
        EXPECT_DOUBLE_EQ(view->GetScale(), scale);
        // The picture goes into the documentation folder of the source tree, so a run of this test
        // rewrites the image there.
        const std::string out = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/engraving_dialog.png";
        EXPECT_TRUE(UiTestSaveWindowImage(&dlg, out.c_str()));
        // The preview in the view, fitted for the picture.
        if (!d->GetElemTree()->IsEmpty()) {
            // This zoom changes the scale, so it comes after the check that the scale was kept.
            view->ZoomToElements(d->GetElemTree());
            const std::string shown = std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/engraving_preview.png";
            EXPECT_TRUE(UiTestSaveWindowImage(view, shown.c_str()));
        }
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(rec.DoModal(), IDOK);
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    EXPECT_STREQ(rec.m_Text, "AB");
    // The same record is opened again, now already holding the text "AB", to cover the Cancel path
    // as well.
    UiTestPushDialogStep([&](CDialog& dlg) { UiTestClickButton(&dlg, IDCANCEL); });
    rec.DoModal();
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
}

// Follows one pick from the hidden dialog to the rounded fields and then into the record.
TEST_F(GravureTest, ReferencePointPickedAndRounded)
{
    CGravure_dialog rec(frame, nullptr);
    rec.m_Height.SetValue(10);
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* fonts = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CGravure_dialog::IDC_FONT));
        const int windows = FontIndex(fonts, false);
        if (windows >= 0)
            UiTestChooseComboItem(fonts, windows);
        UiTestTypeText(&dlg, CGravure_dialog::IDC_TEXT, "A");
        // The dialog is hidden, not ended: DoModal is still running, so the dialog and its record
        // outlive the pick.
        UiTestClickButton(&dlg, CGravure_dialog::IDC_PICK_REFERENCE);
        EXPECT_FALSE(dlg.IsWindowVisible());
        // The engraving follows the cursor.
        if (windows >= 0) {
            EXPECT_FALSE(DragList().IsEmpty());
            EXPECT_TRUE(PointPickShared().redrawMode);
        }
        auto* pick = dynamic_cast<CPickPoint*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        // The end of a pick reaches the dialog through the frame's command callback, which must
        // now be the dialog's own function.
        EXPECT_EQ(frame->GetCommandCallback(), &CGravure_dialog::OnReferencePointPicked);
        // The test plays the user: it puts a point in the tool's list and calls the callback
        // itself. The cast gives the null pointer a type, so that the intended ElPick constructor
        // is chosen.
        pick->GetPicked().AddTail(new ElPick(nullptr, static_cast<COneUsinage*>(nullptr), 12.345678, 0, -1.23456));
        EXPECT_TRUE(frame->GetCommandCallback()(0));
        EXPECT_TRUE(dlg.IsWindowVisible());
        EXPECT_EQ(d->GetCurrentTool(), nullptr);
        // Coordinates are rounded to four decimals and shown without trailing zeros: 12.345678
        // gives 12.3457, -1.23456 gives -1.2346 and 0 stays "0".
        EXPECT_STREQ(Text(dlg, 1000), "12.3457");
        EXPECT_STREQ(Text(dlg, 1001), "0");
        EXPECT_STREQ(Text(dlg, 1002), "-1.2346");
        // A pick that ends without a point leaves it.
        UiTestClickButton(&dlg, CGravure_dialog::IDC_PICK_REFERENCE);
        EXPECT_TRUE(frame->GetCommandCallback()(0));
        EXPECT_STREQ(Text(dlg, 1000), "12.3457");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(rec.DoModal(), IDOK);
    // The record holds the rounded value shown in the field, not the 12.345678 that was picked.
    EXPECT_DOUBLE_EQ(rec.m_RefX.GetValue(), 12.3457);
    EXPECT_DOUBLE_EQ(rec.m_RefZ.GetValue(), -1.2346);
}


// Checks that every setting the outlines depend on here (font, height, text, alignment, slant)
// survives a write and a read.
TEST_F(GravureTest, ARecordReadBackAfterOkEngravesTheSameOutlines)
{
    // Replaces the empty file from SetUp, and has to do so before the dialog opens and the font is
    // chosen.
    std::ofstream(fontFile) << "height = 10\nwidth = 10\ngap = 2\nheight gap = 2\n[I 0\nL0,0,0,10\n"
                               "[V 8\nL4,0,8,10\nL4,0,0,10\n";
    CGravure_dialog rec(frame, nullptr);
    rec.m_ZoomAuto = 0;
    rec.m_Height.SetValue(8);
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* fonts = dynamic_cast<CComboBox*>(dlg.GetDlgItem(CGravure_dialog::IDC_FONT));
        const int system = FontIndex(fonts, true);
        ASSERT_GE(system, 0);
        UiTestChooseComboItem(fonts, system);
        // Two lines of different width, so that a lost centre alignment would move the second line
        // and show in the boxes.
        UiTestTypeText(&dlg, CGravure_dialog::IDC_TEXT, "IV\r\nI");
        UiTestClickButton(&dlg, CGravure_dialog::IDC_ALIGN_CENTRE);
        UiTestClickButton(&dlg, CGravure_dialog::IDC_SLANTED);
        UiTestTypeText(&dlg, CGravure_dialog::IDC_REF_A, "12");
        UiTestClickButton(&dlg, IDOK);
    });
    ASSERT_EQ(rec.DoModal(), IDOK);
    // Written as the document writes it, then read into a fresh record.
    CMemFile m;
    {
        CArchive ar(&m, CArchive::store);
        rec.Serialize(ar);
        // Close flushes the archive's buffer into the memory file; it has to come before the file
        // is rewound and read.
        ar.Close();
    }
    m.SeekToBegin();
    CGravure_dialog back(frame, nullptr);
    {
        CArchive ar(&m, CArchive::load);
        CString opening;
        // Storing writes an opening line that loading does not read itself. The reader has to take
        // it off first, or Serialize would start one line too early.
        ar.ReadString(opening);
        back.Serialize(ar);
        ar.Close();
    }
    CGrElemTree a, b;
    Engraving_Build_Path(&rec, &a, nullptr, nullptr, false);
    Engraving_Build_Path(&back, &b, nullptr, nullptr, false);
    // I, the two strokes of V, I.
    ASSERT_EQ(a.GetCount(), 4);
    ASSERT_EQ(a.GetCount(), b.GetCount());
    // Both trees are walked in step. Their counts were found equal above, so neither list runs out
    // first.
    POSITION pa = a.GetHeadPosition(), pb = b.GetHeadPosition();
    while (pa && pb) {
        CGraphicElem* ea = a.GetNext(pa);
        CGraphicElem* eb = b.GetNext(pb);
        ASSERT_EQ(ea->GetType(), eb->GetType());
        CVector mina, maxa, minb, maxb;
        // Position and size are compared through the bounding boxes, with a tolerance for the last
        // digits of the arithmetic.
        ea->GetBoundingBox(&mina, &maxa);
        eb->GetBoundingBox(&minb, &maxb);
        EXPECT_NEAR(mina.x, minb.x, 1e-9);
        EXPECT_NEAR(mina.y, minb.y, 1e-9);
        EXPECT_NEAR(maxa.x, maxb.x, 1e-9);
        EXPECT_NEAR(maxa.y, maxb.y, 1e-9);
    }
    a.DeleteAll();
    b.DeleteAll();
}

}  // namespace gravure_dialog_test
