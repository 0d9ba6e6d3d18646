// The side view of the main window: the side panel's property sheet, whose page "Calq" holds
// the layers list (the machining trees of the pages "/Type" and "Triée" come with them).
#pragma once

#include <memory>
#include <vector>

#include "base/collections.h"
#include "ui/DocView.h"
#include "ui/PropertySheet.h"

class CListCtrlLayer;
class COneUsinage;
class CUviewPageEdit;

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
    // Adds the page (made with new; the sheet owns it from now on) as the open edit page and
    // shows it. FALSE, the page untouched, while another edit page is open.
    BOOL OpenEditPage(CUviewPageEdit* page);
    // Deletes the page once the message being handled is over.
    void DeletePageLater(CUviewPageEdit* page);
    // The open edit page, laid out again after the sheet was resized.
    void LayoutEditPage();
    CUviewPPage3 m_Page3;

private:
    std::vector<CUviewPageEdit*> m_closedPages;
};

class CUsinages_View : public CView {
public:
    CUsinages_View();
    ~CUsinages_View() override;
    void OnDraw(CDC* dc) override;
    void OnInitialUpdate() override;
    void RegisterHandlers(CHandlerTable& table) override;
    CUviewPSheet& GetSheet() { return m_Sheet; }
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
    CUviewPSheet m_Sheet;
    CTypedPtrList<CObList, COneUsinage*> m_Clipboard;
    std::vector<COneUsinage*> m_Selected;
};
