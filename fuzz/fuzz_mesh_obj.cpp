// The mesh reader on a ".obj" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_obj)
{
    mivofuzz::ReadMeshAs("fuzz.obj", data, size);
    return 0;
}
