// GDI drawing of the elements, the pen by draw type and the window-selection test.
#include <cmath>
#include <vector>

#include "geometry/DocDrawState.h"
#include "geometry/GraphicViewState.h"
#include "geometry/LayerColors.h"
#include "geometry/PenAndLStyles.h"
#include "geometry/Arc_type.h"
#include "geometry/ElemDraw.h"
#include "geometry/Matrix44.h"
#include "geometry/Point_type.h"
#include "geometry/Polyline_type.h"
#include "geometry/Predicates.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

// Shared by all points: callers write it through GetSideDirection, and point kinds 6 and 12 read
// it when they are drawn.
CVector g_SideDirection;
DrawWindow g_DrawWindow;
bool g_HasDrawWindow = false;

// Coordinates handed to GDI: truncated toward zero, offsets added first.
inline int Px(double v) { return static_cast<int>(v); }

// Returns untruncated window coordinates; rounding to integers is left to the GDI calls, so
// offsets and hit tests work on the exact values.
CVector ToWindow(const CVector& p, const CMatrix44& m)
{
    CVector w;
    TransformPoint(p, m, w);
    return w;
}

void Line(CDC* dc, double x1, double y1, double x2, double y2)
{
    // GDI's LineTo leaves out the end point, so the pixel at (x2, y2) is not drawn by this stroke.
    dc->MoveTo(Px(x1), Px(y1));
    dc->LineTo(Px(x2), Px(y2));
}

// Draw types that keep the device context's brush in the filled markers.
inline bool KeepsBrush(int drawType) { return drawType == 8 || drawType == 3 || drawType == 2; }

// Ellipse in the box (x+r, y+r, x-r, y-r) filled with a solid brush of the colour, or with
// the current brush for the draw types that keep it.
void FilledDot(CDC* dc, double x, double y, int r, COLORREF colour, int drawType)
{
    if (KeepsBrush(drawType)) {
        dc->Ellipse(Px(x + r), Px(y + r), Px(x - r), Px(y - r));
        return;
    }
    CBrush brush(colour);
    CBrush* old = dc->SelectObject(&brush);
    dc->Ellipse(Px(x + r), Px(y + r), Px(x - r), Px(y - r));
    // The old brush goes back before the local one is destroyed, as GDI cannot delete a brush that
    // is still selected.
    dc->SelectObject(old);
}

// A T-shaped mark that stays clear of the point itself: three adjacent strokes make the stem,
// three more the bar.
void Marker13(CDC* dc, double x, double y)
{
    for (int dx = -1; dx <= 1; ++dx)
        Line(dc, x + dx, y - 15, x + dx, y - 7);
    for (int dy = -18; dy <= -16; ++dy)
        Line(dc, x + 5, y + dy, x - 5, y + dy);
}

void FullCircle(CDC* dc, double x, double y, int r)
{
    // Equal start and end points make GDI draw the whole ellipse. Arc draws only the outline, so
    // unlike Ellipse it does not fill the inside.
    dc->Arc(Px(x - r), Px(y - r), Px(x + r), Px(y + r), Px(x - r), Px(y), Px(x - r), Px(y));
}

// Chord walk of the window selection test over window points.
int ChordCodes(const CVector* pts, int n, const CVector* box, CVector* out)
{
    // -1 means that no chord has been tested yet; fewer than two points leave it so and give code
    // 1.
    int first = -1;
    for (int i = 0; i + 1 < n; ++i) {
        // The walk stops at the first chord whose code differs: codes 0, 0, 1 give 2, while 1, 1,
        // 1 give 1. The same out pointer is handed to each chord tested.
        const int code = ClipSegmentBoxXY(pts[i], pts[i + 1], box[0], box[1], out);
        if (first < 0)
            first = code;
        else if (code != first)
            return 2;
    }
    return first < 0 ? 1 : first;
}

} // namespace

CVector& GetSideDirection() { return g_SideDirection; }

void SetDrawWindow(const DrawWindow* window)
{
    // The window is copied, so the caller's structure may go away afterwards. Null only clears the
    // flag, which makes GetDrawWindow return null.
    g_HasDrawWindow = window != nullptr;
    if (window)
        g_DrawWindow = *window;
}

const DrawWindow* GetDrawWindow() { return g_HasDrawWindow ? &g_DrawWindow : nullptr; }

double GdiArcChordTolerance(CArc_type& arc, const CMatrix44& m, bool floor)
{
    const CVector S = ToWindow(arc.GetStart(), m), C = ToWindow(arc.GetCentre(), m);
    // Model radius over window radius is the model length of one window unit, used as the chord
    // tolerance: a radius of 50 shown as 200 gives 0.25. An arc seen with no window radius gets a
    // huge tolerance instead of a division by zero.
    const double pix = (S - C).Length();
    double t = pix > 0 ? std::fabs(arc.GetRadius()) / pix : 1e300;
    // Limits the fineness at strong zoom: a radius of 1 shown as 10000 would give 0.0001 and is
    // raised to 0.0005.
    if (floor && t < 0.0005)
        t = 0.0005;
    return t;
}

unsigned GdiArcPointCount(CArc_type& arc, const CMatrix44& m, bool floor)
{
    return GdiArcPointCount(arc, m, floor, arc.GetSweepAngle());
}

unsigned GdiArcPointCount(CArc_type& arc, const CMatrix44& m, bool floor, double sweep)
{
    const unsigned n = arc.StepCount(GdiArcChordTolerance(arc, m, floor), sweep);
    // Capped at the size the static point buffers of the arc drawing and hit test are declared
    // with.
    return n > ARC_BUFFER_POINTS ? ARC_BUFFER_POINTS : n;
}

CMatrix44 ElemPlacement(const CAttributes& attributes, const CMatrix44& view)
{
    if (attributes.GetReferential()) {
        CMatrix44 l2w;
        attributes.GetRefMatrix(&l2w);
        // The element's own frame stands left of the view, the same order as in
        // CReferentiel::DrawGDI; the matrix product is not commutative, so the two may not be
        // swapped.
        return l2w * view;
    }
    return view;
}

// Seen by mode: 2 accepts only code 0, 3 only code 1, 4 accepts 0 or 2, and 5 accepts 1 or 2. Any
// other mode or code answers 0.
int SelectionAnswer(int code, int selMode)
{
    if (code == 0)
        return selMode == 2 || selMode == 4;
    if (code == 1)
        return selMode == 3 || selMode == 5;
    if (code == 2)
        return selMode == 4 || selMode == 5;
    return 0;
}

// Returns the pen that the caller must select back when it has finished, or null when there is
// nothing to restore. A null doc also gives null, and the element is then drawn with the context's
// current pen.
CPen* CGeometrie::SelectPen(CDocDrawState* doc, CDC* dc, int drawType)
{
    if (!doc || !dc)
        return nullptr;
    CGraphicViewState* view = doc->GetGraphicView();
    // Only the low byte picks the pen, so 0x10B acts as type 11.
    switch (drawType & 0xFF) {
    case 0:
        return doc->GetLineStyles().SelectPen(m_Attributes, dc, -1);
    case 1: {
        CPen* previous = nullptr;
        // The layer getters below delete and remake one shared pen, which GDI will not delete
        // while it is selected. Selecting the saved pen first takes it out of the context if an
        // earlier element left it there.
        if (view && view->GetSavedPen())
            previous = dc->SelectObject(view->GetSavedPen());
        // Uses the same 0.001 limit as SetCurrentFeed: a rapid feed gets the dotted link-move pen,
        // any other the machining pen.
        CPen* pen = std::fabs(doc->GetCurrentFeed()) <= 0.001 ? doc->GetLinkMovesPen()
                                                              : doc->GetMachiningsPen();
        CPen* before = dc->SelectObject(pen);
        // With a saved pen selected above, before is that saved pen, so the element ends with it
        // in the context.
        return before ? before : previous;
    }
    case 2:
        return dc->SelectObject(&doc->GetHighlightPen());
    case 3:
        return dc->SelectObject(&doc->GetToolOutlinePen());
    case 11:
    case 12: {
        // The view's saved pen first, then the line-style pen: the saved pen is what the
        // element selects back. Selected only when no line-style pen replaces it at once.
        CPen* saved = view ? view->GetSavedPen() : nullptr;
        const COLORREF fallback = (drawType & 0xFF) == 11 ? GetGeometryLayerColor() : GetProfilesLayerColor();
        bool selected = false;
        CPen* before = doc->GetLineStyles().SelectPen(m_Attributes, dc, static_cast<int>(fallback), &selected);
        if (!saved)
            return before;
        // Without a line-style pen the saved pen draws the element, and the pen it displaces is
        // returned. Otherwise the saved pen is returned although it was never selected here, so
        // that the element's closing SelectObject puts it in.
        if (!selected)
            return dc->SelectObject(saved);
        return saved;
    }
    default:
        return nullptr;
    }
}

// ---- Points

void CPoint_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    // Kind 15 is an invisible point. doc is not tested because SelectPen copes with null.
    if (m_Kind == 15 || !dc || !view)
        return;
    CPen* oldPen = SelectPen(doc, dc, drawType);
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    // Only the position is transformed; the marker offsets below are added in window units, so
    // markers keep their size at any zoom.
    const CVector w = ToWindow(m_Pos, m);
    const double x = w.x, y = w.y;
    switch (m_Kind) {
    case 1:
        Line(dc, x + 5, y + 5, x - 5, y - 5);
        Line(dc, x - 5, y + 5, x + 5, y - 5);
        Line(dc, x, y + 5, x, y - 5);
        Line(dc, x - 5, y, x + 5, y);
        break;
    case 2:
    case 6:
        dc->Ellipse(Px(x + 3), Px(y + 3), Px(x - 3), Px(y - 3));
        break;
    case 3: {
        // Each polyline runs along a diagonal, steps one unit sideways and comes back, which gives
        // a thicker cross than kind 5.
        const POINT a[4] = {{Px(x + 5), Px(y + 5)}, {Px(x - 5), Px(y - 5)}, {Px(x - 4), Px(y - 5)}, {Px(x + 6), Px(y + 5)}};
        const POINT b[4] = {{Px(x - 5), Px(y + 5)}, {Px(x + 5), Px(y - 5)}, {Px(x + 4), Px(y - 5)}, {Px(x - 6), Px(y + 5)}};
        dc->Polyline(a, 4);
        dc->Polyline(b, 4);
        break;
    }
    case 4:
        dc->Ellipse(Px(x + 2), Px(y + 2), Px(x - 2), Px(y - 2));
        Line(dc, x - 4, y - 4, x + 4, y + 4);
        break;
    case 5:
        Line(dc, x + 5, y + 5, x - 5, y - 5);
        Line(dc, x - 5, y + 5, x + 5, y - 5);
        break;
    case 7:
        // Three strokes side by side thicken the bar, and three more the stem.
        for (int dy = 3; dy <= 5; ++dy)
            Line(dc, x + 5, y + dy, x - 5, y + dy);
        for (int dx = -1; dx <= 1; ++dx)
            Line(dc, x + dx, y + 3, x + dx, y - 5);
        break;
    case 8:
        FilledDot(dc, x, y, 5, RGB(0, 255, 0), drawType);
        break;
    case 9:
        FilledDot(dc, x, y, 5, RGB(255, 0, 0), drawType);
        break;
    case 10:
        Line(dc, x - 4, y, x + 4, y);
        Line(dc, x, y + 4, x, y - 4);
        FullCircle(dc, x, y, 5);
        break;
    case 11:
        dc->Rectangle(Px(x + 3), Px(y + 3), Px(x - 3), Px(y - 3));
        break;
    case 12: {
        FullCircle(dc, x, y, 8);
        CVector d;
        TransformDir(g_SideDirection, m, d);
        // The length is set after the transform, so the strokes reach the circle of radius 8
        // whatever the view scale.
        d.SetLength(8);
        const double r3 = std::sqrt(3.0) / 2.0;
        // Cosine and sine of 30 degrees; the next turn is by -60 degrees, so the two strokes lie
        // 30 degrees on either side of the side direction.
        d.RotateXY(r3, 0.5);
        Line(dc, x - d.x, y - d.y, x + d.x, y + d.y);
        d.RotateXY(0.5, -r3);
        Line(dc, x - d.x, y - d.y, x + d.x, y + d.y);
        break;
    }
    case 13:
        Marker13(dc, x, y);
        break;
    case 14:
        FilledDot(dc, x, y, 3, RGB(0, 255, 255), drawType);
        Marker13(dc, x, y);
        break;
    case 16:
        // The inner edges stay at x + 2 and x + 8 while k moves each leg outward, making both legs
        // three strokes thick.
        for (int k = 0; k < 3; ++k) {
            Line(dc, x + 5 - k, y + 14, x + 2 - k, y);
            Line(dc, x + 5 + k, y + 14, x + 8 + k, y);
        }
        break;
    case 17: {
        // Two uprights of three strokes each, at 0 to 2 and 8 to 10, are joined by the bar below
        // to form an H.
        const int xs[6] = {0, 1, 2, 10, 9, 8};
        for (int dx : xs)
            Line(dc, x + dx, y, x + dx, y - 14);
        for (int dy = -8; dy <= -6; ++dy)
            Line(dc, x + 3, y + dy, x + 7, y + dy);
        break;
    }
    default: // 0 and every kind above 17
        // The end point is one unit away because a zero-length LineTo draws nothing.
        Line(dc, x, y, x + 1, y + 1);
        break;
    }
    // Kind 6 has already drawn its small ellipse in the switch; the filled arrow along the side
    // direction comes on top.
    if (m_Kind == 6) {
        CVector d;
        TransformDir(g_SideDirection, m, d);
        d.SetLength(1);
        const CVector n(d.y, -d.x, 0);
        const CVector p(x, y, 0);
        // Outline of the arrow: notched tail, narrowing shaft, two barbs, tip at 40. With p at
        // (100, 100) and d = (1, 0), n is (0, -1), the first tail corner is (95, 95) and the tip
        // (140, 100).
        const CVector v[8] = {p, p - d * 5 + n * 5, p + d * 30 + n, p + d * 25 + n * 5,
                              p + d * 40, p + d * 25 - n * 5, p + d * 30 - n, p - d * 5 - n * 5};
        POINT pts[8];
        for (int i = 0; i < 8; ++i) {
            pts[i].x = Px(v[i].x);
            pts[i].y = Px(v[i].y);
        }
        CRgn rgn;
        rgn.CreatePolygonRgn(pts, 8, ALTERNATE);
        if (KeepsBrush(drawType)) {
            dc->FillRgn(&rgn, dc->GetCurrentBrush());
        } else {
            CBrush red(RGB(255, 0, 0));
            // FillRgn takes its brush as an argument, so there is nothing to select back.
            dc->FillRgn(&rgn, &red);
        }
    }
    // Null means that SelectPen gave nothing to restore.
    if (oldPen)
        dc->SelectObject(oldPen);
}

void CPoint_type::DrawAlt(const CMatrix44*, int)
{
    if (m_Kind == 15)
        return;
}

int CPoint_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector*)
{
    if (!corners || !view)
        return 0;
    const CVector w = ToWindow(m_Pos, ElemPlacement(m_Attributes, *view));
    // A single box test gives the code. The last parameter is never written, unlike in the
    // segment's version.
    return SelectionAnswer(PointInBoxXY(corners[0], corners[1], w), selMode);
}

// ---- Segments

void CSegment_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    CPen* oldPen = SelectPen(doc, dc, drawType);
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    const CVector a = ToWindow(m_Start, m), b = ToWindow(m_End, m);
    Line(dc, a.x, a.y, b.x, b.y);
    if (oldPen)
        dc->SelectObject(oldPen);
}

int CSegment_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    if (!corners || !view)
        return 0;
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    CVector a = ToWindow(m_Start, m), b = ToWindow(m_End, m);
    CVector clip;
    // The clip point is requested only when the caller wants a position back.
    const int code = ClipSegmentBoxXY(a, b, corners[0], corners[1], point ? &clip : nullptr);
    if (point) {
        // Depth is dropped so that the parameter is measured in the window plane alone, where the
        // box test works.
        a.z = b.z = 0;
        clip.z = 0;
        CSegment_type flat(a, b);
        const double t = flat.GetParameter(&clip);
        // The parameter found on the window segment is applied to the model segment, turning the
        // clip point into a point on the element. This is written whatever the answer, so callers
        // must check the return value before using it.
        GetPointAt(t, point);
    }
    return SelectionAnswer(code, selMode);
}

// ---- Arcs

namespace {

// Window points of an arc as the GDI drawing computes them; S is the window start.
unsigned ArcWindowPoints(CArc_type& arc, const CMatrix44& m, bool floor, CVector* S, POINT* out)
{
    *S = ToWindow(arc.GetStart(), m);
    // The arc's points as kept from the last repaint.
    unsigned n = 0;
    const CVector* points = arc.GetDrawnPoints(GdiArcChordTolerance(arc, m, floor), &n);
    // out must have room for all n points; both callers pass arrays of ARC_BUFFER_POINTS.
    PointsToWindow(points, n, m, out);
    return n;
}

} // namespace

void CArc_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    // Comes before the start, centre and radius are read for the tolerance and the points.
    Update();
    CPen* oldPen = SelectPen(doc, dc, drawType);
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    // One static buffer serves every arc and is overwritten at each call, so arcs must not be
    // drawn from two threads at once.
    static POINT pts[ARC_BUFFER_POINTS];
    CVector S;
    const unsigned n = ArcWindowPoints(*this, m, true, &S, pts);
    // PolylineTo starts from the current position, so the pen has to be moved to the arc's start
    // first.
    dc->MoveTo(Px(S.x), Px(S.y));
    if (n)
        dc->PolylineTo(pts, static_cast<int>(n));
    if (oldPen)
        dc->SelectObject(oldPen);
}

int CArc_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    if (!corners || !view)
        return 0;
    Update();
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    static POINT pts[ARC_BUFFER_POINTS];
    CVector S;
    // No lower limit on the tolerance here, so at strong zoom the test may ask for finer chords
    // than the drawing does.
    const unsigned n = ArcWindowPoints(*this, m, false, &S, pts);
    // Answers 0 for every mode; ChordCodes would return 1 for a missing chord, which modes 3 and 5
    // accept.
    if (n < 2)
        return 0;
    static CVector w[ARC_BUFFER_POINTS];
    // The start keeps its exact window position, while the other points come from the integer
    // POINTs.
    w[0] = S;
    for (unsigned i = 1; i < n; ++i)
        w[i] = CVector(pts[i].x, pts[i].y, 0);
    return SelectionAnswer(ChordCodes(w, static_cast<int>(n), corners, point), selMode);
}

// ---- Polylines

void CPolyline_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view || m_Count == 0 || !m_Points)
        return;
    CPen* oldPen = SelectPen(doc, dc, drawType);
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    const CVector first = ToWindow(m_Points[0], m);
    dc->MoveTo(Px(first.x), Px(first.y));
    // The first point is used up by MoveTo: 5 points leave 4 for PolylineTo, and a single point
    // draws nothing.
    if (m_Count > 1) {
        std::vector<POINT> pts(m_Count - 1);
        for (UINT i = 1; i < m_Count; ++i) {
            const CVector w = ToWindow(m_Points[i], m);
            pts[i - 1].x = Px(w.x);
            pts[i - 1].y = Px(w.y);
        }
        dc->PolylineTo(pts.data(), static_cast<int>(pts.size()));
    }
    if (oldPen)
        dc->SelectObject(oldPen);
}

int CPolyline_type::HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point)
{
    // Fewer than two points have no chord and answer 0 in every mode, as for arcs.
    if (!corners || !view || m_Count < 2 || !m_Points)
        return 0;
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    // Kept as untruncated vectors, so the test does not suffer from pixel rounding.
    std::vector<CVector> w(m_Count);
    for (UINT i = 0; i < m_Count; ++i)
        w[i] = ToWindow(m_Points[i], m);
    return SelectionAnswer(ChordCodes(w.data(), static_cast<int>(m_Count), corners, point), selMode);
}

// ---- Splines

void CSpline_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!m_Polyline)
        return;
    // The polyline draws with its own attributes, so the spline's are copied in before each
    // drawing; pen and placement then follow the spline, and whatever the polyline held is
    // overwritten.
    m_Polyline->GetAttributes() = m_Attributes;
    m_Polyline->DrawGDI(doc, dc, view, drawType);
}

// ---- Program origin

void CProgramOriginElem::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    const CVector w = ToWindow(m_Pos, ElemPlacement(m_Attributes, *view));
    // Truncated once, with whole offsets added afterwards, so the symbol is the same shape at
    // every position.
    const int x = Px(w.x), y = Px(w.y);
    CPen* oldPen = SelectPen(doc, dc, drawType);
    // Types 3 and 2 fill with the colours of the tool outline and highlight pens that SelectPen
    // picks for them.
    const COLORREF colour = drawType == 3 ? RGB(0, 0, 75) : drawType == 2 ? RGB(255, 0, 0) : RGB(255, 255, 0);
    CBrush brush(colour);
    CBrush* oldBrush = dc->SelectObject(&brush);
    // Two opposite quarters are filled, then the two arcs complete the outline of the circle. The
    // start and end points rely on GDI's default counterclockwise direction; swapping a pair would
    // draw the complementary part.
    dc->Pie(x - 8, y - 8, x + 8, y + 8, x - 8, y, x, y + 8);
    dc->Pie(x - 8, y - 8, x + 8, y + 8, x + 8, y, x, y - 8);
    dc->Arc(x - 8, y - 8, x + 8, y + 8, x, y + 8, x - 8, y);
    dc->Arc(x - 8, y - 8, x + 8, y + 8, x, y - 8, x + 8, y);
    dc->SelectObject(oldBrush);
    if (oldPen)
        dc->SelectObject(oldPen);
}

// ---- Frame axis symbol

void CReferentiel::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    // A frame is placed by its own matrix, not through ElemPlacement.
    const CMatrix44 m = m_LocalToWorld * *view;
    CPen* oldPen = SelectPen(doc, dc, drawType);
    const double len = m.GetAxisLength(0);
    // Cancels the view scale so that the symbol keeps its window size: with an axis length of 4, s
    // is 0.25 and a shaft of 20 shrinks to 5, shown as 20. The first axis gives the scale for all
    // three; a zero length collapses the symbol to its start point.
    const double s = len > 0 ? 1.0 / len : 0.0;
    for (int a = 0; a < 3; ++a) {
        // m_Symbol holds five segments per axis: the shaft at 5 * a, then four strokes.
        const CSegment_type& shaft = m_Symbol[5 * a];
        const CVector A = shaft.GetStart();
        const CVector B = A + (shaft.GetEnd() - shaft.GetStart()) * s;
        const CVector wa = ToWindow(A, m), wb = ToWindow(B, m);
        Line(dc, wa.x, wa.y, wb.x, wb.y);
        for (int k = 1; k < 5; ++k) {
            const CSegment_type& stroke = m_Symbol[5 * a + k];
            // Only the stroke's direction and length are used. It is attached to B, the end of the
            // rescaled shaft, since its stored start belongs to the unscaled one.
            const CVector C = B + (stroke.GetEnd() - stroke.GetStart()) * s;
            const CVector wc = ToWindow(C, m);
            Line(dc, wb.x, wb.y, wc.x, wc.y);
        }
    }
    if (oldPen)
        dc->SelectObject(oldPen);
}
