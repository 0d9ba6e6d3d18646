// The side panel's edit page: the base of the construction commands' pages. OK and Cancel at
// the top right, the parameter grid below them, the update button with its menu (automatic or
// manual preview), tool tips, a one-point pick driven from the grid, and the closing
// protocol. The graphic view draws the open page's preview and routes its mouse events to it;
// the subclasses override the operations below, whose base behaviour is given with each.
#pragma once

#include <memory>

#include "controls/PropertyGrid.h"
#include "shapes/MenuButton.h"
#include "ui/PropertySheet.h"
#include "ui/Resources.h"

class CDC;
class CDocDrawState;
class CGrElemTree;
class CMatrix44;
class CToolTipCtrl;
class CUsinagesDoc;

class CUviewPageEdit : public CPropertyPage {
public:
    enum {
        IDD = 644,
        IDC_GRID = 1813,
        IDC_UPDATE = 1814,
        ID_UPDATE_AUTO = 1815,
        ID_UPDATE_MANUAL = 1816,
        IDI_UPDATE_MANUAL = 645,
        IDI_UPDATE_AUTO = 646,
        WM_CELL_EDITED = 42770,
        ID_END_POINT_PICK = 29095,
    };
    CUviewPageEdit();
    ~CUviewPageEdit() override;

    // The preview in the graphic view's drawing pass: nothing.
    virtual void DrawFeedback(CDocDrawState*, CDC*, CMatrix44*, int) {}
    // Once, from OnInitDialog, on the emptied grid: nothing.
    virtual void FillGrid(CPropertyGrid*, CGrElemTree*) {}
    // False: nothing to repaint.
    virtual bool ApplyGridChange(CPropertyGrid*, CGrElemTree*) { return false; }
    // Starts the one-point pick of the grid's point item; 1.
    virtual LRESULT BeginPointPick(WPARAM item, LPARAM);
    // Deletes the document's current tool.
    virtual void EndPointPick();
    virtual void OnViewMouseMove(UINT, int, int, double, double, double) {}
    // Manual mode: UpdatePreview and repaint; automatic mode: nothing.
    virtual void OnUpdateButton();
    virtual void UpdatePreview() {}
    virtual void SetAutoUpdate();
    virtual void SetManualUpdate();
    virtual void OnGridKillFocus(NMHDR*, LRESULT*);
    virtual void OnViewLButtonDblClk(UINT, int, int) {}
    virtual void OnViewLButtonUp(UINT, int, int) {}
    virtual void OnViewMButtonDown(UINT, int, int) {}
    virtual void OnViewLButtonDown(UINT, int, int) {}
    virtual void OnViewRButtonDown(UINT, int, int) {}
    virtual void OnViewKeyDown(UINT, UINT, LPARAM) {}
    // OK and Cancel to the top right, the grid below them.
    virtual void LayoutButtons(UINT type, int cx, int cy);
    virtual LRESULT OnGridItemChanged(WPARAM item, LPARAM);
    // 1515, 1516 and 1517 passed on to the grid.
    virtual LRESULT OnPointPicked(WPARAM point, LPARAM l);
    virtual LRESULT OnPickEnded(WPARAM w, LPARAM l);
    virtual LRESULT OnPickRequested(WPARAM w, LPARAM l);

    void DoDataExchange(CDataExchange* dx) override;
    BOOL PreTranslateMessage(MSG* msg) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    BOOL OnSetActive() override;
    void BuildTemplate(CDialogTemplate& t) override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The document of the main window.
    static CUsinagesDoc* Doc();
    // Repaints the main window's graphic view.
    static void RepaintView();
    CToolTipCtrl* GetToolTip() const { return toolTip.get(); }
    // Icon 645 or 646 as the update button shows it (loaded once).
    static HICON UpdateIcon(UINT id);

    CPropertyGrid grid;
    CMenuButton updateButton;
    bool autoUpdate = true;
    std::unique_ptr<CToolTipCtrl> toolTip;

private:
    // Takes the page out of the sheet and deletes it once its message is handled.
    void ClosePage();
};

// The OK and Cancel icons of the application (none: the buttons show their texts).
void UviewPageEdit_SetButtonIcons(HICON ok, HICON cancel);
// Icons 645 (manual update) and 646 (automatic update), when the program has none.
void RegisterEditPageResources();
// The completion routine of the element picks that pages start themselves (the point pick's,
// EditPagePointDone, is among the construction routines).
bool EditPagePickDone(DWORD);
