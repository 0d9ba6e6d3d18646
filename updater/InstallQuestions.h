// The questions that the install and restore tasks put to the user. A task posts
// WM_UPDATER_QUESTION(question, text) to its owner and waits for WM_UPDATER_ANSWER(question,
// answer); the controller answers on its own thread through the mode's IInstallQuestions
// (AnswerInstallQuestion) and posts the answer back to the running task. The text is the
// application name (close questions) or the location of the action (delete, register).
#pragma once

#include <string>

#include "UpdaterMessages.h"

class IInstallQuestions
{
public:
    virtual ~IInstallQuestions() = default;
    // QUESTION_CLOSEAPPLICATION: may the running application be closed (politely)?
    virtual bool AskCloseApplication(const std::u16string& appName) = 0;
    // QUESTION_FORCECLOSEAPPLICATION: it did not close; may it be ended now (its unsaved work is
    // lost)? True only after an explicit "End now" of the user; a mode without windows (hidden,
    // very silent) answers false.
    virtual bool ConfirmForcedClose(const std::u16string& appName) = 0;
    // QUESTION_DELETEFILE: may the file be deleted?
    virtual bool AskDeleteFile(const std::u16string& location) = 0;
    // QUESTION_REGISTERFILE: may the library be registered?
    virtual bool AskRegisterFile(const std::u16string& location) = 0;
    // WM_UPDATER_WARNING(WARNING_REGISTERFILE): the library could not be registered; returns
    // when the user has acknowledged it (the controller then posts WM_UPDATER_CONTINUE).
    virtual void WarnRegistrationFailed(const std::u16string& location) = 0;
};

// The wParam of WM_UPDATER_ANSWER for a WM_UPDATER_QUESTION (0 yes, 1 no); an unknown
// question is answered no.
inline long AnswerInstallQuestion(IInstallQuestions& questions, long question, const std::u16string& text)
{
    bool yes = false;
    switch (question) {
    case QUESTION_DELETEFILE: yes = questions.AskDeleteFile(text); break;
    case QUESTION_CLOSEAPPLICATION: yes = questions.AskCloseApplication(text); break;
    case QUESTION_REGISTERFILE: yes = questions.AskRegisterFile(text); break;
    case QUESTION_FORCECLOSEAPPLICATION: yes = questions.ConfirmForcedClose(text); break;
    default: break;
    }
    return yes ? 0 : 1;
}

// The answers of the hidden mode: yes to every question, except that a running application is
// never ended by force.
class CHiddenInstallAnswers : public IInstallQuestions
{
public:
    bool AskCloseApplication(const std::u16string&) override { return true; }
    bool ConfirmForcedClose(const std::u16string&) override { return false; }
    bool AskDeleteFile(const std::u16string&) override { return true; }
    bool AskRegisterFile(const std::u16string&) override { return true; }
    void WarnRegistrationFailed(const std::u16string&) override {}
};
