// Dropping a vertical tool onto one facet of a facet model. Every routine takes the tool, the
// facet store, one facet, the tool position P (x, y fixed; z the current height of the tool
// tip, FACET_NO_CONTACT before any contact) and the contact point C; when the tool touches
// the facet at a height that passes the routine's rule against P.z, it raises P.z to that
// height and puts the touched point in C. Nothing else changes.
#pragma once

#include <memory>

#include "geometry/Vector.h"

class CFacetGroup;
class CTool;
struct CFacet;

// Height of a sample without contact.
constexpr double FACET_NO_CONTACT = -999999999999.0;

// A facet as the routines read it: its three vertices, its normal turned upwards, the
// heights of its highest and lowest vertex, its XY box and centroid; the most that the plane
// of the normal through the first vertex rises above the other two (0 at least); for a
// normal at least 0.01 from horizontal, that plane's height pa + pb x + pc y and sec = 1 / n.z
// (sec 0 for the others).
struct CFacetTriangle {
    CVector v[3];
    CVector n;
    double zmax, zmin;
    double xmin, xmax, ymin, ymax;
    double cx, cy;
    double rise;
    double pa, pb, pc, sec;
    // The normal's XY direction scaled to unit length (zero for a horizontal facet); its
    // horizontal over its vertical part (0 for a normal within 5e-7 of horizontal); the
    // largest |z| and |x| + |y| of the vertices (for rounding allowances).
    double ux, uy, slope, zabs, xyabs;
};

// The facet's triangle; false for a facet of fewer than three vertices.
bool Facet_Triangle(const CFacetGroup& store, const CFacet& facet, CFacetTriangle& t);

// The routine of a tool with the tool's shape read once, on triangles read beforehand (the
// sweep's many drops): the same contacts as the routine of the tool's family and type.
class CFacetDropTool {
public:
    explicit CFacetDropTool(const CTool& tool);
    ~CFacetDropTool();
    CFacetDropTool(const CFacetDropTool&) = delete;
    CFacetDropTool& operator=(const CFacetDropTool&) = delete;
    // False for the tools that cannot be dropped.
    bool IsValid() const;
    void Contact(const CFacetTriangle& t, CVector& P, CVector& C) const;
    // A sharp cone (a conical routine without tip diameter or corner): its contact, which
    // first tests the cone's bound over the facet; false when that bound left the facet out.
    bool IsSharpCone() const;
    bool SharpConeContact(const CFacetTriangle& t, CVector& P, CVector& C) const;

private:
    struct Shape;
    std::unique_ptr<Shape> m_Shape;
};

typedef void (*FacetContactRoutine)(const CTool& tool, const CFacetGroup& store, const CFacet& facet,
                                    CVector& position, CVector& contact);

// Flat end: milling cutters of types 0 and 1, drilling tools without a routine of their own.
void Facet_Contact_Flat(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                        CVector& C);
// Ball end (milling type 2).
void Facet_Contact_Ball(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                        CVector& C);
// Torus (milling type 3): corner radius end_length, a flat core of the rest of the radius.
void Facet_Contact_Torus(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                         CVector& C);
// Conical cutter (milling type 4) and counterbore (drilling type 2): tip diameter, flank
// angle end_angle to the axis, corner radius end_length, flank up to cut_length.
void Facet_Contact_Cone(const CTool& tool, const CFacetGroup& store, const CFacet& facet, CVector& P,
                        CVector& C);
// The conical flank alone.
void Facet_Contact_Cone_Flank(const CTool& tool, const CFacetGroup& store, const CFacet& facet,
                              CVector& P, CVector& C);
// Centre drill (drilling type 0): point cone, pilot of diameter end_length up to cut_length,
// countersink of the same angle out to the body diameter.
void Facet_Contact_Centre_Drill(const CTool& tool, const CFacetGroup& store, const CFacet& facet,
                                CVector& P, CVector& C);

// The routine of the tool's family and type; none for the tools that cannot be dropped
// (milling types 5 and above, turning tools).
FacetContactRoutine Facet_Contact_For_Tool(const CTool& tool);

// The largest radius at which the tool's routine looks for contacts.
double Facet_Contact_Reach(const CTool& tool);

// The height of the tool's cutting profile above its tip at the radial distance rho, as the
// routine of the tool sees it; false beyond the reach. Used to check drops against sampled
// surfaces.
bool Facet_Profile_Height(const CTool& tool, double rho, double* height);
