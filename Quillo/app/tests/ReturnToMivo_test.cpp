// exchange.usi byte for byte: segments, circles and arcs, the entities left out, the numbers
// in any locale; the exchange folder of the argument.
#include "QuilloTestKit.h"

#include "Quillo/app/ReturnToMivo.h"

#include <clocale>
#include <cmath>
#include <fstream>
#include <sys/stat.h>

namespace {

// Checks the exchange text that ExchangeUsiText builds from the current model, the file
// WriteExchangeUsi makes of it and the folder ExchangeFolder takes from an argument. Model units
// come out as millimetres, and each record carries its entity's handle as ID. Most tests build a
// small sketch, fetch the text and compare it literally, line ends included.
TEST(ExchangeUsi, SegmentCircleAndArcRecords)
{
    TestSketch sketch;
    sketch.Segment(0, 0, 10000, 0);
    sketch.Circle(1000, 2000, 5000);
    sketch.Arc(0, 0, 1000, 0, 0, 1000);
    const std::string t = ExchangeUsiText();
    const std::string seg = "SEG DEFINITION ID=\"1\"\r\nSEG XS=0 YS=0 ZS=0 XE=10 YE=0 ZE=0\r\n";
    EXPECT_EQ(t.compare(0, seg.size(), seg), 0) << t;
    // A circle is written with its centre and a start point to the right of it: XS = 1 + 5 = 6, YS
    // = 2.
    EXPECT_NE(t.find("CIRCLE DEFINITION ID=\"2\"\r\n<CIRCLE XC=1 YC=2 ZC=0 XS=6 YS=2 ZS=0 FILLET=0\r\n"), std::string::npos)
        << t;
    const size_t arc = t.find("ARC DEFINITION ID=\"3\"\r\nARC XS=1 YS=0 ZS=0 XM=");
    ASSERT_NE(arc, std::string::npos) << t;
    double xm = 0, ym = 0;
    // The middle point is computed, so it is read back as numbers and compared with a tolerance.
    ASSERT_EQ(std::sscanf(t.c_str() + t.find("XM=", arc), "XM=%lf YM=%lf", &xm, &ym), 2);
    // The arc goes from 0 to 90 degrees clockwise, the long way round, so its middle lies at 225
    // degrees.
    EXPECT_NEAR(xm, -std::sqrt(0.5), 1e-12);
    EXPECT_NEAR(ym, -std::sqrt(0.5), 1e-12);
    EXPECT_NE(t.find(" XE=0 YE=1 ZE=0  FILLET=0\r\n", arc), std::string::npos) << t;
    EXPECT_EQ(t.find("ENDOFFILE"), std::string::npos);
}

TEST(ExchangeUsi, NumbersKeepTheirPointAndAllDigitsInAFrenchLocale)
{
    TestSketch sketch;
    sketch.Segment(1234.5, -0.1, 10000.0 / 3, 7);
    const char* before = std::setlocale(LC_ALL, nullptr);
    const std::string saved = before ? before : "C";
    const bool french = std::setlocale(LC_ALL, "fr_FR.UTF-8") != nullptr;
    const std::string t = ExchangeUsiText();
    // The locale is restored before the expected line is formatted, so that line has decimal
    // points.
    std::setlocale(LC_ALL, saved.c_str());
    char expected[256];
    std::snprintf(expected, sizeof expected, "SEG XS=%.18g YS=%.18g ZS=0 XE=%.18g YE=%.18g ZE=0\r\n", 1.2345, -0.0001,
                  10.0 / 3, 0.007);
    EXPECT_NE(t.find(expected), std::string::npos) << t << (french ? "" : " (no French locale here)");
    EXPECT_EQ(t.find(','), std::string::npos);
}

TEST(ExchangeUsi, ConstructionsPointsSplinesAndTextsAreLeftOut)
{
    TestSketch sketch;
    sketch.Segment(0, 0, 10000, 0, 1, 1);
    sketch.Point(5, 5);
    SketchNewEntity(ENTITY_SPLINE);
    SketchNewEntity(ENTITY_TEXT);
    SketchNewEntity(ENTITY_LINE);
    EXPECT_EQ(ExchangeUsiText(), "");
    sketch.Segment(0, 0, 1000, 0);
    // The five entities left out used up handles 1 to 5. The ID is the handle, not a running
    // number of the records.
    EXPECT_EQ(ExchangeUsiText().find("SEG DEFINITION ID=\"6\""), 0u);
}

TEST(ExchangeUsi, WrittenWholeOrNotAtAll)
{
    TestSketch sketch;
    sketch.Segment(0, 0, 10000, 0);
    const std::string dir = testing::TempDir() + "/quillo_exchange";
    ::mkdir(dir.c_str(), 0700);
    const std::string path = dir + "/exchange.usi";
    ASSERT_TRUE(WriteExchangeUsi(path.c_str()));
    std::ifstream in(path, std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    EXPECT_EQ(bytes, ExchangeUsiText());
    // The folder does not exist and is not created, so writing reports failure.
    EXPECT_FALSE(WriteExchangeUsi((dir + "/missing/exchange.usi").c_str()));
    std::remove(path.c_str());
    ::rmdir(dir.c_str());
}

TEST(ExchangeUsi, TheExchangeFolderOfTheArgument)
{
    // The result is cut after the last separator of either kind and keeps it; an empty argument
    // stays empty.
    EXPECT_EQ(ExchangeFolder("/data/temp/."), "/data/temp/");
    EXPECT_EQ(ExchangeFolder("/data/temp/exchange.qilo"), "/data/temp/");
    EXPECT_EQ(ExchangeFolder("C:\\data\\."), "C:\\data\\");
    EXPECT_EQ(ExchangeFolder(""), "");
}

}  // namespace
