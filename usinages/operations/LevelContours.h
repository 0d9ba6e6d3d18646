// The ruled curve of a wall at a level: the points of the bottom and top elements, sampled
// alike and interpolated at the level in X and Y.
#pragma once

class CGeometrie;

// A spline through the interpolated points (more than two), a segment (two), or none; points
// within 0.0005 in XY of the previous one kept are dropped. The caller owns the result.
CGeometrie* Ruled_Level_Curve(CGeometrie& bottom, CGeometrie& top, double level);
