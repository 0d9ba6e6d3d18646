// Post-processes a document of 1 000 000 path elements (segments and arcs over 400 operations
// and four tools) through the host's run and the real Ostravel plug-in (or Druvane, the APT
// CL-file plug-in, or Nexolin, the ISO G-code one, or Taumbrel, the conversational one, or
// Grisolde, the panel-program one, or Pemberon, the IMF one; OstravelNgc: Ostravel with the shipped mill's
// ISO_Fraisage.dpp and -ngc, as the installed "Fraiseuse" runs it) into an NC file, and prints
// the time, the elements per second and the file's size; then the floor measured in the same
// run: the same number of lines of the same size formatted with printf and written to a file;
// then the processor times of the run and the floor and their ratio.
//   ostravel_bench [elements] [Ostravel|OstravelNgc|Druvane|Nexolin|Taumbrel|Grisolde|Pemberon] [rounds]
// With rounds, the run and its floor are measured that many times in turn, each round printed,
// then the least times of the run and of the floor side by side.
#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/UsinagesDoc.h"
#include "geometry/Arc_type.h"
#include "geometry/Goto_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/tests/OperationTestKind.h"
#include "pp_host/PpInterface.h"
#include "pp_host/PpRun.h"
#include "tools/DefUsi.h"
#include "tools/Tool.h"
#include "tools/ToolList.h"
#include "ui/Dialog.h"
#include "ui/UiTest.h"

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <csignal>
#include <ctime>
#include <sys/types.h>
#include <unistd.h>

namespace {

class BenchOperation : public CTestOperation {
public:
    explicit BenchOperation(int tool) : CTestOperation(0, 5)
    {
        strategy = 0;
        defUsi = new CDefUsi;
        defUsi->tool_index = tool;
    }
    ~BenchOperation() override { definitions.RemoveAll(); }
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS* r) override
    {
        r->Kind = 5;
        r->Mill.Coolant = 1;
        return 0;
    }
};

// One operation of 'elements' path elements: a move above, a plunge, rows of segments joined
// by half circles, a rise and a retract.
int FillOperation(COneUsinage* op, int elements, double z)
{
    int n = 0;
    auto add = [&](CGraphicElem* e, bool element = true) {
        op->path->AddTail(e);
        n += element ? 1 : 0;
    };
    auto tech = [&](int kind, double value) { add(new CTech_infos_type(static_cast<signed char>(kind), value), false); };
    tech(TECH_TOOL_CHANGE, 0);
    tech(TECH_SPINDLE_CW, 4000);
    tech(TECH_COOLANT, 1);
    tech(TECH_FEED, 0);
    add(new CGoto_type(3, 0, 0, 5, 0));
    tech(TECH_FEED, 300);
    add(new CSegment_type(CVector(0, 0, 5), CVector(0, 0, z)));
    tech(TECH_FEED, 800);
    double x = 0, y = 0;
    for (int row = 0; n < elements - 2; ++row) {
        const bool right = row % 2 == 0;
        x = right ? 100 : 0;
        add(new CSegment_type(CVector(100 - x, y, z), CVector(x, y, z)));
        if (n >= elements - 2)
            break;
        add(new CArc_type(CVector(x, y, z), CVector(x, y + 2, z), static_cast<signed char>(right ? 1 : -1),
                          CVector(x, y + 1, z)));
        y += 2;
    }
    tech(TECH_FEED, 300);
    add(new CSegment_type(CVector(x, y, z), CVector(x, y, 5)));
    tech(TECH_FEED, 0);
    add(new CGoto_type(6, x, y, 50, 0));
    return n;
}

// Ends the processes this one started (the hand-off's viewer), found by their parent.
void EndChildren()
{
    const pid_t self = getpid();
    std::error_code ec;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", ec)) {
        const std::string name = entry.path().filename().string();
        if (name.empty() || name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::ifstream stat(entry.path() / "stat");
        std::string line;
        std::getline(stat, line);
        // pid (comm) state ppid ...: the command may hold blanks and parentheses.
        const size_t close = line.rfind(')');
        if (close == std::string::npos)
            continue;
        std::istringstream rest(line.substr(close + 1));
        char state = 0;
        long parent = 0;
        rest >> state >> parent;
        if (parent == self)
            kill(static_cast<pid_t>(std::stol(name)), SIGTERM);
    }
}

// The processor time of this process so far (its user and system time), in seconds.
double ProcessSeconds()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) * 1e-9;
}

// The floor: 'lines' lines of 'total' bytes in all, each formatted from three numbers with
// printf, cut or padded to the file's mean length (as many lines and bytes as the plug-in's
// file), written through a buffered file. Kept a function of its own for callgrind's
// --toggle-collect='*WriteFloor*'.
[[gnu::noinline]] void WriteFloor(const std::string& floorFile, long lines, long total)
{
    FILE* f = std::fopen(floorFile.c_str(), "wb");
    if (!f)
        return;
    char line[256];
    long written = 0;
    for (long i = 0; i < lines; ++i) {
        const long end = lines > 0 ? total * (i + 1) / lines : 0;
        const int length = static_cast<int>(std::min<long>(end - written, sizeof line)) - 2;
        int n = std::snprintf(line, sizeof line, "N%ld G01 X%.3f Y%.3f Z%.3f", i * 10 % 100000, (i % 1000) * 0.1,
                              (i % 500) * 2.0, -(i % 3) - 1.0);
        n = std::min(n, static_cast<int>(sizeof line) - 3);
        for (; n < length; ++n)
            line[n] = ' ';
        n = std::max(0, std::min(n, length));
        line[n] = '\r';
        line[n + 1] = '\n';
        std::fwrite(line, 1, static_cast<size_t>(n + 2), f);
        written += n + 2;
    }
    std::fclose(f);
}

} // namespace

int main(int argc, char** argv)
{
    const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
    const std::string post = argc > 2 ? argv[2] : "Ostravel";
    const int rounds = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
    const bool druvane = post == "Druvane";
    const bool nexolin = post == "Nexolin";
    const bool ngc = post == "OstravelNgc";
    const bool taumbrel = post == "Taumbrel";
    const bool grisolde = post == "Grisolde";
    const bool pemberon = post == "Pemberon";
    const int operations = 400;
    char pattern[] = "/tmp/ostravel_bench_XXXXXX";
    if (!mkdtemp(pattern))
        return 1;
    const std::string data = pattern;
    std::filesystem::create_directories(data + "/pp_config");
    std::filesystem::create_directories(data + "/NC_Programs");
    MivoSettings().systemFilesFolder = data.c_str();
    MivoSettings().programFolder = MIVO_OSTRAVEL_PROGRAM_FOLDER;
    SetMessageBoxHandler([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.text.GetString());
        return IDOK;
    });
    UiTestReset();
    {
        std::ifstream in(MIVO_OSTRAVEL_FIXTURES "/ostravel.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        text.replace(text.find("@EDITOR@"), 8, "/bin/true");
        std::ofstream(data + "/pp_config/ostravel.dpp", std::ios::binary) << text;
    }
    if (nexolin) {
        // The ISO plug-in's configuration of its tests, the NC file handed to /bin/true.
        std::ifstream in(MIVO_NEXOLIN_FIXTURES "/nexolin.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string editor = "Editor = \"\"";
        text.replace(text.find(editor), editor.size(), "Editor = \"/bin/true\"");
        std::ofstream(data + "/pp_config/nexolin.dpp", std::ios::binary) << text;
    }
    if (ngc) {
        std::ifstream in(MIVO_PP_CONFIG_DIR "/ISO_Fraisage.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string editor = "<Editor = \"\"/>";
        text.replace(text.find(editor), editor.size(), "<Editor = \"/bin/true\"/>");
        std::ofstream(data + "/pp_config/ISO_Fraisage.dpp", std::ios::binary) << text;
    }
    if (grisolde) {
        // The panel-program plug-in's default configuration, the file handed to /bin/true.
        std::ifstream in(MIVO_GRISOLDE_FIXTURES "/grisolde_defaults.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string editor = "<Editor = \"\"/>";
        text.replace(text.find(editor), editor.size(), "<Editor = \"/bin/true\"/>");
        std::ofstream(data + "/pp_config/grisolde.dpp", std::ios::binary) << text;
    }
    if (taumbrel) {
        // The conversational plug-in's configuration of its tests, the NC file handed to /bin/true.
        std::ifstream in(MIVO_TAUMBREL_FIXTURES "/taumbrel.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string editor = "Editor = \"\"";
        text.replace(text.find(editor), editor.size(), "Editor = \"/bin/true\"");
        std::ofstream(data + "/pp_config/taumbrel.dpp", std::ios::binary) << text;
    }
    if (pemberon) {
        // The IMF plug-in's configuration of its tests, the NC file handed to /bin/true.
        std::ifstream in(MIVO_PEMBERON_FIXTURES "/pemberon.dpp", std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        std::string text = s.str();
        const std::string editor = "<Editor = \"\"/>";
        text.replace(text.find(editor), editor.size(), "<Editor = \"/bin/true\"/>");
        std::ofstream(data + "/pp_config/pemberon.dpp", std::ios::binary) << text;
    }
    auto doc = std::make_unique<CUsinagesDoc>();
    doc->m_Meca.postprocessor = ((ngc ? std::string("Ostravel") : post) + ".dll").c_str();
    doc->m_Meca.pp_options = (data + (nexolin    ? "/pp_config/nexolin.dpp -m:1"
                                      : taumbrel ? "/pp_config/taumbrel.dpp -m:1"
                                      : grisolde ? "/pp_config/grisolde.dpp -m:1"
                                      : pemberon ? "/pp_config/pemberon.dpp -m:1"
                                      : ngc      ? "/pp_config/ISO_Fraisage.dpp -ngc"
                                                 : "/pp_config/ostravel.dpp -m"))
                                 .c_str();
    doc->m_Meca.tl_chge_Z = 150;
    if (pemberon)  // FASTVEL 100000
        doc->m_Meca.max_feed_rate = 6000;
    doc->SetPathName((data + "/bench.usi").c_str(), FALSE);
    for (int t = 0; t < 4; ++t) {
        CTool* tool = new CTool;
        tool->Family = TOOL_FAMILY_MILL;
        tool->diameter.SetValue(4 + 2 * t);
        tool->poc_num.SetValue(t + 1);
        tool->cut_conditions.spindle.SetValue(4000);
        Tool_DocumentList().AddTail(tool);
    }
    long elements = 0;
    for (int i = 0; i < operations; ++i) {
        auto* op = new BenchOperation(i * 4 / operations);
        const long left = total - elements;
        elements += FillOperation(op, static_cast<int>(left / (operations - i)), -1 - i % 3);
        doc->m_Usinages.AddTail(op);
        doc->m_SortedUsinages.AddTail(op);
    }
    const std::string nc = data + (druvane    ? "/NC_Programs/bench.apt"
                                   : nexolin  ? "/NC_Programs/bench.iso"
                                   : taumbrel ? "/NC_Programs/bench.HNC"
                                   : grisolde ? "/NC_Programs/bench.mpr"
                                   : pemberon ? "/NC_Programs/bench.nc"
                                              : "/NC_Programs/bench.ISO");
    const char* pathEnv = getenv("PATH");
    const std::string savedPath = pathEnv ? pathEnv : "";
    if (druvane) {
        // The CL file handed to a shell's open that does nothing.
        std::filesystem::create_directories(data + "/bin");
        std::filesystem::create_symlink("/bin/true", data + "/bin/xdg-open");
    }
    std::error_code ec;
    std::uintmax_t size = 0;
    size_t messages = 0;
    double least[4] = {1e300, 1e300, 1e300, 1e300};  // seconds, floor seconds, processor, floor processor
    std::uintmax_t floorSize = 0;
    for (int round = 0; round < rounds; ++round) {
        std::filesystem::remove(nc, ec);
        UiTestPushFileDialogAnswer(nc.c_str(), TRUE);
        if (druvane) {
            // The part-name dialog answered.
            UiTestPushDialogStep([](CDialog& d) { UiTestClickButton(&d, IDOK); });
            setenv("PATH", (data + "/bin").c_str(), 1);
        }
        const double cpuStart = ProcessSeconds();
        const auto start = std::chrono::steady_clock::now();
        RunPostProcessor();
        const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        const double cpu = ProcessSeconds() - cpuStart;
        // What the run said (the test hooks answer the boxes): a run that stopped measures nothing.
        for (; messages < UiTestMessageBoxTexts().size(); ++messages)
            std::fprintf(stderr, "message: %s\n", UiTestMessageBoxTexts()[messages].GetString());
        setenv("PATH", savedPath.c_str(), 1);
        // Druvane hands its file to Telvo, which stays open on it: the viewer this run started is
        // ended, so that it loads neither this run's floor nor the runs after it.
        EndChildren();
        size = std::filesystem::file_size(nc, ec);
        if (ec)
            size = 0;
        // The floor: as many lines as the file holds, of its mean length, each formatted from
        // numbers with printf, written through a buffered file.
        long lines = 0;
        {
            std::ifstream in(nc, std::ios::binary);
            for (std::string l; std::getline(in, l);)
                ++lines;
        }
        const std::string floorFile = data + "/floor.txt";
        const double floorCpuStart = ProcessSeconds();
        const auto floorStart = std::chrono::steady_clock::now();
        WriteFloor(floorFile, lines, static_cast<long>(size));
        const double floorSeconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - floorStart).count();
        const double floorCpu = ProcessSeconds() - floorCpuStart;
        floorSize = std::filesystem::file_size(floorFile, ec);
        if (ec)
            floorSize = 0;
        // Then the processor times of the run and of the floor and their ratio, steadier than the
        // seconds on a loaded machine.
        std::printf("| %s | %ld | %d | 4 | %.2f | %.0f | %llu | %.2f | %llu | %.1f | %.2f | %.2f | %.1f |\n",
                    post.c_str(), elements, operations, seconds, elements / seconds,
                    static_cast<unsigned long long>(size), floorSeconds, static_cast<unsigned long long>(floorSize),
                    floorSeconds > 0 ? seconds / floorSeconds : 0, cpu, floorCpu, floorCpu > 0 ? cpu / floorCpu : 0);
        const double times[4] = {seconds, floorSeconds, cpu, floorCpu};
        for (int k = 0; k < 4; ++k)
            least[k] = std::min(least[k], times[k]);
    }
    // Over several rounds, the least time of the run beside the least of the floor: the load of
    // a shared machine only adds to either.
    if (rounds > 1)
        std::printf("| %s, least of %d rounds | %ld | %d | 4 | %.2f | %.0f | %llu | %.2f | %llu | %.1f | %.2f | %.2f | %.1f |\n",
                    post.c_str(), rounds, elements, operations, least[0], elements / least[0],
                    static_cast<unsigned long long>(size), least[1], static_cast<unsigned long long>(floorSize),
                    least[1] > 0 ? least[0] / least[1] : 0, least[2], least[3], least[3] > 0 ? least[2] / least[3] : 0);
    while (!doc->m_Usinages.IsEmpty())
        delete doc->m_Usinages.RemoveHead();
    doc->m_SortedUsinages.RemoveAll();
    doc.reset();
    Tool_DocumentList().DeleteTools();
    if (getenv("OSTRAVEL_BENCH_KEEP"))  // the files, for a look
        std::printf("kept: %s\n", data.c_str());
    else
        std::filesystem::remove_all(data, ec);
    return ec || size == 0 ? 1 : 0;
}
