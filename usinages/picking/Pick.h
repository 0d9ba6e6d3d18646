// The base of every pick mode: the tool through which a command obtains elements, operations
// or points from the graphic view. The view, the frame and the machining tree drive it
// through the virtual protocol below; once enough records are picked, CheckComplete calls the
// completion routine registered with the main frame.
#pragma once

#include "base/collections.h"
#include "geometry/ElPick.h"
#include "geometry/Vector.h"

class CDC;
class CGraphic;
class CGraphicElem;
class CMatrix44;
class COneUsinage;
class CUsinagesDoc;

typedef CTypedPtrList<CPtrList, ElPick*> CPickList;

// Mode flags.
enum : DWORD {
    PICK_WHOLE_CONTOURS = 0x1,
    PICK_GEOMETRY = 0x2,
    PICK_CONTOUR_ELEMENTS = 0x4,
    PICK_MACHININGS = 0x10,
    PICK_POINTS = 0x20,
    PICK_SEGMENTS = 0x40,
    PICK_ARCS = 0x80,
    PICK_DIMENSIONS = 0x100,
    PICK_SPLINES = 0x200,
    PICK_WORK_PLANES = 0x400,
    PICK_AS_PICKED = 0x800,
    PICK_TEXTS = 0x2000,
    PICK_PICTURES = 0x4000,
};

// Kinds of pick mode (GetKind).
enum { PICK_KIND_ELEMENTS = 1, PICK_KIND_POINTS, PICK_KIND_ISLANDS, PICK_KIND_MATERIAL_SIDE, PICK_KIND_TABS };

constexpr WORD PICK_NO_PROMPT = 0xFFFF;

// Whether the selection bar's filter button is down.
bool& PickFilterActive();
// The mode flags less the kinds the pick filter (PickFilter) excludes while its button is down.
DWORD FilterModeFlags(DWORD flags);
// Whether an operation takes part in a pick with these flags.
bool PickAcceptsOperation(const COneUsinage* op, DWORD flags);
// Whether an element's type passes the kind bits of the flags (types without a bit pass).
bool PickAcceptsKind(CGraphicElem* elem, DWORD flags);
// Whether the side panel's layer rows and its visible flag let the operation be picked: the
// geometry pool (first) under "Geometrie", other geometry items under "Profils", machinings
// under "Usinages".
bool PickOperationShown(const COneUsinage* op, bool first);
// Whether the record stands for its whole operation: whole contours (0x1) without elements one
// by one (0x4), and an owner that is machinable.
bool PickWholeContour(DWORD flags, const ElPick* record);
// Flashes the record: its whole operation when it stands for it, else its element; drawn back
// as picked or normal.
void PickFlash(DWORD flags, ElPick* record, bool picked);
// Drawing at once in the active view (ActiveView.h), none without one.
void PickDrawElem(CGraphicElem* e, int drawType, COneUsinage* placing);
void PickDrawUsinage(COneUsinage* op, int drawType);
// Selects or deselects the operation in the machining tree while the side view's pick flag is
// set.
void PickSelectInTree(COneUsinage* op, bool select);
// A new record of the element and owner whose pick point is the element's start point
// ((0, 0, 0) for none or no geometry).
ElPick* PickRecordAtStart(CGraphicElem* elem, COneUsinage* owner);
// Whether the element is one of the operation's third list (the walls).
bool PickInThirdList(const COneUsinage* op, CGraphicElem* elem);

// The last click in the view (client pixels), shared by all modes.
struct CPickClick {
    int x = 0;
    int y = 0;
};
CPickClick& LastPickClick();
// The last picked point, in the document's current work plane, which the point pick and the
// coordinate-entry bar measure from.
CVector& LastPickedPoint();

class CPick : public CObject {
public:
    // prompts: five string ids (PICK_NO_PROMPT for none), or none for no prompts at all.
    CPick(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts);
    ~CPick() override;

    virtual void UndoLastPoint() {}
    virtual int GetKind() = 0;
    virtual void ShowBar(bool show) = 0;
    virtual void Draw(CDC* dc, const CMatrix44& screen, int mode) = 0;
    // Shows the prompt of the current step (the argument is not used).
    virtual void UpdatePrompt(int unused);
    // Step prompt and the remembered click; modes call it after their own work.
    virtual void OnLButtonDown(UINT flags, int x, int y);
    virtual void OnLButtonUp(UINT, int, int) {}
    virtual void OnLButtonDblClk(UINT flags, int x, int y) = 0;
    // The middle button (or Return): settles the first candidate, then completes.
    virtual void Validate(UINT flags, int x, int y);
    virtual void OnRButtonDown(UINT flags, int x, int y) = 0;
    virtual void OnRButtonDblClk(UINT flags, int x, int y) = 0;
    // Kills the mode's view timer on event 5.
    virtual void StopTimer(UINT_PTR event);
    virtual void OnMouseMove(UINT flags, int x, int y) = 0;
    virtual void OnKeyDown(UINT, UINT, UINT) {}
    // The window selection over a box given by two corners in client pixels.
    virtual void SelectInWindow(double x1, double y1, double x2, double y2);
    virtual void OpenFilter() {}
    virtual bool AddPick(CGraphicElem*, COneUsinage*, bool) { return false; }
    virtual bool AddOperationPick(COneUsinage*, bool) { return false; }
    virtual void SetFlags(int value) = 0;

    // Normalises (unless kept as picked) and calls the completion routine: 0 below the minimum
    // count. After an answer of 1 the mode has normally been deleted.
    BYTE CheckComplete();
    // Withdraws the last pick; the new last one gives the last picked point.
    void UndoLast();
    // Orders, merges and de-duplicates the picked portions of each element.
    void Normalize();

    static POSITION FindRecord(CPickList& list, const ElPick* record, bool anyPortion);
    static POSITION FindByOwner(CPickList& list, const COneUsinage* op);
    static POSITION FindRecordAtPoint(CPickList& list, const CVector& p);

    CUsinagesDoc* GetDocument() const { return m_Doc; }
    DWORD GetModeFlags() const { return m_Flags; }
    int GetOption() const { return m_Option; }
    UINT GetMinCount() const { return m_MinCount; }
    UINT GetMaxCount() const { return m_MaxCount; }
    CPickList& GetPicked() { return m_Picked; }
    CPickList& GetPending() { return m_Pending; }
    const CVector& GetValidationPoint() const { return m_ValidationPoint; }

    DWORD m_Argument = 0;  // handed to the completion routine
    // The completion argument when it is an object (the dimension being moved, the
    // segment-chain record): a DWORD holds no pointer. Not owned.
    void* m_Object = nullptr;
    double m_Double = 0;
    UINT_PTR m_TimerId = 0;
    int m_SelectState = 0;

protected:
    void ShowPrompt(WORD id);
    // The view of the document's pick, none without a main frame.
    static CGraphic* View();
    // The main frame's bars (CMainFrame::BarIndex): shown or hidden, the layout recomputed
    // when asked; a button enabled, or its check state.
    static void ShowFrameBar(int bar, bool show, bool recalc);
    static void EnableBarButton(int bar, UINT id, bool enable);
    static void CheckBarButton(int bar, UINT id, bool checked);
    static bool IsBarButtonChecked(int bar, UINT id);
    // Whether the mode is still its document's current tool (a completion may have ended it).
    static bool IsCurrent(CUsinagesDoc* doc, const CPick* mode);
    // Draws a pending record normal and deletes it; the list is emptied.
    void ClearPending(bool ownersAsOperations);
    // Moves the records that an operation's query found into the pending list when the filter
    // flags take them and they are not picked yet (for whole contours, one per operation);
    // frees the rest and the list.
    void TakeFound(COneUsinage* op, CPickList* found, DWORD f);

    CVector m_ValidationPoint;
    CUsinagesDoc* m_Doc;
    WORD m_Prompts[5];
    CPickList m_Pending;
    DWORD m_Flags;
    int m_Option = 0;
    CPickList m_Picked;
    UINT m_MaxCount;
    UINT m_MinCount;
};
