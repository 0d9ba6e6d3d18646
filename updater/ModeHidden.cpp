#include "ModeHidden.h"

#include <thread>

#include "DownloadTask.h"
#include "InstallQuestions.h"
#include "UpdateErrors.h"
#include "UpdateProcess.h"

CModeHidden::CModeHidden(CUpdateProcess& process, int task, std::chrono::milliseconds afterTask,
                         std::chrono::milliseconds afterDownload)
    : m_process(process), m_task(task), m_afterTask(afterTask), m_afterDownload(afterDownload)
{
}

void CModeHidden::Create()
{
    // A hidden mode that replaces another in the middle of a run takes the running task as
    // just started.
    m_process.PostToMode(this, UpdaterReport{WM_UPDATER_TASKSTARTED, m_task, 0, {}, {}});
}

void CModeHidden::Control(long command, long lParam)
{
    m_process.Post(WM_UPDATER_CONTROL, command, lParam);
}

void CModeHidden::Send(const UpdaterReport& m)
{
    switch (m.message) {
    case WM_UPDATER_TASKSTARTED:
        m_task = static_cast<int>(m.wParam);
        if (m.wParam == TASK_HTMLMESSAGE || m.wParam == TASK_LICENSE || m.wParam == TASK_SELECTUPDATE)
            m_process.Post(WM_UPDATER_TASKCOMPLETE, m.wParam, 0);
        break;
    case WM_UPDATER_TASKCOMPLETE:
        OnTaskComplete(m.wParam);
        break;
    case WM_UPDATER_ERROR:
        if (m.wParam == UPDATE_ERROR_NONEWVERSION)
            Control(CTRL_FINISH);
        else
            Control(CTRL_STARTTASK, TASK_ROLLBACK);
        break;
    case WM_UPDATER_WARNING:
        m_process.Post(WM_UPDATER_CONTINUE, 0, 0);
        break;
    case WM_UPDATER_QUESTION: {
        // Yes to deleting, closing and registering; never an end by force, which would lose
        // the machinist's unsaved work; any other question no (its own number).
        const long q = m.wParam;
        CHiddenInstallAnswers answers;
        const bool known = q == QUESTION_DELETEFILE || q == QUESTION_CLOSEAPPLICATION || q == QUESTION_REGISTERFILE ||
                           q == QUESTION_FORCECLOSEAPPLICATION;
        m_process.Post(WM_UPDATER_ANSWER, q, known ? AnswerInstallQuestion(answers, q, m.text) : q);
        break;
    }
    default:   // progress and the notifier: nothing to show
        break;
    }
}

void CModeHidden::OnTaskComplete(long task)
{
    std::this_thread::sleep_for(m_afterTask);
    switch (task) {
    case TASK_HTMLMESSAGE:
    case TASK_LICENSE:
    case TASK_SELECTUPDATE:
        break;   // the controller goes on by itself
    case TASK_DOWNLOAD:
        std::this_thread::sleep_for(m_afterDownload);
        Control(CTRL_NEXTTASK);
        break;
    case TASK_INSTALL:
    case TASK_ROLLBACK:
        Control(CTRL_FINISH);
        break;
    default:
        Control(CTRL_NEXTTASK);
        break;
    }
}

bool CModeHidden::ConfirmCloseApplication(const std::u16string&, const std::u16string&)
{
    return true;
}
