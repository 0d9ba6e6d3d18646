// The dynamic edit box: a box with eight handles round the selection that moves (inside,
// sides), scales (side middles, about the model origin) and rotates (corners, about its centre)
// the selected geometry, by dragging or by a typed number. Positions in centred view pixels.
#pragma once

class CMatrix44;

struct DynamicEditBox {
    // Corners c0..c3 in model units, counter-clockwise from (min x, min y) once fitted.
    double x0 = 999999999.0, x1 = 0, x2 = 0, x3 = 0;
    double y0 = 999999999.0, y1 = 0, y2 = 0, y3 = 0;
    signed char mode = 0;   // 10 + k corner, 20 + k side middle, 30 + k side, 40 inside, 0 none
    double pressX = 0, pressY = 0;

    void Fit();
    void Draw() const;
    int HitCorner(int mx, int my) const;
    int HitSideMiddle(int mx, int my) const;
    int HitSide(int mx, int my) const;
    bool Contains(int mx, int my) const;
    int MouseDown(int mx, int my);
    void MouseMove(int mx, int my, int* lastX, int* lastY);
    void ApplyValue(double value);
    void Apply(const CMatrix44& m);
    bool Empty() const;
};

// The view's box ("editFrame").
DynamicEditBox& SketchEditFrame();
inline void DynamicEditFrameFit() { SketchEditFrame().Fit(); }
inline int DynamicEditFrameHitTest(int px, int py) { return SketchEditFrame().MouseDown(px, py); }
inline void DynamicEditFrameDraw() { SketchEditFrame().Draw(); }
