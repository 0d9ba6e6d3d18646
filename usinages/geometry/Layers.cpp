/*
 * Forwards layer names and file layer numbers to two installable functions, each kept in a
 * function-local static so that it exists at its first use.
 */
#include "geometry/Layers.h"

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
    // A failed lookup may have written into name; out still stays empty.
    CString name;
    if (Lookup()(layer, name))
        out = name;
}

namespace {
ReadLayerMap& ReadMap()
{
    static ReadLayerMap map;
    return map;
}
}  // namespace

void SetReadLayerMap(ReadLayerMap map)
{
    ReadMap() = std::move(map);
}

int MapReadLayerNumber(int fileLayer)
{
    return ReadMap() ? ReadMap()(fileLayer) : fileLayer;
}
