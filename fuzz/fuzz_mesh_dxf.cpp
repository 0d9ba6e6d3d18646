// The mesh reader on a ".dxf" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_dxf)
{
    mivofuzz::ReadMeshAs("fuzz.dxf", data, size);
    return 0;
}
