// GDI drawing of a picture element's image onto its window parallelogram.
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"

class CBitmapExMivo;
class CDC;
class CMatrix44;

// Draws the picture of the given model origin, width and height under the placement m:
// the image itself when it faces the viewer and display3D is set (transparency 255 opaque,
// otherwise every pixel at that alpha), and a 3-pixel outline (cyan, red for draw types 2
// and 8) when it faces away, when display3D is clear, or for draw types 2 and 8.
void DrawPictureGDI(const CBitmapExMivo& picture, CDC* dc, int drawType, const CMatrix44& m, const CVector& origin,
                    double width, double height, BYTE transparency, BYTE display3D);
