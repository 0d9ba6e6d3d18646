// Telvo, the DNC program.
#include "TelvoApp.h"

int main(int argc, char** argv)
{
    CTelvoApp app(argc, argv);
    return AfxWinMain(argc, argv);
}
