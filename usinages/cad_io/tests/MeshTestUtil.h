// Helpers of the mesh reader tests: fixtures written to a scratch folder, reads with the
// standard output captured, and the tables of the groups read.
#pragma once

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"

// Memory-backed when the system has it: rewriting a file thousands of times on a disk is slow.
// A folder of this process's own, removed at its end: fixtures keep fixed names, and another
// run of the tests (another clone, another user) writes files of those names at the same time.
inline std::string ScratchFolder()
{
    struct Folder {
        std::string path;
        Folder()
        {
            std::string pattern =
                (access("/dev/shm", W_OK) == 0 ? std::string("/dev/shm/") : testing::TempDir()) + "mivo_mesh_XXXXXX";
            path = mkdtemp(pattern.data()) ? pattern + "/" : testing::TempDir();
        }
        ~Folder()
        {
            std::error_code ignored;
            if (path != testing::TempDir())
                std::filesystem::remove_all(path, ignored);
        }
    };
    static const Folder folder;
    return folder.path;
}

// Writes the bytes to a file of that name in the test's scratch folder; answers its path.
inline std::string WriteFixture(const std::string& name, const std::string& bytes)
{
    const std::string path = ScratchFolder() + "mivo_mesh_" + name;
    std::ofstream out(path, std::ios::binary);
    out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    return path;
}

// One read of a fixture: the result, what went to standard output, and the reader.
struct MeshRead {
    int result = 0;
    std::string out;
    CMeshReader reader;

    CFacetGroup& Group(int i)
    {
        return *static_cast<CFacetGroup*>(reader.m_Groups.GetAt(reader.m_Groups.FindIndex(i)));
    }
    int Groups() const { return reader.m_Groups.GetCount(); }
    // Vertex indices of every facet of group i.
    std::vector<std::vector<int>> Facets(int i = 0)
    {
        std::vector<std::vector<int>> all;
        CFacetGroup& g = Group(i);
        for (int f = 0; f < g.GetFacetCount(); ++f) {
            std::vector<int> ids;
            for (int k = 0; k < g.GetFacet(f).GetCount(); ++k)
                ids.push_back(g.GetFacetIds(f, k));
            all.push_back(ids);
        }
        return all;
    }
};

inline void ReadMesh(MeshRead& r, const std::string& path)
{
    testing::internal::CaptureStdout();
    r.result = r.reader.Read(path.c_str());
    r.out = testing::internal::GetCapturedStdout();
}

inline void ReadText(MeshRead& r, const std::string& name, const std::string& text)
{
    ReadMesh(r, WriteFixture(name, text));
}

// Little-endian pieces of binary fixtures.
inline void PutU16(std::string& s, uint16_t v)
{
    s.push_back(static_cast<char>(v & 0xFF));
    s.push_back(static_cast<char>(v >> 8));
}
inline void PutU32(std::string& s, uint32_t v)
{
    for (int i = 0; i < 4; ++i)
        s.push_back(static_cast<char>((v >> (8 * i)) & 0xFF));
}
inline void PutF32(std::string& s, float f)
{
    uint32_t v;
    std::memcpy(&v, &f, 4);
    PutU32(s, v);
}
