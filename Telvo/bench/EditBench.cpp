// Renumbering and a 150 % feed adjustment of a program of 10 MB (LinuxCNC's shipped samples
// repeated) in the editor: the text taken from the editor, rewritten, and put back.
//   telvo_edit_bench [bytes]
// Run with QT_QPA_PLATFORM=offscreen.
#include "Adjust.h"
#include "MainFrm.h"
#include "PadView.h"
#include "Renumber.h"
#include "TelvoApp.h"

#include "ui/WinApp.h"

#include <chrono>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>

namespace {

using Clock = std::chrono::steady_clock;

// Seconds elapsed since t; the steady clock keeps changes of the system time out of the
// measurements.
double Since(Clock::time_point t) { return std::chrono::duration<double>(Clock::now() - t).count(); }

}  // namespace

int main(int argc, char** argv)
{
    // The default is 10 * 1024 * 1024 bytes.
    const size_t size = argc > 1 ? std::stoul(argv[1]) : 10485760;
    std::string one;
    const std::string ex = "/usr/share/doc/linuxcnc/examples/nc_files/";
    for (const std::string f : {std::string("/usr/share/axis/images/axis.ngc"), ex + "cds.ngc", ex + "plasmatest.ngc",
                                ex + "tort.ngc", ex + "arcspiral.ngc"}) {
        // A sample that cannot be opened adds nothing, since its read loop ends at once; the run
        // stops only when none gave a line.
        std::ifstream in(f, std::ios::binary);
        for (std::string l; std::getline(in, l);)
            one += l + "\r\n";
    }
    if (one.empty()) {
        std::fprintf(stderr, "LinuxCNC's samples are not installed\n");
        return 2;
    }
    std::string text;
    // Whole copies go in while they fit: with 30 bytes of samples and a size of 100, three copies
    // make 90.
    while (text.size() + one.size() <= size)
        text += one;
    // The rest is cut after a line end, so that no block is split. With 10 bytes left and a CR LF
    // at offset 8, the first 10 bytes are taken; a CR LF starting right at the limit is kept too,
    // so the text can pass the size by two bytes.
    text += one.substr(0, one.rfind("\r\n", size - text.size()) + 2);
    size_t lines = 0;
    for (char c : text)
        lines += c == '\n';

    auto app = std::make_unique<CTelvoApp>(0, nullptr);
    app->m_pMainFrame = std::make_unique<CMainFrame>();
    CMainFrame* frame = app->m_pMainFrame.get();
    app->m_pDocTemplate = std::make_unique<CMultiDocTemplate>(
        2, RUNTIME_CLASS(CPadDoc), []() -> CFrameWnd* { return new CPadFrame; },
        []() -> CView* { return new CPadView; });
    frame->CreateMainWindow();
    app->m_pDocTemplate->SetMenu(&frame->m_menuDoc);
    frame->AddDocTemplate(app->m_pDocTemplate.get());
    app->m_pMainWnd = frame;
    app->OpenDocumentFile(nullptr);
    CPadView* view = frame->GetActivePadView();
    // Filling the editor stays outside the timings.
    view->SetEditText(text.c_str());

    std::printf("program %zu bytes, %zu lines (LinuxCNC's samples repeated)\n", text.size(), lines);
    RenumberSettings s;
    s.lineStartChars = "(/%";
    s.width = 7;
    s.leadingZeros = 1;
    s.jumpManagement = 1;
    // t restarts before each step, so reading, rewriting and putting back are measured apart.
    auto t = Clock::now();
    const CString before = view->GetEditText();
    const double get = Since(t);
    t = Clock::now();
    const CString renumbered = Renumber_Text(before, s);
    const double renumber = Since(t);
    t = Clock::now();
    view->SetEditText(renumbered);
    const double set = Since(t);
    std::printf("renumbering: %.2f s (%.0f lines/s) + editor text %.2f s out, %.2f s in; total %.2f s\n", renumber,
                lines / renumber, get, set, get + renumber + set);
    AdjustRequest r;
    r.percent = 150;
    r.maximum = 100000;
    int changed = 0;
    t = Clock::now();
    // Read again from the editor, so the adjustment works on the renumbered text.
    const CString text2 = view->GetEditText();
    const double get2 = Since(t);
    t = Clock::now();
    const CString adjusted = Telvo_AdjustWords(text2, r, &changed);
    const double adjust = Since(t);
    t = Clock::now();
    // Selecting counts in the time of putting back; TRUE makes the replacement undoable, unlike
    // the plain SetEditText timed above.
    view->SelectAll();
    view->ReplaceSel(adjusted, TRUE);
    const double set2 = Since(t);
    std::printf("150 %% feed adjustment: %d words, %.2f s (%.0f lines/s) + editor text %.2f s out, %.2f s in "
                "(one undoable replacement); total %.2f s\n",
                changed, adjust, lines / adjust, get2, set2, get2 + adjust + set2);
    view->GetDocument()->SetModifiedFlag(FALSE);
    // The template goes first, then the main frame, and the application that owns both last.
    app->m_pDocTemplate.reset();
    app->m_pMainFrame.reset();
    app.reset();
    return 0;
}
