// The engraving path: the tool centre on the operation's geometry as drawn (or on its offset
// by the side allowance, and the tool radius for contouring), level after level, with
// vertical plunges and lifts, rapid moves at the approach height between separate runs and
// cutter compensation around the cutting moves.
#pragma once

class COneUsinage;
class CPathContext;
class CVector;
class CTool;

// Writes the path of the context's operation into its path list (its opening into the
// operation's own element tree; for contouring with the optimised part path the first pass
// into its reference-path slot). Nothing at all when there is nothing to cut.
void Engraving_Path(CPathContext& context, const CTool& tool);
// The point (set) lies within 0.0005 of the operation's contour list, or of its second
// geometry list.
bool Operation_Point_On_Contour(COneUsinage& op, const CVector& p);
