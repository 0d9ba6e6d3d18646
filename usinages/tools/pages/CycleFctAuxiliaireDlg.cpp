// The window of the auxiliary-function page, dialog 556 "Ajout fonction auxiliaire": the type
// combo, the function's rows in a property list and "Pt Debut", the start point of a move
// picked in the view with the page and the list dialog out of the way.
#include "tools/FctAuxDefUsi.h"

#include <cstdio>

#include "base/strtable.h"
#include "controls/PropertyList.h"
#include "frame/MainFrame.h"
#include "tools/ToolImages.h"
#include "tools/pages/PageControls.h"
#include "ui/Controls.h"
#include "ui/Resources.h"

namespace {

// The pick of "Pt Debut": one page picks at a time.
struct FaPickState {
    CCycleFctAuxiliaire* page = nullptr;
    CWnd* hidden = nullptr;   // the page's window
    CWnd* list = nullptr;     // the window holding the page (the list dialog), hidden too
};
FaPickState g_faPick;

bool FaStartPointPicked(DWORD)
{
    FaPickState s = g_faPick;
    g_faPick = FaPickState();
    if (s.list && s.list->GetSafeHwnd())
        s.list->ShowWindow(SW_SHOW);
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    CPick* pick = PagePick_Resume(s.hidden, doc, frame);
    if (CVector p; s.page && PagePick_Point(pick, nullptr, doc, p))
        s.page->SetStartPoint(p.x, p.y, p.z);
    PagePick_End(s.hidden, frame, doc);
    return true;
}

CPropertyList* FaRows(const std::unique_ptr<CListBox>& list)
{
    return list && list->m_hWnd ? static_cast<CPropertyList*>(list.get()) : nullptr;
}

} // namespace

void CCycleFctAuxiliaire::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Ajout fonction auxiliaire").Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, "Type : ", 50).Combo(IDC_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 200)
        .Button(IDC_START_POINT, "Pt Debut", BS_PUSHBUTTON | WS_TABSTOP, 80);
    t.Row().List(IDC_ROWS, LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER, 340, 150);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

BOOL CCycleFctAuxiliaire::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (CComboBox* combo = PageCombo(this, IDC_TYPE)) {
        combo->ResetContent();
        for (int k = 0; k < FCT_KIND_COUNT; ++k)
            combo->AddString(KindName(k));
        combo->SetCurSel(kind < FCT_KIND_COUNT ? kind : -1);
    }
    ToolImages_Register();
    if (auto* button = static_cast<CButton*>(GetDlgItem(IDC_START_POINT))) {
        CBitmap bitmap;
        if (LoadBitmapResource(IDB_APP_OPEN, bitmap))
            button->SetBitmap(static_cast<HBITMAP>(bitmap.Detach()));
    }
    FreeRowList();
    m_RowList = std::make_unique<CPropertyList>();
    if (!m_RowList->SubclassDlgItem(IDC_ROWS, this))
        m_RowList.reset();
    ShowRowsOfKind(kind);
    return TRUE;
}

void CCycleFctAuxiliaire::FreeRowList()
{
    if (CPropertyList* list = FaRows(m_RowList)) {
        while (list->GetCount() > 0)
            list->DeleteRow(0);
        list->UnsubclassWindow();
    }
    m_RowList.reset();
    m_ShownKind = -1;
}

void CCycleFctAuxiliaire::ShowRowsOfKind(int k)
{
    ShowControl(this, IDC_START_POINT, false);
    CPropertyList* list = FaRows(m_RowList);
    if (!list)
        return;
    while (list->GetCount() > 0)
        list->DeleteRow(0);
    m_ShownKind = k;
    for (const CFctAuxRow& row : BuildRows(k))
        list->AddRow(new CPropListItem(row.label, row.value, row.choices.IsEmpty() ? kPropEdit : kPropCombo,
                                       row.choices));
    list->FitNameColumn();
    list->Invalidate();
    ShowControl(this, IDC_START_POINT, k == FCT_MOVE);
}

std::vector<CFctAuxRow> CCycleFctAuxiliaire::ShownRows() const
{
    std::vector<CFctAuxRow> rows;
    if (CPropertyList* list = FaRows(m_RowList))
        for (int i = 0; i < list->GetCount(); ++i)
            if (CPropListItem* item = list->Row(i))
                rows.push_back({item->name, item->value, item->choices});
    return rows;
}

void CCycleFctAuxiliaire::SetStartPoint(double px, double py, double pz)
{
    CPropertyList* list = FaRows(m_RowList);
    if (!list || m_ShownKind != FCT_MOVE)
        return;
    const double values[3] = {px, py, pz};
    // The rows X, Y, Z follow the move type, the unit and the feed.
    for (int i = 0; i < 3; ++i)
        if (CPropListItem* item = list->Row(3 + i)) {
            char text[64];
            std::snprintf(text, sizeof text, "%f", values[i]);
            item->value = text;
        }
    list->Invalidate();
}

void CCycleFctAuxiliaire::OnStartPoint()
{
    CUsinagesDoc* doc = nullptr;
    CMainFrame* frame = nullptr;
    CWnd* hidden = nullptr;
    // The window holding the page (the list dialog) goes out of the way too.
    CWnd* holder = m_pParentWnd && m_pParentWnd->GetSafeHwnd() ? m_pParentWnd : nullptr;
    if (!PagePick_Begin(this, hidden, doc, frame))
        return;
    if (holder && holder != frame && holder != hidden)
        holder->ShowWindow(SW_HIDE);
    else
        holder = nullptr;
    g_faPick.page = this;
    g_faPick.hidden = hidden;
    g_faPick.list = holder;
    PagePick_Run(doc, frame, PagePick_PointTool(doc, 0xffff, 10002, nullptr), &FaStartPointPicked);
}

void CCycleFctAuxiliaire::OnOK()
{
    CComboBox* combo = PageCombo(this, IDC_TYPE);
    const int chosen = combo ? combo->GetCurSel() : m_ShownKind;
    if (chosen >= 0 && chosen == m_ShownKind)
        StoreRows(chosen, ShownRows());
    FreeRowList();
    EndDialog(IDOK);
}

void CCycleFctAuxiliaire::OnCancel()
{
    FreeRowList();
    EndDialog(IDCANCEL);
}

BOOL CCycleFctAuxiliaire::PreTranslateMessage(MSG* msg)
{
    // Not embedded in a definition dialog: no host to hand Enter to.
    return CDialog::PreTranslateMessage(msg);
}

void CCycleFctAuxiliaire::RegisterHandlers(CHandlerTable& table)
{
    // Enter and Escape reach OnOK and OnCancel; F1 the page's help.
    CCyclesUsi::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, IDC_TYPE, [this]() {
        if (CComboBox* combo = PageCombo(this, IDC_TYPE))
            ShowRowsOfKind(combo->GetCurSel());
    });
    table.OnControl(BN_CLICKED, IDC_START_POINT, [this]() { OnStartPoint(); });
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        FreeRowList();
        if (g_faPick.page == this)
            g_faPick = FaPickState();
        return Default();
    });
}
