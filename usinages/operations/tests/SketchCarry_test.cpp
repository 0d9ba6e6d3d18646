// The sketcher's return and the machinings that repeat another one: their entry and exit
// points follow their element by number, at the same parameter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "operations/SketchHandOver.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_tournage.h"
#include "tools/DefUsi.h"

namespace {

// In the sketcher's place: the reply prepared by the test becomes exchange.usi.
class ReplyingSketcher : public CSketcherHost {
public:
    CString GetExchangeFolder() override { return folder.c_str(); }
    void RunSketcher(const CString&) override { std::ofstream(folder + "/exchange.usi") << reply; }
    std::string folder;
    std::string reply;
};

CSegment_type* Numbered(int id, double x1, double y1, double x2, double y2)
{
    auto* s = new CSegment_type(x1, y1, 0, x2, y2, 0);
    s->SetId(id);
    return s;
}

// A shape of two numbered segments, (0, 0)-(10, 0) and (10, 0)-(10, 10), a machining with the
// cycle page and a machining that repeats it, in a document; the sketcher's reply hands
// element 1 back twice as long and element 2 as gone.
class SketchCarry : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_NE(mkdtemp(pattern), nullptr);
        host.folder = pattern;
        SetSketcherHost(&host);
        host.reply = "SEG DEFINITION ID=\"1\"\nSEG XS=0 YS=0 ZS=0 XE=20 YE=0 ZE=0\n"
                     "SEG DEFINITION ID=\"3\"\nSEG XS=20 YS=0 ZS=0 XE=20 YE=4 ZE=0\n"
                     "ENDOFFILE\n";
    }
    void TearDown() override
    {
        doc.reset();
        SetSketcherHost(nullptr);
        std::filesystem::remove_all(pattern);
    }
    void Build(CCyclesUsi* page)
    {
        doc = std::make_unique<CTestDocument>();
        item = new CTestOperation(4, KIND_USER_PROFILE);
        item->refs[3] = 0;
        item->geometry->AddTail(Numbered(1, 0, 0, 10, 0));
        item->geometry->AddTail(Numbered(2, 10, 0, 10, 10));
        doc->Add(item);
        auto* def = new CDefUsi;
        def->cycle = page;
        machining = item->NewMachining(def, 1);
        item->definitions.AddTail(def);
        doc->Add(machining);
        COneUsinage* dependent = item->NewMachining(new CDefUsi, 2);
        item->definitions.AddTail(dependent->GetDefUsi());
        dependent->CopyAsDependent(machining);
        doc->Add(dependent);
        ASSERT_EQ(dependent->GetDefUsi(), def);
    }

    char pattern[32] = "/tmp/mivocarry-XXXXXX";
    ReplyingSketcher host;
    std::unique_ptr<CTestDocument> doc;
    CTestOperation* item = nullptr;
    COneUsinage* machining = nullptr;
};

}  // namespace

TEST_F(SketchCarry, ADependentsPointsFollowTheirElementByNumberOrGoToTheNearestPoint)
{
    auto* page = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
    page->plunge_position = 0;
    page->retract_position = 0;
    // The entry halfway along element 1, the exit halfway along element 2.
    page->entry_point = CVector(5, 0, 0);
    page->exit_point = CVector(10, 5, 0);
    Build(page);
    EXPECT_EQ(item->EditInSketcher(), 1);
    ASSERT_EQ(item->geometry->GetCount(), 2);
    EXPECT_NEAR(page->entry_point.x, 10, 1e-9);
    EXPECT_NEAR(page->entry_point.y, 0, 1e-9);
    // The nearest point of the new geometry to (10, 5).
    EXPECT_NEAR(page->exit_point.x, 10, 1e-9);
    EXPECT_NEAR(page->exit_point.y, 0, 1e-9);
    EXPECT_FALSE(std::filesystem::exists(host.folder + "/exchange.usi"));
}

namespace {

// Turned by +90 degrees about Z: the stored form of a point of the turned frame.
CVector Stored(double x, double y, double z = 0) { return CVector(-y, x, z); }

}  // namespace

TEST_F(SketchCarry, ATurningDependentsPointsAreCarriedInTheTurnedFrameAndThroughTheSecondList)
{
    auto* page = new CCycles_tournage(nullptr, 0, nullptr);
    // Turned by -90 degrees about Z, the start lies a quarter along element 1; the end lies on
    // no element but halfway along the second list's second element, element 2 at depth 5.
    page->start_point = Stored(2.5, 0);
    page->end_point = Stored(10, 5, -5);
    Build(page);
    item->secondContour->AddTail(Numbered(1, 0, 0, 10, 0));
    item->secondContour->AddTail(Numbered(2, 10, 0, 10, 10));
    for (POSITION pos = item->secondContour->GetHeadPosition(); pos;)
        dynamic_cast<CGeometrie*>(item->secondContour->GetNext(pos))->SetZ(-5);
    // This time element 2 comes back, as (20, 0)-(20, 4).
    host.reply = "SEG DEFINITION ID=\"1\"\nSEG XS=0 YS=0 ZS=0 XE=20 YE=0 ZE=0\n"
                 "SEG DEFINITION ID=\"2\"\nSEG XS=20 YS=0 ZS=0 XE=20 YE=4 ZE=0\n"
                 "ENDOFFILE\n";
    EXPECT_EQ(item->EditInSketcher(), 1);
    ASSERT_EQ(item->geometry->GetCount(), 2);
    // Element 1 at a quarter: (5, 0); element 2 halfway: (20, 2).
    const CVector start = Stored(5, 0), end = Stored(20, 2);
    EXPECT_NEAR(page->start_point.x, start.x, 1e-9);
    EXPECT_NEAR(page->start_point.y, start.y, 1e-9);
    EXPECT_NEAR(page->end_point.x, end.x, 1e-9);
    EXPECT_NEAR(page->end_point.y, end.y, 1e-9);
}

TEST_F(SketchCarry, TheProfilesMachiningIsComputedAgainOnTheReturnedGeometry)
{
    Build(new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0));
    auto* own = dynamic_cast<CTestOperation*>(machining);
    ASSERT_NE(own, nullptr);
    CVector seenEnd;
    own->onCompute = [&](CTestOperation& op) {
        seenEnd = Elem_EndPoint(*dynamic_cast<CGeometrie*>(op.Record().geometry->GetHead()));
    };
    const int before = own->computed;
    EXPECT_EQ(item->EditInSketcher(), 1);
    // Once, on the geometry handed back (its first element now ends at (20, 0)).
    EXPECT_EQ(own->computed, before + 1);
    EXPECT_NEAR(seenEnd.x, 20, 1e-9);
    EXPECT_NEAR(seenEnd.y, 0, 1e-9);
}
