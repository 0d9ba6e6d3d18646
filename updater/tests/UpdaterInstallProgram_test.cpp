// The real updater installing, rolling back and being killed, as a child process in a
// temporary root against the loopback site: the application tree compared by sha256sum
// snapshots, the log read by iconv, the registry store's file, the INI file, the site's
// request log.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>

#include <chrono>
#include <fstream>
#include <iostream>
#include <sstream>
#include <thread>

#include "HttpsTestSite.h"
#include "LoopbackSite.h"
#include "ProgramRoot.h"
#include "UpdateFileTestUtil.h"

using namespace updater_test;

namespace {

// Every entry below the folder with its kind, permission bits and, for files, sha256sum's
// digest (the judge shares nothing with the updater).
std::string Tree(const std::string& folder)
{
    return Capture("cd " + Quote(folder) + " && find . -mindepth 1 -printf '%p %y %m\\n' | sort && "
                   "find . -type f -print0 | sort -z | xargs -0 -r sha256sum");
}

std::string Script(const std::string& version)
{
    return "#!/bin/sh\necho \"tool " + version + "\"\n";
}

class UpdaterInstallTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (MakerPublicKeys().empty())
            GTEST_SKIP() << "built without MIVO_UPDATER_KEYS: every description is refused";
        app = root.dir / "app";
        WriteBytes(app + "/tool", Script("1.0"));
        ::chmod((app + "/tool").c_str(), 0755);
        WriteBytes(app + "/readme.txt", "old readme\n");
        ::mkdir((app + "/conf").c_str(), 0755);
        WriteBytes(app + "/conf/app.ini", "[Main]\nmode=old\n");
        registry = root.dir / "config/mivo/registry/software.kaldo.reg";
        RunShell("mkdir -p " + Quote(root.dir / "config/mivo/registry"));
        WriteBytes(registry, "[Software\\KALDO\\TestApp]\ncount=sz:old text\n");
        // The archive: a script with its execute bit that writes its marker.
        const std::string pack = root.dir / "tmp/pack";
        RunShell("mkdir -p " + Quote(pack));
        WriteBytes(pack + "/run.sh", "#!/bin/sh\necho ran >\"$1\"\n");
        ::chmod((pack + "/run.sh").c_str(), 0755);
        WriteBytes(pack + "/doc.txt", "packed notes\n");
        EXPECT_EQ(RunShell("cd " + Quote(pack) + " && zip -q -X ../pack.zip run.sh doc.txt"), 0);
        packZip = ReadBytes(root.dir / "tmp/pack.zip");
        newTool = Script("2.0");
        newReadme = "new readme\n";
    }
    void Publish(const std::string& path, const std::string& bytes)
    {
        const std::string local = root.dir / "tmp/pub";
        WriteSigned(local, bytes);
        site.Put(path, {ReadBytes(local), kDate1});
        site.Put(path + ".sig", {ReadBytes(local + ".sig"), kDate1});
    }
    std::string Download(const std::string& name, const std::string& bytes)
    {
        site.Put("/" + name, {bytes, kDate1});
        return "<ACTION type=\"download\"><LOCATION>" + site.Url("/" + name) + "</LOCATION><DESTINATION>%updatertemp%"
               "</DESTINATION><SHA256>" + Sha256HexOf(bytes) + "</SHA256></ACTION>";
    }
    static std::string Copy(const std::string& from, const std::string& to)
    {
        return "<ACTION type=\"copy\"><OLDLOCATION>" + from + "</OLDLOCATION><NEWLOCATION>" + to +
               "</NEWLOCATION><OVERWRITE>true</OVERWRITE></ACTION>";
    }
    // The update: the tool and the readme replaced, the archive extracted and its script run
    // (WAIT), its marker copied by the next file (so the run had ended), an INI value, two
    // registry values, a shortcut; `more` goes at the end of the files.
    void PublishUpdate(const std::string& more = "", const std::string& general = "", const std::string& after = "")
    {
        Publish("/updatefile.xml",
                "<UPDATEINFO><GENERAL><VERSION>11.5.010127</VERSION><SELFUPDATE>false</SELFUPDATE>"
                "<ENABLEROLLBACK>true</ENABLEROLLBACK>" + general + "</GENERAL>" + after +
                "<SECTIONS><SECTION name=\"main\" version=\"11.5\" title=\"Mivo\"/></SECTIONS>"
                "<FILES>"
                "<FILE name=\"tool\" section=\"main\">" + Download("tool", newTool) + Copy("%updatertemp%tool", "%app%tool") +
                "</FILE>"
                "<FILE name=\"readme\" section=\"main\">" + Download("readme.txt", newReadme) +
                Copy("%updatertemp%readme.txt", "%app%readme.txt") + "</FILE>"
                "<FILE name=\"pack\" section=\"main\">" + Download("pack.zip", packZip) +
                "<ACTION type=\"unzip\"><LOCATION>%updatertemp%pack.zip</LOCATION><DESTINATION>%app%pack</DESTINATION>"
                "</ACTION><ACTION type=\"run\"><LOCATION>%app%pack/run.sh</LOCATION><PARAMETERS>\"%app%pack/marker\""
                "</PARAMETERS><WAIT>true</WAIT></ACTION></FILE>"
                "<FILE name=\"marker\" section=\"main\">" + Copy("%app%pack/marker", "%app%marker.txt") + "</FILE>" +
                more +
                "</FILES>"
                "<INI><ITEM><LOCATION>%app%conf/app.ini</LOCATION><GROUP>Main</GROUP><KEY>mode</KEY><VALUE>new</VALUE>"
                "</ITEM><ITEM><LOCATION>%app%conf/more/extra.ini</LOCATION><GROUP>G</GROUP><KEY>k</KEY><VALUE>v</VALUE>"
                "</ITEM></INI>"
                "<REGISTRY><ITEM type=\"dword\"><KEY>HKEY_CURRENT_USER\\Software\\KALDO\\TestApp\\count</KEY>"
                "<VALUE>42</VALUE></ITEM><ITEM type=\"dword\"><KEY>HKEY_CURRENT_USER\\Software\\KALDO\\TestApp\\bad</KEY>"
                "<VALUE>abc</VALUE></ITEM></REGISTRY>"
                "<SHORTCUTS><SHORTCUT><TARGETFILE>%app%tool</TARGETFILE><LINKFILE>%menustartcurrentuser%Tool.lnk"
                "</LINKFILE><DESCRIPTION>The tool</DESCRIPTION></SHORTCUT></SHORTCUTS>"
                "</UPDATEINFO>");
    }
    std::vector<std::string> Arguments(const std::string& mode = "hidden") const
    {
        return {"-cvers=11.0.231116", "-mode", mode, "-applocation", app + "/" + appProgram, "-updatefile",
                site.Url("/updatefile.xml")};
    }
    std::string ArgumentLine(const std::string& mode = "hidden") const
    {
        std::string line;
        for (const std::string& a : Arguments(mode))
            line += Quote(a) + " ";
        return line;
    }
    std::string Registry() const { return ReadBytes(registry); }
    std::string DownloadFolder() const { return root.PrivateFolder() + "/updater_temp_Mivo/11.0.161123"; }
    std::string StateFolder() const { return root.dir / "state/mivo/updater/Mivo"; }

    ProgramRoot root;
    Site site;
    std::string app, registry, packZip, newTool, newReadme;
    // The application's program in the application folder (what -applocation names).
    std::string appProgram = "tool";
};

}  // namespace

TEST_F(UpdaterInstallTest, HiddenUpdateInstallsEverythingAndRecordsIt)
{
    PublishUpdate();
    ASSERT_EQ(root.Run(ArgumentLine()), 0);
    const std::vector<std::string> log = root.Log();
    const std::vector<std::string> tasks = Pick(log, {"starting task: ", "task ready: "});
    const std::vector<std::string> expected = {
        "task ready: TASK_INIT",           "starting task: TASK_CHECKVERSION", "task ready: TASK_CHECKVERSION",
        "starting task: TASK_HTMLMESSAGE", "task ready: TASK_HTMLMESSAGE",     "starting task: TASK_LICENSE",
        "task ready: TASK_LICENSE",        "starting task: TASK_SELECTUPDATE", "task ready: TASK_SELECTUPDATE",
        "starting task: TASK_DOWNLOAD",    "task ready: TASK_DOWNLOAD",        "starting task: TASK_INSTALL",
        "task ready: TASK_INSTALL",
    };
    std::string all;
    for (const std::string& l : log)
        all += l + "\n";
    EXPECT_EQ(tasks, expected) << all;
    EXPECT_FALSE(Pick(log, {"temporary update files deleted"}).empty());
    // The files are the served ones; the program runs as the new version.
    EXPECT_EQ(Sha256FileHexOf(app + "/tool"), Sha256HexOf(newTool));
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), newReadme);
    EXPECT_EQ(Capture("stat -c %a " + Quote(app + "/pack/run.sh")), "755\n");
    EXPECT_EQ(ReadBytes(app + "/pack/doc.txt"), "packed notes\n");
    EXPECT_EQ(ReadBytes(app + "/marker.txt"), "ran\n");   // the script had ended before the next file
    EXPECT_NE(ReadBytes(app + "/conf/app.ini").find("mode=new"), std::string::npos);
    EXPECT_NE(ReadBytes(app + "/conf/more/extra.ini").find("k=v"), std::string::npos);
    EXPECT_NE(Registry().find("count=dword:42\n"), std::string::npos) << Registry();
    EXPECT_NE(Registry().find("bad=dword:0\n"), std::string::npos) << Registry();
    const std::string shortcut = root.dir / "data/applications/Tool.desktop";
    EXPECT_EQ(RunShell("desktop-file-validate " + Quote(shortcut)), 0) << ReadBytes(shortcut);
    // The records: sections, version, restore information.
    const std::string sections = ReadBytes(app + "/sections_Mivo.xml");
    EXPECT_NE(sections.find("name=\"main\""), std::string::npos) << sections;
    EXPECT_NE(sections.find("version=\"11.5\""), std::string::npos) << sections;
    EXPECT_EQ(RunShell("xmllint --noout " + Quote(app + "/sections_Mivo.xml")), 0);
    EXPECT_NE(ReadBytes(app + "/settings.ini").find("version=11.5.270101"), std::string::npos);
    EXPECT_EQ(RunShell("xmllint --noout " + Quote(StateFolder() + "/restoreinfo.xml")), 0);
    EXPECT_FALSE(FileExists(StateFolder() + "/rollback-journal.xml"));
    // The downloads and their resume markers are gone; the backups stay for a restore.
    EXPECT_EQ(Capture("find " + Quote(DownloadFolder()) + " -path '*/rollback' -prune -o -type f -print"), "");
    // One saved copy per item, under rollback/<n>/ with the item's own path.
    EXPECT_NE(Capture("find " + Quote(DownloadFolder() + "/rollback") + " -path '*" + app + "/tool' -type f -print"), "");
    for (const std::string& g : site.Gets())
        EXPECT_EQ(g.find("/../"), std::string::npos);
}

// The road through the wizard: the real updater in mode "full" on an X server of its own,
// driven by xdotool as a user would (the mouse on the wizard's buttons, the licence's
// "I accept"), each page photographed; the installed tree is the hidden run's.
class UpdaterFullModeTest : public UpdaterInstallTest {
protected:
    // The program as shipped: in the language of its settings (French).
    void SetUp() override
    {
        UpdaterInstallTest::SetUp();
        root.ShipLanguageFiles();
    }
    // Runs the wizard with the driver's steps (bash lines using wait_log, shot, click_next,
    // click_page X Y); the driver's exit status.
    int RunWizard(const std::string& steps, const std::string& shots, const std::string& env = "")
    {
        const std::string xrun = std::string(MIVO_SOURCE_DIR) + "/usinages/app/tests/xrun.sh";
        const std::string script = root.dir / "drive.sh";
        WriteBytes(script,
                   "set -u\n"
                   "log=" + Quote(root.LogPath()) + "\nshots=" + Quote(shots) + "\n"
                   "mkdir -p \"$shots\"\n" +
                   root.Env() + env + " QT_QPA_PLATFORM=xcb DISPLAY=\"$DISPLAY\" " + Quote(root.program) + " " +
                   ArgumentLine("full") + " >" + Quote(root.dir / "updater.err") + " 2>&1 &\n"
                   "pid=$!\n"
                   "has() { iconv -f UTF-16LE -t UTF-8 \"$log\" 2>/dev/null | grep -q -- \"$1\"; }\n"
                   "wait_log() { for _ in $(seq 1 300); do has \"$1\" && { sleep 0.4; return 0; }; sleep 0.1; done;"
                   " echo \"no $1\" >&2; return 1; }\n"
                   "win=''\nfor _ in $(seq 1 300); do win=$(xdotool search --name '^Updater - .*Mivo$' 2>/dev/null | head -1);"
                   " [ -n \"$win\" ] && break; sleep 0.1; done\n"
                   "[ -n \"$win\" ] || { echo 'no window' >&2; kill $pid; exit 3; }\n"
                   // The wizard's window is made anew when the message's web view first
                   // shows in it: looked up again before each use (by the caption's frame, which
                   // holds in every language). A grab of a window gone hangs the X server's other
                   // clients: each grab is bounded.
                   "refind() { local w; w=$(xdotool search --onlyvisible --name '^Updater - .*Mivo$' 2>/dev/null | head -1);"
                   " [ -n \"$w\" ] && win=$w; }\n"
                   "geo() { refind; eval $(xdotool getwindowgeometry --shell \"$win\"); }\n"
                   "shot() { sleep 0.3; refind; timeout 20 import -window \"$win\" \"$shots/$1.png\"; }\n"
                   // Next and Finish share the place left of Cancel: 11 px from the right edge,
                   // two buttons of 80 px with the layout's spacing.
                   "click_next() { geo; xdotool mousemove --window \"$win\" $((WIDTH - 11 - 80 - 6 - 40)) $((HEIGHT - 24))"
                   " click 1; sleep 0.3; }\n"
                   "click_at() { refind; xdotool mousemove --window \"$win\" $1 $2 click 1; sleep 0.3; }\n"
                   // The modal dialog over the wizard: the other visible window of the program.
                   "dialog() { dlg=''; for _ in $(seq 1 300); do for w in $(xdotool search --onlyvisible --name . 2>/dev/null);"
                   " do [ \"$w\" != \"$win\" ] && dlg=$w; done; [ -n \"$dlg\" ] && { sleep 0.4; dialog_row; return 0; }; sleep 0.1;"
                   " done; echo 'no dialog' >&2; return 1; }\n"
                   // The dialog's buttons: their row is 25 px above the bottom as the dialog first
                   // shows (details unfold under it); DW is its width.
                   "dialog_row() { eval $(xdotool getwindowgeometry --shell \"$dlg\"); DW=$WIDTH; DY=$((HEIGHT - 25)); }\n"
                   "dialog_click() { xdotool mousemove --window \"$dlg\" $1 $DY click 1; sleep 0.4; }\n"
                   // A message dialog's buttons (200 units wide): the first is under 85 units whether
                   // it is alone (74 to 124) or has a second (46 or 47 to 97), the second under 128.
                   "dialog_first() { dialog_click $((DW * 85 / 200)); }\n"
                   "dialog_second() { dialog_click $((DW * 128 / 200)); }\n"
                   "dialog_shot() { timeout 20 import -window \"$dlg\" \"$shots/$1.png\"; }\n" +
                   steps +
                   "\nfor _ in $(seq 1 300); do kill -0 $pid 2>/dev/null || break; sleep 0.1; done\n"
                   "kill -0 $pid 2>/dev/null && { kill $pid; echo 'still running' >&2; exit 4; }\n"
                   "wait $pid\n");
        const int status = RunShell(Quote(xrun) + " -screen 0 1024x768x24 -- bash " + Quote(script));
        if (status != 0)
            std::cerr << "the updater's output:\n" << ReadBytes(root.dir / "updater.err") << "\n";
        return status;
    }
};

TEST_F(UpdaterFullModeTest, TheWizardInstallsWhatTheHiddenRunInstalls)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, Xvfb or ImageMagick missing";
    if (!HttpsTestSiteAvailable())
        GTEST_SKIP() << "openssl, certutil or python3 missing (the message's https site)";
    // The maker's message on a loopback https site whose test authority only this HOME's
    // certificate store trusts.
    RunShell("mkdir -p " + Quote(root.dir / "site") + " " + Quote(root.dir / "keys"));
    WriteBytes(root.dir / "site/message.html",
               "<!DOCTYPE html><html><head><meta charset=\"utf-8\"><style>body{font:14px sans-serif;margin:12px}"
               "h3{color:#1b4f8a}</style></head><body><h3>Mivo 11.5 est disponible</h3><p>Cette version apporte des "
               "trajectoires plus rapides, de nouveaux post-processeurs et l'import des esquisses de Quillo.</p>"
               "<p>Fermez Mivo avant de continuer : la mise \xc3\xa0 jour remplace ses fichiers.</p>"
               "<p><a href=\"https://example.org/nouveautes\">Toutes les nouveaut\xc3\xa9s</a></p></body></html>");
    HttpsTestSite message(root.dir / "site", root.dir / "keys", root.dir.path());
    ASSERT_TRUE(message.Running());
    PublishUpdate("", "<LICENSE>Licence d'utilisation de Mivo 11.5.\nLisez-la avant d'installer.</LICENSE>",
                  "<HTMLMESSAGE><URL>" + message.Url("/message.html") + "</URL><TIME>1</TIME></HTMLMESSAGE>"
                  "<FEATURES><FEATURE><TEXT>Nouveaux post-processeurs</TEXT><LINK>https://example.org/a</LINK>"
                  "</FEATURE><FEATURE><TEXT>Trajectoires plus rapides</TEXT><LINK>https://example.org/b</LINK>"
                  "</FEATURE></FEATURES>");
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") && std::string(std::getenv("MIVO_DOC_IMAGES")) == "1"
                                  ? std::string(MIVO_SOURCE_DIR) + "/docs/images"
                                  : root.dir / "shots";
    // The licence radio "I accept": the page's first control below the licence text. The
    // message page: its page loaded and its count-down of one second over, Next.
    const int status = RunWizard("wait_log 'task ready: TASK_INIT'; shot updater-full-welcome; click_next\n"
                                 "wait_log 'task ready: TASK_CHECKVERSION'; shot updater-full-check; click_next\n"
                                 "wait_log 'starting task: TASK_HTMLMESSAGE'; sleep 4; shot updater-full-html; click_next\n"
                                 "wait_log 'starting task: TASK_LICENSE'; shot updater-full-license\n"
                                 "geo; click_at 18 $((HEIGHT - 115)); click_next\n"
                                 "wait_log 'starting task: TASK_SELECTUPDATE'; shot updater-full-select; click_next\n"
                                 "wait_log 'starting task: TASK_DOWNLOAD'; shot updater-full-download\n"
                                 "wait_log 'task ready: TASK_DOWNLOAD'; click_next\n"
                                 "wait_log 'starting task: TASK_INSTALL'\n"
                                 "wait_log 'task ready: TASK_INSTALL'; shot updater-full-finish; click_next\n",
                                 shots, ::geteuid() == 0 ? "QTWEBENGINE_DISABLE_SANDBOX=1" : "");
    EXPECT_EQ(status, 0);
    const std::vector<std::string> log = root.Log();
    std::string all;
    for (const std::string& l : log)
        all += l + "\n";
    const std::vector<std::string> expected = {
        "task ready: TASK_INIT",           "starting task: TASK_CHECKVERSION", "task ready: TASK_CHECKVERSION",
        "starting task: TASK_HTMLMESSAGE", "task ready: TASK_HTMLMESSAGE",     "starting task: TASK_LICENSE",
        "task ready: TASK_LICENSE",        "starting task: TASK_SELECTUPDATE", "task ready: TASK_SELECTUPDATE",
        "starting task: TASK_DOWNLOAD",    "task ready: TASK_DOWNLOAD",        "starting task: TASK_INSTALL",
        "task ready: TASK_INSTALL",
    };
    EXPECT_EQ(Pick(log, {"starting task: ", "task ready: "}), expected) << all;
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), newReadme);
    EXPECT_EQ(ReadBytes(app + "/marker.txt"), "ran\n");
    EXPECT_NE(ReadBytes(app + "/settings.ini").find("version=11.5.270101"), std::string::npos);
    EXPECT_TRUE(FileExists(root.dir / "data/applications/Tool.desktop"));
    EXPECT_TRUE(Pick(log, {"HTML MESSAGE: refused"}).empty()) << all;
    for (const char* page : {"welcome", "check", "html", "license", "select", "download", "finish"})
        EXPECT_TRUE(FileExists(shots + "/updater-full-" + page + ".png")) << page;
}

// A payload answered 500: the error dialog with its details, then the rollback page, and the
// tree as it was. Unticking the only section: nothing of it is installed.
TEST_F(UpdaterFullModeTest, AnErrorRollsBackAndAnUntickedSectionInstallsNothing)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, Xvfb or ImageMagick missing";
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") && std::string(std::getenv("MIVO_DOC_IMAGES")) == "1"
                                  ? std::string(MIVO_SOURCE_DIR) + "/docs/images"
                                  : root.dir / "shots";
    PublishUpdate();
    site.Put("/readme.txt", {"", kDate1, 500});
    const std::string before = Tree(app);
    // More (details; they unfold under the buttons), then OK: the rollback runs; its Finish
    // ends the run.
    int status = RunWizard("wait_log 'task ready: TASK_INIT'; click_next\n"
                           "wait_log 'task ready: TASK_CHECKVERSION'; click_next\n"
                           "wait_log 'starting task: TASK_SELECTUPDATE'; click_next\n"
                           "dialog; dialog_shot updater-error-road; dialog_second; dialog_shot updater-error-road-details; dialog_first\n"
                           "wait_log 'starting task: TASK_ROLLBACK'; shot updater-full-rollback\n"
                           "wait_log 'task ready: TASK_ROLLBACK'; click_next\n",
                           shots);
    EXPECT_EQ(status, 0);
    std::vector<std::string> log = root.Log();
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_ROLLBACK");
    EXPECT_TRUE(Pick(log, {"starting task: TASK_INSTALL"}).empty());
    EXPECT_EQ(Tree(app), before);
    EXPECT_TRUE(FileExists(shots + "/updater-error-road-details.png"));
    EXPECT_TRUE(FileExists(shots + "/updater-full-rollback.png"));

    // The only section unticked (its box, left of its title in the tree): no file of it.
    RunShell("rm -f " + Quote(root.LogPath()));
    PublishUpdate();   // the payload served again
    status = RunWizard("wait_log 'task ready: TASK_INIT'; click_next\n"
                       "wait_log 'task ready: TASK_CHECKVERSION'; click_next\n"
                       "wait_log 'starting task: TASK_SELECTUPDATE'; click_at 37 149; shot updater-full-select-unticked;"
                       " click_next\n"
                       "wait_log 'task ready: TASK_DOWNLOAD'; click_next\n"
                       "wait_log 'task ready: TASK_INSTALL'; click_next\n",
                       shots);
    EXPECT_EQ(status, 0);
    log = root.Log();
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_INSTALL");
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 1.0\n");
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "old readme\n");
    EXPECT_FALSE(FileExists(app + "/marker.txt"));
}

// A proxy that wants credentials the settings lack: the wizard's authentication dialog,
// answered through its window (the password typed, "Save credentials" ticked, OK); the run
// goes on through the proxy with them, and settings.ini keeps the protected form only.
TEST_F(UpdaterFullModeTest, TheProxysQuestionIsAnsweredInTheAuthenticationDialog)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, Xvfb or ImageMagick missing";
    PublishUpdate();
    Site proxy;
    proxy.relayTo = &site;
    proxy.proxyAuthorization = "Basic cHJveHl1c2VyOnMzY3JldC1wcm94eQ==";   // proxyuser:s3cret-proxy
    WriteBytes(app + "/settings.ini", "[PROXY]\r\nTYPE=manual\r\nHTTP=" + proxy.server.Base().substr(7) + "\r\n");
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") && std::string(std::getenv("MIVO_DOC_IMAGES")) == "1"
                                  ? std::string(MIVO_SOURCE_DIR) + "/docs/images"
                                  : root.dir / "shots";
    const int status = RunWizard("wait_log 'task ready: TASK_INIT'; click_next\n"
                                 "dialog\n"
                                 "xdotool windowfocus --sync \"$dlg\"; sleep 0.2; xdotool type --delay 20 's3cret-proxy'; sleep 0.2; xdotool key Tab; sleep 0.2;"
                                 " xdotool key space; sleep 0.2; dialog_shot updater-authentication-road;"
                                 " dialog_click $((DW * 176 / 267))\n"
                                 "wait_log 'task ready: TASK_CHECKVERSION'; click_next\n"
                                 "wait_log 'starting task: TASK_SELECTUPDATE'; click_next\n"
                                 "wait_log 'task ready: TASK_DOWNLOAD'; click_next\n"
                                 "wait_log 'task ready: TASK_INSTALL'; click_next\n",
                                 shots, "USER=proxyuser");
    EXPECT_EQ(status, 0);
    const std::vector<std::string> log = root.Log();
    std::string all;
    for (const std::string& l : log)
        all += l + "\n";
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_INSTALL") << all;
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    EXPECT_TRUE(site.Gets().empty());   // everything came through the proxy
    bool authorized = false;
    for (const std::string& g : proxy.Gets())
        authorized = authorized || LocalHttpServer::Header(g, "Proxy-Authorization") == proxy.proxyAuthorization;
    EXPECT_TRUE(authorized);
    const std::string ini = ReadBytes(app + "/settings.ini");
    EXPECT_NE(ini.find("username=proxyuser"), std::string::npos) << ini;
    EXPECT_NE(ini.find("password=mivo-protected:"), std::string::npos) << ini;
    EXPECT_NE(RunShell("grep -rq s3cret " + Quote(app + "/settings.ini")), 0);
    EXPECT_EQ(all.find("s3cret"), std::string::npos);
    EXPECT_TRUE(FileExists(shots + "/updater-authentication-road.png"));
}

// The same proxy in a hidden run: no one is asked, the proxy's 407 stands and nothing is
// installed.
TEST_F(UpdaterInstallTest, AHiddenRunAsksNoOneForTheProxysCredentials)
{
    PublishUpdate();
    Site proxy;
    proxy.relayTo = &site;
    proxy.proxyAuthorization = "Basic cHJveHl1c2VyOnMzY3JldC1wcm94eQ==";
    WriteBytes(app + "/settings.ini", "[PROXY]\r\nTYPE=manual\r\nHTTP=" + proxy.server.Base().substr(7) + "\r\n");
    EXPECT_EQ(root.Run(ArgumentLine()), 0);
    const std::vector<std::string> log = root.Log();
    std::string all;
    for (const std::string& l : log)
        all += l + "\n";
    EXPECT_FALSE(Pick(log, {"PROXY_INFO: proxy authentication required, no user name or password"}).empty()) << all;
    EXPECT_TRUE(Pick(log, {"asking the user"}).empty()) << all;
    EXPECT_TRUE(Pick(log, {"starting task: TASK_INSTALL"}).empty()) << all;
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 1.0\n");
    EXPECT_TRUE(site.Gets().empty());
}

// The close-application question of the installation closed with Escape: the answer is no,
// the application keeps running, the installation ends in its error and the rollback puts the
// tree back.
TEST_F(UpdaterFullModeTest, TheCloseQuestionClosedWithEscapeLeavesTheApplicationRunning)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, Xvfb or ImageMagick missing";
    // The application runs under a name of this test's own: other tests running at the same
    // time close programs by their names too.
    appProgram = "closeq_" + std::to_string(::getpid());
    WriteBytes(app + "/" + appProgram, Script("1.0"));
    ::chmod((app + "/" + appProgram).c_str(), 0755);
    RunShell("mkdir -p " + Quote(root.dir / "running") + " && cp /bin/sleep " + Quote(root.dir / ("running/" + appProgram)));
    const std::string pid = Capture(Quote(root.dir / ("running/" + appProgram)) + " 900 >/dev/null 2>&1 & echo $!");
    ASSERT_FALSE(pid.empty());
    std::this_thread::sleep_for(std::chrono::milliseconds(300));
    PublishUpdate("", "<CLOSEAPPLICATION>true</CLOSEAPPLICATION>");
    const std::string before = Tree(app);
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") && std::string(std::getenv("MIVO_DOC_IMAGES")) == "1"
                                  ? std::string(MIVO_SOURCE_DIR) + "/docs/images"
                                  : root.dir / "shots";
    const int status = RunWizard("wait_log 'task ready: TASK_INIT'; click_next\n"
                                 "wait_log 'task ready: TASK_CHECKVERSION'; click_next\n"
                                 "wait_log 'starting task: TASK_SELECTUPDATE'; click_next\n"
                                 "wait_log 'task ready: TASK_DOWNLOAD'; click_next\n"
                                 "dialog; dialog_shot updater-close-question-road;"
                                 " xdotool windowfocus --sync \"$dlg\"; sleep 0.2; xdotool key Escape; sleep 1\n"
                                 "wait_log 'QUESTIONANSWER_ID'; dialog; dialog_first\n"
                                 "wait_log 'task ready: TASK_ROLLBACK'; click_next\n",
                                 shots);
    EXPECT_EQ(status, 0);
    const std::vector<std::string> log = root.Log();
    std::string all;
    for (const std::string& l : log)
        all += l + "\n";
    EXPECT_FALSE(Pick(log, {"QUESTIONANSWER_ID: question: 2 -> answer: 1"}).empty()) << all;
    EXPECT_TRUE(Pick(log, {"QUESTIONANSWER_ID: question: 2 -> answer: 0"}).empty()) << all;
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_ROLLBACK");
    EXPECT_TRUE(ProgramRuns(std::stoi(pid))) << "the application was ended\n" << all;
    EXPECT_EQ(Tree(app), before);
    ::kill(std::stoi(pid), SIGKILL);
}

TEST_F(UpdaterInstallTest, AFailureDuringTheInstallationPutsEverythingBack)
{
    struct Case {
        const char* what;
        std::string more;
        bool installs;   // the failure comes during the installation (not the download)
    } cases[] = {
        {"a run action naming a missing program",
         "<FILE name=\"late\"><ACTION type=\"run\"><LOCATION>%app%missing-program</LOCATION></ACTION></FILE>", true},
        {"a second payload answered 500", "", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        PublishUpdate(c.more);
        if (!c.installs)
            site.Put("/readme.txt", {"", kDate1, 500});
        const std::string before = Tree(app);
        const std::string registryBefore = Registry();
        ASSERT_EQ(root.Run(ArgumentLine()), 0);
        const std::vector<std::string> log = root.Log();
        EXPECT_EQ(LastTaskReady(log), "task ready: TASK_ROLLBACK");
        EXPECT_EQ(Pick(log, {"starting task: TASK_INSTALL"}).empty(), !c.installs);
        if (c.installs)
            EXPECT_FALSE(Pick(log, {"ERROR: file ", " not found"}).empty());
        EXPECT_EQ(Tree(app), before);
        EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 1.0\n");
        // The registry as it was: the text value back as text, the new value gone.
        EXPECT_EQ(Registry(), registryBefore);
        EXPECT_FALSE(FileExists(app + "/sections_Mivo.xml"));
        EXPECT_FALSE(FileExists(app + "/settings.ini"));
        EXPECT_FALSE(FileExists(root.dir / "data/applications/Tool.desktop"));
    }
}

TEST_F(UpdaterInstallTest, AKilledInstallerLeavesWholeFilesAndTheNextStartRollsBack)
{
    PublishUpdate();
    const std::string before = Tree(app);
    const std::string registryBefore = Registry();
    const std::string oldTool = Sha256FileHexOf(app + "/tool"), oldReadme = Sha256FileHexOf(app + "/readme.txt");
    for (const char* point : {"backup-done", "before-rename", "file-done-2", "ini"}) {
        SCOPED_TRACE(point);
        const std::string stopFile = root.dir / "tmp/stopped";
        std::remove(stopFile.c_str());
        const pid_t pid = root.Start(Arguments(), {std::string("MIVO_UPDATER_STOP_AT=") + point,
                                                   "MIVO_UPDATER_STOP_FILE=" + stopFile});
        ASSERT_GT(pid, 0);
        int status = 0;
        bool stopped = false;
        for (int i = 0; i < 600 && !stopped; ++i) {
            const pid_t r = waitpid(pid, &status, WUNTRACED | WNOHANG);
            if (r == pid && WIFSTOPPED(status))
                stopped = true;
            else if (r == pid)
                break;
            else
                std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
        ASSERT_TRUE(stopped) << "the updater did not reach " << point;
        EXPECT_EQ(ReadBytes(stopFile), point);
        ::kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        // Every application file whole: old or new, never half.
        const std::string tool = Sha256FileHexOf(app + "/tool"), readme = Sha256FileHexOf(app + "/readme.txt");
        EXPECT_TRUE(tool == oldTool || tool == Sha256HexOf(newTool));
        EXPECT_TRUE(readme == oldReadme || readme == Sha256HexOf(newReadme));
        EXPECT_TRUE(FileExists(StateFolder() + "/rollback-journal.xml")) << Capture("ls -la " + Quote(StateFolder()));
        // The next start (a check only) rolls back from the journal before anything else.
        EXPECT_EQ(root.Run("-checkforupdates -appversion 99 -updatefile http://127.0.0.1:9/none.xml"), 255);
        EXPECT_EQ(Tree(app), before) << point;
        EXPECT_EQ(Registry(), registryBefore);
        EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 1.0\n");
        EXPECT_FALSE(FileExists(StateFolder() + "/rollback-journal.xml"));
    }
}

TEST_F(UpdaterInstallTest, TheHiddenModeNeverEndsARunningApplicationByForce)
{
    // The application runs under a name of this test's own and ignores the polite close
    // (SIGTERM) for longer than any run takes.
    appProgram = OwnProgramName("tool");
    WriteBytes(app + "/" + appProgram, Script("1.0"));
    RunShell("mkdir -p " + Quote(root.dir / "running") + " && cp /bin/sleep " + Quote(root.dir / ("running/" + appProgram)));
    const std::string pid = std::to_string(StartStubbornProgram(root.dir / ("running/" + appProgram), 900));
    ASSERT_NE(pid, "0");
    Publish("/updatefile.xml",
            "<UPDATEINFO><GENERAL><VERSION>11.5.010127</VERSION><SELFUPDATE>false</SELFUPDATE>"
            "<ENABLEROLLBACK>true</ENABLEROLLBACK><CLOSEAPPLICATION>true</CLOSEAPPLICATION></GENERAL><FILES>"
            "<FILE name=\"tool\">" + Download("tool", newTool) + Copy("%updatertemp%tool", "%app%tool") + "</FILE>"
            "</FILES></UPDATEINFO>");
    const std::string before = Tree(app);
    ASSERT_EQ(root.Run(ArgumentLine()), 0);
    const std::vector<std::string> log = root.Log();
    EXPECT_FALSE(Pick(log, {"QUESTIONANSWER_ID: question: 2 -> answer: 0"}).empty());   // close: yes
    EXPECT_FALSE(Pick(log, {"QUESTIONANSWER_ID: question: 4 -> answer: 1"}).empty());   // by force: no
    EXPECT_FALSE(Pick(log, {"ERROR: close app"}).empty());
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_ROLLBACK");
    EXPECT_EQ(Tree(app), before);
    EXPECT_TRUE(ProgramRuns(std::stoi(pid))) << "the application was ended";
    ::kill(std::stoi(pid), SIGKILL);
}

// After the update, "-restore" of the version now running, through its window: Return
// presses Restore (the default button), Escape closes it once the restore has ended. The
// tree is the one from before the update and the versions are recorded.
TEST_F(UpdaterInstallTest, TheRestoreWindowBringsTheTreeBackAfterAnUpdate)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool or Xvfb";
    const std::string before = Tree(app);
    PublishUpdate();
    ASSERT_EQ(root.Run(ArgumentLine()), 0);
    ASSERT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    ASSERT_TRUE(FileExists(StateFolder() + "/11.5.270101/restoreinfo.xml"));
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") ? std::getenv("MIVO_DOC_IMAGES") : (root.dir / "tmp");
    const int rc = root.RunInWindow("-cvers=11.5.010127 -applocation " + Quote(app + "/tool") + " -restore",
                                    "W=$(win 'Updater - Restore') || exit 1\n"
                                    "key $W Return\nsleep 2\nshot " + Quote(shots + "/updater-restore.png") +
                                        "\n"
                                        // Escape is refused while the restore runs: pressed again until the window closes.
                                        "for i in $(seq 1 60); do kill -0 $PID 2>/dev/null || break; key $W Escape; sleep 0.5; done\n"
                                        "ended");
    EXPECT_EQ(rc, 0);
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 1.0\n");
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), "old readme\n");
    EXPECT_FALSE(FileExists(app + "/marker.txt"));
    EXPECT_NE(ReadBytes(app + "/conf/app.ini").find("mode=old"), std::string::npos);
    // What the update added and what the restore records aside, the tree is the one before.
    std::string after = Tree(app);
    auto strip = [](std::string t) {
        std::string out;
        size_t start = 0;
        for (size_t at; (at = t.find('\n', start)) != std::string::npos; start = at + 1) {
            const std::string line = t.substr(start, at - start);
            if (line.find("settings.ini") == std::string::npos && line.find("sections_Mivo.xml") == std::string::npos)
                out += line + "\n";
        }
        return out;
    };
    EXPECT_EQ(strip(after), strip(before));
    EXPECT_NE(ReadBytes(app + "/settings.ini").find("version=11.0.161123"), std::string::npos)
        << ReadBytes(app + "/settings.ini");
    EXPECT_EQ(RunShell("xmllint --noout " + Quote(app + "/sections_Mivo.xml")), 0);
}

// "-proxysettings" through its window: the manual proxy chosen by a click, its address typed,
// Return for OK; the next update run fetches everything through that proxy (a loopback
// server in proxy mode), none of it directly.
TEST_F(UpdaterInstallTest, TheProxySettingsWindowStoresTheProxyThatTheNextRunUses)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool or Xvfb";
    WriteBytes(app + "/settings.ini", "[PROXY]\r\nTYPE=\r\nHTTP=\r\nFTP=\r\nAUTOCONFIGURL=\r\n");
    Site proxy;
    proxy.relayTo = &site;
    const std::string address = proxy.server.Base().substr(7);
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") ? std::getenv("MIVO_DOC_IMAGES") : (root.dir / "tmp");
    const int rc = root.RunInWindow("-cvers=11.0.231116 -proxysettings",
                                    "W=$(win 'Updater proxy settings') || exit 1\n"
                                    "click $W 14 69\nclick $W 225 95\nkey $W ctrl+a\ntypein " + Quote(address) +
                                        "\nshot " + Quote(shots + "/updater-proxy.png") + "\nkey $W Return\nended");
    EXPECT_EQ(rc, 0);
    const std::string ini = ReadBytes(app + "/settings.ini");
    EXPECT_NE(ini.find("TYPE=manual\r\n"), std::string::npos) << ini;
    EXPECT_NE(ini.find("HTTP=" + address + "\r\n"), std::string::npos) << ini;

    PublishUpdate();
    ASSERT_EQ(root.Run(ArgumentLine()), 0);
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    EXPECT_TRUE(site.Gets().empty()) << site.Gets().front();
    const std::vector<std::string> relayed = proxy.Gets();
    ASSERT_FALSE(relayed.empty());
    EXPECT_EQ(relayed.front().compare(0, 11, "GET http://"), 0) << relayed.front();
}

// "-log" opens the viewer on the last run's log.
TEST_F(UpdaterInstallTest, TheLogRunShowsTheLastRunsLog)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool or Xvfb";
    PublishUpdate();
    ASSERT_EQ(root.Run(ArgumentLine()), 0);
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") ? std::getenv("MIVO_DOC_IMAGES") : (root.dir / "tmp");
    // The viewer's caption names the log file.
    const int rc = root.RunInWindow("-cvers=11.5.010127 -log",
                                    "W=$(win 'Updater log for Mivo.txt') || exit 1\n"
                                    "sleep 1\nshot " + Quote(shots + "/updater-log.png") + "\n"
                                    "xdotool getwindowname $W >" + Quote(root.dir / "tmp/caption") +
                                        "\nkey $W Return\nended");
    EXPECT_EQ(rc, 0);
    EXPECT_NE(ReadBytes(root.dir / "tmp/caption").find(root.LogPath()), std::string::npos)
        << ReadBytes(root.dir / "tmp/caption");
}

// A start with the language "user" shows the language choice first; the language chosen with
// the keyboard is the one of the run's windows (here the log viewer's caption).
TEST_F(UpdaterInstallTest, TheLanguageUserStartsWithTheLanguageChoice)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool or Xvfb";
    RunShell("mkdir -p " + Quote(app + "/lng"));
    WriteBytes(app + "/lng/french.xml",
               "<?xml version=\"1.0\"?>\r\n<UPDATERLANGUAGE>\r\n<INFO><LANGUAGE>Fran\xe7" "ais</LANGUAGE><VERSION>0.8.1.5"
               "</VERSION><TRANSLATOR>T</TRANSLATOR></INFO>\r\n<DATA><IDS_LOGVIEWER_TITLE>Journal de l'updater"
               "</IDS_LOGVIEWER_TITLE></DATA>\r\n</UPDATERLANGUAGE>\r\n");
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") ? std::getenv("MIVO_DOC_IMAGES") : (root.dir / "tmp");
    const int rc = root.RunInWindow("-cvers=11.0.231116 -language user -log",
                                    "W=$(win 'Updater - Select language') || exit 1\n"
                                    "key $W Down\nshot " + Quote(shots + "/updater-language.png") +
                                        "\nkey $W Return\n"
                                        "L=$(win 'Journal de l') || exit 1\nkey $L Return\nended");
    EXPECT_EQ(rc, 0);
}

// The tray mode's road: the real program (its windows, its application object) with a
// recording notification area in place of the desktop's, against the loopback site. Its
// notices at the task starts, its tooltips, the update's two entries in the menu after the
// installation (the run waits for them), one entry started and one refused by its check,
// "Exit"; the tree is the hidden run's. A second run in "verysilent" gives no notice and ends.
TEST_F(UpdaterInstallTest, TheSilentRunShowsTheTrayAndWaitsForExitAfterItsEntries)
{
    // The new tool writes a marker when it is started with one.
    newTool = "#!/bin/sh\necho \"tool 2.0\"\n[ -n \"$1\" ] && pwd >\"$1\"\nexit 0\n";
    WriteBytes(app + "/other.sh", "#!/bin/sh\ntouch \"$0.ran\"\n");
    ::chmod((app + "/other.sh").c_str(), 0755);
    PublishUpdate("", "", "<POPUPMENU><ITEM><TEXT>Lancer l'outil</TEXT><LOCATION>%app%tool</LOCATION><PARAMETERS>"
                          "\"%app%started.txt\"</PARAMETERS></ITEM><ITEM><TEXT>Autre programme</TEXT><LOCATION>"
                          "%app%other.sh</LOCATION></ITEM></POPUPMENU>");
    RunShell("cp " + Quote(MIVO_UPDATER_SILENT_ROAD) + " " + Quote(root.program));
    const std::string record = root.dir / "tmp/tray.txt";
    auto lines = [&] {
        std::vector<std::string> out;
        std::istringstream in(ReadBytes(record));
        for (std::string l; std::getline(in, l);)
            out.push_back(l);
        return out;
    };
    auto waitFor = [&](const std::string& prefix, size_t count = 1) {
        for (int i = 0; i < 400; ++i) {
            size_t n = 0;
            for (const std::string& l : lines())
                n += l.rfind(prefix, 0) == 0 ? 1 : 0;
            if (n >= count)
                return true;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    };
    auto hand = [&](const std::string& command) {
        std::ofstream(record + ".in", std::ios::app) << command << "\n";
    };
    auto ended = [](pid_t pid) {
        int status = -1;
        for (int i = 0; i < 400; ++i) {
            if (::waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : -2;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        ::kill(pid, SIGKILL);
        ::waitpid(pid, &status, 0);
        return -3;
    };
    const std::vector<std::string> env = {"QT_QPA_PLATFORM=offscreen", "MIVO_TRAY_RECORD=" + record};
    const pid_t pid = root.Start(Arguments("silent"), env);
    ASSERT_GT(pid, 0);
    ASSERT_TRUE(waitFor("tip You are ready!")) << ReadBytes(record);
    // The run stays after the installation: the update has entries.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(::waitpid(pid, nullptr, WNOHANG), 0) << "the run ended without Exit";
    hand("rclick 32783");   // "About Updater...": the controller's about dialog
    ASSERT_TRUE(waitFor("menu "));
    hand("rclick 32772");
    ASSERT_TRUE(waitFor("menu ", 2));
    hand("rclick 32773");
    ASSERT_TRUE(waitFor("menu ", 3));
    hand("rclick 32771");
    EXPECT_EQ(ended(pid), 0);
    const std::vector<std::string> rec = lines();
    std::string all;
    for (const std::string& l : rec)
        all += l + "\n";
    EXPECT_EQ(rec.front(), "add") << all;
    EXPECT_EQ(rec.back(), "end") << all;
    // The notices of the task starts and of the end, in their order.
    std::vector<std::string> balloons, menus;
    for (const std::string& l : rec) {
        if (l.rfind("balloon ", 0) == 0)
            balloons.push_back(l);
        if (l.rfind("menu ", 0) == 0)
            menus.push_back(l);
    }
    const std::vector<std::string> notices = {
        "balloon Updater notification|Checking for new version...|1", "balloon Updater notification|Downloading files...|1",
        "balloon Updater notification|Installing...|1",
        "balloon Updater notification|You are ready!~New version: 11.5.270101|1"};
    EXPECT_EQ(balloons, notices) << all;
    const std::string menu = "menu About Updater...|-|Lancer l'outil|Autre programme|Exit";
    EXPECT_EQ(menus, (std::vector<std::string>{menu, menu, menu, menu})) << all;
    // Every progress tooltip: the step, the item line (an empty label), its bar drawn for its
    // percentage, the total line and its bar; the download reaches 100 %.
    auto bar = [](int percent) {
        const int full = percent / 10;
        return "[" + std::string(2 * full, '|') + std::string(full >= 10 ? 0 : 2 * (10 - full), ' ') + "]";
    };
    bool hundred = false;
    int progressTips = 0;
    for (const std::string& l : rec) {
        int item = -1, total = -1;
        char step[64] = {};
        if (std::sscanf(l.c_str(), "tip %63[^~]~ %d%%~", step, &item) != 2)
            continue;
        ++progressTips;
        const size_t totalAt = l.find("~Total progress: ");
        ASSERT_NE(totalAt, std::string::npos) << l;
        std::sscanf(l.c_str() + totalAt, "~Total progress: %d%%", &total);
        const std::string expected = std::string("tip ") + step + "~ " + std::to_string(item) + "%~" + bar(item) +
                                     "~Total progress: " + std::to_string(total) + "%~" + bar(total);
        EXPECT_EQ(l, expected);
        EXPECT_LE(l.size() - 4, 127u);
        hundred = hundred || (std::string(step) == "Downloading files..." && total == 100);
    }
    EXPECT_GT(progressTips, 2) << all;
    EXPECT_TRUE(hundred) << all;
    // The entry of the application itself started in the application's folder; the other,
    // which the description does not vouch for, not.
    EXPECT_EQ(ReadBytes(app + "/started.txt"), app + "\n");
    EXPECT_FALSE(FileExists(app + "/other.sh.ran"));
    const std::vector<std::string> log = root.Log();
    EXPECT_FALSE(Pick(log, {"program " + app + "/other.sh not started: its digest is not in the update description"}).empty());
    EXPECT_FALSE(Pick(log, {"ABOUT: user closed about dialog"}).empty());
    // The tree as the hidden run leaves it.
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    EXPECT_EQ(ReadBytes(app + "/readme.txt"), newReadme);
    EXPECT_EQ(ReadBytes(app + "/marker.txt"), "ran\n");
    EXPECT_NE(ReadBytes(app + "/conf/app.ini").find("mode=new"), std::string::npos);
    EXPECT_NE(Registry().find("count=dword:42\n"), std::string::npos);
    EXPECT_NE(ReadBytes(app + "/settings.ini").find("version=11.5.270101"), std::string::npos);
    EXPECT_TRUE(FileExists(root.dir / "data/applications/Tool.desktop"));
    EXPECT_EQ(RunShell("xmllint --noout " + Quote(StateFolder() + "/restoreinfo.xml")), 0);

    // "verysilent" once the version is installed: no notice at all, and the run ends by itself.
    RunShell("rm -f " + Quote(record) + " " + Quote(record + ".in"));
    std::vector<std::string> args = Arguments("verysilent");
    args[0] = "-cvers=11.5.010127";
    const pid_t second = root.Start(args, env);
    ASSERT_GT(second, 0);
    EXPECT_EQ(ended(second), 0);
    const std::string again = ReadBytes(record);
    EXPECT_EQ(again.find("balloon"), std::string::npos) << again;
    EXPECT_NE(again.find("tip No new version available..."), std::string::npos) << again;
}

// The icon in a real notification area: the real program in mode "silent" on an X server of
// its own with trayer (an XEmbed tray). The tray holds the program's icon window; the menu and
// a notice of the pop-up are photographed; after trayer is restarted the icon is docked again
// and no balloon comes back with it; "Exit" of the menu ends the run.
TEST_F(UpdaterInstallTest, TheTrayIconDocksInTrayerAndComesBackAfterItsRestart)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v trayer >/dev/null && "
                 "command -v xwininfo >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, Xvfb, trayer, xwininfo or ImageMagick missing";
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") && std::string(std::getenv("MIVO_DOC_IMAGES")) == "1"
                                  ? std::string(MIVO_SOURCE_DIR) + "/docs/images"
                                  : root.dir / "shots";
    const std::string entries =
        "<POPUPMENU><ITEM><TEXT>Notes de version</TEXT><LOCATION>https://example.org/notes</LOCATION></ITEM>"
        "<ITEM><TEXT>Lancer Mivo</TEXT><LOCATION>%app%tool</LOCATION></ITEM></POPUPMENU>";
    PublishUpdate("", "", entries);
    // The pop-up's skin: a frame of the colour key round a dark panel, its title band above.
    const std::string skin = root.dir / "tmp/skin.png";
    ASSERT_EQ(RunShell("convert -size 320x110 xc:'#FF00FF' -fill '#e4ecf7' -stroke '#4a6da8' "
                       "-draw 'roundrectangle 1,1,318,108,14,14' -draw 'line 10,34 310,34' -stroke '#4a6da8' -strokewidth 2 "
                       "-draw 'line 296,12 306,22' -draw 'line 306,12 296,22' " + Quote(skin)), 0);
    WriteBytes(app + "/settings.ini", "[UPDATER]\r\nCUSTOMNOTIFY=true\r\n[NOTIFY]\r\nSKIN=" + skin +
                                          "\r\nTITLERECT=12,8,290,32\r\nDESCRIPTIONRECT=12,40,308,100\r\nCLOSERECT=290,6,312,28\r\n"
                                          "TITLEFONTSTYLE=bold\r\nTITLEFONTSIZE=10\r\nSHOWTIME=600\r\nTITLECOLOR=R20,G45,B100\r\n");
    const std::string script = root.dir / "tray.sh";
    const std::string start = root.Env() + "QT_QPA_PLATFORM=xcb DISPLAY=\"$DISPLAY\" " + Quote(root.program) + " " +
                              ArgumentLine("silent") + " >/dev/null 2>&1 &\nPID=$!\n";
    WriteBytes(script,
               "set -u\n"
               "log=" + Quote(root.LogPath()) + "\nshots=" + Quote(shots) + "\nmkdir -p \"$shots\"\n"
               "has() { iconv -f UTF-16LE -t UTF-8 \"$log\" 2>/dev/null | grep -q -- \"$1\"; }\n"
               "wait_log() { for _ in $(seq 1 300); do has \"$1\" && { sleep 0.5; return 0; }; sleep 0.1; done;"
               " echo \"no $1\" >&2; return 1; }\n"
               "tray() { trayer --edge bottom --align right --widthtype request --height 32 --SetDockType true"
               " --transparent false --tint 0x303030 >>" + Quote(root.dir / "tmp/trayer.log") + " 2>&1 & T=$!; }\n"
               "panel() { for _ in $(seq 1 300); do P=$(xwininfo -root -tree | awk '/\"panel\": \\(\"panel\" \"trayer\"\\)/ {print $1}');"
               " [ -n \"$P\" ] && return 0; sleep 0.1; done; echo 'no panel' >&2; kill -0 $T 2>/dev/null || echo 'trayer ended' >&2;"
               " cat " + Quote(root.dir / "tmp/trayer.log") + " >&2; xwininfo -root -tree | head -20 >&2; return 1; }\n"
               // The docked client: a window of the program inside trayer's panel.
               "docked() { for _ in $(seq 1 300); do I=''; for w in $(xwininfo -tree -id $P | awk '$1 ~ /^0x/ {print $1}');"
               " do xprop -id $w WM_CLASS 2>/dev/null | grep -q updater && I=$w; done; [ -n \"$I\" ] && return 0; sleep 0.1;"
               " done; xwininfo -tree -id $P >&2; echo 'not docked' >&2; return 1; }\n"
               "menu() { eval $(xdotool getwindowgeometry --shell $I); xdotool mousemove $((X + WIDTH / 2)) $((Y + HEIGHT / 2));"
               " sleep 0.2; xdotool click 3; sleep 0.8; }\n"
               "ended() { for _ in $(seq 1 300); do kill -0 $PID 2>/dev/null || { wait $PID; return $?; }; sleep 0.1; done;"
               " echo 'still running' >&2; kill $PID; return 1; }\n"
               "tray; panel || exit 2\n" + start +
               // The notice of the end in the pop-up, then the menu with the two entries.
               "wait_log 'task ready: TASK_INSTALL' || exit 3\ndocked || exit 4\n"
               "sleep 1; import -window root -crop 380x160+644+608 \"$shots/updater-notice.png\"\n"
               // Its close mark (the close rectangle) takes it away.
               "N=$(xdotool search --onlyvisible --pid $PID 2>/dev/null | while read w; do eval $(xdotool getwindowgeometry --shell $w);"
               " [ \"$WIDTH\" = 320 ] && [ \"$HEIGHT\" = 110 ] && echo $w; done | head -1)\n"
               "[ -n \"$N\" ] || { echo 'no notice' >&2; exit 9; }\n"
               "xdotool mousemove --window $N 301 17 click 1; sleep 0.8\n"
               "xwininfo -id $N | grep -q IsViewable && { echo 'the notice stays' >&2; exit 10; }\n"
               "menu; import -window root -crop 300x200+724+568 \"$shots/updater-tray-menu.png\"\n"
               // Exit: the menu's last item.
               "xdotool key Up Return; ended || exit 8\n"
               // Again with the balloons: the end's balloon shows and is clicked away; after trayer
               // is restarted the icon is docked again and no window of the program comes back.
               "rm -f " + Quote(app + "/sections_Mivo.xml") + " \"$log\"\n"
               "printf '[UPDATER]\\r\\nCUSTOMNOTIFY=false\\r\\n' >" + Quote(app + "/settings.ini") + "\n" + start +
               "wait_log 'task ready: TASK_INSTALL' || exit 11\ndocked || exit 12\nsleep 0.5\n"
               "for w in $(xdotool search --onlyvisible --pid $PID 2>/dev/null); do [ \"$w\" = \"$(printf %d $I)\" ] && continue;"
               " B=$w; done\n"
               "[ -n \"${B:-}\" ] || { echo 'no balloon' >&2; exit 13; }\n"
               "xdotool mousemove --window $B 20 20 click 1; sleep 0.5\n"
               "xwininfo -id $B 2>/dev/null | grep -q IsViewable && { echo 'the balloon stays' >&2; exit 14; }\n"
               "before=$(xdotool search --onlyvisible --pid $PID 2>/dev/null | wc -l)\n"
               "kill $T; wait $T 2>/dev/null; sleep 0.5\n"
               "tray; panel || exit 5\ndocked || exit 6\nsleep 1.5\n"
               "after=$(xdotool search --onlyvisible --pid $PID 2>/dev/null | wc -l)\n"
               "[ \"$after\" -le \"$before\" ] || { echo \"windows $before -> $after\" >&2; exit 7; }\n"
               "echo \"$I\" >" + Quote(root.dir / "tmp/docked") + "\n"
               "menu; xdotool key Up Return; ended || exit 15\n"
               "kill $T 2>/dev/null; exit 0\n");
    const std::string xrun = std::string(MIVO_SOURCE_DIR) + "/usinages/app/tests/xrun.sh";
    const int status = RunShell("timeout 900 " + Quote(xrun) + " -screen 0 1024x768x24 -- bash " + Quote(script) + " 2>" +
                                Quote(root.dir / "tmp/tray.err"));
    EXPECT_EQ(status, 0) << ReadBytes(root.dir / "tmp/tray.err");
    EXPECT_FALSE(ReadBytes(root.dir / "tmp/docked").empty());
    const std::vector<std::string> log = root.Log();
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_INSTALL");
    EXPECT_FALSE(Pick(log, {"finish update process"}).empty());
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
    for (const char* name : {"updater-notice.png", "updater-tray-menu.png"})
        EXPECT_TRUE(FileExists(shots + "/" + name)) << name;
}

// A silent run whose application does not close when asked: the real program on an X server
// (no notification area there, so its notices go to the pop-up). The user says yes to the
// close question, the application ignores the polite request, the close-application dialog
// shows and waits; its "End now" (the default button) ends it and the installation goes on.
TEST_F(UpdaterInstallTest, ASilentRunEndsAStubbornApplicationOnlyByEndNow)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool or Xvfb";
    appProgram = OwnProgramName("tool");
    WriteBytes(app + "/" + appProgram, Script("1.0"));
    RunShell("mkdir -p " + Quote(root.dir / "running") + " && cp /bin/sleep " + Quote(root.dir / ("running/" + appProgram)));
    const std::string pid = std::to_string(StartStubbornProgram(root.dir / ("running/" + appProgram), 900));
    ASSERT_NE(pid, "0");
    PublishUpdate("<FILE name=\"dummy\"/>", "<CLOSEAPPLICATION>true</CLOSEAPPLICATION>");
    const std::string shots = std::getenv("MIVO_DOC_IMAGES") ? std::getenv("MIVO_DOC_IMAGES") : (root.dir / "tmp");
    const int rc = root.RunInWindow(ArgumentLine("silent"),
                                    "Q=$(win 'Close application') || exit 1\nkey $Q Return\n"
                                    // The polite request is waited for, then the dialog counts down.
                                    "C=$(win 'Close Mivo') || exit 1\nsleep 2\n"
                                    "kill -0 " + pid + " || { echo 'ended before End now' >&2; exit 1; }\n"
                                    "key $C Return\nended");
    EXPECT_EQ(rc, 0);
    const std::vector<std::string> log = root.Log();
    std::string all;
    for (const std::string& l : log)
        all += l + "\n";
    EXPECT_FALSE(Pick(log, {"QUESTIONANSWER_ID: question: 2 -> answer: 0"}).empty()) << all;
    EXPECT_FALSE(Pick(log, {"QUESTIONANSWER_ID: question: 4 -> answer: 0"}).empty()) << all;
    EXPECT_EQ(LastTaskReady(log), "task ready: TASK_INSTALL") << all;
    // The run ended once its lookup no longer found the application: ended, if not yet reaped.
    EXPECT_FALSE(ProgramRuns(std::stoi(pid))) << "the application still runs";
    ::kill(std::stoi(pid), SIGKILL);
    EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
}

// The update's own close action before the installation, in a silent run: the
// close-application dialog shows at once (no question asked first); Cancel leaves the
// application running (the action's error), "End now" ends it and the installation goes on.
TEST_F(UpdaterInstallTest, TheUpdatesCloseActionUsesTheCloseDialog)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null") != 0)
        GTEST_SKIP() << "no xdotool or Xvfb";
    const std::string running = root.dir / ("running/" + OwnProgramName("tool"));
    RunShell("mkdir -p " + Quote(root.dir / "running") + " && cp /bin/sleep " + Quote(running));
    const std::string close = "<EVENTS><BEFOREINSTALL><ACTION type=\"closeapplication\"><TITLE>Mivo</TITLE><FILENAME>" +
                              running + "</FILENAME><ASKUSER>false</ASKUSER></ACTION></BEFOREINSTALL>"
                              "</EVENTS>";
    for (const bool endNow : {false, true}) {
        SCOPED_TRACE(endNow ? "End now" : "Cancel");
        const std::string pid = std::to_string(StartStubbornProgram(running, 900));
        ASSERT_NE(pid, "0");
        RunShell("rm -f " + Quote(root.LogPath()));
        PublishUpdate("", "", close);
        // Return presses "End now" (the default button), Escape is Cancel.
        const int rc = root.RunInWindow(ArgumentLine("silent"), std::string("C=$(win 'Close Mivo') || exit 1\nsleep 1\n") +
                                                                    "key $C " + (endNow ? "Return" : "Escape") + "\nended");
        EXPECT_EQ(rc, 0);
        const std::vector<std::string> log = root.Log();
        // End now sends SIGKILL: the process is gone or ending.
        for (int i = 0; i < 500 && endNow && ProgramRuns(std::stoi(pid)); ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        EXPECT_EQ(!ProgramRuns(std::stoi(pid)), endNow);
        ::kill(std::stoi(pid), SIGKILL);
        // Cancel: the action's error (what the run does after it is the controller's).
        EXPECT_EQ(Pick(log, {"ERROR: close app"}).empty(), endNow);
        if (endNow) {
            EXPECT_EQ(LastTaskReady(log), "task ready: TASK_INSTALL");
            EXPECT_EQ(Capture(Quote(app + "/tool")), "tool 2.0\n");
        }
    }
}

// The wizard's window menu, with the mouse: a right click on the page offers "About
// Updater..." (in French), whose dialog shows the version; Cancel and Yes then end the run
// before anything is checked.
TEST_F(UpdaterFullModeTest, TheWindowMenuShowsTheAboutDialog)
{
    if (RunShell("command -v xdotool >/dev/null && command -v Xvfb >/dev/null && command -v import >/dev/null") != 0)
        GTEST_SKIP() << "xdotool, Xvfb or ImageMagick missing";
    PublishUpdate();
    const std::string shots = root.dir / "shots";
    const int status = RunWizard(
        "wait_log 'task ready: TASK_INIT'; xdotool mousemove --window \"$win\" 300 150 click 3; sleep 0.6;"
        " shot updater-full-menu; xdotool key Down Return; sleep 0.6; dialog;"
        " [ \"$(xdotool getwindowname \"$dlg\")\" = '-' ] || { echo 'not the about dialog' >&2; kill $pid; exit 5; };"
        " dialog_shot updater-about-road; xdotool key Return; sleep 0.6\n"
        "geo; xdotool mousemove --window \"$win\" $((WIDTH - 11 - 40)) $((HEIGHT - 24)) click 1; sleep 0.6; dialog;"
        " dialog_first\n",
        shots);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(FileExists(shots + "/updater-about-road.png"));
    const std::vector<std::string> log = root.Log();
    EXPECT_TRUE(Pick(log, {"starting task: TASK_CHECKVERSION"}).empty());
    EXPECT_FALSE(Pick(log, {"Close Updater"}).empty());
}
