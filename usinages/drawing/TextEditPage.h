// "Création/Edition Textes" (30160): the side panel's page that writes a new text in the
// drawing or edits one opened by a double click, shown live in the view, dragged with the
// mouse (its arrow head when that is shown), and committed in one undo step.
#pragma once

#include "frame/UviewPageEdit.h"
#include "geometry/Text_type.h"
#include "geometry/Vector.h"
#include "ui/Controls.h"

class CUviewPageEditText : public CUviewPageEdit {
public:
    enum {
        IDC_LEFT = 1000, IDC_CENTRE = 1001, IDC_RIGHT = 1002, IDC_UNDERLINED = 1003, IDC_ARROWED = 1004,
        IDC_FRAMED = 1005, IDC_TEXT = 1006, IDC_NEW = 1007, IDC_DESTROY = 1008,
    };
    // How a commit is asked for: "Nouveau", a double click, OK.
    enum Commit { COMMIT_NEW, COMMIT_DOUBLE_CLICK, COMMIT_OK };
    CUviewPageEditText();
    ~CUviewPageEditText() override;

    int itemOrigin = -1, itemHeight = -1, itemAngle = -1;

    CText_type& Edited() { return *m_Edit; }
    CText_type* Existing() const { return m_Existing; }
    CText_type* Hovered() const { return m_Hovered; }
    CEdit& TextBox() { return m_TextBox; }

    // Reads the controls into the edited text and shows it (nothing in manual mode unless forced).
    bool ApplyParameters(bool forced = false);
    void CommitEdited(Commit how);
    void OnNew();
    void OnDestroyText();
    void ReloadControls();

    void FillGrid(CPropertyGrid* grid, CGrElemTree* elems) override;
    bool ApplyGridChange(CPropertyGrid*, CGrElemTree*) override { return ApplyParameters(); }
    void UpdatePreview() override { ApplyParameters(true); }
    LRESULT BeginPointPick(WPARAM item, LPARAM l) override;
    LRESULT OnPointPicked(WPARAM point, LPARAM l) override;
    void OnViewMouseMove(UINT flags, int x, int y, double mx, double my, double mz) override;
    void OnViewLButtonDown(UINT flags, int x, int y) override;
    void OnViewLButtonDblClk(UINT flags, int x, int y) override;
    void LayoutButtons(UINT type, int cx, int cy) override;

    BOOL OnInitDialog() override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    void TakeEditedOut();
    void ShowEdited();
    void ResetEdited();
    void OpenExisting(CText_type* text);
    void SetGrab();
    bool HeadShown() const;

    CButton m_Left, m_Centre, m_Right, m_Underlined, m_Arrow, m_Framed, m_New, m_Destroy;
    CEdit m_TextBox;
    CText_type* m_Edit;
    CText_type* m_Existing = nullptr;
    CText_type* m_Hovered = nullptr;
    bool m_OverEdited = false;
    bool m_Reloading = false;
    CVector m_Grab;
    CVector m_Cursor;   // the cursor's last model position
};

// Installs the page's maker for command 30160.
void TextEditPage_Install();
