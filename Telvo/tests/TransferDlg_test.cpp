// The transfer dialog in the process, headless, with the machine's port on the slave side of a
// pseudo-terminal pair and the controller simulated on the master side: sending with the
// machine's filters, texts, XON wait and delays, the two-program question, the automatic end,
// a pulled cable; reception rows, filters, time-outs, the hand-over to the editor.
#include "MainFrm.h"
#include "PadView.h"
#include "TelvoApp.h"
#include "TelvoStrings.h"
#include "TransferDlg.h"

#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "fleetbank/tests/FleetbankTestUtil.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <linux/serial.h>
#include <sys/ioctl.h>

#include <atomic>
#include <chrono>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <functional>
#include <mutex>
#include <poll.h>
#include <csignal>
#include <sys/wait.h>
#include <pty.h>
#include <sstream>
#include <termios.h>
#include <thread>
#include <unistd.h>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

// Keeps the interface's messages moving while a test waits. The condition is looked at before each
// round, so one that already holds returns without pumping. Running out of time is not reported,
// so the caller has to check the outcome itself.
void PumpFor(int ms, const std::function<bool()>& done = [] { return false; })
{
    const auto until = Clock::now() + std::chrono::milliseconds(ms);
    while (Clock::now() < until && !done()) {
        AfxPumpWaitingMessages();
        std::this_thread::sleep_for(std::chrono::milliseconds(2));
    }
}

// The controller on the master side: what arrives, with the time of each piece.
class Controller {
public:
    explicit Controller(int master) : m_master(master)
    {
        // A read never waits: the loop looks at its stop flag.
        fcntl(master, F_SETFL, fcntl(master, F_GETFL) | O_NONBLOCK);
        // The thread starts in the body, when the members declared after m_thread, such as the
        // stop flag and the mutex, are already built. Started from the initializer list, Run could
        // use them too early.
        m_thread = std::thread([this] { Run(); });
    }
    ~Controller() { Stop(); }
    // May be called more than once: after the first join the thread is no longer joinable. The
    // wait is short, since Run sleeps at most 10 ms in poll before it looks at the flag. The
    // descriptor stays open, and closing it is left to the caller.
    void Stop()
    {
        m_stop = true;
        if (m_thread.joinable())
            m_thread.join();
    }
    std::string Received()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_data;
    }
    // A piece is what one read returned, stamped just after that read. It can hold part of a line
    // or several lines, so tests must not take it for a line.
    std::vector<std::pair<Clock::time_point, std::string>> Pieces()
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return m_pieces;
    }
    // Takes no lock, which lets Run call it while it holds m_mutex.
    void Send(const std::string& bytes) { [[maybe_unused]] ssize_t n = write(m_master, bytes.data(), bytes.size()); }
    // All of it, as fast as the line takes it (from a thread of its own: the dialog reads).
    // Ends early once stopSending is set (a reception that never finished must not hang the join).
    void SendAll(const std::string& bytes)
    {
        // A write may take just part of the bytes, so the count moves on by what was accepted and
        // the next write starts there.
        size_t done = 0;
        while (done < bytes.size() && !stopSending) {
            const ssize_t n = write(m_master, bytes.data() + done, bytes.size() - done);
            if (n > 0) {
                done += static_cast<size_t>(n);
                continue;
            }
            // The descriptor does not block, so a full line shows as a failed write. The wait of
            // up to 10 ms for room avoids a busy loop and still returns often enough to see
            // stopSending.
            pollfd p{m_master, POLLOUT, 0};
            poll(&p, 1, 10);
        }
    }
    std::atomic<bool> stopSending{false};
    // Pulls the cable after this many bytes arrived.
    std::atomic<size_t> pullAfter{0};
    std::atomic<bool> pulled{false};
    // Sends XOFF once this many bytes arrived, XON holdMs later (never when negative).
    std::atomic<size_t> xoffAfter{0};
    std::atomic<int> holdMs{-1};
    // Set after xoffAt has been stored. Code that sees this flag true can therefore read xoffAt,
    // which is not atomic itself.
    std::atomic<bool> xoffSent{false};
    Clock::time_point xoffAt;
    // Called on the controller's thread this long after XOFF (the dialog's state sampled).
    int sampleAfterMs = 0;
    // Has to be set before the bytes that trigger XOFF can arrive. It runs outside m_mutex, so it
    // may call Received without locking itself out.
    std::function<void()> sample;

private:
    void Run()
    {
        // These two flags make the sample and the XON happen once, although the loop passes their
        // conditions again in each later round.
        bool xonSent = false, sampled = false;
        while (!m_stop) {
            // Looked at before the poll, because a held line brings no more bytes: the poll's 10
            // ms limit brings the loop back here, and XON leaves on time without new input.
            if (xoffSent) {
                const double since = std::chrono::duration<double, std::milli>(Clock::now() - xoffAt).count();
                if (!sampled && sample && since >= sampleAfterMs) {
                    sampled = true;
                    sample();
                }
                if (!xonSent && holdMs >= 0 && since >= holdMs) {
                    xonSent = true;
                    Send("\x11");
                }
            }
            pollfd p{m_master, POLLIN, 0};
            if (poll(&p, 1, 10) <= 0)
                continue;
            char buf[4096];
            const ssize_t n = read(m_master, buf, sizeof buf);
            // A failed read does not end the thread. The controller is usually started before the
            // dialog opens the port, and a pseudo-terminal master gives read errors while nobody
            // has the slave side open.
            if (n <= 0)
                continue;
            // Held to the end of the round, so the text and the pieces change together for the
            // other threads.
            std::lock_guard<std::mutex> lock(m_mutex);
            m_data.append(buf, static_cast<size_t>(n));
            m_pieces.emplace_back(Clock::now(), std::string(buf, static_cast<size_t>(n)));
            // The comparison is "at least", since a read brings up to 4096 bytes and can jump past
            // the exact count.
            if (xoffAfter && !xoffSent && m_data.size() >= xoffAfter) {
                Send("\x13");
                xoffAt = Clock::now();
                xoffSent = true;
            }
            // Closing the master hangs up the slave side, which the dialog's port sees as a lost
            // cable. The thread returns at once, as the descriptor's number must not be used
            // again.
            if (pullAfter && m_data.size() >= pullAfter && !pulled) {
                close(m_master);
                pulled = true;
                return;
            }
        }
    }
    int m_master;
    std::thread m_thread;
    std::atomic<bool> m_stop{false};
    std::mutex m_mutex;
    std::string m_data;
    std::vector<std::pair<Clock::time_point, std::string>> m_pieces;
};

// Builds the whole application around one pseudo-terminal: the master end stays with the test, and
// the slave end is reached by the dialog through the name registered for COM9. A test that lets
// somebody else close the master sets it to -1.
class Transfer : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        root = dir.path();
        // The configuration directory moves into the temporary folder ahead of the registry calls
        // below, so the test works with settings of its own.
        setenv("XDG_CONFIG_HOME", (root + "/home").c_str(), 1);
        SetRegistryKey("KALDO");
        // The tests look for French words in the messages, so the language is fixed here and not
        // taken from the system.
        TelvoSetLanguage(TELVO_LANGUAGE_FRENCH);
        char name[256];
        // Just the name of the slave end is needed. It is closed again right away, because the
        // dialog opens the port itself by that name.
        ASSERT_EQ(openpty(&master, &slave, name, nullptr, nullptr), 0);
        close(slave);
        slave = -1;
        // The master end raw: what the port writes arrives as it is.
        termios t{};
        tcgetattr(master, &t);
        cfmakeraw(&t);
        tcsetattr(master, TCSANOW, &t);
        HKEY key = nullptr;
        // This key maps a port number to a device path. The value COM9 carries the
        // pseudo-terminal's name, and Machine selects it with port 9.
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "Software\\KALDO\\SerialPorts", 0, nullptr, 0, KEY_WRITE, nullptr,
                                 &key, nullptr),
                  ERROR_SUCCESS);
        // The size of a REG_SZ value includes the closing zero, hence the length plus one.
        RegSetValueEx(key, "COM9", 0, REG_SZ, reinterpret_cast<const BYTE*>(name), static_cast<DWORD>(strlen(name) + 1));
        RegCloseKey(key);
        db = root + "/machines.mch";
        app = std::make_unique<CTelvoApp>(0, nullptr);
        app->m_fleetbank.SetDataBaseName(db.c_str());
        app->m_pMainFrame = std::make_unique<CMainFrame>();
        frame = app->m_pMainFrame.get();
        // The template needs the frame's document menu, so it is set up after CreateMainWindow,
        // and a document can be opened only when the template has been added.
        app->m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
            2, RUNTIME_CLASS(CPadDoc), []() -> CFrameWnd* { return new CPadFrame; },
            []() -> CView* { return new CPadView; });
        ASSERT_TRUE(frame->CreateMainWindow());
        app->m_pDocTemplate->SetMenu(&frame->m_menuDoc);
        frame->AddDocTemplate(app->m_pDocTemplate.get());
        app->m_pMainWnd = frame;
        ASSERT_NE(app->OpenDocumentFile(nullptr), nullptr);
        view = frame->GetActivePadView();
        // Writes the plain machine with no changes, so a test without settings of its own still
        // has an active one.
        Machine([](COneMachine&) {});
    }
    void TearDown() override
    {
        // The controller goes first, since its thread reads from the master that is closed next.
        controller.reset();
        // Negative when the controller or the test has closed the descriptor. Closing the number
        // twice could hit a descriptor opened in the meantime.
        if (master >= 0)
            close(master);
        app->m_pDocTemplate.reset();
        // Lets messages still queued by the closed documents be handled while the main frame
        // exists.
        PumpFor(20);
        app->m_pMainFrame.reset();
        app.reset();
        UiTestReset();
    }
    // Machine 1 on COM9 at 115200 8N1 without flow control, CR LF after every line, then the
    // test's settings; made active.
    void Machine(const std::function<void(COneMachine&)>& settings)
    {
        // The machine is written by a separate object and then read by the application from the
        // file, so the settings take the same way as stored ones. Each call starts from a new
        // writer, which lets a test call this once for each of its cases.
        CFleetbank writer;
        writer.SetDataBaseName(db.c_str());
        COneMachine& m = FleetbankTestPeer::Add(writer);
        m.m_strName = "Fraiseuse";
        m.m_pPort->m_nPort = 9;
        m.m_pPort->m_nBaudRate = 1;
        m.m_pPort->m_nFlowControl = 0;
        // The setting holds text, not control bytes: a backslash and a decimal code, so \13\10
        // stands for CR LF. The same form gives \17 and \19 for XON and XOFF further down.
        m.m_pSend->m_strEndOfLine = "\\13\\10";
        m.m_pReceive->m_strEndOfLine = "\\13\\10";
        m.m_pReceive->m_nIgnoredChar = 0;
        // Applied after the defaults, so the test's values win, and before Write, so they reach
        // the file.
        settings(m);
        ASSERT_EQ(FleetbankTestPeer::Write(writer), 1);
        // The application's copy is refreshed in this order: first the machine is chosen, then its
        // records are copied for the dialog to use.
        app->m_fleetbank.ActiveMachine(1);
        app->CopyMachineRecords(false);
    }
    // The dialog run modally, the step inside it; the result.
    INT_PTR Run(int mode, const std::function<void(CTransferDlg&)>& step, SerialSystem* system = nullptr)
    {
        CTransferDlg dlg(nullptr, mode, view, system);
        // Queued before DoModal, because DoModal does not return until the dialog has ended. The
        // step then runs with the window created, and it or the dialog has to bring about the end.
        UiTestPushDialogStep([&](CDialog& d) { step(static_cast<CTransferDlg&>(d)); });
        return dlg.DoModal();
    }
    // The log starts with filler rows. A test that wants just the received lines passes a start
    // index behind them.
    std::vector<std::string> Rows(CTransferDlg& dlg, int from = 0)
    {
        std::vector<std::string> rows;
        for (int i = from; i < dlg.Log().GetCount(); ++i) {
            CString r;
            dlg.Log().GetText(i, r);
            rows.emplace_back(r.GetString());
        }
        return rows;
    }
    fbtest::TempDir dir;
    std::string root, db;
    int master = -1, slave = -1;
    std::unique_ptr<CTelvoApp> app;
    std::unique_ptr<Controller> controller;
    CMainFrame* frame = nullptr;
    CPadView* view = nullptr;
};

// Reads in binary, so CR LF stays two bytes. A file that cannot be opened gives an empty string.
std::string ReadBytes(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

TEST_F(Transfer, EveryLineOfARealProgramArrivesAndTheDialogFinishesByItself)
{
    const std::string program = ReadBytes(std::string(TELVO_SOURCE_DIR) + "/usinages/pps/Nexolin/tests/fixtures/expected_run.iso");
    // Without this check a missing fixture would compare empty with empty further down.
    ASSERT_FALSE(program.empty());
    view->SetEditText(program.c_str());
    controller = std::make_unique<Controller>(master);
    Clock::time_point sent, closed;
    int lines = 0, bytes = 0, rows = 0, visible = 0;
    CString percent;
    const INT_PTR result = Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
        // In send mode the click returns when the send loop is over. The rows, counts and
        // percentage read after it are therefore final, while the dialog itself is still started
        // and waits for its automatic end.
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        rows = dlg.Log().GetCount();
        visible = dlg.m_nVisibleRows;
        lines = dlg.m_nLines;
        bytes = dlg.m_nBytes;
        dlg.GetDlgItemText(CTransferDlg::IDC_PERCENT, percent);
        // The limit of 5 s lies well above the wait of about 2 s, so a dialog that closes late is
        // still measured and then fails the bound below.
        PumpFor(5000, [&] { return !dlg.m_bStarted; });
        closed = Clock::now();
    });
    EXPECT_EQ(result, IDOK);
    EXPECT_STREQ(percent.GetString(), "100%");
    // Fewer rows than lines sent shows that old rows leave the log as new ones come.
    EXPECT_LE(rows, visible + 1) << "the log keeps its number of rows";
    EXPECT_GT(lines, visible + 1);
    ASSERT_FALSE(controller->Pieces().empty());
    // Measured from the last piece the controller read, the nearest the test can get to the moment
    // the line fell silent.
    sent = controller->Pieces().back().first;
    const double wait = std::chrono::duration<double>(closed - sent).count();
    EXPECT_GT(wait, 1.9) << "about 2 s after the queues are empty";
    EXPECT_LT(wait, 3.5);
    // The dialog may close before the controller's thread has fetched the last bytes, so the
    // comparison waits for the full length first.
    PumpFor(200, [&] { return controller->Received().size() >= program.size(); });
    // Every line with the machine's CR LF, in order, byte for byte.
    EXPECT_EQ(controller->Received(), program.back() == '\n' ? program : program + "\r\n");
    int n = 0;
    size_t chars = 0;
    std::istringstream in(program);
    std::string line;
    while (std::getline(in, line)) {
        ++n;
        // getline has taken the LF, and a CR left at the end is subtracted here, so the sum holds
        // the characters of the lines alone.
        chars += line.size() - (line.empty() || line.back() != '\r' ? 0 : 1);
    }
    EXPECT_EQ(lines, n);
    EXPECT_EQ(static_cast<size_t>(bytes), chars) << "without the end-of-line texts";
}

TEST_F(Transfer, TheMachinesSendFiltersAndTheLongLine)
{
    // The byte count is taken after the filters and without line ends. A tab becomes four spaces,
    // so X1, tab, Y2 counts 2 + 4 + 2 = 8. One of the listed characters anywhere drops the whole
    // line: of the four lines just N1 and N3 go out, 4 characters.
    struct Case {
        std::function<void(COneMachine&)> settings;
        std::string text;
        std::string arrives;
        int bytes;
    } cases[] = {
        {[](COneMachine& m) { m.m_pSend->m_bReplaceTab = 1; }, "X1\tY2", "X1    Y2\r\n", 8},
        {[](COneMachine& m) {
             // Both filters together show their order: the tab turns into spaces first and these
             // are then removed, which leaves X1Y2 with 4 characters.
             m.m_pSend->m_bReplaceTab = 1;
             m.m_pSend->m_bRemoveSpaces = 1;
         },
         "X1\tY2", "X1Y2\r\n", 4},
        {[](COneMachine& m) { m.m_pSend->m_strIgnoreLinesWith = "(;"; }, "N1\r\n(NOTE)\r\nN2;\r\nN3",
         "N1\r\nN3\r\n", 4},
        {[](COneMachine& m) { m.m_pSend->m_strIgnoreThoseCar = "%"; }, "%N1", "N1\r\n", 2},
        {[](COneMachine&) {}, std::string(1000, 'X'), std::string(1000, 'X') + "\r\n", 1000},
    };
    for (const Case& c : cases) {
        Machine(c.settings);
        view->SetEditText(c.text.c_str());
        // A new controller for each case starts with empty data, so the bytes of the case before
        // cannot mix in.
        controller = std::make_unique<Controller>(master);
        int bytes = -1;
        Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
            dlg.m_bTestMode = TRUE;   // no automatic end: the next case follows at once
            // Copies the member into the dialog's controls. Otherwise a later read of the controls
            // could put the old state back into m_bTestMode.
            dlg.UpdateData(FALSE);
            UiTestClickButton(&dlg, CTransferDlg::IDC_START);
            bytes = dlg.m_nBytes;
            PumpFor(1000, [&] { return controller->Received().size() >= c.arrives.size(); });
            dlg.EndDialog(IDOK);
        });
        EXPECT_EQ(controller->Received(), c.arrives) << c.text;
        EXPECT_EQ(bytes, c.bytes) << c.text;
        // Ends this thread before the next case makes its own. Two readers on one master would
        // share the bytes between them.
        controller.reset();
    }
}

TEST_F(Transfer, TwoProgramsAndTheQuestionBetweenThem)
{
    Machine([](COneMachine& m) {
        // The start text and the end text are sent as part of the program, and what lies before
        // the first % stays behind. The closing text is the single byte with code 4.
        m.m_pSend->m_strStartAfter = "%";
        m.m_pSend->m_strEndBy = "M30";
        m.m_pSend->m_strCloseTransferBy = "\\4";
    });
    view->SetEditText("HEADER\r\n%\r\nN1 G0\r\nM30\r\n%\r\nN2 G1\r\nM30\r\n");
    for (int answer : {IDNO, IDYES}) {
        controller = std::make_unique<Controller>(master);
        // The answer is queued before the dialog runs, since the question comes up inside the
        // click on Start and would block there.
        UiTestPushMessageBoxAnswer(answer);
        std::vector<std::string> rows;
        // The list of message texts goes on growing through both rounds, so the check below
        // compares with the count before this one.
        const size_t before = UiTestMessageBoxTexts().size();
        Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
            dlg.m_bTestMode = TRUE;
            dlg.UpdateData(FALSE);
            UiTestClickButton(&dlg, CTransferDlg::IDC_START);
            // A fixed wait without a condition, so that bytes sent in excess after the answer No
            // would also have time to arrive.
            PumpFor(300);
            rows = Rows(dlg);
            dlg.EndDialog(IDOK);
        });
        ASSERT_EQ(UiTestMessageBoxTexts().size(), before + 1);
        EXPECT_EQ(Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString()), "Souhaitez vous envoyer le programme suivant ?");
        const std::string first = "%\r\nN1 G0\r\nM30\r\n";
        const std::string second = "%\r\nN2 G1\r\nM30\r\n";
        EXPECT_EQ(controller->Received(), answer == IDNO ? first + "\4" : first + second + "\4")
            << "the closing text is sent either way";
        EXPECT_NE(std::find(rows.begin(), rows.end(), "HEADER"), rows.end()) << "a grey row, not sent";
        controller.reset();
    }
}

TEST(TransferTexts, ElapsedTimeAndLineErrors)
{
    // From one hour on the seconds are dropped and the minutes have no unit: 3725 s is 1 h and 125
    // s, thus "1H2". Below that the seconds stay even when zero, as in "1min 0''".
    struct Case {
        long long s;
        const char* text;
    } cases[] = {{0, "0 Sec"}, {59, "59 Sec"}, {60, "1min 0''"}, {61, "1min 1''"}, {3599, "59min 59''"}, {3725, "1H2"}};
    for (const Case& c : cases)
        EXPECT_STREQ(Telvo_ElapsedText(c.s).GetString(), c.text) << c.s;
    // Each name is followed by a space, the last one too, before the CR LF. The list box row in
    // the line error test keeps that trailing space.
    EXPECT_STREQ(Telvo_LineErrorText(CE_FRAME | CE_RXPARITY).GetString(), "ERROR: FRAME RXPARITY \r\n");
}

TEST_F(Transfer, WaitForXonHoldsTheSendAndTheElapsedTimeFollowsTheClock)
{
    Machine([](COneMachine& m) {
        // The send waits for the machine's XON, given as decimal 17, which is the byte 0x11 the
        // controller sends. The delay is a text in milliseconds.
        m.m_pSend->m_bWaitForXon = 1;
        m.m_pPort->m_strXon = "\\17";
        m.m_pSend->m_Delay = "50";
    });
    view->SetEditText("N1\r\nN2\r\nN3\r\n");
    controller = std::make_unique<Controller>(master);
    // The dialog's clock in seconds, moved by hand, so the elapsed time does not depend on how
    // fast the test runs.
    long long now = 1000;
    int xonLight = -1;
    std::string beforeXon;
    CString elapsed;
    Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
        dlg.clock = [&] { return now; };
        dlg.m_bTestMode = TRUE;
        dlg.UpdateData(FALSE);
        // XON comes 400 ms after Start, from the controller.
        std::thread xon([&] {
            // The state is sampled before XON goes out. The two variables are written on this
            // thread and read by the test after the join.
            std::this_thread::sleep_for(std::chrono::milliseconds(400));
            beforeXon = controller->Received();
            xonLight = dlg.Light(CTransferDlg::IDC_LIGHT_XON_HOLD);
            controller->Send("\x11");
        });
        // The click stays in the wait for XON, so XON has to come from another thread. Sent by
        // this one after the click, it would never be reached.
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        xon.join();
        // From 1000 to 1061 is 61 s, shown as "1min 1''". The timer's handler is called directly,
        // so no real second has to pass.
        now += 61;
        dlg.OnElapsedTimer();
        dlg.GetDlgItemText(CTransferDlg::IDC_ELAPSED, elapsed);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(beforeXon, "") << "nothing before XON";
    EXPECT_EQ(xonLight, CTransferDlg::LIGHT_ON);
    EXPECT_EQ(controller->Received(), "N1\r\nN2\r\nN3\r\n");
    EXPECT_STREQ(elapsed.GetString(), "1min 1''");
    // At least 50 ms between two lines on the controller's side.
    const auto pieces = controller->Pieces();
    std::vector<Clock::time_point> starts;
    std::string seen;
    for (const auto& p : pieces) {
        // The line end may arrive as a piece of its own, so just a piece with an N counts as the
        // start of a line.
        if (p.second.find('N') != std::string::npos)
            starts.push_back(p.first);
    }
    // Three starts show that the lines came in separate pieces. Lines read together would leave
    // fewer, and the gaps could not be measured.
    ASSERT_GE(starts.size(), 3u);
    // The bound is 45 ms and not 50, because the stamps are taken when the controller's thread
    // wakes up, which can be a little late for one line and prompt for the next.
    for (size_t i = 1; i < starts.size(); ++i)
        EXPECT_GE((std::chrono::duration<double, std::milli>(starts[i] - starts[i - 1]).count()), 45.0);
}

TEST_F(Transfer, APulledCableStopsTheSendWithAMessageAndNoFinish)
{
    // With 5 ms a line, 400 lines need about 2 s, so the cable is pulled early in the send and
    // plenty of lines are left to refuse.
    Machine([](COneMachine& m) { m.m_pSend->m_Delay = "5"; });
    std::string text;
    for (int i = 1; i <= 400; ++i)
        text += "N" + std::to_string(i) + " G1 X" + std::to_string(i) + "\r\n";
    view->SetEditText(text.c_str());
    controller = std::make_unique<Controller>(master);
    // Reached within the first lines, as each is more than ten bytes long.
    controller->pullAfter = 200;
    master = -1;   // the controller closes it
    bool complete = true;
    int lines = 0;
    const INT_PTR result = Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        lines = dlg.m_nLines;
        complete = dlg.m_bSendComplete;
        // Longer than the 2 s of the automatic end, so a dialog that finished by itself would show
        // up here with IDOK.
        PumpFor(2500, [&] { return !dlg.m_bStarted; });
    });
    EXPECT_NE(result, IDOK) << "no Finish by itself";
    EXPECT_FALSE(complete) << "the program is not claimed sent";
    // The send stops at the first record the line refuses: counted in records at the
    // dialog's own pace (5 ms each), not in seconds of a machine that may be busy. 40 records
    // are 200 ms; a send that went on for a second would write 200 more.
    const std::string arrived = controller->Received();
    int arrivedLines = 0;
    // The search goes on two characters further, behind the CR LF just found, so a line end is
    // counted once and a line cut by the pull is not counted.
    for (size_t at = arrived.find("\r\n"); at != std::string::npos; at = arrived.find("\r\n", at + 2))
        ++arrivedLines;
    EXPECT_LE(lines, arrivedLines + 40) << "records written after the pull";
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    const std::string message = Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString());
    EXPECT_NE(message.find("/dev/pts/"), std::string::npos) << message;
    EXPECT_NE(message.find("perdue"), std::string::npos) << message;
}

TEST_F(Transfer, APortThatCannotBeOpenedIsToldAndTheDialogCloses)
{
    Machine([](COneMachine& m) { m.m_pPort->m_nPort = 42; });   // /dev/ttyS41: none
    // The step does nothing but wait. The message and the cancel have to come from the dialog
    // itself.
    const INT_PTR result = Run(CTransferDlg::MODE_SEND, [](CTransferDlg&) { PumpFor(100); });
    EXPECT_EQ(result, IDCANCEL);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(UiTestMessageBoxTexts()[0], LoadString(IDS_TELVO_PORT_NOT_OPENED));
    // COM9 held by another process: the same message, the dialog closes.
    Machine([](COneMachine&) {});
    char name[256] = {};
    // Gives the path of the slave end, the same device that COM9 leads to.
    ASSERT_EQ(ptsname_r(master, name, sizeof name), 0);
    // The child reports through this pipe when it has the port. Without it the dialog might open
    // the port first.
    int ready[2];
    ASSERT_EQ(pipe(ready), 0);
    const pid_t child = fork();
    if (child == 0) {
        // Opened with the program's own device class, so the port is held in the way another
        // running copy of it would hold it.
        CSerialDevice held;
        const char ok = held.Open(name) ? 1 : 0;
        [[maybe_unused]] ssize_t w = write(ready[1], &ok, 1);
        // Keeps the port open until the parent ends the process. The _exit below keeps the child
        // from going on with the tests.
        pause();
        _exit(0);
    }
    char ok = 0;
    // Blocks until the child has tried the port. The byte itself tells whether it succeeded.
    ASSERT_EQ(read(ready[0], &ok, 1), 1);
    ASSERT_EQ(ok, 1);
    const INT_PTR held = Run(CTransferDlg::MODE_SEND, [](CTransferDlg&) { PumpFor(100); });
    // The child is ended and collected before the checks that follow, so a failed one does not
    // leave a process holding the port.
    kill(child, SIGTERM);
    waitpid(child, nullptr, 0);
    close(ready[0]);
    close(ready[1]);
    EXPECT_EQ(held, IDCANCEL);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 2u);
    EXPECT_EQ(UiTestMessageBoxTexts()[1], LoadString(IDS_TELVO_PORT_NOT_OPENED));
}

TEST_F(Transfer, ReceivedRowsFollowTheMachinesReceptionSettings)
{
    // Here the count takes in the line ends, unlike in a send: 6 + 2 + 3 + 2 = 13. With no
    // end-of-line text CR and LF each close a row, which gives the empty rows. A dropped line
    // leaves an empty row and still counts. A value of -1 means not checked.
    struct Case {
        std::function<void(COneMachine&)> settings;
        std::string bytes;
        std::vector<std::string> rows;
        int lines, count;
    } cases[] = {
        {[](COneMachine&) {}, "N10 G0\r\nN20\r\n", {"N10 G0", "N20"}, 2, 13},
        {[](COneMachine& m) { m.m_pReceive->m_strEndOfLine = ""; }, "N10 G0\r\nN20\r\n", {"N10 G0", "", "N20", ""}, 4, 13},
        {[](COneMachine& m) {
             // The same bytes as in the case before, now with the empty rows between CR and LF
             // removed.
             m.m_pReceive->m_strEndOfLine = "";
             m.m_pReceive->m_bRemoveEmptyLines = 1;
         },
         "N10 G0\r\nN20\r\n", {"N10 G0", "N20"}, -1, 13},
        {[](COneMachine& m) { m.m_pReceive->m_strStartReceiveAfter = "%"; }, "X\r\nABC%N1\r\nN2\r\n", {"", "%N1", "N2"}, 3, -1},
        {[](COneMachine& m) { m.m_pReceive->m_strIgnoreLinesWith = "(;"; }, "N1\r\n(A)\r\nN2;\r\nN3\r\n", {"N1", "", "", "N3"}, 4, -1},
        {[](COneMachine& m) { m.m_pReceive->m_nIgnoredChar = 2; }, std::string("N1\x01\x07X\r\n", 7), {"N1X"}, 1, -1},
        {[](COneMachine& m) { m.m_pReceive->m_nIgnoredChar = 1; }, std::string("N1\0X\r\n", 6), {"N1X"}, 1, -1},
        {[](COneMachine&) {}, std::string(3000, 'Y') + "\r\n", {std::string(3000, 'Y')}, 1, 3002},
    };
    for (const Case& c : cases) {
        Machine(c.settings);
        std::vector<std::string> rows;
        int lines = 0, count = 0;
        Run(CTransferDlg::MODE_RECEIVE, [&](CTransferDlg& dlg) {
            UiTestClickButton(&dlg, CTransferDlg::IDC_START);
            // The bytes are handed over directly, without a controller, so the rows do not depend
            // on how the line cuts them into reads.
            dlg.HandleBytes(c.bytes);
            // Skips the filler rows and, behind them, the row that says the dialog is ready, so
            // the received lines come first.
            rows = Rows(dlg, dlg.m_nVisibleRows + 1);
            lines = dlg.m_nLines;
            count = dlg.m_nBytes;
            dlg.EndDialog(IDCANCEL);
        });
        EXPECT_EQ(rows, c.rows) << c.bytes.substr(0, 40);
        if (c.lines >= 0) {
            EXPECT_EQ(lines, c.lines) << c.bytes.substr(0, 40);
        }
        if (c.count >= 0) {
            EXPECT_EQ(count, c.count) << c.bytes.substr(0, 40);
        }
    }
}

TEST_F(Transfer, AReceptionOverTheLineEndsAtItsEndTextAndGoesIntoTheEditor)
{
    Machine([](COneMachine& m) {
        // M30 ends the reception, GO goes out at Start, and OK answers the first bytes that come
        // in.
        m.m_pReceive->m_strEndReception = "M30";
        m.m_pReceive->m_strSendToReceive = "GO";
        m.m_pReceive->m_strReplyToStart = "OK";
    });
    view->SetEditText("OLD\r\n");
    controller = std::make_unique<Controller>(master);
    std::vector<std::string> rows;
    const INT_PTR result = Run(CTransferDlg::MODE_RECEIVE, [&](CTransferDlg& dlg) {
        CString ready;
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        // The ready text stands right behind the filler rows, at the index m_nVisibleRows. The
        // received lines begin one further.
        dlg.Log().GetText(dlg.m_nVisibleRows, ready);
        EXPECT_EQ(Cp1252ToUtf8(ready.GetString()), "Prêt à recevoir...");
        // The program is sent only after GO has arrived, as a real machine would wait for it. That
        // also fixes the order of GO and OK.
        PumpFor(10000, [&] { return controller->Received() == "GO"; });
        // The text goes on behind the end text on purpose: " X" on the same line and the line N100
        // must both be cut off.
        controller->Send("N10 G0\r\nN90 M30 X\r\nN100\r\n");
        PumpFor(10000, [&] { return !dlg.m_bStarted; });
        rows = Rows(dlg, dlg.m_nVisibleRows + 1);
    });
    EXPECT_EQ(result, IDOK) << "the end text finishes";
    // The reply went before the port closed; the controller's thread may not have read it yet.
    PumpFor(10000, [&] { return controller->Received().size() >= 4; });
    EXPECT_EQ(controller->Received(), "GOOK") << "the start text, then the reply to the first bytes";
    EXPECT_EQ(rows, (std::vector<std::string>{"N10 G0", "N90 M30"}));
    EXPECT_STREQ(view->GetEditText().GetString(), "OLD\r\nN10 G0\r\nN90 M30\r\n") << "appended";
    EXPECT_TRUE(view->GetDocument()->IsModified());
}

TEST_F(Transfer, TheIdleTimeOutEndsAReception)
{
    // The sign chooses when the count begins: a positive value waits for the first bytes, a
    // negative one counts from Start. That is why just the positive round gets a line here.
    for (int timeout : {5, -5}) {
        Machine([&](COneMachine& m) { m.m_pReceive->m_TimeOut = std::to_string(timeout).c_str(); });
        int finishedAt = -1;
        Run(CTransferDlg::MODE_RECEIVE, [&](CTransferDlg& dlg) {
            UiTestClickButton(&dlg, CTransferDlg::IDC_START);
            if (timeout > 0)
                dlg.HandleBytes("N1\r\n");
            // Each call to IdleStep stands for one second, so the test need not wait for real
            // ones. Eight steps cover both expected ends, and a reception that goes on leaves
            // finishedAt at -1.
            for (int s = 1; s <= 8 && finishedAt < 0; ++s) {
                dlg.IdleStep();
                // Gives the dialog the chance to handle what the step has posted before its state
                // is read.
                PumpFor(20);
                if (!dlg.m_bStarted)
                    finishedAt = s;
            }
        });
        // Positive: the first step takes the bytes, then the sixth silent second; negative: the
        // sixth silent second.
        EXPECT_EQ(finishedAt, timeout > 0 ? 7 : 6) << timeout;
    }
}

TEST_F(Transfer, ACableLostDuringAReceptionGivesAnUntitledModifiedDocument)
{
    const std::string path = root + "/open.iso";
    std::ofstream(path, std::ios::binary) << "KEEP\r\n";
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    view = frame->GetActivePadView();
    controller = std::make_unique<Controller>(master);
    // The step closes this copy. The member is set to -1 so that TearDown does not close the same
    // number again.
    const int m = master;
    master = -1;
    const INT_PTR result = Run(CTransferDlg::MODE_RECEIVE, [&](CTransferDlg& dlg) {
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        controller->Send("N1 G0\r\nN2 G1\r\n");
        // Both lines must be in the dialog before the cable goes, otherwise the text of the new
        // document would depend on timing.
        PumpFor(500, [&] { return dlg.m_nLines == 2; });
        // The thread is stopped before the close, so that it does not poll a descriptor that is
        // gone.
        controller->Stop();
        close(m);
        PumpFor(3000, [&] { return !dlg.m_bStarted; });
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(ReadBytes(path), "KEEP\r\n") << "the open file is not touched";
    CPadView* lost = frame->GetActivePadView();
    // The received text comes up in a new view. It is not mixed into the document opened from the
    // file, since the reception is incomplete.
    ASSERT_NE(lost, view);
    EXPECT_TRUE(lost->GetDocument()->GetPathName().IsEmpty());
    EXPECT_TRUE(lost->GetDocument()->IsModified());
    EXPECT_STREQ(lost->GetEditText().GetString(), "N1 G0\r\nN2 G1\r\n");
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_NE(Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString()).find("avant la fin"), std::string::npos);
}

// The port's device with modem lines and error counters played by the test (a pseudo-terminal
// has neither); the rest goes to the real pseudo-terminal.
struct PlayedLine : SerialSystem {
    // The lines and counters are atomic, so a step can change them while the port is being
    // watched. CTS, DSR and CD are on at first, like a connected machine.
    std::atomic<int> lines{TIOCM_CTS | TIOCM_DSR | TIOCM_CD};
    std::atomic<int> frame{0}, parity{0}, overrun{0}, brk{0};
    int Ioctl(int fd, unsigned long request, void* arg) override
    {
        if (request == TIOCMGET) {
            *static_cast<int*>(arg) = lines;
            return 0;
        }
        // Accepts the setting and clearing of lines without an effect, as a pseudo-terminal has no
        // modem lines to move.
        if (request == TIOCMBIS || request == TIOCMBIC)
            return 0;
        // These are running totals, as the kernel keeps them. A test reports a new error by
        // raising a number, and the dialog has to find the difference.
        if (request == TIOCGICOUNT) {
            auto* c = static_cast<serial_icounter_struct*>(arg);
            *c = serial_icounter_struct{};
            c->frame = frame;
            c->parity = parity;
            c->overrun = overrun;
            c->brk = brk;
            return 0;
        }
        return SerialSystem::Ioctl(fd, request, arg);
    }
    // Writes after this many bytes fail with this error.
    std::atomic<size_t> failAfter{0};
    // Zero switches the failure off, so a test that needs just the modem lines leaves both fields
    // alone.
    int failWith = 0;
    std::atomic<size_t> written{0};
    ssize_t Write(int fd, const void* data, size_t size) override
    {
        // Checked before the write and not within it: a write that begins below the limit goes
        // through whole, and the next one fails.
        if (failWith && written >= failAfter) {
            errno = failWith;
            return -1;
        }
        const ssize_t n = SerialSystem::Write(fd, data, size);
        if (n > 0)
            written += static_cast<size_t>(n);
        return n;
    }
};

TEST_F(Transfer, AFailedWriteStopsTheSendWithThePortAndTheSystemsText)
{
    view->SetEditText("N1 G0\r\nN2 G1\r\nN3 G1\r\nN4 G1\r\n");
    controller = std::make_unique<Controller>(master);
    PlayedLine line;
    // Each of the first two lines is five characters and CR LF, thus 7 bytes, and 2 x 7 = 14.
    line.failAfter = 14;   // the third line fails
    line.failWith = EPERM;
    bool complete = true;
    int lines = 0;
    const INT_PTR result = Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        complete = dlg.m_bSendComplete;
        lines = dlg.m_nLines;
        PumpFor(2500, [&] { return !dlg.m_bStarted; });
        // Closes the dialog by hand if it is still running, so that the test ends even though no
        // Finish comes.
        if (dlg.m_bStarted)
            dlg.EndDialog(IDCANCEL);
    }, &line);
    EXPECT_FALSE(complete);
    // The count includes the line that failed, so it says 3 while just two lines arrive at the
    // controller.
    EXPECT_EQ(lines, 3) << "the loop stops at the failed line";
    EXPECT_EQ(result, IDCANCEL) << "no Finish by itself";
    PumpFor(100);
    EXPECT_EQ(controller->Received(), "N1 G0\r\nN2 G1\r\n");
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    const std::string message = Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString());
    EXPECT_NE(message.find("/dev/pts/"), std::string::npos) << message;
    EXPECT_NE(message.find(std::strerror(EPERM)), std::string::npos) << message;
}

TEST_F(Transfer, LineErrorsAreListedCountedFlashedAndKeepTheDialogOpen)
{
    // Spreads the five lines over some 400 ms or more, which leaves time for the errors to be
    // noticed while the send is going on.
    Machine([](COneMachine& m) { m.m_pSend->m_Delay = "100"; });
    view->SetEditText("N1\r\nN2\r\nN3\r\nN4\r\nN5\r\n");
    controller = std::make_unique<Controller>(master);
    PlayedLine line;
    CString row;
    unsigned errors = 0;
    int lightAtError = -1, lightAfter = -1, ringOn = -1, ringOff = -1, dsrOff = -1, cdOff = -1;
    unsigned afterBreak = 0;
    int rowsAfterBreak = -1;
    bool complete = false;
    const INT_PTR result = Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
        auto* list = static_cast<CListBox*>(dlg.GetDlgItem(CTransferDlg::IDC_ERROR_LIST));
        // A framing and a parity error while the lines go out.
        line.frame = 1;
        line.parity = 1;
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        complete = dlg.m_bSendComplete;
        errors = dlg.m_nErrors;
        if (list->GetCount() > 0)
            list->GetText(0, row);
        // Another error after the last line: red at once, off after 200 ms.
        line.overrun = 1;
        // Waits for the count to rise and reads the light directly afterwards, as it is red for
        // just a short time.
        PumpFor(1000, [&] { return dlg.m_nErrors > errors; });
        lightAtError = dlg.Light(CTransferDlg::IDC_LIGHT_ERROR);
        // More than twice the 200 ms of the flash, so the light must be off again.
        PumpFor(450);
        lightAfter = dlg.Light(CTransferDlg::IDC_LIGHT_ERROR);
        // A break is accepted and shows nothing; the modem lines light their lights.
        const int rows = list->GetCount();
        line.brk = 1;
        // Ring comes on while DSR and CD go off in one change, so the lights are checked in both
        // directions.
        line.lines = TIOCM_CTS | TIOCM_RNG;
        PumpFor(400);
        afterBreak = dlg.m_nErrors;
        rowsAfterBreak = list->GetCount() - rows;
        ringOn = dlg.Light(CTransferDlg::IDC_LIGHT_RING);
        dsrOff = dlg.Light(CTransferDlg::IDC_LIGHT_DSR);
        cdOff = dlg.Light(CTransferDlg::IDC_LIGHT_CD);
        line.lines = TIOCM_CTS;
        PumpFor(300);
        ringOff = dlg.Light(CTransferDlg::IDC_LIGHT_RING);
        // No Finish by itself: the user leaves.
        PumpFor(2600, [&] { return !dlg.m_bStarted; });
        // Still started after more than the 2 s of the automatic end: the errors keep the dialog
        // open, and the test closes it.
        if (dlg.m_bStarted)
            dlg.EndDialog(IDCANCEL);
    }, &line);
    EXPECT_TRUE(complete);
    EXPECT_EQ(controller->Received(), "N1\r\nN2\r\nN3\r\nN4\r\nN5\r\n");
    EXPECT_STREQ(row.GetString(), "ERROR: FRAME RXPARITY ");
    // Two errors in one row: the list shows them together, the counter takes them one by one.
    EXPECT_EQ(errors, 2u);
    EXPECT_EQ(lightAtError, CTransferDlg::LIGHT_ERROR);
    EXPECT_EQ(lightAfter, CTransferDlg::LIGHT_OFF);
    // The overrun made it 3, and the break added nothing.
    EXPECT_EQ(afterBreak, 3u);
    EXPECT_EQ(rowsAfterBreak, 0);
    EXPECT_EQ(ringOn, CTransferDlg::LIGHT_ON);
    EXPECT_EQ(dsrOff, CTransferDlg::LIGHT_OFF);
    EXPECT_EQ(cdOff, CTransferDlg::LIGHT_OFF);
    EXPECT_EQ(ringOff, CTransferDlg::LIGHT_OFF);
    EXPECT_EQ(result, IDCANCEL) << "a transmission with line errors stays open";
}

// Mode 5 over the pseudo-terminal: the controller stops the line with XOFF after 2000 bytes.
TEST_F(Transfer, XoffHoldsTheSendUntilXonAndCancelEndsAHold)
{
    Machine([](COneMachine& m) {
        // The decimal codes 17 and 19 are the bytes 0x11 and 0x13 that the controller sends as XON
        // and XOFF.
        m.m_pPort->m_nFlowControl = 5;
        m.m_pPort->m_strXon = "\\17";
        m.m_pPort->m_strXoff = "\\19";
    });
    std::string text;
    // Gives about 8500 bytes, so a good part of the text is still unsent when XOFF comes after
    // 2000.
    for (int i = 1; i <= 300; ++i)
        text += "N" + std::to_string(i * 10) + " G1 X" + std::to_string(i) + ".25 Y-3.5 F800\r\n";
    view->SetEditText(text.c_str());
    for (bool cancel : {false, true}) {
        controller = std::make_unique<Controller>(master);
        controller->xoffAfter = 2000;
        // In the cancel round no XON is sent at all, so the hold can end just through Cancel. In
        // the other round the sample after 300 ms falls well inside the hold of 700 ms.
        controller->holdMs = cancel ? -1 : 700;
        controller->sampleAfterMs = 300;
        std::atomic<int> light{-1};
        // The window's handle goes from the interface's thread to the controller's, hence the
        // atomic. It is stored before Start is clicked, so it is there when the sample runs.
        std::atomic<HWND> dialog{nullptr};
        Clock::time_point cancelled;
        controller->sample = [&] {
            // The start values tell apart two reasons for a missing light: -1 for no handle yet,
            // -2 for a handle without a window object.
            light = dialog.load() ? -2 : -1;
            if (CWnd* w = CWnd::FromHandlePermanent(dialog.load()))
                light = static_cast<CTransferDlg*>(w)->Light(CTransferDlg::IDC_LIGHT_XON_HOLD);
            // The click on Start does not return during a hold, so Cancel has to come from this
            // thread. It is posted and not called, which leaves its handling to the interface's
            // thread.
            if (cancel) {
                cancelled = Clock::now();
                ::PostMessage(dialog.load(), WM_COMMAND, IDCANCEL, 0);
            }
        };
        bool complete = false;
        const INT_PTR result = Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
            dlg.m_bTestMode = TRUE;   // no automatic end
            dlg.UpdateData(FALSE);
            dialog = dlg.m_hWnd;
            UiTestClickButton(&dlg, CTransferDlg::IDC_START);
            complete = dlg.m_bSendComplete;
            if (!cancel) {
                // The bytes still in the line reach the controller before the port closes.
                PumpFor(5000, [&] { return controller->Received().size() >= text.size(); });
                dlg.EndDialog(IDOK);
            }
        });
        const auto ended = Clock::now();
        ASSERT_TRUE(controller->xoffSent);
        EXPECT_EQ(light, CTransferDlg::LIGHT_ON) << "light 1111 shows the hold";
        // What was on its way when XOFF went arrives at once; then nothing while held.
        size_t at100 = 0, at600 = 0;
        // The two sums run up to 100 ms and 600 ms after XOFF. When they are equal nothing came in
        // between, and both limits lie before the XON at 700 ms.
        for (const auto& p : controller->Pieces()) {
            const double t = std::chrono::duration<double, std::milli>(p.first - controller->xoffAt).count();
            if (t <= 100)
                at100 += p.second.size();
            if (t <= 600)
                at600 += p.second.size();
        }
        size_t before = 0;
        for (const auto& p : controller->Pieces())
            if (p.first <= controller->xoffAt)
                before += p.second.size();
        // The piece that set off the XOFF was stamped before it was sent, so it belongs to this
        // sum and brings it to the limit.
        EXPECT_GE(before, 2000u);
        if (cancel) {
            EXPECT_EQ(result, IDCANCEL);
            EXPECT_FALSE(complete);
            // The hold never ends by itself (no XON comes, a held write has no time limit):
            // an end at all is Cancel's; the bound only keeps a hang short.
            EXPECT_LT(std::chrono::duration<double>(ended - cancelled).count(), 30.0) << "Cancel ends a hold";
            EXPECT_LT(controller->Received().size(), text.size());
        } else {
            EXPECT_EQ(at600, at100) << "no byte for 500 ms of the hold";
            EXPECT_TRUE(complete);
            EXPECT_EQ(controller->Received(), text) << "the rest after XON, equal to the text";
        }
        controller.reset();
    }
}

// 2 MB at once, lines of every length up to 20 000 characters, each kept whole; the two receive
// modes; test mode showing the line ends.
TEST_F(Transfer, ALargeReceptionArrivesWholeInTheEditorInBothReceiveModes)
{
    Machine([](COneMachine& m) { m.m_pReceive->m_strEndReception = "M30"; });
    std::string program;
    for (int i = 0; program.size() < 2 * 1024 * 1024; ++i) {
        const size_t len = i % 97 == 0 ? 20000 : static_cast<size_t>(8 + (i * 37) % 300);
        std::string l = "N" + std::to_string(i) + " G1 X" + std::to_string(i % 1000);
        // The filling repeats the line's own number, so a lost or misplaced part changes the text.
        // It has no M30 in it, which leaves the end text to the last line.
        while (l.size() < len)
            l += " (" + std::to_string(i) + ")";
        program += l + "\r\n";
    }
    program += "N99999 M30\r\n";
    for (int mode : {0, 1}) {
        view->SetEditText("OLD\r\n");
        // Clears the flag, so that finding it set at the end proves the reception did it.
        view->GetDocument()->SetModifiedFlag(FALSE);
        controller = std::make_unique<Controller>(master);
        const INT_PTR result = Run(CTransferDlg::MODE_RECEIVE, [&](CTransferDlg& dlg) {
            dlg.m_nReceiveMode = mode;
            dlg.UpdateData(FALSE);
            UiTestClickButton(&dlg, CTransferDlg::IDC_START);
            // The program is far bigger than what the line can hold, so it must be written while
            // the dialog reads. Sent from this thread it would stop with the line full.
            std::thread sender([&] { controller->SendAll(program); });
            PumpFor(120000, [&] { return !dlg.m_bStarted; });
            // Set before the join: if the dialog has stopped reading early, the sender would
            // otherwise wait for room for ever.
            controller->stopSending = true;
            sender.join();
        });
        EXPECT_EQ(result, IDOK);
        const CString got = view->GetEditText();
        const std::string text(got.GetString(), static_cast<size_t>(got.GetLength()));
        EXPECT_EQ(text.size(), (mode ? 5u : 0u) + program.size()) << mode;
        // Compares inside EXPECT_TRUE, so that a difference does not print two texts of 2 MB.
        EXPECT_TRUE(text == (mode ? "OLD\r\n" : "") + program) << "cleared first (0) or appended (1)";
        EXPECT_TRUE(view->GetDocument()->IsModified());
        controller.reset();
    }
    // Test mode: the line ends shown, the filters off, a line out at 253 characters.
    std::vector<std::string> rows;
    Run(CTransferDlg::MODE_RECEIVE, [&](CTransferDlg& dlg) {
        dlg.m_bTestMode = TRUE;
        dlg.UpdateData(FALSE);
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        // Contains the M30 that would end a normal reception. In test mode it is just shown, and
        // CR and LF appear in the row as <13><10>.
        dlg.HandleBytes("N10 M30\r\n");
        dlg.IdleStep();
        rows = Rows(dlg, dlg.m_nVisibleRows + 1);
        dlg.EndDialog(IDCANCEL);
    });
    EXPECT_EQ(rows, (std::vector<std::string>{"N10 M30<13><10>"}));
}

TEST_F(Transfer, AReceptionWithoutItsEndTextOrWithoutADocumentGoesToANewDocument)
{
    // The time-out ends a reception whose end text never came: a new untitled document, the
    // open one untouched, a message, no save.
    Machine([](COneMachine& m) {
        m.m_pReceive->m_strEndReception = "M30";
        m.m_pReceive->m_TimeOut = "2";
    });
    app->m_config.m_bAskForSaveAfterReception = 1;
    const std::string path = root + "/open.iso";
    std::ofstream(path, std::ios::binary) << "KEEP\r\n";
    ASSERT_NE(app->OpenDocumentFile(path.c_str()), nullptr);
    view = frame->GetActivePadView();
    // The step is queued by hand and Run is not used, because OnReceive makes the dialog itself
    // and also handles what follows its end.
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CTransferDlg&>(d);
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        dlg.HandleBytes("N1 G0\r\nN2 G1\r\n");
        // With a time-out of 2 the reception ends within these steps. The limit of five keeps the
        // loop finite if it does not.
        for (int s = 0; s < 5 && dlg.m_bStarted; ++s) {
            dlg.IdleStep();
            PumpFor(20);
        }
    });
    frame->OnReceive();
    PumpFor(300);
    EXPECT_EQ(ReadBytes(path), "KEEP\r\n");
    EXPECT_STREQ(view->GetEditText().GetString(), "KEEP\r\n");
    CPadView* got = frame->GetActivePadView();
    ASSERT_NE(got, view);
    EXPECT_TRUE(got->GetDocument()->GetPathName().IsEmpty());
    EXPECT_TRUE(got->GetDocument()->IsModified());
    EXPECT_STREQ(got->GetEditText().GetString(), "N1 G0\r\nN2 G1\r\n");
    ASSERT_FALSE(UiTestMessageBoxTexts().empty());
    EXPECT_NE(Cp1252ToUtf8(UiTestMessageBoxTexts().back().GetString()).find("\"M30\" n'a pas"), std::string::npos);

    // Receive with no document open: the command makes an untitled one first.
    Machine([](COneMachine&) {});
    // Takes the changed mark from the documents, so that closing them has nothing to ask about.
    for (CMDIChildWnd* child : frame->GetChildren())
        if (CView* v = child->GetActiveView())
            v->GetDocument()->SetModifiedFlag(FALSE);
    frame->CloseAllChildren();
    PumpFor(100);
    // The second half makes sense only with no document left, so the test stops here otherwise.
    ASSERT_EQ(frame->GetActivePadView(), nullptr);
    UiTestPushDialogStep([&](CDialog& d) {
        auto& dlg = static_cast<CTransferDlg&>(d);
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        dlg.HandleBytes("N7 G0\r\n");
        // Ends the reception as the user would with Finish. The machine has no end text now, so
        // the line goes into the new document as complete.
        dlg.OnOK();
    });
    frame->OnReceive();
    PumpFor(300);
    CPadView* fresh = frame->GetActivePadView();
    ASSERT_NE(fresh, nullptr);
    EXPECT_TRUE(fresh->GetDocument()->GetPathName().IsEmpty());
    EXPECT_STREQ(fresh->GetEditText().GetString(), "N7 G0\r\n");
}

// The log while a program goes out: the lines before the start text grey (kind 2), the lines
// sent yellow (1), a line the controller sends back meanwhile green (0); the picture of the
// dialog of docs/images on demand (MIVO_DOC_IMAGES=1).
TEST_F(Transfer, TheLogShowsEachKindOfRowDuringASend)
{
    Machine([](COneMachine& m) {
        // The row % itself is sent, so it is expected as kind 1, and the two lines above it stay
        // behind as kind 2.
        m.m_pSend->m_strStartAfter = "%";
        // The 31 lines sent, % and thirty more, take about 1.8 s. That leaves time for the timer
        // ticks and for the controller's answer to reach the log.
        m.m_pSend->m_Delay = "60";
    });
    std::string text = "(PIECE 12 - ENTETE)\r\n(NON ENVOYE)\r\n%\r\n";
    for (int i = 1; i <= 30; ++i)
        text += "N" + std::to_string(i * 10) + " G1 X" + std::to_string(i) + ".5 Y-" + std::to_string(i % 7) +
                " F1200\r\n";
    view->SetEditText(text.c_str());
    controller = std::make_unique<Controller>(master);
    std::vector<std::pair<std::string, DWORD_PTR>> rows;
    int ticks = 0;
    Run(CTransferDlg::MODE_SEND, [&](CTransferDlg& dlg) {
        dlg.clock = [&] {
            // Timer ticks on the interface's thread: the second one looks at the log.
            if (++ticks == 3) {
                // Takes text and kind of all rows in the middle of the send. Later the first rows
                // would have left the log.
                for (int i = 0; i < dlg.Log().GetCount(); ++i) {
                    CString r;
                    dlg.Log().GetText(i, r);
                    rows.emplace_back(r.GetString(), dlg.Log().GetItemData(i));
                }
                if (getenv("MIVO_DOC_IMAGES"))
                    UiTestSaveWindowImage(&dlg, (std::string(TELVO_SOURCE_DIR) + "/docs/images/telvo-transfer-colours.png").c_str());
            }
            return static_cast<long long>(std::time(nullptr));
        };
        std::thread reply([&] {
            // Waits until N20 has arrived, so the answer falls into the running send. After 200 x
            // 5 ms, one second, it goes out anyway and the thread can end.
            for (int i = 0; i < 200 && controller->Received().find("N20") == std::string::npos; ++i)
                std::this_thread::sleep_for(std::chrono::milliseconds(5));
            controller->Send("(MACHINE PRETE)\r\n");
        });
        UiTestClickButton(&dlg, CTransferDlg::IDC_START);
        reply.join();
        if (dlg.m_bStarted)
            dlg.EndDialog(IDOK);
    });
    auto kindOf = [&](const std::string& r) {
        for (const auto& row : rows)
            if (row.first == r)
                return static_cast<int>(row.second);
        // A row that was not in the log gives -1, which matches none of the expected kinds and so
        // fails the check.
        return -1;
    };
    EXPECT_EQ(kindOf("(NON ENVOYE)"), 2);
    EXPECT_EQ(kindOf("%"), 1);
    EXPECT_EQ(kindOf("N10 G1 X1.5 Y-1 F1200"), 1);
    EXPECT_EQ(kindOf("(MACHINE PRETE)"), 0);
}

} // namespace
