// Quillo, the sketcher.
#include "Quillo/app/QuilloApp.h"

int main(int argc, char** argv)
{
    CQuilloApp app(argc, argv);
    return AfxWinMain(argc, argv);
}
