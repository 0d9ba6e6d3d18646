// A two-column grid of named, typed values under collapsible section headers, owner-drawn.
// Values are edited in place by short-lived editors (PropertyGridEditors.h) or small dialogs
// built in memory; every change the user makes reaches the owner (else the parent) as
// GM_ITEMCHANGED with the item's handle.
#pragma once

#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/ToolTip.h"
#include "base/timeutil.h"

#include <cfloat>
#include <memory>
#include <vector>

// Messages between the grid, its editors and its owner.
enum : UINT {
    GM_ITEMCHANGED = 1510,       // grid to owner: wParam the item's handle
    GM_CHOICEPICKED = 1511,      // popup list to grid: wParam the index
    GM_EDITDONE = 1512,          // in-place edit to grid: wParam the final text (const CString*)
    GM_DATEPICKED = 1513,        // month calendar to grid
    GM_EDITTEXTCHANGED = 1514,   // in-place edit to grid: wParam the current text (const CString*)
    GM_SETPOINT = 1515,          // owner to grid: wParam three doubles
    GM_SETPOINTVALUE = 1516,     // the same, for a selected point item only
    GM_NOSELECTION = 1517,       // owner to grid: passed on to the owner when nothing is selected
    GM_PICKPOINT = 29094,        // grid to owner: wParam the point item's handle
    ID_GRID_POINTEDITEND = 29095,   // command to the owner: the spin or pick button was closed
    IDC_PROPERTYGRID_CHILD = 1000,  // the control id of the editors and the scroll bar
    IDI_PICK_POINT = 243,           // the pick button's icon
};

enum PropertyItemKind : int {
    PIK_CUSTOM = 0, PIK_TEXT = 1, PIK_MULTILINE = 2, PIK_INTEGER = 3, PIK_REAL = 4, PIK_CHOICE = 5,
    PIK_BOOL = 6, PIK_DATE = 7, PIK_DATETIME = 8, PIK_FILE = 9, PIK_FOLDER = 10, PIK_COLOUR = 11,
    PIK_FONT = 12, PIK_POINT3D = 13, PIK_POINT2D = 14
};

enum EditorButtonKind : int { EBK_CUSTOM = 0, EBK_EDIT = 1, EBK_DROPDOWN = 2, EBK_ELLIPSIS = 3 };

// The object behind a custom item (not owned by the grid).
class CPropertyGridCustomItem
{
public:
    virtual ~CPropertyGridCustomItem() = default;
    virtual int GetEditorButtonKind() = 0;
    virtual void DrawItem(CDC& dc, const CRect& valueRect, bool selected) = 0;
    virtual void KeepReference() = 0;
    // Whether it tracks the mouse from this press.
    virtual bool OnLButtonDown(const CRect& valueRect, CPoint point) = 0;
    virtual void OnMouseMove(const CRect& valueRect, CPoint point) = 0;
    virtual void OnLButtonUp(const CRect& valueRect, CPoint point) = 0;
    virtual CString GetStringForInPlaceEdit() = 0;
    // Whether the value changed.
    virtual bool OnItemEdited(const CString& text) = 0;
    virtual void ShowDropDown(const CRect& rect) = 0;
    virtual bool OnEditItem() = 0;
};

struct PropertyGridValues
{
    bool undefined = false;
    int intValue = 0;
    double realValue = 0;
    CString textValue;
    bool boolValue = false;
    COleDateTime dateValue;
    COLORREF colour = 0;
    LOGFONT font{};
    double point[3] = {0, 0, 0};
};

struct PropertyGridItem : PropertyGridValues
{
    int handle = -1;
    bool enabled = true;
    int kind = PIK_TEXT;
    CString name;
    std::vector<CString> textList;
    CPropertyGridCustomItem* custom = nullptr;
    PropertyGridValues referenceValue;
    CRect nameRect;
    CRect valueRect;
    double step = 0;
    double minimum = -DBL_MAX;
    double maximum = DBL_MAX;

    void KeepReference();
    // The value (or its undefined flag) differs from the reference.
    bool IsModified() const;
    int ButtonKind() const;
};

struct PropertyGridSection
{
    int id = 0;
    CString title;
    bool collapsed = false;
    std::vector<std::unique_ptr<PropertyGridItem>> items;
    CRect boxRect;
    CRect titleRect;
};

class CPropertyGridEdit;
class CPropertyGridSpin;
class CPropertyGridCombo;
class CPropertyGridMonthCalCtrl;

class CPropertyGrid : public CWnd
{
public:
    CPropertyGrid();
    ~CPropertyGrid() override;

    // ---- Contents. Adds answer the new handle, -1 for an unknown section or a name already
    // in the section.
    int AddSection(LPCTSTR title, bool collapsed = false, int insertBefore = -1);
    // The value by kind: custom a CPropertyGridCustomItem*; texts (1, 2, 9, 10) a const char*;
    // integer and choice an int*; real a double*; boolean a bool*; dates a COleDateTime*;
    // colour a COLORREF*; font a LOGFONT*; points three doubles.
    int AddItem(int section, LPCTSTR name, int kind, const void* value, bool enabled = true, bool undefined = false);
    int AddTextItem(int section, LPCTSTR name, LPCTSTR text, bool enabled = true, bool undefined = false);
    int AddIntegerItem(int section, LPCTSTR name, int value, LPCTSTR format = "", bool enabled = true,
                       bool undefined = false, int step = 0, int minimum = 0, int maximum = 0);
    int AddDoubleItem(int section, LPCTSTR name, double value, LPCTSTR format = "", bool enabled = true,
                      bool undefined = false, double step = 0, double minimum = -DBL_MAX, double maximum = DBL_MAX);
    int AddComboItem(int section, LPCTSTR name, const std::vector<CString>& choices, int index, bool enabled = true,
                     bool undefined = false);
    int AddBoolItem(int section, LPCTSTR name, bool value, bool enabled = true, bool undefined = false);
    int AddColourItem(int section, LPCTSTR name, COLORREF colour, bool enabled = true, bool undefined = false);
    int AddPoint3DItem(int section, LPCTSTR name, double x, double y, double z, bool enabled = true,
                       bool undefined = false);
    int AddPoint2DItem(int section, LPCTSTR name, double x, double y, double z, bool enabled = true,
                       bool undefined = false);

    // ---- Values: false for an unknown handle, another kind or (getters) an undefined item.
    bool GetIntValue(int handle, int& value) const;
    bool GetDoubleValue(int handle, double& value) const;
    bool GetBoolValue(int handle, bool& value) const;
    bool GetColourValue(int handle, COLORREF& value) const;
    bool GetPointValue(int handle, double& x, double& y, double& z) const;
    bool SetTextValue(int handle, LPCTSTR text);
    bool SetDoubleValue(int handle, double value);
    bool SetPointValue(int handle, double x, double y, double z);
    bool SetItemName(int handle, LPCTSTR name);
    bool EnableItem(int handle, bool enable);
    bool IsItemEnabled(int handle) const;
    void SetBoolTexts(LPCTSTR trueText, LPCTSTR falseText);

    void ResetContents();
    void ClearItemSelection();
    void FitNameColumn();
    void EditItem(int section, int handle);
    int GetContentHeight() const;
    void CloseEditors();
    // Every section expanded (false) or collapsed (true).
    void CollapseAll(bool collapse);

    // The text of a value as the tooltips show it.
    CString GetItemValueText(int handle) const;
    // "X%.4f Y%.4f[ Z%.4f]" with trailing zeros, point and comma stripped from each number.
    static CString FormatPoint(const double point[3], bool withZ);
    // An edited text into the item's value, by kind (numbers in the "C" locale).
    void ApplyEditText(PropertyGridItem* item, const CString& text);
    // The ellipsis editors and the pick button of points; true when the value changed.
    bool OpenButtonEditor();

    PropertyGridItem* FindItem(int handle) const;
    PropertyGridSection* FindSection(int id) const;
    PropertyGridSection* SectionOf(int handle) const;
    int GetSelectedSection() const { return m_selectedSection; }
    int GetSelectedItem() const { return m_selectedItem; }
    const std::vector<std::unique_ptr<PropertyGridSection>>& GetSections() const { return m_sections; }
    CPropertyGridEdit* GetEditor() const { return m_editor; }
    CWnd* GetSecondary() const { return m_secondary; }
    CPropertyGridSpin* GetSpin() const;
    CWnd* GetPopup() const { return m_popup; }
    CScrollBar& GetScrollBar() { return m_scrollBar; }
    bool IsScrollBarShown() const { return m_scrollShown; }
    int GetScrollPos() const;
    const CRect& GetButtonRect() const { return m_buttonRect; }
    CFont& GetNormalFont() { return m_font; }
    CFont& GetBoldFont() { return m_boldFont; }
    const CString& GetPendingText() const { return m_pendingText; }
    bool HasPendingText() const { return m_pending; }
    CToolTipCtrl& GetToolTip() { return m_toolTip; }
    // The element after (before) the current one, and its selection.
    void NextElement(bool previous);
    void Initialize();
    // Lays the rows out as painting does: cell and box rectangles, the button rectangle.
    void LayoutRows();
    void UpdateScrollBar();
    // The font to use before Initialize (none: the parent's, else Tahoma 8.5 points).
    void SetGridFont(const LOGFONT& lf);

    void PreSubclassWindow() override;
    void RegisterHandlers(CHandlerTable& table) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

    // ---- Settings.
    int displayMode = 0;
    bool showExpandBoxes = true;
    bool shadeBands = true;
    bool drawRowLines = true;
    bool drawColumnLine = true;
    bool selectDisabled = true;
    bool boldModified = false;
    bool boldEnabled = false;
    CString trueText = "True";
    CString falseText = "False";
    CString okText;
    CString cancelText;
    CString dateLabel = "Date";
    CString timeLabel = "Time";
    CString undefinedText;
    CString emptyText;
    COLORREF nameTextColour;
    COLORREF sectionTextColour;
    COLORREF backgroundColour;
    COLORREF bandColour;
    COLORREF highlightColour;
    COLORREF highlightTextColour;
    COLORREF valueTextColour;
    COLORREF disabledTextColour;
    int splitX = 0;
    int rowHeight = 16;

private:
    friend class CPropertyGridEdit;
    int Append(int section, std::unique_ptr<PropertyGridItem> item);
    void Paint(CDC& dc);
    void DrawItemRow(CDC& dc, PropertyGridItem* item, int y, int width, int gutter);
    CString DisplayText(const PropertyGridItem* item, CDC* dc, int width) const;
    int DrawWidth() const;
    void OnLButtonDown(UINT flags, CPoint p);
    void OnLButtonUp(UINT flags, CPoint p);
    void OnMouseMove(UINT flags, CPoint p);
    void OnLButtonDblClk(UINT flags, CPoint p);
    void OnKeyDown(UINT key);
    void OnChar(UINT ch);
    void OnVScroll(UINT code, int pos);
    BOOL OnMouseWheel(short delta);
    void OnTimer(UINT_PTR id);
    void OpenEditor();
    void OpenInPlaceEdit(PropertyGridItem* item);
    void OpenPopupList(PropertyGridItem* item);
    void OpenMonthCalendar(PropertyGridItem* item);
    void ToggleSection(PropertyGridSection* s);
    void ItemChanged(PropertyGridItem* item);
    void SetScrollPosition(int pos);
    CRect ElementRect(int section, int handle);
    void Bury(CWnd* wnd);
    void UpdateToolTip(CPoint p);

    std::vector<std::unique_ptr<PropertyGridSection>> m_sections;
    int m_selectedSection = -1;
    int m_selectedItem = -1;
    bool m_splitterDrag = false;
    CPoint m_lastMouse;
    CFont m_font;
    CFont m_boldFont;
    bool m_fontGiven = false;
    LOGFONT m_givenFont{};
    CRect m_buttonRect;
    CPropertyGridEdit* m_editor = nullptr;
    CWnd* m_secondary = nullptr;
    CWnd* m_popup = nullptr;
    bool m_buttonHeld = false;
    bool m_buttonPushed = false;
    bool m_openOnRelease = false;
    bool m_customTracking = false;
    int m_sectionCounter = 0;
    int m_itemCounter = 0;
    bool m_pending = false;
    CString m_pendingText;
    CScrollBar m_scrollBar;
    bool m_scrollShown = false;
    bool m_initialized = false;
    CToolTipCtrl m_toolTip;
    int m_tipHandle = -2;
    bool m_tipOnName = false;
    std::vector<std::unique_ptr<CWnd>> m_dead;
};
