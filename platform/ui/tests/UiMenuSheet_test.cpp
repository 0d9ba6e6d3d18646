// Menus, property sheets and the common dialogs.
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/DocView.h"
#include "ui/Menu.h"
#include "ui/PropertySheet.h"
#include "ui/UiTest.h"
#include "ui/Wnd_p.h"

#include <gtest/gtest.h>

#include <QAction>
#include <QApplication>
#include <QMenu>
#include <QMenuBar>
#include <QShortcutEvent>

#include <cstdlib>
#include <memory>
#include <vector>

namespace {

class CCommandSink : public CWnd
{
public:
    std::vector<UINT> commands;
    int initPopups = 0;
    void RegisterHandlers(CHandlerTable& t) override
    {
        t.OnCommandRange(30000, 30099, [this](UINT id) { commands.push_back(id); });
        t.OnMessage(WM_INITMENUPOPUP, [this](WPARAM, LPARAM) { ++initPopups; return LRESULT(0); });
    }
};

TEST(UiMenu, PopupMenuPostsChosenCommandUnlessDisabled)
{
    UiTestReset();
    CCommandSink sink;
    ASSERT_TRUE(sink.Create(nullptr, "", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 100, 100), nullptr, 0));
    CMenu sub;
    ASSERT_TRUE(sub.CreatePopupMenu());
    sub.AppendMenu(MF_STRING, 30012, "&Copier");
    CMenu menu;
    ASSERT_TRUE(menu.CreatePopupMenu());
    menu.AppendMenu(MF_STRING, 30010, "&Editer");
    menu.AppendMenu(MF_SEPARATOR);
    menu.AppendMenu(MF_STRING | MF_GRAYED, 30011, "&Supprimer");
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.m_hMenu), "&Plus");
    EXPECT_EQ(menu.GetMenuItemCount(), 4);
    EXPECT_EQ(menu.GetMenuItemID(1), 0u);
    EXPECT_EQ(menu.GetMenuItemID(3), static_cast<UINT>(-1));
    EXPECT_EQ(menu.GetSubMenu(3), &sub);
    EXPECT_EQ(menu.CheckMenuItem(30012, MF_CHECKED), 0u);
    EXPECT_EQ(menu.GetMenuState(30012, MF_BYCOMMAND) & MF_CHECKED, MF_CHECKED);

    UiTestPushMenuAnswer(30012);
    EXPECT_TRUE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &sink));
    UiTestPushMenuAnswer(30011);   // shown disabled: nothing happens
    EXPECT_FALSE(menu.TrackPopupMenu(TPM_LEFTALIGN, 10, 10, &sink));
    UiTestPushMenuAnswer(30010);
    EXPECT_EQ(menu.TrackPopupMenu(TPM_RETURNCMD, 10, 10, &sink), 30010);
    UiTestProcessEvents();
    EXPECT_EQ(sink.commands, std::vector<UINT>{30012});
    EXPECT_EQ(sink.initPopups, 3);
    EXPECT_TRUE(menu.DeleteMenu(30010, MF_BYCOMMAND));
    EXPECT_EQ(menu.GetMenuItemCount(), 3);
}

enum { IDC_P1 = 2001, IDC_P2 = 2002 };

class CPage : public CPropertyPage
{
public:
    CPage(UINT id, const char* caption) : CPropertyPage(id), m_id(id) { m_strCaption = caption; }
    UINT m_id;
    int m_value = 1;
    int m_oks = 0;
    void BuildTemplate(CDialogTemplate& t) override { t.Row().Edit(m_id); }
    void DoDataExchange(CDataExchange* pDX) override
    {
        DDX_Text(pDX, static_cast<int>(m_id), m_value);
        DDV_MinMaxInt(pDX, m_value, 0, 9);
    }
    void OnOK() override { ++m_oks; }
};

// Menus still alive when the process ends (the X server gone, the toolkit calls exit): the
// table of menus goes with its wrappers and owners, and the process ends as it was asked to.
TEST(UiMenu, MenusLeftAtExitEndWithTheProcess)
{
    EXPECT_EXIT(
        {
            CMenu sub;
            sub.CreatePopupMenu();
            sub.AppendMenu(MF_STRING, 30012, "&Copier");
            CMenu bar;
            bar.CreateMenu();
            bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.Detach()), "&Fichier");
            auto* owned = new CMenu;  // an owner object never deleted
            owned->CreatePopupMenu();
            owned->AppendMenu(MF_STRING, 30013, "&Coller");
            // Wrappers of menus without an object of their own.
            CMenu* wrapper = CMenu::FromHandle(bar.Detach());
            if (!wrapper || !wrapper->GetSubMenu(0))
                std::exit(3);
            std::exit(0);
        },
        ::testing::ExitedWithCode(0), "");
}

TEST(UiPropertySheet, PagesAreMadeWhenShownAndRefuseToBeLeftOnBadInput)
{
    UiTestReset();
    CPage a(IDC_P1, "Outil"), b(IDC_P2, "Vitesses");
    CPropertySheet sheet("Param\xE8tres");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    UiTestPushDialogStep([&](CDialog& d) {
        EXPECT_NE(a.m_hWnd, nullptr);
        EXPECT_EQ(b.m_hWnd, nullptr);   // not shown yet
        UiTestTypeText(&a, IDC_P1, "42");
        EXPECT_FALSE(sheet.SetActivePage(1));
        EXPECT_EQ(sheet.GetActiveIndex(), 0);
        UiTestTypeText(&a, IDC_P1, "4");
        EXPECT_TRUE(sheet.SetActivePage(&b));
        EXPECT_NE(b.m_hWnd, nullptr);
        UiTestTypeText(&b, IDC_P2, "5");
        UiTestClickButton(&d, IDOK);
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(a.m_value, 4);
    EXPECT_EQ(b.m_value, 5);
    EXPECT_EQ(a.m_oks, 1);
    EXPECT_EQ(b.m_oks, 1);
    EXPECT_EQ(UiTestMessageBoxTexts().size(), 1u);
    EXPECT_EQ(a.m_hWnd, nullptr);
}

// OK twice before the sheet's loop ends (a double click, Return pressed again): the pages' OK
// steps run once; a Cancel behind them changes nothing either.
TEST(UiPropertySheet, AnOkQueuedBehindTheOneThatEndedTheSheetDoesNothing)
{
    UiTestReset();
    CPage a(IDC_P1, "Outil");
    CPropertySheet sheet("Param\xE8tres");
    sheet.AddPage(&a);
    UiTestPushDialogStep([&](CDialog& d) {
        d.PostMessage(WM_COMMAND, IDOK, 0);
        d.PostMessage(WM_COMMAND, IDOK, 0);
        d.PostMessage(WM_COMMAND, IDCANCEL, 0);
        UiTestProcessEvents();
    });
    EXPECT_EQ(sheet.DoModal(), IDOK);
    EXPECT_EQ(a.m_oks, 1);
}

// The keyboard of a sheet: it opens on the page's first field, and Ctrl+Tab, Ctrl+Shift+Tab,
// Ctrl+Page Down turn the pages from a field of a page, where the tabs themselves never have
// the keyboard.
TEST(UiPropertySheet, OpensOnThePageAndCtrlTabTurnsThePages)
{
    UiTestReset();
    CPage a(IDC_P1, "Outil"), b(IDC_P2, "Vitesses"), c(2003, "Arrosage");
    CPropertySheet sheet("Param\xE8tres");
    sheet.AddPage(&a);
    sheet.AddPage(&b);
    sheet.AddPage(&c);
    std::vector<int> pages;
    CWnd* focusAtStart = nullptr;
    bool focusOnField = false;
    UiTestPushDialogStep([&](CDialog& d) {
        // The window comes to the front as a user's click brings it.
        d.SetForegroundWindow();
        UiTestProcessEvents();
        focusAtStart = CWnd::GetFocus();
        focusOnField = focusAtStart && focusAtStart == a.GetDlgItem(IDC_P1);
        const struct { UINT key, mods; } keys[] = {{VK_TAB, MK_CONTROL}, {VK_TAB, MK_CONTROL}, {VK_TAB, MK_CONTROL},
                                                   {VK_TAB, MK_CONTROL | MK_SHIFT}, {VK_NEXT, MK_CONTROL},
                                                   {VK_PRIOR, MK_CONTROL}, {VK_TAB, 0}};
        for (const auto& k : keys) {
            UiTestKey(&d, k.key, k.mods);
            UiTestProcessEvents();
            pages.push_back(sheet.GetActiveIndex());
        }
        // From the sheet's own buttons as well, outside the pages and the tabs.
        d.GetDlgItem(IDOK)->SetFocus();
        UiTestKey(&d, VK_TAB, MK_CONTROL);
        UiTestProcessEvents();
        pages.push_back(sheet.GetActiveIndex());
        UiTestClickButton(&d, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_TRUE(focusOnField);
    // Around the end and back; a plain Tab stays on the page.
    EXPECT_EQ(pages, (std::vector<int>{1, 2, 0, 2, 0, 2, 2, 0}));
}

// A page much wider and taller than the first one.
class CWidePage : public CPropertyPage
{
public:
    CWidePage() { m_strCaption = "Usinages"; }
    void BuildTemplate(CDialogTemplate& t) override
    {
        CDlgItem list;
        list.className = "LISTBOX";
        list.id = 2010;
        list.style = WS_BORDER;
        list.width = 600;
        list.height = 260;
        t.Row().Add(list);
        t.Row().Button(2011, "Ajouter").Button(2012, "Copier");
    }
};

// The sheet takes the size its largest page needs when it opens, before that page is made,
// and keeps it when the page is shown: the page is whole inside the display area.
TEST(UiPropertySheet, OpensAtTheSizeOfItsLargestPage)
{
    UiTestReset();
    CPage small(IDC_P1, "Forme");
    CWidePage wide;
    CPropertySheet sheet("Profil");
    sheet.AddPage(&small);
    sheet.AddPage(&wide);
    CRect opened, turned, area, widePage;
    UiTestPushDialogStep([&](CDialog& d) {
        EXPECT_EQ(wide.m_hWnd, nullptr);
        d.GetWindowRect(&opened);
        EXPECT_TRUE(sheet.SetActivePage(1));
        UiTestProcessEvents();
        d.GetWindowRect(&turned);
        sheet.GetPageArea(&area);
        wide.GetWindowRect(&widePage);
        UiTestClickButton(&d, IDCANCEL);
    });
    sheet.DoModal();
    EXPECT_GE(opened.Width(), 600);
    EXPECT_GE(opened.Height(), 260);
    EXPECT_EQ(turned.Size(), opened.Size());
    EXPECT_GE(area.Width(), widePage.Width());
    EXPECT_GE(area.Height(), widePage.Height());
}

// A sheet whose pages are its own members: they die before the sheet's base part.
class CMemberPagesSheet : public CPropertySheet
{
public:
    CMemberPagesSheet() : CPropertySheet("Vue")
    {
        AddPage(&m_first);
        AddPage(&m_second);
    }
    CPage m_first{IDC_P1, "Outil"};
    CPage m_second{IDC_P2, "Vitesses"};
};

TEST(UiPropertySheet, PageDestroyedBeforeItsSheetLeavesIt)
{
    UiTestReset();
    CWnd parent;
    ASSERT_TRUE(parent.CreateEx(0, nullptr, "parent", WS_OVERLAPPEDWINDOW, CRect(0, 0, 400, 300), nullptr, 0));
    CPropertySheet sheet("Param\xE8tres");
    auto first = std::make_unique<CPage>(IDC_P1, "Outil");
    CPage second(IDC_P2, "Vitesses");
    sheet.AddPage(first.get());
    sheet.AddPage(&second);
    ASSERT_TRUE(sheet.Create(&parent));
    ASSERT_TRUE(sheet.SetActivePage(0));
    ASSERT_NE(first->m_hWnd, nullptr);
    first.reset();
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetPage(0), &second);
    EXPECT_EQ(sheet.GetActivePage(), nullptr);
    EXPECT_TRUE(sheet.SetActivePage(&second));
    EXPECT_EQ(sheet.GetActiveIndex(), 0);

    // Member pages shown in a child sheet: the sheet's destruction never reaches them.
    auto owner = std::make_unique<CMemberPagesSheet>();
    ASSERT_TRUE(owner->Create(&parent));
    ASSERT_TRUE(owner->SetActivePage(1));
    owner.reset();
    parent.DestroyWindow();
}

TEST(UiCommonDialogs, AnswersComeBackAsTheDialogsGiveThem)
{
    UiTestReset();
    UiTestPushFileDialogAnswer("/tmp/pieces/bride");
    CFileDialog save(FALSE, "usi", "new.usi", OFN_OVERWRITEPROMPT, "Usinage (*.usi)|*.usi|Tous|*.*||");
    ASSERT_EQ(save.DoModal(), IDOK);
    EXPECT_EQ(save.GetPathName(), "/tmp/pieces/bride.usi");
    EXPECT_EQ(save.GetFileName(), "bride.usi");
    EXPECT_EQ(save.GetFileTitle(), "bride");
    EXPECT_EQ(save.GetFileExt(), "usi");
    EXPECT_EQ(save.GetFolderPath(), "/tmp/pieces");
    UiTestPushFileDialogAnswer("", FALSE);
    CFileDialog open(TRUE);
    EXPECT_EQ(open.DoModal(), IDCANCEL);

    UiTestPushColorDialogAnswer(RGB(150, 255, 150));
    CColorDialog color(RGB(1, 2, 3));
    ASSERT_EQ(color.DoModal(), IDOK);
    EXPECT_EQ(color.GetColor(), RGB(150, 255, 150));

    UiTestPushFontDialogAnswer("Arial", 120, TRUE, FALSE);
    LOGFONT lf{};
    CFontDialog font(&lf);
    ASSERT_EQ(font.DoModal(), IDOK);
    EXPECT_EQ(font.GetFaceName(), "Arial");
    EXPECT_EQ(font.GetSize(), 120);
    EXPECT_TRUE(font.IsBold());
    EXPECT_EQ(font.m_lf.lfHeight, -16);
}

} // namespace

// The menu bar's titles keep their mnemonics; Alt and a letter shared by several titles open
// the first of them every time.
TEST(UiMenu, MenuBarMnemonicOpensTheFirstTitleOfItsLetter)
{
    UiTestReset();
    CFrameWnd frame;
    ASSERT_TRUE(frame.LoadFrame("Mivo", nullptr, CRect(0, 0, 600, 400)));
    CMenu bar, file, edit, milling;
    bar.CreateMenu();
    for (CMenu* m : {&file, &edit, &milling}) {
        m->CreatePopupMenu();
        m->AppendMenu(MF_STRING, 30010, "&Nouveau");
    }
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(file.Detach()), "&Fichier");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(edit.Detach()), "&Edition");
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(milling.Detach()), "&Fraisage");
    ASSERT_TRUE(frame.SetMenu(&bar));
    frame.ShowWindow(SW_SHOW);
    UiTestProcessEvents();
    QMenuBar* menuBar = WidgetOf(&frame)->findChild<QMenuBar*>();
    ASSERT_NE(menuBar, nullptr);
    ASSERT_EQ(menuBar->actions().size(), 3);
    EXPECT_EQ(menuBar->actions()[0]->text(), QString("&Fichier"));
    auto press = [&](Qt::Key key) {
        QShortcutEvent e(QKeySequence(Qt::ALT | key), 0, true);
        QApplication::sendEvent(menuBar, &e);
        UiTestProcessEvents();
        const QString opened = menuBar->activeAction() ? menuBar->activeAction()->text() : QString();
        if (QAction* a = menuBar->activeAction(); a && a->menu())
            a->menu()->hide();
        menuBar->setActiveAction(nullptr);
        UiTestProcessEvents();
        return opened;
    };
    EXPECT_EQ(press(Qt::Key_F), QString("&Fichier"));
    EXPECT_EQ(press(Qt::Key_F), QString("&Fichier"));
    EXPECT_EQ(press(Qt::Key_E), QString("&Edition"));
    frame.DestroyWindow();
}

namespace {
// A wizard page: Next stays when asked (-1), Finish refused or taken.
class CWizPage : public CPropertyPage
{
public:
    explicit CWizPage(UINT id) : m_id(id) {}
    UINT m_id;
    LRESULT m_next = 0;
    BOOL m_finish = TRUE;
    int m_activations = 0, m_nexts = 0;
    void BuildTemplate(CDialogTemplate& t) override { t.Row().Edit(m_id); }
    BOOL OnSetActive() override
    {
        ++m_activations;
        return TRUE;
    }
    LRESULT OnWizardNext() override
    {
        ++m_nexts;
        return m_next;
    }
    BOOL OnWizardFinish() override { return m_finish; }
};
}  // namespace

// The wizard form: no tabs; Next goes on unless the page answers -1; PSWIZB_FINISH shows
// Finish in Next's place; a posted PSM_SETWIZBUTTONS and a pressed button from code act as
// the user's; the header band hides for a page without header; a removed page leaves the
// others.
TEST(UiPropertySheet, WizardButtonsNavigationAndHeader)
{
    UiTestReset();
    CWizPage a(2101), b(2102), c(2103);
    a.m_bHideHeader = true;
    b.m_strHeaderTitle = "Titre";
    b.m_strHeaderSubTitle = "Sous-titre";
    CPropertySheet sheet("Assistant");
    sheet.SetWizardMode();
    for (CWizPage* p : {&a, &b, &c})
        sheet.AddPage(p);
    ASSERT_TRUE(sheet.Create(nullptr, WS_POPUP | WS_CAPTION | WS_VISIBLE));
    UiTestProcessEvents();
    for (UINT id : {ID_WIZBACK, ID_WIZNEXT, ID_WIZFINISH, UINT(IDCANCEL)})
        EXPECT_NE(sheet.GetDlgItem(static_cast<int>(id)), nullptr) << id;
    EXPECT_EQ(sheet.GetDlgItem(IDOK), nullptr);
    RECT header{};
    EXPECT_FALSE(sheet.GetHeaderRect(&header));   // the first page hides it
    EXPECT_TRUE(sheet.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
    ASSERT_TRUE(UiTestClickButton(&sheet, ID_WIZNEXT));
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_TRUE(sheet.GetHeaderRect(&header));
    b.m_next = -1;
    UiTestClickButton(&sheet, ID_WIZNEXT);
    EXPECT_EQ(sheet.GetActiveIndex(), 1);
    EXPECT_EQ(b.m_nexts, 1);
    EXPECT_EQ(a.m_nexts, 1);
    sheet.PostMessage(PSM_SETWIZBUTTONS, 0, PSWIZB_FINISH);
    UiTestProcessEvents();
    EXPECT_TRUE(sheet.GetDlgItem(ID_WIZFINISH)->IsWindowVisible());
    EXPECT_FALSE(sheet.GetDlgItem(ID_WIZNEXT)->IsWindowVisible());
    sheet.SetWizardButtons(0);
    EXPECT_FALSE(sheet.GetDlgItem(ID_WIZNEXT)->IsWindowEnabled());
    EXPECT_FALSE(sheet.GetDlgItem(ID_WIZBACK)->IsWindowEnabled());
    b.m_next = 0;
    sheet.PressButton(PSBTN_NEXT);   // from code, whatever the buttons show
    EXPECT_EQ(sheet.GetActiveIndex(), 2);
    sheet.RemovePage(0);
    sheet.RemovePage(0);
    EXPECT_EQ(sheet.GetPageCount(), 1);
    EXPECT_EQ(sheet.GetActivePage(), &c);
    sheet.DestroyWindow();
}
