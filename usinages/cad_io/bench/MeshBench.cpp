// The mesh benchmark: reads a binary STL of a million triangles and a text STL of a hundred
// thousand, slices them at mid-height and writes and reads their facet group records.
//   mesh_bench [scratch folder]
//   mesh_bench side [scratch folder] [rounds, 3]
//                         a text and a binary STL of a million triangles, each read by
//                         CMeshReader::Read and by assimp's raw import ("assimp info -r"),
//                         side by side in each round (wall-clock seconds, each in a process
//                         of its own)
//   mesh_bench read FILE [times, 1]
//                         FILE read by CMeshReader::Read in this process (to profile it)
// Each measurement runs in a child process of its own, so that its peak memory is its own.
#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <ctime>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "base/CArchive.h"
#include "base/CFile.h"
#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"
#include "geometry/ElemJoin.h"

namespace {

// Processor time of the process: the machine the figures come from is shared, and wall-clock
// times there vary with its load.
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

double Height(double x, double y)
{
    return 5.0 * std::sin(x / 10.0) * std::cos(y / 7.0) + 0.01 * x;
}

// A wavy surface of nx by ny squares, two triangles each.
void WriteSurface(const std::string& path, int nx, int ny, bool binary)
{
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) {
        std::perror(path.c_str());
        std::exit(1);
    }
    const double step = 0.5;
    auto point = [&](int i, int j, float* out) {
        const double x = i * step, y = j * step;
        out[0] = static_cast<float>(x);
        out[1] = static_cast<float>(y);
        out[2] = static_cast<float>(Height(x, y));
    };
    const unsigned count = static_cast<unsigned>(2 * nx * ny);
    if (binary) {
        char header[80] = "mesh_bench wavy surface";
        std::fwrite(header, 1, 80, f);
        const unsigned char c[4] = {static_cast<unsigned char>(count), static_cast<unsigned char>(count >> 8),
                                    static_cast<unsigned char>(count >> 16), static_cast<unsigned char>(count >> 24)};
        std::fwrite(c, 1, 4, f);
    } else {
        std::fprintf(f, "solid wavy\n");
    }
    for (int i = 0; i < nx; ++i)
        for (int j = 0; j < ny; ++j)
            for (int t = 0; t < 2; ++t) {
                // (i, j) (i+1, j) (i, j+1), then (i+1, j) (i+1, j+1) (i, j+1).
                float p[3][3];
                point(i + t, j, p[0]);
                point(i + 1, j + t, p[1]);
                point(i, j + 1, p[2]);
                if (binary) {
                    float rec[12] = {0, 0, 0};
                    std::memcpy(rec + 3, p, sizeof p);
                    std::fwrite(rec, 4, 12, f);  // little-endian machine
                    const char attr[2] = {0, 0};
                    std::fwrite(attr, 1, 2, f);
                } else {
                    std::fprintf(f, " facet normal 0 0 0\n  outer loop\n");
                    for (auto& v : p)
                        std::fprintf(f, "   vertex %.6f %.6f %.6f\n", v[0], v[1], v[2]);
                    std::fprintf(f, "  endloop\n endfacet\n");
                }
            }
    if (!binary)
        std::fprintf(f, "endsolid wavy\n");
    std::fclose(f);
}

void Measure(const std::string& path, const std::string& record)
{
    const long base = PeakKiB();
    double t0 = Now();
    CMeshReader* reader = new CMeshReader();
    // The reader's data check writes to standard output: it goes to /dev/null here.
    std::fflush(stdout);
    const int saved = dup(1);
    const int null = open("/dev/null", O_WRONLY);
    dup2(null, 1);
    close(null);
    const int result = reader->Read(path.c_str());
    std::fflush(stdout);
    dup2(saved, 1);
    close(saved);
    const double readTime = Now() - t0;
    const long peakRead = PeakKiB();
    if (result != 0 || reader->m_Groups.GetCount() != 1) {
        std::printf("read failed: %d\n", result);
        std::exit(1);
    }
    CFacetGroup* g = static_cast<CFacetGroup*>(reader->m_Groups.RemoveHead());
    delete reader;
    CVector lo, hi;
    g->GetBox(&lo, &hi);

    t0 = Now();
    CGrElemTreeList list;
    g->SliceAtZ(&list, 0.5 * (lo.z + hi.z));
    const double sliceTime = Now() - t0;
    int segments = 0;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        segments += list.GetNext(pos)->GetCount();
    const int profiles = list.GetCount();
    DeleteListElems(list);

    t0 = Now();
    {
        CFile file;
        if (!file.Open(record.c_str(), CFile::modeCreate | CFile::modeWrite)) {
            std::printf("cannot write %s\n", record.c_str());
            std::exit(1);
        }
        CArchive ar(&file, CArchive::store);
        g->Serialize(ar);
        ar.Close();
        file.Close();
    }
    const double writeTime = Now() - t0;
    FILE* rf = std::fopen(record.c_str(), "rb");
    std::fseek(rf, 0, SEEK_END);
    const long size = std::ftell(rf);
    std::fclose(rf);

    t0 = Now();
    CFacetGroup back;
    {
        CFile file;
        file.Open(record.c_str(), CFile::modeRead);
        CArchive ar(&file, CArchive::load);
        CString line;
        ar.ReadString(line);
        back.Serialize(ar);
    }
    const double readRecordTime = Now() - t0;
    const bool same = back.GetVertexCount() == g->GetVertexCount() && back.GetFacetCount() == g->GetFacetCount();

    std::printf("| %s | %.2f | %.0f | %.0f | %d | %d | (%.3f, %.3f, %.3f) - (%.3f, %.3f, %.3f) | %.1f | %d / %d | "
                "%.2f | %.1f | %.2f | %s |\n",
                path.substr(path.rfind('/') + 1).c_str(), readTime, base / 1024.0, peakRead / 1024.0,
                g->GetVertexCount(), g->GetFacetCount(), lo.x, lo.y, lo.z, hi.x, hi.y, hi.z, sliceTime * 1000.0,
                profiles, segments, writeTime, size / 1048576.0, readRecordTime, same ? "same tables" : "DIFFERENT");
    delete g;
}

void InChild(const std::string& path, const std::string& record)
{
    std::fflush(stdout);
    const pid_t pid = fork();
    if (pid == 0) {
        Measure(path, record);
        std::fflush(stdout);
        _exit(0);
    }
    int status = 0;
    waitpid(pid, &status, 0);
}

double Wall()
{
    timespec t{};
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

// Our reader on the file in a child process: wall-clock seconds, or -1 when it failed.
double OursWall(const std::string& path)
{
    std::fflush(stdout);
    const double t0 = Wall();
    const pid_t pid = fork();
    if (pid == 0) {
        const int null = open("/dev/null", O_WRONLY);
        dup2(null, 1);
        CMeshReader reader;
        const int result = reader.Read(path.c_str());
        _exit(result == 0 && !reader.m_Groups.IsEmpty() ? 0 : 1);
    }
    int status = 0;
    waitpid(pid, &status, 0);
    const double t = Wall() - t0;
    return WIFEXITED(status) && WEXITSTATUS(status) == 0 ? t : -1;
}

double AssimpWall(const std::string& path)
{
    const double t0 = Wall();
    const int rc = std::system(("assimp info '" + path + "' -r -s >/dev/null 2>&1").c_str());
    const double t = Wall() - t0;
    return rc == 0 ? t : -1;
}

int Side(const std::string& dir, int rounds)
{
    const std::string text = dir + "/mesh_side_1M_text.stl", bin = dir + "/mesh_side_1M_bin.stl";
    WriteSurface(text, 1000, 500, false);
    WriteSurface(bin, 1000, 500, true);
    std::printf("| round | file | ours s | assimp -r s | ours / assimp |\n|---:|---|---:|---:|---:|\n");
    for (int r = 1; r <= rounds; ++r)
        for (const std::string& f : {text, bin}) {
            const double ours = OursWall(f), theirs = AssimpWall(f);
            std::printf("| %d | %s | %.2f | %.2f | %.2f |\n", r, f == text ? "1M triangles, text" : "1M triangles, binary",
                        ours, theirs, theirs > 0 ? ours / theirs : 0.0);
            std::fflush(stdout);
        }
    std::remove(text.c_str());
    std::remove(bin.c_str());
    return 0;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 && std::strcmp(argv[1], "read") == 0) {
        const int times = argc > 3 ? std::max(1, std::atoi(argv[3])) : 1;
        for (int i = 0; i < times; ++i) {
            const double t0 = Now();
            CMeshReader reader;
            const int null = open("/dev/null", O_WRONLY), saved = dup(1);
            dup2(null, 1);
            const int result = reader.Read(argv[2]);
            std::fflush(stdout);
            dup2(saved, 1);
            close(saved);
            close(null);
            int facets = 0;
            for (POSITION pos = reader.m_Groups.GetHeadPosition(); pos;)
                facets += static_cast<CFacetGroup*>(reader.m_Groups.GetNext(pos))->GetFacetCount();
            std::printf("%s: result %d, %d facets, %.3f s CPU\n", argv[2], result, facets, Now() - t0);
        }
        return 0;
    }
    if (argc > 1 && std::strcmp(argv[1], "side") == 0)
        return Side(argc > 2 ? argv[2] : "/tmp", argc > 3 ? std::max(1, std::atoi(argv[3])) : 3);
    const std::string dir = argc > 1 ? argv[1] : "/tmp";
    const std::string bin = dir + "/mesh_bench_1M.stl", text = dir + "/mesh_bench_100k.stl";
    WriteSurface(bin, 1000, 500, true);
    WriteSurface(text, 250, 200, false);
    std::printf("| file | read s CPU | memory before MiB | peak after read MiB | vertices | facets | box | "
                "SliceAtZ ms CPU | profiles / segments | record write s CPU | record MiB | record read s CPU | round trip |\n"
                "|---|---:|---:|---:|---:|---:|---|---:|---:|---:|---:|---:|---|\n");
    InChild(bin, dir + "/mesh_bench_1M.rec");
    InChild(text, dir + "/mesh_bench_100k.rec");
    return 0;
}
