// Operations on path lists: ordered lists of path elements, contour elements (points,
// segments, arcs, splines, polylines) mixed with technology records and moves in travel
// order. The lists may be element containers, whose index is kept in step.
#pragma once

#include "base/collections.h"
#include "geometry/GrElemTree.h"

class CGeometrie;

// Start point of the first contour element; false for a missing list or one without contour
// elements.
bool Chain_First_Start(CVector* out, const CGraphicElemList* list);
// The same points as values: the origin for a list without contour elements.
CVector Path_Start_Point(const CGraphicElemList& list);
CVector Path_End_Point(const CGraphicElemList& list);
// End point of the last contour element; false likewise.
bool Chain_Last_End(CVector* out, const CGraphicElemList* list);
// The first contour element and its position; feed (when asked) receives the value of the
// last feed record met before it and is left alone without one. False when there is none.
bool Path_First_Elem(double* feed, const CGraphicElemList& list, CGraphicElem** elem,
                     POSITION* pos = nullptr);
// The last contour element and its position; feed (when asked) receives the nearest feed
// record before it. True when the element, and the feed record when asked, were found.
bool Path_Last_Elem(CGraphicElem** elem, double* feed, const CGraphicElemList& list,
                    POSITION* pos = nullptr);
// Appends duplicates of the source's elements from the one at start (always copied) up to,
// not including, the one at stop or to the end; returns where it stopped (stop or none).
POSITION Path_Copy_Range(POSITION start, const CGraphicElemList& source, CGraphicElemList& target,
                         POSITION stop);
// Empties target (its elements are not deleted) and fills it with duplicates of the source's
// contour elements, walked from the head (from the tail, each reversed, when reverse is set)
// and round again as often as needed, up to the length L; the duplicate that reaches past L
// is cut there. A source without length gives nothing.
void Path_Take_Length(CGraphicElemList& target, double L, BOOL reverse,
                      const CGraphicElemList& source);
// Reverses a pass with its technology: each element keeps its feed, compensation starts on
// the other side at the first element and is cancelled after the last. False for an empty
// list.
bool Path_Reverse(CGraphicElemList& list);
// Moves the source's elements to the end of the target. When the feeds on both sides of the
// joint are equal, the source's first feed record goes (when both have one) and the target's
// last contour element takes in the source's first one when it continues it and nothing
// stands between them.
void Path_Append(CGraphicElemList& target, CGraphicElemList& source);
// Lengthens the element at pos of the path by L along its own geometry (shortens it for a
// negative L). An element left shorter than 0.0005 is removed and deleted, together with the
// contour elements shorter than 0.0005 before it, back to the first longer one.
void Path_Extend_End(CGeometrie* elem, double L, CGraphicElemList& path, POSITION pos);
// The number a text holds (the text before a "%" when it has one; percent tells).
double Path_Text_Number(const char* text, bool* percent = nullptr);
// A length given by a text: its number, or that percentage of whole with "%".
double Path_Text_Length(const char* text, double whole);
// Total length T of the list's contour elements (length) and the part that the text gives
// (a length, or a percentage of T), not above T; part 0 when T is below 0.0005.
void Chain_Length_Part(double* length, double* part, const char* text,
                       const CGraphicElemList& list);
