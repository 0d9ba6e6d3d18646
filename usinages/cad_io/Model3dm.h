// 3DM models as wireframes: openNURBS reads the model (its makers' Node build, called through the
// converter mivo-3dm-read.js installed beside the programs), this reader walks what it delivers
// and converts points, curves, brep edges and extrusion profiles into geometry elements.
#pragma once

#include <string>

#include <nlohmann/json_fwd.hpp>

#include "base/CString.h"
#include "base/wintypes.h"
#include "cad_io/FileTypes.h"

class CGrElemTree;
class CImportReport;

// What each element takes from its 3DM object.
struct C3dmAttributes {
    int layer = 0;      // the object's layer index, not renumbered
    int linetype = -1;  // its line type index, not renumbered
    int color = -1;     // its plot colour as stored (0xTTBBGGRR), -1 when it has none of its own
    bool visible = true;
};

// How the converter is started: node, the script, the time limit of one file and the most
// output read from it.
struct C3dmConverter {
    CString node = "node";
    CString script;  // empty: mivo-3dm-read.js in the program's folder
    DWORD timeoutMs = 60000;
    size_t maxOutput = 512u * 1024u * 1024u;
};
C3dmConverter& Model3dmConverter();

// Results of Read3dmFile and Walk3dmOutput.
enum {
    MODEL3DM_OK = 0,
    MODEL3DM_CANNOT_OPEN,   // no path, or a file that does not open
    MODEL3DM_NOT_3DM,       // the file is not a 3DM file
    MODEL3DM_UNREADABLE,    // openNURBS could not read it
    MODEL3DM_NO_NODE,       // the program node is not there
    MODEL3DM_NO_PACKAGE,    // the package rhino3dm (or the converter script) is not there
    MODEL3DM_FAILED,        // the converter stopped without an answer
    MODEL3DM_TIMED_OUT,     // the converter overran its limit
    MODEL3DM_BAD_OUTPUT,    // the converter's answer does not parse or does not add up
};

// Reads the model of the file through the converter and appends its elements to out, in model
// order. Nothing is added unless the whole answer was read; the report says why. The library's
// verdicts go to log (the standard output when null): "Successfully read.\n" or "Errors during
// reading.\n", then "Model is valid.\n" or "Model is not valid.\n".
int Read3dmFile(const char* path, CGrElemTree* out, CImportReport* report, std::string* log = nullptr);

// Walks the converter's answer (JSON records, one a line); every record, count and size is
// checked. Nothing is added when it does not add up (MODEL3DM_BAD_OUTPUT).
int Walk3dmOutput(const std::string& answer, CGrElemTree* out, CImportReport* report, std::string* log);

// Converts one curve record, recursively for poly curves; nothing when the object is hidden.
// False when the record is damaged (what it added so far stays in out).
bool Convert3dmCurve(const nlohmann::json& curve, CGrElemTree* out, const C3dmAttributes& attributes);
