// Folders and paths of the applications.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/filesys.h"
#include "base/profile.h"
#include "document/AppPaths.h"
#include "ScratchHome.h"

namespace {

void CreateKaldoKey()
{
    HKEY key = nullptr;
    ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                             nullptr),
              ERROR_SUCCESS);
    RegCloseKey(key);
}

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
    EXPECT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", "C:\\x"), ERROR_FILE_NOT_FOUND);
    HKEY key = nullptr;
    EXPECT_NE(RegOpenKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, KEY_READ, &key), ERROR_SUCCESS);
    EXPECT_EQ(ReadDataFolderRegistry(), "");

    CreateKaldoKey();
    EXPECT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", " C:\\x "), ERROR_SUCCESS);
    EXPECT_EQ(ReadDataFolderRegistry(), "C:\\x");
}

TEST(AppPaths, FindConfigPaths)
{
    ScratchHome home("apppaths");
    const std::string program = GetProgramFolder().GetString();
    CString cfg, data;

    // Nothing anywhere: the program folder.
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data, GetProgramFolder());
    EXPECT_EQ(cfg.str(), program + "\\conf\\FbLocApp.cfg");

    // The product's folder at the drive root.
    std::filesystem::create_directories(home / "FbLocApp_DATAS");
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data, "C:\\FbLocApp_DATAS");
    EXPECT_EQ(cfg, "C:\\FbLocApp_DATAS\\conf\\FbLocApp.cfg");

    // The registry value, when its folder exists, before the drive root.
    CreateKaldoKey();
    std::filesystem::create_directories(home / "reg");
    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", (home / "reg/").c_str()), 0);
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data.str(), home / "reg");
    EXPECT_EQ(cfg.str(), home / "reg" + "\\conf\\FbLocApp.cfg");
    CString dflt;
    FindDataFolder("FbLocApp", "FbLocApp", dflt);
    EXPECT_EQ(dflt.str(), home / "reg");

    ASSERT_EQ(WriteRegistryString(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", "DirData", (home / "gone").c_str()), 0);
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(data, "C:\\FbLocApp_DATAS");
    FindDataFolder("FbLocApp", "FbLocApp", dflt);
    EXPECT_EQ(dflt, "C:\\FbLocApp_DATAS");

    // A configuration in the program's conf folder: the program folder holds the data.
    const std::filesystem::path conf = program + "/conf";
    const bool madeConf = std::filesystem::create_directories(conf);
    const std::string inConf = program + "/conf/FbLocApp.cfg";
    std::ofstream(inConf) << "x\n";
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(cfg.str(), inConf);
    EXPECT_EQ(data, GetProgramFolder());

    // A configuration beside the program wins; the data folder is then searched.
    const std::string beside = program + "/FbLocApp.cfg";
    std::ofstream(beside) << "x\n";
    FindConfigPaths("FbLocApp", "FbLocApp", cfg, data);
    EXPECT_EQ(cfg.str(), beside);
    EXPECT_EQ(data, "C:\\FbLocApp_DATAS");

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
    home.Set("ALLUSERSPROFILE", " C:\\ProgramData ");
    FindDataFolder("FbLocApp", "FbLocApp", data);
    EXPECT_EQ(data, "C:\\ProgramData\\FbLocApp");
    home.Unset("ALLUSERSPROFILE");
    home.Set("XDG_DATA_DIRS", home / "none");
    home.Set("USERPROFILE", "C:\\Users\\u");
    FindDataFolder("FbLocApp", "FbLocApp", data);
    EXPECT_EQ(data, "C:\\Users\\u\\FbLocApp");
}

} // namespace
