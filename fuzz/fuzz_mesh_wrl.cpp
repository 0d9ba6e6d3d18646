// The mesh reader on a ".wrl" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_wrl)
{
    mivofuzz::ReadMeshAs("fuzz.wrl", data, size);
    return 0;
}
