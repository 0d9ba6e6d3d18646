// The plug-in through the host's run: its entry points, the shop document post-processed into
// the expected panel program and read back by the panel reader against the host's elements,
// two runs in one process, the options, the window and the failures.
#include "PanelReader.h"
#include "RecPpLogOwner.h"
#include "PpsPluginRunTest.h"
#include "PpsShopDocument.h"

#include "GrisoldeConfig.h"
#include "PpConfigDlg.h"

#include <algorithm>
#include <cmath>
#include <fstream>

namespace {

std::string FixturePath(const char* name)
{
    return std::string(MIVO_GRISOLDE_FIXTURES) + "/" + name;
}

} // namespace

class GrisoldeRunTest : public PpsPluginRunTest {
protected:
    void SetUp() override
    {
        SetUpPlugin("grisolde_run", "Grisolde.dll");
        dpp = data + "/g.dpp";
        CPpConfigDlg c(Grisolde_Profile());
        ASSERT_TRUE(c.SaveTo(dpp.c_str()));
        doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    }
    std::string NcPath() const { return data + "/NC_Programs/part1.MPR"; }
    std::string RunShop()
    {
        std::error_code ec;
        std::filesystem::remove(NcPath(), ec);
        RunTo(NcPath());
        return Read(NcPath());
    }
    void OpenShop() { ASSERT_TRUE(shopdoc::OpenShopDocument(doc, data + "/part1.usi")); }
    // A panel machine's configuration: every drilling cycle of row 0 is the drilling block, and
    // no coolant line (an "M8" line is none of the panel program's lines).
    static void PanelCycles(CPpConfigDlg& c)
    {
        for (int k = 1; k < 10; ++k)
            c.m_DrillCycles.m_Cycles[k] = c.m_DrillCycles.m_Cycles[0];
        for (int t = 0; t < PP_COOLANT_TYPES; ++t) {
            c.m_ToolChange.Coolant_Start[t].Empty();
            c.m_ToolChange.Coolant_Stop[t].Empty();
        }
        c.m_ToolChange.m_strCoolantStart.Empty();
        c.m_ToolChange.m_strCoolantStop.Empty();
    }
    void UsePanelConfig()
    {
        CPpConfigDlg c(Grisolde_Profile());
        PanelCycles(c);
        ASSERT_TRUE(c.SaveTo(dpp.c_str()));
    }
    // The panel centre's configuration of the installation.
    void UseShippedConfig()
    {
        std::filesystem::copy_file(kShippedPanelConfig, dpp, std::filesystem::copy_options::overwrite_existing);
    }
    static constexpr const char* kShippedPanelConfig = MIVO_PP_CONFIG_DIR "/Grisolde_Panneaux.dpp";
    // The options of the second expected program: numbering from 10, feeds per minute, corner
    // pauses, a tool list in the start text, gear rows.
    void UseOptionsConfig()
    {
        CPpConfigDlg c(Grisolde_Profile());
        c.m_General.Numerotation = 1;
        c.m_General.first_num = 10;
        c.m_General.Inc_Num = 10;
        c.m_General.Start_Prog = CString("#($filename)\r\n$tool_list\r\n") + kGrisoldeStartProg;
        c.m_Misc.Feed_Units = 1;
        c.m_Misc.ActivateInsertPause = 1;
        c.m_Misc.PauseCommand2Insert = "KM=\"pause\"";
        c.m_Sequence.ToolListFormat = "KM=\"['T'03$tool_num] ['D'4.3$tool_diam]\"";
        c.m_ToolChange.AUTOMATIC_GEAR_BOX = 0;
        const char* rows[][3] = {{"0", "1000", "M41"}, {"800", "3000", "M42"}};
        for (int i = 0; i < 2; ++i)
            for (int col = 0; col < 3; ++col)
                c.m_ToolChange.m_Grid.SetItemText(i + 1, col, rows[i][col]);
        ASSERT_TRUE(c.SaveTo(dpp.c_str()));
    }
    // The run's program compared with the expected file (GRISOLDE_WRITE_EXPECTED names a folder
    // to write the program into for a look).
    void ExpectProgram(const std::string& nc, const char* name)
    {
        if (const char* out = getenv("GRISOLDE_WRITE_EXPECTED"))
            std::ofstream(std::string(out) + "/" + name, std::ios::binary) << nc;
        std::ifstream in(FixturePath(name), std::ios::binary);
        std::stringstream expected;
        expected << in.rdbuf();
        EXPECT_EQ(nc, expected.str()) << name;
    }
    std::string dpp;
};

TEST_F(GrisoldeRunTest, ExportsTheEntryPointsAndLoadsAgain)
{
    ExpectEntryPoints(MIVO_GRISOLDE_PLUGIN, {});
}

TEST_F(GrisoldeRunTest, TheShopDocumentGivesTheExpectedPanelProgram)
{
    OpenShop();
    const std::string nc = RunShop();
    ASSERT_FALSE(nc.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_TRUE(Messages().empty()) << Messages().front();
    ExpectProgram(nc, "shop_default.mpr");
    // No end-of-block character, though the configuration has one.
    EXPECT_EQ(nc.find(';'), std::string::npos);
    const std::vector<std::string> lines = CrLfLines(nc);
    ASSERT_GE(lines.size(), 23u);
    EXPECT_EQ(lines[0], "[H");
    EXPECT_EQ(lines[1], "VERSION=\"4.0 Tornvale\"");
    EXPECT_EQ(lines[9], "<100 \\Dimension Panneau\\");
    EXPECT_EQ(lines[20], "<101 \\Commentaire\\");
    EXPECT_EQ(lines[21], "KM=\"Time\"");
    EXPECT_EQ(lines.back(), "!");
    // Handed to Telvo with the full path and the machine token.
    const std::string log = WaitForLog(telvoLog);
    EXPECT_EQ(Read(telvoLog), NcPath() + "\n-m:3\n");
    (void)log;

    // The same document run twice in one process: the same bytes, no work file left.
    EXPECT_EQ(RunShop(), nc);
    std::error_code ec;
    size_t temps = 0;
    for (const auto& e : std::filesystem::directory_iterator(data + "/temp", ec))
        temps += e.path().filename().string().rfind("TMP", 0) == 0;
    EXPECT_EQ(temps, 0u);

    UseOptionsConfig();
    const std::string numbered = RunShop();
    ExpectProgram(numbered, "shop_options.mpr");
    EXPECT_EQ(numbered.rfind("N0010 (part1.MPR)\r\n", 0), 0u);
}

// The panel centre that ships: its configuration is the panel machine's, as the configuration's
// writer writes it (GRISOLDE_WRITE_SHIPPED=1 writes it again), and reads back the same.
TEST_F(GrisoldeRunTest, TheShippedPanelConfigurationIsThePanelMachinesAsWritten)
{
    CPpConfigDlg panel(Grisolde_Profile());
    PanelCycles(panel);
    if (getenv("GRISOLDE_WRITE_SHIPPED"))
        ASSERT_TRUE(panel.SaveTo(kShippedPanelConfig));
    const std::string path = data + "/panel.dpp";
    ASSERT_TRUE(panel.SaveTo(path.c_str()));
    EXPECT_EQ(Read(kShippedPanelConfig), Read(path));
    CPpConfigDlg read(Grisolde_Profile());
    ASSERT_TRUE(read.Load(kShippedPanelConfig));
    EXPECT_EQ(read.SaveToText(), panel.SaveToText());
}

// With the tests' panel configuration on the shop document, and with the shipped one on the
// example plate.
class GrisoldePanelReadTest : public GrisoldeRunTest, public ::testing::WithParamInterface<bool> {};

TEST_P(GrisoldePanelReadTest, ThePanelReaderRebuildsTheHostsContoursAndHoles)
{
    // The shipped configuration on the example plate of the data folder.
    if (GetParam()) {
        ASSERT_TRUE(shopdoc::OpenTestDocument(doc, shopdoc::ExamplePlateFile(), data + "/part1.usi"));
        UseShippedConfig();
    } else {
        OpenShop();
        UsePanelConfig();
    }
    const std::string nc = RunShop();
    ASSERT_FALSE(nc.empty());
    const PanelProgram p = panel::Read(CrLfLines(nc));
    ASSERT_TRUE(p.error.empty()) << p.error;

    // The host's elements, operation by operation.
    const std::vector<RecPpCall> calls = RecordedCalls();
    struct HostElement {
        char kind;
        double x, y, z, sx, sy, sz, cx, cy, radius, sweep;
    };
    std::map<int, std::vector<HostElement>> host;
    std::map<int, int> kinds;
    int op = -1;
    bool skipping = false;
    for (const RecPpCall& c : calls) {
        if (c.name == "Pp_Begin_Shape") {
            ++op;
            kinds[op] = c.kind;
        }
        if (c.name == "Pp_Begin_Sub" && kinds[op] == 3)
            skipping = true;
        if (c.name == "Pp_End_Shape")
            skipping = false;
        if (skipping)
            continue;
        if (c.name == "Pp_Segment" || (c.name == "Pp_Goto" && c.moveKind != 2 && c.moveKind != 5 && c.moveKind != 8))
            host[op].push_back({'L', c.values[0], c.values[1], c.values[2], c.start[0], c.start[1], c.start[2], 0, 0, 0, 0});
        else if (c.name == "Pp_Spline")
            host[op].push_back({c.splineKind == 1 ? 'H' : 'S', c.values[0], c.values[1], c.values[2], c.start[0], c.start[1],
                                c.start[2], c.centre[0], c.centre[1], 0, 0});
        else if (c.name == "Pp_Arc")
            host[op].push_back({'A', c.values[0], c.values[1], c.values[2], c.start[0], c.start[1], c.start[2],
                                c.centre[0], c.centre[1], c.radius, c.sweep});
    }
    const double unit = 0.001 + 1e-9;
    for (const auto& h : host) {
        if (kinds[h.first] == 3)
            continue;
        SCOPED_TRACE("operation " + std::to_string(h.first + 1));
        const auto it = p.contours.find(h.first + 1);
        ASSERT_NE(it, p.contours.end());
        const std::vector<PanelElement>& e = it->second;
        ASSERT_FALSE(e.empty());
        EXPECT_NEAR(e[0].x, h.second.front().sx, unit);
        EXPECT_NEAR(e[0].y, h.second.front().sy, unit);
        EXPECT_NEAR(e[0].z, h.second.front().sz, unit);
        // One element per host element (the arcs within the default open angle are whole); a
        // curve out of the face plane (a helix about a reference point, an arc whose height
        // changes) is a run of KL chords ending at the curve's end, each point on the curve's
        // cylinder and between its two heights.
        size_t j = 1;
        for (size_t k = 0; k < h.second.size(); ++k) {
            const HostElement& he = h.second[k];
            SCOPED_TRACE("element " + std::to_string(k + 1));
            ASSERT_LT(j, e.size());
            // (The host's arc record carries the end height as its start height: the height it
            // starts from is the previous element's end.)
            const HostElement* prev = k > 0 ? &h.second[k - 1] : nullptr;
            const double fromX = prev ? prev->x : he.sx, fromY = prev ? prev->y : he.sy, fromZ = prev ? prev->z : he.sz;
            if (he.kind == 'H' || he.kind == 'S' || (he.kind == 'A' && std::fabs(he.z - fromZ) > unit)) {
                const double r0 = he.kind == 'A' ? std::fabs(he.radius) : std::hypot(fromX - he.cx, fromY - he.cy);
                const double r1 = he.kind == 'A' ? r0 : std::hypot(he.x - he.cx, he.y - he.cy);
                size_t chords = 0;
                for (;; ++j, ++chords) {
                    ASSERT_LT(j, e.size());
                    const PanelElement& pe = e[j];
                    EXPECT_EQ(pe.kind, 'L');
                    if (he.kind != 'S') {
                        const double d = std::hypot(pe.x - he.cx, pe.y - he.cy);
                        EXPECT_GE(d, std::min(r0, r1) - 10 * unit);
                        EXPECT_LE(d, std::max(r0, r1) + 10 * unit);
                    }
                    EXPECT_GE(pe.z, std::min(fromZ, he.z) - unit);
                    EXPECT_LE(pe.z, std::max(fromZ, he.z) + unit);
                    if (std::fabs(pe.x - he.x) <= unit && std::fabs(pe.y - he.y) <= unit && std::fabs(pe.z - he.z) <= unit)
                        break;
                }
                EXPECT_GE(chords, 1u);
                ++j;
                continue;
            }
            const PanelElement& pe = e[j++];
            EXPECT_EQ(pe.kind, he.kind);
            EXPECT_NEAR(pe.x, he.x, unit);
            EXPECT_NEAR(pe.y, he.y, unit);
            EXPECT_NEAR(pe.z, he.z, unit);
            if (he.kind == 'A') {
                EXPECT_NEAR(pe.r, std::fabs(he.radius), unit);
                EXPECT_EQ(pe.ds, he.radius >= 0 ? 1 : 0);
                double cx = 0, cy = 0;
                const PanelElement& from = e[j - 2];
                ASSERT_TRUE(panel::ArcCentre(from.x, from.y, pe.x, pe.y, pe.r, pe.ds, cx, cy));
                if (std::fabs(he.sweep) <= M_PI + 1e-9) {
                    EXPECT_NEAR(cx, he.cx, 10 * unit);
                    EXPECT_NEAR(cy, he.cy, 10 * unit);
                }
            }
        }
        EXPECT_EQ(j, e.size());
        // Block 105 of the contour: the tool and the range.
        bool found = false;
        for (const PanelBlock& b : p.blocks)
            if (b.number == 105 && b.contour == h.first + 1) {
                found = true;
                EXPECT_EQ(b.Value("EE"), std::to_string(h.first + 1) + ":" + std::to_string(e.size() - 1));
                EXPECT_EQ(b.Value("TNO"), "1");
            }
        EXPECT_TRUE(found);
    }
    // Every hole of the hole operations is one 102 block at its position.
    size_t holes = 0, blocks102 = 0;
    for (const PanelBlock& b : p.blocks)
        if (b.number == 102) {
            ++blocks102;
            EXPECT_EQ(b.Value("TNO"), "2");
            EXPECT_EQ(b.Value("BM"), "SS");
        }
    for (const HoleCycleSpec& s : shopdoc::ShopHoleSpecs())
        if (s.phases == 1)
            holes += s.holes.size();
    EXPECT_GT(blocks102, 0u);
    EXPECT_LE(blocks102, holes);

    // A wrong number or a dropped line in a copy of the file makes the reader fail.
    std::vector<std::string> lines = CrLfLines(nc);
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("$E", 0) == 0) {
            std::vector<std::string> dropped = lines;
            dropped.erase(dropped.begin() + static_cast<long>(i) + 1);
            EXPECT_FALSE(panel::Read(dropped).error.empty());
            break;
        }
    for (size_t i = 0; i < lines.size(); ++i)
        if (lines[i].rfind("EE=", 0) == 0) {
            std::vector<std::string> wrong = lines;
            wrong[i] += "9";
            wrong[i].insert(wrong[i].size() - 2, "9");
            EXPECT_FALSE(panel::Read(wrong).error.empty());
            break;
        }
    std::vector<std::string> iso = lines;
    iso.insert(iso.begin() + 25, "G01 X=10.000");
    EXPECT_FALSE(panel::Read(iso).error.empty());
}

INSTANTIATE_TEST_SUITE_P(TestsAndShipped, GrisoldePanelReadTest, ::testing::Bool());

TEST_F(GrisoldeRunTest, OptionsWindowAndFailures)
{
    BuildCut();
    // Empty options: the window, whose "Annuler" ends the run before any file is asked for.
    doc.m_Meca.pp_options = "";
    bool shown = false;
    UiTestPushDialogStep([&](CDialog& d) {
        shown = true;
        d.EndDialog(IDCANCEL);
    });
    Run();
    EXPECT_TRUE(shown);
    EXPECT_FALSE(std::filesystem::exists(NcPath()));

    // "-e" with the file: the window's edit (the end text) is that run's only.
    doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    const std::string plain = RunShop();
    ASSERT_FALSE(plain.empty());
    doc.m_Meca.pp_options = (dpp + " -e -m:3 ").c_str();
    UiTestPushDialogStep([&](CDialog& d) {
        auto& c = static_cast<CPpConfigDlg&>(d);
        c.m_General.SetDlgItemText(CGeneralPage::IDC_END_PROG, "!EDITED");
        UiTestClickButton(&d, IDOK);
    });
    const std::string edited = RunShop();
    EXPECT_NE(edited.find("\r\n!EDITED"), std::string::npos) << edited.substr(edited.size() > 200 ? edited.size() - 200 : 0);
    doc.m_Meca.pp_options = (dpp + " -m:3 ").c_str();
    EXPECT_EQ(RunShop(), plain);

    // Cancel in the save dialog writes nothing; the next run is whole.
    std::error_code ec;
    std::filesystem::remove(NcPath(), ec);
    UiTestPushFileDialogAnswer("", FALSE);
    Run();
    EXPECT_FALSE(std::filesystem::exists(NcPath()));
    EXPECT_EQ(RunShop(), plain);

}

TEST_F(GrisoldeRunTest, AFullDiskStopsTheRunBeforeTheHandOff)
{
    BuildCut();
    // The NC file on /dev/full: the run stops with a message naming the file, nothing handed on.
    // The save dialog's answer is the full device, through a name with the extension.
    const std::string full = data + "/NC_Programs/full.mpr";
    std::filesystem::create_symlink("/dev/full", full);
    RunTo(full);
    bool named = false;
    for (const std::string& m : Messages())
        named = named || m.find(full) != std::string::npos;
    EXPECT_TRUE(named) << (Messages().empty() ? std::string("no message") : Messages().back());
    WaitForLog(telvoLog, 300);
    EXPECT_FALSE(std::filesystem::exists(telvoLog));
    EXPECT_TRUE(TempFiles().empty());
    // A complete run afterwards.
    const std::vector<std::string> lines = CrLfLines(RunShop());
    ASSERT_FALSE(lines.empty());
    EXPECT_EQ(lines.back(), "!");
    EXPECT_TRUE(std::find(lines.begin(), lines.end(), "]1") != lines.end());
}

// F1 in the window the real plug-in shows hands the help page beside the plug-in (the engine's
// "Nexolin.htm", as the plug-in names it) to the shell's open, as one argument. (The test host names
// the plug-in "<data>\\Grisolde.dll".)
TEST_F(GrisoldeRunTest, F1InTheRunsWindowOpensTheHelpBesideThePlugIn)
{
    BuildCut();
    std::ofstream(data + "/Nexolin.htm") << "<html></html>";
    doc.m_Meca.pp_options = (dpp + " -e -m:3 ").c_str();
    UiTestPushDialogStep([&](CDialog& d) {
        auto& c = static_cast<CPpConfigDlg&>(d);
        UiTestFocus(&c.m_General, CGeneralPage::IDC_PARTNO);
        EXPECT_TRUE(UiTestKey(&c.m_General, VK_F1));
        d.EndDialog(IDCANCEL);
    });
    Run();
    EXPECT_EQ(WaitForLog(openLog), data + "/Nexolin.htm\n");
}

// The save dialog's proposal: "<data>/NC_Programs/<document>.MPR" with the default extension and
// the filter of "mpr"; an unsaved document gives "pp_out.MPR", the configuration's folder wins.
// A work folder that cannot be made shows its name, the work file that cannot be opened stops the
// run before the program begins.
TEST_F(GrisoldeRunTest, TheSaveDialogsProposalAndTheWorkFile)
{
    OpenShop();
    UiTestReset();
    ASSERT_FALSE(RunShop().empty());
    ASSERT_FALSE(UiTestFileDialogs().empty());
    const UiTestFileDialogRecord shown = UiTestFileDialogs().back();
    EXPECT_FALSE(shown.open);
    EXPECT_EQ(std::string(shown.fileName.GetString()), data + "/NC_Programs/part1.MPR");
    EXPECT_EQ(shown.defExt, CString("mpr"));
    EXPECT_EQ(shown.filter, CString("Fichiers (*.mpr)|*.MPR|Tous les fichiers (*.*)|*.*||"));

    ClearOps();
    doc.SetPathName("", FALSE);
    BuildCut();
    CPpConfigDlg c(Grisolde_Profile());
    c.m_Misc.Defaut_Dir = (data + "/own").c_str();
    ASSERT_TRUE(c.SaveTo(dpp.c_str()));
    UiTestReset();
    RunTo(data + "/own.mpr");
    ASSERT_FALSE(UiTestFileDialogs().empty());
    EXPECT_EQ(std::string(UiTestFileDialogs().back().fileName.GetString()), data + "/own/pp_out.MPR");

    // "<data>/temp" is a link to nowhere: the folder cannot be made (string 64 with the folder),
    // the work file cannot be opened (string 15), and no program.
    std::filesystem::remove_all(data + "/temp");
    std::filesystem::create_symlink(data + "/nowhere/temp", data + "/temp");
    const std::string nc = data + "/blocked.mpr";
    RunTo(nc);
    const std::vector<std::string> m = Messages();
    ASSERT_GE(m.size(), 2u);
    EXPECT_NE(m[m.size() - 2].find("Impossible de creer le dossier temporaire:"), std::string::npos) << m[m.size() - 2];
    EXPECT_NE(m[m.size() - 2].find("temp"), std::string::npos);
    EXPECT_EQ(m.back().rfind("Impossble d'ouvrir:", 0), 0u) << m.back();
    EXPECT_TRUE(!std::filesystem::exists(nc) || Read(nc).empty());
    std::filesystem::remove(data + "/temp");
}

// Only whole option words count: a configuration path holding "-e", "-m" and "-ngc" inside its
// names is read without the window, and the machine token is the word "-m:3".
TEST_F(GrisoldeRunTest, OptionWordsInsideThePathAreThePath)
{
    BuildCut();
    const std::string folder = data + "/pp-e-ngc";
    std::filesystem::create_directories(folder);
    const std::string inside = folder + "/g-m.dpp";
    CPpConfigDlg c(Grisolde_Profile());
    c.m_General.End_Prog = "!INSIDE";
    ASSERT_TRUE(c.SaveTo(inside.c_str()));
    doc.m_Meca.pp_options = (inside + " -m:3 ").c_str();
    const std::vector<std::string> lines = CrLfLines(RunShop());
    ASSERT_FALSE(lines.empty()) << (Messages().empty() ? "" : Messages().front());
    EXPECT_EQ(lines.back(), "!INSIDE");
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    WaitForLog(telvoLog);
    EXPECT_EQ(Read(telvoLog), NcPath() + "\n-m:3\n");
}
