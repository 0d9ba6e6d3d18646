// Links along the boundary between the passes of a path made of scan lines, turning forms:
// the boundary is one closed profile given as a plain element list, and a record's element
// index is the element's place in that list.
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "milling/SweepCrossing.h"

// Links the from record along the boundary to a record of the line, from the record at
// *linePos on (count 0: each record in turn towards the tail for walk direction 1, the head
// for 0; count 2: the record at *linePos, around the boundary one way and then the other).
// The boundary is followed forward when walk direction and side differ, backward when they
// are equal. A link is accepted when it is not empty, keeps within limit + 0.0005 of the from
// record's Y, and does not go below it (side 1) or above it (side 0) by more than 0.0005.
// Found: the link is appended to the link tree, *linePos is set on its record, result 1.
// Otherwise 0, with nothing appended and *linePos unchanged.
int Turn_Link_Along_Contour(POSITION* linePos, const CSweepLine& line,
                            const CGraphicElemList& elements, CGrElemTree& link,
                            const SweepCrossing& from, int count, int walkDirection, int side,
                            double limit);

// Empties the link tree (nothing deleted) and links the candidate along the boundary to the
// nearest machined record (one standing in no line of the scan list) of its own line or of
// the lines before and after it in the all-lines list, walking first forward (first
// direction 0) or backward, then the other way; a link may span at most limit - 0.0005 in Y.
// When both ways find one, the first way's wins only when shorter by more than 5e-7. The
// link is left in the tree turned round, running from the machined record to the candidate;
// *outFlag is 1 when that record was taken on the second or third line considered, else 0.
// False, with the tree empty and the flag 0, when neither way finds a link.
bool Turn_Link_Across(const CSweepLineList& allLines, const CSweepLineList& scanList,
                      const SweepCrossing& candidate, CGrElemTree& link,
                      const CGraphicElemList& elements, int* outFlag, BYTE firstDirection,
                      double limit);

// The sweep's link across lines: from a machined record (one that stands in no line of the scan
// list) of the line before the candidate's line, its own line or the one after (copies of the
// all-lines list, the own one holding the first record of line), along the candidate's profile
// (elements, in order) forward and then backward, to the candidate; a link whose Y extent
// exceeds 2 x (limit - 0.0005) is given up. With a smoothing radius (0.0005 or more) a record
// where no element of the level path starts was rounded away: the link ends instead where the
// nearest rounding arc of the level path (corner flag 4) starts or ends on the boundary, and
// the record takes that point. Found: 1, the link from the machined record to the candidate in
// link, *outFlag 1 when the record was on the second or third line considered.
int Sweep_Link_Across(const CSweepLineList& allLines, const CSweepLineList& scanList, const CSweepLine& line,
                      const CGraphicElemList& levelPath, CGrElemTree& link, const CGraphicElemList& elements,
                      const SweepCrossing& candidate, int* outFlag, double limit, double smoothingRadius);
