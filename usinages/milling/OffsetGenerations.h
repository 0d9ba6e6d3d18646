// The settling and filtering of an offset generation on free lists of profiles whose parent
// indices (m_IndexTag) name profiles of an offset profile set; the members of COffsetSet do
// the same on the set's own profiles.
#pragma once

#include "contours/Profile.h"

class COffsetSet;

// Cuts the elements of two profiles where they cross; true when anything was cut or they
// share a coincident element. False at once when their boxes are apart, or when B has more
// than 5 elements and A does not cross the outline of B's box.
bool Profiles_SplitAtCrossings(CProfile& A, CProfile& B);
// Removes (and deletes) the profiles whose orientation differs from the reference, unless the
// middle of their first element lies inside (or, with testCrossings, they cross) a profile
// of the reference orientation; a removed profile takes the profiles inside it along.
// Returns the number left.
int Profiles_FilterGeneration(CProfileList& profiles, signed char reference, bool testCrossings);
// Settles the profiles: those of different parents are cut where they cross; when anything
// was cut, the pieces nearer than d to the other profile's parent in the set are removed and
// all the pieces are chained again into the list's loops (pass number pass, parent -1).
// Then filtered by orientation. Returns the number of profiles.
int Profiles_SettleGeneration(COffsetSet& set, CProfileList& profiles, signed char reference,
                              int pass, bool testCrossings, double d);
