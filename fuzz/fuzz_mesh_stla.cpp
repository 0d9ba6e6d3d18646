// The mesh reader on a ".stla" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_stla)
{
    mivofuzz::ReadMeshAs("fuzz.stla", data, size);
    return 0;
}
