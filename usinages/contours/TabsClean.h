// Clean-up of an operation's tab list.
#pragma once

#include "base/collections.h"

class COneAttache;

// For every pair of tabs (earlier A, later B) at the same place (params within 5e-7) and of
// the same width (within 0.0005), the lower one is deleted: B when A is higher, else A.
void Tabs_Remove_Duplicates(CTypedPtrList<CPtrList, COneAttache*>* tabs);

// Inserts the tab before the first one whose elnum is greater, or equal with a param not
// smaller; at the tail otherwise.
void Tabs_Insert_Sorted(CTypedPtrList<CPtrList, COneAttache*>* tabs, COneAttache* tab);
