// The updater program's own windows handed to its application object (CUpdaterApp::SetWindows):
// the proxy settings, restore, log viewer and language runs, and the full mode's wizard.
#pragma once

// Whether a display is there to show windows on (DISPLAY, WAYLAND_DISPLAY or a chosen
// toolkit platform).
bool UpdaterHasDisplay();
// Hands the windows to the application object when there is a display.
void InstallUpdaterWindows(int argc, char** argv);

class CUpdateProcess;
// The dialogs that the controller shows itself (the about dialog, the restart notice).
void InstallDialogServices(CUpdateProcess& process, int argc, char** argv);
