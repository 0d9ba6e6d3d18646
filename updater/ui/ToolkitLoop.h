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

// The windows of the update run in this program: the toolkit started, the full mode
// registered and the controller given the toolkit's loop.
void InstallUpdaterWindows(int argc, char** argv);
