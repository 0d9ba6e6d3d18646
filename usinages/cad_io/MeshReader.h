// The 3D model reader: triangle and polygon meshes of sixteen file formats read into facet
// groups, one group per object. Diagnostics go to the standard output stream as the formats'
// readers have always written them; the import report tells the user what was left out.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/collections.h"
#include "cad_io/ImportReport.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"
#include "cad_io/FileTypes.h"

class CFacetGroup;

// Limits of the working tables (what is beyond them is counted, not stored).
constexpr int MESH_COLOR_MAX = 1000;
constexpr int MESH_LINES_MAX = 100000;
constexpr int MESH_MATERIAL_MAX = 100;
constexpr int MESH_TEXTURE_MAX = 100;
constexpr int MESH_NORMAL_MAX = 2000000;
constexpr int MESH_TEXCOORD_MAX = 2000000;
constexpr int MESH_LEVEL_MAX = 10;
constexpr int GMOD_MAX_SECTIONS = 32;

// Text routines of the readers.
// Length without trailing blanks.
int Text_LenTrim(const char* s);
// Equal ignoring the case of a to z; the longer text may go on with blanks only.
bool Text_EqualNoCase(const char* a, const char* b);
// 0 to 9 for a digit, 0 for a blank, -1 for anything else.
int Text_DigitValue(char c);
// The integer at the start of s; *last receives the position after it. Characters that are
// neither sign nor digit are skipped before it; a sign may be followed by blanks only.
int Text_ToInt(const char* s, int* last, bool* error);
// n integers one after the other; true on error (with its message).
bool Text_ToIntVec(const char* s, int n, int* out);
// The real number at the start of s; *last receives the position after it.
double Text_ToReal(const char* s, int* last, bool* error);
// Three reals one after the other; true on error.
bool Text_ToRealVec(const char* s, double* out);

class CMeshReader {
public:
    CMeshReader();
    // Deletes the groups still in the list (the caller takes out those it keeps).
    ~CMeshReader();
    CMeshReader(const CMeshReader&) = delete;
    CMeshReader& operator=(const CMeshReader&) = delete;

    // 0 on success; -1 without extension, -2 when the file does not open, -3 for an
    // extension of no format; otherwise the format reader's code (1). The groups read stay
    // in m_Groups either way.
    int Read(const char* path);
    void InitData();
    void CheckData();

    // The format readers: 0 on success, 1 on failure.
    int ReadAse(FILE* f);
    int ReadByu(FILE* f);
    int ReadDxf(FILE* f);
    int ReadGmod(FILE* f);
    int ReadHrc(FILE* f);
    int ReadIv(FILE* f);
    int ReadObj(FILE* f);
    int ReadOff(FILE* f);
    int ReadSmf(FILE* f);
    int ReadStlText(FILE* f);
    int ReadStlBinary(FILE* f);
    int ReadTriText(FILE* f);
    int ReadTriBinary(FILE* f);
    int ReadVla(FILE* f);
    int ReadWrl(FILE* f);
    int ReadTds(FILE* f);
    // The GMOD reader needs IEEE single-precision floats.
    static bool HasIeeeFloats();

    CImportReport& GetReport() { return m_Report; }

    // The groups built by the read, in the order they were started (CFacetGroup*).
    CPtrList m_Groups;

    // Working tables, filled as the formats provide them.
    CString m_AnimationName;
    int m_BadDataCount = 0;
    int m_ColorCount = 0;
    std::string m_Input;       // the line last read, whole
    CString m_LevelNames[MESH_LEVEL_MAX];
    std::vector<int> m_LineVertex;    // polylines: vertex indices, -1 ending each
    std::vector<int> m_LineMaterial;
    int m_LineCount = 0;              // items, stored or not
    CString m_ColorBinding;
    std::vector<CString> m_MaterialNames;
    std::vector<float> m_MaterialRgba;  // four values per material
    int m_MaterialCount = 0;
    CString m_MaterialName;
    CString m_NormalBinding;
    std::vector<CVector> m_VertexNormals;
    int m_VertexNormalCount = 0;
    CString m_ObjectName;
    int m_ObjectCount = 0;
    CVector m_Origin{0, 0, 0};
    CVector m_Pivot{0, 0, 0};
    std::vector<float> m_Colors;  // three values per colour
    CString m_NameBuffer;
    int m_TextLineCount = 0;
    CString m_TextureBinding;
    std::vector<CString> m_TextureNames;
    int m_TextureCount = 0;
    std::vector<float> m_TexU, m_TexV;
    int m_TexCoordCount = 0;
    CMatrix44 m_Transform;

private:
    // Groups and vertices.
    CFacetGroup* NewGroup(int vertexRoom);
    void DeleteGroup(CFacetGroup* g);
    // Appends a vertex, growing the room within what the file can hold; a point with a
    // coordinate that is not finite is kept but no face may use it.
    int AddVertex(CFacetGroup* g, const CVector& p);
    // Removes the vertices from n on.
    void TruncateVertices(CFacetGroup* g, int n);
    // The fan of a face of n indices; a face naming no vertex read, or a vertex that is not
    // finite, is refused whole and reported. Answers the triangles added.
    int AddFan(CFacetGroup* g, const int* ids, int n);
    // One facet of all the face's vertices (the STL readers).
    bool AddPolygon(CFacetGroup* g, const int* ids, int n);
    // One triangle by AddFacet.
    bool AddTriangle(CFacetGroup* g, int a, int b, int c);
    bool FaceUsable(const CFacetGroup* g, const int* ids, int n);
    void RefuseFace();
    // Appends to the line table (counted beyond its maximum).
    void AddLineItem(int vertex, int material = 0);
    void AddMaterial(float r, float g, float b, float a);

    // Opens the file for the readers (their text lines start at its beginning).
    FILE* OpenFile(const char* path, const char* mode);
    // Text lines: the next line, whole, without its line end, into m_Input. The file is read
    // in blocks; a zero byte in a line reads as a blank.
    bool ReadLine(FILE* f);
    // Bytes of the file still ahead of the current position (the text lines' position when
    // lines are read from f).
    long long BytesLeft(FILE* f) const;
    // Bytes of the file the text lines have gone past.
    long long LineBytesRead() const;

    CImportReport m_Report;
    long long m_FileSize = 0;
    // The text lines' block: bytes [m_BlockPos, m_BlockEnd) of m_Block are not read yet.
    FILE* m_BlockFile = nullptr;
    std::vector<char> m_Block;
    size_t m_BlockPos = 0;
    size_t m_BlockEnd = 0;
    long long m_BlockRead = 0;  // bytes of the file read into the block so far
    bool m_BlockEof = false;
    CFacetGroup* m_BadVertexGroup = nullptr;  // the group m_BadVertex refers to
    std::vector<int> m_BadVertex;             // vertices that are not finite, ascending
    bool m_PlaceIsLine = true;
    int m_Place = 0;  // face number of the binary readers
};
