// restoreinfo.xml and the rollback journal, the backups that fill the list, and what a
// damaged file can make the restore do (nothing outside the installation).
#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>
#include <random>

#include "BackUp.h"
#include "InstallTestUtil.h"
#include "RegistryValue.h"
#include "RunningApps.h"
#include "UpdateErrors.h"

using namespace updater_test;

namespace {

std::vector<RollbackEntry> OneOfEachKind(const std::string& base)
{
    return {{RESTORE_COPY, Utf8ToUtf16(base + "/rollback/a & <b> \"c\".dll"), Utf8ToUtf16(base + "/app/a & <b> \"c\".dll")},
            {RESTORE_DELETE, Utf8ToUtf16(base + "/app/new'file.txt"), u""},
            {RESTORE_REGISTRY, u"HKEY_CURRENT_USER\\Software\\KALDO\\T\\v", u"x<y & \"z\"", static_cast<int32_t>(REG_DWORD), false},
            {RESTORE_REGISTRY, u"HKEY_CURRENT_USER\\Software\\KALDO\\T\\w", u"", kRegistryTypeUnknown, true},
            {RESTORE_UNREGISTER, Utf8ToUtf16(base + "/app/lib.so"), u""}};
}

bool SameEntries(const std::vector<RollbackEntry>& a, const std::vector<RollbackEntry>& b)
{
    if (a.size() != b.size())
        return false;
    for (size_t i = 0; i < a.size(); ++i)
        if (a[i].kind != b[i].kind || a[i].first != b[i].first || a[i].second != b[i].second ||
            (a[i].kind == RESTORE_REGISTRY && (a[i].valueType != b[i].valueType || a[i].absent != b[i].absent)))
            return false;
    return true;
}

TEST(RestoreInfo, WrittenAndReadBackTheSameAndXmllintAcceptsIt)
{
    ScratchDir dir;
    CRestoreInfo info;
    info.Build(u"3.5.110927", {{u"Main & more", u"3.5.110927"}}, OneOfEachKind(dir.path()));
    ASSERT_TRUE(info.Write(dir / "restoreinfo.xml"));
    const std::string bytes = ReadBytes(dir / "restoreinfo.xml");
    ASSERT_GE(bytes.size(), 2u);
    EXPECT_EQ(bytes.substr(0, 2), "\xFF\xFE");
    EXPECT_EQ(RunShell("xmllint --noout '" + (dir / "restoreinfo.xml") + "' 2>/dev/null"), 0);
    CRestoreInfo back;
    ASSERT_TRUE(back.Read(dir / "restoreinfo.xml"));
    EXPECT_EQ(U8(back.GetVersion()), "3.5.110927");
    ASSERT_EQ(back.GetSectionCount(), 1);
    EXPECT_EQ(U8(back.GetSection(0).first), "Main & more");
    EXPECT_TRUE(SameEntries(back.GetEntries(), OneOfEachKind(dir.path())));
    // The file's lines as the Part's reader sees them: the registry action's extra attributes
    // pass, the values stay in their attributes.
    const std::string text = U8(ReadTextFile(dir / "restoreinfo.xml"));
    EXPECT_NE(text.find("<ACTION type=\"registry\" key=\"HKEY_CURRENT_USER\\Software\\KALDO\\T\\v\" value=\"x&lt;y &amp; &quot;z&quot;\" valuetype=\"4\" />"),
              std::string::npos) << text;
    EXPECT_EQ(text.substr(text.size() - 14), "</RESTOREINFO>");
}

TEST(RestoreInfo, ReaderOrderCaseAndMissingParts)
{
    const struct {
        const char* name;
        const char16_t* text;
        bool result;
        int sections, actions;
    } cases[] = {
        {"actions before sections",
         u"<RESTOREINFO version=\"1\"><ACTIONS><ACTION type=\"delete\" location=\"/a\"/></ACTIONS>"
         u"<SECTIONS><SECTION name=\"s\" version=\"1\"/></SECTIONS></RESTOREINFO>", true, 1, 1},
        {"Copy is no type", u"<RESTOREINFO><ACTIONS><ACTION type=\"Copy\" old=\"/a\" new=\"/b\"/>"
                            u"<ACTION type=\"copy\" old=\"/a\" new=\"/b\"/></ACTIONS></RESTOREINFO>", true, 0, 1},
        {"no sections", u"<RESTOREINFO><ACTIONS><ACTION type=\"unregister\" file=\"/l\"/></ACTIONS></RESTOREINFO>", true, 0, 1},
        {"no actions", u"<RESTOREINFO><SECTIONS><SECTION name=\"s\"/></SECTIONS></RESTOREINFO>", true, 1, 0},
        {"no root", u"<OTHER/>", false, 0, 0},
        {"cut", u"<RESTOREINFO version=\"1\"><ACTIONS><ACTION type=\"delete\" location=\"/a\"/><ACTION type=\"del", false, 0, 0},
        {"empty", u"", false, 0, 0},
    };
    for (const auto& c : cases) {
        CRestoreInfo info;
        EXPECT_EQ(info.ReadText(c.text), c.result) << c.name;
        EXPECT_EQ(info.GetSectionCount(), c.sections) << c.name;
        EXPECT_EQ(info.GetActionCount(), c.actions) << c.name;
    }
}

TEST(RollbackList, DuplicatesCapacityAndTheJournalReplacedWhole)
{
    ScratchDir dir;
    CRollbackList& list = CRollbackList::Instance();
    list.EndJournal(false);
    list.Clear();
    const std::string journal = dir / "journal.xml";
    ASSERT_TRUE(list.BeginJournal(journal, u"1.0"));
    EXPECT_TRUE(list.AddCopy(u"/r/a", u"/app/a"));
    EXPECT_FALSE(list.AddCopy(u"/r/other", u"/app/a"));  // the same item: the first copy stays
    EXPECT_TRUE(list.AddCopy(u"/r/A", u"/app/A"));       // case counts
    EXPECT_TRUE(list.AddDelete(u"/app/n"));
    EXPECT_FALSE(list.AddDelete(u"/app/n"));
    EXPECT_TRUE(list.AddRegistry(u"HKEY_CURRENT_USER\\k\\v", u"1"));
    EXPECT_TRUE(list.AddRegistry(u"HKEY_CURRENT_USER\\k\\v", u"2"));  // registry entries all stay
    EXPECT_EQ(list.GetCount(), 5);
    EXPECT_TRUE(list.Covers(u"/app/a"));
    EXPECT_TRUE(list.Covers(u"/app/n"));
    EXPECT_FALSE(list.Covers(u"/r/a"));
    // After every addition the journal holds the whole list, no temporary beside it.
    CRestoreInfo read;
    ASSERT_TRUE(read.Read(journal));
    EXPECT_TRUE(SameEntries(read.GetEntries(), list.GetEntries()));
    EXPECT_EQ(U8(read.GetVersion()), "1.0");
    EXPECT_EQ(RunShell("xmllint --noout '" + journal + "' 2>/dev/null"), 0);
    for (const auto& e : std::filesystem::directory_iterator(dir.path()))
        EXPECT_EQ(e.path().filename().string().find(".tmp-"), std::string::npos) << e.path();
    struct stat st{};
    stat(journal.c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    // A journal that cannot be written refuses the entry (the item must stay untouched).
    std::filesystem::remove_all(dir / "gone");
    list.EndJournal(false);
    ASSERT_FALSE(list.BeginJournal(dir / "gone/journal.xml", u"1.0"));
    std::filesystem::create_directories(dir / "j");
    ASSERT_TRUE(list.BeginJournal(dir / "j/journal.xml", u"1.0"));
    std::filesystem::remove_all(dir / "j");
    EXPECT_FALSE(list.AddDelete(u"/app/refused"));
    EXPECT_EQ(list.GetCount(), 5);
    list.EndJournal(false);
    ASSERT_TRUE(list.BeginJournal(journal, u"1.0"));
    // 1024 entries at most.
    for (int i = 0; list.GetCount() < CRollbackList::kCapacity; ++i)
        ASSERT_TRUE(list.AddUnregister(u"/l" + Utf8ToUtf16(std::to_string(i))));
    EXPECT_FALSE(list.AddUnregister(u"/one-more"));
    list.EndJournal(true);
    EXPECT_FALSE(std::filesystem::exists(journal));
    list.Clear();
    EXPECT_EQ(list.GetCount(), 0);
}

class BackUpTest : public InstallFixture
{
protected:
    long Run(const std::function<void(CBackUp&)>& operation)
    {
        auto owner = std::make_shared<AnsweringOwner>(nullptr);
        auto backup = std::make_shared<CBackUp>(u"" + Utf8ToUtf16(dl + "rollback/"), CRollbackList::Instance());
        backup->SetOwner(owner);
        backup->Start();
        operation(*backup);
        EXPECT_TRUE(owner->WaitFor(WM_UPDATER_BACKUPDONE, false));
        backup->Post(WM_UPDATER_CONTROL, CTRL_FINISH);
        EXPECT_TRUE(backup->Join(std::chrono::seconds(5)));
        return owner->Values(WM_UPDATER_BACKUPDONE).at(0);
    }
};

TEST_F(BackUpTest, FilesFoldersRegistryValuesAndRegistrations)
{
    CRollbackList& list = CRollbackList::Instance();
    WriteBytes(app + "/a.dll", "original");
    // An existing file: saved under the rollback folder, the copy recorded once it is whole.
    EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpFile(Utf8ToUtf16(app + "/a.dll")); }), 0);
    ASSERT_EQ(list.GetCount(), 1);
    const std::string saved = dl + "rollback/0" + app + "/a.dll";
    EXPECT_EQ(U8(list.GetEntry(0).first), saved);
    EXPECT_EQ(ReadBytes(saved), "original");
    // The same path again: still one entry, and the saved copy is not overwritten.
    WriteBytes(app + "/a.dll", "changed by the install");
    EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpFile(Utf8ToUtf16(app + "/a.dll")); }), 0);
    EXPECT_EQ(list.GetCount(), 1);
    EXPECT_EQ(ReadBytes(saved), "original");
    // A missing file records a delete, and the highest folder it will create.
    EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpFile(Utf8ToUtf16(app + "/new/deep/n.txt")); }), 0);
    ASSERT_EQ(list.GetCount(), 3);
    EXPECT_EQ(list.GetEntry(1).kind, RESTORE_DELETE);
    EXPECT_EQ(U8(list.GetEntry(1).first), app + "/new");
    EXPECT_EQ(U8(list.GetEntry(2).first), app + "/new/deep/n.txt");
    // A root name in lower case reads the current user's root; a missing value is noted absent.
    ASSERT_TRUE(WriteRegistryValueText(u"HKEY_CURRENT_USER\\Software\\KALDO\\B\\n", REG_DWORD, u"12"));
    EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpRegistryValue(u"hkey_current_user\\Software\\KALDO\\B\\n"); }), 0);
    EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpRegistryValue(u"HKEY_CURRENT_USER\\Software\\KALDO\\B\\none"); }), 0);
    EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpRegistration(Utf8ToUtf16(app + "/a.dll")); }), 0);
    ASSERT_EQ(list.GetCount(), 6);
    EXPECT_EQ(U8(list.GetEntry(3).second), "12");
    EXPECT_EQ(list.GetEntry(3).valueType, static_cast<int32_t>(REG_DWORD));
    EXPECT_FALSE(list.GetEntry(3).absent);
    EXPECT_TRUE(list.GetEntry(4).absent);
    EXPECT_EQ(list.GetEntry(5).kind, RESTORE_UNREGISTER);
    // A copy that fails records nothing and says so (the item is not to be touched).
    WriteBytes(app + "/locked.dll", "x");
    chmod((app + "/locked.dll").c_str(), 0000);
    if (access((app + "/locked.dll").c_str(), R_OK) != 0) {
        EXPECT_EQ(Run([&](CBackUp& b) { b.BackUpFile(Utf8ToUtf16(app + "/locked.dll")); }), UPDATE_ERROR_COPYFILE);
        EXPECT_EQ(list.GetCount(), 6);
    }
    chmod((app + "/locked.dll").c_str(), 0600);
    EXPECT_EQ(U8(CBackUp::BackupPath(u"/r/", u"C:\\Program Files\\App\\x.dll")), "/r/Program Files/App/x.dll");
    // Paths made of names, ".", "..", doubled separators and back-slashes: the saved copy's
    // path is the rollback folder followed by the item's path as the file system resolves it
    // (std::filesystem's lexical normal form as the judge), never above the folder.
    std::mt19937 rng(125);
    const char* parts[] = {"a", "b", "..", ".", "", "app", "x.dll", "..", "c d"};
    for (int n = 0; n < 2000; ++n) {
        std::string item;
        const int count = 1 + static_cast<int>(rng() % 9);
        for (int i = 0; i < count; ++i)
            item += std::string(rng() % 4 == 0 ? "\\" : "/") + parts[rng() % 9];
        std::string posix = item;
        for (char& c : posix)
            if (c == '\\')
                c = '/';
        std::string expected = std::filesystem::path(posix).lexically_normal().string();
        while (expected.size() > 1 && expected.back() == '/')
            expected.pop_back();
        const std::string got = U8(CBackUp::BackupPath(u"/r/", Utf8ToUtf16(item)));
        EXPECT_EQ(got, expected == "/" ? "/r/" : "/r" + expected) << item;
        ASSERT_EQ(got.compare(0, 3, "/r/"), 0) << item;
    }
}

// A restoreinfo.xml or journal damaged by cuts, byte flips or paths outside the installation:
// nothing outside the installation's roots is touched, nothing unreadable deleted.
TEST_F(BackUpTest, DamagedRestoreInformationActsOnNothingOutsideTheInstallation)
{
    const std::string outside = dir / "outside";
    std::filesystem::create_directories(outside);
    WriteBytes(outside + "/precious.txt", "keep me");
    WriteBytes(app + "/inside.txt", "inside");
    const auto outsideBefore = Snapshot(outside);
    CInstallTargets targets(CInstallTargets::DefaultRoots());
    // Paths outside: refused and counted.
    CRestoreInfo info;
    info.Build(u"1", {}, {{RESTORE_DELETE, Utf8ToUtf16(outside + "/precious.txt"), u""},
                          {RESTORE_DELETE, Utf8ToUtf16(app + "/../outside/precious.txt"), u""},
                          {RESTORE_COPY, Utf8ToUtf16(app + "/inside.txt"), Utf8ToUtf16(outside + "/precious.txt")},
                          {RESTORE_DELETE, Utf8ToUtf16(app), u""},
                          {RESTORE_DELETE, u"relative/path", u""},
                          {RESTORE_DELETE, u"/", u""},
                          // A copy back from a folder that is no saved copy would empty the
                          // installation's folder.
                          {RESTORE_COPY, Utf8ToUtf16(app + "/empty"), Utf8ToUtf16(app)}});
    std::filesystem::create_directories(app + "/empty");
    const std::string journal = InstallSetup::FromServices().journalPath;
    ASSERT_FALSE(journal.empty());
    ASSERT_TRUE(info.Write(journal));
    EXPECT_EQ(RollBackInterruptedInstallation(), 7);
    EXPECT_FALSE(std::filesystem::exists(journal));
    EXPECT_EQ(Snapshot(outside), outsideBefore);
    EXPECT_TRUE(std::filesystem::exists(app + "/inside.txt"));
    // No journal: nothing to do.
    EXPECT_EQ(RollBackInterruptedInstallation(), -1);
    // A valid journal, cut at every length and with bytes flipped: never more than its own
    // actions, never outside.
    CRestoreInfo good;
    good.Build(u"1", {}, {{RESTORE_DELETE, Utf8ToUtf16(app + "/created.txt"), u""}});
    ASSERT_TRUE(good.Write(dir / "good.xml"));
    const std::string bytes = ReadBytes(dir / "good.xml");
    std::mt19937 random(7);
    for (size_t cut = 0; cut < bytes.size() + 40; ++cut) {
        std::string damaged = cut < bytes.size() ? bytes.substr(0, cut) : bytes;
        if (cut >= bytes.size())
            for (int k = 0; k < 3; ++k)
                damaged[random() % damaged.size()] ^= static_cast<char>(1 << (random() % 8));
        WriteBytes(app + "/created.txt", "created");
        WriteBytes(journal, damaged);
        const int failures = RollBackInterruptedInstallation();
        EXPECT_GE(failures, 0);
        EXPECT_FALSE(std::filesystem::exists(journal));
        std::filesystem::remove(journal + ".damaged");
        EXPECT_EQ(Snapshot(outside), outsideBefore);
        EXPECT_TRUE(std::filesystem::exists(app + "/inside.txt"));
        if (cut + 1 < bytes.size())  // cut: unreadable, nothing deleted
            EXPECT_TRUE(std::filesystem::exists(app + "/created.txt")) << cut;
    }
    EXPECT_TRUE(LogContains("is damaged; nothing rolled back"));
}

TEST_F(BackUpTest, RestoreFromRestoreInfoReportsItsFailuresAndEndsAtHundred)
{
    WriteBytes(app + "/x.txt", "new x");
    WriteBytes(dl + "saved/x.txt", "");
    std::filesystem::create_directories(dl + "saved");
    WriteBytes(dl + "saved/x.txt", "old x");
    CRestoreInfo& info = CRestoreInfo::Instance();
    info.Build(u"1.0", {{u"Main", u"1.0"}},
               {{RESTORE_COPY, Utf8ToUtf16(dl + "saved/x.txt"), Utf8ToUtf16(app + "/x.txt")},
                {RESTORE_COPY, Utf8ToUtf16(dl + "saved/missing"), Utf8ToUtf16(app + "/y.txt")},
                {RESTORE_DELETE, Utf8ToUtf16(app + "/created.txt"), u""}});
    WriteBytes(app + "/created.txt", "c");
    auto owner = std::make_shared<AnsweringOwner>(nullptr);
    auto task = CRestore::FromServices();
    task->SetOwner(owner);
    task->Start();
    task->Post(WM_UPDATER_CONTROL, CTRL_START);
    ASSERT_TRUE(owner->WaitFor(WM_UPDATER_TASKCOMPLETE, false));
    ASSERT_TRUE(task->Join(std::chrono::seconds(5)));
    EXPECT_EQ(ReadBytes(app + "/x.txt"), "old x");
    EXPECT_FALSE(std::filesystem::exists(app + "/created.txt"));
    // The missing saved copy is the one failure, reported with its path before the end.
    std::u16string failed;
    EXPECT_EQ(owner->FirstError(&failed), UPDATE_ERROR_WRITEFILE);
    EXPECT_EQ(U8(failed), app + "/y.txt");
    EXPECT_EQ(task->GetFailureCount(), 1);
    const auto reports = owner->Reports();
    ASSERT_GE(reports.size(), 2u);
    EXPECT_EQ(reports[reports.size() - 2].message, WM_UPDATER_TOTALPROGRESS);
    EXPECT_EQ(reports[reports.size() - 2].wParam, 100);
    EXPECT_EQ(reports.back().message, WM_UPDATER_TASKCOMPLETE);
    EXPECT_EQ(reports.back().wParam, CRestore::kTaskRestore);
    // An empty list completes at once with 100 %.
    auto empty = std::make_shared<AnsweringOwner>(nullptr);
    auto none = std::make_shared<CRollback>(std::vector<RollbackEntry>{}, CInstallTargets());
    none->SetOwner(empty);
    none->Start();
    none->Post(WM_UPDATER_CONTROL, CTRL_START);
    ASSERT_TRUE(empty->WaitFor(WM_UPDATER_TASKCOMPLETE, false));
    EXPECT_EQ(empty->Values(WM_UPDATER_TOTALPROGRESS), (std::vector<long>{100}));
    EXPECT_EQ(empty->Values(WM_UPDATER_TASKCOMPLETE), (std::vector<long>{TASK_ROLLBACK}));
}

}  // namespace
