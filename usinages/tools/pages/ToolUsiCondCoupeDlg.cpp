/*
 * Edits one set of cutting conditions: speeds, feeds, coolant and pass sizes. The record is
 * reached through a pointer, and DoDataExchange moves its values to the controls and back, working
 * out the computed feed in both directions. Spindle speed and cutting speed are tied by the tool's
 * diameter: editing one derives the other. The mode and the tool-conditions check decide whether
 * the condition controls can be used. Record, tool, mode and check must be set before the window
 * is created, because OnInitDialog reads them to fill and lock the page.
 */
#include "tools/pages/ToolUsiCondCoupeDlg.h"

#include <cmath>

#include "base/msgbox.h"
#include "base/strtable.h"
#include "controls/EnableComboBox.h"
#include "controls/PropertyList.h"
#include "expressions/FormulaDDX.h"
#include "tools/DefUsi.h"
#include "tools/pages/CyclePictures.h"
#include "ui/Controls.h"
#include "ui/Resources.h"

namespace {

// The position of a label is the index of its feed in the record, so the order must not change.
// The split in "\xE9" "e" ends the hex escape, which would otherwise take the e as a further
// digit.
const char* const kFeedLabels[CToolUsiCondCoupeDlg::FEED_ROWS] = {
    "Rapide", "Travail", "Approche", "Retraction", "Plong\xE9" "e", "Remont\xE9" "e", "Prise de passe",
    "Sur les bords", "Derni\xE8re passe"};
// The position is the bit number in the record's coolant mask: Lateral and Air together give 1 + 4
// = 5.
const char* const kCoolants[4] = {"Lateral", "Centre", "Air", "Aspiration"};

// The controls that the tool-conditions switch locks.
const int kConditionControls[] = {
    CToolUsiCondCoupeDlg::IDC_COOLANT, CToolUsiCondCoupeDlg::IDC_FEEDS, CToolUsiCondCoupeDlg::IDC_SPINDLE,
    CToolUsiCondCoupeDlg::IDC_CUT_SPEED, CToolUsiCondCoupeDlg::IDC_BY_SPINDLE,
    CToolUsiCondCoupeDlg::IDC_BY_CUT_SPEED, CToolUsiCondCoupeDlg::IDC_ANTICLOCKWISE,
    CToolUsiCondCoupeDlg::IDC_CLOCKWISE, CToolUsiCondCoupeDlg::IDC_TOOTH_FEED, CToolUsiCondCoupeDlg::IDC_LBL_DSD,
    CToolUsiCondCoupeDlg::IDC_LBL_DLD, CToolUsiCondCoupeDlg::IDC_DSD, CToolUsiCondCoupeDlg::IDC_DLD,
    CToolUsiCondCoupeDlg::IDC_UNITS, CToolUsiCondCoupeDlg::IDC_Z_ANGLE};

// Halves go away from zero: with 0 decimals 2.5 gives 3 and -2.5 gives -3. With 4 decimals
// 188.49556 is scaled to 1884955.6, rounded to 1884956 and returned as 188.4956.
double RoundAway(double v, int decimals)
{
    const double f = std::pow(10.0, decimals);
    return std::round(v * f) / f;
}

} // namespace

// m_pRecord starts on the page's own record and SetRecord keeps it from becoming null, so the
// other methods use it without a test.
CToolUsiCondCoupeDlg::CToolUsiCondCoupeDlg(CWnd* parent) : CTabPageSSL(IDD, parent), m_pRecord(&m_defaultRecord) {}

// Defined here and not in the header, where the list and combo types are only declared: their
// unique_ptr members need the complete types to delete them.
CToolUsiCondCoupeDlg::~CToolUsiCondCoupeDlg() { FreeControls(); }

// Only moves the pointer. An open page keeps showing the old values until UpdateData(FALSE), and a
// save before that would write them into the new record.
void CToolUsiCondCoupeDlg::SetRecord(CCutConditions* record) { m_pRecord = record ? record : &m_defaultRecord; }

void CToolUsiCondCoupeDlg::SetTool(CTool* tool)
{
    m_pTool = tool;
    if (m_hWnd)
        ShowToolControls();
}

void CToolUsiCondCoupeDlg::BuildTemplate(CDialogTemplate& t)
{
    // Made in the tab order; OnInitDialog puts each control in its place (PlaceControls).
    t.Caption("Cond.Coupe").Font("MS Sans Serif", 8).PlacedByCode();
    t.Row().Check(IDC_USE_TOOL, "Utilise les conditions de coupe de l'outil")
        .Button(IDC_COPY, "Copier les conditions de coupe de l'outil", BS_PUSHBUTTON | WS_TABSTOP);
    // DDX_Radio stores the position within the group, not the id: 0 for the spindle speed, 1 for
    // the cutting speed. The speed_calc tests rely on this order.
    t.Row().Radio(IDC_BY_SPINDLE, "Vitesse Rotation", true).Edit(IDC_SPINDLE);
    t.Row().Radio(IDC_BY_CUT_SPEED, "Vitesse de Coupe", false).Edit(IDC_CUT_SPEED);
    t.Row().Radio(IDC_ANTICLOCKWISE, "Sens Anti-Horaire", true).Radio(IDC_CLOCKWISE, "Sens Horaire", false);
    // WS_GROUP on this label ends the group of the two direction buttons before it.
    t.Row().Static(IDC_LBL_TOOTH_FEED, "Avance /Dent", 0, SS_LEFT | WS_GROUP).Edit(IDC_TOOTH_FEED);
    t.Row().Static(IDC_LBL_FEED_CALC, "Avance Calcul\xE9" "e mm/mn").Static(IDC_FEED_CALC, "", 0, SS_LEFT | SS_SUNKEN);
    t.Row().Static(IDC_LBL_FEEDS, "Vitesses d'avances");
    t.Row().List(IDC_FEEDS, LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER)
        .Static(IDC_FEED_PICTURE, "", 0, SS_BITMAP | SS_SUNKEN);
    t.Row().Static(IDC_LBL_UNITS, "Unit\xE9s des avances").Combo(IDC_UNITS, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP);
    t.Row().Static(IDC_LBL_COOLANT, "Type d'arosage").Combo(IDC_COOLANT_PLAIN, CBS_DROPDOWNLIST | WS_TABSTOP)
        .Combo(IDC_COOLANT, CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP);
    t.Row().Static(IDC_LBL_DSD, "Prof passe standard").Edit(IDC_DSD);
    t.Row().Static(IDC_LBL_DLD, "Larg passe standard").Edit(IDC_DLD);
    t.Row().Static(IDC_LBL_Z_ANGLE, "Angle de Penetration").Edit(IDC_Z_ANGLE);
}

void CToolUsiCondCoupeDlg::PlaceControls()
{
    // Two columns, the rows from the top: the speeds and the values on the left, the feeds and
    // their picture on the right. Everything fits the tool page's tab (290 pixels high).
    struct Place { int id, x, y, w, h; };
    // P is the step between rows on the left. The last edit starts at 31 + 9 * 25 = 256 and ends
    // at 278, inside the 290 pixels; a further row would not fit.
    constexpr int L = 8, E = 150, P = 25;
    static const Place places[] = {
        {IDC_USE_TOOL, L, 6, 300, 20},           {IDC_COPY, 330, 4, 250, 24},
        {IDC_BY_SPINDLE, L, 32, 138, 20},        {IDC_SPINDLE, E, 31, 80, 22},
        {IDC_BY_CUT_SPEED, L, 32 + P, 138, 20},  {IDC_CUT_SPEED, E, 31 + P, 80, 22},
        {IDC_ANTICLOCKWISE, L, 32 + 2 * P, 138, 20}, {IDC_CLOCKWISE, E, 32 + 2 * P, 120, 20},
        {IDC_LBL_TOOTH_FEED, L, 35 + 3 * P, 138, 16}, {IDC_TOOTH_FEED, E, 31 + 3 * P, 80, 22},
        {IDC_LBL_FEED_CALC, L, 35 + 4 * P, 138, 16},  {IDC_FEED_CALC, E, 32 + 4 * P, 80, 20},
        {IDC_LBL_UNITS, L, 35 + 5 * P, 138, 16},      {IDC_UNITS, E, 31 + 5 * P, 100, 22},
        {IDC_LBL_COOLANT, L, 35 + 6 * P, 138, 16},    {IDC_COOLANT_PLAIN, E, 31 + 6 * P, 150, 22},
        {IDC_COOLANT, E, 31 + 6 * P, 150, 22},
        {IDC_LBL_DSD, L, 35 + 7 * P, 138, 16},        {IDC_DSD, E, 31 + 7 * P, 80, 22},
        {IDC_LBL_DLD, L, 35 + 8 * P, 138, 16},        {IDC_DLD, E, 31 + 8 * P, 80, 22},
        {IDC_LBL_Z_ANGLE, L, 35 + 9 * P, 138, 16},    {IDC_Z_ANGLE, E, 31 + 9 * P, 80, 22},
        {IDC_LBL_FEEDS, 320, 35, 200, 16},
        {IDC_FEEDS, 320, 53, 200, FEED_ROWS * 20 + 4}, {IDC_FEED_PICTURE, 530, 53, 150, 120},
    };
    // The two coolant combos share one place, as OnInitDialog hides the plain one. SWP_NOZORDER
    // matters here, since the z-order is the tab order.
    for (const Place& p : places)
        if (CWnd* w = GetDlgItem(p.id))
            w->SetWindowPos(nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

void CToolUsiCondCoupeDlg::DoDataExchange(CDataExchange* pDX)
{
    CCutConditions& c = *m_pRecord;
    DDX_Check(pDX, IDC_USE_TOOL, useToolConditions);
    DDX_Radio(pDX, IDC_BY_SPINDLE, c.speed_calc);
    DDX_Formula(pDX, IDC_SPINDLE, c.spindle);
    DDX_Formula(pDX, IDC_CUT_SPEED, c.cut_speed);
    DDX_Radio(pDX, IDC_ANTICLOCKWISE, c.sens);
    DDX_Formula(pDX, IDC_TOOTH_FEED, c.toothfeed);
    DDX_CBIndex(pDX, IDC_UNITS, c.units);
    DDX_FormulaVars(pDX, IDC_DSD, c.DSD, FormulaVars_Units);
    DDX_FormulaVars(pDX, IDC_DLD, c.DLD, FormulaVars_Units);
    DDX_Formula(pDX, IDC_Z_ANGLE, c.z_angle);
    if (pDX->m_bFailed)
        return;
    // Record to controls. The coolant combo and the feed list have no DDX call and are filled by
    // hand; they exist only between OnInitDialog and FreeControls, so an exchange outside that
    // time skips them.
    if (!pDX->m_bSaveAndValidate) {
        if (m_coolant && m_coolant->m_hWnd)
            for (int i = 0; i < 4; ++i)
                m_coolant->EnableItem(i, (c.coolant & (1 << i)) != 0);
        if (m_feeds && m_feeds->m_hWnd) {
            for (int i = 0; i < FEED_ROWS && i < m_feeds->GetCount(); ++i)
                m_feeds->Row(i)->value = c.feeds[i].GetText();
            m_feeds->Invalidate();
        }
        // The feed that the speeds give, whatever the record last stored.
        CFormulaValue computed;
        computed.SetValue(c.ComputedFeed(m_pTool));
        SetDlgItemText(IDC_FEED_CALC, computed.GetText());
        return;
    }
    // 1. The coolant bits.
    if (m_coolant && m_coolant->m_hWnd)
        for (int i = 0; i < 4; ++i) {
            // Sets or clears just the four bits that the combo shows; other bits of the mask stay
            // as they are.
            if (m_coolant->IsItemEnabled(i))
                c.coolant |= 1 << i;
            else
                c.coolant &= ~(1 << i);
        }
    // 2. The feed rows.
    if (m_feeds && m_feeds->m_hWnd)
        for (int i = 0; i < FEED_ROWS && i < m_feeds->GetCount(); ++i)
            c.feeds[i] = m_feeds->Row(i)->value.GetString();
    // 3. The computed work feed.
    c.feed_calc.SetValue(c.ComputedFeed(m_pTool));
    // 4. The work feed: "auto" is the computed feed, a percentage is not kept.
    CFormulaValue work;
    // Works on a lower-case copy, so "Auto" is recognised too while the record keeps the text as
    // typed. With a computed feed of 1200, "auto" gives the value 1200 and the stored text stays
    // "auto", to be resolved again at the next save.
    CString text = c.feeds[FEED_WORK].GetText();
    text.MakeLower();
    text.Replace("auto", c.feed_calc.GetText().GetString());
    const int percent = text.Find('%');
    if (percent >= 0) {
        text = text.Left(percent);
        // The sign is cut from the stored text as well: "80%" becomes "80" in the record, and the
        // value is 80, because the work feed has no other feed to be a percentage of.
        const int stored = c.feeds[FEED_WORK].GetText().Find('%');
        c.feeds[FEED_WORK] = c.feeds[FEED_WORK].GetText().Left(stored).GetString();
    }
    work = text.GetString();
    c.feed_values[FEED_WORK] = work.GetValue();
    // 5. The other feeds, rapid last.
    for (int i : {2, 3, 4, 5, 6, 7, 8, 0})
        if (!EvaluateFeed(c.feeds[i], c.feed_values[i], this, IDC_FEEDS)) {
            pDX->m_hWndLastControl = nullptr;
            pDX->Fail();
            return;
        }
    // 6.
    SetDlgItemText(IDC_FEED_CALC, c.feed_calc.GetText());
}

bool CToolUsiCondCoupeDlg::EvaluateFeed(CFormulaValue& text, double& value, CWnd* dialog, int controlId)
{
    return m_pRecord->FeedValue(text, value, dialog, controlId);
}

BOOL CToolUsiCondCoupeDlg::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    CyclePictures_Register();
    // Drops the wrappers of an earlier window, so that the page can be created again with the same
    // object.
    FreeControls();
    PlaceControls();
    // 1.
    if (mode == 2)
        if (CWnd* w = GetDlgItem(IDC_USE_TOOL))
            w->EnableWindow(FALSE);
    // 2.
    if (CWnd* w = GetDlgItem(IDC_COOLANT_PLAIN))
        w->ShowWindow(SW_HIDE);
    m_coolant = std::make_unique<CEnableComboBox>();
    if (m_coolant->SubclassDlgItem(IDC_COOLANT, this)) {
        m_coolant->ResetContent();
        m_coolant->noneText = "Sans";
        for (const char* name : kCoolants)
            m_coolant->AddString(name);
    }
    // 4.
    m_feeds = std::make_unique<CPropertyList>();
    if (m_feeds->SubclassDlgItem(IDC_FEEDS, this)) {
        // Rows are added in the order of the record's feeds, since DoDataExchange matches them by
        // index alone.
        for (const char* label : kFeedLabels)
            m_feeds->AddRow(new CPropListItem(label, "", kPropEdit));
        m_feeds->FitNameColumn();
    }
    // 7.
    if (auto* units = static_cast<CComboBox*>(GetDlgItem(IDC_UNITS))) {
        const bool inch = Tool_GetToolUnits() != 0;
        units->AddString(inch ? "inch/mn" : "mm/mn");
        units->AddString(inch ? "inch/tr" : "mm/tr");
    }
    // 3, 5.
    UpdateData(FALSE);
    // Reads the radio buttons back, so it has to follow the UpdateData that sets them.
    OnSpeedModeSwitch();
    toolTip.Create(this);
    toolTip.Activate(TRUE);
    toolTip.AddTool(GetDlgItem(IDC_DSD), "Profondeur de passe utilis\xE9" "e lorsque lorsque la valeur dans le cycle est AUTO");
    toolTip.AddTool(GetDlgItem(IDC_DLD), "Largeur de passe utilis\xE9" "e lorsque lorsque la valeur dans le cycle est AUTO");
    toolTip.AddTool(GetDlgItem(IDC_FEED_CALC),
                    "Inscrivez auto dans la champs de valeur de l'avance travail pour obtenir l'avance calcul\xE9" "e");
    toolTip.AddTool(GetDlgItem(IDC_Z_ANGLE), "Valeur d'angle pour la plong\xE9 de l'outil, lorsque le type de plong\xE9 "
                                             "est r\xE9gl\xE9 sur Rampe ou Helicoidal.");
    // 6.
    ShowToolControls();
    // Comes after the fill and has the last word on which controls are enabled.
    ApplyLock();
    ShowFeedPicture(0);
    return TRUE;
}

// Called from the destructor, from WM_DESTROY and at the start of OnInitDialog. The pointers are
// reset, so a second call finds nothing to do.
void CToolUsiCondCoupeDlg::FreeControls()
{
    if (m_feeds) {
        if (m_feeds->m_hWnd) {
            while (m_feeds->GetCount() > 0)
                m_feeds->DeleteRow(0);
            // The list box belongs to the dialog. Detaching gives it back its own window procedure
            // before the C++ object goes, so no later message reaches a deleted object.
            m_feeds->UnsubclassWindow();
        }
        m_feeds.reset();
    }
    if (m_coolant) {
        if (m_coolant->m_hWnd)
            m_coolant->UnsubclassWindow();
        m_coolant.reset();
    }
}

void CToolUsiCondCoupeDlg::ShowToolControls()
{
    // Without a tool the page counts as not milling, and the pass width and penetration angle are
    // hidden. The pass depth is shown for each family.
    const bool mill = m_pTool && m_pTool->Family == TOOL_FAMILY_MILL;
    if (CWnd* w = GetDlgItem(IDC_LBL_DSD))
        w->ShowWindow(SW_SHOW);
    if (CWnd* w = GetDlgItem(IDC_DSD))
        w->ShowWindow(SW_SHOW);
    for (int id : {IDC_LBL_DLD, IDC_DLD, IDC_LBL_Z_ANGLE, IDC_Z_ANGLE})
        if (CWnd* w = GetDlgItem(id))
            w->ShowWindow(mill ? SW_SHOW : SW_HIDE);
}

void CToolUsiCondCoupeDlg::ShowFeedPicture(int feed)
{
    auto* picture = static_cast<CStatic*>(GetDlgItem(IDC_FEED_PICTURE));
    // A list without a selection reports -1, which stops here before it can index the bitmap
    // tables.
    if (!picture || feed < 0 || feed >= 10)
        return;
    const bool turning = m_pTool && m_pTool->Family == TOOL_FAMILY_TURN;
    CBitmap bitmap;
    if (LoadBitmapResource(turning ? kFeedBitmapsTurn[feed] : kFeedBitmapsMill[feed], bitmap))
        picture->SetBitmap(static_cast<HBITMAP>(bitmap.Detach()));
}

void CToolUsiCondCoupeDlg::OnShowPage()
{
    ShowFeedPicture(0);
    // Derives the second speed again from the leading one, as the tool's diameter may have changed
    // while the page was hidden.
    if (m_pRecord->speed_calc == 1)
        OnCutSpeedChanged();
    else
        OnSpindleChanged();
    ShowToolControls();
}

void CToolUsiCondCoupeDlg::OnSpeedModeSwitch()
{
    CWnd* spindle = GetDlgItem(IDC_SPINDLE);
    CWnd* cut = GetDlgItem(IDC_CUT_SPEED);
    if (!spindle || !cut)
        return;
    // Both edits disabled means that ApplyLock has locked the page; going on would enable one of
    // them again.
    if (!spindle->IsWindowEnabled() && !cut->IsWindowEnabled())
        return;
    int speedCalc = m_pRecord->speed_calc;
    if (m_hWnd) {
        // Exchanges the radio pair alone, so a half-typed value elsewhere on the page is neither
        // read nor reported. With no button selected the index is -1 and the former choice stays.
        CDataExchange dx(this, TRUE);
        DDX_Radio(&dx, IDC_BY_SPINDLE, speedCalc);
        if (speedCalc >= 0)
            m_pRecord->speed_calc = speedCalc;
    }
    spindle->EnableWindow(m_pRecord->speed_calc == 0);
    cut->EnableWindow(m_pRecord->speed_calc == 1);
}

void CToolUsiCondCoupeDlg::OnSpindleChanged()
{
    // Without a tool there is no diameter to convert with. The flag marks a text set by the page
    // itself, which must not start another conversion.
    if (!m_pTool || m_bSettingSpeed)
        return;
    CDataExchange dx(this, TRUE);
    DDX_Formula(&dx, IDC_SPINDLE, m_pRecord->spindle);
    if (dx.m_bFailed)
        return;
    const double D = m_pTool->diameter.GetValue();
    // The diameter is in millimetres and the cutting speed in metres per minute, hence the 1000.
    // For 6000 turns and a diameter of 10: 6000 * 3.14159 * 10 / 1000 = 188.4956.
    m_pRecord->cut_speed.SetValue(RoundAway(m_pRecord->spindle.GetValue() * M_PI * D / 1000.0, 4));
    m_bSettingSpeed = true;
    SetDlgItemText(IDC_CUT_SPEED, m_pRecord->cut_speed.GetText());
    m_bSettingSpeed = false;
}

void CToolUsiCondCoupeDlg::OnCutSpeedChanged()
{
    if (m_bSettingSpeed)
        return;
    CDataExchange dx(this, TRUE);
    DDX_Formula(&dx, IDC_CUT_SPEED, m_pRecord->cut_speed);
    if (dx.m_bFailed)
        return;
    const double V = m_pRecord->cut_speed.GetValue();
    double spindle = 0.0;
    // A turning tool, or no tool at all, leaves the spindle speed at 0, since no fixed tool
    // diameter gives it.
    if (m_pTool && m_pTool->Family != TOOL_FAMILY_TURN) {
        const double D = m_pTool->diameter.GetValue();
        // The inverse of OnSpindleChanged: 188.4956 with a diameter of 10 gives 6000 turns after
        // rounding. A diameter of practically 0 is not divided by; a cutting speed of 1 then gives
        // 1 * 1000 / 0.01 = 100000.
        spindle = std::fabs(D) <= 0.0005 ? V * 1000.0 / 0.01 : V * 1000.0 / (D * M_PI);
    }
    m_pRecord->spindle.SetValue(std::round(spindle));
    m_bSettingSpeed = true;
    SetDlgItemText(IDC_SPINDLE, m_pRecord->spindle.GetText());
    m_bSettingSpeed = false;
}

void CToolUsiCondCoupeDlg::ApplyLock()
{
    // Mode 0 edits the machining's own conditions and is locked while the tool's are in use; mode
    // 1 edits the tool's and is locked while they are not. Mode 2 is never locked.
    const bool locked = (mode == 0 && useToolConditions) || (mode == 1 && !useToolConditions);
    for (int id : kConditionControls)
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(locked ? FALSE : TRUE);
    if (!locked)
        OnSpeedModeSwitch();
}

void CToolUsiCondCoupeDlg::OnToolConditionsSwitch()
{
    // Takes the new state of the check, and saves the typed values before the owner switches.
    UpdateData(TRUE);
    // The owner is told only when its flag really differs; comparing both with 0 makes 1 and any
    // other non-zero value equal.
    if ((mode == 0 || mode == 1) && owner && (owner->use_tool_cut_condition != 0) != (useToolConditions != 0))
        owner->SwitchToolConditions(useToolConditions != 0);
    ApplyLock();
    UpdateData(FALSE);
}

void CToolUsiCondCoupeDlg::OnCopyToolConditions()
{
    if (mode != 0 || !owner || !owner->tool)
        return;
    // Saves first, because the exchange would otherwise overwrite the copied conditions with what
    // the controls still show.
    UpdateData(TRUE);
    m_pRecord->Copy(owner->tool->cut_conditions);
    m_pTool = owner->tool;
    UpdateData(FALSE);
    ApplyLock();
}

int CToolUsiCondCoupeDlg::CheckSpeed()
{
    if (m_hWnd)
        UpdateData(TRUE);
    // Stays null when this page does not show the conditions that the machining will use, and in
    // mode 2; there is nothing to warn about then.
    const CCutConditions* used = nullptr;
    if (mode == 0 && !useToolConditions)
        used = owner ? &owner->cut_conditions : m_pRecord;
    else if (mode == 1 && useToolConditions)
        used = m_pRecord;
    if (!used)
        return 1;
    // Only the leading speed counts, and up to 0.0005 is taken as 0: with speed_calc 0 a spindle
    // speed of 0.0004 warns, whatever the cutting speed.
    if ((used->speed_calc == 0 && std::fabs(used->spindle.GetValue()) <= 0.0005) ||
        (used->speed_calc == 1 && std::fabs(used->cut_speed.GetValue()) <= 0.0005))
        AfxMessageBox(LoadStringOrRegister(60, "Attention Vitesse de rotation outil = 0 !"), MB_OK | MB_ICONEXCLAMATION);
    return 1;
}

void CToolUsiCondCoupeDlg::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnControl(BN_CLICKED, IDC_USE_TOOL, [this]() { OnToolConditionsSwitch(); });
    table.OnControl(BN_CLICKED, IDC_COPY, [this]() { OnCopyToolConditions(); });
    table.OnControl(BN_CLICKED, IDC_BY_SPINDLE, [this]() { OnSpeedModeSwitch(); });
    table.OnControl(BN_CLICKED, IDC_BY_CUT_SPEED, [this]() { OnSpeedModeSwitch(); });
    table.OnControl(EN_KILLFOCUS, IDC_SPINDLE, [this]() { OnSpindleChanged(); });
    table.OnControl(EN_KILLFOCUS, IDC_CUT_SPEED, [this]() { OnCutSpeedChanged(); });
    table.OnControl(EN_UPDATE, IDC_CUT_SPEED, [this]() {
        // Typed by the user, not shown by the page.
        if (CWnd* edit = GetDlgItem(IDC_CUT_SPEED); edit && ::GetFocus() == edit->m_hWnd)
            OnCutSpeedChanged();
    });
    // Saves the whole page at once, which also writes the computed feed to its field again.
    table.OnControl(CBN_SELCHANGE, IDC_UNITS, [this]() { UpdateData(TRUE); });
    table.OnControl(LBN_SELCHANGE, IDC_FEEDS, [this]() {
        if (m_feeds)
            ShowFeedPicture(m_feeds->GetCurSel());
    });
    table.OnMessage(WM_SHOWWINDOW, [this](WPARAM show, LPARAM) {
        if (show)
            OnShowPage();
        else
            UpdateData(TRUE);
        return Default();
    });
    // The wrappers must let go while the child windows still exist, so this runs before the
    // default handling.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        FreeControls();
        return Default();
    });
}
