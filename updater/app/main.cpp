// The updater program: Mivo starts it at its exit with "-cvers=<its version>".
#include "app/UpdaterApp.h"
#include "updater/ui/UpdaterWindows.h"

int main(int argc, char** argv)
{
    InstallUpdaterWindows(argc, argv);
    CUpdaterApp app(CUpdaterApp::JoinArguments(argc, argv));
    return app.Main();
}
