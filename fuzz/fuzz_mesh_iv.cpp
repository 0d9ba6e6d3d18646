// The mesh reader on a ".iv" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_iv)
{
    mivofuzz::ReadMeshAs("fuzz.iv", data, size);
    return 0;
}
