/*
 * Holds the post-processor's settings as one record, moves it to and from its configuration file,
 * and lets the user edit it in a main dialog and three sub-dialogs. The main dialog object is
 * itself the record, and the sub-dialogs keep a pointer to it and exchange their controls with its
 * fields. LoadFile takes most lines by place, so Write must put them out in the same order. The
 * per-letter and per-cycle arrays share one index with the tables of control ids, so their orders
 * have to change together.
 */
#include "NexolinConfig.h"

#include "base/msgbox.h"
#include "pp_host/PpInterface.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"

#include "DppFile.h"
#include "DppText.h"
#include "PpsFormatSample.h"
#include "PpsConfigDialog.h"
#include "PpsOutput.h"

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

// The position of a letter here is the index into words, formats, decimForced and the four id
// tables of the formats dialog. X is 14, for example. The terminator takes the extra element.
const char CNexolinConfig::Letters[NEXOLIN_WORDS + 1] = "DFGHIJMNOPQRSTXYZ";
// Written by Write only. LoadFile takes the cycle lines by place and doesn't compare these tags.
const char* const CNexolinConfig::CycleTags[NEXOLIN_CYCLES] = {"GSimple", "GDeep", "GBrkchp",
                                                               "GReam",   "GBore", "GThread"};

// These defaults also stand for whatever a short configuration file leaves out, since LoadFile
// stops at the last line and keeps the remaining fields.
CNexolinSettings::CNexolinSettings()
    : comments(0),
      arcFormat(1),
      incNum(1),
      spManagementType(1),
      charWordSeparator(" "),
      numerotation(1),
      endFile("#%\r\n"),
      numSProg(1),
      arcZAllowed(1),
      originIndex(1),
      toolChangeMode(1),
      passLetter("QZ"),
      pauseLetter("/"),
      retractLetter("R"),
      tollSplines(0.01),
      outputFaceChange(0)
{
    // In the order of the cycle enumeration. Chip breaking starts with the same code as simple
    // drilling, 81, and Can_Use_Cycle then refuses it for holes drilled in several passes until
    // another code is set.
    const int codes[NEXOLIN_CYCLES] = {81, 83, 81, 89, 86, 84};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i)
        cycles[i].code = codes[i];
    for (int i = 0; i < NEXOLIN_WORDS; ++i) {
        const char letter = CNexolinConfig::Letters[i];
        // P and Q start with the same texts as pauseLetter and passLetter; the other words start
        // as the letter itself.
        words[i] = letter == 'P' ? CString("/") : letter == 'Q' ? CString("QZ") : CString(letter);
        // Gives "4.3" to D, I, J, Q, R, X, Y and Z, "4" to F, N, O, P and S, and "2" to the
        // remaining G, H, M and T. The loop stops before the terminator, which strchr would find
        // in the first list.
        formats[i] = strchr("DIJQRXYZ", letter) ? "4.3" : strchr("FNOPS", letter) ? "4" : "2";
        decimForced[i] = 0;
    }
}

// The sub-dialogs only store the pointer here. The record is a base class, so it is already
// constructed when they receive it.
CNexolinConfig::CNexolinConfig() : CDialog(IDD), m_Cycles(this), m_Formats(this), m_Misc(this) {}

int CNexolinConfig::LetterIndex(char letter)
{
    // A zero character is turned away first: strchr would find the terminator and give 17, one
    // past the end of the arrays.
    const char* at = letter ? strchr(Letters, letter) : nullptr;
    return at ? static_cast<int>(at - Letters) : -1;
}

namespace {

// A multi-line text as stored: its escapes undone, trailing blanks and line breaks removed.
CString MultiLine(const CString& line)
{
    // Decoding comes before trimming because an escaped line break at the end is only seen as one
    // once decoded. A stored "#%" followed by a line break comes back as "#%".
    return Dpp_TrimEnd(Dpp_DecodeText(Dpp_FirstValue(line)));
}

} // namespace

// Key names are not checked, so a line added, dropped or moved here needs the same change in
// Write. The record is not reset first: after a short file the later fields keep what they held
// before. A short file still returns TRUE; only a failed open gives FALSE.
BOOL CNexolinConfig::LoadFile(const CString& path)
{
    CDppFile file;
    if (!file.OpenRead(path)) {
        AfxMessageBox(CString("Impossible d'ouvrir: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    CString line;
    // The key lines, by place; a line cut short ends the reading with the fields read so far.
    auto next = [&]() { return file.ReadLine(line) != FALSE; };
    // This and number() work on the line last read, so next() has to succeed before either is
    // called.
    auto text = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };
    auto number = [&]() { return Dpp_Int(Dpp_FirstValue(line)); };
    if (!next()) return TRUE;
    partno = text();
    if (!next()) return TRUE;
    comments = number();
    if (!next()) return TRUE;
    startProg = MultiLine(line);
    if (!next()) return TRUE;
    endProg = MultiLine(line);
    if (!next()) return TRUE;
    charEndBlock = text();
    if (!next()) return TRUE;
    charWordSeparator = text();
    if (!next()) return TRUE;
    numerotation = number();
    if (!next()) return TRUE;
    incNum = static_cast<unsigned int>(number());
    if (!next()) return TRUE;
    arcFormat = number();
    if (!next()) return TRUE;
    spManagementType = number();
    if (!next()) return TRUE;
    editor = text();
    if (!next()) return TRUE;
    numSProg = number();
    if (!next()) return TRUE;
    endFile = MultiLine(line);
    // The first cycle line carries the pass letter, the second the pause letter, the third the
    // retract letter. Write uses the same order.
    CString* letters[3] = {&passLetter, &pauseLetter, &retractLetter};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i) {
        if (!next())
            return TRUE;
        // The first three cycle lines hold code, char and enable, the last three only code and
        // enable. So enable is value 2 in a line with code="83", char="/", enable="1", but value 1
        // in one with code="89", enable="1".
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        cycles[i].code = Dpp_Int(Dpp_Value(v, 0));
        if (i < 3) {
            *letters[i] = Dpp_DecodeText(Dpp_Value(v, 1));
            cycles[i].enable = Dpp_Int(Dpp_Value(v, 2));
        } else {
            cycles[i].enable = Dpp_Int(Dpp_Value(v, 1));
        }
    }
    // The word formats: lines whose second character is a letter of the table.
    for (;;) {
        if (!next())
            return TRUE;
        // The second character follows the "<", so a line opening with "<X" gives index 14. The
        // letter decides the slot, which lets these lines come in any order or be absent.
        // "Arc_Z_Allowed" has a lower-case r there, which is not in the table, and ends the loop.
        const int k = line.GetLength() > 1 ? LetterIndex(line[1]) : -1;
        if (k < 0)
            break;
        const std::vector<CString> v = Dpp_QuotedValues(line, 3);
        words[k] = Dpp_DecodeText(Dpp_Value(v, 0));
        formats[k] = Dpp_DecodeText(Dpp_Value(v, 1));
        decimForced[k] = Dpp_Int(Dpp_Value(v, 2));
    }
    // The line that ended the loop is already this one, so it is used without another next().
    arcZAllowed = number();
    bool inDivers = false;
    while (next()) {
        // From here lines are found by their text. Others, such as the revision line, are skipped
        // and leave nothing in the record.
        if (Dpp_StartsWith(line, "<Divers")) {
            inDivers = true;
        } else if (Dpp_StartsWith(line, "</Divers")) {
            inDivers = false;
        } else if (inDivers && Dpp_StartsWith(line, "<Toll_Splines")) {
            tollSplines = Dpp_Real(Dpp_FirstValue(line));
        } else if (inDivers && Dpp_StartsWith(line, "<Defaut_Origin")) {
            defautOrigin = text();
        } else if (inDivers && Dpp_StartsWith(line, "<Output_Face_Change")) {
            outputFaceChange = number();
        }
    }
    return TRUE;
}

// The counterpart of LoadFile. Texts pass through Dpp_EncodeText, because LoadFile expects each
// value, even one of several lines, on a single line.
void CNexolinConfig::Write(CDppFile& file) const
{
    auto key = [&](const char* name, const CString& value) {
        file.Printf("%s = \"%s\"\n", name, Dpp_EncodeText(value).GetString());
    };
    // The wide type takes both the int fields and the unsigned incNum without changing their
    // value.
    auto num = [&](const char* name, long long value) { file.Printf("%s = \"%lld\"\n", name, value); };
    key("Partno", partno);
    num("Comments", comments);
    key("Start_Prog", startProg);
    key("End_Prog", endProg);
    key("Char_End_Block", charEndBlock);
    key("Char_Word_Separator", charWordSeparator);
    num("Numerotation", numerotation);
    num("Inc_Num", incNum);
    num("Arc_Format", arcFormat);
    num("Sp_Management_Type", spManagementType);
    key("Editor", editor);
    num("Num SProg", numSProg);
    key("End_File", endFile);
    const CString* letters[3] = {&passLetter, &pauseLetter, &retractLetter};
    for (int i = 0; i < NEXOLIN_CYCLES; ++i) {
        const char* tag = CycleTags[i];
        if (i < 3)
            file.Printf("<%s code=\"%d\", char=\"%s\", enable=\"%d\"></%s>\n", tag, cycles[i].code,
                        Dpp_EncodeText(*letters[i]).GetString(), cycles[i].enable, tag);
        else
            file.Printf("<%s code=\"%d\", enable=\"%d\"></%s>\n", tag, cycles[i].code, cycles[i].enable, tag);
    }
    for (int i = 0; i < NEXOLIN_WORDS; ++i)
        file.Printf("<%c word=\"%s\", format=\"%s\", decim_forced=\"%d\"></%c>\n", Letters[i],
                    Dpp_EncodeText(words[i]).GetString(), Dpp_EncodeText(formats[i]).GetString(), decimForced[i],
                    Letters[i]);
    num("Arc_Z_Allowed", arcZAllowed);
    file.Write("<Divers>\n");
    file.Write("<Revision=\"1.0\"/>\n");
    // Six decimals are written: 0.01 becomes 0.010000, and a tolerance under half a millionth
    // becomes zero.
    file.Printf("<Toll_Splines=\"%f\"/>\n", tollSplines);
    file.Printf("<Defaut_Origin=\"%s\"/>\n", Dpp_EncodeText(defautOrigin).GetString());
    file.Printf("<Output_Face_Change=\"%d\"/>\n", outputFaceChange);
    file.Write("</Divers>\n");
}

std::string CNexolinConfig::SaveText() const
{
    CDppFile file;
    Write(file);
    return file.GetWritten();
}

BOOL CNexolinConfig::SaveFile(const CString& path) const
{
    CDppFile file;
    Write(file);
    // The whole text is built in memory before this call, which is the only one that is given the
    // path. Any result but writeDone is reported with the same message as a failed open.
    if (file.WriteFile(path) != CDppFile::writeDone) {
        AfxMessageBox(CString("Impossible d'ouvrir: ") + path, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    return TRUE;
}

// ---------------------------------------------------------------- dialog 129

namespace {

// ES_WANTRETURN makes Enter start a new line in these edits instead of pressing the default
// button.
constexpr DWORD kTextEdit = ES_MULTILINE | ES_AUTOVSCROLL | ES_AUTOHSCROLL | ES_WANTRETURN | WS_VSCROLL | WS_TABSTOP;
constexpr DWORD kDropList = CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP;

// The order of the items carries meaning: DDX_CBIndex stores the position chosen, not the text. A
// control that is missing or not a combo box is passed over, as the cast gives null for both.
void FillCombo(CWnd& dialog, int id, std::initializer_list<const char*> items)
{
    if (auto* combo = dynamic_cast<CComboBox*>(dialog.GetDlgItem(id))) {
        combo->ResetContent();
        for (const char* item : items)
            combo->AddString(item);
    }
}

// An address inside this library, for its folder.
void LibraryAnchor() {}

} // namespace

CString CNexolinConfig::LibraryFolder()
{
    // The address of a function compiled into this library identifies the library's own module,
    // and not the program that loaded it.
    return Pps_ModuleFolder(reinterpret_cast<const void*>(&LibraryAnchor));
}

// Each control id used here has its partner in DoDataExchange or RegisterHandlers. Labels and
// groups share 0xFFFF, as no code here addresses them.
void CNexolinConfig::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Informations PP. Appuyez sur F1 pour l'aide...");
    t.Row().Static(0xFFFF, "Nom de Piece (PARTNO):", 150).Edit(IDC_PARTNO, 250).Grow();
    t.Row().Check(IDC_COMMENTS, "Generation des commentaires");
    // The literal is split after the escape because b is a hexadecimal digit and would otherwise
    // be read as part of it. The same holds for the other split texts below.
    t.Row().Static(0xFFFF, "Blocs d\xE9" "but programme");
    t.Row().Add(CDlgItem{"EDIT", IDC_START_PROG, "", kTextEdit, 0, 420, 70, 1});
    t.Row().Static(0xFFFF, "Blocs fin de programme");
    t.Row().Add(CDlgItem{"EDIT", IDC_END_PROG, "", kTextEdit, 0, 420, 70, 1});
    t.Row().Static(0xFFFF, "Blocs fin de fichiers");
    t.Row().Add(CDlgItem{"EDIT", IDC_END_FILE, "", kTextEdit, 0, 420, 50, 1});
    t.Row().BeginGroup(0xFFFF, "Divers");
    t.Row().Static(0xFFFF, "Editeur Blocks", 150).Edit(IDC_EDITOR, 220).Grow().Button(IDC_CHOOSE_EDITOR, "...",
                                                                                  BS_PUSHBUTTON | WS_TABSTOP, 30);
    t.Row().Static(0xFFFF, "Increment Numerotation", 150).Edit(IDC_INC_NUM, 60).Stretch();
    t.Row().Static(0xFFFF, "Numero origine (PA)", 150).Combo(IDC_ORIGIN, kDropList, 60).Space(20)
        .Combo(IDC_TOOL_CHANGE, kDropList, 190).Stretch();
    t.Row().Button(IDC_CYCLES, "Cycles Percages").Button(IDC_FORMATS, "Formats des nombres").Button(IDC_MISC, "Divers");
    t.EndGroup();
    t.Row().Button(IDC_LOAD, "Charge Config").Button(IDC_SAVE, "Sauve Config").Stretch().DefButton(IDOK, "OK", 80)
        .Button(IDCANCEL, "ANNULER", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

// Fields with no control in any of the dialogs, such as arcFormat, spManagementType, numerotation
// and arcZAllowed, pass through untouched and keep their loaded or default values.
void CNexolinConfig::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    DDX_Text(pDX, IDC_PARTNO, partno);
    DDX_Check(pDX, IDC_COMMENTS, comments);
    DDX_Text(pDX, IDC_START_PROG, startProg);
    DDX_Text(pDX, IDC_END_PROG, endProg);
    DDX_Text(pDX, IDC_END_FILE, endFile);
    DDX_Text(pDX, IDC_EDITOR, editor);
    DDX_Text(pDX, IDC_INC_NUM, incNum);
    DDX_CBIndex(pDX, IDC_ORIGIN, originIndex);
    DDX_CBIndex(pDX, IDC_TOOL_CHANGE, toolChangeMode);
}

BOOL CNexolinConfig::OnInitDialog()
{
    // The lists are filled first, since an index can be shown only in a list that already holds
    // its items.
    FillCombo(*this, IDC_ORIGIN, {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9"});
    FillCombo(*this, IDC_TOOL_CHANGE, {"Chgmt Outils Manuel", "Chgmt Outils Automatique"});
    CDialog::OnInitDialog();
    if (!m_strOptionsPath.IsEmpty())
        LoadFile(m_strOptionsPath);
    // The file is read after the base class has set up the controls, so the values are sent to
    // them again. If the file could not be opened, the dialog shows the values it already had.
    UpdateData(FALSE);
    return TRUE;
}

void CNexolinConfig::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_CYCLES, [this]() { Pps_RunSubDialog(*this, m_Cycles); });
    table.OnCommand(IDC_FORMATS, [this]() { Pps_RunSubDialog(*this, m_Formats); });
    table.OnCommand(IDC_MISC, [this]() { Pps_RunSubDialog(*this, m_Misc); });
    // F1: the page "Nexolin.htm" in the folder of the library that holds this code.
    Pps_RegisterConfigCommands(*this, table, {IDC_CHOOSE_EDITOR, IDC_LOAD, IDC_SAVE}, OFN_HIDEREADONLY,
                               []() { return LibraryFolder() + "Nexolin.htm"; });
}

// ---------------------------------------------------------------- the sub-dialogs

CNexolinSubDialog::CNexolinSubDialog(UINT templateId, CNexolinConfig* config) : CDialog(templateId), m_pConfig(config) {}

INT_PTR CNexolinSubDialog::DoModal()
{
    // Copies only the settings part of the configuration object; the dialogs it also contains
    // cannot be copied.
    const CNexolinSettings saved = *m_pConfig;
    const INT_PTR r = CDialog::DoModal();
    // Restoring is needed because a sub-dialog may write to the record while still open, as
    // OnAnyCommand does. Every result other than IDOK counts as a cancel. The cast picks the
    // assignment of the settings base, as that of CNexolinConfig is deleted.
    if (r != IDOK)
        static_cast<CNexolinSettings&>(*m_pConfig) = saved;
    return r;
}

// These ids must stay consecutive and ascending: RegisterHandlers registers them as one range from
// the first to the last.
const int CNexolinCyclesDlg::CheckIds[NEXOLIN_CYCLES] = {1033, 1034, 1035, 1036, 1037, 1038};
const int CNexolinCyclesDlg::CodeIds[NEXOLIN_CYCLES] = {1041, 1045, 1049, 1053, 1057, 1061};

void CNexolinCyclesDlg::BuildTemplate(CDialogTemplate& t)
{
    static const char* const labels[NEXOLIN_CYCLES] = {"Simple",  "Perc.Profond",  "Brise Copeaux",
                                                       "Alesage", "Alesage Barre", "Taraudage"};
    t.Caption("CODE G des cycles de percages");
    t.Row().Space(140).Static(0xFFFF, "Valeurs Code G");
    for (int i = 0; i < NEXOLIN_CYCLES; ++i)
        t.Row().Check(CheckIds[i], labels[i]).Stretch().Edit(CodeIds[i], 70);
    t.Row().BeginGroup(0xFFFF, "Lettres Identifiants pour :");
    t.Row().Static(0xFFFF, "Valeur Retrait", 120).Edit(IDC_RETRACT_LETTER, 70);
    t.Row().Static(0xFFFF, "Prof.Passe", 120).Edit(IDC_PASS_LETTER, 70);
    t.Row().Static(0xFFFF, "Pause", 120).Edit(IDC_PAUSE_LETTER, 70);
    t.EndGroup();
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CNexolinCyclesDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CNexolinConfig& c = *m_pConfig;
    for (int i = 0; i < NEXOLIN_CYCLES; ++i) {
        DDX_Check(pDX, CheckIds[i], c.cycles[i].enable);
        DDX_Text(pDX, CodeIds[i], c.cycles[i].code);
    }
    DDX_Text(pDX, IDC_RETRACT_LETTER, c.retractLetter);
    DDX_Text(pDX, IDC_PASS_LETTER, c.passLetter);
    DDX_Text(pDX, IDC_PAUSE_LETTER, c.pauseLetter);
}

void CNexolinCyclesDlg::OnAnyCommand()
{
    // The check boxes must reach the record first, because the loop below reads enable from there.
    // If the exchange fails, the edits keep their present state.
    if (!UpdateData(TRUE))
        return;
    for (int i = 0; i < NEXOLIN_CYCLES; ++i)
        if (CWnd* edit = GetDlgItem(CodeIds[i]))
            edit->EnableWindow(m_pConfig->cycles[i].enable ? TRUE : FALSE);
}

void CNexolinCyclesDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommandRange(CheckIds[0], CheckIds[NEXOLIN_CYCLES - 1], [this](UINT) { OnAnyCommand(); });
}

// The four id tables run parallel to Letters. For X, index 14, the word is 1045, the format 1101,
// the check box 1100 and the preview 1044. The ids follow no regular step, so they can't be
// computed from the index.
const int CNexolinFormatsDlg::WordIds[NEXOLIN_WORDS] = {1073, 1055, 1049, 1051, 1061, 1067, 1057, 1065, 1107,
                                                        1059, 1071, 1069, 1053, 1079, 1045, 1047, 1072};
const int CNexolinFormatsDlg::FormatIds[NEXOLIN_WORDS] = {1063, 1074, 1075, 1076, 1077, 1080, 1082, 1081, 1108,
                                                          1091, 1093, 1095, 1097, 1099, 1101, 1105, 1103};
const int CNexolinFormatsDlg::CheckIds[NEXOLIN_WORDS] = {1083, 1085, 1088, 1084, 1086, 1087, 1089, 1090, 1109,
                                                         1092, 1096, 1102, 1094, 1098, 1100, 1104, 1106};
const int CNexolinFormatsDlg::PreviewIds[NEXOLIN_WORDS] = {1062, 1054, 1048, 1050, 1060, 1066, 1056, 1064, 1110,
                                                           1058, 1070, 1068, 1052, 1078, 1044, 1046, 1043};

CString CNexolinFormatsDlg::Format_Sample(const CString& word, const CString& format, int decimForced)
{
    return Pps_FormatSample(word, format, decimForced, false);
}

// Hands the same tables to the shared helpers that build the rows, watch their edits and check
// them, so all three deal with the same controls.
const PpsFormatRows CNexolinFormatsDlg::Rows = {WordIds, FormatIds, CheckIds, PreviewIds, NEXOLIN_WORDS};

void CNexolinFormatsDlg::BuildTemplate(CDialogTemplate& t)
{
    Pps_BuildFormatRows(t, Rows, [](int i) { return CString(CNexolinConfig::Letters[i]); }, 160);
}

void CNexolinFormatsDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CNexolinConfig& c = *m_pConfig;
    for (int i = 0; i < NEXOLIN_WORDS; ++i) {
        DDX_Text(pDX, WordIds[i], c.words[i]);
        DDX_Text(pDX, FormatIds[i], c.formats[i]);
        DDX_Check(pDX, CheckIds[i], c.decimForced[i]);
    }
}

BOOL CNexolinFormatsDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    // The previews are not part of the data exchange. They are computed from the controls, so
    // those must be filled first.
    RecomputePreviews();
    return TRUE;
}

void CNexolinFormatsDlg::RecomputePreviews()
{
    // Reads the controls and not the record, so a preview follows what is being typed before OK
    // stores it.
    for (int i = 0; i < NEXOLIN_WORDS; ++i) {
        CString word, format;
        GetDlgItemText(WordIds[i], word);
        GetDlgItemText(FormatIds[i], format);
        SetDlgItemText(PreviewIds[i], Format_Sample(word, format, IsDlgButtonChecked(CheckIds[i]) ? 1 : 0));
    }
}

void CNexolinFormatsDlg::OnOK()
{
    // Brings the previews up to date for the check that follows. If that check fails, the base
    // OnOK is not reached and the dialog stays open.
    RecomputePreviews();
    if (Pps_FormatPreviewsHold(*this, Rows))
        CDialog::OnOK();
}

void CNexolinFormatsDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    Pps_OnFormatEdits(table, Rows, [this]() { RecomputePreviews(); });
}

void CNexolinMiscDlg::BuildTemplate(CDialogTemplate& t)
{
    t.Caption("Divers");
    t.Row().Static(0xFFFF, "Tolerance pour splines et arcs d\xE9" "compos\xE9s", 260).Edit(IDC_TOLERANCE, 90);
    t.Row().Static(0xFFFF, "Sortie des informations de d\xE9" "calage d'origine", 260).Combo(IDC_ORIGIN_OUTPUT, kDropList, 190);
    t.Row().Static(0xFFFF, "Commande d'origine \xE0 activer par d\xE9" "faut", 260).Edit(IDC_DEFAULT_ORIGIN, 190);
    t.Row().Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Cancel", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CNexolinMiscDlg::DoDataExchange(CDataExchange* pDX)
{
    CDialog::DoDataExchange(pDX);
    CNexolinConfig& c = *m_pConfig;
    DDX_Text(pDX, IDC_TOLERANCE, c.tollSplines);
    DDX_CBIndex(pDX, IDC_ORIGIN_OUTPUT, c.outputFaceChange);
    DDX_Text(pDX, IDC_DEFAULT_ORIGIN, c.defautOrigin);
}

BOOL CNexolinMiscDlg::OnInitDialog()
{
    // The position is the value kept in outputFaceChange: 0 writes no origin block, 1 stands for
    // before the tool is loaded, 2 for after.
    FillCombo(*this, IDC_ORIGIN_OUTPUT, {"Ne pas gerer", "Avant Chargement outil", "apr\xE8s chargement outil"});
    return CDialog::OnInitDialog();
}
