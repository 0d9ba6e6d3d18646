// The materials database: up to ten materials, each with a designation and its cutting
// conditions (independent, or proportional to material number 1 by a coefficient in
// percent), one of them current; kept in the materials file between two editings.
#pragma once

#include <vector>

#include "base/CString.h"

class CMaterialRec {
public:
    int number = 0;       // -1 for a material added in the editor
    CString designation;
    int mode = 0;         // 0 independent conditions, 1 proportional to material 1
    int coefficient = 0;  // percentage applied in mode 1
};

bool operator==(const CMaterialRec& a, const CMaterialRec& b);

// Column 0 of a row: the position counted from 1, "*" in front for the current material.
CString Material_NumberText(int index, bool current);
// Column 1 of a row: the designation, " " and the conditions text, trimmed.
CString Material_RowText(const CMaterialRec& rec);

class CMaterialDatabase {
public:
    enum { MAX_MATERIALS = 10 };
    enum Result { OK = 0, FULL = 129, NO_SELECTION = 130 };

    // Appends the material with number -1; FULL when ten are held.
    Result Add(const CMaterialRec& rec);
    // The designation, mode and coefficient of the row (its number kept).
    Result Modify(int row, const CMaterialRec& rec);
    // Deletes the row; the rows after it get their numbers above 0 lowered by 1. Returns
    // the row selected afterwards in selected (-1 for an empty list).
    Result Delete(int row, int* selected = nullptr);
    // Exchanges a row with the one above (below); false at the list's end.
    bool MoveUp(int row);
    bool MoveDown(int row);
    // The row becomes the current material; false without such a row.
    bool Select(int row);

    // Reads the materials file; false (list untouched) when it cannot be read.
    bool Load(const char* path);
    // Writes the materials file; false when it cannot be written.
    bool Save(const char* path) const;
    // Writes the file only when the list was changed since it was loaded or last stored;
    // true when something was stored (the caller then marks its document modified).
    bool StoreChanges(const char* path);

    std::vector<CMaterialRec> rows;
    int current_row = -1;
    bool changed = false;
};

// "<data folder>/conf/materials.txt".
CString Materials_DefaultPath(const char* dataFolder);

// The document's current material, a record of its own.
CMaterialRec& Materials_DocumentCurrent();
