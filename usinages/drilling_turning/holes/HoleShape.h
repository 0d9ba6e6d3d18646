// The drawn shape of one machined hole: full circles and lines of the finished hole.
#pragma once

class CCycles_percages;
class CGrElemTree;
class CPosition;
class CTool;

// Appends the shape of the hole at `placed` (placed coordinates, diameter and depth) to
// shapes. Built with the hole top at the origin and the depth along -Z, then turned for a
// radial hole (the depth towards the machine axis) and moved to the hole.
void Build_Hole_Shape(CGrElemTree* shapes, const CCycles_percages& cycle, const CTool& tool, const CPosition& placed,
                      bool radial);
