// The point pick: the mode through which a command obtains points from the graphic view.
// Every mouse move proposes a point (the cursor, a typed position or a point snapped on the
// geometry near the cursor) and draws feedback over the view in XOR: snap marks, highlighted
// elements and a preview of what the command would build. A left click takes the proposal;
// the middle button ends an open-ended pick, the right button turns competing proposals.
#pragma once

#include "geometry/Matrix44.h"
#include "picking/Pick.h"

class CGrElemTree;
class CReferentiel;
class CTool;
class CDC;

// Point kinds of the records' pick points.
enum : BYTE {
    POINT_FREE = 1,
    POINT_END = 2,           // end of an element, centre of an arc, a point element
    POINT_CROSSING = 3,      // intersection of two elements
    POINT_ON_ELEMENT = 4,
    POINT_MOVED = 5,         // moved by the typed coordinates; the mark of a typed point
    POINT_ARC_CENTRE_MARK = 10,
    POINT_MIDDLE = 11,
    POINT_TANGENT_MARK = 12,
    POINT_TANGENT = 13,      // tangent point on an arc
    POINT_DIRECTION = 14,    // carries a typed tangent direction
};

// Point options (the value of SetFlags).
enum : int { POINT_OPTION_CLICK = 29031, POINT_OPTION_CROSSINGS_ONLY = 29033 };

// Mouse-move key flags reserved by the point pick.
constexpr UINT POINT_MOVE_REPLAY = static_cast<UINT>(-2);
constexpr UINT POINT_MOVE_REFRESH = static_cast<UINT>(-1);

// The process-wide feedback state of the point pick (one runs at a time).
struct CPointPickShared {
    CTool* toolMark = nullptr;              // outline drawn at the proposed point
    COneUsinage* restricting = nullptr;     // plane restriction 3
    CDC* rubberDc = nullptr;
    int previousRop = 0;
    bool ownsRubberDc = false;
    bool rubberBand = false;
    bool feedbackShown = false;             // XOR feedback is on the screen
    bool redrawMode = false;                // feedback drawn by repainting the view
    int lastX = 0, lastY = 0;               // last mouse position (client pixels)
    UINT lastFlags = 0;
    double segmentEndAngle = 0;             // radians
    signed char arcSide = 1;
    BYTE tangentDecision = 0;               // 0 undecided, 1 tangent, 2 not tangent
    CVector tangentDirection;
};
CPointPickShared& PointPickShared();
// Snap marks, highlights and preview candidates; the last element is the current candidate.
CGrElemTree& PreviewList();
// Copies of elements that follow the cursor, drawn through the feedback frame.
CGrElemTree& DragList();
// The segment-chain record of the segment commands: its pick point holds the end of the last
// segment drawn, its point kind is 7 while segments are chained and 0 once the chain ends.
ElPick& SegmentChainRecord();
CReferentiel& FeedbackFrame();
CMatrix44& DragMatrix();

// GDI: a device context of the view's window with the document's feedback pen in XOR-pen;
// OpenGL: the front buffer with the XOR logic operation in opaque white.
void BeginRubberBand();
void EndRubberBand();
// Deletes the preview list's elements, and unless redraw mode is on the drag list's.
void ClearPointFeedbackLists();

// The transformation dialogs' point step: whether the transformation is ready and which
// elements it moves (the dialogs install it; none without one).
class CTransformPreview {
public:
    virtual ~CTransformPreview();
    virtual bool IsReady() = 0;
    // Appends the elements to transform (not owned) to the list.
    virtual void GetElements(CGrElemTree& list) = 0;
    // The base point, in the document's current work plane.
    virtual CVector GetBasePoint() = 0;
};
CTransformPreview*& TransformPreview();

class CPickPoint : public CPick {
public:
    CPickPoint(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, CTool* tool, const WORD* prompts);
    ~CPickPoint() override;

    void UndoLastPoint() override;
    int GetKind() override { return PICK_KIND_POINTS; }
    void ShowBar(bool) override {}
    void Draw(CDC* dc, const CMatrix44& screen, int mode) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonUp(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT flags, int x, int y) override { OnLButtonDown(flags, x, y); }
    void Validate(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDblClk(UINT flags, int x, int y) override { OnRButtonDown(flags, x, y); }
    void StopTimer(UINT_PTR event) override;
    void OnMouseMove(UINT flags, int x, int y) override;
    void SetFlags(int value) override { m_Option = value; }

    // Toggles the XOR feedback, or repaints the view in redraw mode.
    static void DrawFeedback();
    // The operations' answers around the cursor (new records for the caller); true.
    bool CollectSnapCandidates(const CMatrix44& screen, int x, int y, CPickList& list);

    // 0 milling plane, 1 turning plane, 3 tab placement (with the restricting operation).
    signed char m_Restriction = 0;

protected:
    // The replayed mouse move (key flags -2).
    void Replay();
    // Erases the XOR feedback (begin, toggle, end).
    static void EraseFeedback();

private:
    struct MoveState;
    void RebuildProposals(MoveState& s);
    void TangentStart(MoveState& s);
    void Preview(MoveState& s);
    void BuildCandidate(MoveState& s);
    // After a click that does not reach the maximum: the bar's fields for the next point;
    // true when the click ends there.
    bool PrepareNextPoint(ElPick* taken, CGraphicElem* rememberedArc);
};

// The point pick of the coordinate-entry bar's "Ref" type: its option command hides the bar.
class CPickReferencePoint : public CPickPoint {
public:
    using CPickPoint::CPickPoint;
    void SetFlags(int value) override;
};

// Draws the preview elements in the current work plane of the document: the arc's centre
// expressed there (used by the snap search and its mark).
void AddRememberedArcCentreMark(const CGrElemTree& remembered, CGrElemTree& preview, CUsinagesDoc* doc);
