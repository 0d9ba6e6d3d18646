// Windows, messages, handler tables, timers and the standard controls.
#include "ui/Controls.h"
#include "ui/DC.h"
#include "ui/FontTable.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "ui/UiTest.h"
#include "ui/WinApp.h"
#include "ui/Wnd_p.h"

#include <gtest/gtest.h>

#include <QApplication>
#include <QContextMenuEvent>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QIcon>
#include <QScreen>
#include <QWidget>

#include <clocale>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <strings.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

namespace {

struct Logged {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
};

// A parent window that records what its children tell it.
class CRecorder : public CWnd
{
public:
    std::vector<Logged> log;
    int defaultCalls = 0;
    bool cancelDelta = false;
    void RegisterHandlers(CHandlerTable& t) override
    {
        for (UINT m : {WM_COMMAND, WM_HSCROLL, WM_VSCROLL, WM_TIMER, WM_USER + 7})
            t.OnMessage(m, [this, m](WPARAM w, LPARAM l) { log.push_back({m, w, l}); return LRESULT(0); });
        t.OnNotify(UDN_DELTAPOS, 30, [this](NMHDR* h, LRESULT* r) {
            log.push_back({WM_NOTIFY, static_cast<WPARAM>(reinterpret_cast<NMUPDOWN*>(h)->iDelta), 0});
            *r = cancelDelta ? 1 : 0;
        });
    }
    std::vector<Logged> Take(UINT message)
    {
        std::vector<Logged> out;
        for (const Logged& l : log)
            if (l.message == message)
                out.push_back(l);
        return out;
    }
};

class CRecorderWin : public ::testing::Test
{
protected:
    void SetUp() override
    {
        UiTestReset();
        ASSERT_TRUE(parent.Create(nullptr, "Parent", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 400, 300), nullptr, 0));
    }
    CRecorder parent;
};

TEST_F(CRecorderWin, HandlerTableLaterEntriesWinAndDefaultReachesClass)
{
    struct CBase : CWnd {
        CString seen;
        void RegisterHandlers(CHandlerTable& t) override
        {
            t.OnMessage(WM_USER + 1, [this](WPARAM, LPARAM) { seen += "base"; return LRESULT(1); });
            t.OnCommand(40, [this]() { seen += "cmd40"; });
            t.OnCommandRange(50, 59, [this](UINT id) { seen.AppendFormat("range%u", id); });
        }
    };
    struct CDerived : CBase {
        void RegisterHandlers(CHandlerTable& t) override
        {
            CBase::RegisterHandlers(t);
            t.OnMessage(WM_USER + 1, [this](WPARAM, LPARAM) { seen += "derived"; return LRESULT(2); });
            // A handler that lets the class do its part: WM_SETTEXT still sets the text.
            t.OnMessage(WM_SETTEXT, [this](WPARAM, LPARAM) { seen += "text"; return Default(); });
        }
    };
    CDerived w;
    ASSERT_TRUE(w.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 10, 10), &parent, 9));
    EXPECT_EQ(w.SendMessage(WM_USER + 1), 2);
    w.SendMessage(WM_COMMAND, MAKEWPARAM(40, 0));
    w.SendMessage(WM_COMMAND, MAKEWPARAM(55, 0));
    w.SetWindowText("Titre");
    CString t;
    w.GetWindowText(t);
    EXPECT_EQ(t, "Titre");
    EXPECT_EQ(w.seen, "derivedcmd40range55text");
    EXPECT_EQ(parent.GetDlgItem(9), &w);
}

TEST_F(CRecorderWin, PostedMessagesArriveLaterAndNeverAtAStaleHandle)
{
    ASSERT_TRUE(parent.PostMessage(WM_USER + 7, 1, 2));
    EXPECT_TRUE(parent.Take(WM_USER + 7).empty());
    UiTestProcessEvents();
    auto got = parent.Take(WM_USER + 7);
    ASSERT_EQ(got.size(), 1u);
    EXPECT_EQ(got[0].wParam, 1u);

    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), &parent, 3));
    const HWND h = child.m_hWnd;
    child.DestroyWindow();
    EXPECT_FALSE(IsWindow(h));
    EXPECT_FALSE(::PostMessage(h, WM_USER + 7, 0, 0));
    EXPECT_EQ(::SendMessage(h, WM_USER + 7, 0, 0), 0);
    EXPECT_EQ(CWnd::FromHandle(h), nullptr);
}

// A pop-up that closes itself and frees its object while it handles a key (a colour palette's
// Escape): the input helpers must not reach the object, nor send the key's release on.
TEST_F(CRecorderWin, WindowFreedInItsOwnKeyHandlerIsNotTouchedAgain)
{
    struct CSelfClosing : CWnd {
        int* events = nullptr;
        bool* gone = nullptr;
        UINT closeOn = WM_KEYDOWN;
        void RegisterHandlers(CHandlerTable& t) override
        {
            for (UINT m : {WM_KEYDOWN, WM_KEYUP, WM_CHAR})
                t.OnMessage(m, [this, m](WPARAM, LPARAM) {
                    ++*events;
                    if (m != closeOn)
                        return Default();   // a key down let through makes its character
                    DestroyWindow();        // the object is gone after this
                    return LRESULT(0);
                });
        }
        // WM_NULL: closes before the handlers, and lets the key go on.
        BOOL PreTranslateMessage(MSG* msg) override
        {
            if (closeOn == WM_NULL && msg->message == WM_KEYDOWN)
                DestroyWindow();
            return FALSE;
        }
        void PostNcDestroy() override { delete this; }
        ~CSelfClosing() override { *gone = true; }
    };
    const struct {
        UINT closeOn;
        int events;   // reaching the window's handlers
    } cases[] = {{WM_NULL, 0}, {WM_KEYDOWN, 1}, {WM_CHAR, 2}};
    for (const auto& c : cases) {
        const UINT closeOn = c.closeOn;
        SCOPED_TRACE(closeOn);
        int events = 0;
        bool gone = false;
        auto* w = new CSelfClosing;
        w->events = &events;
        w->gone = &gone;
        w->closeOn = closeOn;
        ASSERT_TRUE(w->CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(10, 10, 60, 60), &parent, 0));
        w->SetFocus();
        if (closeOn == WM_CHAR)
            EXPECT_TRUE(UiTestChars(w, "ab"));
        else
            EXPECT_TRUE(UiTestKey(w, VK_ESCAPE));
        EXPECT_TRUE(gone);
        UiTestProcessEvents();
        // Nothing after the message that closed it: no release, no second character.
        EXPECT_EQ(events, c.events);
    }
}

// A window another object subclassed goes with its parent: both objects let go of it, and the
// creator's later DestroyWindow (a control freeing its drop-down list) finds nothing.
TEST_F(CRecorderWin, SubclassedChildGoingWithItsParentLeavesNoObjectOnIt)
{
    auto* frame = new CWnd;
    ASSERT_TRUE(frame->Create(nullptr, "", WS_CHILD, CRect(0, 0, 50, 50), &parent, 4));
    CWnd creator, subclass;
    ASSERT_TRUE(creator.Create(nullptr, "", WS_CHILD, CRect(0, 0, 5, 5), frame, 5));
    const HWND h = creator.m_hWnd;
    ASSERT_TRUE(subclass.SubclassWindow(h));
    frame->DestroyWindow();
    delete frame;
    EXPECT_FALSE(IsWindow(h));
    EXPECT_EQ(creator.m_hWnd, nullptr);
    EXPECT_EQ(subclass.m_hWnd, nullptr);
    EXPECT_FALSE(creator.DestroyWindow());
}

// A widget the toolkit deletes before its window goes (a parent widget deleted later) must
// take its address out of the window map: the next widget made there is nobody's window.
TEST_F(CRecorderWin, WidgetDeletedByTheToolkitLeavesNoWindowAtItsAddress)
{
    alignas(QWidget) unsigned char storage[sizeof(QWidget)];
    auto* first = new (storage) QWidget;
    CWnd wnd;
    ASSERT_TRUE(AttachWidget(&wnd, first, nullptr, 0, WS_POPUP));
    EXPECT_EQ(WndOfWidget(first), &wnd);
    first->~QWidget();
    EXPECT_TRUE(wnd.DestroyWindow());
    auto* second = new (storage) QWidget;
    EXPECT_EQ(WndOfWidget(second), nullptr);
    second->~QWidget();
}

TEST_F(CRecorderWin, TimerRepeatsUntilKilled)
{
    parent.SetTimer(1000, 10);
    QElapsedTimer clock;
    clock.start();
    while (parent.Take(WM_TIMER).size() < 2 && clock.elapsed() < 3000)
        UiTestProcessEvents();
    ASSERT_GE(parent.Take(WM_TIMER).size(), 2u);
    EXPECT_EQ(parent.Take(WM_TIMER)[0].wParam, 1000u);
    EXPECT_TRUE(parent.KillTimer(1000));
    EXPECT_FALSE(parent.KillTimer(1000));
    parent.log.clear();
    clock.restart();
    while (clock.elapsed() < 60)
        UiTestProcessEvents();
    EXPECT_TRUE(parent.Take(WM_TIMER).empty());
}

TEST_F(CRecorderWin, EditNotifiesAndMultiLineKeepsCrLf)
{
    CEdit edit;
    ASSERT_TRUE(edit.Create(WS_CHILD | WS_VISIBLE | ES_AUTOHSCROLL, CRect(0, 0, 100, 20), &parent, 21));
    edit.SetWindowText("abc");
    auto cmds = parent.Take(WM_COMMAND);
    ASSERT_FALSE(cmds.empty());
    EXPECT_EQ(LOWORD(cmds.back().wParam), 21);
    EXPECT_EQ(HIWORD(cmds.back().wParam), EN_CHANGE);
    EXPECT_EQ(cmds.back().lParam, reinterpret_cast<LPARAM>(edit.m_hWnd));
    edit.SetSel(2, 2);
    int s = 0, e = 0;
    edit.GetSel(s, e);
    EXPECT_EQ(s, 2);
    EXPECT_EQ(e, 2);

    CEdit memo;
    ASSERT_TRUE(memo.Create(WS_CHILD | WS_VISIBLE | ES_MULTILINE, CRect(0, 0, 100, 60), &parent, 22));
    memo.SetWindowText("ligne 1\r\nligne 2\nligne 3");
    CString text;
    memo.GetWindowText(text);
    EXPECT_EQ(text, "ligne 1\r\nligne 2\r\nligne 3");
    EXPECT_EQ(memo.GetWindowTextLength(), text.GetLength());
    EXPECT_EQ(memo.GetLineCount(), 3);
    // Positions count CR LF as two characters, as the system's edit does.
    memo.SetSel(9, 14);
    memo.GetSel(s, e);
    EXPECT_EQ(s, 9);
    EXPECT_EQ(e, 14);
}

TEST_F(CRecorderWin, ComboSearchesAndSortsWithoutCase)
{
    CComboBox combo;
    ASSERT_TRUE(combo.Create(WS_CHILD | WS_VISIBLE | CBS_DROPDOWN | CBS_SORT, CRect(0, 0, 100, 20), &parent, 23));
    for (const char* s : {"Poche", "contour", "Ar\xEAte", "auto"})
        combo.AddString(s);
    CString t;
    combo.GetLBText(0, t);
    EXPECT_EQ(t, "Ar\xEAte");
    combo.GetLBText(1, t);
    EXPECT_EQ(t, "auto");
    EXPECT_EQ(combo.FindStringExact(-1, "POCHE"), 3);
    EXPECT_EQ(combo.SelectString(-1, "CON"), 2);
    EXPECT_EQ(combo.GetCurSel(), 2);
    combo.GetWindowText(t);
    EXPECT_EQ(t, "contour");
    // No match: the selection stays.
    EXPECT_EQ(combo.SelectString(-1, "zz"), CB_ERR);
    EXPECT_EQ(combo.GetCurSel(), 2);
    combo.SetItemData(1, 77);
    EXPECT_EQ(combo.GetItemData(1), 77u);
    EXPECT_EQ(combo.GetLBTextLen(9), CB_ERR);
    EXPECT_EQ(combo.SetCurSel(-1), CB_ERR);
    combo.GetWindowText(t);
    EXPECT_EQ(t, "");
    EXPECT_TRUE(parent.Take(WM_COMMAND).empty());   // changes by program notify nothing
}

TEST_F(CRecorderWin, SpinStepsBuddyAndLetsOwnerRefuse)
{
    CEdit buddy;
    ASSERT_TRUE(buddy.Create(WS_CHILD | WS_VISIBLE, CRect(0, 0, 50, 20), &parent, 29));
    CSpinButtonCtrl spin;
    ASSERT_TRUE(spin.Create(WS_CHILD | WS_VISIBLE | UDS_SETBUDDYINT | UDS_AUTOBUDDY, CRect(50, 0, 66, 20), &parent, 30));
    EXPECT_EQ(spin.GetBuddy(), &buddy);
    spin.SetRange(-3, 3);
    spin.SetPos(2);
    CString t;
    buddy.GetWindowText(t);
    EXPECT_EQ(t, "2");
    parent.log.clear();
    ASSERT_TRUE(UiTestClickSpin(&parent, 30, TRUE));
    ASSERT_TRUE(UiTestClickSpin(&parent, 30, TRUE));   // stops at the upper end
    EXPECT_EQ(spin.GetPos(), 3);
    auto scrolls = parent.Take(WM_VSCROLL);
    ASSERT_EQ(scrolls.size(), 2u);
    EXPECT_EQ(LOWORD(scrolls[0].wParam), SB_THUMBPOSITION);
    EXPECT_EQ(static_cast<short>(HIWORD(scrolls[0].wParam)), 3);
    // A number typed in the buddy is the position; a negative one keeps its sign.
    buddy.SetWindowText("-2");
    EXPECT_EQ(spin.GetPos(), -2);
    parent.cancelDelta = true;
    parent.log.clear();
    UiTestClickSpin(&parent, 30, FALSE);
    EXPECT_EQ(parent.Take(WM_NOTIFY).size(), 1u);
    EXPECT_TRUE(parent.Take(WM_VSCROLL).empty());
    EXPECT_EQ(spin.GetPos(), -2);
}

TEST_F(CRecorderWin, SliderTellsItsParentWhereTheThumbIs)
{
    CSliderCtrl slider;
    ASSERT_TRUE(slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, CRect(0, 0, 200, 30), &parent, 31));
    slider.SetRange(-360, 360);
    slider.SetPos(0);
    EXPECT_TRUE(parent.Take(WM_HSCROLL).empty());
    EXPECT_EQ(slider.GetRangeMin(), -360);
    ASSERT_TRUE(UiTestDragSlider(&parent, 31, -120));
    auto s = parent.Take(WM_HSCROLL);
    ASSERT_GE(s.size(), 3u);
    EXPECT_EQ(LOWORD(s[0].wParam), TB_THUMBTRACK);
    EXPECT_EQ(LOWORD(s[s.size() - 2].wParam), TB_THUMBPOSITION);
    EXPECT_EQ(static_cast<short>(HIWORD(s[s.size() - 2].wParam)), -120);
    EXPECT_EQ(LOWORD(s.back().wParam), TB_ENDTRACK);
    EXPECT_EQ(CWnd::FromHandle(reinterpret_cast<HWND>(s[0].lParam)), &slider);
    EXPECT_EQ(slider.GetPos(), -120);
}

TEST_F(CRecorderWin, ListBoxAndProgress)
{
    CListBox list;
    ASSERT_TRUE(list.Create(WS_CHILD | WS_VISIBLE | LBS_NOTIFY | LBS_SORT, CRect(0, 0, 100, 80), &parent, 32));
    list.AddString("z");
    list.AddString("b");
    EXPECT_EQ(list.InsertString(0, "m"), 0);
    CString t;
    list.GetText(2, t);
    EXPECT_EQ(t, "z");
    EXPECT_EQ(list.SetCurSel(5), LB_ERR);
    EXPECT_EQ(list.GetCurSel(), LB_ERR);
    EXPECT_EQ(list.FindString(-1, "B"), 1);

    CProgressCtrl bar;
    ASSERT_TRUE(bar.Create(WS_CHILD | WS_VISIBLE, CRect(0, 90, 100, 100), &parent, 33));
    bar.SetRange32(0, 25);
    bar.SetStep(10);
    EXPECT_EQ(bar.SetPos(40), 0);
    EXPECT_EQ(bar.GetPos(), 25);   // held inside the range
    bar.SetPos(20);
    bar.StepIt();                  // past the end it starts again
    EXPECT_EQ(bar.GetPos(), 5);
}

TEST(FontTable, WindowsFacesMapToInstalledFonts)
{
    const struct { const char* face; bool bold; const char* family; const char* file; } cases[] = {
        {"Arial", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"arial", true, "Liberation Sans", "LiberationSans-Bold.ttf"},
        {"MS Sans Serif", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"MS Shell Dlg", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"Tahoma", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"Times New Roman", false, "Liberation Serif", "LiberationSerif-Regular.ttf"},
        {"Courier New", false, "Liberation Mono", "LiberationMono-Regular.ttf"},
        {"Police inconnue", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
        {"", false, "Liberation Sans", "LiberationSans-Regular.ttf"},
    };
    for (const auto& c : cases) {
        InstalledFont f;
        ASSERT_TRUE(FindInstalledFont(c.face, c.bold, false, f)) << c.face;
        EXPECT_EQ(f.family, c.family) << c.face;
        EXPECT_EQ(f.path.substr(f.path.rfind('/') + 1), c.file) << c.face;
        struct stat st {};
        EXPECT_EQ(stat(f.path.c_str(), &st), 0) << f.path;
    }
    EXPECT_EQ(FontFamilyForFace("Arial"), "Liberation Sans");
    EXPECT_EQ(FontFamilyForFace("Police inconnue"), "Police inconnue");
}

// Every family the font list offers is found as itself, those the toolkit names with their
// foundry ("C059 [UKWN]", a family several foundries make) included: a text engraved in such a
// font was carved in the dialog font.
TEST(FontTable, EveryListedFamilyIsFoundAsItself)
{
    std::vector<std::string> names;
    LOGFONT lf{};
    EnumFontFamiliesEx(nullptr, &lf, [](const LOGFONT* f, const TEXTMETRIC*, DWORD, LPARAM data) -> int {
        static_cast<std::vector<std::string>*>(reinterpret_cast<void*>(data))->push_back(f->lfFaceName);
        return 1;
    }, reinterpret_cast<LPARAM>(&names), 0);
    ASSERT_FALSE(names.empty());
    int withFoundry = 0;
    for (const std::string& name : names) {
        const size_t open = name.rfind(" [");
        if (open == std::string::npos || name.back() != ']')
            continue;
        ++withFoundry;
        const std::string family = name.substr(0, open);
        InstalledFont f;
        ASSERT_TRUE(FindInstalledFont(name.c_str(), false, false, f)) << name;
        EXPECT_EQ(strcasecmp(f.family.c_str(), family.c_str()), 0) << name << " gave " << f.family;
    }
    std::printf("%zu families listed, %d with their foundry\n", names.size(), withFoundry);
}

// The toolkit resets the locale from the environment when it starts; numbers must still be
// written with a point. Run in a child process started with a French environment, since the
// toolkit starts only once per process.
TEST(NumericLocale, FrenchEnvironmentStillWritesPoint)
{
    if (std::getenv("MIVO_LOCALE_CHILD")) {
        AfxInitUi(0, nullptr);
        const char* collate = std::setlocale(LC_COLLATE, nullptr);
        ASSERT_NE(collate, nullptr);
        EXPECT_NE(std::string(collate).find("fr_FR"), std::string::npos) << collate;
        char buf[32];
        std::snprintf(buf, sizeof buf, "%g", 1.5);
        EXPECT_STREQ(buf, "1.5");
        EXPECT_DOUBLE_EQ(std::strtod("2.25", nullptr), 2.25);
        CString s;
        s.Format("%.3f", 0.125);
        EXPECT_EQ(s, "0.125");
        return;
    }
    // A French locale of our own, so the test does not depend on the machine's locales.
    const std::string dir = std::string(MIVO_BINARY_DIR) + "/tests/locale";
    const std::string def = dir + "/fr_FR.UTF-8";
    struct stat st {};
    if (stat((def + "/LC_NUMERIC").c_str(), &st) != 0) {
        const std::string cmd = "mkdir -p '" + dir + "' && localedef -i fr_FR -f UTF-8 '" + def + "' >/dev/null 2>&1";
        ASSERT_EQ(std::system(cmd.c_str()), 0) << "localedef (package locales) could not build fr_FR.UTF-8";
    }
    char self[4096] = {};
    const ssize_t n = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(n, 0);
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        setenv("MIVO_LOCALE_CHILD", "1", 1);
        setenv("LOCPATH", dir.c_str(), 1);
        setenv("LC_ALL", "fr_FR.UTF-8", 1);
        setenv("LANG", "fr_FR.UTF-8", 1);
        execl(self, self, "--gtest_filter=NumericLocale.FrenchEnvironmentStillWritesPoint", static_cast<char*>(nullptr));
        _exit(127);
    }
    int status = 0;
    ASSERT_EQ(waitpid(pid, &status, 0), pid);
    ASSERT_TRUE(WIFEXITED(status));
    EXPECT_EQ(WEXITSTATUS(status), 0);
}

} // namespace

// Centred on an owner narrower than itself, a window stays on the screen; one that fits is
// centred on its owner.
TEST_F(CRecorderWin, CentredWindowStaysOnTheScreen)
{
    QScreen* screen = QGuiApplication::primaryScreen();
    ASSERT_NE(screen, nullptr);
    const QRect area = screen->availableGeometry();
    parent.MoveWindow(area.left(), area.top(), 300, 200);
    for (int width : {200, area.width() - 40, area.width() + 100}) {
        CWnd w;
        ASSERT_TRUE(w.CreateEx(0, nullptr, "", WS_POPUP | WS_VISIBLE, CRect(0, 0, width, 150), &parent, 0));
        w.CenterWindow();
        CRect r, owner;
        w.GetWindowRect(&r);
        parent.GetWindowRect(&owner);
        if (width <= 200) {
            EXPECT_NEAR(r.CenterPoint().x, owner.CenterPoint().x, 1) << width;
        } else {
            EXPECT_GE(r.left, area.left()) << width;
            if (width <= area.width())
                EXPECT_LE(r.right, area.right() + 1) << width;
        }
        w.DestroyWindow();
    }
}

// A registered message has one number per name (case ignored), above the program's own.
TEST(UiRegisteredMessage, OneNumberPerName)
{
    const UINT a = RegisterWindowMessage("WM_HYPERLINK_CLICKED");
    EXPECT_GE(a, 0xC000u);
    EXPECT_LE(a, 0xFFFFu);
    EXPECT_EQ(RegisterWindowMessage("wm_hyperlink_clicked"), a);
    EXPECT_NE(RegisterWindowMessage("TaskbarCreated"), a);
    EXPECT_EQ(RegisterWindowMessage(""), 0u);
    EXPECT_EQ(RegisterWindowMessage(nullptr), 0u);
}

// A right click on a child that leaves WM_CONTEXTMENU to its parent reaches the parent once:
// the child's default handling passes it up, the toolkit's own passing up of the unanswered
// event must not offer it again.
TEST_F(CRecorderWin, AnUnansweredContextMenuReachesTheParentOnce)
{
    struct CMenuParent : CWnd {
        int menus = 0;
        void RegisterHandlers(CHandlerTable& t) override
        {
            t.OnMessage(WM_CONTEXTMENU, [this](WPARAM, LPARAM) {
                ++menus;
                return LRESULT(0);
            });
        }
    };
    CMenuParent top;
    ASSERT_TRUE(top.Create(nullptr, "Top", WS_OVERLAPPEDWINDOW | WS_VISIBLE, CRect(0, 0, 300, 200), nullptr, 0));
    CWnd middle, child;
    ASSERT_TRUE(middle.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 200, 100), &top, 1));
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(10, 10, 100, 50), &middle, 2));
    QWidget* w = WidgetOf(&child);
    ASSERT_NE(w, nullptr);
    QContextMenuEvent ev(QContextMenuEvent::Mouse, QPoint(5, 5), w->mapToGlobal(QPoint(5, 5)));
    QApplication::sendEvent(w, &ev);
    EXPECT_EQ(top.menus, 1);
    // A second right click is a second menu.
    QContextMenuEvent again(QContextMenuEvent::Mouse, QPoint(6, 6), w->mapToGlobal(QPoint(6, 6)));
    QApplication::sendEvent(w, &again);
    EXPECT_EQ(top.menus, 2);
}

// WM_SETICON answers the previous icon of its kind; a top-level window shows the icons it
// was given as its window icon, at their own size, and shows none once both are cleared.
TEST_F(CRecorderWin, SetIconSetsTheWindowIcon)
{
    RegisterIconResource(nullptr, 9601, 48, 48, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, RGB(0, 0, 200)); });
    RegisterIconResource(nullptr, 9602, 16, 16, [](CDC& dc, int w, int h) { dc.FillSolidRect(0, 0, w, h, RGB(200, 0, 0)); });
    HICON big = LoadIconResource(9601), small = LoadIconResource(9602);
    ASSERT_NE(big, nullptr);
    ASSERT_NE(small, nullptr);
    QWidget* widget = WidgetOf(&parent);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(parent.GetIcon(TRUE), nullptr);

    EXPECT_EQ(parent.SetIcon(big, TRUE), nullptr);
    EXPECT_EQ(parent.GetIcon(TRUE), big);
    EXPECT_EQ(parent.GetIcon(FALSE), nullptr);
    ASSERT_FALSE(widget->windowIcon().isNull());
    EXPECT_EQ(widget->windowIcon().availableSizes(), QList<QSize>{QSize(48, 48)});
    EXPECT_EQ(widget->windowIcon().pixmap(48, 48).toImage().pixelColor(10, 10), QColor(0, 0, 200));

    EXPECT_EQ(parent.SetIcon(small, FALSE), nullptr);
    EXPECT_EQ(parent.GetIcon(FALSE), small);
    EXPECT_EQ(widget->windowIcon().availableSizes().size(), 2);
    EXPECT_EQ(parent.SetIcon(nullptr, TRUE), big);
    EXPECT_EQ(widget->windowIcon().availableSizes(), QList<QSize>{QSize(16, 16)});
    EXPECT_EQ(parent.SetIcon(nullptr, FALSE), small);
    EXPECT_TRUE(widget->windowIcon().isNull());

    // A child window keeps the handle for WM_GETICON but its top-level window's icon stays.
    parent.SetIcon(big, TRUE);
    CWnd child;
    ASSERT_TRUE(child.Create(nullptr, "", WS_CHILD | WS_VISIBLE, CRect(0, 0, 20, 20), &parent, 5));
    child.SetIcon(small, TRUE);
    EXPECT_EQ(child.GetIcon(TRUE), small);
    EXPECT_EQ(widget->windowIcon().availableSizes(), QList<QSize>{QSize(48, 48)});
    parent.SetIcon(nullptr, TRUE);
    DestroyIcon(big);
    DestroyIcon(small);
}
