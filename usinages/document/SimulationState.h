// The document's simulation state: what the start of a simulation prepares and the playback
// timer of the main frame advances. The simulated operation itself is the document's
// m_SimulatedUsinage; the tool in the spindle is the operation document's simTool.
#pragma once

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

struct CSimulationState {
    ~CSimulationState() { path.RemoveAll(); }
    // The operation's link moves then its path (the operation's elements, not owned).
    CGrElemTree path;
    // The node of the next record to take; none when none is left in the direction.
    POSITION next = nullptr;
    int nextCount = 0;
    // Parameter on the current record (2: take the next, negative: the previous one), the
    // fraction of the record covered per tick, the distance per tick (mm), the record's length.
    double t = 2.0;
    double step = 2.0;
    double speed = 10.0;
    double length = 0.0;
    double dir = 1.0;   // +1 forward, -1 backward
    double feed = 0.0;  // 0: rapid
    double elapsed = 0.0;
    CVector toolPos;
    CVector offset;  // added to the tool position (technology records of kind 16)
    CMatrix44 toolMatrix;
    int fullTool = 0;
    BYTE savedState = 0;
};
