// The drawing-command objects: each interactive drawing command and each single-point pick
// runs a point pick together with one of these objects, which adapts the coordinate-entry
// bar to the command (fields shown and locked, typed values applied to the cursor point,
// the construction previewed under it, the cursor point echoed in the free fields). The
// objects keep no state of their own: all of it lives in the bar and in the shared entry
// values of CoordEntry.h.
#pragma once

#include "base/wintypes.h"
#include "geometry/Vector.h"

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

// The six commands with coordinate entry. Their own rules (field layouts, locks, typed
// points and constructions) are not built yet: each answers as the entry-less object, while
// the frame shows the bar for them; the planar ones say so.
class CDrawCmdLength : public CDrawCmdNone {
public:
    bool IsPlanar() override { return true; }
};
class CDrawCmdSegment : public CDrawCmdNone {
public:
    bool IsPlanar() override { return true; }
};
class CDrawCmd3Points : public CDrawCmdNone {
public:
    bool IsPlanar() override { return true; }
};
class CDrawCmdCentre : public CDrawCmdNone {
public:
    bool IsPlanar() override { return true; }
};
class CDrawCmdSpline : public CDrawCmdNone {
public:
    bool IsPlanar() override { return true; }
};
class CDrawCmdPoint : public CDrawCmdNone {};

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
