// The side view of the main window: the side panel's property sheet, whose page "Calq" holds
// the layers list (the machining trees of the pages "/Type" and "Triée" come with them).
#pragma once

#include <memory>
#include <vector>

#include "base/collections.h"
#include "geometry/Vector.h"
#include "ui/DocView.h"
#include "ui/PropertySheet.h"

class CImageList;
class CListCtrlLayer;
class COneUsinage;
class CUviewPageEdit;
class CTreeCtrlKALDO;
class CUsinagesDoc;
class CUsinages_View;

// The two tree pages: "/Type" (dialog 103, tree control 1053), the operations in list order,
// with the application's accelerator table 128 translated for the side view; "Triée" (dialog
// 104, tree control 1237), the machinings in machining order.
class CUviewPPageTree : public CPropertyPage {
public:
    CUviewPPageTree(UINT idd, UINT treeId, const char* caption, bool sorted);
    ~CUviewPPageTree() override;
    BOOL OnInitDialog() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void RegisterHandlers(CHandlerTable& table) override;
    void DoDataExchange(CDataExchange* pDX) override;
    CTreeCtrlKALDO& GetTree() { return *m_Tree; }
    // Sizes the tree to fill the page.
    void FitTree(int width, int height);

protected:
    std::unique_ptr<CTreeCtrlKALDO> m_Tree;
    UINT m_TreeId;
};

class CUviewPPage1 : public CUviewPPageTree {
public:
    enum { IDD = 103, IDC_TREE = 1053, IDR_ACCELERATORS = 128 };
    CUviewPPage1();
    BOOL PreTranslateMessage(MSG* msg) override;
    struct HACCEL__* m_Accelerators = nullptr;
};

class CUviewPPage2 : public CUviewPPageTree {
public:
    enum { IDD = 104, IDC_TREE = 1237 };
    CUviewPPage2();
    BOOL OnInitDialog() override;
};

// Registers the accelerator table 128 (the keys of the side view and the simulation).
void RegisterSideViewAccelerators();
// Registers the side view's messages 28 and 53.
void RegisterSideViewStrings();

// The layers page (dialog 538): the layers list on control 1689.
class CUviewPPage3 : public CPropertyPage {
public:
    enum { IDD = 538, IDC_LAYERS_LIST = 1689 };
    CUviewPPage3();
    ~CUviewPPage3() override;
    BOOL OnInitDialog() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Moves the list to the sheet's display area.
    void FitLayersList(int width, int height);
    CListCtrlLayer& GetList() { return *m_List; }

private:
    std::unique_ptr<CListCtrlLayer> m_List;
};

class CUviewPSheet : public CPropertySheet {
public:
    // Posted to the sheet with a closed edit page to delete.
    enum { WM_DELETE_EDIT_PAGE = WM_APP + 0x174 };
    CUviewPSheet();
    ~CUviewPSheet() override;
    void RegisterHandlers(CHandlerTable& table) override;
    // The sheet lives inside the side view: Escape or Return in a tree never ends it.
    void OnOK() override {}
    void OnCancel() override {}
    // Adds the page (made with new; the sheet owns it from now on) as the open edit page and
    // shows it. FALSE, the page untouched, while another edit page is open.
    BOOL OpenEditPage(CUviewPageEdit* page);
    // Deletes the page once the message being handled is over.
    void DeletePageLater(CUviewPageEdit* page);
    // The open edit page, laid out again after the sheet was resized.
    void LayoutEditPage();
    CUviewPPage1 m_Page1;
    CUviewPPage2 m_Page2;
    CUviewPPage3 m_Page3;

private:
    std::vector<CUviewPageEdit*> m_closedPages;
};

class CUsinages_View : public CView {
public:
    CUsinages_View();
    ~CUsinages_View() override;
    // On the printer the graphic view prints the page; on the screen the sheet covers the view.
    void OnDraw(CDC* dc) override;
    // Printing: the graphic view's drawing rectangle, centre and zoom are kept, the view is
    // scaled to the page with a 10 % margin and centred, and given back afterwards.
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    // The zoom and drawing rectangle of the last page printed.
    double GetPrintedZoom() const { return m_PrintedZoom; }
    const CRect& GetPrintedArea() const { return m_PrintedArea; }
    const CVector& GetPrintedCentre() const { return m_PrintedCentre; }
    void OnInitialUpdate() override;
    void RegisterHandlers(CHandlerTable& table) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    CUviewPSheet& GetSheet() { return m_Sheet; }
    CUsinagesDoc* GetUsinagesDoc() const;
    // The trees of the pages "/Type" and "Triée", and the one of the active page (page 0
    // gives "/Type", any other "Triée").
    CTreeCtrlKALDO& GetTypeTree() { return m_Sheet.m_Page1.GetTree(); }
    CTreeCtrlKALDO& GetSortedTree() { return m_Sheet.m_Page2.GetTree(); }
    CTreeCtrlKALDO& GetActiveTree();

    // ---- The trees.
    // Inserts the operation into both trees, each in its own mode.
    void AddUsinage(COneUsinage* op);
    // Rebuilds the active page's tree in the given mode, when the document has operations.
    void FillTree(BYTE viewFlags);
    // Rebuilds a tree (the active one when none is given) in its mode.
    void RefreshTree(CTreeCtrlKALDO* tree = nullptr);
    // Rebuilds both trees in their modes.
    void RefreshTrees();
    // Deletes every item of both trees.
    void ClearTrees();
    // The operations picked in the view for the tree (the temporary list) forgotten.
    void ClearPickedUsinages() { m_Selected.clear(); }

    // ---- Workers on the given operation, or on the active tree's selection.
    // 30025 and 30606: the 3D image and facet displays of the selected items toggled.
    void ToggleModelDisplay();
    // In the active tree, the operation's first item the only selected item and the caret.
    void SelectUsinage(COneUsinage* op);
    // 30033 and 30035: state 1 or 0 for the operations (a shape's whole group), a shape made
    // active again by an active machining, the selected work planes hidden or shown.
    void DeleteUsinages(COneUsinage* op);
    void UndeleteUsinages(COneUsinage* op);
    void SetUsinagesState(COneUsinage* op, BYTE state);
    // 30034: after message 53 when interactive, the operations (and those that machine them)
    // leave the document; the geometry pool only has its lists cleared.
    void DestroyUsinages(COneUsinage* op, bool interactive);
    // 57634: the clipboard filled; a mixture of kinds shows message 28 and empties it.
    void CopyUsinages(COneUsinage* op);
    // 57637: the clipboard's shapes cloned into selected work planes, its machinings made
    // again on selected shapes.
    void PasteUsinages(COneUsinage* op);
    // 30709: copies of the selected operations placed by the transformation dialog's cells (a
    // machining in the list: one copy in place without the dialog).
    void DuplicateUsinages(COneUsinage* op);
    // 30815: the selected work plane becomes the active one.
    void ActivateOrigin();
    // A command of the graphic view's context menu on the operation under the cursor: the
    // operation selected in the active tree, then the worker run on it. False for a command
    // that is none of the workers'.
    bool RunWorker(UINT id, COneUsinage* op);
    // 30765 and 30730: the first selected item, when it is a shape, handed to the main window
    // with the sketcher's command 30765 or the material-side command 29091.
    void PostShapeCommand(UINT command);
    // 30032: the first selected item edited: an operation (EditUsinage), a tool in the tool
    // database dialog, a work plane in its editor.
    void OnEdition();
    // A machining on a working copy of its definition; a shape in its dialog, its machinings
    // then made to follow its definitions.
    void EditUsinage(COneUsinage* op);
    // The operations copied by "Copier" (not owned), what they hold and their family (255
    // not yet known, 0 hole, 1 turning, 2 milling machinings).
    CTypedPtrList<CObList, COneUsinage*>& GetClipboard() { return m_Clipboard; }
    bool HasCopies() const { return !m_Clipboard.IsEmpty(); }
    BYTE m_ClipboardHoldsGeometry = 0;
    BYTE m_ClipboardHoldsMachinings = 0;
    BYTE m_ClipboardFamily = 255;

    // Set while a pick mode takes whole contours and machinings: the machining tree then hands
    // its selections to the mode.
    bool m_PickFlag = false;
    // Adds the operation to, or takes it out of, the tree's multiple selection.
    void SetUsinageSelected(COneUsinage* op, bool select, int unused);
    // Draws the selected operations highlighted in the graphic view.
    void HighlightSelectionIfAny();
    const std::vector<COneUsinage*>& GetSelectedUsinages() const { return m_Selected; }

private:
    // The operation and, for a shape, the rest of its group; or the active tree's selection
    // (in the mode) with its work planes.
    void CollectTargets(COneUsinage* op, CTypedPtrList<CObList, COneUsinage*>& list,
                        std::vector<class CReferentiel*>* origins, int mode);
    // The parts of EditUsinage; false on Cancel.
    bool EditMachining(COneUsinage* op);
    void EditGeometryItem(COneUsinage* item);
    // The tool of the item in the tool database dialog, copied into the machinings under it.
    void EditTool(struct _TREEITEM* toolItem);
    // After a worker: both trees refreshed, the document modified, the tool paths recomputed
    // (the tools re-linked first when asked) and the views updated.
    void FinishChange(bool relinkTools);
    // The operations' items taken out of both trees and inserted again in the given order.
    void ReinsertInTrees(const std::vector<COneUsinage*>& ops);
    CUviewPSheet m_Sheet;
    CTypedPtrList<CObList, COneUsinage*> m_Clipboard;
    // The graphic view before printing.
    CRect m_SavedArea;
    CVector m_SavedCentre;
    double m_SavedZoom = 1.0;
    CPrintInfo* m_PrintInfo = nullptr;
    double m_PrintedZoom = 0;
    CRect m_PrintedArea;
    CVector m_PrintedCentre;
    std::vector<COneUsinage*> m_Selected;
};

// The side view's print dialog hook: no page range, no selection, no help button, "Pages"
// renamed "Ecran", and a field "Echelle :" with "1.0" (shown; printing does not read it).
enum { IDC_PRINT_SCALE = 1860 };
UINT_PTR PrintDialogHook(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam);
