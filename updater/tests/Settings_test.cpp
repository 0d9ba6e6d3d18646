#include "CommandLineParser.h"
#include "UpdaterSecrets.h"
#include "UpdaterSettings.h"

#include "TestUtil.h"

#include "base/privateprofile.h"

#include <gtest/gtest.h>

#include <grp.h>
#include <random>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

using namespace updater_test;

namespace {

uint32_t Rgb(uint32_t r, uint32_t g, uint32_t b)
{
    return r | (g << 8) | (b << 16);
}

}  // namespace

TEST(UpdaterSettings, DefaultsWithoutSettingsFile)
{
    ScratchDir dir;
    CUpdaterSettings s;
    s.LoadSettings(dir / "settings.ini");
    EXPECT_EQ(s.GetLanguage(), u"french");
    EXPECT_EQ(s.GetMode(), u"full");
    EXPECT_EQ(s.GetAppName(), u"Mivo");
    EXPECT_EQ(s.GetUpdateFileUrl(), CUpdaterSettings::UpdateServiceBase() + u"updatefile.xml");
    EXPECT_EQ(s.GetTimeout(), 2000);
    EXPECT_FALSE(s.IsCheckConnection());
    EXPECT_FALSE(s.IsCustomNotify());
    EXPECT_EQ(s.GetLinkColor(), Rgb(175, 175, 255));
    EXPECT_EQ(s.GetLinkHoverColor(), Rgb(0, 0, 255));
    EXPECT_EQ(s.GetTitleColor(), Rgb(255, 255, 255));
    EXPECT_EQ(s.GetTransparentColor(), Rgb(255, 0, 255));
    UpdaterRect r{1, 1, 1, 1};
    s.GetTitleRect(r);
    EXPECT_TRUE(r.left == 0 && r.top == 0 && r.right == 0 && r.bottom == 0);
    s.GetCloseRect(r);
    EXPECT_TRUE(r.left == 0 && r.bottom == 0);
    EXPECT_EQ(s.GetTitleFontFace(), u"Verdana");
    EXPECT_EQ(s.GetTitleFontSize(), 12);
    EXPECT_EQ(s.GetSpeedFadeIn(), 10);
    EXPECT_EQ(s.GetSpeedFadeOut(), 10);
    EXPECT_EQ(s.GetShowTime(), 30);
    EXPECT_EQ(s.GetTransparency(), 200);
    EXPECT_EQ(s.GetLogoSmall(), u"");
    EXPECT_EQ(s.GetSelfUpdateLocation(), u"");
    EXPECT_EQ(s.GetProxyPassword(), u"");
    EXPECT_FALSE(ReadBytes(dir / "settings.ini").size());  // nothing created
}

TEST(UpdaterSettings, ValueFormsOfTheFile)
{
    ScratchDir dir;
    const std::string ini = dir / "settings.ini";
    WriteBytes(ini,
               "[updater]\r\ncustomnotify = TRUE\r\nLOGOSMALL=logo.bmp\r\nSELFUPDATE=www.example.org/s.xml\r\n"
               "LINKCOLORLINK=G128\r\nLINKCOLORHOVER=r10,g20,b30\r\n"
               "[CONNECTION]\nCHECKCONNECTION=yes\nHTTPUSERNAME=anne\n"
               "[PROXY]\nTYPE=Manual\nPASSWORD=plainold\n"
               "[NOTIFY]\nTITLECOLOR=R300,G0,B1\ntransparentcolor=R175,G175,B255\nTITLERECT=10,20\nDESCRIPTIONRECT= 1, 2 ,3,4,5\n"
               "TITLEFONTSIZE=abc\nSHOWTIME=5s\nSPEEDFADEIN=-3\nTRANSPARENCY=\"77\"\n"
               "TITLEFONTFACE=" + std::string(300, 'f') + "\n");
    CUpdaterSettings s;
    s.LoadSettings(ini);
    EXPECT_TRUE(s.IsCustomNotify());
    EXPECT_FALSE(s.IsCheckConnection());
    char cwd[4096];
    ASSERT_NE(getcwd(cwd, sizeof cwd), nullptr);
    EXPECT_EQ(U8(s.GetLogoSmall()), std::string(cwd) + "/logo.bmp");
    EXPECT_EQ(s.GetSelfUpdateLocation(), u"www.example.org/s.xml");
    EXPECT_EQ(s.GetLinkColor(), Rgb(255, 128, 255));
    EXPECT_EQ(s.GetLinkHoverColor(), Rgb(255, 255, 255));
    EXPECT_EQ(s.GetProxyType(), u"manual");
    EXPECT_EQ(s.GetProxyPassword(), u"plainold");  // an earlier version's plain value
    EXPECT_EQ(s.GetTitleColor(), Rgb(44, 0, 1));
    EXPECT_EQ(s.GetTransparentColor(), Rgb(175, 175, 255));
    UpdaterRect r;
    s.GetTitleRect(r);
    EXPECT_TRUE(r.left == 10 && r.top == 20 && r.right == 0 && r.bottom == 0);
    s.GetDescriptionRect(r);
    EXPECT_TRUE(r.left == 1 && r.top == 2 && r.right == 3 && r.bottom == 4);
    EXPECT_EQ(s.GetTitleFontSize(), 0);
    EXPECT_EQ(s.GetShowTime(), 5);
    EXPECT_EQ(s.GetSpeedFadeIn(), -3);
    EXPECT_EQ(s.GetTransparency(), 77);
    EXPECT_EQ(s.GetTitleFontFace(), std::u16string(259, u'f'));
    EXPECT_EQ(s.GetHttpUserName(), u"anne");
}

TEST(UpdaterSettings, CommandLineOverridesAndCredentials)
{
    ScratchDir dir;
    CUpdaterSettings s;
    s.SetCallerVersion(u"4.1");
    s.LoadSettings(dir / "settings.ini");
    EXPECT_EQ(s.GetAppVersion(), u"4.1");
    s.ApplyCommandLine(u"-timeout 500 -httpusername bob -updatefile http://%httpusername%@h/u.xml "
                       u"-checkconnection True -mode hidden -settingsfile " + Utf8ToUtf16(dir / "other.ini"));
    EXPECT_EQ(s.GetTimeout(), 500);
    EXPECT_EQ(s.GetUpdateFileUrl(), u"http://bob@h/u.xml");
    EXPECT_TRUE(s.IsCheckConnection());
    EXPECT_EQ(s.GetMode(), u"hidden");
    EXPECT_EQ(s.GetSettingsFile(), dir / "other.ini");
    // A failing line changes nothing.
    EXPECT_THROW(s.ApplyCommandLine(u"-mode full -timeout 1 -TIMEOUT 2"), DoubleParametersException);
    EXPECT_EQ(s.GetMode(), u"hidden");
    EXPECT_EQ(CUpdaterSettings::GetSettingsFileFromCommandLine(u"-mode full -settingsfile \"/a b/s.ini\""), u"/a b/s.ini");
    EXPECT_EQ(CUpdaterSettings::GetSettingsFileFromCommandLine(u"-mode full"), u"");
}

TEST(UpdaterSettings, ProtectedPasswordAndProxySave)
{
    ScratchDir dir;
    dir.UseAsHome();
    // Never the desktop's own keyring (the Secret Service is tested on a bus of its own).
    dir.Set("DBUS_SESSION_BUS_ADDRESS", "");
    dir.Set("XDG_RUNTIME_DIR", dir.path());
    const std::string ini = dir / "settings.ini";
    const std::u16string marker = ProtectPassword(u"s3cr\u00e9t");
    ASSERT_FALSE(marker.empty());
    ASSERT_TRUE(WritePrivateProfileStringW(u"PROXY", u"password", marker.c_str(), ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"PROXY", u"username", u"carl", ini.c_str()));
    EXPECT_EQ(ReadBytes(ini).find("s3cr"), std::string::npos);
    CUpdaterSettings s;
    s.LoadSettings(ini);
    EXPECT_EQ(s.GetProxyPassword(), u"s3cr\u00e9t");
    EXPECT_EQ(s.GetProxyUserName(), u"carl");

    // -settingsfile naming a missing file: the save creates it, keys in order.
    s.ApplyCommandLine(u"-settingsfile " + Utf8ToUtf16(dir / "new.ini"));
    s.SetProxyType(u"manual");
    s.SetProxyHttp(u"proxy:3128");
    s.SaveProxySettings();
    EXPECT_EQ(ReadBytes(dir / "new.ini"), "[PROXY]\r\nTYPE=manual\r\nHTTP=proxy:3128\r\nFTP=\r\nAUTOCONFIGURL=\r\n");
}

TEST(PrivateProfile, ReadAndWriteRules)
{
    ScratchDir dir;
    const std::string ini = dir / "p.ini";
    char16_t buf[260];
    // Missing file: the default.
    EXPECT_EQ(GetPrivateProfileStringW(u"S", u"k", u"def", buf, 260, ini.c_str()), 3u);
    EXPECT_EQ(std::u16string(buf), u"def");
    WriteBytes(ini, "; comment\n[Other]\nk=no\n[S]\nK = v1 \n\n[T]\nx=1\n");
    GetPrivateProfileStringW(u"s", u"k", u"", buf, 260, ini.c_str());
    EXPECT_EQ(std::u16string(buf), u"v1");
    ASSERT_TRUE(WritePrivateProfileStringW(u"s", u"new", u"\u00e9", ini.c_str()));
    ASSERT_TRUE(WritePrivateProfileStringW(u"S", u"k", u"v2", ini.c_str()));
    EXPECT_EQ(ReadBytes(ini), "; comment\r\n[Other]\r\nk=no\r\n[S]\r\nk=v2\r\nnew=\xC3\xA9\r\n\r\n[T]\r\nx=1\r\n");
    GetPrivateProfileStringW(u"S", u"NEW", u"", buf, 260, ini.c_str());
    EXPECT_EQ(std::u16string(buf), u"\u00e9");
    ASSERT_TRUE(WritePrivateProfileStringW(u"T", nullptr, nullptr, ini.c_str()));
    EXPECT_EQ(GetPrivateProfileStringW(u"T", u"x", u"", buf, 260, ini.c_str()), 0u);
    // A UTF-16 file stays UTF-16.
    const std::string wide = dir / "w.ini";
    WriteBytes(wide, "\xFF\xFE" + TextToUtf16LeBytes(u"[A]\r\nb=\u4e2d\r\n"));
    GetPrivateProfileStringW(u"A", u"b", u"", buf, 260, wide.c_str());
    EXPECT_EQ(std::u16string(buf), u"\u4e2d");
    ASSERT_TRUE(WritePrivateProfileStringW(u"A", u"c", u"d", wide.c_str()));
    EXPECT_EQ(ReadBytes(wide), "\xFF\xFE" + TextToUtf16LeBytes(u"[A]\r\nb=\u4e2d\r\nc=d\r\n"));
}

TEST(PrivateProfile, FileThatCannotBeReadIsNeverOverwritten)
{
    ScratchDir dir;
    const std::string folder = dir / "shared";
    ASSERT_EQ(mkdir(folder.c_str(), 0777), 0);
    chmod(folder.c_str(), 0777);
    chmod(dir.path().c_str(), 0755);
    const std::string locked = folder + "/settings.ini";
    WriteBytes(locked, "[PROXY]\nTYPE=keep\n");
    if (geteuid() != 0) {
        chmod(locked.c_str(), 0200);
        EXPECT_FALSE(WritePrivateProfileStringW(u"PROXY", u"TYPE", u"lost", locked.c_str()));
        chmod(locked.c_str(), 0600);
    } else {
        // Root reads every file: the write is made by a child that has become nobody, who may
        // write the file but not read it (the test program itself need not be reachable by
        // nobody, wherever the build lies).
        chmod(locked.c_str(), 0622);
        const pid_t child = ::fork();
        ASSERT_GE(child, 0);
        if (child == 0) {
            if (::setgroups(0, nullptr) != 0 || ::setgid(65534) != 0 || ::setuid(65534) != 0)
                ::_exit(3);
            ::_exit(WritePrivateProfileStringW(u"PROXY", u"TYPE", u"lost", locked.c_str()) ? 1 : 0);
        }
        int status = -1;
        ASSERT_EQ(::waitpid(child, &status, 0), child);
        ASSERT_TRUE(WIFEXITED(status));
        EXPECT_EQ(WEXITSTATUS(status), 0) << "1: the write succeeded; 3: the child could not become nobody";
    }
    EXPECT_EQ(ReadBytes(locked), "[PROXY]\nTYPE=keep\n");
    struct stat st{};
    ASSERT_EQ(stat(locked.c_str(), &st), 0);
    EXPECT_EQ(st.st_uid, geteuid());  // the same file, not one put in its place
}

TEST(UpdaterSettings, DamagedFilesGiveDefaultsOrTheirValues)
{
    ScratchDir dir;
    const std::string full = "[UPDATER]\nLINKCOLORLINK=R1,G2,B3\n[NOTIFY]\nTITLERECT=1,2,3,4\nSHOWTIME=9\n";
    std::mt19937 rng(9);
    for (int i = 0; i < 400; ++i) {
        std::string b = full.substr(0, rng() % (full.size() + 1));
        for (int k = rng() % 3; k > 0 && !b.empty(); --k)
            b[rng() % b.size()] = static_cast<char>(rng());
        if (i % 50 == 0)
            b += std::string(100000, 'x');
        if (i % 7 == 0)
            b = "\xFF\xFE" + b + "\x01";  // UTF-16 of odd length
        WriteBytes(dir / "d.ini", b);
        CUpdaterSettings s;
        s.LoadSettings(dir / "d.ini");
        EXPECT_EQ(s.GetMode(), u"full");
        EXPECT_LE(s.GetTitleFontFace().size(), 259u);
    }
}
