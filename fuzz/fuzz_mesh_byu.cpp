// The mesh reader on a ".byu" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_byu)
{
    mivofuzz::ReadMeshAs("fuzz.byu", data, size);
    return 0;
}
