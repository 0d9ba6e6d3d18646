// IGES files (fixed-format ASCII): the directory of entities with their parameter values, and
// the conversion of curves, composite and structural entities into geometry elements.
#pragma once

#include <set>
#include <string>
#include <unordered_map>
#include <vector>

#include "geometry/Matrix44.h"
#include "cad_io/FileTypes.h"

class CGrElemTree;
class CImportReport;

struct IgesValue {
    double real = 0.0;
    bool isText = false;
    std::string text;  // after the first "H"
};

struct IgesDirEntry {
    int type = 0;
    int matrixPointer = 0;
    int blank = 0;
    int subordinate = 0;
    int use = 0;
    int hierarchy = 0;
    int sequence = 0;
    int form = 0;
    std::vector<IgesValue> values;  // the first is the entity's own type number
};

class IgesDirectory {
public:
    std::vector<IgesDirEntry> entries;
    // The first entry of each sequence number.
    std::unordered_map<int, size_t> bySequence;
    // Entries being converted (the cycle guard) and the cycles already reported.
    std::set<const IgesDirEntry*> active;
    std::set<const IgesDirEntry*> cycleReported;
    CImportReport* report = nullptr;
};

// False, the list emptied (its elements deleted), when the file does not open; true otherwise.
bool ReadIgesFile(const char* path, CGrElemTree* out, CImportReport* report = nullptr);
const IgesDirEntry* IgesFindEntry(int sequence, const IgesDirectory& dir);
CMatrix44 IgesReadMatrix(int pointer, const IgesDirectory& dir);
void IgesConvertEntity(const IgesDirEntry& entry, IgesDirectory& dir, CGrElemTree* out, int hierarchy, int blank,
                       const CMatrix44& matrix);
