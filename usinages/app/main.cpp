// Mivo, the main program.
#include "app/UsinagesApp.h"
#include "ui/WinApp.h"

int main(int argc, char** argv)
{
    CUsinagesApp app(argc, argv);
    return AfxWinMain(argc, argv);
}
