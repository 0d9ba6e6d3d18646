// The mesh reader on a ".stlb" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_stlb)
{
    mivofuzz::ReadMeshAs("fuzz.stlb", data, size);
    return 0;
}
