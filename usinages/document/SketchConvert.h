// A machining profile turned into the entities and constraints of the sketch model for the
// sketcher (the elements found again by their number: FindElemByNumber, operations/SketchHandOver.h).
#pragma once

class CGrElemTree;

// Fills the sketch model with the entities and constraints of the profile (plane mode 1: a
// profile of the lathe's XZ plane, whose axis becomes the sketch's X). Each element gets its
// number, its 1-based position in the profile.
void WriteExchangeUsi(CGrElemTree* elements, int planeMode);
