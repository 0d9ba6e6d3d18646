/*
 * Runs the dialog that applies a percentage to the numbers after one letter in an editor's text,
 * in a feed and a spindle form that differ in letter, caption and label. OnInitDialog fills the
 * controls; after that the handlers read the fields into the members with UpdateData(TRUE) and
 * write them back with UpdateData(FALSE). The percentage is held twice, as slider position and as
 * formula text, and two handlers keep these in step. OnOK packs the members into an AdjustRequest,
 * has Telvo_AdjustWords compute the new text and puts it in the view.
 */
#include "AdjustDlg.h"

#include "PadView.h"
#include "TelvoStrings.h"

#include "base/CString.h"
#include "expressions/FormulaDDX.h"
#include "ui/WinApp.h"

#include <cmath>

namespace {

// The literals are UTF-8 and the controls get code page 1252, so "°" goes from the two bytes C2 B0
// to the single byte B0.
CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }
bool French() { return TelvoLanguage() == TELVO_LANGUAGE_FRENCH; }

}  // namespace

CString CFeedAdjustDlg::Caption() const
{
    return French() ? U("Ajuster les vitesses d'avances") : CString("Adjust the speed of advance");
}
CString CFeedAdjustDlg::PercentLabel() const { return French() ? U("Nouvelle Avance") : CString("New Advance"); }
CString CSpindleAdjustDlg::Caption() const
{
    return French() ? U("Ajuster les vitesses de rotation de broche") : CString("Adjust the spindle speeds");
}
CString CSpindleAdjustDlg::PercentLabel() const { return French() ? U("Nouvelle Vitesse") : CString("New Speed"); }

void CAdjustDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(Caption()).Font("MS Sans Serif", 8);
    t.Row().Static(0xFFFF, PercentLabel(), 100).Edit(IDC_PERCENT, 60).Static(0xFFFF, "%", 20).Stretch();
    t.Row().Slider(IDC_SLIDER, TBS_AUTOTICKS | WS_TABSTOP, 380).Grow();
    t.Row().Static(0xFFFF, "0%               100%               200%              300%              400%              500%",
                   380);
    t.Row().Static(0xFFFF, "Minimum", 100).Edit(IDC_MINIMUM, 80).Static(0xFFFF, "Maximum", 70).Edit(IDC_MAXIMUM, 80)
        .Stretch();
    t.Row().Static(0xFFFF, French() ? "Nbre Decimales" : "Decimal Number", 100).Edit(IDC_DECIMALS, 40).Spin(IDC_SPIN)
        .Stretch();
    t.Row().Combo(IDC_TOOL_MODE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 240).Edit(IDC_TOOL_LIST, 130).Stretch();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CAdjustDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_Control(pDX, IDC_SLIDER, m_slider);
    DDX_Control(pDX, IDC_SPIN, m_spin);
    DDX_Formula(pDX, IDC_MAXIMUM, m_maximum);
    DDX_Formula(pDX, IDC_MINIMUM, m_minimum);
    DDX_Text(pDX, IDC_DECIMALS, m_nDecimals);
    DDV_MinMaxInt(pDX, m_nDecimals, 0, 4);
    DDX_Formula(pDX, IDC_PERCENT, m_percent);
    DDX_CBIndex(pDX, IDC_TOOL_MODE, m_nToolMode);
    DDX_Text(pDX, IDC_TOOL_LIST, m_strToolList);
}

BOOL CAdjustDlg::OnInitDialog()
{
    // Both are copied before the base class runs and put back after it, since the combo has no
    // rows yet at that point. The rows must exist before the UpdateData(FALSE) below can select
    // one.
    const int mode = m_nToolMode;
    const CString list = m_strToolList;
    CDialog::OnInitDialog();
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_TOOL_MODE))) {
        c->AddString("Affecte TOUS Les outils");
        c->AddString(U("Affecte SEULEMENT les outils N°:"));
        c->AddString(U("Affecte TOUS les outils SAUF les N°:"));
    }
    // The tools of the last use stay; the four numbers start again.
    m_nToolMode = mode;
    m_strToolList = list;
    m_slider.SetRange(0, 500);
    m_slider.SetTicFreq(20);
    m_slider.SetPos(100);
    m_spin.SetRange(0, 4);
    m_maximum = "2000";
    m_minimum = "10";
    m_nDecimals = 0;
    m_percent = "100";
    UpdateData(FALSE);
    EnableToolList();
    return TRUE;
}

void CAdjustDlg::EnableToolList()
{
    // Mode 0 takes in all the tools, so the list matters only for modes 1 and 2.
    if (CWnd* w = GetDlgItem(IDC_TOOL_LIST))
        w->EnableWindow(m_nToolMode != 0);
}

void CAdjustDlg::OnSliderMoved()
{
    // Reading first brings in what was typed in the other fields; without it the UpdateData(FALSE)
    // below would put their old values back.
    UpdateData(TRUE);
    CString p;
    p.Format("%d", m_slider.GetPos());
    m_percent = p.GetString();
    UpdateData(FALSE);
}

void CAdjustDlg::OnPercentKillFocus()
{
    if (!UpdateData(TRUE))
        return;
    // The fraction is dropped for the slider only: 87.5 puts it at 87. Above 500 the slider stops
    // at its end but the typed percentage stays, so 650 is still what OK applies; a negative one
    // becomes 0.
    const double v = m_percent.GetValue();
    const int p = static_cast<int>(v);
    if (v < 0) {
        m_percent = "0";
        m_slider.SetPos(0);
    } else if (p > 500) {
        m_slider.SetPos(500);
    } else {
        m_slider.SetPos(p);
    }
    UpdateData(FALSE);
}

void CAdjustDlg::OnLimitsKillFocus()
{
    if (UpdateData(TRUE))
        UpdateData(FALSE);
}

void CAdjustDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    CPadView* view = m_pView;
    if (view) {
        AdjustRequest r;
        r.letter = m_letter;
        // Makes an int of a formula result without overflow: the bounds of plus and minus 1e9 fit
        // in 32 bits, the fraction is cut (99.9 gives 99) and a result that is not finite gives 0.
        auto whole = [](double v) { return std::isfinite(v) ? static_cast<int>(std::trunc(std::fmax(std::fmin(v, 1e9), -1e9))) : 0; };
        r.percent = whole(m_percent.GetValue());
        r.minimum = whole(m_minimum.GetValue());
        r.maximum = whole(m_maximum.GetValue());
        r.decimals = m_nDecimals;
        r.toolMode = m_nToolMode;
        r.toolList = m_strToolList;
        const CString before = view->GetEditText();
        // With no word changed the text is left alone: no undo step and no modified flag.
        const CString after = Telvo_AdjustWords(before, r, &m_nChanged);
        if (m_nChanged > 0) {
            // One replacement of the whole text (one undo), the selection and the scroll kept.
            int a = 0, b = 0;
            view->GetSel(a, b);
            const int first = view->GetFirstVisibleLine();
            view->SetRedraw(FALSE);
            view->SelectAll();
            view->ReplaceSel(after, TRUE);
            view->SetSel(a, b, TRUE);
            view->SetFirstVisibleLine(first);
            view->SetRedraw(TRUE);
            view->Invalidate();
            if (CDocument* doc = view->GetDocument())
                doc->SetModifiedFlag(TRUE);
        }
    }
    CDialog::OnOK();
}

void CAdjustDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(EN_KILLFOCUS, IDC_PERCENT, [this] { OnPercentKillFocus(); });
    table.OnControl(EN_KILLFOCUS, IDC_MINIMUM, [this] { OnLimitsKillFocus(); });
    table.OnControl(EN_KILLFOCUS, IDC_MAXIMUM, [this] { OnLimitsKillFocus(); });
    // The new row has to reach m_nToolMode before EnableToolList tests it.
    table.OnControl(CBN_SELCHANGE, IDC_TOOL_MODE, [this] {
        UpdateData(TRUE);
        EnableToolList();
    });
    table.OnHScroll([this](UINT, UINT, CWnd* bar) {
        if (bar && bar->m_hWnd == m_slider.m_hWnd)
            OnSliderMoved();
    });
}
