// Special threads: a thread whose tooth space has a drawn form, cut along the operation's
// profile level by level, position by position across each level, for every thread start.
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CProfile;
class CStrategies;
class CTool;

struct TurnSpecialThreadArgs {
    CGrElemTree* path = nullptr;
    CProfile* threadPath = nullptr;        // the operation's profile (changed: cut, turned)
    const CGraphicElemList* toothForm = nullptr;  // the cycle's thread profile (read only)
    const CTool* tool = nullptr;
    const CStrategies* strategies = nullptr;
    int side = 0;
    int direction = 0;                     // 0, 1, 2 (both ways)
    int mode = 0;                          // 0..2 scan-line levels, 3..5 offset levels
    double lateralStep = 0;                // below 0: a scallop height
    double levelDepth = 0;
    int levels = 0;                        // 0: the depth alone decides
    double radialAllowance = 0, axialAllowance = 0;
    int starts = 1;
    double pitch = 0, startAngle = 0;      // degrees between two starts
    int compMode = 0;                      // the cycle's CORRECTOR
    int compKind = 10;
    int corrector = 0;
    int startExt[1] = {0}, endExt[1] = {0};
    double startExtDistance = 0, startExtAngle = 0, endExtDistance = 0, endExtAngle = 0;
    CVector picked[2];
    CMatrix44 placement;
    signed char kinds[2] = {0, 0};
    double distances[2] = {0, 0};
    BYTE angleCode = 0;
    CVector startPoints[2];
    double feeds[4] = {0, 0, 0, 0};        // rise, work, plunge, rapid
    CVector edges[2];
    CVector limits[4];                     // e1, e2, -e1, -e2
};

// Appends the threading passes with their links and records and clears the start-point cache.
// 1 when the tooth space gives no level (nothing appended), else 0 (also when a thread path
// offset splits: the passes made so far stay, turned back to the side's frame).
BYTE Turn_Special_Threads(TurnSpecialThreadArgs& args);

// The fraction of the level at position i of Z (Z >= 2, step = L / (Z - 1)) for the mode.
double Turn_Thread_Position(int mode, int i, int Z, double step, double L);
// The lateral step: s, or for s < 0 the width 2 sqrt(r^2 - (r - |s|)^2) of a scallop |s| high
// (r when that is below 5e-7).
double Turn_Thread_Lateral_Step(double s, double r);
