// A dialog built in memory: the caller adds its controls one by one (class, caption, styles,
// rectangle in dialog units, id and a variable for data exchange) and runs it; the dialog
// writes a template block, runs it modally (or creates it modeless) and creates the controls
// that are not in the block itself when its window is made.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

#include <vector>

// One control of a dynamic dialog.
class CDynDialogItem : public CWnd
{
public:
    CDynDialogItem();

    // The type code of a class name: the first class of the table that the name begins with
    // (case-sensitive), 0 for none; the class name of a code, empty for an unknown code.
    static int TypeCodeOf(const char* className);
    static CString ClassNameOf(int typeCode);
    // The exchange of a type code goes through a window object (the data pointer).
    static bool ExchangesWindow(int typeCode, DWORD style);

    CString m_strClassName;
    int m_typeCode = 0;
    UINT m_id = 0;
    DWORD m_style = 0;
    DWORD m_exStyle = 0;
    RECT m_rect{};          // dialog units
    CString m_caption;
    void* m_pData = nullptr;
    bool m_inTemplate = false;
};

class CDynDialogEx : public CDialog
{
public:
    explicit CDynDialogEx(CWnd* parent = nullptr);
    ~CDynDialogEx() override;

    // Each answers the control id used (an id 0 takes the next of the process's counter, from
    // 1024). Without a rectangle the control goes at (10, next y) and next y moves on by 12.
    virtual UINT AddDlgControl(LPCTSTR className, LPCTSTR caption, DWORD style, DWORD exStyle,
                               const RECT* rect = nullptr, void* data = nullptr, UINT id = 0);
    virtual UINT AddDlgControl(int typeCode, LPCTSTR caption, DWORD style, DWORD exStyle,
                               const RECT* rect = nullptr, void* data = nullptr, UINT id = 0);
    // A control written into the template block itself.
    virtual UINT AddSubclassedDlgControl(LPCTSTR className, LPCTSTR caption, DWORD style, DWORD exStyle,
                                         const RECT* rect = nullptr, UINT id = 0);
    // WM_HELP: the framework's help.
    virtual void OnHelp();

    // 1 for OK, 2 for Cancel, -1 when the template memory cannot be had; modeless: TRUE when
    // the window was made.
    INT_PTR DoModal() override;

    void SetWindowTitle(LPCTSTR caption) { m_caption = caption; }
    void SetFont(CFont* font) { m_pFont = font; }
    void SetFontSize(WORD pointSize) { m_pointSize = pointSize; }
    void SetUseSystemButtons(bool use) { m_addDefaultButtons = use; }
    void SetUseModeless(bool modeless) { m_modeless = modeless; }
    CFont* GetDialogFont() const { return m_pFont; }

    int GetNextY() const { return m_nextY; }
    short GetX() const { return m_x; }
    short GetY() const { return m_y; }
    short GetCX() const { return m_cx; }
    short GetCY() const { return m_cy; }
    WORD GetTemplateItemCount() const { return m_templateItems; }
    const std::vector<CDynDialogItem*>& GetItems() const { return m_items; }

    // The template block of the dialog as DoModal writes it (the caller frees it with
    // LocalFree); none when the memory cannot be had. 'face' and 'pointSize' are the font's.
    struct HLOCAL__* BuildTemplateBlock(const CString& face, WORD pointSize) const;

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* pDX) override;
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    void OnOK() override;
    void OnCancel() override;
    void RegisterHandlers(CHandlerTable& table) override;

    DWORD m_dwStyle = 0x10C80040;
    DWORD m_dwExtendedStyle = 1;

protected:
    int OnCreate();
    UINT AddItem(CDynDialogItem* item, const RECT* rect, int defaultRight);

    CWnd* m_pParent = nullptr;
    CString m_caption;
    CFont* m_pFont = nullptr;
    WORD m_pointSize = 0;
    int m_nextY = 10;
    bool m_addDefaultButtons = true;
    bool m_fontOwned = false;
    bool m_modeless = false;
    WORD m_templateItems = 0;
    short m_x = 0, m_y = 0, m_cx = 0, m_cy = 0;
    std::vector<CDynDialogItem*> m_items;
};
