// The face of an update run: what the controller talks to. The controller calls Send for
// every message it relays (a direct call on its own thread, the Windows form's SendMessage);
// the mode answers by posting thread messages to the controller. The wizard, the tray mode
// and the hidden mode implement it; the hidden mode has no window at all.
#pragma once

#include <string>

#include "UpdaterMessages.h"

class IUpdaterMode {
public:
    virtual ~IUpdaterMode() = default;
    // Made the current mode: what the Windows form did when its window was created.
    virtual void Create() = 0;
    // A message relayed by the controller; handled before the call returns.
    virtual void Send(const UpdaterReport& message) = 0;
    // Taken away (mode change or end of the run).
    virtual void Destroy() {}
    // A face that lets the user choose the sections gets TASK_SELECTUPDATE's start and
    // completes the task itself; for the others the controller completes it at once.
    virtual bool ChoosesSections() const { return false; }
    // The confirmation of an event action that closes a running program: true for yes.
    virtual bool ConfirmCloseApplication(const std::u16string& title, const std::u16string& appName) = 0;
    // A proxy asks for credentials that the settings lack: a face that can ask the user does,
    // and leaves what was given in the settings. The hidden mode asks no one.
    virtual void AskProxyCredentials() {}
};
