// The copy workers and the zip extraction; the archives are made by Info-ZIP's zip and their
// attributes read back by unzip -Z, both independent of the code under test.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>

#include "CopyThreads.h"
#include "LoopbackSite.h"
#include "TestUtil.h"
#include "Unzipper.h"

using namespace updater_test;

namespace {

std::u16string W(const std::string& s)
{
    return Utf8ToUtf16(s);
}

// Starts a copy worker with a recording owner and waits for its end.
template <class Worker>
std::shared_ptr<RecordingOwner> RunCopy(const std::string& from, const std::string& to, bool keepExisting,
                                        std::shared_ptr<Worker>* keep = nullptr)
{
    auto owner = std::make_shared<RecordingOwner>();
    auto worker = std::make_shared<Worker>();
    worker->SetOwner(owner);
    worker->Start();
    worker->Start(W(from), W(to), keepExisting);
    EXPECT_TRUE(owner->WaitEnd());
    EXPECT_TRUE(worker->Join(std::chrono::seconds(10)));
    if (keep)
        *keep = worker;
    return owner;
}

TEST(CopyFile, ReplacesWholeKeepsOrRefusesAndReportsItsProgress)
{
    ScratchDir dir;
    WriteBytes(dir / "src", "new content");
    WriteBytes(dir / "dst", "old");
    chmod((dir / "dst").c_str(), 0444);
    // A read-only destination is replaced (its mode kept), with the source's times.
    auto owner = RunCopy<CCopyFile>(dir / "src", dir / "dst", false);
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(ReadBytes(dir / "dst"), "new content");
    struct stat s{}, d{};
    stat((dir / "src").c_str(), &s);
    stat((dir / "dst").c_str(), &d);
    EXPECT_EQ(d.st_mode & 0777, 0444u);
    EXPECT_EQ(d.st_mtim.tv_sec, s.st_mtim.tv_sec);
    // Keep-existing: done at once, nothing copied.
    WriteBytes(dir / "src2", "other");
    owner = RunCopy<CCopyFile>(dir / "src2", dir / "dst", true);
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(owner->Reports().size(), 1u);
    EXPECT_EQ(ReadBytes(dir / "dst"), "new content");
    // A missing source: error 4 and nothing else.
    owner = RunCopy<CCopyFile>(dir / "missing", dir / "dst", false);
    ASSERT_EQ(owner->Reports().size(), 1u);
    EXPECT_TRUE(CopyError(*owner, 4));
    // 0 bytes: an empty destination, done without progress.
    WriteBytes(dir / "empty", "");
    owner = RunCopy<CCopyFile>(dir / "empty", dir / "sub/deeper/empty", false);
    EXPECT_TRUE(Done(*owner));
    EXPECT_TRUE(owner->Progress().empty());
    EXPECT_TRUE(std::filesystem::exists(dir / "sub/deeper/empty"));
    // 10 MiB weighs 40: the values rise to 40.
    WriteBytes(dir / "big", std::string(10 * 1024 * 1024, 'b'));
    std::shared_ptr<CCopyFile> worker;
    owner = RunCopy<CCopyFile>(dir / "big", dir / "big.copy", false, &worker);
    EXPECT_TRUE(Done(*owner));
    EXPECT_EQ(worker->GetWeight(), 40);
    const auto p = owner->Progress();
    ASSERT_FALSE(p.empty());
    EXPECT_TRUE(std::is_sorted(p.begin(), p.end()));
    EXPECT_EQ(std::adjacent_find(p.begin(), p.end()), p.end());
    EXPECT_EQ(p.back(), 40);
    // No temporary file is left anywhere.
    for (const auto& e : std::filesystem::recursive_directory_iterator(dir.path()))
        EXPECT_EQ(e.path().string().find(".updtmp-"), std::string::npos) << e.path();
}

TEST(CopyFile, ProgressValueOfLargeFilesStaysWithinItsWeight)
{
    EXPECT_EQ(CCopyFile::ProgressValue(0, 100, 10), 0);
    EXPECT_EQ(CCopyFile::ProgressValue(50, 100, 10), 5);
    EXPECT_EQ(CCopyFile::ProgressValue(1500000000, 2000000000, 50), 37);
    EXPECT_EQ(CCopyFile::ProgressValue(2000000000, 2000000000, 50), 50);
}

TEST(CopyFolder, ATreeOfThreeAndTwoFilesListsFivePairsAndReportsDoneOnce)
{
    ScratchDir dir;
    std::filesystem::create_directories(dir / "src/sub");
    std::filesystem::create_directories(dir / "src/emptysub");
    for (const char* f : {"a", "b", "c", "sub/d", "sub/e"})
        WriteBytes(dir / ("src/" + std::string(f)), std::string("content ") + f);
    std::shared_ptr<CCopyFolder> worker;
    auto owner = RunCopy<CCopyFolder>(dir / "src", dir / "dst", false, &worker);
    EXPECT_EQ(worker->GetPairs().size(), 5u);
    EXPECT_EQ(owner->Count(WM_UPDATER_COPYDONE), 1);
    EXPECT_EQ(owner->Count(WM_UPDATER_ERROR), 0);
    EXPECT_EQ(RunShell("diff -r '" + (dir / "src") + "' '" + (dir / "dst") + "'"), 0);
    // An empty folder: done at once.
    std::filesystem::create_directories(dir / "none");
    owner = RunCopy<CCopyFolder>(dir / "none", dir / "none.copy", false);
    EXPECT_TRUE(Done(*owner));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "none.copy"));
}

class UnzipTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        std::filesystem::create_directories(dir / "data/docs");
        std::filesystem::create_directories(dir / "data/bin");
        WriteBytes(dir / "data/docs/readme.txt", "read me");
        WriteBytes(dir / "data/NOTES.TXT", "notes");
        WriteBytes(dir / "data/image.png", "png");
        WriteBytes(dir / "data/bin/tool.sh", "#!/bin/sh\necho tool\n");
        WriteBytes(dir / "data/locked.cfg", "locked");
        chmod((dir / "data/bin/tool.sh").c_str(), 0750);
        chmod((dir / "data/locked.cfg").c_str(), 0444);
        RunShell("touch -d '2020-03-04 05:06:08' '" + (dir / "data/docs/readme.txt") + "'");
        ASSERT_EQ(RunShell("cd '" + (dir / "data") + "' && zip -q -r ../pack.zip docs NOTES.TXT image.png bin locked.cfg"), 0);
    }
    ScratchDir dir;
};

TEST_F(UnzipTest, ExtractsIntoTheDefaultFolderWithTimesModesAndFolders)
{
    CUnzipper zip(W(dir / "pack.zip"));
    // "docs/", "docs/readme.txt", "NOTES.TXT", "image.png", "bin/", "bin/tool.sh", "locked.cfg"
    EXPECT_EQ(zip.GetFileCount(), 7);
    EXPECT_EQ(U8(zip.GetOutputFolder()), dir / "pack");
    for (bool more = zip.GotoFirstFile(); more; more = zip.GotoNextFile())
        ASSERT_TRUE(zip.UnzipFile());
    EXPECT_EQ(RunShell("diff -r '" + (dir / "data") + "' '" + (dir / "pack") + "'"), 0);
    struct stat st{};
    ASSERT_EQ(stat((dir / "pack/docs/readme.txt").c_str(), &st), 0);
    struct tm t{};
    localtime_r(&st.st_mtime, &t);
    EXPECT_EQ(t.tm_year + 1900, 2020);
    EXPECT_EQ(t.tm_mon + 1, 3);
    EXPECT_EQ(t.tm_mday, 4);
    EXPECT_EQ(t.tm_hour, 5);
    EXPECT_EQ(t.tm_min, 6);
    EXPECT_EQ(t.tm_sec, 8);
    // The modes that unzip -Z shows for the entries.
    const std::string listing = Capture("unzip -Z '" + (dir / "pack.zip") + "'");
    ASSERT_NE(listing.find("-rwxr-x---"), std::string::npos) << listing;
    ASSERT_NE(listing.find("-r--r--r--"), std::string::npos) << listing;
    stat((dir / "pack/bin/tool.sh").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0750u);
    stat((dir / "pack/locked.cfg").c_str(), &st);
    EXPECT_EQ(st.st_mode & 0777, 0444u);
    EXPECT_EQ(Capture("'" + (dir / "pack/bin/tool.sh") + "'"), "tool\n");
}

TEST_F(UnzipTest, FilterIgnorePathAndEntryCount)
{
    CUnzipper zip(W(dir / "pack.zip"));
    std::vector<std::string> found;
    for (bool more = zip.GotoFirstFile(u"TXT"); more; more = zip.GotoNextFile(u"TXT")) {
        UnzipFileInfo info;
        ASSERT_TRUE(zip.GetFileInfo(info));
        found.push_back(U8(info.fileName));
    }
    EXPECT_EQ(found, (std::vector<std::string>{"docs/readme.txt", "NOTES.TXT"}));
    // docs/readme.txt with the ignore-path flag lands in the folder itself.
    ASSERT_TRUE(zip.GotoFirstFile(u"txt"));
    ASSERT_TRUE(zip.UnzipFile(W(dir / "flat"), true));
    EXPECT_EQ(ReadBytes(dir / "flat/readme.txt"), "read me");
    EXPECT_FALSE(std::filesystem::exists(dir / "flat/docs"));
    // Twelve entries, folders among them, count twelve.
    std::filesystem::create_directories(dir / "twelve/f1");
    std::filesystem::create_directories(dir / "twelve/f2");
    for (int i = 0; i < 9; ++i)
        WriteBytes(dir / ("twelve/" + std::string(i < 4 ? "f1/" : i < 6 ? "f2/" : "") + "file" + std::to_string(i)), "x");
    ASSERT_EQ(RunShell("cd '" + (dir / "twelve") + "' && zip -q -r ../twelve.zip ."), 0);
    CUnzipper twelve(W(dir / "twelve.zip"));
    EXPECT_EQ(twelve.GetFileCount(), 11);  // zip lists f1/, f2/ and 9 files
    ASSERT_EQ(RunShell("cd '" + (dir / "twelve") + "' && mkdir -p f3 && zip -q ../twelve.zip f3"), 0);
    CUnzipper again(W(dir / "twelve.zip"));
    EXPECT_EQ(again.GetFileCount(), 12);
    EXPECT_NE(Capture("unzip -Z -1 '" + (dir / "twelve.zip") + "' | wc -l").find("12"), std::string::npos);
    // No archive: nothing opens, nothing extracts.
    CUnzipper none(W(dir / "missing.zip"));
    EXPECT_EQ(none.GetFileCount(), 0);
    EXPECT_FALSE(none.GotoFirstFile());
    EXPECT_FALSE(none.UnzipFile(W(dir / "x")));
}

TEST(Unzip, EntryNamesThatLeaveTheFolderAreUnsafe)
{
    const struct {
        const char16_t* name;
        bool safe;
    } cases[] = {{u"a.txt", true},   {u"docs/readme.txt", true}, {u"a..b/c", true},    {u"../evil", false},
                 {u"a/../../evil", false}, {u"/tmp/evil", false}, {u"\\evil", false}, {u"C:evil", false},
                 {u"a\\..\\..\\b", false}, {u"", false}};
    for (const auto& c : cases)
        EXPECT_EQ(CUnzipper::IsSafeEntryName(c.name), c.safe) << U8(c.name);
}

TEST(Unzip, CreateFolderAndFilePath)
{
    ScratchDir dir;
    EXPECT_TRUE(CreateFolder(W(dir / "a/b/c/")));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "a/b/c"));
    EXPECT_TRUE(CreateFilePath(W(dir / "x\\y\\file.txt")));
    EXPECT_TRUE(std::filesystem::is_directory(dir / "x/y"));
    WriteBytes(dir / "plain", "");
    EXPECT_FALSE(CreateFolder(W(dir / "plain/sub")));
}

}  // namespace
