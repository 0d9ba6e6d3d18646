/*
 * Builds the main window with its menu, toolbars, status bar and floating windows, and turns
 * command ids into sketch actions. A geometry command from the menu is posted on to the geometry
 * toolbar, whose RunCommand either starts a tool or stores a pending command in the view.
 * ValidatePending later carries out that pending command, once the items are picked. The menu's
 * check marks are the master state, and the toolbar buttons are brought into line with them.
 * Resources are registered before the bars that load them are created, and the window placement is
 * read on activation and written on closing.
 */
#include "Quillo/app/MainFrame.h"

#include "Quillo/app/DynamicEditBox.h"
#include "Quillo/app/EntityInfoDialog.h"
#include "Quillo/app/QuilloApp.h"
#include "Quillo/app/QuilloDoc.h"
#include "Quillo/app/QuilloView.h"
#include "Quillo/app/ReturnToMivo.h"
#include "Quillo/app/SketcherConfig.h"
#include "Quillo/app/selection.h"
#include "Quillo/app/tools.h"
#include "Quillo/app/status_texts.h"
#include "Quillo/constraint.h"
#include "Quillo/solve.h"
#include "Quillo/undoredo.h"

#include "base/msgbox.h"
#include "base/profile.h"
#include "base/strtable.h"
#include "document/KaldoApp.h"
#include "ui/Accel.h"
#include "ui/CmdUI.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageEncoders.h"
#include "ui/Resources.h"
#include "ui/WinApp.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <unistd.h>
#include <string>

namespace {

CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Also the row type of kPrompts, where the text holds the prompt and, after a newline, the
// tooltip.
struct Item {
    UINT id;            // 0 a separator
    const char* text;   // UTF-8
};

void AddPopupTo(CMenu& parent, const char* title, const std::vector<Item>& items)
{
    CMenu popup;
    popup.CreatePopupMenu();
    for (const Item& it : items) {
        if (it.id == 0)
            popup.AppendMenu(MF_SEPARATOR);
        else
            popup.AppendMenu(MF_STRING, it.id, U(it.text));
    }
    parent.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(popup.Detach()), U(title));
}

// The caller owns the returned wrapper. It must detach the menu handle before deleting the
// wrapper, as a CMenu destroys the handle it still holds.
CMenu* NewPopup(const std::vector<Item>& items)
{
    auto* popup = new CMenu;
    popup->CreatePopupMenu();
    for (const Item& it : items) {
        if (it.id == 0)
            popup->AppendMenu(MF_SEPARATOR);
        else
            popup->AppendMenu(MF_STRING, it.id, U(it.text));
    }
    return popup;
}

void AppendPopup(CMenu& menu, const char* title, const std::vector<Item>& items)
{
    CMenu* p = NewPopup(items);
    // Detach passes the handle to the parent menu, which destroys its submenus with itself; the
    // delete below then frees the wrapper alone.
    menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(p->Detach()), U(title));
    delete p;
}

// Prompts and tooltips ("prompt\ntooltip") of the commands.
const Item kPrompts[] = {
    {30000, "Zoom arriere de 30%\nZoom Arriere"},
    {30001, "Zoom avant 30%\nZoom avant"},
    {30002, "Zoom optimal pour l'ensemble de la géometrie\nRecadre"},
    {30003, "Affiche\\desaffiche les constructions\nAffiche/desafficche les constructions"},
    {30004, "Affiche/Désaffiche les contraintes\nAffiche/Désaffiche les contraintes"},
    {30019, "Affiche ou masque la barre de controle de vue\nBarre d'affichage"},
    {29027, "Affichage de la barre geometrie\nAffichage barre géométrie"},
    {29069, "Réglage de la configuration de démarrage\nRéglage configuration par défaut"},
    {30791, "Sauvegarder la session et retourner vers Mivo"},
    {30792, "Retourner vers Mivo SANS sauvegarder"},
    {30793, "Refaire la dernière action\nRefaire"},
    {30794, "Détruire\nDetruire"},
    {30795, "Tout déselectionner\nTout déselectionner"},
    {30854, "Change l'angle dimensionné\nModifier Cote Angulaire"},
    {57600, "Crée un nouveau document\nNouveau"},
    {57601, "Ouvre/Ajoute un document existant au document actuel\nOuvrir"},
    {57603, "Enregistre le document actif\nEnregistrer"},
    {57604, "Enregistre le document actif sous un nouveau nom\nEnregistrer sous"},
    {57606, "Change les options d'imprimante et d'impression\nConfiguration de l'impression"},
    {57607, "Imprime le document actif\nImprimer"},
    {57609, "Affiche des pages entières\nAperçu avant impression"},
    {57643, "Annule la dernière action\nAnnuler"},
    {57644, "Rétablit l'action précédemment annulée\nRétablir"},
    {57664, "Affiche des informations sur le programme, le numéro de version et le copyright\nA propos de"},
    {57665, "Ferme l'application ; propose d'enregistrer les documents\nQuitter"},
    {57667, "Liste les rubriques de l'aide\nRubriques de l'aide"},
    {57669, "Affiche l'aide sur les clics sur les boutons, menus et fenêtres\nAide"},
    {57670, "Affiche l'aide sur la tâche ou commande courante\nAide"},
    {59392, "Affiche ou masque la barre d'outils\nBarre d'outils"},
    {59393, "Affiche ou masque la barre d'état\nBarre d'état"},
    {30100, "Résoudre Automatiquement\nRésoudre auto"},
    {30170, "Resoudre à chaque clic\nResoudre Maintenant"},
    {30132, "Création de Points\nPoints"},
    {30101, "Création de segment\nCréation Segment"},
    {30162, "Création ligne de construction\nCréer ligne"},
    {30117, "Création de courbes par poles\nCourbes par poles"},
    {30139, "Définir un cercle centre et point\nCercle centre/point"},
    {30138, "Cercle de construction\nCercle de construction"},
    {30169, "Cercle Concentrique\nCercle Concentrique"},
    {30165, "Arc par 3 pts\nArc 3 pts"},
    {30147, "Définir un arc en raccordement de 2 entités\nCréation Congés"},
    {30121, "Arc Centre/Début/Fin\nArc Centre/Début/fin"},
    {30163, "Arc Concentrique\nArc Concentrique"},
    {30120, "Arc Complémentaire\nArc Complémentaire"},
    {30110, "Prolonguer ou raccourcir un élément d'une longueur donnée\nProlonger"},
    {30108, "Régler la longueur de 2 entités à leur intersection\nAjuster Intersection"},
    {30177, "Edition Dynamique\nEdition Dynamique"},
    {30128, "Symmetrie\nSymmetrie"},
    {30106, "Détruire une entitée\nDétruire"},
    {30112, "Informations sur entité\nInfos Entité"},
    {30130, "Création d'une cote\nCotes"},
    {30182, "Alterne Rayon Diamètre\nAlterne Rayon/Diamètre"},
    {30160, "Perpendicularité\nPerpendicularité"},
    {30161, "Parallelisme\nParallelisme"},
    {30171, "Tangence\nTangence"},
    {30172, "Egalité\nEgalité"},
    {30173, "Point Milieu\nPoint Milieu"},
    {30175, "Colineaire/Coincident\nColinéaire/Coincident"},
    {30180, "Symmetrie\nSymmetrie"},
    {30178, "Horizontalité\nHorizontalité"},
    {30179, "Verticalité\nVerticalité"},
};

// A button's picture: icons/<command>.svg, compiled into the program.
CString PicturePath(UINT id)
{
    CString path;
    path.Format(":/quillo/icons/%u.svg", id);
    return path;
}

// Registers a toolbar and the strip of pictures it draws from. A 0 in commands is a separator: it
// stays in the toolbar's command list but takes no room in the strip. Resource 128 has 14 entries,
// 3 of them separators, so its strip holds 11 pictures and is 176 pixels wide.
void RegisterBar(UINT resource, const std::vector<UINT>& commands)
{
    std::vector<UINT> buttons;
    for (UINT c : commands)
        if (c)
            buttons.push_back(c);
    const UINT bitmapId = 7000 + resource;
    // The painter captures the button list by value, because it can run after this function has
    // returned and its local vector is gone.
    RegisterBitmapResource(nullptr, bitmapId, 16 * static_cast<int>(buttons.size()), 15, [buttons](CDC& dc, int, int) {
        for (size_t i = 0; i < buttons.size(); ++i) {
            const int x = static_cast<int>(i) * 16;
            dc.FillSolidRect(x, 0, 16, 15, GetSysColor(COLOR_BTNFACE));
            // The picture is 15 pixels wide in a cell of 16, so the last column keeps the face
            // colour and parts it from the next picture.
            DrawSvgPicture(dc, CRect(x, 0, x + 15, 15), PicturePath(buttons[i]));
        }
    });
    ToolBarResource res;
    res.bitmapId = bitmapId;
    res.width = 16;
    res.height = 15;
    res.commands = commands;
    RegisterToolBarResource(nullptr, resource, res);
}

// Flyouts of the geometry toolbar: button index, resource, its buttons.
struct Flyout {
    // Counted over the commands of resource 236 with its separators, so a change of order there
    // must be followed here.
    int index;
    UINT resource;
    std::vector<UINT> commands;
};
// The first command of each flyout is the one the bar itself has at that index: index 4 is 30165
// in both lists. Index 1, the point command, has no flyout.
const std::vector<Flyout>& Flyouts()
{
    static const std::vector<Flyout> f = {
        {0, 537, {30100, 30170}},
        {2, 305, {30101, 30162}},
        {3, 272, {30139, 30138, 30169}},
        {4, 271, {30165, 30163, 30147, 30120, 30121}},
        {5, 313, {30108, 30110}},
        {6, 296, {30177, 30128}},
        {7, 558, {30130, 30182}},
        {8, 553, {30160, 30161, 30171, 30172, 30173, 30175, 30180, 30178, 30179}},
    };
    return f;
}

void RegisterQuilloResources()
{
    // The resources are registered for the whole program, so a second call, as from another frame,
    // does nothing.
    static bool done = false;
    if (done)
        return;
    done = true;
    for (const Item& p : kPrompts) {
        const StringTableRow row{p.id, p.text};
        RegisterStringTableUtf8(nullptr, &row, 1);
    }
    RegisterBar(128, {57600, 57601, 57603, 0, 57635, 57634, 57637, 0, 57643, 57644, 0, 57607, 57664, 57669});
    RegisterBar(142, {30000, 30001, 30002, 30003, 30004});
    RegisterBar(236, {30100, 30132, 30101, 30139, 30165, 30108, 30177, 30130, 30160, 0, 30106, 0, 30112});
    for (const Flyout& f : Flyouts())
        RegisterBar(f.resource, f.commands);
}

// Whether a program of the name is found on PATH.
bool OnPath(const char* name)
{
    const char* path = std::getenv("PATH");
    // An unset PATH is taken as an empty one, and nothing is found.
    std::string rest = path ? path : "";
    size_t from = 0;
    // The last directory has no colon after it and ends the loop through the break. With
    // "/usr/bin:/bin" the first colon is at 8, the next search starts at 9, finds none, and "/bin"
    // is the last one tried.
    while (from <= rest.size()) {
        const size_t end = rest.find(':', from);
        const std::string dir = rest.substr(from, end == std::string::npos ? std::string::npos : end - from);
        // An empty entry is skipped; it would otherwise turn into a path from the root directory.
        if (!dir.empty() && ::access((dir + "/" + name).c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos)
            break;
        from = end + 1;
    }
    return false;
}

}  // namespace

bool HasToolbarPicture(UINT id) { return SvgPictureExists(PicturePath(id)) != FALSE; }

void RegisterQuilloAccelerators()
{
    // FVIRTKEY is in every combination, so the second field of each row is a virtual key code and
    // not a character. VK_F1 + 5 is F6.
    const BYTE v = FVIRTKEY, c = FVIRTKEY | FCONTROL, sh = FVIRTKEY | FSHIFT, alt = FVIRTKEY | FALT;
    RegisterAcceleratorResource(nullptr, 128,
                                {{c, 'N', 57600}, {c, 'O', 57601}, {c, 'S', 57603}, {c, 'P', 57607},
                                 {c, 'Z', 57643}, {alt, VK_BACK, 57643},
                                 // Ctrl+Y redoes, as the menu shows it beside "&Refaire".
                                 {c, 'Y', 57644}, {v, VK_DELETE, 30794}, {c, 'X', 57635}, {sh, VK_DELETE, 57635},
                                 {c, VK_INSERT, 57634}, {c, 'V', 57637}, {sh, VK_INSERT, 57637},
                                 {v, VK_F1, 57670}, {sh, VK_F1, 57669}, {v, VK_F1 + 5, 57680},
                                 {sh, VK_F1 + 5, 57681}});
}

// Builds the whole menu bar in code. Text after a tab is only displayed: the shortcuts themselves
// come from RegisterQuilloAccelerators, and the two must be kept in step. The recent file row is a
// placeholder that the WM_INITMENUPOPUP handler has the application bring up to date.
void BuildQuilloMenu(CMenu& menu)
{
    menu.CreateMenu();
    AppendPopup(menu, "&Fichier",
                {{30791, "Sauver et retourner à Mivo"}, {30792, "Retourner à Mivo sans sauver"}, {0, nullptr},
                 {57600, "&Nouveau\tCtrl+N"}, {57601, "&Ouvrir...\tCtrl+O"}, {57603, "&Enregistrer\tCtrl+S"},
                 {57604, "En&registrer sous..."}, {57612, "Envoyer par e&Mail"}, {0, nullptr},
                 {57607, "&Imprimer...\tCtrl+P"}, {57609, "Aperçu a&vant impression"},
                 {57606, "&Configuration de l'impression..."}, {0, nullptr}, {ID_FILE_MRU_FILE1, "Fichier récent"},
                 {0, nullptr}, {57665, "&Quitter"}});
    AppendPopup(menu, "&Edition",
                {{57643, "&Annuler\tCtrl+Z"}, {57644, "&Refaire\tCtrl+Y"}, {0, nullptr}, {30794, "Détruire"},
                 {30795, "To&ut deselectionner\tEsc"}});
    {
        // This popup has submenus of its own, so it is put together by hand. Each submenu is
        // detached into it before it is itself detached into the menu bar.
        CMenu* geo = NewPopup({{30132, "&Points"}, {30101, "&Segment"}, {30162, "Ligne de construction"}});
        CMenu* arc = NewPopup({{30165, "3 points"}, {30147, "Congés"}, {30163, "Concentrique"}, {30120, "Complementaire"},
                               {30121, "Centre/Début/fin"}});
        geo->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(arc->Detach()), U("&Arc"));
        CMenu* circle = NewPopup({{30139, "Centre/Pt"}, {30138, "Construction"}, {30169, "Concentrique"}});
        geo->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(circle->Detach()), U("&Cercle"));
        geo->AppendMenu(MF_SEPARATOR);
        CMenu* tr = NewPopup({{30177, "Edition Dynamique"}, {30128, "Symmetrie"}});
        geo->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(tr->Detach()), U("&Transformations"));
        CMenu* adj = NewPopup({{30108, "Intersection"}, {30110, "Prolonger"}});
        geo->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(adj->Detach()), U("A&juster"));
        geo->AppendMenu(MF_STRING, 30106, U("&Détruire"));
        geo->AppendMenu(MF_STRING, 30112, U("&Infos"));
        geo->AppendMenu(MF_SEPARATOR);
        CMenu* dim = NewPopup({{30130, "Création de cote"}, {30854, "Angle supplémentaire"}});
        // The doubled ampersand shows as a single one; a lone one would underline the next
        // character as the access key.
        geo->AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(dim->Detach()), U("Dimensions && Textes"));
        geo->AppendMenu(MF_STRING, 30300, U("Alterne Construction/Trait Fort"));
        menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(geo->Detach()), U("&Géometrie"));
        // All six handles have been detached by now, so these deletes free the wrappers and leave
        // the menus alone.
        for (CMenu* m : {geo, arc, circle, tr, adj, dim})
            delete m;
    }
    AppendPopup(menu, "&Contraintes",
                {{30182, "Alterne Rayon/Diametre"}, {30178, "Horizontal"}, {30179, "Vertical"},
                 {30175, "Coincident/Sur Courbe"}, {30172, "Egalités Longueurs/Rayons"}, {30173, "Point Milieu"},
                 {30180, "Symetrique"}, {30171, "Tangence"}, {30161, "Parallele"}, {30160, "Perpendiculaire"}});
    AppendPopup(menu, "&Affichage",
                {{30001, "Zoom avant"}, {30000, "Zoom Arriere"}, {30002, "&Plein ecran"}, {30004, "Contraintes"},
                 {30003, "Constructions"}});
    AppendPopup(menu, "Configuration",
                {{59392, "&Barre d'outils"}, {59393, "Barre d'é&tat"}, {30019, "Barre d'affichage"},
                 {29027, "Barre Geometrie"}, {0, nullptr}, {29069, "Réglages"}});
    AppendPopup(menu, "&?",
                {{57667, "&Rubriques de l'aide"}, {57664, "&A propos de Quillo..."}, {0, nullptr},
                 {29052, "Ecrire à l'auteur"}, {29053, "Recommander Mivo à un ami"}, {29054, "Mivo sur le Web"},
                 {0, nullptr}, {29057, "Contrat Licence"}});
}

// Returns the index of the first encoder with exactly this MIME type and stores its class id. On
// -1, when the list can't be had, is empty or has no match, clsid is left as it was.
int GetEncoderClsid(const char* mimeType, CLSID& clsid)
{
    std::vector<ImageCodecInfo> encoders;
    if (!GetImageEncoders(&encoders) || encoders.empty())
        return -1;
    for (size_t i = 0; i < encoders.size(); ++i)
        if (encoders[i].MimeType == mimeType) {
            clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    return -1;
}

CString RecommendLink(const CString& web, const CString& support)
{
    return "mailto:?subject=a propos de " + web + "&cc=" + support + "&body=" + web;
}

namespace {

CQuilloView* SketchView() { return CurrentSketchView(); }

// The pending command lives in the view; without a current view the call does nothing.
void SetPending(unsigned char p)
{
    if (CQuilloView* v = SketchView())
        v->pendingCommand = p;
}

// Sets the mark in the menu first and then copies it to the toolbar. A command without a menu item
// therefore gets no checked button either.
void CheckCommand(UINT id)
{
    if (auto* f = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CMenu* m = f->GetMenu())
            m->CheckMenuItem(id, MF_BYCOMMAND | MF_CHECKED);
    UpdateCheckFromMenu();
}

// The cancel step: no pending command, no tool, nothing selected, no check mark.
void CancelStep()
{
    SetPending(PENDING_NONE);
    SelectionCommand(SEL_CANCEL_TOOL);
    // This clears the pending command once more, so a caller that wants one must set it after
    // CancelStep.
    UncheckToolCommands();
}

// The middle button message is what validates a pending command. Sent, it is handled before this
// returns; posted, it waits until the running handler is done. The pending command must be set
// before the call, and a view without a window gets nothing.
void Validate(bool now)
{
    CQuilloView* v = SketchView();
    if (!v || !v->m_hWnd)
        return;
    if (now)
        v->SendMessage(WM_MBUTTONDOWN, 0, 0);
    else
        v->PostMessage(WM_MBUTTONDOWN, 0, 0);
}

// A command on the selection: with one it validates at once, without one the user picks the
// items and validates with the middle button. `drop`: the running tool is dropped first.
void SelectionOrPick(UINT id, unsigned char pending, bool drop, bool selected)
{
    if (selected) {
        // CancelStep isn't used here because it would drop the selection the command is about to
        // work on. The marks go first, as UncheckToolCommands also clears the pending command that
        // the next line sets.
        UncheckToolCommands();
        SetPending(pending);
        Validate(false);
        return;
    }
    CancelStep();
    if (drop)
        DropTool();
    CheckCommand(id);
    // Last, since both CancelStep and UncheckToolCommands reset the pending command.
    SetPending(pending);
}

void StartToolCommand(UINT id, int tool)
{
    // The cancel step comes first: run later, it would take away the new check mark and stop the
    // new tool.
    CancelStep();
    CheckCommand(id);
    StartTool(tool);
}

}  // namespace

// Returns without a dialog for id 0 or an id the sketch doesn't know. Otherwise it blocks until
// the user closes the modal dialog.
void ShowEntityInformation(hEntity id)
{
    const SketchEntity* e = id ? SketchEntityById(id) : nullptr;
    if (!e)
        return;
    CEntityInfoDialog dialog(AfxGetMainWnd());
    dialog.SetEntity(*e);
    dialog.DoModal();
}

// Besides the marks this clears the pending command. The range starts at 30101, so the marks of
// the display commands 30003 and 30004 stay.
void UncheckToolCommands()
{
    SetPending(PENDING_NONE);
    if (auto* f = dynamic_cast<CFrameWnd*>(AfxGetMainWnd()))
        if (CMenu* m = f->GetMenu())
            for (UINT id = 30101; id <= 30200; ++id)
                m->CheckMenuItem(id, MF_BYCOMMAND | MF_UNCHECKED);
    UpdateCheckFromMenu();
}

// Brings the geometry toolbar into line with the menu. It does nothing while there is no main
// frame or its bar has no window, so it may be called during start-up.
void UpdateCheckFromMenu()
{
    auto* f = dynamic_cast<CMainFrame*>(AfxGetMainWnd());
    if (!f || !f->geomToolBar.m_hWnd)
        return;
    CMenu* m = f->GetMenu();
    CToolBar& bar = f->geomToolBar;
    for (UINT id = 30100; id <= 30200; ++id) {
        // Many ids of the range have no button in the bar; they give a negative index and are
        // passed over.
        const int index = bar.CommandToIndex(id);
        if (index < 0)
            continue;
        // Checked exactly when the menu item's state is the checked flag: the solve commands,
        // which have no menu item, never are.
        const UINT state = m ? m->GetMenuState(id, MF_BYCOMMAND) : static_cast<UINT>(-1);
        const UINT style = bar.GetButtonStyle(index);
        const UINT want = state == MF_CHECKED ? (style | TBBS_CHECKED) : (style & ~static_cast<UINT>(TBBS_CHECKED));
        // Set only on a change, so that buttons already in the right state aren't touched.
        if (want != style)
            bar.SetButtonStyle(index, want);
    }
}

// Carries out a command of the geometry toolbar in one of three ways: it starts a tool, it uses
// the selection or waits for picks through SelectionOrPick, or it sets the solve mode. An unknown
// id does nothing.
void CGeomToolBar::RunCommand(UINT id)
{
    // Read before the switch, because CancelStep in the cases below empties the selection.
    const bool selected = !selection.empty();
    switch (id) {
    case 30132: StartToolCommand(id, TOOL_POINT); break;
    case 30101:
        StartToolCommand(id, TOOL_SEGMENT);
        // Set after the start, which would clear it. With this value pending, ValidatePending ends
        // the segment and starts the command anew instead of running a constraint command.
        SetPending(PENDING_SEGMENT);
        break;
    case 30162: StartToolCommand(id, TOOL_LINE); break;
    case 30117: StartToolCommand(id, TOOL_SPLINE); break;
    case 30139: StartToolCommand(id, TOOL_CIRCLE); break;
    case 30138: StartToolCommand(id, TOOL_CONSTRUCTION_CIRCLE); break;
    case 30169: StartToolCommand(id, TOOL_CONCENTRIC_CIRCLE); break;
    case 30165: StartToolCommand(id, TOOL_ARC_3PT); break;
    case 30147: StartToolCommand(id, TOOL_FILLET); break;
    case 30121: StartToolCommand(id, TOOL_ARC_CENTRE); break;
    case 30163: StartToolCommand(id, TOOL_CONCENTRIC_ARC); break;
    case 30110:
        CancelStep();
        DropTool();
        CheckCommand(id);
        // Here a pending command and a tool are active together; the pending one is set after
        // CancelStep, which resets it.
        SetPending(PENDING_EXTEND);
        StartTool(TOOL_EXTEND);
        break;
    case 30177:
        DropTool();
        CancelStep();
        CheckCommand(id);
        SketchEditFrame().Fit();
        SetPending(PENDING_DYNAMIC_EDIT);
        SelectionCommand(SEL_DYNAMIC_EDIT);
        break;
    case 30106: SelectionOrPick(id, PENDING_DELETE, true, selected); break;
    case 30112: SelectionOrPick(id, PENDING_INFO, true, selected); break;
    case 30108: SelectionOrPick(id, PENDING_TRIM_INTERSECTION, true, selected); break;
    case 30128: SelectionOrPick(id, PENDING_MIRROR, true, selected); break;
    case 30130: SelectionOrPick(id, PENDING_DIMENSION, true, selected); break;
    case 30120: SelectionOrPick(id, PENDING_COMPLEMENT_ARC, true, selected); break;
    case 30160: SelectionOrPick(id, PENDING_PERPENDICULAR, false, selected); break;
    case 30161: SelectionOrPick(id, PENDING_PARALLEL, false, selected); break;
    case 30172: SelectionOrPick(id, PENDING_EQUAL, false, selected); break;
    case 30173: SelectionOrPick(id, PENDING_MIDPOINT, false, selected); break;
    case 30175: SelectionOrPick(id, PENDING_COINCIDENT, false, selected); break;
    case 30178: SelectionOrPick(id, PENDING_HORIZONTAL, false, selected); break;
    case 30179: SelectionOrPick(id, PENDING_VERTICAL, false, selected); break;
    case 30182: SelectionOrPick(id, PENDING_RADIUS_DIAMETER, false, selected); break;
    case 30171: {
        // "Tangence": validated at once only with an entity selected, before the handler returns.
        const SelectionSummary sum;
        // Asks for entities and not just for any selected item: a selection without an entity goes
        // the other way and waits for picks.
        if (!sum.entities.empty()) {
            UncheckToolCommands();
            SetPending(PENDING_PARALLEL);
            Validate(true);
        } else {
            CancelStep();
            CheckCommand(id);
            SetPending(PENDING_PARALLEL);
        }
        break;
    }
    // Takes no account of an existing selection: it is dropped, and the items are picked after the
    // command.
    case 30180:
        CancelStep();
        CheckCommand(id);
        SetPending(PENDING_SYMMETRIC);
        break;
    case 30100:
        CancelStep();
        SetSolveMode(SOLVE_CMD_AUTO);
        break;
    case 30170:
        CancelStep();
        // Two commands in a row: the manual one comes last, so it decides the mode that stays.
        SetSolveMode(SOLVE_CMD_NOW);
        SetSolveMode(SOLVE_CMD_MANUAL);
        break;
    default:
        break;
    }
}

// Carries out the command that was waiting for its items. The segment is handled apart and leaves
// before the undo commit; all other values commit first, even those the switch doesn't know.
void ValidatePending(int pending)
{
    if (pending == PENDING_SEGMENT) {
        // Escape ends the current segment at once, while the new start is only posted. The command
        // 30101 therefore runs after this call is over and finds the old segment closed.
        if (CQuilloView* v = SketchView())
            v->RouteKey(VK_ESCAPE, false);
        if (CWnd* main = AfxGetMainWnd())
            main->PostMessage(WM_COMMAND, 30101);
        return;
    }
    UndoCommit();
    switch (pending) {
    case PENDING_DIMENSION: ConstraintCommand(CC_DIMENSION); break;
    case PENDING_DELETE: SelectionCommand(SEL_DELETE); break;
    case PENDING_PERPENDICULAR: ConstraintCommand(CC_PERPENDICULAR); break;
    case PENDING_PARALLEL: ConstraintCommand(CC_PARALLEL); break;
    case PENDING_EQUAL: ConstraintCommand(CC_EQUAL); break;
    case PENDING_MIDPOINT: ConstraintCommand(CC_MIDPOINT); break;
    case PENDING_SYMMETRIC: ConstraintCommand(CC_SYMMETRIC); break;
    case PENDING_HORIZONTAL: ConstraintCommand(CC_HORIZONTAL); break;
    case PENDING_VERTICAL: ConstraintCommand(CC_VERTICAL); break;
    case PENDING_COINCIDENT: ConstraintCommand(CC_COINCIDENT); break;
    case PENDING_COMPLEMENT_ARC: SelectionCommand(SEL_COMPLEMENT_ARCS); break;
    case PENDING_DYNAMIC_EDIT:
        // Posted and not called directly, so the view leaves the dynamic edit only after the
        // present message is done.
        if (CQuilloView* v = SketchView())
            v->PostMessage(WM_KEYDOWN, VK_ESCAPE, 0);
        break;
    case PENDING_INFO:
        StartTool(TOOL_ENTITY_INFO);
        // The dialog is modal, so the selection is cleared only once the user has closed it and
        // stays visible behind it until then.
        ShowEntityInformation(EntityForInformation());
        ClearSelection();
        break;
    case PENDING_TRIM_INTERSECTION: SelectionCommand(SEL_TRIM_TO_INTERSECTION); break;
    case PENDING_MIRROR: StartTool(TOOL_MIRROR); break;
    case PENDING_RADIUS_DIAMETER: ConstraintCommand(CC_RADIUS_DIAMETER); break;
    default: break;
    }
}

void CGeomToolBar::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    table.OnCommandRange(ID_GEOMETRY_FIRST, ID_GEOMETRY_LAST, [this](UINT id) {
        // Every id is recorded before it runs, and onCommand, if set, is told after it has run.
        // The recorded list therefore has the order of arrival and also holds ids that RunCommand
        // ignores.
        received.push_back(id);
        RunCommand(id);
        if (onCommand)
            onCommand(id);
    });
    table.OnCommand(ID_DESELECT_ALL, [this] {
        received.push_back(ID_DESELECT_ALL);
        // The command 30795 of the Edition menu and the frame's undo, redo and delete end up here,
        // so all of them leave the same state: no tool, no pending command, no selection.
        CancelStep();
        if (onCommand)
            onCommand(ID_DESELECT_ALL);
    });
}

CMainFrame::CMainFrame() = default;
CMainFrame::~CMainFrame()
{
    // Closed before the owned view goes (its window is the frame's child).
    if (m_hWnd)
        DestroyWindow();
}

BOOL CMainFrame::OnCreateClient(CCreateContext* context)
{
    if (!CFrameWnd::OnCreateClient(context))
        return FALSE;
    // The frame owns the view from here on. When the base call fails there is nothing to own and
    // the pointer stays empty.
    m_OwnedView.reset(GetActiveView());
    return TRUE;
}

// Reads the placement that SaveWindowPlacement wrote. On false, for a missing or malformed text,
// wp is unchanged and the caller must show the window in its own way.
bool CMainFrame::LoadWindowPlacement(WINDOWPLACEMENT& wp)
{
    const CString text = AfxGetApp() ? CString(GetProfileString("Settings", "WindowPos", "")) : CString();
    if (text.IsEmpty())
        return false;
    unsigned flags, show;
    int v[8];
    char tail;
    // The %c at the end catches surplus text. "0,1,-1,-1,-1,-1,100,100,900,700" gives exactly 10
    // fields; a missing number gives fewer, and anything after the last number gives 11, so both
    // are refused.
    if (std::sscanf(text.GetString(), "%u,%u,%d,%d,%d,%d,%d,%d,%d,%d%c", &flags, &show, &v[0], &v[1], &v[2], &v[3], &v[4],
                    &v[5], &v[6], &v[7], &tail) != 10)
        return false;
    wp.length = sizeof(WINDOWPLACEMENT);
    wp.flags = flags;
    wp.showCmd = show;
    wp.ptMinPosition = POINT{v[0], v[1]};
    wp.ptMaxPosition = POINT{v[2], v[3]};
    wp.rcNormalPosition = RECT{v[4], v[5], v[6], v[7]};
    return true;
}

void CMainFrame::SaveWindowPlacement(const WINDOWPLACEMENT& wp)
{
    CString text;
    // The order of the ten numbers must match the reading in LoadWindowPlacement: flags, show
    // command, minimised point, maximised point, then left, top, right and bottom of the normal
    // rectangle.
    text.Format("%u,%u,%d,%d,%d,%d,%d,%d,%d,%d", wp.flags, wp.showCmd, static_cast<int>(wp.ptMinPosition.x),
                static_cast<int>(wp.ptMinPosition.y), static_cast<int>(wp.ptMaxPosition.x),
                static_cast<int>(wp.ptMaxPosition.y), static_cast<int>(wp.rcNormalPosition.left),
                static_cast<int>(wp.rcNormalPosition.top), static_cast<int>(wp.rcNormalPosition.right),
                static_cast<int>(wp.rcNormalPosition.bottom));
    WriteProfileString("Settings", "WindowPos", text);
}

// Docks bar on the same side and row as leftBar, just after it. leftBar must already be docked,
// since its window rectangle and its alignment style decide the place.
void CMainFrame::DockControlBarLeftOf(CControlBar* bar, CControlBar* leftBar)
{
    // Without this the rectangle read next could be that of the layout before leftBar was docked.
    RecalcLayout();
    CRect r;
    leftBar->GetWindowRect(&r);
    r.OffsetRect(1, 0);
    const DWORD style = leftBar->GetBarStyle();
    UINT side = AFX_IDW_DOCKBAR_TOP;
    if (style & CBRS_ALIGN_TOP)
        side = AFX_IDW_DOCKBAR_TOP;
    else if (style & CBRS_ALIGN_BOTTOM)
        side = AFX_IDW_DOCKBAR_BOTTOM;
    else if (style & CBRS_ALIGN_LEFT)
        side = AFX_IDW_DOCKBAR_LEFT;
    else if (style & CBRS_ALIGN_RIGHT)
        side = AFX_IDW_DOCKBAR_RIGHT;
    // Right of the left bar on its row.
    r.left = r.right;
    // Only the position counts here; the width is a nominal one. A left bar ending at 200 is
    // shifted by 1, which gives 201 to 211, and top and bottom stay those of its row.
    r.right = r.left + 10;
    DockControlBar(bar, side, &r);
}

void CMainFrame::DeleteToolBarButton(CToolBar& toolbar, int index)
{
    toolbar.DeleteButton(index);
}

// Creates the status bar and the three toolbars and stops with false at the first one that fails.
// The resources must be registered before a bar loads its own, and the main bar must be docked
// before the display bar is placed beside it.
bool CMainFrame::CreateBars()
{
    RegisterQuilloResources();
    const DWORD style = WS_CHILD | WS_VISIBLE | CBRS_TOP;
    if (!mainToolBar.CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !mainToolBar.LoadFlatToolBar(128u))
        return false;
    static const UINT indicators[] = {0, 1, 2};
    if (!statusBar.Create(this) || !statusBar.SetIndicators(indicators, 3))
        return false;
    SetStatusBar(&statusBar);
    mainToolBar.EnableDocking(CBRS_ALIGN_ANY);
    EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&mainToolBar, AFX_IDW_DOCKBAR_TOP);
    // From the highest index down, so that a deletion doesn't shift the ones still to come. In
    // resource 128 these are the buttons 57635, 57634 and 57637 and the separator after them.
    for (int index : {7, 6, 5, 4})
        DeleteToolBarButton(mainToolBar, index);
    // The count drops with each deletion, so the same line twice removes the last two buttons,
    // 57669 and then 57664.
    DeleteToolBarButton(mainToolBar, mainToolBar.GetCount() - 1);
    DeleteToolBarButton(mainToolBar, mainToolBar.GetCount() - 1);
    const DWORD extra = CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC;
    mainToolBar.SetBarStyle(mainToolBar.GetBarStyle() | extra);
    if (!displayToolBar.CreateEx(this, TBSTYLE_FLAT, style, CRect(0, 0, 0, 0), AFX_IDW_TOOLBAR) ||
        !displayToolBar.LoadFlatToolBar(142u))
        return false;
    displayToolBar.SetWindowText("Affichage");
    displayToolBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBarLeftOf(&displayToolBar, &mainToolBar);
    displayToolBar.SetBarStyle(displayToolBar.GetBarStyle() | extra);
    // Pane widths from the sample texts in the status bar's font.
    {
        CDC* dc = statusBar.GetDC();
        CFont* old = dc ? dc->SelectObject(statusBar.GetFont()) : nullptr;
        // Pane 1 holds the solver's state: as wide as the sample text and as the longest state
        // text, so that none is cut.
        int w1 = dc ? dc->GetTextExtent(U("Contrainte(s) inconsistante(s)")).cx : 200;
        if (dc)
            for (const char* state : {kStatusInconsistent, kStatusWellConstrained, kStatusUnderConstrained,
                                      kStatusImpossible, kStatusTooLarge, " Pas encore r\xe9solu."})
                w1 = std::max(w1, static_cast<int>(dc->GetTextExtent(state).cx) + dc->GetTextExtent(" ").cx);
        const int w2 = dc ? dc->GetTextExtent(U("(+0000.00 +0000.00")).cx : 120;
        if (dc) {
            // The earlier font goes back in before the context is released, so that the status
            // bar's font isn't left selected in it.
            if (old)
                dc->SelectObject(old);
            statusBar.ReleaseDC(dc);
        }
        statusBar.SetPaneInfo(1, 1, 0, w1);
        statusBar.SetPaneInfo(2, 2, 0, w2);
    }
    if (!geomToolBar.CreateEx(this, TBSTYLE_FLAT, (style & ~CBRS_TOP) | CBRS_ALIGN_RIGHT, CRect(0, 0, 0, 0),
                              AFX_IDW_TOOLBAR) ||
        !geomToolBar.LoadFlatToolBar(236u))
        return false;
    for (const Flyout& f : Flyouts())
        geomToolBar.AddPalette(f.index, f.resource);
    geomToolBar.SetBarStyle(geomToolBar.GetBarStyle() | CBRS_TOOLTIPS | CBRS_FLYBY | CBRS_SIZE_DYNAMIC);
    geomToolBar.SetWindowText("Construction Geometrie");
    geomToolBar.EnableDocking(CBRS_ALIGN_ANY);
    DockControlBar(&geomToolBar, AFX_IDW_DOCKBAR_RIGHT);
    return true;
}

// Creates the frame and everything in it, and returns FALSE when the base frame or a bar fails.
// The menu is built before the window and attached once the window exists.
BOOL CMainFrame::LoadFrame(LPCTSTR title, CCreateContext* context, const RECT& rect)
{
    BuildQuilloMenu(m_menu);
    RegisterQuilloAccelerators();
    if (!CFrameWnd::LoadFrame(title, context, rect))
        return FALSE;
    SetMenu(&m_menu);
    SetAppTitle("Quillo");
    if (CWinApp* app = AfxGetApp())
        app->m_pMainWnd = this;
    if (!CreateBars())
        return FALSE;
    // Both display commands start out checked. They lie below the range that UncheckToolCommands
    // clears, so choosing a tool leaves them alone.
    m_menu.CheckMenuItem(30004, MF_BYCOMMAND | MF_CHECKED);
    m_menu.CheckMenuItem(30003, MF_BYCOMMAND | MF_CHECKED);
    // The information pane: the selection's description over the view's lower left corner.
    if (CView* v = GetActiveView()) {
        CRect client;
        v->GetClientRect(&client);
        // The pane is 120 high and ends 4 pixels above the view's lower edge: a view 600 high puts
        // it from 476 to 596. In a view 100 high the sum is -24, and the pane starts at 4 instead.
        const int top = std::max(4, static_cast<int>(client.bottom) - 4 - 120);
        m_infoPane.CreateEx(WS_EX_CLIENTEDGE, "EDIT", "", WS_CHILD | ES_MULTILINE | ES_READONLY | ES_AUTOVSCROLL,
                            CRect(4, top, 234, top + 120), v, 2);
    }
    SetMessageText("");
    RecalcLayout();
    // Modeless, without a parent; shown by the solver's list.
    inconsistencyWindow.Create(CInconsistentDlg::IDD, nullptr);
    // Created now but kept hidden, because InconsistentListAdd ignores its rows as long as the
    // window doesn't exist.
    if (inconsistencyWindow.m_hWnd)
        inconsistencyWindow.ShowWindow(SW_HIDE);
    return TRUE;
}

void CMainFrame::PlaceInconsistencyWindow()
{
    if (!inconsistencyWindow.m_hWnd)
        return;
    CRect frame, r;
    GetWindowRect(&frame);
    inconsistencyWindow.GetWindowRect(&r);
    // The window's right edge is set on the frame's right edge, 20 pixels below its top: a frame
    // ending at 1000 and a window 240 wide give x = 760. Size, stacking order and activation stay
    // as they are.
    inconsistencyWindow.SetWindowPos(nullptr, frame.right - r.Width(), frame.top + 20, 0, 0,
                                     SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE);
}

// A null or empty text is replaced by the ready prompt, so the message pane is never cleared to
// blank through this method.
void CMainFrame::SetMessageText(LPCTSTR text)
{
    if (!text || !*text)
        text = "Pr\xeat. (pour l'aide, appuyez sur F1)";
    CFrameWnd::SetMessageText(text);
}

void CMainFrame::SetStatusPaneDirect(int pane, const char* text)
{
    // Calls before the status bar exists and pane numbers outside it are ignored.
    if (statusBar.m_hWnd && pane >= 0 && pane < statusBar.GetPaneCount())
        statusBar.SetPaneText(pane, text);
}

void CMainFrame::ShowInfoText(const char* text)
{
    if (!m_infoPane.m_hWnd)
        return;
    CString t(text ? text : "");
    m_infoPane.SetWindowText(t);
    // An empty or null text hides the pane. Showing it doesn't activate it, so the keyboard stays
    // with the view.
    m_infoPane.ShowWindow(t.IsEmpty() ? SW_HIDE : SW_SHOWNA);
}

void CMainFrame::SetWaitCursorShown(bool shown)
{
    // The solver's long solves show the wait cursor until they end (once per long solve).
    static bool waiting = false;
    // Begin and end calls must pair up. A repeated request for the same state is dropped here, so
    // two calls with true still need only one with false.
    if (shown == waiting)
        return;
    waiting = shown;
    if (shown)
        BeginWaitCursor();
    else
        EndWaitCursor();
}

// A value of -1 asks to keep the present state. It is changed to a normal show for a hidden frame
// and to a restore for a minimised one (showCmd 2 is SW_SHOWMINIMIZED); any other frame keeps -1
// and is only brought to the top, without reading the saved placement.
void CMainFrame::ActivateFrame(int show)
{
    if (show == -1) {
        WINDOWPLACEMENT cur;
        if (!IsWindowVisible())
            show = SW_SHOWNORMAL;
        else if (GetWindowPlacement(this, &cur) && cur.showCmd == 2)
            show = SW_RESTORE;
    }
    BringWindowToTop();
    if (show != -1) {
        WINDOWPLACEMENT wp;
        if (LoadWindowPlacement(wp)) {
            // A normal show keeps the saved state, so a frame closed maximised comes back
            // maximised. Any other request overrides the saved state but still uses the saved
            // rectangle.
            if (show != SW_SHOWNORMAL)
                wp.showCmd = static_cast<UINT>(show);
            SetWindowPlacement(this, &wp);
        } else
            ShowWindow(show);
        BringWindowToTop();
    }
    // Done last, since the place depends on where the frame ended up.
    PlaceInconsistencyWindow();
}

void CMainFrame::OnClose()
{
    CDocument* doc = GetActiveDocument();
    if (doc && doc->IsModified()) {
        if (AfxMessageBox("Etes vous sur de vouloir quitter sans sauvegarder ?", MB_YESNO | MB_ICONQUESTION) != IDYES)
            return;
        // The user has agreed to lose the changes; with the flag cleared, the closing that follows
        // has no reason to ask a second time.
        doc->SetModifiedFlag(FALSE);
    }
    WINDOWPLACEMENT wp;
    if (GetWindowPlacement(this, &wp)) {
        // A minimised state isn't stored, or the next start would open minimised. The flag tells
        // whether the frame was maximised before, and that state or a plain show is stored
        // instead.
        if (wp.showCmd == 2)
            wp.showCmd = (wp.flags & WPF_RESTORETOMAXIMIZED) ? SW_SHOWMAXIMIZED : SW_SHOW;
        SaveWindowPlacement(wp);
    }
    // The base call comes after the saving because it closes the window whose placement is read
    // above.
    CFrameWnd::OnClose();
}

// Goes through the buttons of the display and geometry bars and looks each one up in the menu, so
// it also covers the display commands that the free function of this name leaves out.
void CMainFrame::UpdateCheckFromMenu()
{
    for (CToolBar* bar : {static_cast<CToolBar*>(&displayToolBar), static_cast<CToolBar*>(&geomToolBar)}) {
        if (!bar->m_hWnd)
            continue;
        for (int i = 0; i < bar->GetCount(); ++i) {
            const UINT id = bar->GetItemID(i);
            if (id == 0)
                continue;
            // A button without a menu item gets the state -1, which isn't MF_CHECKED, so it ends
            // up unchecked.
            const UINT state = m_menu.GetMenuState(id, MF_BYCOMMAND);
            const bool checked = state == MF_CHECKED;
            const UINT style = bar->GetButtonStyle(i);
            const UINT wanted = checked ? (style | TBBS_CHECKED) : (style & ~TBBS_CHECKED);
            if (wanted != style)
                bar->SetButtonStyle(i, wanted);
        }
    }
}

// Decides both the greying in the menus and whether an undo or redo is run. Without an undo ring
// neither is possible, and an id not named here is always enabled.
bool CMainFrame::CommandEnabled(UINT id) const
{
    if (id == ID_EDIT_UNDO_Q)
        return undoRing && undoRing->undoCount > 0;
    if (id == ID_EDIT_REDO_Q)
        return undoRing && undoRing->redoCount > 0;
    // Sending mail needs the external program xdg-email; PATH is searched anew on each call.
    if (id == ID_FILE_SEND_MAIL)
        return OnPath("xdg-email");
    return true;
}

void CMainFrame::OnSettings()
{
    if (CSketcherConfig* c = CSketcherConfig::Current())
        c->DoModal();
    // The repaint is posted even when there is no configuration or the user changed nothing.
    PostMessage(WM_COMMAND, ID_VIEW_REPAINT);
}

void CMainFrame::OnToggleViewBar()
{
    ShowControlBar(&displayToolBar, !displayToolBar.IsWindowVisible(), FALSE);
    // The other bars and the view have to take up or give back the room of the toggled bar.
    RecalcLayout();
}

void CMainFrame::OnToggleGeometryBar()
{
    ShowControlBar(&geomToolBar, !geomToolBar.IsWindowVisible(), FALSE);
    RecalcLayout();
}

void CMainFrame::OnMailAuthor()
{
    OpenWithShell(CString("mailto:") + kKaldoContactAddress, SW_SHOWNORMAL);
}

void CMainFrame::OnRecommend()
{
    OpenWithShell(RecommendLink(kKaldoSiteAddress, kKaldoContactAddress), SW_SHOWNORMAL);
}

void CMainFrame::OnVisitWebSite()
{
    OpenWithShell(kKaldoSiteAddress, SW_SHOWNORMAL);
}

void CMainFrame::OnShowLicenceAgreement()
{
    CString folder;
    if (auto* app = dynamic_cast<CKaldoApp*>(AfxGetApp()))
        folder = app->m_strProgramFolder;
    CString page;
    page.Format("%s/conf/contrat_licence_kaldo.htm", folder.GetString());
    OpenWithShell(page, SW_SHOWNORMAL);
}

// Routes the frame's commands. Those for the geometry toolbar are posted to it under the same id,
// so menu, accelerator and button all run through the same handler there.
void CMainFrame::RegisterHandlers(CHandlerTable& table)
{
    CFrameWnd::RegisterHandlers(table);
    table.OnCommand(ID_EDIT_UNDO_Q, [this] {
        // Checked again here because an accelerator can send the command without a menu having
        // been opened and greyed first.
        if (!CommandEnabled(ID_EDIT_UNDO_Q))
            return;
        OnUndoRedo(ID_EDIT_UNDO);
        // Posted after the change, so that the tool and selection of the earlier sketch state are
        // dropped once the undo is complete.
        geomToolBar.PostMessage(WM_COMMAND, ID_DESELECT_ALL);
    });
    table.OnCommand(ID_EDIT_REDO_Q, [this] {
        if (!CommandEnabled(ID_EDIT_REDO_Q))
            return;
        OnUndoRedo(ID_EDIT_REDO);
        geomToolBar.PostMessage(WM_COMMAND, ID_DESELECT_ALL);
    });
    table.OnCommand(ID_DELETE_SELECTION, [this] {
        SelectionCommand(SEL_DELETE);
        geomToolBar.PostMessage(WM_COMMAND, ID_DESELECT_ALL);
    });
    table.OnCommand(ID_DESELECT_ALL, [this] { geomToolBar.PostMessage(WM_COMMAND, ID_DESELECT_ALL); });
    table.OnCommandRange(ID_GEOMETRY_FIRST, ID_GEOMETRY_LAST,
                         [this](UINT id) { geomToolBar.PostMessage(WM_COMMAND, id); });
    table.OnCommand(ID_SUPPLEMENTARY_ANGLE, [] { ConstraintCommand(CC_SUPPLEMENTARY_ANGLE); });
    table.OnCommand(ID_TOGGLE_CONSTRUCTION, [] { StartTool(TOOL_TOGGLE_CONSTRUCTION); });
    table.OnCommand(ID_TOGGLE_VIEW_BAR, [this] { OnToggleViewBar(); });
    table.OnCommand(ID_TOGGLE_GEOMETRY_BAR, [this] { OnToggleGeometryBar(); });
    table.OnCommand(ID_SETTINGS, [this] { OnSettings(); });
    table.OnCommand(ID_SAVE_AND_RETURN, [this] { SaveAndReturn(this); });
    table.OnCommand(ID_RETURN_WITHOUT_SAVING, [this] { ReturnWithoutSaving(this); });
    table.OnCommand(ID_MAIL_AUTHOR, [this] { OnMailAuthor(); });
    table.OnCommand(ID_RECOMMEND, [this] { OnRecommend(); });
    table.OnCommand(ID_VISIT_WEB, [this] { OnVisitWebSite(); });
    table.OnCommand(ID_LICENCE, [this] { OnShowLicenceAgreement(); });
    table.OnCommand(ID_APP_ABOUT_Q, [] {
        if (CQuilloApp* app = QuilloApp())
            app->OnAppAbout();
    });
    table.OnMessage(WM_INITMENUPOPUP, [this](WPARAM w, LPARAM) -> LRESULT {
        // Runs for every popup that opens, whichever it is; a popup that lacks one of the three
        // commands isn't changed by the enabling.
        CMenu* popup = CMenu::FromHandle(reinterpret_cast<HMENU>(w));
        if (!popup)
            return 0;
        for (UINT id : {static_cast<UINT>(ID_EDIT_UNDO_Q), static_cast<UINT>(ID_EDIT_REDO_Q),
                        static_cast<UINT>(ID_FILE_SEND_MAIL)})
            popup->EnableMenuItem(id, MF_BYCOMMAND | (CommandEnabled(id) ? MF_ENABLED : MF_GRAYED));
        if (CWinApp* app = AfxGetApp())
            app->UpdateRecentFileMenu(popup);
        return 0;
    });
    table.OnMessage(WM_DROPFILES, [](WPARAM w, LPARAM) -> LRESULT {
        HDROP drop = reinterpret_cast<HDROP>(w);
        char path[4096];
        // The index 0xFFFFFFFF asks for the number of files. Only the first is opened, even when
        // several are dropped together.
        if (DragQueryFile(drop, 0xFFFFFFFF, nullptr, 0) > 0 && DragQueryFile(drop, 0, path, sizeof path) > 0)
            if (CQuilloApp* app = QuilloApp())
                app->OpenDocumentFile(path);
        // Reached on every path, as the drop handle must be released also when no file was opened.
        DragFinish(drop);
        return 0;
    });
}
