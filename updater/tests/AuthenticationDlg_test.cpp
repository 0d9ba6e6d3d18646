// The proxy's authentication dialog: asked by the full mode when a loopback proxy answers 407
// and the settings hold no credentials; Cancel, OK for the run, OK with "Save credentials"
// (settings.ini then holds the protected form, never the password); the layout of a long or
// short explanation.
#include <gtest/gtest.h>

#include <chrono>
#include <thread>

#include "ui/Controls.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include "DownloadTask.h"
#include "HttpFileObject.h"
#include "LoopbackSite.h"
#include "ProgramRoot.h"
#include "UpdateFileTestUtil.h"
#include "UpdateProcess.h"
#include "UpdaterLanguage.h"
#include "UpdaterSecrets.h"
#include "ui/AuthenticationDlg.h"
#include "ui/MessageDialogs.h"
#include "ui/ModeFullSheet.h"
#include "ui/UiTexts.h"

#include <atomic>
#include <vector>

using namespace updater_test;

namespace {

const char kGoodAuthorization[] = "Basic cHJveHl1c2VyOnNlY3JldA==";   // proxyuser:secret

class AuthenticationTest : public UpdaterFixture {
protected:
    void SetUp() override
    {
        UpdaterFixture::SetUp();
        if (IsSkipped())
            return;
        AfxInitUi(0, nullptr);
        UiTestReset();
        dir.Set("USER", "proxyuser");
        CUpdaterSettings& s = CUpdaterSettings::Instance();
        s.SetProxyUserName(u"");
        s.SetProxyPassword(u"");
    }
    void TearDown() override
    {
        SetProxyCredentialsPrompt(nullptr);
        CUpdaterSettings::Instance().SetProxyUserName(u"");
        CUpdaterSettings::Instance().SetProxyPassword(u"");
        CUpdaterLanguage::Instance().Reset();
        UpdaterFixture::TearDown();
    }
    std::string SettingsText() const { return FileExists(dir / "settings.ini") ? ReadBytes(dir / "settings.ini") : ""; }
    std::string LogText() const { return FileExists(dir / "log.txt") ? U8(ReadTextFile(dir / "log.txt")) : ""; }
};

// Through a proxy that wants "proxyuser:secret": the full mode's dialog is asked once; what
// the user does decides the settings, the file and the download.
TEST_F(AuthenticationTest, AProxysQuestionIsAnsweredThroughTheDialog)
{
    const std::string body = Pattern(30000, 21);
    LocalHttpServer proxy([&](const std::string& request) -> std::optional<std::string> {
        if (LocalHttpServer::Header(request, "Proxy-Authorization") != kGoodAuthorization)
            return std::string("HTTP/1.1 407 Proxy Authentication Required\r\nProxy-Authenticate: Basic realm=\"p\"\r\n"
                               "Content-Length: 0\r\nConnection: close\r\n\r\n");
        return LocalHttpServer::FileAnswer(request, body, kDate1);
    });
    CUpdateProcess process{[](int) { return std::shared_ptr<CUpdaterTaskThread>(); }};
    CModeFull mode(process, TASK_DOWNLOAD);
    int asked = 0;
    SetProxyCredentialsPrompt([&] {
        ++asked;
        mode.AskProxyCredentials();
    });
    struct Case {
        const char* what;
        bool ok, save;
        bool downloads;
        const char16_t* user;   // the settings' afterwards
        const char16_t* password;
    } cases[] = {
        {"Cancel", false, false, false, u"", u""},
        {"OK for the run", true, false, true, u"proxyuser", u"secret"},
        {"OK, saved", true, true, true, u"proxyuser", u"secret"},
    };
    CUpdaterSettings& settings = CUpdaterSettings::Instance();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        settings.SetProxyUserName(u"");
        settings.SetProxyPassword(u"");
        RunShell("rm -f " + Quote(dir / "settings.ini"));
        asked = 0;
        CString shownUser;
        bool passwordFocused = false, masked = false;
        UiTestPushDialogStep([&](CDialog& d) {
            d.GetDlgItemText(IDC_AUTH_USER, shownUser);
            // The focus the dialog gives its password box, once its events have run (a loaded
            // machine may hand the step the dialog before them).
            for (int i = 0; i < 500 && !passwordFocused; ++i) {
                passwordFocused = UiTestHasFocus(&d, IDC_AUTH_PASSWORD) != FALSE;
                if (!passwordFocused) {
                    UiTestProcessEvents();
                    std::this_thread::sleep_for(std::chrono::milliseconds(20));
                }
            }
            masked = (d.GetDlgItem(IDC_AUTH_PASSWORD)->GetStyle() & ES_PASSWORD) != 0;
            EXPECT_EQ(d.IsDlgButtonChecked(IDC_AUTH_SAVE), static_cast<UINT>(BST_UNCHECKED));
            UiTestTypeText(&d, IDC_AUTH_PASSWORD, "secret");
            if (c.save)
                UiTestClickButton(&d, IDC_AUTH_SAVE);
            UiTestClickButton(&d, c.ok ? IDC_AUTH_OK : IDC_AUTH_CANCEL);
        });
        const size_t before = proxy.Requests().size();
        auto owner = std::make_shared<RecordingOwner>();
        CHttpFileObject object;
        object.SetOwner(owner);
        object.SetTimeout(2000);
        object.SetProxy("127.0.0.1:" + std::to_string(proxy.Port()));
        std::atomic<bool> cancel{false};
        ASSERT_TRUE(object.Open(u"http://update.example.test/f.bin", u"", u""));
        object.StartDownload(Utf8ToUtf16(dir / "f.bin"), false, &cancel);
        ASSERT_TRUE(owner->WaitEnd());
        object.Wait();
        EXPECT_EQ(asked, 1);
        EXPECT_TRUE(UiTestUnansweredDialogs().empty());
        EXPECT_EQ(std::string(shownUser), "proxyuser");   // $USER proposed
        EXPECT_TRUE(passwordFocused);
        EXPECT_TRUE(masked);
        EXPECT_EQ(settings.GetProxyUserName(), c.user);
        EXPECT_EQ(settings.GetProxyPassword(), c.password);
        const std::vector<std::string> all = proxy.Requests();
        const std::vector<std::string> requests(all.begin() + static_cast<long>(before), all.end());
        if (c.downloads) {
            EXPECT_TRUE(Done(*owner));
            EXPECT_EQ(ReadBytes(dir / "f.bin"), body);
        } else {
            // The download went on without credentials: the proxy's answer stands.
            EXPECT_TRUE(CopyError(*owner));
            EXPECT_GE(requests.size(), 1u);
            for (const std::string& r : requests)
                EXPECT_EQ(LocalHttpServer::Header(r, "Proxy-Authorization"), "");
        }
        // settings.ini: the credentials only when saved, the password only protected.
        const std::string ini = SettingsText();
        EXPECT_EQ(ini.find("secret"), std::string::npos) << ini;
        if (c.save)
            EXPECT_NE(RunShell("grep -q secret " + Quote(dir / "settings.ini")), 0);
        if (c.save) {
            EXPECT_NE(ini.find("username=proxyuser"), std::string::npos) << ini;
            const size_t at = ini.find("password=");
            ASSERT_NE(at, std::string::npos) << ini;
            const std::string stored = ini.substr(at + 9, ini.find('\r', at) - at - 9);
            EXPECT_FALSE(SecretIdOfMarker(Utf8ToUtf16(stored)).empty()) << stored;
            // The next run reads the password back.
            CUpdaterSettings next;
            next.LoadSettings(dir / "settings.ini");
            EXPECT_EQ(next.GetProxyUserName(), u"proxyuser");
            EXPECT_EQ(next.GetProxyPassword(), u"secret");
        } else {
            EXPECT_EQ(ini.find("password"), std::string::npos) << ini;
        }
        // Never in the log.
        const std::string log = LogText();
        EXPECT_EQ(log.find("secret"), std::string::npos);
        EXPECT_NE(log.find("proxy authentication required, asking the user"), std::string::npos) << log;
    }
}

// The explanation in the language's text: a long one grows the dialog, a short one shrinks
// it; no two controls overlap (but the title over its picture) and all lie inside.
TEST_F(AuthenticationTest, TheExplanationMovesTheControlsSoThatNoneOverlaps)
{
    const std::string longText =
        "Le serveur mandataire de votre r\xe9seau demande une authentification avant que le programme de mise \xe0 jour "
        "puisse t\xe9l\xe9" "charger les fichiers de la nouvelle version.\n\nVeuillez saisir ci-dessous le nom "
        "d'utilisateur et le mot de passe que votre administrateur vous a donn\xe9s pour ce serveur mandataire. "
        "Cochez la case pour que ces informations soient conserv\xe9" "es pour les prochaines mises \xe0 jour.";
    struct Case {
        const char* what;
        std::string explanation;   // empty: the built-in English text
    } cases[] = {{"English", ""}, {"long French", longText}, {"one line", "Proxy."}};
    std::vector<int> heights, explanationHeights;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CUpdaterLanguage::Instance().Reset();
        if (!c.explanation.empty()) {
            WriteBytes(dir / "lang.xml", "<?xml version=\"1.0\" encoding=\"windows-1252\"?>\r\n<UPDATERLANGUAGE><INFO>"
                                         "<LANGUAGE>Fran\xe7" "ais</LANGUAGE><VERSION>0.8.1.5</VERSION><TRANSLATOR>T"
                                         "</TRANSLATOR></INFO>\r\n<DATA><IDS_AUTHENTICATION_EXPLANATION>" + c.explanation +
                                         "</IDS_AUTHENTICATION_EXPLANATION></DATA></UPDATERLANGUAGE>\r\n");
            ASSERT_TRUE(CUpdaterLanguage::Instance().Load(dir / "lang.xml", u"french", false));
        }
        UiTestPushDialogStep([&](CDialog& d) {
            UiTestProcessEvents();
            CString shown;
            d.GetDlgItemText(IDC_AUTH_EXPLANATION, shown);
            if (!c.explanation.empty())
                EXPECT_EQ(std::string(shown), c.explanation);
            CRect client;
            d.GetClientRect(&client);
            heights.push_back(client.Height());
            struct Item { UINT id; CRect r; };
            std::vector<Item> items;
            for (UINT id : {IDC_AUTH_PICTURE, IDC_AUTH_TITLE, IDC_AUTH_EXPLANATION, IDC_AUTH_USERLABEL, IDC_AUTH_USER,
                            IDC_AUTH_PASSWORDLABEL, IDC_AUTH_PASSWORD, IDC_AUTH_SAVE, IDC_AUTH_OK, IDC_AUTH_CANCEL}) {
                CRect r;
                d.GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
                d.ScreenToClient(&r);
                items.push_back({id, r});
                EXPECT_TRUE(r.left >= 0 && r.top >= 0 && r.right <= client.right && r.bottom <= client.bottom)
                    << id << ": " << r.left << "," << r.top << "," << r.right << "," << r.bottom << " in " << client.right
                    << "," << client.bottom;
                if (id == IDC_AUTH_EXPLANATION)
                    explanationHeights.push_back(r.Height());
            }
            for (size_t i = 0; i < items.size(); ++i)
                for (size_t j = i + 1; j < items.size(); ++j) {
                    if (items[i].id == IDC_AUTH_PICTURE && items[j].id == IDC_AUTH_TITLE)
                        continue;   // the title lies on its picture
                    CRect both;
                    EXPECT_FALSE(both.IntersectRect(items[i].r, items[j].r)) << items[i].id << " " << items[j].id;
                }
            // The text's measure: the static is as high as its lines need.
            CWnd* text = d.GetDlgItem(IDC_AUTH_EXPLANATION);
            EXPECT_EQ(explanationHeights.back(), FitTextHeight(text, shown, items[2].r.Width()));
            if (c.explanation.empty()) {
                // The band picture 168 under the title, whose bold black text is centred down on it.
                CBitmap grab, band;
                ASSERT_TRUE(UiTestGrabWindow(&d, grab));
                ASSERT_TRUE(LoadBitmapResource(IDB_BAND_AUTHENTICATION, band));
                BITMAP gm{}, bm{};
                grab.GetBitmap(&gm);
                band.GetBitmap(&bm);
                const CRect picture = items[0].r, title = items[1].r;
                ASSERT_EQ(bm.bmWidth, picture.Width());
                std::vector<uint32_t> shown(static_cast<size_t>(gm.bmWidth) * gm.bmHeight), drawn(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
                grab.GetBitmapBits(static_cast<DWORD>(shown.size() * 4), shown.data());
                band.GetBitmapBits(static_cast<DWORD>(drawn.size() * 4), drawn.data());
                const int w = std::min<int>(picture.Width(), gm.bmWidth);
                int same = 0;
                for (int x = 0; x < w; ++x)
                    same += (shown[x] & 0xFFFFFF) == (drawn[x] & 0xFFFFFF);
                EXPECT_EQ(same, w);
                auto ink = [&](int top, int bottom) {
                    int n = 0;
                    for (int y = top; y < bottom; ++y)
                        for (int x = title.left; x < std::min<int>(title.right, gm.bmWidth); ++x)
                            n += (shown[static_cast<size_t>(y) * gm.bmWidth + x] & 0xFFFFFF) == 0;
                    return n;
                };
                EXPECT_GT(ink(title.top, title.bottom), 30);
                EXPECT_EQ(ink(title.top, title.top + title.Height() / 4), 0);
                EXPECT_EQ(ink(title.bottom - title.Height() / 4, title.bottom), 0);
                UiTestTypeText(&d, IDC_AUTH_PASSWORD, "secret");
                UiTestProcessEvents();
                UiTestSaveWindowImage(&d, UiTestDocImagePath(std::string(MIVO_SOURCE_DIR) + "/docs/images",
                                                             "updater-authentication.png").c_str());
            }
            UiTestPressKey(&d, VK_ESCAPE);
        });
        CAuthenticationDlg dlg;
        dlg.DoModal();
        EXPECT_TRUE(UiTestUnansweredDialogs().empty());
    }
    ASSERT_EQ(heights.size(), 3u);
    EXPECT_GT(heights[1], heights[0]);   // the long text grows the dialog
    EXPECT_LT(heights[2], heights[0]);   // one line shrinks it
    EXPECT_GT(explanationHeights[1], 3 * explanationHeights[2]);
    // Escape left the settings as they were.
    EXPECT_EQ(CUpdaterSettings::Instance().GetProxyPassword(), u"");
}

}  // namespace
