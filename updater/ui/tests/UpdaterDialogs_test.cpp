// The updater's own dialogs through their windows (offscreen): proxy settings, log viewer,
// restore and closing the application.
#include "updater/tests/TestUtil.h"

#include "updater/RestoreInfo.h"
#include "updater/SectionsFile.h"
#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterLog.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"
#include "updater/ui/CloseApplicationDlg.h"
#include "updater/ui/LogViewerDlg.h"
#include "updater/ui/ProxySettingsDlg.h"
#include "updater/ui/RestoreDlg.h"
#include "updater/ui/SelectLanguageDlg.h"
#include "updater/RunningApps.h"
#include "ui/Controls.h"
#include "updater/ui/UpdaterUiText.h"

#include "base/privateprofile.h"
#include "ui/ImageIO.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <chrono>
#include <csignal>
#include <filesystem>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

using namespace updater_test;

namespace {

// Runs the updater's dialogs modally without a user. A test prepares files and settings, queues
// one or more steps, then calls DoModal; a step gets the open dialog, reads its controls, clicks
// or types, and in most tests closes it, after which the test compares the result, the captured
// values and the files on disk. Steps must be queued before DoModal, which would otherwise have
// nobody to answer it. Settings, paths, language and log are process-wide singletons, so the
// fixture points them at a scratch folder and sets them anew.
std::string U8(const std::u16string& s) { return Utf16ToUtf8(s); }
// Control texts are CP1252 bytes, while the tests compare UTF-8: the byte E9 comes back as C3 A9.
// The explicit length keeps the conversion from depending on a terminating NUL.
std::string Text(CWnd& w, int id)
{
    CString s;
    w.GetDlgItemText(id, s);
    return Cp1252ToUtf8(std::string_view(s.GetString(), static_cast<size_t>(s.GetLength())));
}
// The text with its line breaks as blanks.
std::string Flat(CWnd& w, int id)
{
    // A phrase such as "in 60 seconds" may be broken across lines in the control, and a search for
    // it would then miss.
    std::string t = Text(w, id);
    for (char& c : t)
        if (c == '\n')
            c = ' ';
    return t;
}
std::string DocImage(const char* name)
{
    return UiTestDocImagePath(std::string(MIVO_TEST_SOURCE_DIR) + "/../../../docs/images", name);
}
// A control that does not exist counts as disabled, so a null pointer is never followed.
bool Enabled(CWnd& w, int id) { return w.GetDlgItem(id) && w.GetDlgItem(id)->IsWindowEnabled(); }

// A home of the test's own, the settings file in it, the updater's folders from it.
struct DialogTest : ::testing::Test {
    ScratchDir dir;
    std::string ini;
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
        dir.UseAsHome();
        // By the XDG convention a value already in the environment takes precedence over the
        // folder under home, so moving the home alone would not be enough.
        dir.Set("XDG_STATE_HOME", dir / "state");
        ::mkdir((dir / "state").c_str(), 0700);
        ::mkdir((dir / "cache").c_str(), 0700);
        ini = dir / "settings.ini";
        // The language object outlives a test, so texts loaded by an earlier one are dropped here.
        CUpdaterLanguage::Instance().Reset();
    }
    // Brings the settings to a known state from the given file content. It has to run before a
    // dialog that reads settings or paths, and the content is written byte for byte, so a test can
    // compare the file later.
    void Load(const std::string& content)
    {
        WriteBytes(ini, content);
        CUpdaterSettings::Instance().SetCallerVersion(u"");
        CUpdaterSettings::Instance().LoadSettings(ini);
        // Set after loading, so the dialogs speak English whatever the file says.
        CUpdaterSettings::Instance().SetLanguage(u"english");
        // A failed ASSERT returns from Load and not from the calling test, which goes on with the
        // failure recorded.
        ASSERT_TRUE(CUpdaterPaths::Instance().InitSystemPaths());
    }
};

using ProxyTest = DialogTest;

// The stored type chooses the radio button and the edits that can be typed in.
TEST_F(ProxyTest, TheStoredTypeChecksItsButtonAndEnablesItsEdits)
{
    // One row per stored type. An empty or unknown type falls back to automatic detection, and the
    // mixed case of the last row shows that case does not matter.
    struct Case {
        const char* type;
        UINT checked;
        bool proxyEdits, urlEdit;
    } cases[] = {
        {"manual", CProxySettingsDlg::IDC_MANUAL, true, false},
        {"", CProxySettingsDlg::IDC_AUTODETECT, false, false},
        {"socks", CProxySettingsDlg::IDC_AUTODETECT, false, false},
        {"directconnection", CProxySettingsDlg::IDC_DIRECT, false, false},
        {"AutoConfigURL", CProxySettingsDlg::IDC_AUTOCONFIGURL, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.type);
        // The other keys are the same in each row, so a difference between rows can come from TYPE
        // alone.
        Load(std::string("[PROXY]\r\nTYPE=") + c.type + "\r\nHTTP=proxy.lan:3128\r\nFTP=ftp.lan:21\r\nAUTOCONFIGURL=http://wpad/x.pac\r\n");
        UiTestPushDialogStep([&](CDialog& d) {
            // The answer is the id of the checked button within the range 1073 to 1076, so one
            // comparison covers the group.
            EXPECT_EQ(d.GetCheckedRadioButton(1073, 1076), static_cast<int>(c.checked));
            EXPECT_EQ(Enabled(d, 1080), c.proxyEdits);
            EXPECT_EQ(Enabled(d, 1081), c.proxyEdits);
            EXPECT_EQ(Enabled(d, 1077), c.urlEdit);
            // The stored texts are filled in even where the type leaves their edits disabled.
            EXPECT_EQ(Text(d, 1080), "proxy.lan:3128");
            EXPECT_EQ(Text(d, 1077), "http://wpad/x.pac");
            EXPECT_EQ(Text(d, 1073), "Direct connection to the internet");
            // Ends the modal loop from inside the step; DoModal below returns this value.
            d.EndDialog(IDCANCEL);
        });
        CProxySettingsDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    }
}

TEST_F(ProxyTest, OkStoresTheCheckedTypeAndKeepsTheProxyTextsCancelChangesNothing)
{
    // Unknown type: OK stores "autodetect".
    Load("[PROXY]\r\nTYPE=weird\r\n");
    UiTestPushDialogStep([](CDialog& d) { UiTestClickButton(&d, 1020); });
    EXPECT_EQ(CProxySettingsDlg().DoModal(), IDOK);
    EXPECT_NE(ReadBytes(ini).find("TYPE=autodetect\r\n"), std::string::npos) << ReadBytes(ini);

    // Manual to direct: only the type changes.
    Load("[UPDATER]\r\nMODE=hidden\r\n[PROXY]\r\nTYPE=manual\r\nHTTP=proxy.lan:3128\r\nFTP=ftp.lan:21\r\nAUTOCONFIGURL=\r\n");
    UiTestPushDialogStep([](CDialog& d) {
        UiTestClickButton(&d, 1073);
        EXPECT_FALSE(Enabled(d, 1080));
        UiTestClickButton(&d, 1020);
    });
    EXPECT_EQ(CProxySettingsDlg().DoModal(), IDOK);
    // The whole file is compared, so a lost section, a reordered key or a changed line end would
    // fail the test as well as a wrong type.
    EXPECT_EQ(ReadBytes(ini), "[UPDATER]\r\nMODE=hidden\r\n[PROXY]\r\nTYPE=directconnection\r\nHTTP=proxy.lan:3128\r\nFTP=ftp.lan:21\r\nAUTOCONFIGURL=\r\n");

    // Cancel after typing: the file byte for byte.
    const std::string before = "[PROXY]\nTYPE=manual\nHTTP=a:1\n; kept\n";
    Load(before);
    UiTestPushDialogStep([](CDialog& d) {
        // The proxy text and the button group are both touched before 1043 leaves the dialog, so
        // there is something that Cancel must throw away.
        UiTestTypeText(&d, 1080, "other:8080");
        UiTestClickButton(&d, 1074);
        UiTestClickButton(&d, 1043);
    });
    EXPECT_EQ(CProxySettingsDlg().DoModal(), IDCANCEL);
    EXPECT_EQ(ReadBytes(ini), before);
}

// A settings file that cannot be written (its folder is a file): said, with the file's name,
// and the dialog stays open.
TEST_F(ProxyTest, AFailedWriteIsSaidAndTheDialogStaysOpen)
{
    Load("[PROXY]\r\nTYPE=manual\r\nHTTP=a:1\r\n");
    // A path that runs through a plain file cannot be opened for anybody, root included, whom
    // permission bits would not stop.
    WriteBytes(dir / "plain", "a file");
    const std::string target = dir / "plain/settings.ini";
    // Applied after Load, so the values come from the good file while the write goes to the
    // impossible one.
    CUpdaterSettings::Instance().ApplyCommandLine(u"-settingsfile " + Utf8ToUtf16(target));
    bool stayed = false;
    // The answer is queued before the click that raises the message box, since the box is modal
    // too and would find none otherwise.
    UiTestPushMessageBoxAnswer(IDOK);
    UiTestPushDialogStep([](CDialog& d) { UiTestClickButton(&d, 1020); });
    UiTestPushDialogStep([&](CDialog& d) {
        stayed = d.GetSafeHwnd() != nullptr && d.IsWindowVisible();
        d.EndDialog(IDCANCEL);
    });
    // Had the first step's OK gone through, the result would be IDOK. IDCANCEL can come only from
    // the second step, which needs the dialog still open.
    EXPECT_EQ(CProxySettingsDlg().DoModal(), IDCANCEL);
    EXPECT_TRUE(stayed);
    ASSERT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_NE(std::string(UiTestMessageBoxTexts()[0].GetString()).find(target), std::string::npos)
        << UiTestMessageBoxTexts()[0].GetString();
}

using LogViewerTest = DialogTest;

TEST_F(LogViewerTest, NoLogShowsTheNoLogTextWithTheApplicationName)
{
    Load("");
    std::string shown;
    UiTestPushDialogStep([&](CDialog& d) {
        shown = Text(d, 1087);
        // The log is shown on white, as the licence is.
        EXPECT_NE(dynamic_cast<CEditLicense*>(d.GetDlgItem(1087)), nullptr);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(CLogViewerDlg().DoModal(), IDOK);
    // The settings are empty, so the name in the text does not come from the file.
    EXPECT_EQ(shown, "No Updater log is found for Mivo.");
}

// An icon's colour pixels and its mask ({} for an unknown handle).
std::vector<uint32_t> IconPixels(HICON icon)
{
    ICONINFO info{};
    SIZE size{};
    if (!icon || !GetIconSize(icon, &size) || !GetIconInfo(icon, &info))
        return {};
    // Twice the pixel count: colour first, mask behind it. A 32 x 32 icon gives 2048 values, with
    // the mask starting at 1024; without a mask the second half stays zero.
    std::vector<uint32_t> bits(static_cast<size_t>(size.cx) * size.cy * 2);
    CBitmap::FromHandle(info.hbmColor)->GetBitmapBits(static_cast<DWORD>(size.cx * size.cy * 4), bits.data());
    if (info.hbmMask)
        CBitmap::FromHandle(info.hbmMask)->GetBitmapBits(static_cast<DWORD>(size.cx * size.cy * 4),
                                                          bits.data() + static_cast<size_t>(size.cx) * size.cy);
    // As in Win32, GetIconInfo hands out bitmaps that the caller has to delete.
    DeleteObject(info.hbmColor);
    if (info.hbmMask)
        DeleteObject(info.hbmMask);
    return bits;
}

// The window's small and big icons are the built-in icon 167: a page, its corners transparent.
TEST_F(LogViewerTest, TheWindowsIconsAreTheBuiltInLogIcon)
{
    Load("");
    std::vector<uint32_t> big, small;
    UiTestPushDialogStep([&](CDialog& d) {
        // The pixels are copied while the window is open, so the comparison below does not rely on
        // its icon handles still being valid.
        big = IconPixels(d.GetIcon(TRUE));
        small = IconPixels(d.GetIcon(FALSE));
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(CLogViewerDlg().DoModal(), IDOK);
    // The icon is loaded by its id here, so the dialog's resources have to be registered first.
    CLogViewerDlg::RegisterResources();
    HICON builtIn = LoadIconResource(CLogViewerDlg::IDI_LOGVIEWER);
    const std::vector<uint32_t> expected = IconPixels(builtIn);
    DestroyIcon(builtIn);
    // IconPixels gives an empty vector on failure, and two empty vectors would compare equal. The
    // size check rules that out and keeps the indexes below in range.
    ASSERT_EQ(expected.size(), 32u * 32u * 2u);
    EXPECT_EQ(big, expected);
    EXPECT_EQ(small, expected);
    // The mask: the corner outside the page transparent, the page's middle not.
    EXPECT_NE(expected[32 * 32 + 0] & 0xFFFFFF, 0u);
    // Index 1024 + 16 * 32 + 16 = 1552 is row 16, column 16 of the mask half.
    EXPECT_EQ(expected[32 * 32 + 16 * 32 + 16] & 0xFFFFFF, 0u);
}

// The log of a run still writing it: what is in the file so far, in UTF-16LE after its mark.
TEST_F(LogViewerTest, ALogBeingWrittenIsShown)
{
    Load("");
    // Asked for after Load, which sets up the folders the path is made from.
    const std::string path = CLogViewerDlg::LogFilePath();
    ASSERT_FALSE(path.empty());
    CUpdaterLog& log = CUpdaterLog::Instance();
    // The log stays open until the dialog has returned, so the viewer reads a file that still has
    // a writer.
    ASSERT_TRUE(log.Open(path, false));
    log.Write(u"first line \u00e9t\u00e9");
    log.Write(u"second line");
    std::string shown;
    UiTestPushDialogStep([&](CDialog& d) {
        shown = Text(d, 1087);
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(CLogViewerDlg().DoModal(), IDOK);
    log.Close();
    // The accented letters pass from UTF-16 in the file through the control's CP1252 to UTF-8
    // here, so one search covers the chain of conversions and the line end.
    EXPECT_NE(shown.find("first line \xC3\xA9t\xC3\xA9\r\n"), std::string::npos) << shown;
    EXPECT_NE(shown.find("second line"), std::string::npos) << shown;
}

TEST_F(LogViewerTest, TheTextEndsAtTheFirstNul)
{
    Load("");
    const std::string path = dir / "log.txt";
    // The length of 10 is given because the text contains NULs: two bytes of mark, then the units
    // a, b, 0 and c. The literal is split since an a directly behind \xFE would be read as another
    // hex digit.
    WriteBytes(path, std::string("\xFF\xFE" "a\0b\0\0\0c\0", 10));
    EXPECT_EQ(U8(CLogViewerDlg::ReadLogText(path)), "ab");
}

// Never smaller than 400 x 250; OK 10 pixels from the right and lower edges at every size.
TEST_F(LogViewerTest, TheLayoutFollowsTheSizeAndTheMinimumHolds)
{
    Load("");
    // Faults are gathered as text, so one run reports every size that fails and not just the
    // first.
    std::vector<std::string> faults;
    UiTestPushDialogStep([&](CDialog& d) {
        // The third size lies below the minimum in both directions, so the drag has to be held
        // back there; the last is wide and low.
        for (const CSize size : {CSize(900, 700), CSize(420, 260), CSize(200, 100), CSize(1600, 300)}) {
            CRect w;
            d.GetWindowRect(&w);
            // The top left corner stays put and the lower right one moves, as when a user drags
            // it.
            UiTestDragBorder(&d, WMSZ_BOTTOMRIGHT, CRect(w.left, w.top, w.left + size.cx, w.top + size.cy));
            // Lets the messages of the size change be handled before anything is measured.
            AfxPumpWaitingMessages();
            d.GetWindowRect(&w);
            if (w.Width() < 400 || w.Height() < 250)
                faults.push_back("window " + std::to_string(w.Width()) + "x" + std::to_string(w.Height()));
            CRect client, ok, text;
            d.GetClientRect(&client);
            d.GetDlgItem(1020)->GetWindowRect(&ok);
            // GetWindowRect answers in screen coordinates; the margins are measured inside the
            // client area.
            d.ScreenToClient(&ok);
            d.GetDlgItem(1087)->GetWindowRect(&text);
            d.ScreenToClient(&text);
            // In a client area 880 wide and 660 high, OK has to end at 870 and 650.
            if (client.right - ok.right != 10 || client.bottom - ok.bottom != 10)
                faults.push_back("OK at " + std::to_string(ok.right) + "," + std::to_string(ok.bottom) + " in " +
                                 std::to_string(client.Width()) + "x" + std::to_string(client.Height()));
            if (ok.top - text.bottom != 10 || text.left != 10 || text.top != 10)
                faults.push_back("text " + std::to_string(text.left) + "," + std::to_string(text.top) + "," +
                                 std::to_string(text.bottom));
        }
        d.EndDialog(IDOK);
    });
    EXPECT_EQ(CLogViewerDlg().DoModal(), IDOK);
    EXPECT_TRUE(faults.empty()) << ::testing::PrintToString(faults);
}

using RestoreTest = DialogTest;

TEST_F(RestoreTest, TheBackupVersionIsTheFolderOfTheRunningVersion)
{
    const std::string w = dir / "work";
    std::filesystem::create_directories(w + "/4.0.1");
    std::filesystem::create_directories(w + "/4.1.0");
    // A leading dot hides the folder. It is not taken as a backup, even when the running version
    // is spelled the same way.
    std::filesystem::create_directories(w + "/.4.2.0");
    // The name fits but it is a file, so the search must look at the kind of entry too.
    WriteBytes(w + "/4.3.0", "a file, no folder");
    EXPECT_EQ(U8(CRestoreDlg::FindBackupVersion(w, u"4.1.0")), "4.1.0");
    // A trailing slash on the work folder makes no difference.
    EXPECT_EQ(U8(CRestoreDlg::FindBackupVersion(w + "/", u"4.0.1")), "4.0.1");
    EXPECT_EQ(U8(CRestoreDlg::FindBackupVersion(w, u".4.2.0")), "0.0.0.0");
    EXPECT_EQ(U8(CRestoreDlg::FindBackupVersion(w, u"4.3.0")), "0.0.0.0");
    EXPECT_EQ(U8(CRestoreDlg::FindBackupVersion(w, u"5.0")), "0.0.0.0");
    EXPECT_EQ(U8(CRestoreDlg::FindBackupVersion(dir / "missing", u"4.1.0")), "0.0.0.0");
}

TEST_F(RestoreTest, WithoutRestoreInformationTheDialogClosesAtOnce)
{
    Load("");
    CUpdaterSettings::Instance().SetAppVersion(u"4.1.0");
    CRestoreDlg dlg;
    // No step is queued: the dialog has to return by itself, and the empty list of unanswered
    // dialogs below confirms that none was left waiting.
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(U8(dlg.GetBackupVersion()), "0.0.0.0");
    EXPECT_TRUE(UiTestUnansweredDialogs().empty());
}

// 4.0.1 and 4.1.0 kept, 4.1.0 running: 4.1.0's information restores the tree; Escape does
// nothing while it runs and closes after; the versions are recorded.
TEST_F(RestoreTest, TheRunningVersionsInformationRestoresTheTreeAndRecordsTheVersions)
{
    Load("[APPLICATION]\r\nversion=4.1.0\r\n");
    CUpdaterSettings::Instance().SetAppVersion(u"4.1.0");
    // The answer ends with a separator, which is why names are appended to it directly.
    const std::string state = GetUpdaterStateFolder(u"Mivo");
    ASSERT_FALSE(state.empty());
    const std::string tree = state + "tree";
    std::filesystem::create_directories(tree);
    WriteBytes(tree + "/prog", "new program");
    WriteBytes(tree + "/added.txt", "added by the update");
    // The saved copy lies outside the tree, so restoring has to bring it from another folder.
    const std::string saved = Utf16ToUtf8(CUpdaterPaths::Instance().GetTempFolder()) + "saved";
    std::filesystem::create_directories(saved);
    WriteBytes(saved + "/prog", "old program");
    // Writes the restore information of one version: copy the old program back, delete the added
    // file, and record Main at backTo and Docs at 1.2.
    auto write = [&](const std::string& version, const std::u16string& backTo) {
        std::filesystem::create_directories(state + version);
        CRestoreInfo info;
        info.Build(backTo, {{u"Main", backTo}, {u"Docs", u"1.2"}},
                   {{RESTORE_COPY, Utf8ToUtf16(saved + "/prog"), Utf8ToUtf16(tree + "/prog")},
                    {RESTORE_DELETE, Utf8ToUtf16(tree + "/added.txt"), u""}});
        ASSERT_TRUE(info.Write(state + version + "/restoreinfo.xml"));
    };
    // Both versions list the same file actions and differ in where they lead back to, 3.9 or
    // 4.0.1. The version recorded at the end therefore tells which information was used.
    write("4.0.1", u"3.9");
    write("4.1.0", u"4.0.1");
    // The sections are cleared in memory and their file is removed, so what is read back at the
    // end was written by the restore.
    CSectionsFile::Instance().Clear();
    const std::string sectionsFile = Utf16ToUtf8(CUpdaterPaths::Instance().GetUpdaterFolder()) + CSectionsFile::FileName(u"Mivo");
    std::remove(sectionsFile.c_str());

    std::string explanation;
    bool stayedWhileBusy = false, restoreDisabledAfter = false;
    int progressAfter = -1;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& r = static_cast<CRestoreDlg&>(d);
        explanation = Flat(d, 1001);
        EXPECT_TRUE(Enabled(d, 1072));
        // Starts the restore, which goes on after the click returns: the dialog is busy at once
        // and 1072 is disabled until it is done.
        UiTestClickButton(&d, 1067);
        EXPECT_TRUE(r.IsBusy());
        EXPECT_FALSE(Enabled(d, 1072));
        UiTestPressKey(&d, VK_ESCAPE);
        stayedWhileBusy = d.GetSafeHwnd() != nullptr && r.IsBusy();
        // The wait pumps messages, so the dialog can take in the progress and the end of the work.
        // The limit of 20 seconds turns a hang into a failed check.
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (r.IsBusy() && std::chrono::steady_clock::now() < until) {
            AfxPumpWaitingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        restoreDisabledAfter = !Enabled(d, 1067) && Enabled(d, 1072);
        progressAfter = r.GetProgress();
        // The same key that was ignored during the work now closes the dialog, which gives the
        // IDCANCEL below.
        UiTestPressKey(&d, VK_ESCAPE);
    });
    CRestoreDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(U8(dlg.GetBackupVersion()), "4.1.0");
    EXPECT_NE(explanation.find("version 4.1.0"), std::string::npos) << explanation;
    EXPECT_TRUE(stayedWhileBusy);
    EXPECT_TRUE(restoreDisabledAfter);
    EXPECT_EQ(progressAfter, 100);
    EXPECT_EQ(ReadBytes(tree + "/prog"), "old program");
    EXPECT_FALSE(std::filesystem::exists(tree + "/added.txt"));
    char16_t buf[64];
    GetPrivateProfileStringW(u"APPLICATION", u"version", u"", buf, 64, ini.c_str());
    EXPECT_EQ(U8(buf), "4.0.1");   // the version put back, not the one that ran
    // A fresh object reads the file from disk, so the check does not see values merely held by the
    // singleton.
    CSectionsFile back;
    back.Read(sectionsFile);
    EXPECT_EQ(U8(back.GetSectionVersion(u"Main")), "4.0.1");
    EXPECT_EQ(U8(back.GetSectionVersion(u"Docs")), "1.2");
    std::remove(sectionsFile.c_str());
}

// A child of the test, by a program name of its own.
struct Child {
    pid_t pid = -1;
    std::string program;
    Child(const std::string& folder, bool ignoreTerm)
    {
        // The test's process id makes the name unique, so a search by program name finds this
        // child and not that of a parallel run.
        program = folder + "/closeme_" + std::to_string(getpid());
        std::filesystem::copy_file("/bin/sleep", program);
        ::chmod(program.c_str(), 0755);
        pid = fork();
        if (pid == 0) {
            // An ignored signal stays ignored across exec, so the copied sleep program itself
            // never has to handle SIGTERM.
            if (ignoreTerm)
                std::signal(SIGTERM, SIG_IGN);
            execl(program.c_str(), program.c_str(), "300", static_cast<char*>(nullptr));
            // Reached only when exec fails. _exit skips the exit handlers and buffers inherited
            // from the test process.
            _exit(127);
        }
        // Until exec has happened the child still runs under the test's own program; the pause
        // gives it time to take on its new name.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
    }
    bool Alive()
    {
        int status = 0;
        // WNOHANG makes waitpid answer 0 while the child runs. Once it has ended, the call reaps
        // it, and later calls answer false as well.
        return pid > 0 && waitpid(pid, &status, WNOHANG) == 0;
    }
    ~Child()
    {
        if (pid > 0) {
            ::kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
        }
    }
};

using CloseApplicationTest = DialogTest;

// The dialog as painted, and what lies at the icon's place.
struct Painted {
    std::vector<uint32_t> bits;
    int width = 0;
    CRect icon;
    explicit Painted(CDialog& d)
    {
        // Pending paints are carried out first, or the grab could show an unfinished dialog.
        UiTestProcessEvents();
        CBitmap b;
        EXPECT_TRUE(UiTestGrabWindow(&d, b));
        BITMAP bm{};
        b.GetBitmap(&bm);
        width = bm.bmWidth;
        bits.resize(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
        b.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
        d.GetDlgItem(CCloseApplicationDlg::IDC_ICON)->GetWindowRect(&icon);
        // The grabbed image is indexed from the client area's origin, so the icon's rectangle has
        // to be in the same coordinates.
        d.ScreenToClient(&icon);
    }
    // A pixel of the icon, at (x, y) of its 40 x 40.
    COLORREF Icon(int x, int y) const
    {
        // A pixel is stored as 0xAARRGGBB and a COLORREF has red lowest, so the channels are taken
        // apart and put together again: 0xFFFF0000 becomes RGB(255, 0, 0).
        const uint32_t p = bits[static_cast<size_t>(icon.top + y) * width + icon.left + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
};

// The band's own pixel at a point of the dialog (the band lies at its top left).
COLORREF BandPixel(int x, int y)
{
    CBitmap band;
    EXPECT_TRUE(LoadBitmapResource(CCloseApplicationDlg::IDB_BAND, band));
    BITMAP bm{};
    band.GetBitmap(&bm);
    std::vector<uint32_t> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
    band.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
    // The band is painted unscaled from the top left, so a dialog coordinate is also an index into
    // the bitmap.
    const uint32_t p = bits[static_cast<size_t>(y) * bm.bmWidth + x];
    return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
}

TEST_F(CloseApplicationTest, AChildThatClosesEndsTheDialogWithOkAtTheNextTick)
{
    Load("");
    Child child(dir.path(), false);
    ASSERT_TRUE(child.Alive());
    // The program's picture: red with a black square in the middle.
    {
        std::vector<uint32_t> px(32 * 32, 0xFFFF0000u);
        for (int y = 12; y < 20; ++y)
            for (int x = 12; x < 20; ++x)
                px[static_cast<size_t>(y) * 32 + x] = 0xFF000000u;
        CBitmap picture;
        picture.CreateBitmap(32, 32, 1, 32, px.data());
        // The dialog finds the picture by the program's path with .png appended, so it has to
        // exist before the dialog is constructed.
        ASSERT_TRUE(SaveBitmapPng(&picture, (child.program + ".png").c_str()));
    }
    // A static setting shared by later dialogs; the end of the test puts 1000 back.
    CCloseApplicationDlg::SetTickIntervalForTests(100);
    // middle and middleBehind start out different, so the comparison cannot pass if the step never
    // ran.
    COLORREF red = 0, middle = 0, middleBehind = 1;
    UiTestPushDialogStep([&](CDialog& d) {
        {
            // Drawn at 40 x 40 with black transparent: its black square shows the band.
            const Painted p(d);
            ASSERT_EQ(p.icon.Size(), CSize(40, 40));
            // Scaled from 32 to 40, the black square from 12 to 20 covers 15 to 25. The point (4,
            // 4) is therefore red and (20, 20) lies inside the square.
            red = p.Icon(4, 4);
            middle = p.Icon(20, 20);
            middleBehind = BandPixel(p.icon.left + 20, p.icon.top + 20);
        }
        const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        // Alive also reaps the child, which would otherwise stay in the process table as a zombie
        // after it ended.
        while (child.Alive() && std::chrono::steady_clock::now() < until) {
            AfxPumpWaitingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        // The next ticks see it gone.
        for (int i = 0; i < 40; ++i) {
            // 40 rounds of 10 ms are at least 400 ms, enough for several ticks of 100 ms.
            AfxPumpWaitingMessages();
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
    });
    CCloseApplicationDlg dlg(u"Mivo", Utf8ToUtf16(child.program));
    EXPECT_TRUE(dlg.HasProgramIcon());
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_FALSE(child.Alive());
    // The count starts at 60, so at most two ticks may have been counted before the dialog saw the
    // child gone.
    EXPECT_GE(dlg.GetSecondsLeft(), 58);
    EXPECT_EQ(red, RGB(255, 0, 0));
    EXPECT_EQ(middle, middleBehind);
    EXPECT_NE(middle, RGB(0, 0, 0));
    CCloseApplicationDlg::SetTickIntervalForTests(1000);
}

// One that ignores the request: after 60 ticks it still runs and the dialog waits; only
// "End now" ends it.
TEST_F(CloseApplicationTest, AChildThatStaysIsEndedOnlyByEndNow)
{
    Load("");
    Child child(dir.path(), true);
    ASSERT_TRUE(child.Alive());
    std::vector<std::string> counts;
    int barAtEnd = -1;
    bool waiting = false, aliveAfterCount = false;
    UiTestPushDialogStep([&](CDialog& d) {
        auto& c = static_cast<CCloseApplicationDlg&>(d);
        // The text before any tick comes first, so counts[n] is the text after n ticks and there
        // are 61 in the end.
        counts.push_back(Flat(d, 1001));
        for (int i = 0; i < 60; ++i) {
            // Ticks are made by calling the handler, so a count of 60 seconds takes almost no
            // time.
            c.OnTimer(1);
            counts.push_back(Flat(d, 1001));
            if (i == 29)
                UiTestSaveWindowImage(&d, DocImage("updater-close-application.png").c_str());
        }
        barAtEnd = c.GetProgress();
        waiting = c.IsWaitingForUser() && d.GetSafeHwnd() != nullptr;
        // A signal sent at the end of the count would have taken effect by then, so a child alive
        // after the pause was left alone.
        std::this_thread::sleep_for(std::chrono::milliseconds(300));
        aliveAfterCount = child.Alive();
        UiTestClickButton(&d, 1098);
    });
    CCloseApplicationDlg dlg(u"Mivo", Utf8ToUtf16(child.program));
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_TRUE(waiting);
    EXPECT_TRUE(aliveAfterCount);
    // The bar stands at 59 after 60 ticks: the last tick changes the text to "still running" and
    // not the bar.
    EXPECT_EQ(barAtEnd, 59);
    ASSERT_EQ(counts.size(), 61u);
    EXPECT_NE(counts[0].find("in 60 seconds"), std::string::npos) << counts[0];
    EXPECT_NE(counts[59].find("in 1 seconds"), std::string::npos) << counts[59];
    EXPECT_NE(counts[60].find("still running"), std::string::npos) << counts[60];
    // Ending a process takes a moment after the signal, so its death is awaited for up to 5
    // seconds.
    const auto until = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (child.Alive() && std::chrono::steady_clock::now() < until)
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_FALSE(child.Alive());
}

TEST_F(CloseApplicationTest, CancelLeavesTheChildAndAMissingPathIsLookedForByItsName)
{
    Load("");
    Child child(dir.path(), true);
    // The same file name in a folder that does not exist, so the child can be found by its name
    // alone.
    const std::string missing = "/no/such/folder/" + child.program.substr(child.program.rfind('/') + 1);
    bool foundByName = false;
    COLORREF titleBar = 0, corner = 0, cornerBehind = 1;
    UiTestPushDialogStep([&](CDialog& d) {
        {
            // The built-in icon: its blue title bar, and the band round it.
            const Painted p(d);
            titleBar = p.Icon(20, 7);
            corner = p.Icon(0, 0);
            cornerBehind = BandPixel(p.icon.left, p.icon.top);
        }
        auto& c = static_cast<CCloseApplicationDlg&>(d);
        c.OnTimer(1);
        // Had the child not been found, the tick would have ended the dialog, as it does for a
        // program that has closed. A count of 59 in an open window shows that it was.
        foundByName = c.GetSecondsLeft() == 59 && d.GetSafeHwnd() != nullptr;
        UiTestClickButton(&d, 1043);
    });
    // An empty application name is replaced by the general word "application".
    CCloseApplicationDlg dlg(u"", Utf8ToUtf16(missing));
    EXPECT_FALSE(dlg.HasProgramIcon());
    EXPECT_EQ(U8(dlg.GetAppName()), "application");
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_TRUE(foundByName);
    EXPECT_TRUE(child.Alive());
    EXPECT_EQ(titleBar, RGB(40, 90, 190));
    EXPECT_EQ(corner, cornerBehind);
}

using LanguageTest = DialogTest;

// data goes into DATA as it is, so a caller passes finished elements. The bytes are not converted
// either: names are given in CP1252, with E7 for the cedilla.
std::string LanguageFile(const std::string& name, const std::string& version, const std::string& data = "")
{
    return "<?xml version=\"1.0\"?>\r\n<UPDATERLANGUAGE>\r\n<INFO><LANGUAGE>" + name + "</LANGUAGE><VERSION>" + version +
           "</VERSION><TRANSLATOR>T</TRANSLATOR></INFO>\r\n<DATA>" + data + "</DATA>\r\n</UPDATERLANGUAGE>\r\n";
}

// The dialog on a folder: the items of its list, the one preselected; `choose` picks an item
// by its text (none when empty), `remember` checks the box, then OK (or Escape).
struct LanguageRun {
    std::vector<std::string> items;
    // -2 means the step never ran, as the combo box itself answers -1 for no selection.
    int preselected = -2;
    INT_PTR result = 0;
    std::vector<LanguageEntry> entries;
};
LanguageRun RunLanguageDialog(const std::string& folder, const std::string& choose, bool remember, bool escape = false)
{
    LanguageRun run;
    UiTestPushDialogStep([&](CDialog& d) {
        auto* combo = static_cast<CComboBox*>(d.GetDlgItem(CSelectLanguageDlg::IDC_LANGUAGES));
        for (int i = 0; i < combo->GetCount(); ++i) {
            CString t;
            combo->GetLBText(i, t);
            // Items are kept in UTF-8, so choose has to be UTF-8 as well to match one.
            run.items.push_back(Cp1252ToUtf8(t.GetString()));
        }
        // Read before anything is picked, or it would report the test's own choice.
        run.preselected = combo->GetCurSel();
        // The loop goes on after a match, so of two items with the same text the later one ends up
        // selected.
        if (!choose.empty())
            for (int i = 0; i < combo->GetCount(); ++i)
                if (run.items[static_cast<size_t>(i)] == choose)
                    combo->SetCurSel(i);
        if (remember)
            UiTestClickButton(&d, CSelectLanguageDlg::IDC_REMEMBER);
        if (escape)
            UiTestPressKey(&d, VK_ESCAPE);
        else
            UiTestClickButton(&d, CSelectLanguageDlg::IDC_OK);
    });
    CSelectLanguageDlg dlg(folder);
    run.result = dlg.DoModal();
    // Taken after DoModal, while the dialog object still exists; the caller gets a copy.
    run.entries = dlg.GetEntries();
    return run;
}

TEST_F(LanguageTest, OnlyCurrentFilesAreListedAndTheChoiceIsTheRunsLanguage)
{
    Load("[UPDATER]\r\nMODE=full\r\n");
    CUpdaterRunState::Instance().SetSettingsFilePath(ini);
    const std::string lng = dir / "lng";
    ::mkdir(lng.c_str(), 0700);
    WriteBytes(lng + "/french.xml", LanguageFile("Fran\xe7" "ais", "0.8.1.5", "<IDS_GENERAL_OK>D'accord</IDS_GENERAL_OK>"));
    // Well formed, but its version is lower than that of the French file, and that alone keeps it
    // off the list.
    WriteBytes(lng + "/old.xml", LanguageFile("Ancien", "0.8.1.0"));
    WriteBytes(lng + "/broken.xml", "<UPDATERLANGUAGE><INFO>");
    // A valid language file by content; its .txt ending excludes it.
    WriteBytes(lng + "/notes.txt", LanguageFile("Texte", "0.8.1.5"));
    const std::string before = ReadBytes(ini);

    // The dialog has to replace this "user" with the key of the chosen file.
    CUpdaterSettings::Instance().SetLanguage(u"user");
    LanguageRun run = RunLanguageDialog(lng, "Fran\xc3\xa7" "ais", false);
    EXPECT_EQ(run.result, IDOK);
    EXPECT_EQ(run.items, std::vector<std::string>{"Fran\xc3\xa7" "ais"});
    EXPECT_EQ(run.preselected, -1);
    // The key is the file's name without its extension, not the name shown in the list.
    EXPECT_EQ(U8(CUpdaterSettings::Instance().GetLanguage()), "french");
    EXPECT_EQ(ReadBytes(ini), before);   // not remembered: the file as it was
    // The listing leaves every text English until the start-up loads the choice.
    EXPECT_EQ(U8(CUpdaterLanguage::Instance().GetString(10001)), "OK");

    // Remembered: UPDATER/language.
    CUpdaterSettings::Instance().SetLanguage(u"user");
    run = RunLanguageDialog(lng, "Fran\xc3\xa7" "ais", true);
    char16_t buf[64];
    // Read from the file and not from the settings object, which would hold the choice even if
    // nothing had been saved.
    GetPrivateProfileStringW(u"UPDATER", u"language", u"", buf, 64, ini.c_str());
    EXPECT_EQ(U8(buf), "french");
}

// The picture is bitmap 163 drawn with magenta transparent: its corners show the dialog.
TEST_F(LanguageTest, ThePictureShowsItsBitmapOverTheDialog)
{
    Load("");
    // corner and beside start out different, so their comparison fails if the step does not run.
    COLORREF corner = 0, beside = 1, middle = 0;
    CSize size;
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestProcessEvents();
        CRect r;
        d.GetDlgItem(CSelectLanguageDlg::IDC_PICTURE)->GetWindowRect(&r);
        d.ScreenToClient(&r);
        size = r.Size();
        CBitmap b;
        ASSERT_TRUE(UiTestGrabWindow(&d, b));
        BITMAP bm{};
        b.GetBitmap(&bm);
        std::vector<uint32_t> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
        b.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
        auto at = [&](int x, int y) {
            const uint32_t p = bits[static_cast<size_t>(y) * bm.bmWidth + x];
            return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
        };
        corner = at(r.left, r.bottom - 1);
        // Two pixels left of the picture at the same height, which is the dialog's plain
        // background.
        beside = at(r.left - 2, r.bottom - 1);
        middle = at(r.left + r.Width() / 2, r.top + 2);
        UiTestSaveWindowImage(&d, DocImage("updater-select-language.png").c_str());
        UiTestPressKey(&d, VK_ESCAPE);
    });
    // No such folder has been made in this test; the dialog comes up all the same.
    CSelectLanguageDlg dlg(dir / "lng");
    dlg.DoModal();
    CBitmap picture;
    ASSERT_TRUE(LoadBitmapResource(CSelectLanguageDlg::IDB_PICTURE, picture));
    BITMAP bm{};
    picture.GetBitmap(&bm);
    EXPECT_EQ(CSize(bm.bmWidth, bm.bmHeight), size);
    EXPECT_EQ(corner, beside);
    // If the transparent colour were simply drawn, the corner would be magenta.
    EXPECT_NE(corner, RGB(255, 0, 255));
    EXPECT_EQ(middle, RGB(40, 90, 190));
}

TEST_F(LanguageTest, EscapeLeavesUserAndNothingChosenIsDefault)
{
    Load("");
    const std::string lng = dir / "lng";
    ::mkdir(lng.c_str(), 0700);
    WriteBytes(lng + "/french.xml", LanguageFile("Fran\xe7" "ais", "0.8.1.5"));
    CUpdaterSettings::Instance().SetLanguage(u"user");
    LanguageRun run = RunLanguageDialog(lng, "", false, true);
    EXPECT_EQ(run.result, IDCANCEL);
    // Escape leaves the setting as it was, so the question stays open for the next start.
    EXPECT_EQ(U8(CUpdaterSettings::Instance().GetLanguage()), "user");
    EXPECT_EQ(U8(CUpdaterLanguage::Instance().GetString(10002)), "Cancel");
    // No "English (original)": nothing preselected, OK chooses "default".
    run = RunLanguageDialog(lng, "", false);
    EXPECT_EQ(run.preselected, -1);
    EXPECT_EQ(U8(CUpdaterSettings::Instance().GetLanguage()), "default");
    // With it: preselected, and OK takes it.
    WriteBytes(lng + "/english.xml", LanguageFile("English (original) by the maker", "0.8.1.6"));
    run = RunLanguageDialog(lng, "", false);
    ASSERT_GE(run.preselected, 0);
    // The name goes on after "English (original)", so the preselection looks for that text and not
    // for an equal name.
    EXPECT_EQ(run.items[static_cast<size_t>(run.preselected)], "English (original) by the maker");
    EXPECT_EQ(U8(CUpdaterSettings::Instance().GetLanguage()), "english");
}

// Two files of one LANGUAGE: the one listed later is chosen.
TEST_F(LanguageTest, TwoFilesOfOneLanguageChooseTheLaterListed)
{
    Load("");
    const std::string lng = dir / "lng";
    ::mkdir(lng.c_str(), 0700);
    WriteBytes(lng + "/deutsch.xml", LanguageFile("Deutsch", "0.8.1.5"));
    WriteBytes(lng + "/german.xml", LanguageFile("Deutsch", "0.8.1.5"));
    LanguageRun run = RunLanguageDialog(lng, "Deutsch", false);
    // Also guards the call of back() below, which needs at least one entry.
    ASSERT_EQ(run.entries.size(), 2u);
    EXPECT_EQ(run.items.size(), 2u);
    // Compared with the last entry's key and not with a fixed name, so the test does not depend on
    // the order in which the folder lists the two files.
    EXPECT_EQ(CUpdaterSettings::Instance().GetLanguage(), run.entries.back().key);
}

}  // namespace
