// The about and information dialogs and the small controls of the updater's windows
// (offscreen): their texts, layouts and painted pixels.
#include "updater/tests/TestUtil.h"

#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"
#include "updater/ui/AboutDlg.h"
#include "updater/ui/MessageDialogs.h"
#include "updater/ui/ProxySettingsDlg.h"

#include "ui/Controls.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

using namespace updater_test;

namespace small_dialogs_test {

std::string Text(CWnd& w, int id)
{
    CString s;
    w.GetDlgItemText(id, s);
    return Cp1252ToUtf8(std::string_view(s.GetString(), static_cast<size_t>(s.GetLength())));
}
std::string Caption(CWnd& w)
{
    CString s;
    w.GetWindowText(s);
    return Cp1252ToUtf8(std::string_view(s.GetString(), static_cast<size_t>(s.GetLength())));
}

struct SmallDialogsTest : ::testing::Test {
    ScratchDir dir;
    void SetUp() override
    {
        AfxInitUi(0, nullptr);
        UiTestReset();
        dir.UseAsHome();
        dir.Set("XDG_STATE_HOME", dir / "state");
        WriteBytes(dir / "settings.ini", "[APPLICATION]\r\nappname=Mivo\r\n");
        CUpdaterSettings::Instance().SetCallerVersion(u"");
        CUpdaterSettings::Instance().LoadSettings(dir / "settings.ini");
        CUpdaterLanguage::Instance().Reset();
    }
};

}  // namespace small_dialogs_test

using namespace small_dialogs_test;

// The about dialog shows its own texts, whatever the language, and OK closes it with IDOK.
TEST_F(SmallDialogsTest, TheAboutDialogShowsTheVersionAndClosesWithOk)
{
    std::string caption, version;
    UiTestPushDialogStep([&](CDialog& d) {
        caption = Caption(d);
        version = Text(d, CAboutDlg::IDC_VERSION);
        UiTestClickButton(&d, CAboutDlg::IDC_OK);
    });
    CAboutDlg dlg;
    EXPECT_EQ(dlg.DoModal(), IDOK);
    EXPECT_EQ(caption, "-");
    EXPECT_EQ(version, "Updater version: 1.0");
}

// The proxy dialog's window menu: its About entry opens the about dialog; a menu left without
// a choice opens nothing.
TEST_F(SmallDialogsTest, TheProxyDialogsWindowMenuOpensTheAboutDialog)
{
    for (UINT answer : {static_cast<UINT>(CAboutDlg::ID_ABOUT_ENTRY), 0u}) {
        SCOPED_TRACE(answer);
        UiTestReset();
        std::string aboutCaption = "(none)";
        UiTestPushDialogStep([&](CDialog& d) {
            UiTestPushMenuAnswer(answer);
            d.SendMessage(WM_CONTEXTMENU, reinterpret_cast<WPARAM>(d.m_hWnd), static_cast<LPARAM>(-1));
            d.EndDialog(IDCANCEL);
        });
        UiTestPushDialogStep([&](CDialog& d) {
            aboutCaption = Caption(d);
            UiTestClickButton(&d, CAboutDlg::IDC_OK);
        });
        CProxySettingsDlg dlg;
        EXPECT_EQ(dlg.DoModal(), IDCANCEL);
        EXPECT_EQ(aboutCaption, answer ? "-" : "(none)");
    }
}

namespace small_dialogs_test {
// The places of the dialog's explanation, button and client area once it is shown.
struct Layout {
    CRect text, button, client;
};
Layout LayoutOf(CDialog& d)
{
    Layout l;
    for (auto [id, r] : {std::pair<int, CRect*>{IDC_MSG_TEXT, &l.text}, {IDC_MSG_BUTTON1, &l.button}}) {
        CWnd* c = d.GetDlgItem(id);
        EXPECT_NE(c, nullptr);
        if (!c)
            continue;
        c->GetWindowRect(r);
        d.ScreenToClient(r);
    }
    d.GetClientRect(&l.client);
    return l;
}
}  // namespace small_dialogs_test

// The information dialog fits its explanation: a long one grows it, a line shrinks it, with
// 13 pixels between the text and OK and below OK; OK gives IDOK, Escape IDCANCEL.
TEST_F(SmallDialogsTest, TheInformationDialogFitsItsTextAndEndsWithOk)
{
    std::u16string longText;
    for (int i = 0; i < 30; ++i)
        longText += u"Le syst\u00e8me doit \u00eatre red\u00e9marr\u00e9 pour terminer la mise \u00e0 jour. ";
    Layout shortOne, longOne;
    int templateHeight = 0;
    for (auto [text, into] : {std::pair<std::u16string, Layout*>{u"One line.", &shortOne}, {longText, &longOne}}) {
        UiTestPushDialogStep([&, into = into](CDialog& d) {
            *into = LayoutOf(d);
            CRect units(0, 0, 240, 80);
            d.MapDialogRect(&units);
            templateHeight = units.Height();
            EXPECT_EQ(Caption(d), "Information");
            EXPECT_EQ(Text(d, IDC_MSG_HEADING), "Restart system");
            UiTestClickButton(&d, IDC_MSG_BUTTON1);
        });
        CInformationDlg dlg(u"Information", u"Restart system", text, u"OK");
        EXPECT_EQ(dlg.DoModal(), IDOK);
    }
    for (const Layout* l : {&shortOne, &longOne}) {
        EXPECT_EQ(l->button.top - l->text.bottom, 13);
        EXPECT_EQ(l->client.bottom - l->button.bottom, 13);
    }
    EXPECT_LT(shortOne.client.Height(), templateHeight);
    EXPECT_GT(longOne.client.Height(), templateHeight);
    EXPECT_GT(longOne.text.Height(), 10 * shortOne.text.Height());

    UiTestPushDialogStep([](CDialog& d) { UiTestPressKey(&d, VK_ESCAPE); });
    CInformationDlg escaped(u"Information", u"Restart system", u"One line.", u"OK");
    EXPECT_EQ(escaped.DoModal(), IDCANCEL);
}
