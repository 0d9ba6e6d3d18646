// A two-column property editor on an owner-drawn list box: names on the left, values on the
// right, an in-place editor on the current row. Values are kept as text in the rows and
// written while the user edits.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"

// Row kinds.
enum : int {
    kPropCombo = 0,    // drop-down list of the row's choices
    kPropEdit = 1,     // edit box
    kPropColour = 2,   // "..." then the colour dialog, value "RGB(%d,%d,%d)"
    kPropFont = 3,     // "..." then the font dialog, value the face name
    kPropFile = 4,     // "..." then the file-open dialog, choices the filter
    kPropFolder = 5,   // "..." then the folder picker
    kPropFixed = 6     // no editor
};

// Sent to the list's parent (wParam the current row): its editor was set up.
inline constexpr UINT PLN_EDITORSET = 389;

struct CPropListItem
{
    CPropListItem() = default;
    CPropListItem(LPCTSTR n, LPCTSTR v, int k, LPCTSTR c = "") : name(n), value(v), kind(k), choices(c) {}
    CString name;
    CString value;
    int kind = kPropEdit;
    CString choices;   // drop-down entries, each ended by '|'; the filter of a file row
};

// The value editor: Up and Down act in the list.
class CPropEdit : public CEdit
{
public:
    void RegisterHandlers(CHandlerTable& table) override;
};

class CPropertyList : public CListBox
{
public:
    ~CPropertyList() override;

    // The list owns the record from then on; answers the row's index.
    int AddRow(CPropListItem* item);
    void DeleteRow(int row);
    // The widest name (at least "1") plus 8 pixels.
    void FitNameColumn();
    CPropListItem* Row(int row) const;

    int NameWidth() const { return m_nameWidth; }
    int CurrentRow() const { return m_curSel; }
    CComboBox& ComboEditor() { return m_combo; }
    CEdit& EditEditor() { return m_edit; }
    CButton& ButtonEditor() { return m_button; }

    void PreSubclassWindow() override;
    BOOL PreCreateWindow(CREATESTRUCT& cs) override;
    void DrawItem(LPDRAWITEMSTRUCT dis) override;
    void MeasureItem(LPMEASUREITEMSTRUCT mis) override;
    void RegisterHandlers(CHandlerTable& table) override;

private:
    friend class CPropEdit;
    void SetUpEditor();
    void MoveTo(int row);
    void HideEditor();
    void OnDotsClicked();
    void WriteValue(const CString& value, bool hideButton);
    void InvertLine(int x);
    int ClampDrag(int x) const;
    void EnsureFont();
    bool NearDivider(CPoint p) const;

    CComboBox m_combo;
    CPropEdit m_edit;
    CButton m_button;
    CFont m_font;
    int m_curSel = 0;
    int m_editedRow = -1;
    int m_nameWidth = 0;   // 0: half the row, fixed at the first drawing
    bool m_tracking = false;
    int m_trackX = 0, m_trackTop = 0, m_trackBottom = 0;
    int m_editorKind = -1;   // 0 drop-down list, 1 edit box, 2 button
    bool m_hidingButton = false;
};
