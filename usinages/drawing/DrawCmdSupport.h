// What the drawing-command objects share to read the bar, the pick and the document (not for
// other callers).
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"
#include "picking/Pick.h"

class CCoordBar;
class CGeometrie;
class CGraphicElem;
class CGrElemTree;
class CReferentiel;
class CUsinagesDoc;
class ElPick;

namespace drawcmd {

constexpr double kTol = 0.0005;
// Bar field numbers.
enum { FX = 0, FY = 1, FZ = 2, FL = 3, FA = 4 };

CUsinagesDoc* Doc();
// The document's current work plane (none without a document).
CReferentiel* Plane();
// The document's current tool when it is a pick.
CPick* CurrentPick();
CPickList* Picks();
INT_PTR PickCount();
// The record's pick point in the current work plane.
CVector Placed(ElPick* r);
// The record's element placed in the current work plane when it is a contour element (or a
// work plane with frames), carries no second element, belongs to no machining and is no end
// (kind 2) or middle (11) point; else none.
CGeometrie* SnappedElement(ElPick* r, bool frames = true, bool secondAllowed = false);
// The origin of the coordinate type: (0,0,0) "Abs" and "Param", the previous point "Inc",
// the reference point "Ref".
CVector Origin(const CCoordBar* bar);
// The placed point of the last picked record, or the origin without records.
CVector BasePoint(const CCoordBar* bar);
// The nearer (XY) of two points to p; the first on a tie unless secondOnTie.
CVector NearerXY(const CVector& a, const CVector& b, const CVector& p, bool secondOnTie = false);
CVector Nearer3D(const CVector& a, const CVector& b, const CVector& p, bool secondOnTie = false);
// The crossings of a line a-b (as a segment) with the element; nearest (XY) to p, false none.
bool NearestCrossing(CGeometrie& e, const CVector& a, const CVector& b, const CVector& p, CVector* out);
// The element's unit tangent at q turned by -90 degrees in XY.
CVector NormalAt(CGeometrie& e, const CVector& q);
// Angle folded into [0, 180) degrees.
double FoldDegrees(double deg);
// The document's current attributes on a new preview element.
void CurrentAttributes(CGraphicElem* e);
// White, own attributes, the line style.
void WhiteStyle(CGraphicElem* e, int lineStyle);
// A construction line through p along d, white in the line style, at the head.
void AddConstructionLine(CGrElemTree* preview, const CVector& p, const CVector& d, int lineStyle);
// A point element of the kind at p with the current attributes, red when asked, at the head.
void AddMarker(CGrElemTree* preview, const CVector& p, BYTE kind, bool red);
// The snap options of the main frame (0 without one).
DWORD SnapOptions();
// The keyboard focus to the graphic view.
void FocusView();

// The echo helpers of the objects: a value into a free field (rounded half away from zero),
// the fields written back with the focused free field selected, the "Param" echo (false
// without a snapped element; X only when asked).
void ShowFieldValue(CCoordBar* bar, int n, double v, int decimals);
void FinishShow(CCoordBar* bar);
bool ShowParamValues(CCoordBar* bar, const CVector& p, const CVector& q, ElPick* snapped, bool xToo);

}  // namespace drawcmd
