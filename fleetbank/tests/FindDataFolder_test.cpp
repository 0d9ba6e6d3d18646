// The data folder that the machine pages' file choosers start from.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "FleetbankTestUtil.h"
#include "base/filesys.h"
#include "base/profile.h"
#include "document/AppPaths.h"
#include "fleetbank/MecaPage.h"

namespace {

// Gives each test an empty home folder and a search environment that lies inside it. Drive C:
// resolves into HOME, so a folder made in home is found under "C:\\".
class DataFolder : public ::testing::Test {
protected:
    void SetUp() override
    {
        env.Set("HOME", home.path());
        env.Set("XDG_CONFIG_HOME", home / "config");
        env.Set("XDG_DATA_DIRS", home / "shared");
        // Unset so that the profile folders of the machine running the tests cannot answer the
        // search.
        env.Unset("ALLUSERSPROFILE");
        env.Unset("USERPROFILE");
    }
    // Writes the registry value that names the data folder. The ASSERT macros leave this helper
    // only, not the test that called it.
    void SetDirData(const std::string& value)
    {
        HKEY key = nullptr;
        ASSERT_EQ(RegCreateKeyEx(HKEY_CURRENT_USER, "SOFTWARE\\KALDO", 0, nullptr, 0, KEY_ALL_ACCESS, nullptr, &key,
                                 nullptr),
                  ERROR_SUCCESS);
        // The size counts the terminating zero, which belongs to the data of a REG_SZ value.
        ASSERT_EQ(RegSetValueEx(key, "DirData", 0, REG_SZ, reinterpret_cast<const BYTE*>(value.c_str()),
                                static_cast<DWORD>(value.size() + 1)),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }

    fbtest::TempDir home;
    fbtest::EnvGuard env;
};

TEST_F(DataFolder, ProductFolderAtTheDriveRoot)
{
    std::filesystem::create_directories(home / "FbProd_DATAS");
    CString cfg, data;
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data, "C:\\FbProd_DATAS");
    EXPECT_EQ(cfg, "C:\\FbProd_DATAS\\conf\\FbCfg.cfg");
    EXPECT_EQ(ResolvePath(data), home / "FbProd_DATAS");
}

// The registry value wins over the folder at the drive root, but only while its folder exists. The
// trailing slash written here is gone from the path that comes back.
TEST_F(DataFolder, RegistryValueWhenItsFolderExists)
{
    std::filesystem::create_directories(home / "FbProd_DATAS");
    std::filesystem::create_directories(home / "elsewhere");
    SetDirData(home / "elsewhere/");
    CString cfg, data;
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data.str(), home / "elsewhere");
    EXPECT_EQ(cfg.str(), home / "elsewhere" + "\\conf\\FbCfg.cfg");

    // "gone" was not created: the search passes over the registry value and falls back on the
    // folder at the drive root.
    SetDirData(home / "gone");
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data, "C:\\FbProd_DATAS");
}

// Walks the fallbacks from the last one upwards, making one more place available before each call.
TEST_F(DataFolder, SharedFoldersThenTheProgramFolder)
{
    CString cfg, data;
    // Nothing found: the program's own folder.
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data, GetProgramFolder());

    std::filesystem::create_directories(home / "shared/FbProd");
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data.str(), home / "shared/FbProd");

    // The profile path is accepted although the test creates no such folder, unlike the shared
    // folder above, which was made first.
    env.Set("USERPROFILE", "/profiles/u");
    env.Unset("XDG_DATA_DIRS");
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data, "/profiles/u\\FbProd");

    // USERPROFILE is still set, so this shows that ALLUSERSPROFILE comes before it. The spaces
    // around the value are trimmed.
    env.Set("ALLUSERSPROFILE", "  /profiles/all  ");
    FindConfigPaths("FbProd", "FbCfg", cfg, data);
    EXPECT_EQ(data, "/profiles/all\\FbProd");
}

TEST_F(DataFolder, ConfigurationBesideTheProgram)
{
    std::filesystem::create_directories(home / "FbProd_DATAS");
    std::filesystem::create_directories(home / "elsewhere");
    SetDirData(home / "elsewhere");
    const std::string beside = std::string(GetProgramFolder().GetString()) + "/FbBesideCfg.cfg";
    fbtest::WriteBytes(beside, "x\n");
    CString cfg, data;
    FindConfigPaths("FbProd", "FbBesideCfg", cfg, data);
    // Removed before the checks, because the program folder is shared with the other tests and
    // does not vanish with the scratch folders.
    std::filesystem::remove(beside);
    EXPECT_EQ(cfg.str(), beside);
    // The registry is not asked then.
    EXPECT_EQ(data, "C:\\FbProd_DATAS");
}

} // namespace
