// The mesh reader on a ".tria" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_tria)
{
    mivofuzz::ReadMeshAs("fuzz.tria", data, size);
    return 0;
}
