// The hole operation: its two roles, copies, transformations, shape record and document block.
#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <random>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "drilling_turning/holes/HoleShape.h"
#include "drilling_turning/holes/tests/HoleFixture.h"
#include "operations/tests/DamagedText.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemRecords.h"
#include "geometry/Point_type.h"
#include "pp_host/PpInterface.h"

namespace {

using HoleOperation = HoleFixture;

// Gives the start point of each element in list order, so tests can compare by index. The cast
// result is used unchecked: the list must hold only elements derived from CGeometrie.
std::vector<CVector> PointsOf(const CGrElemTree* list)
{
    std::vector<CVector> out;
    for (POSITION pos = list->GetHeadPosition(); pos;) {
        auto* g = dynamic_cast<CGeometrie*>(list->GetNext(pos));
        CVector p;
        g->GetStartPoint(p.x, p.y, p.z);
        out.push_back(p);
    }
    return out;
}

TEST_F(HoleOperation, EmptySetAndListTexts)
{
    // The corners start with ordinary values to show that ComputeBox overwrites them. With no
    // positions the low corner ends far above the high one, so a later minimum and maximum take
    // the first real point as it is.
    CVector lo(1, 1, 1), hi(2, 2, 2);
    set->ComputeBox(&lo, &hi);
    EXPECT_EQ(lo.x, 999999999999.0);
    EXPECT_EQ(hi.z, -999999999999.0);
    EXPECT_TRUE(set->geometry->IsEmpty());
    EXPECT_EQ(set->GetListText(), CString("Usinage de trous X100.000 Y50.000 Z0.000"));
    // The text begins with a default name that follows the radial flag. A comment on the record
    // replaces that name, and the disabled state puts "XX " in front of whichever is used.
    record->SetRadial(1);
    EXPECT_EQ(set->GetListText(), CString("Percages Radiaux X100.000 Y50.000 Z0.000"));
    record->Comment = "Bride";
    set->state = USI_STATE_DISABLED;
    EXPECT_EQ(set->GetListText(), CString("XX Bride X100.000 Y50.000 Z0.000"));
    EXPECT_EQ(set->GetKind(), 3);
}

TEST_F(HoleOperation, PositionPointsArePlaced)
{
    // The arguments are A, X, Y, Z and D. Each hole is turned by A and then shifted: (1, 0, 0)
    // turned by 90 degrees is (0, 1, 0), which lands on (10, 21, 5). The second, (0, 2, -1),
    // becomes (-2, 0, -1) and lands on (8, 20, 4).
    record->SetReferences(90, 10, 20, 5, 0);
    Hole(1, 0, 0);
    Hole(0, 2, -1);
    set->ClearPaths(false);
    set->BuildGeometry();
    const std::vector<CVector> p = PointsOf(set->geometry);
    ASSERT_EQ(p.size(), 2u);
    ExpectNear(p[0], CVector(10, 21, 5), 1e-9);
    ExpectNear(p[1], CVector(8, 20, 4), 1e-9);
    CVector lo, hi;
    set->ComputeBox(&lo, &hi);
    ExpectNear(lo, CVector(8, 20, 4), 1e-9);
    ExpectNear(hi, CVector(10, 21, 5), 1e-9);
}

TEST_F(HoleOperation, DisabledMachiningDrawsAndPicksNothing)
{
    Hole(0, 0, 0);
    Phase("10");
    CPercages* m = Machine();
    // Shows that there is something to draw before the state changes, so the null list below comes
    // from the disabled state and not from missing shapes.
    EXPECT_FALSE(m->HoleShapes->IsEmpty());
    m->state = USI_STATE_DISABLED;
    const int pick[2] = {0, 0};
    CMatrix44 view;
    EXPECT_EQ(m->BuildPathList(pick, view, 1000), nullptr);
    EXPECT_TRUE(m->GetListText().Left(3) == "XX ");
}

TEST_F(HoleOperation, NewMachiningWithAToolNotInThePage)
{
    Hole(0, 0, 0);
    Phase("10");
    // The spindle value 2500 is put on the definition's own tool, where the single record of kind
    // 7 in the path must find it.
    definition->tool_index = 5;  // not in the page
    definition->GetDbTool()->diameter.SetValue(3);
    definition->GetDbTool()->cut_conditions.spindle.SetValue(2500);
    // Counted before the machining is made: using the definition's own tool must neither add it to
    // the document list nor change the index 5.
    const int before = Tool_DocumentList().GetCount();
    CPercages* m = Machine();
    EXPECT_EQ(Tool_DocumentList().GetCount(), before);
    EXPECT_EQ(m->GetDefUsi()->tool_index, 5);
    // The path used the definition's own tool.
    EXPECT_EQ(Records(Trace(m->path), {7}), "7(2500)");
}

TEST_F(HoleOperation, CancelledEditLeavesTheRecord)
{
    Hole(1, 2, 3, 4, 5);
    record->SetRadial(1);
    record->MachiningType = 2;
    // The hook takes the place of the dialog and changes the object it is given in every way
    // checked below. Returning 2, the value of IDCANCEL, must leave the operation's record with
    // its position, flags, references and owner as they were.
    CPercages::EditHook = [](CPercage_dialog& r) {
        r.DeletePositions();
        r.SetRadial(0);
        r.MachiningType = 0;
        r.SetReferences(1, 2, 3, 4, 5);
        return 2;
    };
    EXPECT_EQ(set->Edit(), 2);
    // The hook is static and outlives this test, so it is cleared here; otherwise a later Edit
    // would run it.
    CPercages::EditHook = nullptr;
    ASSERT_EQ(record->Positions.GetCount(), 1);
    EXPECT_EQ(record->Positions.GetHead()->depth, 5);
    EXPECT_EQ(record->IsRadial(), 1);
    EXPECT_EQ(record->MachiningType, 2);
    EXPECT_EQ(record->m_RefX.GetValue(), 100);
    EXPECT_EQ(record->m_Owner, set);
}

TEST_F(HoleOperation, CloneOfASetWithTwoMachinings)
{
    Hole(0, 0, 0);
    Hole(5, 0, 0);
    Phase("10");
    Machine();
    Machine();
    // Cloning the hole set copies its whole group: a new record with new position objects, and
    // both machinings, which end up in group 2. Inside the copy the sharing is kept, with one
    // record and one geometry list for the set and its machinings.
    auto* copy = static_cast<CPercages*>(set->Clone());
    ASSERT_NE(copy, nullptr);
    EXPECT_EQ(copy->group, 2);
    EXPECT_NE(copy->GetRecord(), record);
    ASSERT_EQ(copy->GetRecord()->Positions.GetCount(), 2);
    EXPECT_NE(copy->GetRecord()->Positions.GetHead(), record->Positions.GetHead());
    std::vector<int> orders;
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc.usinages.GetNext(pos);
        // The set itself is left out, so the numbers collected are those of the machinings in
        // document order. Comparing with {1, 2} checks both numbering and order.
        if (op->group == 2 && !op->IsGeometryItem()) {
            orders.push_back(op->orderNumber);
            EXPECT_EQ(static_cast<CPercages*>(op)->GetRecord(), copy->GetRecord());
            EXPECT_EQ(op->geometry, copy->geometry);
        }
    }
    EXPECT_EQ(orders, (std::vector<int>{1, 2}));
    EXPECT_EQ(copy->GetRecord()->m_DefUsiList.GetCount(), 2);
}

TEST_F(HoleOperation, PlacementsAndTransformationSteps)
{
    record->SetReferences(30, 10, 0, 2, 0);
    Hole(5, 0, 1);
    Hole(0, 5, 0);
    // Places the holes by hand, independently of BuildGeometry: turn by A about Z, then add the
    // reference point. It reads the record at each call, so the same lambda serves before and
    // after a change.
    auto world = [&]() {
        std::vector<CVector> out;
        const double a = DegToRad(record->m_RefA.GetValue());
        for (POSITION pos = record->Positions.GetHeadPosition(); pos;) {
            const CPosition* p = record->Positions.GetNext(pos);
            out.push_back(CVector(record->m_RefX.GetValue() + p->point.x * std::cos(a) - p->point.y * std::sin(a),
                                  record->m_RefY.GetValue() + p->point.x * std::sin(a) + p->point.y * std::cos(a),
                                  record->m_RefZ.GetValue() + p->point.z));
        }
        return out;
    };
    const std::vector<CVector> before = world();
    // A default matrix moves nothing, but Mirror still works A, X and D into the positions and
    // sets them to 0, while the Z reference stays 2. The first hole lies at x = 10 + 5 cos 30 =
    // 14.330 and z = 2 + 1 = 3 both before and after, although its stored coordinates differ.
    set->Mirror(CMatrix44());
    const std::vector<CVector> after = world();
    for (size_t i = 0; i < before.size(); ++i)
        ExpectNear(after[i], before[i], 1e-9);
    EXPECT_EQ(record->m_RefA.GetValue(), 0);
    EXPECT_EQ(record->m_RefX.GetValue(), 0);
    EXPECT_EQ(record->m_RefD.GetValue(), 0);
    EXPECT_EQ(record->m_RefZ.GetValue(), 2);

    // PlaceByMatrix: a turn of 90 degrees about Z adds 90 to A.
    record->SetReferences(10, 1, 0, 0, 0);
    CMatrix44 turn;
    turn.SetRotation(2, GEOM_PI / 2);
    // The reference point turns as well as the angle: (1, 0) goes to (0, 1), hence the Y of 1, and
    // A goes from 10 to 100.
    set->RotateTo(turn);
    EXPECT_NEAR(record->m_RefA.GetValue(), 100, 1e-9);
    EXPECT_NEAR(record->m_RefY.GetValue(), 1, 1e-9);

    // Steps 0, 1 and 3 of the transformation command.
    CTransformation t;
    t.FirstX.SetValue(10);
    t.FirstY.SetValue(0);
    t.SecondY.SetValue(7);
    record->SetReferences(0, 0, 0, 0, 0);
    t.Kind = CTransformation::KIND_TRANSLATION;
    // The two numbers are step counts along the first and second directions. Two steps of 10 in X
    // give 20; the second count is 0, so the 7 in SecondY adds nothing.
    set->ApplyPatternStep(&t, 2, 0);
    EXPECT_EQ(record->m_RefX.GetValue(), 20);
    t.Kind = CTransformation::KIND_ROTATION;
    t.AngleText = "90";
    // For a rotation FirstX and FirstY are the centre, not a shift. The offset (10, 0) from it
    // turns to (0, 10), which puts the reference at (10, 10).
    set->ApplyPatternStep(&t, 1, 0);  // (20, 0) about (10, 0)
    EXPECT_NEAR(record->m_RefX.GetValue(), 10, 1e-9);
    EXPECT_NEAR(record->m_RefY.GetValue(), 10, 1e-9);
    EXPECT_NEAR(record->m_RefA.GetValue(), 90, 1e-9);
    t.Kind = CTransformation::KIND_REPETITION;
    // Both directions count here: 1 * (10, 0) + 2 * (0, 7) = (10, 14), added to (10, 10), gives
    // (20, 24).
    set->ApplyPatternStep(&t, 1, 2);
    EXPECT_NEAR(record->m_RefX.GetValue(), 20, 1e-9);
    EXPECT_NEAR(record->m_RefY.GetValue(), 24, 1e-9);
}

TEST_F(HoleOperation, SymmetryOfAGroupInAnyOrder)
{
    // The set and both machinings share one record, and all three receive the symmetry. One round
    // starts with the set and the other ends with it; the holes must land in the same places.
    for (int machiningsFirst = 0; machiningsFirst < 2; ++machiningsFirst) {
        // Both rounds work on the same record and cycle, so positions, references and phases are
        // put back first. Otherwise the second round would start from mirrored holes.
        record->DeletePositions();
        record->SetReferences(30, 10, 5, 0, 0);
        Hole(5, 0, 0);
        Hole(0, 3, 1);
        cycle->DeletePhases();
        Phase("5");
        CPercages* a = Machine();
        CPercages* b = Machine();
        std::vector<CVector> expected;
        // The expected points come from the placed geometry, before any step is applied. Hole (5,
        // 0, 0) with A 30 and reference (10, 5) lies at (14.330, 7.5), so its mirror is x = 8 -
        // 14.330 = -6.330 with y unchanged.
        for (POSITION pos = set->geometry->GetHeadPosition(); pos;) {
            auto* g = dynamic_cast<CGeometrie*>(set->geometry->GetNext(pos));
            CVector p;
            g->GetStartPoint(p.x, p.y, p.z);
            expected.push_back(CVector(2 * 4 - p.x, p.y, p.z));  // mirror in X about x = 4
        }
        CTransformation t;
        t.Kind = CTransformation::KIND_SYMMETRY;
        t.MirrorX = 1;
        t.FirstX.SetValue(4);
        COneUsinage* order[3] = {set, a, b};
        if (machiningsFirst)
            std::swap(order[0], order[2]);
        for (COneUsinage* op : order)
            op->ApplyPatternStep(&t, 1, 0);
        // The steps change the record, and the points are derived from it, so the old ones are
        // cleared and rebuilt before they are read.
        set->ClearPaths(false);
        set->BuildGeometry();
        const std::vector<CVector> got = PointsOf(set->geometry);
        ASSERT_EQ(got.size(), expected.size());
        for (size_t i = 0; i < got.size(); ++i)
            ExpectNear(got[i], expected[i], 1e-9);
    }
}

TEST_F(HoleOperation, ShapeRecord)
{
    record->VariableDiamsDepths = 1;
    record->SetRadial(1);
    Hole(0, 0, 0);
    Hole(1, 0, 0);
    Phase("10");
    Phase("2");
    // The drill part of the shape record joins two sources: the stop and the approach type come
    // from the cycle, the coolant from the tool's cutting conditions.
    cycle->stop_before = 1;
    cycle->approach_distance_type = 1;
    tool->cut_conditions.coolant = 3;
    CPercages* m = Machine();
    // Starts with every field zero, so each nonzero value checked below must have been written by
    // one of the two calls.
    PP_Mivo_SHAPE_INFOS r{};
    m->GetOriginName(&r.Origin_Name);
    EXPECT_EQ(m->GetTreeInfo(&r), 0);
    EXPECT_EQ(r.Kind, 3);
    EXPECT_STREQ(r.Text, "Usinages de trous");
    EXPECT_EQ(r.Strategy, 1);
    EXPECT_EQ(r.Cycle_Name, CString("Percage"));
    EXPECT_EQ(r.Pos_X, 100);
    EXPECT_EQ(r.Holes.Variable_Diams_Depths, 1);
    EXPECT_EQ(r.Holes.Radial, 1);
    EXPECT_EQ(r.Holes.Position_Count, 2);
    EXPECT_EQ(r.Drill.Approach_Distance, 2);
    EXPECT_EQ(r.Drill.Coolant, 3);
    EXPECT_EQ(r.Drill.Stop_Before, 1);
    EXPECT_EQ(r.Drill.Approach_Type, 1);
    EXPECT_EQ(r.Drill.Phase_Count, 2);
    // A comment on the cycle takes the place of the default name "Percage" in the machining made
    // next.
    cycle->comment = "Trous M8";
    CPercages* n = Machine();
    n->GetTreeInfo(&r);
    EXPECT_EQ(r.Cycle_Name, CString("Trous M8"));
    // The record is reused without clearing, so the strategy has to be overwritten: a hole set has
    // no cycle and gives -1 where the machining gave 1.
    set->GetTreeInfo(&r);
    EXPECT_EQ(r.Strategy, -1);
}

// ---- drawn hole shapes ----

struct ShapeCounts {
    std::vector<std::pair<double, double>> circles;  // radius, z
    std::vector<std::pair<CVector, CVector>> lines;
};

// Sorts drawn elements into circles and segments, keeping list order, so circles[0] is the first
// one drawn. The radius is measured in XY only and is right just for circles lying level; the
// radial case therefore checks lines alone. Elements of other kinds are skipped.
ShapeCounts Shapes(const CGrElemTree& list)
{
    ShapeCounts s;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        CGraphicElem* e = list.GetNext(pos);
        if (auto* a = dynamic_cast<CArc_type*>(e)) {
            double x, y, z;
            a->GetCenter(x, y, z);
            CVector p;
            a->GetStartPoint(p.x, p.y, p.z);
            s.circles.push_back({std::hypot(p.x - x, p.y - y), z});
        } else if (auto* g = dynamic_cast<CSegment_type*>(e)) {
            s.lines.push_back({g->GetStart(), g->GetEnd()});
        }
    }
    return s;
}

TEST_F(HoleOperation, HoleShapes)
{
    CPosition at;
    at.point = CVector(10, 20, 0);
    tool->diameter.SetValue(10);
    tool->end_angle.SetValue(118);
    Phase("20");
    {
        CGrElemTree list;
        Build_Hole_Shape(&list, *cycle, *tool, at, false);
        const ShapeCounts s = Shapes(list);
        ASSERT_EQ(s.circles.size(), 2u);
        EXPECT_NEAR(s.circles[0].first, 5, 1e-9);
        EXPECT_NEAR(s.circles[0].second, 0, 1e-9);
        // The depth of 20 is measured to the tip. A half angle of 59 degrees makes the cone 5 /
        // tan 59 = 3.004 long, so the cylinder ends at z = -16.996.
        EXPECT_NEAR(s.circles[1].second, -(20 - 5 / std::tan(DegToRad(59))), 1e-9);
        // Four lines run down the wall and four along the cone; the count below finds the cone
        // lines by their common end at the tip.
        ASSERT_EQ(s.lines.size(), 8u);
        int tips = 0;
        for (const auto& l : s.lines)
            tips += l.second.Dist(CVector(10, 20, -20)) < 1e-9;
        EXPECT_EQ(tips, 4);
        DeleteElems(&list);
    }
    {
        // A full angle of 180 degrees gives a cone length of 5 / tan 90, practically 0. The four
        // cone lines disappear and the wall lines and both circles remain.
        tool->end_angle.SetValue(180);
        CGrElemTree list;
        Build_Hole_Shape(&list, *cycle, *tool, at, false);
        const ShapeCounts s = Shapes(list);
        EXPECT_EQ(s.lines.size(), 4u);
        EXPECT_EQ(s.circles.size(), 2u);
        DeleteElems(&list);
    }
    {
        // A radial hole at (0, 50): drilled towards the machine axis, the tip at (0, 30).
        CPosition radialAt;
        radialAt.point = CVector(0, 50, 4);
        // The block before left a flat end, which has no tip to look for, so the angle is set
        // back.
        tool->end_angle.SetValue(118);
        CGrElemTree list;
        // With the last argument true the depth is taken along the radius instead of down Z: y
        // goes from 50 to 50 - 20 = 30 and z stays 4.
        Build_Hole_Shape(&list, *cycle, *tool, radialAt, true);
        const ShapeCounts s = Shapes(list);
        int tips = 0;
        for (const auto& l : s.lines)
            tips += l.second.Dist(CVector(0, 30, 4)) < 1e-9;
        EXPECT_EQ(tips, 4);
        DeleteElems(&list);
    }
    {
        // Two phases giving the same circles: each appears once.
        cycle->DeletePhases();
        Phase("10");
        Phase("0");
        CGrElemTree list;
        Build_Hole_Shape(&list, *cycle, *tool, at, false);
        EXPECT_EQ(Shapes(list).circles.size(), 2u);
        DeleteElems(&list);
    }
    {
        // A centre drill: pilot D2 3 of length 2, countersink to D10 at 90 degrees.
        tool->type = 0;
        tool->end_angle.SetValue(90);
        tool->end_length.SetValue(3);
        tool->cut_length.SetValue(2);
        cycle->DeletePhases();
        Phase("8");
        CGrElemTree list;
        Build_Hole_Shape(&list, *cycle, *tool, at, false);
        const ShapeCounts s = Shapes(list);
        // The countersink meets the top at radius 5 - (tip length 2 + 3.5 exceeds 8? no).
        ASSERT_FALSE(s.circles.empty());
        EXPECT_NEAR(s.circles.front().second, 0, 1e-9);
        // The countersink takes (10 - 3) / 2 / tan 45 = 3.5 and the pilot 2, together 5.5, which
        // fits within the depth of 8. The deepest line end is then at -8. Both ends of each line
        // are looked at, so the drawing direction does not matter.
        double deepest = 0;
        for (const auto& l : s.lines)
            deepest = std::min({deepest, l.first.z, l.second.z});
        EXPECT_NEAR(deepest, -8, 1e-9);
        DeleteElems(&list);
    }
    {
        // A swept-profile milling phase: the profile (x the radius, y the height) turned a
        // quarter turn about X and copied four times about Z, circles at its off-axis ends.
        cycle->DeletePhases();
        // The type is set before AddPhase because the new phase is cast, without a check, to the
        // milling class that goes with it.
        cycle->cycle_type = 9;
        auto* m = static_cast<CCycles_percage_phases_mill*>(cycle->AddPhase());
        auto* profile = new CGrElemTree;
        profile->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(5, 0, 0)));
        profile->AddTail(new CSegment_type(CVector(5, 0, 0), CVector(5, -10, 0)));
        m->SetSweptProfile(profile);
        CGrElemTree list;
        Build_Hole_Shape(&list, *cycle, *tool, at, false);
        const ShapeCounts s = Shapes(list);
        // The profile has two ends off the axis, at heights 0 and -10. The corner shared by both
        // segments must give one circle, not two; the start on the axis gives none.
        ASSERT_EQ(s.circles.size(), 2u);
        for (const auto& c : s.circles)
            EXPECT_NEAR(c.first, 5, 1e-9);
        EXPECT_NEAR(std::min(s.circles[0].second, s.circles[1].second), -10, 1e-9);
        EXPECT_NEAR(std::max(s.circles[0].second, s.circles[1].second), 0, 1e-9);
        // Two profile segments in four copies make 8 lines. Those that span the full height of 10
        // at radius 5 from (10, 20) are the four walls; the others lie flat in the top.
        ASSERT_EQ(s.lines.size(), 8u);
        int walls = 0;
        for (const auto& l : s.lines)
            walls += std::fabs(l.first.z - l.second.z) > 9.999 &&
                     std::fabs(std::hypot(l.first.x - 10, l.first.y - 20) - 5) < 1e-9;
        EXPECT_EQ(walls, 4);
        DeleteElems(&list);
    }
    {
        // Only the type changes; the phase and its profile stay on the cycle. This type draws
        // nothing whatever its phases hold.
        cycle->cycle_type = 8;
        CGrElemTree list;
        Build_Hole_Shape(&list, *cycle, *tool, at, false);
        EXPECT_TRUE(list.IsEmpty());
    }
}

// ---- the document block ----

std::string WriteOp(CPercages& op)
{
    return ArchiveText(op);
}

// Reads blocks as the document reader does: each opening line makes a hole operation that
// reads the rest; what is left after the last block is returned.
std::string ReadBlocks(const std::string& text, std::vector<CPercages*>* dropped = nullptr)
{
    // Each call stands for the reading of a new file, so the current document's group lists are
    // emptied and nothing from an earlier call can match.
    if (COperationDocument* doc = GetOperationDocument()) {
        doc->groupsRead.clear();
        doc->groupsGiven.clear();
    }
    CMemFile m;
    m.Write(text.data(), static_cast<UINT>(text.size()));
    // Writing leaves the position at the end of the file; without the rewind the archive would
    // find nothing to read.
    m.SeekToBegin();
    CArchive ar(&m, CArchive::load);
    CString line;
    std::string rest;
    while (ar.ReadString(line)) {
        if (line.Find("<drill_shape>") >= 0 || line.Find("DRILL SHAPE BEGIN") >= 0) {
            // The opening line is already consumed when the operation is made, so Serialize starts
            // on the line after it. Group 0 and the empty record are only starting values for the
            // read.
            auto* op = new CPercages(0, new CPercage_dialog);
            op->Serialize(ar);
            // An operation that is not kept has not entered the document and still belongs to this
            // function. It goes to the caller, who must delete it, or is deleted here.
            if (!op->ReadKept()) {
                if (dropped)
                    dropped->push_back(op);
                else
                    delete op;
            }
        } else {
            rest += std::string(line.GetString()) + "\n";
        }
    }
    return rest;
}

// A hole set, marked by cycle type -1, and two machinings tied to it by group number 7. The set
// comes first so that the machinings can find it. The machinings carry no definition of their own.
const char* kVersion4 =
    "<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = -1 />\n <GROUP_NUMBER = 7 />\n"
    " <DRILL_PARAMETERS>\n  <REFERENCES X=\"10\" Y=\"0\" Z=\"0\" A=\"0\" D=\"0\" />\n"
    "  POSITION XYZDP = 0 0 0 0 0\n  POSITION XYZDP = 5 0 0 0 0\n </DRILL_PARAMETERS>\n</drill_shape>\n"
    "<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = 1 />\n <GROUP_NUMBER = 7 />\n <ORDER_NUMBER = 1 />\n"
    "</drill_shape>\n"
    "<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = 1 />\n <GROUP_NUMBER = 7 />\n <ORDER_NUMBER = 2 />\n"
    "</drill_shape>\n";

TEST(HoleDocumentBlock, HoleSetWritesItsCycleTypeAndRecord)
{
    CHoleTestDocument doc;
    auto* record = new CPercage_dialog;
    CPercages set(3, record);
    const std::string w = WriteOp(set);
    // A search with rfind from position 0 can match only at the start, so this checks the exact
    // opening lines, with the record following directly on the cycle type.
    EXPECT_EQ(w.rfind("<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = -1 />\n <DRILL_PARAMETERS>\n", 0), 0u) << w;
    EXPECT_NE(w.find("</drill_shape>\n"), std::string::npos);
}

TEST_F(HoleOperation, WrittenAndReadBackRecomputesTheSamePath)
{
    Hole(0, 0, 0);
    Hole(20, 0, 0);
    Hole(20, 10, 0);
    Phase("10")->passes = "auto";
    CPercages* m = Machine();
    const std::vector<PathStep> before = Trace(m->path);
    // The set is written ahead of its machining, because a machining whose set is not in the
    // document is dropped on reading.
    const std::string text = ArchiveText(*set) + ArchiveText(*m);
    // Into a new document holding only its geometry pool.
    std::vector<PathStep> after;
    {
        CHoleTestDocument other;
        other.AddGeometryItem(new CPercages(0, new CPercage_dialog));
        EXPECT_EQ(ReadBlocks(text), "");
        // The pool item, the set and the machining, in that order, which is why the set is looked
        // up at index 1.
        ASSERT_EQ(other.usinages.GetCount(), 3);
        auto* readSet = static_cast<CPercages*>(other.usinages.GetAt(other.usinages.FindIndex(1)));
        auto* readMachining = static_cast<CPercages*>(other.usinages.GetTail());
        EXPECT_TRUE(readSet->IsGeometryItem());
        EXPECT_EQ(readMachining->GetRecord(), readSet->GetRecord());
        EXPECT_EQ(readMachining->group, readSet->group);
        EXPECT_EQ(readMachining->orderNumber, 1);
        readMachining->GetDefUsi()->tool_index = 0;
        // Recomputes the path from what was read, once the tool index is in place; the comparison
        // below therefore tests the stored data and not a stored path.
        readMachining->UpdateAfterEdit();
        after = Trace(readMachining->path);
    }
    // The inner document had become the current one; the fixture's is made current again before
    // the test goes on.
    SetOperationDocument(&doc);
    ASSERT_EQ(after.size(), before.size());
    for (size_t i = 0; i < before.size(); ++i) {
        EXPECT_EQ(after[i].kind, before[i].kind) << i;
        ExpectNear(after[i].start, before[i].start, 1e-9);
        ExpectNear(after[i].end, before[i].end, 1e-9);
        EXPECT_EQ(after[i].value, before[i].value) << i;
    }
}

TEST(HoleDocumentBlock, Version4GroupsAndRenumbering)
{
    // Runs with 0 and with 3. The file's group 7 must become the next free number: 1 when only
    // group 0 exists, 4 when groups 0 to 3 do.
    for (int existing = 0; existing <= 3; existing += 3) {
        CHoleTestDocument doc;
        // An empty document holds its geometry pool in group 0.
        for (int g = 0; g <= existing; ++g)
            doc.AddGeometryItem(new CPercages(g, new CPercage_dialog));
        EXPECT_EQ(ReadBlocks(kVersion4), "");
        std::vector<CPercages*> group;
        for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
            auto* op = static_cast<CPercages*>(doc.usinages.GetNext(pos));
            if (op->group == existing + 1)
                group.push_back(op);
        }
        ASSERT_EQ(group.size(), 3u) << existing;
        EXPECT_TRUE(group[0]->IsGeometryItem());
        EXPECT_EQ(group[0]->GetRecord()->Positions.GetCount(), 2);
        // One point for each position: the geometry is already built when reading ends.
        EXPECT_EQ(group[0]->geometry->GetCount(), 2);
        for (int i = 1; i <= 2; ++i) {
            EXPECT_EQ(group[i]->GetRecord(), group[0]->GetRecord());
            EXPECT_EQ(group[i]->geometry, group[0]->geometry);
            EXPECT_EQ(group[i]->orderNumber, i);
        }
    }
}

TEST(HoleDocumentBlock, Version1BlockAndWhatFollowsIt)
{
    CHoleTestDocument doc;
    // In this older form one block holds the holes and all their cycles. Reading it makes one set
    // and a machining for each of the two cycles, three operations in all.
    const std::string text = "DRILL SHAPE BEGIN\nDRILL PARAMETERS BEGIN\nREF X = 10\nPOSITION XYZ = 0 0 0\n"
                             "POSITION XYZ = 5 0 0\nDRILL PARAMETERS END\nSTATE = 1\nCOLOR = 4\n"
                             "CYCLE BEGIN\nCYCLE TYPE = 1\nAPPROACH DISTANCE = 2\nPHASE BEGIN V1.0\nDEPTH = 5\n"
                             "NUMBER OF PASS = 1\nRAPID APPROACH DISTANCE = 1\nPHASE END\nCYCLE END\n"
                             "CYCLE BEGIN\nCYCLE TYPE = 0\nAPPROACH DISTANCE = 3\nPHASE BEGIN V1.0\nDEPTH = 1\n"
                             "PHASE END\nCYCLE END\nDRILL SHAPE END\nNEXT BLOCK\n";
    // The reader must stop exactly at the closing line, or the next block would lose its
    // beginning.
    EXPECT_EQ(ReadBlocks(text), "NEXT BLOCK\n");
    ASSERT_EQ(doc.usinages.GetCount(), 3);
    auto* set = static_cast<CPercages*>(doc.usinages.GetHead());
    EXPECT_TRUE(set->IsGeometryItem());
    // STATE = 1 and COLOR = 4 stand in the block, yet the set keeps 0 for both.
    EXPECT_EQ(set->state, 0);
    EXPECT_EQ(set->colour, 0);
    EXPECT_EQ(set->machinable, 1);
    EXPECT_EQ(set->GetRecord()->m_DefUsiList.GetCount(), 2);
    int order = 1;
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;) {
        COneUsinage* op = doc.usinages.GetNext(pos);
        if (op == set)
            continue;
        EXPECT_EQ(op->orderNumber, order++);
        EXPECT_FALSE(op->path->IsEmpty());
    }
    EXPECT_EQ(static_cast<CPercages*>(doc.usinages.GetTail())->strategy, 0);
}

TEST(HoleDocumentBlock, MachiningWithoutItsSetIsDroppedAndReported)
{
    CHoleTestDocument doc;
    // Taking the flag also clears it, so a failure left by an earlier test cannot pass for this
    // one.
    Record_TakeFailed();
    std::vector<CPercages*> dropped;
    ReadBlocks("<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = 1 />\n <GROUP_NUMBER = 9 />\n</drill_shape>\n",
               &dropped);
    EXPECT_TRUE(Record_TakeFailed());
    ASSERT_EQ(dropped.size(), 1u);
    EXPECT_TRUE(doc.usinages.IsEmpty());
    delete dropped[0];
}

// The block of a drilling definition as the definition writes it.
std::string DefinitionBlock()
{
    CDefUsi d;
    auto* c = new CCycles_percages;
    // The cycle is handed over first and still filled through c afterwards, so the definition
    // works with this same object.
    d.SetCycle(c);
    c->cycle_type = 1;
    auto* p = static_cast<CCycles_percage_phases_drill*>(c->AddPhase());
    // The defaults come before the depth; in the other order they could replace the 5.
    p->SetNewPhaseDefaults();
    p->depth = "5";
    return ArchiveText(d);
}

std::string MachiningBlock(int order)
{
    return "<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = 1 />\n <GROUP_NUMBER = 7 />\n <ORDER_NUMBER = " +
           std::to_string(order) + " />\n" + DefinitionBlock() + "</drill_shape>\n";
}

TEST(HoleDocumentBlock, DependentBeyondTheDefinitionsLinksToTheHighest)
{
    CHoleTestDocument doc;
    doc.AddGeometryItem(new CPercages(0, new CPercage_dialog));
    std::string text = kVersion4;
    // The closing tag has 14 characters, and the fifteenth is its line feed, so the cut falls
    // cleanly between two blocks.
    text = text.substr(0, text.find("</drill_shape>") + 15);  // the hole set alone
    for (int order = 1; order <= 3; ++order)
        text += MachiningBlock(order);
    ReadBlocks(text);
    std::vector<CPercages*> ops;
    for (POSITION pos = doc.usinages.GetHeadPosition(); pos;)
        ops.push_back(static_cast<CPercages*>(doc.usinages.GetNext(pos)));
    ASSERT_EQ(ops.size(), 5u);
    // Without the pool item, index 0 is the set and index i the machining with order number i.
    ops.erase(ops.begin());
    for (int i = 1; i <= 3; ++i)
        ASSERT_NE(ops[i]->GetDefUsi(), nullptr);
    ASSERT_EQ(ops[0]->GetRecord()->m_DefUsiList.GetCount(), 3);
    // A dependent machining (the common block gives its dependence) beyond the definitions.
    const std::string dependent = "<drill_shape>\n <VERSION = 4.0 />\n <CYCLE_TYPE = 1 />\n <GROUP_NUMBER = 7 />\n"
                                  " <ORDER_NUMBER = 4 />\n</drill_shape>\n";
    auto* op = new CPercages(0, new CPercage_dialog);
    // Set before reading because the block below does not hold it; 9 lies well past the three
    // definitions.
    op->dependence = 9;
    {
        CMemFile m;
        m.Write(dependent.data(), static_cast<UINT>(dependent.size()));
        m.SeekToBegin();
        CArchive ar(&m, CArchive::load);
        CString first;
        // The opening line is taken by hand, as ReadBlocks does, since that function makes its own
        // operations and could not give one a dependence beforehand.
        ar.ReadString(first);
        op->Serialize(ar);
    }
    ASSERT_TRUE(op->ReadKept());
    // Three definitions: the dependence comes down to 2, the machining numbered 2.
    EXPECT_EQ(op->dependence, 2);
    // Definition and shapes are compared as pointers: the dependent machining shares those objects
    // and holds no copies.
    EXPECT_EQ(op->GetDefUsi(), ops[2]->GetDefUsi());
    EXPECT_EQ(op->HoleShapes, ops[2]->HoleShapes);
}

TEST(HoleDocumentBlock, DamagedInputIsReadSafelyAndACutBlockReported)
{
    // A document of hole blocks, cut and flipped at random.
    std::string text = kVersion4;
    text += "DRILL SHAPE BEGIN\nDRILL PARAMETERS BEGIN\nREF X = 10\nPOSITION XYZ = 0 0 0\nDRILL PARAMETERS END\n"
            "CYCLE BEGIN\nCYCLE TYPE = 1\nPHASE BEGIN V1.0\nDEPTH = 5\nPHASE END\nCYCLE END\nDRILL SHAPE END\n";
    // The fixed seed gives the same 3000 texts on each run, so a failing round can be repeated.
    std::mt19937 random(7);
    int reported = 0;
    for (int round = 0; round < 3000; ++round) {
        std::string t = text;
        size_t cut = std::string::npos;
        // Odd rounds are cut at a random place, even rounds keep their full length; either may
        // also get up to three changed bytes.
        if (round % 2) {
            cut = random() % t.size();
            t.resize(cut);
        }
        const int flips = static_cast<int>(random() % 4);
        for (int f = 0; f < flips && !t.empty(); ++f)
            t[random() % t.size()] = static_cast<char>(random() % 256);
        SCOPED_TRACE(t);
        CHoleTestDocument doc;
        // The tool list is not part of the document made for the round, so it is emptied
        // separately.
        Tool_DocumentList().DeleteTools();
        ReadBlocks(t);
        const bool failed = Record_TakeFailed();
        EXPECT_LE(doc.usinages.GetCount(), OpeningLines(t, {"<drill_shape>", "DRILL SHAPE BEGIN"}));
        // A block cut short, the rest untouched, reports the document damaged.
        if (flips == 0 && cut != std::string::npos &&
            (CutInsideBlock(text, cut, "<drill_shape>", "</drill_shape>") ||
             CutInsideBlock(text, cut, "DRILL SHAPE BEGIN", "DRILL SHAPE END"))) {
            // Only an unflipped text cut inside a block has a certain outcome. A cut between
            // blocks leaves whole blocks behind, and a changed byte may damage something or
            // nothing.
            EXPECT_TRUE(failed) << "cut at " << cut;
            ++reported;
        }
    }
    // Proves that the random cuts did fall inside blocks; otherwise the check in the loop might
    // never have run.
    EXPECT_GT(reported, 0);
}

TEST(HoleDocumentBlock, CutBlockReportsTheDocumentDamaged)
{
    CHoleTestDocument doc;
    Record_TakeFailed();
    const std::string text = kVersion4;
    // Everything in the first block is present except its closing tag, so the missing end alone
    // must raise the report.
    ReadBlocks(text.substr(0, text.find("</drill_shape>")));
    EXPECT_TRUE(Record_TakeFailed());
}

} // namespace
