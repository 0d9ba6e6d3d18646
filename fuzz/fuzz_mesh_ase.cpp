// The mesh reader on a ".ase" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_ase)
{
    mivofuzz::ReadMeshAs("fuzz.ase", data, size);
    return 0;
}
