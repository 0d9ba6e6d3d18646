/*
 * Keeps the table of command texts placed around each machining cycle, along with the tool list
 * format, and moves them between the configuration file and an edit page. Load fills the table by
 * position, so the order in which Save writes block, group and kind is the file format itself. On
 * the page a list picks one group and kind, and four edits show that cell of the four blocks. The
 * pair m_nGroup and m_nKind links list and edits, so edited texts have to be stored before the
 * pair changes.
 */
#include "SequencePage.h"

#include "pp_host/PpInterface.h"

#include <algorithm>

#include "DppText.h"
#include "PpConfigDlg.h"
#include "DppVersion.h"

namespace {

// A name's position is its kind index in the table, so inserting or moving one would attach the
// texts of existing files to other kinds.
const char* const kHoleKinds[] = {
    "Pointage", "Percage", "Percage profond", "Lamage", "Alesage", "Alesage Barre", "Taraudage droite flexible",
    "Taraudage droite Rigide", "Taraudage gauche flexible", "Taraudage gauche Rigide", "Filets \xE0 la Fraise",
    "Cycle Utilisateur", "Contournage", "Chanfreinage/rayonnage",
};
const char* const kMillKinds[] = {
    "Escargot", "Escargot Sens Inverse", "Treflage", "Balayage", "Surfacage", "Piquage coins", "Contournage",
    "Suivi Trajectoire", "Reprise d'Ebauche", "Contournage d'Ilots", "Contournage d'Ilots sens inverse",
    "Balayage Plans Paralleles", "Contournage de Surfaces", "Suivi de trajectoire 3D", "Contournage 3D",
    "Chanfreinage/rayonnage", "VCarve",
};
// A literal is split where the letter after an accented character is a hex digit: the c of "ciaux"
// would otherwise be read as part of the \xE9 escape.
const char* const kTurnKinds[] = {
    "Dressage", "Ebauche Balayage", "Ebauche Copiage", "Ebauche mixte", "Ebauche moindre usure", "Finition profil",
    "Suivi de trajectoire", "Gorge", "Finition de Gorge", "Chanfreins sur ar\xEAtes", "Filetage", "Filets sp\xE9" "ciaux",
    "Tronconnage",
};

// Expanded once per tool when a text holds $tool_list. The quoted part of a group is the prefix
// written before the value.
const char kToolListFormat[] =
    "['T'03$tool_num]['D'4.3$tool_diam]['L'4.3$tool_length]['CR'4.3$tool_rad_corr_num]['CL'4.3$tool_corr_length_num]"
    "$comments";

} // namespace

CSequencePage::CSequencePage(CPpConfigDlg* config)
    : CConfigPage(IDD, config), ToolListFormat(kToolListFormat), m_nGroup(0), m_nKind(0)
{
}

// These built-in names serve a page without a configuration dialog; otherwise OnInitDialog takes
// the profile's lists. The count is written in every case, so the pointer must not be null.
const char* const* CSequencePage::KindNames(int group, int* count)
{
    switch (group) {
    case 0:
        *count = static_cast<int>(sizeof kHoleKinds / sizeof kHoleKinds[0]);
        return kHoleKinds;
    case 1:
        *count = static_cast<int>(sizeof kMillKinds / sizeof kMillKinds[0]);
        return kMillKinds;
    case 2:
        *count = static_cast<int>(sizeof kTurnKinds / sizeof kTurnKinds[0]);
        return kTurnKinds;
    default:
        *count = 0;
        return nullptr;
    }
}

const char* CSequencePage::GroupName(int group)
{
    static const char* const names[PP_SEQ_GROUPS] = {"Usinages de trous", "Cycles de fraisage", "Cycles de tournage"};
    return group >= 0 && group < PP_SEQ_GROUPS ? names[group] : "";
}

void CSequencePage::ReorderOldTurningKinds()
{
    // New kind k takes the text of the old kind: 0<-10, 1<-0, 2<-1, 3<-2, 4<-12, 5<-3, 6<-4,
    // 7<-6, 10<-5, 12<-7; the others stay.
    static const int from[][2] = {{0, 10}, {1, 0}, {2, 1}, {3, 2}, {4, 12}, {5, 3}, {6, 4}, {7, 6}, {10, 5}, {12, 7}};
    // The row is copied first because the moves overlap: kind 0 is overwritten before kind 1 takes
    // the old kind 0. The ten pairs permute the same ten positions, so no text is lost, but a
    // second run would shuffle the table again.
    for (auto& block : Fct) {
        CString old[PP_SEQ_KINDS];
        for (int k = 0; k < PP_SEQ_KINDS; ++k)
            old[k] = block[2][k];
        for (const auto& f : from)
            block[2][f[0]] = old[f[1]];
    }
}

BOOL CSequencePage::Load(CDppFile& file)
{
    double version = 0.0;
    CString line;
    bool haveLine = file.ReadLine(line);
    // The version line is optional. Without it the version stays 0.0, which selects the two-block
    // layout and counts as older than 4.0, and the line just read is already the first entry.
    if (haveLine && Dpp_StartsWith(line, "<Version")) {
        version = Dpp_Real(Dpp_FirstValue(line));
        haveLine = file.ReadLine(line);
    }
    auto entry = [&]() { return Dpp_DecodeText(Dpp_FirstValue(line)); };
    // The entries by position, starting with the current line.
    bool complete = haveLine;
    if (haveLine) {
        if (Dpp_Is(version, 1.0)) {
            CString texts[10];
            int n = 0;
            for (; n < 10; ++n) {
                if (n > 0 && !file.ReadLine(line))
                    break;
                texts[n] = entry();
            }
            complete = n == 10;
            PP_Mivo_MACH_INFOS machine;
            // Of the ten texts of version 1.0 only the first two are used: on a machine of type 3
            // they fill all milling kinds at the start and end of the cycle, otherwise those cells
            // are emptied. A failed Get_Machine counts as another type.
            const bool laser = Pp.Get_Machine(&machine) == 0 && machine.Machine_Type == 3;
            for (int k = 0; k < PP_SEQ_KINDS; ++k) {
                Fct[0][1][k] = laser ? texts[0] : CString();
                Fct[1][1][k] = laser ? texts[1] : CString();
            }
        } else {
            const int blocks = Dpp_Above(version, 2.1) ? 4 : 2;
            int n = 0;
            const int total = blocks * PP_SEQ_GROUPS * PP_SEQ_KINDS;
            for (; n < total; ++n) {
                if (n > 0 && !file.ReadLine(line))
                    break;
                // The kind runs fastest, then the group, then the block: entry 145 gives 145 / 60
                // = 2, (145 / 20) % 3 = 1 and 145 % 20 = 5, hence Fct[2][1][5].
                Fct[n / (PP_SEQ_GROUPS * PP_SEQ_KINDS)][(n / PP_SEQ_KINDS) % PP_SEQ_GROUPS][n % PP_SEQ_KINDS] = entry();
            }
            complete = n == total;
        }
    }
    bool ended = false;
    // A table that ended early skips this loop, so the section is marked as cut short while the
    // entries already read stay.
    while (complete && file.ReadLine(line)) {
        if (Dpp_StartsWith(line, "<ToolListFormat")) {
            ToolListFormat = entry();
        } else if (Dpp_StartsWith(line, "</LASER")) {
            ended = true;
            break;
        }
    }
    if (!ended)
        file.SetCutShort();
    if (Dpp_Below(version, 4.0) && (m_pConfig ? m_pConfig->Profile() : Pp_EngineProfile()).LaserOldTurningOrder)
        ReorderOldTurningKinds();
    return TRUE;
}

BOOL CSequencePage::Save(CDppFile& file)
{
    file.Write("<LASER>\n");
    // Load chooses the number of blocks from this version, so it must be above 2.1 for all four
    // blocks written below to be read back.
    file.Printf("<Version=\"%s\"/>\n", (m_pConfig ? m_pConfig->Profile() : Pp_EngineProfile()).LaserVersion);
    for (const auto& block : Fct)
        for (const auto& group : block)
            for (const CString& text : group)
                file.Printf("<Fct =\"%s\"/>\n", Dpp_EncodeText(text).GetString());
    file.Printf("<ToolListFormat =\"%s\"/>\n", Dpp_EncodeText(ToolListFormat).GetString());
    file.Write("</LASER>\n");
    return TRUE;
}

// ---- the page


void CSequencePage::BuildTemplate(CDialogTemplate& t)
{
    t.Style(WS_CHILD);
    t.Row().Add(CDlgItem{"LISTBOX", IDC_LIST, "", PP_GROUP_LIST, 0, 260, 0, 0});
    t.BeginGroup(0xFFFF, "");
    const char* labels[PP_SEQ_BLOCKS] = {"Commandes g\xE9n\xE9r\xE9" "es en debut de cycle:",
                                         "Commandes g\xE9n\xE9r\xE9" "es en fin de cycle:",
                                         "Commandes g\xE9n\xE9r\xE9" "es apr\xE9s la descente d'outil",
                                         "Commandes g\xE9n\xE9r\xE9" "es avant la remont\xE9" "e d'outil"};
    for (int b = 0; b < PP_SEQ_BLOCKS; ++b) {
        t.Row().Static(0xFFFF, labels[b]);
        t.Row().Add(CDlgItem{"EDIT", static_cast<UINT>(IDC_BLOCK0 + b), "", PP_WRAPPED_EDIT, 0, 0, 70, 1});
    }
    t.EndGroup();
    t.Row().Static(0xFFFF, "Format liste des outils ($tool_list)");
    t.Row().Add(CDlgItem{"EDIT", IDC_TOOL_LIST_FORMAT, "", PP_WRAPPED_EDIT, 0, 0, 50, 1});
}

void CSequencePage::DoDataExchange(CDataExchange* pDX)
{
    CConfigPage::DoDataExchange(pDX);
    DDX_Control(pDX, IDC_LIST, m_List);
    const int g = std::clamp(m_nGroup, 0, PP_SEQ_GROUPS - 1);
    const int k = std::clamp(m_nKind, 0, PP_SEQ_KINDS - 1);
    for (int b = 0; b < PP_SEQ_BLOCKS; ++b)
        DDX_Text(pDX, IDC_BLOCK0 + b, Fct[b][g][k]);
    DDX_Text(pDX, IDC_TOOL_LIST_FORMAT, ToolListFormat);
}

BOOL CSequencePage::OnInitDialog()
{
    m_nGroup = 0;
    m_nKind = 0;
    CConfigPage::OnInitDialog();
    for (int g = 0; g < PP_SEQ_GROUPS; ++g) {
        m_List.AddGroup(GroupName(g));
        int count = 0;
        const char* const* kinds = KindNames(g, &count);
        if (m_pConfig) {
            kinds = m_pConfig->Profile().SequenceKinds[g];
            count = m_pConfig->Profile().SequenceKindCounts[g];
        }
        for (int k = 0; k < count; ++k) {
            const int item = m_List.AddItem(GroupName(g), kinds[k]);
            // Group and kind share one number: group 2, kind 10 is stored as 131082, and
            // OnSelChange gets 2 back from the high part and 10 from the low 16 bits.
            m_List.SetItemValue(GroupName(g), item, static_cast<DWORD>(g * 65536 + k));
        }
    }
    m_List.SetCurSel(0);
    return TRUE;
}

BOOL CSequencePage::OnCommand(WPARAM wParam, LPARAM lParam)
{
    // The edited texts always belong to the current kind.
    StoreControls();
    // Runs after the store because a selection change moves the current pair; in the other order
    // the old texts would land in the newly chosen kind.
    return CConfigPage::OnCommand(wParam, lParam);
}

void CSequencePage::OnSelChange()
{
    const int line = m_List.GetCurSel();
    if (line < 0 || m_List.IsGroupHeader(line))
        return;
    CString group;
    if (!m_List.GetGroupName(line, group))
        return;
    const long value = m_List.GetItemValue(group, m_List.GetItemIndex(line));
    // Zero is a valid value, the first kind of the first group, so only negative ones are refused.
    if (value < 0)
        return;
    m_nGroup = static_cast<int>(value >> 16);
    m_nKind = static_cast<int>(value & 0xFFFF);
    ShowControls();
}

void CSequencePage::RegisterHandlers(CHandlerTable& table)
{
    CConfigPage::RegisterHandlers(table);
    table.OnCommand(IDC_LIST, [this]() { OnSelChange(); });
}
