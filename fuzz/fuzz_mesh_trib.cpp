// The mesh reader on a ".trib" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_trib)
{
    mivofuzz::ReadMeshAs("fuzz.trib", data, size);
    return 0;
}
