// Sending a program of 10 MB through the transfer dialog at 115200 baud 8N1 over a
// pseudo-terminal pair, the controller on the master side:
//   telvo_bench fast     the controller reads as fast as it can (Telvo's own rate)
//   telvo_bench paced    the controller takes 86.8 us per byte from a buffer of 2048 bytes and
//                        holds Telvo with XOFF when it fills, XON when it has room again
// Prints the bytes, lines, time, rate, the line-rate limit and the longest gap between two
// ticks of the dialog's timer. Run with QT_QPA_PLATFORM=offscreen.
#include "MainFrm.h"
#include "PadView.h"
#include "TelvoApp.h"
#include "TelvoStrings.h"
#include "TransferDlg.h"

#include "base/profile.h"
#include "fleetbank/tests/FleetbankTestUtil.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <atomic>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <poll.h>
#include <pty.h>
#include <sstream>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

std::string ReadFile(const fs::path& p)
{
    std::ifstream in(p, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

// The expected NC files of the post-processor tests, their lines in CR LF, repeated to the
// size asked (whole lines; the last one cut to fit the size exactly).
std::string Program(const fs::path& source, size_t size, int* lines)
{
    std::string one;
    for (const char* f : {"usinages/pps/Nexolin/tests/fixtures/expected_run.iso",
                          "usinages/pps/Ostravel/plugin/tests/fixtures/expected_run.ISO",
                          "usinages/pps/Taumbrel/tests/fixtures/expected_shop_p1.HNC",
                          "usinages/pps/Druvane/tests/fixtures/expected_run.apt"}) {
        std::istringstream in(ReadFile(source / f));
        std::string l;
        while (std::getline(in, l)) {
            if (!l.empty() && l.back() == '\r')
                l.pop_back();
            if (!l.empty())
                one += l + "\r\n";
        }
    }
    if (one.empty())
        return {};
    // size counts the bytes of the program, line ends included (the bytes on the wire).
    std::string text;
    *lines = 0;
    std::istringstream in(one);
    for (;;) {
        std::string l;
        if (!std::getline(in, l)) {
            in.clear();
            in.seekg(0);
            continue;
        }
        l.pop_back();
        if (text.size() + l.size() + 2 >= size) {
            l.resize(size > text.size() + 3 ? size - text.size() - 2 : 1);
            text += l + "\r\n";
            ++*lines;
            break;
        }
        text += l + "\r\n";
        ++*lines;
    }
    return text;
}

struct Controller {
    int master;
    bool paced;
    std::atomic<bool> stop{false};
    std::atomic<size_t> received{0};
    size_t total = 0;
    size_t overflow = 0, xoffs = 0, maxLevel = 0;
    // The last byte read (fast), or taken out of the controller's buffer (paced).
    std::atomic<bool> done{false};
    Clock::time_point doneAt;
    std::string data;
    void Run()
    {
        const double perByte = 10.0 / 115200.0;   // seconds on the wire
        const size_t capacity = 2048, high = capacity - 256, low = capacity / 2;
        double level = 0;
        bool held = false;
        auto last = Clock::now();
        char buf[8192];
        while (!stop) {
            pollfd p{master, POLLIN, 0};
            poll(&p, 1, paced ? 1 : 10);
            const auto now = Clock::now();
            if (paced) {
                level -= std::chrono::duration<double>(now - last).count() / perByte;
                if (level < 0)
                    level = 0;
            }
            last = now;
            if (!done && received == total && level <= 0) {
                doneAt = now;
                done = true;
            }
            if (paced && held && level < low) {
                const char xon = 17;
                [[maybe_unused]] ssize_t w = write(master, &xon, 1);
                held = false;
            }
            if (!(p.revents & POLLIN))
                continue;
            // The controller's buffer takes what it has room for; the rest waits in the line.
            size_t room = sizeof buf;
            if (paced)
                room = level >= capacity ? 0 : std::min(room, capacity - static_cast<size_t>(level));
            if (room == 0)
                continue;
            const ssize_t n = read(master, buf, room);
            if (n <= 0)
                continue;
            data.append(buf, static_cast<size_t>(n));
            received += static_cast<size_t>(n);
            if (paced) {
                level += static_cast<double>(n);
                maxLevel = std::max(maxLevel, static_cast<size_t>(level));
                if (level > capacity)
                    overflow += static_cast<size_t>(level - capacity);
                if (!held && level >= high) {
                    const char xoff = 19;
                    [[maybe_unused]] ssize_t w = write(master, &xoff, 1);
                    held = true;
                    ++xoffs;
                }
            }
        }
    }
};

}  // namespace

int main(int argc, char** argv)
{
    const bool paced = argc > 1 && std::strcmp(argv[1], "paced") == 0;
    const size_t size = argc > 2 ? std::stoul(argv[2]) : 10485760;
    const fs::path source = TELVO_SOURCE_DIR;
    int lines = 0;
    const std::string program = Program(source, size, &lines);
    if (program.empty()) {
        std::fprintf(stderr, "no expected NC files under %s\n", source.c_str());
        return 2;
    }
    char scratch[] = "/tmp/telvo-bench-XXXXXX";
    if (!mkdtemp(scratch))
        return 2;
    const std::string root = scratch;
    setenv("XDG_CONFIG_HOME", (root + "/home").c_str(), 1);
    SetRegistryKey("KALDO");
    TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
    int master = -1, slave = -1;
    char name[256];
    if (openpty(&master, &slave, name, nullptr, nullptr) != 0)
        return 2;
    close(slave);
    termios t{};
    tcgetattr(master, &t);
    cfmakeraw(&t);
    tcsetattr(master, TCSANOW, &t);
    HKEY key = nullptr;
    RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\SerialPorts", 0, nullptr, 0, KEY_WRITE, nullptr, &key, nullptr);
    RegSetValueEx(key, "COM9", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), static_cast<DWORD>(strlen(name) + 1));
    RegCloseKey(key);

    const std::string db = root + "/machines.mch";
    {
        CFleetbank writer;
        writer.SetDataBaseName(db.c_str());
        COneMachine& m = FleetbankTestPeer::Add(writer);
        m.m_strName = "Fraiseuse";
        m.m_pPort->m_nPort = 9;
        m.m_pPort->m_nBaudRate = 1;   // 115200
        m.m_pPort->m_nFlowControl = paced ? 5 : 0;
        m.m_pPort->m_strXon = "\\17";
        m.m_pPort->m_strXoff = "\\19";
        m.m_pSend->m_strEndOfLine = "\\13\\10";
        FleetbankTestPeer::Write(writer);
    }
    auto app = std::make_unique<CTelvoApp>(0, nullptr);
    app->m_fleetbank.SetDataBaseName(db.c_str());
    app->m_pMainFrame = std::make_unique<CMainFrame>();
    CMainFrame* frame = app->m_pMainFrame.get();
    app->m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
        2, RUNTIME_CLASS(CPadDoc), []() -> CFrameWnd* { return new CPadFrame; },
        []() -> CView* { return new CPadView; });
    frame->CreateMainWindow();
    app->m_pDocTemplate->SetMenu(&frame->m_menuDoc);
    frame->AddDocTemplate(app->m_pDocTemplate.get());
    app->m_pMainWnd = frame;
    app->OpenDocumentFile(nullptr);
    CPadView* view = frame->GetActivePadView();
    app->m_fleetbank.ActiveMachine(1);
    app->CopyMachineRecords(false);
    view->SetEditText(program.c_str());

    Controller controller{master, paced};
    controller.total = program.size();
    std::thread reader([&] { controller.Run(); });
    Clock::time_point start;
    std::vector<Clock::time_point> ticks;
    bool complete = false;
    {
        CTransferDlg dlg(nullptr, CTransferDlg::MODE_SEND, view);
        // The elapsed-time clock is read at the start and at each tick of timer 2.
        dlg.clock = [&] {
            ticks.push_back(Clock::now());
            return static_cast<long long>(std::time(nullptr));
        };
        UiTestPushDialogStep([&](CDialog& d) {
            auto& t = static_cast<CTransferDlg&>(d);
            t.m_bTestMode = TRUE;   // the dialog stays when the loop ends: the end is measured here
            t.UpdateData(FALSE);
            start = Clock::now();
            UiTestClickButton(&t, CTransferDlg::IDC_START);
            complete = t.m_bSendComplete;
            while (!controller.done) {
                AfxPumpWaitingMessages();
                std::this_thread::sleep_for(std::chrono::microseconds(200));
                if (Clock::now() - start > std::chrono::hours(1)) {
                    controller.doneAt = Clock::now();
                    break;
                }
            }
            t.EndDialog(IDOK);
        });
        dlg.DoModal();
    }
    controller.stop = true;
    reader.join();
    const double seconds = std::chrono::duration<double>(controller.doneAt - start).count();
    const double limit = static_cast<double>(program.size()) * 10.0 / 115200.0;
    // ticks[0] is the start (the clock read when the loop begins); the first tick follows the
    // reading of the editor's lines.
    double gap = 0, first = 0;
    if (ticks.size() > 1)
        first = std::chrono::duration<double, std::milli>(ticks[1] - ticks[0]).count();
    for (size_t i = 2; i < ticks.size(); ++i)
        gap = std::max(gap, std::chrono::duration<double, std::milli>(ticks[i] - ticks[i - 1]).count());
    const bool equal = controller.data == program;
    std::printf("mode %s\n", paced ? "paced (86.8 us per byte, XOFF/XON at a buffer of 2048)" : "fast");
    std::printf("program %zu bytes with its CR LF line ends (the bytes on the wire), %d lines\n", program.size(),
                lines);
    std::printf("sent and received in %.2f s: %.0f bytes/s, %.0f lines/s\n", seconds,
                static_cast<double>(program.size()) / seconds, lines / seconds);
    std::printf("line-rate limit %.1f s; this run %+.2f %% of it\n", limit, (seconds / limit - 1.0) * 100.0);
    std::printf("longest gap between two timer ticks %.0f ms (%zu ticks); Start to the first tick %.0f ms\n", gap,
                ticks.size() - 1, first);
    if (paced)
        std::printf("XOFF sent %zu times, controller buffer at most %zu bytes, overflow %zu bytes\n", controller.xoffs,
                    controller.maxLevel, controller.overflow);
    std::printf("send loop complete %s, received equal to the program %s\n", complete ? "yes" : "no",
                equal ? "yes" : "no");
    app->m_pDocTemplate.reset();
    app->m_pMainFrame.reset();
    app.reset();
    close(master);
    fs::remove_all(root);
    return complete && equal ? 0 : 1;
}
