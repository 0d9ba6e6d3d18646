// The turning insert's two cutting edges, and the small direction tests of the turning path.
#pragma once

#include "geometry/Geometrie.h"  // Vector_Direction_Code, Elem_Direction_Code
#include "geometry/Vector.h"
#include "operations/OneUsinage.h"

class CCycles_tournage;
class CGraphicElem;
class CProfile;
class CTool;

// The directions in which the insert's two edges leave the nose (unit vectors in the turning
// plane, into edges[0] and edges[1]), the record of twelve values (e1, e2, -e1, -e2), a zero
// offset vector; returns the insert's point angle A in radians.
double Turn_Tool_Edges(CVector edges[2], const CCycles_tournage& cycle, const CTool& tool, int cycleKind,
                       double record[12], double offset[3]);

// 0 when the first start and the last end have one X (0.0005) and the end lies lower;
// otherwise 1 when the end X is not greater than the start X, else 0.
int Profile_Runs_Backward(CProfile& profile);
// Deletes and removes every closed profile (open flag 0) of the list.
void Keep_Open_Profiles(CProfileList& profiles);
