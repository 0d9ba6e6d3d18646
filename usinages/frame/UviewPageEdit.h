// The side panel's edit page: the base of the construction commands' pages. The graphic view
// draws the open page's preview and routes its mouse events to it; the subclasses override
// the operations below, whose base behaviour is given with each.
#pragma once

#include "ui/PropertySheet.h"

class CDC;
class CDocDrawState;
class CGrElemTree;
class CMatrix44;
class CPropertyGrid;

class CUviewPageEdit : public CPropertyPage {
public:
    CUviewPageEdit() : CPropertyPage(644) {}

    // The preview in the graphic view's drawing pass: nothing.
    virtual void DrawFeedback(CDocDrawState*, CDC*, CMatrix44*, int) {}
    virtual void FillGrid(CPropertyGrid*, CGrElemTree*) {}
    // False: nothing to repaint.
    virtual bool ApplyGridChange(CPropertyGrid*, CGrElemTree*) { return false; }
    virtual void UpdatePreview() {}
    virtual void OnViewMouseMove(UINT, int, int, double, double, double) {}
    virtual void OnViewLButtonDblClk(UINT, int, int) {}
    virtual void OnViewLButtonUp(UINT, int, int) {}
    virtual void OnViewMButtonDown(UINT, int, int) {}
    virtual void OnViewLButtonDown(UINT, int, int) {}
    virtual void OnViewRButtonDown(UINT, int, int) {}
    virtual void OnViewKeyDown(UINT, UINT, LPARAM) {}

    bool autoUpdate = true;
};
