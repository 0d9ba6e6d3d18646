// The machining tree of the side panel's pages "/Type" and "Triée": the document's operations
// as items under shape, tool and work-plane parents, with a multiple selection tied to the
// document's pick mode and the view's highlighting, drag and drop into the machining order and
// the operations' context menu.
#pragma once

#include "base/collections.h"
#include "ui/TreeCtrl.h"

class COneUsinage;
class CReferentiel;
class CMenu;
class CTool;
class CUsinagesDoc;
class CUsinages_View;

typedef CTypedPtrList<CObList, COneUsinage*> CUsinagePtrList;

// Item images, which tell the item kinds.
enum { TREE_IMAGE_TOOL = 1, TREE_IMAGE_OPERATION = 2, TREE_IMAGE_WORK_PLANE = 3 };
// View flags.
enum : BYTE { TREE_WORK_PLANES = 1, TREE_BY_SHAPES = 2, TREE_BY_TOOLS = 4 };
// The drag timers' id and period.
enum { TREE_DRAG_TIMER = 1000, TREE_DRAG_PERIOD = 1000 };
// Colours of shown and hidden work planes.
inline constexpr COLORREF TREE_WORK_PLANE_SHOWN = RGB(0, 0, 220);
inline constexpr COLORREF TREE_WORK_PLANE_HIDDEN = RGB(150, 150, 150);

class CTreeCtrlKALDO : public CTreeCtrl {
public:
    CTreeCtrlKALDO();
    ~CTreeCtrlKALDO() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // ---- Building.
    void RebuildByMode();
    void BuildFlat();
    void BuildByShapes();
    void BuildByTools();
    // By the page's rule; the new item or none.
    HTREEITEM InsertUsinage(COneUsinage* op);
    // The missing work-plane items (the default one and the pool's work planes).
    void InsertWorkPlaneItems(COneUsinage* pool);
    // The items showing 'data' (the operation or the one it replaces) relabelled and moved.
    void UpdateUsinageItem(void* data, COneUsinage* op);
    void UpdateUsinageItems(CUsinagePtrList& ops, int disabled);
    void RemoveUsinages(CUsinagePtrList& ops);
    void RefreshItems(bool pruneEmpty);
    void SetUsinageText(COneUsinage* op, const CString& text);

    // ---- Items.
    HTREEITEM FindItemByData(DWORD_PTR data, HTREEITEM after = nullptr) const;
    HTREEITEM GetNextItemDeep(HTREEITEM item, bool stayAtLevel) const;
    HTREEITEM GetPrevItemDeep(HTREEITEM item) const;
    HTREEITEM MoveItem(HTREEITEM item, HTREEITEM newParent, HTREEITEM insertAfter);
    void ExpandAll(UINT code);
    int GetItemImageIndex(HTREEITEM item) const;
    // The operation of an operation item, none for other items.
    COneUsinage* GetItemUsinage(HTREEITEM item) const;

    // ---- Multiple selection.
    void SetItemSelected(HTREEITEM item, bool select, bool notify);
    void ClearSelection();
    void SelectItemExclusive(HTREEITEM item);
    void SelectRange(HTREEITEM anchor, HTREEITEM item);
    HTREEITEM GetFirstSelectedItem();
    HTREEITEM GetNextSelectedItem();
    bool IsInSelection(HTREEITEM item) const;
    int GetSelectionCount() const { return m_Selection.GetCount(); }
    // Mode 0 every operation, 1 machinings only, 2 a shape standing for its group.
    void GetSelectedUsinages(CUsinagePtrList& list, int mode);
    void SimulateItem(HTREEITEM item);

    // ---- Messages.
    void OnLButtonDown(UINT flags, CPoint point);
    // Selects the item under a right click, then tracks the context menu; its commands go to
    // the side view.
    void OnRButtonDown(UINT flags, CPoint point);
    // Menu 160 set up for the selection (onItem: the click hit an item); its pop-up.
    CMenu* LoadContextMenu(CMenu& menu, bool onItem);
    void OnMouseMove(UINT flags, CPoint point);
    void OnLButtonUp(UINT flags, CPoint point);
    void OnTimer(UINT_PTR id);
    void OnBeginDrag(NMHDR* nm, LRESULT* result);
    // Actions 0 erase, 1 show, 2 move, 3 begin.
    void DrawDropMarker(HTREEITEM item, int action, int y);
    // Whether the insertion marker is on screen, and at which y.
    static bool IsDropMarkerShown();
    static int GetDropMarkerY();

    // ---- Members.
    HTREEITEM m_RangeAnchor = nullptr;
    CPtrList m_Selection{10};
    POSITION m_SelectionCursor = nullptr;
    BYTE m_SortedPage = 0;
    BYTE m_Dragging = 0;
    BYTE m_DropBefore = 0;
    HTREEITEM m_DropTarget = nullptr;
    UINT_PTR m_HoverTimer = 0;
    UINT_PTR m_ScrollTimer = 0;
    BYTE m_ViewFlags = TREE_BY_SHAPES;
    CUsinagesDoc* m_Document = nullptr;
    // The side view that rebuilds the tree after a drop and holds the clipboard; not owned.
    CUsinages_View* m_SideView = nullptr;

private:
    CPoint m_LastDragPoint;
    void Build(BYTE viewFlags, bool machiningsOnly);
    HTREEITEM InsertUsinageByType(COneUsinage* op);
    HTREEITEM InsertUsinageInOrder(COneUsinage* op);
    CReferentiel* WorkPlaneOf(COneUsinage* op) const;
    CReferentiel* ItemWorkPlane(HTREEITEM item) const;
    CTool* ToolOf(COneUsinage* op) const;
    HTREEITEM FindOrAddWorkPlaneItem(CReferentiel* ref);
    HTREEITEM AddItem(const CString& text, int image, DWORD_PTR data, HTREEITEM parent, HTREEITEM after = TVI_LAST);
    void SetBold(HTREEITEM item, bool bold);
    bool WorkPlaneShown(HTREEITEM item) const;
    bool IsKnownWorkPlane(CReferentiel* ref) const;
    CString MachiningLabel(COneUsinage* op, int state) const;
    CString ShapeLabel(COneUsinage* op) const;
    CString WorkPlaneLabel(CReferentiel* ref) const;
    CString ToolLabel(CTool* tool) const;
    void CollectSubtree(HTREEITEM item, CUsinagePtrList& list, int mode);
    void ClearItemStates();
    void StopDragTimers();
    void Drop();
    void NotifyPick(HTREEITEM item, bool select, bool* refused);
    void Redraw(HTREEITEM item, bool selected);
};
