// The controller's queue on the toolkit's event loop: its posts are served between the
// window events, also inside a modal dialog's loop.
#pragma once

#include "UpdateProcess.h"

class CToolkitUpdaterLoop : public CUpdaterLoop {
public:
    CToolkitUpdaterLoop();
    ~CToolkitUpdaterLoop() override;
    void Post(std::function<void()> call) override;
    void Run() override;
    void Quit() override;

private:
    struct Impl;
    Impl* m_impl;
};

// The full and tray modes' part of the program's windows (see UpdaterWindows.h): the modes
// registered and, for a run in that mode, the toolkit started and the controller given its loop.
void InstallFullModeWindows(int argc, char** argv);
