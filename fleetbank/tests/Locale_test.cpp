// Under a French user locale the machine database keeps decimal points, and
// reading it does not touch the process's numeric locale.
#include <gtest/gtest.h>

#include <clocale>
#include <string>

#include "FleetbankTestUtil.h"
#include "fleetbank/Fleetbank.h"
#include "fleetbank/OneMachine.h"

namespace {

// Switches the whole process to fr_FR.UTF-8 for one test and puts the earlier locale back
// afterwards. SetUp stops the test when the locale is missing or prints a decimal point, since the
// checks would then prove nothing. The test writes one machine, appends a line of the oldest
// layout holding 0,5, and reads both back through a second database object. It then saves again
// and searches the bytes for points and commas.
class FrenchLocale : public ::testing::Test {
protected:
    void SetUp() override
    {
        const char* was = std::setlocale(LC_ALL, nullptr);
        // The text setlocale returns may be overwritten by the next setlocale call, so it is
        // copied before the locale changes.
        m_saved = was ? was : "C";
        ASSERT_NE(std::setlocale(LC_ALL, "fr_FR.UTF-8"), nullptr)
            << "the fr_FR.UTF-8 locale is missing (scripts/install-deps generates it)";
        // The locale really writes decimal commas.
        char buf[16];
        std::snprintf(buf, sizeof buf, "%.1f", 0.5);
        ASSERT_STREQ(buf, "0,5");
    }
    void TearDown() override { std::setlocale(LC_ALL, m_saved.c_str()); }

    std::string m_saved;
};

TEST_F(FrenchLocale, ReadingAndWritingKeepDecimalPoints)
{
    fbtest::TempDir dir;
    fbtest::MessageRecorder messages;
    const std::string path = dir / "machines.mch";
    // One machine of the oldest layout, one of the current layout.
    CFleetbank writer;
    writer.SetDataBaseName(path.c_str());
    COneMachine& m = FleetbankTestPeer::Add(writer);
    m.m_strName = "Centre";
    m.m_pMeca->m_MaxFeed = "2500.9";
    m.m_pMeca->m_StartX = "12.75";
    m.m_pSend->m_Delay = "12.7";
    ASSERT_EQ(FleetbankTestPeer::Write(writer), 1);
    std::string bytes = fbtest::ReadBytes(path);
    bytes += "3\t1\t2000\t100\t0\t5000\t24000\t1000\t0,5\t0\t50.25\t0\t0\t100\t10\tPP |-e\tT.tls\tMill A\r\n";
    fbtest::WriteBytes(path, bytes);

    CFleetbank db;
    db.SetDataBaseName(path.c_str());
    db.ActiveMachine(1);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "fr_FR.UTF-8");
    MachMecaProperties meca;
    db.GetCurMecaProperties(&meca);
    // The text 2500.9 reaches the integer field cut to 2500, not rounded to 2501.
    EXPECT_EQ(meca.max_feed_rate, 2500);
    EXPECT_DOUBLE_EQ(meca.start_X, 12.75);
    // Machines are selected by their place in the file; the 3 that opens the appended line is not
    // the number used here.
    db.ActiveMachine(2);
    db.GetCurMecaProperties(&meca);
    EXPECT_DOUBLE_EQ(meca.start_X, 0.5);
    EXPECT_DOUBLE_EQ(meca.start_Z, 50.25);
    EXPECT_EQ(FleetbankTestPeer::Current(db).m_pMeca->m_StartX.text, "0.500000");
    EXPECT_EQ(FleetbankTestPeer::Current(db).m_pMeca->m_StartZ.text, "50.250000");
    EXPECT_TRUE(messages.boxes().empty());

    ASSERT_EQ(FleetbankTestPeer::Read(db), 1);
    ASSERT_EQ(FleetbankTestPeer::Write(db), 1);
    EXPECT_STREQ(std::setlocale(LC_NUMERIC, nullptr), "fr_FR.UTF-8");
    const std::string written = fbtest::ReadBytes(path);
    EXPECT_NE(written.find("max_feed_rate=\"2500.9\""), std::string::npos);
    EXPECT_NE(written.find("<start_pos X=\"12.75\""), std::string::npos);
    EXPECT_NE(written.find("<start_pos X=\"0.500000\" Y=\"0.000000\" Z=\"50.250000\"/>"), std::string::npos);
    EXPECT_NE(written.find("tool_chge_time=\"10.000000\""), std::string::npos);
    EXPECT_NE(written.find("delay_before_next_line=\"12\""), std::string::npos);
    // A number formatted under the French locale, such as 0,500000, would leave this pair of
    // characters in the file.
    EXPECT_EQ(written.find(",5"), std::string::npos);
}

} // namespace
