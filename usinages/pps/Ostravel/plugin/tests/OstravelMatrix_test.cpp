// The NC matrix through the shipped mill ("Fraiseuse", pp_config/ISO_Fraisage.dpp -ngc): every
// document of the matrix in millimetres and in inches, each program played by LinuxCNC's
// rs274 and its motion, feeds, spindle, tools and coolant compared with the host's path.
#include "OstravelRunTest.h"
#include "PpsMatrix.h"
#include "PpsShopDocument.h"
#include "Rs274Check.h"

#include <filesystem>
#include <iostream>

namespace {

const char* const kMatrixMill = MIVO_PP_CONFIG_DIR "/ISO_Fraisage.dpp";

class OstravelMatrixTest : public PpsMatrix<OstravelRunTest> {
protected:
    void SetUp() override
    {
        PpsMatrix<OstravelRunTest>::SetUp();
        cycleRecords = true;
        rotaryAxisA = true;
        if (Rs274_Path().empty())
            GTEST_SKIP() << "rs274 (linuxcnc-uspace) is not installed";
        dpp = data + "/pp_config/ISO_Fraisage.dpp";
        std::filesystem::copy_file(kMatrixMill, dpp, std::filesystem::copy_options::overwrite_existing);
        ReplaceInFile(dpp, {{"<Editor = \"\"/>", "<Editor = \"" + editor + "\"/>"}});
        doc.m_Meca.pp_options = "ISO_Fraisage.dpp -ngc";
    }
    // The mill names coolant type 0 M8 (flood) and type 1 M7 (mist).
    static int Coolant(int record) { return record & 3; }
};

TEST_F(OstravelMatrixTest, EveryDocumentInMillimetresAndInches)
{
    PpsMatrixDialect d;
    d.label = "Ostravel (ISO_Fraisage -ngc)";
    // The mill asks for millimetres: an inch document's path is compared times 25.4.
    d.hostPath = [&](int units) { return HostPath(&Coolant, units ? 25.4 : 1); };
    d.run = [&]() {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        WaitForEditor();
        return Read(NcPath());
    };
    d.read = [&](const std::string& nc) {
        EXPECT_TRUE(UiTestMessageBoxTexts().empty()) << UiTestMessageBoxTexts().front().GetString();
        EXPECT_EQ(Ngc_RapidsWithFeed(nc), std::vector<std::string>()) << nc;
        return Rs274_Play(nc, data);
    };
    d.reportedBuilder = -1;
    d.faithful = [](const MotionComparison& c, const std::string& nc) { Rs274_ExpectFaithful(c, nc, 0.001, true); };
    d.rowChecks = [](const PpsMatrixCase& k, const std::string& nc, const Rs274Motion& m) {
        EXPECT_FALSE(m.inches) << nc;
        // The table turned to 90 degrees before the cut (the machine's A axis).
        if (k.builder == 10)
            EXPECT_NEAR(Rs274_AAtLastCut(m.canon), 90, 0.001) << nc;
    };
    d.afterRow = [&]() {
        std::error_code ec;
        std::filesystem::remove(editorLog, ec);
    };
    RunMatrix(d);
}

} // namespace

namespace {

// The documents of testdata/documents whose operations carry tool paths, computed by the
// strategies (the others hold geometry only, or auxiliary functions of the user's own M codes,
// which rs274 has no program for).
TEST_F(OstravelMatrixTest, EveryTestDocument)
{
    for (const char* name : {"pp_shop.usi", "rotary_planes.usi"}) {
        SCOPED_TRACE(name);
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, std::string(MIVO_TESTDATA_DIR "/documents/") + name, data + "/part1.usi"));
        const std::vector<CamMove> cam = HostPath(&Coolant);
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        WaitForEditor();
        const std::string nc = Read(NcPath());
        EXPECT_TRUE(UiTestMessageBoxTexts().empty()) << UiTestMessageBoxTexts().front().GetString();
        const Rs274Motion m = Rs274_Play(nc, data);
        EXPECT_EQ(Ngc_RapidsWithFeed(nc), std::vector<std::string>()) << nc;
        const MotionComparison c = Rs274_Compare(cam, m);
        Rs274_ExpectFaithful(c, nc, 0.001, true);
        Rs274_Report("Ostravel (ISO_Fraisage -ngc)", std::string("testdata/documents/") + name, m, c);
        std::filesystem::remove(editorLog, ec);
    }
}

// Generated documents (random operations, feeds, compensation, calls and cycles) through the
// shipped mill: no rapid carries a feed word, and rs274 plays each program to its end.
TEST_F(OstravelMatrixTest, NoRapidOfAGeneratedDocumentCarriesAFeed)
{
    ForEachGenerated(60, [&]() {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        WaitForEditor();
        const std::string nc = Read(NcPath());
        EXPECT_TRUE(UiTestMessageBoxTexts().empty()) << UiTestMessageBoxTexts().front().GetString();
        EXPECT_EQ(Ngc_RapidsWithFeed(nc), std::vector<std::string>()) << nc;
        const Rs274Motion m = Rs274_Run(nc, data);
        EXPECT_TRUE(m.accepted) << m.error << "\n" << nc;
        std::filesystem::remove(editorLog, ec);
    });
}

} // namespace
