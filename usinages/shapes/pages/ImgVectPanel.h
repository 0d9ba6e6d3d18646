// The image vectoriser's option panel on a property grid: a common section "Affichage", the
// choice "Type d'import" and the items of the chosen mode; the host gives the grid and the
// element list that receives the result.
#pragma once

class CPropertyGrid;
class CGrElemTree;

void ImgVect_SetImageFile(const char* file);
// Defaults, the common section, one update; "Taille mm" then holds the picture's pixel size.
int ImgVect_OpenPanel(CPropertyGrid* grid, CGrElemTree* list);
// Empties the grid and builds the common section.
void ImgVect_ResetPanel(CPropertyGrid* grid);
// One update with tracing: the list then holds the result.
int ImgVect_Run(CPropertyGrid* grid, CGrElemTree* list);
// Reads the panel (a new mode rebuilds it) and, unless event is 4 or 6, makes the result
// again: the traced elements (with tracing on) and the picture element, then places them.
int ImgVect_Update(int event, CPropertyGrid* grid, CGrElemTree* list);
