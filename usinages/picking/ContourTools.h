// Small services that the contour and outline routines share: the document and its running
// pick, the end of a command's pick, the view's repaint, chain closure and orientation.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CGraphicElem;
class CPick;
class CUsinagesDoc;

CUsinagesDoc* ContourDoc();
// The document's current tool when it is a pick mode.
CPick* CurrentPickOf(CUsinagesDoc* doc);
// Deletes the pick mode, clears the document's slot and the frame's completion routine.
void EndContourPick(CUsinagesDoc* doc);
// Update now, erase, invalidate.
void RedrawContourView();
// Invalidate with erasing.
void InvalidateContourView();

CVector StartOf(CGraphicElem* e);
CVector EndOf(CGraphicElem* e);
// Every element meets the next one (3D, within 0.0005) and the last meets the first.
bool Chain_Closes(const CGraphicElemList& chain);
// A chain running counter-clockwise is reversed, its first element kept in front.
void OrientClockwise(CGraphicElemList& chain);
