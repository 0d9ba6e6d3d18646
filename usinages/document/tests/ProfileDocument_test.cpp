// A profile built from picked elements in a real document, saved by the document and opened
// into a new one: the same profile, the same machining, the same recomputed path.
#include "DocFixture.h"

#include "geometry/BuildProfile.h"
#include "geometry/IntersectArray.h"
#include "geometry/Segment_type.h"
#include "operations/GeomPool.h"
#include "operations/ProfilsUser.h"
#include "operations/Strategies.h"
#include "shapes/ProfilsPSheet.h"
#include "tools/Cycles_fraisage.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "milling/PathContext.h"
#include "ui/UiTest.h"

namespace {

using docfix::DocTest;

template <class F>
std::string StoreBytes(F write)
{
    CMemFile file;
    {
        CArchive ar(&file, CArchive::store);
        write(ar);
        ar.Close();
    }
    std::string bytes(static_cast<size_t>(file.GetLength()), '\0');
    file.SeekToBegin();
    if (!bytes.empty())
        file.Read(&bytes[0], static_cast<UINT>(bytes.size()));
    return bytes;
}

// Every element of the list as it is written.
std::string ListBytes(CGrElemTree* list)
{
    return StoreBytes([&](CArchive& ar) {
        for (POSITION pos = list ? list->GetHeadPosition() : nullptr; pos;)
            list->GetNext(pos)->Serialize(ar);
    });
}

// The view of the picks: a click at x = i finds side i.
struct PickingHost : CDocumentHost {
    std::vector<CSegment_type*> sides;
    void FindElements(CPoint p, const CMatrix44&, int, CGraphicElemList& found) override
    {
        found.AddTail(sides[static_cast<size_t>(p.x)]);
    }
};

struct IntersectionsOn {
    IntersectionsOn() { AllocIntersections(); }
    ~IntersectionsOn() { FreeIntersections(); }
};

CDefUsi* ProfileMilling(int strategy)
{
    auto* def = new CDefUsi;
    auto* cycle = new CCycles_fraisage(nullptr, CCycles_fraisage::CONTEXT_PROFILE, nullptr, 0, 0);
    cycle->strategy = strategy;
    cycle->island_geometry = 1;
    cycle->plunge_x = 100;
    cycle->plunge_y = 100;
    cycle->plunge_z = 2;
    def->SetCycle(cycle);
    def->CreateStrategies(CStrategies::MODE_MILLING);
    def->tool->Family = TOOL_FAMILY_MILL;
    def->tool->type = 0;
    def->tool->diameter.SetValue(6.0);
    def->tool->cut_conditions.DLD = "50%";
    def->tool->cut_conditions.spindle.SetValue(10000);
    return def;
}

// The document's built profile and its machining.
void FindProfile(CUsinagesDoc& d, CProfils_user** item, COneUsinage** machining)
{
    *item = nullptr;
    *machining = nullptr;
    for (POSITION pos = d.m_Usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = d.m_Usinages.GetNext(pos);
        if (op->GetKind() != KIND_BUILT_PROFILE)
            continue;
        if (op->IsGeometryItem())
            *item = dynamic_cast<CProfils_user*>(op);
        else
            *machining = op;
    }
}

}  // namespace

TEST_F(DocTest, ABuiltProfileAndItsMachiningSurviveSavingAndOpening)
{
    // Contour (6) and pocket with corner plunging (5): the second always has a path.
    for (int strategy : {6, 5}) {
        SCOPED_TRACE(strategy);
        IntersectionsOn intersections;
        CUsinagesDoc& d = NewDoc();
        auto* pool = dynamic_cast<CGeom_pool*>(d.GetGeomPool());
        ASSERT_NE(pool, nullptr);
        PickingHost host;
        const CVector c[4] = {CVector(0, 0, 0), CVector(0, 30, 0), CVector(40, 30, 0), CVector(40, 0, 0)};
        for (int i = 0; i < 4; ++i) {
            host.sides.push_back(new CSegment_type(c[i], c[(i + 1) % 4]));
            pool->geometry->AddTail(host.sides.back());
        }
        SetDocumentHost(&host);
        UiTestReset();
        UiTestPushDialogStep([strategy](CDialog& dialog) {
            auto& sheet = static_cast<CProfils_PSheet&>(dialog);
            sheet.GetDefinitions().AddTail(ProfileMilling(strategy));
            sheet.GetGeomPage()->d.SetValue(5.0);
            sheet.EndDialog(IDOK);
        });
        {
            CBuildProfile builder(&d);
            for (int i : {0, 1, 2, 3, 0})
                builder.OnLButtonDown(0, CPoint(i, 0));
        }
        SetDocumentHost(nullptr);

        CProfils_user* item = nullptr;
        COneUsinage* machining = nullptr;
        FindProfile(d, &item, &machining);
        ASSERT_NE(item, nullptr);
        ASSERT_NE(machining, nullptr);
        ASSERT_EQ(item->geometry->GetCount(), 4);
        if (strategy == 5) {
            ASSERT_FALSE(machining->path->IsEmpty());
        }
        const std::string geometry = ListBytes(item->geometry);
        const std::string walls = ListBytes(item->walls);
        const std::string path = ListBytes(machining->path);
        const std::string links = ListBytes(&machining->linkMoves);
        const int group = item->group;
        const int toolIndex = machining->GetToolIndex();
        const std::string first = Save(d, "profile.usi");
        EXPECT_NE(first.find("<profil_user>"), std::string::npos);

        doc.reset();
        CUsinagesDoc& e = NewDoc();
        ASSERT_TRUE(e.OnOpenDocument(Path("profile.usi").c_str()));
        EXPECT_TRUE(e.IsReadWhole());
        EXPECT_TRUE(e.groupsRead.empty());
        EXPECT_TRUE(e.groupsGiven.empty());
        CProfils_user* item2 = nullptr;
        COneUsinage* machining2 = nullptr;
        FindProfile(e, &item2, &machining2);
        ASSERT_NE(item2, nullptr);
        ASSERT_NE(machining2, nullptr);
        // Same geometry and references.
        EXPECT_EQ(ListBytes(item2->geometry), geometry);
        EXPECT_EQ(ListBytes(item2->walls), walls);
        EXPECT_DOUBLE_EQ(item2->GetPage()->d.GetValue(), 5.0);
        EXPECT_EQ(item2->group, group);
        // Same machining parameters.
        EXPECT_EQ(machining2->group, group);
        EXPECT_EQ(machining2->orderNumber, 1);
        EXPECT_EQ(machining2->strategy, strategy);
        ASSERT_NE(machining2->GetDefUsi(), nullptr);
        ASSERT_NE(machining2->GetDefUsi()->GetTool(), nullptr);
        EXPECT_DOUBLE_EQ(machining2->GetDefUsi()->GetTool()->GetDiameter(), 6.0);
        EXPECT_EQ(machining2->GetToolIndex(), toolIndex);
        // The path recomputed from what was read is the one that was saved.
        e.RecomputeToolpaths();
        EXPECT_EQ(ListBytes(machining2->path), path);
        EXPECT_EQ(ListBytes(&machining2->linkMoves), links);
        // Saved again, the same bytes.
        EXPECT_EQ(docfix::WithoutPreview(Save(e, "again.usi")), docfix::WithoutPreview(first));
        doc.reset();
    }
}

namespace {

// The feed in force at every contour element of the path that goes below z, the lowest first.
std::vector<double> FeedsBelow(const CGraphicElemList& path, double z)
{
    std::vector<double> feeds;
    double feed = -1.0;
    for (POSITION p = path.GetHeadPosition(); p;) {
        CGraphicElem* e = path.GetNext(p);
        if (auto* t = dynamic_cast<CTech_infos_type*>(e)) {
            if (t->GetKind() == TECH_FEED)
                feed = t->GetValue();
        } else if (auto* g = dynamic_cast<CGeometrie*>(e); g && e->IsContourElement()) {
            if (std::min(Elem_StartPoint(*g).z, Elem_EndPoint(*g).z) < z - 1e-9
                && Elem_EndPoint(*g).z < Elem_StartPoint(*g).z)
                feeds.push_back(feed);
        }
    }
    return feeds;
}

}  // namespace

// The 40 x 20 pocket of a document, corner plunging, with a tool whose cutting conditions were
// never evaluated (its feeds read as 0): it plunged into the corners at the feed 0, which the
// post-processors write as a rapid move; the plunges now go down at the plunge feed the
// conditions' texts give (100 % of the work feed, 0.1 x 1 tooth x 10000). Machined round as an
// island, the profile (drawn counter-clockwise) was reversed and offset into itself: the tool
// plunged at the island's own corners; now nothing goes down inside it (its loop outside turns
// left only).
TEST_F(DocTest, AProfileOfADocumentNeverPlungesAtRapidNorIntoItsIsland)
{
    IntersectionsOn intersections;
    const std::string fixture = docfix::ReadBytes(std::string(MIVO_TESTDATA_DIR) + "/documents/profile_40x20_pocket.usi");
    ASSERT_FALSE(fixture.empty());
    docfix::WriteBytes(Path("pocket.usi"), fixture);
    CUsinagesDoc& d = NewDoc();
    ASSERT_TRUE(d.OnOpenDocument(Path("pocket.usi").c_str()));
    CProfils_user* item = nullptr;
    COneUsinage* machining = nullptr;
    FindProfile(d, &item, &machining);
    ASSERT_NE(machining, nullptr);
    auto* cycle = dynamic_cast<CCycles_fraisage*>(machining->GetDefUsi()->cycle);
    ASSERT_NE(cycle, nullptr);
    ASSERT_EQ(cycle->island_geometry, 0);
    machining->UpdateAfterEdit();
    const std::vector<double> feeds = FeedsBelow(*machining->path, 0.0);
    ASSERT_EQ(feeds.size(), 4u);
    for (double f : feeds)
        EXPECT_DOUBLE_EQ(f, 1000.0);
    cycle->island_geometry = 1;
    machining->UpdateAfterEdit();
    for (POSITION p = machining->path->GetHeadPosition(); p;)
        if (auto* g = dynamic_cast<CGeometrie*>(machining->path->GetNext(p)); g && g->IsContourElement())
            for (const CVector& q : {Elem_StartPoint(*g), Elem_EndPoint(*g)})
                if (q.z < 0.0)
                    EXPECT_FALSE(q.x > -1e-9 && q.x < 40 + 1e-9 && q.y > -1e-9 && q.y < 20 + 1e-9)
                        << q.x << " " << q.y << " " << q.z;
}
