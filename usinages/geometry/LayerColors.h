// Colours of the five predefined layers and the colour of any layer by number. The layers
// list owns the layer table; it installs its lookup for the user layers when it is built.
// Without one, only the predefined colours (at their defaults until set) are known.
#pragma once

#include <functional>

#include "base/wintypes.h"

COLORREF GetGeometryLayerColor();
COLORREF GetProfilesLayerColor();
COLORREF GetMachiningsLayerColor();
COLORREF GetLinkMovesLayerColor();
COLORREF GetDimensionsLayerColor();
void SetGeometryLayerColor(COLORREF colour);
void SetProfilesLayerColor(COLORREF colour);
// All five back to their default colours.
void ResetPredefinedLayerColors();

// Answers the colour of the user layer of that number; false when the list has no such row.
typedef std::function<bool(int layer, COLORREF& colour)> LayerColorLookup;
void SetLayerColorLookup(LayerColorLookup lookup);

// The colour of the layer's row; the "Geometrie" colour for -1 or a layer without a row.
COLORREF GetLayerColor(int layer);

// The check state of the layer rows 0 ("Geometrie") and 1 ("Profils"): 1 shown, 0 hidden. The
// layers list sets them when its rows are checked; both are shown until then.
int IsGeometryLayerShown();
int IsProfilesLayerShown();
void SetGeometryLayerShown(int shown);
void SetProfilesLayerShown(int shown);

// Check states of the rows 2 ("Usinages"), 3 (moves between machinings) and 4 ("Cotes").
int IsMachiningsLayerShown();
int IsLinkMovesLayerShown();
int IsDimensionsLayerShown();
void SetMachiningsLayerShown(int shown);
void SetLinkMovesLayerShown(int shown);
void SetDimensionsLayerShown(int shown);
// The colour of predefined row 0 to 4 (the layers list's colour cells).
void SetPredefinedLayerColor(int row, COLORREF colour);
