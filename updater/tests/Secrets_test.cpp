// Protected passwords: the user's Secret Service (a keyring daemon on a session bus of the
// test's own, checked with secret-tool) and the private file where no Secret Service answers.
// Each store is tested in a child run of this program, since a process keeps its first bus.
#include "UpdaterPaths.h"
#include "UpdaterSecrets.h"
#include "UpdaterSettings.h"

#include "base/privateprofile.h"
#include "base/widetext.h"

#include "TestUtil.h"

#include <climits>
#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace updater_test;

namespace {

const char kInner[] = "MIVO_UPDATER_SECRETS_INNER";
const std::u16string kPassword = u"s3cr\u00e9t pw";

bool Inner(const char* store)
{
    const char* v = std::getenv(kInner);
    return v != nullptr && std::string(v) == store;
}

bool HaveProgram(const char* name)
{
    return RunShell(std::string("command -v ") + name + " >/dev/null 2>&1") == 0;
}

std::vector<std::string> FilesIn(const std::string& folder)
{
    std::vector<std::string> names;
    if (DIR* d = opendir(folder.c_str())) {
        while (dirent* e = readdir(d))
            if (e->d_name[0] != '.')
                names.push_back(e->d_name);
        closedir(d);
    }
    return names;
}

std::string SelfPath()
{
    char buf[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", buf, sizeof buf - 1);
    return n > 0 ? std::string(buf, static_cast<size_t>(n)) : std::string();
}

// Runs one inner test of this program after the command prefix given; its output, and its exit
// status in status.
std::string RunInner(const std::string& prefix, const char* store, const char* test, int& status)
{
    const std::string command = prefix + " env " + kInner + "=" + store + " '" + SelfPath()
                                + "' --gtest_filter=" + test + " 2>&1; echo \"exit=$?\"";
    const std::string text = Capture(command);
    const size_t at = text.rfind("exit=");
    status = at == std::string::npos ? -1 : std::atoi(text.c_str() + at + 5);
    return text;
}

// The settings read a PROXY/PASSWORD marker back as the password; the file never holds it.
void CheckSettingsRoundTrip(const std::string& ini, const std::u16string& marker)
{
    ASSERT_TRUE(WritePrivateProfileStringW(u"PROXY", u"PASSWORD", marker.c_str(), ini.c_str()));
    EXPECT_EQ(ReadBytes(ini).find("s3cr"), std::string::npos);
    CUpdaterSettings s;
    s.LoadSettings(ini);
    EXPECT_EQ(s.GetProxyPassword(), kPassword);
}

}  // namespace

TEST(UpdaterSecretsInner, SecretService)
{
    if (!Inner("service"))
        GTEST_SKIP() << "run by UpdaterSecrets.InTheUsersSecretService";
    const std::u16string marker = ProtectPassword(kPassword);
    const std::u16string id = SecretIdOfMarker(marker);
    ASSERT_FALSE(id.empty()) << U8(marker);
    // In the keyring, found there by an independent client; nothing on disk of ours.
    EXPECT_EQ(Capture("secret-tool lookup id " + U8(id)), U8(kPassword));
    EXPECT_TRUE(FilesIn(GetPrivateUpdaterFolder() + "secrets").empty());
    EXPECT_EQ(RevealPassword(marker), kPassword);
    CheckSettingsRoundTrip(std::string(std::getenv("HOME")) + "/settings.ini", marker);
    // A marker whose secret no store holds gives no password, never the marker.
    EXPECT_EQ(RevealPassword(u"mivo-protected:0123456789abcdef0123456789abcdef"), u"");
}

TEST(UpdaterSecretsInner, PrivateFile)
{
    if (!Inner("file"))
        GTEST_SKIP() << "run by UpdaterSecrets.InAPrivateFileWithoutSecretService";
    const std::u16string marker = ProtectPassword(kPassword);
    const std::u16string id = SecretIdOfMarker(marker);
    ASSERT_FALSE(id.empty()) << U8(marker);
    const std::string folder = GetPrivateUpdaterFolder() + "secrets";
    struct stat st{};
    ASSERT_EQ(stat(folder.c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0700u);
    ASSERT_EQ(stat((folder + "/" + U8(id)).c_str(), &st), 0);
    EXPECT_EQ(st.st_mode & 0777, 0600u);
    EXPECT_EQ(FilesIn(folder).size(), 1u);
    EXPECT_EQ(RevealPassword(marker), kPassword);
    CheckSettingsRoundTrip(std::string(std::getenv("HOME")) + "/settings.ini", marker);
    // Values in neither form are the plain password; a forged id naming a path is no marker.
    EXPECT_EQ(RevealPassword(u"plainold"), u"plainold");
    EXPECT_EQ(RevealPassword(u"mivo-protected:../../../etc/passwd"), u"mivo-protected:../../../etc/passwd");
}

TEST(UpdaterSecrets, InTheUsersSecretService)
{
    for (const char* program : {"dbus-run-session", "gnome-keyring-daemon", "secret-tool"})
        if (!HaveProgram(program))
            GTEST_SKIP() << program << " is not installed";
    ScratchDir dir;
    dir.UseAsHome();
    dir.Set("XDG_RUNTIME_DIR", dir / "run");
    ASSERT_EQ(mkdir((dir / "run").c_str(), 0700), 0);
    // A keyring daemon of the test's own, its login keyring made and unlocked with a password
    // given on its input; the bus and the daemon end with the run.
    int status = -1;
    const std::string out = RunInner("dbus-run-session -- sh -c 'printf kr | gnome-keyring-daemon --unlock "
                                     "--components=secrets >/dev/null 2>&1 || exit 77; exec \"$@\"' sh",
                                     "service", "UpdaterSecretsInner.SecretService", status);
    if (status == 77)
        GTEST_SKIP() << "no keyring daemon could start:\n" << out;
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}

TEST(UpdaterSecrets, InAPrivateFileWithoutSecretService)
{
    ScratchDir dir;
    dir.UseAsHome();
    int status = -1;
    const std::string out = RunInner("env -u DBUS_SESSION_BUS_ADDRESS XDG_RUNTIME_DIR='" + dir.path() + "'", "file",
                                     "UpdaterSecretsInner.PrivateFile", status);
    EXPECT_EQ(status, 0) << out;
    EXPECT_NE(out.find("[  PASSED  ] 1 test"), std::string::npos) << out;
    EXPECT_EQ(out.find("SKIPPED"), std::string::npos) << out;
}
