// The maker's site: the update file read and compared, the text filters, and the online
// support request with the start of the remote-assistance program, against a local server.
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ScratchHome.h"
#include "document/AppState.h"
#include "document/OnLineSupport.h"
#include "document/SiteConnection.h"
#include "net/tests/LocalHttpServer.h"
#include "ui/Controls.h"
#include "ui/UiTest.h"

namespace {

// Checks update detection, the video link and the support request by pointing the global settings
// at an HTTP server inside the test and looking at both ends: what the dialogs report and what the
// server was asked. The server callbacks capture their reply text by reference, so assigning the
// variable between two calls changes the next answer. Tests that alter the settings copy them
// first and put them back at the end, because the settings are shared by the whole process. For
// the support dialog a shell script stands in for the started program and writes down its
// arguments.
struct UpdateCase {
    const char* version;
    // Expected result for a program of version 11.0 built with the tag BC:231116.
    bool newer;
};

// Builds a reply with decoys around the wanted line: a line with CONSTANT but no %version%, a line
// with two quoted strings and neither word, and a second complete line announcing 99.0. A reader
// that took the last match instead of the first would report 99.0.
std::string UpdateReply(const std::string& version)
{
    return "<?php\n// CONSTANT without the other word\n$x = \"a\" \"b\";\n"
           "define CONSTANT \"%version%\" \"" + version + "\";\n"
           "define CONSTANT \"%version%\" \"99.0.010199\";\n";
}

// A recording remote-assistance program in the program folder: its arguments, one a line.
class SupportTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        UiTestReset();
        home = std::make_unique<ScratchHome>("support");
        // Copied before the two assignments below, so that TearDown can undo them.
        saved = MivoSettings();
        MivoSettings().programFolder = home->path().c_str();
        MivoSettings().version = 11.0f;
        const std::string script = home->path() + "/kaldo_support_en_ligne";
        // The script writes to a .part file and renames it when done. Started polls for the final
        // name, so it can't read a half-written list.
        std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do echo \"$a\"; done > \"" << Record() << ".part\"\nmv \""
                              << Record() << ".part\" \"" << Record() << "\"\n";
        // The stream creates a plain file; without the execute bits the dialog could not start it.
        chmod(script.c_str(), 0755);
    }
    void TearDown() override
    {
        MivoSettings() = saved;
        // Puts the environment back and deletes the folder, script and record included.
        home.reset();
    }
    std::string Record() const { return home->path() + "/started.txt"; }
    // The arguments the program was started with (waits for it).
    std::vector<std::string> Started()
    {
        // The program runs in its own process, so its record may appear after the dialog has
        // closed. The wait is at most 250 x 20 ms = 5 s; after that the list comes back empty and
        // the caller's comparison fails.
        for (int i = 0; i < 250 && !std::filesystem::exists(Record()); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        std::vector<std::string> args;
        std::ifstream in(Record());
        for (std::string l; std::getline(in, l);)
            args.push_back(l);
        // Without this, a second run in the same test would find the old record at once and return
        // the earlier arguments.
        std::filesystem::remove(Record());
        return args;
    }
    // Runs the dialog, chooses the number and starts.
    INT_PTR Run(int item)
    {
        COnLineSupport dlg;
        // Queued before DoModal, since that call returns only when the dialog has ended; the step
        // acts on the dialog while it runs. The item is a zero-based index into the nine entries,
        // so item 3 is the entry shown as "4".
        UiTestPushDialogStep([item](CDialog& d) {
            auto* number = static_cast<CComboBox*>(d.GetDlgItem(COnLineSupport::IDC_NUMBER));
            ASSERT_NE(number, nullptr);
            EXPECT_EQ(number->GetCount(), 9);
            ASSERT_TRUE(UiTestChooseComboItem(number, item));
            UiTestClickButton(&d, COnLineSupport::IDC_START);
        });
        return dlg.DoModal();
    }
    std::unique_ptr<ScratchHome> home;
    CMivoSettings saved;
};

}  // namespace

TEST(UpdateFile, BuildDatesAndTheComparison)
{
    // The last six digits are read as day, month, year and turned round to year, month, day, so
    // that plain integer comparison follows the calendar: 231116 becomes 161123 and 010117 becomes
    // 170101. Text without six digits at the end gives 0.
    EXPECT_EQ(BuildDateNumber("BC:231116"), 161123);
    EXPECT_EQ(BuildDateNumber("11.0.010117"), 170101);
    EXPECT_EQ(BuildDateNumber("1234"), 0);
    EXPECT_EQ(BuildDateNumber("BC:2311x6"), 0);
    // The version number decides first, and the date counts only when the versions are equal.
    // 11.5.011015 wins with date 151001 against 161123, while 10.9.010117 loses in spite of its
    // later 170101. A missing date is 0 and so never later.
    const UpdateCase cases[] = {
        {"11.0.241116", true},    // one day later
        {"11.0.231116", false},   // the program's own
        {"11.5.011015", true},    // a newer version, an older date
        {"11.0.221116", false},
        {"10.9.010117", false},   // an older version built later is no update
        {"11.0.010117", true},    // the same version built later is
        {"11.0.", false},         // no date
        {"", false},
    };
    for (const UpdateCase& c : cases) {
        CUpdateInfo info;
        CompareUpdate(c.version, 11.0f, "BC:231116", info);
        EXPECT_EQ(info.newer, c.newer) << c.version;
    }
    CUpdateInfo info;
    CompareUpdate("11.5.010117", 11.0f, "BC:231116", info);
    EXPECT_FLOAT_EQ(info.siteVersion, 11.5f);
    EXPECT_EQ(info.siteDate, 170101);
    EXPECT_EQ(info.programDate, 161123);

    CString v;
    // A line counts only if it holds both CONSTANT and %version%, in either order. The value is
    // then the second quoted string, whatever follows it.
    EXPECT_FALSE(ReadUpdateLine("define CONSTANT \"x\" \"11.0.010117\"", v));
    EXPECT_TRUE(ReadUpdateLine("x %version% CONSTANT \"a\" \"11.0.010117\" \"c\"", v));
    EXPECT_EQ(v, "11.0.010117");
}

TEST(UpdateFile, ReadFromTheSite)
{
    std::string body = UpdateReply("11.0.241116");
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return LocalHttpServer::Ok(body); });
    const CMivoSettings saved = MivoSettings();
    MivoSettings().siteAddress = server.Base().c_str();
    CUpdateInfo info;
    {
        // FALSE makes the object without a window, so that the request can be tested on its own.
        CSiteConnectionDlg site(nullptr, FALSE);
        ASSERT_TRUE(site.HasSession());
        EXPECT_EQ(site.m_hWnd, nullptr);   // no window
        ASSERT_TRUE(site.ReadUpdateFile(11.0f, "BC:231116", info));
        EXPECT_TRUE(info.found);
        EXPECT_EQ(info.versionText, "11.0.241116");
        EXPECT_TRUE(info.newer);
        // Without the line, and with long lines that never hold it.
        body = "nothing here\n";
        // The return value says that a reply came, and found says whether it held the version
        // line. The same info object is used again on purpose: found and newer are still true from
        // the call before and must be cleared.
        ASSERT_TRUE(site.ReadUpdateFile(11.0f, "BC:231116", info));
        EXPECT_FALSE(info.found);
        EXPECT_FALSE(info.newer);
        // The first line holds CONSTANT after 5000 other characters but no %version%, and the
        // second is 100000 characters without a line end. Neither may match, nor upset the
        // reading.
        body = std::string(5000, 'C') + "CONSTANT" + std::string(3000, ' ') + "\n" + std::string(100000, 'v');
        ASSERT_TRUE(site.ReadUpdateFile(11.0f, "BC:231116", info));
        EXPECT_FALSE(info.found);
    }
    const auto requests = server.Requests();
    // One request for each of the three reads, so nothing was repeated or answered from a cache.
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_EQ(requests[0].rfind("GET /updatefile.php HTTP/1.1\r\n", 0), 0u);
    EXPECT_NE(requests[0].find("\r\nAccept: text/*\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("\r\nUser-Agent: BRASK - SITE CONNECTION\r\n"), std::string::npos);
    // No server: no reply.
    const std::string base = server.Base();
    // From here nothing answers, and unlike a reply without the line this makes ReadUpdateFile
    // return false.
    server.Stop();
    {
        CSiteConnectionDlg site(nullptr, FALSE);
        EXPECT_FALSE(site.ReadUpdateFile(11.0f, "BC:231116", info));
    }
    MivoSettings() = saved;
}

TEST(UpdateFile, ASilentServerIsLeftWhenTheCheckIsCancelled)
{
    // An empty optional stands for no answer, so the request stays pending until something else
    // ends it.
    LocalHttpServer server([](const std::string&) -> std::optional<std::string> { return std::nullopt; });
    const CMivoSettings saved = MivoSettings();
    MivoSettings().siteAddress = server.Base().c_str();
    // The dialog is given a pointer to this flag. Being declared before the dialog, it is
    // destroyed after it.
    std::atomic<bool> cancel{false};
    CSiteConnectionDlg site(nullptr, FALSE);
    site.SetCancelFlag(&cancel);
    // The check below blocks this thread, so the flag has to be raised from another one, 200 ms
    // later when the request should be waiting.
    std::thread stopper([&] {
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        cancel = true;
    });
    const auto t0 = std::chrono::steady_clock::now();
    CUpdateInfo info;
    EXPECT_FALSE(site.ReadUpdateFile(11.0f, "BC:231116", info));
    // Well before the request's own 30 s limit: the flag ended it.
    EXPECT_LT(std::chrono::steady_clock::now() - t0, std::chrono::seconds(15));
    // A thread still joinable when destroyed ends the process, so it is joined before leaving the
    // test.
    stopper.join();
    server.Stop();
    MivoSettings() = saved;
}

namespace {

// The literals here are UTF-8 while the dialog texts are in code page 1252; without the conversion
// every accented letter would compare unequal.
CString SiteCp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// A shown site window after an update check against a server that answers with reply.
struct CheckedWindow {
    std::vector<CString> messages;
    CString status;
    CString action;
    bool actionEnabled = false;
    int progress = 0;
};

// Runs one check as version 11.0, build date 161123, and copies what the window shows into plain
// values, because the window no longer exists when the caller looks at them. The settings are put
// back before returning, so calls can follow one another with different servers.
CheckedWindow RunCheck(const std::string& siteAddress, const char* screenshot = nullptr)
{
    UiTestReset();
    const CMivoSettings saved = MivoSettings();
    MivoSettings().siteAddress = siteAddress.c_str();
    MivoSettings().version = 11.0f;
    MivoSettings().buildTag = "BC:231116";
    CheckedWindow got;
    {
        CSiteConnectionDlg site(nullptr, TRUE);
        EXPECT_NE(site.m_hWnd, nullptr);
        // The results are read straight after this call, so the check has to be complete when it
        // returns.
        CheckForUpdates(&site);
        auto* list = static_cast<CListBox*>(site.GetDlgItem(CSiteConnectionDlg::IDC_MESSAGES));
        for (int i = 0; list && i < list->GetCount(); ++i) {
            CString t;
            list->GetText(i, t);
            got.messages.push_back(t);
        }
        got.status = site.m_Status;
        CWnd* action = site.GetDlgItem(CSiteConnectionDlg::IDC_ACTION);
        action->GetWindowText(got.action);
        got.actionEnabled = action->IsWindowEnabled();
        got.progress = site.GetProgress();
        // Taken before the modal run below, which destroys the window.
        if (screenshot)
            UiTestSaveWindowImage(&site, screenshot);
        // The window then runs modally: "Installer" ends it with 1208.
        if (got.actionEnabled) {
            // The click must be queued first, as DoModal blocks until the button ends it. With the
            // button disabled there is nothing to click, and the modal run is left out.
            UiTestPushDialogStep([](CDialog& d) { UiTestClickButton(&d, CSiteConnectionDlg::IDC_ACTION); });
            EXPECT_EQ(site.DoModal(), CSiteConnectionDlg::IDC_ACTION);
            EXPECT_EQ(site.m_hWnd, nullptr);
        }
    }
    MivoSettings() = saved;
    return got;
}

}  // namespace

TEST(UpdateCheck, TheShownWindowAfterACheck)
{
    std::string body = UpdateReply("11.5.010117");
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return LocalHttpServer::Ok(body); });
    // 11.5 is above the program's 11.0, so the version alone makes this an update.
    CheckedWindow w = RunCheck(server.Base(), (std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images/site_update_check.png").c_str());
    EXPECT_EQ(w.messages, (std::vector<CString>{SiteCp("Verification de la disponibilité d'une nouvelle version en cours..."),
                                                SiteCp("Dernière version disponible: 11.5.010117"),
                                                "Une version plus recente est disponible"}));
    EXPECT_EQ(w.status, "Attente choix utilisateur...");
    EXPECT_EQ(w.action, "Installer");
    EXPECT_TRUE(w.actionEnabled);
    EXPECT_EQ(w.progress, 100);

    // The same version built later is newer; an older one built later is not.
    body = UpdateReply("11.0.010117");
    // 010117 reads as 170101, later than the program's 161123, with the version equal.
    EXPECT_TRUE(RunCheck(server.Base()).actionEnabled);
    body = UpdateReply("10.9.010117");
    w = RunCheck(server.Base());
    EXPECT_FALSE(w.actionEnabled);
    ASSERT_EQ(w.messages.size(), 3u);
    EXPECT_EQ(w.messages[2], SiteCp("Votre version est à jour"));

    // No version line: string 113, the button stays disabled (its label is set all the same).
    body = "<html>maintenance</html>\n";
    // The reply did arrive, yet without a version line the user sees the connection message, after
    // an empty entry where the version text would stand.
    w = RunCheck(server.Base());
    EXPECT_FALSE(w.actionEnabled);
    EXPECT_EQ(w.action, "Installer");
    EXPECT_EQ(w.messages, (std::vector<CString>{SiteCp("Verification de la disponibilité d'une nouvelle version en cours..."), "",
                                                "Connection impossible avec notre site internet"}));

    // A redirection is not followed: its target is never asked.
    body = "";
    // The redirection points at the first server, whose request count would grow if it were
    // followed. The count is taken before the check and compared after it.
    LocalHttpServer moved([&](const std::string&) -> std::optional<std::string> {
        return "HTTP/1.1 302 Found\r\nLocation: " + server.Base() + "/updatefile.php\r\nContent-Length: 0\r\n"
               "Connection: close\r\n\r\n";
    });
    const size_t before = server.Requests().size();
    EXPECT_FALSE(RunCheck(moved.Base()).actionEnabled);
    EXPECT_EQ(server.Requests().size(), before);
    const auto requests = moved.Requests();
    // Exactly one request also shows that the check does not try again after the 302.
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_NE(requests[0].find("\r\nAccept: text/*\r\n"), std::string::npos);
    EXPECT_NE(requests[0].find("\r\nUser-Agent: BRASK - SITE CONNECTION\r\n"), std::string::npos);

    // A site address longer than 63 characters is used whole.
    body = UpdateReply("11.5.010117");
    // The 80 added characters alone exceed 63, so a shortened address would show in the path the
    // server receives.
    const std::string longBase = server.Base() + "/" + std::string(80, 'p');
    EXPECT_TRUE(RunCheck(longBase).actionEnabled);
    EXPECT_EQ(server.Requests().back().rfind("GET /" + std::string(80, 'p') + "/updatefile.php ", 0), 0u);

    // A refused connection.
    const std::string base = server.Base();
    // The address is copied first, then the server stops, and the check meets a port where nobody
    // listens. This gives other texts than a reply without a version line.
    server.Stop();
    w = RunCheck(base);
    EXPECT_FALSE(w.actionEnabled);
    EXPECT_EQ(w.status, SiteCp("Le site internet ne peut pas être joint : vérifiez votre connexion à internet et votre pare-feu"));
    EXPECT_EQ(w.messages.back(), SiteCp("Connexion au serveur impossible: Verifiez que vous avez accès à internet"));
}

TEST(UpdateCheck, TheVideoLinkIsTheLastLineWhenItIsAWebAddress)
{
    std::string body;
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return LocalHttpServer::Ok(body); });
    const CMivoSettings saved = MivoSettings();
    MivoSettings().siteAddress = server.Base().c_str();
    // The expected link wherever the reply is refused, read from the settings so that the test
    // doesn't depend on its text.
    const CString builtIn = MivoSettings().videoLink;
    struct Case {
        const char* reply;
        CString link;
    } cases[] = {
        {"first\nhttps://videos.example/list?x=1\n", "https://videos.example/list?x=1"},
        {"http://a.example/v\r\nhttp://b.example/w", "http://b.example/w"},
        {"", builtIn},
        {"https://videos.example/\n\n", builtIn},            // the last line is empty
        {"file:///etc/passwd\n", builtIn},
        {"calc.exe\n", builtIn},
        {"https://a.example/x y\n", builtIn},
        {"javascript:alert(1)", builtIn},
    };
    for (const Case& c : cases) {
        body = c.reply;
        CSiteConnectionDlg site(nullptr, FALSE);
        CString link;
        GetVideoLink(&site, link);
        EXPECT_EQ(link, c.link) << c.reply;
    }
    EXPECT_EQ(server.Requests().front().rfind("GET /youtubelink.php HTTP/1.1\r\n", 0), 0u);
    server.Stop();
    // With the server stopped there is no reply to read, and the built-in link must still be
    // filled in.
    CSiteConnectionDlg site(nullptr, FALSE);
    CString link;
    GetVideoLink(&site, link);
    EXPECT_EQ(link, builtIn);
    MivoSettings() = saved;
}

TEST(SiteTexts, FoldAccentsAndStripTags)
{
    // The letters are written as code page 1252 bytes, one byte for each, which is the form
    // FoldAccents works on.
    CString t = "\xE9\xE8\xEA \xC8\xCA \xC0\xC2\xC4 \xE0\xE2\xE4 \xE7 \xFB\xFC\xF9 \xF6\xF4 \xD4\xD6 \xC9\xEF";
    FoldAccents(t);
    EXPECT_EQ(t, "eee EE AAA aaa c uuu oo OO \xC9\xEF");   // É and ï are not in the list
    // The flag carries the tag state from one piece of text to the next. The first piece ends
    // within an open tag, so the second loses everything up to its first > and keeps ADD=w; its
    // final < opens a tag again, and the flag stays true.
    bool inside = false;
    CString a = "x<b>y</b><a href=";
    StripHtmlTags(a, inside);
    EXPECT_EQ(a, "xy");
    EXPECT_TRUE(inside);
    CString b = "\"z\">ADD=w<";
    StripHtmlTags(b, inside);
    EXPECT_EQ(b, "ADD=w");
    EXPECT_TRUE(inside);
}

TEST(SupportReply, ArgumentsAreFoundInTheFirstTenChunksOutsideTags)
{
    // Passes the size explicitly and returns a std::string, so that the cases below compare with
    // plain literals.
    auto find = [](const std::string& s) { return std::string(COnLineSupport::FindArguments(s.data(), s.size()).GetString()); };
    EXPECT_EQ(find("<html><body>ADD=-connect h.example:6000 -noregistry</body>"), "-connect h.example:6000 -noregistry");
    // In the tenth chunk, yes; only after it, no.
    EXPECT_EQ(find(std::string(9 * 1023, 'x') + "ADD=-connect a:1"), "-connect a:1");
    EXPECT_EQ(find(std::string(10 * 1023, 'x') + "ADD=-connect a:1"), "");
    // Inside a tag, even one that spans two chunks.
    EXPECT_EQ(find("<meta ADD=-connect a:1>"), "");
    // 1020 + 3 = 1023 bytes: the tag opens at the very end of the first chunk and ADD= lies in the
    // second. It is ignored only if the tag state survives the change of chunk.
    EXPECT_EQ(find(std::string(1020, 'x') + "<a " + std::string(50, ' ') + "ADD=-connect a:1>"), "");
    // To the end of the chunk only.
    EXPECT_EQ(find(std::string(1010, 'x') + "ADD=abcdefghijklmnop"), "abcdefghi");

    std::vector<CString> args;
    // Surrounding blanks and line ends are dropped, and the two options may come in either order.
    EXPECT_TRUE(COnLineSupport::SplitArguments(" -connect help.example:6000 -noregistry\r\n", args));
    EXPECT_EQ(args, (std::vector<CString>{"-connect", "help.example:6000", "-noregistry"}));
    EXPECT_TRUE(COnLineSupport::SplitArguments("-noregistry -connect 10.0.0.5:5500", args));
    // The words go to a started program, so one unknown word refuses the whole text. Also refused
    // are a missing, repeated or malformed endpoint, a port of 0 or above 65535, a host beginning
    // with a dash, and an endpoint without -connect.
    for (const char* bad : {"", "-connect", "-connect help.example", "-connect help.example:0",
                            "-connect help.example:70000", "-connect -noregistry", "-connect a:1 -connect b:2",
                            "-connect a:1 -autoreconnect", "-connect a:1;touch /tmp/x", "-connect a:1 b:2",
                            "-connect -x.example:5", "help.example:6000"}) {
        // A refused text must leave the caller's list as it was; the marker would show a partial
        // result.
        args = {"kept"};
        EXPECT_FALSE(COnLineSupport::SplitArguments(bad, args)) << bad;
        EXPECT_EQ(args, (std::vector<CString>{"kept"})) << bad;
    }
}

TEST_F(SupportTest, WithoutAnAnswerTheBuiltInEndpoint)
{
    // This page has no ADD=, so the dialog has to fall back on its own endpoint.
    std::string answer = LocalHttpServer::Ok("<html>Bienvenue</html>", "text/html");
    LocalHttpServer server([&](const std::string&) -> std::optional<std::string> { return answer; });
    // Accented letters in the site's path are folded in the request.
    MivoSettings().siteAddress = (server.Base() + "/aid\xE9").c_str();
    // The dialog ends with IDCANCEL even though the program was started, so success shows only in
    // the recorded arguments.
    EXPECT_EQ(Run(3), IDCANCEL);   // "4"
    EXPECT_EQ(Started(), (std::vector<std::string>{"-connect", "support.tornvale.example:5501", "-noregistry"}));
    EXPECT_EQ(Run(0), IDCANCEL);   // "1"
    // The built-in port depends on the chosen number: 5500 for the first entry, 5501 for the
    // fourth.
    EXPECT_EQ(Started(), (std::vector<std::string>{"-connect", "support.tornvale.example:5500", "-noregistry"}));
    auto requests = server.Requests();
    ASSERT_EQ(requests.size(), 2u);
    // The code sent is the zero-based index, 3 for the entry "4", and the accented letter of the
    // address arrives as a plain e.
    EXPECT_EQ(requests[0].rfind("GET /aide/supportAdd.php?code=3&prod=11020161&amail=support@tornvale.example"
                                "&TornvaleVersion=11.000000 HTTP/1.1\r\n", 0), 0u) << requests[0];
    EXPECT_NE(requests[0].find("\r\nUser-Agent: BRASK - SITE CONNECTION\r\n"), std::string::npos);
    EXPECT_EQ(requests[1].rfind("GET /aide/supportAdd.php?code=0&", 0), 0u);

    // A well-formed answer: its arguments; a malformed one: the built-in endpoint.
    answer = LocalHttpServer::Ok("<p>ADD=-connect helper.example:6100 -noregistry</p>", "text/html");
    Run(1);
    EXPECT_EQ(Started(), (std::vector<std::string>{"-connect", "helper.example:6100", "-noregistry"}));
    answer = LocalHttpServer::Ok("ADD=-connect helper.example:6100 -autoreconnect", "text/html");
    Run(1);
    // The endpoint in that answer was well formed, but the extra option refuses all of it; nothing
    // is kept in part.
    EXPECT_EQ(Started(), (std::vector<std::string>{"-connect", "support.tornvale.example:5500", "-noregistry"}));
    // No site at all.
    server.Stop();
    // The fallback needs no reply at all, so support can be started even when the site is down.
    Run(3);
    EXPECT_EQ(Started(), (std::vector<std::string>{"-connect", "support.tornvale.example:5501", "-noregistry"}));
}
