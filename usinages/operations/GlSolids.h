// OpenGL primitives of the operations' shaded solids, also used by the tool shapes.
#pragma once

class CVector;

// Draws, between a glBegin and glEnd of its own, the surface swept by the segment p-q turned
// about the Z axis in n steps: a triangle fan when p (or else q) lies on the axis, else a
// quad strip. Without normals both are unit(q - p) x (0, 1, 0).
void Gl_Revolve_Segment(int n, const CVector* normalP, const CVector* normalQ, const CVector& p, const CVector& q);
