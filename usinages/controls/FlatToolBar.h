// The program's toolbar: flat buttons from a toolbar resource, and palette buttons (a family
// of commands behind one button, marked with a small triangle in its lower right corner; a
// right click opens the family as a floating palette, a choice there becomes the button's
// command and picture).
#pragma once

#include "ui/ToolBar.h"

#include <utility>
#include <vector>

class CFlatToolBarPalette;
class CFrameWnd;

class CFlatToolBar : public CToolBar {
public:
    // On a bar: the button whose palette is open or about to open; on a palette: the button
    // under the mouse; -1 none.
    int hotIndex = -1;

    // The toolbar resource, then the flat style; 0 (style unchanged) when it cannot be loaded.
    // The numeric form names the resource by the low 16 bits of the identifier.
    BOOL LoadFlatToolBar(LPCTSTR name);
    BOOL LoadFlatToolBar(UINT resourceId);
    // Registers the button at the index (by its present command) as opening the palette
    // toolbar resource; nothing for an index without a button.
    void AddPalette(int index, UINT paletteId);
    // The registered (command, palette resource) pairs, shared by every bar, in order.
    static std::vector<std::pair<UINT, UINT>>& PaletteButtons();
    // The first entry for the command, or null.
    static std::pair<UINT, UINT>* FindPalette(UINT command);
    // The one open palette, or null.
    static CFlatToolBarPalette*& OpenPalette();
    // Closes the open palette, if any: capture released, window destroyed, object deleted.
    static void CancelDrag();
    // The frame the bar's commands go to: its docking frame (that of its floating frame).
    CFrameWnd* HostFrame() const;
    // The sketcher's variant, for every bar of the program: palette buttons carry no marker
    // while they paint; a pick from a palette marks the chosen picture (MarkFlyoutImage).
    static bool& MarkPickedImages();

protected:
    void RegisterHandlers(CHandlerTable& table) override;
    // Opens the palette of the button under the point, when it has an enabled one.
    void OpenPaletteAt(CPoint point);
};

// Paints the palette marker, a red triangle with the corners (w - 4, h - 1), (w - 1, h - 1)
// and (w - 1, h - 4), into the picture of the button at the index.
void MarkFlyoutImage(CFlatToolBar& toolbar, int buttonIndex);

// A palette: a column of the family's commands, floating without caption while it is open.
class CFlatToolBarPalette : public CFlatToolBar {
public:
    CFlatToolBar* owner = nullptr;
    CSize CalcDynamicLayout(int length, DWORD mode) override;

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};
