// The completion routines of the annotation and inquiry commands: "Création de cote" (a new
// dimension, or an existing one dragged to a new place), "Edition de cotes" (the options of
// the picked dimensions and the shared dimension style), "Mesures" and "&Infos".
#pragma once

#include "base/wintypes.h"

class CDimension_type;
class CUsinagesDoc;

bool CreateDimensionDone(DWORD argument);
bool DimensionMoveDone(DWORD argument);
bool EditDimensionDone(DWORD argument);
bool MeasureDone(DWORD argument);
bool ElemInfoDone(DWORD argument);

// The dimension that the point pick starts to drag: taken out of the list that holds it,
// which is remembered so that the dimension goes back there.
void DimensionMove_Begin(CUsinagesDoc* doc, CDimension_type* dim);
// The dimension being dragged, none when no drag is under way.
CDimension_type* DimensionMove_Current();

void DimensionRoutines_Install();
