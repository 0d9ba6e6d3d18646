// The entry of a pass into the material and its exit, by the cycle page's plunge and retract
// types.
#pragma once

#include "geometry/GrElemTree.h"

class CFormulaValue;
class CTool;
class CToolRoom;

// Entry types (the cycle's plunge TYPE) and exit types (its second retract TYPE).
enum {
    ENTRY_DIRECT = 0,       // "Type Directe"
    ENTRY_RAMP_BEFORE = 1,  // "Rampe Avant Attaque"
    ENTRY_RAMP_ATTACK = 2,  // "Rampe Sur Attaque"
    ENTRY_RAMP_PATH = 3,    // "Rampe Sur Parcours"
    ENTRY_HELIX = 4,        // "Type Helicoidale"
    ENTRY_ZIGZAG = 5,       // "Rampe aller-retour"
};
enum {
    EXIT_DIRECT = 0,        // "Type Directe"
    EXIT_RAMP_PATH = 1,     // "Rampe Sur Parcours"
    EXIT_RAMP_RETRACT = 2,  // "Rampe Sur Retraction"
};

// Builds into entry (emptied first) the moves that take the tool from height z down to the
// pass's level L at the pass's start P: a vertical plunge, a ramp before the attack, the
// attack part of the pass ramped (the pass's head up to its kind-30 record changes), rounds of
// the path part ramped down, a helix, or legs back and forth. V, RA and AA are the cycle's
// "Dia/Longueur", "Valeur Descente" and "Longueur"; d0 shortens the first copied element of a
// ramp along the path. z becomes L.
void Pass_Add_Plunge(double& z, CGrElemTree& pass, CGrElemTree& entry, int type, int shape,
                     const CTool& tool, CVector P, double d0, const CFormulaValue& V,
                     const CFormulaValue& RA, const CFormulaValue& AA, double L,
                     double plungeFeed, double approachFeed);
// Pass_Add_Plunge kept in the room where the tool centre may go: the requested entry when
// all its moves stay there; otherwise the same kind placed where it fits (the helix turned to
// the side of the pass's start that holds it, tangent to the pass there, smaller down to a
// quarter of its size; a ramp before the attack turned along, against or across the pass's
// start, or run back and forth on legs that fit; legs back and forth turned and shortened);
// otherwise the vertical plunge at P. The pass is as Pass_Add_Plunge leaves it for the entry
// built. Returns the entry type built (ENTRY_DIRECT for the plunge).
int Pass_Add_Plunge_In_Room(const CToolRoom& room, double& z, CGrElemTree& pass, CGrElemTree& entry, int type,
                            int shape, const CTool& tool, CVector P, double d0, const CFormulaValue& V,
                            const CFormulaValue& RA, const CFormulaValue& AA, double L, double plungeFeed,
                            double approachFeed);
// Builds the exit at the pass's tail: a vertical lift to toZ, or the flat tail of the pass
// (back to its kind-30 record) or its exit part (from its kind-31 record) inclined over the
// ramp length up to toZ. Returns the type.
int Pass_Add_Retract(CGrElemTree& pass, int type, int shape, double workFeed, double retractFeed,
                     double liftFeed, double rampLength, double toZ);
