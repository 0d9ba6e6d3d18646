// The start-up configuration's dialog: its property list of one row per key, OK and Cancel,
// and the resize rule.
#include "document/ConfigFile.h"

#include <algorithm>

#include "base/strtable.h"
#include "controls/PropertyList.h"
#include "ui/Controls.h"

namespace {

enum { IDS_NO = 122, IDS_YES = 123 };

// The names of the rows, strings of the program's table, in key order.
const struct { UINT id; const char* text; int kind; } kRows[CConfig::CFGKEY_COUNT] = {
    {242, "Dossier Données", kPropFolder},
    {282, "Dossier fichiers USI", kPropFolder},
    {243, "Dossiers cycles (fichiers .cyc)", kPropFolder},
    {244, "Dossier Position de percages (fichiers .pts)", kPropFolder},
    {245, "Nom de la base de données machines", kPropFile},
    {246, "Numero de machine active au démarrage", kPropEdit},
    {247, "Couleur du fond (haut)", kPropColour},
    {248, "Couleur du fond (bas)", kPropColour},
    {249, "Librairie graphique", kPropCombo},
    {260, "Unités du dessin", kPropCombo},
    {124, "Verifier automatiquement la présence de mise à jour", kPropCombo},
};

constexpr int kMargin = 7;
constexpr int kButtonWidth = 80, kButtonHeight = 24;

}  // namespace

// The controls live and die together, so a null m_Window is the sign that the dialog is not open;
// GetPropertyList, DeleteListRows and PlaceControls test it.
struct CConfig::Window {
    CPropertyList list;
    CStatic path;
    CButton ok;
    CButton cancel;
};

CPropertyList* CConfig::GetPropertyList() const { return m_Window ? &m_Window->list : nullptr; }

void CConfig::BuildTemplate(CDialogTemplate& t)
{
    // The controls are placed by PlaceControls: the resize rule moves them.
    t.Caption(CString(Utf8ToCp1252("Configuration des parametres de démarrage").c_str())).Font("MS Sans Serif", 8);
    // The same minimum is applied to the first layout in OnInitDialog.
    t.MinSize(560, 320);
}

BOOL CConfig::OnInitDialog()
{
    // The file is read again at each opening, and FillRows must follow, because it copies the
    // texts and values just read into the rows that AddListRows shows.
    ReadConfigFile(nullptr);
    FillRows();
    m_Window = std::make_shared<Window>();
    // A placeholder: PlaceControls gives the real positions once all four controls exist.
    const CRect none(0, 0, 10, 10);
    m_Window->list.Create(LBS_OWNERDRAWFIXED | LBS_NOTIFY | WS_VSCROLL | WS_TABSTOP | WS_BORDER | WS_CHILD | WS_VISIBLE,
                          none, this, IDC_PROPERTIES);
    m_Window->path.Create("", WS_CHILD | WS_VISIBLE | SS_LEFT, none, this, IDC_FILE_PATH);
    m_Window->cancel.Create("Annuler", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON, none, this, IDCANCEL);
    m_Window->ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, none, this, IDOK);
    SetDefID(IDOK);
    CDialog::OnInitDialog();
    CRect client;
    GetClientRect(&client);
    PlaceControls(std::max(560, static_cast<int>(client.Width())), std::max(320, static_cast<int>(client.Height())));
    AddListRows();
    SetDlgItemText(IDC_FILE_PATH, m_strConfigFile);
    return TRUE;
}

void CConfig::AddListRows()
{
    CPropertyList& list = m_Window->list;
    // The same string numbers as in FillRows, so that the row's current text is one of its
    // choices.
    const CString no = LoadStringOrRegister(IDS_NO, "Non");
    const CString yes = LoadStringOrRegister(IDS_YES, "Oui");
    // The meaning depends on the row's kind: choices ended by "|" for a combo, a file filter for
    // the database, nothing for the others.
    const CString choices[CFGKEY_COUNT] = {
        "", "", "", "", CString(Utf8ToCp1252("Fichier Base de données machine (*.mch)|*.mch||").c_str()),
        "", "", "", "GDI|OPENGL|", "mm|Inch|", no + "|" + yes + "|"};
    // kRows, m_strRowValue and choices share the key as index, so a new key needs an entry at the
    // same place in each.
    for (int i = 0; i < CFGKEY_COUNT; ++i)
        list.AddRow(new CPropListItem(LoadStringOrRegister(kRows[i].id, kRows[i].text), m_strRowValue[i],
                                      kRows[i].kind, choices[i]));
}

void CConfig::DeleteListRows()
{
    if (!m_Window)
        return;
    CPropertyList& list = m_Window->list;
    while (list.GetCount() > 0)
        list.DeleteRow(list.GetCount() - 1);
}

void CConfig::OnOK()
{
    UpdateData(TRUE);
    CPropertyList& list = m_Window->list;
    // A row missing from the list keeps the text that FillRows gave it.
    for (int i = 0; i < CFGKEY_COUNT && i < list.GetCount(); ++i)
        if (const CPropListItem* row = list.Row(i))
            m_strRowValue[i] = row->value;
    // A file that could not be written keeps the dialog open, its rows as edited.
    if (!StoreRows())
        return;
    // Reached only after a successful write, when StoreRows has already deleted the row texts;
    // only the list's own rows remain.
    DeleteListRows();
    CDialog::OnOK();
    m_Window.reset();
}

void CConfig::OnCancel()
{
    DeleteListRows();
    // StoreRows did not succeed on this path, so the row texts are still there and are deleted
    // here.
    DeleteRows();
    CDialog::OnCancel();
    m_Window.reset();
}

void CConfig::PlaceControls(int cx, int cy)
{
    // A size message can come before the controls are created or after they are released.
    if (!m_Window || !m_Window->list.m_hWnd)
        return;
    // OK 10 pixels from the right edge and 8 from the bottom, "Annuler" beside it and the
    // file's path on their left; the list keeps its top-left corner.
    CRect list;
    // GetWindowRect gives screen coordinates, while MoveWindow on a child takes those of the
    // parent's client area.
    m_Window->list.GetWindowRect(&list);
    ScreenToClient(&list);
    // True on the first call, since the list is created at (0, 0); it then moves to (7, 7), and
    // later calls keep that corner.
    if (list.left <= 0 && list.top <= 0)
        list = CRect(kMargin, kMargin, kMargin + 10, kMargin + 10);
    // The right margin equals the left one, and 45 pixels stay for the bottom line. At 560 by 320
    // with the corner at (7, 7), the list is 546 by 275 and ends at 282, above the buttons at 288.
    m_Window->list.MoveWindow(list.left, list.top, std::max(0, cx - 2 * static_cast<int>(list.left)),
                              std::max(0, cy - 45));
    // For a width of 560, OK starts at 470, "Annuler" at 384, and the path runs from 7 to 378, 6
    // pixels short of "Annuler".
    const int okLeft = cx - 10 - kButtonWidth;
    const int top = cy - 8 - kButtonHeight;
    m_Window->ok.MoveWindow(okLeft, top, kButtonWidth, kButtonHeight);
    m_Window->cancel.MoveWindow(okLeft - 6 - kButtonWidth, top, kButtonWidth, kButtonHeight);
    m_Window->path.MoveWindow(list.left, top + 4, std::max(0, okLeft - 12 - kButtonWidth - static_cast<int>(list.left)),
                              kButtonHeight - 4);
}

void CConfig::RegisterHandlers(CHandlerTable& table)
{
    CDialog::RegisterHandlers(table);
    table.OnSize([this](UINT, int cx, int cy) { PlaceControls(cx, cy); });
}
