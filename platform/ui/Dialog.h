// Dialogs: templates described in code, modal and modeless dialogs, data exchange.
//
// A dialog object is a record: it exists, is copied and is serialised without any window.
// Its window exists only between DoModal (or Create) and its end. DoModal runs a modal
// loop of its own that goes on while the dialog is hidden (a dialog may hide itself for a
// pick in the main view and show itself again), and ends only by EndDialog.
#pragma once

#include "ui/Wnd.h"
#include "base/msgbox.h"

#include <string>
#include <vector>

// One control of a dialog template.
struct CDlgItem
{
    std::string className;   // "STATIC", "EDIT", "BUTTON", "COMBOBOX", ...
    UINT id = 0;
    CString text;
    DWORD style = 0;
    DWORD exStyle = 0;
    int width = 0;           // pixels; 0 the control's natural width
    int height = 0;          // pixels; 0 the natural height
    int stretch = 0;         // share of the row's free width
    RECT units{};            // Placed items: the rectangle in dialog units
};

// The block of an in-memory dialog template: the header, then (DS_SETFONT) the font, then
// the items, each on a 4-byte boundary; texts in UTF-16 with their terminating zero; the
// predefined classes as 0xFFFF and an atom (0x80 "BUTTON" ... 0x85 "COMBOBOX").
#pragma pack(push, 2)
struct DLGTEMPLATE
{
    DWORD style;
    DWORD dwExtendedStyle;
    WORD cdit;
    short x;
    short y;
    short cx;
    short cy;
};
struct DLGITEMTEMPLATE
{
    DWORD style;
    DWORD dwExtendedStyle;
    short x;
    short y;
    short cx;
    short cy;
    WORD id;
};
#pragma pack(pop)
typedef const DLGTEMPLATE* LPCDLGTEMPLATE;
typedef DLGTEMPLATE* LPDLGTEMPLATE;
inline constexpr DWORD DS_SETFONT = 0x40;
inline constexpr DWORD DS_MODALFRAME = 0x80;

class CDialogTemplate;
// Reads a template block into the dialog description: caption, style, font, the size and
// the items placed in dialog units. FALSE for a class it does not know (the item is left out).
BOOL ReadDialogTemplateBlock(LPCDLGTEMPLATE block, CDialogTemplate& out);

// The controls of a dialog in rows, top to bottom; group boxes hold rows of their own.
// The creation order (tab order, radio groups) is the order of the calls.
class CDialogTemplate
{
public:
    enum class Kind { Row, Item, Stretch, Space, BeginGroup, EndGroup, Placed };
    struct Entry {
        Kind kind;
        CDlgItem item;       // Item; BeginGroup uses text and id
        int size = 0;        // Space
    };

    CDialogTemplate& Caption(LPCTSTR caption);
    CDialogTemplate& Font(LPCTSTR face, int pointSize);
    CDialogTemplate& Style(DWORD style);
    CDialogTemplate& MinSize(int width, int height);
    // Hidden controls keep their place, as in a dialog laid out by coordinates (by default
    // the other controls of the row close up).
    CDialogTemplate& KeepHiddenPlaces();
    // The rows place the controls once, when the window is made; after that the controls
    // stay where they are and the dialog's own code moves them (on WM_SIZE), as in a
    // dialog laid out by coordinates.
    CDialogTemplate& PlacedByCode();

    // Starts a new row.
    CDialogTemplate& Row();
    CDialogTemplate& Add(const CDlgItem& item);
    // A control at a rectangle in dialog units (the units of the dialog's font), outside
    // the rows.
    CDialogTemplate& Place(const CDlgItem& item, const RECT& dialogUnits);
    // The client area in dialog units (dialogs laid out by coordinates).
    CDialogTemplate& UnitSize(int cx, int cy);
    CDialogTemplate& Static(UINT id, LPCTSTR text, int width = 0, DWORD style = SS_LEFT);
    CDialogTemplate& Edit(UINT id, int width = 0, DWORD style = ES_AUTOHSCROLL | WS_TABSTOP);
    CDialogTemplate& Button(UINT id, LPCTSTR text, DWORD style = BS_PUSHBUTTON | WS_TABSTOP, int width = 0);
    CDialogTemplate& DefButton(UINT id, LPCTSTR text, int width = 0);
    CDialogTemplate& Check(UINT id, LPCTSTR text, DWORD style = BS_AUTOCHECKBOX | WS_TABSTOP);
    // The first radio button of a group carries WS_GROUP.
    CDialogTemplate& Radio(UINT id, LPCTSTR text, bool firstOfGroup);
    CDialogTemplate& Combo(UINT id, DWORD style = CBS_DROPDOWN | WS_VSCROLL | WS_TABSTOP, int width = 0);
    CDialogTemplate& List(UINT id, DWORD style = LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, int width = 0, int height = 0);
    CDialogTemplate& Slider(UINT id, DWORD style = TBS_AUTOTICKS | WS_TABSTOP, int width = 0);
    CDialogTemplate& Spin(UINT id, DWORD style = UDS_ARROWKEYS | UDS_SETBUDDYINT | UDS_AUTOBUDDY);
    CDialogTemplate& Progress(UINT id, int width = 0);
    CDialogTemplate& Stretch();
    CDialogTemplate& Space(int pixels);
    CDialogTemplate& BeginGroup(UINT id, LPCTSTR caption);
    CDialogTemplate& EndGroup();
    // The last added item takes this share of its row's free width.
    CDialogTemplate& Grow(int stretch = 1);

    CString m_caption;
    CString m_fontFace;
    int m_fontSize = 0;
    DWORD m_style = 0;
    int m_minWidth = 0;
    int m_minHeight = 0;
    bool m_keepHiddenPlaces = false;
    bool m_placedByCode = false;
    int m_unitWidth = 0;
    int m_unitHeight = 0;
    // The font's pixel height when the size was given as a negative height.
    int m_fontPixels = 0;
    std::vector<Entry> m_entries;
};

class CDataExchange
{
public:
    CDataExchange(CWnd* dialog, BOOL saveAndValidate);

    BOOL m_bSaveAndValidate;
    CWnd* m_pDlgWnd;
    HWND m_hWndLastControl = nullptr;
    BOOL m_bEditLastControl = FALSE;
    // Once failed, the remaining exchanges of the same pass do nothing.
    BOOL m_bFailed = FALSE;

    HWND PrepareCtrl(int id);
    HWND PrepareEditCtrl(int id);
    // Ends the exchange as failed; the caller returns at once.
    void Fail();
};

class CDialog : public CWnd
{
public:
    CDialog();
    explicit CDialog(UINT templateId, CWnd* parent = nullptr);
    CDialog(const CDialog& other);
    CDialog& operator=(const CDialog& other);
    ~CDialog() override;

    UINT m_nIDTemplate = 0;
    UINT m_nIDHelp = 0;
    CWnd* m_pParentWnd = nullptr;

    // IDOK, IDCANCEL (or the value given to EndDialog), -1 when the window cannot be made.
    // On a window made by Create, runs the modal loop of that window (and destroys it after).
    virtual INT_PTR DoModal();
    // Modeless.
    virtual BOOL Create(UINT templateId, CWnd* parent = nullptr);
    // The dialog from a template block (see DLGTEMPLATE) instead of BuildTemplate: run by the
    // next DoModal, or created modeless at once. The block must live until the window exists.
    BOOL InitModalIndirect(LPCDLGTEMPLATE block, CWnd* parent = nullptr);
    BOOL CreateIndirect(LPCDLGTEMPLATE block, CWnd* parent = nullptr);
    LPCDLGTEMPLATE m_lpDialogTemplate = nullptr;
    // Dialog units to pixels with the dialog's font (a quarter of the average character
    // width across, an eighth of the character height down).
    BOOL MapDialogRect(LPRECT rect) const;
    using CWnd::Create;
    virtual BOOL OnInitDialog();
    virtual void OnOK();
    virtual void OnCancel();
    void EndDialog(int result);
    BOOL IsModal() const { return m_bModal; }

    // The dialog's controls, in code.
    virtual void BuildTemplate(CDialogTemplate& t);

    void GotoDlgCtrl(CWnd* control);
    void NextDlgCtrl() const;
    void PrevDlgCtrl() const;
    void SetDefID(UINT id);
    DWORD GetDefID() const;

    void RegisterHandlers(CHandlerTable& table) override;

protected:
    friend struct CDialogImpl;
    // child: the window goes inside the parent's client area (property pages).
    BOOL CreateDialogWindow(CWnd* parent, bool modal, bool child = false);
    // Called once the template's controls exist, before WM_INITDIALOG.
    virtual void CreateContents() {}
    // The modal loop of the window h until EndDialog; destroys the window and gives the result.
    INT_PTR RunModalLoopOn(HWND h, CWnd* parent);
    bool m_bModal = false;
    bool m_bEnded = false;
    int m_nResult = 0;
};

// Sets a window's text only when it differs (no change notification for the same text).
void AfxSetWindowText(HWND hwnd, LPCTSTR text);

// Data exchange with the standard controls.
void DDX_Text(CDataExchange* pDX, int id, CString& value);
void DDX_Text(CDataExchange* pDX, int id, int& value);
void DDX_Text(CDataExchange* pDX, int id, UINT& value);
void DDX_Text(CDataExchange* pDX, int id, long& value);
void DDX_Text(CDataExchange* pDX, int id, short& value);
void DDX_Text(CDataExchange* pDX, int id, BYTE& value);
void DDX_Text(CDataExchange* pDX, int id, double& value);
void DDX_Text(CDataExchange* pDX, int id, float& value);
void DDX_Check(CDataExchange* pDX, int id, int& value);
void DDX_Check(CDataExchange* pDX, int id, BOOL& value, bool asBool);
// The group starts at the radio button 'id': value is the index of the checked one, -1 none.
void DDX_Radio(CDataExchange* pDX, int id, int& value);
void DDX_CBIndex(CDataExchange* pDX, int id, int& index);
void DDX_CBString(CDataExchange* pDX, int id, CString& value);
void DDX_CBStringExact(CDataExchange* pDX, int id, CString& value);
void DDX_LBIndex(CDataExchange* pDX, int id, int& index);
void DDX_LBString(CDataExchange* pDX, int id, CString& value);
void DDX_Slider(CDataExchange* pDX, int id, int& value);
// Binds a control object to the dialog's control (once).
void DDX_Control(CDataExchange* pDX, int id, CWnd& control);

void DDV_MinMaxInt(CDataExchange* pDX, int value, int minVal, int maxVal);
void DDV_MinMaxUInt(CDataExchange* pDX, UINT value, UINT minVal, UINT maxVal);
void DDV_MinMaxLong(CDataExchange* pDX, long value, long minVal, long maxVal);
void DDV_MinMaxDouble(CDataExchange* pDX, double const& value, double minVal, double maxVal);
void DDV_MinMaxFloat(CDataExchange* pDX, float const& value, float minVal, float maxVal);
void DDV_MaxChars(CDataExchange* pDX, CString const& value, int maxChars);
