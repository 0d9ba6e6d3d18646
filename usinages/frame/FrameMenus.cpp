/*
 * Builds the window's menus out of descriptions written as UTF-8 literals, turning each text into
 * Windows-1252 on the way. Two routes are used. The main menu is a tree of nested items that a
 * recursive fill appends to a live menu. The operation and snap menus are flat template lists,
 * registered under an id and loaded from there; the operation menu is registered on demand by its
 * loader. The two search functions work on menus that already exist, one through all levels by
 * text, the other in a single level by command id.
 */
#include "frame/FrameMenus.h"

#include <initializer_list>
#include <string>
#include <vector>

#include "base/CString.h"
#include "base/strtable.h"
#include "ui/DocView.h"
#include "ui/Menu.h"
#include "ui/WinApp.h"

namespace {

// One item of a description: a command, a separator (id 0, no text) or a popup (children).
struct Item {
    // 0 for both a separator and a popup, so the id alone does not tell the kind; text has to be
    // tested first.
    UINT id;
    // The pointer is kept as it is, without a copy, so it must outlive the item. The string
    // literals used here last for the whole run.
    const char* text;   // UTF-8
    std::vector<Item> children;
    Item(UINT i, const char* t) : id(i), text(t) {}
    // The id 0 together with a text is what makes Fill open a submenu, even when the list of
    // children is empty.
    Item(const char* t, std::initializer_list<Item> c) : id(0), text(t), children(c) {}
    Item() : id(0), text(nullptr) {}
};

// Every text passes through here before it reaches a menu, so text read back from these menus is
// Windows-1252 and not the UTF-8 of the literals.
CString Cp(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

// Appends the items in list order, going down into each popup before the next sibling. An item's
// index in the list is therefore its position in the menu, counted from what the menu already
// held.
void Fill(CMenu& menu, const std::vector<Item>& items)
{
    for (const Item& it : items) {
        // Tested before the id, since a separator also has id 0 and would otherwise be taken for a
        // popup with a null text.
        if (!it.text) {
            menu.AppendMenu(MF_SEPARATOR);
        } else if (it.id == 0) {
            CMenu sub;
            sub.CreatePopupMenu();
            // The submenu is filled before it is attached, down to its deepest level.
            Fill(sub, it.children);
            menu.AppendMenu(MF_POPUP, reinterpret_cast<UINT_PTR>(sub.GetSafeHmenu()), Cp(it.text));
            // Once appended, the popup handle belongs to the parent menu. Without the detach, the
            // destructor of sub would destroy the submenu at the end of this block and leave the
            // parent with a dead handle.
            sub.Detach();
        } else {
            menu.AppendMenu(MF_STRING, it.id, Cp(it.text));
        }
    }
}

// Copied into each list that needs a dividing line; null text and no children.
const Item kSeparator;

}  // namespace

// Adds to whatever the menu holds, so a second call on the same menu would double the bar. Some
// popups, such as "Contour Paramétré" and "&Documents", end in a separator: items appended to them
// later come below that line.
void BuildMainMenu(CMenu& menu)
{
    // The order of the top entries fixes their positions on the bar, so a new popup put in the
    // middle shifts the ones after it. The ids 29035 and 29036 stand under both "&Edition" and
    // "&Documents", so an id does not always name one single item.
    const std::vector<Item> main = {
        Item("&Fichier", {Item(ID_FILE_NEW, "&Nouveau\tCtrl+N"), Item(ID_FILE_OPEN, "&Ouvrir...\tCtrl+O"),
                          Item(ID_FILE_SAVE, "&Enregistrer\tCtrl+S"), Item(ID_FILE_SAVE_AS, "Enregistrer &sous..."),
                          kSeparator, Item(ID_FILE_PRINT, "&Imprimer..."),
                          Item(ID_FILE_PRINT_PREVIEW, "Aperçu a&vant impression"), Item(29067, "Export Graphique"),
                          Item(29042, "&Execution Post-processeur\tCtrl+E"),
                          kSeparator, Item(ID_FILE_MRU_FILE1, "Fichier récent"), kSeparator,
                          Item(ID_APP_EXIT, "&Quitter")}),
        Item("&Edition", {Item(ID_EDIT_UNDO, "&Annuler\tCtrl+Z"), Item(ID_EDIT_REDO, "&Rétablir\tCtrl+Y"),
                          kSeparator, Item(ID_EDIT_COPY, "Copier"), Item(ID_EDIT_PASTE, "Coller"), kSeparator,
                          Item("Trier", {Item(30707, "par &Outil"), Item(30044, "par &Forme"),
                                         Item(30046, "par &Type d'usinage"), Item(30812, "&Multicritères")}),
                          Item(ID_SIMULATION, "Simulation"), kSeparator, Item(29035, "Liste des outils"),
                          Item(29036, "Liste des opérations")}),
        Item("&Géometrie", {Item(30129, "Points"), Item(30099, "Point/Point"), Item(30115, "Arc 3 points"),
                            Item(30150, "Arc Centre - Début - Fin"), Item(30149, "Cercle 3 Points"),
                            Item(30148, "Cercle Centre/Point"), Item(30114, "Spline par points"), kSeparator,
                            Item(30100, "Construction de Contours"), Item(30140, "Construction de contours ouverts"),
                            Item(30144, "Construction contour 3D"), Item(30159, "Construction profil de tournage"),
                            Item(30164, "Profil median"), Item(30023, "Contour Sélectionné"),
                            Item("Contours Englobants", {Item(30909, "Rectangulaire"), Item(30910, "Circulaire")}),
                            Item("Parois", {Item(30102, "Dépouille"), Item(30151, "Gestion Attaches"),
                                            Item(30139, "Faces non verticales (balayage)"),
                                            Item(30141, "Ouverture Paroi")}),
                            Item(ID_CONTOUR_START, "Réglage début de contours"), kSeparator,
                            Item(30106, "Intersection"), Item(30103, "Casser"), Item(30108, "Régler longueur"),
                            Item(30200, "Congés"), Item(30128, "Chanfreins"), Item(30152, "Mediatrice"),
                            Item(30118, "Arc Complémentaire"), Item(30163, "Points sur courbes"),
                            Item(30105, "Copier/Decaler"), Item(30147, "Spline -> Segments/Arcs"),
                            Item(30155, "Nettoyer 2D"), Item(30154, "Nettoyer 3D"), kSeparator,
                            Item(30122, "Translation"), Item(30123, "Rotation"), Item(30126, "Echelle"),
                            Item(30125, "Symmetrie"), Item(30124, "Répétitions"), kSeparator,
                            Item(30127, "Création de cote"), Item(30156, "Edition de cotes"),
                            Item(30160, "Création/Edition Textes"), Item(30110, "&Infos"), Item(30111, "Mesures"),
                            Item(30104, "&Détruire"), Item(30143, "Regler Attrib&uts"), kSeparator,
                            Item("Origines", {Item(29044, "Création"), Item(29045, "Edition"), Item(30161, "Activer"),
                                              Item(30162, "Affecter"), Item(30145, "Copier/Déplacer vers l'origine")}),
                            Item(29041, "Sélectionner &Origine")}),
        Item("&Fraisage", {Item(30003, "Contour &Rectangulaire"), Item(30006, "&Usinages de trous"),
                           Item(30022, "&Gravures Textes"), Item(29085, "Gravure &Image"), Item(30912, "&Pignons"),
                           Item(ID_REPETITIONS, "Répetitions d'usinages"),
                           Item("Contour Paramétré", {Item(30794, "Nouveau Contour"), kSeparator})}),
        Item("&Tournage", {Item(30725, "Usinage de Trous"), Item(30934, "Usinage de Trous Radiaux"),
                           Item(30714, "Tronconnage"), Item(30712, "Usinage profil pièce"), Item(ID_RADIAL_RECTANGLES, "Contours rectangulaires Radiaux"),
                           Item("Profils pièces paramétrés", {Item(30795, "Nouveau Profil"), kSeparator}),
                           Item("Création brut", {Item(30793, "Dessiner avec Quillo"), kSeparator})}),
        Item("&Affichage", {Item(30000, "&Rafraichir"), kSeparator, Item(30024, "Vue &Face"),
                            Item(30020, "Vue De&ssus"), Item(30021, "Vue D&essous"), Item(30011, "Vue &Gauche"),
                            Item(30012, "Vue &Droite"), Item(30013, "Vue &ISO"), kSeparator,
                            Item(30017, "&Zoom Arriere"), Item(30016, "Zoom a&vant"), Item(30018, "&Plein ecran"),
                            Item(30014, "&Orientation"), Item(30015, "&Sauver Vue"),
                            Item(ID_RECALL_VIEW, "&Appel vue"), Item(ID_DELETE_VIEW, "&Detruire vue"), kSeparator,
                            Item("&Centre rotation", {Item(30704, "&Origine active"), Item(30703, "&Centre Ecran"),
                                                      Item(30705, "&Piquer point"),
                                                      Item(30706, "&Autour du 1er point cliqué")}),
                            kSeparator, Item(59392, "&Barre d'outils"), Item(30019, "Barre d'affichage"),
                            Item(30001, "Barre Simulation"), Item(29027, "Barre Geometrie"),
                            Item(30786, "Ombrage Actif / Inactif")}),
        Item("&Documents", {Item(29035, "Liste des outils"), Item(29036, "Liste des opérations"), kSeparator}),
        Item("&Outils", {Item(30040, "Bd &Outils"), Item(30002, "Bd &Machines"), kSeparator,
                         Item(29082, "Fonctions &Mathematiques"), Item(30804, "Fonctions Auxiliaires"), kSeparator,
                         Item(30763, "Réglages aimantations"), Item(29069, "Réglages")}),
        Item("&Aide", {Item(57667, "&Rubriques de l'aide\tF1"), Item(30904, "Astuce du jour"), Item(30920, "Support en ligne KALDO"),
                       Item(30941, "Videos demos et formations"), kSeparator,
                       Item(30747, "Verifiez la présence de Mise à jour"), Item(29052, "Ecrire à l'auteur"),
                       Item(29054, "Tornvale sur le Web"), Item(29057, "Contrat Licence")}),
    };
    Fill(menu, main);
}

// The popup returned is part of the menu passed in, so the caller has to keep that menu alive
// while it uses the popup.
CMenu* LoadOperationPopup(CMenu& menu)
{
    // Registration happens at the first load; later calls find the resource and go straight on.
    if (!FindMenuResource(ID_MENU_OPERATION))
        RegisterOperationMenu();
    if (!menu.LoadMenu(ID_MENU_OPERATION))
        return nullptr;
    // The template has one top entry, "Usinage", so its popup is at position 0.
    return menu.GetSubMenu(0);
}

// The list is flat, as in a Windows menu template: MF_POPUP opens a level with the items that
// follow, and MF_END marks the last item of a level. "Usinage" carries both, being the only top
// entry. "Trier" carries both as the last item of "Usinage", and "&Multicritères" then ends the
// "Trier" level. An item added after a marked one must take over its MF_END.
void RegisterOperationMenu()
{
    static const StringTableRow strings[] = {{10021, "Affiche Image 3D"}, {10042, "Affiche facettes"}};
    // The row count is given by hand and has to follow the array.
    RegisterStringTableUtf8(nullptr, strings, 2);
    const std::vector<MenuResourceItem> items = {
        {MF_POPUP | MF_END, 0, Cp("Usinage")},
        {MF_STRING, 30032, Cp("Edition")},
        {MF_STRING, 30730, Cp("Chngmnt Coté Matière")},
        {MF_STRING, 30765, Cp("Modifier avec Quillo")},
        {MF_STRING, 57634, Cp("Copier")},
        {MF_STRING, 57637, Cp("Coller")},
        {MF_STRING, 30709, Cp("Dupliquer")},
        {MF_STRING, 30033, Cp("Supprimer")},
        {MF_STRING, 30035, Cp("Reprendre")},
        {MF_STRING, 30034, Cp("Détruire")},
        {MF_STRING, 30042, Cp("Simulation")},
        {MF_STRING, 30815, Cp("Activer")},
        {MF_SEPARATOR, 0, CString()},
        {MF_STRING, 30069, Cp("Vue /&Formes")},
        {MF_STRING, 30070, Cp("Vue /&Outils")},
        {MF_STRING, 30072, Cp("Vue /&Usinages")},
        {MF_STRING, 30810, Cp("Affiche origines")},
        {MF_SEPARATOR, 0, CString()},
        {MF_POPUP | MF_END, 0, Cp("Trier")},
        {MF_STRING, 30044, Cp("par &Forme")},
        {MF_STRING, 30707, Cp("par &Outil")},
        {MF_STRING, 30046, Cp("par &Type d'usinage")},
        {MF_STRING | MF_END, 30812, Cp("&Multicritères")},
    };
    RegisterMenuResource(nullptr, ID_MENU_OPERATION, items);
}

// Uses the same flat form: one top popup whose level ends at the item marked MF_END.
void RegisterSnapMenu()
{
    const std::vector<MenuResourceItem> items = {
        {MF_POPUP | MF_END, 0, Cp("Reglages Aimantations")},
        {MF_STRING, 30888, Cp("Horizontales/Verticales")},
        {MF_STRING, 30883, Cp("Perpendiculaires/Tangences")},
        {MF_STRING, 30884, Cp("Milieux")},
        {MF_STRING, 30885, Cp("Extremités")},
        {MF_STRING, 30890, Cp("Parallèles")},
        {MF_STRING | MF_END, 30889, Cp("val Longueurs/Rayons")},
    };
    RegisterMenuResource(nullptr, ID_MENU_SNAP, items);
}

// Tests a popup's own text, then its contents, then the next sibling, and returns the first match.
// For "Trier" in the main menu it searches "&Fichier" in vain, rejects the text "&Edition", then
// finds the popup inside it.
CMenu* FindPopup(CMenu& menu, const char* text)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        CMenu* sub = menu.GetSubMenu(i);
        // Commands and separators have no submenu and are passed over, so a command with the
        // wanted text is not a match.
        if (!sub)
            continue;
        CString t;
        menu.GetMenuString(static_cast<UINT>(i), t, MF_BYPOSITION);
        // The whole text has to agree, with its ampersand and accents: "Edition" does not find
        // "&Edition".
        if (t == text)
            return sub;
        if (CMenu* deeper = FindPopup(*sub, text))
            return deeper;
    }
    return nullptr;
}

// Looks at this one level and does not enter popups; of several items with the id, the first
// counts.
int FindItem(CMenu& menu, UINT id)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i)
        if (menu.GetMenuItemID(i) == id)
            return i;
    return -1;
}
