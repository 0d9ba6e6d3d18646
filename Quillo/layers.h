// The layer functions the model uses: the layer new entities and constraints take, and the
// layer of an entity or a point. The layers themselves are the sketch's table.
#pragma once

#include "Quillo/sketch.h"

// The datum lies on no layer.
constexpr hLayer DATUM_LAYER = 0xFFFFFF;

// The active layer: with an empty table, the first layer (1, "Layer00000001", shown) is made
// first. A layer chosen with SetActiveLayer is the active one while it exists, else the
// table's first.
hLayer GetActiveLayer();
void SetActiveLayer(hLayer layer);
// DATUM_LAYER for the datum, 0 for an id that names no entity.
hLayer GetLayerOfEntity(hEntity id);
hLayer GetLayerOfPoint(hPoint id);

// Told when the layer table changed (the window refills its layer list).
using LayerListHook = void (*)();
void SetLayerListHook(LayerListHook hook);
