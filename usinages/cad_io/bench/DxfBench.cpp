// The DXF benchmark: writes a drawing of LINE, ARC, LWPOLYLINE (with bulges) and SPLINE
// entities on 20 layers (with the subclass markers that ezdxf needs), reads it with
// ReadDxfFile (the guard pass included) and runs the overlap check that the document runs
// after every DXF import.
//   dxf_bench [scratch folder] [scale, 1 = about 100 MB] [skip-overlap]
//   dxf_bench growth [scratch folder]   random lines, 5 000 to 160 000: read and check times
//   dxf_bench census [scratch folder]   the 96 MB drawing (260 000 LINE, 180 000 ARC, 30 000
//                                       SPLINE) opened whole, beside ezdxf's readfile
//   dxf_bench lines N PATH              writes the drawing of N random lines of the growth run
//   dxf_bench read PATH                 reads a drawing and checks it (one row, ezdxf beside)
//   dxf_bench reads N PATH              ReadDxfFile alone N times: each time, the least, the median
//   dxf_bench census-file PATH          writes the census drawing
//   dxf_bench sheet-file SCALE PATH     writes the drawing of the first form at that scale
//   dxf_bench after N PATH              what the open does after the reader, N times on a fresh
//                                       read each: the overlap check and the packing of an empty
//                                       pool's index (each time, the least, the median)
// The census and growth runs also time ezdxf (python3-ezdxf) on the same file when it is
// installed: its readfile in a process of its own, with that process's peak memory.
#include <sys/resource.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <string>
#include <vector>

#include "cad_io/DxfImport.h"
#include "contours/ChainOverlap.h"
#include "geometry/GrElemTree.h"

namespace {

double Now()
{
    timespec t{};
    clock_gettime(CLOCK_PROCESS_CPUTIME_ID, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

long PeakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

void Write(const std::string& path, double scale)
{
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n20\n", f);
    for (int l = 0; l < 20; ++l)
        std::fprintf(f, "0\nLAYER\n2\nL%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n", l, 1 + l);
    std::fputs("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    const long lines = std::lround(600000 * scale), arcs = std::lround(200000 * scale),
               polys = std::lround(50000 * scale), splines = std::lround(10000 * scale);
    for (long i = 0; i < lines; ++i) {
        const double x = (i % 1000) * 10.0, y = (i / 1000) * 10.0;
        std::fprintf(f, "0\nLINE\n8\nL%ld\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n", i % 20, x, y,
                     x + 7.25, y + 3.5);
    }
    for (long i = 0; i < arcs; ++i)
        std::fprintf(f, "0\nARC\n8\nL%ld\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n%.6f\n50\n%.6f\n51\n%.6f\n", i % 20,
                     (i % 500) * 20.0, 20000.0 + (i / 500) * 20.0, 2.0 + (i % 7), (i * 13) % 360 * 1.0,
                     ((i * 13) % 360 + 90) % 360 * 1.0);
    for (long i = 0; i < polys; ++i) {
        std::fprintf(f, "0\nLWPOLYLINE\n100\nAcDbEntity\n8\nL%ld\n100\nAcDbPolyline\n90\n20\n70\n0\n", i % 20);
        const double x0 = (i % 200) * 50.0, y0 = 40000.0 + (i / 200) * 50.0;
        for (int v = 0; v < 20; ++v)
            std::fprintf(f, "10\n%.6f\n20\n%.6f\n42\n%.6f\n", x0 + v * 2.0, y0 + (v % 2) * 1.5, v % 3 == 0 ? 0.4 : 0.0);
    }
    for (long i = 0; i < splines; ++i) {
        const double x0 = (i % 100) * 40.0, y0 = 60000.0 + (i / 100) * 40.0;
        std::fprintf(f, "0\nSPLINE\n100\nAcDbEntity\n8\nL%ld\n100\nAcDbSpline\n70\n8\n71\n3\n72\n10\n73\n6\n74\n0\n", i % 20);
        for (double k : {0.0, 0.0, 0.0, 0.0, 0.33, 0.66, 1.0, 1.0, 1.0, 1.0})
            std::fprintf(f, "40\n%.6f\n", k);
        for (int c = 0; c < 6; ++c)
            std::fprintf(f, "10\n%.6f\n20\n%.6f\n30\n0.0\n", x0 + c * 5.0, y0 + (c % 2) * 8.0);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
}

// n lines of random ends in a square of 1000 (a fixed seed: the same file every run).
void WriteRandomLines(const std::string& path, long n)
{
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    unsigned long long x = 88172645463325252ULL;
    auto rnd = [&x]() {
        x ^= x << 13;
        x ^= x >> 7;
        x ^= x << 17;
        return (x >> 11) * (1000.0 / 9007199254740992.0);
    };
    for (long i = 0; i < n; ++i) {
        const double a = rnd(), b = rnd(), c = rnd(), d = rnd();
        std::fprintf(f, "0\nLINE\n8\n0\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n", a, b, c, d);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
}

// The census drawing: 260 000 LINE, 180 000 ARC and 30 000 SPLINE of 12 poles on 20 layers,
// spread over a sheet, with a share of lines and arcs drawn twice and collinear runs.
void WriteCensus(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "w");
    std::fputs("0\nSECTION\n2\nHEADER\n9\n$ACADVER\n1\nAC1015\n0\nENDSEC\n0\nSECTION\n2\nTABLES\n0\nTABLE\n2\nLAYER\n70\n20\n", f);
    for (int l = 0; l < 20; ++l)
        std::fprintf(f, "0\nLAYER\n2\nL%d\n70\n0\n62\n%d\n6\nCONTINUOUS\n", l, 1 + l);
    std::fputs("0\nENDTAB\n0\nENDSEC\n0\nSECTION\n2\nENTITIES\n", f);
    const char* handleless = "100\nAcDbEntity\n";
    for (long i = 0; i < 260000; ++i) {
        const long k = i % 250000;  // the last 10 000 again: duplicates
        const double x = (k % 500) * 12.0, y = (k / 500) * 12.0;
        std::fprintf(f, "0\nLINE\n%s8\nL%ld\n100\nAcDbLine\n10\n%.6f\n20\n%.6f\n30\n0.0\n11\n%.6f\n21\n%.6f\n31\n0.0\n",
                     handleless, k % 20, x, y, x + (k % 3 == 0 ? 12.0 : 7.25), y + (k % 3 == 0 ? 0.0 : 3.5));
    }
    for (long i = 0; i < 180000; ++i) {
        const long k = i % 175000;
        std::fprintf(f, "0\nARC\n%s8\nL%ld\n100\nAcDbCircle\n10\n%.6f\n20\n%.6f\n30\n0.0\n40\n%.6f\n100\nAcDbArc\n50\n%.6f\n51\n%.6f\n",
                     handleless, k % 20, (k % 400) * 15.0, 8000.0 + (k / 400) * 15.0, 2.0 + (k % 5),
                     (k * 13) % 360 * 1.0, ((k * 13) % 360 + 120) % 360 * 1.0);
    }
    for (long i = 0; i < 30000; ++i) {
        const double x0 = (i % 150) * 40.0, y0 = 16000.0 + (i / 150) * 40.0;
        std::fprintf(f, "0\nSPLINE\n%s8\nL%ld\n100\nAcDbSpline\n70\n8\n71\n3\n72\n16\n73\n12\n74\n0\n", handleless, i % 20);
        for (double k : {0.0, 0.0, 0.0, 0.0, 0.111, 0.222, 0.333, 0.444, 0.555, 0.666, 0.777, 0.888, 1.0, 1.0, 1.0, 1.0})
            std::fprintf(f, "40\n%.6f\n", k);
        for (int c = 0; c < 12; ++c)
            std::fprintf(f, "10\n%.6f\n20\n%.6f\n30\n0.0\n", x0 + c * 3.0, y0 + (c % 2) * 6.0 + (c % 3) * 1.5);
    }
    std::fputs("0\nENDSEC\n0\nEOF\n", f);
    std::fclose(f);
}

double Wall()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// ezdxf's readfile on the file in a process of its own: "seconds peak-MiB", or "" without ezdxf.
std::string Ezdxf(const std::string& path)
{
    const std::string cmd = "/usr/bin/python3 -c \"import time,resource,sys,ezdxf;t=time.time();"
                            "d=ezdxf.readfile(sys.argv[1]);print('%.2f %.0f'%(time.time()-t,"
                            "resource.getrusage(resource.RUSAGE_SELF).ru_maxrss/1024.0))\" '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return "";
    char buf[128] = "";
    if (!std::fgets(buf, sizeof buf, p))
        buf[0] = 0;
    pclose(p);
    std::string s = buf;
    while (!s.empty() && (s.back() == '\n' || s.back() == '\r'))
        s.pop_back();
    return s;
}

long FileSize(const std::string& path)
{
    FILE* f = std::fopen(path.c_str(), "rb");
    if (!f)
        return 0;
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    return size;
}

// Reads the file and runs the overlap check as the document's DXF open does; one table row.
void OpenRow(const std::string& path, const char* label)
{
    CDxfImport imp;
    double w0 = Wall();
    const int rc = ReadDxfFile(&imp, path.c_str());
    const double read = Wall() - w0;
    const long peak = PeakKiB();
    const int n = imp.m_Elements.GetCount();
    w0 = Wall();
    Chain_Check_Overlap_3D(imp.m_Elements);
    const double check = Wall() - w0;
    const std::string ez = Ezdxf(path);
    std::printf("| %s | %.1f | %d%s | %d | %.3f | %.3f | %.3f | %.2f | %.0f | %s |\n", label, FileSize(path) / 1e6, n,
                rc ? "" : " (failed)", imp.m_Elements.GetCount(), read, check, read + check, (read + check) / read,
                peak / 1024.0, ez.empty() ? "not installed" : ez.c_str());
    std::fflush(stdout);
    imp.m_Elements.DeleteAll();
}

const char kOpenHead[] =
    "| drawing | file MB | elements read | after the check | ReadDxfFile s | Chain_Check_Overlap_3D s | open s | "
    "open / read | peak MiB (ours) | ezdxf readfile s, peak MiB |\n|---|---:|---:|---:|---:|---:|---:|---:|---:|---|\n";

}  // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::string(argv[1]) == "census-file") {
        WriteCensus(argv[2]);
        return 0;
    }
    if (argc > 3 && std::string(argv[1]) == "lines") {
        WriteRandomLines(argv[3], std::atol(argv[2]));
        return 0;
    }
    if (argc > 3 && std::string(argv[1]) == "reads") {
        // The reader's own time, several times over: the machine's noise shows in the spread.
        const int n = std::max(1, std::atoi(argv[2]));
        std::vector<double> times;
        for (int i = 0; i < n; ++i) {
            CDxfImport imp;
            const double w0 = Wall();
            ReadDxfFile(&imp, argv[3]);
            times.push_back(Wall() - w0);
            imp.m_Elements.DeleteAll();
        }
        std::printf("ReadDxfFile s:");
        for (double t : times)
            std::printf(" %.3f", t);
        std::sort(times.begin(), times.end());
        std::printf("\nleast %.4f median %.4f\n", times.front(), times[times.size() / 2]);
        return 0;
    }
    if (argc > 3 && std::string(argv[1]) == "after") {
        const int n = std::max(1, std::atoi(argv[2]));
        std::vector<double> check, pool;
        for (int i = 0; i < n; ++i) {
            CDxfImport imp;
            ReadDxfFile(&imp, argv[3]);
            double w0 = Wall();
            Chain_Check_Overlap_3D(imp.m_Elements);
            check.push_back(Wall() - w0);
            CGrElemTree into;
            w0 = Wall();
            into.AddTailList(&imp.m_Elements);
            pool.push_back(Wall() - w0);
            into.RemoveAll();
            imp.m_Elements.DeleteAll();
        }
        for (std::vector<double>* times : {&check, &pool}) {
            std::printf("%s s:", times == &check ? "Chain_Check_Overlap_3D" : "pool AddTailList");
            for (double t : *times)
                std::printf(" %.4f", t);
            std::sort(times->begin(), times->end());
            std::printf("\nleast %.4f median %.4f\n", times->front(), (*times)[times->size() / 2]);
        }
        return 0;
    }
    if (argc > 3 && std::string(argv[1]) == "sheet-file") {
        Write(argv[3], std::atof(argv[2]));
        return 0;
    }
    if (argc > 2 && std::string(argv[1]) == "read") {
        std::fputs(kOpenHead, stdout);
        OpenRow(argv[2], argv[2]);
        return 0;
    }
    if (argc > 1 && (std::string(argv[1]) == "growth" || std::string(argv[1]) == "census")) {
        const std::string dir = argc > 2 ? argv[2] : "/tmp";
        std::fputs(kOpenHead, stdout);
        if (std::string(argv[1]) == "growth") {
            for (long n : {5000L, 10000L, 20000L, 40000L, 80000L, 160000L}) {
                const std::string path = dir + "/dxf_bench_lines.dxf";
                WriteRandomLines(path, n);
                char label[64];
                std::snprintf(label, sizeof label, "%ld random lines", n);
                OpenRow(path, label);
                std::remove(path.c_str());
            }
        } else {
            const std::string path = dir + "/dxf_bench_census.dxf";
            WriteCensus(path);
            OpenRow(path, "census");
            std::remove(path.c_str());
        }
        return 0;
    }
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const double scale = argc > 2 ? std::atof(argv[2]) : 1.0;
    const std::string path = dir + "/dxf_bench.dxf";
    Write(path, scale);
    FILE* f = std::fopen(path.c_str(), "rb");
    std::fseek(f, 0, SEEK_END);
    const long size = std::ftell(f);
    std::fclose(f);
    const long before = PeakKiB();
    CDxfImport imp;
    double t0 = Now();
    const int rc = ReadDxfFile(&imp, path.c_str());
    const double read = Now() - t0;
    const long after = PeakKiB();
    double overlap = -1;
    if (argc <= 3) {
        t0 = Now();
        Chain_Check_Overlap_3D(imp.m_Elements);
        overlap = Now() - t0;
    }
    std::printf("| file MB | ReadDxfFile s CPU | peak MiB before | peak MiB after read | elements | "
                "Chain_Check_Overlap_3D s CPU |\n|---|---|---|---|---|---|\n");
    char ov[32] = "not run";
    if (overlap >= 0)
        std::snprintf(ov, sizeof ov, "%.2f", overlap);
    std::printf("| %.1f | %.2f | %.0f | %.0f | %d%s | %s |\n", size / 1e6, read, before / 1024.0, after / 1024.0,
                imp.m_Elements.GetCount(), rc ? "" : " (failed)", ov);
    imp.m_Elements.DeleteAll();
    std::remove(path.c_str());
    return 0;
}
