// Entries of a pass into the material (direct, ramps, helix, legs back and forth) and its exits.
#include <gtest/gtest.h>

#include <cmath>

#include "expressions/FormulaValue.h"
#include "milling/PassEntry.h"
#include "tools/Tool.h"
#include "PathTestUtil.h"

using namespace path_test;

namespace {

constexpr double PLUNGE = 100, APPROACH = 200;

struct PassEntryTest : ::testing::Test {
    IntersectionsScope intersections;
    CTool tool;
    OwnedTree pass, entry;
    CVector P{0, 0, -5};

    void SetUp() override
    {
        tool.Family = TOOL_FAMILY_MILL;
        tool.diameter.SetValue(10.0);
        tool.cut_conditions.z_angle = "20";
        // A pass at level -5 from P: 40 along X (its attack part, closed by a kind-30 record),
        // then 20 along Y.
        pass.AddTail(Rec(TECH_FEED, 500));
        pass.AddTail(Seg(0, 0, -5, 40, 0, -5));
        pass.AddTail(Rec(TECH_BLOCK_END, 0));
        pass.AddTail(Seg(40, 0, -5, 40, 20, -5));
    }
    // The entry from height z; returns the height afterwards.
    double Plunge(int type, const char* v, const char* ra, const char* aa = "0", double z = 5.0)
    {
        CFormulaValue V, RA, AA;
        V = v;
        RA = ra;
        AA = aa;
        Pass_Add_Plunge(z, pass, entry, type, 0, tool, P, 0.0, V, RA, AA, -5.0, PLUNGE, APPROACH);
        return z;
    }
};

}  // namespace

TEST_F(PassEntryTest, DirectAndTheRampBeforeTheAttack)
{
    struct Case {
        int type;
        const char* v;
        const char* ra;
        const char* moves;
    };
    const double auto20 = 10.0 / std::tan(20 * M_PI / 180);
    const std::string byAngle = "F100 S(" + Num(auto20) + ",0,5)-(0,0,-5)";
    const Case cases[] = {
        {ENTRY_DIRECT, "0", "0", "F100 S(0,0,5)-(0,0,-5)"},
        {ENTRY_RAMP_BEFORE, "auto", "0", "F100 S(0,0,5)-(0,0,-5)"},      // no descent: direct
        {ENTRY_RAMP_BEFORE, "auto", "90\xB0", "F100 S(0,0,5)-(0,0,-5)"},  // vertically onto S0
        {ENTRY_RAMP_BEFORE, "auto", "45\xB0", "F100 S(10,0,5)-(0,0,-5)"}, // along the start
        {ENTRY_RAMP_BEFORE, "90", "45\xB0", "F100 S(0,10,5)-(0,0,-5)"},   // at 90 degrees
        {ENTRY_RAMP_BEFORE, "180", "7", "F100 S(-7,0,5)-(0,0,-5)"},      // a length
        {ENTRY_RAMP_BEFORE, "auto", "auto", byAngle.c_str()},            // the tool's angle
        {ENTRY_RAMP_BEFORE, "auto", "\xB0", byAngle.c_str()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(::testing::Message() << c.type << " " << c.v << " " << c.ra);
        EXPECT_EQ(Plunge(c.type, c.v, c.ra), -5.0);
        EXPECT_EQ(Describe(entry), c.moves);
    }
    // A slope: "50%" of the descent is the slope's percentage.
    Plunge(ENTRY_RAMP_BEFORE, "auto", "50%");
    const double Lr = 10.0 / std::sin(std::atan(5.0 / 100.0));
    EXPECT_EQ(Describe(entry), "F100 S(" + Num(Lr) + ",0,5)-(0,0,-5)");
    // Standing at the level already: nothing, the height stays.
    EXPECT_EQ(Plunge(ENTRY_DIRECT, "0", "0", "0", -5.0004), -5.0);
    EXPECT_TRUE(entry.IsEmpty());
    // The pass is only read.
    EXPECT_EQ(Describe(pass), "F500 S(0,0,-5)-(40,0,-5) K30:0 S(40,0,-5)-(40,20,-5)");
}

TEST_F(PassEntryTest, TheRampOnTheAttackPart)
{
    // Over 150 %: taken as 100 % of the attack part, which descends from 5 to the level.
    Plunge(ENTRY_RAMP_ATTACK, "150%", "0");
    EXPECT_TRUE(entry.IsEmpty());
    EXPECT_EQ(Describe(pass), "F500 S(0,0,5)-(40,0,-5) K30:0 S(40,0,-5)-(40,20,-5)");
    EXPECT_TRUE(IndexMatches(pass));

    // A length: limited to the attack part; half of it here.
    pass.DeleteAll();
    SetUp();
    Plunge(ENTRY_RAMP_ATTACK, "20", "0");
    EXPECT_EQ(Describe(pass),
              "F500 S(0,0,5)-(20,0,-5) S(20,0,-5)-(40,0,-5) K30:0 S(40,0,-5)-(40,20,-5)");
    // Without a kind-30 record there is no attack part: a vertical plunge.
    OwnedTree bare;
    bare.AddTail(Seg(0, 0, -5, 40, 0, -5));
    CFormulaValue V, RA, AA;
    V = "50%";
    RA = "0";
    double z = 5.0;
    Pass_Add_Plunge(z, bare, entry, ENTRY_RAMP_ATTACK, 0, tool, P, 0.0, V, RA, AA, -5.0, PLUNGE,
                    APPROACH);
    EXPECT_EQ(Describe(entry), "F100 S(0,0,5)-(0,0,-5)");
}

TEST_F(PassEntryTest, RoundsOfThePathPart)
{
    // The path part: the 20 long segment after the attack, up to the kind-31 record.
    pass.AddTail(Rec(TECH_FEED, 600));
    pass.AddTail(Seg(40, 20, -5, 40, 30, -5));
    const int before = pass.GetCount();
    pass.InsertBefore(pass.FindIndex(4), Rec(TECH_EXIT_BEGIN, 0));
    ASSERT_EQ(pass.GetCount(), before + 1);
    // 3 per round (a length): 10 down in 4 rounds of the 20 long part, only the first with
    // its feed records. The part is open: the rounds run there and back (one way, each began
    // 20 away from where the one before ended), and the tool goes back along the attack part
    // at the level to the pass's start.
    Plunge(ENTRY_RAMP_PATH, "100%", "3");
    EXPECT_EQ(Describe(entry), "S(40,0,5)-(40,20,2.5) S(40,20,2.5)-(40,0,0) S(40,0,0)-(40,20,-2.5) "
                               "S(40,20,-2.5)-(40,0,-5) S(40,0,-5)-(0,0,-5)");
    double z = 5.0;
    for (CGeometrie* e : GeomElems(entry)) {
        if (e->GetType() != 2)
            continue;
        EXPECT_NEAR(Elem_StartPoint(*e).z, z, 1e-9);
        z = Elem_EndPoint(*e).z;
    }
    EXPECT_NEAR(z, -5.0, 1e-9);
    // A part without length would need rounds without end: a vertical plunge instead.
    OwnedTree dot;
    dot.AddTail(Rec(TECH_BLOCK_END, 0));
    dot.AddTail(Seg(0, 0, -5, 0, 0, -5));
    CFormulaValue V, RA, AA;
    V = "100%";
    RA = "10\xB0";
    double zz = 5.0;
    Pass_Add_Plunge(zz, dot, entry, ENTRY_RAMP_PATH, 0, tool, P, 0.0, V, RA, AA, -5.0, PLUNGE,
                    APPROACH);
    EXPECT_EQ(Describe(entry), "F100 S(0,0,5)-(0,0,-5)");
}

TEST_F(PassEntryTest, HelixOfAnEvenNumberOfHalfTurns)
{
    // Diameter 10, 3.4 down per turn: 10 / 3.4 gives 3 half turns, raised to 4.
    Plunge(ENTRY_HELIX, "10", "3.4");
    ASSERT_EQ(Records(entry), "F200 F100 F200");
    std::vector<CGeometrie*> moves;
    for (CGeometrie* e : GeomElems(entry))
        if (e->IsContourElement())
            moves.push_back(e);
    ASSERT_EQ(moves.size(), 6u);
    EXPECT_EQ(moves[0]->GetType(), 3);
    EXPECT_EQ(moves[5]->GetType(), 3);
    // The pass starts along +X: the helix axis is P, its diameter 10, across the start.
    const CVector Pxy(0, 0, 0), Q1(0, -5, 0), Q0(0, 5, 0);
    double z = 5.0;
    for (int i = 1; i <= 4; ++i) {
        CGeometrie* half = moves[static_cast<size_t>(i)];
        EXPECT_EQ(half->GetType(), 8);
        const CVector a = Elem_StartPoint(*half), b = Elem_EndPoint(*half);
        EXPECT_NEAR(a.DistXY(i % 2 ? Q1 : Q0), 0, 1e-9);
        EXPECT_NEAR(b.DistXY(i % 2 ? Q0 : Q1), 0, 1e-9);
        EXPECT_NEAR(a.z, z, 1e-9);
        EXPECT_NEAR(b.z, z - 2.5, 1e-9);
        z = b.z;
        // A helical half turn: on the helix's cylinder, its height falling all along.
        double previous = a.z + 1e-9;
        for (int k = 0; k <= 20; ++k) {
            CVector q(0, 0, 0);
            half->GetPointAt(k / 20.0, &q);
            EXPECT_NEAR(q.DistXY(Pxy), 5.0, 1e-6);
            EXPECT_LE(q.z, previous);
            previous = q.z;
        }
    }
    // Lead-in and lead-out: the two halves of one circle of diameter 5 through P.
    CArc_type* in = static_cast<CArc_type*>(moves[0]);
    CArc_type* out = static_cast<CArc_type*>(moves[5]);
    EXPECT_NEAR(in->GetCentre().DistXY(CVector(0, -2.5, 0)), 0, 1e-9);
    EXPECT_NEAR(out->GetCentre().DistXY(CVector(0, -2.5, 0)), 0, 1e-9);
    EXPECT_NEAR(std::fabs(in->GetRadius()), 2.5, 1e-9);
    EXPECT_NEAR(std::fabs(out->GetRadius()), 2.5, 1e-9);
    EXPECT_NEAR(Elem_StartPoint(*in).Dist(CVector(0, 0, 5)), 0, 1e-9);
    EXPECT_NEAR(Elem_EndPoint(*out).Dist(P), 0, 1e-9);
    EXPECT_NEAR(in->GetSweepAngle() + out->GetSweepAngle(), 2 * M_PI, 1e-9);
    CVector mi(0, 0, 0), mo(0, 0, 0);
    in->GetPointAt(0.5, &mi);
    out->GetPointAt(0.5, &mo);
    EXPECT_NEAR(mi.DistXY(mo), 5.0, 1e-9);  // opposite halves
}

TEST_F(PassEntryTest, LegsBackAndForth)
{
    // Legs 20 long along +X, 3.4 down each: 3 legs raised to 4, ending at P on the level.
    Plunge(ENTRY_ZIGZAG, "0", "3.4", "20");
    EXPECT_EQ(Describe(entry), "F100 S(0,0,5)-(20,0,2.5) S(20,0,2.5)-(0,0,0) S(0,0,0)-(20,0,-2.5) "
                               "S(20,0,-2.5)-(0,0,-5)");
    // The leg length as a share of the tool diameter, the direction at 90 degrees.
    Plunge(ENTRY_ZIGZAG, "90", "10", "50%");
    EXPECT_EQ(Describe(entry), "F100 S(0,0,5)-(0,5,0) S(0,5,0)-(0,0,-5)");
}

TEST_F(PassEntryTest, Exits)
{
    // Direct: up from the end of the last element.
    EXPECT_EQ(Pass_Add_Retract(pass, EXIT_DIRECT, 0, 500, 300, 400, 0, 5), EXIT_DIRECT);
    EXPECT_EQ(Describe(pass),
              "F500 S(0,0,-5)-(40,0,-5) K30:0 S(40,0,-5)-(40,20,-5) F400 S(40,20,-5)-(40,20,5)");
    // A pass whose last element climbs keeps its tail under the ramp on the path.
    const std::string climbed = Describe(pass);
    Pass_Add_Retract(pass, EXIT_RAMP_PATH, 0, 500, 300, 400, 10, 5);
    EXPECT_EQ(Describe(pass), climbed);

    // The ramp on the path inclines the flat tail after the kind-30 record over the last 10,
    // with the work feed where it begins.
    pass.DeleteAll();
    SetUp();
    Pass_Add_Retract(pass, EXIT_RAMP_PATH, 0, 550, 300, 400, 10, 5);
    EXPECT_EQ(Describe(pass), "F500 S(0,0,-5)-(40,0,-5) K30:0 S(40,0,-5)-(40,10,-5) F550 "
                              "S(40,10,-5)-(40,20,5)");
    EXPECT_TRUE(IndexMatches(pass));

    // The ramp on the retraction needs the kind-31 record: without one nothing changes.
    pass.DeleteAll();
    SetUp();
    const std::string plain = Describe(pass);
    Pass_Add_Retract(pass, EXIT_RAMP_RETRACT, 0, 550, 300, 400, 10, 5);
    EXPECT_EQ(Describe(pass), plain);
    pass.AddTail(Rec(TECH_EXIT_BEGIN, 0));
    pass.AddTail(Seg(40, 20, -5, 50, 20, -5));
    Pass_Add_Retract(pass, EXIT_RAMP_RETRACT, 0, 550, 300, 400, 100, 5);
    EXPECT_EQ(Describe(pass), plain + " F300 K31:0 S(40,20,-5)-(50,20,5)");
}
