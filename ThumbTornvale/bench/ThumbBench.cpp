// The thumbnailer benchmark: 1000 documents written by Mivo's document writer (each with a
// 350 x 350 preview of a drawing of its own), then their thumbnails at size 256, made by the
// mivo-thumbnailer program as the desktop's service runs it (one process per document), and
// by the extractor in this process.
//   thumb_bench THUMBNAILER [scratch folder] [documents, 1000] [size, 256]
#include <spawn.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <string>
#include <vector>

#include "ThumbTornvale/ThumbExtractor.h"
#include "base/CFile.h"
#include "base/msgbox.h"
#include "document/AppState.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"

extern char** environ;

namespace {

// Seconds on the monotonic clock, which setting the system's time does not disturb. Its zero is
// arbitrary, so the value has a meaning only as a difference between two calls.
double Wall()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The view's preview as the program renders it: lines and circles on the view's blue.
struct DrawingHost : CDocumentHost {
    // The seed lives in the host and is not reset between calls, so successive documents get
    // different drawings, while a run repeats the same series because it starts at 7.
    bool RenderPreview(CFile& stream, int w, int h) override
    {
        CDC mem;
        mem.CreateCompatibleDC(nullptr);
        CBitmap bm;
        bm.CreateBitmap(w, h, 1, 32, nullptr);
        CBitmap* old = mem.SelectObject(&bm);
        mem.FillSolidRect(0, 0, w, h, RGB(0, 20, 90));
        CPen pen(PS_SOLID, 1, RGB(240, 240, 240));
        CPen* oldPen = mem.SelectObject(&pen);
        for (int i = 0; i < 60; ++i) {
            // Unsigned arithmetic wraps modulo 2^32. From seed 7 the first step gives 3429651764;
            // at 350 x 350 that is x = 14 and y = 55, and the line ends at (129, 292).
            seed = seed * 1103515245u + 12345u;
            const int x = static_cast<int>(seed % w), y = static_cast<int>((seed / w) % h);
            mem.MoveTo(x, y);
            mem.LineTo((x * 7 + 31) % w, (y * 5 + 17) % h);
            if (i % 6 == 0)
                mem.Ellipse(x - 12, y - 12, x + 12, y + 12);
        }
        // The pen and the bitmap leave the device context before the bitmap is saved and before
        // either object is destroyed at the end of the scope.
        mem.SelectObject(oldPen);
        mem.SelectObject(old);
        CMemFile png;
        if (!SaveBitmapPng(&bm, png))
            return false;
        std::string bytes(static_cast<size_t>(png.GetLength()), '\0');
        // Writing the PNG leaves the position at its end; without this step the read would find no
        // bytes.
        png.SeekToBegin();
        png.Read(bytes.data(), static_cast<UINT>(bytes.size()));
        return stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
    unsigned seed = 7;
};

// Runs one program to its end and returns its exit status, or -1 when it did not start or was
// ended by a signal. The wait also matters for the timing: a child's processor time is counted
// only once it has been waited for.
int Spawn(const std::vector<std::string>& argv)
{
    std::vector<char*> a;
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    // The child sees these two variables and nothing of the benchmark's own environment. argv[0]
    // must be a path, as posix_spawn does not search PATH.
    char* env[] = {const_cast<char*>("PATH=/usr/bin:/bin"), const_cast<char*>("HOME=/nonexistent"), nullptr};
    pid_t pid = 0;
    if (posix_spawn(&pid, a[0], nullptr, nullptr, a.data(), env) != 0)
        return -1;
    int st = 0;
    waitpid(pid, &st, 0);
    return WIFEXITED(st) ? WEXITSTATUS(st) : -1;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: thumb_bench THUMBNAILER [scratch folder] [documents] [size]\n");
        return 2;
    }
    const std::string thumbnailer = argv[1];
    const std::string scratch = argc > 2 ? argv[2] : "/tmp";
    const int count = argc > 3 ? std::atoi(argv[3]) : 1000;
    const int size = argc > 4 ? std::atoi(argv[4]) : 256;
    // Message boxes are answered with OK at once, so none can hold up the run.
    SetMessageBoxHandler([](const MessageBoxRequest&) { return IDOK; });
    const std::string dir = scratch + "/thumb_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(dir + "/data");
    CMivoSettings& s = MivoSettings();
    s.systemFilesFolder = dir.c_str();
    s.programFolder = dir.c_str();
    DrawingHost host;
    // Saving a document asks the host for its preview, so the host is set before the writing loop
    // and taken away after it.
    SetDocumentHost(&host);
    double t0 = Wall();
    std::vector<std::string> docs;
    for (int i = 0; i < count; ++i) {
        CUsinagesDoc doc;
        doc.OnNewDocument();
        docs.push_back(dir + "/piece" + std::to_string(i) + ".usi");
        if (!doc.OnSaveDocument(docs.back().c_str())) {
            std::fprintf(stderr, "%s not written\n", docs.back().c_str());
            return 1;
        }
    }
    const double written = Wall() - t0;
    SetDocumentHost(nullptr);

    // The total covers the children already waited for since this process began, hence the
    // subtraction of cpu0 below.
    auto childCpu = [] {
        rusage u{};
        getrusage(RUSAGE_CHILDREN, &u);
        return u.ru_utime.tv_sec + u.ru_stime.tv_sec + 1e-6 * (u.ru_utime.tv_usec + u.ru_stime.tv_usec);
    };
    const double cpu0 = childCpu();
    t0 = Wall();
    int failed = 0;
    for (int i = 0; i < count; ++i)
        if (Spawn({thumbnailer, "-s", std::to_string(size), docs[i], dir + "/thumb" + std::to_string(i) + ".png"}) != 0)
            ++failed;
    const double programs = Wall() - t0;
    const double programsCpu = childCpu() - cpu0;

    t0 = Wall();
    int made = 0;
    for (int i = 0; i < count; ++i) {
        // A new extractor for each document, as in the program's runs, but without the cost of
        // starting a process.
        CThumbExtractor x;
        x.Load(docs[i].c_str());
        x.GetLocation(size, size, nullptr);
        CBitmap bm;
        // S_OK can come without a picture, so the bitmap's handle is tested too.
        if (x.Extract(bm) == S_OK && bm.m_hObject)
            ++made;
    }
    const double inProcess = Wall() - t0;
    std::printf("| documents | size | documents written s | mivo-thumbnailer ms per document (wall) | "
                "its processor ms per document | failed | extractor in process ms per document | made |\n"
                "|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    // Seconds for the whole run become milliseconds per document: 12 s for 1000 documents prints
    // 12.00.
    std::printf("| %d | %d | %.2f | %.2f | %.2f | %d | %.2f | %d |\n", count, size, written, 1000.0 * programs / count,
                1000.0 * programsCpu / count, failed, 1000.0 * inProcess / count, made);
    std::filesystem::remove_all(dir);
    return failed == 0 && made == count ? 0 : 1;
}
