/*
 * Collects control descriptions and turns them into a dialog without a resource script. The Add
 * methods fill CDynDialogItem records and grow the dialog's extent; DoModal appends the default
 * buttons, picks a font, writes the template block and starts the window. While the window is
 * made, OnCreate creates the controls that the block lacks, and OnInitDialog then moves them from
 * raw dialog units to pixels. DoDataExchange reaches the callers' variables through untyped
 * pointers, choosing the type by type code and style. Controls must therefore be added before
 * DoModal, and the variables must outlive the window.
 */
#include "controls/DynDialog.h"

#include "ui/Controls.h"
#include "ui/DateTimeCtrls.h"
#include "ui/WinApp.h"
#include "base/localmem.h"
#include "base/msgbox.h"

#include <algorithm>
#include <cstring>
#include <string>

namespace {

// The position gives the type code, 128 plus the index, and the switches below rely on those
// numbers. The first six match the class ordinals that Windows defines for dialog templates (128
// button to 133 combo box), so the entries may not be reordered.
const char* const kClasses[] = {"BUTTON", "EDIT", "STATIC", "LISTBOX", "SCROLLBAR", "COMBOBOX",
                                "msctls_updown32", "msctls_progress32", "msctls_trackbar32", "msctls_hotkey32",
                                "SysListView32", "SysTreeView32", "SysTabControl32", "SysAnimate32", "RICHEDIT",
                                "SysDateTimePick32", "SysMonthCal32", "SysIPAddress32", "ComboBoxEx32"};
constexpr int kFirstCode = 128;
constexpr int kCodeCount = static_cast<int>(sizeof kClasses / sizeof kClasses[0]);

// Control ids for items added with id 0, shared by every dynamic dialog of the process.
UINT g_nextId = 1024;

// The dialog's font when it has none of its own: the parent's, else the main window's.
CFont* FallbackFont(CWnd* parent)
{
    if (parent && parent->m_hWnd)
        if (CFont* f = parent->GetFont())
            return f;
    if (CWnd* main = AfxGetMainWnd())
        if (main->m_hWnd)
            return main->GetFont();
    return nullptr;
}

size_t TextWords(const CString& text) { return Cp1252ToUtf16(text.GetString()).size() + 1; }

WORD* PutText(WORD* p, const CString& text)
{
    for (char16_t c : Cp1252ToUtf16(text.GetString()))
        *p++ = static_cast<WORD>(c);
    *p++ = 0;
    return p;
}

// Item records must start on a four-byte boundary, measured from the block's start: offset 50
// becomes 52, and 52 stays 52.
WORD* Align4(WORD* p, void* base)
{
    const auto offset = reinterpret_cast<char*>(p) - static_cast<char*>(base);
    return reinterpret_cast<WORD*>(static_cast<char*>(base) + ((offset + 3) & ~3));
}

} // namespace

CDynDialogItem::CDynDialogItem() = default;

int CDynDialogItem::TypeCodeOf(const char* className)
{
    if (!className)
        return 0;
    // Only the beginning has to match: RICHEDIT50W gets code 142 like RICHEDIT, while
    // AddDlgControl keeps the full name for creating the window.
    for (int i = 0; i < kCodeCount; ++i)
        if (std::strncmp(className, kClasses[i], std::strlen(kClasses[i])) == 0)
            return kFirstCode + i;
    return 0;
}

CString CDynDialogItem::ClassNameOf(int typeCode)
{
    const int i = typeCode - kFirstCode;
    return (i >= 0 && i < kCodeCount) ? CString(kClasses[i]) : CString();
}

bool CDynDialogItem::ExchangesWindow(int typeCode, DWORD style)
{
    switch (typeCode) {
    // Style bits 9 mark a radio button and 3 a check box, which exchange an int instead; a plain
    // push button exchanges a window. The masks must stay the same as in DoDataExchange.
    case 128: return (style & 9) != 9 && (style & 3) != 3;
    case 131: case 133: case 134: case 135: case 137: case 138: case 139: case 140: case 141: case 142:
    case 145: case 146:
        return true;
    default:
        return false;
    }
}

CDynDialogEx::CDynDialogEx(CWnd* parent) : CDialog(0u, parent), m_pParent(parent) {}

CDynDialogEx::~CDynDialogEx()
{
    // The window goes first, since its child controls may be the items deleted next, and the font
    // last, since those controls use it. A font given through SetFont is not owned and stays the
    // caller's.
    if (m_hWnd)
        DestroyWindow();
    for (auto it = m_items.rbegin(); it != m_items.rend(); ++it)
        delete *it;
    m_items.clear();
    if (m_fontOwned)
        delete m_pFont;
}

// Takes ownership of the item, fixes its id and widens the dialog around it with a margin of 5
// units. A first control without a rectangle and with defaultRight 270 gets (10, 10, 270, 22),
// which makes m_cx 275, m_cy 27 and m_nextY 22.
UINT CDynDialogEx::AddItem(CDynDialogItem* item, const RECT* rect, int defaultRight)
{
    if (item->m_id == 0)
        item->m_id = g_nextId++;
    item->m_rect = rect ? *rect : RECT{10, m_nextY, defaultRight, m_nextY + 12};
    m_nextY += 12;
    const RECT& r = item->m_rect;
    m_x = static_cast<short>(std::min<long>(m_x, r.left));
    m_y = static_cast<short>(std::min<long>(m_y, r.top));
    m_cx = static_cast<short>(std::max<long>(m_cx, r.right + 5 - m_x));
    m_cy = static_cast<short>(std::max<long>(m_cy, r.bottom + 5 - m_y));
    m_items.push_back(item);
    return item->m_id;
}

UINT CDynDialogEx::AddDlgControl(LPCTSTR className, LPCTSTR caption, DWORD style, DWORD exStyle, const RECT* rect,
                                 void* data, UINT id)
{
    auto* item = new CDynDialogItem;
    item->m_strClassName = className ? className : "";
    item->m_typeCode = CDynDialogItem::TypeCodeOf(className);
    item->m_caption = caption ? caption : "";
    item->m_style = style;
    item->m_exStyle = exStyle;
    item->m_pData = data;
    item->m_id = id;
    return AddItem(item, rect, 270);
}

UINT CDynDialogEx::AddDlgControl(int typeCode, LPCTSTR caption, DWORD style, DWORD exStyle, const RECT* rect,
                                 void* data, UINT id)
{
    auto* item = new CDynDialogItem;
    item->m_typeCode = typeCode;
    item->m_strClassName = CDynDialogItem::ClassNameOf(typeCode);
    item->m_caption = caption ? caption : "";
    item->m_style = style;
    item->m_exStyle = exStyle;
    item->m_pData = data;
    item->m_id = id;
    return AddItem(item, rect, 120);
}

UINT CDynDialogEx::AddSubclassedDlgControl(LPCTSTR className, LPCTSTR caption, DWORD style, DWORD exStyle,
                                           const RECT* rect, UINT id)
{
    auto* item = new CDynDialogItem;
    item->m_strClassName = className ? className : "";
    item->m_typeCode = CDynDialogItem::TypeCodeOf(className);
    item->m_caption = caption ? caption : "";
    item->m_style = style;
    item->m_exStyle = exStyle;
    item->m_id = id;
    // OnCreate and OnInitDialog skip a control marked this way, as Windows makes it from the
    // block. The count becomes the header's cdit and must equal the number of item records
    // written. No data pointer is set, so DoDataExchange passes it over.
    item->m_inTemplate = true;
    ++m_templateItems;
    return AddItem(item, rect, 270);
}

void CDynDialogEx::OnHelp() {}

HLOCAL CDynDialogEx::BuildTemplateBlock(const CString& face, WORD pointSize) const
{
    size_t words = sizeof(DLGTEMPLATE) / 2 + 2 + TextWords(m_caption) + 1 + TextWords(face);
    for (const CDynDialogItem* it : m_items)
        if (it->m_inTemplate)
            words += 2 + sizeof(DLGITEMTEMPLATE) / 2 + 2 + TextWords(it->m_caption) + 1;
    HLOCAL block = LocalAlloc(LHND, words * 2 + 4);
    if (!block)
        return nullptr;
    void* base = LocalLock(block);
    // The value -1 sets a failed lock apart from a failed allocation (null), and DoModal shows a
    // different message for each; a caller must test for both before using the block.
    if (!base) {
        LocalFree(block);
        return reinterpret_cast<HLOCAL>(-1);
    }
    auto* header = static_cast<DLGTEMPLATE*>(base);
    // The DS_SETFONT bit (0x40) in the default style makes Windows expect the point size and face
    // name after the caption; a caller who changes m_dwStyle must keep it.
    header->style = m_dwStyle;
    header->dwExtendedStyle = m_dwExtendedStyle;
    header->cdit = m_templateItems;
    header->x = m_x;
    header->y = m_y;
    header->cx = m_cx;
    header->cy = m_cy;
    auto* p = reinterpret_cast<WORD*>(static_cast<char*>(base) + sizeof(DLGTEMPLATE));
    *p++ = 0;   // menu
    *p++ = 0;   // class
    p = PutText(p, m_caption);
    *p++ = pointSize;
    p = PutText(p, face);
    for (const CDynDialogItem* it : m_items) {
        if (!it->m_inTemplate)
            continue;
        p = Align4(p, base);
        auto* item = reinterpret_cast<DLGITEMTEMPLATE*>(p);
        item->style = it->m_style;
        item->dwExtendedStyle = it->m_exStyle;
        item->x = static_cast<short>(it->m_rect.left);
        item->y = static_cast<short>(it->m_rect.top);
        item->cx = static_cast<short>(it->m_rect.right - it->m_rect.left);
        item->cy = static_cast<short>(it->m_rect.bottom - it->m_rect.top);
        item->id = static_cast<WORD>(it->m_id);
        p = reinterpret_cast<WORD*>(reinterpret_cast<char*>(item) + sizeof(DLGITEMTEMPLATE));
        *p++ = 0xFFFF;
        *p++ = static_cast<WORD>(it->m_typeCode);
        p = PutText(p, it->m_caption);
        *p++ = 0;   // no creation data
    }
    LocalUnlock(block);
    return block;
}

INT_PTR CDynDialogEx::DoModal()
{
    if (m_addDefaultButtons) {
        // After a single control placed by default m_nextY is 22, so both buttons go at y 28 and
        // end at 42.
        m_nextY += 6;
        const int y = m_nextY;
        const RECT ok{10, y, 60, y + 14};
        const RECT cancel{65, y, 115, y + 14};
        AddDlgControl(128, "OK", 0x50010000, 0, &ok, nullptr, IDOK);
        AddDlgControl(128, "Annuleren", 0x50010000, 0, &cancel, nullptr, IDCANCEL);
    }
    CFont* font = m_pFont ? m_pFont : FallbackFont(m_pParent);
    LOGFONT lf{};
    CString face = "MS Sans Serif";
    WORD size = 8;
    if (font && font->GetLogFont(&lf)) {
        face = lf.lfFaceName;
        size = static_cast<WORD>(lf.lfHeight);
    }
    if (m_pointSize != 0)
        size = m_pointSize;
    else
        m_pointSize = size;
    HLOCAL block = BuildTemplateBlock(face, size);
    if (!block) {
        AfxMessageBox("CDynDialogEx::DoModal() : LocalAllock Failed");
        return -1;
    }
    if (block == reinterpret_cast<HLOCAL>(-1)) {
        AfxMessageBox("CDynDialogEx::DoModal() : LocalLock Failed");
        return -1;
    }
    auto* tmpl = static_cast<LPCDLGTEMPLATE>(LocalLock(block));
    INT_PTR result = -1;
    if (m_modeless) {
        // The window has been created from the template when this returns, so the block can be
        // freed below although the dialog lives on.
        result = CreateIndirect(tmpl, m_pParent);
    } else {
        InitModalIndirect(tmpl, m_pParent);
        result = CDialog::DoModal();
        // The base holds a pointer to the template, which must not outlive the block freed below.
        m_lpDialogTemplate = nullptr;
    }
    LocalUnlock(block);
    LocalFree(block);
    return result;
}

void CDynDialogEx::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnMessage(WM_CREATE, [this](WPARAM, LPARAM) { return LRESULT(OnCreate()); });
    table.OnMessage(WM_HELP, [this](WPARAM, LPARAM) {
        OnHelp();
        return LRESULT(TRUE);
    });
}

int CDynDialogEx::OnCreate()
{
    const LRESULT r = Default();
    if (r == -1)
        return -1;
    if (!m_pFont) {
        m_pFont = new CFont;
        LOGFONT lf{};
        lf.lfHeight = 8;
        std::strcpy(lf.lfFaceName, "MS Sans Serif");
        m_pFont->CreateFontIndirect(&lf);
        m_fontOwned = true;
    }
    for (CDynDialogItem* it : m_items) {
        if (it->m_inTemplate || it->m_typeCode == 0)
            continue;
        // A caller's window object becomes the control itself and can be used directly afterwards;
        // where a value such as a text or position is exchanged, the item serves as the window.
        CWnd* target = (it->m_pData && CDynDialogItem::ExchangesWindow(it->m_typeCode, it->m_style))
                           ? static_cast<CWnd*>(it->m_pData)
                           : it;
        // The rectangle still holds dialog units and is passed as it stands; OnInitDialog sets the
        // real place.
        if (!target->CreateEx(it->m_exStyle, it->m_strClassName, it->m_caption, it->m_style, it->m_rect, this, it->m_id)) {
            AfxMessageBox("Failed to create DlgItem.");
            continue;
        }
        target->SetFont(m_pFont, FALSE);
    }
    return 0;
}

BOOL CDynDialogEx::OnInitDialog()
{
    for (CDynDialogItem* it : m_items) {
        if (it->m_inTemplate)
            continue;
        if (it->m_typeCode == 0) {
            // An ActiveX control: no such hosting here.
            AfxMessageBox("Failed to create DlgItem.");
            continue;
        }
        RECT r = it->m_rect;
        // The mapping scales by the dialog's font, so it has to wait until the dialog exists.
        MapDialogRect(&r);
        CWnd* control = GetDlgItem(static_cast<int>(it->m_id));
        if (!control || !control->SetWindowPos(nullptr, r.left, r.top, r.right - r.left, r.bottom - r.top, SWP_NOZORDER)) {
            CString text;
            text.Format("Failed SetWindowPos for control %s.", it->m_strClassName.GetString());
            AfxMessageBox(text);
        }
    }
    CDialog::OnInitDialog();
    CenterWindow(m_pParent);
    return TRUE;
}

void CDynDialogEx::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    for (auto rit = m_items.rbegin(); rit != m_items.rend(); ++rit) {
        CDynDialogItem* it = *rit;
        if (!it->m_pData)
            continue;
        const int id = static_cast<int>(it->m_id);
        // The type code decides what m_pData is cast to, so the caller must pass the int, CString,
        // CTime, COleDateTime or window object that fits the class and style.
        switch (it->m_typeCode) {
        case 128:
            if ((it->m_style & 9) == 9)
                DDX_Radio(pDX, id, *static_cast<int*>(it->m_pData));
            else if ((it->m_style & 3) == 3)
                DDX_Check(pDX, id, *static_cast<int*>(it->m_pData));
            else
                DDX_Control(pDX, id, *static_cast<CWnd*>(it->m_pData));
            break;
        case 129:
        case 130:
            DDX_Text(pDX, id, *static_cast<CString*>(it->m_pData));
            break;
        case 132: {
            CWnd* bar = GetDlgItem(id);
            int& pos = *static_cast<int*>(it->m_pData);
            if (bar && pDX->m_bSaveAndValidate)
                pos = static_cast<int>(bar->SendMessage(SBM_GETPOS));
            else if (bar)
                bar->SendMessage(SBM_SETPOS, static_cast<WPARAM>(pos), TRUE);
            break;
        }
        case 136:
            DDX_Slider(pDX, id, *static_cast<int*>(it->m_pData));
            break;
        case 143:
            if ((it->m_style & 9) == 9)
                DDX_DateTimeCtrl(pDX, id, *static_cast<CTime*>(it->m_pData));
            else
                DDX_DateTimeCtrl(pDX, id, *static_cast<COleDateTime*>(it->m_pData));
            break;
        case 144:
            DDX_MonthCalCtrl(pDX, id, *static_cast<COleDateTime*>(it->m_pData));
            break;
        default:
            // Window objects: bound at creation.
            break;
        }
    }
}

BOOL CDynDialogEx::OnCommand(WPARAM wParam, LPARAM lParam)
{
    const UINT id = LOWORD(wParam);
    if (id == IDOK && HIWORD(wParam) == BN_CLICKED) {
        OnOK();
        return TRUE;
    }
    if (id == IDCANCEL && HIWORD(wParam) == BN_CLICKED) {
        OnCancel();
        return TRUE;
    }
    // Other commands go to the parent unchanged before the dialog handles them, so the parent sees
    // the controls' notifications; the OK and Cancel clicks above are not passed on.
    if (id != 0 && m_pParent && m_pParent->m_hWnd)
        m_pParent->SendMessage(WM_COMMAND, wParam, lParam);
    return CDialog::OnCommand(wParam, lParam);
}

void CDynDialogEx::OnOK()
{
    if (!m_modeless) {
        CDialog::OnOK();
        return;
    }
    // The window closes only when the exchange succeeds; after a rejected value it stays open.
    if (UpdateData(TRUE))
        DestroyWindow();
}

void CDynDialogEx::OnCancel()
{
    if (!m_modeless) {
        CDialog::OnCancel();
        return;
    }
    DestroyWindow();
}
