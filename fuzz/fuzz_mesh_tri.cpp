// The mesh reader on a ".tri" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_tri)
{
    mivofuzz::ReadMeshAs("fuzz.tri", data, size);
    return 0;
}
