// The mesh reader on a ".off" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_off)
{
    mivofuzz::ReadMeshAs("fuzz.off", data, size);
    return 0;
}
