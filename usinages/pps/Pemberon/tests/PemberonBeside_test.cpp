// Pemberon and Ostravel, two plug-ins on one engine, run one after the other in one process:
// Ostravel's end-to-end program is still its expected file after Pemberon's runs.
#include "OstravelProgram.h"

#include "PpConfigDlg.h"
#include "PpProfile.h"

namespace {

class PemberonBesideOstravelTest : public OstravelProgramTest {
protected:
    // A run of Pemberon on the document, with a configuration of the engine's defaults and the
    // IMF program's start and end: the program it writes.
    std::string RunPemberon()
    {
        const CString post = doc.m_Meca.postprocessor;
        const CString options = doc.m_Meca.pp_options;
        const double maxFeed = doc.m_Meca.max_feed_rate;
        const std::string pdpp = data + "/pp_config/pemberon.dpp";
        CPpConfigDlg c(Pp_EngineProfile());
        c.m_General.Start_Prog = "#IMF_PBL_V1.0\r\n#FASTVEL 100000";
        c.m_General.End_Prog = "#SPINDLE OFF\r\n#WPCLEAR\r\n#PROGEND";
        c.m_General.End_File.Empty();
        EXPECT_TRUE(c.SaveTo(pdpp.c_str()));
        doc.m_Meca.postprocessor = "Pemberon.dll";
        doc.m_Meca.pp_options = (pdpp + " -m:3 ").c_str();
        doc.m_Meca.max_feed_rate = 6000;
        const std::string nc = data + "/NC_Programs/part1.nc";
        std::error_code ec;
        std::filesystem::remove(nc, ec);
        RunTo(nc);
        doc.m_Meca.postprocessor = post;
        doc.m_Meca.pp_options = options;
        doc.m_Meca.max_feed_rate = maxFeed;
        return Read(nc);
    }
};

TEST_F(PemberonBesideOstravelTest, OstravelsExpectedProgramAfterPemberonsRuns)
{
    BuildProgram();
    const std::string imf = RunPemberon();
    ASSERT_NE(imf.find(" IMF_PBL_V1.0\r\n"), std::string::npos) << (boxes.empty() ? imf : boxes.front());
    EXPECT_EQ(RunPemberon(), imf);
    RunTo(NcPath());
    WaitForEditor();
    EXPECT_TRUE(boxes.empty()) << boxes.front();
    EXPECT_EQ(Read(NcPath()), Read(MIVO_OSTRAVEL_FIXTURES "/expected_run.ISO"));
    // And Pemberon again after Ostravel: its own program.
    EXPECT_EQ(RunPemberon(), imf);
    EXPECT_TRUE(TempFiles().empty());
}

} // namespace
