// The main menu (132) and the snap menu (604) of the main window, from descriptions in code.
#pragma once

#include "base/wintypes.h"

class CMenu;

// Command ids of the menus that the frame fills or reads at run time.
enum : UINT {
    ID_MENU_MAIN = 132,
    ID_MENU_SNAP = 604,
    ID_MENU_OPERATION = 160,
    ID_SHOW_FACETS = 30606,
    ID_SHOW_IMAGE_3D = 30025,
    ID_EDIT_UNDO = 57643,
    ID_EDIT_REDO = 57644,
    ID_EDIT_COPY = 57634,
    ID_EDIT_PASTE = 57637,
    ID_SIMULATION = 30042,
    ID_RECALL_VIEW = 30047,
    ID_DELETE_VIEW = 30048,
    ID_VIEW_RECALL_FIRST = 30049,
    ID_VIEW_DELETE_FIRST = 30059,
    ID_PLUGIN_FIRST = 30079,
    ID_PLUGIN_LAST = 30098,
    ID_STOCK_SHAPE_FIRST = 30300,
    ID_TURNING_SHAPE_FIRST = 30350,
    ID_TURNING_SHAPE_LAST = 30399,
    ID_MILLING_SHAPE_FIRST = 30400,
    ID_MILLING_SHAPE_LAST = 30448,
    ID_REPORT_FIRST = 30450,
    ID_REPORT_LAST = 30499,
    ID_CONTOUR_START = 29032,
    ID_REPETITIONS = 30917,
    ID_RADIAL_RECTANGLES = 30942,
};

// Builds menu 132 into the (empty) menu: the popups "&Fichier" (0), "&Edition" (1),
// "&Géometrie" (2), "&Fraisage" (3), "&Tournage" (4), "&Affichage" (5), "&Documents" (6),
// "&Outils" (7) and "&Aide" (8).
void BuildMainMenu(CMenu& menu);
// Registers the menu resource 160, the operations' context menu of the view and the trees.
void RegisterOperationMenu();
// Menu 160 loaded into the menu (registered first when needed): its popup, none on failure.
CMenu* LoadOperationPopup(CMenu& menu);
// Registers the menu resource 604 ("Reglages Aimantations": the six snap options).
void RegisterSnapMenu();
// The popup of the menu whose text is the given one (Windows-1252), searched at every depth;
// none without.
CMenu* FindPopup(CMenu& menu, const char* text);
// Position of the item of that id in the menu, -1 without.
int FindItem(CMenu& menu, UINT id);
