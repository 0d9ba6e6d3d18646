// The element record that a profile plug-in's shape page hands to the program, one per
// element of its shape. Shared with the plug-ins: the program reads the fields below and
// deletes a record through its virtual destructor.
#pragma once

#include <string>
#include <vector>

enum {
    PUE_POINT = 0,
    PUE_SEGMENT = 1,
    PUE_ARC = 2,         // through start, third point and end
    PUE_POINT_LIST = 3,
    PUE_SPLINE = 4,
    PUE_LAYER = 5,
    PUE_LINE_STYLE = 6,
    PUE_TEXT = 7,
};

struct CPROFILS_USER_ELEMENT {
    virtual ~CPROFILS_USER_ELEMENT() = default;

    signed char type = PUE_SEGMENT;
    double x1 = 0, y1 = 0, z1 = 0;  // start (the point, the text's position)
    double x2 = 0, y2 = 0, z2 = 0;  // end
    int colour = -1, layer = -1, lineStyle = -1;
    double x3 = 0, y3 = 0, z3 = 0;  // the arc's point between start and end
    // Types 3 (x, y, z) and 4 (x, y, z, weight).
    int count = 0;
    std::vector<double> points;
    // Type 4: count + degree + 1 knots; degree 255: the spline passes through the points.
    std::vector<double> knots;
    unsigned char degree = 255;
    double param1 = 0, param2 = 0;
    // Types 5 and 6: the name, the dash pattern (type 6) and two values; type 7: the text.
    std::string name;
    std::string pattern;
    double value1 = 0, value2 = 0;
    std::string text;
    double height = 0;
};

// Kind 2: the arc from the start through the middle point to the end.
struct CPROFILS_USER_ARC : CPROFILS_USER_ELEMENT {
    CPROFILS_USER_ARC(double sx, double sy, double sz, double ex, double ey, double ez, double mx, double my,
                      double mz)
    {
        type = PUE_ARC;
        x1 = sx, y1 = sy, z1 = sz;
        x2 = ex, y2 = ey, z2 = ez;
        x3 = mx, y3 = my, z3 = mz;
    }
};

// Kind 4: count control points (x, y, z, weight), count + degree + 1 knots (none for degree
// 255, a curve through the points), the parameter range. The record keeps copies of both
// arrays; start and end are the first and the last point.
struct CPROFILS_USER_SPLINE : CPROFILS_USER_ELEMENT {
    CPROFILS_USER_SPLINE(const double* controlPoints, unsigned n, const double* knotVector, unsigned char deg,
                         double start, double end)
    {
        type = PUE_SPLINE;
        degree = deg;
        if (n == 0 || !controlPoints)
            return;
        count = static_cast<int>(n);
        points.assign(controlPoints, controlPoints + 4 * static_cast<size_t>(n));
        if (deg != 255 && knotVector)
            knots.assign(knotVector, knotVector + n + deg + 1);
        param1 = start;
        param2 = end;
        x1 = points[0], y1 = points[1], z1 = points[2];
        const size_t last = 4 * (static_cast<size_t>(n) - 1);
        x2 = points[last], y2 = points[last + 1], z2 = points[last + 2];
    }
};
