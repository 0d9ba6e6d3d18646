/*
 * Keeps the chosen layer id apart from the sketch's layer table and looks it up there at each
 * read, so a choice whose layer is gone falls back to the first row.
 */
#include "Quillo/layers.h"

#include <cstdio>
#include <cstring>

namespace {

hLayer g_Chosen = 0;
LayerListHook g_LayerList = nullptr;

}  // namespace

void SetLayerListHook(LayerListHook hook) { g_LayerList = hook; }

void SetActiveLayer(hLayer layer) { g_Chosen = layer; }

hLayer GetActiveLayer()
{
    if (SK->layerCount < 1) {
        SketchLayer& l = SK->layers[0];
        std::memset(&l, 0, sizeof l);
        l.id = 1;
        std::snprintf(l.name, sizeof l.name, "Layer%08x", 1u);
        l.shown = 1;
        SK->layerCount = 1;
        if (g_LayerList)
            g_LayerList();
    }
    // A choice of 0 skips the scan, so 0 stands for no choice.
    for (int i = 0; i < SK->layerCount && g_Chosen; ++i)
        if (SK->layers[i].id == g_Chosen)
            return g_Chosen;
    return SK->layers[0].id;
}

hLayer GetLayerOfEntity(hEntity id)
{
    if (id == REFERENCE_ENTITY)
        return DATUM_LAYER;
    const SketchEntity* e = SketchEntityById(id);
    return e ? e->layer : 0;
}

hLayer GetLayerOfPoint(hPoint id) { return GetLayerOfEntity(EntityOf(id)); }
