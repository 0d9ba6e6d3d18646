/*
 * Checks the file layer that lets Windows-style paths and calls work on a POSIX file system. Path
 * text is converted first (separators, drive letters, Windows-1252 to UTF-8), then looked up
 * without regard to case, and the file calls are tested with such spellings on top of that. Most
 * tests work in a temporary folder of their own and compare results with what std::filesystem,
 * stat or a plain read finds on disk. Environment variables and the current folder belong to the
 * whole process, so tests that change them do so for a limited stretch.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <filesystem>
#include <iterator>
#include <set>
#include <string>
#include <vector>

#include <sys/stat.h>
#include <unistd.h>

#include "FileTestUtil.h"
#include "base/filesys.h"

namespace fs = std::filesystem;

TEST(Paths, ToPosixPath)
{
    // The trailing slash is deliberate: the results below contain a single slash after the home
    // folder, and GetHomeFolder returns it without one.
    ScopedEnv home("HOME", "/home/machinist/");
    struct Case {
        const char* in;
        const char* out;
    };
    // A drive letter stands for the home folder, with or without a separator after the colon. Runs
    // of backslashes become one slash, and "." and ".." are kept rather than resolved.
    const Case cases[] = {
        {"data\\conf\\mivo.lin", "data/conf/mivo.lin"},
        {"/opt/mivo/bin\\pps\\Ostravel.so", "/opt/mivo/bin/pps/Ostravel.so"},
        {"C:\\Users\\x\\part.usi", "/home/machinist/Users/x/part.usi"},
        {"d:/NC_Programs/", "/home/machinist/NC_Programs/"},
        {"C:", "/home/machinist/"},
        {"C:file.txt", "/home/machinist/file.txt"},
        {"folder\\\\\\file", "folder/file"},
        {"\\\\server\\share", "/server/share"},
        {"./rel/../x", "./rel/../x"},
        {"caf\xE9\\\x80.txt", "caf\xC3\xA9/\xE2\x82\xAC.txt"}, // Windows-1252 to UTF-8
        {"", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ToPosixPath(c.in), c.out) << c.in;
    EXPECT_EQ(ToPosixPath(nullptr), "");
    EXPECT_EQ(std::string(GetHomeFolder()), "/home/machinist");
    // The way back: the UTF-8 pair C3 A9 becomes the single Windows-1252 byte E9.
    EXPECT_EQ(std::string(PathFromPosix("/x/caf\xC3\xA9")), "/x/caf\xE9");
}

TEST(Paths, CaseInsensitiveLookup)
{
    TempFolder tmp;
    fs::create_directories(tmp / "Data/Conf");
    WriteBytes(tmp / "Data/Conf/Mivo.LIN", "styles");
    fs::create_directories(tmp / "Donn\xC3\xA9" "es"); // "Données" on disk in UTF-8
    WriteBytes(tmp / "both.txt", "lower");
    // Two names that differ in case alone, which needs a case-sensitive file system under the
    // temporary folder.
    WriteBytes(tmp / "BOTH.TXT", "upper");

    struct Case {
        std::string in;
        std::string out;
    };
    // Folders are matched one at a time, so the part that exists takes its spelling from the disk
    // even when the rest does not exist.
    const Case cases[] = {
        {tmp.path() + "\\data\\CONF\\mivo.lin", tmp / "Data/Conf/Mivo.LIN"},
        {tmp.path() + "/Data/Conf/Mivo.LIN", tmp / "Data/Conf/Mivo.LIN"},
        // a missing name keeps its spelling, after the folders that were found
        {tmp.path() + "\\DATA\\conf\\new\\Layers.ini", tmp / "Data/Conf/new/Layers.ini"},
        // the exact spelling wins over others
        {tmp / "both.txt", tmp / "both.txt"},
        {tmp / "BOTH.TXT", tmp / "BOTH.TXT"},
        // accented letters fold too (Windows-1252 "DONNÉES")
        {tmp.path() + "\\DONN\xC9" "ES", tmp / "Donn\xC3\xA9" "es"},
        {tmp.path() + "\\Data\\.\\conf", tmp / "Data/./Conf"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ResolvePath(c.in.c_str()), c.out) << c.in;

    // a mixed-case spelling with two candidates picks one of them, always the same
    const std::string mixed = ResolvePath((tmp / "Both.txt").c_str());
    EXPECT_TRUE(mixed == tmp / "BOTH.TXT" || mixed == tmp / "both.txt");
    EXPECT_EQ(ResolvePath((tmp / "Both.txt").c_str()), mixed);

    // relative paths are looked up from the current folder
    char old[4096];
    // The current folder is remembered and put back, since later tests and the removal of the
    // temporary folder run in the same process.
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    EXPECT_EQ(ResolvePath("data\\conf\\MIVO.lin"), "Data/Conf/Mivo.LIN");
    ASSERT_EQ(chdir(old), 0);

    EXPECT_TRUE(PathFileExists((tmp.path() + "\\DATA\\Conf\\mivo.lin").c_str()));
    EXPECT_FALSE(PathFileExists((tmp.path() + "\\DATA\\Conf\\none.lin").c_str()));
}

TEST(Paths, FileNameAndExtension)
{
    struct Case {
        const char* path;
        const char* name;
        const char* ext;
    };
    // The extension starts at the last dot of the file name, so a dot in a folder name does not
    // count. The colon after a drive letter ends the folder part. A path that ends in a separator
    // is returned whole as the name.
    const Case cases[] = {
        {"C:\\data\\part.usi", "part.usi", ".usi"},
        {"/a/b.c/readme", "readme", ""},
        {"archive.tar.gz", "archive.tar.gz", ".gz"},
        {"C:file.TXT", "file.TXT", ".TXT"},
        {"mixed/sep\\name.dxf", "name.dxf", ".dxf"},
        {"folder\\", "folder\\", ""},
        {"", "", ""},
    };
    for (const Case& c : cases) {
        EXPECT_STREQ(PathFindFileName(c.path), c.name) << c.path;
        EXPECT_STREQ(PathFindExtension(c.path), c.ext) << c.path;
    }
}

TEST(Names, WildcardMatch)
{
    struct Case {
        const char* name;
        const char* pattern;
        bool match;
    };
    // As on Windows, "*.*" and "noext.*" also match a name without a dot, while "?" needs exactly
    // one character. The row of many a's makes a matcher that retries every split of the stars
    // take extremely long, so it also checks that the search stays bounded.
    const Case cases[] = {
        {"Romand.fnc", "*.fnc", true},
        {"ROMAND.FNC", "*.fnc", true},
        {"romand.fnc.bak", "*.fnc", false},
        {"a.fnc", "?.fnc", true},
        {"ab.fnc", "?.fnc", false},
        {".fnc", "?.fnc", false},
        {"tip01.html", "tip??.html", true},
        {"anything", "*", true},
        {"", "*", true},
        {"", "?", false},
        {"noext", "*.*", true},
        {"noext", "noext.*", true},
        {"noext.txt", "noext.*", true},
        {"a.b.c", "*.*", true},
        {"abcabcabd", "*abd", true},
        {"abcabcabe", "*abd", false},
        {"aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaab", "*a*a*a*a*a*a*a*a*a*c", false},
        {"\xC9t\xE9.usi", "\xE9T\xC9*", true}, // Été, accents fold
        {"\x9C" "uvre", "\x8C*", true},        // œuvre / Œ
        {"same", "same", true},
        {"Same", "sAME", true},
        {"same", "sam", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(WildcardMatch(c.name, c.pattern), c.match) << c.name << " ~ " << c.pattern;
    EXPECT_TRUE(FileNamesEqual("Mivo.LIN", "mivo.lin"));
    EXPECT_FALSE(FileNamesEqual("mivo.li", "mivo.lin"));
}

TEST(FileFind, ListsMatchesInNameOrder)
{
    TempFolder tmp;
    // A folder whose name fits the pattern: the search must return folders as well as files.
    fs::create_directories(tmp / "FontSyst/Sub.fnc");
    WriteBytes(tmp / "FontSyst/romand.fnc", "12345");
    WriteBytes(tmp / "FontSyst/Gothic.FNC", "1");
    WriteBytes(tmp / "FontSyst/script.fnc", "");
    WriteBytes(tmp / "FontSyst/readme.txt", "");

    CFileFind ff;
    ASSERT_TRUE(ff.FindFile((tmp.path() + "\\fontsyst\\*.fnc").c_str()));
    std::vector<std::string> names;
    BOOL more = TRUE;
    // FindFile makes no match current yet. Each FindNextFile steps to a match and tells whether
    // another one follows, so the last match comes with FALSE and the name must be read after the
    // call, before the loop ends.
    while (more) {
        more = ff.FindNextFile();
        names.emplace_back(ff.GetFileName());
        if (ff.GetFileName() == "romand.fnc") {
            // The path carries the folder's spelling on disk, FontSyst, not the one searched for.
            EXPECT_EQ(std::string(ff.GetFilePath()), tmp / "FontSyst/romand.fnc");
            EXPECT_EQ(std::string(ff.GetFileTitle()), "romand");
            EXPECT_EQ(std::string(ff.GetRoot()), tmp / "FontSyst/");
            EXPECT_EQ(ff.GetLength(), 5u);
            EXPECT_FALSE(ff.IsDirectory());
        }
        if (ff.GetFileName() == "Sub.fnc") {
            EXPECT_TRUE(ff.IsDirectory());
        }
    }
    // The order ignores case: by byte value "Sub.fnc" would come before "romand.fnc".
    EXPECT_EQ(names, (std::vector<std::string>{"Gothic.FNC", "romand.fnc", "script.fnc", "Sub.fnc"}));
    // the last match stays current after the loop
    EXPECT_EQ(std::string(ff.GetFileName()), "Sub.fnc");
    EXPECT_FALSE(ff.FindNextFile());

    // "*.*" lists everything, the two dot entries included
    ASSERT_TRUE(ff.FindFile((tmp / "FontSyst/*.*").c_str()));
    std::set<std::string> all;
    int dots = 0;
    for (more = TRUE; more;) {
        more = ff.FindNextFile();
        if (ff.IsDots())
            ++dots;
        else
            all.insert(std::string(ff.GetFileName()));
    }
    EXPECT_EQ(dots, 2);
    // The four .fnc entries and readme.txt; the dot entries are counted separately.
    EXPECT_EQ(all.size(), 5u);

    // a name without wildcards finds that one file, whatever its case
    ASSERT_TRUE(ff.FindFile((tmp / "fontsyst/GOTHIC.fnc").c_str()));
    // FALSE here means that no second match follows; the one file found is current all the same.
    EXPECT_FALSE(ff.FindNextFile());
    EXPECT_EQ(std::string(ff.GetFileName()), "Gothic.FNC");

    EXPECT_FALSE(ff.FindFile((tmp / "FontSyst/*.ttf").c_str()));
    EXPECT_FALSE(ff.FindFile((tmp / "Missing/*.*").c_str()));
    // A failed search also drops the previous result, so no old name is left to be read by
    // mistake.
    EXPECT_TRUE(ff.GetFileName().IsEmpty());
    ff.Close();
    EXPECT_FALSE(ff.FindNextFile());
}

TEST(Files, FoldersAndAttributes)
{
    TempFolder tmp;
    EXPECT_EQ(GetFileAttributes((tmp / "none").c_str()), INVALID_FILE_ATTRIBUTES);
    EXPECT_TRUE(CreateDirectory((tmp.path() + "\\NC_Programs\\").c_str()));
    EXPECT_FALSE(CreateDirectory((tmp / "NC_Programs").c_str())); // exists already
    // CreateDirectory makes one level only; CreateDirectoryTree below creates the missing parents
    // too.
    EXPECT_FALSE(CreateDirectory((tmp / "a/b").c_str()));         // parent missing
    EXPECT_TRUE(GetFileAttributes((tmp / "nc_programs").c_str()) & FILE_ATTRIBUTE_DIRECTORY);

    EXPECT_TRUE(CreateDirectoryTree((tmp.path() + "\\a\\b\\c\\").c_str()));
    EXPECT_TRUE(fs::is_directory(tmp / "a/b/c"));
    // Unlike CreateDirectory, the tree version succeeds when the folder exists. Without the lookup
    // a second folder "A" would appear beside "a".
    EXPECT_TRUE(CreateDirectoryTree((tmp / "A/B").c_str())); // exists, found without case
    WriteBytes(tmp / "file", "x");
    // A plain file cannot serve as a parent folder.
    EXPECT_FALSE(CreateDirectoryTree((tmp / "file/sub").c_str()));

    EXPECT_EQ(GetFileAttributes((tmp / "FILE").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_NORMAL));
    chmod((tmp / "file").c_str(), 0444);
    EXPECT_EQ(GetFileAttributes((tmp / "file").c_str()), static_cast<DWORD>(FILE_ATTRIBUTE_READONLY));

    EXPECT_FALSE(DeleteFile((tmp / "a").c_str())); // not a folder
    EXPECT_TRUE(fs::exists(tmp / "a"));
    EXPECT_TRUE(DeleteFile((tmp / "File").c_str()));
    EXPECT_FALSE(fs::exists(tmp / "file"));
    EXPECT_FALSE(DeleteFile((tmp / "file").c_str()));
}

TEST(Files, CopyAndMove)
{
    TempFolder tmp;
    const std::string a = tmp / "a.dpp";
    const std::string b = tmp / "b.dpp";
    WriteBytes(a, "config A");
    chmod(a.c_str(), 0640);

    // The last argument tells the copy to fail if the target exists. It does not exist yet, so
    // this succeeds, and the permissions come along with the bytes.
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(ReadBytes(b), "config A");
    struct stat st;
    ASSERT_EQ(stat(b.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0640u);

    WriteBytes(a, "config A2");
    EXPECT_FALSE(CopyFile(a.c_str(), b.c_str(), TRUE));
    EXPECT_EQ(ReadBytes(b), "config A");
    EXPECT_TRUE(CopyFile(a.c_str(), b.c_str(), FALSE));
    EXPECT_EQ(ReadBytes(b), "config A2");
    // Opening the target for writing first would truncate the source, so a copy onto itself needs
    // its own handling.
    EXPECT_TRUE(CopyFile(a.c_str(), a.c_str(), FALSE)); // onto itself: unchanged
    EXPECT_EQ(ReadBytes(a), "config A2");
    EXPECT_FALSE(CopyFile((tmp / "none").c_str(), b.c_str(), FALSE));
    EXPECT_FALSE(CopyFile(a.c_str(), (tmp / "no/dir").c_str(), FALSE));
    // no temporary file stays behind
    int count = 0;
    for (const auto& e : fs::directory_iterator(tmp.path())) {
        (void)e;
        ++count;
    }
    EXPECT_EQ(count, 2);

    // POSIX rename replaces an existing target, so MoveFile has to refuse this case itself; both
    // files remain.
    EXPECT_FALSE(MoveFile(a.c_str(), b.c_str())); // the target exists
    EXPECT_EQ(ReadBytes(a), "config A2");
    const std::string c = tmp / "c.dpp";
    EXPECT_TRUE(MoveFile(a.c_str(), c.c_str()));
    EXPECT_FALSE(fs::exists(a));
    EXPECT_EQ(ReadBytes(c), "config A2");
}

// A file replaced whole keeps its permissions and leaves nothing beside it; a device is
// written in place and stays a device (a rename over /dev/full by root replaced it once).
TEST(Files, WriteFileReplacing)
{
    TempFolder tmp;
    const std::string a = tmp / "a.cfg";
    EXPECT_TRUE(WriteFileReplacing(a.c_str(), "one\r\n"));
    EXPECT_EQ(ReadBytes(a), "one\r\n");
    chmod(a.c_str(), 0600);
    EXPECT_TRUE(WriteFileReplacing(a.c_str(), "two"));
    EXPECT_EQ(ReadBytes(a), "two");
    struct stat st;
    ASSERT_EQ(stat(a.c_str(), &st), 0);
    // The second write must carry over the mode set by chmod, as a newly created file would get
    // default permissions instead.
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_FALSE(WriteFileReplacing((tmp / "missing/a.cfg").c_str(), "x"));
    // Onto a folder: refused, the folder whole.
    std::filesystem::create_directories(tmp / "dir.cfg");
    EXPECT_FALSE(WriteFileReplacing((tmp / "dir.cfg").c_str(), "x"));
    EXPECT_TRUE(std::filesystem::is_directory(tmp / "dir.cfg"));
    // Just a.cfg and dir.cfg: the refused writes left no partial file. The empty braces make an
    // end iterator.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(tmp.path()), {}), 2);

    EXPECT_TRUE(IsSpecialFile("/dev/null"));
    EXPECT_FALSE(IsSpecialFile(a.c_str()));
    EXPECT_TRUE(WriteFileReplacing("/dev/null", "x"));
    // On Linux /dev/full accepts the open and fails the write for lack of space, so success
    // depends on the result of the write itself.
    EXPECT_FALSE(WriteFileReplacing("/dev/full", "x"));
    for (const char* device : {"/dev/null", "/dev/full"}) {
        ASSERT_EQ(stat(device, &st), 0);
        EXPECT_TRUE(S_ISCHR(st.st_mode)) << device;
    }
}

TEST(Files, TemporaryNames)
{
    TempFolder tmp;
    {
        ScopedEnv env("TMPDIR", tmp.path() + "/");
        char buf[MAX_PATH];
        const DWORD n = GetTempPath(MAX_PATH, buf);
        EXPECT_EQ(std::string(buf), tmp.path() + "/");
        // On success the returned length leaves out the terminating null; for a buffer that is too
        // small the needed size includes it, hence n + 1 below.
        EXPECT_EQ(n, tmp.path().size() + 1);
        char tiny[4];
        EXPECT_EQ(GetTempPath(sizeof tiny, tiny), n + 1); // the size needed
    }
    {
        // A TMPDIR that does not exist is passed over in favour of /tmp/.
        ScopedEnv env("TMPDIR", tmp / "missing");
        char buf[MAX_PATH];
        GetTempPath(MAX_PATH, buf);
        EXPECT_STREQ(buf, "/tmp/");
    }

    std::set<std::string> names;
    for (int i = 0; i < 20; ++i) {
        char name[MAX_PATH];
        // The number 0 asks the function to choose a free name and create the file. The prefix is
        // cut to three characters, so "mivo" gives names that start with "miv".
        const UINT u = GetTempFileName(tmp.path().c_str(), "mivo", 0, name);
        ASSERT_NE(u, 0u);
        EXPECT_TRUE(fs::exists(name)) << name; // created, so nobody else takes it
        EXPECT_EQ(std::string(name).rfind(tmp.path() + "/miv", 0), 0u) << name;
        EXPECT_EQ(std::string(PathFindExtension(name)), ".tmp");
        names.insert(name);
    }
    EXPECT_EQ(names.size(), 20u);

    char name[MAX_PATH];
    // A number other than 0 is used as given, in upper-case hexadecimal, so 0x1A2B with "pp"
    // yields pp1A2B.tmp.
    EXPECT_EQ(GetTempFileName(tmp.path().c_str(), "pp", 0x1A2B, name), 0x1A2Bu);
    EXPECT_EQ(std::string(name), tmp / "pp1A2B.tmp");
    EXPECT_FALSE(fs::exists(name)); // only formed
    EXPECT_EQ(GetTempFileName((tmp / "missing").c_str(), "pp", 0, name), 0u);
}

TEST(Files, ProgramAndCurrentFolders)
{
    // The program folder is that of the running test executable. The expected path is made
    // canonical so that symbolic links in the build path do not matter.
    EXPECT_EQ(std::string(GetProgramFolder()), fs::canonical(std::string(MIVO_BINARY_DIR) + "/tests").string());

    TempFolder tmp;
    char old[4096];
    ASSERT_NE(getcwd(old, sizeof old), nullptr);
    ASSERT_EQ(chdir(tmp.path().c_str()), 0);
    char buf[MAX_PATH * 4];
    const DWORD n = GetCurrentDirectory(sizeof buf, buf);
    // getcwd reports the path with symbolic links resolved, so the temporary folder's path is
    // resolved too before the comparison.
    const std::string real = fs::canonical(tmp.path()).string();
    EXPECT_EQ(std::string(buf), real);
    EXPECT_EQ(n, real.size());
    char tiny[2];
    EXPECT_EQ(GetCurrentDirectory(sizeof tiny, tiny), real.size() + 1);
    ASSERT_EQ(chdir(old), 0);
}
