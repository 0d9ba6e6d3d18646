// The sketcher's small window utilities: the layer list's rows (the sketcher creates no layer
// list window, so the rows are kept here and read by tests) and their refill from the layer
// table.
#pragma once

#include <string>
#include <vector>

struct LayerRow {
    std::string text;   // a blank and the layer's name, at most 1023 characters
    bool checked = false;
};
// The rows in order and the selected one (-1 none).
const std::vector<LayerRow>& LayerRows();
int GetSelectedLayerRow();
// A row at the end, unchecked, then checked when shown.
void AppendLayerRow(int shown, const char* name);
void ClearLayerRows();
void SelectLayerRow(int row);
// The rows rebuilt from the sketch's layer table; with none selected the first is.
void RefillLayerList();
