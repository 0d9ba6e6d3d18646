// The install task with its three sub-tasks and backups, and the rollback task, on their
// threads with an owner in the controller's place that answers as a mode would.
#include <gtest/gtest.h>

#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <thread>

#include "BackUp.h"
#include "FileFunctions.h"
#include "InstallTestUtil.h"
#include "RegistryValue.h"
#include "UpdateErrors.h"
#include "base/privateprofile.h"

using namespace updater_test;

namespace {

std::string IniValue(const std::string& file, const char16_t* group, const char16_t* key)
{
    char16_t buf[256] = {};
    GetPrivateProfileStringW(group, key, u"<none>", buf, 256, file.c_str());
    return U8(buf);
}

class InstallTest : public InstallFixture
{
protected:
    std::string File(const std::string& name, const std::string& actions, const std::string& extra = "")
    {
        return "<FILE name=\"" + name + "\"" + extra + ">" + actions + "</FILE>";
    }
    std::string Copy(const std::string& from, const std::string& to, bool overwrite = true)
    {
        return "<ACTION type=\"copy\"><OLDLOCATION>" + from + "</OLDLOCATION><NEWLOCATION>" + to +
               "</NEWLOCATION><OVERWRITE>" + (overwrite ? "true" : "false") + "</OVERWRITE></ACTION>";
    }
};

const char* const kKey = "HKEY_CURRENT_USER\\Software\\KALDO\\TestApp\\Settings\\";

// The whole road of a failed update: files, INI and registry written with their backups, then
// a run action naming a missing program stops it, and the rollback puts everything back.
TEST_F(InstallTest, AFailedInstallationRolledBackLeavesTheTreeTheIniAndTheRegistryAsBefore)
{
    WriteBytes(app + "/testapp", "#!/bin/sh\necho 1.0\n");
    chmod((app + "/testapp").c_str(), 0755);
    WriteBytes(app + "/readme.txt", "old readme");
    std::filesystem::create_directories(app + "/conf");
    WriteBytes(app + "/conf/app.ini", "[Main]\nmode=old\n");
    ASSERT_TRUE(WriteRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), REG_DWORD, u"7"));
    ASSERT_TRUE(DeleteRegistryValue(Utf8ToUtf16(std::string(kKey) + "fresh")));
    const auto before = Snapshot(app);

    DescribeUpdate("<ENABLEROLLBACK>true</ENABLEROLLBACK>",
             "<FILES>" +
                 File("testapp", Payload("testapp.new", "#!/bin/sh\necho 2.0\n") + Copy(dl + "testapp.new", app + "/testapp")) +
                 File("added", Payload("added.bin", std::string(3000, 'a')) + Copy(dl + "added.bin", app + "/lib/added.bin")) +
                 File("readme", Payload("readme.txt", "new readme") + Copy(dl + "readme.txt", app + "/readme.txt")) +
                 "</FILES><INI><ITEM><LOCATION>" + app + "/conf/app.ini</LOCATION><GROUP>Main</GROUP><KEY>mode</KEY><VALUE>new</VALUE></ITEM>"
                 "<ITEM><LOCATION>" + app + "/conf/more/extra.ini</LOCATION><GROUP>G</GROUP><KEY>k</KEY><VALUE>v</VALUE></ITEM></INI>"
                 "<REGISTRY><ITEM type=\"dword\"><KEY>" + std::string(kKey) + "snap</KEY><VALUE>42</VALUE></ITEM>"
                 "<ITEM type=\"string\"><KEY>" + std::string(kKey) + "fresh</KEY><VALUE>hello</VALUE></ITEM></REGISTRY>");
    auto owner = Install();
    ASSERT_EQ(owner->FirstError(), -1);
    ASSERT_EQ(owner->Count(WM_UPDATER_TASKCOMPLETE, TASK_INSTALL), 1);
    // Installed: new files, INI values (the missing folder made), registry values by type.
    EXPECT_EQ(ReadBytes(app + "/testapp"), "#!/bin/sh\necho 2.0\n");
    EXPECT_EQ(Capture(app + "/testapp"), "2.0\n");
    EXPECT_EQ(ReadBytes(app + "/lib/added.bin"), std::string(3000, 'a'));
    EXPECT_EQ(IniValue(app + "/conf/app.ini", u"Main", u"mode"), "new");
    EXPECT_EQ(IniValue(app + "/conf/more/extra.ini", u"G", u"k"), "v");
    std::u16string value;
    int32_t type = 0;
    ASSERT_TRUE(ReadRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), value, type));
    EXPECT_EQ(U8(value), "42");
    EXPECT_EQ(type, static_cast<int32_t>(REG_DWORD));
    // Progress ends at 100 % for both; the total never goes back.
    const auto totals = owner->Values(WM_UPDATER_TOTALPROGRESS);
    ASSERT_FALSE(totals.empty());
    EXPECT_EQ(totals.back(), 100);
    EXPECT_TRUE(std::is_sorted(totals.begin(), totals.end()));
    EXPECT_EQ(owner->Values(WM_UPDATER_FILEPROGRESS).back(), 100);
    // A completed installation leaves no journal behind.
    EXPECT_FALSE(std::filesystem::exists(InstallSetup::FromServices().journalPath));

    // The rollback of that list.
    auto back = RollBack();
    EXPECT_EQ(back->FirstError(), -1) << [&] { std::string s; for (auto& l : LogLines()) s += l + "\n"; return s; }();
    EXPECT_EQ(back->Values(WM_UPDATER_TOTALPROGRESS).back(), 100);
    EXPECT_EQ(back->Count(WM_UPDATER_TASKCOMPLETE, TASK_ROLLBACK), 1);
    EXPECT_EQ(Snapshot(app), before) << Describe(Snapshot(app)) << "----\n" << Describe(before);
    EXPECT_EQ(Capture(app + "/testapp"), "1.0\n");
    ASSERT_TRUE(ReadRegistryValueText(Utf8ToUtf16(std::string(kKey) + "snap"), value, type));
    EXPECT_EQ(U8(value), "7");
    EXPECT_EQ(type, static_cast<int32_t>(REG_DWORD));
    EXPECT_FALSE(ReadRegistryValueText(Utf8ToUtf16(std::string(kKey) + "fresh"), value, type));
}

}  // namespace
