// The rest-machining regions (COffsetSet::BuildRestRegions) and their element query.
#pragma once

class CGeometrie;

// Two elements of one type that run the same way: segments whose directions agree, arcs
// whose radii have the same sign.
bool Elem_SameSense(CGeometrie& a, CGeometrie& b);
