// The updater program: Mivo starts it at its exit with "-cvers=<its version>".
#include "app/UpdaterApp.h"
#include "ui/ToolkitLoop.h"

int main(int argc, char** argv)
{
    InstallUpdaterWindows(argc, argv);
    CUpdaterApp app(CUpdaterApp::JoinArguments(argc, argv));
    return app.Main();
}
