/*
 * Answers layer name queries through one shared callback, installed by the layers list; the name
 * stays empty when nothing matches.
 */
#include "frame/Layers.h"

#include <utility>

#include "base/CString.h"

namespace {
LayerNameLookup& Lookup()
{
    static LayerNameLookup lookup;
    return lookup;
}
}  // namespace

void SetLayerNameLookup(LayerNameLookup lookup)
{
    Lookup() = std::move(lookup);
}

void GetLayerName(int layer, CString& out)
{
    out.Empty();
    if (layer == -1 || !Lookup())
        return;
    CString name;
    if (Lookup()(layer, name))
        out = name;
}
