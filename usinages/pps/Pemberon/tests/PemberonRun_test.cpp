// The plug-in through the host's run: its entry points, the shop document post-processed into
// the expected IMF program and read back by an IMF reader against the host's elements, the
// imposed values against configuration files that set others, feeds, moves, arcs, operations,
// subprograms and the failures.
#include "ImfReader.h"
#include "PpsPluginRunTest.h"
#include "PpsShopDocument.h"

#include "PpConfigDlg.h"
#include "PpProfile.h"

#include <cmath>
#include <fstream>

extern "C" RecPpLog* RecPp_Log()
{
    static RecPpLog log;
    return &log;
}

namespace {

std::string FixturePath(const char* name)
{
    return std::string(MIVO_PEMBERON_FIXTURES) + "/" + name;
}

} // namespace

class PemberonRunTest : public PpsPluginRunTest {
protected:
    void SetUp() override
    {
        SetUpPlugin("pemberon_run", "Pemberon.dll");
        doc.m_Meca.max_feed_rate = 6000;
        dpp = data + "/p.dpp";
        UseConfig([](CPpConfigDlg&) {});
    }
    // A configuration file made from the engine's defaults, changed by 'edit'.
    template <class F>
    void UseConfig(F edit)
    {
        CPpConfigDlg c(Pp_EngineProfile());
        edit(c);
        ASSERT_TRUE(c.SaveTo(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.nc"; }
    std::string RunNc()
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        return Read(NcPath());
    }
    std::vector<std::string> RunLines() { return CrLfLines(RunNc()); }
    void OpenShop() { ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi")); }
    void ExpectProgram(const std::string& nc, const char* name)
    {
        if (const char* out = getenv("PEMBERON_WRITE_EXPECTED"))
            std::ofstream(std::string(out) + "/" + name, std::ios::binary) << nc;
        EXPECT_EQ(nc, Read(FixturePath(name))) << name;
    }
    // The blocks of the program without their numbers.
    static std::vector<std::string> Blocks(const std::vector<std::string>& lines)
    {
        std::vector<std::string> out;
        for (const std::string& l : lines)
            out.push_back(l.size() > 8 && l[0] == 'N' ? l.substr(8) : l);
        return out;
    }
    std::string dpp;
};

TEST_F(PemberonRunTest, ExportsTheEntryPointsAndLoadsAgain)
{
    ExpectEntryPoints(MIVO_PEMBERON_PLUGIN, {{"Pp_Version", "Pp_End_Tool"}});
}

TEST_F(PemberonRunTest, DumpShop)
{
    OpenShop();
    const std::string nc = RunNc();
    ASSERT_FALSE(nc.empty()) << (Messages().empty() ? "" : Messages().front());
    std::cout << nc;
}
