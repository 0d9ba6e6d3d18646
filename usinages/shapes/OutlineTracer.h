// Outline and centre-line tracing of a picture into lines and cubic Bezier curves (the image
// vectoriser's modes "Contour d'image 2" and "Contour milieu"): the colours reduced to a few,
// small specks merged into their surroundings, then per colour region either its outlines on
// the pixel grid or the centre lines of its thinned strokes, split at corners, smoothed and
// fitted with cubics subdivided until they stay within the error threshold; pieces that stay
// near their chord become lines.
#pragma once

#include <cstdint>
#include <vector>

#include "geometry/Vector.h"

class CBitmapEx;

struct TraceFittingOptions {
    std::uint32_t background = 0xFFFFFF;   // 0x00RRGGBB; regions of this colour are not traced
    int colourCount = 2;                    // colours after reduction (0: the picture's own, up to 256)
    double cornerAlwaysThreshold = 60;      // degrees: an angle below it is always a corner
    int cornerSurround = 4;                 // points each side that measure a corner's angle
    double cornerThreshold = 100;           // degrees: a sharpest angle below it is a corner
    double errorThreshold = 2;              // pixels a fitted curve may stray from its points
    int filterIterations = 4;               // smoothing passes over the points between corners
    double lineReversionThreshold = 0.01;   // a cubic whose handles stray less (x chord) is a line
    double lineThreshold = 1;               // pixels: points this close to their chord give a line
    bool removeAdjacentCorners = false;     // of two neighbouring corners the sharper stays
    int tangentSurround = 3;                // points each side that give a tangent
    double despeckleTightness = 2;          // 0..8: how much a speck's colour must match to merge
    int despeckleLevel = 0;                 // 0..20: specks up to 2^level - 1 pixels are merged
    bool centreline = false;                // mode 4: centre lines of the strokes
    bool preserveWidth = true;              // centre lines: spurs shorter than the stroke's width go
    double widthWeightFactor = 1;           // centre lines: that width's factor
};

// One piece of a traced curve: degree 1 (p[0] to p[3]) or 3 (four control points).
struct TracedSpline {
    int degree = 3;
    CVector p[4];
};

// The pieces of one curve, end to end, in pixels of the picture (y from the bottom row).
struct TracedCurve {
    std::uint32_t colour = 0;
    bool closed = false;
    std::vector<TracedSpline> pieces;
};

// Traces the picture; the curves are appended. Answers their number (0 for no picture).
int TraceOutlines(const CBitmapEx& picture, const TraceFittingOptions& options, std::vector<TracedCurve>* out);

// The steps on their own, for their tests.
// Colour reduction: index per pixel (rows from the bottom) into the palette.
void TraceQuantise(const CBitmapEx& picture, int colourCount, std::vector<int>* index,
                   std::vector<std::uint32_t>* palette);
// Merges 4-connected regions of at most 2^level - 1 pixels into a neighbouring region.
void TraceDespeckle(int w, int h, int level, double tightness, const std::vector<std::uint32_t>& palette,
                    std::vector<int>* index);
// Fits points (open, or closed when the last joins the first) with corners, smoothing, cubics
// and lines as the options say.
void TraceFitPoints(const std::vector<CVector>& points, bool closed, const TraceFittingOptions& options,
                    std::vector<TracedSpline>* pieces);
