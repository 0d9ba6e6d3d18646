// The mesh reader on a ".vla" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_vla)
{
    mivofuzz::ReadMeshAs("fuzz.vla", data, size);
    return 0;
}
