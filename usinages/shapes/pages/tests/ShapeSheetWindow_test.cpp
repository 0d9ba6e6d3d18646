// The profile sheet and its pages as windows, run from the main window's commands: captions,
// the button layout, the pages driven through their controls, the previews in the view, the
// machining definitions and their library, the point pick with the sheet hidden.
#include "../../../document/tests/DocFixture.h"

#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <sstream>

#include "frame/Graphic.h"
#include "geometry/ElPick.h"
#include "picking/Pick.h"
#include "frame/MainFrame.h"
#include "geometry/DisplayState.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/ListCtrl.h"
#include "ui/UiTest.h"

using namespace docfix;
namespace fs = std::filesystem;

namespace {

CView* MakeGraphic() { return new CGraphic; }

CString Text(CWnd& w, int id)
{
    CString s;
    if (CWnd* c = w.GetDlgItem(id))
        c->GetWindowText(s);
    return s;
}

bool Enabled(CWnd& w, int id)
{
    CWnd* c = w.GetDlgItem(id);
    return c && c->IsWindowEnabled();
}

CRect ClientRectOf(CWnd& parent, int id)
{
    CRect r;
    CWnd* c = parent.GetDlgItem(id);
    if (!c)
        return r;
    c->GetWindowRect(&r);
    parent.ScreenToClient(&r);
    return r;
}

class SheetWindowTest : public DocTest {
protected:
    void SetUp() override
    {
        DocTest::SetUp();
        UiTestReset();
        AllocIntersections();
        SetDisplayMode(DISPLAY_GDI);
        Tool_DocumentList().DeleteTools();
        tmpl = std::make_unique<CSingleDocTemplate>(132, RUNTIME_CLASS(CUsinagesDoc), &CMainFrame::Make, &MakeGraphic);
        ASSERT_NE(tmpl->OpenDocumentFile(nullptr), nullptr);
        frame = dynamic_cast<CMainFrame*>(tmpl->GetFrame());
        d = dynamic_cast<CUsinagesDoc*>(tmpl->GetDocument());
        ASSERT_TRUE(frame && d);
        UiTestProcessEvents();
        d->SetModifiedFlag(FALSE);
    }
    void TearDown() override
    {
        tmpl.reset();
        Tool_DocumentList().DeleteTools();
        FreeIntersections();
        DocTest::TearDown();
    }
    BOOL Command(UINT id) { return frame->OnCommand(id, 0); }
    static void Save(CWnd& w, const char* name)
    {
        // The pictures of the documentation, when asked for (MIVO_DOC_IMAGES=folder).
        if (const char* folder = std::getenv("MIVO_DOC_IMAGES"))
            UiTestSaveWindowImage(&w, (std::string(folder) + "/" + name).c_str());
    }

    std::unique_ptr<CSingleDocTemplate> tmpl;
    CMainFrame* frame = nullptr;
    CUsinagesDoc* d = nullptr;
};

} // namespace

TEST_F(SheetWindowTest, GearSheetCaptionsButtonsDerivedValuesPreviewAndRefusal)
{
    bool ran = false;
    size_t previewAfterZ = 0;
    double previewRadius = 0;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ran = true;
        CString title;
        sheet->GetWindowText(title);
        EXPECT_EQ(title, "D\xE9" "finition de contours Utilisateurs");
        ASSERT_EQ(sheet->GetPageCount(), 2);
        auto* page = dynamic_cast<CDlgPignons*>(sheet->GetGeomPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(sheet->GetUsiPage().shapeKind, 0);
        // Cancel 10 pixels from the left edge, OK 10 from the right, no Apply.
        UiTestProcessEvents();
        CRect client;
        sheet->GetClientRect(&client);
        EXPECT_EQ(ClientRectOf(*sheet, IDCANCEL).left, 10);
        EXPECT_EQ(ClientRectOf(*sheet, IDOK).right, client.right - 10);
        CWnd* apply = sheet->GetDlgItem(0x3021);
        EXPECT_TRUE(!apply || !apply->IsWindowVisible());
        // External gear, z 20 and m 2 given.
        UiTestTypeText(page, 1515, "20");
        UiTestTypeText(page, 1514, "2");
        UiTestTypeText(page, 1785, "20");
        UiTestProcessEvents();
        EXPECT_EQ(Text(*page, 1516), "40");
        EXPECT_EQ(Text(*page, 1517), "6.2832");
        EXPECT_EQ(Text(*page, 1783), "44");
        EXPECT_EQ(Text(*page, 1784), "35");
        previewAfterZ = d->GetElemTree()->GetCount();
        EXPECT_GT(previewAfterZ, 20u);
        // The preview's outer extent is the tip circle.
        CVector mn, mx;
        for (POSITION pos = d->GetElemTree()->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(d->GetElemTree()->GetNext(pos));
            if (!g)
                continue;
            for (double t = 0; t <= 1.0; t += 0.25) {
                CVector p;
                g->GetPointAt(t, &p);
                previewRadius = std::max(previewRadius, std::hypot(p.x, p.y));
            }
        }
        // Internal: tip 45, root 36.
        auto* type = static_cast<CComboBox*>(page->GetDlgItem(1793));
        type->SetCurSel(1);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        UiTestProcessEvents();
        EXPECT_EQ(Text(*page, 1783), "45");
        EXPECT_EQ(Text(*page, 1784), "36");
        // Ticking "Pas" clears "Module"; clearing it ticks "Module" again.
        UiTestClickButton(page, 1791);
        EXPECT_EQ(page->IsDlgButtonChecked(1789), 0u);
        UiTestClickButton(page, 1791);
        EXPECT_EQ(page->IsDlgButtonChecked(1789), 1u);
        Save(*sheet, "sheet-gear.png");
        // Pressure angle 50 refuses OK.
        UiTestTypeText(page, 1785, "50");
        UiTestClickButton(sheet, IDOK);
        UiTestProcessEvents();
        EXPECT_TRUE(sheet->IsWindowVisible());
        UiTestTypeText(page, 1785, "20");
        type->SetCurSel(0);
        page->SendMessage(WM_COMMAND, MAKEWPARAM(1793, CBN_SELCHANGE), reinterpret_cast<LPARAM>(type->GetSafeHwnd()));
        UiTestClickButton(sheet, IDOK);
    });
    Command(30912);
    EXPECT_TRUE(ran);
    EXPECT_NEAR(previewRadius, 22.0, 0.01);
    // The preview left the view with the sheet; the gear is in the document.
    EXPECT_TRUE(d->GetElemTree()->IsEmpty());
    auto* gear = dynamic_cast<CProfils_user*>(d->m_Usinages.GetTail());
    ASSERT_NE(gear, nullptr);
    auto* page = dynamic_cast<CDlgPignons*>(gear->GetRecord()->GetGeomPage());
    ASSERT_NE(page, nullptr);
    EXPECT_DOUBLE_EQ(page->teeth.GetValue(), 20);
    EXPECT_DOUBLE_EQ(page->tipDiameter.GetValue(), 44);
    ASSERT_TRUE(gear->geometry && !gear->geometry->IsEmpty());
}

TEST_F(SheetWindowTest, DefaultPageRulesAndTheDepthPickWithTheSheetHidden)
{
    CSegment_type* seg = new CSegment_type;
    seg->SetPoints(CVector(0, 0, 0), CVector(10, 0, 0));
    auto* chain = new CGrElemTree;
    chain->AddTail(seg);
    bool ran = false;
    UiTestPushDialogStep([&](CDialog& dlg) {
        auto* sheet = dynamic_cast<CProfils_PSheet*>(&dlg);
        ASSERT_NE(sheet, nullptr);
        ran = true;
        auto* page = dynamic_cast<CProfils_Page_Geom_err*>(sheet->GetGeomPage());
        ASSERT_NE(page, nullptr);
        EXPECT_EQ(Text(*page, 1267), "Profil Construit");
        EXPECT_TRUE(Enabled(*page, 1202));
        EXPECT_FALSE(Enabled(*page, 1568));
        Save(*sheet, "sheet-geometry.png");
        // Turning disables depth, Z and the picks and enables the cylinder box.
        UiTestClickButton(page, 1552);
        EXPECT_FALSE(Enabled(*page, 1202));
        EXPECT_FALSE(Enabled(*page, 1002));
        EXPECT_FALSE(Enabled(*page, 1457));
        EXPECT_FALSE(Enabled(*page, 1660));
        EXPECT_TRUE(Enabled(*page, 1568));
        UiTestClickButton(page, 1551);
        // The depth pick: Z 10, a point at Z 2.0004 gives the depth 8.
        UiTestTypeText(page, 1002, "10");
        UiTestClickButton(page, 1457);
        UiTestProcessEvents();
        EXPECT_FALSE(sheet->IsWindowVisible());
        EXPECT_NE(frame->GetCommandCallback(), nullptr);
        auto* pick = dynamic_cast<CPick*>(d->GetCurrentTool());
        ASSERT_NE(pick, nullptr);
        pick->GetPicked().AddTail(new ElPick(nullptr, nullptr, 3, 4, 2.0004));
        frame->GetCommandCallback()(0);
        UiTestProcessEvents();
        EXPECT_TRUE(sheet->IsWindowVisible());
        EXPECT_EQ(frame->GetCommandCallback(), nullptr);
        EXPECT_DOUBLE_EQ(page->d.GetValue(), 8.0);
        EXPECT_EQ(Text(*page, 1202), "8");
        dlg.EndDialog(IDCANCEL);
    });
    Profile_Create_From_Chain(chain, 0, 0, 0, 0, 0, 0, 0);
    EXPECT_TRUE(ran);
}
