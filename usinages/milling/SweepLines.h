// The sweep's scan lines ("Balayage"): in a frame turned so that the passes run along X, the
// tool-centre boundary of a level cut by horizontal lines into spans the tool may travel.
#pragma once

#include <vector>

#include "geometry/GrElemTree.h"
#include "milling/SweepCrossing.h"

class CMatrix44;
class COffsetSet;
class CPathContext;

// The spans of one line from its crossings in increasing x: a pair of equal crossings where
// the line leaves one region as it enters the next is dropped (the spans on both sides join),
// a zero-length pair loses its first record. New records, two per span, appended to line.
void Sweep_Line_Spans(const std::vector<SweepCrossing>& crossings, CSweepLine& line);
// The level at Z: the operation's profiles and islands loaded, turned by the matrix, offset
// once to the tool-centre boundary; its scan lines (from the highest down, the first and last
// 0.00005 inside the boundary's Y range, at most sideStep apart) with at least one span each
// appended to scan, spacing receives their spacing. False when the offset left no profile.
bool Sweep_Level_Lines(CPathContext& context, double Z, const CMatrix44& turn, CSweepLineList& scan,
                       double* spacing);
// The link from the from record along its profile of the set to a record of the line on the
// same profile, from *linePos on (count 0: each record in turn, towards the tail for walk 1;
// count 2: the record at *linePos, round the profile one way and then the other), forward
// when walk and scan differ. An empty link (both on one element within 0.0005) is accepted,
// another one when its Y extent stays within limit of the from record's Y. Found: the link
// appended to the tree, *linePos on its record, 1; otherwise 0 with the tree unchanged.
int Sweep_Link_Along_Contour(COffsetSet& set, POSITION* linePos, const CSweepLine& line, CGrElemTree& link,
                             const SweepCrossing& from, int count, int walk, int scan, double limit);
// Deletes the lines and their records and empties the list.
void Sweep_Delete_Lines(CSweepLineList& lines);
