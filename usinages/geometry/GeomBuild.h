// The two builds of the geometry: the main program's and the sketcher's. The sketcher's
// differs in four places: an element's empty box is +/-999999999 (not the largest double),
// the spatial index zeroes box coordinates beyond +/-999999999 (not 999999999999),
// CVector::AngleXY takes the lower half for y < 0 exactly (not y below 1e-12), and
// CGraphicElem::GetBoundingBox applies no frame and no matrix. The sketcher chooses its build
// once at start-up, before it makes any element; the main program keeps the default.
#pragma once

enum class GeomBuild { Main, Sketcher };

void SetGeomBuild(GeomBuild build);
GeomBuild GetGeomBuild();

// The sketcher's box limit and empty-box corner.
constexpr double GEOM_SKETCH_LIMIT = 999999999.0;

namespace geom_detail {
extern bool sketcherBuild;
}
inline bool IsSketcherGeomBuild() { return geom_detail::sketcherBuild; }
