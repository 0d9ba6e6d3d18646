// The updater program with a recording notification area in place of the desktop's: what the
// tray mode does with its icon is written, one line each, to $MIVO_TRAY_RECORD, and the
// lines that the test appends to $MIVO_TRAY_RECORD.in are the user's hand on the icon:
//   rclick <command>   a right click, the context menu answered with the command (0: none)
// After each right click the menu's items are written ("menu About Updater...|-|...|Exit").
// Everything else is the real program (its windows, its application object).
#include "../RecordingTray.h"

#include "app/UpdaterApp.h"
#include "updater/ui/ModeSilent.h"
#include "updater/ui/UpdaterWindows.h"
#include "UpdateProcess.h"

#include "ui/Menu.h"
#include "ui/UiTest.h"
#include "ui/Wnd.h"
#include "ui/winmsg.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>

namespace {

CModeSilent* g_mode = nullptr;

void Record(const std::string& line)
{
    const char* path = std::getenv("MIVO_TRAY_RECORD");
    if (!path)
        return;
    std::ofstream out(path, std::ios::app);
    std::string flat = line;
    for (char& c : flat)
        if (c == '\n')
            c = '~';   // one line per event
    out << flat << "\n";
}

// The recording tray, each change written as it happens.
class FileTray : public updater_test::RecordingTray
{
public:
    explicit FileTray(std::shared_ptr<updater_test::TrayRecord> r) : RecordingTray(r), m_r(std::move(r)) {}
    bool Add(HICON icon, const CString& tip, bool hidden) override
    {
        Record(hidden ? "add hidden" : "add");
        return RecordingTray::Add(icon, tip, hidden);
    }
    bool SetTip(const CString& tip) override
    {
        Record("tip " + std::string(tip.GetString()));
        return RecordingTray::SetTip(tip);
    }
    bool SetHidden(bool hidden) override
    {
        Record(hidden ? "hidden" : "shown");
        return RecordingTray::SetHidden(hidden);
    }
    bool ShowBalloon(const CString& title, const CString& text, UINT kind, UINT timeout) override
    {
        Record("balloon " + std::string(title.GetString()) + "|" + text.GetString() + "|" + std::to_string(kind));
        return RecordingTray::ShowBalloon(title, text, kind, timeout);
    }
    bool Remove() override
    {
        Record("remove");
        return RecordingTray::Remove();
    }

private:
    std::shared_ptr<updater_test::TrayRecord> m_r;
};

std::string MenuLine(CModeSilent& mode)
{
    std::string line = "menu ";
    CMenu* m = mode.ContextMenu();
    for (int i = 0; m && i < m->GetMenuItemCount(); ++i) {
        const UINT state = m->GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        CString text;
        if (!(state & MF_SEPARATOR))
            m->GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        line += std::string(i ? "|" : "") + ((state & MF_SEPARATOR) ? "-" : text.GetString()) +
                ((state & MF_GRAYED) ? " (grey)" : "");
    }
    return line;
}

// Reads the test's new command lines every 100 ms on the program's own loop.
class CHand : public CWnd
{
public:
    CHand(std::shared_ptr<updater_test::TrayRecord> r) : m_r(std::move(r))
    {
        CreateEx(0, "STATIC", "", WS_POPUP, CRect(0, 0, 0, 0), nullptr, 0);
        SetTimer(1, 100);
    }

protected:
    void RegisterHandlers(CHandlerTable& table) override
    {
        CWnd::RegisterHandlers(table);
        table.OnTimer([this](UINT_PTR) { Poll(); });
    }

private:
    void Poll()
    {
        const char* path = std::getenv("MIVO_TRAY_RECORD");
        if (!path || !g_mode)
            return;
        std::ifstream in(std::string(path) + ".in");
        std::string line;
        int n = 0;
        while (std::getline(in, line)) {
            if (n++ < m_done)
                continue;
            ++m_done;
            unsigned command = 0;
            if (std::sscanf(line.c_str(), "rclick %u", &command) == 1) {
                const int shown = g_mode->MenuShownCount();
                UiTestPushMenuAnswer(command);
                m_r->Click(WM_RBUTTONUP);
                if (g_mode && g_mode->MenuShownCount() == shown)
                    Record("no menu");
                else if (g_mode)
                    Record(MenuLine(*g_mode));
            }
        }
    }
    std::shared_ptr<updater_test::TrayRecord> m_r;
    int m_done = 0;
};

// The tray mode, forgotten by the hand when the controller deletes it.
class CRecordedMode : public CModeSilent
{
public:
    using CModeSilent::CModeSilent;
    ~CRecordedMode() override { g_mode = nullptr; }
};

}  // namespace

int main(int argc, char** argv)
{
    InstallUpdaterWindows(argc, argv);
    static std::unique_ptr<CHand> hand;
    for (const char16_t* name : {u"silent", u"verysilent"})
        CUpdateProcess::RegisterMode(name, [](CUpdateProcess& process, int task, const std::u16string& mode) {
            auto record = std::make_shared<updater_test::TrayRecord>();
            auto m = std::make_unique<CRecordedMode>(process, task, mode, std::make_unique<FileTray>(record));
            g_mode = m.get();
            // The menu answered by the test's commands, never by a person.
            UiTestReset();
            hand = std::make_unique<CHand>(record);
            return std::unique_ptr<IUpdaterMode>(std::move(m));
        });
    CUpdaterApp app(CUpdaterApp::JoinArguments(argc, argv));
    const int rc = app.Main();
    Record("end");
    return rc;
}
