// What the shape kinds' records share while a document is read: the group renumbering, the
// geometry item of a group, the machining that a dependent one repeats, and the older blocks'
// cycle points brought into the shape's frame.
#pragma once

#include "operations/OneUsinage.h"

class CCycles_fraisage;
class CMatrix44;
struct PP_Mivo_SHAPE_MILL_TECH;

// A group number G read (N the document's new group number, taken once per record): entered
// into the document's group tables; 0 stays 0, a geometry item takes N, a machining the number
// given to the first G read (N when its item was not read).
// With unknownKept, a machining whose group is not among those read before keeps G.
int Record_TakeGroup(int G, int N, bool item, bool unknownKept = false);
// The first geometry item of the group in the document's list; none.
COneUsinage* Record_FindGroupHead(int group);
// The operation of the document that uses the definition; none.
COneUsinage* Record_FindByDef(const CDefUsi* def);
// The machining of the group that a dependent one repeats: the operation of a definition of the
// list whose order number is the dependence, else (the dependence limited to the list's count
// less one) the one of that order number or at that place in the list.
COneUsinage* Record_FindRepeated(CDefUsiList* defs, int group, int dependence);
// An older cycle's plunge point (fixed plunge), retract point (fixed retract, Z 0), entry and
// exit points moved by the matrix; unset coordinates stay unset.
void Record_CycleToFrame(CCycles_fraisage& cycle, const CMatrix44& m);
// The milling part of a shape record from a definition's milling cycle and its tool as the
// document's tool list gives it (the side step by Overlap_To_Step); nothing for another page.
void Shape_FillMillTech(PP_Mivo_SHAPE_MILL_TECH& tech, CDefUsi* def);
// The placement of the shape kinds' records: the rotation about Z by a (degrees), then the
// translation (x, y, z).
CMatrix44 Shape_Placement(double a, double x, double y, double z);
