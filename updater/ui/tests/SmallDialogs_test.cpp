// The about and information dialogs and the small controls of the updater's windows
// (offscreen): their texts, layouts and painted pixels.
#include "updater/tests/ShippedLanguage.h"
#include "updater/tests/TestUtil.h"

#include "updater/UpdaterLanguage.h"
#include "updater/UpdaterPaths.h"
#include "updater/UpdaterSettings.h"
#include "updater/ui/AboutDlg.h"
#include "updater/ui/MessageDialogs.h"
#include "updater/ui/ProxySettingsDlg.h"
#include "updater/ui/SmallControls.h"
#include "updater/ui/UiTexts.h"

#include "ui/Controls.h"
#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>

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
            CRect units(0, 0, 200, 121);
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

// ---- The small controls ------------------------------------------------------------------

namespace small_dialogs_test {

constexpr UINT kLabel = 1300, kBitmap = 1301, kIcon = 1302, kText = 1303;
constexpr UINT kBigBitmap = 43001, kIconWithBlack = 43002;

// A dialog holding one control of each kind, on a known background.
struct ControlsDlg : CDialog {
    CHyperlinkLabel label;
    CTransparentBitmap bitmap;
    CTransparentIcon icon;
    CTransparentStatic text;
    std::vector<std::pair<WPARAM, LPARAM>> clicks;
    static constexpr COLORREF kBackground = RGB(0, 128, 0);

    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("controls").UnitSize(200, 120).PlacedByCode();
        t.Place(CDlgItem{"STATIC", kLabel, "Updater", WS_CHILD | WS_VISIBLE | SS_NOTIFY}, RECT{5, 5, 80, 15});
        t.Place(CDlgItem{"STATIC", kBitmap, "", WS_CHILD | WS_VISIBLE}, RECT{5, 30, 25, 40});
        t.Place(CDlgItem{"STATIC", kIcon, "", WS_CHILD | WS_VISIBLE}, RECT{100, 30, 140, 70});
        t.Place(CDlgItem{"STATIC", kText, "Mise \xe0 jour", WS_CHILD | WS_VISIBLE | SS_CENTER | SS_CENTERIMAGE},
                RECT{5, 80, 195, 110});
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        label.SubclassDlgItem(kLabel, this);
        bitmap.SubclassDlgItem(kBitmap, this);
        icon.SubclassDlgItem(kIcon, this);
        text.SubclassDlgItem(kText, this);
        return TRUE;
    }
    void RegisterHandlers(CHandlerTable& table) override
    {
        CDialog::RegisterHandlers(table);
        table.OnPaint([this] {
            CPaintDC dc(this);
            CRect r;
            GetClientRect(&r);
            dc.FillSolidRect(&r, kBackground);
        });
        table.OnMessage(CHyperlinkLabel::ClickedMessage(), [this](WPARAM w, LPARAM l) -> LRESULT {
            clicks.emplace_back(w, l);
            return 0;
        });
    }
    CRect RectOf(UINT id)
    {
        CRect r;
        GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
        ScreenToClient(&r);
        return r;
    }
};

// The dialog as painted, pixel by pixel.
struct Picture {
    std::vector<uint32_t> bits;
    int width = 0, height = 0;
    explicit Picture(CWnd& w)
    {
        CBitmap b;
        EXPECT_TRUE(UiTestGrabWindow(&w, b));
        BITMAP bm{};
        b.GetBitmap(&bm);
        width = bm.bmWidth;
        height = bm.bmHeight;
        bits.resize(static_cast<size_t>(width) * height);
        b.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
    }
    COLORREF At(int x, int y) const
    {
        const uint32_t p = bits[static_cast<size_t>(y) * width + x];
        return RGB((p >> 16) & 0xFF, (p >> 8) & 0xFF, p & 0xFF);
    }
    int Count(const CRect& r, COLORREF c) const
    {
        int n = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                n += At(x, y) == c;
        return n;
    }
};

void RegisterTestPictures()
{
    // 60 x 40: red, with a magenta (transparent) band at the top.
    RegisterBitmapResource(nullptr, kBigBitmap, 60, 40, [](CDC& dc, int w, int h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 0, 0));
        dc.FillSolidRect(0, 0, w, 4, RGB(255, 0, 255));
    });
    // 32 x 32: a blue square holding a black one, outside it transparent.
    RegisterIconResource(nullptr, kIconWithBlack, 32, 32, [](CDC& dc, int, int) {
        dc.FillSolidRect(0, 0, 32, 32, RGB(255, 0, 255));
        dc.FillSolidRect(4, 4, 24, 24, RGB(0, 0, 255));
        dc.FillSolidRect(12, 12, 8, 8, RGB(0, 0, 0));
    });
}

}  // namespace small_dialogs_test

// A label without target is black, shows the arrow and still tells its parent in parent
// mode; with a target it takes the link colour, the hover colour and the hand.
TEST_F(SmallDialogsTest, TheLinkLabelsColourCursorAndClick)
{
    ControlsDlg dlg;
    dlg.label.SetOpenInShell(false);
    UiTestPushDialogStep([&](CDialog&) {
        const CRect r = dlg.RectOf(kLabel);
        EXPECT_GT(Picture(dlg).Count(r, RGB(0, 0, 0)), 10);
        EXPECT_EQ(Picture(dlg).Count(r, CHyperlinkLabel::kLinkColor), 0);
        UiTestMouse(&dlg.label, WM_MOUSEMOVE, CPoint(3, 3));
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
        EXPECT_EQ(dlg.label.GetCurrentColor(), RGB(0, 0, 0));
        UiTestMouseClick(&dlg.label, WM_LBUTTONDOWN, CPoint(3, 3));
        ASSERT_EQ(dlg.clicks.size(), 1u);
        EXPECT_EQ(dlg.clicks[0], std::make_pair(static_cast<WPARAM>(kLabel), static_cast<LPARAM>(0)));
        UiTestMouseLeave(&dlg.label);

        dlg.label.SetTarget("https://example.org/");
        EXPECT_GT(Picture(dlg).Count(r, CHyperlinkLabel::kLinkColor), 10);
        UiTestMouse(&dlg.label, WM_MOUSEMOVE, CPoint(3, 3));
        EXPECT_TRUE(dlg.label.IsHovered());
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_HAND));
        EXPECT_GT(Picture(dlg).Count(r, CHyperlinkLabel::kHoverColor), 10);
        UiTestMouseLeave(&dlg.label);
        EXPECT_FALSE(dlg.label.IsHovered());
        EXPECT_EQ(GetCursor(), LoadCursor(nullptr, IDC_ARROW));
        EXPECT_EQ(dlg.label.GetCurrentColor(), CHyperlinkLabel::kLinkColor);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// A bitmap larger than its control is cut at the control's edges; its magenta band shows
// the background.
TEST_F(SmallDialogsTest, ATransparentBitmapIsClippedAndItsMagentaIsTheBackground)
{
    RegisterTestPictures();
    ControlsDlg dlg;
    UiTestPushDialogStep([&](CDialog&) {
        EXPECT_TRUE(dlg.bitmap.LoadBitmapResource(kBigBitmap));
        EXPECT_FALSE(dlg.bitmap.LoadBitmapResource(43999));
        EXPECT_TRUE(dlg.bitmap.LoadBitmapResource(kBigBitmap));
        EXPECT_EQ(dlg.bitmap.GetBitmapSize(), CSize(60, 40));
        const CRect r = dlg.RectOf(kBitmap);
        ASSERT_LT(r.Width(), 60);
        ASSERT_LT(r.Height(), 40);
        const Picture p(dlg);
        const CRect band(r.left, r.top, r.right, r.top + 4), body(r.left, r.top + 4, r.right, r.bottom);
        EXPECT_EQ(p.Count(band, ControlsDlg::kBackground), band.Width() * band.Height());
        EXPECT_EQ(p.Count(body, RGB(255, 0, 0)), body.Width() * body.Height());
        // Beside and below the control: no red.
        EXPECT_EQ(p.Count(CRect(r.right, r.top, r.left + 60, r.top + 40), RGB(255, 0, 0)), 0);
        EXPECT_EQ(p.Count(CRect(r.left, r.bottom, r.right, r.top + 40), RGB(255, 0, 0)), 0);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// With black as the transparent colour the icon's own transparency holds, and its black
// pixels show the background too; with magenta they stay black.
TEST_F(SmallDialogsTest, WithTransparentBlackTheIconsBlackPixelsAreTransparent)
{
    RegisterTestPictures();
    ControlsDlg dlg;
    UiTestPushDialogStep([&](CDialog&) {
        const HICON icon = LoadIconResource(kIconWithBlack);
        ASSERT_NE(icon, nullptr);
        const CRect r = dlg.RectOf(kIcon);
        const CPoint o = r.TopLeft();
        dlg.icon.SetIconSize(32, 32);
        dlg.icon.SetTransparentColor(RGB(0, 0, 0));
        EXPECT_TRUE(dlg.icon.SetIcon(icon));
        {
            const Picture p(dlg);
            EXPECT_EQ(p.At(o.x + 1, o.y + 1), ControlsDlg::kBackground);      // outside the icon
            EXPECT_EQ(p.At(o.x + 6, o.y + 6), RGB(0, 0, 255));                // the blue square
            EXPECT_EQ(p.At(o.x + 15, o.y + 15), ControlsDlg::kBackground);    // its black square
        }
        dlg.icon.SetTransparentColor(RGB(255, 0, 255));
        dlg.icon.SetIcon(icon);
        {
            const Picture p(dlg);
            EXPECT_EQ(p.At(o.x + 15, o.y + 15), RGB(0, 0, 0));
            EXPECT_EQ(p.At(o.x + 6, o.y + 6), RGB(0, 0, 255));
        }
        DestroyIcon(icon);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// The transparent static's text lies on the background, centred on one line; its flags
// follow the static styles.
TEST_F(SmallDialogsTest, ATransparentStaticDrawsItsTextOnTheBackground)
{
    struct Case {
        DWORD style;
        UINT flags;
    } cases[] = {
        {SS_LEFT, DT_WORDBREAK},
        {SS_CENTER, DT_CENTER | DT_WORDBREAK},
        {SS_RIGHT | SS_NOPREFIX, DT_RIGHT | DT_NOPREFIX | DT_WORDBREAK},
        {SS_CENTERIMAGE, DT_VCENTER | DT_SINGLELINE},
        {SS_ENDELLIPSIS, DT_WORD_ELLIPSIS | DT_END_ELLIPSIS},
        {SS_PATHELLIPSIS, DT_WORD_ELLIPSIS | DT_PATH_ELLIPSIS},
        {SS_WORDELLIPSIS, DT_WORD_ELLIPSIS | DT_END_ELLIPSIS | DT_PATH_ELLIPSIS},
    };
    for (const Case& c : cases)
        EXPECT_EQ(TextFlagsOfStaticStyle(c.style), c.flags) << std::hex << c.style;

    ControlsDlg dlg;
    UiTestPushDialogStep([&](CDialog&) {
        const CRect r = dlg.RectOf(kText);
        const Picture p(dlg);
        const int black = p.Count(r, RGB(0, 0, 0));
        EXPECT_GT(black, 10);
        // Only text and background: nothing of the static's own face.
        EXPECT_GT(p.Count(r, ControlsDlg::kBackground), r.Width() * r.Height() / 2);
        // Centred: the text's ink is in the middle third across and in the middle half down.
        EXPECT_EQ(p.Count(CRect(r.left, r.top, r.left + r.Width() / 3, r.bottom), RGB(0, 0, 0)), 0);
        EXPECT_EQ(p.Count(CRect(r.left, r.top, r.right, r.top + r.Height() / 4), RGB(0, 0, 0)), 0);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// Each message dialog shows its band picture (the bitmap resource of its kind) across the
// top, the heading's bold text on it, and a black line under it.
TEST_F(SmallDialogsTest, TheMessageDialogsShowTheirBandWithTheHeadingOnItAndTheLineUnder)
{
    struct Case {
        std::function<CUpdaterMessageDlg*()> make;
        UINT bitmap;
    };
    CConfirmationDlg confirmation;
    CErrorDlg error;
    CInformationDlg information;
    CWarningDlg warning;
    const Case cases[] = {
        {[&] { return &confirmation; }, IDB_BAND_CONFIRMATION},
        {[&] { return &error; }, IDB_BAND_ERROR},
        {[&] { return &information; }, IDB_BAND_INFORMATION},
        {[&] { return &warning; }, IDB_BAND_WARNING},
    };
    std::vector<COLORREF> rightEnds;
    for (const Case& c : cases) {
        CUpdaterMessageDlg* dlg = c.make();
        dlg->m_caption = u"Caption";
        dlg->m_heading = u"Mise \u00e0 jour";
        dlg->m_text = u"One line.";
        dlg->m_button1 = u"OK";
        if (c.bitmap == IDB_BAND_CONFIRMATION || c.bitmap == IDB_BAND_ERROR)
            dlg->m_button2 = u"More";
        UiTestPushDialogStep([&](CDialog& d) {
            UiTestProcessEvents();
            auto rect = [&d](int id) {
                CRect r;
                d.GetDlgItem(id)->GetWindowRect(&r);
                d.ScreenToClient(&r);
                return r;
            };
            CRect client;
            d.GetClientRect(&client);
            CRect units(0, 0, 200, 36);
            d.MapDialogRect(&units);
            const CRect band = rect(IDC_MSG_BAND), line = rect(IDC_MSG_BANDLINE), heading = rect(IDC_MSG_HEADING);
            // Across the dialog's whole width (the first window of a process may learn its
            // frame after it is shown, and come out a few pixels narrower: the band is clipped).
            EXPECT_EQ(band, units);
            EXPECT_EQ(line.Height(), 1);
            EXPECT_EQ(line.Width(), band.Width());
            const int w = std::min(band.Width(), client.Width());
            EXPECT_EQ(line.top, band.bottom - band.Height() / 36);   // the band's last unit
            EXPECT_GE(heading.top, band.top);
            EXPECT_LE(heading.bottom, band.bottom);

            CBitmap expected;
            ASSERT_TRUE(LoadBitmapResource(c.bitmap, expected));
            BITMAP bm{};
            expected.GetBitmap(&bm);
            ASSERT_EQ(bm.bmWidth, band.Width());
            std::vector<uint32_t> bits(static_cast<size_t>(bm.bmWidth) * bm.bmHeight);
            expected.GetBitmapBits(static_cast<DWORD>(bits.size() * 4), bits.data());
            const Picture p(d);
            // The band's top rows, above the heading's text: the picture's own pixels.
            int same = 0;
            for (int y = 0; y < 2; ++y)
                for (int x = 0; x < w; ++x) {
                    const uint32_t b = bits[static_cast<size_t>(y) * bm.bmWidth + x];
                    same += p.At(x, y) == RGB((b >> 16) & 0xFF, (b >> 8) & 0xFF, b & 0xFF);
                }
            EXPECT_EQ(same, 2 * w);
            rightEnds.push_back(p.At(w - 1, 1));
            EXPECT_EQ(p.Count(CRect(0, line.top, w, line.bottom), RGB(0, 0, 0)), w);
            // The heading's ink on the band, centred down: none in its top and bottom quarters.
            EXPECT_GT(p.Count(heading, RGB(0, 0, 0)), 30);
            EXPECT_EQ(p.Count(CRect(heading.left, heading.top, heading.right, heading.top + heading.Height() / 4),
                              RGB(0, 0, 0)),
                      0);
            EXPECT_EQ(p.Count(CRect(heading.left, heading.bottom - heading.Height() / 4, heading.right, line.top),
                              RGB(0, 0, 0)),
                      0);
            UiTestClickButton(&d, IDC_MSG_BUTTON1);
        });
        dlg->DoModal();
    }
    ASSERT_EQ(rightEnds.size(), 4u);
    EXPECT_NE(rightEnds[0], rightEnds[1]);   // the question's band is not the error's
    EXPECT_NE(rightEnds[1], rightEnds[3]);
}

namespace small_dialogs_test {

// A dialog that colours its edits yellow, holding a plain edit and a licence box.
struct YellowEditsDlg : CDialog {
    static constexpr UINT kPlain = 1310, kLicence = 1311;
    CEditLicense licence;
    CBrush yellow{RGB(255, 255, 0)};
    std::vector<HWND> askedBy;
    void BuildTemplate(CDialogTemplate& t) override
    {
        t.Caption("edits").UnitSize(200, 120).PlacedByCode();
        t.Place(CDlgItem{"EDIT", kPlain, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_READONLY}, RECT{5, 5, 195, 20});
        t.Place(CDlgItem{"EDIT", kLicence, "", WS_CHILD | WS_VISIBLE | WS_BORDER | ES_MULTILINE | ES_READONLY | WS_VSCROLL},
                RECT{5, 30, 195, 110});
    }
    BOOL OnInitDialog() override
    {
        CDialog::OnInitDialog();
        licence.SubclassDlgItem(kLicence, this);
        licence.SetWindowText("Licence");
        return TRUE;
    }
    void RegisterHandlers(CHandlerTable& table) override
    {
        CDialog::RegisterHandlers(table);
        for (UINT m : {WM_CTLCOLOREDIT, WM_CTLCOLORSTATIC})
            table.OnMessage(m, [this](WPARAM, LPARAM l) -> LRESULT {
                askedBy.push_back(reinterpret_cast<HWND>(l));
                return reinterpret_cast<LRESULT>(static_cast<HBRUSH>(yellow));
            });
    }
    CRect Inside(UINT id)
    {
        CRect r;
        GetDlgItem(static_cast<int>(id))->GetWindowRect(&r);
        ScreenToClient(&r);
        r.DeflateRect(4, 4);
        return r;
    }
};

}  // namespace small_dialogs_test

// A parent that colours its edits turns a plain one yellow; the licence box answers its own
// colour and stays white, read-only or not, and its parent is never asked about it.
TEST_F(SmallDialogsTest, TheLicenceBoxStaysWhiteWhereThePlainEditTakesItsParentsColour)
{
    YellowEditsDlg dlg;
    UiTestPushDialogStep([&](CDialog&) {
        const HWND plainHwnd = dlg.GetDlgItem(YellowEditsDlg::kPlain)->m_hWnd;
        for (BOOL readOnly : {TRUE, FALSE}) {
            dlg.licence.SetReadOnly(readOnly);
            UiTestProcessEvents();
            const CRect plain = dlg.Inside(YellowEditsDlg::kPlain), licence = dlg.Inside(YellowEditsDlg::kLicence);
            const Picture p(dlg);
            EXPECT_GT(p.Count(plain, RGB(255, 255, 0)), plain.Width() * plain.Height() / 2) << readOnly;
            EXPECT_EQ(p.Count(licence, RGB(255, 255, 0)), 0) << readOnly;
            EXPECT_GT(p.Count(licence, CEditLicense::kBackground), licence.Width() * licence.Height() / 2) << readOnly;
        }
        EXPECT_FALSE(dlg.askedBy.empty());
        for (HWND h : dlg.askedBy)
            EXPECT_EQ(h, plainHwnd);
        dlg.EndDialog(IDOK);
    });
    EXPECT_EQ(dlg.DoModal(), IDOK);
}

// The pictures of the documentation: the about dialog and the restart notice, in the
// language the program ships.
TEST_F(SmallDialogsTest, PicturesOfTheAboutAndInformationDialogs)
{
    const ShippedLanguage french;
    ASSERT_TRUE(french.loaded);
    const std::string docs = std::string(MIVO_UPDATER_TEST_DIR) + "/../../docs/images";
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestProcessEvents();
        EXPECT_TRUE(UiTestSaveWindowImage(&d, UiTestDocImagePath(docs, "updater-about.png").c_str()));
        UiTestClickButton(&d, CAboutDlg::IDC_OK);
    });
    CAboutDlg about;
    about.DoModal();
    UiTestPushDialogStep([&](CDialog& d) {
        UiTestProcessEvents();
        EXPECT_EQ(Caption(d), "Information");
        EXPECT_TRUE(UiTestSaveWindowImage(&d, UiTestDocImagePath(docs, "updater-information.png").c_str()));
        UiTestClickButton(&d, IDC_MSG_BUTTON1);
    });
    CInformationDlg info(UiString(10132), UiString(10133), FillText(UiString(10134), {u"Mivo"}),
                         UiString(IDS_GENERAL_OK));
    EXPECT_EQ(info.DoModal(), IDOK);
}
