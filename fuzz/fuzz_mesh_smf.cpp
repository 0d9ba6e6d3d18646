// The mesh reader on a ".smf" file (the extension chooses the reader), its groups' facets walked.
#include "FuzzMesh.h"

MIVO_FUZZ_TARGET(mesh_smf)
{
    mivofuzz::ReadMeshAs("fuzz.smf", data, size);
    return 0;
}
