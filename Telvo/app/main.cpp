// Telvo, the DNC program.
#include "TelvoApp.h"

int main(int argc, char** argv)
{
    CTelvoApp app(argc, argv);
    const int rc = AfxWinMain(argc, argv);
    return app.HandedOn() ? 0 : rc;
}
