#include "controls/PropertyList.h"

#include "controls/FolderPicker.h"

#include "expressions/ParamLine.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"

#include <cstdlib>

namespace {

constexpr UINT kValueComboId = 712, kValueEditId = 713, kDotsButtonId = 714;
constexpr int kRowHeight = 20;

} // namespace

// ---- CPropEdit

void CPropEdit::RegisterHandlers(CHandlerTable& t)
{
    CEdit::RegisterHandlers(t);
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM l) {
        if ((w == VK_UP || w == VK_DOWN) && GetParent())
            return GetParent()->SendMessage(WM_KEYDOWN, w, l);
        return Default();
    });
}

// ---- CPropertyList

CPropertyList::~CPropertyList() = default;

void CPropertyList::EnsureFont()
{
    if (!m_font.m_hObject)
        m_font.CreatePointFont(80, "MS Sans Serif");
    SetFont(&m_font);
}

void CPropertyList::PreSubclassWindow()
{
    CListBox::PreSubclassWindow();
    EnsureFont();
    // The list box may have measured its rows before it was attached.
    SetItemHeight(0, kRowHeight);
    m_curSel = 0;
}

BOOL CPropertyList::PreCreateWindow(CREATESTRUCT& cs)
{
    cs.style = (cs.style & ~static_cast<LONG>(LBS_SORT)) | LBS_OWNERDRAWFIXED | LBS_NOTIFY;
    return CListBox::PreCreateWindow(cs);
}

int CPropertyList::AddRow(CPropListItem* item)
{
    const int row = AddString("");
    if (row >= 0)
        SetItemDataPtr(row, item);
    return row;
}

CPropListItem* CPropertyList::Row(int row) const
{
    if (row < 0 || row >= GetCount())
        return nullptr;
    const DWORD_PTR d = GetItemData(row);
    return d == static_cast<DWORD_PTR>(static_cast<LONG_PTR>(LB_ERR)) ? nullptr : reinterpret_cast<CPropListItem*>(d);
}

void CPropertyList::DeleteRow(int row)
{
    if (row < 0 || row >= GetCount())
        return;
    delete Row(row);
    DeleteString(static_cast<UINT>(row));
    Invalidate();
}

void CPropertyList::FitNameColumn()
{
    CDC* dc = GetDC();
    if (!dc)
        return;
    CFont* old = dc->SelectObject(&m_font);
    int widest = dc->GetTextExtent("1").cx;
    for (int i = 0; i < GetCount(); ++i)
        if (CPropListItem* item = Row(i); item && !item->name.IsEmpty())
            widest = std::max(widest, static_cast<int>(dc->GetTextExtent(item->name).cx));
    dc->SelectObject(old);
    ReleaseDC(dc);
    m_nameWidth = widest + 8;
    Invalidate();
}

void CPropertyList::MeasureItem(LPMEASUREITEMSTRUCT mis)
{
    if (mis)
        mis->itemHeight = kRowHeight;
}

void CPropertyList::DrawItem(LPDRAWITEMSTRUCT dis)
{
    CDC* dc = dis ? CDC::FromHandle(dis->hDC) : nullptr;
    auto* item = dis ? reinterpret_cast<CPropListItem*>(dis->itemData) : nullptr;
    if (!dc || !item)
        return;
    CRect r(dis->rcItem);
    if (m_nameWidth == 0)
        m_nameWidth = r.Width() / 2;
    CRect name(r.left, r.top, m_nameWidth - 1, r.bottom);
    CRect value(m_nameWidth, r.top, r.right, r.bottom);
    COLORREF text = GetSysColor(COLOR_WINDOWTEXT);
    if (!IsWindowEnabled()) {
        dc->FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
        CRect e = name;
        dc->DrawEdge(&e, EDGE_SUNKEN, BF_RIGHT);
        text = GetSysColor(COLOR_GRAYTEXT);
    } else {
        dc->FillSolidRect(&name, RGB(220, 220, 220));
        if (item->kind == kPropColour)
            dc->FillSolidRect(&value, RgbString2Color(item->value));
        else if (item->kind == kPropFixed)
            dc->FillSolidRect(&value, RGB(220, 220, 220));
        else
            dc->FillSolidRect(&value, GetSysColor(COLOR_WINDOW));
        CRect e = name;
        dc->DrawEdge(&e, EDGE_SUNKEN, BF_BOTTOM | BF_RIGHT);
        e = value;
        dc->DrawEdge(&e, EDGE_SUNKEN, BF_BOTTOM);
    }
    dc->SetBkMode(TRANSPARENT);
    dc->SetTextColor(text);
    name.OffsetRect(3, 3);
    value.OffsetRect(3, 3);
    dc->DrawText(item->name, &name, DT_SINGLELINE | DT_NOPREFIX);
    dc->DrawText(item->value, &value, DT_SINGLELINE | DT_NOPREFIX);
}

void CPropertyList::SetUpEditor()
{
    const int row = m_curSel;
    CPropListItem* item = Row(row);
    if (!item)
        return;
    CRect rect;
    GetItemRect(row, &rect);
    if (m_nameWidth == 0)
        m_nameWidth = rect.Width() / 2;
    rect.left = m_nameWidth;
    if (m_button.m_hWnd && m_button.IsWindowVisible())
        m_button.ShowWindow(SW_HIDE);
    switch (item->kind) {
    case kPropCombo: {
        CRect r = rect;
        r.bottom += 300;
        if (!m_combo.m_hWnd) {
            m_combo.Create(CBS_DROPDOWNLIST | WS_BORDER | WS_VSCROLL | WS_CHILD, r, this, kValueComboId);
            m_combo.SetFont(&m_font);
        }
        m_combo.MoveWindow(rect.left, rect.top, rect.Width(), rect.Height());
        m_combo.ResetContent();
        // Each entry is ended by a bar; text after the last bar is no entry.
        int start = 0;
        for (int bar = item->choices.Find('|'); bar >= 0; bar = item->choices.Find('|', start)) {
            m_combo.AddString(item->choices.Mid(start, bar - start));
            start = bar + 1;
        }
        m_combo.ShowWindow(SW_SHOW);
        m_combo.SetFocus();
        const int j = m_combo.FindStringExact(-1, item->value);
        m_combo.SetCurSel(j != CB_ERR ? j : 0);
        m_editorKind = 0;
        m_combo.ShowDropDown(TRUE);
        break;
    }
    case kPropEdit: {
        m_editedRow = row;
        CRect r = rect;
        r.bottom -= 3;
        if (!m_edit.m_hWnd) {
            m_edit.Create(ES_AUTOHSCROLL | WS_BORDER | WS_CHILD, r, this, kValueEditId);
            m_edit.SetFont(&m_font);
        } else {
            m_edit.MoveWindow(&r);
        }
        m_editorKind = 1;
        m_edit.SetWindowText(item->value);
        m_edit.ShowWindow(SW_SHOW);
        m_edit.SetFocus();
        m_edit.SetSel(0, -1);
        break;
    }
    case kPropFixed:
        break;
    default: {
        m_editedRow = row;
        CRect r = rect;
        if (r.Width() > 25)
            r.left = r.right - 25;
        r.bottom -= 3;
        if (!m_button.m_hWnd) {
            m_button.Create("...", BS_PUSHBUTTON | WS_CHILD, r, this, kDotsButtonId);
            m_button.SetFont(&m_font);
        } else {
            m_button.MoveWindow(&r);
        }
        m_editorKind = 2;
        m_button.ShowWindow(SW_SHOW);
        m_button.SetFocus();
        break;
    }
    }
    if (CWnd* parent = GetParent())
        parent->SendMessage(PLN_EDITORSET, static_cast<WPARAM>(row), 0);
}

void CPropertyList::HideEditor()
{
    CWnd* editors[] = {&m_combo, &m_edit, &m_button};
    if (m_editorKind >= 0 && m_editorKind <= 2 && editors[m_editorKind]->m_hWnd)
        editors[m_editorKind]->ShowWindow(SW_HIDE);
}

void CPropertyList::MoveTo(int row)
{
    if (m_edit.m_hWnd)
        m_edit.ShowWindow(SW_HIDE);
    SetCurSel(row);
    m_curSel = row;
    SetUpEditor();
}

void CPropertyList::WriteValue(const CString& value, bool hideButton)
{
    if (CPropListItem* item = Row(m_editedRow >= 0 ? m_editedRow : m_curSel))
        item->value = value;
    if (hideButton && m_button.m_hWnd) {
        // The toolkit moves the focus off a window it hides (the system leaves it there):
        // that move is no entry into the list.
        m_hidingButton = true;
        m_button.ShowWindow(SW_HIDE);
        m_hidingButton = false;
    }
    Invalidate();
}

void CPropertyList::OnDotsClicked()
{
    CPropListItem* item = Row(m_curSel);
    if (!item)
        return;
    switch (item->kind) {
    case kPropColour: {
        const COLORREF start = item->value.Find("RGB") >= 0 ? RgbString2Color(item->value) : RGB(0, 0, 0);
        CColorDialog dlg(start, CC_FULLOPEN | CC_ANYCOLOR, this);
        if (dlg.DoModal() == IDOK) {
            const COLORREF c = dlg.GetColor();
            CString v;
            v.Format("RGB(%d,%d,%d)", GetRValue(c), GetGValue(c), GetBValue(c));
            WriteValue(v, true);
        }
        break;
    }
    case kPropFont: {
        CFontDialog dlg(nullptr, CF_EFFECTS | CF_SCREENFONTS, nullptr, this);
        if (dlg.DoModal() == IDOK)
            WriteValue(dlg.GetFaceName(), true);
        break;
    }
    case kPropFile: {
        CFileDialog dlg(TRUE, nullptr, nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, item->choices,
                        this);
        dlg.m_ofn.strTitle = "Selectionnez un fichier";
        if (!item->value.IsEmpty()) {
            const int slash = item->value.ReverseFind('\\');
            if (slash >= 0)
                dlg.m_ofn.strInitialDir = item->value.Left(slash);
        }
        if (dlg.DoModal() == IDOK)
            WriteValue(dlg.GetPathName(), true);
        break;
    }
    case kPropFolder: {
        CFolderPickerDialog dlg(item->value, nullptr, this);
        if (dlg.DoModal() == IDOK)
            WriteValue(dlg.folder, true);
        break;
    }
    default:
        break;
    }
}

bool CPropertyList::NearDivider(CPoint p) const
{
    CRect client;
    GetClientRect(&client);
    const int divider = m_nameWidth ? m_nameWidth : client.Width() / 2;
    return std::abs(p.x - divider) <= 5;
}

// The pointer is confined to the window less 10 pixels on each side: the line is clamped there.
int CPropertyList::ClampDrag(int x) const
{
    CRect client;
    GetClientRect(&client);
    return std::clamp(x, static_cast<int>(client.left) + 10, std::max(static_cast<int>(client.left) + 10, static_cast<int>(client.right) - 10));
}

void CPropertyList::InvertLine(int x)
{
    CDC* dc = GetDC();
    if (!dc)
        return;
    const int old = dc->SetROP2(R2_NOT);
    dc->MoveTo(x, m_trackTop);
    dc->LineTo(x, m_trackBottom);
    dc->SetROP2(old);
    ReleaseDC(dc);
}

void CPropertyList::RegisterHandlers(CHandlerTable& t)
{
    CListBox::RegisterHandlers(t);
    t.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        for (int i = 0; i < GetCount(); ++i)
            delete Row(i);
        for (int i = GetCount() - 1; i >= 0; --i)
            SetItemDataPtr(i, nullptr);
        return Default();
    });
    t.OnCommandReflect(LBN_SELCHANGE, [this]() {
        m_curSel = GetCurSel();
        SetUpEditor();
        return FALSE;
    });
    t.OnControl(CBN_SELCHANGE, kValueComboId, [this]() {
        const int i = m_combo.GetCurSel();
        CString v;
        if (i >= 0)
            m_combo.GetLBText(i, v);
        if (CPropListItem* item = Row(m_curSel))
            item->value = v;
    });
    t.OnControl(CBN_KILLFOCUS, kValueComboId, [this]() {
        if (m_combo.GetDroppedState())
            return;   // the open list holds the focus for the combo
        m_combo.ShowWindow(SW_HIDE);
        Invalidate();
    });
    t.OnControl(EN_CHANGE, kValueEditId, [this]() {
        CString v;
        m_edit.GetWindowText(v);
        if (CPropListItem* item = Row(m_editedRow))
            item->value = v;
    });
    t.OnControl(EN_KILLFOCUS, kValueEditId, [this]() {
        m_edit.ShowWindow(SW_HIDE);
        Invalidate();
    });
    t.OnControl(BN_CLICKED, kDotsButtonId, [this]() { OnDotsClicked(); });
    t.OnMessage(WM_KEYDOWN, [this](WPARAM w, LPARAM) {
        if (w == VK_TAB || w == VK_DOWN) {
            if (m_curSel + 1 < GetCount())
                MoveTo(m_curSel + 1);
            return LRESULT(0);
        }
        if (w == VK_UP) {
            if (m_curSel > 0)
                MoveTo(m_curSel - 1);
            return LRESULT(0);
        }
        return Default();
    });
    t.OnMessage(WM_VSCROLL, [this](WPARAM, LPARAM) {
        HideEditor();
        return Default();
    });
    t.OnSetFocus([this](CWnd* old) {
        Default();
        if (old != &m_edit && old != &m_combo && !m_hidingButton)
            SetUpEditor();
    });
    t.OnKillFocus([this](CWnd*) {
        Default();
        if (CWnd* parent = GetParent())
            parent->SendMessage(WM_USER, static_cast<WPARAM>(m_curSel), 0);
    });
    t.OnMouse(WM_LBUTTONDOWN, [this](UINT, CPoint p) {
        if (NearDivider(p)) {
            CRect client;
            GetClientRect(&client);
            m_tracking = true;
            if (m_combo.m_hWnd)
                m_combo.ShowWindow(SW_HIDE);
            if (m_edit.m_hWnd)
                m_edit.ShowWindow(SW_HIDE);
            SetCapture();
            m_trackTop = client.top;
            m_trackBottom = client.bottom;
            m_trackX = p.x;
            InvertLine(m_trackX);
            return;
        }
        BOOL outside = FALSE;
        const UINT row = ItemFromPoint(p, outside);
        if (!outside)
            m_curSel = static_cast<int>(row);
        Default();
    });
    t.OnMouse(WM_MOUSEMOVE, [this](UINT, CPoint p) {
        if (!m_tracking) {
            Default();
            return;
        }
        InvertLine(m_trackX);
        m_trackX = ClampDrag(p.x);
        InvertLine(m_trackX);
    });
    t.OnMouse(WM_LBUTTONUP, [this](UINT, CPoint p) {
        if (!m_tracking) {
            BOOL outside = FALSE;
            const UINT row = ItemFromPoint(p, outside);
            if (!outside)
                m_curSel = static_cast<int>(row);
            Default();
            return;
        }
        m_tracking = false;
        ReleaseCapture();
        InvertLine(m_trackX);
        m_nameWidth = ClampDrag(p.x);
        Invalidate();
    });
}
