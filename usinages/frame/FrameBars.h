// The main window's bars: the toolbar resources with their pictures, the simulation bar with
// its speed slider and pass field, and the attributes bar with the current colour, layer and
// line style.
#pragma once

#include "controls/ColourPickerXP.h"
#include "controls/FlatToolBar.h"
#include "ui/Controls.h"

class CMainFrame;

enum : UINT {
    IDR_MAINFRAME_BAR = 128, IDR_VIEW_BAR = 142, IDR_SIMULATION_BAR = 207, IDR_ATTRIBUTES_BAR = 536,
    IDR_SELECTION_BAR = 592, IDR_ISLANDS_BAR = 264, IDR_TABS_BAR = 606, IDR_MATERIAL_SIDE_BAR = 437,
    IDR_CONSTRUCTION_BAR = 236,
    ID_SIM_SPEED = 29108, ID_SIM_PASS = 29089, ID_SIM_SPEED_BUTTON = 29103,
    ID_CURRENT_COLOUR = 30760, ID_CURRENT_LAYER = 30761, ID_CURRENT_LINE_STYLE = 30762,
};

// Registers every toolbar resource of the main window and its pull-outs (once).
void RegisterFrameToolBars();
// Whether the command has a picture of its own among the program's pictures.
bool HasCommandPicture(UINT id);
// The pull-outs of the construction bar: (button position, toolbar resource).
const std::vector<std::pair<int, UINT>>& ConstructionPullOuts();

class CFlatToolBarSlider : public CFlatToolBar {
public:
    CSliderCtrl slider;   // 29108, simulation speed
    CEdit pass;           // 29089, pass number to simulate
    // Turns the buttons of 29103 and 29089 into separators holding the two controls.
    // The slider moves the simulation speed only while a simulation runs with the bar shown.
    bool CreateControls();
    void RegisterHandlers(CHandlerTable& table) override;
};

class CFlatToolBarAttribute : public CFlatToolBar {
public:
    CColourPickerXP colour;   // 30760
    CComboBox layers;         // 30761
    CComboBox lineStyles;     // 30762
    CMainFrame* frame = nullptr;
    bool CreateControls();
    // The handlers of the three controls (the picker's end of selection with its colour).
    void OnColourChosen(COLORREF chosen);
    void OnLayerChosen();
    void OnLineStyleChosen();

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};

// The open list of a drop-down list shows n items; the selection field keeps its size.
void SetComboDropHeight(CComboBox* list, int n);
// The layer of an entry of the layer list: -1 for "Aucun" (entry 0), the user layers after.
int GetComboLayerId(int index);
