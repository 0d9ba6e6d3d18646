// The drawing-command objects: each interactive drawing command and each single-point pick
// runs a point pick together with one of these objects, which adapts the coordinate-entry
// bar to the command (fields shown and locked, typed values applied to the cursor point,
// the construction previewed under it, the cursor point echoed in the free fields). The
// objects keep no state of their own: all of it lives in the bar and in the shared entry
// values of CoordEntry.h.
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"
#include "picking/Pick.h"

class CCoordBar;
class CGrElemTree;
class CUsinagesDoc;
class ElPick;

// Marks a length or an angle that is not given.
inline constexpr double COORD_NOT_GIVEN = 999999999999.0;

class CDrawCmd {
public:
    virtual ~CDrawCmd() = default;

    // Starts entry of a new point. Low nibble: the coordinate type plus one (0 keeps the
    // selector's choice); high nibble not 0: a first point exists.
    virtual void Begin(BYTE mode) = 0;
    // Recomputes the free bits from the typed fields; the complete flag is the answer.
    virtual BOOL UpdateLocks() = 0;
    virtual void SetupFields(BOOL withFirstPoint) = 0;
    virtual void SetupParamFields() { SetupFields(FALSE); }
    virtual void EnableFields() = 0;
    // A typed character or a change of coordinate type.
    virtual void OnValuesChanged();
    virtual void ApplyOnElement(CVector* point, ElPick* snapped);
    // The locked values applied to the cursor point; true when they alone fix the result.
    virtual bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) = 0;
    // The construction at the cursor into the preview list, the result moved onto it.
    virtual bool ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale,
                                   BYTE flags, CGrElemTree* recent, CGrElemTree* preview, BYTE* snapFlags,
                                   CUsinagesDoc* doc, int unused) = 0;
    // The cursor point into the free fields (lengths and angles COORD_NOT_GIVEN when none).
    virtual void ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length,
                                 double refAngle, const double* angle) = 0;
    // The command draws in the XY plane: the pick drops the cursor's Z.
    virtual bool IsPlanar() = 0;

    CCoordBar* m_Bar = nullptr;
};

// The object of every pick without coordinate entry, and of the dimension command: the bar
// is hidden, nothing is typed or built, the snapped point of an element is returned.
class CDrawCmdNone : public CDrawCmd {
public:
    void Begin(BYTE mode) override;
    BOOL UpdateLocks() override { return FALSE; }
    void SetupFields(BOOL) override {}
    void SetupParamFields() override {}
    void EnableFields() override {}
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick*, ElPick*, CVector, CVector*, double, BYTE, CGrElemTree*, CGrElemTree*, BYTE*,
                           CUsinagesDoc*, int) override
    {
        return false;
    }
    void ShowPointValues(const CVector&, const CVector&, ElPick*, double, double, const double*) override {}
    bool IsPlanar() override { return false; }
};

// The operations that several objects share: the locks of a plain point, the "Param"
// layout, the echo of the cursor, the segment layout and the point rule of the fields.
class CDrawCmdShared : public CDrawCmd {
public:
    BOOL UpdateLocks() override;
    void SetupFields(BOOL withFirstPoint) override;
    void SetupParamFields() override;
    void EnableFields() override;
    void ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length, double refAngle,
                         const double* angle) override;
    bool IsPlanar() override { return true; }

protected:
    // The segment layout through the bar's segment object.
    void SegmentLayout();
    // Clears the five fields, the complete flag and the free bits, gives the keys to the view;
    // the type index of the mode (low nibble - 1, else the selector's choice; out of 0..4:
    // invalid) refilled into the selector with every type.
    int ResetForBegin(BYTE mode, int invalid, UINT focused);
};

// "Régler longueur", second step: the moving end of the picked element under the typed X, Y
// or length, the changed element previewed with its aids.
class CDrawCmdLength : public CDrawCmdShared {
public:
    void Begin(BYTE mode) override;
    BOOL UpdateLocks() override;
    void SetupFields(BOOL withFirstPoint) override;
    void SetupParamFields() override { SetupFields(FALSE); }
    void EnableFields() override;
    void ApplyOnElement(CVector* point, ElPick* snapped) override;
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale, BYTE flags,
                           CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags, CUsinagesDoc* doc,
                           int unused) override;
    void ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length, double refAngle,
                         const double* angle) override;
};

// The segment commands: the start as a single point, the end under the typed values with
// the horizontal, vertical, parallel, perpendicular, tangent and equal-length aids.
class CDrawCmdSegment : public CDrawCmdShared {
public:
    void Begin(BYTE mode) override;
    void EnableFields() override;
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale, BYTE flags,
                           CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags, CUsinagesDoc* doc,
                           int unused) override;
    void ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length, double refAngle,
                         const double* angle) override;
};

// The arc and circle by three items: the radius and included angle typed, the tangency snap.
class CDrawCmd3Points : public CDrawCmdShared {
public:
    void Begin(BYTE mode) override;
    BOOL UpdateLocks() override;
    void SetupFields(BOOL withFirstPoint) override;
    void SetupParamFields() override { SetupFields(FALSE); }
    void EnableFields() override;
    void OnValuesChanged() override;
    void ApplyOnElement(CVector* point, ElPick* snapped) override;
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale, BYTE flags,
                           CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags, CUsinagesDoc* doc,
                           int fullCircle) override;
    // The arc layout: the radius "R", the angle field with a first point, "Abs" and "Inc".
    void SetupArcFields(BOOL withAngle);
};

// The circle by centre and point and the arc by centre, start and end.
class CDrawCmdCentre : public CDrawCmdShared {
public:
    void Begin(BYTE mode) override;
    BOOL UpdateLocks() override;
    void SetupFields(BOOL withFirstPoint) override;
    void SetupParamFields() override { SetupFields(FALSE); }
    void EnableFields() override;
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale, BYTE flags,
                           CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags, CUsinagesDoc* doc,
                           int keep) override;
    void ShowPointValues(const CVector& p, const CVector& q, ElPick* snapped, double length, double refAngle,
                         const double* angle) override;
    void SetupFieldsFor(BOOL withFirstPoint);
};

// The spline through typed or clicked points.
class CDrawCmdSpline : public CDrawCmdShared {
public:
    void Begin(BYTE mode) override;
    void ApplyOnElement(CVector* point, ElPick* snapped) override;
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick*, ElPick*, CVector, CVector*, double, BYTE, CGrElemTree*, CGrElemTree*, BYTE*,
                           CUsinagesDoc*, int) override
    {
        return false;
    }
};

// Every command that asks for one free point; its aids are the point drawing aids.
class CDrawCmdPoint : public CDrawCmdShared {
public:
    void Begin(BYTE mode) override;
    void ApplyOnElement(CVector* point, ElPick* snapped) override;
    bool ApplyTypedValues(CVector* result, CVector cursor, ElPick* snapped) override;
    bool ComputeCandidates(ElPick* first, ElPick* snapped, CVector cursor, CVector* result, double scale, BYTE flags,
                           CGrElemTree* recent, CGrElemTree* preview, BYTE* guideFlags, CUsinagesDoc* doc,
                           int unused) override;
    bool IsPlanar() override { return false; }
};

class CArc_type;
class CGraphicElem;
class CSegment_type;

// The end of a segment from the last picked record under the typed values (or the given
// ones: absolute X and Y, a length, an angle in degrees). build in: 0 never, 1 always, 2 only
// when constrained; out: 1 when the end was constrained. A new segment, or none.
CSegment_type* SegmentEndPoint(CPickList* picks, CVector* point, ElPick* snapped, BYTE* build,
                               const double* givenX, const double* givenY, const double* givenLength,
                               const double* givenAngle);
// The guides of the segment aids: the first takes the line and projects the point on it; the
// second meets the first and fixes the point there (true then).
bool AddGuideLine(const CVector& a, const CVector& b, CSegment_type* guides, int* count, CVector* point,
                  bool* drawn, bool drawnValue, BYTE* markers, BYTE marker);
// Once per index: a highlighted copy of the element in the current frame, appended.
void AddPreviewCopy(CGraphicElem* element, CUsinagesDoc* doc, CGrElemTree* preview, bool* done, int index);
// The point of the arc's circle where the tangent has the direction (radians); the one
// nearer the point when one is given. False for an element that is no arc.
bool TangentPointOnArc(double angle, CGraphicElem* arc, CVector* result, const CVector* near);
// A white construction copy at the head: a segment's line, an arc's full circle.
void AddConstructionCopy(CGraphicElem* element, CGrElemTree* container);

// Whether the typed fields can fix a point: free is the bar's free bits of the five fields
// (set = free), count receives the number of free fields; with exactly three free and only
// one of length and angle typed, the direction a->b decides (a horizontal one with Y typed,
// or a vertical one with X typed, cannot).
bool CheckLockCombination(int* count, BYTE free, const CVector& a, const CVector& b);

// The view's cursors of the point pick: five snap cursors, each with a marked variant, and
// the marker.
enum : UINT {
    IDC_SNAP_FREE = 579, IDC_SNAP_END = 580, IDC_SNAP_MIDDLE = 581, IDC_SNAP_CROSS = 588, IDC_SNAP_ON = 589,
    IDC_SNAP_FREE_MARKED = 598, IDC_SNAP_END_MARKED = 597, IDC_SNAP_MIDDLE_MARKED = 596,
    IDC_SNAP_CROSS_MARKED = 594, IDC_SNAP_ON_MARKED = 595, IDC_SNAP_MARKER = 582,
};
// The current cursor is the free snap cursor, plain or marked.
bool IsSnapCursor();
// The marker marks the current cursor; a cursor given while the marker shows comes marked.
void SetSnapCursor(UINT cursor);
UINT GetSnapCursor();
