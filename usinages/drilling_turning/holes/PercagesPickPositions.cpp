/*
 * Gives the picking state its starting values; a sort slot without an initialiser would be 0, not
 * empty.
 */
#include "drilling_turning/holes/PercagesPickPositions.h"

signed char CPercagesPickPositions::s_SortKeys[SORT_KEY_COUNT] = {SORT_END, SORT_END, SORT_END, SORT_END,
                                                                  SORT_END, SORT_END, SORT_END, SORT_END};
int CPercagesPickPositions::s_PickFlags = 7;
double CPercagesPickPositions::s_Tolerance = 0.0005;
