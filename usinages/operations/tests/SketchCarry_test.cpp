// The sketcher's return and the machinings that repeat another one: their entry and exit
// points follow their element by number, at the same parameter.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>

#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "operations/SketchHandOver.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/Cycles_fraisage.h"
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

}  // namespace

TEST(SketchCarry, ADependentsPointsFollowTheirElementByNumberOrGoToTheNearestPoint)
{
    char pattern[] = "/tmp/mivocarry-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    ReplyingSketcher host;
    host.folder = pattern;
    SetSketcherHost(&host);
    {
        CTestDocument doc;
        auto* item = new CTestOperation(4, KIND_USER_PROFILE);
        item->refs[3] = 0;
        item->geometry->AddTail(Numbered(1, 0, 0, 10, 0));
        item->geometry->AddTail(Numbered(2, 10, 0, 10, 10));
        doc.Add(item);
        auto* page = new CCycles_fraisage(nullptr, 0, nullptr, 0.0, 0.0);
        auto* def = new CDefUsi;
        def->cycle = page;
        page->plunge_position = 0;
        page->retract_position = 0;
        // The entry halfway along element 1, the exit halfway along element 2.
        page->entry_point = CVector(5, 0, 0);
        page->exit_point = CVector(10, 5, 0);
        COneUsinage* machining = item->NewMachining(def, 1);
        item->definitions.AddTail(def);
        doc.Add(machining);
        COneUsinage* dependent = item->NewMachining(new CDefUsi, 2);
        item->definitions.AddTail(dependent->GetDefUsi());
        dependent->CopyAsDependent(machining);
        doc.Add(dependent);
        ASSERT_EQ(dependent->GetDefUsi(), def);
        // Element 1 comes back twice as long, element 2 is gone.
        host.reply = "SEG DEFINITION ID=\"1\"\nSEG XS=0 YS=0 ZS=0 XE=20 YE=0 ZE=0\n"
                     "SEG DEFINITION ID=\"3\"\nSEG XS=20 YS=0 ZS=0 XE=20 YE=4 ZE=0\n"
                     "ENDOFFILE\n";
        EXPECT_EQ(item->EditInSketcher(), 1);
        ASSERT_EQ(item->geometry->GetCount(), 2);
        EXPECT_NEAR(page->entry_point.x, 10, 1e-9);
        EXPECT_NEAR(page->entry_point.y, 0, 1e-9);
        // The nearest point of the new geometry to (10, 5).
        EXPECT_NEAR(page->exit_point.x, 10, 1e-9);
        EXPECT_NEAR(page->exit_point.y, 0, 1e-9);
        EXPECT_FALSE(std::filesystem::exists(host.folder + "/exchange.usi"));
    }
    SetSketcherHost(nullptr);
    std::filesystem::remove_all(pattern);
}
