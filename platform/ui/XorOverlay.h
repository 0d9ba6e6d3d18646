// Feedback drawn in a mixing mode (XOR) on a window: rubber bands, drag markers, pick feedback.
//
// Window surfaces keep no pixels between paints, so an XOR drawing on a window is kept as a
// shape of the window's overlay and painted, mixed with the scene, after every paint. Drawing
// a shape toggles it: the same shape drawn again is removed, as the second XOR erases the
// first; other shapes stay. DC drawings and OpenGL drawings in XOR logic both feed it.
#pragma once

#include "base/wintypes.h"

#include <cstddef>
#include <vector>

class CWnd;

// One primitive drawn in a mixing mode. Coordinates are window pixels, (x, y) pairs.
struct CXorShape {
    enum Kind : int {
        Polyline,  // open line through the points, the last point not drawn
        Polygon,   // closed outline, filled with the brush in the fill mode
        Rect,      // box (x1, y1, x2, y2): outline and fill
        Ellipse,   // box (x1, y1, x2, y2)
        Arc,       // box then start and end points (8 values); Pie and Chord close it
        Pie,
        Chord,
        FillRect,  // box filled with the brush, no outline
        Pixel,     // one pixel in the pen colour
        Lines,     // separate segments, two points each, both ends drawn (OpenGL lines)
        Points,    // points of the pen width (OpenGL points)
        Triangles  // filled triangles, three points each (OpenGL polygons)
    };
    int kind = Polyline;
    int rop = 7;                 // R2_XORPEN, R2_NOT or R2_NOTXORPEN
    int penStyle = 0;            // PS_* style, PS_NULL for none
    int penWidth = 1;
    COLORREF penColor = 0;
    std::vector<DWORD> dashes;   // user dash pattern (PS_USERSTYLE)
    UINT brushStyle = 1;         // BS_NULL unless the shape is filled
    COLORREF brushColor = 0;
    int hatch = 0;
    int fillMode = 1;            // ALTERNATE or WINDING
    int arcDirection = 1;        // AD_COUNTERCLOCKWISE or AD_CLOCKWISE
    std::vector<double> coords;

    bool operator==(const CXorShape& o) const;
    bool operator!=(const CXorShape& o) const { return !(*this == o); }
};

class CXorOverlay {
public:
    // Adds the shape, or removes it when an equal one is shown (answers true when added).
    bool Toggle(const CXorShape& shape);
    void Clear() { m_shapes.clear(); }
    bool IsEmpty() const { return m_shapes.empty(); }
    std::size_t GetCount() const { return m_shapes.size(); }
    bool Contains(const CXorShape& shape) const;
    const std::vector<CXorShape>& GetShapes() const { return m_shapes; }

private:
    std::vector<CXorShape> m_shapes;
};

// The overlay of a window (created on first use, gone with the window).
CXorOverlay* GetWindowXorOverlay(CWnd* wnd);
