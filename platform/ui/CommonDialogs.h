// The common file, colour and font dialogs.
#pragma once

#include "ui/Dialog.h"
#include "ui/GdiObjects.h"

#include <memory>
#include <vector>

enum : DWORD {
    OFN_READONLY = 0x1, OFN_OVERWRITEPROMPT = 0x2, OFN_HIDEREADONLY = 0x4, OFN_NOCHANGEDIR = 0x8,
    OFN_ENABLEHOOK = 0x20, OFN_ENABLETEMPLATE = 0x40,
    OFN_ALLOWMULTISELECT = 0x200, OFN_PATHMUSTEXIST = 0x800, OFN_FILEMUSTEXIST = 0x1000,
    OFN_CREATEPROMPT = 0x2000, OFN_NOREADONLYRETURN = 0x8000, OFN_EXPLORER = 0x80000,
    OFN_ENABLESIZING = 0x800000
};
enum : DWORD { CC_RGBINIT = 0x1, CC_FULLOPEN = 0x2, CC_ANYCOLOR = 0x100 };
enum : DWORD { CF_SCREENFONTS = 0x1, CF_PRINTERFONTS = 0x2, CF_EFFECTS = 0x100, CF_INITTOLOGFONTSTRUCT = 0x40, CF_TTONLY = 0x40000 };

struct OPENFILENAME
{
    DWORD Flags = 0;
    DWORD nFilterIndex = 1;        // 1-based
    CString strInitialDir;         // Windows-1252, either separator
    CString strTitle;
};

struct CHOOSECOLOR
{
    DWORD Flags = 0;
    COLORREF rgbResult = 0;
    COLORREF* lpCustColors = nullptr;   // 16 colours, kept between calls by the caller
};

struct CHOOSEFONT
{
    DWORD Flags = 0;
    LOGFONT* lpLogFont = nullptr;
    int iPointSize = 0;            // tenths of a point
    COLORREF rgbColors = 0;
};

class CFileDialog : public CDialog
{
public:
    // filter: "Description|*.ext;*.ex2|...||"
    CFileDialog(BOOL openFileDialog, LPCTSTR defExt = nullptr, LPCTSTR fileName = nullptr,
                DWORD flags = OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, LPCTSTR filter = nullptr,
                CWnd* parent = nullptr);

    OPENFILENAME m_ofn;

    INT_PTR DoModal() override;
    CString GetPathName() const;
    CString GetFileName() const;
    CString GetFileExt() const;
    CString GetFileTitle() const;
    CString GetFolderPath() const;
    // The chosen files (several with OFN_ALLOWMULTISELECT).
    const std::vector<CString>& GetPathNames() const { return m_paths; }

    BOOL m_bOpenFileDialog;
    CString m_strDefExt;
    CString m_strFileName;
    CString m_strFilter;

    ~CFileDialog() override;

    // With OFN_ENABLEHOOK the dialog is a window of this layer whose controls a derived
    // dialog can reach by their numbers: 1090 the file-name label, 1152 the file-name edit,
    // 1 Open, 2 Cancel, 1120 the folder's entries, 1092 the folder shown. Open with a folder
    // in the edit moves into that folder. While it runs, GetFolderPath is the folder shown
    // and GetPathName the file named in the edit (empty when none).
    //
    // With OFN_ENABLEHOOK and OFN_ENABLETEMPLATE the dialog holds the toolkit's file browser
    // (folder list, parent folder, the filter's file types, double click to open) in its
    // client area, left of what the derived dialog adds (PlaceControls gives the browser its
    // place); the browser's selection is GetPathName and its folder GetFolderPath, and the
    // same notifications come (OnFolderChange on entering a folder, OnFileNameChange on a
    // selection and on Open).
    virtual void OnInitDone() {}
    virtual void OnFolderChange() {}
    // A file of the list was selected (its name is in the edit), or Open was pressed on a
    // file: GetPathName gives it.
    virtual void OnFileNameChange() {}
    void BuildTemplate(CDialogTemplate& t) override;
    BOOL OnInitDialog() override;
    void OnOK() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The dialog's Open (IDOK) or Cancel (IDCANCEL) button in its client coordinates.
    BOOL GetButtonRect(int id, CRect* rect) const;
    BOOL HasBrowser() const { return m_browser != nullptr; }

protected:
    // The controls at their places for a client area of cx by cy (the browser fills it).
    virtual void PlaceControls(int cx, int cy);

private:
    struct Browser;
    friend struct FileBrowserAccess;
    void CreateBrowser();
    Browser* m_browser = nullptr;
    void CreateControls();
    void ShowFolder(const CString& folder);
    CString EditedPath() const;
    std::vector<std::shared_ptr<CWnd>> m_controls;
    std::vector<CString> m_paths;
    CString m_shownFolder;
    bool m_running = false;
};

class CColorDialog : public CDialog
{
public:
    explicit CColorDialog(COLORREF initial = 0, DWORD flags = 0, CWnd* parent = nullptr);
    CHOOSECOLOR m_cc;
    INT_PTR DoModal() override;
    COLORREF GetColor() const { return m_cc.rgbResult; }
    void SetCurrentColor(COLORREF c) { m_cc.rgbResult = c; }
};

class CFontDialog : public CDialog
{
public:
    explicit CFontDialog(const LOGFONT* initial = nullptr, DWORD flags = CF_EFFECTS | CF_SCREENFONTS,
                         void* printerDC = nullptr, CWnd* parent = nullptr);
    CHOOSEFONT m_cf;
    LOGFONT m_lf{};
    INT_PTR DoModal() override;
    CString GetFaceName() const { return CString(m_lf.lfFaceName); }
    int GetSize() const { return m_cf.iPointSize; }
    int GetWeight() const { return m_lf.lfWeight; }
    BOOL IsBold() const { return m_lf.lfWeight >= FW_SEMIBOLD; }
    BOOL IsItalic() const { return m_lf.lfItalic ? TRUE : FALSE; }
    COLORREF GetColor() const { return m_cf.rgbColors; }
    void GetCurrentFont(LOGFONT* lf) const
    {
        if (lf)
            *lf = m_lf;
    }
};

// The shell's folder browser. The callback hears BFFM_INITIALIZED with the browser's window,
// to which it may send BFFM_SETSELECTION (wParam TRUE, lParam the folder's path) to choose
// the folder it starts on. The answer is an item list that SHGetPathFromIDList reads and
// CoTaskMemFree releases; none when the user cancelled.
typedef struct ITEMIDLIST__* LPITEMIDLIST;
typedef const ITEMIDLIST__* LPCITEMIDLIST;
typedef int (*BFFCALLBACK)(HWND hwnd, UINT message, LPARAM lParam, LPARAM data);
inline constexpr UINT BIF_RETURNONLYFSDIRS = 0x0001;
inline constexpr UINT BIF_EDITBOX = 0x0010;
inline constexpr UINT BIF_NEWDIALOGSTYLE = 0x0040;
inline constexpr UINT BFFM_INITIALIZED = 1;
inline constexpr UINT BFFM_SELCHANGED = 2;
inline constexpr UINT BFFM_SETSELECTION = WM_USER + 102;
struct BROWSEINFO
{
    HWND hwndOwner = nullptr;
    LPCITEMIDLIST pidlRoot = nullptr;
    LPTSTR pszDisplayName = nullptr;   // MAX_PATH characters: the chosen folder's name
    LPCTSTR lpszTitle = nullptr;
    UINT ulFlags = 0;
    BFFCALLBACK lpfn = nullptr;
    LPARAM lParam = 0;
    int iImage = 0;
};
LPITEMIDLIST SHBrowseForFolder(BROWSEINFO* info);
// FALSE (and an empty text) for an item list without a path; 'path' holds MAX_PATH characters.
BOOL SHGetPathFromIDList(LPCITEMIDLIST list, LPTSTR path);
void CoTaskMemFree(void* memory);
