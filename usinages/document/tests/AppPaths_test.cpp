// Folders and paths of the applications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <utility>
#include <vector>

#include "base/filesys.h"
#include "base/profile.h"
#include "document/AppPaths.h"
#include "ScratchHome.h"

namespace {

// Makes the key that WriteRegistryString needs but does not create; an existing key is simply
// opened. It returns void because ASSERT_EQ requires that, and a failure leaves only this helper,
// not the calling test.
void CreateKaldoKey()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

// Both slashes separate folders, the folder keeps its last separator, and the extension comes
// without its dot. Only the last dot of the name counts: "d:x.tar.gz" gives "d:", no folder,
// "x.tar" and "gz", while the dot in "\dir.d\" belongs to the folder.
TEST(AppPaths, SplitPath)
{
    struct Case {
        const char* path;
        const char* drive;
        const char* folder;
        const char* name;
        const char* ext;
    } cases[] = {
        {"C:\\Mivo\\conf\\Mivo.cfg", "C:", "\\Mivo\\conf\\", "Mivo", "cfg"},
        {"/usr/bin/mivo", "", "/usr/bin/", "mivo", ""},
        {"d:x.tar.gz", "d:", "", "x.tar", "gz"},
        {"machines.mch", "", "", "machines", "mch"},
        {"C:\\dir.d\\file", "C:", "\\dir.d\\", "file", ""},
        {"rel/sub\\", "", "rel/sub\\", "", ""},
        {"", "", "", "", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path);
        CString d, f, n, e;
        SplitPath(c.path, &d, &f, &n, &e);
        EXPECT_EQ(d, c.drive);
        EXPECT_EQ(f, c.folder);
        EXPECT_EQ(n, c.name);
        EXPECT_EQ(e, c.ext);
    }
}

// The path is changed in place. A leading "./" and a closing separator go, the join is a
// backslash, and slashes inside the path stay as they are. What the path lacks comes from the
// base: "\shared\cycles" takes its drive, and "E:docs" takes its folder but keeps E:, giving
// "E:\Mivo_DATAS\docs". A base without a drive stands for C:, and an empty base leaves the path
// alone.
TEST(AppPaths, ResolveRelativePath)
{
    struct Case {
        const char* base;
        const char* path;
        const char* resolved;
    } cases[] = {
        {"C:\\Mivo_DATAS", "./data", "C:\\Mivo_DATAS\\data"},
        {"C:\\Mivo_DATAS", ".\\mydocs\\", "C:\\Mivo_DATAS\\mydocs"},
        {"C:\\Mivo_DATAS", "conf/machines.mch", "C:\\Mivo_DATAS\\conf/machines.mch"},
        {"C:\\Mivo_DATAS", "machines.mch", "C:\\Mivo_DATAS\\machines.mch"},
        {"C:\\Mivo_DATAS\\", "data", "C:\\Mivo_DATAS\\data"},
        {"D:\\Mivo_DATAS", "\\shared\\cycles", "D:\\shared\\cycles"},
        {"C:\\Mivo_DATAS", "E:\\docs\\", "E:\\docs"},
        {"C:\\Mivo_DATAS", "E:docs", "E:\\Mivo_DATAS\\docs"},
        {"C:\\Mivo_DATAS", "C:\\Mivo_DATAS\\data", "C:\\Mivo_DATAS\\data"},
        {"/home/u/Mivo_DATAS", "./data", "/home/u/Mivo_DATAS\\data"},
        {"/home/u/Mivo_DATAS", "/srv/nc/", "/srv/nc"},
        {"/home/u/Mivo_DATAS", "\\nc", "C:\\nc"},
        {"", "./data", "./data"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.base) + " | " + c.path);
        CString p(c.path);
        ResolveRelativePath(c.base, p);
        EXPECT_EQ(p, c.resolved);
    }
}

// A ".." removes the folder before it, and its presence also makes single "." steps go:
// "C:\a\.\b\..\c" becomes "C:\a\c". The separators keep their kind.
TEST(AppPaths, CollapseDotSteps)
{
    struct Case {
        const char* path;
        const char* collapsed;
    } cases[] = {
        {"C:\\a\\b\\..\\c\\f.txt", "C:\\a\\c\\f.txt"},
        {"C:\\a\\.\\f.txt", "C:\\a\\.\\f.txt"},  // no ".." step: unchanged
        {"C:\\a\\.\\b\\..\\c", "C:\\a\\c"},
        {"C:\\a\\b\\..\\temp", "C:\\a\\temp"},
        {"C:\\a\\b\\c\\..\\..\\temp", "C:\\a\\temp"},
        {"/x/y/../z", "/x/z"},
        {"\\..\\a\\b", "\\..\\a\\b"},           // a step up at the very start stays
        {"C:\\data\\temp", "C:\\data\\temp"},
    };
    for (const Case& c : cases) {
        CString p(c.path);
        CollapseDotSteps(p);
        EXPECT_EQ(p, c.collapsed) << c.path;
    }
}

TEST(AppPaths, WriteRegistryStringOnlyIntoAnExistingKey)
{
    ScratchHome home("apppaths");
    // Needs a registry that starts without the key. The write must fail and, as the next lines
    // check, must not have made the key on the way.
    EXPECT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", "C:\\x"), ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadDataFolderRegistry(), "");

    CreateKaldoKey();
    // The blanks round the value are gone when it is read back.
    EXPECT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", " C:\\x "), ERROR_SUCCESS);
    EXPECT_EQ(ReadDataFolderRegistry(), "C:\\x");
}

// The steps build on each other: each leaves its folders and registry value in place, so a later
// one shows which source wins over those already there. Their order matters.
TEST(AppPaths, FindConfigPaths)
{
    ScratchHome home("apppaths");
    const std::string program = GetProgramFolder().GetString();
    CString cfg, data;

    // Nothing anywhere: the program folder.
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data, GetProgramFolder());
    // No such file exists here; the path is the place where the configuration would be. This built
    // path has backslashes, whereas the files found on disk further down are expected with
    // slashes.
    EXPECT_EQ(cfg.str(), program + "\\conf\\FbLocApp.cfg");

    // The product's folder at the drive root.
    std::filesystem::create_directories(home / "FbLocApp_DATAS");
    // Only the data folder was made, without a conf folder in it, so its existence alone decides.
    // The folder made under home answers to the root of C:.
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data, "C:\\FbLocApp_DATAS");
    EXPECT_EQ(cfg, "C:\\FbLocApp_DATAS\\conf\\FbLocApp.cfg");

    // The registry value, when its folder exists, before the drive root.
    CreateKaldoKey();
    std::filesystem::create_directories(home / "reg");
    // The value is written with a closing slash, and the folder comes back without it.
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", (home / "reg/").c_str()), 0);
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data.str(), home / "reg");
    EXPECT_EQ(cfg.str(), home / "reg" + "\\conf\\FbLocApp.cfg");
    CString dflt;
    FindDataFolder("FbLocApp", "FbLocApp", dflt);
    EXPECT_EQ(dflt.str(), home / "reg");

    // A value naming a folder that does not exist is passed over, and the drive root's folder is
    // found again.
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", (home / "gone").c_str()), 0);
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data, "C:\\FbLocApp_DATAS");
    FindDataFolder("FbLocApp", "FbLocApp", dflt);
    EXPECT_EQ(dflt, "C:\\FbLocApp_DATAS");

    // A configuration in the program's conf folder: the program folder holds the data.
    const std::filesystem::path conf = program + "/conf";
    // True only when the folder was not there before, so that the end of the test removes no conf
    // folder it did not make.
    const bool madeConf = std::filesystem::create_directories(conf);
    const std::string inConf = program + "/conf/FbLocApp.cfg";
    std::ofstream(inConf) << "x\n";
    // The folder at the drive root still exists, so this shows that the program's own
    // configuration goes before it.
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(cfg.str(), inConf);
    EXPECT_EQ(data, GetProgramFolder());

    // A configuration beside the program wins; the data folder is then searched.
    const std::string beside = program + "/FbLocApp.cfg";
    std::ofstream(beside) << "x\n";
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(cfg.str(), beside);
    EXPECT_EQ(data, "C:\\FbLocApp_DATAS");

    // A configuration left in the program folder would spoil the first step of a later run, which
    // expects none there.
    std::filesystem::remove(beside);
    std::filesystem::remove(inConf);
    if (madeConf)
        std::filesystem::remove(conf);
}

TEST(AppPaths, SharedAndUserProfiles)
{
    ScratchHome home("apppaths");
    std::filesystem::create_directories(home / "shared/FbLocApp");
    CString data;
    FindDataFolder("FbLocApp", "FbLocApp", data);
    EXPECT_EQ(data.str(), home / "shared/FbLocApp");
    // The value is trimmed and wins over the shared folder found above, which is still there. The
    // test does not create the expected folder, so the answer does not depend on its existence.
    home.Set("ALLUSERSPROFILE", " C:\\ProgramData ");
    FindDataFolder("FbLocApp", "FbLocApp", data);
    EXPECT_EQ(data, "C:\\ProgramData\\FbLocApp");
    home.Unset("ALLUSERSPROFILE");
    // Points the shared search at a place without the product's folder; otherwise
    // "shared/FbLocApp" would be found again before the user's profile is tried.
    home.Set("XDG_DATA_DIRS", home / "none");
    home.Set("USERPROFILE", "C:\\Users\\u");
    FindDataFolder("FbLocApp", "FbLocApp", data);
    EXPECT_EQ(data, "C:\\Users\\u\\FbLocApp");
}

} // namespace

// An installed program ("<prefix>/lib/mivo") works in the user's copy of the installation's
// data folder: made at the first start, given the files a newer installation brings, the
// user's own changes kept; the installation itself is never written.
TEST(AppPaths, InstalledProgramWorksInTheUsersCopyOfItsData)
{
    namespace fs = std::filesystem;
    ScratchHome home("apppaths");
    // Keeps the user's copy inside the scratch folder, away from the real home.
    home.Set("XDG_DATA_HOME", home / "data-home");
    auto write = [](const std::string& path, const std::string& text) {
        // The parent folders are made as needed. The stream is a temporary, closed at the end of
        // its statement, so the text is on disk before the next call.
        fs::create_directories(fs::path(path).parent_path());
        std::ofstream(path, std::ios::binary) << text;
    };
    // A missing file reads as empty text, so comparing with a non-empty text also proves that the
    // file is there.
    auto read = [](const std::string& path) {
        std::ifstream f(path, std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(f), {});
    };
    const std::string prefix = home / "prefix";
    fs::create_directories(prefix + "/lib/mivo");
    write(prefix + "/share/FbInst/conf/FbInst.cfg", "shipped\n");
    write(prefix + "/share/FbInst/pp_config/a.dpp", "a\n");
    // Left empty on purpose of the check below that folders without files are copied too.
    fs::create_directories(prefix + "/share/FbInst/data");

    // Not an installation's program folder, or no data shipped beside it: nothing.
    EXPECT_EQ(InstalledDataFolder("FbInst", (prefix + "/bin").c_str()), "");
    EXPECT_EQ(InstalledDataFolder("FbOther", (prefix + "/lib/mivo").c_str()), "");
    // The two refused calls must not have begun a copy.
    EXPECT_FALSE(fs::exists(home / "data-home/FbInst"));

    const std::string user = home / "data-home/FbInst";
    EXPECT_EQ(InstalledDataFolder("FbInst", (prefix + "/lib/mivo").c_str()), user.c_str());
    EXPECT_EQ(read(user + "/conf/FbInst.cfg"), "shipped\n");
    EXPECT_EQ(read(user + "/pp_config/a.dpp"), "a\n");
    EXPECT_TRUE(fs::is_directory(user + "/data"));
    for (const auto& e : fs::directory_iterator(home / "data-home"))
        EXPECT_EQ(e.path().string(), user) << "a partial copy left behind";

    // The user's changes stay; a newer installation's new file comes.
    write(user + "/conf/FbInst.cfg", "mine\n");
    write(user + "/data/part.usi", "part\n");
    write(prefix + "/share/FbInst/pp_config/b.dpp", "b\n");
    // The same call as at the first start, now with a copy in place: it adds what is missing and
    // overwrites nothing the user changed.
    EXPECT_EQ(InstalledDataFolder("FbInst", (prefix + "/lib/mivo").c_str()), user.c_str());
    EXPECT_EQ(read(user + "/conf/FbInst.cfg"), "mine\n");
    EXPECT_EQ(read(user + "/data/part.usi"), "part\n");
    EXPECT_EQ(read(user + "/pp_config/b.dpp"), "b\n");
    // The copying goes one way: neither the changed configuration nor the new part may turn up in
    // the installation.
    EXPECT_EQ(read(prefix + "/share/FbInst/conf/FbInst.cfg"), "shipped\n");
    EXPECT_FALSE(fs::exists(prefix + "/share/FbInst/data/part.usi"));
}
