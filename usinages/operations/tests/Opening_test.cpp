/*
 * Checks the moves and records that open an operation by building small programs and comparing the
 * resulting list as text. OpeningDoc supplies the document, the tools and two machinings: Previous
 * leaves the tool somewhere and Current is then opened from there, so Previous has to be added
 * first. Open runs BuildToolpath and turns its list into Records, which the table-driven tests
 * compare with an expected sequence. Other tests call Path_Link_Avoid directly with a collision
 * answer placed in doc.hits, or reach the opening through UpdateAfterEdit and linkMoves.
 */
#include <gtest/gtest.h>

#include <functional>

#include "geometry/RotarySolver.h"
#include "geometry/Segment_type.h"
#include "operations/tests/OpeningTestUtil.h"

namespace {

using Records = std::vector<std::string>;

// First point of the machining under test. Current starts its passes here and Open hands the same
// point to BuildToolpath, so the two stay in agreement.
const CVector F(50, 20, -2);

// Machine: start position (0, 0, 100), tool change at (0, 0, 200); tools D10 and D6.
struct OpeningDoc {
    CTestDocument doc;
    // Declared after doc, so the tool table is emptied before the document is destroyed. Index 0
    // is the D10 and index 1 the D6; these are the tool numbers used in the cases.
    ToolTable tools{10.0, 6.0};
    // Item of the machining made last: Previous and Current both overwrite it through the
    // reference MakeMachining takes.
    CTestOperation* item = nullptr;
    OpeningDoc()
    {
        doc.meca.start_Z = 100;
        doc.meca.tl_chge_Z = 200;
    }
    // A previous machining whose passes end at `end`.
    CTestOperation* Previous(int tool, const CVector& end, CReferentiel* plane = nullptr)
    {
        return MakeMachining(doc, item, tool, CVector(end.x, end.y, end.z + 1), end, 5, nullptr, plane);
    }
    CTestOperation* Current(int tool, CReferentiel* plane = nullptr, int kind = 5, CCyclesUsi* page = nullptr)
    {
        return MakeMachining(doc, item, tool, F, CVector(60, 20, -2), kind, page, plane);
    }
    // Mode 4 selects the turning form; the tool axis is vertical unless a case tilts it.
    Records Open(CTestOperation* op, BYTE mode = 0, CVector axis = CVector(0, 0, 1))
    {
        CGrElemTree list;
        CVector start;
        op->BuildToolpath(ToolpathStartArgs{&list, &start, mode, F, axis});
        // The text is taken before DeleteElems frees the elements, so the returned records do not
        // depend on the list.
        Records r = Describe(list);
        EXPECT_TRUE(start.IsEqual(F));
        DeleteElems(&list);
        return r;
    }
};

// A machine whose two rotary axes turn the table about Z.
struct RotaryTable {
    RotaryTable()
    {
        CWorkPlaneMachine m;
        for (int a = 0; a < 2; ++a) {
            m.axe[a] = 1;
            m.dz[a] = 1.0;
        }
        SetWorkPlaneMachine(m);
    }
    // The machine setting outlives the object that made it, so a default machine is put back for
    // the tests that follow.
    ~RotaryTable() { SetWorkPlaneMachine(CWorkPlaneMachine()); }
};

// Fills entries 0 and 2 only. A T26 record shows the pair of the plane left, then the pair of the
// new one: (0.1, 0.05) to (0.3, 0.2) reads T26 0.100 0.050 0.300 0.200.
void Angles(CReferentiel& r, double first, double second)
{
    r.GetDefinition().m_DefType = REFDEF_ANGLES;
    r.GetDefinition().m_RotAngles[0] = first;
    r.GetDefinition().m_RotAngles[2] = second;
}

struct Case {
    const char* name;
    std::function<Records(OpeningDoc&)> run;
    Records expected;
};

} // namespace

TEST(Opening, RecordsFollowTheStepsOfTheSequence)
{
    // T14 shows the tool left and the tool taken: -1 and 0 when no operation precedes, 0 and 1 at
    // a real change. A dash is a coordinate the move leaves unset.
    const Case cases[] = {
        {"first operation of the program",
         [](OpeningDoc& d) { return d.Open(d.Current(0)); },
         {"T12", "T27 -", "T14 -1.000 0.000", "M17 50.000 20.000 -", "M3 - - -2.000", "T13"}},
        {"same tool and frame, start within the tool radius in XY",
         [](OpeningDoc& d) {
             // (52, 20) lies 2 from F in XY, less than the radius 5 of the D10, and 12 above it,
             // so no rise is expected.
             d.Previous(0, CVector(52, 20, 10));
             return d.Open(d.Current(0));
         },
         {"T12", "T27 -", "M17 50.000 20.000 -", "M3 - - -2.000", "T13"}},
        {"tool change between two milling operations",
         [](OpeningDoc& d) {
             // Same position as in the case before, but the other tool calls for the change
             // position: Z 200 first, then X and Y, then T14.
             d.Previous(0, CVector(52, 20, 10));
             return d.Open(d.Current(1));
         },
         {"T12", "T27 -", "M1 - - 200.000", "M5 0.000 0.000 -", "T14 0.000 1.000", "M17 50.000 20.000 -",
          "M3 - - -2.000", "T13"}},
        {"start below the first point: Z first",
         [](OpeningDoc& d) {
             // The start is 18 below F, so X and Y may move only after the tool has risen to 0 and
             // come to -2.
             d.Previous(0, CVector(100, 100, -20));
             return d.Open(d.Current(0));
         },
         {"T12", "T27 -", "M2 - - 0.000", "M4 - - -2.000", "M3 50.000 20.000 -", "T13"}},
        {"start below the first point in the turning form: no rise, approach order kept",
         [](OpeningDoc& d) {
             d.Previous(0, CVector(100, 100, -20));
             return d.Open(d.Current(0), 4);
         },
         {"T12", "T27 -", "M17 50.000 20.000 -", "M3 - - -2.000", "T13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets a new document; a machining left from the case before would otherwise
        // count as the previous operation.
        OpeningDoc d;
        EXPECT_EQ(c.run(d), c.expected);
    }
}

TEST(Opening, WorkPlanesSafetyPositionsAndToolAxes)
{
    RotaryTable table;
    CReferentiel A, B;
    SetupPlane(A, "A", CMatrix44());
    SetupPlane(B, "B", CMatrix44());
    const Case cases[] = {
        // The end safety position of the plane left comes before every other move.
        {"previous plane with an end safety position",
         [&](OpeningDoc& d) {
             // Plane A is shared by the cases, so this setting lasts until the loop clears
             // m_UsePosEnd again.
             SetSafety(A.GetDefinition().m_PosEnd, A.GetDefinition().m_UsePosEnd, CVector(10, 10, 80));
             d.Previous(0, CVector(100, 100, 5), &A);
             return d.Open(d.Current(0));
         },
         {"T12", "T27 A", "M13 - - 80.000", "M14 10.000 10.000 -", "M1 - - 5.000", "M5 100.000 100.000 -",
          "T26 0.000 0.000 0.000 0.000", "T28 -", "M17 50.000 20.000 -", "M3 - - -2.000", "T13"}},
        // A tilted axis after a vertical one: the tool turns in place; links and approach carry
        // the axis; no rotary-table record.
        {"tilted tool axis after a vertical one",
         [&](OpeningDoc& d) {
             SetSafety(A.GetDefinition().m_PosEnd, A.GetDefinition().m_UsePosEnd, CVector(10, 10, 80));
             d.Previous(0, CVector(100, 100, 5), &A);
             // The axis goes from (0, 0, 1) to (1, 0, 0). The turn is the P1 polyline, expected
             // between the link back to (100, 100, 5) and the approach to F.
             return d.Open(d.Current(0, &B), 0, CVector(1, 0, 0));
         },
         {"T12", "T27 A", "J13 - - 80.000", "J14 10.000 10.000 -", "M1 - - 5.000", "M5 100.000 100.000 -", "P1",
          "J17 50.000 20.000 -", "J3 - - -2.000", "T13"}},
        {"plane change with rotary angles",
         [&](OpeningDoc& d) {
             Angles(A, 0.1, 0.05);
             Angles(B, 0.3, 0.2);
             d.Previous(0, CVector(100, 100, 5), &A);
             return d.Open(d.Current(0, &B));
         },
         {"T12", "T27 A", "M2 - - 0.000", "T26 0.100 0.050 0.300 0.200", "T28 B", "M17 50.000 20.000 -",
          "M3 - - -2.000", "T13"}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A and B outlive the cases: without this reset the safety position of one case, or its
        // angle definition, would add records to the next.
        A.GetDefinition().m_UsePosEnd = 0;
        A.GetDefinition().m_DefType = B.GetDefinition().m_DefType = REFDEF_TOOL_AXIS;
        OpeningDoc d;
        EXPECT_EQ(c.run(d), c.expected);
    }
}

TEST(Opening, TheRiseClearsOtherOperationsAndTheMinimumHeight)
{
    struct Row {
        const char* name;
        // The program origin's Z plus h_mini is a lower bound for the rise: -50 + 0 leaves the
        // other heights in charge, while 10 + 30 = 40 exceeds the 12 asked for by the wall.
        double hMini, originZ;
        bool wall;
        const char* rise;
    } rows[] = {
        {"the first point's height", 0, -50, false, "M2 - - -2.000"},
        {"over another operation's geometry, plus 2", 0, -50, true, "M2 - - 12.000"},
        {"at least the program origin plus h_mini", 30, 10, true, "M2 - - 40.000"},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        OpeningDoc d;
        d.doc.meca.h_mini = r.hMini;
        d.doc.origin.SetStartPoint(0, 0, r.originZ);
        d.doc.meca.start_Z = -100;  // the program origin's Z decides alone
        if (r.wall) {
            // A contour at Z 10 across the way from (100, 100) to the first point.
            auto* other = new CTestOperation(9, 5);
            other->refs[3] = 10;
            // At X 75 the straight way from (100, 100) to (50, 20) passes Y 60, between the
            // contour's ends at -50 and 150, so it is crossed.
            other->geometry->AddTail(new CSegment_type(CVector(75, -50, 10), CVector(75, 150, 10)));
            d.doc.Add(other);
        }
        d.Previous(0, CVector(100, 100, 5));
        const Records rec = d.Open(d.Current(0));
        // Ends the test before rec[2] is read from a list that is too short; entries 0 and 1 are
        // T12 and T27.
        ASSERT_GE(rec.size(), 3u);
        EXPECT_EQ(rec[2], r.rise);
    }
}

TEST(Opening, OrderThreeWithoutAFreeRouteOrADetour)
{
    CTestDocument doc;
    doc.hits = [](const CVector&, const CVector&) { return true; };
    CTestOperation milling(0, 5), holes(0, KIND_HOLES);
    const CVector A(0, 0, 10), B(50, 0, 0);
    struct Row {
        COneUsinage* op;
        BYTE mode;
        int answer;
    } rows[] = {{&milling, 0, 1}, {&holes, 0, 2}, {&milling, 4, 2}};
    for (const Row& row : rows) {
        CGrElemTree list;
        // With every link blocked the answer depends on kind and mode: 1 for milling in mode 0, 2
        // for holes or for mode 4. No move is added in these cases.
        EXPECT_EQ(Path_Link_Avoid(&list, row.mode, 3, row.op, A, B), row.answer);
        EXPECT_TRUE(list.IsEmpty());
    }
    // The approach of a hole operation in order 3 then goes straight onto its first point.
    OpeningDoc d;
    d.doc.hits = doc.hits;
    d.Previous(0, CVector(100, 100, 5));
    auto* page = new CCycles_percages;
    page->approach_order = 3;
    const Records r = d.Open(d.Current(0, nullptr, KIND_HOLES, page));
    ASSERT_GE(r.size(), 2u);
    // T13 closes the list, so the approach is the record before it, with X, Y and Z in a single
    // move.
    EXPECT_EQ(r[r.size() - 2], "M3 50.000 20.000 -2.000");
}

TEST(Opening, OrderThreeTakesTheFirstClearRouteOrDetour)
{
    CTestDocument doc;
    CTestOperation op(0, 5);
    const CVector A(0, 0, 10), B(50, 0, 0);
    // A wall at X 0.5, up to Z 20: a link crosses it when it passes below Z 20 there. Only the
    // detour over the box of the operations (top 20 + 1) clears it.
    doc.hits = [](const CVector& a, const CVector& b) {
        // A link with both ends on one side of X 0.5, or with no change in X, cannot meet the
        // wall. The second test also keeps the division below from a zero divisor.
        if ((a.x - 0.5) * (b.x - 0.5) > 0 || IsEqual(a.x, b.x))
            return false;
        // Share of the link covered at X 0.5. Straight from A to B it is 0.01, where Z is 10 - 0.1
        // = 9.9: blocked. At Z 21 the link is clear.
        const double t = (0.5 - a.x) / (b.x - a.x);
        return a.z + t * (b.z - a.z) < 20;
    };
    auto* item = new CTestOperation(1, 5);
    item->geometry->AddTail(new CSegment_type(CVector(0.5, -5, 0), CVector(0.5, 5, 20)));
    doc.Add(item);
    CGrElemTree list;
    EXPECT_EQ(Path_Link_Avoid(&list, 0, 3, &op, A, B), 3);
    // Up at the start, across at 21, down at the end: the vertical moves stay on one side of the
    // wall and the crossing passes above it.
    EXPECT_EQ(Describe(list), Records({"M13 - - 21.000", "M14 0.000 0.000 21.000", "M14 50.000 0.000 21.000",
                                       "M13 50.000 0.000 0.000"}));
    DeleteElems(&list);
}

TEST(Opening, ADependentMachiningOpensThroughItsPlacement)
{
    for (bool placed : {false, true}) {
        SCOPED_TRACE(placed ? "placed" : "not placed");
        OpeningDoc d;
        d.Previous(0, CVector(150, 20, 10));
        CTestOperation* repeated = d.Current(0);
        // The repeated machining is no entry of the order: the dependent follows the previous.
        d.doc.order.RemoveTail();
        // d.item is the item Current has just made, so the dependent belongs to the same item as
        // the machining it repeats, with order 2.
        auto* dependent = static_cast<CTestOperation*>(d.item->NewMachining(new CDefUsi, 2));
        dependent->CopyAsDependent(repeated);
        if (placed)
            dependent->placement.SetTranslation(-100, 0, 0);
        d.doc.Add(dependent);
        EXPECT_TRUE(dependent->UpdateAfterEdit());
        const Records r = Describe(dependent->linkMoves);
        // Moved by its placement the start stands right above the first point: no rise.
        const Records expected = placed
            ? Records{"T12", "T27 -", "M17 50.000 20.000 -", "M3 - - -2.000", "T13"}
            : Records{"T12", "T27 -", "M2 - - 0.000", "M17 50.000 20.000 -", "M3 - - -2.000", "T13"};
        EXPECT_EQ(r, expected);
        // The dependent shares the path of the repeated machining. Its opening goes to linkMoves,
        // so the path keeps the three elements MakeMachining added.
        EXPECT_EQ(dependent->path, repeated->path);
        EXPECT_EQ(repeated->path->GetCount(), 3);
    }
}
