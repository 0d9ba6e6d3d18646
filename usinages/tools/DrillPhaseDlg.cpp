// The window of the drilling phase: the dialog "Définition de la Phase" (template 187).
#include "tools/DrillPhase.h"

#include <cmath>
#include <mutex>

#include "base/strtable.h"
#include "drilling_turning/holes_dialog/Transformation.h"
#include "expressions/FormulaDDX.h"
#include "tools/MachiningDocument.h"
#include "tools/ToolImages.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"
#include "ui/GdiObjects.h"
#include "ui/Resources.h"
#include "ui/SysUi.h"

namespace {

// Selects the whole text of a faulty field (wParam: its id).
constexpr UINT WM_SELECT_FAULTY = WM_USER + 187;

// The four thread labels need consecutive ids, because the thread-milling setup loads them in a
// loop from IDS_THREAD_FIRST to IDS_THREAD_FIRST + 3.
enum : UINT {
    IDS_USER_CYCLE_FILTER = 271,
    IDS_RETRACT_FEED = 5005, IDS_Z_APPROACH_FEED = 5006, IDS_RETRACT_DISTANCE = 5009,
    IDS_THREAD_DIAMETER = 5010, IDS_PASS_COUNT = 5011, IDS_TURN_COUNT = 5012, IDS_PASS_DEPTH = 5013,
    IDS_THREAD_FIRST = 5046,
};

// Accents are written directly here because the table is registered as UTF-8, unlike the window
// literals, which use \xE9 escapes. The order of the last four labels is also the order of
// phase_type for thread milling: 0 is "Taraudage à droite" and 3 is "Filetage à gauche".
const StringTableRow kStrings[] = {
    {IDS_USER_CYCLE_FILTER, "Fichiers Txt (*.TXT)|*.txt|Tous les fichiers (*.*)|*.*||"},
    {IDS_RETRACT_FEED, "Vitesse de retrait"},
    {IDS_Z_APPROACH_FEED, "Vitesse approche Z"},
    {IDS_RETRACT_DISTANCE, "Dist Relevage Relative"},
    {IDS_THREAD_DIAMETER, "Diam Nominal Taraudage"},
    {IDS_PASS_COUNT, "Nbre de passes :"},
    {IDS_TURN_COUNT, "Nbre de tours: (<0 = Chgmnt sens)"},
    {IDS_PASS_DEPTH, "Profondeur de passe:"},
    {5046, "Taraudage à droite"},
    {5047, "Taraudage à gauche"},
    {5048, "Filetage à droite"},
    {5049, "Filetage à gauche"},
};

// Called at the head of the functions that depend on these texts, so that none relies on another
// having run first; calls after the first do nothing.
void EnsureStrings()
{
    static std::once_flag once;
    std::call_once(once, [] { RegisterStringTableUtf8(nullptr, kStrings, sizeof kStrings / sizeof kStrings[0]); });
}

// The labels of the fields that the user cycle does not use.
const std::pair<UINT, UINT> kLabelOf[] = {
    {1213, 2213}, {1315, 2315}, {1182, 2182}, {1211, 2211}, {1185, 2185}, {1187, 2187}, {1190, 2190},
};

// The cast is unchecked, so the id must be that of a combo box. A missing control gives null,
// which the callers test.
CComboBox* Combo(CWnd* dlg, int id) { return static_cast<CComboBox*>(dlg->GetDlgItem(id)); }

// Emptying the list also drops its selection and the text of an editable combo, so a list must be
// filled before the fields are shown in it, or be selected again afterwards.
void Fill(CComboBox* c, std::initializer_list<const char*> items)
{
    if (!c)
        return;
    c->ResetContent();
    for (const char* i : items)
        c->AddString(i);
}

// An index outside the list, such as -1 for no selection, gives an empty text rather than an
// error.
CString ItemText(CComboBox* c, int index)
{
    CString s;
    if (c && index >= 0 && index < c->GetCount())
        c->GetLBText(index, s);
    return s;
}

} // namespace

// ---- base

BOOL CCycles_percage_phases::PreTranslateMessage(MSG* msg)
{
    // The key is not swallowed: the owner gets its OK as a posted message, handled later, and the
    // key still goes on to the base class.
    if (msg->message == WM_KEYDOWN && msg->wParam == VK_RETURN && GetKeyState(VK_CONTROL) == 0) {
        CWnd* owner = m_pParentWnd ? m_pParentWnd : GetOwner();
        if (owner && owner != this)
            owner->PostMessage(WM_COMMAND, MAKEWPARAM(IDOK, BN_CLICKED), 0);
    }
    // The tip window exists only from the end of OnInitDialog until WM_DESTROY, hence the test of
    // both handles. The relay comes before the base call, which may consume the message.
    if (m_hWnd && toolTip.m_hWnd)
        toolTip.RelayEvent(msg);
    return CDialog::PreTranslateMessage(msg);
}

// ---- the drilling phase

void CCycles_percage_phases_drill::BuildTemplate(CDialogTemplate& t)
{
    EnsureStrings();
    // The literal is cut after \xE9 because a hex escape takes every hex digit that follows: the
    // "f" of "finition" would become part of the character. The other split accents have the same
    // reason.
    t.Caption("D\xE9" "finition de la Phase").Font("MS Sans Serif", 8);
    // The first style only allows a choice from the list; the second also takes typed text, needed
    // where a formula or a number can replace "DEFAUT", "RAPID" or "auto".
    const DWORD list = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
    const DWORD edit = CBS_DROPDOWN | CBS_AUTOHSCROLL | WS_VSCROLL | WS_TABSTOP;
    // Labels numbered 2000 and up are paired with their field in kLabelOf, so that Show hides both
    // together. A label added here for a field that can be hidden needs its pair there.
    t.Row().Static(2213, "Type de phase", 110).Combo(IDC_PHASE_TYPE, list, 190)
        .Static(2315, "Type de profondeur", 110).Combo(IDC_DEPTH_TYPE, list, 150);
    t.Row().Static(2182, "Profondeur", 110).Edit(IDC_DEPTH, 190)
        .Combo(IDC_PASS_TYPE, list, 110).Combo(IDC_PASSES, edit, 150);
    // The caption of the rapid approach has no id of its own to address it by: this field is never
    // hidden, whatever the cycle type.
    t.Row().Static(0xFFFF, "Approche rapide", 110).Edit(IDC_RAPID, 190)
        .Static(IDC_DISTANCE_CAPTION, "Dist Relevage Relative", 110).Edit(IDC_RETRACT_DISTANCE, 150);
    t.Row().Static(IDC_ATTACK_CAPTION, "Angle d'attaque", 110).Edit(IDC_ATTACK_ANGLE, 190)
        .Check(IDC_ACTIVE_CORRECTION, "Correction Active").Stretch();
    t.Row().Static(2211, "Type de pause", 110).Combo(IDC_PAUSE_TYPE, list, 190)
        .Static(2185, "Temporisation", 110).Edit(IDC_PAUSE_DELAY, 150);
    t.Row().Static(2187, "Vitesse travail", 110).Combo(IDC_WORK_FEED, edit, 190)
        .Static(IDC_RETRACT_CAPTION, "Vitesse de retrait", 110).Combo(IDC_RETRACT_FEED, edit, 150);
    t.Row().Static(2190, "Vitesse retrait final", 110).Combo(IDC_FINAL_RETRACT_FEED, edit, 190).Stretch();
    t.Row().Static(IDC_SPINDLE_DOWN_CAPTION, "Rotation descente", 110).Combo(IDC_SPINDLE_DOWN, edit, 190)
        .Static(IDC_SPINDLE_RETRACT_CAPTION, "Rotation remont\xE9" "e", 110).Combo(IDC_SPINDLE_RETRACT, edit, 150);
    t.Row().Edit(IDC_USER_CYCLE, 580,
                 ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP);
    t.Row().Button(IDC_READ_FILE, "Lire fichier", BS_PUSHBUTTON | WS_TABSTOP, 110)
        .Button(IDC_SAVE_FILE, "Sauvegarder", BS_PUSHBUTTON | WS_TABSTOP, 110);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

// Runs in both directions: UpdateData(TRUE) overwrites the members with what the window shows,
// UpdateData(FALSE) does the reverse. A member changed in code must therefore be shown before the
// next read, or the change is lost.
void CCycles_percage_phases_drill::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_PHASE_TYPE, phase_type);
    DDX_CBIndex(pDX, IDC_DEPTH_TYPE, depth_type);
    DDX_Text(pDX, IDC_DEPTH, depth);
    DDX_CBIndex(pDX, IDC_PASS_TYPE, pass_type);
    DDX_FormulaCombo(pDX, IDC_PASSES, passes);
    DDX_Text(pDX, IDC_RAPID, rapid_approach);
    DDX_FormulaVars(pDX, IDC_RETRACT_DISTANCE, retract_distance, FormulaVars_DiamDepthTooldiam);
    DDX_Formula(pDX, IDC_ATTACK_ANGLE, attack_angle);
    DDX_Check(pDX, IDC_ACTIVE_CORRECTION, active_correction);
    DDX_CBIndex(pDX, IDC_PAUSE_TYPE, pause_type);
    DDX_Text(pDX, IDC_PAUSE_DELAY, pause_delay);
    DDX_CBString(pDX, IDC_WORK_FEED, work_feed);
    DDX_CBString(pDX, IDC_RETRACT_FEED, retract_feed);
    DDX_CBString(pDX, IDC_FINAL_RETRACT_FEED, final_retract_feed);
    DDX_FormulaCombo(pDX, IDC_SPINDLE_DOWN, spindle_down);
    DDX_FormulaCombo(pDX, IDC_SPINDLE_RETRACT, spindle_retract);
    // The user's NC lines whole: no limit below what the record holds.
    DDX_Text(pDX, IDC_USER_CYCLE, user_cycle);
    // The two captions only go outwards. Each showing rewrites them from the label members, so a
    // caption changed on screen alone would fall back to the old text.
    if (!pDX->m_bSaveAndValidate) {
        SetDlgItemText(IDC_RETRACT_CAPTION, retract_label);
        SetDlgItemText(IDC_DISTANCE_CAPTION, retract_distance_label);
    }
}

void CCycles_percage_phases_drill::Enable(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

// The label paired with the field in kLabelOf follows it; an id without a pair there changes
// alone.
void CCycles_percage_phases_drill::Show(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
    for (const auto& l : kLabelOf)
        if (l.first == static_cast<UINT>(id))
            if (CWnd* w = GetDlgItem(static_cast<int>(l.second)))
                w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

BOOL CCycles_percage_phases_drill::OnInitDialog()
{
    EnsureStrings();
    // The images must be registered before the bitmaps of the file buttons are loaded further
    // down.
    ToolImages_Register();
    // The position of an item is the value stored in the record (phase_type, depth_type,
    // pause_type), so items must not be reordered. Thread milling replaces the first list later.
    Fill(Combo(this, IDC_PHASE_TYPE), {"D\xE9" "bourage", "Brise Copeaux", "Brise Copeaux + D\xE9" "bourage Final"});
    Fill(Combo(this, IDC_DEPTH_TYPE), {"Profondeur Totale", "Profondeur Cylindrique", "Diametre de la Marque"});
    Fill(Combo(this, IDC_PAUSE_TYPE), {"Pas de Pause", "A chaque passe", "En fin de phase"});
    Fill(Combo(this, IDC_PASSES), {"auto"});
    Fill(Combo(this, IDC_WORK_FEED), {"DEFAUT"});
    Fill(Combo(this, IDC_RETRACT_FEED), {"RAPID", "DEFAUT"});
    Fill(Combo(this, IDC_FINAL_RETRACT_FEED), {"RAPID", "DEFAUT"});
    Fill(Combo(this, IDC_SPINDLE_DOWN), {"DEFAUT"});
    Fill(Combo(this, IDC_SPINDLE_RETRACT), {"DEFAUT"});
    // The pointers come from temporary strings, which live until the end of this whole statement,
    // long enough for Fill to add them.
    Fill(Combo(this, IDC_PASS_TYPE), {LoadString(IDS_PASS_COUNT).GetString(), LoadString(IDS_PASS_DEPTH).GetString()});
    // 1.
    pause_type_name = ItemText(Combo(this, IDC_PAUSE_TYPE), pause_type);
    // 2. A feed not chosen yet.
    if (retract_feed == "-S9")
        retract_feed = "DEFAUT";
    // The final retract falls back to "RAPID", unlike the other two feeds, which fall back to
    // "DEFAUT".
    if (final_retract_feed == "-S9")
        final_retract_feed = "RAPID";
    if (work_feed == "-S9")
        work_feed = "DEFAUT";
    // The lists are filled and the feeds replaced before this call, because the base shows the
    // members in the controls and an index can only be selected once its item exists.
    CCycles_percage_phases::OnInitDialog();
    Enable(IDC_PAUSE_DELAY, pause_type != 0);
    // 3.
    const int keptPhaseType = phase_type;
    // phase_type is kept aside because the list still holds the three drilling kinds. A thread
    // step with phase_type 3 cannot be selected in it and would be read back as -1; the kept value
    // is selected later, once the final list is in place.
    UpdateData(TRUE);
    phase_type = keptPhaseType;
    retract_label = LoadString(IDS_RETRACT_FEED);
    retract_distance_label = LoadString(IDS_RETRACT_DISTANCE);
    UpdateData(FALSE);
    // 4.
    if (CComboBox* c = Combo(this, IDC_PASS_TYPE))
        c->SetCurSel(pass_type);
    // 5.
    const bool user = cycle_type == 8;
    // Cycle type 8 replaces the drilling fields with the text of the user cycle and its two file
    // buttons; the other types do the opposite.
    for (int id : {IDC_PHASE_TYPE, IDC_DEPTH_TYPE, IDC_PAUSE_DELAY, IDC_PASSES, IDC_WORK_FEED, IDC_RETRACT_FEED,
                   IDC_FINAL_RETRACT_FEED, IDC_DEPTH, IDC_PASS_TYPE, IDC_RETRACT_DISTANCE, IDC_PAUSE_TYPE})
        Show(id, !user);
    if (user) {
        // The spindle captions have no pair in kLabelOf, so they are listed beside their fields.
        for (int id : {IDC_SPINDLE_DOWN, IDC_SPINDLE_RETRACT, IDC_SPINDLE_DOWN_CAPTION, IDC_SPINDLE_RETRACT_CAPTION})
            Show(id, false);
        Show(IDC_USER_CYCLE, true);
        // Static, because a button does not own the bitmap set on it: the images must outlive the
        // window. They are loaded once and shared by later openings.
        static CBitmap save, open;
        if (!save.GetSafeHandle())
            LoadBitmapResource(IDB_APP_SAVE, save);
        if (!open.GetSafeHandle())
            LoadBitmapResource(IDB_APP_OPEN, open);
        if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_SAVE_FILE)))
            b->SetBitmap(save);
        if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_READ_FILE)))
            b->SetBitmap(open);
        Show(IDC_SAVE_FILE, true);
        Show(IDC_READ_FILE, true);
    } else {
        Show(IDC_USER_CYCLE, false);
        Show(IDC_SAVE_FILE, false);
        Show(IDC_READ_FILE, false);
    }
    Show(IDC_ACTIVE_CORRECTION, cycle_type == 7);
    // 6.
    Enable(IDC_RETRACT_DISTANCE, phase_type != 0 || cycle_type == 7);
    // 7.
    if (cycle_type == 5 || cycle_type == 6) {
        // Both the member and the control are emptied, so that a later exchange in either
        // direction does not bring the old feed back.
        retract_feed.Empty();
        SetDlgItemText(IDC_RETRACT_FEED, "");
        Enable(IDC_RETRACT_FEED, false);
        Enable(IDC_FINAL_RETRACT_FEED, false);
        Show(IDC_ATTACK_ANGLE, false);
        Show(IDC_ATTACK_CAPTION, false);
    } else if (cycle_type == 7) {
        // For cycle type 7 the same controls take other meanings: the phase list gives the kind of
        // thread, the passes become turns, the retract feed becomes the Z approach feed and the
        // retract distance the thread diameter.
        Enable(IDC_DEPTH_TYPE, false);
        Enable(IDC_PAUSE_TYPE, false);
        Enable(IDC_PAUSE_DELAY, false);
        Show(IDC_ATTACK_ANGLE, true);
        Show(IDC_ATTACK_CAPTION, true);
        if (CComboBox* c = Combo(this, IDC_PASS_TYPE)) {
            Fill(c, {LoadString(IDS_TURN_COUNT).GetString()});
            c->SetCurSel(0);
            c->EnableWindow(FALSE);
        }
        // Matches the single item left in the list, so that the count is handled as a number and
        // not as a pass depth.
        pass_type = 0;
        // The labels change in the members as well as on screen, since DoDataExchange writes the
        // captions again from the members.
        retract_label = LoadString(IDS_Z_APPROACH_FEED);
        retract_distance_label = LoadString(IDS_THREAD_DIAMETER);
        SetDlgItemText(IDC_RETRACT_CAPTION, retract_label);
        SetDlgItemText(IDC_DISTANCE_CAPTION, retract_distance_label);
        if (CComboBox* c = Combo(this, IDC_PHASE_TYPE)) {
            c->ResetContent();
            for (UINT id = IDS_THREAD_FIRST; id < IDS_THREAD_FIRST + 4; ++id)
                c->AddString(LoadString(id));
        }
        // "auto" is no longer offered for a number of turns. The typed text is saved and put back
        // because removing an item can change the edit part of the combo.
        if (CComboBox* c = Combo(this, IDC_PASSES)) {
            CString typed;
            c->GetWindowText(typed);
            const int i = c->FindStringExact(-1, "auto");
            if (i >= 0)
                c->DeleteString(static_cast<UINT>(i));
            c->SetWindowText(typed);
        }
    } else {
        Show(IDC_ATTACK_ANGLE, false);
        Show(IDC_ATTACK_CAPTION, false);
    }
    // 8.
    if (CComboBox* c = Combo(this, IDC_PHASE_TYPE)) {
        // Brings the kept value into the final list: 5 becomes 3 for thread milling and 2 for
        // drilling. The second test also covers an empty list, where last is -1.
        const int last = c->GetCount() - 1;
        if (phase_type > last)
            phase_type = last;
        if (phase_type < 0)
            phase_type = 0;
        c->SetCurSel(phase_type);
        phase_type_name = ItemText(c, phase_type);
    }
    // 9.
    Refresh();
    toolTip.Create(this);
    toolTip.AddTool(GetDlgItem(IDC_PASSES), "auto : la profondeur de passe standard de l'outil");
    toolTip.AddTool(GetDlgItem(IDC_RETRACT_DISTANCE), "$diam, $depth et $tooldiam sont admis");
    toolTip.Activate(TRUE);
    return TRUE;
}

// Acts when the list closes and not at each move through it. Without a selection the phase keeps
// its previous type.
void CCycles_percage_phases_drill::OnPhaseTypeCloseUp()
{
    CComboBox* c = Combo(this, IDC_PHASE_TYPE);
    if (!c || c->GetCurSel() < 0)
        return;
    phase_type = c->GetCurSel();
    phase_type_name = ItemText(c, phase_type);
    // Type 0 has no relative retract distance to set, but with cycle type 7 the field holds the
    // thread diameter and must stay open for each kind of thread.
    Enable(IDC_RETRACT_DISTANCE, phase_type != 0 || cycle_type == 7);
}

void CCycles_percage_phases_drill::OnPauseTypeCloseUp()
{
    CComboBox* c = Combo(this, IDC_PAUSE_TYPE);
    if (!c || c->GetCurSel() < 0)
        return;
    pause_type = c->GetCurSel();
    pause_type_name = ItemText(c, pause_type);
    // Only the access to the delay changes; its text stays and returns with the next pause type
    // other than 0.
    Enable(IDC_PAUSE_DELAY, pause_type != 0);
}

bool CCycles_percage_phases_drill::CheckSpindle(int id)
{
    CString text;
    GetDlgItemText(id, text);
    text.Trim();
    if (text.CompareNoCase("DEFAUT") == 0)
        return true;
    // The formula is evaluated only to find an error and its value is dropped; the spindle members
    // get their text from the data exchange.
    CFormulaValue f;
    f.text = text;
    WORD error = 0;
    Evaluate_Formula(f, &error, nullptr, this, id);
    if (error == 0)
        return true;
    // The whole faulty text selected, so that typing replaces it: after the focus that the
    // evaluation's feedback has posted.
    PostMessage(WM_SELECT_FAULTY, static_cast<WPARAM>(id), 0);
    return false;
}

// Runs at the end of OnInitDialog and each time a checked field loses the focus. It reads the
// controls directly, because the members may still hold the values of the last exchange.
void CCycles_percage_phases_drill::Refresh()
{
    if (!m_hWnd)
        return;
    // The passes: "auto" stays; a number of passes (or of thread turns) becomes whole.
    CString text;
    GetDlgItemText(IDC_PASSES, text);
    text.Trim();
    CFormulaValue p;
    p.text = text;
    bool passesOk = true;
    if (!Is_Auto_Text(text.GetString()) && !text.IsEmpty()) {
        WORD error = 0;
        Evaluate_Formula(p, &error, nullptr, this, IDC_PASSES);
        passesOk = error == 0;
        // With pass_type 1 the field holds a depth per pass, which keeps its decimals; only counts
        // are rounded.
        if (passesOk && (pass_type == 0 || cycle_type == 7)) {
            double n = p.GetValue();
            if (cycle_type == 7) {
                // Truncated towards zero so that the sign, which reverses the direction, is kept:
                // -2.7 turns become -2.
                n = std::trunc(n);
            } else {
                // Never deeper passes than asked: a part pass counts as one more.
                n = std::ceil(n - 1e-9);
                // The small margin above absorbs calculation noise: 3.2 passes give 4, but
                // 3.0000000001 still gives 3. Zero or a negative count gives 1.
                if (n < 1)
                    n = 1;
            }
            p.SetValue(n);
            SetDlgItemText(IDC_PASSES, p.GetText());
        }
    }
    // After an error the last valid passes stay in the member, while the faulty text stays on
    // screen to be corrected.
    if (passesOk)
        passes = p;
    // The attack angle.
    CString angle;
    GetDlgItemText(IDC_ATTACK_ANGLE, angle);
    CFormulaValue a;
    a.text = angle;
    WORD angleError = 0;
    // An empty angle is accepted without evaluation. The result is not stored here, only its error
    // counts.
    if (!angle.Trim().IsEmpty())
        Evaluate_Formula(a, &angleError, nullptr, this, IDC_ATTACK_ANGLE);
    // The checks are chained so that one error at a time is reported; a second one would move the
    // focus away from the first.
    if (angleError == 0 && passesOk && cycle_type != 7 && cycle_type != 8) {
        // The retract feed only matters between passes.
        Enable(IDC_RETRACT_FEED, Is_Auto_Text(passes) ? false : passes.GetValue() >= 2);
        if (cycle_type != 5 && CheckSpindle(IDC_SPINDLE_DOWN))
            CheckSpindle(IDC_SPINDLE_RETRACT);
    }
}

void CCycles_percage_phases_drill::OnOK()
{
    // The second speed is checked only when the first is valid. On an error the base is not
    // called, so the dialog stays open with the faulty text to correct.
    if (!CheckSpindle(IDC_SPINDLE_DOWN) || !CheckSpindle(IDC_SPINDLE_RETRACT))
        return;
    CCycles_percage_phases::OnOK();
}

void CCycles_percage_phases_drill::OnReadFile()
{
    EnsureStrings();
    CMachiningDocument* doc = GetMachiningDocument();
    // Without a current document the path is built from an empty folder name; it is only a
    // proposal that the user can change.
    const CString proposed = DrillPhase_UserCycleDefaultPath(doc ? doc->GetDataFolder().GetString() : "");
    CFileDialog dlg(TRUE, "txt", proposed, OFN_FILEMUSTEXIST | OFN_HIDEREADONLY | OFN_ENABLESIZING,
                    LoadString(IDS_USER_CYCLE_FILTER), this);
    if (dlg.DoModal() != IDOK)
        return;
    CString text;
    // The file is read into a local text, so a file that cannot be opened leaves the current user
    // cycle as it was.
    if (!DrillPhase_ReadUserCycleFile(dlg.GetPathName().GetString(), text))
        return;
    // Only the user cycle is shown again: what was typed in the other fields stays.
    user_cycle = text;
    SetDlgItemText(IDC_USER_CYCLE, user_cycle);
}

void CCycles_percage_phases_drill::OnSaveFile()
{
    EnsureStrings();
    // Brings the text on screen into user_cycle before it is written. The exchange covers the
    // whole dialog, so a field that it refuses stops the save before the file is asked for.
    if (!UpdateData(TRUE))
        return;
    CMachiningDocument* doc = GetMachiningDocument();
    const CString proposed = DrillPhase_UserCycleDefaultPath(doc ? doc->GetDataFolder().GetString() : "");
    CFileDialog dlg(FALSE, "cyc", proposed, OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, LoadString(IDS_USER_CYCLE_FILTER),
                    this);
    if (dlg.DoModal() != IDOK)
        return;
    DrillPhase_WriteUserCycleFile(dlg.GetPathName().GetString(), user_cycle);
}

void CCycles_percage_phases_drill::RegisterHandlers(CHandlerTable& table)
{
    CCycles_percage_phases::RegisterHandlers(table);
    table.OnControl(CBN_CLOSEUP, IDC_PHASE_TYPE, [this]() { OnPhaseTypeCloseUp(); });
    table.OnControl(CBN_CLOSEUP, IDC_PAUSE_TYPE, [this]() { OnPauseTypeCloseUp(); });
    table.OnControl(CBN_KILLFOCUS, IDC_PASSES, [this]() { Refresh(); });
    table.OnControl(EN_KILLFOCUS, IDC_ATTACK_ANGLE, [this]() { Refresh(); });
    table.OnControl(CBN_KILLFOCUS, IDC_SPINDLE_DOWN, [this]() { Refresh(); });
    table.OnControl(CBN_KILLFOCUS, IDC_SPINDLE_RETRACT, [this]() { Refresh(); });
    // Posted by CheckSpindle, whose ids are both combos, as the cast in Combo requires. The focus
    // comes first, then 0 to -1 selects the whole text.
    table.OnMessage(WM_SELECT_FAULTY, [this](WPARAM id, LPARAM) {
        if (CComboBox* c = Combo(this, static_cast<int>(id))) {
            GotoDlgCtrl(c);
            c->SetEditSel(0, -1);
        }
        return LRESULT(0);
    });
    table.OnCommand(IDC_READ_FILE, [this]() { OnReadFile(); });
    table.OnCommand(IDC_SAVE_FILE, [this]() { OnSaveFile(); });
    table.OnMessage(WM_HELP, [](WPARAM, LPARAM) {
        Hole_Show_Help(IDD);
        return LRESULT(TRUE);
    });
    // The phase outlives its window, since it is also the record. Destroying the tip window here
    // lets the next opening create it again.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        if (toolTip.m_hWnd)
            toolTip.DestroyWindow();
        return Default();
    });
}
