// Mivo, the main program.
#include "app/UsinagesApp.h"
#include "document/Astuces.h"
#include "frame/MainFrame.h"
#include "ui/WinApp.h"

int main(int argc, char** argv)
{
    CUsinagesApp app(argc, argv);
    // The tip of the day of the main frame's commands 29093 and 30904.
    CMainFrame::SetTipsDialog(&RunTipsDialog);
    return AfxWinMain(argc, argv);
}
