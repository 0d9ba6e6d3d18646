// The helpers that the point pick's files share (not for other callers).
#pragma once

#include "frame/FrameCommands.h"
#include "geometry/Matrix44.h"
#include "geometry/Vector.h"

class CGeom_pool;
class CGrElemTree;
class CReferentiel;
class CUsinagesDoc;
class ElPick;

namespace pointpick {

CUsinagesDoc* Doc();
// The document's current work plane, or its default frame when none is current.
CReferentiel* CurrentPlane(CUsinagesDoc* doc);
// The current work plane's local-to-world matrix (identity without one).
CMatrix44 PlaneMatrix(CUsinagesDoc* doc);
// The record's pick point expressed in the document's current work plane.
CVector PlacedPoint(ElPick* r, CUsinagesDoc* doc);
// The kind of the running completion routine.
RoutineKind CurrentKind();
CGeom_pool* Pool(CUsinagesDoc* doc);

}  // namespace pointpick
