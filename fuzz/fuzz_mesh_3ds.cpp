// The mesh reader on a ".3ds" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_3ds)
{
    mivofuzz::ReadMeshAs("fuzz.3ds", data, size);
    return 0;
}
