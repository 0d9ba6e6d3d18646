/*
 * Links the operations to the sketcher program through a host object that writes a profile as a
 * sketch file and runs the sketcher on a file. SketchExchange_Install must run before the
 * operations can use these services. RunSketcher blocks its caller until the sketcher ends.
 */
#include "document/SketchExchange.h"

#include <vector>

#include "ui/WinApp.h"
#include "ui/Wnd.h"

#include "base/filesys.h"
#include "base/process.h"
#include "document/AppState.h"
#include "document/SketchConvert.h"
#include "document/SketchFile.h"
#include "operations/SketchHandOver.h"

namespace {

class CDocumentSketcher : public CSketcherHost {
public:
    // The leading :: picks the free function; without it the method would call itself.
    CString GetExchangeFolder() override { return ::GetExchangeFolder(); }
    void RunSketcher(const CString& file) override { ::RunSketcher(file); }
    bool WriteProfileSketch(CGrElemTree* elements, int planeMode, const CString& file) override
    {
        // The reset must come first: it drops the previous sketch and clears a refusal that would
        // make WriteSketchFile return 0.
        SketchReset();
        WriteExchangeUsi(elements, planeMode);
        return WriteSketchFile(ToPosixPath(file.GetString()).c_str()) == 1;
    }
};

CString Posix(const CString& path) { return CString(ToPosixPath(path.GetString()).c_str()); }

}  // namespace

CString GetExchangeFolder()
{
    CString data = MivoSettings().systemFilesFolder;
    const int n = data.GetLength();
    if (n > 0 && (data[n - 1] == '\\' || data[n - 1] == '/'))
        return data + "temp";
    return data + "\\temp";
}

CString GetSketcherProgram() { return MivoSettings().programFolder + "/quillo"; }

void RunSketcher(const CString& file)
{
    CString argument = file.IsEmpty() ? GetExchangeFolder() + "\\." : file;
    // The command line holds at most 1023 characters.
    if (GetSketcherProgram().GetLength() + argument.GetLength() + 5 > 1023)
        return;
    const std::vector<CString> argv = {Posix(GetSketcherProgram()), Posix(argument)};
    CWnd* main = AfxGetMainWnd();
    // Remembered so that a window that was already hidden is not brought up afterwards.
    const bool shown = main && main->m_hWnd && main->IsWindowVisible();
    HPROCESS process = StartProcess(argv);
    // A failed start returns before the window is hidden, so it stays on screen.
    if (!process)
        return;
    if (shown)
        main->ShowWindow(SW_HIDE);
    WaitForProcess(process, INFINITE);
    CloseProcessHandle(process);
    if (shown)
        main->ShowWindow(SW_SHOW);
}

void SketchExchange_Install()
{
    static CDocumentSketcher sketcher;
    SetSketcherHost(&sketcher);
}
