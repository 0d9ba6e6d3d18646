/*
 * Drives the updater's path code against real folders in a scratch home and checks the folders
 * made, the variables expanded and the plain path text helpers. Settings and paths are
 * process-wide singletons, so a test that uses them builds its fixture first, then runs
 * InitSystemPaths before InitUpdaterPaths. The application name and version given to the settings
 * come back as parts of the working folder's path.
 */
#include "UpdaterPaths.h"
#include "UpdaterSettings.h"

#include "TestUtil.h"

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

using namespace updater_test;

namespace {

// The settings and paths singletons, set up for one test.
struct PathsFixture
{
    ScratchDir dir;
    PathsFixture(const std::u16string& app, const std::u16string& version)
    {
        // The home must move first: the cache and config folders checked below are expected inside
        // this scratch folder.
        dir.UseAsHome();
        CUpdaterSettings& s = CUpdaterSettings::Instance();
        s.SetCallerVersion(version);
        s.LoadSettings(dir / "settings.ini");
        s.ApplyCommandLine(u"-appname " + app + u" -applocation /opt/App/app.exe -approot /opt/Root");
    }
};

}  // namespace

TEST(UpdaterPaths, ExpansionAndWorkingFolders)
{
    PathsFixture f(u"App", u"2.1");
    CUpdaterPaths& p = CUpdaterPaths::Instance();
    ASSERT_TRUE(p.InitSystemPaths());
    ASSERT_TRUE(p.InitUpdaterPaths());
    const std::string priv = f.dir / "cache/mivo/updater/";
    EXPECT_EQ(U8(p.GetTempFolder()), priv);
    EXPECT_EQ(U8(p.ExpandVariables(u"%updatertemp%")), priv + "updater_temp_App/2.1/");
    EXPECT_EQ(U8(p.GetRollbackFolder()), priv + "updater_temp_App/2.1/rollback/");
    // The mode must be exactly 0700, so group and others get no access at any of these levels.
    for (const std::string& d : {priv, priv + "updater_temp_App", priv + "updater_temp_App/2.1/rollback"}) {
        struct stat st{};
        ASSERT_EQ(lstat(d.c_str(), &st), 0) << d;
        EXPECT_TRUE(S_ISDIR(st.st_mode));
        EXPECT_EQ(st.st_mode & 0777, 0700u) << d;
    }
    // %app% is the folder of app.exe and joins with one slash whether or not a separator follows
    // it. Names are case-sensitive: %APP% stays as text while its backslash still turns. %system%
    // expands to nothing, which leaves "/x.dll".
    const struct { const char16_t* in; const char* out; } cases[] = {
        {u"%app%\\bin\\tool.dll", "/opt/App/bin/tool.dll"},
        {u"%app%bin\\tool.dll", "/opt/App/bin/tool.dll"},
        {u"%APP%\\x", "%APP%/x"},
        {u"%name%", "%name%"},
        {u"%approot%/lib", "/opt/Root/lib"},
        {u"%system%\\x.dll", "/x.dll"},
        {u"%updateserverfile%", "updatefile.xml"},
        {u"a\\\\\\b", "a/b"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(U8(p.ExpandVariables(c.in)), c.out) << U8(c.in);
    EXPECT_EQ(p.GetSystemFolder(), u"");
    EXPECT_EQ(U8(p.GetAppDataFolder()), f.dir / "config/");
    // An address is not turned into a path.
    EXPECT_EQ(U8(p.ExpandVariables(u"%updateserverpath%")), U8(CUpdaterSettings::UpdateServiceBase()) + "updatefile.xml");
}

TEST(UpdaterPaths, PlantedLinkAndUnsafeNamesAreRefused)
{
    {
        // A symbolic link planted where the private folder goes: nothing is made through it.
        PathsFixture f(u"App", u"2.1");
        ScratchDir elsewhere;
        ASSERT_EQ(mkdir((f.dir / "cache").c_str(), 0700), 0);
        ASSERT_EQ(mkdir((f.dir / "cache/mivo").c_str(), 0700), 0);
        ASSERT_EQ(symlink(elsewhere.path().c_str(), (f.dir / "cache/mivo/updater").c_str()), 0);
        EXPECT_EQ(GetPrivateUpdaterFolder(), "");
        CUpdaterPaths& p = CUpdaterPaths::Instance();
        p.InitSystemPaths();
        EXPECT_FALSE(p.InitUpdaterPaths());
        // ls -A lists hidden entries too, so empty output proves nothing was created behind the
        // link.
        EXPECT_EQ(Capture("ls -A '" + elsewhere.path() + "'"), "");
    }
    {
        // A folder open to others is refused too.
        PathsFixture f(u"App", u"2.1");
        // The first call makes the folder properly; the second must check the mode again although
        // the folder already exists.
        ASSERT_FALSE(GetPrivateUpdaterFolder().empty());
        chmod((f.dir / "cache/mivo/updater").c_str(), 0777);
        EXPECT_EQ(GetPrivateUpdaterFolder(), "");
    }
    // The name becomes part of a folder name: "updater_temp_a/../../x" would climb out of the
    // private folder to cache/mivo/x.
    for (const char16_t* name : {u"..", u"a/../../x", u"a\\b"}) {
        PathsFixture f(name, u"2.1");
        CUpdaterPaths& p = CUpdaterPaths::Instance();
        p.InitSystemPaths();
        EXPECT_FALSE(p.InitUpdaterPaths()) << U8(name);
    }
}

TEST(UpdaterPaths, PathTextHelpers)
{
    EXPECT_EQ(ExtractFileName(u"http://h.example/dir/updatefile.xml"), u"updatefile.xml");
    EXPECT_EQ(ExtractFileName(u"C:\\dir\\"), u"");
    EXPECT_EQ(ExtractFileName(u"/dir/"), u"");
    EXPECT_EQ(ExtractFileName(u"name"), u"name");
    EXPECT_EQ(ExtractFilePath(u"/a/b/c.exe", u'/'), u"/a/b");
    // Without a separator the whole text comes back, not an empty path.
    EXPECT_EQ(ExtractFilePath(u"c.exe", u'/'), u"c.exe");
    // A dot before the last separator, of either kind, belongs to a folder and starts no
    // extension.
    EXPECT_EQ(RemoveExtension(u"a.b/c"), u"a.b/c");
    EXPECT_EQ(RemoveExtension(u"a.b\\c"), u"a.b\\c");
    EXPECT_EQ(RemoveExtension(u"/x/c.tar.gz"), u"/x/c.tar");
    EXPECT_EQ(GetFileExtension(u"/x/c.tar.gz"), u".gz");
    EXPECT_EQ(GetFileExtension(u"a.b/c"), u"");
    EXPECT_EQ(GetDriveRoot(u"/opt/x"), u"/");
    EXPECT_EQ(GetDriveRoot(u"Q:\\x"), u"");
    EXPECT_EQ(GetFullPath(u""), u"");
    EXPECT_EQ(GetFullPath(u"/a\\b"), u"/a/b");
}
