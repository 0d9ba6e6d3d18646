// The loading of an operation's geometry into the source profiles of a path computation: its
// contour at a level as nested closed profiles, with the island operations that its cycle
// names, and the small list utilities of that loading.
#pragma once

#include "base/collections.h"
#include "contours/Profile.h"

class COffsetSet;

class COneUsinage;
class CPathContext;

// The nests (ProfileNestNode*, made by Profiles_Nest in its dissolving mode) of the closed
// profiles of the operation's contour at the level, offset by distance for a tool of that
// corner radius and diameter (the contour offset of the operation), reversed when the cycle
// machines an island. Every profile of the set is deleted first. The caller owns the nodes
// and their profiles.
void Profiles_Load_Geometry(CPathContext& context, CPtrList& target, double level,
                            double distance, double cornerRadius, double diameter);
// Loads the operation's profiles at the level and those of the island operations of its cycle
// that reach above it into the profile set (for "Escargot", "Escargot Sens Inverse" and
// "VCarve" reversed and nested with the contour, for the other strategies added chain by
// chain). islandCount grows by the island profiles loaded; draftFlag becomes 1 when an island
// that gave profiles has a swept profile or a draft angle (it is never cleared).
void Profiles_Load_With_Islands(CPathContext& context, BYTE* draftFlag, int* islandCount,
                                double level, double distance, double cornerRadius,
                                double diameter);
// Appends the closed contours of the island operations of the cycle that reach above the
// level to the profile set (each a profile of its own, after the profiles already there);
// returns the number of profiles added.
int Profiles_Add_Cycle_Islands(CPathContext& context, double level, double distance, double cornerRadius,
                               double diameter);
// The top of an island operation against which the levels are measured: its Z reference plus
// the top of its swept profile, the top of its facets (facet models and image engravings;
// false without facets), or the higher of Z and Z - D. swept tells which rule applied.
bool Island_Top(COneUsinage& island, double* top, bool* swept);
// Joins each pair of consecutive chains A, B into A: a segment from A's end to B's start,
// B's elements, a segment from B's end to A's start (both also of length 0); B is deleted,
// and so is a last chain without a partner.
void Profiles_Join_Pairs(CProfileList& list);
// Turns a closed chain to start at the element at pos (nothing when pos is the head).
void Chain_Rotate_Start(POSITION pos, CGraphicElemList& list);

// Profile i of the set turned to the orientation wanted (1 counter-clockwise, -1 clockwise).
void Profile_Orient(COffsetSet& set, int i, signed char wanted);
// The loaded wall (profile 0) turned clockwise and the islands counter-clockwise, so that the
// offsets go inside the pocket whichever way the contours were drawn.
void Profiles_Orient_Pocket(COffsetSet& set);
