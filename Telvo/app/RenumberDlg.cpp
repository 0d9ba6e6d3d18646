#include "RenumberDlg.h"

#include "TelvoConfig.h"
#include "TelvoStrings.h"

#include "base/filesys.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "ui/CommonDialogs.h"
#include "ui/Controls.h"

namespace {

CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

CString FolderOf(const CString& path)
{
    const int slash = path.ReverseFind('/');
    return slash < 0 ? CString(".") : path.Left(slash);
}

}  // namespace

CString CRenumberDlg::DefaultSettingsPath() { return FolderOf(TelvoUserConfigPath()) + "/defaut.ren"; }

void CRenumberDlg::BuildTemplate(CDialogTemplate& t)
{
    const bool fr = TelvoLanguage() == TELVO_LANGUAGE_FRENCH;
    t.Caption(fr ? U("Renumérotation") : CString("Renumbering")).Font("MS Sans Serif", 8);
    t.Row().Combo(IDC_RULE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 280).Edit(IDC_CHARS, 80).Stretch();
    t.Row().Static(0xFFFF, U("Premier Numéro"), 110).Edit(IDC_FIRST, 60)
        .Static(0xFFFF, U("Incrément"), 70).Edit(IDC_INCREMENT, 60).Stretch();
    t.Row().Static(0xFFFF, U("Texte de début"), 110).Edit(IDC_HEAD, 60)
        .Static(0xFFFF, U("Texte de fin"), 70).Edit(IDC_TRAIL, 60).Stretch();
    t.Row().Static(0xFFFF, U("Nombre de caractères"), 110).Combo(IDC_WIDTH, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 60)
        .Check(IDC_ZEROS, U("Zeros de tête")).Static(IDC_SAMPLE, "", 120).Stretch();
    t.Row().Check(IDC_REMOVE_BLANK, U("Enlever les lignes vides"))
        .Check(IDC_REMOVE_NUMBERS, U("Enlever la numérotation")).Stretch();
    t.Row().Check(IDC_JUMPS, U("Gestion branchements/N° de ligne")).Stretch();
    t.Row().Combo(IDC_RANGE, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP, 280).Stretch();
    t.Row().Static(0xFFFF, U("Début de renumérotation après:"), 190).Edit(IDC_START, 150).Stretch();
    t.Row().Static(0xFFFF, U("Fin de renumérotation après:"), 190).Edit(IDC_END, 150).Stretch();
    t.Row().Static(0xFFFF, U("Caractère Commentaire"), 190).Edit(IDC_COMMENT, 60)
        .Check(IDC_NUMBER_COMMENTS, U("Numéroter lignes commentées")).Stretch();
    t.Row().Static(0xFFFF, "Remplacer", 70).Edit(IDC_REPLACE, 110).Static(0xFFFF, "par", 30).Edit(IDC_REPLACE_BY, 110)
        .Stretch();
    t.Row().Button(IDC_LOAD, "Charger...", BS_PUSHBUTTON | WS_TABSTOP, 70).Button(IDC_SAVE, "Enregistrer...", BS_PUSHBUTTON | WS_TABSTOP, 70)
        .Stretch().DefButton(IDOK, "OK", 80).Button(IDCANCEL, "Annuler", BS_PUSHBUTTON | WS_TABSTOP, 80);
}

void CRenumberDlg::DoDataExchange(CDataExchange* pDX)
{
    DDX_CBIndex(pDX, IDC_RULE, m_s.lineStartRule);
    DDX_Text(pDX, IDC_CHARS, m_s.lineStartChars);
    DDX_Text(pDX, IDC_FIRST, m_s.firstNumber);
    DDX_Text(pDX, IDC_INCREMENT, m_s.increment);
    DDX_Text(pDX, IDC_HEAD, m_s.headText);
    DDV_MaxChars(pDX, m_s.headText, 10);
    DDX_Text(pDX, IDC_TRAIL, m_s.trailText);
    DDX_CBIndex(pDX, IDC_WIDTH, m_s.width);
    DDX_Check(pDX, IDC_ZEROS, m_s.leadingZeros);
    DDX_Check(pDX, IDC_REMOVE_BLANK, m_s.removeEmptyLines);
    DDX_Check(pDX, IDC_REMOVE_NUMBERS, m_s.removeNumbering);
    DDX_Check(pDX, IDC_JUMPS, m_s.jumpManagement);
    DDX_CBIndex(pDX, IDC_RANGE, m_s.range);
    DDX_Text(pDX, IDC_START, m_s.startText);
    DDX_Text(pDX, IDC_END, m_s.endText);
    DDX_Text(pDX, IDC_COMMENT, m_s.commentText);
    DDX_Check(pDX, IDC_NUMBER_COMMENTS, m_s.numberCommentLines);
    DDX_Text(pDX, IDC_REPLACE, m_s.replace);
    DDX_Text(pDX, IDC_REPLACE_BY, m_s.replaceBy);
}

BOOL CRenumberDlg::OnInitDialog()
{
    CDialog::OnInitDialog();
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RULE))) {
        c->AddString(U("Ne pas renumeroter les lignes commencants par"));
        c->AddString(U("Renumeroter les lignes commençants par"));
    }
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_WIDTH)))
        for (int i = 0; i <= 20; ++i) {
            CString n;
            n.Format("%d", i);
            c->AddString(n);
        }
    if (auto* c = dynamic_cast<CComboBox*>(GetDlgItem(IDC_RANGE))) {
        c->AddString(U("A partir du début du fichier"));
        c->AddString(U("A partir de la position du curseur"));
        c->AddString(U("Sur la zone sélectionnée"));
    }
    // A missing default file keeps the current settings.
    Renumber_ReadSettings(DefaultSettingsPath(), m_s);
    if (m_s.range == 2 && !m_bHasSelection)
        m_s.range = 0;
    UpdateData(FALSE);
    UpdateControls();
    return TRUE;
}

void CRenumberDlg::ShowSample()
{
    SetDlgItemText(IDC_SAMPLE, CString("\"") + Renumber_NumberText(m_s, m_s.firstNumber) + "G0\"");
}

void CRenumberDlg::UpdateControls()
{
    UpdateData(TRUE);
    const BOOL numbering = !m_s.removeNumbering;
    for (int id : {IDC_CHARS, IDC_FIRST, IDC_INCREMENT, IDC_RULE, IDC_WIDTH})
        if (CWnd* w = GetDlgItem(id))
            w->EnableWindow(numbering);
    if (CWnd* w = GetDlgItem(IDC_ZEROS))
        w->EnableWindow(numbering && m_s.width > 0);
    if (CWnd* w = GetDlgItem(IDC_COMMENT))
        w->EnableWindow(!m_s.numberCommentLines);
    if (CWnd* w = GetDlgItem(IDC_START))
        w->EnableWindow(m_s.range == 0);
    if (CWnd* w = GetDlgItem(IDC_END))
        w->EnableWindow(m_s.range != 2);
    ShowSample();
}

void CRenumberDlg::OnWidthChanged()
{
    UpdateData(TRUE);
    if (CWnd* w = GetDlgItem(IDC_ZEROS))
        w->EnableWindow(!m_s.removeNumbering && m_s.width > 0);
    ShowSample();
}

int CRenumberDlg::ReadSettings(const char* path) { return Renumber_ReadSettings(path, m_s); }

int CRenumberDlg::WriteSettings(const char* path)
{
    CreateDirectoryTree(FolderOf(path));
    std::string error;
    if (Renumber_WriteSettings(path, m_s, &error))
        return 1;
    CString text;
    text.Format(LoadString(IDS_TELVO_REN_NOT_WRITTEN), path, error.c_str());
    AfxMessageBox(text, MB_OK | MB_ICONSTOP);
    return 0;
}

void CRenumberDlg::OnLoad()
{
    CFileDialog dlg(TRUE, "ren", DefaultSettingsPath(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    "Fichier (*.ren)|*.ren||");
    if (dlg.DoModal() != IDOK)
        return;
    ReadSettings(dlg.GetPathName());
    UpdateData(FALSE);
    UpdateControls();
}

void CRenumberDlg::OnSave()
{
    CFileDialog dlg(FALSE, "ren", DefaultSettingsPath(), OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_PATHMUSTEXIST,
                    "Fichier (*.ren)|*.ren||");
    if (dlg.DoModal() != IDOK)
        return;
    if (!UpdateData(TRUE))
        return;
    WriteSettings(dlg.GetPathName());
}

void CRenumberDlg::OnOK()
{
    if (!UpdateData(TRUE))
        return;
    WriteSettings(DefaultSettingsPath());
    EndDialog(IDOK);
}

void CRenumberDlg::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnCommand(IDC_LOAD, [this] { OnLoad(); });
    table.OnCommand(IDC_SAVE, [this] { OnSave(); });
    table.OnCommand(IDC_REMOVE_NUMBERS, [this] { UpdateControls(); });
    table.OnCommand(IDC_NUMBER_COMMENTS, [this] { UpdateControls(); });
    table.OnControl(CBN_SELCHANGE, IDC_RANGE, [this] { UpdateControls(); });
    table.OnControl(CBN_SELCHANGE, IDC_WIDTH, [this] { OnWidthChanged(); });
    table.OnCommand(IDC_ZEROS, [this] { OnWidthChanged(); });
    table.OnControl(EN_CHANGE, IDC_HEAD, [this] { OnWidthChanged(); });
    table.OnControl(EN_CHANGE, IDC_TRAIL, [this] { OnWidthChanged(); });
}
