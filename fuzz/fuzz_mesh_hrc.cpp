// The mesh reader on a ".hrc" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_hrc)
{
    mivofuzz::ReadMeshAs("fuzz.hrc", data, size);
    return 0;
}
