/*
 * Draws menus itself, with command pictures, check marks and right-aligned accelerators. Every
 * item appended has a heap record that the Windows menu carries as its item data; MeasureItem and
 * DrawItem get that record back and work from it alone. The records stand in menu order, which
 * ReplaceItem, RestoreTopLevelTexts and FindMenuKey rely on and Synchronise restores after outside
 * changes. Pictures live in one image list shared by all menus and are found by command id. A menu
 * built from a resource has its top level turned back into plain text entries, while its pop-ups
 * stay owner-drawn.
 */
#include "controls/LumiMenu.h"

#include "controls/OffscreenDC.h"
#include "base/profile.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <algorithm>
#include <cwctype>
#include <memory>
#include <set>

IMPLEMENT_DYNAMIC(LumiMenu, CMenu)

namespace {

// The style settings: XP drawing where XP-themed, classic drawing elsewhere, raised pictures.
constexpr int kXpDrawMode = 1;
constexpr int kOtherDrawMode = 0;
constexpr bool kRaisedPictures = true;

// The handles of pop-ups appended through AppendItem. FindMenuKey uses them to tell its own
// pop-ups from foreign ones.
std::set<HMENU>& Register()
{
    static std::set<HMENU> r;
    return r;
}

// The two members run in parallel: ids[i] is the command of image i. A command with variants takes
// three places in a row: the picture, the faded one and the shadow. An image added without its id
// would shift all later lookups.
struct CommandImageList {
    CImageList list;
    std::vector<UINT> ids;
};
CommandImageList& Images()
{
    static CommandImageList c;
    return c;
}

int g_classicTheme = -1;   // -1: not read yet

std::wstring Wide(LPCTSTR text)
{
    // A null text counts as empty. The result is copied unit by unit, as wchar_t holds one UTF-16
    // unit on Windows.
    const std::u16string u = Cp1252ToUtf16(text ? text : "");
    return std::wstring(u.begin(), u.end());
}

CString Narrow(const std::wstring& text)
{
    // The way back to code page 1252, needed because measuring and drawing take a CString while
    // the records hold wide text.
    std::u16string u;
    for (wchar_t c : text)
        u.push_back(static_cast<char16_t>(c));
    return CString(Utf16ToCp1252(u).c_str());
}

void MenuFont(CFont& font)
{
    NONCLIENTMETRICS ncm{};
    ncm.cbSize = sizeof ncm;
    SystemParametersInfo(SPI_GETNONCLIENTMETRICS, sizeof ncm, &ncm, 0);
    font.CreateFontIndirect(&ncm.lfMenuFont);
}

// The tick: seven strokes of three pixels; the dot: a filled 6 x 6 circle.
void DrawTick(CDC& dc, int x, int y, COLORREF c)
{
    // The offset of each stroke's top. The deepest is 4, and with three pixels of stroke the tick
    // fills a 7 x 7 square.
    static const int rise[7] = {2, 3, 4, 3, 2, 1, 0};
    for (int i = 0; i < 7; ++i)
        dc.FillSolidRect(x + i, y + rise[i], 1, 3, c);
}

void DrawDot(CDC& dc, int x, int y, COLORREF c)
{
    CBrush b(c);
    CPen p(PS_SOLID, 1, c);
    CBrush* ob = dc.SelectObject(&b);
    CPen* op = dc.SelectObject(&p);
    dc.Ellipse(x, y, x + 6, y + 6);
    // Brush and pen must be deselected before their objects are destroyed at the end of the
    // function.
    dc.SelectObject(ob);
    dc.SelectObject(op);
}

// The text split at its tab: the part before left-aligned, the accelerator right-aligned.
void DrawItemText(CDC& dc, const CString& text, CRect r, COLORREF colour)
{
    dc.SetTextColor(colour);
    // The transparent mode keeps what lies under the text, which the engraved text of DrawClassic
    // needs for its two passes.
    dc.SetBkMode(TRANSPARENT);
    const int tab = text.Find('\t');
    const CString left = tab < 0 ? text : text.Left(tab);
    CRect lr = r;
    dc.DrawText(left, &lr, DT_LEFT | DT_SINGLELINE | DT_VCENTER);
    if (tab >= 0) {
        CRect rr = r;
        dc.DrawText(text.Mid(tab + 1), &rr, DT_RIGHT | DT_SINGLELINE | DT_VCENTER);
    }
}

// The pixels of a picture as a bitmap of the button face, with the picture drawn on it.
void EtchLine(CDC& dc, int left, int right, int y)
{
    CRect r(left, y, right, y + 2);
    dc.DrawEdge(&r, EDGE_ETCHED, BF_TOP);
}

// A copy of a picture of the list with every shown pixel changed.
int AddVariant(CImageList& list, int from, COLORREF (*change)(COLORREF, COLORREF), COLORREF arg, int replace)
{
    // ExtractIcon makes a new icon and GetIconInfo two new bitmaps. All of them belong to this
    // function and are released at its end.
    HICON icon = list.ExtractIcon(from);
    ICONINFO ii{};
    if (!icon || !GetIconInfo(icon, &ii)) {
        DestroyIcon(icon);
        return -1;
    }
    CBitmap* color = CBitmap::FromHandle(ii.hbmColor);
    CBitmap* mask = CBitmap::FromHandle(ii.hbmMask);
    CDC cdc, mdc;
    cdc.CreateCompatibleDC(nullptr);
    mdc.CreateCompatibleDC(nullptr);
    CBitmap* oc = cdc.SelectObject(color);
    CBitmap* om = mdc.SelectObject(mask);
    BITMAP bm{};
    color->GetBitmap(&bm);
    // A black mask pixel is a shown one; the transparent pixels keep their values.
    for (int y = 0; y < bm.bmHeight; ++y)
        for (int x = 0; x < bm.bmWidth; ++x)
            if (mdc.GetPixel(x, y) == RGB(0, 0, 0))
                cdc.SetPixel(x, y, change(cdc.GetPixel(x, y), arg));
    // Both bitmaps leave their device contexts before an icon is made from them, since a bitmap
    // still selected cannot be relied on there.
    cdc.SelectObject(oc);
    mdc.SelectObject(om);
    HICON variant = CreateIconIndirect(&ii);
    const int at = list.Replace(replace, variant);
    // The image list keeps its own copy of the picture, so the icon can go.
    DestroyIcon(variant);
    DestroyIcon(icon);
    DeleteObject(ii.hbmColor);
    DeleteObject(ii.hbmMask);
    return at;
}

// Moves each channel 30 percent of the way to white: 100 becomes 146.
COLORREF Faded(COLORREF c, COLORREF) { return LightenColour(c, 0.3); }
// Ignores the pixel's own colour, so the whole shape turns into one flat shadow.
COLORREF Shadowed(COLORREF, COLORREF shadow) { return shadow; }

} // namespace

COLORREF LightenColour(COLORREF c, double f)
{
    // Written as a negated range so that a NaN also returns the colour unchanged, like 0 or a
    // factor above 1.
    if (!(f > 0.0 && f <= 1.0))
        return c;
    // Goes the fraction f of the way from v to 255 and cuts off the decimals: v = 0 with f = 0.7
    // gives 178.
    auto ch = [f](int v) { return static_cast<BYTE>(static_cast<int>(f * (255 - v) + v)); };
    return RGB(ch(GetRValue(c)), ch(GetGValue(c)), ch(GetBValue(c)));
}

LumiMenu::LumiMenu() = default;

LumiMenu::~LumiMenu()
{
    // In a destructor the call reaches this class's own DestroyMenu, which frees the records and
    // the pop-ups as well as the handle.
    DestroyMenu();
}

CImageList& LumiMenu::CommandImages() { return Images().list; }
const std::vector<UINT>& LumiMenu::CommandImageIds() { return Images().ids; }

bool LumiMenu::ClassicTheme()
{
    // The registry is read on first use only. A later theme change is seen after a call of
    // RefreshClassicTheme.
    if (g_classicTheme < 0)
        RefreshClassicTheme();
    return g_classicTheme == 1;
}

void LumiMenu::RefreshClassicTheme()
{
    // Set before anything can fail, so a missing key counts as not classic and is not looked up
    // again at each call.
    g_classicTheme = 0;
    HKEY key = nullptr;
    if (RegOpenKeyEx(HKEY_CURRENT_USER, "Software\\Microsoft\\Plus!\\Themes\\Current", 0, KEY_READ, &key) != ERROR_SUCCESS)
        return;
    char value[1024] = {};
    // The size passed is one less than the buffer, so the zeroed last byte ends the string even if
    // the stored value has no terminator.
    DWORD size = sizeof value - 1, type = 0;
    if (RegQueryValueEx(key, nullptr, nullptr, &type, reinterpret_cast<LPBYTE>(value), &size) == ERROR_SUCCESS) {
        CString theme(value);
        const CString ending("windows classic.theme");
        theme.MakeLower();
        // Only the end of the lower-cased path is compared, so the folder of the theme file does
        // not matter.
        if (theme.GetLength() >= ending.GetLength() && theme.Right(ending.GetLength()) == ending)
            g_classicTheme = 1;
    }
    RegCloseKey(key);
}

bool LumiMenu::XpThemed() { return WindowsVersionCode() == 7 && !ClassicTheme(); }

BOOL LumiMenu::IsRegistered(HMENU menu) { return menu && Register().count(menu) ? TRUE : FALSE; }

// MeasureItem and DrawXp both take the margin from here; the measured size and the drawn layout
// agree only as long as they do.
int LumiMenu::ExtraMargin() const { return XpThemed() && kRaisedPictures ? 7 : 4; }

// Frees what the menu owns: pop-up objects, item records and at last the handle. It may run more
// than once, as the lists are emptied and a null handle just gives FALSE. LoadMenu uses it to
// start afresh.
BOOL LumiMenu::DestroyMenu()
{
    Register().erase(m_hMenu);
    // Works on a copy with the member already emptied, as deleting a pop-up runs this same method
    // for the levels below it.
    const std::vector<HMENU> made = popups;
    popups.clear();
    for (HMENU h : made) {
        Register().erase(h);
        // Only a pop-up that is a LumiMenu object is deleted, so such an object must come from new
        // once it has been appended. Other pop-ups are left to Windows, which destroys submenus
        // together with their menu.
        if (auto* sub = dynamic_cast<LumiMenu*>(CMenu::FromHandle(h)))
            delete sub;
    }
    for (LumiMenuData* d : items)
        delete d;
    items.clear();
    builtFromResource = false;
    return m_hMenu ? CMenu::DestroyMenu() : FALSE;
}

// Stores or replaces the command's picture in the shared list and returns its index, or -1 if the
// copy fails. The index stays valid because places are reused and none is removed here.
int LumiMenu::AddCommandPicture(UINT command, const CImageList& source, int index)
{
    CommandImageList& c = Images();
    // The list is created once, with the icon size of the menu that comes first.
    if (!c.list.GetSafeHandle())
        c.list.Create(iconWidth, iconHeight, ILC_COLOR32 | ILC_MASK, 16, 16);
    const bool variants = XpThemed() && kRaisedPictures;
    int at = -1;
    // The first hit is the plain picture, since the variants follow it under the same id.
    for (size_t i = 0; i < c.ids.size(); ++i)
        if (c.ids[i] == command) {
            at = static_cast<int>(i);
            break;
        }
    if (at >= 0) {
        c.list.CopyFrom(source, index, at);
    } else {
        at = c.list.CopyFrom(source, index, c.list.GetImageCount());
        if (at < 0)
            return -1;
        c.ids.push_back(command);
        if (variants) {
            // Plain copies hold the two places until AddVariant overwrites them below.
            c.list.CopyFrom(source, index, c.list.GetImageCount());
            c.ids.push_back(command);
            c.list.CopyFrom(source, index, c.list.GetImageCount());
            c.ids.push_back(command);
        }
    }
    // A command stored without variants has no second place after it under its own id, and then
    // only the plain picture is renewed. Otherwise both variants are made again from the new
    // picture.
    if (variants && at + 2 < c.list.GetImageCount() && c.ids[static_cast<size_t>(at) + 2] == command) {
        AddVariant(c.list, at, &Faded, 0, at + 1);
        AddVariant(c.list, at, &Shadowed, GetSysColor(COLOR_BTNSHADOW), at + 2);
    }
    return at;
}

BOOL LumiMenu::AppendItem(LPCTSTR text, UINT flags, UINT_PTR commandId, int toolbarId)
{
    return AppendItem(Wide(text).c_str(), flags, commandId, toolbarId);
}

// Appends one owner-drawn item with its record. For a pop-up, commandId carries the menu handle,
// and this menu takes over the pop-up as DestroyMenu describes. A negative toolbarId looks for a
// picture already in the shared list; any other value fetches it from that toolbar.
BOOL LumiMenu::AppendItem(const wchar_t* text, UINT flags, UINT_PTR commandId, int toolbarId)
{
    if (!m_hMenu)
        return FALSE;
    // Separators are owner-drawn too, so they take the style's band and height.
    if (commandId == 0 && !(flags & MF_POPUP))
        flags |= MF_SEPARATOR;
    flags |= MF_OWNERDRAW;
    if (flags & MF_POPUP) {
        const HMENU popup = reinterpret_cast<HMENU>(commandId);
        // Entered here because FindMenuKey answers only for registered pop-ups.
        Register().insert(popup);
        popups.push_back(popup);
    }
    // The record must live as long as the item, as Windows hands its address back on measuring and
    // drawing.
    auto* data = new LumiMenuData;
    data->text = text ? text : L"";
    data->flags = flags;
    data->commandId = commandId;
    const UINT command = static_cast<UINT>(commandId);
    if (!(flags & (MF_POPUP | MF_SEPARATOR))) {
        if (toolbarId < 0) {
            // Finds the first place of the command, which is its plain picture.
            const std::vector<UINT>& ids = Images().ids;
            const auto it = std::find(ids.begin(), ids.end(), command);
            if (it != ids.end())
                data->globalImageIndex = static_cast<int>(it - ids.begin());
        } else if (const ToolBarResource* tb = FindToolBarResource(static_cast<UINT>(toolbarId))) {
            // The toolbar's strip is loaded into a temporary list with the button face as the
            // transparent colour, and only this command's picture is copied out. If any step
            // fails, the item goes without a picture.
            const int image = tb->ImageOf(command);
            CBitmap bitmap;
            CImageList temp;
            if (image >= 0 && LoadMappedBitmapResource(tb->bitmapId, bitmap)
                && temp.Create(tb->width, tb->height, ILC_COLOR32 | ILC_MASK, 8, 8)
                && temp.Add(&bitmap, GetSysColor(COLOR_BTNFACE)) >= 0)
                data->globalImageIndex = AddCommandPicture(command, temp, image);
        }
    }
    if (!AppendMenu(flags, commandId, reinterpret_cast<LPCTSTR>(data))) {
        // The record has not entered the list yet, so it is freed here.
        delete data;
        return FALSE;
    }
    items.push_back(data);
    // A menu built from a resource shows plain entries at its top level, so the item just added
    // has to be converted too.
    if (builtFromResource)
        RestoreTopLevelTexts();
    return TRUE;
}

// Changes an item in place. The position counts in the records as well as in the menu, so both
// must be in step.
BOOL LumiMenu::ReplaceItem(UINT position, UINT flags, UINT_PTR commandId, LPCTSTR text)
{
    if (position >= items.size())
        return FALSE;
    // The record is reused, so the address the menu holds stays valid.
    LumiMenuData* data = items[position];
    data->text = Wide(text);
    data->flags = flags | MF_OWNERDRAW;
    data->commandId = commandId;
    return ModifyMenu(position, MF_BYPOSITION | data->flags, commandId, reinterpret_cast<LPCTSTR>(data));
}

void LumiMenu::RestoreTopLevelTexts()
{
    // A menu bar shows ordinary entries.
    for (int i = 0; i < GetMenuItemCount() && i < static_cast<int>(items.size()); ++i) {
        // Separators fall through both branches below and stay owner-drawn. The records are kept,
        // so the texts can be set again at any time.
        LumiMenuData* d = items[static_cast<size_t>(i)];
        const CString text = Narrow(d->text);
        if (d->flags & MF_POPUP)
            ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_POPUP | MF_STRING, d->commandId, text);
        else if (!(d->flags & MF_SEPARATOR))
            ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | MF_STRING, d->commandId, text);
    }
}

// Pads the text before each tab with spaces until all such parts are about equally wide. Items
// without a tab stay as they are. It measures with the menu font, the one used for drawing.
void LumiMenu::AlignAccelerators()
{
    CDC dc;
    dc.Attach(GetScreenDC());
    CFont font;
    MenuFont(font);
    CFont* old = dc.SelectObject(&font);
    int widest = 0;
    // The first pass finds the widest part before a tab, with one space added as a gap.
    for (LumiMenuData* d : items) {
        const size_t tab = d->text.find(L'\t');
        if (tab != std::wstring::npos)
            widest = std::max<int>(widest, dc.GetTextExtent(Narrow(d->text.substr(0, tab)) + " ").cx);
    }
    for (LumiMenuData* d : items) {
        const size_t tab = d->text.find(L'\t');
        if (tab == std::wstring::npos)
            continue;
        std::wstring before = d->text.substr(0, tab);
        const std::wstring after = d->text.substr(tab + 1);
        // With spaces of 4 pixels, a part measuring 34 and a widest of 50, four spaces are added.
        // The widest part itself gets none.
        while (dc.GetTextExtent(Narrow(before) + " ").cx < widest)
            before += L' ';
        d->text = before + L'\t' + after;
    }
    // The font is destroyed before the device context object, so it has to be deselected first.
    dc.SelectObject(old);
    // The screen context is only borrowed; detaching keeps the destructor of dc from deleting it.
    dc.Detach();
}

BOOL LumiMenu::LoadMenu(LPCTSTR resourceName)
{
    // Menu resources are numbered: a name of the form MAKEINTRESOURCE(id).
    if ((reinterpret_cast<UINT_PTR>(resourceName) >> 16) != 0)
        return FALSE;
    return LoadMenu(static_cast<UINT>(reinterpret_cast<UINT_PTR>(resourceName)));
}

// Builds the menu from a flat list of items, in which MF_POPUP opens a level and MF_END marks the
// last item of one. An unknown id leaves the present menu untouched, as the lookup comes before
// DestroyMenu.
BOOL LumiMenu::LoadMenu(UINT resourceId)
{
    const std::vector<MenuResourceItem>* res = FindMenuResource(resourceId);
    if (!res)
        return FALSE;
    DestroyMenu();
    if (!CreateMenu())
        return FALSE;
    // lastOfParent remembers that the pop-up was itself the last item of its parent, so that
    // closing it closes the parent too.
    struct Open { LumiMenu* menu; bool lastOfParent; };
    // The menu itself is the bottom of the stack and is not popped by the closing loop.
    std::vector<Open> stack{{this, false}};
    for (const MenuResourceItem& it : *res) {
        if (stack.empty())
            break;
        LumiMenu* current = stack.back().menu;
        const bool last = (it.flags & MF_END) != 0;
        // Both bits only describe the resource's structure and must not reach the item's flags;
        // MF_POPUP is added again where it applies.
        const UINT flags = it.flags & ~(MF_END | MF_POPUP);
        if (it.flags & MF_POPUP) {
            // Deleted later by the parent's DestroyMenu, which finds the object through the handle
            // appended below.
            auto* sub = new LumiMenu;
            sub->CreatePopupMenu();
            sub->iconWidth = iconWidth;
            sub->iconHeight = iconHeight;
            current->AppendItem(it.text.GetString(), flags | MF_POPUP, reinterpret_cast<UINT_PTR>(sub->m_hMenu), -1);
            stack.push_back({sub, last});
            continue;
        }
        current->AppendItem(it.text.GetString(), flags, it.id, -1);
        if (!last)
            continue;
        // The last item closes its pop-up, and each enclosing one it also ends.
        while (stack.size() > 1) {
            // Suppose File ends with a pop-up Recent, whose own last item has just been read.
            // Recent is popped, and as it was the last of File, File is popped too. If File was
            // not last on the bar, the loop stops there and the next item goes to the bar.
            const Open closed = stack.back();
            closed.menu->AlignAccelerators();
            stack.pop_back();
            if (!closed.lastOfParent)
                break;
        }
    }
    RestoreTopLevelTexts();
    // Set only now, so that AppendItem does not convert the top level again after every item of
    // the loop.
    builtFromResource = true;
    return TRUE;
}

// Brings the records back in line with the menu after items were added, removed or moved from
// outside. Existing records are matched by id and keep their text and picture, new items get a
// record, and records without an item are freed.
void LumiMenu::Synchronise()
{
    for (LumiMenuData* d : items)
        d->synced = false;
    std::vector<LumiMenuData*> next;
    const int n = GetMenuItemCount();
    for (int i = 0; i < n; ++i) {
        MENUITEMINFO mi{};
        mi.cbSize = sizeof mi;
        mi.fMask = MIIM_ID | MIIM_SUBMENU | MIIM_STATE | MIIM_FTYPE | MIIM_DATA;
        GetMenuItemInfo(static_cast<UINT>(i), &mi, TRUE);
        // A pop-up is known by its handle, as in AppendItem; other items by their command id.
        const UINT_PTR id = mi.hSubMenu ? reinterpret_cast<UINT_PTR>(mi.hSubMenu) : mi.wID;
        LumiMenuData* record = nullptr;
        // A record already matched is passed over, so several separators with the id 0 each get
        // their own.
        for (LumiMenuData* d : items)
            if (!d->synced && d->commandId == id) {
                record = d;
                break;
            }
        if (!record) {
            record = new LumiMenuData;
            record->commandId = id;
        }
        record->synced = true;
        const UINT state = GetMenuState(static_cast<UINT>(i), MF_BYPOSITION);
        // Only an item that is not owner-drawn has a text to read; for an owner-drawn one the
        // record's text is the only copy.
        if (!(mi.fType & MFT_OWNERDRAW)) {
            CString text;
            GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
            record->text = Wide(text);
        }
        record->flags = (state & (MF_GRAYED | MF_DISABLED | MF_CHECKED | MF_SEPARATOR | MF_POPUP)) | MF_OWNERDRAW;
        // Makes the item owner-drawn and stores the record's address in it. This happens before
        // the unmatched records are deleted below.
        ModifyMenu(static_cast<UINT>(i), MF_BYPOSITION | record->flags, id, reinterpret_cast<LPCTSTR>(record));
        next.push_back(record);
    }
    for (LumiMenuData* d : items)
        if (!d->synced)
            delete d;
    // The new list follows the menu's order, so index and position agree again.
    items = next;
}

// Answers a key typed in an open menu. The result holds the position of the first item with that
// letter behind an ampersand and the order to execute it; 0 leaves the key to Windows.
LRESULT LumiMenu::FindMenuKey(UINT ch, UINT, CMenu* menu)
{
    auto* lumi = dynamic_cast<LumiMenu*>(menu);
    if (!lumi || !IsRegistered(lumi->m_hMenu))
        return 0;
    // A different count shows that the menu was changed from outside. The index found below is
    // returned as a menu position, so the records must match first.
    if (lumi->GetMenuItemCount() != static_cast<int>(lumi->items.size()))
        lumi->Synchronise();
    const wchar_t key = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(ch)));
    for (size_t i = 0; i < lumi->items.size(); ++i) {
        std::wstring t = lumi->items[i]->text;
        for (wchar_t& c : t)
            c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
        // Both sides are in lower case: the key X looks for "&x" and finds it in "E&xit".
        const std::wstring wanted{L'&', key};
        if (t.find(wanted) != std::wstring::npos)
            return MAKELRESULT(static_cast<WORD>(i), MNC_EXECUTE);
    }
    return 0;
}

// Gives Windows the item's size before it is drawn. The sums must follow the layout of DrawXp and
// DrawClassic.
void LumiMenu::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    auto* data = mis ? reinterpret_cast<LumiMenuData*>(mis->itemData) : nullptr;
    if (!data)
        return;
    const int m = ExtraMargin();
    const int menuHeight = GetSystemMetrics(SM_CYMENU);
    if (data->flags & MF_SEPARATOR) {
        mis->itemWidth = 0;
        // With a menu height of 19, icons of 16 and a margin of 7, a separator gets max(9, 11) =
        // 11 pixels.
        mis->itemHeight = static_cast<UINT>(std::max(menuHeight / 2, (m + iconHeight) / 2));
        return;
    }
    CDC dc;
    dc.Attach(GetScreenDC());
    CFont font;
    MenuFont(font);
    const int code = WindowsVersionCode();
    CFont* old = code > 1 ? dc.SelectObject(&font) : nullptr;
    CString text = Narrow(data->text);
    // Four spaces stand in for the tab, so that text and accelerator keep a gap between them.
    text.Replace("\t", "    ");
    int w = 0;
    if (code == 0) {
        CRect r(0, 0, 0, 0);
        dc.DrawText(text, &r, DT_CALCRECT | DT_SINGLELINE);
        TEXTMETRIC tm{};
        dc.GetTextMetrics(&tm);
        w = r.Width() + 3 + 3 * tm.tmAveCharWidth;
    } else {
        w = dc.GetTextExtent(text).cx;
    }
    // old is null when the menu font was not selected, and then there is nothing to put back.
    if (old)
        dc.SelectObject(old);
    dc.Detach();
    // In the XP layout the text starts at iconWidth + m + 8: a text of 100 pixels with icons of 16
    // and a margin of 7 asks for 131.
    mis->itemWidth = static_cast<UINT>(XpThemed() ? iconWidth + w + m + 8 : w + 2 * iconWidth + 1);
    mis->itemHeight = static_cast<UINT>(std::max(menuHeight, iconHeight + m));
}

// Nothing is drawn without a device context or a record, as for items that carry no item data.
void LumiMenu::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    auto* data = dis ? reinterpret_cast<LumiMenuData*>(dis->itemData) : nullptr;
    if (!dc || !data)
        return;
    // Classic on palette displays (none here) and wherever the draw mode in force is not 1.
    const int mode = XpThemed() ? kXpDrawMode : kOtherDrawMode;
    if (mode == 1)
        DrawXp(*dc, *dis, *data);
    else
        DrawClassic(*dc, *dis, *data);
}

void LumiMenu::DrawXp(CDC& target, const DRAWITEMSTRUCT& disIn, const LumiMenuData& data)
{
    DRAWITEMSTRUCT dis = disIn;
    const bool disabled = (dis.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    // The change is made on a local copy, so the caller's structure stays as it was.
    if (disabled)
        dis.itemState &= ~ODS_SELECTED;   // a disabled item loses its highlight
    const CRect item(dis.rcItem);
    std::unique_ptr<CBufferDC> buffer;
    CDC* dc = &target;
    if (disabled) {
        // dc points at the buffer from here on, so the rest of the method draws the same way in
        // both cases.
        buffer = std::make_unique<CBufferDC>(&target, item);
        dc = buffer.get();
    }
    CFont font;
    MenuFont(font);
    CFont* oldFont = dc->SelectObject(&font);
    const int m = ExtraMargin();
    // The grey strip at the left that holds the picture or check mark, 23 pixels for icons of 16
    // and a margin of 7.
    const int band = iconWidth + m;
    const COLORREF background = GetSysColor(COLOR_WINDOW), bandColour = GetSysColor(COLOR_BTNFACE);
    const COLORREF highlight = GetSysColor(COLOR_HIGHLIGHT);
    const COLORREF selection = LightenColour(highlight, 0.7);
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    // A check counts from the draw state as well as from the record.
    const bool checked = (dis.itemState & ODS_CHECKED) != 0 || (data.flags & MF_CHECKED);
    CRect bandRect(item.left, item.top, item.left + band, item.bottom);

    if (data.flags & MF_SEPARATOR) {
        dc->FillSolidRect(&item, background);
        dc->FillSolidRect(&bandRect, bandColour);
        EtchLine(*dc, bandRect.right + m, item.right, item.top + item.Height() / 2);
    } else {
        if (selected) {
            CPen pen(PS_SOLID, 1, highlight);
            CBrush brush(selection);
            CPen* op = dc->SelectObject(&pen);
            CBrush* ob = dc->SelectObject(&brush);
            // The selection frame covers the whole item, the band included.
            dc->Rectangle(&item);
            dc->SelectObject(op);
            dc->SelectObject(ob);
        } else {
            dc->FillSolidRect(&item, background);
            dc->FillSolidRect(&bandRect, bandColour);
        }
        // The picture, centred in the band.
        CImageList& images = Images().list;
        const int index = data.globalImageIndex;
        const int px = bandRect.left + (band - iconWidth) / 2, py = item.top + (item.Height() - iconHeight) / 2;
        CRect box = bandRect;
        box.DeflateRect(1, 1);
        if (index >= 0 && index < images.GetImageCount()) {
            // The two places after the picture are its variants only if the second still has this
            // command's id; otherwise they belong to other commands.
            const bool variants = index + 2 < images.GetImageCount() && Images().ids[static_cast<size_t>(index) + 2] == data.commandId;
            if (disabled) {
                // The extracted icon is a new object and must be destroyed after drawing.
                HICON icon = images.ExtractIcon(index);
                dc->DrawState(CPoint(px, py), CSize(iconWidth, iconHeight), icon, DSS_DISABLED);
                DestroyIcon(icon);
            } else if (selected && kRaisedPictures && !checked) {
                // The shadow goes first, one pixel down and right; the picture follows one pixel
                // up and left and covers part of it, which makes it look raised.
                if (variants)
                    images.Draw(dc, index + 2, CPoint(px + 1, py + 1), ILD_TRANSPARENT);
                images.Draw(dc, index, CPoint(px - 1, py - 1), ILD_TRANSPARENT);
            } else if (checked) {
                // On a selected item the box keeps the selection colour and gets only its frame.
                if (!selected)
                    dc->FillSolidRect(&box, LightenColour(highlight, 0.85));
                dc->Draw3dRect(&box, highlight, highlight);
                images.Draw(dc, index, CPoint(px - 1, py - 1), ILD_TRANSPARENT);
            } else {
                // At rest the faded variant is shown where there is one, so the full colours
                // appear only on selection.
                images.Draw(dc, variants ? index + 1 : index, CPoint(px, py), ILD_TRANSPARENT);
            }
        } else if (checked) {
            // The 16 x 16 box is centred in the band: with a band of 23 it starts 3 pixels from
            // the left.
            CRect check(bandRect.left + (band - 16) / 2, item.top + (item.Height() - 16) / 2, 0, 0);
            check.right = check.left + 16;
            check.bottom = check.top + 16;
            dc->FillSolidRect(&check, LightenColour(highlight, 0.85));
            dc->Draw3dRect(&check, highlight, highlight);
            // MF_BITMAP in the record chooses the dot instead of the tick.
            if (data.flags & MF_BITMAP)
                DrawDot(*dc, check.left + 5, check.top + 4, GetSysColor(COLOR_MENUTEXT));
            else
                DrawTick(*dc, check.left + 5, check.top + 4, GetSysColor(COLOR_MENUTEXT));
        }
        CRect text(item.left + band + 8, item.top, item.right - iconWidth, item.bottom);
        DrawItemText(*dc, Narrow(data.text), text, disabled ? GetSysColor(COLOR_GRAYTEXT) : GetSysColor(COLOR_MENUTEXT));
    }
    // font is a local object and must be out of the device context before it is destroyed.
    dc->SelectObject(oldFont);
}

// The flat layout without a band: picture or check box at the left, a highlight beside it, and
// disabled text engraved.
void LumiMenu::DrawClassic(CDC& dc, const DRAWITEMSTRUCT& dis, const LumiMenuData& data)
{
    CFont font;
    MenuFont(font);
    CFont* oldFont = dc.SelectObject(&font);
    const CRect item(dis.rcItem);
    const bool selected = (dis.itemState & ODS_SELECTED) != 0;
    const bool disabled = (dis.itemState & (ODS_GRAYED | ODS_DISABLED)) != 0;
    const bool checked = (dis.itemState & ODS_CHECKED) != 0 || (data.flags & MF_CHECKED);
    const COLORREF background = GetSysColor(XpThemed() ? static_cast<int>(COLOR_BTNFACE) : static_cast<int>(COLOR_MENU));
    const int code = WindowsVersionCode();
    if (data.flags & MF_SEPARATOR) {
        dc.FillSolidRect(&item, background);
        EtchLine(dc, item.left, item.right, item.top + item.Height() / 2);
        dc.SelectObject(oldFont);
        return;
    }
    CImageList& images = Images().list;
    const int index = data.globalImageIndex;
    const bool picture = index >= 0 && index < images.GetImageCount();
    dc.FillSolidRect(&item, background);
    // With a picture or check mark the highlight starts 21 pixels in for icons of 16, two pixels
    // right of the box; without them it covers the whole item.
    if (selected) {
        CRect sel = item;
        if (picture || checked)
            sel.left = item.left + iconWidth + 5;
        dc.FillSolidRect(&sel, GetSysColor(COLOR_HIGHLIGHT));
    }
    // Centres the box, which is icon height plus 2, with a pixel to spare on both sides. An item
    // of 24 with icons of 16 gives 2, and one too low gives 0 instead of a negative offset.
    const int d = std::max(0, (item.Height() - iconHeight - 4) / 2);
    // The box leaves one pixel around the picture for the edge, as the picture is drawn at offset
    // 2 and the box begins at 1.
    CRect box(item.left + 1, item.top + d + 1, item.left + iconWidth + 3, item.top + d + iconHeight + 3);
    if (picture) {
        if ((selected || checked) && code > 1 && !disabled) {
            CRect e = box;
            // Raised for an item merely selected, sunken for a checked one.
            dc.DrawEdge(&e, selected && !checked ? BDR_RAISEDINNER : BDR_SUNKENOUTER, BF_RECT);
        }
        if (disabled) {
            HICON icon = images.ExtractIcon(index);
            dc.DrawState(CPoint(item.left + 2, item.top + d + 2), CSize(iconWidth, iconHeight), icon, DSS_DISABLED);
            DestroyIcon(icon);
        } else {
            images.Draw(&dc, index, CPoint(item.left + 2, item.top + d + 2), ILD_TRANSPARENT);
        }
    } else if (checked) {
        dc.FillSolidRect(&box, selected ? background : LightenColour(background, 0.6));
        if (code > 1) {
            CRect e = box;
            dc.DrawEdge(&e, BDR_SUNKENOUTER, BF_RECT);
        }
        // Centres a 7 x 7 mark: in a box of 18 it starts 5 pixels in.
        const int cx = box.left + (box.Width() - 7) / 2, cy = box.top + (box.Height() - 7) / 2;
        if (data.flags & MF_BITMAP)
            DrawDot(dc, cx, cy, GetSysColor(COLOR_MENUTEXT));
        else
            DrawTick(dc, cx, cy, GetSysColor(COLOR_MENUTEXT));
    }
    CRect text(item.left + iconWidth + 9, item.top, item.right - iconWidth, item.bottom);
    const CString t = Narrow(data.text);
    if (disabled) {
        // On the highlight the text takes the menu's background colour and the engraving is left
        // out.
        if (selected) {
            DrawItemText(dc, t, text, background);
        } else {
            // The light copy, one pixel down and right, must be drawn before the grey text, which
            // would otherwise be partly covered.
            CRect engraved = text;
            engraved.OffsetRect(1, 1);
            DrawItemText(dc, t, engraved, GetSysColor(COLOR_BTNHIGHLIGHT));
            DrawItemText(dc, t, text, GetSysColor(COLOR_GRAYTEXT));
        }
    } else {
        DrawItemText(dc, t, text, GetSysColor(selected ? static_cast<int>(COLOR_HIGHLIGHTTEXT) : static_cast<int>(COLOR_MENUTEXT)));
    }
    dc.SelectObject(oldFont);
}
