// The mesh reader's frame: format dispatch, tables, the data check and the face helpers that
// every format reader shares.
#include "cad_io/MeshReader.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <stdio_ext.h>

#include "base/filesys.h"
#include "base/pathsplit.h"
#include "cad_io/FacetGroup.h"

namespace {

// A mesh file opened for one thread's reading: its stream takes no lock for each line (which
// every stdio call takes once the process has a second thread), and reads in large blocks.
FILE* OpenMeshFile(const char* path, const char* mode)
{
    FILE* f = std::fopen(path, mode);
    if (f) {
        // The caller now does the locking, so a stream opened here must stay with one thread at a
        // time.
        __fsetlocking(f, FSETLOCKING_BYCALLER);
        // A null buffer makes the C library allocate the 1 MiB block itself. This must come before
        // the first read, since setvbuf is only valid on a stream that has not been used yet.
        std::setvbuf(f, nullptr, _IOFBF, 1 << 20);
    }
    return f;
}

}  // namespace

namespace {

// Every vertex takes at least this many bytes of a file, in any of the formats.
constexpr long long VERTEX_MIN_BYTES = 6;
// Smallest step by which AddVertex grows a vertex table, and the count from which it starts to
// project the total from the share of the file read.
constexpr int VERTEX_ROOM = 5000;

// The extension comes back in capitals and without its dot, so "part.stl" gives "STL" and Read can
// compare plain strings.
CString UpperExtension(const char* name)
{
    CString ext;
    SplitPath(name, nullptr, nullptr, nullptr, &ext);
    ext.MakeUpper();
    return ext;
}

// Measures by seeking to the end, then puts the position back so that the caller's reading is not
// disturbed. Zero stands for a failure as well as for an empty file.
long long FileSize(FILE* f)
{
    const long here = std::ftell(f);
    if (std::fseek(f, 0, SEEK_END) != 0)
        return 0;
    const long size = std::ftell(f);
    std::fseek(f, here, SEEK_SET);
    return size < 0 ? 0 : size;
}

} // namespace

CMeshReader::CMeshReader()
{
    m_VertexNormals.reserve(0);
}

// The reader owns the groups through untyped list pointers, so each one needs the cast for its
// destructor to run. GetNext moves pos on before the delete.
CMeshReader::~CMeshReader()
{
    for (POSITION pos = m_Groups.GetHeadPosition(); pos;)
        delete static_cast<CFacetGroup*>(m_Groups.GetNext(pos));
    m_Groups.RemoveAll();
}

// Clears what the last file left in the tables and counters. The group list is not touched, so
// groups already read stay in front of those of the next file.
void CMeshReader::InitData()
{
    m_ColorCount = 0;
    m_LineCount = 0;
    m_MaterialCount = 0;
    m_TextureCount = 0;
    m_ObjectCount = 0;
    m_VertexNormalCount = 0;
    m_TexCoordCount = 0;
    m_LineVertex.clear();
    m_LineMaterial.clear();
    m_AnimationName.Empty();
    m_ColorBinding = "DEFAULT";
    m_NormalBinding = "DEFAULT";
    m_TextureBinding = "DEFAULT";
    // The name tables are filled to their full size at once, so an index below the maximum is
    // valid even when no material or texture has been read.
    m_MaterialNames.assign(MESH_MATERIAL_MAX, CString("Material_0000"));
    m_MaterialRgba.clear();
    m_TextureNames.assign(MESH_TEXTURE_MAX, CString("Texture_0000"));
    m_ObjectName = "tornvale";
    m_MaterialName.Empty();
    m_NameBuffer.Empty();
    m_Origin.Set(0, 0, 0);
    m_Pivot.Set(0, 0, 0);
    m_Colors.clear();
    m_VertexNormals.clear();
    m_TexU.clear();
    m_TexV.clear();
    m_Transform.SetIdentity();
    for (CString& l : m_LevelNames)
        l.Empty();
    m_LevelNames[0] = "Top";
}

// Cuts the counts back to the table limits, with a warning on standard output, and gives empty
// names their default. It never fails the import.
void CMeshReader::CheckData()
{
    if (m_ColorCount > MESH_COLOR_MAX) {
        std::printf("\nDATA_CHECK - Warning!\n  The input data requires %d colors.\n", m_ColorCount);
        std::printf("  There was only room for %d\n", MESH_COLOR_MAX);
        std::printf("  To correct this problem, you can change the internal\n"
                    "  value of COLOR_MAX, recompile, and rerun the program.\n");
        m_ColorCount = MESH_COLOR_MAX;
    }
    if (m_LineCount > MESH_LINES_MAX) {
        std::printf("\nDATA_CHECK - Warning!\n  The input data requires %d line items.\n", m_LineCount);
        std::printf("  There was only room for %d.\n", MESH_LINES_MAX);
        std::printf("  To correct this problem, you can change the internal\n"
                    "  value of LINES_MAX, recompile, and rerun the program.\n");
        // AddLineItem stores no more than this many items but goes on counting, so the cut makes
        // the count agree with the two vectors again.
        m_LineCount = MESH_LINES_MAX;
    }
    for (CString& n : m_MaterialNames)
        if (n.IsEmpty())
            n = "Material_0000";
    for (CString& n : m_TextureNames)
        if (n.IsEmpty())
            n = "Texture_0000";
    std::printf("\nDATA_CHECK - Data checked.\n");
}

// Returns 0 on success, -1 for a name without extension, -2 when the file cannot be opened, -3 for
// an unknown extension, otherwise the format reader's own non-zero result. Each failure is also
// entered in m_Report.
int CMeshReader::Read(const char* path)
{
    m_Report.Reset(PathFindFileName(path ? path : ""));
    const CString ext = UpperExtension(path);
    if (ext.IsEmpty()) {
        m_Report.Fail(IMPORT_UNKNOWN_FORMAT);
        return -1;
    }
    InitData();
    m_BadDataCount = 0;
    m_TextLineCount = 0;

    const bool known = IsMeshFile(path);
    const bool binary = ext == "3DS" || ext == "STLB" || ext == "TRIB";
    const std::string posix = ResolvePath(path);
    FILE* f = OpenFile(posix.c_str(), binary ? "rb" : "r");
    if (!f) {
        m_Report.Fail(IMPORT_CANNOT_OPEN);
        return -2;
    }
    // Must be known before any format reader runs: the vertex room, the line block size, BytesLeft
    // and the binary STL test all rest on it.
    m_FileSize = FileSize(f);
    if (!known) {
        std::fclose(f);
        m_Report.Fail(IMPORT_UNKNOWN_FORMAT);
        return -3;
    }

    int result = 0;
    if (ext == "3DS") {
        result = ReadTds(f);
    } else if (ext == "ASE") {
        result = ReadAse(f);
    } else if (ext == "BYU") {
        result = ReadByu(f);
    } else if (ext == "DXF") {
        result = ReadDxf(f);
    } else if (ext == "GMOD") {
        result = ReadGmod(f);
    } else if (ext == "HRC") {
        result = ReadHrc(f);
    } else if (ext == "IV") {
        result = ReadIv(f);
    } else if (ext == "OBJ") {
        result = ReadObj(f);
    } else if (ext == "OFF") {
        result = ReadOff(f);
    } else if (ext == "SMF") {
        result = ReadSmf(f);
    } else if (ext == "STL" || ext == "STLA") {
        // Marks where this file's groups begin, so that the fallback below counts and deletes only
        // what the text attempt added.
        const int groupsBefore = m_Groups.GetCount();
        result = ReadStlText(f);
        if (result != 0) {
            // A text reader that fails goes over to the binary reader only when the file is
            // a binary STL by its size, or when it read no vertex: a damaged text file keeps
            // what it read instead of becoming triangles made of its characters.
            int verticesRead = 0;
            POSITION pos = m_Groups.FindIndex(groupsBefore);
            while (pos)
                verticesRead += static_cast<CFacetGroup*>(m_Groups.GetNext(pos))->GetVertexCount();
            unsigned char head[84];
            std::fseek(f, 0, SEEK_SET);
            // A binary STL has an 80-byte header, a little-endian 32-bit triangle count and 50
            // bytes for each triangle. With a count of 12 the file must be exactly 84 + 600 = 684
            // bytes long. The sum is done in 64 bits, so a huge count cannot wrap round to a
            // matching size.
            const bool sized = std::fread(head, 1, 84, f) == 84 &&
                               84 + 50 * static_cast<long long>(head[80] | head[81] << 8 | head[82] << 16 |
                                                                static_cast<uint32_t>(head[83]) << 24) == m_FileSize;
            if (m_FileSize >= 84 && (sized || verticesRead == 0)) {
                // The groups of the text attempt go first, otherwise their remains would stand
                // beside the triangles of the binary pass.
                while (m_Groups.GetCount() > groupsBefore)
                    delete static_cast<CFacetGroup*>(m_Groups.RemoveTail());
                // The file name is copied out before the report that holds it is reset, then
                // handed back to it.
                const CString file = m_Report.m_FileName;
                m_Report.Reset(file);
                std::fclose(f);
                f = OpenFile(posix.c_str(), "rb");
                if (!f) {
                    m_Report.Fail(IMPORT_CANNOT_OPEN);
                    return -2;
                }
                result = ReadStlBinary(f);
            }
        }
    } else if (ext == "STLB") {
        result = ReadStlBinary(f);
        if (result != 0) {
            std::fclose(f);
            f = OpenFile(posix.c_str(), "r");
            if (!f) {
                m_Report.Fail(IMPORT_CANNOT_OPEN);
                return -2;
            }
            result = ReadStlText(f);
        }
    } else if (ext == "TRI" || ext == "TRIA") {
        result = ReadTriText(f);
    } else if (ext == "TRIB") {
        result = ReadTriBinary(f);
    } else if (ext == "VLA") {
        result = ReadVla(f);
    } else if (ext == "WRL") {
        result = ReadWrl(f);
    }
    std::fclose(f);

    // Counted before the result is looked at, so the report of a damaged file also tells how many
    // facets were kept.
    int facets = 0;
    for (POSITION pos = m_Groups.GetHeadPosition(); pos;)
        facets += static_cast<CFacetGroup*>(m_Groups.GetNext(pos))->GetFacetCount();
    m_Report.m_Elements = facets;
    if (result != 0) {
        // A line number is given only when the format reader works by lines; otherwise the place
        // is 0.
        m_Report.Fail(IMPORT_DAMAGED, m_PlaceIsLine ? m_TextLineCount : 0);
        return result;
    }
    m_Transform.SetIdentity();
    CheckData();
    // A mesh without materials gets one light grey, opaque entry, so that material 0 always exists
    // after a successful read.
    if (m_MaterialCount < 1) {
        m_MaterialCount = 1;
        m_MaterialNames[0] = "Material_0000";
        // Grows the table to four floats at least and never shortens a longer one, which keeps the
        // four writes below in range.
        m_MaterialRgba.resize(std::max<size_t>(m_MaterialRgba.size(), 4));
        m_MaterialRgba[0] = 0.7f;
        m_MaterialRgba[1] = 0.7f;
        m_MaterialRgba[2] = 0.7f;
        m_MaterialRgba[3] = 1.0f;
    }
    for (POSITION pos = m_Groups.GetHeadPosition(); pos;)
        static_cast<CFacetGroup*>(m_Groups.GetNext(pos))->ComputeBox();
    return 0;
}

// ---- groups, vertices, faces ---------------------------------------------------------------

CFacetGroup* CMeshReader::NewGroup(int vertexRoom)
{
    // The new group belongs to m_Groups from here on; callers get a pointer to use, and remove the
    // group through DeleteGroup.
    auto* g = new CFacetGroup();
    // Limits the room asked for by what the file could hold: 600 bytes give 600 / 6 + 16 = 116
    // vertices. A false count in a file header thus cannot reserve a huge table, and the 16 leave
    // some room for a tiny file.
    const long long fits = m_FileSize / VERTEX_MIN_BYTES + 16;
    g->ReserveVertices(static_cast<int>(std::min<long long>(vertexRoom, fits)));
    m_Groups.AddTail(g);
    m_BadVertex.clear();
    m_BadVertexGroup = g;
    return g;
}

// Unlinks the group before freeing it, and forgets its bad vertices so that m_BadVertexGroup does
// not go on pointing at freed memory.
void CMeshReader::DeleteGroup(CFacetGroup* g)
{
    POSITION pos = m_Groups.Find(g);
    if (pos)
        m_Groups.RemoveAt(pos);
    delete g;
    if (m_BadVertexGroup == g) {
        m_BadVertexGroup = nullptr;
        m_BadVertex.clear();
    }
}

// Appends a vertex and returns its index. One with an infinite or NaN coordinate is stored too,
// since leaving it out would shift the indices of all later vertices; it is only marked, and
// FaceUsable refuses the faces that use it.
int CMeshReader::AddVertex(CFacetGroup* g, const CVector& p)
{
    const int n = g->GetVertexCount();
    if (n >= g->GetVertexRoom()) {
        // Room in steps of at least 5000 (half the table beyond that), never more than the
        // vertices that the file can hold. Text lines give the share of the file read: the
        // room then grows once to the vertices the whole file holds at the rate so far, and
        // by an eighth at least.
        const long long fits = m_FileSize / VERTEX_MIN_BYTES + 16;
        long long want = n + std::max(VERTEX_ROOM, n / 2);
        const long long read = LineBytesRead();
        if (read > 0 && n >= VERTEX_ROOM) {
            // Example: 10000 vertices after 250000 bytes of a 1000000-byte file project to 40000,
            // and with 1/32 to spare want becomes 41250. The product is taken in double, so it
            // cannot overflow an integer.
            const long long projected = static_cast<long long>(static_cast<double>(n) * m_FileSize / read);
            want = std::max<long long>(n + std::max(VERTEX_ROOM, n / 8), projected + projected / 32);
        }
        want = std::min<long long>(want, fits);
        // The limit by file size may fall at or below n, so n + 1 makes sure that the vertex in
        // hand still has its place.
        g->ReserveVertices(static_cast<int>(std::max<long long>(want, n + 1)));
    }
    const int at = g->AddVertex(p);
    if (!std::isfinite(p.x) || !std::isfinite(p.y) || !std::isfinite(p.z)) {
        // The list holds the indices of one group at a time. Marks of another group must go, or
        // they would be taken for vertices of this one.
        if (m_BadVertexGroup != g) {
            m_BadVertex.clear();
            m_BadVertexGroup = g;
        }
        // Indices are handed out in rising order, so the list stays sorted, as the binary search
        // in FaceUsable needs.
        m_BadVertex.push_back(at);
    }
    return at;
}

// Marks at or above n leave with their vertices. Left in place, they would condemn the good
// vertices that later get the same indices, and would break the rising order of the list.
void CMeshReader::TruncateVertices(CFacetGroup* g, int n)
{
    g->SetVertexCount(n);
    if (m_BadVertexGroup == g)
        while (!m_BadVertex.empty() && m_BadVertex.back() >= n)
            m_BadVertex.pop_back();
}

// Indices count from 0 within the group. A single index out of range, or one marked bad, makes the
// whole face unusable.
bool CMeshReader::FaceUsable(const CFacetGroup* g, const int* ids, int n)
{
    const int nv = g->GetVertexCount();
    for (int i = 0; i < n; ++i) {
        if (ids[i] < 0 || ids[i] >= nv)
            return false;
        if (m_BadVertexGroup == g && !m_BadVertex.empty() &&
            std::binary_search(m_BadVertex.begin(), m_BadVertex.end(), ids[i]))
            return false;
    }
    return true;
}

void CMeshReader::RefuseFace()
{
    if (m_PlaceIsLine) {
        m_Report.CountDamagedLine(m_TextLineCount);
    } else {
        CString place;
        place.Format("face %d", m_Place);
        m_Report.CountDamaged(place);
    }
}

// Splits a polygon into triangles round its first corner and returns how many were added. Corners
// 10 to 14 give (10,11,12), (10,12,13) and (10,13,14). Fewer than three corners add nothing and
// report nothing; one unusable corner refuses the whole polygon, counted as a single damaged face.
int CMeshReader::AddFan(CFacetGroup* g, const int* ids, int n)
{
    if (n < 3)
        return 0;
    if (!FaceUsable(g, ids, n)) {
        RefuseFace();
        return 0;
    }
    int added = 0;
    for (int k = 1; k + 1 < n; ++k) {
        const int tri[3] = {ids[0], ids[k], ids[k + 1]};
        if (g->AddPolygonFacet(g->GetFacetCount(), tri, 3))
            ++added;
        else
            m_Report.CountDropped("triangles de surface nulle");
    }
    return added;
}

// Unlike AddFan, this keeps the polygon as one facet, so it is added or dropped as a whole.
bool CMeshReader::AddPolygon(CFacetGroup* g, const int* ids, int n)
{
    if (!FaceUsable(g, ids, n)) {
        RefuseFace();
        return false;
    }
    if (g->AddPolygonFacet(g->GetFacetCount(), ids, n))
        return true;
    m_Report.CountDropped("faces de surface nulle");
    return false;
}

bool CMeshReader::AddTriangle(CFacetGroup* g, int a, int b, int c)
{
    const int ids[3] = {a, b, c};
    if (!FaceUsable(g, ids, 3)) {
        RefuseFace();
        return false;
    }
    if (g->AddFacet(g->GetFacetCount(), a, b, c))
        return true;
    m_Report.CountDropped("triangles de surface nulle");
    return false;
}

void CMeshReader::AddLineItem(int vertex, int material)
{
    if (m_LineCount < MESH_LINES_MAX) {
        m_LineVertex.push_back(vertex);
        m_LineMaterial.push_back(material);
    }
    // Counts past the limit on purpose: CheckData needs the true number for its warning.
    ++m_LineCount;
}

// Colour table and count grow together, so material i has its four floats from index 4 * i.
// Materials beyond the limit are ignored.
void CMeshReader::AddMaterial(float r, float g, float b, float a)
{
    if (m_MaterialCount < MESH_MATERIAL_MAX) {
        m_MaterialRgba.insert(m_MaterialRgba.end(), {r, g, b, a});
        ++m_MaterialCount;
    }
}

// ---- text lines ----------------------------------------------------------------------------

FILE* CMeshReader::OpenFile(const char* path, const char* mode)
{
    // The C library may give a new stream the address of a closed one. Without this reset,
    // ReadLine would take it for the old file and hand out lines left in the block.
    m_BlockFile = nullptr;
    return OpenMeshFile(path, mode);
}

namespace {
constexpr long long LINE_BLOCK = 1 << 20;
}

// Puts the next line in m_Input, without its line ending, and returns false once nothing is left.
// A last line without a newline still counts as a line. It reads ahead in blocks, so the stream's
// own position lies beyond the line returned.
bool CMeshReader::ReadLine(FILE* f)
{
    m_Input.clear();
    if (f != m_BlockFile) {
        m_BlockFile = f;
        // The block follows the file size between 4096 bytes and 1 MiB: a 10000-byte file gets
        // 10001 bytes and fits in at once.
        m_Block.assign(static_cast<size_t>(std::clamp<long long>(m_FileSize + 1, 4096, LINE_BLOCK)), '\0');
        m_BlockPos = m_BlockEnd = 0;
        m_BlockRead = 0;
        m_BlockEof = false;
    }
    for (;;) {
        char* start = m_Block.data() + m_BlockPos;
        const size_t have = m_BlockEnd - m_BlockPos;
        const char* nl = have ? static_cast<const char*>(std::memchr(start, '\n', have)) : nullptr;
        if (nl || m_BlockEof) {
            if (!nl && have == 0)
                return false;
            size_t n = nl ? static_cast<size_t>(nl - start) : have;
            // The position moves past the raw line, newline included, before the carriage return
            // is cut from the length; in the other order the next line could start one byte early.
            m_BlockPos += nl ? n + 1 : n;
            if (n > 0 && start[n - 1] == '\r')
                --n;
            m_Input.assign(start, n);
            ++m_TextLineCount;
            return true;
        }
        // The line goes on beyond the block: its start moves to the front, the block doubles
        // when the line fills half of it.
        if (m_BlockPos > 0)
            std::memmove(m_Block.data(), start, have);
        m_BlockPos = 0;
        m_BlockEnd = have;
        // This leaves free space behind the kept bytes every time, so a read of 0 bytes below
        // means that the stream gives no more, not that the block is full.
        if (have >= m_Block.size() / 2)
            m_Block.resize(2 * m_Block.size());
        // Taken after the resize, which may have moved the block's memory.
        char* fresh = m_Block.data() + have;
        const size_t got = std::fread(fresh, 1, m_Block.size() - have, f);
        if (got == 0) {
            m_BlockEof = true;
            continue;
        }
        // A zero byte would end the line for the C routines: it reads as a blank.
        for (char* z = fresh; (z = static_cast<char*>(std::memchr(z, '\0', static_cast<size_t>(fresh + got - z))));)
            *z++ = ' ';
        m_BlockEnd += got;
        m_BlockRead += static_cast<long long>(got);
    }
}

// Bytes used up by ReadLine: those fetched from the stream less those still waiting in the block.
// With 1048576 fetched and 48576 waiting it gives 1000000. It is 0 when the current file is not
// read by lines, and AddVertex then makes no projection.
long long CMeshReader::LineBytesRead() const
{
    return m_BlockFile ? m_BlockRead - static_cast<long long>(m_BlockEnd - m_BlockPos) : 0;
}

// For a file read by lines, ftell would count the block's read-ahead as used, so the count comes
// from LineBytesRead. Other streams are asked directly. The result is never negative, and is 0
// when the position cannot be told.
long long CMeshReader::BytesLeft(FILE* f) const
{
    if (f == m_BlockFile)
        return std::max<long long>(0, m_FileSize - LineBytesRead());
    const long here = std::ftell(f);
    return here < 0 ? 0 : std::max<long long>(0, m_FileSize - here);
}
