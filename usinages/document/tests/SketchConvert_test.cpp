// A profile turned into the entities and constraints of the sketch model.
#include <gtest/gtest.h>

#include <functional>
#include <map>
#include <tuple>

#include <unistd.h>

#include <cstring>
#include <memory>

#include "Quillo/QuilloDoc_Serial.h"
#include "Quillo/solve.h"
#include "base/msgbox.h"
#include "document/SketchConvert.h"
#include "document/SketchFile.h"
#include "operations/SketchHandOver.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"

namespace {

// Tests fill list through Segment and Arc, let WriteExchangeUsi turn it into the model SK points
// to, then read that model back through Kinds, Pairs, X and Y. SK outlives a single test, so the
// model is reset both before and after each one. The last test goes further: it writes the model
// to disk, wipes it, reads it back and runs the solver on the result.
class SketchConvertTest : public ::testing::Test {
protected:
    void SetUp() override { SketchReset(); }
    void TearDown() override
    {
        // The list holds plain pointers to elements made with new, so each one is deleted as it is
        // taken off.
        while (!list.IsEmpty())
            delete list.RemoveHead();
        SketchReset();
    }
    void Segment(double x1, double y1, double x2, double y2) { list.AddTail(new CSegment_type(x1, y1, 0, x2, y2, 0)); }
    // The middle point picks which way round the arc goes: (10, 0), (0, 10), (-10, 0) is the upper
    // half of a circle about the origin.
    void Arc(CVector a, CVector m, CVector b) { list.AddTail(new CArc_type(a, m, b)); }
    // A keyword enters the map only when it is counted, so comparing whole maps also fails on a
    // kind the test did not expect.
    std::map<std::string, int> Kinds(bool constraints) const
    {
        std::map<std::string, int> out;
        if (constraints)
            for (int i = 0; i < SK->constraintCount; ++i)
                ++out[FindConstraintKind(SK->constraints[i].kind)->keyword];
        else
            for (int i = 0; i < SK->entityCount; ++i)
                ++out[FindEntityKind(SK->entities[i].kind)->keyword];
        return out;
    }
    // The two points of each constraint of the kind; a point and an entity when the second
    // point is none.
    std::vector<std::pair<uint32_t, uint32_t>> Pairs(int kind) const
    {
        std::vector<std::pair<uint32_t, uint32_t>> out;
        for (int i = 0; i < SK->constraintCount; ++i) {
            const SketchConstraint& c = SK->constraints[i];
            // A zero pointB stands for no point. Point keys here start at 0x10000, because
            // entities are numbered from 1, so an entity number such as 3 in the second place
            // cannot be mistaken for a point.
            if (c.kind == kind)
                out.push_back({c.pointA, c.pointB ? c.pointB : c.entityB});
        }
        return out;
    }
    static const SketchParam* Param(hParam key)
    {
        for (int i = 0; i < SK->paramCount; ++i)
            if (SK->params[i].id == key)
                return &SK->params[i];
        return nullptr;
    }
    // A missing parameter gives a value far outside every expected one. Returning 0 would let a
    // check such as "the centre's x is 0" pass with no centre at all.
    static double Value(hParam key)
    {
        const SketchParam* p = Param(key);
        return p ? p->value : -1e300;
    }
    // PointX and PointY turn a point key into the key of the parameter holding that coordinate.
    double X(uint32_t point) const { return Value(PointX(point)); }
    double Y(uint32_t point) const { return Value(PointY(point)); }
    CGrElemTree list;
};

}  // namespace

TEST_F(SketchConvertTest, ARectangleGivesFourSegmentsWithTheirDirectionsAndJoints)
{
    // Each segment starts exactly where the previous one ends, and the fourth ends on the first
    // one's start, which is what makes the contour closed.
    Segment(0, 0, 10, 0);
    Segment(10, 0, 10, 5);
    Segment(10, 5, 0, 5);
    Segment(0, 5, 0, 0);
    WriteExchangeUsi(&list, 0);
    EXPECT_EQ(Kinds(false), (std::map<std::string, int>{{"SEGMENT", 4}}));
    EXPECT_EQ(Kinds(true), (std::map<std::string, int>{{"HORIZONTAL", 2}, {"VERTICAL", 2}, {"POINTS_COINCIDENT", 4}}));
    // Three between neighbours, then the closing one; point keys are entity x 65536 + point.
    const auto joints = Pairs(CONSTRAINT_POINTS_COINCIDENT);
    // Stops the test here if the count is wrong, since the lines below index four pairs.
    ASSERT_EQ(joints.size(), 4u);
    EXPECT_EQ(joints[0], std::make_pair(0x10001u, 0x20000u));
    EXPECT_EQ(joints[1], std::make_pair(0x20001u, 0x30000u));
    EXPECT_EQ(joints[2], std::make_pair(0x30001u, 0x40000u));
    EXPECT_EQ(joints[3], std::make_pair(0x40001u, 0x10000u));
    // Micrometres.
    EXPECT_EQ(X(0x10001), 10000);
    EXPECT_EQ(Y(0x20001), 5000);
    // The numbers and the lookup by number.
    EXPECT_EQ(FindElemByNumber(&list, 3), list.GetAt(list.FindIndex(2)));
    EXPECT_EQ(FindElemByNumber(&list, 9), nullptr);
}

TEST_F(SketchConvertTest, AFullCircleOfTwoHalfArcsIsOneCircle)
{
    // The halves share their centre and both ends; once merged, no joint is left to constrain.
    Arc(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
    Arc(CVector(-10, 0, 0), CVector(0, -10, 0), CVector(10, 0, 0));
    WriteExchangeUsi(&list, 0);
    EXPECT_EQ(Kinds(false), (std::map<std::string, int>{{"CIRCLE", 1}}));
    EXPECT_EQ(SK->constraintCount, 0);
    // The radius parameter is keyed entity x 65536, the centre is point 0.
    ASSERT_NE(Param(0x10000), nullptr);
    EXPECT_NEAR(Value(0x10000), 10000, 1e-6);
    // The same number 0x10000 is the radius parameter's key and the centre's point key. X converts
    // it to a coordinate key first, so the two do not collide.
    EXPECT_NEAR(X(0x10000), 0, 1e-6);
}

TEST_F(SketchConvertTest, ASlotIsTiedAtItsThreeInnerJointsAndClosedByACoincidence)
{
    // The path runs right along y = 0, round the right end, back left along y = 10 and round the
    // left end.
    Segment(0, 0, 10, 0);
    Arc(CVector(10, 0, 0), CVector(15, 5, 0), CVector(10, 10, 0));
    Segment(10, 10, 0, 10);
    Arc(CVector(0, 10, 0), CVector(-5, 5, 0), CVector(0, 0, 0));
    WriteExchangeUsi(&list, 0);
    EXPECT_EQ(Kinds(false), (std::map<std::string, int>{{"SEGMENT", 2}, {"ARC", 2}}));
    EXPECT_EQ(Kinds(true), (std::map<std::string, int>{{"HORIZONTAL", 2}, {"PARALLEL", 3}, {"POINTS_COINCIDENT", 4}}));
    // The counter-clockwise arc is entered with its ends exchanged: point 0 at its end.
    EXPECT_NEAR(X(0x20000), 10000, 1e-6);
    EXPECT_NEAR(Y(0x20000), 10000, 1e-6);
    EXPECT_NEAR(Y(0x20001), 0, 1e-6);
    // Point 2 is the centre: the arc through (10, 0), (15, 5) and (10, 10) has its centre at (10,
    // 5), hence 10000 and 5000.
    EXPECT_NEAR(X(0x20002), 10000, 1e-6);
    EXPECT_NEAR(Y(0x20002), 5000, 1e-6);
    const auto parallel = Pairs(CONSTRAINT_PARALLEL);
    // Segment 1 to arc 2 (the arc's joining point is its point 1), arc 2 to segment 3, segment 3
    // to arc 4; nothing at the closing joint.
    EXPECT_EQ(parallel[0], std::make_pair(0x20001u, 1u));
    EXPECT_EQ(parallel[1], std::make_pair(0x20000u, 3u));
    EXPECT_EQ(parallel[2], std::make_pair(0x40001u, 3u));
    // Arc 4 is exchanged too, so its drawn end is point 0; the rectangle's closing joint used
    // point 1 of its last segment.
    EXPECT_EQ(Pairs(CONSTRAINT_POINTS_COINCIDENT).back(), std::make_pair(0x40000u, 0x10000u));
}

TEST_F(SketchConvertTest, ALathePlaneProfileIsPermuted)
{
    // Only x and z vary; y stays at 2 and plays no part in the two sketch coordinates.
    list.AddTail(new CSegment_type(1, 2, 5, 3, 2, 20));
    list.AddTail(new CSegment_type(3, 2, 20, 3, 2, 30));
    WriteExchangeUsi(&list, 1);
    // (x, y, z) becomes (z, x, y): the lathe's axis is the sketch's X.
    EXPECT_NEAR(X(0x10000), 5000, 1e-6);
    EXPECT_NEAR(Y(0x10000), 1000, 1e-6);
    EXPECT_NEAR(X(0x20001), 30000, 1e-6);
    EXPECT_NEAR(Y(0x20001), 3000, 1e-6);
    // The first segment slopes, x going from 1 to 3, and gets no direction. The second keeps x = 3
    // and is horizontal. The profile is open, so there is one joint and no closing one.
    EXPECT_EQ(Kinds(true), (std::map<std::string, int>{{"HORIZONTAL", 1}, {"POINTS_COINCIDENT", 1}}));
    // The document's elements keep their numbers.
    EXPECT_EQ(list.GetHead()->GetId(), 1);
    EXPECT_EQ(list.GetTail()->GetId(), 2);
}

// The exchange file as the main program writes it opens in the sketcher's reader with the
// same tables, and the sketcher's solver takes its constraints.
TEST_F(SketchConvertTest, TheExchangeFileOpensInTheSketchersReaderWithTheSameTables)
{
    std::vector<std::string> boxes;
    SetMessageBoxHandler([&boxes](const MessageBoxRequest& r) {
        boxes.emplace_back(static_cast<const char*>(r.text));
        return IDOK;
    });
    // mkdtemp writes the final name over the X characters, so this must be a writable array.
    char folder[] = "/tmp/sketchconvert-XXXXXX";
    ASSERT_TRUE(mkdtemp(folder));
    const std::string path = std::string(folder) + "/exchange.qilo";
    auto rectangle = [this] {
        Segment(0, 0, 10, 0);
        Segment(10, 0, 10, 5);
        Segment(10, 5, 0, 5);
        Segment(0, 5, 0, 0);
    };
    auto circle = [this] {
        Arc(CVector(10, 0, 0), CVector(0, 10, 0), CVector(-10, 0, 0));
        Arc(CVector(-10, 0, 0), CVector(0, -10, 0), CVector(10, 0, 0));
    };
    auto slot = [this] {
        Segment(0, 0, 10, 0);
        Arc(CVector(10, 0, 0), CVector(15, 5, 0), CVector(10, 10, 0));
        Segment(10, 10, 0, 10);
        Arc(CVector(0, 10, 0), CVector(-5, 5, 0), CVector(0, 0, 0));
    };
    const std::pair<const char*, std::function<void()>> profiles[] = {{"rectangle", rectangle}, {"circle", circle}, {"slot", slot}};
    for (const auto& [name, make] : profiles) {
        SCOPED_TRACE(name);
        // Both the model and the list still hold the previous profile; without emptying them the
        // next conversion would start from its elements.
        SketchReset();
        while (!list.IsEmpty())
            delete list.RemoveHead();
        make();
        WriteExchangeUsi(&list, 0);
        ASSERT_EQ(WriteSketchFile(path.c_str()), 1);
        auto mivo = std::make_unique<SketchModel>(*SK);
        // Wiping the model after copying it ensures that whatever is compared below came from the
        // file.
        std::memset(SK, 0, sizeof(SketchModel));
        ASSERT_TRUE(SketchReadFile(path.c_str(), SketchPassPhrase().GetString())) << (boxes.empty() ? "" : boxes.back());
        // The counts must agree before the tables are compared, because the comparisons run over
        // the copy's counts.
        ASSERT_EQ(SK->entityCount, mivo->entityCount);
        ASSERT_EQ(SK->constraintCount, mivo->constraintCount);
        ASSERT_EQ(SK->paramCount, mivo->paramCount);
        // A byte comparison, so even unused fields and padding have to match.
        EXPECT_EQ(0, std::memcmp(SK->entities, mivo->entities, sizeof(SketchEntity) * static_cast<size_t>(mivo->entityCount)));
        for (int i = 0; i < mivo->constraintCount; ++i) {
            const SketchConstraint &a = SK->constraints[i], &b = mivo->constraints[i];
            EXPECT_EQ(std::make_tuple(a.id, a.kind, a.value, a.pointA, a.pointB, a.paramA, a.paramB, a.entityA, a.entityB),
                      std::make_tuple(b.id, b.kind, b.value, b.pointA, b.pointB, b.paramA, b.paramB, b.entityA, b.entityB));
            EXPECT_EQ(std::make_tuple(a.lineA, a.lineB, a.labelX, a.labelY, a.flags, a.relatedId, a.layer),
                      std::make_tuple(b.lineA, b.lineB, b.labelX, b.labelY, b.flags, b.relatedId, b.layer));
        }
        for (int i = 0; i < mivo->paramCount; ++i) {
            EXPECT_EQ(SK->params[i].id, mivo->params[i].id);
            // Parameters are written with nine decimals, so rounding may move them by up to half a
            // unit of the ninth: pi / 2 comes back as 1.570796327, about 2e-10 off.
            EXPECT_NEAR(SK->params[i].value, mivo->params[i].value, 5e-10);
        }
        // The sketcher solves what it read (a slot's tangencies included).
        SketchSolve();
        // No profile carries a dimension or a fixed position, so freedom remains even when every
        // constraint is met.
        EXPECT_STREQ(SketchLastStatus(), kStatusUnderConstrained);
    }
    EXPECT_TRUE(boxes.empty());
    SetMessageBoxHandler(nullptr);
    // rmdir removes only an empty folder, so the file goes first.
    unlink(path.c_str());
    rmdir(folder);
}
