// The program's toolbar: flat buttons from a toolbar resource, and palette buttons (a family
// of commands behind one button, marked with a small triangle in its lower right corner).
#pragma once

#include "ui/ToolBar.h"

#include <utility>
#include <vector>

class CFlatToolBar : public CToolBar {
public:
    // On a bar: the button whose palette is open or about to open; on a palette: the button
    // under the mouse; -1 none.
    int hotIndex = -1;

    BOOL LoadFlatToolBar(UINT resourceId);
    // Registers the button at the index (by its present command) as opening the palette
    // toolbar resource; nothing for an index without a button.
    void AddPalette(int index, UINT paletteId);
    // The registered (command, palette resource) pairs, shared by every bar, in order.
    static std::vector<std::pair<UINT, UINT>>& PaletteButtons();
    // The first entry for the command, or null.
    static std::pair<UINT, UINT>* FindPalette(UINT command);

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};
