// Feed, spindle, compensation and vector records written without repeats, and the feed
// modulation of circular moves.
#include <gtest/gtest.h>

#include "milling/PathRecords.h"
#include "tools/Tool.h"
#include "PathTestUtil.h"

using namespace path_test;

TEST(PathSetFeed, NearlyEqualFeedsAndTheRecordAtThePlaceOfInsertion)
{
    OwnedTree path;
    Path_Set_Feed(path, FALSE, nullptr, 100.0);
    Path_Set_Feed(path, FALSE, nullptr, 100.0005);
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    Path_Set_Feed(path, FALSE, nullptr, 100.0009);
    EXPECT_EQ(Describe(path), "F100 S(0,0,0)-(10,0,0)");

    // A new feed after the segment goes to the end; the same value again is not repeated even
    // with other elements after it.
    Path_Set_Feed(path, FALSE, nullptr, 200.0);
    path.AddTail(Seg(10, 0, 0, 20, 0, 0));
    Path_Set_Feed(path, FALSE, nullptr, 200.0);
    EXPECT_EQ(Describe(path), "F100 S(0,0,0)-(10,0,0) F200 S(10,0,0)-(20,0,0)");

    // The place of insertion is the feed record itself: its value changes.
    POSITION at = path.FindIndex(2);
    Path_Set_Feed(path, FALSE, at, 300.0);
    EXPECT_EQ(Describe(path), "F100 S(0,0,0)-(10,0,0) F300 S(10,0,0)-(20,0,0)");
    // In front of the second segment (the feed record stands before it, not at it): a new
    // record is inserted there.
    Path_Set_Feed(path, FALSE, path.FindIndex(3), 400.0);
    EXPECT_EQ(Describe(path), "F100 S(0,0,0)-(10,0,0) F300 F400 S(10,0,0)-(20,0,0)");
    // Without a place the record goes to the end, even after a feed record.
    Path_Set_Feed(path, FALSE, nullptr, 500.0);
    Path_Set_Feed(path, FALSE, nullptr, 600.0);
    EXPECT_EQ(Records(path), "F100 F300 F400 F500 F600");
    // Forced: always a new record.
    Path_Set_Feed(path, TRUE, nullptr, 600.0);
    EXPECT_EQ(Records(path), "F100 F300 F400 F500 F600 F600");
    EXPECT_TRUE(IndexMatches(path));

    // The first feed of an empty path is written even at 0 (no record is -999999999).
    OwnedTree empty;
    Path_Set_Feed(empty, FALSE, nullptr, 0.0);
    EXPECT_EQ(Describe(empty), "F0");
}

TEST(PathSetSpindle, DirectionFlagAndRepeats)
{
    OwnedTree path;
    Path_Set_Spindle(TECH_SPINDLE_CW, 0, path, nullptr, 1000.0);
    EXPECT_EQ(Describe(path), "K8:1000");
    Path_Set_Spindle(TECH_SPINDLE_CW, 0, path, nullptr, 1000.0005);
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    path.AddTail(Rec(TECH_FEED, 100));
    Path_Set_Spindle(TECH_SPINDLE_CW, 0, path, nullptr, 1000.0);
    EXPECT_EQ(Describe(path), "K8:1000 S(0,0,0)-(10,0,0) F100");
    // The direction flag set keeps the kind; a stop is always kind 6.
    Path_Set_Spindle(TECH_SPINDLE_CCW, 1, path, nullptr, 1000.0);
    Path_Set_Spindle(TECH_SPINDLE_STOP, 0, path, nullptr, 1000.0);
    EXPECT_EQ(Records(path), "K8:1000 F100 K6:1000");
}

TEST(PathSetSpindle, AfterAClockwiseRecordOfTheSameSpeed)
{
    // Kind 7 with the direction flag 0 writes kind 8 after a kind-7 record of the same speed.
    OwnedTree path;
    path.AddTail(Rec(TECH_SPINDLE_CW, 1000));
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    Path_Set_Spindle(TECH_SPINDLE_CW, 0, path, nullptr, 1000.0);
    EXPECT_EQ(Describe(path), "K7:1000 S(0,0,0)-(10,0,0) K8:1000");

    // At the place of insertion the record itself turns into kind 8.
    OwnedTree here;
    here.AddTail(Rec(TECH_SPINDLE_CW, 1000));
    here.AddTail(Seg(0, 0, 0, 10, 0, 0));
    Path_Set_Spindle(TECH_SPINDLE_CW, 0, here, here.GetHeadPosition(), 1000.0);
    EXPECT_EQ(Describe(here), "K8:1000 S(0,0,0)-(10,0,0)");
    EXPECT_TRUE(IndexMatches(here));
    // A new speed in front of the segment.
    Path_Set_Spindle(TECH_SPINDLE_CW, 0, here, here.FindIndex(1), 2000.0);
    EXPECT_EQ(Describe(here), "K8:1000 K8:2000 S(0,0,0)-(10,0,0)");
}

TEST(PathSetCutcom, ModesAndRepeats)
{
    struct Case {
        int before;       // kind of the compensation record in force (0: none)
        double beforeValue;
        int kind, mode;
        double value;
        const char* records;  // the records after the call
    };
    const Case cases[] = {
        {10, 4, TECH_CUTCOM_LEFT, 3, 7, "K10:4 K9:4"},  // reversed, its corrector kept
        {9, 4.6, TECH_CUTCOM_LEFT, 3, 7, "K9:4.6 K10:4"},
        {11, 4, TECH_CUTCOM_LEFT, 3, 7, "K11:4"},       // nothing to reverse
        {0, 0, TECH_CUTCOM_RIGHT, 3, 7, "K10:-1"},      // none: the kind with -1
        {10, 4.6, TECH_CUTCOM_RIGHT, 1, 4, "K10:4.6"},  // the same side and corrector
        {10, 4, TECH_CUTCOM_RIGHT, 1, 5, "K10:4 K10:5"},
        {10, 4, TECH_CUTCOM_LEFT, 2, 4, "K10:4"},       // the other side of 9 is 10
        {10, 4, TECH_CUTCOM_RIGHT, 2, 4, "K10:4 K9:4"},
        {10, 4, TECH_CUTCOM_RIGHT, 0, 4, "K10:4 K11:0"},  // cancel with 0
        {11, 0, TECH_CUTCOM_RIGHT, 0, 4, "K11:0"},
        {11, 3, TECH_CUTCOM_RIGHT, 0, 4, "K11:3 K11:0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.before << " kind " << c.kind << " mode " << c.mode);
        OwnedTree path;
        if (c.before)
            path.AddTail(Rec(c.before, c.beforeValue));
        path.AddTail(Seg(0, 0, 0, 10, 0, 0));
        const int count = path.GetCount();
        Path_Set_Cutcom(1, c.kind, c.value, path, c.mode);
        EXPECT_EQ(Records(path), c.records);
        // A new record always goes to the end.
        if (path.GetCount() > count) {
            EXPECT_EQ(path.GetTail()->GetType(), 5);
        }
    }
    // Enabled 0 never writes.
    OwnedTree path;
    for (int mode = 0; mode < 4; ++mode)
        Path_Set_Cutcom(0, TECH_CUTCOM_LEFT, 3, path, mode);
    EXPECT_TRUE(path.IsEmpty());
}

TEST(PathSetVectorRecord, SwitchOffOnlyAfterARecord)
{
    OwnedTree path;
    Path_Set_Vector_Record(path, 0, 1, 2, 3);
    EXPECT_TRUE(path.IsEmpty());
    Path_Set_Vector_Record(path, 1, 0, 0, 1);
    Path_Set_Vector_Record(path, 1, 0, 0, 1.0004);
    path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    Path_Set_Vector_Record(path, 1, 0, 1, 0);
    Path_Set_Vector_Record(path, 0, 5, 5, 5);
    Path_Set_Vector_Record(path, 0, 7, 7, 7);
    EXPECT_EQ(Records(path), "K16:1 K16:1 K16:0");
    const CTech_infos_type* off = static_cast<CTech_infos_type*>(path.GetTail());
    EXPECT_EQ(off->GetPosition().Dist(CVector(0, 0, 0)), 0.0);
    const CTech_infos_type* second = static_cast<CTech_infos_type*>(path.GetAt(path.FindIndex(2)));
    EXPECT_EQ(second->GetPosition().Dist(CVector(0, 1, 0)), 0.0);
}

namespace {

struct ModulateFeedTest : ::testing::Test {
    TestDocument doc;
    CTool tool;
    OwnedTree path;
    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_MILL;
        tool.diameter.SetValue(10.0);
        doc.feed.r_mini = "0";
        doc.feed.r_maxi = "100";
        doc.feed.f_mini = "0";
        doc.feed.f_maxi = "10000";
        path.AddTail(Rec(TECH_FEED, 1000));
        path.AddTail(Seg(0, 0, 0, 10, 0, 0));
    }
    // The feed in force at the end of the path.
    double Feed() const { return Path_Find_Feed_Back(path, nullptr)->GetValue(); }
    int Feeds() const { return CountElems(path, 5); }
};

}  // namespace

TEST_F(ModulateFeedTest, FactorAndBounds)
{
    struct Case {
        const char* factor;
        const char* fmin;
        const char* fmax;
        double R;
        int side;
        bool written;
        double feed;
    };
    const Case cases[] = {
        {"0.3", "50%", "10000", 5, 1, true, 500},     // never below half the feed in force
        {"0.3", "200", "10000", 5, 1, true, 300},
        {"2", "0", "150%", 5, 1, true, 1500},         // the upper bound as a percentage
        {"2", "0", "1200", 5, 1, true, 1200},
        {"1", "0", "10000", 5, 1, false, 1000},       // unchanged: nothing
        {"1.0000009", "0", "10000", 5, 1, false, 1000},
        {"$RC/10", "0", "10000", 2.5, 1, true, 250},  // the arc's radius
        {"$RT/20", "0", "10000", 5, 1, true, 500},    // the tool diameter
        {"$RB/10", "0", "10000", 8, 1, true, 300},    // |8 - 5|
        {"$RB/10", "0", "10000", 8, -1, true, 1300},  // |8 + 5|
        // The radius goes in as six decimals: 1/3 reads 0.333333, three times that is not 1.
        {"($RC*3-1)*1000+1", "0", "10000", 1.0 / 3.0, 1, true, 999},
        // A machine without an upper feed (0) does not turn the arc into a zero feed.
        {"2", "0", "0", 5, 1, true, 2000},
        {"0", "0", "10000", 5, 1, false, 1000},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.factor << " " << c.fmin << " " << c.fmax << " R "
                                          << c.R);
        path.DeleteAll();
        SetUp();
        doc.feed.factor = c.factor;
        doc.feed.factor.text.MakeUpper();
        doc.feed.f_mini = c.fmin;
        doc.feed.f_maxi = c.fmax;
        EXPECT_EQ(Path_Modulate_Feed(tool, path, c.side, 0, nullptr, c.R), c.written);
        EXPECT_NEAR(Feed(), c.feed, 1e-9);
        EXPECT_EQ(Feeds(), c.written ? 2 : 1);
    }
}

TEST_F(ModulateFeedTest, RadiusRangeInhibitAndThePlaceOfInsertion)
{
    doc.feed.factor = "0.5";
    doc.feed.r_mini = "2";
    doc.feed.r_maxi = "20";
    EXPECT_FALSE(Path_Modulate_Feed(tool, path, 1, 0, nullptr, 1.9));
    EXPECT_FALSE(Path_Modulate_Feed(tool, path, 1, 0, nullptr, 20.1));
    EXPECT_FALSE(Path_Modulate_Feed(tool, path, 1, 1, nullptr, 5));
    EXPECT_EQ(Feeds(), 1);
    // In front of the segment: a new record there.
    EXPECT_TRUE(Path_Modulate_Feed(tool, path, 1, 0, path.FindIndex(1), 5));
    EXPECT_EQ(Describe(path), "F1000 F500 S(0,0,0)-(10,0,0)");
    // At the feed record itself: its value changes (from 500 to 250).
    EXPECT_TRUE(Path_Modulate_Feed(tool, path, 1, 0, path.FindIndex(1), 5));
    EXPECT_EQ(Describe(path), "F1000 F250 S(0,0,0)-(10,0,0)");
    // No feed record before the place: nothing.
    OwnedTree bare;
    bare.AddTail(Seg(0, 0, 0, 1, 0, 0));
    EXPECT_FALSE(Path_Modulate_Feed(tool, bare, 1, 0, nullptr, 5));
    EXPECT_EQ(bare.GetCount(), 1);
}

TEST(PathModulateFeed, NoDocumentNoModulation)
{
    CTool tool;
    OwnedTree path;
    path.AddTail(Rec(TECH_FEED, 1000));
    EXPECT_FALSE(Path_Modulate_Feed(tool, path, 1, 0, nullptr, 5));
}
