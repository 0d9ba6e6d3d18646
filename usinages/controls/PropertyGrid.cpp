/*
 * Draws a two-column grid of named values in sections and edits the selected value with child
 * windows, popups or dialogs. The current item is remembered by its handle, m_selectedItem, so
 * message handlers look it up again when they run. LayoutRows turns scroll position, splitter and
 * selection into the rectangles that painting, hit testing and the editors rely on, so it has to
 * run after these change. Editors report back through GM_ messages, whose handlers store the value
 * and call ItemChanged to notify the owner. CloseEditors destroys the editor windows, but their
 * objects are kept until OpenEditor next runs or the grid goes.
 */
#include "controls/PropertyGrid.h"

#include "controls/DynDialog.h"
#include "controls/OffscreenDC.h"
#include "controls/PropertyGridEditors.h"
#include "ui/CommonDialogs.h"
#include "ui/DateTimeCtrls.h"
#include "ui/DocView.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"
#include "base/filesys.h"
#include "base/localmem.h"

#include <algorithm>
#include <clocale>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <locale.h>

namespace {

// The timer delays taking over typed text: each GM_EDITTEXTCHANGED restarts it, so the item gets
// the text after 1000 ms without a change, or earlier at GM_EDITDONE.
constexpr UINT_PTR kEditTimer = 1;
constexpr UINT kEditDelay = 1000;

// Reads numbers in the "C" numeric locale, whatever the process's is.
double CStrtod(const char* s, char** end)
{
    // The locale object is created on the first call and kept for the life of the process. With it
    // the decimal separator is a point even where the process locale uses a comma, so "1.5" reads
    // as 1.5 and not as 1.
    static locale_t c = newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr));
    return strtod_l(s, end, c);
}

bool IsPointKind(int kind) { return kind == PIK_POINT3D || kind == PIK_POINT2D; }
bool IsTextKind(int kind) { return kind == PIK_TEXT || kind == PIK_MULTILINE || kind == PIK_FILE || kind == PIK_FOLDER; }

CString Formatted(const PropertyGridItem* item, const char* fallback, double real, int integer)
{
    const CString format = (!item->textList.empty() && !item->textList.front().IsEmpty()) ? item->textList.front() : CString(fallback);
    CString s;
    if (item->kind == PIK_INTEGER)
        s.Format(format.GetString(), integer);
    else
        s.Format(format.GetString(), real);
    return s;
}

// Null and invalid dates are answered before Format is reached. Without a format of its own the
// item uses the locale's date form, with the time added for PIK_DATETIME.
CString DateText(const PropertyGridItem* item)
{
    const COleDateTime& d = item->dateValue;
    if (d.GetStatus() == COleDateTime::null)
        return CString();
    if (d.GetStatus() == COleDateTime::invalid)
        return CString("Invalid DateTime");
    if (!item->textList.empty() && !item->textList.front().IsEmpty())
        return d.Format(item->textList.front().GetString());
    return d.Format(item->kind == PIK_DATE ? "%x" : "%x %X");
}

int ScreenPixelsPerInchY()
{
    CDC* dc = CDC::FromHandle(GetScreenDC());
    return dc ? dc->GetDeviceCaps(LOGPIXELSY) : 96;
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Items.

void PropertyGridItem::KeepReference()
{
    // The cast copies just the PropertyGridValues part into the reference that IsModified compares
    // against. A custom object gets the same request, since IsModified does not look into it.
    referenceValue = static_cast<const PropertyGridValues&>(*this);
    if (kind == PIK_CUSTOM && custom)
        custom->KeepReference();
}

// Compares only the field that belongs to the kind, so left-over values in the others do not
// matter. A change of the undefined flag counts as a modification whatever the value. A custom
// item ends in the default branch and gives false.
bool PropertyGridItem::IsModified() const
{
    const PropertyGridValues& r = referenceValue;
    if (undefined != r.undefined)
        return true;
    switch (kind) {
    case PIK_INTEGER: case PIK_CHOICE: return intValue != r.intValue;
    case PIK_BOOL: return boolValue != r.boolValue;
    case PIK_COLOUR: return colour != r.colour;
    case PIK_REAL: return realValue != r.realValue;
    case PIK_TEXT: case PIK_MULTILINE: case PIK_FILE: case PIK_FOLDER: return textValue != r.textValue;
    case PIK_DATE: case PIK_DATETIME:
        // Two dates that are both null, or both invalid, count as equal: m_dt is compared only
        // when both are valid.
        return dateValue.GetStatus() != r.dateValue.GetStatus() ||
               (dateValue.GetStatus() == COleDateTime::valid && dateValue.m_dt != r.dateValue.m_dt);
    case PIK_FONT: return std::memcmp(&font, &r.font, sizeof font) != 0;
    case PIK_POINT3D: return point[0] != r.point[0] || point[1] != r.point[1] || point[2] != r.point[2];
    case PIK_POINT2D: {
        const double dx = point[0] - r.point[0], dy = point[1] - r.point[1];
        // The limit is the square of 0.0005: a move of 0.0004 gives 1.6e-7 and counts as
        // unchanged, one of 0.0006 gives 3.6e-7 and counts as modified. Z is left out for this
        // kind, while PIK_POINT3D compares its three coordinates exactly.
        return dx * dx + dy * dy >= 2.5e-7;
    }
    default: return false;
    }
}

// The result drives the whole interaction: LayoutRows derives the button area from it, DrawItemRow
// the picture and OpenEditor the kind of editor. Kinds that reach the default, such as PIK_COLOUR
// or PIK_DATETIME, get a "..." button that opens a dialog; EBK_CUSTOM means no button.
int PropertyGridItem::ButtonKind() const
{
    switch (kind) {
    case PIK_CUSTOM: return custom ? custom->GetEditorButtonKind() : EBK_CUSTOM;
    case PIK_TEXT: case PIK_INTEGER: case PIK_REAL: case PIK_POINT3D: case PIK_POINT2D: return EBK_EDIT;
    case PIK_CHOICE: case PIK_BOOL: case PIK_DATE: return EBK_DROPDOWN;
    default: return EBK_ELLIPSIS;
    }
}

// ---------------------------------------------------------------------------------------------
// Grid.

CPropertyGrid::CPropertyGrid()
    : nameTextColour(GetSysColor(COLOR_WINDOWTEXT)), sectionTextColour(GetSysColor(COLOR_WINDOWTEXT)),
      backgroundColour(GetSysColor(COLOR_WINDOW)), bandColour(GetSysColor(COLOR_BTNFACE)),
      highlightColour(GetSysColor(COLOR_HIGHLIGHT)), highlightTextColour(GetSysColor(COLOR_HIGHLIGHTTEXT)),
      valueTextColour(GetSysColor(COLOR_WINDOWTEXT)), disabledTextColour(GetSysColor(COLOR_GRAYTEXT))
{
}

CPropertyGrid::~CPropertyGrid()
{
    // The window is destroyed here and not left to the base class, because handlers that this sets
    // off, such as the one for WM_DESTROY, still use members of this class.
    if (m_hWnd) {
        CloseEditors();
        DestroyWindow();
    }
}

// Takes ownership of an editor made with new: its window goes at once, the object waits in m_dead
// until OpenEditor empties the list. An editor must not be buried twice, so callers clear their
// own pointer first.
void CPropertyGrid::Bury(CWnd* wnd)
{
    if (!wnd)
        return;
    if (wnd->m_hWnd)
        wnd->DestroyWindow();
    // Deleted later: the window may be handling one of its own messages now.
    m_dead.emplace_back(wnd);
}

PropertyGridSection* CPropertyGrid::FindSection(int id) const
{
    for (const auto& s : m_sections)
        if (s->id == id)
            return s.get();
    return nullptr;
}

// A handle of -1 stands for no selection and gives null, so callers can pass m_selectedItem
// untested. The pointer survives later appends, because the sections hold their items by
// unique_ptr, but not ResetContents, which frees them.
PropertyGridItem* CPropertyGrid::FindItem(int handle) const
{
    if (handle < 0)
        return nullptr;
    for (const auto& s : m_sections)
        for (const auto& i : s->items)
            if (i->handle == handle)
                return i.get();
    return nullptr;
}

PropertyGridSection* CPropertyGrid::SectionOf(int handle) const
{
    for (const auto& s : m_sections)
        for (const auto& i : s->items)
            if (i->handle == handle)
                return s.get();
    return nullptr;
}

// insertBefore is a section id, not an index; when no section has it, the new one goes last. Ids
// come from a counter and say nothing about the position: with sections 0 and 1, inserting before
// 0 gives the order 2, 0, 1.
int CPropertyGrid::AddSection(LPCTSTR title, bool collapsed, int insertBefore)
{
    auto s = std::make_unique<PropertyGridSection>();
    s->id = m_sectionCounter++;
    s->title = title ? title : "";
    s->collapsed = collapsed;
    const int id = s->id;
    auto at = std::find_if(m_sections.begin(), m_sections.end(), [&](const auto& x) { return x->id == insertBefore; });
    m_sections.insert(at, std::move(s));
    if (m_hWnd) {
        UpdateScrollBar();
        Invalidate(FALSE);
    }
    return id;
}

// The common end of the methods that add an item. It returns -1 and drops the item when the
// section is unknown or already has that name; the same name in another section is accepted.
// KeepReference runs after the value is filled in, so a new item starts as unmodified.
int CPropertyGrid::Append(int section, std::unique_ptr<PropertyGridItem> item)
{
    PropertyGridSection* s = FindSection(section);
    if (!s)
        return -1;
    for (const auto& i : s->items)
        if (i->name == item->name)
            return -1;
    item->handle = m_itemCounter++;
    item->KeepReference();
    const int handle = item->handle;
    s->items.push_back(std::move(item));
    if (m_hWnd) {
        UpdateScrollBar();
        Invalidate(FALSE);
    }
    return handle;
}

// value is untyped and must point to what the kind expects: a C string for the text kinds, an int
// for PIK_INTEGER and PIK_CHOICE, a bool for PIK_BOOL and so on. A mismatch is not noticed here.
// Null leaves the item's default value.
int CPropertyGrid::AddItem(int section, LPCTSTR name, int kind, const void* value, bool enabled, bool undefined)
{
    if (kind < PIK_CUSTOM || kind > PIK_POINT2D)
        return -1;
    auto item = std::make_unique<PropertyGridItem>();
    item->name = name ? name : "";
    item->kind = kind;
    item->enabled = enabled;
    item->undefined = undefined;
    if (value) {
        switch (kind) {
        // The pointer itself is kept, not a copy of the object, so the custom object must live as
        // long as the item uses it.
        case PIK_CUSTOM: item->custom = static_cast<CPropertyGridCustomItem*>(const_cast<void*>(value)); break;
        case PIK_TEXT: case PIK_MULTILINE: case PIK_FILE: case PIK_FOLDER: item->textValue = static_cast<const char*>(value); break;
        case PIK_INTEGER: case PIK_CHOICE: item->intValue = *static_cast<const int*>(value); break;
        case PIK_REAL: item->realValue = *static_cast<const double*>(value); break;
        case PIK_BOOL: item->boolValue = *static_cast<const bool*>(value); break;
        case PIK_DATE: case PIK_DATETIME: item->dateValue = *static_cast<const COleDateTime*>(value); break;
        case PIK_COLOUR: item->colour = *static_cast<const COLORREF*>(value); break;
        case PIK_FONT: item->font = *static_cast<const LOGFONT*>(value); break;
        // Copies the item's whole point array, so a PIK_POINT2D value must supply a Z as well.
        case PIK_POINT3D: case PIK_POINT2D: std::memcpy(item->point, value, sizeof item->point); break;
        default: break;
        }
    }
    return Append(section, std::move(item));
}

int CPropertyGrid::AddTextItem(int section, LPCTSTR name, LPCTSTR text, bool enabled, bool undefined)
{
    return AddItem(section, name, PIK_MULTILINE, text ? text : "", enabled, undefined);
}

int CPropertyGrid::AddIntegerItem(int section, LPCTSTR name, int value, LPCTSTR format, bool enabled, bool undefined,
                                  int step, int minimum, int maximum)
{
    auto item = std::make_unique<PropertyGridItem>();
    item->name = name ? name : "";
    item->kind = PIK_INTEGER;
    item->intValue = value;
    item->enabled = enabled;
    item->undefined = undefined;
    item->textList.push_back(format ? format : "");
    // With a step of 0 the given minimum and maximum are ignored too.
    if (step != 0) {
        item->step = step;
        item->minimum = minimum;
        item->maximum = maximum;
    }
    return Append(section, std::move(item));
}

int CPropertyGrid::AddDoubleItem(int section, LPCTSTR name, double value, LPCTSTR format, bool enabled, bool undefined,
                                 double step, double minimum, double maximum)
{
    auto item = std::make_unique<PropertyGridItem>();
    item->name = name ? name : "";
    item->kind = PIK_REAL;
    item->realValue = value;
    item->enabled = enabled;
    item->undefined = undefined;
    item->textList.push_back(format ? format : "");
    // Steps up to 0.01 in size are treated like none: with 0.005 the item keeps its default step
    // and limits. OnNotify applies the same threshold.
    if (std::fabs(step) > 0.01) {
        item->step = step;
        item->minimum = minimum;
        item->maximum = maximum;
    }
    return Append(section, std::move(item));
}

int CPropertyGrid::AddComboItem(int section, LPCTSTR name, const std::vector<CString>& choices, int index, bool enabled,
                                bool undefined)
{
    auto item = std::make_unique<PropertyGridItem>();
    item->name = name ? name : "";
    item->kind = PIK_CHOICE;
    // The index is stored unchecked. DisplayText gives an empty text while it lies outside the
    // choices, so -1 can stand for no choice.
    item->intValue = index;
    item->enabled = enabled;
    item->undefined = undefined;
    item->textList = choices;
    return Append(section, std::move(item));
}

int CPropertyGrid::AddBoolItem(int section, LPCTSTR name, bool value, bool enabled, bool undefined)
{
    return AddItem(section, name, PIK_BOOL, &value, enabled, undefined);
}

int CPropertyGrid::AddColourItem(int section, LPCTSTR name, COLORREF colour, bool enabled, bool undefined)
{
    return AddItem(section, name, PIK_COLOUR, &colour, enabled, undefined);
}

int CPropertyGrid::AddPoint3DItem(int section, LPCTSTR name, double x, double y, double z, bool enabled, bool undefined)
{
    const double p[3] = {x, y, z};
    return AddItem(section, name, PIK_POINT3D, p, enabled, undefined);
}

int CPropertyGrid::AddPoint2DItem(int section, LPCTSTR name, double x, double y, double z, bool enabled, bool undefined)
{
    const double p[3] = {x, y, z};
    return AddItem(section, name, PIK_POINT2D, p, enabled, undefined);
}

// The typed getters share one contract: they return false and leave the output untouched for an
// unknown handle, an undefined value or another kind. For PIK_CHOICE the integer is the index into
// the choices.
bool CPropertyGrid::GetIntValue(int handle, int& value) const
{
    const PropertyGridItem* i = FindItem(handle);
    if (!i || i->undefined || (i->kind != PIK_INTEGER && i->kind != PIK_CHOICE))
        return false;
    value = i->intValue;
    return true;
}

bool CPropertyGrid::GetDoubleValue(int handle, double& value) const
{
    const PropertyGridItem* i = FindItem(handle);
    if (!i || i->undefined || i->kind != PIK_REAL)
        return false;
    value = i->realValue;
    return true;
}

bool CPropertyGrid::GetBoolValue(int handle, bool& value) const
{
    const PropertyGridItem* i = FindItem(handle);
    if (!i || i->undefined || i->kind != PIK_BOOL)
        return false;
    value = i->boolValue;
    return true;
}

bool CPropertyGrid::GetColourValue(int handle, COLORREF& value) const
{
    const PropertyGridItem* i = FindItem(handle);
    if (!i || i->undefined || i->kind != PIK_COLOUR)
        return false;
    value = i->colour;
    return true;
}

bool CPropertyGrid::GetPointValue(int handle, double& x, double& y, double& z) const
{
    const PropertyGridItem* i = FindItem(handle);
    if (!i || i->undefined || !IsPointKind(i->kind))
        return false;
    x = i->point[0];
    y = i->point[1];
    z = i->point[2];
    return true;
}

// The value setters are for the program, not the user: they clear the undefined state and repaint,
// but send no GM_ITEMCHANGED. The reference value stays, so the item can count as modified until
// KeepReference is called.
bool CPropertyGrid::SetTextValue(int handle, LPCTSTR text)
{
    PropertyGridItem* i = FindItem(handle);
    if (!i || !IsTextKind(i->kind))
        return false;
    i->textValue = text ? text : "";
    i->undefined = false;
    if (m_hWnd)
        Invalidate(FALSE);
    return true;
}

bool CPropertyGrid::SetDoubleValue(int handle, double value)
{
    PropertyGridItem* i = FindItem(handle);
    if (!i || i->kind != PIK_REAL)
        return false;
    i->realValue = value;
    i->undefined = false;
    if (m_hWnd)
        Invalidate(FALSE);
    return true;
}

bool CPropertyGrid::SetPointValue(int handle, double x, double y, double z)
{
    PropertyGridItem* i = FindItem(handle);
    if (!i || !IsPointKind(i->kind))
        return false;
    i->point[0] = x;
    i->point[1] = y;
    i->point[2] = z;
    i->undefined = false;
    if (m_hWnd)
        Invalidate(FALSE);
    return true;
}

bool CPropertyGrid::SetItemName(int handle, LPCTSTR name)
{
    PropertyGridItem* i = FindItem(handle);
    if (!i)
        return false;
    i->name = name ? name : "";
    if (m_hWnd)
        Invalidate(FALSE);
    return true;
}

bool CPropertyGrid::EnableItem(int handle, bool enable)
{
    PropertyGridItem* i = FindItem(handle);
    if (!i)
        return false;
    i->enabled = enable;
    return true;
}

bool CPropertyGrid::IsItemEnabled(int handle) const
{
    const PropertyGridItem* i = FindItem(handle);
    return i && i->enabled;
}

void CPropertyGrid::SetBoolTexts(LPCTSTR t, LPCTSTR f)
{
    trueText = t ? t : "";
    falseText = f ? f : "";
}

void CPropertyGrid::ResetContents()
{
    m_sections.clear();
    m_sectionCounter = 0;
    m_itemCounter = 0;
    if (m_hWnd) {
        UpdateScrollBar();
        Invalidate(FALSE);
    }
}

void CPropertyGrid::ClearItemSelection()
{
    CloseEditors();
    m_selectedItem = -1;
    m_selectedSection = -1;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Makes the name column as wide as the longest name plus 20 pixels, but at most the parent's
// client width less 10: a name of 95 pixels asks for 115. Names in collapsed sections count too.
// With no items the splitter moves to 0.
void CPropertyGrid::FitNameColumn()
{
    int widest = 0;
    CWnd* parent = GetParent();
    CRect pr(0, 0, 0, 0);
    if (parent)
        parent->GetClientRect(&pr);
    CDC* dc = m_hWnd ? GetDC() : CDC::FromHandle(GetScreenDC());
    CFont* old = (dc && m_font.m_hObject) ? dc->SelectObject(&m_font) : nullptr;
    for (const auto& s : m_sections)
        for (const auto& i : s->items) {
            int w = (dc ? dc->GetTextExtent(i->name).cx : 0) + 20;
            if (parent)
                w = std::min(w, static_cast<int>(pr.Width()) - 10);
            widest = std::max(widest, w);
        }
    if (old)
        dc->SelectObject(old);
    if (m_hWnd && dc)
        ReleaseDC(dc);
    splitX = widest;
    if (m_hWnd)
        Invalidate(FALSE);
}

// Counts the sections as expanded and with their headers, whatever is collapsed or set in
// displayMode: with rows of 15 pixels, two sections of 3 and 4 items need 60 + 75 = 135.
// UpdateScrollBar computes the scroll range separately.
int CPropertyGrid::GetContentHeight() const
{
    int h = 0;
    for (const auto& s : m_sections)
        h += rowHeight * (1 + static_cast<int>(s->items.size()));
    return h;
}

void CPropertyGrid::CollapseAll(bool collapse)
{
    for (auto& s : m_sections)
        s->collapsed = collapse;
    UpdateScrollBar();
    Invalidate(FALSE);
}

// Only stores the font. Initialize uses it when it creates m_font, so it must be given before
// that; once m_font exists, it has no effect.
void CPropertyGrid::SetGridFont(const LOGFONT& lf)
{
    m_givenFont = lf;
    m_fontGiven = true;
}

// ---------------------------------------------------------------------------------------------
// Set-up and layout.

void CPropertyGrid::Initialize()
{
    // May run more than once for a window, from PreSubclassWindow and from WM_CREATE: m_font is
    // created only the first time, while the bold font, row height and splitter position are set
    // again.
    if (!m_hWnd)
        return;
    m_initialized = true;
    CRect rc;
    GetClientRect(&rc);
    splitX = rc.Width() / 2;
    if (!m_font.m_hObject) {
        LOGFONT lf{};
        CFont* parentFont = GetParent() ? GetParent()->GetFont() : nullptr;
        if (m_fontGiven)
            m_font.CreateFontIndirect(&m_givenFont);
        else if (parentFont && parentFont->GetLogFont(&lf))
            m_font.CreateFontIndirect(&lf);
        else
            m_font.CreatePointFont(85, "Tahoma");
    }
    LOGFONT bold{};
    m_font.GetLogFont(&bold);
    bold.lfWeight = 700;
    m_boldFont.DeleteObject();
    m_boldFont.CreateFontIndirect(&bold);
    CDC* dc = GetDC();
    CFont* old = dc->SelectObject(&m_font);
    // One row is the height of a text line plus one pixel, which leaves room for the line
    // DrawItemRow draws at the bottom.
    rowHeight = dc->GetTextExtent("Gg").cy + 1;
    dc->SelectObject(old);
    ReleaseDC(dc);
    // Keeps the grid's painting out of its child windows; otherwise the copy of the whole client
    // area in Paint would cover an open editor and the scroll bar.
    ModifyStyle(0, WS_CLIPCHILDREN);
    CWnd* parent = GetParent();
    // The dialogs of OpenButtonEditor reuse the captions of the parent's own OK and Cancel
    // buttons, so they match its language. Texts set before this point are kept.
    if (okText.IsEmpty()) {
        okText = "OK";
        if (CWnd* b = parent ? parent->GetDlgItem(IDOK) : nullptr)
            b->GetWindowText(okText);
    }
    if (cancelText.IsEmpty()) {
        cancelText = "Cancel";
        if (CWnd* b = parent ? parent->GetDlgItem(IDCANCEL) : nullptr)
            b->GetWindowText(cancelText);
    }
}

void CPropertyGrid::PreSubclassWindow()
{
    CWnd::PreSubclassWindow();
    Initialize();
    if (m_toolTip.Create(this)) {
        m_toolTip.AddTool(this, "");
        m_toolTip.Activate(TRUE);
    }
}

// The bar's window is only hidden when the content fits and may keep its old position. A hidden
// bar therefore counts as position 0; otherwise the rows would be laid out shifted upwards.
int CPropertyGrid::GetScrollPos() const { return m_scrollShown && m_scrollBar.m_hWnd ? m_scrollBar.GetScrollPos() : 0; }

int CPropertyGrid::DrawWidth() const
{
    CRect rc;
    GetClientRect(&rc);
    return rc.Width() - (m_scrollShown ? GetSystemMetrics(SM_CXVSCROLL) : 0);
}

// Has to run after a change in the number of rows shown or their height. Headers and the collapsed
// state count only in displayMode 0: with rows of 15 pixels and sections of 3 and 4 items, the
// second collapsed, the height is 15 + 45 + 15 = 75.
void CPropertyGrid::UpdateScrollBar()
{
    if (!m_hWnd)
        return;
    int h = 0;
    for (const auto& s : m_sections) {
        if (displayMode == 0)
            h += rowHeight;
        if (!s->collapsed || displayMode != 0)
            h += rowHeight * static_cast<int>(s->items.size());
    }
    CRect rc;
    GetClientRect(&rc);
    if (h < rc.Height()) {
        if (m_scrollBar.m_hWnd) {
            m_scrollBar.EnableScrollBar(ESB_DISABLE_BOTH);
            m_scrollBar.ShowScrollBar(FALSE);
        }
        m_scrollShown = false;
        return;
    }
    const int w = GetSystemMetrics(SM_CXVSCROLL);
    if (!m_scrollBar.m_hWnd)
        m_scrollBar.Create(WS_CHILD | SBS_VERT, CRect(rc.right - w, 0, rc.right, rc.bottom), this, IDC_PROPERTYGRID_CHILD);
    m_scrollBar.EnableScrollBar(ESB_ENABLE_BOTH);
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE | SIF_POS, 0, h, static_cast<UINT>(rc.Height()),
                  std::min(m_scrollBar.GetScrollPos(), h), 0};
    m_scrollBar.SetScrollInfo(&si);
    m_scrollBar.ShowScrollBar(TRUE);
    m_scrollShown = true;
}

void CPropertyGrid::SetScrollPosition(int pos)
{
    if (!m_scrollBar.m_hWnd)
        return;
    SCROLLINFO si{sizeof si, SIF_RANGE | SIF_PAGE, 0, 0, 0, 0, 0};
    m_scrollBar.GetScrollInfo(&si, SIF_RANGE | SIF_PAGE);
    // A page is the visible height, so the last position is range minus page: 340 pixels of rows
    // in a 200-pixel window scroll up to 140. Requests outside are clamped, which lets callers
    // pass positions unchecked.
    const int maxPos = std::max(0, si.nMax - static_cast<int>(si.nPage));
    m_scrollBar.SetScrollPos(std::clamp(pos, 0, maxPos));
    Invalidate(FALSE);
}

// Gives the rows their rectangles in client coordinates, starting at minus the scroll position.
// They go stale with scrolling, collapsing, selecting, resizing or moving the splitter. Paint
// walks the sections with the same steps, so a change of row order or height has to be made in
// both.
void CPropertyGrid::LayoutRows()
{
    if (!m_hWnd)
        return;
    const int width = DrawWidth();
    int y = -GetScrollPos();
    const int g = showExpandBoxes ? 8 : -2;
    m_buttonRect.SetRectEmpty();
    auto place = [&](PropertyGridItem* item) {
        item->nameRect.SetRect(0, y, splitX, y + rowHeight);
        int valueRight = width;
        // Only the selected, enabled item has a button. For EBK_EDIT its area is the whole value
        // cell, so a press anywhere in the cell acts as a button press. Other kinds get a square
        // at the right end and a shorter cell: with width 300 and rowHeight 15 the square begins
        // at 285.
        if (item->handle == m_selectedItem && item->enabled && item->ButtonKind() != EBK_CUSTOM) {
            m_buttonRect.SetRect(width - rowHeight, y, width, y + rowHeight);
            if (item->ButtonKind() == EBK_EDIT)
                m_buttonRect.left = splitX;
            else
                valueRight = m_buttonRect.left;
        }
        item->valueRect.SetRect(splitX, y, valueRight, y + rowHeight);
        y += rowHeight;
    };
    // The rectangles are emptied first, so rows of collapsed sections, which are not placed below,
    // cannot be hit by the mouse or the tool tip at their old positions.
    for (auto& s : m_sections) {
        s->boxRect.SetRectEmpty();
        s->titleRect.SetRectEmpty();
        for (auto& i : s->items) {
            i->nameRect.SetRectEmpty();
            i->valueRect.SetRectEmpty();
        }
    }
    if (displayMode == 1) {
        std::vector<PropertyGridItem*> all;
        for (auto& s : m_sections)
            for (auto& i : s->items)
                all.push_back(i.get());
        // The comparison is byte-wise, so "Zoom" comes before "angle"; items of the same name keep
        // their section order.
        std::stable_sort(all.begin(), all.end(), [](const PropertyGridItem* a, const PropertyGridItem* b) {
            return std::strcmp(a->name.GetString(), b->name.GetString()) < 0;
        });
        for (PropertyGridItem* i : all)
            place(i);
        return;
    }
    for (auto& s : m_sections) {
        if (displayMode == 0) {
            if (showExpandBoxes)
                s->boxRect.SetRect(2, y + 4, 11, y + 13);
            s->titleRect.SetRect(g + 6, y, width, y + rowHeight);
            y += rowHeight;
        }
        // Outside displayMode 0 there are no headers to expand a section with, so the collapsed
        // state is ignored.
        if (!s->collapsed || displayMode != 0)
            for (auto& i : s->items)
                place(i.get());
    }
}

// ---------------------------------------------------------------------------------------------
// Painting.

CString CPropertyGrid::FormatPoint(const double point[3], bool withZ)
{
    // Builds a text such as "X1.5 Y-2 Z0" that ApplyEditText can read back. Trailing zeros go
    // first and then the separator, which keeps the loop from eating into the integer part: 10
    // becomes "10.0000", "10." and then "10". The separator may be a comma, depending on the
    // locale.
    CString out;
    const char* labels[] = {"X", " Y", " Z"};
    for (int k = 0; k < (withZ ? 3 : 2); ++k) {
        CString n;
        n.Format("%.4f", point[k]);
        while (!n.IsEmpty() && n[n.GetLength() - 1] == '0')
            n = n.Left(n.GetLength() - 1);
        if (!n.IsEmpty() && n[n.GetLength() - 1] == '.')
            n = n.Left(n.GetLength() - 1);
        if (!n.IsEmpty() && n[n.GetLength() - 1] == ',')
            n = n.Left(n.GetLength() - 1);
        out += labels[k];
        out += n;
    }
    return out;
}

// dc and width serve only to shorten PIK_TEXT, PIK_FILE and PIK_FOLDER values; with a null dc
// these come back unshortened up to 1024 characters. The undefined state is not handled here:
// DrawItemRow tests it before calling.
CString CPropertyGrid::DisplayText(const PropertyGridItem* item, CDC* dc, int width) const
{
    switch (item->kind) {
    case PIK_TEXT: case PIK_FILE: case PIK_FOLDER: {
        char buffer[1025];
        std::strncpy(buffer, item->textValue.GetString(), 1024);
        buffer[1024] = '\0';
        if (dc)
            PathCompactPath(*dc, buffer, static_cast<UINT>(std::max(0, width)));
        return CString(buffer);
    }
    case PIK_MULTILINE: {
        CString s = item->textValue;
        s.Replace("\r\n", "\xB6");
        return s;
    }
    case PIK_INTEGER: return Formatted(item, "%d", 0, item->intValue);
    case PIK_REAL: return Formatted(item, "%g", item->realValue, 0);
    case PIK_CHOICE:
        return (item->intValue >= 0 && item->intValue < static_cast<int>(item->textList.size()))
                   ? item->textList[static_cast<size_t>(item->intValue)]
                   : CString();
    case PIK_BOOL: return item->boolValue ? trueText : falseText;
    case PIK_DATE: case PIK_DATETIME: return DateText(item);
    case PIK_COLOUR: {
        CString s;
        s.Format("%d; %d; %d", GetRValue(item->colour), GetGValue(item->colour), GetBValue(item->colour));
        return s;
    }
    case PIK_FONT: {
        CString s;
        // A negative lfHeight is the character height in pixels and is turned into points: -16 at
        // 96 pixels per inch gives 16 * 72 / 96 = 12.
        s.Format("%s; %dpt", item->font.lfFaceName, -MulDiv(item->font.lfHeight, 72, ScreenPixelsPerInchY()));
        return s;
    }
    case PIK_POINT3D: return FormatPoint(item->point, true);
    case PIK_POINT2D: return FormatPoint(item->point, false);
    default: return CString();
    }
}

// Differs from what is drawn: text, file and folder values come back whole, a font gives only its
// face name and a PIK_BOOL item an empty text. UpdateToolTip shows it for the value cell, where
// the row may cut the text off.
CString CPropertyGrid::GetItemValueText(int handle) const
{
    const PropertyGridItem* item = FindItem(handle);
    if (!item)
        return CString();
    switch (item->kind) {
    case PIK_MULTILINE: case PIK_INTEGER: case PIK_REAL: case PIK_CHOICE: case PIK_DATE: case PIK_DATETIME:
    case PIK_COLOUR: case PIK_POINT3D: case PIK_POINT2D:
        return DisplayText(item, nullptr, 0);
    case PIK_FONT: return CString(item->font.lfFaceName);
    case PIK_BOOL: return CString();
    default: return item->textValue;
    }
}

// LayoutRows must have run, because the value cell is read from the item. g sets the left indent:
// with expand boxes it is 8, so c is 10, the shaded margin is 14 pixels wide and names begin at
// 18; without them g is -2, the margin is 4 and names begin at 8.
void CPropertyGrid::DrawItemRow(CDC& dc, PropertyGridItem* item, int y, int width, int g)
{
    const int c = g + 2;
    const CRect row(0, y, width, y + rowHeight);
    if (shadeBands)
        dc.FillSolidRect(0, y, c + 4, rowHeight, bandColour);
    CPen band(PS_SOLID, 1, bandColour);
    CPen* oldPen = dc.SelectObject(&band);
    if (drawRowLines) {
        dc.MoveTo(0, row.bottom - 1);
        dc.LineTo(width, row.bottom - 1);
    }
    if (drawColumnLine) {
        dc.MoveTo(splitX, y);
        dc.LineTo(splitX, row.bottom);
    }
    dc.SelectObject(oldPen);
    const bool selected = item->handle == m_selectedItem;
    const int kind = item->ButtonKind();
    if (selected && item->enabled && kind != EBK_CUSTOM) {
        CRect b(width - rowHeight, y, width, y + rowHeight);
        if (kind == EBK_DROPDOWN) {
            dc.DrawFrameControl(&b, DFC_SCROLL, DFCS_SCROLLDOWN | (m_buttonPushed ? DFCS_PUSHED : 0));
        } else if (kind == EBK_ELLIPSIS) {
            dc.DrawFrameControl(&b, DFC_BUTTON, DFCS_BUTTONPUSH | (m_buttonPushed ? DFCS_PUSHED : 0));
            CFont* old = dc.SelectObject(&m_boldFont);
            dc.SetBkMode(TRANSPARENT);
            dc.SetTextColor(GetSysColor(COLOR_BTNTEXT));
            dc.DrawText("...", -1, &b, DT_CENTER | DT_VCENTER | DT_SINGLELINE | DT_NOPREFIX);
            dc.SelectObject(old);
        }
    }
    const CRect valueCell = item->valueRect;
    dc.SetBkMode(TRANSPARENT);
    CFont* oldFont = dc.SelectObject(&m_font);
    if (selected) {
        dc.FillSolidRect(c + 4, y, splitX - (c + 4), rowHeight - (drawRowLines ? 1 : 0), highlightColour);
        dc.SetTextColor(highlightTextColour);
    } else {
        dc.SetTextColor(item->enabled ? nameTextColour : disabledTextColour);
    }
    CRect nr(c + 8, y, splitX - 1, y + rowHeight);
    dc.DrawText(item->name, &nr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    // Two independent switches make the value bold: boldModified for values that differ from the
    // reference and boldEnabled for enabled items. The name stays in the normal font.
    const bool bold = (boldModified && item->IsModified()) || (boldEnabled && item->enabled);
    dc.SelectObject(bold ? &m_boldFont : &m_font);
    dc.SetTextColor(item->enabled ? valueTextColour : disabledTextColour);
    CRect vr(valueCell.left + 4, y, valueCell.right, y + rowHeight);
    if (item->kind == PIK_CUSTOM && item->custom) {
        // A custom object draws with the grid's DC; restoring the saved state undoes the fonts,
        // colours or clipping it leaves behind.
        const int saved = dc.SaveDC();
        item->custom->DrawItem(dc, valueCell, selected);
        dc.RestoreDC(saved);
    } else if (item->undefined) {
        dc.DrawText(undefinedText, &vr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    } else {
        if (item->kind == PIK_COLOUR) {
            CRect swatch(valueCell.left + 4, y + 3, valueCell.left + 4 + rowHeight, y + rowHeight - 2);
            CBrush frame(nameTextColour);
            dc.FrameRect(&swatch, &frame);
            CRect inner = swatch;
            inner.DeflateRect(1, 1);
            dc.FillSolidRect(&inner, item->colour);
            vr.left = swatch.right + 6;
        }
        dc.DrawText(DisplayText(item, &dc, vr.Width()), &vr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_END_ELLIPSIS);
    }
    dc.SelectObject(oldFont);
}

// The drawing goes into mem, whose destructor copies the picture to target, so the early returns
// below still show what was drawn.
void CPropertyGrid::Paint(CDC& target)
{
    CRect rc;
    GetClientRect(&rc);
    CMemDC mem(&target, &rc, backgroundColour, backgroundColour);
    CDC& dc = mem;
    // Needed for a printing target: there CMemDC fills with the target's own background colour,
    // not with the one passed in.
    dc.FillSolidRect(&rc, backgroundColour);
    LayoutRows();
    if (m_sections.empty()) {
        CRect er = rc;
        er.top += 10;
        er.DeflateRect(rc.Width() / 4, 0);
        CFont* old = dc.SelectObject(&m_font);
        dc.SetBkMode(TRANSPARENT);
        dc.SetTextColor(nameTextColour);
        dc.DrawText(emptyText, &er, DT_CENTER | DT_WORDBREAK | DT_NOPREFIX);
        dc.SelectObject(old);
        return;
    }
    const int width = DrawWidth();
    const int g = showExpandBoxes ? 8 : -2;
    // Rows partly in view count as visible: with rowHeight 15 a row at -14 is drawn, one at -15 is
    // not.
    auto visible = [&](int y) { return y + rowHeight > 0 && y < rc.bottom; };
    if (displayMode == 1) {
        std::vector<PropertyGridItem*> all;
        for (auto& s : m_sections)
            for (auto& i : s->items)
                all.push_back(i.get());
        std::stable_sort(all.begin(), all.end(), [](const PropertyGridItem* a, const PropertyGridItem* b) {
            return std::strcmp(a->name.GetString(), b->name.GetString()) < 0;
        });
        for (PropertyGridItem* i : all)
            if (visible(i->nameRect.top))
                DrawItemRow(dc, i, i->nameRect.top, width, g);
        return;
    }
    // From here y must advance exactly as in LayoutRows, also for rows that are not drawn, because
    // the value cells come from there.
    int y = -GetScrollPos();
    for (auto& s : m_sections) {
        if (displayMode == 0) {
            if (visible(y)) {
                if (shadeBands)
                    dc.FillSolidRect(0, y, width, rowHeight, bandColour);
                CPen band(PS_SOLID, 1, bandColour);
                CPen* oldPen = dc.SelectObject(&band);
                if (drawRowLines) {
                    dc.MoveTo(0, y);
                    dc.LineTo(width, y);
                    dc.MoveTo(0, y + rowHeight - 1);
                    dc.LineTo(width, y + rowHeight - 1);
                }
                if (drawColumnLine) {
                    dc.MoveTo(splitX, y);
                    dc.LineTo(splitX, y + rowHeight);
                }
                if (showExpandBoxes) {
                    CPen text(PS_SOLID, 1, sectionTextColour);
                    dc.SelectObject(&text);
                    CBrush frame(sectionTextColour);
                    CRect box(2, y + 4, 11, y + 13);
                    dc.FrameRect(&box, &frame);
                    dc.MoveTo(4, y + 8);
                    dc.LineTo(9, y + 8);
                    if (s->collapsed) {
                        dc.MoveTo(6, y + 6);
                        dc.LineTo(6, y + 11);
                    }
                    // The pen named text is destroyed at the end of this block, so it has to be
                    // deselected first.
                    dc.SelectObject(&band);
                }
                dc.SelectObject(oldPen);
                CFont* old = dc.SelectObject(&m_boldFont);
                dc.SetBkMode(TRANSPARENT);
                dc.SetTextColor(sectionTextColour);
                CRect tr(g + 10, y, width, y + rowHeight);
                dc.DrawText(s->title, &tr, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX);
                // m_selectedSection alone is not enough to tell that a header is selected, as
                // NextElement and EditItem also set it for the section of a selected item.
                if (s->id == m_selectedSection && m_selectedItem < 0) {
                    CRect ext = tr;
                    dc.DrawText(s->title, &ext, DT_SINGLELINE | DT_VCENTER | DT_NOPREFIX | DT_CALCRECT);
                    ext.top = y + 1;
                    ext.bottom = y + rowHeight - 1;
                    ext.InflateRect(2, 0);
                    dc.DrawFocusRect(&ext);
                }
                dc.SelectObject(old);
            }
            y += rowHeight;
        }
        if (!s->collapsed || displayMode != 0)
            for (auto& i : s->items) {
                if (visible(y))
                    DrawItemRow(dc, i.get(), y, width, g);
                y += rowHeight;
            }
    }
}

// ---------------------------------------------------------------------------------------------
// Messages.

void CPropertyGrid::RegisterHandlers(CHandlerTable& t)
{
    CWnd::RegisterHandlers(t);
    t.OnMessage(WM_CREATE, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        Initialize();
        return r;
    });
    t.OnPaint([this]() {
        CPaintDC dc(this);
        Paint(dc);
    });
    // Reports the background as erased, since Paint fills the whole client area itself; erasing
    // first would make the grid flicker.
    t.OnMessage(WM_ERASEBKGND, [](WPARAM, LPARAM) { return LRESULT(TRUE); });
    // Without these flags a dialog would use the arrow keys to move between its controls, and
    // OnKeyDown would not see them.
    t.OnMessage(WM_GETDLGCODE, [this](WPARAM, LPARAM) { return Default() | DLGC_WANTARROWS | DLGC_WANTCHARS; });
    t.OnSize([this](UINT, int cx, int cy) {
        if (!m_scrollBar.m_hWnd)
            return;
        const int w = GetSystemMetrics(SM_CXVSCROLL);
        m_scrollBar.MoveWindow(cx - w, 0, w, cy);
        UpdateScrollBar();
        Invalidate(FALSE);
    });
    t.OnMouse(WM_LBUTTONDOWN, [this](UINT f, CPoint p) { OnLButtonDown(f, p); });
    t.OnMouse(WM_LBUTTONUP, [this](UINT f, CPoint p) { OnLButtonUp(f, p); });
    t.OnMouse(WM_MOUSEMOVE, [this](UINT f, CPoint p) { OnMouseMove(f, p); });
    t.OnMouse(WM_LBUTTONDBLCLK, [this](UINT f, CPoint p) { OnLButtonDblClk(f, p); });
    t.OnKey(WM_KEYDOWN, [this](UINT k, UINT, UINT) { OnKeyDown(k); });
    t.OnKey(WM_CHAR, [this](UINT c, UINT, UINT) { OnChar(c); });
    t.OnMessage(WM_VSCROLL, [this](WPARAM w, LPARAM l) {
        if (m_scrollBar.m_hWnd && reinterpret_cast<HWND>(l) == m_scrollBar.m_hWnd)
            OnVScroll(LOWORD(w), static_cast<short>(HIWORD(w)));
        return LRESULT(0);
    });
    t.OnMouseWheel([this](UINT, short delta, CPoint) { return OnMouseWheel(delta); });
    t.OnTimer([this](UINT_PTR id) { OnTimer(id); });
    t.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        CloseEditors();
        return Default();
    });
    // w is the index of the picked entry. For PIK_BOOL the popup lists the true text first, so 0
    // means true. The list is closed even if the selected item no longer has a fitting kind.
    t.OnMessage(GM_CHOICEPICKED, [this](WPARAM w, LPARAM) {
        PropertyGridItem* item = FindItem(m_selectedItem);
        if (item && (item->kind == PIK_BOOL || item->kind == PIK_CHOICE)) {
            if (item->kind == PIK_BOOL)
                item->boolValue = w == 0;
            else
                item->intValue = static_cast<int>(w);
            ItemChanged(item);
        }
        CloseEditors();
        return LRESULT(0);
    });
    // The text is copied, since the sender's string need not outlive the message. SetTimer with
    // the same id restarts the delay, so quick typing leads to one change and not one per key.
    t.OnMessage(GM_EDITTEXTCHANGED, [this](WPARAM w, LPARAM) {
        if (w) {
            m_pendingText = *reinterpret_cast<const CString*>(w);
            m_pending = true;
            SetTimer(kEditTimer, kEditDelay);
        }
        return LRESULT(0);
    });
    // Takes over text that the timer has not applied yet, then closes the editors. With nothing
    // pending it does nothing at all, so the same text is not reported twice.
    t.OnMessage(GM_EDITDONE, [this](WPARAM w, LPARAM) {
        if (!m_pending)
            return LRESULT(0);
        KillTimer(kEditTimer);
        m_pending = false;
        // Copied before CloseEditors destroys the window that the string may belong to.
        const CString text = w ? *reinterpret_cast<const CString*>(w) : m_pendingText;
        if (PropertyGridItem* item = FindItem(m_selectedItem)) {
            bool changed = false;
            if (item->kind == PIK_CUSTOM && item->custom) {
                changed = item->custom->OnItemEdited(text);
            } else {
                ApplyEditText(item, text);
                // For numbers and points an empty text leaves the value as it was, so it is not
                // reported; for PIK_TEXT an empty text is a new value.
                changed = item->kind == PIK_TEXT ||
                          ((item->kind == PIK_INTEGER || item->kind == PIK_REAL || IsPointKind(item->kind)) && !text.IsEmpty());
            }
            if (changed)
                ItemChanged(item);
        }
        CloseEditors();
        return LRESULT(0);
    });
    t.OnMessage(GM_DATEPICKED, [this](WPARAM, LPARAM) {
        PropertyGridItem* item = FindItem(m_selectedItem);
        auto* cal = dynamic_cast<CPropertyGridMonthCalCtrl*>(m_popup);
        COleDateTime d;
        if (item && item->kind == PIK_DATE && cal && cal->m_hWnd && cal->GetCurSel(d)) {
            item->dateValue = d;
            ItemChanged(item);
        }
        CloseEditors();
        return LRESULT(0);
    });
    // Shared by both point messages; w points to coordinates that fill the item's whole point
    // array. GM_SETPOINTVALUE is accepted only for a point item.
    auto setPoint = [this](UINT message, WPARAM w) {
        // Messages without a point (the pick's end) change nothing.
        if (!w)
            return;
        PropertyGridItem* item = FindItem(m_selectedItem);
        if (!item || (message == GM_SETPOINTVALUE && !IsPointKind(item->kind)))
            return;
        std::memcpy(item->point, reinterpret_cast<const double*>(w), sizeof item->point);
        ItemChanged(item);
        if (CWnd* owner = GetNotifyTarget())
            owner->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRID_POINTEDITEND, 0), reinterpret_cast<LPARAM>(m_hWnd));
        CloseEditors();
    };
    t.OnMessage(GM_SETPOINT, [setPoint](WPARAM w, LPARAM) {
        setPoint(GM_SETPOINT, w);
        return LRESULT(0);
    });
    t.OnMessage(GM_SETPOINTVALUE, [setPoint](WPARAM w, LPARAM) {
        setPoint(GM_SETPOINTVALUE, w);
        return LRESULT(0);
    });
    t.OnMessage(GM_NOSELECTION, [this](WPARAM, LPARAM) {
        if (m_selectedItem < 0)
            if (CWnd* owner = GetNotifyTarget())
                owner->SendMessage(GM_NOSELECTION, 0, 0);
        return LRESULT(0);
    });
}

// The edit, the spin, the pick button and the scroll bar share one control id, so the window
// handle decides whether the click came from the pick button.
BOOL CPropertyGrid::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The pick button (control 1000, a click).
    if (LOWORD(wParam) == IDC_PROPERTYGRID_CHILD && HIWORD(wParam) == BN_CLICKED && m_secondary &&
        reinterpret_cast<HWND>(lParam) == m_secondary->m_hWnd) {
        OpenButtonEditor();
        return TRUE;
    }
    return CWnd::OnCommand(wParam, lParam);
}

// Handles the spin arrows. iDelta gives direction and count: an item of 10 with step 5 and a
// maximum of 12 goes to 15 with iDelta 1 and is clamped to 12.
BOOL CPropertyGrid::OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result)
{
    auto* hdr = reinterpret_cast<NMHDR*>(lParam);
    if (hdr && hdr->code == UDN_DELTAPOS && hdr->idFrom == IDC_PROPERTYGRID_CHILD) {
        auto* nm = reinterpret_cast<NMUPDOWN*>(lParam);
        // The spin shows the new value in its buddy first, then the item takes it.
        CPropertyGridSpin* spin = GetSpin();
        if (spin && spin->m_hWnd == hdr->hwndFrom)
            spin->OnDeltaPos(nm);
        PropertyGridItem* item = FindItem(m_selectedItem);
        if (item && item->step > 0.01) {
            if (item->kind == PIK_INTEGER) {
                const double v = std::trunc(item->intValue + item->step * nm->iDelta);
                item->intValue = static_cast<int>(std::clamp(v, std::trunc(item->minimum), std::trunc(item->maximum)));
                ItemChanged(item);
            } else if (item->kind == PIK_REAL) {
                item->realValue = std::clamp(item->realValue + item->step * nm->iDelta, item->minimum, item->maximum);
                ItemChanged(item);
            }
        }
        if (result)
            *result = 0;
        return TRUE;
    }
    return CWnd::OnNotify(wParam, lParam, result);
}

CPropertyGridSpin* CPropertyGrid::GetSpin() const { return dynamic_cast<CPropertyGridSpin*>(m_secondary); }

// Tells the owner about a new value that has already been stored. The owner's handler runs inside
// SendMessage and may rebuild the grid, so item is not touched after it, and callers must not use
// it afterwards either.
void CPropertyGrid::ItemChanged(PropertyGridItem* item)
{
    item->undefined = false;
    const int handle = item->handle;
    if (CWnd* owner = GetNotifyTarget())
        owner->SendMessage(GM_ITEMCHANGED, static_cast<WPARAM>(handle), 0);
    if (m_hWnd)
        Invalidate(FALSE);
}

// The members are cleared before their windows are buried: destroying a window can send messages
// that lead back here, and the second call must find nothing to close. ID_GRID_POINTEDITEND goes
// out for a spin as well as a pick button, as both live in m_secondary.
void CPropertyGrid::CloseEditors()
{
    if (CWnd* editor = m_editor) {
        m_editor = nullptr;
        Bury(editor);
    }
    if (CWnd* popup = m_popup) {
        m_popup = nullptr;
        Bury(popup);
    }
    if (CWnd* secondary = m_secondary) {
        m_secondary = nullptr;
        Bury(secondary);
        if (CWnd* owner = GetNotifyTarget(); owner && m_hWnd)
            owner->SendMessage(WM_COMMAND, MAKEWPARAM(ID_GRID_POINTEDITEND, 0), reinterpret_cast<LPARAM>(m_hWnd));
    }
}

void CPropertyGrid::ToggleSection(PropertyGridSection* s)
{
    s->collapsed = !s->collapsed;
    UpdateScrollBar();
    Invalidate(FALSE);
}

// Decides what a press starts, in this order: the button of the selected item, a custom item's own
// tracking, a new selection, or dragging the splitter. The flags set here tell OnMouseMove and
// OnLButtonUp how to go on.
void CPropertyGrid::OnLButtonDown(UINT, CPoint p)
{
    // Focus moves and editors close while m_selectedItem still names the old item, so text that an
    // editor delivers on closing goes to the item it was typed for.
    SetFocus();
    CloseEditors();
    LayoutRows();
    m_lastMouse = p;
    if (!m_buttonRect.IsRectEmpty() && m_buttonRect.PtInRect(p)) {
        m_buttonHeld = m_buttonPushed = true;
        SetCapture();
        Invalidate(FALSE);
        return;
    }
    PropertyGridItem* sel = FindItem(m_selectedItem);
    if (sel && sel->kind == PIK_CUSTOM && sel->custom && sel->ButtonKind() == EBK_CUSTOM &&
        sel->custom->OnLButtonDown(sel->valueRect, p)) {
        m_customTracking = true;
        SetCapture();
        return;
    }
    // The splitter can be gripped within 2 pixels on either side: with splitX at 120 a press from
    // 118 to 122 starts a drag, and anything else is a selection.
    if (std::abs(p.x - splitX) > 2) {
        m_selectedItem = -1;
        m_selectedSection = -1;
        m_openOnRelease = false;
        bool onHeader = false;
        if (displayMode == 0)
            for (auto& s : m_sections) {
                if (showExpandBoxes && s->boxRect.PtInRect(p)) {
                    ToggleSection(s.get());
                    m_selectedSection = s->id;
                    onHeader = true;
                    break;
                }
                if (s->titleRect.PtInRect(p)) {
                    m_selectedSection = s->id;
                    onHeader = true;
                    break;
                }
            }
        if (!onHeader)
            for (auto& s : m_sections) {
                if (displayMode == 0 && s->collapsed)
                    continue;
                for (auto& i : s->items)
                    if ((i->nameRect.PtInRect(p) || i->valueRect.PtInRect(p)) && (i->enabled || selectDisabled)) {
                        m_selectedItem = i->handle;
                        const int k = i->kind;
                        const int b = i->ButtonKind();
                        // Kinds edited in place or by a drop-down open on a click in the value
                        // cell. Those with a "..." button are just selected, and open by that
                        // button or a double click.
                        m_openOnRelease = k == PIK_TEXT || k == PIK_INTEGER || k == PIK_REAL || k == PIK_CHOICE ||
                                          k == PIK_BOOL || k == PIK_DATE || IsPointKind(k) ||
                                          (k == PIK_CUSTOM && (b == EBK_EDIT || b == EBK_DROPDOWN));
                        goto found;
                    }
            }
    found:
        LayoutRows();
        Invalidate(FALSE);
        return;
    }
    m_splitterDrag = true;
    SetCapture();
    SetCursor(LoadCursor(nullptr, IDC_SIZEWE));
}

void CPropertyGrid::OnMouseMove(UINT, CPoint p)
{
    UpdateToolTip(p);
    PropertyGridItem* sel = FindItem(m_selectedItem);
    if (m_customTracking && sel && sel->custom) {
        sel->custom->OnMouseMove(sel->valueRect, p);
        return;
    }
    if (m_buttonHeld) {
        // Like a normal push button, it comes up when the mouse leaves it, and releasing outside
        // opens nothing.
        const bool inside = m_buttonRect.PtInRect(p) != FALSE;
        if (inside != m_buttonPushed) {
            m_buttonPushed = inside;
            Invalidate(FALSE);
        }
        return;
    }
    if (m_splitterDrag) {
        CRect rc;
        GetClientRect(&rc);
        // Keeps both columns usable: in a 300-pixel window the splitter stays between 60 and 240.
        splitX = std::clamp(static_cast<int>(p.x), static_cast<int>(rc.Width() / 5), static_cast<int>(rc.Width() * 4 / 5));
        m_lastMouse = p;
        Invalidate(FALSE);
        return;
    }
    if (!m_editor && !m_popup)
        SetCursor(LoadCursor(nullptr, std::abs(p.x - splitX) <= 2 ? IDC_SIZEWE : IDC_ARROW));
}

// Ends what OnLButtonDown began. The flags are cleared before an editor or custom object is
// called, because a dialog can bring new mouse messages while this call is still running.
void CPropertyGrid::OnLButtonUp(UINT, CPoint p)
{
    PropertyGridItem* sel = FindItem(m_selectedItem);
    if (m_customTracking) {
        m_customTracking = false;
        ReleaseCapture();
        if (sel && sel->custom)
            sel->custom->OnLButtonUp(sel->valueRect, p);
        return;
    }
    if (m_buttonHeld) {
        m_buttonHeld = false;
        ReleaseCapture();
        const bool inside = m_buttonPushed;
        m_buttonPushed = false;
        Invalidate(FALSE);
        if (inside)
            OpenEditor();
        return;
    }
    if (m_splitterDrag) {
        m_splitterDrag = false;
        ReleaseCapture();
        SetCursor(LoadCursor(nullptr, IDC_ARROW));
        return;
    }
    if (m_openOnRelease) {
        m_openOnRelease = false;
        LayoutRows();
        // A press on the name also selects the item, so the editor opens only if the mouse is
        // released over the value cell.
        if (sel && sel->valueRect.PtInRect(p))
            OpenEditor();
    }
}

// On a header it toggles the section. On a choice it steps on without opening the list: with three
// choices, index 2 goes to (2 + 1) % 3 = 0. Undefined values are not stepped, as there is no value
// to start from.
void CPropertyGrid::OnLButtonDblClk(UINT, CPoint)
{
    if (m_selectedItem < 0) {
        if (PropertyGridSection* s = FindSection(m_selectedSection))
            ToggleSection(s);
        return;
    }
    PropertyGridItem* item = FindItem(m_selectedItem);
    if (!item || !item->enabled)
        return;
    if (item->kind == PIK_BOOL) {
        if (!item->undefined) {
            item->boolValue = !item->boolValue;
            ItemChanged(item);
        }
    } else if (item->kind == PIK_CHOICE) {
        if (!item->undefined && !item->textList.empty()) {
            item->intValue = (item->intValue + 1) % static_cast<int>(item->textList.size());
            ItemChanged(item);
        }
    } else if (item->ButtonKind() == EBK_ELLIPSIS) {
        OpenButtonEditor();
    }
}

void CPropertyGrid::OnKeyDown(UINT key)
{
    // Set only when a header is selected: Left then closes an open section and Right opens a
    // collapsed one. In other cases these keys move like Up and Down.
    PropertyGridSection* s = m_selectedItem < 0 ? FindSection(m_selectedSection) : nullptr;
    switch (key) {
    case VK_TAB: {
        SetFocus();
        CloseEditors();
        NextElement((GetKeyState(VK_SHIFT) & 0x8000) != 0);
        // Unlike the arrow keys, Tab also clicks into the item it reaches, which opens the editor
        // of kinds that open on a click.
        if (m_selectedItem >= 0)
            EditItem(SectionOf(m_selectedItem) ? SectionOf(m_selectedItem)->id : -1, m_selectedItem);
        break;
    }
    case VK_DOWN: NextElement(false); break;
    case VK_UP: NextElement(true); break;
    case VK_LEFT:
        if (s && !s->collapsed && displayMode == 0)
            ToggleSection(s);
        else
            NextElement(true);
        break;
    case VK_RIGHT:
        if (s && s->collapsed && displayMode == 0)
            ToggleSection(s);
        else
            NextElement(false);
        break;
    default: break;
    }
}

void CPropertyGrid::OnChar(UINT ch)
{
    PropertyGridSection* s = m_selectedItem < 0 ? FindSection(m_selectedSection) : nullptr;
    switch (ch) {
    case '*': CollapseAll(false); break;
    case '/': CollapseAll(true); break;
    case '+':
        if (s && s->collapsed)
            ToggleSection(s);
        break;
    case '-':
        if (s && !s->collapsed)
            ToggleSection(s);
        break;
    default: break;
    }
}

// Lists the reachable rows and moves one step among them, wrapping at both ends: from row 0 of 5,
// going back gives (0 + 5 - 1) % 5 = 4. Headers are elements with handle -1; disabled items are
// left out unless selectDisabled is set. With nothing selected it starts at the first or last
// element.
void CPropertyGrid::NextElement(bool previous)
{
    struct Element { int section; int handle; };
    std::vector<Element> elements;
    for (auto& s : m_sections) {
        if (displayMode == 0)
            elements.push_back({s->id, -1});
        if (!s->collapsed || displayMode != 0)
            for (auto& i : s->items)
                if (i->enabled || selectDisabled)
                    elements.push_back({s->id, i->handle});
    }
    if (elements.empty())
        return;
    int current = -1;
    for (size_t k = 0; k < elements.size(); ++k) {
        const Element& e = elements[k];
        if ((m_selectedItem >= 0 && e.handle == m_selectedItem) ||
            (m_selectedItem < 0 && e.handle < 0 && e.section == m_selectedSection))
            current = static_cast<int>(k);
    }
    const int n = static_cast<int>(elements.size());
    int next = 0;
    if (current < 0)
        next = previous ? n - 1 : 0;
    else
        next = previous ? (current + n - 1) % n : (current + 1) % n;
    m_selectedSection = elements[static_cast<size_t>(next)].section;
    m_selectedItem = elements[static_cast<size_t>(next)].handle;
    LayoutRows();
    const CRect row = ElementRect(m_selectedSection, m_selectedItem);
    CRect rc;
    GetClientRect(&rc);
    if (m_scrollShown && (row.top < 0 || row.bottom > rc.bottom))
        SetScrollPosition(row.top);
    Invalidate(FALSE);
}

// Reads the last layout, so LayoutRows must have run since the selection or contents changed.
// Unknown ids give an empty rectangle.
CRect CPropertyGrid::ElementRect(int section, int handle)
{
    if (handle >= 0) {
        if (PropertyGridItem* i = FindItem(handle))
            return CRect(0, i->nameRect.top, DrawWidth(), i->nameRect.bottom);
    } else if (PropertyGridSection* s = FindSection(section)) {
        return CRect(0, s->titleRect.top, DrawWidth(), s->titleRect.bottom);
    }
    return CRect();
}

// Plays a mouse click into the value cell, so the same rules apply as for the user. For an
// EBK_EDIT item the point lies in the button area and the press is a button press; for a drop-down
// item the press sets m_openOnRelease and the release opens the list.
void CPropertyGrid::EditItem(int section, int handle)
{
    m_selectedSection = section;
    m_selectedItem = handle;
    LayoutRows();
    PropertyGridItem* item = FindItem(handle);
    if (!item || item->valueRect.IsRectEmpty())
        return;
    const CPoint p(item->valueRect.left + 10, item->valueRect.top + 5);
    OnLButtonDown(0, p);
    Invalidate(FALSE);
    UpdateWindow();
    OnLButtonUp(0, p);
}

void CPropertyGrid::OnVScroll(UINT code, int pos)
{
    if (code == SB_ENDSCROLL || !m_scrollBar.m_hWnd)
        return;
    CRect rc;
    GetClientRect(&rc);
    const int current = m_scrollBar.GetScrollPos();
    int next = current;
    switch (code) {
    case SB_LINEUP: next = current - rowHeight; break;
    case SB_LINEDOWN: next = current + rowHeight; break;
    case SB_PAGEUP: next = current - rc.Height(); break;
    case SB_PAGEDOWN: next = current + rc.Height(); break;
    case SB_TOP: next = 0; break;
    // Any position past the end will do, as SetScrollPosition clamps it.
    case SB_BOTTOM: next = INT_MAX / 2; break;
    case SB_THUMBPOSITION: case SB_THUMBTRACK: next = pos; break;
    default: return;
    }
    SetScrollPosition(next);
}

BOOL CPropertyGrid::OnMouseWheel(short delta)
{
    if (!m_scrollShown)
        return FALSE;
    // One wheel notch is 120 and scrolls three rows: a delta of -240 gives six rows down. Smaller
    // deltas scroll nothing, but the message still counts as handled.
    const int steps = std::abs(delta / 120) * 3;
    if (steps == 0)
        return TRUE;
    SetScrollPosition(m_scrollBar.GetScrollPos() + (delta > 0 ? -1 : 1) * steps * rowHeight);
    return TRUE;
}

// Applies the text once typing has paused. The editor stays open, unlike at GM_EDITDONE, and
// m_pending is cleared so that a later GM_EDITDONE does not apply the same text again.
void CPropertyGrid::OnTimer(UINT_PTR id)
{
    if (id != kEditTimer)
        return;
    KillTimer(kEditTimer);
    if (!m_pending)
        return;
    m_pending = false;
    PropertyGridItem* item = FindItem(m_selectedItem);
    if (!item)
        return;
    if (item->kind == PIK_CUSTOM && item->custom)
        item->custom->OnItemEdited(m_pendingText);
    else
        ApplyEditText(item, m_pendingText);
    ItemChanged(item);
}

// Stores typed text as the value without notifying anyone; the callers do that. Numbers are read
// as far as the text is numeric, so "12abc" gives 12 and "abc" gives 0. Kinds without a case here
// are left alone.
void CPropertyGrid::ApplyEditText(PropertyGridItem* item, const CString& text)
{
    if (!item)
        return;
    switch (item->kind) {
    case PIK_TEXT:
        item->textValue = text;
        break;
    case PIK_INTEGER:
        if (!text.IsEmpty())
            item->intValue = std::atoi(text.GetString());
        break;
    case PIK_REAL:
        if (!text.IsEmpty())
            item->realValue = CStrtod(text.GetString(), nullptr);
        break;
    case PIK_POINT3D:
    case PIK_POINT2D: {
        if (text.IsEmpty())
            break;
        static const char* runChars = "+-0123456789.,";
        const char* s = text.GetString();
        // Coordinates without a number keep their values.
        for (int k = 0; k < 3 && *s; ++k) {
            // Skips to the next run of number characters that holds a digit, so labels and lone
            // signs are passed over. "X1.5 Y-2" sets X to 1.5 and Y to -2, and Z stays, as the
            // text ends there.
            for (; *s; ++s) {
                const size_t run = std::strspn(s, runChars);
                bool digit = false;
                for (size_t j = 0; j < run; ++j)
                    digit = digit || (s[j] >= '0' && s[j] <= '9');
                if (digit)
                    break;
            }
            if (!*s)
                break;
            const size_t run = std::strspn(s, runChars);
            const std::string number(s, run);
            item->point[k] = CStrtod(number.c_str(), nullptr);
            s += run;
        }
        break;
    }
    default:
        break;
    }
}

// ---------------------------------------------------------------------------------------------
// Editors.

void CPropertyGrid::OpenEditor()
{
    PropertyGridItem* item = FindItem(m_selectedItem);
    if (!item || !item->enabled)
        return;
    // Frees the editors buried since the last opening, so m_dead does not grow with every edit.
    m_dead.clear();
    // The editors take their position from m_buttonRect and valueRect, so the layout must be
    // current.
    LayoutRows();
    switch (item->ButtonKind()) {
    case EBK_EDIT: OpenInPlaceEdit(item); break;
    case EBK_DROPDOWN:
        if (item->kind == PIK_CHOICE || item->kind == PIK_BOOL)
            OpenPopupList(item);
        else if (item->kind == PIK_DATE)
            OpenMonthCalendar(item);
        else if (item->kind == PIK_CUSTOM && item->custom)
            item->custom->ShowDropDown(CRect(splitX, item->valueRect.top, m_buttonRect.right, item->valueRect.bottom));
        break;
    case EBK_ELLIPSIS: OpenButtonEditor(); break;
    default:
        if (item->custom)
            item->custom->OnLButtonUp(item->valueRect, m_lastMouse);
        break;
    }
}

// For EBK_EDIT kinds m_buttonRect covers the value cell. A pick button for points, or a spin for
// numbers with a step, takes a square at its right end. It is created first, since its width is
// taken off the edit; if that fails, the edit gets the full width.
void CPropertyGrid::OpenInPlaceEdit(PropertyGridItem* item)
{
    CRect r = m_buttonRect;
    r.left += 1;
    r.top += 2;
    CString text;
    switch (item->kind) {
    case PIK_TEXT: text = item->textValue; break;
    // Numbers are shown plainly and not in the item's format, because ApplyEditText has to read
    // them back: "R = 5" would give 0. An undefined number starts as an empty text, which leaves
    // the value alone.
    case PIK_INTEGER: if (!item->undefined) text.Format("%d", item->intValue); break;
    case PIK_REAL: if (!item->undefined) text.Format("%g", item->realValue); break;
    case PIK_CUSTOM: if (item->custom) text = item->custom->GetStringForInPlaceEdit(); break;
    case PIK_POINT3D: text = FormatPoint(item->point, true); break;
    case PIK_POINT2D: text = FormatPoint(item->point, false); break;
    default: break;
    }
    const int side = r.Height();
    if (IsPointKind(item->kind)) {
        auto* pick = new CButton;
        const CRect pr(r.right - side, r.top, r.right, r.bottom);
        if (pick->Create("Pick point\nPick point", WS_CHILD | BS_PUSHBUTTON | BS_ICON | BS_CENTER | BS_FLAT, pr, this,
                         IDC_PROPERTYGRID_CHILD)) {
            RegisterPropertyGridResources();
            pick->SetIcon(LoadIconResource(IDI_PICK_POINT));
            pick->ShowWindow(SW_SHOW);
            m_secondary = pick;
            r.right -= side;
        } else {
            delete pick;
        }
    } else if ((item->kind == PIK_INTEGER || item->kind == PIK_REAL) && std::fabs(item->step) > 0.001) {
        auto* spin = new CPropertyGridSpin;
        spin->m_min = item->minimum;
        spin->m_max = item->maximum;
        spin->m_step = item->step;
        const CRect sr(r.right - side, r.top, r.right, r.bottom);
        if (spin->Create(WS_CHILD | UDS_ARROWKEYS, sr, this, IDC_PROPERTYGRID_CHILD)) {
            UDACCEL accel{0, 1};
            spin->SetAccel(1, &accel);
            spin->ShowWindow(SW_SHOW);
            m_secondary = spin;
            r.right -= side;
        } else {
            delete spin;
        }
    }
    auto* edit = new CPropertyGridEdit;
    edit->m_initialText = text;
    edit->m_requestedRect = r;
    edit->m_background = backgroundColour;
    edit->m_text = nameTextColour;
    if (!edit->Create(WS_CHILD | ES_AUTOHSCROLL, r, this, IDC_PROPERTYGRID_CHILD)) {
        delete edit;
        return;
    }
    m_editor = edit;
    edit->SetFont(&m_font);
    edit->SetWindowText(text);
    // The spin exists already, but its buddy had to wait until the edit was created.
    if (CPropertyGridSpin* spin = GetSpin()) {
        spin->SetBuddy(edit);
        spin->SetRangeAndStep(spin->m_min, spin->m_max, spin->m_step);
    }
    edit->ShowWindow(SW_SHOW);
    edit->SetFocus();
    edit->SetSel(0, -1);
}

void CPropertyGrid::OpenPopupList(PropertyGridItem* item)
{
    auto* list = new CPropertyGridCombo;
    if (item->kind == PIK_BOOL) {
        // The order matters: the handler of GM_CHOICEPICKED takes index 0 as true.
        list->m_entries = {trueText, falseText};
        if (!item->undefined)
            list->m_selected = item->boolValue ? 0 : 1;
    } else {
        list->m_entries = item->textList;
        if (!item->undefined)
            list->m_selected = item->intValue;
    }
    list->m_font = &m_font;
    list->m_background = backgroundColour;
    list->m_textColour = nameTextColour;
    list->m_highlight = highlightColour;
    list->m_highlightText = highlightTextColour;
    CRect r(splitX, item->valueRect.bottom, m_buttonRect.right, item->valueRect.bottom + 100);
    ClientToScreen(&r);
    // Set before Open, so that a message sent while the popup opens already finds it in m_popup; a
    // failed Open takes it back.
    m_popup = list;
    if (!list->Open(this, r)) {
        m_popup = nullptr;
        delete list;
    }
}

void CPropertyGrid::OpenMonthCalendar(PropertyGridItem* item)
{
    auto* cal = new CPropertyGridMonthCalCtrl;
    CRect r(splitX, item->valueRect.bottom, m_buttonRect.right, item->valueRect.bottom + 100);
    ClientToScreen(&r);
    m_popup = cal;
    if (!cal->Open(this, r, item->dateValue)) {
        m_popup = nullptr;
        delete cal;
    }
}

namespace {

int BrowseCallback(HWND hwnd, UINT message, LPARAM, LPARAM data)
{
    // The folder dialog sends this once it is ready to accept a selection. With TRUE, data is a
    // path string and not an item id list.
    if (message == BFFM_INITIALIZED && data)
        ::SendMessage(hwnd, BFFM_SETSELECTION, TRUE, data);
    return 0;
}

} // namespace

// Runs the dialog for the selected item and returns whether a new value was accepted. The grid's
// own dialogs work on copies or hand over their result afterwards, so cancelling leaves the item
// as it was.
bool CPropertyGrid::OpenButtonEditor()
{
    PropertyGridItem* item = FindItem(m_selectedItem);
    if (!item || !item->enabled)
        return false;
    CWnd* parent = GetParent();
    bool accepted = false;
    switch (item->kind) {
    case PIK_MULTILINE: {
        CDynDialogEx dlg(parent);
        dlg.SetWindowTitle(item->name);
        dlg.SetFont(&m_font);
        dlg.SetUseSystemButtons(false);
        CString text = item->textValue;
        const RECT er{7, 7, 200, 100}, ok{56, 106, 106, 120}, cancel{110, 106, 160, 120};
        dlg.AddDlgControl("EDIT", "", 0x503110C4, 0x200, &er, &text);
        dlg.AddDlgControl("BUTTON", okText, 0x50010000, 0, &ok, nullptr, IDOK);
        dlg.AddDlgControl("BUTTON", cancelText, 0x50010000, 0, &cancel, nullptr, IDCANCEL);
        if (dlg.DoModal() == IDOK) {
            item->textValue = text;
            accepted = true;
        }
        break;
    }
    case PIK_DATETIME: {
        CDynDialogEx dlg(parent);
        dlg.SetWindowTitle(item->name);
        dlg.SetFont(&m_font);
        dlg.SetUseSystemButtons(false);
        COleDateTime date = item->dateValue;
        const COleDateTime& d = item->dateValue;
        // The time picker needs a real time to start with, so the current one is used when the
        // item has no valid date.
        CTime time = d.GetStatus() == COleDateTime::valid
                         ? CTime(d.GetYear(), d.GetMonth(), d.GetDay(), d.GetHour(), d.GetMinute(), d.GetSecond())
                         : CTime::GetCurrentTime();
        const RECT dl{7, 3, 60, 12}, tl{67, 3, 120, 12}, dp{7, 13, 60, 26}, tp{67, 13, 120, 26};
        const RECT ok{7, 37, 60, 51}, cancel{67, 37, 120, 51};
        dlg.AddDlgControl("STATIC", dateLabel, WS_CHILD | WS_VISIBLE, 0, &dl);
        dlg.AddDlgControl("STATIC", timeLabel, WS_CHILD | WS_VISIBLE, 0, &tl);
        dlg.AddDlgControl("SysDateTimePick32", "", 0x50010020, 0, &dp, &date);
        dlg.AddDlgControl("SysDateTimePick32", "", 0x50010029, 0, &tp, &time);
        dlg.AddDlgControl("BUTTON", okText, 0x50010000, 0, &ok, nullptr, IDOK);
        dlg.AddDlgControl("BUTTON", cancelText, 0x50010000, 0, &cancel, nullptr, IDCANCEL);
        if (dlg.DoModal() == IDOK) {
            COleDateTime v;
            // Joins the day from one picker with the time from the other. SetDateTime returns
            // non-zero when the parts make no valid date, and the value is then marked invalid.
            if (v.SetDateTime(date.GetYear(), date.GetMonth(), date.GetDay(), time.GetHour(), time.GetMinute(),
                              time.GetSecond()) != 0)
                v.SetStatus(COleDateTime::invalid);
            item->dateValue = v;
            accepted = true;
        }
        break;
    }
    case PIK_FILE: {
        const CString filter = item->textList.empty() ? CString() : item->textList.front();
        CFileDialog dlg(TRUE, nullptr, item->textValue, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                        filter.IsEmpty() ? nullptr : filter.GetString(), parent);
        if (dlg.DoModal() == IDOK) {
            item->textValue = dlg.GetPathName();
            accepted = true;
        }
        break;
    }
    case PIK_FOLDER: {
        const CString title = item->textList.empty() ? CString() : item->textList.front();
        BROWSEINFO bi;
        bi.hwndOwner = parent ? parent->m_hWnd : nullptr;
        bi.lpszTitle = title;
        bi.ulFlags = 0x49;
        bi.lpfn = &BrowseCallback;
        // BrowseCallback gets this pointer, so textValue must not change while the dialog is open.
        bi.lParam = reinterpret_cast<LPARAM>(item->textValue.GetString());
        if (LPITEMIDLIST list = SHBrowseForFolder(&bi)) {
            char path[MAX_PATH];
            if (SHGetPathFromIDList(list, path) && path[0]) {
                item->textValue = path;
                accepted = true;
            }
            // The shell allocates the id list and leaves it to the caller to free, also when it
            // has no file path.
            CoTaskMemFree(list);
        }
        break;
    }
    case PIK_COLOUR: {
        CColorDialog dlg(item->colour, 0, parent);
        if (dlg.DoModal() == IDOK) {
            item->colour = dlg.GetColor();
            accepted = true;
        }
        break;
    }
    case PIK_FONT: {
        LOGFONT lf = item->font;
        CFontDialog dlg(&lf, CF_SCREENFONTS | CF_EFFECTS | CF_INITTOLOGFONTSTRUCT, nullptr, parent);
        if (dlg.DoModal() == IDOK) {
            dlg.GetCurrentFont(&item->font);
            accepted = true;
        }
        break;
    }
    case PIK_POINT3D:
    case PIK_POINT2D:
        // The owner carries out the pick: this message only asks for it, and the coordinates
        // arrive as GM_SETPOINT or GM_SETPOINTVALUE. Nothing is accepted at this point, hence
        // false.
        if (CWnd* owner = GetNotifyTarget())
            owner->SendMessage(GM_PICKPOINT, static_cast<WPARAM>(item->handle), 0);
        return false;
    case PIK_CUSTOM:
        accepted = item->custom && item->custom->OnEditItem();
        break;
    default:
        break;
    }
    // A dialog runs its own message loop, and selection or contents may have changed meanwhile.
    // ItemChanged runs only if the selected handle still leads to the same item.
    if (accepted && FindItem(m_selectedItem) == item)
        ItemChanged(item);
    return accepted;
}

// Uses the rectangles of the last layout and shows the name or the value, whichever the mouse is
// over. Outside the rows the tip is empty.
void CPropertyGrid::UpdateToolTip(CPoint p)
{
    if (!m_toolTip.m_hWnd)
        return;
    int handle = -1;
    bool onName = false;
    for (auto& s : m_sections)
        for (auto& i : s->items) {
            if (i->nameRect.PtInRect(p)) {
                handle = i->handle;
                onName = true;
            } else if (i->valueRect.PtInRect(p)) {
                handle = i->handle;
            }
        }
    // Runs on each mouse move, so the tip is changed only when the mouse enters another cell.
    if (handle == m_tipHandle && onName == m_tipOnName)
        return;
    m_tipHandle = handle;
    m_tipOnName = onName;
    const PropertyGridItem* item = FindItem(handle);
    m_toolTip.UpdateTipText(item ? (onName ? item->name : GetItemValueText(handle)) : CString(), this);
}
