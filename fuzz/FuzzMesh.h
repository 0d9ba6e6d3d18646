// The mesh formats: a file of the given name opened by the Open command (the extension
// chooses the reader); the mesh reader's DXF, which the Open command gives to the drawing
// importer, read by the mesh reader itself, its groups' facets walked.
#pragma once

#include <cstring>

#include "FuzzDocument.h"
#include "cad_io/FacetGroup.h"
#include "cad_io/MeshReader.h"

namespace mivofuzz {

inline void ReadMeshAs(const char* name, const std::uint8_t* data, std::size_t size)
{
    const char* dot = std::strrchr(name, '.');
    if (!dot || std::strcmp(dot, ".dxf") != 0) {
        OpenAsMivo(name, data, size, false);
        return;
    }
    const std::string path = WriteScratchFile(name, data, size);
    CMeshReader reader;
    if (reader.Read(path.c_str()) != 0)
        return;
    for (POSITION pos = reader.m_Groups.GetHeadPosition(); pos;) {
        auto* g = static_cast<CFacetGroup*>(reader.m_Groups.GetNext(pos));
        for (int f = 0; f < g->GetFacetCount(); ++f)
            for (int k = 0; k < g->GetFacet(f).GetCount(); ++k)
                if (g->GetFacetIds(f, k) < 0 || g->GetFacetIds(f, k) >= g->GetVertexCount())
                    __builtin_trap();  // a facet naming a vertex that is not there
    }
}

}  // namespace mivofuzz
