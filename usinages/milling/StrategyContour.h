// The contour strategies: "Contournage" (the tool centre beside each chain at the tool
// radius and the side allowance) and "Suivi Trajectoire" (on the chain, moved by the
// allowance only), at every level with the side passes, leads, plunges, retracts and
// records of every chain.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CPathContext;
struct CApproachMoves;

// Cuts the chains loaded in the context's profile set into the path list. The reference path
// of the optimised part path (CORRECTOR ON 2, "Contournage") goes into an empty profile slot;
// an existing one is left alone. swept: the operation has a swept profile (its draft flag);
// position: where the opening left the tool.
void Strategy_Contour(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path,
                      CGrElemTree** profileSlot, BYTE swept, CVector position);
// The contour pass of one chamfering pass: one side pass per level at the nominal tool
// radius plus the context's allowances, in the direction of the direction rule (with sens 2
// every odd level backwards, its records with it), the chains in the set's order, without a
// reference height for the transitions; a level that leaves nothing ends the pass.
void Chamfer_Contour_Pass(CPathContext& context, const CApproachMoves* approach, CGrElemTree& path,
                          CGrElemTree** profileSlot, BYTE swept, CVector position);
