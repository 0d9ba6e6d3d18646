// The five configuration dialogs: 129 and its sub-dialogs 1500 to 1503.
#include "TaumbrelConfig.h"

#include "base/msgbox.h"
#include "controls/EnableComboBox.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"

#include "PpsFormatSample.h"
#include "PpsConfigDialog.h"
#include "PpsOutput.h"

#include <initializer_list>

namespace {

// Multi-line edit for texts made of several blocks. ES_WANTRETURN lets Enter start a new line in
// the edit; without it Enter would press the default OK button and close the dialog.
constexpr DWORD kTextEdit =
    ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_HSCROLL | WS_TABSTOP;
// The user picks from the list and cannot type, so the choice can be kept as a bare index through
// DDX_CBIndex.
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;
// Position i stands for bit 1 << i of commentFormat: parentheses 1, semicolon 2, upper case 4.
// Reordering these texts would change what an already saved value means.
const char* const kCommentItems[3] = {"entre ()", "point-virgule", "force majuscule"};

// Refills a combo from scratch, so a reopened dialog shows no duplicates. The order of the items
// matters because the exchanged value is the item's index. An id that is missing or is not a combo
// is skipped. It has to run before CDialog::OnInitDialog, whose data exchange selects by index and
// would find nothing to select in an empty list.
void FillCombo(CWnd& dialog, int id, std::initializer_list<const char*> items)
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items)
            combo->AddString(item);
    }
}

// Has no effect when called. Its address lies inside this module, which is how LibraryFolder tells
// Pps_ModuleFolder whose folder is wanted.
void LibraryAnchor() {}

} // namespace

CTaumbrelConfig::~CTaumbrelConfig()
{
    // OnInitDialog creates this object and the dialog owns it. A dialog that was not opened has a
    // null pointer here, which delete accepts.
    delete m_pComments;
}

CString CTaumbrelConfig::LibraryFolder()
{
    return Pps_ModuleFolder(reinterpret_cast<const void*>(&LibraryAnchor));
}

// ---------------------------------------------------------------- dialog 129

void CTaumbrelConfig::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Informations PP. Appuyez sur F1 pour l'aide...");
    // 0xFFFF is the id given to labels and group frames that no handler or data exchange looks up.
    t.Row().Static(0xFFFF, "Numero de programme :", 150).Edit(IDC_PARTNO, 200).Stretch();
    // The literal is cut after \xE9 because a hex escape swallows the hex digits that follow it:
    // written in one piece, the b of "but" would become part of the character code.
    t.Row().Static(0xFFFF, "Blocs d\xE9" "but programme", 200).Static(0xFFFF, "Blocs fin de programme", 200)
        .Static(0xFFFF, "Blocs fin de fichiers", 200);
    t.Row()
        .Add(CDlgItem{"EDIT", IDC_START_PROG, "", kTextEdit, 0, 200, 90, 1})
        .Add(CDlgItem{"EDIT", IDC_END_PROG, "", kTextEdit, 0, 200, 90, 1})
        .Add(CDlgItem{"EDIT", IDC_END_FILE, "", kTextEdit, 0, 200, 90, 1});
    t.Row().Combo(IDC_TOOL_DEF, kDropList, 220).Stretch();
    t.Row().Static(0xFFFF, "1er Numero S/Programme:", 150).Edit(IDC_NUM_SPROG, 60).Space(20)
        .Check(IDC_ARC_Z, "D\xE9" "placement Helicoidaux autoris\xE9" "s").Stretch();
    t.Row().Static(0xFFFF, "Vitesse d'avance rapide", 150).Edit(IDC_RAPID, 80).Space(20)
        .Check(IDC_MODALITY, "Avance Rapide Modale ?").Stretch();
    // CBS_HASSTRINGS makes the owner-drawn control keep the item texts; without it AddString would
    // store the bare pointer as item data.
    t.Row().Static(0xFFFF, "Format des commentaires", 150)
        .Combo(IDC_COMMENTS, CBS_DROPDOWN | CBS_OWNERDRAWVARIABLE | CBS_HASSTRINGS | WS_VSCROLL | WS_TABSTOP, 260)
        .Stretch();
    t.Row().Static(0xFFFF, "Valeur Rayon max", 150).Edit(IDC_RMAX, 100).Stretch();
    t.Row().BeginGroup(0xFFFF, "Divers");
    t.Row().Static(0xFFFF, "Editeur Blocks", 150).Edit(IDC_EDITOR, 300).Grow().Button(IDC_CHOOSE_EDITOR, "...",
                                                                                  BS_PUSHBUTTON | WS_TABSTOP, 30);
    t.Row().Check(IDC_EXPORT, "Export des contours", BS_AUTOCHECKBOX | WS_DISABLED);
    t.Row().Button(IDC_CYCLES, "Cycles Percages").Button(IDC_TOOL_CHANGE, "Changement Outils")
        .Button(IDC_SUBPROGRAM, "Config S/Prog").Button(IDC_FORMATS, "Formats des nombres");
    t.EndGroup();
    t.Row().Button(IDC_LOAD, "Charge Config").Button(IDC_SAVE, "Sauve Config").Stretch().DefButton(IDOK, "OK", 80)
        .Button(IDCANCEL, "ANNULER", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

// Moves the main settings between the controls and the members, in both directions. The members
// are the configuration itself, so a save pass changes it immediately, not just when OK closes the
// dialog.
void CTaumbrelConfig::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PARTNO, partno);
    DDX_Text(pDX, IDC_START_PROG, startProg);
    DDX_Text(pDX, IDC_END_PROG, endProg);
    DDX_Text(pDX, IDC_END_FILE, endFile);
    DDX_CBIndex(pDX, IDC_TOOL_DEF, outputToolDef);
    DDX_Text(pDX, IDC_NUM_SPROG, numSProg);
    DDX_Check(pDX, IDC_ARC_Z, arcZAllowed);
    DDX_Text(pDX, IDC_RAPID, rapidFeed);
    DDX_Check(pDX, IDC_MODALITY, modality);
    DDX_Text(pDX, IDC_RMAX, rMaxRadius);
    DDX_Text(pDX, IDC_EDITOR, editor);
    // The comment combo has no DDX call, so its three marks are gathered by hand, on a save pass
    // and while its window exists. Items 0 and 2 marked give 1 + 4 = 5; bits above the third keep
    // their value. In the other direction the marks are set by OnInitDialog and by the callback in
    // RegisterHandlers.
    if (pDX->m_bSaveAndValidate && m_pComments && m_pComments->m_hWnd) {
        for (int i = 0; i < 3; ++i) {
            if (m_pComments->IsItemEnabled(i))
                commentFormat |= 1 << i;
            else
                commentFormat &= ~(1 << i);
        }
    }
}

// The order matters: the tool list is filled and the comment combo subclassed first, the base call
// then shows the members, an options file may replace them, and the comment marks come last so
// that they reflect the loaded commentFormat.
BOOL CTaumbrelConfig::OnInitDialog()
{
    FillCombo(*this, IDC_TOOL_DEF, {"Sans d\xE9" "finition outil", "Inclure d\xE9" "finition outils",
                                    "D\xE9" "finitions d'outils seules", "Liste des outils en commentaire"});
    // Created at the first opening and reused at later ones, so a reopened dialog attaches the
    // same object to the new window.
    if (!m_pComments)
        m_pComments = new CEnableComboBox;
    if (CWnd* combo = GetDlgItem(IDC_COMMENTS))
        m_pComments->SubclassWindow(combo->m_hWnd);
    CDialog::OnInitDialog();
    // The options name a configuration file, with an optional "-e" part that is cut off along with
    // the blanks around the name: "abc.htm -e" gives "abc.htm".
    if (!m_strOptions.IsEmpty()) {
        UpdateData(TRUE);
        CString path = m_strOptions;
        const int e = path.Find("-e");
        if (e >= 0)
            path = path.Left(e);
        path.Trim();
        // A name without a slash or backslash is looked up in the module's folder; one with a path
        // is used as it stands. Nothing is inserted between folder and name, so LibraryFolder has
        // to supply the separator.
        if (path.Find('/') < 0 && path.Find('\\') < 0)
            path = LibraryFolder() + path;
        LoadFile(path);
        // LoadFile changes members, not controls; without this pass the screen would keep the old
        // values and the next save pass would write them back over the loaded ones.
        UpdateData(FALSE);
    }
    if (m_pComments->m_hWnd) {
        m_pComments->ResetContent();
        m_pComments->noneText = "Pas de formatage";
        for (const char* item : kCommentItems)
            m_pComments->AddString(item);
        // Clears the marks before setting those of commentFormat: a value of 5 marks items 0 and 2
        // and leaves item 1 clear.
        m_pComments->EnableAllItems(FALSE);
        for (int i = 0; i < 3; ++i)
            if (commentFormat & (1 << i))
                m_pComments->EnableItem(i, TRUE);
    }
    return TRUE;
}

// Connects the buttons to their actions. The lambdas hold this dialog's address, so the table must
// not be used after the dialog is gone.
void CTaumbrelConfig::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_CYCLES, [this]() { Pps_RunSubDialog(*this, m_Cycles); });
    table.OnCommand(IDC_TOOL_CHANGE, [this]() { Pps_RunSubDialog(*this, m_ToolChange); });
    table.OnCommand(IDC_SUBPROGRAM, [this]() { Pps_RunSubDialog(*this, m_Subprogram); });
    table.OnCommand(IDC_FORMATS, [this]() { Pps_RunSubDialog(*this, m_Formats); });
    // A configuration read shows its comment formats in the combo.
    Pps_RegisterConfigCommands(*this, table, {IDC_CHOOSE_EDITOR, IDC_LOAD, IDC_SAVE}, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT,
                               []() { return LibraryFolder() + "Nexolin.htm"; }, [this]() {
                                   // The second argument is computed for both states, so a bit
                                   // that is clear in the configuration just read also removes a
                                   // mark left by the previous one. The window test covers a call
                                   // made while the combo does not exist.
                                   if (m_pComments && m_pComments->m_hWnd)
                                       for (int i = 0; i < 3; ++i)
                                           m_pComments->EnableItem(i, (commentFormat & (1 << i)) != 0);
                               });
}

// ---------------------------------------------------------------- 1500 tool change

void CTool_Change::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Gestion des changmenents d'outils");
    t.Row().Static(0xFFFF, "D\xE9" "placement vers position de changement d'outil", 300)
        .Combo(IDC_MOVES, kDropList, 120).Stretch();
    t.Row().Static(0xFFFF, "D\xE9" "placement vers position de d\xE9" "but d'usinage", 300)
        .Combo(IDC_FIRST_MOVE, kDropList, 120).Stretch();
    t.Row().Static(0xFFFF, "Mise en route broche", 300).Combo(IDC_SPINDLE_WHEN, kDropList, 160).Stretch();
    t.Row().BeginGroup(0xFFFF, "Blocs pour changement outil");
    t.Row().Static(0xFFFF, "Exemples de Variables:");
    t.Row().Static(0xFFFF, " $tool_num, $next_tool_num, $tool_order_num, $comments, $xcur, $ycur, $zcur, $xncur, "
                           "$yncur, $zncur, $spindle_speed, $tool_len, $tool_diam, $tool_rad, $tool_length_corr_num",
                   480);
    t.Row().Add(CDlgItem{"EDIT", IDC_BLOCKS, "", kTextEdit, 0, 480, 80, 1});
    t.EndGroup();
    t.Row().Check(IDC_RELOAD, "Prepare le 1er outil en fin de programme").Check(IDC_FORCE_FEED, "Force sortie avances");
    t.Row().BeginGroup(0xFFFF, "D\xE9" "finition TOOL DEF");
    t.Row().Add(CDlgItem{"EDIT", IDC_TOOL_DEF, "", kTextEdit, 0, 480, 40, 1});
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Lubrifiant");
    t.Row().Static(0xFFFF, "Mise en route", 120).Combo(IDC_OUTPUT_WHEN, kDropList, 160).Stretch();
    t.Row().Static(0xFFFF, "Type lubrifiant", 120).Static(0xFFFF, "Marche", 170).Static(0xFFFF, "Arr\xEAt", 170);
    t.Row()
        .List(IDC_COOLANT_LIST, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 120, 60)
        .Add(CDlgItem{"EDIT", IDC_COOLANT_START, "", kTextEdit, 0, 170, 60, 1})
        .Add(CDlgItem{"EDIT", IDC_COOLANT_STOP, "", kTextEdit, 0, 170, 60, 1});
    t.Row().Check(IDC_COOLANT_OUTPUT, "G\xE9" "n\xE9" "rer 1 ligne / Commande");
    t.EndGroup();
    t.Row().BeginGroup(0xFFFF, "Controle Broche");
    t.Row().Static(0xFFFF, "Debut ligne", 120).Edit(IDC_START_BROCHE, 300).Stretch();
    t.Row().Static(0xFFFF, "Arret broche", 120).Edit(IDC_STOP_BROCHE, 300).Stretch();
    t.EndGroup();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

// Most fields go straight to the shared configuration. The two coolant edits serve the whole list
// of coolants, so they pass through m_strStart and m_strStop, and m_nShown tells which coolant
// they belong to.
void CTool_Change::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CTaumbrelSettings& c = *m_pConfig;
    DDX_CBIndex(pDX, IDC_MOVES, c.toolChangeMoves);
    DDX_CBIndex(pDX, IDC_FIRST_MOVE, c.firstMoveType);
    DDX_CBIndex(pDX, IDC_SPINDLE_WHEN, c.spindleWhen);
    DDX_Text(pDX, IDC_BLOCKS, c.toolChangeBlocks);
    DDX_Check(pDX, IDC_RELOAD, c.reloadFirstTool);
    DDX_Check(pDX, IDC_FORCE_FEED, c.forceFeedOutput);
    DDX_Text(pDX, IDC_TOOL_DEF, c.toolDefBlocks);
    DDX_CBIndex(pDX, IDC_OUTPUT_WHEN, c.outputWhen);
    DDX_Text(pDX, IDC_COOLANT_START, m_strStart);
    DDX_Text(pDX, IDC_COOLANT_STOP, m_strStop);
    DDX_Check(pDX, IDC_COOLANT_OUTPUT, c.coolantOutput);
    DDX_Text(pDX, IDC_START_BROCHE, c.startBroche);
    DDX_Text(pDX, IDC_STOP_BROCHE, c.stopBroche);
    if (pDX->m_bSaveAndValidate) {
        // m_nShown must still name the coolant whose texts are on screen when a save pass runs;
        // changing it beforehand would store them under another coolant.
        c.coolantStart[m_nShown] = m_strStart;
        c.coolantStop[m_nShown] = m_strStop;
    }
}

BOOL CTool_Change::OnInitDialog()
{
    // The buffers are loaded with coolant 0 before the base call shows them, in step with the list
    // selection set to 0 further down.
    m_nShown = 0;
    m_strStart = m_pConfig->coolantStart[0];
    m_strStop = m_pConfig->coolantStop[0];
    FillCombo(*this, IDC_MOVES, {"Sans", " XYZ", "Z seul", "XY Seuls"});
    FillCombo(*this, IDC_FIRST_MOVE, {"Sans", "Z puis XY", "XY puis Z", " XYZ", "Z seul"});
    FillCombo(*this, IDC_SPINDLE_WHEN, {"Avant Positionnement", "Avant Descente", "Apr\xE8" "s Descente"});
    FillCombo(*this, IDC_OUTPUT_WHEN, {"Avant Positionnement", "Avant Descente", "Apr\xE8" "s Descente"});
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COOLANT_LIST))) {
        list->ResetContent();
        for (const char* name : TaumbrelCoolantNames)
            list->AddString(name);
        list->SetCurSel(0);
    }
    // SetCurSel sends no LBN_SELCHANGE, so the first selection is handled by an explicit call.
    OnCoolantSelected();
    return TRUE;
}

// Switches the coolant edits to the selected entry. Going from 0 to 2, the save pass stores the
// texts in slot 0, m_nShown becomes 2, slot 2 is copied to the buffers, and the last pass displays
// them.
void CTool_Change::OnCoolantSelected()
{
    UpdateData(TRUE);
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_COOLANT_LIST));
    const int sel = list ? list->GetCurSel() : 0;
    // GetCurSel gives a negative value when nothing is selected; m_nShown then stays put and the
    // same texts are shown again.
    if (sel >= 0 && sel < TAUMBREL_COOLANTS)
        m_nShown = sel;
    m_strStart = m_pConfig->coolantStart[m_nShown];
    m_strStop = m_pConfig->coolantStop[m_nShown];
    UpdateData(FALSE);
}

void CTool_Change::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    // This notification arrives because the list was built with LBS_NOTIFY.
    table.OnControl(LBN_SELCHANGE, IDC_COOLANT_LIST, [this]() { OnCoolantSelected(); });
}

// ---------------------------------------------------------------- 1501 subprogram call

void CSubprogramCallDialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Configuration Sous-Programmes");
    t.Row().Static(0xFFFF, "Appel Sous-Programmes", 150).Edit(IDC_CALL, 220).Grow();
    t.Row().Static(0xFFFF, "Variable utilisable: $num_sp");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CSubprogramCallDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // Cancel leaves the record: the edit is taken only on OK.
    CString call = m_pConfig->callSP;
    DDX_Text(pDX, IDC_CALL, call);
    // The record is written on the save pass alone; when the dialog is being filled, the local
    // copy just feeds the edit.
    if (pDX->m_bSaveAndValidate)
        m_pConfig->callSP = call;
}

// ---------------------------------------------------------------- 1502 number formats

const int CNumberFormatsDialog::WordIds[TAUMBREL_WORDS] = {1055, 1057, 1053, 1045, 1047, 1072};
// The four id tables are parallel: entry i is the same row in each, and also in words, formats and
// decimForced of the configuration. A change of order has to be made in all of them.
const int CNumberFormatsDialog::FormatIds[TAUMBREL_WORDS] = {1074, 1082, 1097, 1101, 1105, 1103};
const int CNumberFormatsDialog::CheckIds[TAUMBREL_WORDS] = {1085, 1089, 1094, 1100, 1104, 1106};
const int CNumberFormatsDialog::PreviewIds[TAUMBREL_WORDS] = {1054, 1056, 1052, 1044, 1046, 1043};

CString FormatPreview(const CString& word, const CString& format, int decimForced)
{
    return Pps_FormatSample(word, format, decimForced, true);
}

const PpsFormatRows CNumberFormatsDialog::Rows = {WordIds, FormatIds, CheckIds, PreviewIds, TAUMBREL_WORDS};

void CNumberFormatsDialog::BuildTemplate(CDialogTemplate& t)
{
    // The row letters come from the same index, so row 0 is F and row 5 is Z; the string must
    // follow the order of the id tables.
    Pps_BuildFormatRows(t, Rows, [](int i) { return CString("FMSXYZ"[i]); }, 140);
}

// A save pass writes the words and formats straight into the shared configuration. As
// RecomputePreviews runs such a pass at the edits it is registered for, typing changes the record
// at once.
void CNumberFormatsDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CTaumbrelSettings& c = *m_pConfig;
    for (int i = 0; i < TAUMBREL_WORDS; ++i) {
        DDX_Text(pDX, WordIds[i], c.words[i]);
        DDX_Text(pDX, FormatIds[i], c.formats[i]);
        DDX_Check(pDX, CheckIds[i], c.decimForced[i]);
        DDX_Text(pDX, PreviewIds[i], m_strPreview[i]);
    }
}

BOOL CNumberFormatsDialog::OnInitDialog()
{
    // The base call must come first, as it puts the stored words and formats on screen.
    // RecomputePreviews reads the controls back, and run earlier it would copy empty edits into
    // the record.
    CDialog::OnInitDialog();
    RecomputePreviews();
    return TRUE;
}

void CNumberFormatsDialog::RecomputePreviews()
{
    // Without a window there are no controls to read or write.
    if (!m_hWnd)
        return;
    UpdateData(TRUE);
    const CTaumbrelSettings& c = *m_pConfig;
    for (int i = 0; i < TAUMBREL_WORDS; ++i) {
        m_strPreview[i] = FormatPreview(c.words[i], c.formats[i], c.decimForced[i]);
        // Sets the preview alone. A full UpdateData(FALSE) would rewrite the edit being typed in
        // and disturb its caret.
        SetDlgItemText(PreviewIds[i], m_strPreview[i]);
    }
}

// Refreshes the previews so that the check sees the current edits. When Pps_FormatPreviewsHold
// refuses, the base OnOK is not reached and the dialog stays open.
void CNumberFormatsDialog::OnOK()
{
    RecomputePreviews();
    if (Pps_FormatPreviewsHold(*this, Rows))
        CDialog::OnOK();
}

void CNumberFormatsDialog::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    Pps_OnFormatEdits(table, Rows, [this]() { RecomputePreviews(); });
}

// ---------------------------------------------------------------- 1503 drilling cycles

void CCycleTemplatesDialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Presence des cycles de percages");
    t.Row().List(IDC_LIST, LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP, 200, 150)
        .Add(CDlgItem{"EDIT", IDC_TEMPLATE, "", kTextEdit, 0, 360, 150, 1});
    t.Row().Radio(IDC_AVAILABLE, "Cycle disponible", true).Radio(IDC_USE_SUB, "Utilise sous-programme", false)
        .Stretch();
    t.Row().Static(0xFFFF, "Variables: $tool_thrds, $xyzcur, $feed, $depth, $depthinc, $retrel, $retabs, $pause, "
                           "$tool_ret_x, $tool_ret_y, $ph_clear_dist",
                   560);
    t.Row().Static(0xFFFF, "$depthrel: Profondeur du percage relative");
    t.Row().Static(0xFFFF, "$zcur:Altitude du percage");
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CCycleTemplatesDialog::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    // DDX_Radio counts from the first button of the group: 0 is "Cycle disponible", 1 is "Utilise
    // sous-programme".
    DDX_Radio(pDX, IDC_AVAILABLE, m_nMode);
    DDX_Text(pDX, IDC_TEMPLATE, m_strTemplate);
}

// Unlike the tool change dialog, the base call comes before the members are loaded, so a second
// pass to the screen is needed once cycle 0 has been copied into them.
BOOL CCycleTemplatesDialog::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST))) {
        list->ResetContent();
        for (const char* name : TaumbrelCycleNames)
            list->AddString(name);
        list->SetCurSel(0);
    }
    m_nShown = 0;
    m_nMode = m_pConfig->cycles[0].mode;
    m_strTemplate = m_pConfig->cycles[0].tmpl;
    UpdateData(FALSE);
    EnableTemplate();
    return TRUE;
}

// The template can be edited in mode 0 alone; with a subprogram the text is greyed but keeps its
// content.
void CCycleTemplatesDialog::EnableTemplate()
{
    if (CWnd* edit = GetDlgItem(IDC_TEMPLATE))
        edit->EnableWindow(m_nMode == 0);
}

// Stores the cycle on screen, then shows the selected one. The list already points at the new
// entry, so the old one is known from m_nShown alone: leaving 1 for 3 saves to cycles[1], then
// loads cycles[3]. EnableTemplate comes last because the new cycle may have another mode.
void CCycleTemplatesDialog::OnSelect()
{
    UpdateData(TRUE);
    m_pConfig->cycles[m_nShown].tmpl = m_strTemplate;
    m_pConfig->cycles[m_nShown].mode = m_nMode;
    auto* list = dynamic_cast<CListBox*>(GetDlgItem(IDC_LIST));
    const int sel = list ? list->GetCurSel() : 0;
    if (sel >= 0 && sel < TAUMBREL_CYCLES)
        m_nShown = sel;
    m_nMode = m_pConfig->cycles[m_nShown].mode;
    m_strTemplate = m_pConfig->cycles[m_nShown].tmpl;
    UpdateData(FALSE);
    EnableTemplate();
}

// Stores the cycle still on screen, which has had no selection change to save it. Cycles visited
// before were stored by OnSelect.
void CCycleTemplatesDialog::OnOK()
{
    UpdateData(TRUE);
    m_pConfig->cycles[m_nShown].tmpl = m_strTemplate;
    m_pConfig->cycles[m_nShown].mode = m_nMode;
    CDialog::OnOK();
}

void CCycleTemplatesDialog::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnControl(LBN_SELCHANGE, IDC_LIST, [this]() { OnSelect(); });
    // A click on a radio brings m_nMode up to date and greys or frees the template; the record
    // itself waits for OnSelect or OnOK.
    table.OnCommand(IDC_AVAILABLE, [this]() {
        UpdateData(TRUE);
        EnableTemplate();
    });
    table.OnCommand(IDC_USE_SUB, [this]() {
        UpdateData(TRUE);
        EnableTemplate();
    });
}
