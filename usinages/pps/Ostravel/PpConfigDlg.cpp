#include "PpConfigDlg.h"

#include "base/msgbox.h"
#include "base/pathsplit.h"
#include "pp_host/PpInterface.h"
#include "ui/CommonDialogs.h"

#include "DppText.h"
#include "DppVersion.h"

namespace {

const char kFilter[] = "Fichiers Dpp (*.DPP)|*.dpp|Tous les fichiers (*.*)|*.*||";

CString DataFolder()
{
    PP_Mivo_ENV_INFOS env;
    if (Pp.Get_Environment(&env) != 0)
        return CString();
    return env.Data_Folder;
}

void ShowCannotOpen(const CString& path)
{
    AfxMessageBox(CString("Impossble d'ouvrir:") + path, MB_OK | MB_ICONEXCLAMATION);
}

} // namespace

CPpConfigDlg::CPpConfigDlg(CWnd* parent)
    : CDialog(IDD, parent),
      m_General(this),
      m_WordFormats(this),
      m_Sequence(this),
      m_ToolChange(this),
      m_Subprogram(this),
      m_DrillCycles(this),
      m_TurningCycles(this),
      m_MillTurn(this),
      m_Origins(this),
      m_Misc(this)
{
}

CPpConfigDlg::~CPpConfigDlg() = default;

CConfigPage* CPpConfigDlg::GetPage(int tab)
{
    CConfigPage* pages[PP_CONFIG_PAGES] = {&m_General,       &m_WordFormats,   &m_Sequence, &m_ToolChange,
                                           &m_Subprogram,    &m_DrillCycles,   &m_TurningCycles,
                                           &m_MillTurn,      &m_Origins,       &m_Misc};
    return tab >= 0 && tab < PP_CONFIG_PAGES ? pages[tab] : nullptr;
}

CString CPpConfigDlg::DefaultFileName()
{
    CString name;
    name.Format("%s\\pp_config\\My_machine_def", DataFolder().GetString());
    return name;
}

CString CPpConfigDlg::ResolvePath(const CString& path)
{
    CString drive, folder;
    SplitPath(path, &drive, &folder, nullptr, nullptr);
    const bool rooted = !folder.IsEmpty() && (folder[0] == '\\' || folder[0] == '/');
    if (folder.IsEmpty() || (drive.IsEmpty() && !rooted))
        return DataFolder() + "\\pp_config\\" + path;
    return path;
}

BOOL CPpConfigDlg::Load(CString path)
{
    if (path.IsEmpty()) {
        CFileDialog dlg(TRUE, "dpp", DefaultFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
        if (dlg.DoModal() != IDOK)
            return FALSE;
        path = dlg.GetPathName();
    }
    path = ResolvePath(path);
    m_strLastConfig = path;
    CDppFile file;
    if (!file.OpenRead(path)) {
        ShowCannotOpen(path);
        m_strLastConfig.Empty();
        return FALSE;
    }

    m_General.Load(file);
    m_DrillCycles.Load(file);
    m_WordFormats.Load(file);
    CString line;
    while (file.ReadLine(line)) {
        if (Dpp_StartsWith(line, "<ToolChange")) {
            m_ToolChange.Load(file);
            m_MillTurn.SPINDLE_STOP = m_ToolChange.stop;
            m_MillTurn.SPINDLE_START_CW = m_ToolChange.start_cw;
            m_MillTurn.SPINDLE_START_CCW = m_ToolChange.start_ccw;
        } else if (Dpp_StartsWith(line, "<ConfigSP")) {
            m_Subprogram.Load(file);
        } else if (Dpp_StartsWith(line, "<Divers")) {
            m_Misc.Load(file);
            if (Dpp_Below(m_Misc.m_Revision, 1.1)) {
                m_Origins.Defaut_Origin = m_Misc.Defaut_Origin;
                m_Origins.Output_Face_Change = m_Misc.Output_Face_Change;
            }
        } else if (Dpp_StartsWith(line, "<RMaxOpenAngle")) {
            m_General.RMaxOpenAngle = Dpp_Real(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<ArcsLimitQuadrants")) {
            m_General.ArcsLimitQuadrants = Dpp_Int(Dpp_FirstValue(line));
        } else if (Dpp_StartsWith(line, "<CYCLES_TOURNAGE")) {
            m_TurningCycles.Load(file);
        } else if (Dpp_StartsWith(line, "<FRAISAGE_TOURNAGE")) {
            m_MillTurn.Load(file);
        } else if (Dpp_StartsWith(line, "<LASER")) {
            m_Sequence.Load(file);
        } else if (Dpp_StartsWith(line, "<POSAGES")) {
            m_Origins.Load(file);
        }
    }
    const BOOL whole = !file.IsCutShort();
    file.Close();
    return whole;
}

void CPpConfigDlg::WriteGroups(CDppFile& file)
{
    m_General.Save(file);
    m_DrillCycles.Save(file);
    m_WordFormats.Save(file);
    m_ToolChange.Save(file);
    m_Subprogram.Save(file);
    m_Misc.Save(file);
    m_TurningCycles.Save(file);
    m_MillTurn.Save(file);
    m_Sequence.Save(file);
    m_Origins.Save(file);
}

std::string CPpConfigDlg::SaveToText()
{
    CDppFile file;
    WriteGroups(file);
    return file.GetWritten();
}

BOOL CPpConfigDlg::SaveTo(const CString& path)
{
    CDppFile file;
    WriteGroups(file);
    switch (file.WriteFile(path)) {
    case CDppFile::writeDone:
        return TRUE;
    case CDppFile::writeCannotOpen:
        ShowCannotOpen(path);
        return FALSE;
    default: {
        CString text;
        text.Format("Erreur d'\xE9" "criture du fichier %s : la configuration n'a pas \xE9t\xE9 enregistr\xE9" "e.",
                    path.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONEXCLAMATION);
        return FALSE;
    }
    }
}

BOOL CPpConfigDlg::Save()
{
    CFileDialog dlg(FALSE, "dpp", DefaultFileName(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT, kFilter);
    if (dlg.DoModal() != IDOK)
        return FALSE;
    return SaveTo(dlg.GetPathName());
}
