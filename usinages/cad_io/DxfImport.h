// DXF drawings read through dxflib: points, segments, arcs, polylines, splines and texts with
// their colours and layers, block references placed as copies of their blocks.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/collections.h"
#include "base/wintypes.h"
#include "cad_io/ImportReport.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"
#include "cad_io/FileTypes.h"

class dxf_adapter;

// One layer of the LAYER table.
struct CDxfLayerRecord {
    char name[2048];  // at most 2047 characters, always terminated
    COLORREF colour;
    bool visible;
};

// One line type: its definition text and its dash pattern (the line-style table's form).
struct CDxfLineTypeRecord {
    CString definition;
    std::vector<unsigned> pattern;
};

class CDxfImport {
public:
    CDxfImport();
    // Deletes the layer and line-type records; the elements stay with whoever took them over (the list is
    // emptied without deleting them).
    ~CDxfImport();
    CDxfImport(const CDxfImport&) = delete;
    CDxfImport& operator=(const CDxfImport&) = delete;

    CGrElemTree m_Elements;
    CStringArray m_LayerNames;
    CByteArray m_LayerUsed;
    CStringArray m_LineTypeNames;
    CByteArray m_LineTypeUsed;
    std::vector<CDxfLayerRecord*> m_LayerRecords;
    std::vector<CDxfLineTypeRecord*> m_LineTypeRecords;
    CImportReport m_Report;

    // Set by ReadDxfFile for the time of the read.
    dxf_adapter* m_Adapter = nullptr;
};

// Reads the drawing into the import object: 1 when it was read, 0 when it does not open or is
// damaged beyond reading (the report says which). Elements read before damage stay.
int ReadDxfFile(CDxfImport* import, const char* path);

// The middle point of the arc that the bulge b defines from start to end (XY plane, z of the
// chord's middle); a zero chord gives the start.
CVector BulgeMiddlePoint(const CVector& start, const CVector& end, double b);
// The plain text of an MTEXT: paragraphs and columns (\P, \N) as lines ending "\r\n", hard
// spaces (\~) as spaces, stacked text as written between \S and ';' ("1/2", "1^2", "1#2"),
// font, height, colour and other codes and the grouping braces dropped (a number code without
// its ';' ends with its number), \\, \{ and \} as the characters, an unknown code as it is
// written; its caret codes first.
std::string MTextPlain(const std::string& raw);
// The caret codes of DXF texts: "^ " as '^', "^I" as a tab, "^J" as the line break given.
std::string DxfCaretCodes(const std::string& text, const char* lineBreak);
// The control codes of TEXT and MTEXT (Windows-1252 text): %%c, %%d and %%p as the diameter,
// degree and plus-minus signs, %%% as "%", %%nnn as the character of that code, the toggles
// %%u, %%o and %%k dropped; any other "%%" stays as it is.
std::string DxfSpecialChars(const std::string& text);

// The line-style pattern of a line type's dash lengths (group 49: dashes positive, gaps
// negative, dots 0), in the drawing's units rounded (1 to 255): dashes and gaps alternating
// from a dash, runs of one kind joined; empty for a continuous line.
std::vector<unsigned> DxfDashPattern(const std::vector<double>& dashes);

// The AutoCAD Color Index palette: 257 Windows RGB values (0 white, 256 black).
COLORREF DxfPaletteColour(int index);

// Coordinates and radii beyond this (millimetres) make an entity damaged.
constexpr double DXF_RANGE = 1e9;

// Largest depth of nested block references that is expanded.
constexpr int DXF_INSERT_DEPTH_MAX = 16;
// Largest number of elements that block references may place in one import.
constexpr long long DXF_COPIES_MAX = 100000;
