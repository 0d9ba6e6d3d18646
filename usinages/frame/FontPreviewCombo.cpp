/*
 * Fills a combo with fonts and paints each entry from two things: its text, a face or file name,
 * and its item data, a font type or 0. FillFonts stores both; MeasureItem and DrawItem read them
 * back to choose the font, and DrawItem also the icon. Measuring has to come before drawing and
 * dropping down, because it gathers the widest name and sample that place DrawItem's second column
 * and set the width of the open list.
 */
#include "frame/FontPreviewCombo.h"

#include "base/filesys.h"
#include "ui/DC.h"
#include "ui/OwnerDraw.h"
#include "ui/PaintDC.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

#include <algorithm>
#include <cstring>

namespace {

constexpr UINT kOutlineIcon = 278, kEngravingIcon = 280;
constexpr int kGap = 10;

// Enumeration callback: data carries the combo as an LPARAM, so FillFonts has to pass its own this
// pointer. The answer 1 keeps the enumeration going; 0 would stop it at this family.
int AddFamily(const LOGFONT* font, const TEXTMETRIC*, DWORD type, LPARAM data)
{
    auto* combo = reinterpret_cast<CFontPreviewCombo*>(data);
    const int i = combo->AddString(font->lfFaceName);
    // AddString answers a negative value when it fails, and that must not reach SetItemData as an
    // index.
    if (i >= 0)
        combo->SetItemData(i, type);
    return 1;
}

} // namespace

void CFontPreviewCombo::RegisterPictures()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    // An outline "T" in blue over a grey one; a single-stroke zigzag for the engraving fonts.
    RegisterBitmapResource(nullptr, kOutlineIcon, 15, 12, [](CDC& dc, int w, int h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        dc.FillSolidRect(1, 1, 7, 2, RGB(128, 128, 128));
        dc.FillSolidRect(4, 1, 2, 9, RGB(128, 128, 128));
        dc.FillSolidRect(6, 2, 8, 2, RGB(0, 0, 192));
        dc.FillSolidRect(9, 2, 2, 9, RGB(0, 0, 192));
    });
    RegisterBitmapResource(nullptr, kEngravingIcon, 15, 12, [](CDC& dc, int w, int h) {
        dc.FillSolidRect(0, 0, w, h, RGB(255, 255, 255));
        CPen pen(PS_SOLID, 1, RGB(160, 0, 0));
        // The old pen goes back before the lambda ends, since the local pen must not be destroyed
        // while the DC still has it selected.
        CPen* old = dc.SelectObject(&pen);
        const POINT zig[] = {{1, 10}, {4, 2}, {7, 10}, {10, 2}, {13, 10}};
        dc.Polyline(zig, 5);
        dc.SelectObject(old);
    });
}

CFontPreviewCombo::CFontPreviewCombo() : sampleColour(GetSysColor(COLOR_WINDOWTEXT)) {}

void CFontPreviewCombo::CreateIcons()
{
    // Both PreSubclassWindow and FillFonts come here; without this test the second call would
    // build the list again.
    if (icons.GetImageCount() > 0)
        return;
    // The pictures have to be registered before LoadBitmapResource can find them below.
    RegisterPictures();
    icons.Create(15, 12, ILC_COLOR24 | ILC_MASK, 2, 0);
    // The order of the ids fixes the image indexes: 0 and 1 are the numbers that DrawItem passes
    // to icons.Draw.
    for (UINT id : {kOutlineIcon, kEngravingIcon}) {
        CBitmap b;
        // White is the mask colour, so the white ground that the painters lay down first becomes
        // transparent over a highlighted row.
        if (LoadBitmapResource(id, b))
            icons.Add(&b, RGB(255, 255, 255));
    }
}

void CFontPreviewCombo::PreSubclassWindow()
{
    CComboBox::PreSubclassWindow();
    CreateIcons();
}

bool CFontPreviewCombo::CreateItemFont(CFont& font, int height, const CString& face)
{
    LOGFONT lf{};
    lf.lfHeight = height;
    lf.lfWeight = 400;
    lf.lfCharSet = DEFAULT_CHARSET;
    lf.lfQuality = ANTIALIASED_QUALITY;
    // Copies at most one character less than the array holds; lf starts zeroed, so a longer face
    // name is cut but still terminated.
    std::strncpy(lf.lfFaceName, face.GetString(), sizeof(lf.lfFaceName) - 1);
    return font.CreateFontIndirect(&lf) != FALSE;
}

void CFontPreviewCombo::FillFonts(LPCTSTR filePattern)
{
    CreateIcons();
    CClientDC screen(nullptr);
    LOGFONT lf{};
    // Charset 0 is ANSI_CHARSET, which limits the enumeration to families that have it.
    // DEFAULT_CHARSET would report a family once for each charset it supports.
    lf.lfCharSet = 0;
    EnumFontFamiliesEx(screen.m_hDC, &lf, AddFamily, reinterpret_cast<LPARAM>(this), 0);
    CFileFind find;
    // A null or empty pattern adds no files and leaves the screen's families alone in the list.
    BOOL more = filePattern && *filePattern ? find.FindFile(filePattern) : FALSE;
    while (more) {
        // FindNextFile has to run before the file's name can be read, and its answer tells whether
        // another file follows; the last file is therefore still handled when more turns FALSE.
        more = find.FindNextFile();
        if (find.IsDirectory() || find.IsDots())
            continue;
        const int i = AddString(find.GetFileName());
        if (i >= 0)
            SetItemData(i, 0);
    }
    SetCurSel(0);
}

void CFontPreviewCombo::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (!mis)
        return;
    CString name;
    if (static_cast<int>(mis->itemID) >= 0 && static_cast<int>(mis->itemID) < GetCount())
        GetLBText(static_cast<int>(mis->itemID), name);
    // Item data 0 marks an engraving file, whose name is no installed face, so its row is measured
    // with "system" instead.
    const bool engraving = static_cast<int>(mis->itemID) >= 0 && GetItemData(static_cast<int>(mis->itemID)) == 0;
    CFont font;
    CreateItemFont(font, fontHeight, engraving ? CString("system") : name);
    CClientDC dc(this);
    CFont* old = dc.SelectObject(&font);
    TEXTMETRIC tm{};
    dc.GetTextMetrics(&tm);
    // Four pixels are added to the font's own height: a tmHeight of 16 gives a row of 20.
    mis->itemHeight = static_cast<UINT>(tm.tmHeight + 4);
    if (style == NameThenSample || style == SampleThenName) {
        const int sample = dc.GetTextExtent(sampleText).cx;
        // In the two-column styles DrawItem writes the name in the control's font, so the name is
        // measured in that font and only the sample in the item's.
        dc.SelectObject(GetFont());
        const int width = dc.GetTextExtent(name).cx;
        // The maxima only grow from item to item, so they cover the whole list once each row has
        // been measured.
        widestName = std::max(widestName, width);
        widestSample = std::max(widestSample, sample);
    } else {
        widestName = 0;
        widestSample = 0;
    }
    dc.SelectObject(old);
}

void CFontPreviewCombo::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    if (!dc)
        return;
    CRect r(dis->rcItem);
    if (dis->itemState & ODS_FOCUS)
        dc->DrawFocusRect(&r);
    const int index = static_cast<int>(dis->itemID);
    // An item id of -1 means that there is no item to paint, as in an empty combo; the focus
    // rectangle is then the whole picture.
    if (index < 0)
        return;
    const bool selected = (dis->itemState & ODS_SELECTED) != 0;
    const bool field = (dis->itemState & ODS_COMBOBOXEDIT) != 0;
    COLORREF text = dc->GetTextColor(), sample = sampleColour;
    if (selected) {
        dc->FillSolidRect(&r, GetSysColor(COLOR_HIGHLIGHT));
        text = sample = GetSysColor(COLOR_HIGHLIGHTTEXT);
    } else {
        dc->FillSolidRect(&r, dc->GetBkColor());
    }
    const int oldMode = dc->SetBkMode(TRANSPARENT);
    // The font type is a set of bits, hence the mask for TrueType. A family with other bits but
    // not this one gets no icon.
    const DWORD_PTR data = GetItemData(index);
    if (data & TRUETYPE_FONTTYPE)
        icons.Draw(dc, 0, CPoint(r.left + 5, r.top + 4), ILD_TRANSPARENT);
    else if (data == 0)
        icons.Draw(dc, 1, CPoint(r.left + 5, r.top + 4), ILD_TRANSPARENT);
    CString name;
    GetLBText(index, name);
    const int left = r.left + 15;
    CFont own;
    CFont* itemFont = nullptr;
    // An engraving file, or a font that can't be created, leaves itemFont null, and draw then
    // keeps the font already in the DC.
    if (style != NameInDialogFont && data != 0 && CreateItemFont(own, fontHeight, name))
        itemFont = &own;
    auto draw = [&](const CString& s, int x, CFont* font, COLORREF colour) {
        CFont* before = font ? dc->SelectObject(font) : nullptr;
        dc->SetTextColor(colour);
        // The right edge is never left of x, so a column that starts beyond a narrow row gives an
        // empty box and not an inverted one.
        CRect box(x, r.top, std::max(x, static_cast<int>(r.right)), r.bottom);
        dc->DrawText(s, &box, DT_SINGLELINE | DT_VCENTER | DT_LEFT | DT_NOPREFIX);
        // Measured while the font is still selected, because the caller places the next column by
        // this width.
        const int width = dc->GetTextExtent(s).cx;
        if (before)
            dc->SelectObject(before);
        return width;
    };
    switch (style) {
    case NameOnly:
        draw(name, left + kGap, itemFont, text);
        break;
    case NameInDialogFont:
        draw(name, left + kGap, nullptr, text);
        break;
    case NameThenSample: {
        const int width = draw(name, left + kGap, nullptr, text);
        // List rows share one column edge, while the selection field sets the sample right after
        // its own name. With r.left 0 and widestName 120, the name starts at 25 and the sample at
        // 15 + 20 + 120 = 155.
        draw(sampleText, left + 2 * kGap + (field ? width : widestName), itemFont, sample);
        break;
    }
    case SampleThenName: {
        const int width = draw(sampleText, left + kGap, itemFont, sample);
        draw(name, left + 2 * kGap + (field ? width : widestSample), nullptr, text);
        break;
    }
    default:
        draw(sampleText, left + kGap, itemFont, sample);
        break;
    }
    dc->SetBkMode(oldMode);
    dc->SetTextColor(text);
}

void CFontPreviewCombo::RegisterHandlers(CHandlerTable& table)
{
    CComboBox::RegisterHandlers(table);
    table.OnCommandReflect(CBN_DROPDOWN, [this]() {
        // Room for the scroll bar and for the 15 pixels that DrawItem leaves before its text. Two
        // columns measuring 120 and 90 then add 120 + 90 + 20 = 230.
        int width = GetSystemMetrics(SM_CXVSCROLL) + 15;
        switch (style) {
        case NameOnly:
        case NameInDialogFont: width += widestName; break;
        case NameThenSample:
        case SampleThenName: width += widestName + widestSample + 2 * kGap; break;
        default: width += widestSample; break;
        }
        SetDroppedWidth(static_cast<UINT>(width));
        return FALSE;
    });
}
