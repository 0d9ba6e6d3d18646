// Loops around islands: the element query of their regrouping (the loops themselves are
// members of COffsetSet).
#pragma once

#include "geometry/GrElemTree.h"

class CGraphicElem;

// The list holds an element of the same type on the same support (a segment's line, an
// arc's circle) on which the element's ends (and an arc's middle) lie.
bool Chain_Covers_Elem(CGraphicElem& element, const CGraphicElemList& list);
