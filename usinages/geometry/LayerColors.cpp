/*
 * Holds the colours and shown flags of the predefined rows in file-level arrays, and answers a
 * layer's colour by asking the installed lookup first. The setters write straight into the arrays,
 * so the next getter call sees the change.
 */
#include "geometry/LayerColors.h"

#include <utility>

namespace {

constexpr COLORREF kDefaults[5] = {0xC8C060, 0xFFFFFF, 0x9A7BE2, 0xFFFF00, 0x00FFFF};
// Starts with the values of kDefaults, so the two lists have to change together. A COLORREF is
// 0x00BBGGRR: 0xFFFF00 is cyan, not yellow.
COLORREF g_Colors[5] = {0xC8C060, 0xFFFFFF, 0x9A7BE2, 0xFFFF00, 0x00FFFF};
LayerColorLookup g_Lookup;

} // namespace

COLORREF GetGeometryLayerColor() { return g_Colors[0]; }
COLORREF GetProfilesLayerColor() { return g_Colors[1]; }
COLORREF GetMachiningsLayerColor() { return g_Colors[2]; }
COLORREF GetLinkMovesLayerColor() { return g_Colors[3]; }
COLORREF GetDimensionsLayerColor() { return g_Colors[4]; }
void SetGeometryLayerColor(COLORREF colour) { g_Colors[0] = colour; }
void SetProfilesLayerColor(COLORREF colour) { g_Colors[1] = colour; }

void ResetPredefinedLayerColors()
{
    for (int i = 0; i < 5; ++i)
        g_Colors[i] = kDefaults[i];
}

void SetLayerColorLookup(LayerColorLookup lookup) { g_Lookup = std::move(lookup); }

COLORREF GetLayerColor(int layer)
{
    COLORREF c = 0;
    // An empty std::function throws when called, hence the test before the call. c counts only
    // when the lookup returns true.
    if (layer != -1 && g_Lookup && g_Lookup(layer, c))
        return c;
    return g_Colors[0];
}

namespace {
int g_GeometryShown = 1;
int g_ProfilesShown = 1;
} // namespace

int IsGeometryLayerShown() { return g_GeometryShown; }
int IsProfilesLayerShown() { return g_ProfilesShown; }
// Any non-zero argument is stored as 1, so the getter returns 0 or 1.
void SetGeometryLayerShown(int shown) { g_GeometryShown = shown ? 1 : 0; }
void SetProfilesLayerShown(int shown) { g_ProfilesShown = shown ? 1 : 0; }

namespace {
int g_OtherShown[3] = {1, 1, 1};
}

// Rows 2 ("Usinages"), 3 (moves between machinings) and 4 ("Cotes"), and the colours that
// the layers list edits.
int IsMachiningsLayerShown() { return g_OtherShown[0]; }
int IsLinkMovesLayerShown() { return g_OtherShown[1]; }
int IsDimensionsLayerShown() { return g_OtherShown[2]; }
void SetMachiningsLayerShown(int shown) { g_OtherShown[0] = shown ? 1 : 0; }
void SetLinkMovesLayerShown(int shown) { g_OtherShown[1] = shown ? 1 : 0; }
void SetDimensionsLayerShown(int shown) { g_OtherShown[2] = shown ? 1 : 0; }
void SetPredefinedLayerColor(int row, COLORREF colour)
{
    if (row >= 0 && row < 5)
        g_Colors[row] = colour;
}
