// Mesh readers of the binary formats: STL binary, TRI binary, GMOD and 3DS. Numbers are
// little-endian; floats are IEEE single precision.
#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"

namespace {

// All or nothing for the caller: a short read gives false, though the file position has still
// moved. Asking for 0 bytes succeeds.
bool ReadBytes(FILE* f, void* out, size_t n)
{
    return std::fread(out, 1, n, f) == n;
}

// Low byte first, whatever the host's byte order: bytes 34 12 give 0x1234.
uint16_t U16(const unsigned char* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }
uint32_t U32(const unsigned char* b)
{
    // Each byte is widened to unsigned before its shift; as a plain int, a top byte of 0x80 or
    // more would be shifted into the sign bit.
    return static_cast<uint32_t>(b[0]) | static_cast<uint32_t>(b[1]) << 8 | static_cast<uint32_t>(b[2]) << 16 |
           static_cast<uint32_t>(b[3]) << 24;
}
// Bytes 00 00 80 3F become 0x3F800000 and so 1.0. Copying the bits with memcpy avoids the
// undefined behaviour of a pointer cast, but the result is right only where float is IEEE single
// precision.
float F32(const unsigned char* b)
{
    const uint32_t u = U32(b);
    float v;
    std::memcpy(&v, &u, 4);
    return v;
}

bool ReadU16(FILE* f, uint16_t* v)
{
    unsigned char b[2];
    if (!ReadBytes(f, b, 2))
        return false;
    *v = U16(b);
    return true;
}

bool ReadU32(FILE* f, uint32_t* v)
{
    unsigned char b[4];
    if (!ReadBytes(f, b, 4))
        return false;
    *v = U32(b);
    return true;
}

// The buffer holds 16 floats, so a larger n is refused before anything is read. On failure v is
// left untouched.
bool ReadFloats(FILE* f, float* v, int n)
{
    unsigned char b[64];
    if (n > 16 || !ReadBytes(f, b, static_cast<size_t>(n) * 4))
        return false;
    for (int i = 0; i < n; ++i)
        v[i] = F32(b + 4 * i);
    return true;
}

// Success does not prove that the position lies inside the file, since fseek may go beyond the
// end; the read that follows is what fails then.
bool Seek(FILE* f, long long at)
{
    return at >= 0 && std::fseek(f, static_cast<long>(at), SEEK_SET) == 0;
}

CVector Widen(const float* v)
{
    return CVector(v[0], v[1], v[2]);
}

} // namespace

bool CMeshReader::HasIeeeFloats()
{
    // Tests the bit pattern of a single known value, which is enough to tell IEEE single precision
    // from other float layouts in practice.
    const float one = 1.0f;
    uint32_t bits;
    std::memcpy(&bits, &one, 4);
    return bits == 0x3F800000u;
}

// ---- STL binary ----------------------------------------------------------------------------

int CMeshReader::ReadStlBinary(FILE* f)
{
    // Places are facet indices here, not text lines.
    m_PlaceIsLine = false;
    // The group exists before the header is read, so a file shorter than 84 bytes yields an empty
    // group and still returns 0.
    CFacetGroup* g = NewGroup(0);
    unsigned char head[84];
    if (!ReadBytes(f, head, 84))
        return 0;
    // The first 80 bytes are free header text and are not interpreted; the facet count follows
    // them.
    const uint32_t count = U32(head + 80);
    // Room for the facets that the count and the file both hold.
    const long long present = BytesLeft(f) / 50;
    // The stored count alone must not size the memory. With 500 bytes left and a count of 4
    // billion, present is 10, so room is made for 30 vertices and 10 facets. The product is formed
    // in 64 bits.
    g->ReserveVertices(static_cast<int>(3 * std::min<long long>(count, present)));
    g->ReserveFacets(static_cast<int>(std::min<long long>(count, present)));
    // A record is 12 bytes of normal, 36 bytes for three corners and 2 trailing bytes that are not
    // used.
    unsigned char rec[50];
    // A file cut short ends the loop at the last whole record; the facets read so far are kept.
    for (uint32_t i = 0; i < count && ReadBytes(f, rec, 50); ++i) {
        m_Place = static_cast<int>(i);
        CVector normal(F32(rec), F32(rec + 4), F32(rec + 8));
        normal.Normalize();
        // An unusable normal becomes zero, which the test below treats as no normal given.
        if (!std::isfinite(normal.x) || !std::isfinite(normal.y) || !std::isfinite(normal.z))
            normal.Set(0, 0, 0);
        // Remembered so that the corners of a refused facet can be removed again, leaving no
        // orphan vertices.
        const int before = g->GetVertexCount();
        int ids[3];
        for (int k = 0; k < 3; ++k) {
            const unsigned char* p = rec + 12 + 12 * k;
            ids[k] = AddVertex(g, CVector(F32(p), F32(p + 4), F32(p + 8)));
        }
        if (AddPolygon(g, ids, 3)) {
            // The facet just accepted is the last in the group. A zero normal from the file is not
            // allowed to overwrite the one the facet already has.
            if (normal.x != 0.0 || normal.y != 0.0 || normal.z != 0.0)
                g->GetFacet(g->GetFacetCount() - 1).m_Normal = normal;
        } else {
            TruncateVertices(g, before);
        }
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- TRI binary ----------------------------------------------------------------------------

int CMeshReader::ReadTriBinary(FILE* f)
{
    // All corners are read first and their ids collected; the triangles are built in a second
    // loop.
    m_PlaceIsLine = false;
    CFacetGroup* g = NewGroup(0);
    uint32_t count = 0;
    if (!ReadU32(f, &count))
        return 0;
    // A triangle is 36 bytes, three corners of three floats, so the bytes left cap the
    // reservation.
    g->ReserveVertices(static_cast<int>(3 * std::min<long long>(count, BytesLeft(f) / 36)));
    std::vector<int> ids;
    unsigned char rec[36];
    for (uint32_t t = 0; t < count && ReadBytes(f, rec, 36); ++t)
        for (int k = 0; k < 3; ++k)
            ids.push_back(AddVertex(g, CVector(F32(rec + 12 * k), F32(rec + 12 * k + 4), F32(rec + 12 * k + 8))));
    // Each record adds exactly three ids, so the triples stay aligned even when the file ends
    // early. Ids 6, 7 and 8 form triangle 2. Unlike the STL reader, this loop leaves the vertices
    // of a refused triangle in the group.
    for (size_t i = 0; i + 2 < ids.size(); i += 3) {
        m_Place = static_cast<int>(i / 3);
        AddPolygon(g, &ids[i], 3);
    }
    g->FreeExtraVertices();
    return 0;
}

// ---- GMOD ----------------------------------------------------------------------------------

int CMeshReader::ReadGmod(FILE* f)
{
    m_PlaceIsLine = false;
    // Checked before any data is read, since F32 would give wrong numbers on another float layout.
    if (!HasIeeeFloats()) {
        std::printf("\nGMOD_READ - This architecture not supported.\n");
        m_Report.Fail(IMPORT_UNSUPPORTED);
        return 1;
    }
    CFacetGroup* g = NewGroup(0);
    unsigned char magic[4];
    if (!ReadBytes(f, magic, 4) || magic[0] != 0xF9 || magic[1] != 0xFA || magic[2] != 0x63 || magic[3] != 0x1E) {
        std::printf("GMOD_READ - Bad magic number on GMOD file.\n");
        return 1;
    }
    uint32_t sections = 0;
    if (!ReadU32(f, &sections))
        return 1;
    // The limit itself is refused too, so the largest accepted count is GMOD_MAX_SECTIONS - 1 and
    // the arrays below cannot overflow.
    if (sections >= static_cast<uint32_t>(GMOD_MAX_SECTIONS)) {
        std::printf("\nGMOD_READ - Fatal error!\n  Too many sections (%d) in GMOD file.\n"
                    "  Please increase static limit GMOD_MAX_SECTIONS\n", static_cast<int>(sections));
        return 1;
    }
    // The directory is a run of type and offset pairs, all read before the first seek moves away
    // from it.
    uint32_t type[GMOD_MAX_SECTIONS], offset[GMOD_MAX_SECTIONS];
    for (uint32_t s = 0; s < sections; ++s)
        if (!ReadU32(f, &type[s]) || !ReadU32(f, &offset[s]))
            return 1;

    // Starts at -1 so that a file without faces passes the final check even with no vertices.
    int largest = -1;
    // The vertex sections first, so that faces listed before them still resolve.
    for (int pass = 0; pass < 2; ++pass) {
        for (uint32_t s = 0; s < sections; ++s) {
            // Pass 0 takes only type 20, pass 1 everything else.
            if ((type[s] == 20) != (pass == 0))
                continue;
            if (type[s] != 18 && type[s] != 19 && type[s] != 20)
                continue;
            // Offsets count from the start of the file. One at or past the end fails the whole
            // read.
            if (offset[s] >= static_cast<uint64_t>(m_FileSize) || !Seek(f, offset[s]))
                return 1;
            uint16_t count = 0;
            if (!ReadU16(f, &count))
                return 1;
            if (type[s] == 20) {
                uint16_t animations = 0, nameLength = 0, frames = 0;
                if (!ReadU16(f, &animations) || !ReadU16(f, &nameLength))
                    return 1;
                std::string name(nameLength, '\0');
                if (nameLength && !ReadBytes(f, &name[0], nameLength))
                    return 1;
                // Keeps at most 255 characters, and fewer if the name contains a zero byte.
                m_AnimationName = name.substr(0, 255).c_str();
                if (!ReadU16(f, &frames))
                    return 1;
                if (animations > 1) {
                    std::printf("\nGMOD_READ - Fatal error!\n  GMOD files can only handle one animation.\n"
                                "  This file contains %d.\n", animations);
                    return 1;
                }
                // Extra frames only cause a warning: the loop below reads count vertices, which is
                // one frame, and later seeks go by section offset.
                if (frames > 1)
                    std::printf("\nGMOD_READ - Warning!\n  Too many frames of animation (%d).\n"
                                "  Will only use 1.\n", frames);
                // A vertex takes 24 bytes. The check comes before the group is emptied and memory
                // reserved.
                if (count > BytesLeft(f) / 24)
                    return 1;
                // A further vertex section replaces the earlier one instead of adding to it, so
                // ids always count from 0 in the last section read.
                g->SetVertexCount(0);
                g->ReserveVertices(count);
                for (int v = 0; v < count; ++v) {
                    float p[6];
                    if (!ReadFloats(f, p, 6))
                        return 1;
                    // Only the first three of the six floats are used, as the position.
                    AddVertex(g, Widen(p));
                }
            } else if (type[s] == 18) {
                for (int k = 0; k < count; ++k) {
                    // Four corners lie 10 bytes apart, each starting with its 16-bit vertex id;
                    // the rest of the record is not used.
                    unsigned char rec[58];
                    if (!ReadBytes(f, rec, 58))
                        return 1;
                    int ids[4];
                    int blanks = 0;
                    for (int c = 0; c < 4; ++c) {
                        const uint16_t id = U16(rec + 10 * c);
                        ids[c] = id;
                        // The blank marker stays out of the maximum, otherwise every triangle
                        // would fail the range check at the end.
                        if (id == 0xFFFF)
                            ++blanks;
                        else
                            largest = std::max(largest, static_cast<int>(id));
                    }
                    // A face with a blank anywhere but in the fourth corner, or with several
                    // blanks, makes no facet, though its real ids still count towards largest.
                    m_Place = k;
                    // A triangle leaves its fourth corner blank.
                    if (blanks == 0)
                        AddFan(g, ids, 4);
                    else if (blanks == 1 && ids[3] == 0xFFFF)
                        AddFan(g, ids, 3);
                }
            } else {
                // Checked before the loop because the names are stored by index.
                if (count > MESH_TEXTURE_MAX) {
                    std::printf("GMOD_READ - Fatal error!\n  Too many texture maps (%d).\n"
                                "  Increase static limit TEXTURE_MAX.\n", count);
                    return 1;
                }
                for (int t = 0; t < count; ++t) {
                    uint16_t length = 0;
                    if (!ReadU16(f, &length))
                        return 1;
                    std::string name(length, '\0');
                    if (length && !ReadBytes(f, &name[0], length))
                        return 1;
                    m_TextureNames[static_cast<size_t>(t)] = name.substr(0, 255).c_str();
                }
                m_TextureCount = count;
            }
        }
    }
    m_LineCount = 0;
    g->FreeExtraVertices();
    // Ids start at 0, so 8 vertices allow 7 at most. The test waits until here because only then
    // have all face sections been seen.
    if (largest < g->GetVertexCount())
        return 0;
    std::printf("\nGMOD_READ - Fatal error!\n  Maximum coordinate index (%d)\n"
                "  exceeds number of coordinates (%d).\n", largest, g->GetVertexCount());
    return 1;
}

// ---- 3DS -----------------------------------------------------------------------------------

namespace {

// The verdict decides how the walk moves: unknown advances 2 bytes, skip jumps over the whole
// chunk, read hands the body to the callback and then jumps.
enum ChunkAction { CHUNK_UNKNOWN, CHUNK_SKIP, CHUNK_READ };

bool In(uint16_t id, std::initializer_list<uint16_t> ids)
{
    return std::find(ids.begin(), ids.end(), id) != ids.end();
}

// A zero-terminated text of the chunk, kept to max characters.
CString ChunkText(FILE* f, long long end, size_t max)
{
    // Characters beyond max are still consumed up to the zero, so the file position ends just
    // after the text. The object reader relies on this to find the first child chunk behind a long
    // name.
    std::string s;
    for (long long at = std::ftell(f); at < end; ++at) {
        const int c = std::fgetc(f);
        if (c == EOF || c == 0)
            break;
        if (s.size() < max)
            s.push_back(static_cast<char>(c));
    }
    return CString(s.c_str());
}

// Walks the chunks of [pos, end): action(id) says what a chunk is; read(id, start, end)
// reads a known one and answers false to end the walk. Unknown identifiers move the walk on
// by 2 bytes; a chunk shorter than its header or reaching beyond its parent ends the walk
// and marks the file damaged.
struct CTdsWalker {
    FILE* f;
    // Shared by all nested walks, so damage at any depth reaches the caller.
    bool* damaged;
    void Walk(long long pos, long long end, const std::function<ChunkAction(uint16_t)>& action,
              const std::function<bool(uint16_t, long long, long long)>& read)
    {
        while (end - pos >= 2) {
            // Seeking afresh for each chunk lets callbacks and nested walks leave the file
            // position anywhere.
            if (!Seek(f, pos))
                return;
            uint16_t id = 0;
            if (!ReadU16(f, &id))
                return;
            const ChunkAction a = action(id);
            if (a == CHUNK_UNKNOWN) {
                // No length is trusted behind an unknown identifier; the walk searches on in
                // 2-byte steps until a known one turns up.
                pos += 2;
                continue;
            }
            uint32_t length = 0;
            // The length includes the 6-byte header. A chunk at 100 with length 20 has its body
            // from 106 to 120, and the next chunk starts at 120. Requiring at least 6 also
            // guarantees that the walk advances.
            if (end - pos < 6 || !ReadU32(f, &length) || length < 6 || pos + length > end) {
                *damaged = true;
                return;
            }
            // False ends only this walk; the parent's walk goes on with its next chunk.
            if (a == CHUNK_READ && !read(id, pos + 6, pos + static_cast<long long>(length)))
                return;
            pos += length;
        }
    }
};

} // namespace

// Each lambda handles one level of the chunk tree and starts the walk of the level below. Geometry
// goes from the main walk through editor, object and mesh; pivot and origin go through keyframer
// and description. They share the current group and the damage flag by reference.
int CMeshReader::ReadTds(FILE* f)
{
    m_PlaceIsLine = false;
    unsigned char head[6];
    if (!ReadBytes(f, head, 6) || U16(head) != 0x4D4D) {
        std::printf("\nTDS_READ - Fatal error!\n  Could not find the main section tag.\n");
        return 1;
    }
    // Read at a fixed offset instead of by walking the chunks. It stays 0 if the file is too
    // short, which then fails the test as well.
    unsigned char version = 0;
    if (!Seek(f, 28) || !ReadBytes(f, &version, 1) || version <= 2) {
        std::printf("\nTDS_READ - Fatal error!\n  This routine can only read 3DS version 3 or later.\n"
                    "  The input file is version %d.\n", version);
        return 1;
    }
    bool damaged = false;
    long long mainEnd = U32(head + 2);
    // A main chunk longer than the file is cut to the file's size and read as far as it goes.
    if (mainEnd > m_FileSize) {
        damaged = true;
        mainEnd = m_FileSize;
    }
    // Null until an object's mesh chunk creates it; the mesh lambda runs only inside that walk.
    CFacetGroup* group = nullptr;

    CTdsWalker walk{f, &damaged};

    auto mesh = [&](uint16_t id, long long start, long long end) {
        if (!Seek(f, start))
            return false;
        uint16_t count = 0;
        if (id == 0x4110) {
            // The body holds a 2-byte count and 12 bytes per vertex, so a 38-byte body allows 3. A
            // bad vertex list is skipped, and the mesh's other chunks are still read.
            if (!ReadU16(f, &count) || count > (end - start - 2) / 12) {
                damaged = true;
                return true;
            }
            // A second vertex list in the same mesh replaces the first.
            TruncateVertices(group, 0);
            group->ReserveVertices(count);
            for (int i = 0; i < count; ++i) {
                float p[3];
                if (!ReadFloats(f, p, 3))
                    break;
                AddVertex(group, Widen(p));
            }
            return true;
        }
        if (id == 0x4120) {
            if (!ReadU16(f, &count) || count > (end - start - 2) / 8) {
                damaged = true;
                return false;
            }
            for (int i = 0; i < count; ++i) {
                unsigned char rec[8];
                if (!ReadBytes(f, rec, 8))
                    break;
                m_Place = i;
                // The corners are passed in reverse of their order in the file, which flips the
                // facet's orientation. The last 2 bytes of the record are not used.
                AddTriangle(group, U16(rec + 4), U16(rec + 2), U16(rec));
            }
            return false;  // the rest of the mesh is not read
        }
        if (id == 0x4140) {
            if (!ReadU16(f, &count) || count > (end - start - 2) / 8) {
                damaged = true;
                return true;
            }
            for (int i = 0; i < count; ++i) {
                float uv[2];
                if (!ReadFloats(f, uv, 2))
                    break;
                // Storage stops at the limit while the counter runs on, so m_TexCoordCount can
                // exceed the number of stored pairs. Use the vectors' size to index them.
                if (m_TexCoordCount < MESH_TEXCOORD_MAX) {
                    m_TexU.push_back(uv[0]);
                    m_TexV.push_back(uv[1]);
                }
                ++m_TexCoordCount;
            }
            return true;
        }
        if (id == 0x4160) {
            float rows[12];
            if (ReadFloats(f, rows, 12)) {
                m_Transform.SetIdentity();
                // Four rows of three values: row 3 takes rows[9] to rows[11]. The fourth column
                // keeps its identity values.
                for (int r = 0; r < 4; ++r)
                    for (int c = 0; c < 3; ++c)
                        m_Transform(r, c) = rows[3 * r + c];
            }
            return true;
        }
        return true;
    };
    auto object = [&](uint16_t id, long long start, long long end) {
        if (id == 0x4100) {
            group = NewGroup(0);
            // Reset for each mesh, so a matrix from an earlier object does not carry over. After
            // the import the member belongs to the last mesh read.
            m_Transform.SetIdentity();
            walk.Walk(start, end,
                      [](uint16_t i) {
                          if (In(i, {0x4110, 0x4120, 0x4140, 0x4160}))
                              return CHUNK_READ;
                          return In(i, {0x4165, 0x4000, 0x4100, 0x4111, 0x4130, 0x4150, 0x4170}) ? CHUNK_SKIP
                                                                                                  : CHUNK_UNKNOWN;
                      },
                      mesh);
            group->FreeExtraVertices();
        }
        return true;
    };
    auto material = [&](uint16_t id, long long start, long long end) {
        if (!Seek(f, start))
            return false;
        if (id == 0xA000) {
            const CString name = ChunkText(f, end, 83);
            if (!name.IsEmpty())
                m_MaterialName = name;
        } else if (id == 0xA200) {
            // Every texture chunk raises the count, but all names go to slot 0, so the last
            // non-empty one remains.
            ++m_TextureCount;
            if (Seek(f, start + 14)) {
                const CString name = ChunkText(f, end, 255);
                if (!name.IsEmpty())
                    m_TextureNames[0] = name;
            }
        }
        return true;
    };
    auto editor = [&](uint16_t id, long long start, long long end) {
        if (!Seek(f, start))
            return false;
        if (id == 0x4000) {
            // The name sits at the start of the body, before the child chunks. An empty one leaves
            // the previous m_ObjectName in place.
            const CString name = ChunkText(f, end, 11);
            if (!name.IsEmpty())
                m_ObjectName = name;
            // Children start right after the name's terminating zero, a position that varies with
            // the name's length.
            const long long at = std::ftell(f);
            walk.Walk(at, end,
                      [](uint16_t i) {
                          if (i == 0x4100)
                              return CHUNK_READ;
                          return In(i, {0x4600, 0x4700, 0x4010, 0x4012}) ? CHUNK_SKIP : CHUNK_UNKNOWN;
                      },
                      object);
        } else if (id == 0xAFFF) {
            walk.Walk(start, end,
                      [](uint16_t i) {
                          if (i == 0xA000 || i == 0xA200)
                              return CHUNK_READ;
                          const bool skip = In(i, {0xA010, 0xA020, 0xA030, 0xA040, 0xA041, 0xA042, 0xA050, 0xA052,
                                                   0xA053, 0xA08A, 0xA08C, 0xA08E, 0xA100, 0xA204, 0xA210, 0xA220,
                                                   0xA230, 0xA353}) ||
                                            (i >= 0xA080 && i <= 0xA088);
                          return skip ? CHUNK_SKIP : CHUNK_UNKNOWN;
                      },
                      material);
        }
        return true;
    };
    auto description = [&](uint16_t id, long long start, long long) {
        if (!Seek(f, start))
            return false;
        float p[3];
        // Pivot and origin are single members, so with several nodes the last one read wins.
        if (id == 0xB013 && ReadFloats(f, p, 3)) {
            m_Pivot = Widen(p);
        } else if (id == 0xB020) {
            unsigned char skip[24];
            if (ReadBytes(f, skip, 24) && ReadFloats(f, p, 3))
                m_Origin = Widen(p);
        }
        return true;
    };
    auto keyframer = [&](uint16_t id, long long start, long long end) {
        if (id == 0xB002)
            walk.Walk(start, end,
                      [](uint16_t i) {
                          if (i == 0xB013 || i == 0xB020)
                              return CHUNK_READ;
                          return In(i, {0xB010, 0xB011, 0xB014, 0xB015, 0xB021, 0xB022, 0xB030}) ? CHUNK_SKIP
                                                                                                  : CHUNK_UNKNOWN;
                      },
                      description);
        return true;
    };

    // The action callback cannot stop the walk itself. It sets this flag, the read callback then
    // refuses further chunks, and the flag turns the result into a failure after the walk.
    bool unexpected = false;
    // Starts at 6, just behind the main chunk's own header.
    walk.Walk(6, mainEnd,
              [&](uint16_t id) {
                  if (id == 0x0002)
                      return CHUNK_SKIP;
                  if (id == 0x3D3D || id == 0xB000)
                      return CHUNK_READ;
                  std::printf("\nTDS_READ - Fatal error!\n  Unexpected input, position = %ld\n  TEMP_INT = %04X\n",
                              std::ftell(f), id);
                  unexpected = true;
                  return CHUNK_SKIP;
              },
              [&](uint16_t id, long long start, long long end) {
                  if (unexpected)
                      return false;
                  if (id == 0x3D3D)
                      walk.Walk(start, end,
                                [](uint16_t i) {
                                    if (i == 0x4000 || i == 0xAFFF)
                                        return CHUNK_READ;
                                    const bool skip =
                                        In(i, {0x1200, 0x2100, 0x7001, 0x0100, 0x1100, 0x1201, 0x1300, 0x1400, 0x1420,
                                               0x1450, 0x1500, 0x2200, 0x2201, 0x2210, 0x2300, 0x2302, 0x3000, 0x3D3E,
                                               0x7011, 0x7012, 0x7020});
                                    return skip ? CHUNK_SKIP : CHUNK_UNKNOWN;
                                },
                                editor);
                  else
                      walk.Walk(start, end,
                                [](uint16_t i) {
                                    if (i == 0xB002)
                                        return CHUNK_READ;
                                    return In(i, {0x7001, 0xB008, 0xB009, 0xB00A}) ? CHUNK_SKIP : CHUNK_UNKNOWN;
                                },
                                keyframer);
                  return true;
              });
    if (unexpected)
        return 1;
    Seek(f, mainEnd);
    // Counted once however many chunks were bad. Damage does not fail the import: what was read is
    // kept and 0 is returned.
    if (damaged)
        m_Report.CountDamaged("structure 3DS");
    return 0;
}
