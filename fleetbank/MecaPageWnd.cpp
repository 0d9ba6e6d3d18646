// The window of the mechanics page "Propriétés" (template 1501): the machine type with its
// view, the post-processor, options and tool-file choosers and the numeric check.
#include "fleetbank/MecaPage.h"

#include <cstring>
#include <string>
#include <vector>

#include "base/filesys.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "document/AppPaths.h"
#include "expressions/FormulaDDX.h"
#include "fleetbank/Fleetbank.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"

namespace {

enum : UINT { IDS_MACHINING_CENTRE = 10, IDS_MILLING = 11, IDS_LATHE = 24, IDS_LASER = 30, IDS_H_MINI = 26,
              IDS_TURRET_SIDE = 27 };

// The numeric fields in the order the check evaluates them.
struct NumericField {
    int id;
    CFormulaValue CMecaPage::*field;
};
const NumericField kChecked[] = {
    {CMecaPage::IDC_TL_CHGE_X, &CMecaPage::m_TlChgeX},   {CMecaPage::IDC_START_X, &CMecaPage::m_StartX},
    {CMecaPage::IDC_TL_CHGE_Y, &CMecaPage::m_TlChgeY},   {CMecaPage::IDC_START_Y, &CMecaPage::m_StartY},
    {CMecaPage::IDC_TL_CHGE_Z, &CMecaPage::m_TlChgeZ},   {CMecaPage::IDC_START_Z, &CMecaPage::m_StartZ},
    {CMecaPage::IDC_TOOL_CHANGE_TIME, &CMecaPage::m_ToolChangeTime},
    {CMecaPage::IDC_RAPID_FEED, &CMecaPage::m_RapidFeed}, {CMecaPage::IDC_MIN_SPINDLE, &CMecaPage::m_MinSpindle},
    {CMecaPage::IDC_MIN_FEED, &CMecaPage::m_MinFeed},     {CMecaPage::IDC_MAX_SPINDLE, &CMecaPage::m_MaxSpindle},
    {CMecaPage::IDC_MAX_FEED, &CMecaPage::m_MaxFeed},     {CMecaPage::IDC_H_MINI, &CMecaPage::m_HMini},
};

CString DataFolder()
{
    CString config, data;
    FindConfigPaths(AfxGetAppName() ? AfxGetAppName() : "", "", config, data);
    return data;
}

// Separators and letter case left aside, for comparing folders.
CString FolderKey(CString path)
{
    path.Replace('/', '\\');
    path.MakeLower();
    return path;
}

bool IsBlank(char c) { return c == ' ' || c == '\t'; }

// The host's flags among the options (" -e", " -m...", " -ngc", in that order, each once); rest
// receives the other words (the configuration file). The flags are whole words: a hyphen inside
// a path is part of the path.
CString OptionFlags(const CString& options, std::string* rest)
{
    const std::string text = options.str();
    std::vector<std::string> words;
    for (size_t i = 0; i < text.size();) {
        if (IsBlank(text[i])) {
            ++i;
            continue;
        }
        size_t end = i;
        while (end < text.size() && !IsBlank(text[end]))
            ++end;
        words.push_back(text.substr(i, end - i));
        i = end;
    }
    std::string machine;
    bool edit = false, ngc = false;
    for (const std::string& w : words) {
        if (w == "-e")
            edit = true;
        else if (w == "-ngc")
            ngc = true;
        else if (w.compare(0, 2, "-m") == 0 && machine.empty())
            machine = w;
        else if (rest)
            *rest += (rest->empty() ? "" : " ") + w;
    }
    CString kept;
    if (edit)
        kept += " -e";
    if (!machine.empty())
        kept += (" " + machine).c_str();
    if (ngc)
        kept += " -ngc";
    return kept;
}

} // namespace

void CMecaPage::BuildTemplate(CDialogTemplate& t)
{
    t.Font("MS Sans Serif", 8);
    const int label = 150, number = 70;
    t.Row().Static(0xFFFF, "Type", label).Combo(IDC_TYPE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 200).Stretch();
    t.Row().Static(0xFFFF, "Bd Outils", label).Edit(IDC_TOOL_FILE).Grow()
        .Button(IDC_TOOL_FILE_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 28);
    t.Row().Static(0xFFFF, "Post-processeur", label).Edit(IDC_POSTPROCESSOR).Grow()
        .Button(IDC_POSTPROCESSOR_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 28);
    t.Row().Static(0xFFFF, "Param\xEAtres PP", label).Edit(IDC_PP_OPTIONS).Grow()
        .Button(IDC_PP_OPTIONS_BROWSE, "...", BS_PUSHBUTTON | WS_TABSTOP, 28);
    t.Row().Static(0xFFFF, "Pos Chgmt Outil", label).Static(0xFFFF, "X", 12).Edit(IDC_TL_CHGE_X, number)
        .Static(0xFFFF, "Y", 12).Edit(IDC_TL_CHGE_Y, number).Static(0xFFFF, "Z", 12).Edit(IDC_TL_CHGE_Z, number).Stretch();
    t.Row().Static(0xFFFF, "Pos D\xE9" "but Usinage", label).Static(0xFFFF, "X", 12).Edit(IDC_START_X, number)
        .Static(0xFFFF, "Y", 12).Edit(IDC_START_Y, number).Static(0xFFFF, "Z", 12).Edit(IDC_START_Z, number).Stretch();
    t.Row().Check(IDC_OUTPUT_FIRST_MOVE, "Ajt d\xE9placmnt").Stretch();
    t.Row().Static(0xFFFF, "Vitesse Travail maxi", label).Edit(IDC_MAX_FEED, number)
        .Static(0xFFFF, "Vitesse Travail mini", label).Edit(IDC_MIN_FEED, number).Stretch();
    t.Row().Static(0xFFFF, "Vitesse de rotation maxi", label).Edit(IDC_MAX_SPINDLE, number)
        .Static(0xFFFF, "Vitesse de rotation mini", label).Edit(IDC_MIN_SPINDLE, number).Stretch();
    t.Row().Static(0xFFFF, "Tps Chgmt Outils (Sec)", label).Edit(IDC_TOOL_CHANGE_TIME, number)
        .Static(0xFFFF, "Vitesse Avance Rapide", label).Edit(IDC_RAPID_FEED, number).Stretch();
    t.Row().Static(IDC_H_MINI_LABEL, "H min entre usinages", label).Edit(IDC_H_MINI, number)
        .Combo(IDC_TURRET_SIDE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, number).Stretch();
}

void CMecaPage::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_TYPE, m_nType);
    DDX_Text(pDX, IDC_TOOL_FILE, m_strToolFile);
    DDX_Text(pDX, IDC_POSTPROCESSOR, m_strPostProcessor);
    DDX_Text(pDX, IDC_PP_OPTIONS, m_strPpOptions);
    DDX_Check(pDX, IDC_OUTPUT_FIRST_MOVE, m_bOutputFirstMove);
    if (pDX->m_bFailed)
        return;
    for (const NumericField& f : kChecked) {
        if (f.id == IDC_H_MINI && m_nType == TYPE_LATHE)
            continue;
        DDX_Formula(pDX, f.id, this->*f.field);
        if (pDX->m_bFailed)
            return;
    }
    if (m_nType == TYPE_LATHE) {
        // The turret side, kept in the minimum-height field.
        int side = static_cast<int>(m_HMini.GetValue());
        DDX_CBIndex(pDX, IDC_TURRET_SIDE, side);
        if (pDX->m_bSaveAndValidate && side >= 0) {
            CString text;
            text.Format("%d", side);
            m_HMini.text = text;
            m_HMini.SetValue(side);
        }
    }
}

BOOL CMecaPage::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    if (auto* type = static_cast<CComboBox*>(GetDlgItem(IDC_TYPE))) {
        type->ResetContent();
        for (UINT id : {IDS_MACHINING_CENTRE, IDS_MILLING, IDS_LATHE, IDS_LASER})
            type->AddString(Fleetbank_LoadString(id));
    }
    if (auto* side = static_cast<CComboBox*>(GetDlgItem(IDC_TURRET_SIDE))) {
        side->AddString("X+");
        side->AddString("X-");
        side->ShowWindow(SW_HIDE);
    }
    UpdateData(FALSE);
    AdaptToType();
    return TRUE;
}

void CMecaPage::AdaptToType()
{
    if (!m_hWnd)
        return;
    UpdateData(TRUE);
    const bool lathe = m_nType == TYPE_LATHE;
    if (CWnd* w = GetDlgItem(IDC_H_MINI))
        w->ShowWindow(lathe ? SW_HIDE : SW_SHOW);
    if (CWnd* w = GetDlgItem(IDC_TURRET_SIDE))
        w->ShowWindow(lathe ? SW_SHOW : SW_HIDE);
    SetDlgItemText(IDC_H_MINI_LABEL, Fleetbank_LoadString(lathe ? IDS_TURRET_SIDE : IDS_H_MINI));
    Invalidate();
    UpdateData(FALSE);
}

bool CMecaPage::CheckNumbers()
{
    if (!m_hWnd)
        return true;
    // The exchange evaluates the numeric fields in the check's order and stops at the first
    // in error, with the beep, the focus and the caret there.
    if (!UpdateData(TRUE))
        return false;
    UpdateData(FALSE);
    return true;
}

void CMecaPage::OnChoosePostProcessor()
{
    UpdateData(TRUE);
    CString start = m_strPostProcessor;
    if (!AppFileExists(start)) {
        start = GetProgramFolder();
        if (start.IsEmpty() || (start.Right(1) != "\\" && start.Right(1) != "/"))
            start += "\\";
        start += "pps\\*.dll";
    }
    CFileDialog dlg(TRUE, nullptr, start, OFN_HIDEREADONLY, "Extention d'application (*.DLL)|*.dll||", this);
    if (dlg.DoModal() != IDOK)
        return;
    // A plug-in of the installation's pps folder is kept by its name, which the host looks up
    // there: the installation can move. Another one keeps its full path.
    CString pps = GetProgramFolder();
    if (pps.IsEmpty() || (pps.Right(1) != "\\" && pps.Right(1) != "/"))
        pps += "\\";
    pps += "pps\\";
    CString chosen = dlg.GetPathName();
    CString folder = chosen.Left(chosen.GetLength() - static_cast<int>(std::strlen(PathFindFileName(chosen))));
    if (FolderKey(folder) == FolderKey(pps))
        chosen = PathFindFileName(chosen);
    // Another post-processor does not take the previous one's configuration: the options keep
    // only the host's flags.
    if (FolderKey(PathFindFileName(chosen)) != FolderKey(PathFindFileName(m_strPostProcessor))) {
        m_strPpOptions = OptionFlags(m_strPpOptions, nullptr);
        m_strPpOptions.TrimLeft();
    }
    m_strPostProcessor = chosen;
    UpdateData(FALSE);
}

void CMecaPage::OnChooseOptions()
{
    UpdateData(TRUE);
    std::string rest;
    const CString kept = OptionFlags(m_strPpOptions, &rest);

    const CString data = DataFolder();
    CString start = rest.c_str();
    if (!AppFileExists(start))
        start = data + "\\pp_config\\*.dpp";
    CFileDialog dlg(TRUE, nullptr, start, OFN_HIDEREADONLY, "PP Configuration (*.DPP)|*.dpp||", this);
    if (dlg.DoModal() != IDOK)
        return;
    CString folder = dlg.GetPathName();
    folder = folder.Left(folder.GetLength() - static_cast<int>(std::strlen(PathFindFileName(folder))));
    m_strPpOptions = FolderKey(folder) == FolderKey(data + "\\pp_config\\") ? dlg.GetFileName() : dlg.GetPathName();
    m_strPpOptions += kept;
    UpdateData(FALSE);
}

void CMecaPage::OnChooseToolFile()
{
    CString start = m_strToolFile;
    if (m_hWnd)
        GetDlgItemText(IDC_TOOL_FILE, start);
    if (!AppFileExists(start))
        start = DataFolder() + "\\conf\\*.tls";
    CFileDialog dlg(TRUE, nullptr, start, OFN_HIDEREADONLY, "Fichiers d'outils (*.TLS)|*.tls||", this);
    if (dlg.DoModal() != IDOK)
        return;
    UpdateData(TRUE);
    m_strToolFile = dlg.GetPathName();
    UpdateData(FALSE);
}

void CMecaPage::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, IDC_TYPE, [this]() { AdaptToType(); });
    table.OnCommand(IDC_POSTPROCESSOR_BROWSE, [this]() { OnChoosePostProcessor(); });
    table.OnCommand(IDC_PP_OPTIONS_BROWSE, [this]() { OnChooseOptions(); });
    table.OnCommand(IDC_TOOL_FILE_BROWSE, [this]() { OnChooseToolFile(); });
    for (const NumericField& f : kChecked)
        table.OnControl(EN_KILLFOCUS, f.id, [this]() { CheckNumbers(); });
}
