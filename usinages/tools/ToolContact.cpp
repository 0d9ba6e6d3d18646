/*
 * Turns a tool's dimensions and a contact text into a point on the cutting edge and a direction
 * there. Tool_Contact_Point answers at once for tools without a modelled edge. Otherwise it parses
 * the text into a place and an offset, and MakeEdge builds a segment or an arc, or returns null
 * after setting a corner point. The edge is converted to drawing units before its length is
 * measured, then the point and the tangent are taken from it.
 */
#include "tools/ToolContact.h"

#include <cmath>
#include <memory>

#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "tools/Tool.h"

namespace {

// One tolerance serves both lengths and angles in radians, where it is about 0.03 degrees.
constexpr double kEps = 0.0005;

bool NearZero(double v) { return std::fabs(v) < kEps; }

// At 0 and pi the tangent is zero and a division by it would blow up; at plus or minus pi/2 the
// cone is flat. The callers use height 0 in these cases, which leads to the corner point.
bool IsDegenerateHalfAngle(double phi)
{
    return NearZero(phi) || NearZero(phi - GEOM_PI) || NearZero(phi - GEOM_PI_2) || NearZero(phi + GEOM_PI_2);
}

// The edge of the tool, or none when the edge would have no length (then *corner receives
// the point to use instead).
std::unique_ptr<CGeometrie> MakeEdge(const CTool& tool, CVector* corner)
{
    const double D = tool.diameter.GetValue(), R = D / 2.0;
    const double r = tool.end_length.GetValue(), CL = tool.cut_length.GetValue();
    const double theta = DegToRad(tool.end_angle.GetValue());
    const double phi = theta / 2.0;

    if (tool.Family == TOOL_FAMILY_DRILL) {
        // Both end_length and cut_length must reach kEps; otherwise a type 0 drill gets the
        // full-diameter cone below.
        const bool pilot = tool.type == 0 && !(r < kEps || CL < kEps);
        if (pilot) {
            const double d = IsDegenerateHalfAngle(phi) ? 0.0 : (r / 2.0) / std::tan(phi);
            if (NearZero(d)) {
                corner->Set(r / 2.0, 0.0, 0.0);
                return nullptr;
            }
            return std::make_unique<CSegment_type>(0.0, 0.0, 0.0, r / 2.0, d, 0.0);
        }
        // Height of the cone at radius R. With diameter 10 and end_angle 118, phi is 59 degrees
        // and d = 5 / 1.664 = 3.0, so the edge runs from (0, 0) to (5, 3.0).
        const double d = IsDegenerateHalfAngle(phi) ? 0.0 : R / std::tan(phi);
        if (NearZero(d)) {
            corner->Set(R, 0.0, 0.0);
            return nullptr;
        }
        return std::make_unique<CSegment_type>(0.0, 0.0, 0.0, R, d, 0.0);
    }

    const double c225 = std::cos(DegToRad(22.5)), s225 = std::sin(DegToRad(22.5));
    switch (tool.type) {
    case 2:
        // The ball's edge is its own radius R.
        if (NearZero(R)) {
            corner->Set(R, 0.0, 0.0);
            return nullptr;
        }
        // The three points lie on the circle about (0, R). With R = 5 they are (0, 0), (4.62,
        // 3.09) and (5, 5).
        return std::make_unique<CArc_type>(CVector(0.0, 0.0, 0.0), CVector(R * c225, R - R * s225, 0.0),
                                           CVector(R, R, 0.0));
    case 3:
        if (NearZero(r)) {
            corner->Set(R - r, 0.0, 0.0);
            return nullptr;
        }
        // Quarter circle about (R - r, r). With R = 5 and r = 1 it runs from (4, 0) to (5, 1).
        return std::make_unique<CArc_type>(CVector(R - r, 0.0, 0.0), CVector(R - r + r * c225, r - r * s225, 0.0),
                                           CVector(R, r, 0.0));
    case 4: {
        if (NearZero(theta) && NearZero(r)) {
            corner->Set(R, 0.0, 0.0);
            return nullptr;
        }
        if (NearZero(theta)) {
            const double c45 = std::cos(GEOM_PI / 4.0), s45 = std::sin(GEOM_PI / 4.0);
            return std::make_unique<CArc_type>(CVector(R, 0.0, 0.0), CVector(R + r * c45, r - r * s45, 0.0),
                                               CVector(R + r, r, 0.0));
        }
        // (P, Q) is where the flank leaves the corner circle about (R, r) as its tangent, and S is
        // the flank's radius at height CL. With R = 5, r = 1, theta = 10 degrees and CL = 20, the
        // edge runs from (5.98, 0.83) to (9.37, 20).
        const double P = R + r * std::cos(theta), Q = r - r * std::sin(theta);
        const double S = NearZero(std::fabs(theta) - GEOM_PI_2) ? 0.0 : P + std::tan(theta) * (CL - Q);
        return std::make_unique<CSegment_type>(P, Q, 0.0, S, CL, 0.0);
    }
    default: { // 6: corner-rounding cutter
        if (NearZero(r)) {
            corner->Set(R, 0.0, 0.0);
            return nullptr;
        }
        // A concave quarter circle about (R + r, 0), passing its 135 degree point. With R = 3 and
        // r = 2 it goes from (3, 0) through (3.59, 1.41) to (5, 2).
        const double a = DegToRad(135.0);
        return std::make_unique<CArc_type>(CVector(R, 0.0, 0.0), CVector(R + r + r * std::cos(a), r * std::sin(a), 0.0),
                                           CVector(R + r, r, 0.0));
    }
    }
}

} // namespace

BYTE Tool_Contact_Point(const CTool& tool, CVector& point, CVector* direction, double* limit, double* angle,
                        CFormulaValue contact)
{
    if (tool.Family == TOOL_FAMILY_TURN)
        return CONTACT_MIDDLE;

    const double R = tool.diameter.GetValue() / 2.0;
    const double r = tool.end_length.GetValue();
    const bool drillEdge = tool.Family == TOOL_FAMILY_DRILL && (tool.type == 0 || tool.type == 1);
    // A type admitted here needs its own case in MakeEdge, or it falls into the default and gets
    // the arc of type 6.
    const bool millEdge = tool.Family == TOOL_FAMILY_MILL &&
                          (tool.type == 2 || tool.type == 3 || tool.type == 4 || tool.type == 6);
    if (!drillEdge && !millEdge) {
        // A fixed corner point.
        point.Set(R, 0.0, 0.0);
        if (direction) {
            direction->Set(1.0, 0.0, 0.0);
            direction->RotateXY(std::cos(GEOM_PI / 4.0), std::sin(GEOM_PI / 4.0));
        }
        if (angle)
            *angle = 0.0;
        return CONTACT_MIDDLE;
    }
    const bool rounding = tool.Family == TOOL_FAMILY_MILL && tool.type == 6;

    // The contact text: a letter and an offset along the edge.
    CString text = contact.text;
    text.TrimLeft();
    text.MakeLower();
    double t = 0.5;
    BYTE mode = CONTACT_MIDDLE;
    char letter = 'm';
    // A text without a letter keeps 'm', so "+0.2" alone moves the contact from the middle.
    const int lp = text.FindOneOf("abcdefghijklmnopqrstvwxyz");
    if (lp >= 0)
        letter = text[lp];
    if (letter == 't' || letter == 'h') {
        t = 1.0;
        mode = CONTACT_TOP;
    } else if (letter == 'b') {
        t = 0.0;
        mode = CONTACT_BOTTOM;
    }
    const char* const kNumber = "-+0123456789.";
    const int np = text.FindOneOf(kNumber);
    CString number = np >= 0 ? text.Mid(np) : text;
    // The number stops at the first character outside the set: "haut-0.2" gives -0.2, and "+2*3"
    // gives only +2.
    number = number.SpanIncluding(kNumber);
    CFormulaValue offsetValue;
    offsetValue.SetText(number.GetString());
    const double o = offsetValue.GetValue();

    CVector corner(R, 0.0, 0.0);
    std::unique_ptr<CGeometrie> edge = MakeEdge(tool, &corner);
    if (!edge) {
        point = corner;
        if (direction) {
            direction->Set(1.0, 0.0, 0.0);
            direction->RotateXY(std::cos(-GEOM_PI / 4.0), std::sin(-GEOM_PI / 4.0));
        }
        if (angle)
            *angle = 0.0;
        return mode;
    }
    edge->ChangeUnits(Tool_GetToolUnits(), Tool_GetDrawingUnits());

    const double L = edge->ComputeLength();
    // p is a fraction of the edge, so the offset is divided by the length: "Haut-0.2" on an edge
    // of length 4 gives 1 - 0.05 = 0.95. An edge of no length takes the offset as a fraction,
    // which avoids dividing by zero.
    double p = NearZero(L) ? t + o : t + o / L;
    // For type 6 with a radius up to the limit, top and bottom go exactly to the edge's ends and
    // the offset is dropped; the middle keeps its offset.
    if (rounding && limit && r - kEps < *limit) {
        if (letter == 't' || letter == 'h')
            p = 1.0;
        else if (letter == 'b')
            p = 0.0;
    }
    edge->GetPointAt(p, &point);

    if (direction) {
        CVector d;
        edge->GetTangentAt(&point, &d);
        d.Normalize();
        double a = d.AngleXY();
        if (mode == CONTACT_TOP) {
            // Clearing y would leave a zero vector to normalize when the tangent is vertical, so x
            // gets a value first. The bottom case does the same with the axes swapped.
            if (rounding && NearZero(d.x))
                d.x = -1.0;
            d.y = 0.0;
            d.Normalize();
            if (rounding)
                a = GEOM_PI_2;
        } else if (mode == CONTACT_BOTTOM) {
            if (rounding && NearZero(d.y))
                d.y = 1.0;
            d.x = 0.0;
            d.Normalize();
            if (rounding)
                a = GEOM_PI_2;
        } else if (rounding && limit) {
            // Reached only in middle mode. With r = 2 and a = 45 degrees, w = (2.83 - 2) / 0.707 =
            // 1.17: a limit of 3 drops to 1.17, and a limit of 1 stays.
            const double w = a > GEOM_PI / 4.0 ? (r / std::cos(a) - r) / std::sin(a) : (r / std::sin(a) - r) / std::sin(a);
            if (w <= *limit)
                *limit = w;
        }
        *direction = d;
        if (angle)
            *angle = a;
    }
    return mode;
}
