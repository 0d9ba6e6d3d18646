#include "Quillo/app/win32util.h"

#include "Quillo/layers.h"
#include "Quillo/sketch.h"

#include <cstring>

namespace {

std::vector<LayerRow> g_rows;
int g_selected = -1;

// The model tells the window when its layer table changed (the program installs the hook at
// start-up too, as this source may be linked only for what it offers).
struct InstallLayerListHook {
    InstallLayerListHook() { SetLayerListHook(&RefillLayerList); }
} g_installLayerListHook;

}  // namespace

const std::vector<LayerRow>& LayerRows() { return g_rows; }

int GetSelectedLayerRow()
{
    return g_rows.empty() || g_selected < 0 || g_selected >= static_cast<int>(g_rows.size()) ? -1 : g_selected;
}

void AppendLayerRow(int shown, const char* name)
{
    LayerRow r;
    r.text = std::string(name ? name : "").substr(0, 1023);
    g_rows.push_back(r);
    if (shown)
        g_rows.back().checked = true;
}

void ClearLayerRows()
{
    g_rows.clear();
    g_selected = -1;
}

void SelectLayerRow(int row)
{
    if (row >= 0 && row < static_cast<int>(g_rows.size()))
        g_selected = row;
}

void RefillLayerList()
{
    const int selected = g_selected;
    ClearLayerRows();
    if (!SK)
        return;
    for (int i = 0; i < SK->layerCount && i < MAX_LAYERS; ++i) {
        const SketchLayer& l = SK->layers[i];
        const std::string text = " " + std::string(l.name, strnlen(l.name, sizeof l.name));
        AppendLayerRow(l.shown, text.c_str());
    }
    SelectLayerRow(selected >= 0 && selected < static_cast<int>(g_rows.size()) ? selected : 0);
}
