// The materials file: read, listed, selected and written again.
#include "FuzzTarget.h"
#include "tools/Materials.h"

MIVO_FUZZ_TARGET(materials)
{
    const std::string path = mivofuzz::WriteScratchFile("materials.txt", data, size);
    CMaterialDatabase db;
    // A file the loader refuses ends the run here, with nothing listed or saved.
    if (!db.Load(path.c_str()))
        return 0;
    for (size_t i = 0; i < db.rows.size(); ++i) {
        Material_NumberText(static_cast<int>(i), static_cast<int>(i) == db.current_row);
        Material_RowText(db.rows[i]);
    }
    db.Select(db.current_row);
    // Goes to materials.txt.out, so the input file is not overwritten.
    db.Save((path + ".out").c_str());
    return 0;
}
