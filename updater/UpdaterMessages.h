// The updater's thread messages, the commands of WM_UPDATER_CONTROL and the reports that the
// workers hand to their owner.
#pragma once

#include <memory>
#include <mutex>
#include <string>

constexpr unsigned WM_UPDATER_APP = 0x8000;
constexpr unsigned WM_UPDATER_ERROR = WM_UPDATER_APP + 2;
constexpr unsigned WM_UPDATER_TASKSTARTED = WM_UPDATER_APP + 3;
constexpr unsigned WM_UPDATER_TASKCOMPLETE = WM_UPDATER_APP + 4;
constexpr unsigned WM_UPDATER_REFRESHTIP = WM_UPDATER_APP + 5;
constexpr unsigned WM_UPDATER_FILEPROGRESS = WM_UPDATER_APP + 6;
constexpr unsigned WM_UPDATER_TOTALPROGRESS = WM_UPDATER_APP + 7;
constexpr unsigned WM_UPDATER_SETOWNER = WM_UPDATER_APP + 9;
constexpr unsigned WM_UPDATER_CONTROL = WM_UPDATER_APP + 11;
constexpr unsigned WM_UPDATER_COPYPROGRESS = WM_UPDATER_APP + 12;
constexpr unsigned WM_UPDATER_COPYDONE = WM_UPDATER_APP + 13;
constexpr unsigned WM_UPDATER_STARTWORKER = WM_UPDATER_APP + 14;
constexpr unsigned WM_UPDATER_TRAYICON = WM_UPDATER_APP + 10;
// Install sub-task -> install task: wParam the sub-task's done, lParam its number and the item
// percentage (InstallProgress.h), text the item text.
constexpr unsigned WM_UPDATER_ITEMPROGRESS = WM_UPDATER_APP + 16;
constexpr unsigned WM_UPDATER_SUBTASKDONE = WM_UPDATER_APP + 17;
constexpr unsigned WM_UPDATER_SUBTASKSTART = WM_UPDATER_APP + 18;
constexpr unsigned WM_UPDATER_NEXTITEM = WM_UPDATER_APP + 19;
constexpr unsigned WM_UPDATER_NEXTACTION = WM_UPDATER_APP + 20;
constexpr unsigned WM_UPDATER_RESTORENEXT = WM_UPDATER_APP + 21;
constexpr unsigned WM_UPDATER_BACKUPPROGRESS = WM_UPDATER_APP + 22;
// Backup -> its owner: wParam 0 when the old state is saved, else the error code (the item
// must not be touched then).
constexpr unsigned WM_UPDATER_BACKUPDONE = WM_UPDATER_APP + 23;
constexpr unsigned WM_UPDATER_ABOUT = WM_UPDATER_APP + 24;
constexpr unsigned WM_UPDATER_WARNING = WM_UPDATER_APP + 25;
constexpr unsigned WM_UPDATER_CONTINUE = WM_UPDATER_APP + 26;
constexpr unsigned WM_UPDATER_QUESTION = WM_UPDATER_APP + 27;
constexpr unsigned WM_UPDATER_ANSWER = WM_UPDATER_APP + 28;
constexpr unsigned WM_UPDATER_SHOWNOTIFIER = WM_UPDATER_APP + 29;
constexpr unsigned WM_UPDATER_SETMODE = WM_UPDATER_APP + 30;

enum UpdaterControl {
    CTRL_START = 0,
    CTRL_PAUSE = 1,
    CTRL_RESUME = 2,
    CTRL_NEXTTASK = 3,
    CTRL_SKIPNEXTTASK = 4,
    CTRL_FINISH = 5,
    CTRL_CANCEL = 6,
    CTRL_STARTTASK = 7,
};

enum UpdaterQuestion {
    QUESTION_DELETEFILE = 1,
    QUESTION_CLOSEAPPLICATION = 2,
    QUESTION_REGISTERFILE = 3,
    // The application did not close when asked: may it be ended by force? Only an explicit
    // "End now" of the user answers yes (InstallQuestions.h).
    QUESTION_FORCECLOSEAPPLICATION = 4,
};

// Warning code of WM_UPDATER_WARNING: a library could not be registered.
constexpr long WARNING_REGISTERFILE = 0;

// The line the controller writes to the log for an error report; the file name stands where
// the text names one. Empty for a code outside the table.
inline std::u16string UpdateErrorLogText(long code, const std::u16string& fileName)
{
    switch (code) {
    case 0: return u"ERROR: unknown error";
    case 1: return u"ERROR: no connection";
    case 2: return u"ERROR: server";
    case 3: return u"ERROR: no disk space";
    case 4: return u"ERROR: file " + fileName + u" not found";
    case 5: return u"ERROR: copy file " + fileName;
    case 6: return u"ERROR: delete file " + fileName;
    case 7: return u"ERROR: run file " + fileName;
    case 8: return u"ERROR: close app";
    case 9: return u"ERROR: file " + fileName + u" corrupt";
    case 10: return u"No new version is found";
    case 11: return u"ERROR: write file " + fileName;
    case 12: return u"ERROR: unzip file " + fileName;
    default: return {};
    }
}

// One report of a worker or task: the message, its two values and, where the message carries
// a file name, that name (owned by the report, so nothing dangles once the sender is gone).
struct UpdaterReport {
    unsigned message = 0;
    long wParam = 0;
    long lParam = 0;
    std::u16string text;
    // The second text of the messages that carry two (WM_UPDATER_SHOWNOTIFIER's description).
    std::u16string text2;
};

// What a worker reports to. Workers keep it weakly: a report to an owner that has ended is
// dropped.
class IUpdaterOwner {
public:
    virtual ~IUpdaterOwner() = default;
    virtual void PostReport(const UpdaterReport& report) = 0;
};

// The owner link of a worker: none at first; reports go out only while an owner is set and
// alive.
class CUpdaterOwnerLink {
public:
    void Set(const std::shared_ptr<IUpdaterOwner>& owner)
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        m_owner = owner;
    }
    bool Post(unsigned message, long wParam, long lParam, const std::u16string& text = {})
    {
        std::shared_ptr<IUpdaterOwner> owner;
        {
            std::lock_guard<std::mutex> lock(m_mutex);
            owner = m_owner.lock();
        }
        if (!owner)
            return false;
        owner->PostReport(UpdaterReport{message, wParam, lParam, text, {}});
        return true;
    }
    bool HasOwner() const
    {
        std::lock_guard<std::mutex> lock(m_mutex);
        return !m_owner.expired();
    }

private:
    mutable std::mutex m_mutex;
    std::weak_ptr<IUpdaterOwner> m_owner;
};
