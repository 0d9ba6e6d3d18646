// The mesh reader on a ".gmod" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_gmod)
{
    mivofuzz::ReadMeshAs("fuzz.gmod", data, size);
    return 0;
}
