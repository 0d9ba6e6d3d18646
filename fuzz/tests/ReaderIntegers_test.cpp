// Integer fields of the readers given numbers no int holds: each goes through the one
// bounded conversion, and a field that picks a table row or a message reads as its default
// (or its record fails). Under the sanitizer build nothing may be reported.
#include <gtest/gtest.h>

#include <climits>
#include <functional>
#include <string>
#include <vector>

#include "FuzzCycles.h"
#include "base/CArchive.h"
#include "expressions/RecordReaders.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Spline_type.h"
#include "tools/Cycles_fraisage.h"
#include "tools/Cycles_percages.h"
#include "tools/Cycles_tournage.h"
#include "tools/HoleMillPhase.h"
#include "tools/Tool.h"
#include "tools/ToolFile.h"
#include "tools/ToolList.h"

namespace {

// The hostile values, as written in a record, and what the two conversions make of them:
// the integer readers stop at the first character that is not a digit ("1e300" is 1), the
// number readers take the whole number and truncate it into the int range (NaN is 0).
struct Hostile {
    const char* text;
    int asInteger;
    int asNumber;
};
// The first two lie one step outside the int range and the next two far outside it. In the integer
// column the far ones still give 1 and -1, and 1 is a value that a table may well accept.
const Hostile kHostile[] = {
    {"-2147483649", INT_MIN, INT_MIN},
    {"2147483648", INT_MAX, INT_MAX},
    {"1e300", 1, INT_MAX},
    {"-1e300", -1, INT_MIN},
    {"nan", 0, 0},
};

// Puts the value in place of the first %V. The record must hold the marker: without it find gives
// npos and replace throws std::out_of_range.
std::string With(std::string record, const char* value)
{
    const size_t at = record.find("%V");
    return record.replace(at, 2, value);
}

template <typename Page, typename Read>
void ReadInto(Page& page, const std::string& text, Read read)
{
    mivofuzz::WithArchive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                          [&](CArchive& ar) { read(page, ar); });
}

// Empties itself on destruction, so the elements read are given up even when an ASSERT leaves the
// test early.
struct Tree : CGrElemTree {
    ~Tree() override { DeleteAll(); }
};

}  // namespace

// Checks the two conversions by themselves. Record_IntInRange must answer its fallback, 7, for
// each of these inputs, NaN included, although Record_TruncToInt turns NaN into 0, which lies
// inside 0 to 16.
TEST(ReaderIntegers, BoundedConversion)
{
    const double inputs[] = {-2147483649.0, 2147483648.0, 1e300, -1e300, std::nan("")};
    const int expected[] = {INT_MIN, INT_MAX, INT_MAX, INT_MIN, 0};
    for (size_t i = 0; i < std::size(inputs); ++i) {
        EXPECT_EQ(Record_TruncToInt(inputs[i]), expected[i]) << inputs[i];
        EXPECT_EQ(Record_IntInRange(inputs[i], 0, 16, 7), 7) << inputs[i];
    }
    // Truncation goes toward zero and comes before the range check: 16.9 becomes 16 and passes the
    // upper limit, -0.5 becomes 0 and passes the lower one.
    EXPECT_EQ(Record_TruncToInt(-2.9), -2);
    EXPECT_EQ(Record_IntInRange(16.9, 0, 16, 7), 16);
    EXPECT_EQ(Record_IntInRange(-0.5, 0, 16, 7), 0);
}

// Runs a table of fields against each hostile value. The object read into is built anew for each
// pair, so a value left by one record cannot pass for the result of the next.
TEST(ReaderIntegers, CycleAndPhaseFields)
{
    mivofuzz::QuietMachiningDocument doc;
    // One row per integer field: the record with %V for the value, and the field's value read
    // from it given the hostile value (its conversion and, for a table index, its default).
    struct Field {
        const char* name;
        std::function<int(const std::string& record)> read;
        std::string record;
        std::function<int(const Hostile&)> expected;
    };
    // Takes a pointer to a member and returns the function that reads a record and gives back that
    // member, so one lambda serves the different milling fields.
    auto milling = [](int CCycles_fraisage::*field) {
        return [field](const std::string& text) {
            CCycles_fraisage page(nullptr, 0, nullptr, 0.0, 0.0);
            ReadInto(page, text, [](CCycles_fraisage& p, CArchive& ar) { p.SerializeParams(ar, nullptr); });
            return page.*field;
        };
    };
    // The converted value is expected when it lies in lo to hi, else the fallback. NaN from a
    // number reader is the exception: its 0 may lie in the range, yet the fallback is due. With 0
    // to 3 and fallback 3, "nan" gives 3 through a number reader but 0 through an integer reader.
    auto inRange = [](bool integer, int lo, int hi, int fallback) {
        return [=](const Hostile& h) {
            const int v = integer ? h.asInteger : h.asNumber;
            return v >= lo && v <= hi && !(h.text == std::string("nan") && !integer) ? v : fallback;
        };
    };
    auto drilling = [](const std::string& text) {
        CCycles_percages page;
        ReadInto(page, text, [](CCycles_percages& p, CArchive& ar) { p.Serialize(ar); });
        EXPECT_FALSE(Drill_Cycle_Name(page.cycle_type).IsEmpty());
        return page.cycle_type;
    };
    // The kind goes to the page's constructor and decides what a refused type falls back to: 0 for
    // kind 0, 7 for kind 4, as the turning and parting rows below expect.
    auto turning = [](BYTE kind) {
        return [kind](const std::string& text) {
            CCycles_tournage page(nullptr, kind, nullptr);
            ReadInto(page, text, [](CCycles_tournage& p, CArchive& ar) { p.Serialize(ar); });
            EXPECT_FALSE(Turn_Cycle_Name(page.cycle_type).IsEmpty());
            return page.cycle_type;
        };
    };
    auto holeMill = [](const std::string& text) {
        CCycles_percage_phases_mill phase;
        phase.cycle_type = 9;
        ReadInto(phase, text, [](CCycles_percage_phases_mill& p, CArchive& ar) { p.Serialize(ar); });
        EXPECT_FALSE(phase.type_name.IsEmpty());
        return phase.type;
    };
    // Family and type come back as converted, without a default, so INT_MAX or INT_MIN really
    // stays in the tool and the name and cell functions have to cope with it.
    auto tool = [](int CTool::*field) {
        return [field](const std::string& text) {
            CTool t;
            ReadInto(t, text, [](CTool& x, CArchive& ar) { Tool_Serialize(x, ar); });
            // The names and cells built from the fields never go past their tables.
            CString name;
            Tool_Type_Name(name, t);
            Tool_Description(&t);
            for (int column = 1; column <= CToolListPage::COLUMN_COUNT; ++column)
                CToolListPage::GetCellText(t, column);
            return t.*field;
        };
    };
    const std::string params = "<version = 1.1 />\n<params>\n<version = 1.7 />\n";
    // The version in the record decides which reader a field gets: the plunge and retract fields
    // are expected through the integer reader at 7.5 and the number reader at 7.0, so "1e300"
    // gives 1 in the one and the default in the other.
    const std::string v75 = " <VERSION = 7.5 />\n";
    const std::string v70 = " <VERSION = 7.0 />\n";
    // Rows without inRange have a rule of their own. The pass mode of version 6.0 is stored one
    // higher than written, and INT_MAX stays as it is where adding 1 would overflow: "1e300" gives
    // 2, "2147483648" gives INT_MAX. The pass count and a tool's family and type have no table
    // limit and keep the converted value. TYPE occurs twice in the 7.5 retract record; the marker
    // stands in the first.
    const Field fields[] = {
        {"milling strategy", milling(&CCycles_fraisage::strategy),
         v75 + "  <CYCLE TYPE = \"%V\" sens = \"0\" #x />\n </cycle_params>\n", inRange(true, 0, 16, 0)},
        {"milling strategy, version 1.3", milling(&CCycles_fraisage::strategy),
         " <VERSION = 1.3 />\n  <CYCLE TYPE = \"%V\" />\n </cycle_params>\n",
         [](const Hostile& h) { return h.asInteger == 1 ? 2 : 0; }},  // 1 becomes 2 below 1.4
        {"milling entry type", milling(&CCycles_fraisage::entry_type),
         v75 + "  <ENTRY TYPE = \"%V\" CORRECTOR_DISTANCE = \"1\" SHIFT_DISTANCE = \"1\" RADIUS = \"1\" />\n",
         inRange(false, 0, 1, 0)},
        {"milling exit type", milling(&CCycles_fraisage::exit_type),
         v75 + "  <EXIT TYPE = \"%V\" CORRECTOR_DISTANCE = \"1\" SHIFT_DISTANCE = \"1\" RADIUS = \"1\" />\n",
         inRange(false, 0, 1, 0)},
        {"milling plunge position", milling(&CCycles_fraisage::plunge_position),
         v75 + "  <zplunge POS = \"%V\" X=\"0\" Y=\"0\" Z=\"0\" TYPE=\"0\" RAMPEANG=\"\" VALUE=\"\" />\n",
         inRange(true, 0, 2, 0)},
        {"milling plunge type", milling(&CCycles_fraisage::plunge_type),
         v75 + "  <zplunge POS = \"0\" X=\"0\" Y=\"0\" Z=\"0\" TYPE=\"%V\" RAMPEANG=\"\" VALUE=\"\" />\n",
         inRange(true, 0, 5, 0)},
        {"milling plunge position, version 7.0", milling(&CCycles_fraisage::plunge_position),
         v70 + "  <zplunge POS = \"%V\" X=\"0\" Y=\"0\" Z=\"0\" TYPE=\"0\" />\n", inRange(false, 0, 2, 0)},
        {"milling plunge type, version 7.0", milling(&CCycles_fraisage::plunge_type),
         v70 + "  <zplunge POS = \"0\" X=\"0\" Y=\"0\" Z=\"0\" TYPE=\"%V\" />\n", inRange(false, 0, 5, 0)},
        {"milling retract position", milling(&CCycles_fraisage::retract_position),
         v75 + "  <zretract TYPE = \"%V\" X=\"0\" Y=\"0\" TYPE=\"0\" VALUE=\"\" SHAPE=\"0\"/>\n",
         inRange(true, 0, 3, 3)},
        {"milling retract position, version 7.0", milling(&CCycles_fraisage::retract_position),
         v70 + "  <zretract TYPE = \"%V\" X=\"0\" Y=\"0\"/>\n", inRange(false, 0, 3, 3)},
        {"milling pass mode, version 6.0", milling(&CCycles_fraisage::prof_pass_type),
         " <VERSION = 6.0 />\n  <PROF PASS TYPE = \"%V\" />\n",
         [](const Hostile& h) { return h.asInteger == INT_MAX ? INT_MAX : h.asInteger + 1; }},
        {"milling pass count", milling(&CCycles_fraisage::z_pass_number), v75 + "  <Z PASS NUMBER = \"%V\" />\n",
         [](const Hostile& h) { return h.asInteger; }},
        {"drilling cycle type", drilling, " <VERSION=\"4\"/>\n <CYCLE TYPE = \"%V\" #\"x\"/>\n </cycle_params>\n",
         inRange(true, 0, 11, 0)},
        {"drilling cycle type, older form", drilling, "CYCLE TYPE = %V\nCYCLE END\n", inRange(true, 0, 11, 0)},
        {"turning cycle type", turning(0),
         " <VERSION = \"1.5\" />\n  <CYCLE TYPE = \"%V\" sens = \"0\"  side=\"0\" #x />\n </cycle_params>\n",
         inRange(false, 0, 12, 0)},
        {"parting cycle type", turning(4),
         " <VERSION = \"1.5\" />\n  <CYCLE TYPE = \"%V\" sens = \"0\"  side=\"0\" #x />\n </cycle_params>\n",
         inRange(false, 0, 12, 7)},
        {"tool family", tool(&CTool::Family),
         params + "<tool_params_1, Family=\"%V\", type=\"0\", description=\"\"/>\n</params>\n</Tool>\n",
         [](const Hostile& h) { return h.asInteger; }},
        {"tool type", tool(&CTool::type),
         params + "<tool_params_1, Family=\"1\", type=\"%V\", description=\"\"/>\n</params>\n</Tool>\n",
         [](const Hostile& h) { return h.asInteger; }},
        {"hole-milling path type", holeMill,
         "  <version = \"1.5\"/>\n  <TYPE = \"%V\", DIAM=\"\", DEPTH=\"\", ALT=\"0\", ISLAND=\"0\"/>\n",
         inRange(true, 0, 2, 0)},
    };
    for (const Field& f : fields)
        for (const Hostile& h : kHostile)
            EXPECT_EQ(f.read(With(f.record, h.text)), f.expected(h)) << f.name << " = " << h.text;
}

// Varies one field at a time in a spline that is otherwise valid, so a refusal can come only from
// that field.
TEST(ReaderIntegers, SplineHeaderAndSense)
{
    auto read = [](const std::string& header, const std::string& sense, Tree& tree) {
        std::string text = "SPL DEFINITION ID=\"1\"\n<SPL " + header + "/>\n";
        // Knots 0, 0, 0, 1, 1, 1 and three poles fit degree 2, as 3 + 2 + 1 = 6. With the middle
        // weight at the cosine of 45 degrees the curve is a quarter circle of radius 10.
        for (int i = 0; i < 6; ++i)
            text += std::string("<SPL_KNOT N=\"0\" VALUE=\"") + (i < 3 ? "0" : "1") + "\"/>\n";
        text += "<SPL_POLE N=\"0\" X=\"10\" Y=\"0\" Z=\"0\" W=\"1\"/>\n"
                "<SPL_POLE N=\"1\" X=\"10\" Y=\"10\" Z=\"0\" W=\"0.7071067811865476\"/>\n"
                "<SPL_POLE N=\"2\" X=\"0\" Y=\"10\" Z=\"0\" W=\"1\"/>\n"
                "<SPL_SPE X=\"0\" Y=\"0\" Z=\"0\" S=\"" + sense + "\"/>\n</SPL DEFINITION>\nEND\n";
        int result = -1;
        mivofuzz::WithArchive(reinterpret_cast<const std::uint8_t*>(text.data()), text.size(),
                              [&](CArchive& ar) { result = ReadElemList(ar, &tree, "END"); });
        return result;
    };
    // "1e300" and "-1e300" are the telling cases: a reader that stopped at the first character
    // that is no digit would take 1 and -1, and the sense would then not read as 0. Each read gets
    // a tree of its own.
    for (const Hostile& h : kHostile) {
        // Kind and degree are bytes: any other value refuses the record.
        Tree byKind, byDegree, bySense;
        EXPECT_EQ(read(With("TYPE=\"%V\" NBP=\"3\" DEG=\"2\" SD=\"0\" ED=\"1\"", h.text), "1", byKind),
                  ELEMLIST_BAD_RECORD)
            << h.text;
        EXPECT_EQ(read(With("TYPE=\"1\" NBP=\"3\" DEG=\"%V\" SD=\"0\" ED=\"1\"", h.text), "1", byDegree),
                  ELEMLIST_BAD_RECORD)
            << h.text;
        // The sense is a signed byte: another value reads as 0.
        ASSERT_EQ(read("TYPE=\"1\" NBP=\"3\" DEG=\"2\" SD=\"0\" ED=\"1\"", h.text, bySense), ELEMLIST_CLOSED)
            << h.text;
        // The cast gives null for a head that is no spline, and the assertion then ends the test
        // before s is used.
        auto* s = dynamic_cast<CSpline_type*>(bySense.GetHead());
        ASSERT_TRUE(s);
        EXPECT_EQ(s->GetSense(), 0) << h.text;
    }
}
