// The working context of one tool-path computation: the offset profile set and the values
// of the operation, its tool and its milling cycle that the offset and loop engine reads.
#pragma once

#include "base/CObject.h"
#include "milling/OffsetSet.h"

class CCycles_fraisage;
class CTool;

// Corner-angle limit that lets every corner pass (2 pi + 1).
constexpr double PATH_NO_CORNER_LIMIT = 7.283185307179586;

class CPathContext : public CObject {
public:
    // The empty context: counters and pointers 0, no tool, no corner limit.
    CPathContext() { profileSet.context = this; }
    // Deletes every profile and its elements.
    ~CPathContext() override;
    CPathContext(const CPathContext&) = delete;
    CPathContext& operator=(const CPathContext&) = delete;

    COffsetSet profileSet;
    CTool* tool = nullptr;                       // not owned
    double sideStep = 0.0;
    double sideAllowance = 0.0;
    double islandAllowance = 0.0;
    int contourCount = 0;
    double maxCornerAngle = PATH_NO_CORNER_LIMIT;
    double smoothingRadius = 0.0;
    CCycles_fraisage* cycle = nullptr;           // not owned
};
