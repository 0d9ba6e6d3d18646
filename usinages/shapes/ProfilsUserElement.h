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
