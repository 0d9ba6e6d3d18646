// The profiles computed from the built-in shape pages: gears and sprockets, radial
// rectangles and the lathe's parting-off; their lists, list texts, copies and records.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "geometry/tests/ElemTestUtil.h"
#include "operations/GearOutline.h"
#include "operations/GearProfile.h"
#include "operations/GeomPool.h"
#include "operations/Strategies.h"
#include "drilling_turning/turning/TurnParting.h"
#include "operations/TurnTronconnage.h"
#include "operations/tests/TestDocument.h"
#include "shapes/ShapePages.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"

namespace {

// Ties the intersection storage to a C++ scope. The tests declare it as their first local, so it
// is destroyed last, after the document and the profiles that were built while it existed.
struct ShapeIntersections {
    ShapeIntersections() { AllocIntersections(); }
    ~ShapeIntersections() { FreeIntersections(); }
};

// A null list gives an empty vector. An element that is not a CGeometrie becomes a null entry, so
// the size still equals the list's count. The pointers stay the list's own: once the list is
// cleared or rebuilt, they must not be followed.
std::vector<CGeometrie*> ListOf(const CGrElemTree* list)
{
    std::vector<CGeometrie*> v;
    if (list)
        for (POSITION pos = list->GetHeadPosition(); pos;)
            v.push_back(dynamic_cast<CGeometrie*>(list->GetNext(pos)));
    return v;
}

// Null when the sheet's geometry page is of another class, which the record test uses to check
// what came back.
CDlgPignons* GearPage(CProfils_PSheet* sheet) { return dynamic_cast<CDlgPignons*>(sheet->GetGeomPage()); }

// The gear of z 20, m 2 on a new "**4**" sheet with the depth d.
CProfils_PSheet* GearSheet(double depth, int type = 0)
{
    // The sheet's name chooses its geometry page: "**4**" gives the gear page here, "**5**" the
    // radial rectangle and "**2**" the parting-off further down.
    auto* sheet = new CProfils_PSheet(nullptr, "**4**");
    CDlgPignons* page = GearPage(sheet);
    page->teeth.SetText("20");
    page->module.SetText("2");
    // The diameters fit a standard gear of these teeth and module: tip 2 * (20 + 2) = 44, root 2 *
    // (20 - 2.5) = 35.
    page->tipDiameter.SetValue(44);
    page->rootDiameter.SetValue(35);
    page->pressureAngle.SetValue(20);
    page->teethDrawn.SetValue(20);
    page->d.SetValue(depth);
    page->type = type;
    return sheet;
}

// The same outline built directly.
size_t DirectGearCount()
{
    // The arguments must stay in step with GearSheet, since the tests compare the counts of both.
    // The page holds the pressure angle as 20 degrees, while the builder is given radians. The
    // count is taken before the elements are deleted.
    CGrElemTree t;
    Gear_Build_Profile(20, 20, 0, 2, 44, 35, DegToRad(20), 0, 0, 0, 0, false, false, &t);
    const size_t n = static_cast<size_t>(t.GetCount());
    DeleteElems(&t);
    return n;
}

// Checks only the two end points of each element. An empty vector passes, so a caller that relies
// on there being elements has to check the size as well.
void ExpectAtZ(const std::vector<CGeometrie*>& v, double z)
{
    for (CGeometrie* e : v) {
        EXPECT_NEAR(Elem_StartPoint(*e).z, z, 1e-9);
        EXPECT_NEAR(Elem_EndPoint(*e).z, z, 1e-9);
    }
}

// True when the point lies on some element within 1e-6, not necessarily at one of its ends. This
// lets a test look for a gear tip without knowing which element holds it.
bool HasPointOn(const std::vector<CGeometrie*>& v, const CVector& p)
{
    for (CGeometrie* e : v)
        if (e->IsPointOn(&p, 1, 1e-6))
            return true;
    return false;
}

// A milling definition on its own tool of 1 mm, in the document's tool list.
CDefUsi* ShapeMillingDefinition()
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle->strategy = 5;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->diameter.SetValue(1.0);
    def->tool->cut_conditions.DLD = "50%";
    def->tool->cut_conditions.spindle.SetValue(10000);
    // The lookup comes last, when the family, diameter and cutting conditions are already set. It
    // works on the document's tool list, which outlives the definition, so the gear clone test
    // empties that list before and after.
    def->tool_index = CToolListPage(CToolListPage::IDD_DOCUMENT).FindOrAdd(def->GetTool());
    return def;
}

// The turning counterpart enters no tool in the document's list: its index stays -1, and the
// parting-off clone test checks that making machinings leaves both the index and the list
// untouched.
CDefUsi* ShapeTurningDefinition()
{
    auto* def = new CDefUsi;
    def->CreateStrategies(CStrategies::MODE_TURNING);
    def->SetCycle(new CCycles_tournage(nullptr, 0, nullptr));
    def->tool_index = -1;
    return def;
}

// Writes the records one after another into a single text, in the order of the vector, with
// nothing added between them.
std::string StoreShape(const std::vector<COneUsinage*>& ops)
{
    return StoreToString([&](CArchive& ar) {
        for (COneUsinage* op : ops)
            op->Serialize(ar);
    });
}

// Reads the records as the document does: the opening line chooses the operation.
std::vector<COneUsinage*> ReadShapes(const std::string& text, CTestDocument& doc)
{
    // The opening line is consumed here, so each Serialize starts on the line after it. "<pignon>"
    // opens both gear and radial rectangle records, which is why the choice of class is left to
    // Gear_NewRecordOperation, which gets the archive. Lines that open no known record are
    // skipped.
    std::vector<COneUsinage*> read;
    CMemFile file;
    file.Write(text.data(), static_cast<UINT>(text.size()));
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load);
    CString line;
    while (ar.ReadString(line)) {
        COneUsinage* op = nullptr;
        if (line == "<pignon>")
            op = Gear_NewRecordOperation(ar);
        else if (line == "<Turn_tronconnage>")
            op = new CTurnTronconnage(0);
        if (!op)
            continue;
        // Discards a failure left from earlier reading, so that the check after Serialize speaks
        // for this record alone.
        Record_TakeFailed();
        op->Serialize(ar);
        EXPECT_FALSE(Record_TakeFailed());
        // Nothing in this loop adds the operation to the document, so finding it there shows that
        // reading the record put it there.
        EXPECT_NE(doc.usinages.Find(op), nullptr);
        read.push_back(op);
    }
    return read;
}

// Points the four document settings at the same document. The record tests call it once their
// inner document has gone out of scope, so that the rest of the test and its teardown work with
// the outer one again.
void InstallDocument(CTestDocument& doc)
{
    SetOperationDocument(&doc);
    SetMillingDocument(&doc);
    SetActiveDocument(&doc);
    SetMachiningDocument(&doc);
}

// Orders of the document's operations of the group, in list order.
std::vector<int> OrdersOfGroup(CTestDocument& doc, int group)
{
    // The item itself has order 0 and its machinings count from 1, so an item with two machinings
    // gives {0, 1, 2}. The result follows the list and is not sorted, so the comparison also
    // checks the position in the document.
    std::vector<int> v;
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;)
        if (COneUsinage* op = doc.usinages.GetNext(pos); op->group == group)
            v.push_back(op->orderNumber);
    return v;
}

}  // namespace

// ---- gears ----

TEST(GearProfile, TheDepthChoosesTheListsAndExtrudesTheOutline)
{
    ShapeIntersections scope;
    CTestDocument doc;
    const size_t n = DirectGearCount();
    ASSERT_GT(n, 0u);
    {
        // Depth 0: a single outline, in geometry, at the page's Z. There is no second level, so
        // there are no walls either.
        CGearProfile gear(GearSheet(0), 1);
        EXPECT_EQ(gear.GetKind(), 14);
        EXPECT_EQ(ListOf(gear.geometry).size(), n);
        EXPECT_TRUE(gear.secondContour->IsEmpty());
        EXPECT_TRUE(gear.walls->IsEmpty());
        ExpectAtZ(ListOf(gear.geometry), 0);
    }
    {
        // A positive depth puts the outline at the page's Z into secondContour and the lower one
        // into geometry: 0 - 5 = -5. Each wall runs from the upper outline down to the lower,
        // hence start minus end is +5.
        CGearProfile gear(GearSheet(5), 1);
        ASSERT_EQ(ListOf(gear.secondContour).size(), n);
        ExpectAtZ(ListOf(gear.secondContour), 0);
        ASSERT_EQ(ListOf(gear.geometry).size(), n);
        ExpectAtZ(ListOf(gear.geometry), -5);
        EXPECT_FALSE(gear.walls->IsEmpty());
        for (CGeometrie* w : ListOf(gear.walls)) {
            EXPECT_NEAR(Elem_StartPoint(*w).z - Elem_EndPoint(*w).z, 5.0, 1e-9);
        }
    }
    {
        // A negative depth leaves geometry at the page's Z and puts the second outline above it: 0
        // - (-5) = 5. With either sign geometry is thus the lower of the two.
        CGearProfile gear(GearSheet(-5), 1);
        ExpectAtZ(ListOf(gear.geometry), 0);
        ASSERT_EQ(ListOf(gear.secondContour).size(), n);
        ExpectAtZ(ListOf(gear.secondContour), 5);
    }
}

TEST(GearProfile, PlacedByTheAngleAndTheReferences)
{
    ShapeIntersections scope;
    CTestDocument doc;
    CProfils_PSheet* sheet = GearSheet(0);
    // The page takes degrees. The tip radius is 44 / 2 = 22, and a quarter turn carries (22, 0) to
    // (0, 22).
    GearPage(sheet)->a.SetValue(90);
    CGearProfile turned(sheet, 1);
    const auto v = ListOf(turned.geometry);
    // The first tooth's tip, at (22, 0) unturned, is on +Y.
    EXPECT_TRUE(HasPointOn(v, CVector(0, 22, 0)));
    CProfils_PSheet* moved = GearSheet(0);
    GearPage(moved)->x.SetValue(10);
    GearPage(moved)->y.SetValue(-3);
    GearPage(moved)->z.SetValue(2);
    CGearProfile placed(moved, 1);
    const auto w = ListOf(placed.geometry);
    // The unturned tip (22, 0) moved by the page's X 10, Y -3 and Z 2 arrives at (32, -3, 2).
    EXPECT_TRUE(HasPointOn(w, CVector(32, -3, 2)));
    ExpectAtZ(w, 2);
    // The geometry is rebuilt from the page at every rebuild.
    placed.ClearPaths(false);
    // From here on only the size of w is used, because its pointers came from the list that has
    // just been emptied.
    EXPECT_TRUE(placed.geometry->IsEmpty());
    placed.BuildGeometry();
    EXPECT_EQ(ListOf(placed.geometry).size(), w.size());
}

TEST(GearProfile, AutomaticFilletsAndSprockets)
{
    ShapeIntersections scope;
    CTestDocument doc;
    CProfils_PSheet* star = GearSheet(0);
    // A star in the radius field asks for the automatic fillet. It matches the direct build below,
    // where the first of the two flags is true and the radii are 0.
    GearPage(star)->tipRadius.SetText("*");
    CProfils_PSheet* starTwo = GearSheet(0);
    // Text after the star makes no difference to the outline: "*2" is expected to give the same
    // elements as "*".
    GearPage(starTwo)->tipRadius.SetText("*2");
    CGearProfile a(star, 1), b(starTwo, 2);
    CGrElemTree direct;
    Gear_Build_Profile(20, 20, 0, 2, 44, 35, DegToRad(20), 0, 0, 0, 0, true, false, &direct);
    ASSERT_FALSE(direct.IsEmpty());
    EXPECT_EQ(a.geometry->GetCount(), direct.GetCount());
    EXPECT_EQ(b.geometry->GetCount(), direct.GetCount());
    const auto va = ListOf(a.geometry), vb = ListOf(b.geometry), vd = ListOf(&direct);
    // Both sizes bound the loop because the count checks above are EXPECTs, which let the test go
    // on after a mismatch. The comparison goes by position, so the elements must also come in the
    // same order.
    for (size_t i = 0; i < vd.size() && i < vb.size(); ++i)
        EXPECT_LT(Elem_EndPoint(*vb[i]).Dist(Elem_EndPoint(*vd[i])), 1e-9);
    DeleteElems(&direct);

    // Type 2: the module is the chain pitch, the root radius the roller diameter.
    CProfils_PSheet* chain = GearSheet(0, 2);
    // GearSheet has already filled in a gear of 20 teeth and module 2. The values below replace
    // those that the sprocket builder is given, and they have to match the arguments of the direct
    // call.
    CDlgPignons* page = GearPage(chain);
    page->teeth.SetText("18");
    page->teethDrawn.SetValue(18);
    page->module.SetText("12.7");
    page->tipDiameter.SetValue(80);
    page->rootRadius.SetValue(8.51);
    CGearProfile sprocket(chain, 3);
    CGrElemTree alt;
    Gear_Build_Profile_Alt(18, 18, 2, 12.7, 80, 8.51, 0, 0, false, &alt);
    ASSERT_FALSE(alt.IsEmpty());
    const auto vs = ListOf(sprocket.geometry), valt = ListOf(&alt);
    // An ASSERT here, so the loop can index both vectors by the size of one.
    ASSERT_EQ(vs.size(), valt.size());
    for (size_t i = 0; i < vs.size(); ++i)
        EXPECT_LT(Elem_EndPoint(*vs[i]).Dist(Elem_EndPoint(*valt[i])), 1e-9);
    DeleteElems(&alt);
}

TEST(GearProfile, ListText)
{
    ShapeIntersections scope;
    CTestDocument doc;
    CProfils_PSheet* sheet = GearSheet(5);
    GearPage(sheet)->x.SetValue(10);
    CGearProfile gear(sheet, 1);
    EXPECT_EQ(GearPage(sheet)->name, CString("Pignon"));
    // Teeth and module appear as typed, while the position and the depth are written with three
    // decimals.
    EXPECT_EQ(gear.GetListText(), CString("Pignon NbD20 M2 X10.000 Y0.000 Z0.000 P5.000"));
    // A disabled operation keeps its text and gets "XX " in front.
    gear.state = USI_STATE_DISABLED;
    EXPECT_EQ(gear.GetListText(), CString("XX Pignon NbD20 M2 X10.000 Y0.000 Z0.000 P5.000"));
    // With an empty page name the text falls back to "Pignons", with an s, unlike the page's
    // initial name "Pignon".
    GearPage(sheet)->name = "";
    gear.state = USI_STATE_NORMAL;
    EXPECT_EQ(gear.GetListText(), CString("Pignons NbD20 M2 X10.000 Y0.000 Z0.000 P5.000"));
}

TEST(GearProfile, ClonesOfAnItemAndOfAMachining)
{
    ShapeIntersections scope;
    CTestDocument doc;
    // The tool list is shared between tests, so it is emptied first to keep tools left by others
    // out of this one, and again at the end.
    Tool_DocumentList().DeleteTools();
    auto* gear = new CGearProfile(GearSheet(2), 1);
    doc.Add(gear);
    std::vector<COneUsinage*> machinings;
    for (int i = 0; i < 2; ++i) {
        CDefUsi* def = ShapeMillingDefinition();
        // The definition goes on the item's own list as well as to NewMachining. The item has
        // order 0, so its machinings are numbered from i + 1.
        gear->GetDefUsiList()->AddTail(def);
        COneUsinage* m = gear->NewMachining(def, i + 1);
        doc.AddUsinage(m);
        machinings.push_back(m);
        EXPECT_EQ(m->GetKind(), 14);
        // These compare pointers, not contents: a machining works on the very lists of its item,
        // so rebuilding the item's outline reaches its machinings too.
        EXPECT_EQ(m->geometry, gear->geometry);
        EXPECT_EQ(m->machinedSecondContour, gear->secondContour);
    }
    // Cloning the item copies its whole group: the copy and its two machinings form group 2, with
    // the orders of the originals. The copy has a geometry list of its own with the same number of
    // elements.
    COneUsinage* copy = gear->Clone();
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(dynamic_cast<CGearProfile*>(copy), nullptr);
    EXPECT_EQ(copy->group, 2);
    EXPECT_EQ(OrdersOfGroup(doc, 2), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(copy->geometry->GetCount(), gear->geometry->GetCount());
    EXPECT_NE(copy->geometry, gear->geometry);
    EXPECT_EQ(static_cast<CProfils_user*>(copy)->GetRecord()->pluginPath, CString("**4**"));
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;)
        if (COneUsinage* op = doc.usinages.GetNext(pos); op->group == 2 && op != copy) {
            EXPECT_NE(dynamic_cast<CGearProfile*>(op), nullptr);
            // The cloned machinings must point at the copy's list. Were they still on the
            // original's, a change to the first gear would alter the second one's machinings.
            EXPECT_EQ(op->geometry, copy->geometry);
        }
    // The second machining, with two definitions on the sheet: order 4.
    COneUsinage* again = machinings[1]->Clone();
    EXPECT_EQ(again->orderNumber, 4);
    // Cloning a machining stays within its group, whereas cloning the item above opened a new one.
    EXPECT_EQ(again->group, 1);
    EXPECT_NE(dynamic_cast<CGearProfile*>(again), nullptr);
    Tool_DocumentList().DeleteTools();
}

TEST(GearProfile, ARecordReadBackRebuildsTheOutline)
{
    ShapeIntersections scope;
    CTestDocument doc;
    auto* gear = new CGearProfile(GearSheet(3), 1);
    // The constructor has already built the outline without this fillet, so the lists must be
    // cleared and built again. Otherwise the gear would not match the one rebuilt from its record.
    GearPage(gear->GetRecord())->rootRadius.SetText("*");
    gear->ClearPaths(false);
    gear->BuildGeometry();
    doc.Add(gear);
    const std::string text = StoreShape({gear});
    // rfind with position 0 can only match at the start, so this is a starts-with check.
    EXPECT_EQ(text.rfind("<pignon>\n", 0), 0u);
    EXPECT_NE(text.find("  DLL NAME = **4**\n"), std::string::npos);
    EXPECT_NE(text.find("</profil_user>\n"), std::string::npos);
    {
        // The inner scope ends the second document before the first is installed again. The
        // original gear stays alive in doc, so both outlines can be compared inside the block.
        CTestDocument other;
        other.Add(new CGeom_pool);
        const auto read = ReadShapes(text, other);
        ASSERT_EQ(read.size(), 1u);
        auto* back = dynamic_cast<CGearProfile*>(read[0]);
        ASSERT_NE(back, nullptr);
        CDlgPignons* page = GearPage(back->GetRecord());
        ASSERT_NE(page, nullptr);
        // The star comes back as text and not as a computed radius, so the automatic fillet still
        // applies when the outline is rebuilt.
        EXPECT_EQ(page->rootRadius.GetText(), CString("*"));
        // The depth is 3, so the outline at the page's Z is in secondContour and geometry holds
        // the one 3 lower.
        const auto a = ListOf(back->secondContour), b = ListOf(gear->secondContour);
        ASSERT_EQ(a.size(), b.size());
        ASSERT_FALSE(a.empty());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_LT(Elem_EndPoint(*a[i]).Dist(Elem_EndPoint(*b[i])), 1e-9);
        EXPECT_EQ(back->geometry->GetCount(), gear->geometry->GetCount());
    }
    InstallDocument(doc);
}

// ---- radial rectangles ----

namespace {

// The last parameter is the diameter the rectangle is laid on. In the tests below mode 1 stands
// for the wrapped outline, which is also the page's default.
CProfils_PSheet* RadialSheet(double depth, int mode, double e)
{
    auto* sheet = new CProfils_PSheet(nullptr, "**5**");
    auto* page = dynamic_cast<CDlgRectangRadial*>(sheet->GetGeomPage());
    page->width.SetValue(10);
    page->length.SetValue(20);
    page->radius.SetValue(2);
    page->zPos.SetValue(5);
    page->diameter.SetValue(e);
    page->depth.SetValue(depth);
    page->mode = mode;
    return sheet;
}

}  // namespace

TEST(RadialRectProfile, TheDepthChoosesTheListAndNothingIsExtruded)
{
    ShapeIntersections scope;
    CTestDocument doc;
    CRadialRectProfile deep(RadialSheet(3, 0, 40), 1);
    EXPECT_EQ(deep.GetKind(), 14);
    // Eight elements: four sides and the four corners rounded with radius 2. Unlike a gear, a
    // positive depth fills secondContour alone and leaves geometry empty.
    EXPECT_EQ(deep.secondContour->GetCount(), 8);
    EXPECT_TRUE(deep.geometry->IsEmpty());
    EXPECT_TRUE(deep.walls->IsEmpty());
    // Zero and negative depths behave alike here: the outline goes to geometry, with no second one
    // above it.
    for (double d : {0.0, -2.0}) {
        CRadialRectProfile flat(RadialSheet(d, 0, 40), 1);
        EXPECT_EQ(flat.geometry->GetCount(), 8) << d;
        EXPECT_TRUE(flat.secondContour->IsEmpty());
    }
    // The outline is the builder's, placed by the page's angle and X, Y, Z.
    CProfils_PSheet* sheet = RadialSheet(0, 0, 40);
    sheet->GetGeomPage()->a.SetValue(90);
    sheet->GetGeomPage()->z.SetValue(1);
    CRadialRectProfile placed(sheet, 1);
    CGrElemTree direct;
    // Built with angle 0 and no offset, so the whole placement is left to the comparison below: a
    // quarter turn takes (x, y) to (-y, x), and the page's Z adds 1.
    Build_Radial_Rectangle(10, 20, 0, 2, 0, 5, 40, 0, 0, &direct);
    const auto a = ListOf(placed.geometry), b = ListOf(&direct);
    ASSERT_EQ(a.size(), b.size());
    for (size_t i = 0; i < a.size(); ++i) {
        const CVector p = Elem_EndPoint(*b[i]), q = Elem_EndPoint(*a[i]);
        EXPECT_NEAR(q.x, -p.y, 1e-9);
        EXPECT_NEAR(q.y, p.x, 1e-9);
        EXPECT_NEAR(q.z, p.z + 1, 1e-9);
    }
    DeleteElems(&direct);
    EXPECT_EQ(placed.GetListText(), CString("Rectangle Radial A10 B20 P0 R2 E40"));
}

TEST(RadialRectProfile, SavedAndReadBackItIsARadialRectangle)
{
    ShapeIntersections scope;
    CTestDocument doc;
    auto* rect = new CRadialRectProfile(RadialSheet(3, 0, 40), 1);
    doc.Add(rect);
    const std::string text = StoreShape({rect});
    // The record opens like a gear's; its sheet names the page.
    EXPECT_EQ(text.rfind("<pignon>\n", 0), 0u);
    EXPECT_NE(text.find("  DLL NAME = **5**\n"), std::string::npos);
    {
        CTestDocument other;
        other.Add(new CGeom_pool);
        const auto read = ReadShapes(text, other);
        ASSERT_EQ(read.size(), 1u);
        // The opening line is the same as a gear's, so this cast shows that the class was chosen
        // by the sheet's name "**5**".
        auto* back = dynamic_cast<CRadialRectProfile*>(read[0]);
        ASSERT_NE(back, nullptr);
        EXPECT_NE(dynamic_cast<CDlgRectangRadial*>(back->GetRecord()->GetGeomPage()), nullptr);
        // The mode is not in the record: the page's default (wrapped) comes back.
        const auto a = ListOf(back->secondContour);
        ASSERT_EQ(a.size(), 8u);
        // The record was saved from a sheet with mode 0, yet the outline to expect is built with
        // mode 1. Comparing with the saved rectangle itself would be wrong.
        CRadialRectProfile wrapped(RadialSheet(3, 1, 40), 2);
        const auto b = ListOf(wrapped.secondContour);
        ASSERT_EQ(a.size(), b.size());
        for (size_t i = 0; i < a.size(); ++i)
            EXPECT_LT(Elem_EndPoint(*a[i]).Dist(Elem_EndPoint(*b[i])), 1e-9);
    }
    InstallDocument(doc);
}

// ---- parting-off ----

namespace {

// The diameters and Z are passed as text because the fields accept formulas and the list text
// shows what was typed.
CProfils_PSheet* PartingSheet(const char* d1, const char* d2, const char* z, int cylinder = 1)
{
    auto* sheet = new CProfils_PSheet(nullptr, "**2**");
    auto* page = dynamic_cast<CDlgTurnTronconnage*>(sheet->GetGeomPage());
    page->diamDebut.SetText(d1);
    page->diamFin.SetText(d2);
    page->zPos.SetText(z);
    page->dispCyl = cylinder;
    return sheet;
}

// Takes the absolute value of the radius, so an arc with a signed radius counts too. Elements that
// are not arcs are passed over.
int CountRadius(const std::vector<CGeometrie*>& v, double r)
{
    int n = 0;
    for (CGeometrie* e : v)
        if (auto* a = dynamic_cast<CArc_type*>(e); a && std::fabs(std::fabs(a->GetRadius()) - r) < 1e-9)
            ++n;
    return n;
}

}  // namespace

TEST(TurnTronconnage, TheCutItsCrossAndTheCircles)
{
    ShapeIntersections scope;
    CTestDocument doc;
    CTurnTronconnage cut(PartingSheet("40", "10", "-25"), 1);
    EXPECT_EQ(cut.GetKind(), 11);
    const auto g = ListOf(cut.geometry);
    ASSERT_EQ(g.size(), 1u);
    // The fields hold diameters and the line is drawn at radii: it runs along Y from 40 / 2 = 20
    // in to 10 / 2 = 5, at Z -25.
    EXPECT_LT(Elem_StartPoint(*g[0]).Dist(CVector(0, 20, -25)), 1e-12);
    EXPECT_LT(Elem_EndPoint(*g[0]).Dist(CVector(0, 5, -25)), 1e-12);
    const auto s = ListOf(cut.secondContour);
    ASSERT_EQ(s.size(), 3u);
    // The other three arms of the cross, each a further quarter turn from the geometry's line on
    // +Y: first -X, then -Y, then +X. Each runs inwards like the cut itself.
    const CVector starts[3] = {CVector(-20, 0, -25), CVector(0, -20, -25), CVector(20, 0, -25)};
    const CVector ends[3] = {CVector(-5, 0, -25), CVector(0, -5, -25), CVector(5, 0, -25)};
    for (int i = 0; i < 3; ++i) {
        EXPECT_LT(Elem_StartPoint(*s[static_cast<size_t>(i)]).Dist(starts[i]), 1e-9) << i;
        EXPECT_LT(Elem_EndPoint(*s[static_cast<size_t>(i)]).Dist(ends[i]), 1e-9) << i;
    }
    const auto w = ListOf(cut.walls);
    // Each circle is made of two half-circle arcs, so two diameters give four elements. The
    // static_cast below relies on the counts, which find 2 + 2 arcs among the four.
    ASSERT_EQ(w.size(), 4u);
    EXPECT_EQ(CountRadius(w, 20), 2);
    EXPECT_EQ(CountRadius(w, 5), 2);
    for (CGeometrie* e : w)
        EXPECT_NEAR(static_cast<CArc_type*>(e)->GetSweepAngle(), GEOM_PI, 1e-9);

    // A cut to the axis: no circle of radius 0.
    CTurnTronconnage toAxis(PartingSheet("40", "0", "-25"), 1);
    // Only the two halves of the outer circle remain when the end diameter is 0.
    EXPECT_EQ(toAxis.walls->GetCount(), 2);
    EXPECT_EQ(CountRadius(ListOf(toAxis.walls), 20), 2);
    // Without the display cylinder the walls stay empty.
    CTurnTronconnage bare(PartingSheet("40", "10", "-25", 0), 1);
    // The switch affects the walls only: the cross in secondContour is still drawn.
    EXPECT_TRUE(bare.walls->IsEmpty());
    EXPECT_EQ(bare.secondContour->GetCount(), 3);
}

TEST(TurnTronconnage, HandsItsDiametersAndCornersToTheLathePath)
{
    CTurnTronconnage cut(PartingSheet("40", "10", "-25"), 1);
    auto* page = cut.GetPartingPage();
    ASSERT_NE(page, nullptr);
    // The part's diameter is separate from the cut's end diameter of 10: the second face is 30 / 2
    // = 15, not 5.
    page->partDiam.SetText("30");
    page->val1.SetText("1.5");
    page->type1 = 2;
    page->val2.SetText("0.5");
    page->type2 = 1;
    double faces[2], sizes[2];
    int types[2];
    // A cycle page made for the parting-off: half the bar's and half the part's diameter.
    Turn_Parting_Faces(&cut, true, 99, faces, sizes, types);
    // Entry 0 belongs to the bar and entry 1 to the part, and each corner's size and type follow
    // the same order. The 99 passed in is not used in this case.
    EXPECT_DOUBLE_EQ(faces[0], 20);
    EXPECT_DOUBLE_EQ(faces[1], 15);
    EXPECT_DOUBLE_EQ(sizes[0], 1.5);
    EXPECT_DOUBLE_EQ(sizes[1], 0.5);
    EXPECT_EQ(types[0], 2);
    EXPECT_EQ(types[1], 1);
    // The part's diameter left empty: the bar's on both faces.
    page->partDiam.SetText("");
    Turn_Parting_Faces(&cut, true, 99, faces, sizes, types);
    // The fallback is half of the bar's 40, so both faces are at 20.
    EXPECT_DOUBLE_EQ(faces[1], 20);
    // Another page kind: the outline's top, no corner.
    Turn_Parting_Faces(&cut, false, 99, faces, sizes, types);
    EXPECT_DOUBLE_EQ(faces[0], 99);
    EXPECT_EQ(types[0], 0);
}

TEST(TurnTronconnage, ListTextShowsTheTypedTexts)
{
    ShapeIntersections scope;
    CTestDocument doc;
    CTurnTronconnage cut(PartingSheet("40", "10", "-25"), 1);
    // The labels "D1" and "D2" run straight into the typed text: "D140" is D1 with 40 and "D210"
    // is D2 with 10.
    EXPECT_EQ(cut.GetListText(), CString("Tronconnage D140 D210 Z-25"));
    CTurnTronconnage formula(PartingSheet("40", "2*5", "-25"), 1);
    formula.state = USI_STATE_DISABLED;
    // The formula is shown as typed, so D2 with "2*5" reads "D22*5", while the field's value is
    // still worked out as 10.
    EXPECT_EQ(formula.GetListText(), CString("XX Tronconnage D140 D22*5 Z-25"));
    EXPECT_NEAR(dynamic_cast<CDlgTurnTronconnage*>(formula.GetPage())->diamFin.GetValue(), 10.0, 1e-12);
}

TEST(TurnTronconnage, ClonesAndTheRecord)
{
    ShapeIntersections scope;
    CTestDocument doc;
    Tool_DocumentList().DeleteTools();
    auto* cut = new CTurnTronconnage(PartingSheet("40", "10", "-25"), 1);
    doc.Add(cut);
    for (int i = 0; i < 2; ++i) {
        CDefUsi* def = ShapeTurningDefinition();
        cut->GetDefUsiList()->AddTail(def);
        COneUsinage* m = cut->NewMachining(def, i + 1);
        doc.AddUsinage(m);
        EXPECT_EQ(m->GetKind(), 11);
        EXPECT_EQ(m->machinedSecondContour, cut->secondContour);
        EXPECT_EQ(def->tool_index, -1);
    }
    EXPECT_EQ(Tool_DocumentList().GetCount(), 0);
    COneUsinage* copy = cut->Clone();
    ASSERT_NE(dynamic_cast<CTurnTronconnage*>(copy), nullptr);
    // As with the gear, the item is cloned together with its machinings into the next group, and
    // the loop below checks that they share the copy's lists.
    EXPECT_EQ(OrdersOfGroup(doc, 2), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(copy->geometry->GetCount(), 1);
    EXPECT_EQ(copy->secondContour->GetCount(), 3);
    EXPECT_EQ(copy->walls->GetCount(), 4);
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;)
        if (COneUsinage* op = doc.usinages.GetNext(pos); op->group == 2 && op != copy) {
            EXPECT_EQ(op->geometry, copy->geometry);
            EXPECT_EQ(op->secondContour, copy->secondContour);
        }
    // A machined geometry of its own: each list gets its own copy.
    auto* own = new CTurnTronconnage(PartingSheet("30", "6", "-5"), 3);
    doc.Add(own);
    // Replaces the machined geometry with a separate list, to tell apart a clone that copies both
    // lists from one that points both at a single copy.
    own->machinedGeometry = new CGrElemTree;
    own->machinedGeometry->AddTail(new CSegment_type(0, 0, 0, 1, 0, 0));
    COneUsinage* ownCopy = own->Clone();
    EXPECT_EQ(ownCopy->geometry->GetCount(), 1);
    EXPECT_EQ(ownCopy->machinedGeometry->GetCount(), 1);
    EXPECT_NE(ownCopy->machinedGeometry, ownCopy->geometry);
    DeleteElems(own->machinedGeometry);
    delete own->machinedGeometry;
    // Points the operation back at its own geometry, so that it does not keep the address of the
    // deleted list when the document is torn down later.
    own->machinedGeometry = own->geometry;

    // "<Turn_tronconnage>" ... "</profil_user>" reads back.
    const std::string text = StoreShape({cut});
    EXPECT_EQ(text.rfind("<Turn_tronconnage>\n", 0), 0u);
    EXPECT_NE(text.find("</profil_user>\n"), std::string::npos);
    {
        CTestDocument other;
        other.Add(new CGeom_pool);
        const auto read = ReadShapes(text, other);
        ASSERT_EQ(read.size(), 1u);
        auto* back = dynamic_cast<CTurnTronconnage*>(read[0]);
        ASSERT_NE(back, nullptr);
        // The typed texts survive the record, and the lists are built again from them: one cut
        // line and the four half circles.
        EXPECT_EQ(back->GetListText(), CString("Tronconnage D140 D210 Z-25"));
        EXPECT_EQ(back->geometry->GetCount(), 1);
        EXPECT_EQ(back->walls->GetCount(), 4);
    }
    InstallDocument(doc);
    Tool_DocumentList().DeleteTools();
}
