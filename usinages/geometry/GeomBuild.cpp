/*
 * Holds one shared flag that switches the whole geometry between its two builds.
 */
#include "geometry/GeomBuild.h"

namespace geom_detail {
bool sketcherBuild = false;
}

void SetGeomBuild(GeomBuild build) { geom_detail::sketcherBuild = build == GeomBuild::Sketcher; }

GeomBuild GetGeomBuild() { return geom_detail::sketcherBuild ? GeomBuild::Sketcher : GeomBuild::Main; }
