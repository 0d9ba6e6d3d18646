// The parting-off path: the plunge at the cut position down to the bottom, in chip-breaking
// pieces, with the 45 degree chamfers or rounded edges of the two faces on the way down, the
// dwell and the withdrawal.
#pragma once

#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CProfile;
class CString;

// What the parting-off path reads of a parting-off operation (the operation kind that owns a
// cycle page of kind code 4): the two level values of its page (the bar's and the part's
// diameters; the second's text tells whether it was left empty) and the size and kind of its
// two corners (0 none, 1 radius, 2 chamfer). The operation implements it.
class CTurnPartingSource {
public:
    virtual ~CTurnPartingSource() = default;
    virtual void GetPartingValues(double levels[2], CString* secondLevelText, double chamferSizes[2],
                                  int chamferTypes[2]) = 0;
};

// The face levels and chamfers of a parting-off path: from the parting-off operation when the
// cycle page was made for one (page kind code 4), halves of its two levels (the first for an
// empty second) and its chamfers; otherwise both levels at the outline's top and no chamfer.
void Turn_Parting_Faces(CTurnPartingSource* source, bool ownerIsPartingOff, double outlineTop, double faceLevels[2],
                        double chamferSizes[2], int chamferTypes[2]);

struct TurnPartingPoint {
    unsigned char flag = 0;  // 1: filled here (then 0)
    CVector point;
    double levelOffset = 0;
};

struct TurnPartingArgs {
    bool fromOutline = true;  // the cut between the zone points of a drawn outline
    CProfile* outline = nullptr;
    CGrElemTree* path = nullptr;
    CVector zone[2];
    CMatrix44 placement;
    int startExt[1] = {0}, endExt[1] = {0};
    double startExtDistance = 0, startExtAngle = 0, endExtDistance = 0, endExtAngle = 0;
    int side = 0;
    int corrector = 0;  // the cycle's CORRECTOR
    double correctorNumber = 0;
    int coupant = 0;
    bool secondRun = false;
    double cuttingDiameter = 0;
    double W = 0;  // blade width
    double D = 0;  // chamfer pass depth
    double faceLevels[2] = {0, 0};
    double chamferSizes[2] = {0, 0};
    int chamferTypes[2] = {0, 0};
    double workFeed = 0, riseFeed = 0;
    int chipType = 0;
    double chipValue = 0, chipRetract = 0, chipPause = 0;
    CVector vector;
    TurnPartingPoint entry, exit;
};

void Turn_Parting_Path(TurnPartingArgs& args);

// The passes of face i's chamfer (type 1 rounded edge, 2 at 45 degrees, size s) from the end of
// the path's last move: each pass up to 1.5 s + R above, across by its extent, down to the face
// and the cut; D the pass depth (not above 0: one pass).
void Turn_Chamfer_Passes(int face, const int types[2], const double sizes[2], int corrector, double correctorNumber,
                         int coupant, double R, double D, double workFeed, double riseFeed, CGrElemTree& path);
