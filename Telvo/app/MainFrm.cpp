/*
 * Builds the main window (menus, toolbar with a machine list, status bar) and carries out its
 * commands. CreateMainWindow registers the bar resources first, then creates the bars that load
 * them; RegisterHandlers ties the command ids to the methods. Most commands ask GetActivePadView
 * for the current editor, may open a dialog, then move the selection or replace the text.
 * CommandEnabled decides both which menu items are greyed and whether the guarded handlers act.
 * The active machine is kept in the configuration counted from 1, while the list's rows count from
 * 0. The window's position goes to the profile in OnClose and comes back in ShowWithPlacement.
 */
#include "MainFrm.h"

#include "PadView.h"
#include "TelvoApp.h"
#include "TelvoConfigDlg.h"
#include "TelvoDialogs.h"
#include "ToolsDlg.h"
#include "TransferDlg.h"
#include "TelvoSearch.h"
#include "TelvoStrings.h"

#include "base/CString.h"
#include "base/msgbox.h"
#include "base/process.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "ui/CmdUI.h"
#include "ui/DC.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"
#include "ui/WindowPlacement.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace {

// The texts below are UTF-8 and the menus are given code page 1252: "é" goes from the bytes C3 A9
// to the byte E9.
CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// One menu line in both languages. The text after the tab is only the shortcut shown; the key
// itself works through an accelerator or the control.
struct Item {
    UINT id;            // 0: a separator
    const char* french; // UTF-8
    const char* english;// UTF-8; null: not in the English menu
};

// AddPopup tests the id before it looks at the texts, so the null French text is never converted.
const Item kSep{0, nullptr, ""};

// Builds one drop-down menu and hangs it on the bar. In English an item with a null English text
// is left out, as happens with the renumbering of tools; in French every item is taken.
void AddPopup(CMenu& bar, bool french, const char* frTitle, const char* enTitle, const std::vector<Item>& items)
{
    CMenu popup;
    popup.CreatePopupMenu();
    for (const Item& it : items) {
        if (it.id == 0)
            popup.AppendMenu(MF_SEPARATOR);
        else if (french || it.english)
            popup.AppendMenu(MF_STRING, it.id, U(french ? it.french : it.english));
    }
    // Detach hands the menu over to the bar. Without it the local CMenu would destroy the popup on
    // return and the bar would hold a dead handle.
    bar.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), U(french ? frTitle : enTitle));
}

// The slots of the toolbar from left to right, 0 being a separator. The order also sets the order
// of the pictures in the bitmap, and the machine list has to stay at index 23, which is written as
// a number further down.
const UINT kToolbarCommands[25] = {
    ID_FILE_NEW, ID_FILE_OPEN, ID_FILE_SAVE, 0, ID_EDIT_CUT, ID_EDIT_COPY, ID_EDIT_PASTE, 0, ID_FILE_PRINT,
    ID_TELVO_ABOUT, 0, ID_TELVO_GO_END, ID_TELVO_GO_TOP, ID_TELVO_NEXT_F, ID_TELVO_NEXT_S, ID_TELVO_NEXT_T,
    ID_TELVO_FIND_BLOCK, 0, ID_TELVO_RENUMBER, 0, ID_TELVO_SEND, ID_TELVO_RECEIVE, 0, ID_TELVO_MACHINE_COMBO, 0,
};

// The prompts and tips of the commands, "prompt\ntip"; the buttons' pictures are
// icons/<command>.svg, compiled into the program.
struct ButtonText {
    UINT id;
    const char* prompt;   // "prompt\ntip", UTF-8
};
// A toolbar command needs a row here for its prompt and tip. The table also has rows for commands
// without a button, such as the machine database.
const ButtonText kButtons[] = {
    {ID_FILE_NEW, "Crée un nouveau document\nNouveau"},
    {ID_FILE_OPEN, "Ouvre un document existant\nOuvrir"},
    {ID_FILE_SAVE, "Enregistre le document actif\nEnregistrer"},
    {ID_EDIT_CUT, "Coupe la sélection et la place dans le presse-papiers\nCouper"},
    {ID_EDIT_COPY, "Copie la sélection dans le presse-papiers\nCopier"},
    {ID_EDIT_PASTE, "Insère le contenu du presse-papiers\nColler"},
    {ID_FILE_PRINT, "Imprime le document actif\nImprimer"},
    {ID_TELVO_ABOUT, "Affiche les informations sur le programme\nA propos"},
    {ID_TELVO_GO_END, "Place le curseur à la fin du texte\nAller à la fin"},
    {ID_TELVO_GO_TOP, "Place le curseur au début du texte\nAller au début"},
    {ID_TELVO_NEXT_F, "Va au prochain mot F\nProchain F"},
    {ID_TELVO_NEXT_S, "Va au prochain mot S\nProchain S"},
    {ID_TELVO_NEXT_T, "Va au prochain mot T\nProchain T"},
    {ID_TELVO_FIND_BLOCK, "Recherche un numéro de bloc\nRecherche block"},
    {ID_TELVO_RENUMBER, "Renumérote les blocs\nRenumérotation"},
    {ID_TELVO_SEND, "Envoie le programme à la machine\nEmission"},
    {ID_TELVO_RECEIVE, "Reçoit un programme de la machine\nRéception"},
    {ID_TELVO_MACHINE_DB, "Ouvre et edite la base de données machines\nBd Machines"},
    {ID_TELVO_LINE_PANE, "Ln      "},
};

// Makes the resource path from the command number: 57600 gives ":/telvo/icons/57600.svg". A
// picture is therefore tied to the numeric value of its id, and a renumbered command needs its
// file renamed.
CString PicturePath(UINT id)
{
    CString path;
    path.Format(":/telvo/icons/%u.svg", id);
    return path;
}

// Registers the strings, the bitmap and the toolbar layout under the numbers LoadToolBar(1) will
// ask for. The static flag lets this happen once per process, however many times a window is
// created.
void RegisterTelvoBarResources()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const ButtonText& b : kButtons) {
        const StringTableRow row{b.id, b.prompt};
        RegisterStringTableUtf8(nullptr, &row, 1);
    }
    // Separators and the machine list have no picture. Of the 25 slots, 7 are 0 and one is the
    // list, which leaves 17 pictures and a strip of 272 by 16 pixels.
    std::vector<UINT> buttons;
    for (UINT c : kToolbarCommands)
        if (c && c != ID_TELVO_MACHINE_COMBO)
            buttons.push_back(c);
    constexpr int size = 16;
    // The vector is captured by value because the drawing function is kept by the registry and can
    // run after this function has returned. Picture i fills the pixels from 16 * i up to 16 * (i +
    // 1), so the third one covers 32 to 48.
    RegisterBitmapResource(nullptr, 1, size * static_cast<int>(buttons.size()), size, [buttons](CDC& dc, int, int) {
        for (size_t i = 0; i < buttons.size(); ++i) {
            const CRect r(static_cast<int>(i) * size, 0, static_cast<int>(i + 1) * size, size);
            // The button colour is painted first, so it shows through where the picture is
            // transparent.
            dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
            DrawSvgPicture(dc, r, PicturePath(buttons[i]));
        }
    });
    ToolBarResource res;
    res.bitmapId = 1;
    res.width = size;
    res.height = size;
    // The list's slot is first pushed as a separator, then given its id by index. The index counts
    // from 0 in kToolbarCommands; a command added or removed before the list moves that slot, and
    // the number 23 must move with it.
    for (UINT c : kToolbarCommands)
        res.commands.push_back(c == ID_TELVO_MACHINE_COMBO ? 0 : c);
    // The combo's place is a button until the combo takes it.
    res.commands[23] = ID_TELVO_MACHINE_COMBO;
    buttons.push_back(ID_TELVO_MACHINE_COMBO);
    RegisterToolBarResource(nullptr, 1, res);
}

} // namespace

bool HasToolbarPicture(UINT id) { return SvgPictureExists(PicturePath(id)) != FALSE; }

// Fills an empty menu for one of two situations: resource 1 is the short bar for no open document,
// any other value the full bar of a document. The language is passed in and the texts are fixed at
// this call, so a later change of language does not reach a menu already built.
void BuildTelvoMenu(CMenu& menu, int resource, int language)
{
    const bool fr = language == TELVO_LANGUAGE_FRENCH;
    menu.CreateMenu();
    // The items that appear in both bars are declared once, so their ids and texts cannot drift
    // apart.
    const Item aNew{ID_FILE_NEW, "&Nouveau\tCtrl+N", "&New\tCtrl+N"};
    const Item aOpen{ID_FILE_OPEN, "&Ouvrir...\tCtrl+O", "&Open...\tCtrl+O"};
    const Item aPageSetup{ID_TELVO_PAGE_SETUP, "&Mise en page...", "Page Set&up..."};
    const Item aPrintSetup{ID_FILE_PAGE_SETUP_FW, "Ré&glage impression...", "P&rint Setup..."};
    // A placeholder: the recent files are put in its place when the menu opens, by
    // UpdateRecentFileMenu in the WM_INITMENUPOPUP handler.
    const Item aMru{ID_FILE_MRU, "Fichier récent", "Recent File"};
    const Item aExit{ID_APP_EXIT, "&Quitter\tAlt+F4", "E&xit\tAlt+F4"};
    const Item aToolBar{ID_VIEW_TOOLBAR, "Barre d'&outil", "&Toolbar"};
    const Item aStatusBar{ID_VIEW_STATUS_BAR, "Barre d'&etat", "&Status Bar"};
    const Item aAbout{ID_TELVO_ABOUT, "&A propos de Telvo", "&About Telvo"};
    const std::vector<Item> help = {aAbout, kSep, {ID_TELVO_MAIL, "Ecrire à l'auteur", "Write to the author"},
                                    {ID_TELVO_RECOMMEND, "Recommander Telvo à un ami", "Recommend Telvo to a friend"},
                                    {ID_TELVO_WEB, "Telvo sur le Web", "Telvo on the Web"}};
    if (resource == 1) {
        AddPopup(menu, fr, "&Fichier", "&File", {aNew, aOpen, aPageSetup, aPrintSetup, kSep, aMru, kSep, aExit});
        AddPopup(menu, fr, "&Configuration", "&View", {aToolBar, aStatusBar});
        // The English short bar offers only the About item; the full bar below has the whole help
        // menu in both languages.
        AddPopup(menu, fr, "&Aide", "&Help", fr ? help : std::vector<Item>{aAbout});
        return;
    }
    AddPopup(menu, fr, "&Fichier", "&File",
             {aNew, aOpen, {ID_FILE_CLOSE, "&Fermer", "&Close"}, {ID_FILE_SAVE, "&Enregistrer\tCtrl+S", "&Save\tCtrl+S"},
              {ID_FILE_SAVE_AS, "En&registrer sous....", "Save &As..."}, kSep,
              {ID_FILE_PRINT, "&Imprimer...\tCtrl+P", "&Print...\tCtrl+P"},
              {ID_FILE_PRINT_PREVIEW, "Appercu a&vant impression", "Print Pre&view"}, aPageSetup, aPrintSetup, kSep,
              aMru, kSep, aExit});
    AddPopup(menu, fr, "&Edition", "&Edit",
             {{ID_EDIT_UNDO, "Annuler\tCtrl+Z", "&Undo\tCtrl+Z"}, kSep, {ID_EDIT_CUT, "Couper\tCtrl+X", "Cu&t\tCtrl+X"},
              {ID_EDIT_COPY, "Copier\tCtrl+C", "&Copy\tCtrl+C"}, {ID_EDIT_PASTE, "Coller\tCtrl+V", "&Paste\tCtrl+V"},
              {ID_EDIT_CLEAR, "Détruire\tDel", "&Delete\tDel"}, kSep,
              {ID_EDIT_FIND, "R&echercher... \tCtrl + F", "&Find...\tCtrl+F"},
              {ID_EDIT_REPEAT, "Rechercher le &Suivant\tF3", "Find &Next\tF3"},
              {ID_EDIT_REPLACE, "&Remplacer...", "&Replace..."}, kSep,
              {ID_TELVO_GO_TOP, "Aller au &début", "Go to the &beginning"},
              {ID_TELVO_GO_END, "Aller à la &fin", "Go to the &end"}, kSep,
              {ID_EDIT_SELECT_ALL, "Selectionner &tout", "Select &All"}});
    AddPopup(menu, fr, "&Utilitaires", "&Utilities",
             {{ID_TELVO_GOTO_LINE, "Aller &Ligne N°", "Go to &Line N°"},
              {ID_TELVO_FIND_BLOCK, "Recherche &block N° ?", "Search &block N° ?"},
              {ID_TELVO_FIND_TOOL, "Recherche &outil N° ?", "Search &tool N° ?"},
              {ID_TELVO_NEXT_F, "Aller au prochain &F", "Go to next &F"},
              {ID_TELVO_NEXT_S, "Aller au prochain &S", "Go to next &S"},
              {ID_TELVO_NEXT_T, "Aller au prochain &T", "Go to next &T"}, kSep,
              {ID_TELVO_INSERT_SPACES, "Inserer des espaces", "Insert spaces"},
              {ID_TELVO_REMOVE_SPACES, "Supprimer les espaces", "Remove spaces"},
              {ID_TELVO_REMOVE_EMPTY_LINES, "Enlever les lignes vides", "Remove empty lines"},
              {ID_TELVO_LINE_ENDS, "Edition des fins de lignes", "Editing line endings"},
              {ID_TELVO_CLEAN, "&Nettoyage fichier", "&Cleaning file"},
              {ID_TELVO_RENUMBER, "Re&numérotation", "Re&numbering"},
              {ID_TELVO_TOOL_RENUMBER, "Renumerotation des outils", nullptr},
              {ID_TELVO_ADJUST_FEED, "Ajuster avance", "Adjust feed"},
              {ID_TELVO_ADJUST_SPINDLE, "Ajuster Vitesses broche", "Adjust spindle speeds"}, kSep,
              {ID_TELVO_STATISTICS, "Statisti&ques", "Statisti&cs"},
              {ID_TELVO_CALCULATOR, "Calculatrice Windows", "Calculator"}});
    AddPopup(menu, fr, "Téléchargements", "Downloads",
             {{ID_TELVO_SEND, "&Emission", "&Send"}, {ID_TELVO_RECEIVE, "&Reception", "&Receive"}, kSep,
              {ID_TELVO_MACHINE_DB, "Reglages Machines", "Adjustments Machines"}});
    AddPopup(menu, fr, "&Configuration", "&Configuration",
             {aToolBar, aStatusBar, kSep, {ID_TELVO_TAB_STOPS, "Set Ta&b Stops...", "Set Ta&b Stops..."},
              {ID_TELVO_FONT, "&Police...", "&Font..."},
              {ID_TELVO_PRINTER_FONT, "Set &Printer Font...", "Set &Printer Font..."},
              {ID_TELVO_MIRROR_FONT, "&Mirror Display Font", "&Mirror Display Font"},
              {ID_TELVO_OPTIONS, "Réglages Configuration", "Configuration settings"}});
    AddPopup(menu, fr, "&Fenêtre", "&Window",
             {{ID_WINDOW_CASCADE, "&Cascade", "&Cascade"}, {ID_WINDOW_TILE_HORZ, "&Tile", "&Tile"},
              {ID_WINDOW_ARRANGE, "&Arrange Icons", "&Arrange Icons"}});
    AddPopup(menu, fr, "&Aide", "&Help", help);
}

// ---------------------------------------------------------------------------------------------

void CToolBarCombo::RegisterHandlers(CHandlerTable& table)
{
    // The list is a child of the toolbar, so its notifications arrive here and not at the frame.
    // They are passed on through onSelect, which the frame sets; with no callback, or no row
    // selected (-1), nothing happens.
    CToolBar::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, ID_TELVO_MACHINE_COMBO, [this] {
        if (onSelect && m_combo.GetCurSel() >= 0)
            onSelect(m_combo.GetCurSel());
    });
}

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame() = default;

// Creates the frame and its bars in a fixed order and returns FALSE at the first step that fails.
// The caller still has to show the window, for instance with ShowWithPlacement.
BOOL CMainFrame::CreateMainWindow()
{
    // Must come before LoadToolBar(1) and SetIndicators, which look up what is registered here.
    RegisterTelvoBarResources();
    // Both menus are made now, in the language of this moment. The frame starts with the short
    // one, as no document is open yet.
    BuildTelvoMenu(m_menuNoDoc, 1, TelvoLanguage());
    BuildTelvoMenu(m_menuDoc, 2, TelvoLanguage());
    SetDefaultMenu(&m_menuNoDoc);
    if (!LoadFrame("Telvo", nullptr, CRect(40, 40, 1240, 840)))
        return FALSE;
    if (!m_wndToolBar.Create(this, WS_CHILD | WS_VISIBLE | CBRS_TOP | CBRS_TOOLTIPS | CBRS_FLYBY) ||
        !m_wndToolBar.LoadToolBar(1))
        return FALSE;
    DockControlBar(&m_wndToolBar);
    // The machine list in the place of its button.
    const int index = m_wndToolBar.CommandToIndex(ID_TELVO_MACHINE_COMBO);
    if (index < 0)
        return FALSE;
    // The button becomes a gap 300 pixels wide. This has to precede GetItemRect, so that the
    // rectangle read is the final place, where the list is then laid with the same width.
    m_wndToolBar.SetButtonInfo(index, ID_TELVO_MACHINE_COMBO, TBBS_SEPARATOR, 300);
    CRect r;
    m_wndToolBar.GetItemRect(index, &r);
    if (!m_wndToolBar.m_combo.Create(CBS_DROPDOWNLIST | WS_VSCROLL | WS_BORDER | WS_CHILD | WS_VISIBLE,
                                     CRect(r.left, r.top, r.left + 300, r.bottom), &m_wndToolBar,
                                     ID_TELVO_MACHINE_COMBO))
        return FALSE;
    // The toolkit's drop-down list keeps the height of its field; the open list shows rows.
    m_wndToolBar.m_combo.SetMinVisibleItems(20);
    // The row goes straight to SelectMachine, which turns it into a machine number. The list must
    // exist before FillMachineCombo, which returns at once without a window handle.
    m_wndToolBar.onSelect = [this](int row) { SelectMachine(row); };
    FillMachineCombo();
    // Pane 0 has no string of its own and serves for the prompts; pane 1 shows the line number and
    // is set to a width of 80 below.
    static const UINT indicators[] = {0, ID_TELVO_LINE_PANE};
    if (!m_wndStatusBar.Create(this) || !m_wndStatusBar.SetIndicators(indicators, 2))
        return FALSE;
    m_wndStatusBar.SetPaneInfo(1, ID_TELVO_LINE_PANE, 0, 80);
    SetStatusBar(&m_wndStatusBar);
    AddAccelerator('N', ID_FILE_NEW);
    AddAccelerator('O', ID_FILE_OPEN);
    AddAccelerator('S', ID_FILE_SAVE);
    DragAcceptFiles(TRUE);
    RecalcLayout();
    return TRUE;
}

// Rebuilds the machine list from the database and selects the active machine. It runs when the
// window is created and again after the database dialog is closed with OK, since names may have
// changed.
void CMainFrame::FillMachineCombo()
{
    CTelvoApp* app = TelvoApp();
    CComboBox& combo = m_wndToolBar.m_combo;
    if (!app || !combo.m_hWnd)
        return;
    combo.ResetContent();
    // As many machines as the database holds: the arrays grow until they are not full.
    std::vector<CString> names, descriptions;
    int count = 0;
    // A count equal to the capacity may mean that the list was cut, so only a smaller count is
    // accepted. With exactly 128 machines the first pass returns 128 and is rejected; the second,
    // with room for 256, returns 128 and ends the loop.
    for (size_t capacity = 128;; capacity *= 2) {
        names.assign(capacity, CString());
        descriptions.assign(capacity, CString());
        count = app->m_fleetbank.GetMachinesNamesAndDescriptions(names.data(), descriptions.data(),
                                                                 static_cast<int>(capacity));
        if (count < static_cast<int>(capacity))
            break;
    }
    for (int i = 0; i < count; ++i) {
        CString line = names[static_cast<size_t>(i)] + " " + descriptions[static_cast<size_t>(i)];
        // A row holds at most 254 characters. Row i must stay machine i + 1, as the selection
        // below and SelectMachine count on it, so the list must not be sorted.
        combo.AddString(line.Left(254));
    }
    // Machine 1 is row 0. An active number of 0 gives -1, which leaves the list with nothing
    // selected.
    combo.SetCurSel(app->m_config.m_nActiveMachine - 1);
}

// Makes the machine of a row the active one: row 2 is machine 3. The configuration and the
// database are set first, then CopyMachineRecords is called to bring the application's copies in
// line.
void CMainFrame::SelectMachine(int index)
{
    CTelvoApp* app = TelvoApp();
    if (!app)
        return;
    app->m_config.m_nActiveMachine = index + 1;
    app->m_fleetbank.ActiveMachine(index + 1);
    app->CopyMachineRecords(false);
    // Keeps the list right when the call does not come from it. Setting the selection from code
    // sends no CBN_SELCHANGE, so this does not call back into SelectMachine.
    if (m_wndToolBar.m_combo.m_hWnd)
        m_wndToolBar.m_combo.SetCurSel(index);
}

// Null when no document window is open or when its view is of another type, such as a preview.
// Callers have to test the result before using it.
CPadView* CMainFrame::GetActivePadView() const
{
    CMDIChildWnd* child = MDIGetActive();
    return child ? dynamic_cast<CPadView*>(child->GetActiveView()) : nullptr;
}

// Selects the next number that follows one of the given letters, starting from the current
// selection; "Ff" accepts both cases. As the match becomes the selection, repeated calls walk
// through the text. Returns FALSE with no editor or no match, and quiet suppresses the message for
// the latter only.
BOOL CMainFrame::FindNextLetterNumber(const char* letters, BOOL quiet, BOOL wrap)
{
    CPadView* view = GetActivePadView();
    if (!view)
        return FALSE;
    const CString text = view->GetEditText();
    TextRange sel;
    view->GetSel(sel.start, sel.end);
    TextRange found;
    if (!Telvo_FindNextLetterNumber(text, sel, letters, wrap != FALSE, found)) {
        if (!quiet)
            AfxMessageBox(IDS_TELVO_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
        return FALSE;
    }
    view->SetSel(found.start, found.end);
    view->ScrollCaret();
    return TRUE;
}

void CMainFrame::OnGotoLine()
{
    CPadView* view = GetActivePadView();
    if (!view)
        return;
    CValueDlg dlg;
    dlg.m_strLabel = U("Ligne N° :");
    dlg.m_nMode = 1;
    if (dlg.DoModal() != IDOK)
        return;
    // Text that does not start with a number gives 0 through atoi, and negative numbers are passed
    // on as they are; Telvo_LineRange turns the number into a range without a failure result, so
    // no message is needed here.
    const TextRange r = Telvo_LineRange(view->GetEditText(), std::atoi(dlg.m_strValue));
    view->SetSel(r.start, r.end);
    view->ScrollCaret();
}

void CMainFrame::OnFindBlock()
{
    CPadView* view = GetActivePadView();
    if (!view)
        return;
    CValueDlg dlg;
    dlg.m_strLabel = U("Ligne N° :");
    dlg.m_nMode = 0;
    if (dlg.DoModal() != IDOK)
        return;
    TextRange found;
    // Negative input counts as 0, and so does text without a leading number: "-5" and "N12" both
    // search for block 0. The selection is not passed, so the result does not depend on the caret,
    // unlike the tool search.
    if (!Telvo_FindBlock(view->GetEditText(), std::max(0, std::atoi(dlg.m_strValue)), found)) {
        AfxMessageBox(IDS_TELVO_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
        return;
    }
    view->SetSel(found.start, found.end);
    view->ScrollCaret();
}

void CMainFrame::OnFindTool()
{
    CPadView* view = GetActivePadView();
    if (!view)
        return;
    CValueDlg dlg;
    dlg.m_strLabel = U("Outil N° (OK=outil suivant) :");
    dlg.m_nMode = 0;
    if (dlg.DoModal() != IDOK)
        return;
    // An empty field becomes -1, the mark for the next tool whatever its number, as the label
    // promises. A typed number is raised to at least 0, so "-3" searches for tool 0 and cannot be
    // mistaken for that mark.
    const int tool = dlg.m_strValue.IsEmpty() ? -1 : std::max(0, std::atoi(dlg.m_strValue));
    TextRange sel, found;
    view->GetSel(sel.start, sel.end);
    if (!Telvo_FindTool(view->GetEditText(), sel, tool, found)) {
        AfxMessageBox(IDS_TELVO_NOT_FOUND, MB_OK | MB_ICONINFORMATION);
        return;
    }
    view->SetSel(found.start, found.end);
    view->ScrollCaret();
}

// Opens the machine database if the configuration allows it. Cancel returns before the records are
// copied and the list is refilled.
void CMainFrame::OnMachineDatabase()
{
    CTelvoApp* app = TelvoApp();
    if (!app || !app->m_config.m_bMachSetupAccess)
        return;
    // The dialog starts from the configured machine, so the number is handed over before DoModal.
    app->m_fleetbank.m_nActiveMachine = app->m_config.m_nActiveMachine;
    if (app->m_fleetbank.DoModal() != IDOK)
        return;
    app->CopyMachineRecords(false);
    // The machine chosen in the dialog becomes the configured one. A number of 0 or less names no
    // machine, and the earlier choice is then kept. This must precede FillMachineCombo, which
    // selects the row from the configuration.
    if (app->m_machine.number > 0)
        app->m_config.m_nActiveMachine = app->m_machine.number;
    FillMachineCombo();
}

void CMainFrame::OnOptions()
{
    CTelvoApp* app = TelvoApp();
    if (!app)
        return;
    // The colours in use live in the application while the dialog edits those of the
    // configuration, so they are copied in before and out after. The copy out does not look at the
    // result of DoModal: it takes the colours the dialog left there.
    app->m_config.m_BkgColor = app->m_bkgColor;
    app->m_config.m_TextColor = app->m_textColor;
    CTelvoConfigDlg dlg(app->m_config, this);
    dlg.DoModal();
    app->m_bkgColor = app->m_config.m_BkgColor;
    app->m_textColor = app->m_config.m_TextColor;
    // One brush for every editor: each view takes the colours again.
    for (CMDIChildWnd* child : GetChildren())
        if (CView* v = child->GetActiveView())
            v->SendMessage(WM_COMMAND, ID_TELVO_COLORS);
}

void CMainFrame::OnSend()
{
    CTransferDlg dlg(nullptr, CTransferDlg::MODE_SEND);
    dlg.DoModal();
}

// Receives into the current editor, or opens a new document first when there is none. It can offer
// to save afterwards, depending on the configuration.
void CMainFrame::OnReceive()
{
    CPadView* view = GetActivePadView();
    // Posted messages are handled in order: the new document is created first, then this command
    // runs again and finds an editor. Sending the second one directly would come too early.
    if (!view) {
        // The reception goes into a new document.
        PostMessage(WM_COMMAND, ID_FILE_NEW);
        PostMessage(WM_COMMAND, ID_TELVO_RECEIVE);
        return;
    }
    // The number of lines before the reception, compared below to tell whether the program
    // changed.
    const int lines = view->GetLineCount();
    CTransferDlg dlg(nullptr, CTransferDlg::MODE_RECEIVE, view);
    const INT_PTR result = dlg.DoModal();
    // The order of the tests matters: the view is used again only once it is known to be still the
    // active one, as the pointer is merely compared before that. The change is seen by the line
    // count alone, so a text of 40 lines before and after posts no save.
    CTelvoApp* app = TelvoApp();
    // A reception that ended whole (Finish) and changed the program is saved when asked; one
    // whose line was lost is not.
    if (result == IDOK && !dlg.m_bIncomplete && app && app->m_config.m_bAskForSaveAfterReception &&
        GetActivePadView() == view &&
        view->GetLineCount() != lines)
        PostMessage(WM_COMMAND, ID_FILE_SAVE);
}

// Renumbers the blocks with the settings of the dialog. The dialog is a member of the frame and
// not a local, so its settings last from one use to the next.
void CMainFrame::OnRenumber()
{
    CPadView* view = GetActivePadView();
    if (!view)
        return;
    // Equal ends mean a bare caret: the dialog is then told there is no selection. Both ends still
    // go to Renumber_Text, which works on the whole text and returns it whole.
    int a = 0, b = 0;
    view->GetSel(a, b);
    m_renumberDlg.m_bHasSelection = a != b;
    if (m_renumberDlg.DoModal() != IDOK)
        return;
    view->SetEditText(Renumber_Text(view->GetEditText(), m_renumberDlg.m_s, a, b));
    if (CDocument* doc = view->GetDocument())
        doc->SetModifiedFlag(TRUE);
}

void CMainFrame::OnStatistics()
{
    // The view may be null here, because this command stays enabled without a document.
    CStatisticsDlg dlg(GetActivePadView());
    dlg.DoModal();
}

void CMainFrame::OnToolsRenumber()
{
    CToolRenumberDlg dlg(GetActivePadView());
    dlg.DoModal();
}

void CMainFrame::OnAbout()
{
    CAboutDlg dlg(this);
    dlg.DoModal();
}

// Starts the program named in the profile under "Settings", "Calculator"; if none is set, a
// message says so and nothing is started.
void CMainFrame::OnCalculator()
{
    const CString program = GetProfileString("Settings", "Calculator", "");
    if (program.IsEmpty()) {
        AfxMessageBox(IDS_TELVO_CALCULATOR_NONE, MB_OK | MB_ICONINFORMATION);
        return;
    }
    HPROCESS p = StartProcess({program});
    if (!p) {
        CString text;
        text.Format(LoadString(IDS_TELVO_CALCULATOR_FAILED), program.GetString());
        AfxMessageBox(text, MB_OK | MB_ICONSTOP);
        return;
    }
    // Only the handle is released; the calculator goes on running by itself.
    CloseProcessHandle(p);
}

// ShellExecute reports success by a value above 32 and errors by 32 or less, hence the comparison
// in place of a null test.
BOOL OpenLink(const CString& link, int show)
{
    return reinterpret_cast<INT_PTR>(ShellExecute(nullptr, "open", link, nullptr, nullptr, show)) > 32;
}

namespace {
// Encodes text byte by byte for use in a link: letters, digits and - . _ ~ @ stay, any other byte
// becomes % and two hexadecimal digits. A space (20) gives "%20" and the code page 1252 byte E9
// gives "%E9".
CString PercentEncoded(const CString& text)
{
    static const char hex[] = "0123456789ABCDEF";
    CString out;
    for (int i = 0; i < text.GetLength(); ++i) {
        // The unsigned type is needed for bytes from 80 up: as a negative char, c >> 4 would index
        // before the start of the table.
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if ((c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
            c == '_' || c == '~' || c == '@')
            out += static_cast<char>(c);
        else {
            out += '%';
            out += hex[c >> 4];
            out += hex[c & 15];
        }
    }
    return out;
}
}  // namespace

// Makes a mail link with an empty recipient, for the user to fill in, and the author in copy. Each
// part is encoded by itself before it is inserted; otherwise an "&" or "?" inside the web address
// would be read as the start of another field.
CString Telvo_RecommendLink(const CString& web, const CString& author)
{
    CString link;
    link.Format("mailto:?subject=%s&cc=%s&body=%s", PercentEncoded("a propos de " + web).GetString(),
                PercentEncoded(author).GetString(), PercentEncoded(web).GetString());
    return link;
}

void CMainFrame::OnWeb() { OpenLink(LoadString(IDS_TELVO_WEB_ADDRESS)); }

void CMainFrame::OnMail() { OpenLink(CString("mailto:") + kTelvoAuthorMail); }

void CMainFrame::OnRecommend() { OpenLink(Telvo_RecommendLink(LoadString(IDS_TELVO_WEB_ADDRESS), kTelvoAuthorMail)); }

// Stores the language as text, 1033 for English and 1036 for French, the Windows language numbers.
// The menus are built once in CreateMainWindow, so the window on screen does not change and the
// message asks for a restart.
void CMainFrame::OnSetLanguageValue(const char* value)
{
    WriteProfileString("General Settings", "Language", value);
    AfxMessageBox(IDS_TELVO_RESTART, MB_OK | MB_ICONINFORMATION);
}

// Tells whether a command can be used now. The menus grey their items by it, and the handlers that
// depend on a text ask it again, so a new command with a condition needs its case here and the
// guard in RegisterHandlers.
bool CMainFrame::CommandEnabled(UINT id) const
{
    CPadView* view = GetActivePadView();
    // False both with no editor and with an empty one, so the cases below need no separate test
    // for a null view.
    const bool hasText = view && view->GetTextLength() != 0;
    switch (id) {
    case ID_TELVO_GOTO_LINE:
    case ID_TELVO_FIND_BLOCK:
    case ID_TELVO_FIND_TOOL:
    case ID_TELVO_NEXT_F:
    case ID_TELVO_NEXT_S:
    case ID_TELVO_NEXT_T:
    case ID_TELVO_GO_END:
        return hasText;
    case ID_TELVO_MACHINE_DB: {
        CTelvoApp* app = TelvoApp();
        return app && app->m_config.m_bMachSetupAccess;
    }
    case ID_TELVO_SEND:
        return hasText;
    // Allowed without a document, because OnReceive creates one when needed.
    case ID_TELVO_RECEIVE:
        return true;
    case ID_TELVO_RENUMBER:
    case ID_TELVO_TOOL_RENUMBER:
        return hasText;
    case ID_FILE_PRINT:
    case ID_FILE_PRINT_PREVIEW:
        return hasText;
    case ID_TELVO_STATISTICS:
    case ID_TELVO_PAGE_SETUP:
        return true;
    // Built by later work: shown, not offered.
    case ID_FILE_PAGE_SETUP_FW:
        return false;
    case ID_TELVO_OPTIONS:
    case ID_TELVO_ABOUT:
    case ID_TELVO_MAIL:
    case ID_TELVO_RECOMMEND:
    case ID_TELVO_WEB:
    case ID_TELVO_CALCULATOR:
        return true;
    default:
        // Ids not listed above are the editor's to judge. With no editor they count as enabled,
        // which keeps New, Open and Exit usable.
        if (view)
            return view->CommandEnabled(id);
        return true;
    }
}

void CMainFrame::UpdateLinePane()
{
    if (!m_wndStatusBar.m_hWnd)
        return;
    CPadView* view = GetActivePadView();
    CString text;
    // LineFromChar(-1) gives the line of the caret counted from 0, so the third line shows as "Ln
    // 3". Without an editor the pane shows "Ln 1".
    text.Format("Ln %u", static_cast<unsigned>(view ? view->LineFromChar(-1) + 1 : 1));
    // The pane is written only when its text differs, which spares a repaint when the method is
    // called again and again.
    if (m_wndStatusBar.GetPaneText(1) != text)
        m_wndStatusBar.SetPaneText(1, text);
}

// Shows the window where it was at the last close. The ten numbers must be read in the order in
// which SavePlacement writes them.
void CMainFrame::ShowWithPlacement(int showCmd)
{
    const CString stored = GetProfileString("Settings", "WindowPos");
    WINDOWPLACEMENT wp;
    int n = std::sscanf(stored.GetString(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", &wp.flags, &wp.showCmd,
                        &wp.ptMinPosition.x, &wp.ptMinPosition.y, &wp.ptMaxPosition.x, &wp.ptMaxPosition.y,
                        &wp.rcNormalPosition.left, &wp.rcNormalPosition.top, &wp.rcNormalPosition.right,
                        &wp.rcNormalPosition.bottom);
    // A missing or damaged entry yields fewer than ten numbers; it is ignored whole and the window
    // is shown at its default place.
    if (n != 10) {
        ShowWindow(showCmd);
        return;
    }
    // An explicit request, such as a start maximized or minimized, wins over the stored state; the
    // stored rectangle still applies as the place to restore to.
    if (showCmd != SW_SHOWNORMAL)
        wp.showCmd = static_cast<UINT>(showCmd);
    SetWindowPlacement(this, &wp);
    ShowWindow(static_cast<int>(wp.showCmd));
}

void CMainFrame::SavePlacement()
{
    WINDOWPLACEMENT wp;
    if (!GetWindowPlacement(this, &wp))
        return;
    // The flag is kept for a maximized window only and cleared for the others. A maximized window
    // is thus stored as "2,3,..." and a normal one as "0,1,...", each followed by the two points
    // and the normal rectangle.
    wp.flags = wp.showCmd == SW_SHOWMAXIMIZED ? WPF_RESTORETOMAXIMIZED : 0;
    CString text;
    text.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, wp.ptMinPosition.x, wp.ptMinPosition.y,
                wp.ptMaxPosition.x, wp.ptMaxPosition.y, wp.rcNormalPosition.left, wp.rcNormalPosition.top,
                wp.rcNormalPosition.right, wp.rcNormalPosition.bottom);
    WriteProfileString("Settings", "WindowPos", text);
}

void CMainFrame::OnClose()
{
    // Saved while the window still exists, since the base class may destroy it. The place is
    // therefore also stored when the closing is then cancelled.
    SavePlacement();
    CMDIFrameWnd::OnClose();
}

void CMainFrame::RegisterHandlers(CHandlerTable& table)
{
    // The base class registers its own handlers first, then the frame adds its commands.
    CMDIFrameWnd::RegisterHandlers(table);
    // The guard is repeated in the handlers because toolbar buttons, accelerators and posted
    // messages do not pass through the greying of the menus.
    table.OnCommand(ID_TELVO_NEXT_F, [this] { if (CommandEnabled(ID_TELVO_NEXT_F)) FindNextLetterNumber("Ff", FALSE, TRUE); });
    table.OnCommand(ID_TELVO_NEXT_S, [this] { if (CommandEnabled(ID_TELVO_NEXT_S)) FindNextLetterNumber("Ss", FALSE, TRUE); });
    table.OnCommand(ID_TELVO_NEXT_T, [this] { if (CommandEnabled(ID_TELVO_NEXT_T)) FindNextLetterNumber("Tt", FALSE, TRUE); });
    table.OnCommand(ID_TELVO_GOTO_LINE, [this] { if (CommandEnabled(ID_TELVO_GOTO_LINE)) OnGotoLine(); });
    table.OnCommand(ID_TELVO_FIND_BLOCK, [this] { if (CommandEnabled(ID_TELVO_FIND_BLOCK)) OnFindBlock(); });
    table.OnCommand(ID_TELVO_FIND_TOOL, [this] { if (CommandEnabled(ID_TELVO_FIND_TOOL)) OnFindTool(); });
    table.OnCommand(ID_TELVO_MACHINE_DB, [this] { if (CommandEnabled(ID_TELVO_MACHINE_DB)) OnMachineDatabase(); });
    table.OnCommand(ID_TELVO_OPTIONS, [this] { OnOptions(); });
    table.OnCommand(ID_TELVO_SEND, [this] { if (CommandEnabled(ID_TELVO_SEND)) OnSend(); });
    table.OnCommand(ID_TELVO_RECEIVE, [this] { OnReceive(); });
    table.OnCommand(ID_TELVO_RENUMBER, [this] { if (CommandEnabled(ID_TELVO_RENUMBER)) OnRenumber(); });
    table.OnCommand(ID_TELVO_TOOL_RENUMBER, [this] { if (CommandEnabled(ID_TELVO_TOOL_RENUMBER)) OnToolsRenumber(); });
    table.OnCommand(ID_TELVO_STATISTICS, [this] { OnStatistics(); });
    table.OnCommand(ID_TELVO_PAGE_SETUP, [] { CPageSetupDlg::Instance().DoModal(); });
    // The view is tested before CommandEnabled and used after it, so without an editor the command
    // does nothing.
    table.OnCommand(ID_FILE_PRINT, [this] {
        if (CPadView* v = GetActivePadView(); v && CommandEnabled(ID_FILE_PRINT))
            v->PrintPages(nullptr);
    });
    table.OnCommand(ID_FILE_PRINT_PREVIEW, [this] {
        if (CPadView* v = GetActivePadView(); v && CommandEnabled(ID_FILE_PRINT_PREVIEW))
            v->PrintPreview(nullptr);
    });
    // Other timers are ignored here; the one for open requests makes the application look for
    // files it has been asked to open.
    table.OnTimer([](UINT_PTR id) {
        if (id == ID_OPEN_REQUESTS_TIMER)
            if (CTelvoApp* app = TelvoApp())
                app->PollOpenRequests();
    });
    table.OnCommand(ID_TELVO_ABOUT, [this] { OnAbout(); });
    table.OnCommand(ID_TELVO_CALCULATOR, [this] { OnCalculator(); });
    table.OnCommand(ID_TELVO_WEB, [this] { OnWeb(); });
    table.OnCommand(ID_TELVO_MAIL, [this] { OnMail(); });
    table.OnCommand(ID_TELVO_RECOMMEND, [this] { OnRecommend(); });
    table.OnCommand(ID_TELVO_LANGUAGE_ENGLISH, [this] { OnSetLanguageValue("1033"); });
    table.OnCommand(ID_TELVO_LANGUAGE_FRENCH, [this] { OnSetLanguageValue("1036"); });
    table.OnCommandRange(ID_FILE_MRU_FILE1, ID_FILE_MRU_LAST, [](UINT id) {
        if (CWinApp* app = AfxGetApp())
            app->OnOpenRecentFile(id);
    });
    table.OnCommand(ID_FILE_OPEN, [this] { if (CTelvoApp* app = TelvoApp()) app->OnFileOpen(); });
    table.OnCommand(ID_VIEW_TOOLBAR, [this] { ShowControlBar(&m_wndToolBar, !m_wndToolBar.IsWindowVisible(), FALSE); });
    table.OnCommand(ID_VIEW_STATUS_BAR, [this] {
        const BOOL show = !m_wndStatusBar.IsWindowVisible();
        m_wndStatusBar.ShowWindow(show ? SW_SHOW : SW_HIDE);
        // The frame is told as well: it gets null while the bar is hidden and the bar again once
        // it is shown.
        SetStatusBar(show ? &m_wndStatusBar : nullptr);
    });
    // Every item enabled or greyed as its command allows, before its menu shows.
    table.OnMessage(WM_INITMENUPOPUP, [this](WPARAM w, LPARAM) -> LRESULT {
        CMenu* popup = CMenu::FromHandle(reinterpret_cast<HMENU>(w));
        if (!popup)
            return 0;
        // Done before the loop, as it can change the number of items; the loop asks for the count
        // again at each pass.
        if (CWinApp* app = AfxGetApp())
            app->UpdateRecentFileMenu(popup);
        for (int i = 0; i < popup->GetMenuItemCount(); ++i) {
            const UINT id = popup->GetMenuItemID(i);
            // Skips separators (0), submenus (-1) and the recent files, which are not commands
            // CommandEnabled knows.
            if (id == 0 || id == static_cast<UINT>(-1) || (id >= ID_FILE_MRU_FILE1 && id <= ID_FILE_MRU_LAST))
                continue;
            // The item is addressed by its position, which matches i, and not by its id.
            popup->EnableMenuItem(static_cast<UINT>(i), MF_BYPOSITION | (CommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
            if (id == ID_TELVO_WORD_WRAP || id == ID_VIEW_TOOLBAR || id == ID_VIEW_STATUS_BAR) {
                // These three commands are switches and carry a check mark. It is read from the
                // real state of the bars and the editor each time the menu opens, so no separate
                // flag has to be kept; word wrap is unchecked without an editor.
                bool on = id == ID_VIEW_TOOLBAR ? m_wndToolBar.IsWindowVisible() != FALSE
                          : id == ID_VIEW_STATUS_BAR ? m_wndStatusBar.IsWindowVisible() != FALSE
                          : (GetActivePadView() && GetActivePadView()->GetWordWrap());
                popup->CheckMenuItem(static_cast<UINT>(i), MF_BYPOSITION | (on ? MF_CHECKED : MF_UNCHECKED));
            }
        }
        return 0;
    });
}
