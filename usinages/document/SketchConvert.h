// A machining profile turned into the entities and constraints of the sketch model for the
// sketcher, and the element numbers that survive the edit.
#pragma once

class CGrElemTree;
class CGraphicElem;

// Fills the sketch model with the entities and constraints of the profile (plane mode 1: a
// profile of the lathe's XZ plane, whose axis becomes the sketch's X). Each element gets its
// number, its 1-based position in the profile.
void WriteExchangeUsi(CGrElemTree* elements, int planeMode);

// The first element of the list with that number; none.
CGraphicElem* FindElemByNumber(CGrElemTree* elements, int number);
