// The profiles of the built-in shape pages in a real document, saved and opened into a new
// one: gear, radial rectangle, parting-off and image engraving come back as themselves.
#include "DocFixture.h"

#include <vector>

#include "geometry/IntersectArray.h"
#include "operations/GearProfile.h"
#include "operations/Strategies.h"
#include "operations/TurnTronconnage.h"
#include "shapes/GravuresImages.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

using docfix::DocTest;

// Fills the controls of each shape page, builds the profile from its property sheet and appends it
// to a document, then compares what a second document reads from the saved file. Contour end
// points are copied out before the first document goes, so no pointer into it is used afterwards.
// The struct here ties the intersection arrays to a scope: it is declared before any profile is
// built and frees the arrays even when an ASSERT leaves the test early. FindShape needs its flag
// because a gear and the machining made from it are objects of the same class.
struct BuiltInShapeIntersections {
    BuiltInShapeIntersections() { AllocIntersections(); }
    ~BuiltInShapeIntersections() { FreeIntersections(); }
};

// Returns the first operation in list order that is a T and whose IsGeometryItem() equals item, or
// null when there is none. GetNext moves pos on before the cast is tested, so operations of other
// classes are simply passed over.
template <class T>
T* FindShape(CUsinagesDoc& d, bool item)
{
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;)
        if (auto* op = dynamic_cast<T*>(d.m_Usinages.GetNext(pos)); op && op->IsGeometryItem() == item)
            return op;
    return nullptr;
}

// Takes one end point per element, in list order. The cast result is dereferenced at once, so the
// list may hold only CGeometrie elements.
std::vector<CVector> EndsOf(const CGrElemTree* list)
{
    std::vector<CVector> v;
    for (POSITION pos = list->GetHeadPosition(); pos;)
        v.push_back(Elem_EndPoint(*dynamic_cast<CGeometrie*>(list->GetNext(pos))));
    return v;
}

void ExpectSameEnds(const std::vector<CVector>& a, const std::vector<CVector>& b)
{
    // ASSERT_EQ leaves only this helper, not the calling test, but that is enough to keep b[i]
    // within bounds in the loop below.
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i)
        EXPECT_LT(a[i].Dist(b[i]), 1e-9) << i;
}

}  // namespace

TEST_F(DocTest, TheBuiltInShapesSurviveSavingAndOpening)
{
    BuiltInShapeIntersections intersections;
    CUsinagesDoc& d = NewDoc();
    // A gear 3 deep with one machining.
    auto* gearSheet = new CProfils_PSheet(nullptr, "**4**");
    // The string given to the sheet decides which page GetGeomPage() returns. The cast is used
    // unchecked, so string and page class must be changed together.
    auto* gearPage = dynamic_cast<CDlgPignons*>(gearSheet->GetGeomPage());
    gearPage->teeth.SetText("20");
    gearPage->module.SetText("2");
    // The diameters fit the teeth: module 2 x 20 teeth gives a pitch diameter of 40, the tip is 40
    // + 2 x 2 = 44 and the root 40 - 2.5 x 2 = 35.
    gearPage->tipDiameter.SetValue(44);
    gearPage->rootDiameter.SetValue(35);
    gearPage->pressureAngle.SetValue(20);
    gearPage->teethDrawn.SetValue(20);
    gearPage->d.SetValue(3);
    auto* gear = new CGearProfile(gearSheet, d.GetNewGroupNumber());
    d.AppendUsinage(gear);
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle->strategy = 5;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->diameter.SetValue(1.0);
    def->tool->cut_conditions.DLD = "50%";
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    gear->GetDefUsiList()->AddTail(def);
    // Adds a second CGearProfile that is not a geometry item; it is the one looked up later with
    // the flag false.
    d.AddUsinage(gear->NewMachining(def, 1));
    // A radial rectangle wrapped on its cylinder (the page's default mode, which the record
    // does not hold).
    auto* rectSheet = new CProfils_PSheet(nullptr, "**5**");
    auto* rectPage = dynamic_cast<CDlgRectangRadial*>(rectSheet->GetGeomPage());
    rectPage->width.SetValue(10);
    rectPage->length.SetValue(20);
    rectPage->radius.SetValue(2);
    rectPage->zPos.SetValue(5);
    rectPage->diameter.SetValue(40);
    auto* rect = new CRadialRectProfile(rectSheet, d.GetNewGroupNumber());
    d.AppendUsinage(rect);
    // A parting-off.
    auto* cutSheet = new CProfils_PSheet(nullptr, "**2**");
    auto* cutPage = dynamic_cast<CDlgTurnTronconnage*>(cutSheet->GetGeomPage());
    cutPage->diamDebut.SetText("40");
    cutPage->diamFin.SetText("10");
    cutPage->zPos.SetText("-25");
    auto* cut = new CTurnTronconnage(cutSheet, d.GetNewGroupNumber());
    d.AppendUsinage(cut);
    // An image engraving of a 2 x 2 picture.
    auto* imageSheet = new CProfils_PSheet(nullptr, "**1**");
    auto* imagePage = dynamic_cast<CDlgGravuresImages*>(imageSheet->GetGeomPage());
    // 16 bytes for 2 x 2 pixels, so four bytes per pixel.
    const std::vector<unsigned char> pixels = {0, 0, 0, 255, 255, 255, 255, 255, 128, 128, 128, 255, 64, 64, 64, 255};
    imagePage->picture.SetPixels(2, 2, pixels);
    imagePage->lengthX.SetValue(20);
    imagePage->lengthY.SetValue(20);
    imagePage->d.SetValue(1);
    auto* image = new CGravuresImages(imageSheet, d.GetNewGroupNumber());
    d.AppendUsinage(image);

    // What the creation commands select for a shape without an origin.
    for (CProfils_PSheet* sheet : {gearSheet, rectSheet, cutSheet, imageSheet})
        sheet->GetGeomPage()->originName = "DEFAULT";
    const std::vector<CVector> gearEnds = EndsOf(gear->secondContour), rectEnds = EndsOf(rect->geometry);
    const std::string first = Save(d, "shapes.usi");
    EXPECT_NE(first.find("<pignon>"), std::string::npos);
    EXPECT_NE(first.find("<Turn_tronconnage>"), std::string::npos);
    EXPECT_NE(first.find("<image_engraving>"), std::string::npos);

    // Dropping the first document before making the second means the shapes found below can only
    // come from the file.
    doc.reset();
    CUsinagesDoc& e = NewDoc();
    ASSERT_TRUE(e.OnOpenDocument(Path("shapes.usi").c_str()));
    EXPECT_TRUE(e.IsReadWhole());
    auto* gear2 = FindShape<CGearProfile>(e, true);
    auto* machining2 = FindShape<CGearProfile>(e, false);
    auto* rect2 = FindShape<CRadialRectProfile>(e, true);
    auto* cut2 = FindShape<CTurnTronconnage>(e, true);
    auto* image2 = FindShape<CGravuresImages>(e, true);
    ASSERT_NE(gear2, nullptr);
    ASSERT_NE(machining2, nullptr);
    ASSERT_NE(rect2, nullptr);
    ASSERT_NE(cut2, nullptr);
    ASSERT_NE(image2, nullptr);
    ExpectSameEnds(EndsOf(gear2->secondContour), gearEnds);
    // Both are pointers: the reopened machining must share the contour list of its gear, not own
    // an equal copy.
    EXPECT_EQ(machining2->geometry, gear2->geometry);
    EXPECT_EQ(machining2->group, gear2->group);
    ExpectSameEnds(EndsOf(rect2->geometry), rectEnds);
    // The text runs label and value together: D1 is 40, the start diameter, and D2 is 10, the end
    // diameter.
    EXPECT_EQ(cut2->GetListText(), CString("Tronconnage D140 D210 Z-25"));
    EXPECT_EQ(cut2->walls->GetCount(), 4);
    EXPECT_EQ(image2->geometry->GetCount(), 4);
    // A second save must give the same text apart from the preview, which also covers the fields
    // not compared one by one above.
    EXPECT_EQ(docfix::WithoutPreview(Save(e, "again.usi")), docfix::WithoutPreview(first));
    doc.reset();
    // This list is not part of the document and outlives it, so it is emptied here to keep the
    // gear's tool out of later tests.
    Tool_DocumentList().DeleteTools();
}
