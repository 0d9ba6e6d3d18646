// The technology records of a tool path: feed, spindle, cutter compensation and vector
// records written without redundant records, and the feed modulation of circular moves.
//
// Each writer looks backwards from the place of insertion for the nearest record of its own
// family: it writes nothing when that record already carries the wanted value, changes that
// record when it is the very element at the place of insertion, and otherwise inserts a new
// record in front of that element. Without a place of insertion the record goes to the end
// of the path.
#pragma once

#include "base/collections.h"
#include "geometry/GrElemTree.h"

class CTech_infos_type;
class CTool;

// No feed record found: the value the feed writer compares with.
constexpr double PATH_NO_FEED = -999999999.0;

// The nearest technology record of one of the kinds (a list ending with -1) walking from the
// element at pos (from the last element without one) towards the head; none when there is
// none. atPlace tells whether it is the element at pos itself (never without pos).
CTech_infos_type* Path_Find_Record_Back(const CGraphicElemList& path, POSITION pos,
                                        const int* kinds, bool* atPlace = nullptr);
// The nearest feed record (kind 0) that way.
CTech_infos_type* Path_Find_Feed_Back(const CGraphicElemList& path, POSITION pos,
                                      bool* atPlace = nullptr);

// Feed record (kind 0) in front of the element at pos (at the end without pos). Without force
// nothing is written when the nearest feed record differs from feed by less than 0.001.
void Path_Set_Feed(CGrElemTree& path, BOOL force, POSITION pos, double feed);
// Spindle record: kind 6 stops; 7 and 8 start it, swapped when direction is 0. Nothing when
// the nearest spindle record (6, 7, 8) has that kind and its speed within 0.001.
void Path_Set_Spindle(int kind, int direction, CGrElemTree& path, POSITION pos, double speed);
// Compensation record at the end of the path; nothing when enabled is 0. Mode 0 cancels
// (kind 11, value 0), 1 writes kind and value, 2 the other side, 3 reverses the compensation
// in force (10 becomes 9 and 9 becomes 10 with its corrector, nothing after 11, the given
// kind with -1 without any). Modes 0 to 2 write nothing when the nearest compensation record
// has that kind and corrector.
void Path_Set_Cutcom(int enabled, int kind, double value, CGrElemTree& path, int mode);
// Vector record (kind 16) at the end of the path: switch 1 writes value 1 with the vector;
// any other switch value 0 with the zero vector, and only after a kind-16 record. Nothing
// when the nearest one holds the same value and vector (0.0005).
void Path_Set_Vector_Record(CGrElemTree& path, int on, double x, double y, double z);
// Feed modulation on a circular move of absolute radius R by the document's machine settings:
// the feed in force before pos (the end without pos) times the evaluated factor ("$RC" the
// radius, "$RT" the tool diameter, "$RB" |R - side x D/2|), kept within f_mini and f_maxi
// (values, or percentages of the feed in force). True when it wrote a feed.
bool Path_Modulate_Feed(const CTool& tool, CGrElemTree& path, int side, int inhibit, POSITION pos,
                        double R);
