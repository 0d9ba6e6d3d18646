// Property sheets: tabbed pages, each a dialog of its own, made when first shown.
#pragma once

#include "ui/Dialog.h"

#include <vector>

class CPropertySheet;

// The wizard form of a sheet: its buttons, their flags and the messages that set and press
// them.
inline constexpr UINT ID_WIZBACK = 12323;
inline constexpr UINT ID_WIZNEXT = 12324;
inline constexpr UINT ID_WIZFINISH = 12325;
inline constexpr UINT ID_WIZHEADERLINE = 12327;
inline constexpr DWORD PSWIZB_BACK = 1;
inline constexpr DWORD PSWIZB_NEXT = 2;
inline constexpr DWORD PSWIZB_FINISH = 4;
inline constexpr DWORD PSWIZB_DISABLEDFINISH = 8;
inline constexpr UINT PSM_SETWIZBUTTONS = 0x0400 + 112;
inline constexpr UINT PSM_PRESSBUTTON = 0x0400 + 113;
inline constexpr int PSBTN_BACK = 0;
inline constexpr int PSBTN_NEXT = 1;
inline constexpr int PSBTN_FINISH = 2;
inline constexpr int PSBTN_CANCEL = 5;

class CPropertyPage : public CDialog
{
public:
    CPropertyPage();
    explicit CPropertyPage(UINT templateId, UINT captionId = 0);
    CPropertyPage(const CPropertyPage& other);
    CPropertyPage& operator=(const CPropertyPage& other);
    ~CPropertyPage() override;

    CString m_strCaption;          // the tab's text; the template caption when empty

    // The page becomes the shown one; FALSE refuses.
    virtual BOOL OnSetActive();
    // The page is left (another page, OK, Apply): reads the controls; FALSE keeps it shown.
    virtual BOOL OnKillActive();
    // The sheet's OK for every page that was shown; its Cancel.
    void OnOK() override;
    void OnCancel() override;
    // The sheet's OK and Apply: OnOK; FALSE keeps the sheet open.
    virtual BOOL OnApply();
    void SetModified(BOOL changed = TRUE);
    CPropertySheet* GetSheet() const { return m_pSheet; }

    // Wizard buttons: Back and Next answer 0 to go to the page before or after, -1 to stay;
    // Finish FALSE keeps the wizard open.
    virtual LRESULT OnWizardBack();
    virtual LRESULT OnWizardNext();
    virtual BOOL OnWizardFinish();
    // The wizard's header band over the page (hidden for the exterior pages).
    CString m_strHeaderTitle;
    CString m_strHeaderSubTitle;
    bool m_bHideHeader = false;

protected:
    friend class CPropertySheet;
    CPropertySheet* m_pSheet = nullptr;
    BOOL m_bModified = FALSE;
};

class CPropertySheet : public CDialog
{
public:
    explicit CPropertySheet(LPCTSTR caption = nullptr, CWnd* parent = nullptr, UINT selectPage = 0);
    ~CPropertySheet() override;
    CPropertySheet(const CPropertySheet&) = delete;
    CPropertySheet& operator=(const CPropertySheet&) = delete;

    void AddPage(CPropertyPage* page);
    void RemovePage(CPropertyPage* page);
    void RemovePage(int index);
    int GetPageCount() const { return static_cast<int>(m_pages.size()); }
    CPropertyPage* GetPage(int index) const;
    int GetPageIndex(CPropertyPage* page) const;
    CPropertyPage* GetActivePage() const;
    int GetActiveIndex() const { return m_active; }
    // FALSE when the shown page refuses to be left or the new one refuses.
    BOOL SetActivePage(int index);
    BOOL SetActivePage(CPropertyPage* page) { return SetActivePage(GetPageIndex(page)); }
    void SetTitle(LPCTSTR title);

    // Modal with OK, Annuler and Appliquer; or a child window without buttons (Create).
    INT_PTR DoModal() override;
    BOOL Create(CWnd* parent, DWORD style = WS_CHILD | WS_VISIBLE, DWORD exStyle = 0);
    using CDialog::Create;

    void BuildTemplate(CDialogTemplate& t) override;
    void RegisterHandlers(CHandlerTable& table) override;
    // Ctrl+Tab and Ctrl+Page Down show the next page, with Shift or Page Up the previous one,
    // wherever the keyboard is in the sheet.
    BOOL PreTranslateMessage(MSG* msg) override;
    void OnOK() override;
    void OnCancel() override;
    BOOL Apply();
    void PageChanged();
    // The tabs' look: at the bottom instead of the top, in one line, each of the given width
    // (0: as wide as its text). Kept for a window made later.
    void SetTabStyle(bool atBottom, int tabWidth);
    // A tab's rectangle and the pages' display area, in the sheet's client coordinates;
    // FALSE before the window exists.
    BOOL GetTabRect(int index, LPRECT rect) const;
    BOOL GetPageArea(LPRECT rect) const;
    // Cancel at margin pixels from the window's left edge, OK with its right edge margin
    // pixels from the right edge, kept there when the window is resized; Apply and Help
    // hidden. Each button only when the sheet has it.
    void PlaceButtonsAtEdges(int margin);

    // The wizard form (before the window exists): no tabs; Back, Next, Finish and Cancel; a
    // header band with the page's title and subtitle over the pages that show one, and its
    // divider (ID_WIZHEADERLINE).
    void SetWizardMode();
    bool IsWizard() const { return m_wizard; }
    // PSWIZB_BACK enables Back, PSWIZB_NEXT Next; PSWIZB_FINISH shows Finish in Next's place.
    void SetWizardButtons(DWORD flags);
    DWORD GetWizardButtons() const { return m_wizButtons; }
    // A button pressed from code (PSBTN_*), as the user would.
    void PressButton(int button);
    // The header band's background picture (null: plain white); not owned.
    void SetHeaderBitmap(class CBitmap* bitmap);
    // The header band's rectangle in the sheet's client coordinates; FALSE when hidden.
    BOOL GetHeaderRect(LPRECT rect) const;
    // The sheet refreshes the header of the active page (its texts changed).
    void UpdateHeader();

protected:
    void CreateContents() override;
    BOOL OnInitDialog() override;

private:
    friend class CPropertyPage;
    bool ShowPage(int index);
    // The keyboard on the active page's first control that takes it; false when none does.
    bool FocusActivePage();
    // Takes the page and its tab out of the sheet, showing no other page.
    void ForgetPage(int index);
    CString m_caption;
    std::vector<CPropertyPage*> m_pages;
    int m_active = -1;
    UINT m_startPage = 0;
    bool m_withButtons = true;
    bool m_tabsAtBottom = false;
    int m_tabWidth = 0;
    void ApplyTabStyle();
    void* m_tabs = nullptr;   // the tab widget, toolkit side
    void* m_buttonRow = nullptr;  // the buttons' row, toolkit side
    bool m_wizard = false;
    DWORD m_wizButtons = PSWIZB_NEXT;
    void* m_header = nullptr;     // the wizard's header band, toolkit side
    class CBitmap* m_headerBitmap = nullptr;
    void WizardCommand(UINT id);
    void ApplyWizardButtons();
};
