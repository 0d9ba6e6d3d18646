// OpenGL primitives of the operations' shaded solids, also used by the tool shapes.
#pragma once

class COneUsinage;
class CVector;
class CGrElemTree;

// Draws, between a glBegin and glEnd of its own, the surface swept by the segment p-q turned
// about the Z axis in n steps: a triangle fan when p (or else q) lies on the axis, else a
// quad strip. Without normals both are unit(q - p) x (0, 1, 0).
void Gl_Revolve_Segment(int n, const CVector* normalP, const CVector* normalQ, const CVector& p, const CVector& q);

// Emits a quad's vertices with normals (none: computed at each corner from its neighbours):
// mode 1 A, D, C, B (a quad list), mode 0 A and D, then B and C (a strip's first quad).
void Gl_Quad(int mode, const CVector* normals, const CVector& a, const CVector& b, const CVector& c,
             const CVector& d);
// The next two vertices of a quad strip: B and C with their normals.
void Gl_Quad_Strip_Pair(const CVector* normals, const CVector& a, const CVector& b, const CVector& c,
                        const CVector& d);
// Vertices along a chain of segments and arcs (the caller opens and closes the primitive).
void Gl_Elem_List_Vertices(CGrElemTree* list);

// A new display list in the operation's glList, compiling and executing, lit on both sides.
void Begin_Solid_Display_List(COneUsinage* operation);
// The lit solid of a geometry item (its turning profile turned about Z, its swept section
// along the geometry, or its walls between the geometry and the second contour); whether
// anything was drawn (for walls: anything with a height).
bool Build_Solid_Display_List(COneUsinage* operation);

class CDC;
class CGraphicElem;
class CMatrix44;
class CTool;
// The band that the tool sweeps along a path segment or arc, filled with the brush and pen
// the caller selected (GDI view; nothing in the other display modes): the element offset by
// the tool radius on both sides, closed by half circles. A turning tool's stored diameter is
// its nose radius; a radius below 0.0005 draws nothing.
void Path_Draw_Footprint(const CTool* tool, CGraphicElem* elem, CDC* dc, const CMatrix44& view);
// The same band in the OpenGL view: filled end caps and a band of normals +Z, depth-tested.
void Path_Draw_Footprint_GL(const CTool* tool, CGraphicElem* elem, const CMatrix44& view);
