// Circles tangent to three elements (points, segments, arcs) in XY. Every element stands for
// a circle (a point of radius 0, a segment a huge circle through its foot from the reference
// point); the solutions are full circles appended to a tree as arcs, the one nearest to the
// reference point and radius first.
#pragma once

class CGeometrie;
class CGrElemTree;

// The general form and the form for two or three segments run the same search.
void TangentCircles3(CGeometrie* const elements[3], double refX, double refY, double z,
                     double refRadius, CGrElemTree* tree);
void TangentCircles3_Lines(CGeometrie* const elements[3], double refX, double refY, double z,
                           double refRadius, CGrElemTree* tree);
// Appends the accepted circles tangent to the circles (xi, yi, ri) with signed radii;
// always true.
bool Apollonius_Solve(double x1, double y1, double r1, double x2, double y2, double r2, double x3,
                      double y3, double r3, double z, CGeometrie* const elements[3], CGrElemTree* tree);
// Appends the arc from (x - r, y, z) through (x, y + r, z) to (x + r, y, z).
void Circle_AddByCentre(double x, double y, double z, double r, CGrElemTree* tree);
