#include "controls/ColourPickerXP.h"

#include "controls/ColourPalettePopup.h"
#include "controls/OffscreenDC.h"
#include "base/strtable.h"
#include "base/winver.h"
#include "ui/SysUi.h"

#include <algorithm>
#include <array>
#include <mutex>

namespace {

struct DefaultEntry {
    COLORREF colour;
    const char* name;
};

constexpr DefaultEntry kDefaults[kColourPaletteCount] = {
    {RGB(0, 0, 0), "Black"},          {RGB(165, 42, 0), "Brown"},       {RGB(0, 64, 64), "Dark Olive Green"},
    {RGB(0, 85, 0), "Dark Green"},    {RGB(0, 0, 94), "Dark Teal"},     {RGB(0, 0, 139), "Dark blue"},
    {RGB(75, 0, 130), "Indigo"},      {RGB(40, 40, 40), "Dark grey"},   {RGB(139, 0, 0), "Dark red"},
    {RGB(255, 104, 32), "Orange"},    {RGB(139, 139, 0), "Dark yellow"}, {RGB(0, 147, 0), "Green"},
    {RGB(56, 142, 142), "Teal"},      {RGB(0, 0, 255), "Blue"},         {RGB(123, 123, 192), "Blue-grey"},
    {RGB(102, 102, 102), "Grey - 40"}, {RGB(255, 0, 0), "Red"},         {RGB(255, 173, 91), "Light orange"},
    {RGB(50, 205, 50), "Lime"},       {RGB(60, 179, 113), "Sea green"}, {RGB(127, 255, 212), "Aqua"},
    {RGB(125, 158, 192), "Light blue"}, {RGB(128, 0, 128), "Violet"},   {RGB(128, 128, 128), "Grey - 50"},
    {RGB(255, 192, 203), "Pink"},     {RGB(255, 215, 0), "Gold"},       {RGB(255, 255, 0), "Yellow"},
    {RGB(0, 255, 0), "Bright green"}, {RGB(64, 224, 208), "Turquoise"}, {RGB(192, 255, 255), "Skyblue"},
    {RGB(72, 0, 72), "Plum"},         {RGB(192, 192, 192), "Light grey"}, {RGB(255, 228, 225), "Rose"},
    {RGB(210, 180, 140), "Tan"},      {RGB(255, 255, 224), "Light yellow"}, {RGB(152, 251, 152), "Pale green "},
    {RGB(175, 238, 238), "Pale turquoise"}, {RGB(104, 131, 139), "Pale blue"}, {RGB(230, 230, 250), "Lavender"},
    {RGB(255, 255, 255), "White"}};

const StringTableRow kPickerStrings[] = {
    {199, "Plus de couleurs"}, {200, "Noir"},           {201, "Marron"},       {202, "Vert olive"},
    {203, "Vert foncé"},       {204, "Bleu-vert foncé"}, {205, "Bleu foncé"},  {206, "Indigo"},
    {207, "Gris foncé"},       {208, "Rouge foncé"},    {209, "Orange"},       {210, "Marron clair"},
    {211, "Vert"},             {212, "Bleu-vert"},      {213, "Bleu"},         {214, "Bleu gris"},
    {215, "Gris - 60 %"},      {216, "Rouge"},          {217, "Orange clair"}, {218, "Citron vert"},
    {219, "Vert marin"},       {220, "Vert d'eau"},     {221, "Bleu clair"},   {222, "Violet"},
    {223, "Gris - 50 %"},      {224, "Rose"},           {225, "Or"},           {226, "Jaune"},
    {227, "Vert brillant"},    {228, "Turquoise"},      {229, "Bleu ciel"},    {230, "Prune"},
    {231, "Gris - 25 %"},      {232, "Rose saumon"},    {233, "Brun"},         {234, "Jaune clair"},
    {235, "Vert clair"},       {236, "Turquoise clair"}, {237, "Bleu moyen"},  {238, "Lavande"},
    {239, "Blanc"}};

std::array<ColourTableEntry, kColourPaletteCount>& Palette()
{
    static std::array<ColourTableEntry, kColourPaletteCount> table = [] {
        std::array<ColourTableEntry, kColourPaletteCount> t;
        for (int i = 0; i < kColourPaletteCount; ++i)
            t[static_cast<size_t>(i)] = {kDefaults[i].colour, kDefaults[i].name};
        return t;
    }();
    return table;
}

// Flat menus exist from Windows XP on.
int FlatMenuSetting()
{
    const DWORD v = GetVersion();
    const bool nt = !(v & 0x80000000u);
    const int major = LOBYTE(v), minor = HIBYTE(LOWORD(v));
    if (!nt || major < 5 || (major == 5 && minor < 1))
        return 0;
    BOOL flat = FALSE;
    SystemParametersInfo(SPI_GETFLATMENU, 0, &flat, 0);
    return flat ? 1 : 0;
}

CString PadLetters(const CString& s)
{
    CString out = s;
    while (out.GetLength() < 3)
        out += " ";
    return out;
}

} // namespace

int ColourPaletteCount() { return kColourPaletteCount; }

const ColourTableEntry& ColourPaletteEntry(int index)
{
    static const ColourTableEntry none{0, CString()};
    if (index < 0 || index >= kColourPaletteCount)
        return none;
    return Palette()[static_cast<size_t>(index)];
}

int ColourPaletteIndex(COLORREF colour)
{
    for (int i = 0; i < kColourPaletteCount; ++i)
        if (Palette()[static_cast<size_t>(i)].colour == colour)
            return i;
    return -1;
}

void SetColorNames(UINT firstId)
{
    for (int i = 0; i < kColourPaletteCount; ++i) {
        CString name;
        if (firstId == 0 || !AfxLoadString(firstId + static_cast<UINT>(i), name))
            name = kDefaults[i].name;
        if (name.GetLength() > 255)
            name = name.Left(255);
        Palette()[static_cast<size_t>(i)].name = name;
    }
}

void RegisterColourPickerStrings()
{
    static std::once_flag once;
    std::call_once(once, [] {
        CString probe;
        for (const StringTableRow& row : kPickerStrings)
            if (!AfxLoadString(row.id, probe))
                RegisterStringTableUtf8(nullptr, &row, 1);
    });
}

// ---------------------------------------------------------------------------------------------

CColourPickerXP::CColourPickerXP() : defaultColour(GetSysColor(COLOR_APPWORKSPACE)), flatMenus(FlatMenuSetting()) {}

CColourPickerXP::~CColourPickerXP()
{
    buttonTheme.Close();
    editTheme.Close();
    comboTheme.Close();
}

BOOL CColourPickerXP::Create(LPCTSTR caption, DWORD style, const RECT& rect, CWnd* parent, UINT id)
{
    return CButton::Create(caption, (style & ~BS_TYPEMASK) | BS_OWNERDRAW, rect, parent, id);
}

void CColourPickerXP::PreSubclassWindow()
{
    CButton::PreSubclassWindow();
    ModifyStyle(BS_TYPEMASK, BS_OWNERDRAW);
}

COLORREF CColourPickerXP::GetColor(BOOL resolveAutomatic) const
{
    return resolveAutomatic && colour == CLR_AUTOMATIC ? defaultColour : colour;
}

COLORREF CColourPickerXP::GetColor() const { return colour; }

void CColourPickerXP::SetColor(COLORREF c)
{
    colour = c;
    if (m_hWnd)
        Invalidate(FALSE);
}

COLORREF CColourPickerXP::GetDefaultColor() const { return defaultColour; }
void CColourPickerXP::SetDefaultColor(COLORREF c) { defaultColour = c; }
void CColourPickerXP::SetCustomText(LPCTSTR text) { customText = text ? text : ""; }

void CColourPickerXP::SetDefaultText(LPCTSTR text)
{
    defaultText = text ? text : "";
    if (comboLook && colour == CLR_AUTOMATIC && m_hWnd)
        Invalidate(FALSE);
}

void CColourPickerXP::SetTrackSelection(BOOL track) { trackSelection = track ? 1 : 0; }
BOOL CColourPickerXP::GetTrackSelection() const { return trackSelection; }

void CColourPickerXP::SetComboLook(BOOL combo)
{
    comboLook = combo ? 1 : 0;
    if (!m_hWnd)
        return;
    if (comboLook) {
        // The width stays; the height is the font's plus 8 pixels.
        CDC* dc = GetDC();
        TEXTMETRIC tm{};
        if (dc) {
            CFont* old = dc->SelectObject(GetFont());
            dc->GetTextMetrics(&tm);
            dc->SelectObject(old);
            ReleaseDC(dc);
        }
        CRect r;
        GetClientRect(&r);
        constexpr UINT NOMOVE = 0x0002, NOZORDER = 0x0004;
        SetWindowPos(nullptr, 0, 0, r.Width(), tm.tmHeight + 8, NOMOVE | NOZORDER);
    }
    Invalidate(FALSE);
}

BOOL CColourPickerXP::GetComboLook() const { return comboLook; }

void CColourPickerXP::SetValueLetters(LPCTSTR letters)
{
    valueLetters = PadLetters(letters ? letters : "");
    if (comboLook && colour != CLR_AUTOMATIC && m_hWnd)
        Invalidate(FALSE);
}

void CColourPickerXP::SetShowValuesWithName(BOOL show)
{
    showValuesWithName = show ? 1 : 0;
    if (comboLook && colour != CLR_AUTOMATIC && m_hWnd)
        Invalidate(FALSE);
}

BOOL CColourPickerXP::GetShowValuesWithName() const { return showValuesWithName; }

CRect CColourPickerXP::DropDownRect() const
{
    CRect r;
    GetClientRect(&r);
    r.DeflateRect(2, 2);
    r.left = std::max<LONG>(r.left, r.right - r.Height());
    return r;
}

void CColourPickerXP::DrawHot(BOOL)
{
    if (!comboLook || !m_hWnd)
        return;
    const CRect r = DropDownRect();
    InvalidateRect(&r, FALSE);
}

CString CColourPickerXP::ComboText() const
{
    if (colour == CLR_AUTOMATIC)
        return defaultText;
    const CString letters = PadLetters(valueLetters);
    CString values;
    values.Format("%s:%d %s:%d %s:%d", letters.Mid(0, 1).GetString(), GetRValue(colour), letters.Mid(1, 1).GetString(),
                  GetGValue(colour), letters.Mid(2, 1).GetString(), GetBValue(colour));
    const int index = ColourPaletteIndex(colour);
    if (index < 0)
        return values;
    const CString& name = ColourPaletteEntry(index).name;
    if (!showValuesWithName)
        return name;
    CString both;
    both.Format("%s (%s)", name.GetString(), values.GetString());
    return both;
}

void CColourPickerXP::OpenThemes()
{
    if (themesOpened)
        return;
    themesOpened = true;
    buttonTheme.Open(m_hWnd, "BUTTON");
    editTheme.Open(m_hWnd, "EDIT");
    comboTheme.Open(m_hWnd, "COMBOBOX");
}

bool& CColourPickerXP::OwnerRedrawAroundPopup()
{
    static bool around = false;
    return around;
}

void CColourPickerXP::OpenPopup()
{
    popupOpen = 1;
    CRect r;
    GetWindowRect(&r);
    auto* popup = new CColourPalettePopup;
    const UINT id = static_cast<UINT>(GetDlgCtrlID());
    CWnd* owner = OwnerRedrawAroundPopup() ? GetTopLevelOwner() : nullptr;
    if (owner == this)
        owner = nullptr;
    if (owner)
        owner->SendMessage(WM_SETREDRAW, FALSE);
    const BOOL created = popup->Create(CPoint(r.left, r.bottom), colour, this, defaultText, customText);
    if (owner) {
        // WM_NCACTIVATE: the owner's caption stays drawn as active while the pop-up has the focus.
        owner->SendMessage(0x0086, TRUE);
        owner->SendMessage(WM_SETREDRAW, TRUE);
    }
    if (!created) {
        // No pop-up: the picker is not left marked as open.
        delete popup;
        popupOpen = 0;
        return;
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(CPN_DROPDOWN, colour, id);
}

void CColourPickerXP::RegisterHandlers(CHandlerTable& t)
{
    CButton::RegisterHandlers(t);
    t.OnCommandReflect(BN_CLICKED, [this]() {
        OpenPopup();
        return TRUE;
    });
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) {
        if (w == VK_DOWN || w == VK_F4) {
            OpenPopup();
            return LRESULT(0);
        }
        if (w == VK_UP)
            return LRESULT(0);
        return Default();
    });
    t.OnMessage(WM_MOUSEMOVE, [this](WPARAM, LPARAM) {
        if (!hover) {
            hover = 1;
            TRACKMOUSEEVENT tme{sizeof(TRACKMOUSEEVENT), TME_LEAVE, m_hWnd, 0};
            TrackMouseEvent(&tme);
            if (comboLook)
                DrawHot(TRUE);
            else
                Invalidate(FALSE);
        }
        return Default();
    });
    t.OnMessage(WM_MOUSELEAVE, [this](WPARAM, LPARAM) {
        hover = 0;
        if (comboLook)
            DrawHot(FALSE);
        else
            Invalidate(FALSE);
        return Default();
    });
    // From the pop-up.
    t.OnMessage(CPN_SELENDOK, [this](WPARAM w, LPARAM) {
        popupOpen = 0;
        const COLORREF before = colour;
        SetColor(static_cast<COLORREF>(w));
        const UINT id = static_cast<UINT>(GetDlgCtrlID());
        CWnd* parent = GetParent();
        if (parent) {
            parent->SendMessage(CPN_CLOSEUP, w, id);
            parent->SendMessage(CPN_SELENDOK, w, id);
            if (before != colour)
                parent->SendMessage(CPN_SELCHANGE, colour, id);
        }
        return LRESULT(0);
    });
    t.OnMessage(CPN_SELENDCANCEL, [this](WPARAM w, LPARAM) {
        popupOpen = 0;
        SetColor(static_cast<COLORREF>(w));
        const UINT id = static_cast<UINT>(GetDlgCtrlID());
        if (CWnd* parent = GetParent()) {
            parent->SendMessage(CPN_CLOSEUP, w, id);
            parent->SendMessage(CPN_SELENDCANCEL, w, id);
        }
        return LRESULT(0);
    });
    t.OnMessage(CPN_SELCHANGE, [this](WPARAM w, LPARAM) {
        if (trackSelection)
            SetColor(static_cast<COLORREF>(w));
        if (CWnd* parent = GetParent())
            parent->SendMessage(CPN_SELCHANGE, w, static_cast<LPARAM>(GetDlgCtrlID()));
        return LRESULT(0);
    });
    t.OnMessage(WM_SYSCOLORCHANGE, [this](WPARAM, LPARAM) {
        Invalidate(FALSE);
        return Default();
    });
}

void CColourPickerXP::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* target = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!target)
        return;
    OpenThemes();
    const CRect item(dis->rcItem);
    CMemDC dc(target, &item);
    CFont* font = GetFont();
    CFont* oldFont = font ? dc.SelectObject(font) : nullptr;
    const UINT state = dis->itemState;
    const bool pressed = (state & ODS_SELECTED) || (popupOpen && !comboLook);
    const bool focused = (state & ODS_FOCUS) != 0;
    const bool disabled = (state & ODS_DISABLED) != 0;
    const bool themed = CThemeHandle::IsAppThemed() && buttonTheme.Handle();
    CRect r = item;

    // Frame.
    if (themed) {
        if (!comboLook) {
            const int st = disabled ? PBS_DISABLED : pressed ? PBS_PRESSED : hover ? PBS_HOT : focused ? PBS_DEFAULTED : PBS_NORMAL;
            buttonTheme.DrawBackground(dc.m_hDC, BP_PUSHBUTTON, st, &r, nullptr);
            CRect content;
            if (buttonTheme.GetBackgroundContentRect(dc.m_hDC, BP_PUSHBUTTON, st, &r, &content) >= 0)
                r = content;
        } else if (disabled) {
            dc.Draw3dRect(&r, RGB(201, 199, 186), RGB(201, 199, 186));
            r.DeflateRect(1, 1);
        } else {
            const int st = hover ? ETS_HOT : focused ? ETS_FOCUSED : ETS_NORMAL;
            editTheme.DrawBackground(dc.m_hDC, EP_EDITTEXT, st, &r, nullptr);
            CRect content;
            if (editTheme.GetBackgroundContentRect(dc.m_hDC, EP_EDITTEXT, st, &r, &content) >= 0)
                r = content;
        }
    } else if (!comboLook) {
        dc.DrawFrameControl(&r, DFC_BUTTON, DFCS_BUTTONPUSH | (pressed ? static_cast<UINT>(DFCS_PUSHED) : 0u) | (disabled ? static_cast<UINT>(DFCS_INACTIVE) : 0u));
        r.DeflateRect(2, 2);
        if (pressed)
            r.OffsetRect(1, 1);
    } else {
        dc.FillSolidRect(&r, GetSysColor(disabled ? COLOR_BTNFACE : COLOR_WINDOW));
        dc.DrawEdge(&r, EDGE_SUNKEN, BF_RECT | BF_ADJUST);
    }

    // Combo look: the drop-down button at the right, as wide as the control is high.
    if (comboLook) {
        CRect button(std::max<LONG>(r.left, r.right - r.Height()), r.top, r.right, r.bottom);
        if (themed && comboTheme.Handle()) {
            const int st = disabled ? CBXS_DISABLED : pressed ? CBXS_PRESSED : hover ? CBXS_HOT : CBXS_NORMAL;
            comboTheme.DrawBackground(dc.m_hDC, CP_DROPDOWNBUTTON, st, &button, nullptr);
        } else {
            dc.DrawFrameControl(&button, DFC_SCROLL, DFCS_SCROLLDOWN | (pressed ? static_cast<UINT>((DFCS_FLAT | DFCS_PUSHED)) : 0u)
                                                         | (disabled ? static_cast<UINT>(DFCS_INACTIVE) : 0u) | (hover ? static_cast<UINT>(DFCS_HOT) : 0u));
        }
        r.right = button.left;
        if (themed && disabled) {
            dc.Draw3dRect(&r, RGB(245, 244, 234), RGB(245, 244, 234));
            r.DeflateRect(1, 1);
        }
    }

    // Focus.
    if (focused && !pressed) {
        CRect f = r;
        if (comboLook) {
            f.DeflateRect(1, 1);
            const COLORREF hl = GetSysColor(COLOR_HIGHLIGHT);
            dc.FillSolidRect(&f, hl);
            dc.Draw3dRect(&f, hl ^ 0xFFFFFF, hl ^ 0xFFFFFF);
        } else {
            f.DeflateRect(1, 1);
        }
        f.right -= 1;
        dc.SetTextColor(RGB(0, 0, 0));
        dc.SetBkColor(RGB(255, 255, 255));
        dc.DrawFocusRect(&f);
    }

    CRect work = r;
    work.DeflateRect(3, 3);
    if (!comboLook) {
        // The arrow: a small black triangle (grey when disabled) at the right...
        const COLORREF arrow = disabled ? GetSysColor(COLOR_GRAYTEXT) : RGB(0, 0, 0);
        const int ax = work.right - 6, ay = work.top + (work.Height() - 2) / 2;
        dc.FillSolidRect(ax, ay, 5, 1, arrow);
        dc.FillSolidRect(ax + 1, ay + 1, 3, 1, arrow);
        dc.FillSolidRect(ax + 2, ay + 2, 1, 1, arrow);
        // ...with an etched separator left of it.
        CRect sep(ax - 5, work.top, ax - 3, work.bottom);
        dc.DrawEdge(&sep, EDGE_ETCHED, BF_LEFT | (flatMenus ? static_cast<UINT>(BF_FLAT) : 0u));
        work.right = sep.left - 2;
    }

    // The swatch.
    const COLORREF shown = colour == CLR_AUTOMATIC ? defaultColour : colour;
    CRect swatch = work;
    if (comboLook)
        swatch.right = swatch.left + swatch.Height();
    if (!disabled && swatch.Width() > 0 && swatch.Height() > 0) {
        dc.FillSolidRect(&swatch, shown);
        const COLORREF frame = GetSysColor(comboLook && focused ? COLOR_HIGHLIGHTTEXT : COLOR_WINDOWTEXT);
        dc.Draw3dRect(&swatch, frame, frame);
    }

    if (comboLook) {
        CRect text(swatch.right + 4, work.top, work.right, work.bottom);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(GetSysColor(focused ? COLOR_HIGHLIGHTTEXT : disabled ? COLOR_GRAYTEXT : COLOR_WINDOWTEXT));
        if (text.right > text.left)
            dc.DrawText(ComboText(), &text, DT_SINGLELINE | DT_VCENTER | DT_END_ELLIPSIS | DT_NOPREFIX);
    }
    if (oldFont)
        dc.SelectObject(oldFont);
}
