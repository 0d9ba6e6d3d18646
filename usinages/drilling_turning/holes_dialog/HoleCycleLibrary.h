// The drilling cycle library of the hole dialog ("cycles.cyc"): "<CYCLES_PERCAGES>", then for
// each definition the "<Tool>" block of its tool (the document's tool of its index, else the
// definition's own copy) and the definition written with tool index -1, then
// "</CYCLES_PERCAGES>" without a line feed.
#pragma once

#include <vector>

#include "base/CArchive.h"
#include "operations/OneUsinage.h"

class CDefUsi;

void HoleLibrary_Write(CArchive& ar, CDefUsiList& definitions);

enum { HOLE_LIBRARY_READ = 0, HOLE_LIBRARY_NOT_A_LIBRARY = 1, HOLE_LIBRARY_CUT = 2 };
// The definitions of a library, each with a copy of the tool read before it, which is found in
// or added to the document's tool list (its index). A tool or a definition is taken only once its
// end line has come: a library cut short (no end line) gives its complete definitions and
// HOLE_LIBRARY_CUT.
// A first line without "<CYCLES_PERCAGES>" gives nothing and HOLE_LIBRARY_NOT_A_LIBRARY.
int HoleLibrary_Read(CArchive& ar, std::vector<CDefUsi*>& definitions);
