// The hole record's block, its fingerprint and the equality of positions.
#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "drilling_turning/holes/Percage_dialog.h"
#include "drilling_turning/holes/tests/HoleFixture.h"

namespace {

std::string WriteRecord(CPercage_dialog& d)
{
    return ArchiveText(d);
}

// Reads the text as the body of a block (the opening line already consumed); returns what
// is left of the archive after the block.
std::string ReadRecord(CPercage_dialog& d, const std::string& text)
{
    // Writing leaves the file position at the end, so SeekToBegin must come before the loading
    // archive is opened, or Serialize would find nothing to read.
    CMemFile m;
    m.Write(text.data(), static_cast<UINT>(text.size()));
    m.SeekToBegin();
    CArchive ar(&m, CArchive::load);
    d.Serialize(ar);
    std::string rest;
    CString line;
    // ReadString drops the line end, so it is put back to compare the remainder with plain text. A
    // last line without a line end gains one too.
    while (ar.ReadString(line))
        rest += std::string(line.GetString()) + "\n";
    return rest;
}

// Positions go to the tail, so GetHead is the first one added and GetTail the last. Without the
// last two arguments, diameter and depth are 0.
void AddPosition(CPercage_dialog& d, double x, double y, double z, double diam = 0, double depth = 0)
{
    auto* p = new CPosition;
    p->point = CVector(x, y, z);
    p->diameter = diam;
    p->depth = depth;
    d.Positions.AddTail(p);
}

// The body of a written block: what follows its opening line.
std::string Body(const std::string& block)
{
    // Serialize expects the opening line to be consumed already when it loads, yet it writes that
    // line when it stores, so written text must pass through here before ReadRecord. Text without
    // a line end comes back whole, since npos + 1 wraps to 0.
    return block.substr(block.find('\n') + 1);
}

// Compares the whole text, so indentation, line order, the quotes and the six decimals of the
// position line are all fixed here. Changing the written form breaks this test even if the reader
// still accepts it.
TEST(HoleRecord, WritesTheLinesOfTheBlock)
{
    CPercage_dialog d;
    d.SetReferences(0, 0, 0, 0, 0);
    d.MachiningType = 1;
    d.SetRadial(1);
    d.Comment = "Trous M6";
    d.VariableDiamsDepths = 1;
    AddPosition(d, 1, 2, 3, 4, 5);
    EXPECT_EQ(WriteRecord(d), " <DRILL_PARAMETERS>\n"
                              "  <REFERENCES X=\"0\" Y=\"0\" Z=\"0\" A=\"0\" D=\"0\" />\n"
                              "  <ORIGINE NAME=\"\" />\n"
                              "  <version = 1.1/>\n"
                              "  <DIALOG_MACHINING_TYPE = \"1\", DIM_TYPE=\"1\"/>\n"
                              "  <CYCLE_COMMENT COMM= \"Trous M6\" />\n"
                              "  <DIAMS_DEPTHS_VARIABLE VALUE= \"1\" />\n"
                              "  POSITION XYZDP = 1.000000 2.000000 3.000000 4.000000 5.000000\n"
                              " </DRILL_PARAMETERS>\n");
}

TEST(HoleRecord, RoundTripKeepsEveryMember)
{
    // Comments that the raw reader would cut or take for another line.
    const char* comments[] = {
        "", "Trous, M6", "a # b", "!debut", "dit \"M6\"", "version 2", "<REFERENCES X=\"1\"",
        "fin </DRILL_PARAMETERS> ici", "DRILL PARAMETERS END", "POSITION XYZ = 1 2 3",
    };
    for (const char* comment : comments) {
        CPercage_dialog d;
        // References hold expressions: the text "10+5" must survive as typed while its value reads
        // 15. The comma in "-2,5" is a decimal separator, giving -2.5.
        d.m_RefX = "10+5";
        d.m_RefY = "-2,5";
        d.m_RefZ = "3";
        d.m_RefA = "30";
        d.m_RefD = "0";
        d.m_OriginName = "Face \"2\"";
        d.MachiningType = 2;
        d.SetRadial(1);
        d.Comment = comment;
        d.VariableDiamsDepths = 1;
        AddPosition(d, 1.5, -2.25, 0, 6, 12.5);
        // A large and a tiny coordinate: 0.000001 is the smallest step that the six written
        // decimals can show.
        AddPosition(d, 1e5, 0.000001, -3, 0, 0);
        CPercage_dialog r;
        // The extra line proves that the reader stops just after the closing line. A comment
        // holding an end marker must not end the block early, and nothing after the block may be
        // swallowed.
        const std::string rest = ReadRecord(r, Body(WriteRecord(d)) + "NEXT LINE\n");
        EXPECT_EQ(rest, "NEXT LINE\n") << comment;
        EXPECT_EQ(r.Comment, CString(comment));
        EXPECT_EQ(r.m_RefX.GetText(), CString("10+5")) << comment;
        EXPECT_DOUBLE_EQ(r.m_RefX.GetValue(), 15);
        EXPECT_DOUBLE_EQ(r.m_RefY.GetValue(), -2.5);
        EXPECT_DOUBLE_EQ(r.m_RefZ.GetValue(), 3);
        EXPECT_DOUBLE_EQ(r.m_RefA.GetValue(), 30);
        EXPECT_EQ(r.m_OriginName, CString("Face \"2\""));
        EXPECT_EQ(r.MachiningType, 2);
        EXPECT_EQ(r.IsRadial(), 1);
        EXPECT_EQ(r.VariableDiamsDepths, 1);
        // ASSERT rather than EXPECT: the head and tail are dereferenced next, which needs a filled
        // list.
        ASSERT_EQ(r.Positions.GetCount(), 2) << comment;
        EXPECT_TRUE(*r.Positions.GetHead() == *d.Positions.GetHead());
        EXPECT_TRUE(*r.Positions.GetTail() == *d.Positions.GetTail());
    }
}

TEST(HoleRecord, OlderFormsAndShortLines)
{
    {
        CPercage_dialog r;
        // Set beforehand so that the 0 expected below shows the read clearing the flag when the
        // block has no line for it.
        r.VariableDiamsDepths = 1;
        // The line starting with "!" adds no position, hence two and not three, and the text after
        // "#" is ignored. "4,5 5 6" gives x = 4.5, y = 5, z = 6, with diameter and depth left at
        // 0.
        ReadRecord(r, "REF X = 1,5\nREF Y = 2*3\n! POSITION XYZ = 9 9 9\nPOSITION XYZ = 1 2 3 # first\n"
                      "POSITION XYZ = 4,5 5 6\nDRILL PARAMETERS END\n");
        EXPECT_DOUBLE_EQ(r.m_RefX.GetValue(), 1.5);
        EXPECT_DOUBLE_EQ(r.m_RefY.GetValue(), 6);
        EXPECT_EQ(r.VariableDiamsDepths, 0);
        ASSERT_EQ(r.Positions.GetCount(), 2);
        const CPosition* p = r.Positions.GetTail();
        EXPECT_EQ(p->point.x, 4.5);
        EXPECT_EQ(p->point.z, 6);
        EXPECT_EQ(p->diameter, 0);
        EXPECT_EQ(p->depth, 0);
    }
    {
        // Version 1.0 without DIM_TYPE: the second number is not the radial flag.
        CPercage_dialog r;
        // A position line may be short or long: with three numbers diameter and depth are 0, with
        // seven the fifth is the depth and the last two are dropped.
        ReadRecord(r, "  <version = 1.0/>\n  <DIALOG_MACHINING_TYPE = \"1\", \"1\"/>\n"
                      "  POSITION XYZDP = 1 2 3\n  POSITION XYZDP = 1 2 3 4 5 6 7\n </DRILL_PARAMETERS>\n");
        EXPECT_EQ(r.MachiningType, 1);
        EXPECT_EQ(r.IsRadial(), 0);
        ASSERT_EQ(r.Positions.GetCount(), 2);
        EXPECT_EQ(r.Positions.GetHead()->diameter, 0);
        EXPECT_EQ(r.Positions.GetHead()->depth, 0);
        EXPECT_EQ(r.Positions.GetTail()->depth, 5);
    }
    {
        // More reference values than five and a cut block: extra values ignored, the block
        // ends with the archive.
        CPercage_dialog r;
        // The position line stops after its first number, without a line end, and still yields a
        // position: x = 1 and the rest 0. The radial flag comes from DIM_TYPE, not from the
        // trailing 9s.
        ReadRecord(r, "  <REFERENCES X=\"1\" Y=\"2\" Z=\"3\" A=\"4\" D=\"5\" E=\"6\" F=\"7\" />\n"
                      "  <DIALOG_MACHINING_TYPE = \"2\", DIM_TYPE=\"1\", \"9\", \"9\"/>\n  POSITION XYZDP = 1");
        EXPECT_DOUBLE_EQ(r.m_RefD.GetValue(), 5);
        EXPECT_EQ(r.IsRadial(), 1);
        ASSERT_EQ(r.Positions.GetCount(), 1);
        EXPECT_EQ(r.Positions.GetHead()->point.x, 1);
        EXPECT_EQ(r.Positions.GetHead()->point.y, 0);
    }
}

TEST(HoleRecord, CopyAndRestoreAfterCancel)
{
    CPercage_dialog record;
    record.SetRadial(1);
    record.MachiningType = 1;
    record.VariableDiamsDepths = 1;
    record.EntryForm = 2;
    AddPosition(record, 1, 2, 3, 4, 5);
    CPercage_dialog backup;
    // CopyParams is used in both directions: here to save, further down to restore over a record
    // that already holds other content.
    backup.CopyParams(record);
    // The dialog changes everything, then is cancelled.
    record.SetRadial(0);
    record.MachiningType = 0;
    record.VariableDiamsDepths = 0;
    record.EntryForm = 0;
    record.DeletePositions();
    AddPosition(record, 9, 9, 9);
    // The backup has no work positions, so the restore must leave this list empty as well.
    record.WorkPositions.AddTail(new CPosition);
    record.CopyParams(backup);
    EXPECT_EQ(record.IsRadial(), 1);
    EXPECT_EQ(record.MachiningType, 1);
    EXPECT_EQ(record.VariableDiamsDepths, 1);
    EXPECT_EQ(record.EntryForm, 2);
    // One position with y = 2, not 9: the restore replaces the list instead of appending to it.
    ASSERT_EQ(record.Positions.GetCount(), 1);
    EXPECT_EQ(record.Positions.GetHead()->point.y, 2);
    EXPECT_EQ(record.WorkPositions.GetCount(), 0);
}

TEST(HoleRecord, FingerprintFollowsPositionsReferencesAndEntryForm)
{
    auto make = [](CPercage_dialog& d) {
        d.SetReferences(10, 1, 2, 3, 0);
        AddPosition(d, 5, 6, 7);
        AddPosition(d, -5, 8, 0);
    };
    // Both numbers are compared as a pair, so a change that alters just one of them counts as a
    // different fingerprint.
    auto print = [](const CPercage_dialog& d) {
        int a = 0, b = 0;
        d.GetFingerprint(a, b);
        return std::make_pair(a, b);
    };
    CPercage_dialog base;
    make(base);
    const auto reference = print(base);
    // Each entry makes a single change to a fresh record, so a failure points to one input the
    // fingerprint misses. Shifts as small as 0.001 in x or y must show.
    const std::function<void(CPercage_dialog&)> changes[] = {
        [](CPercage_dialog& d) { d.Positions.GetTail()->point.x += 0.001; },
        [](CPercage_dialog& d) { d.Positions.GetTail()->point.y += 0.001; },
        [](CPercage_dialog& d) { d.Positions.GetHead()->point.z -= 0.5; },
        [](CPercage_dialog& d) { d.m_RefX.SetValue(1.5); },
        [](CPercage_dialog& d) { d.m_RefY.SetValue(-2); },
        [](CPercage_dialog& d) { d.m_RefZ.SetValue(3.25); },
        [](CPercage_dialog& d) { d.EntryForm = 1; },
        [](CPercage_dialog& d) { AddPosition(d, 1, 1, 1); },
    };
    int i = 0;
    for (const auto& change : changes) {
        CPercage_dialog d;
        make(d);
        // Two records filled alike must agree first; otherwise the difference expected after the
        // change would prove nothing.
        EXPECT_EQ(print(d), reference);
        change(d);
        EXPECT_NE(print(d), reference) << i++;
    }
}

TEST(HoleRecord, PositionEquality)
{
    CPosition a;
    a.point = CVector(1, 2, 3);
    a.diameter = 6;
    a.depth = 10;
    // Offsets added to the point, diameter and depth of a, and whether the result still equals it.
    struct Row {
        double dx, dy, dz, dd, dp;
        bool equal;
    };
    // The point is judged by its distance, not axis by axis: (0.0002, 0.0002, 0.0004) is about
    // 0.00049 away and equal, while (0.0003, 0.0003, 0.0004) is about 0.00058 away and different,
    // though no single axis exceeds 0.0004. Diameter and depth are each compared on their own,
    // with the limit between 0.0004 and 0.0006 in either direction.
    const Row rows[] = {
        {0, 0, 0, 0, 0, true},          {0.0004, 0, 0, 0, 0, true},  {0.0002, 0.0002, 0.0004, 0, 0, true},
        {0.0003, 0.0003, 0.0004, 0, 0, false}, {0.0006, 0, 0, 0, 0, false}, {0, 0, 0, 0.0004, 0, true},
        {0, 0, 0, 0.0006, 0, false},   {0, 0, 0, 0, -0.0004, true}, {0, 0, 0, 0, -0.0006, false},
    };
    for (const Row& r : rows) {
        CPosition b = a;
        b.point = CVector(1 + r.dx, 2 + r.dy, 3 + r.dz);
        b.diameter += r.dd;
        b.depth += r.dp;
        EXPECT_EQ(a == b, r.equal) << r.dx << " " << r.dy << " " << r.dz << " " << r.dd << " " << r.dp;
    }
}

} // namespace
