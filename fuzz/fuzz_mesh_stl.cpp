// The mesh reader on a ".stl" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_stl)
{
    mivofuzz::ReadMeshAs("fuzz.stl", data, size);
    return 0;
}
