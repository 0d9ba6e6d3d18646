// The element pick: drawing elements, contours and machinings picked in the graphic view by
// click (within 8 pixels), by a box dragged with the left button, by chaining the elements
// that touch the last pick (double click) and from the machining tree. Several elements under
// the cursor stay pending: the right button turns them, the middle button takes the first.
// With Shift a click keeps only the portion of a drawing element between its nearest
// crossings with its neighbours.
#pragma once

#include "picking/Pick.h"

class CGrElemTree;
class CSelRectElem;

// Selection modes (the option of the element pick).
enum {
    PICK_SEL_ONE_BY_ONE = 0,
    PICK_SEL_CHAIN = 1,
    PICK_SEL_INSIDE = 2,
    PICK_SEL_OUTSIDE = 3,
    PICK_SEL_INSIDE_OR_CROSSING = 4,
    PICK_SEL_OUTSIDE_OR_CROSSING = 5,
};

class CPickElem : public CPick {
public:
    CPickElem(CUsinagesDoc* doc, DWORD flags, UINT minCount, UINT maxCount, const WORD* prompts);
    ~CPickElem() override;

    int GetKind() override { return PICK_KIND_ELEMENTS; }
    void ShowBar(bool show) override;
    void Draw(CDC* dc, const CMatrix44& screen, int mode) override;
    void OnLButtonDown(UINT flags, int x, int y) override;
    void OnLButtonDblClk(UINT, int, int) override { Chain(1); }
    void Validate(UINT flags, int x, int y) override;
    void OnRButtonDown(UINT flags, int x, int y) override;
    void OnRButtonDblClk(UINT, int, int) override { Chain(0); }
    void OnMouseMove(UINT flags, int x, int y) override;
    // Return validates; Escape ends a box drag in progress.
    void OnKeyDown(UINT key, UINT, UINT) override;
    void OpenFilter() override;
    bool AddPick(CGraphicElem* elem, COneUsinage* owner, bool select) override;
    bool AddOperationPick(COneUsinage* op, bool select) override;
    void SetFlags(int value) override { m_Option = value; }

    // Chains the elements touching the last pick, forwards then backwards; without keep
    // every pick is withdrawn afterwards.
    void Chain(int keep);

    // 2 while a box is dragged, else 0.
    signed char GetBoxState() const { return m_BoxState; }
    const RECT& GetBoxRect() const { return m_BoxRect; }
    // Ends a box drag without selecting: the rectangle leaves the document's element list.
    void EndBox();

protected:
    // After a click has gathered its candidates (pictures having given way), before one is
    // picked: a mode may narrow the pending list. Nothing here.
    virtual void NarrowCandidates() {}

private:
    void RemoveSelectionRect();
    // Keeps only the portion of the record's element between its nearest crossings around the
    // pick point: the click variant, or the box variant with its corners and screen matrix.
    void TrimAtCrossings(ElPick* record, const CVector* corners, const CMatrix44* screen);

    RECT m_BoxRect;
    signed char m_BoxState = 0;
};

// The first element of type 50 (the selection rectangle) of the list, or none.
CSelRectElem* FindSelRectElem(CGrElemTree* list);
