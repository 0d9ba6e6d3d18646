// Construction helpers shared by the tool shape builders (tools folder only).
#pragma once

#include <vector>

#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Vector.h"

class CTool;

namespace toolshape {

constexpr double kTol = 0.0005;
constexpr double kNear2 = 2.5e-7;
constexpr double kDeg = 3.14159265358979323846 / 180.0;

// Tool unit to drawing unit, when they differ (factor 25.4).
void ConvertElem(CGeometrie* e);
void ConvertPoint(CVector& p);
double ConvertValue(double v);

// None when the two ends coincide; converted when convert is set.
CSegment_type* Segment(const CVector& a, const CVector& b, bool convert = true);
// Through start, a point on it and end; none when the ends coincide.
CArc_type* Arc(const CVector& a, const CVector& m, const CVector& b, bool convert = true);
// The full circle about Z through p: the arc through (-x, y, z), (-y, x, z), (x, y, z).
CArc_type* CircleThrough(const CVector& p, bool convert = true);
inline CArc_type* Circle(double r, double z) { return CircleThrough(CVector(r, 0, z)); }

// Appends e (none is skipped).
void Add(CGrElemTree& tree, CGeometrie* e);
// Appends e turned about Z by k * step for k = 0 .. count-1 (duplicates; e itself deleted).
void AddTurnedCopies(CGrElemTree& tree, CGeometrie* e, int count, double step);

// Owning list of profile elements.
class ElemList {
public:
    ElemList() = default;
    ElemList(const ElemList&) = delete;
    ElemList& operator=(const ElemList&) = delete;
    ~ElemList();
    void Add(CGeometrie* e)
    {
        if (e)
            items.push_back(e);
    }
    void Clear();
    std::vector<CGeometrie*> items;
};

// The display list frame of a solid of revolution (revolution) or of a turning insert:
// a new list in tool.gl_list, state set; false when no list could be had.
bool BeginList(CTool& tool, bool revolution);
void EndList(bool revolution);
// The faces of the solid swept about Z by a meridian profile.
void RevolveProfile(const ElemList& profile);

} // namespace toolshape

// Builders called by Tool_Build_Shape.
void Tool_Shape_Revolution(CTool& tool, double tipAngle);
void Tool_Shape_Conical(CTool& tool);
void Tool_Shape_Disc(CTool& tool);
void Tool_Shape_Rounding(CTool& tool);
void Tool_Shape_Turning(CTool& tool);
void Tool_Shape_Holder(CTool& tool, double z0);
