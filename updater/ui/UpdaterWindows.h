// The updater program's own windows handed to its application object (CUpdaterApp::SetWindows):
// the proxy settings, restore and log viewer runs.
#pragma once

void InstallUpdaterWindows(int argc, char** argv);
