// The DXF export benchmark: a document of N elements of every kind the writers write (segments,
// arcs, full circles, points, polylines, texts, cubic splines through points, rational splines
// of ellipses) exported by CUsinagesDoc::WriteDxfFile, read back by the project's ReadDxfFile
// and by ezdxf's readfile with its auditor (python3-ezdxf, in a process of its own).
//   dxf_export_bench [scratch folder] [elements, 100000] [rounds, 1]
#include <sys/resource.h>
#include <unistd.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <map>
#include <string>

#include "base/msgbox.h"
#include "cad_io/DxfImport.h"
#include "document/AppState.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "geometry/Arc_type.h"
#include "geometry/DxfWrite.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/Text_type.h"

namespace {

// Seconds on the monotonic clock. The value is no time of day; only the difference of two calls
// means something, and setting the system clock during a run does not distort it.
double Wall()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// The high-water mark of this process's resident memory, which Linux gives in KiB. It never falls,
// so a second round still shows the first round's peak if that was higher. The python process of
// Ezdxf is not counted.
long PeakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// The windows' side of the export: one layer.
struct BenchHost : CDocumentHost {
    bool WriteDxfLayers(FILE* f) override
    {
        WriteDxfTableHead(f, "LAYER", "2", 1);
        WriteDxfTableRecordHead(f, "LAYER", "AcDbLayerTableRecord");
        // Each pair of lines is a DXF group code and its value: the layer's name 0, flags 0,
        // colour 7, line type CONTINUOUS. The last pair, 0 and ENDTAB, closes the table, so a
        // further record would have to go before it.
        std::fputs("2\n0\n70\n0\n62\n7\n6\nCONTINUOUS\n0\nENDTAB\n", f);
        return true;
    }
};

// A full ellipse round (cx, cy) with half axes a and b, as one rational spline of degree 2. Its
// nine poles run round the bounding rectangle and end where they began, at (cx + a, cy). With a =
// 9 and b = 4 the parameter 0.125, the middle of the first quarter, gives the offset (6.36, 2.83),
// that is 9 and 4 times cos 45°.
CSpline_type* Ellipse(double cx, double cy, double a, double b)
{
    const double w = std::sqrt(0.5);
    const double xy[9][2] = {{a, 0}, {a, b}, {0, b}, {-a, b}, {-a, 0}, {-a, -b}, {0, -b}, {a, -b}, {a, 0}};
    double poles[9][4];
    for (int i = 0; i < 9; ++i) {
        poles[i][0] = cx + xy[i][0];
        poles[i][1] = cy + xy[i][1];
        poles[i][2] = 0;
        // Odd poles are the rectangle's corners and weigh cos 45° = 0.7071; even poles lie on the
        // curve and weigh 1. The coordinates are not multiplied by the weight.
        poles[i][3] = i % 2 ? w : 1;
    }
    // Nine poles of degree 2 need 9 + 2 + 1 = 12 knots. The inner ones are double, so the curve
    // passes through poles 2, 4 and 6, where the quarters join.
    const double knots[12] = {0, 0, 0, .25, .25, .5, .5, .75, .75, 1, 1, 1};
    return new CSpline_type(poles, 9, knots, 2, 0, 1);
}

// n elements on a sheet: 40 % segments, 25 % arcs, 5 % circles, 5 % points, 10 % polylines,
// 5 % texts, 8 % cubic splines, 2 % ellipses.
void Fill(CGrElemTree* pool, long n)
{
    for (long i = 0; i < n; ++i) {
        // A grid of 400 columns, 25 units apart. i / 400 is an integer division that gives the
        // row, so element 401 stands at (25, 25).
        const double x = (i % 400) * 25.0, y = (i / 400) * 25.0;
        // The kind depends on the last two digits of i, so the shares are exact only when n is a
        // multiple of 100: n = 50 gives 40 segments and 10 arcs.
        const long k = i % 100;
        if (k < 40) {
            pool->AddTail(new CSegment_type(CVector(x, y, 0), CVector(x + 17.5, y + 6.25, 0)));
        } else if (k < 65) {
            pool->AddTail(new CArc_type(CVector(x + 10, y, 0), CVector(x, y + 10, 0), CVector(x - 10, y, 0)));
        } else if (k < 70) {
            auto* c = new CArc_type(CVector(x + 6, y, 0), CVector(x, y + 6, 0), CVector(x - 6, y, 0));
            c->SetFullCircle();
            pool->AddTail(c);
        } else if (k < 75) {
            pool->AddTail(new CPoint_type(x, y, 0));
        } else if (k < 85) {
            const CVector pl[5] = {CVector(x, y, 0), CVector(x + 5, y, 0), CVector(x + 5, y + 5, 0),
                                   CVector(x + 2, y + 8, 0), CVector(x, y + 5, 0)};
            pool->AddTail(new CPolyline_type(5, pl));
        } else if (k < 90) {
            auto* t = new CText_type();
            t->SetText("Piece");
            t->SetPosition(CVector(x, y, 0));
            t->SetHeight(3);
            pool->AddTail(t);
        } else if (k < 98) {
            const CVector through[5] = {CVector(x, y, 0), CVector(x + 4, y + 3, 0), CVector(x + 8, y - 2, 0),
                                        CVector(x + 12, y + 2, 0), CVector(x + 16, y, 0)};
            pool->AddTail(new CSpline_type(through, 5));
        } else {
            pool->AddTail(Ellipse(x, y, 9, 4));
        }
    }
}

std::string Ezdxf(const std::string& path)
{
    // The Python text stands in the shell's double quotes and therefore uses single quotes only. r
    // is taken before the audit, so the read time leaves it out, while the peak covers both. The
    // first output line holds the five numbers main parses, the second the count by entity type;
    // 2>&1 brings a Python error into the same text.
    const std::string cmd =
        "/usr/bin/python3 -c \"import time,resource,sys,ezdxf;t=time.time();"
        "d=ezdxf.readfile(sys.argv[1]);r=time.time()-t;a=d.audit();"
        "print('%.2f %.0f %d %d %d'%(r,resource.getrusage(resource.RUSAGE_SELF).ru_maxrss/1024.0,"
        "len(d.modelspace()),len(a.errors),len(a.fixes)));"
        "import collections;print(dict(collections.Counter(e.dxftype() for e in d.modelspace())))\" '" + path + "' 2>&1";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    std::string s;
    char buf[256];
    while (std::fgets(buf, sizeof buf, p))
        s += buf;
    pclose(p);
    // Only the line ends at the very end go; the one between the two output lines stays, because
    // main splits there.
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const long n = argc > 2 ? std::atol(argv[2]) : 100000;
    const int rounds = argc > 3 ? std::atoi(argv[3]) : 1;
    // Messages go to stderr and are answered with OK, so the run needs nobody at the screen and
    // the table on stdout stays unmixed.
    SetMessageBoxHandler([](const MessageBoxRequest& r) {
        std::fprintf(stderr, "message: %s\n", r.text.GetString());
        return IDOK;
    });
    // The process id in the name keeps two runs in the same scratch folder apart.
    const std::string home = dir + "/dxf_export_bench_" + std::to_string(getpid());
    std::filesystem::create_directories(home + "/data");
    CMivoSettings& s = MivoSettings();
    s.systemFilesFolder = home.c_str();
    s.programFolder = home.c_str();
    BenchHost host;
    SetDocumentHost(&host);
    std::printf("| elements | file MB | WriteDxfFile s | ReadDxfFile s | elements read | ezdxf readfile s | "
                "ezdxf peak MiB | ezdxf entities | audit errors | audit fixes | peak MiB (ours) |\n"
                "|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|---:|\n");
    for (int r = 0; r < rounds; ++r) {
        CUsinagesDoc doc;
        if (!doc.OnNewDocument()) {
            std::fprintf(stderr, "no document\n");
            return 1;
        }
        Fill(doc.GetGeomPool()->geometry, n);
        const std::string path = home + "/export.dxf";
        double t0 = Wall();
        const bool written = doc.WriteDxfFile(path.c_str());
        const double write = Wall() - t0;
        if (!written) {
            std::fprintf(stderr, "the export failed\n");
            return 1;
        }
        const double mb = static_cast<double>(std::filesystem::file_size(path)) / 1e6;
        CDxfImport imp;
        t0 = Wall();
        const int rc = ReadDxfFile(&imp, path.c_str());
        const double read = Wall() - t0;
        const int got = imp.m_Elements.GetCount();
        std::map<std::string, int> kinds;
        for (POSITION pos = imp.m_Elements.GetHeadPosition(); pos;)
            ++kinds[imp.m_Elements.GetNext(pos)->GetRuntimeClass()->m_lpszClassName];
        std::string read_kinds;
        for (const auto& [k, c] : kinds)
            read_kinds += " " + k + " " + std::to_string(c);
        // The counts are taken by now; the elements are freed before the python process starts and
        // before the next round.
        imp.m_Elements.DeleteAll();
        const std::string ez = Ezdxf(path);
        double ezRead = 0, ezPeak = 0;
        long ezCount = 0, errors = -1, fixes = -1;
        // Anything but five numbers at the start, such as an error text, counts as not parsed, and
        // the row then shows the raw text instead.
        const bool parsed = std::sscanf(ez.c_str(), "%lf %lf %ld %ld %ld", &ezRead, &ezPeak, &ezCount, &errors, &fixes) == 5;
        if (parsed)
            std::printf("| %ld | %.1f | %.2f | %.2f | %d%s | %.2f | %.0f | %ld | %ld | %ld | %.0f |\n", n, mb, write, read,
                        got, rc ? "" : " (failed)", ezRead, ezPeak, ezCount, errors, fixes, PeakKiB() / 1024.0);
        else
            std::printf("| %ld | %.1f | %.2f | %.2f | %d%s | ezdxf: %s |\n", n, mb, write, read, got,
                        rc ? "" : " (failed)", ez.c_str());
        const size_t eol = ez.find('\n');
        std::printf("\nread back by ReadDxfFile:%s\nentities by ezdxf: %s\n", read_kinds.c_str(),
                    eol == std::string::npos ? "" : ez.substr(eol + 1).c_str());
        std::fflush(stdout);
    }
    SetDocumentHost(nullptr);
    std::filesystem::remove_all(home);
    return 0;
}
