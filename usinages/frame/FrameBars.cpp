/*
 * Describes the main window's toolbars as lists of command ids and registers them together with
 * picture strips painted on demand. RegisterFrameToolBars has to run before the bars are loaded:
 * it completes the button texts, then gives each bar a bitmap whose painter draws one square per
 * button. The two bar classes later replace placeholder buttons by real controls. The attributes
 * bar writes the chosen colour, layer and line style to the document's current attributes, and its
 * colour picker follows the layer while the colour is automatic.
 */
#include "frame/FrameBars.h"

#include "base/strtable.h"
#include "document/UsinagesDoc.h"
#include "frame/FrameMenus.h"
#include "frame/Graphic.h"
#include "frame/ListCtrlLayer.h"
#include "frame/MainFrame.h"
#include "geometry/LayerColors.h"
#include "ui/DC.h"
#include "ui/Menu.h"
#include "ui/Resources.h"

#include <map>
#include <string>

namespace {

// A command of 0 is a separator. It stays in the list given to the toolbar but takes no square in
// the picture strip.
struct BarResource {
    UINT id;
    std::vector<UINT> commands;
};

// The resources as the program ships them: the frame removes a few buttons when it builds the
// bars (the standard bar's 57635, 57664 and 57669, the view bar's last two with GDI).
const std::vector<BarResource>& Resources()
{
    // The order matters: the n-th non-zero command of a bar is shown with the n-th square of its
    // strip, since both are made from this one list.
    static const std::vector<BarResource> r = {
        {IDR_MAINFRAME_BAR, {57600, 57601, 57603, 0, 57635, 30851, 57637, 0, 57643, 57644, 0, 57607, 29042, 57664, 57669}},
        {IDR_VIEW_BAR, {30076, 30077, 0, 30000, 30017, 30016, 30018, 30024, 30726, 30020, 30021, 30012, 30011, 30013, 0, 30786}},
        {IDR_SIMULATION_BAR, {29112, 29111, 29102, 29100, 29101, 29106, 29107, 0, 29109, 29110, 0, ID_SIM_SPEED_BUTTON, 0, 30078, 0,
                              ID_SIM_PASS, 0, 29105}},
        {IDR_ATTRIBUTES_BAR, {30763, 0, ID_CURRENT_COLOUR, 0, ID_CURRENT_LAYER, 0, ID_CURRENT_LINE_STYLE}},
        {IDR_SELECTION_BAR, {29020, 0, 29024, 29025}},
        {IDR_ISLANDS_BAR, {29039, 29038, 29024, 29025}},
        {IDR_TABS_BAR, {30896, 30897, 30894, 30898}},
        {IDR_MATERIAL_SIDE_BAR, {30727, 30729, 29024, 29025}},
        // The coordinate-entry bar: its controls take the places of their buttons.
        {573, {30843, 30827, 0, 30836, 30828, 0, 30837, 30829, 0, 30839, 30863, 30830, 0, 30838, 30831, 0, 30840, 30832,
               30860, 30859}},
        {IDR_CONSTRUCTION_BAR, {30100, 30129, 30099, 30134, 30115, 30114, 30200, 30106, 30122, 30127, 0, 30104, 0, 30111, 30110, 30143}},
        // Pull-outs of the construction bar.
        {631, {30100, 30140, 30159, 30144, 30139, 30141, 30102, 30151}},
        {662, {30129, 30163}},
        {593, {30099, 30152}},
        {600, {30149, 30148}},
        {601, {30115, 30150, 30118}},
        {406, {30200, 30128}},
        {603, {30106, 30108, 30103}},
        {296, {30122, 30123, 30125, 30126, 30124, 30105}},
        {630, {30127, 30156, 30160}},
    };
    return r;
}

// The menu texts of the commands (the pictures' letters).
std::map<UINT, CString>& MenuTexts()
{
    // Filled once from the main menu by CollectMenuTexts and read by PaintLetterTile when the
    // string table gives no label.
    static std::map<UINT, CString> texts;
    return texts;
}

void CollectMenuTexts(CMenu& menu)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        // An entry with a submenu is no command itself; only its contents are collected, to
        // whatever depth the menu goes.
        if (CMenu* sub = menu.GetSubMenu(i)) {
            CollectMenuTexts(*sub);
            continue;
        }
        const UINT id = menu.GetMenuItemID(i);
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        // Separators have id 0 and popups -1, so both are left out. As emplace doesn't overwrite,
        // a command that appears twice in the menu keeps the text met first.
        if (id && id != static_cast<UINT>(-1) && !text.IsEmpty())
            MenuTexts().emplace(id, text);
    }
}

// The status texts of the bars' buttons, "status text\ntooltip", where the string table has
// none of its own (a text without its short form gets it here).
const StringTableRow kButtonTexts[] = {
    {57600, "Crée un nouveau document\nNouveau"},
    {57601, "Ouvre/Ajoute un document existant au document actuel\nOuvrir"},
    {57603, "Enregistre le document actif\nEnregistrer"},
    {57635, "Couper\nCouper"},
    {30851, "Copie la fenètre graphique dans le presse papier\nCopier la fenêtre graphique"},
    {57637, "Coller\nColler"},
    {57643, "Annule la dernière action\nAnnuler"},
    {57644, "Rétablit l'action précédemment annulée\nRefaire"},
    {57607, "Imprime le document actif\nImprimer"},
    {57664, "A propos\nA propos"},
    {57669, "Aide\nAide"},
    {30076, "Compresse les branches\nCompresse les branches"},
    {30077, "Etend les branches\nEtend les branches"},
    {30000, "Rafraichir\nRafraichir"},
    {30017, "Zoom Arriere\nZoom Arriere"},
    {30016, "Zoom avant\nZoom avant"},
    {30018, "Plein ecran\nPlein ecran"},
    {30024, "Affiche la vue XY\nVue XY"},
    {30726, "Vue Tournage\nVue Tournage"},
    {30020, "Vue Dessus\nVue Dessus"},
    {30021, "Vue Dessous\nVue Dessous"},
    {30012, "Vue Droite\nVue Droite"},
    {30011, "Vue Gauche\nVue Gauche"},
    {30013, "Vue ISO\nVue ISO"},
    {30786, "Ombrage Actif / Inactif\nOmbrage Actif / Inactif"},
    {29112, "Recommence au début\nRecommence au début"},
    {29111, "Rapide fin d'élément arrière\nRapide fin d'élément arrière"},
    {29102, "Lecture Arrière <-\nLecture Arrière <-"},
    {29100, "Pause <barre espace>\nPause <barre espace>"},
    {29101, "Lecture Avant ->\nLecture Avant ->"},
    {29106, "Rapide Fin élément <TAB>\nRapide Fin élément <TAB>"},
    {29107, "Fin d'usinage <ESC>\nFin d'usinage <ESC>"},
    {29109, "Usinage Suivant\nUsinage Suivant"},
    {29110, "Simuler l'usinage précédent\nSimuler l'usinage précédent"},
    {29103, "Regle la vitesse de simulation\nRegle la vitesse de simulation"},
    {30078, "Active/Désactive Fraise Pleine\nActive/Désactive Fraise Pleine"},
    {29105, "Arrêt <Supp>\nArrêt <Supp>"},
    {30763, "Réglages aimantations\nRéglages aimantations"},
    {29020, "Active/De-Active les filtres de sélections\nFiltres de sélections"},
    {29024, "Valide les changements\nValide les changements"},
    {29025, "Annule les changements\nAnnule les changements"},
    {29039, "Sélection/de-sélection s'un ilot\nSélection/de-sélection s'un ilot"},
    {29038, "Sélection automatique des ilots\nSélection automatique des ilots"},
    {30896, "Deplacer Attache\nDeplacer Attache"},
    {30897, "Ajouter Attache\nAjouter Attache"},
    {30894, "Supprimer attache\nSupprimer attache"},
    {30898, "Valide les changements\nValide les changements"},
    {30727, "Inverse le coté matière\nInverse le coté matière"},
    {30729, "Valider ce contour\nValider ce contour"},
    {30100, "Construction de Contours\nConstruction de Contours"},
    {30140, "Construction de contours ouverts\nConstruction de contours ouverts"},
    {30159, "Construction profil de tournage\nConstruction profil de tournage"},
    {30144, "Construction contour 3D\nConstruction contour 3D"},
    {30139, "Faces non verticales (balayage)\nFaces non verticales (balayage)"},
    {30141, "Ouverture Paroi\nOuverture Paroi"},
    {30102, "Dépouille\nDépouille"},
    {30151, "Gestion Attaches\nGestion Attaches"},
    {30129, "Points\nPoints"},
    {30163, "Points sur courbes\nPoints sur courbes"},
    {30099, "Point/Point\nSegment Point/Point"},
    {30152, "Mediatrice\nMediatrice"},
    {30134, "Cercle\nCercle"},
    {30149, "3 Points\nCercle 3 Points"},
    {30148, "Centre/Point\nCercle Centre/Point"},
    {30115, "3 points\nArc 3 points"},
    {30150, "Centre - Début - Fin\nArc Centre - Début - Fin"},
    {30118, "Arc Complémentaire\nArc Complémentaire"},
    {30114, "Spline par points\nSpline par points"},
    {30200, "Congés\nCongés"},
    {30128, "Chanfreins\nChanfreins"},
    {30106, "Intersection\nIntersection"},
    {30108, "Régler la longueur de 2 entités à leur intersection\nRégler longueur"},
    {30103, "Casser\nCasser"},
    {30122, "Translation\nTranslation"},
    {30123, "Rotation\nRotation"},
    {30125, "Symmetrie\nSymmetrie"},
    {30126, "Echelle\nEchelle"},
    {30124, "Répétitions\nRépétitions"},
    {30105, "Copier/Decaler\nCopier/Decaler"},
    {30127, "Création de cote\nCréation de cote"},
    {30156, "Edition de cotes\nEdition de cotes"},
    {30160, "Création/Edition Textes\nCréation/Edition Textes"},
    {30104, "Détruire\nDétruire"},
    {30111, "Mesures\nMesures"},
    {30110, "Infos\nInfos"},
    {30143, "Regler Attributs\nRegler Attributs"},
    {29042, "Lancement d'un post-processeur\nExecution Post-processeur (Ctrl+E)"},
    {30700, "Post-process (Création des blocs machines)\nPost-process (Création des blocs machines)"},
};

constexpr int kPicture = 20;   // the bars' pictures: kPicture x kPicture pixels

CString PicturePath(UINT id)
{
    CString path;
    path.Format(":/mivo/icons/%u.svg", id);
    return path;
}

// A command without a picture of its own (none of the bars' commands: a test checks it): a
// tile in a colour of the command's family with the first letter of its short text.
void PaintLetterTile(CDC& dc, int x, UINT id)
{
    static const COLORREF tiles[] = {RGB(40, 90, 170), RGB(30, 130, 70), RGB(170, 80, 30), RGB(120, 50, 140),
                                     RGB(20, 120, 130), RGB(150, 40, 60), RGB(90, 90, 30)};
    // Derives the colour from the id alone, so a command keeps its tile on every bar. For 30100
    // this is (10033 + 30100) % 7 = 2, the third colour; 30101 gives 3. The sum grows by 1 or 2
    // from one id to the next, so neighbouring ids differ in colour.
    const COLORREF tile = tiles[(id / 3 + id) % 7];
    CBrush brush(tile);
    CPen pen(PS_SOLID, 1, RGB(20, 20, 20));
    CBrush* ob = dc.SelectObject(&brush);
    CPen* op = dc.SelectObject(&pen);
    dc.RoundRect(x + 2, 2, x + kPicture - 2, kPicture - 2, 4, 4);
    // Brush and pen are local objects and have to leave the DC before they are destroyed.
    dc.SelectObject(ob);
    dc.SelectObject(op);
    CString text = LoadString(id);
    const int nl = text.Find('\n');
    // Takes the part after the line break, the tooltip. Without a break, or with nothing behind
    // it, the whole text serves.
    CString label = nl >= 0 && nl + 1 < text.GetLength() ? text.Mid(nl + 1) : text;
    if (label.IsEmpty()) {
        auto it = MenuTexts().find(id);
        if (it != MenuTexts().end())
            label = it->second;
    }
    char letter = 0;
    // Stops at the first plain ASCII letter or digit, so a menu text's "&" and accented letters
    // are passed over: "&Ouvrir" gives O, but "Échelle" gives C.
    for (int i = 0; i < label.GetLength() && !letter; ++i)
        if ((label[i] >= 'A' && label[i] <= 'Z') || (label[i] >= 'a' && label[i] <= 'z') || (label[i] >= '0' && label[i] <= '9'))
            letter = label[i];
    // With no usable character the tile shows the last digit of the id, 6 for 30106, so that it is
    // never blank.
    if (!letter)
        letter = static_cast<char>('0' + id % 10);
    CFont font;
    // A negative height asks for the character height without internal leading, here 12 units,
    // which fits the tile's 16 pixel inner box.
    font.CreateFont(-12, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
    CFont* of = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(250, 250, 250));
    CRect r(x + 2, 2, x + kPicture - 2, kPicture - 2);
    const char s[2] = {static_cast<char>(toupper(static_cast<unsigned char>(letter))), 0};
    dc.DrawText(s, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(of);
}

// A command's picture: its drawing of the program's pictures (icons/<id>.svg, compiled into
// the program), over the button face.
void PaintCommand(CDC& dc, int x, UINT id)
{
    // The square is filled first, so that transparent parts of a drawing show the button face and
    // not old pixels of the strip.
    dc.FillSolidRect(x, 0, kPicture, kPicture, GetSysColor(COLOR_BTNFACE));
    if (!DrawSvgPicture(dc, CRect(x, 0, x + kPicture, kPicture), PicturePath(id)))
        PaintLetterTile(dc, x, id);
}

} // namespace

// Asks for the same path as PaintCommand, so it tells beforehand whether a command has a drawing
// or is left to the letter tile.
bool HasCommandPicture(UINT id) { return SvgPictureExists(PicturePath(id)) != FALSE; }

const std::vector<std::pair<int, UINT>>& ConstructionPullOuts()
{
    // Positions count from 0 in the construction bar's command list and lie before its first
    // separator. Moving or inserting a button there means changing these pairs too. Most pull-outs
    // start with the command of their button, as 631 does with 30100 at position 0; position 3
    // holds 30134 but opens 600 with 30149 and 30148. Position 5 has no pull-out.
    static const std::vector<std::pair<int, UINT>> p = {{0, 631}, {2, 593}, {1, 662}, {3, 600}, {4, 601},
                                                        {6, 406}, {7, 603}, {8, 296}, {9, 630}};
    return p;
}

void RegisterFrameToolBars()
{
    static bool done = false;
    if (done)
        return;
    // Set before the work starts, so a further call returns at once and doesn't register the
    // resources again.
    done = true;
    {
        // This menu exists only to have its texts read. They are kept as strings of their own in
        // MenuTexts, so the menu can be destroyed straight afterwards.
        CMenu menu;
        menu.CreateMenu();
        BuildMainMenu(menu);
        CollectMenuTexts(menu);
        menu.DestroyMenu();
    }
    // Short forms where the string table has a command's text alone; the others as given.
    for (const StringTableRow& row : kButtonTexts) {
        const CString given = LoadString(row.id);
        // A line break means that the string table already has both the status text and the
        // tooltip, and its wording is kept.
        if (given.Find('\n') >= 0)
            continue;
        // With no text at all the row is registered whole, status text and tooltip together.
        if (given.IsEmpty()) {
            RegisterStringTableUtf8(nullptr, &row, 1);
            continue;
        }
        const std::string utf8(row.text);
        // Keeps the given status text and appends the row's tooltip with its line break: a given
        // "Cut" for 57635 becomes "Cut\nCouper". The given text is converted first because the row
        // is UTF-8 and the two must share one encoding. Each row needs its "\n", for substr throws
        // when find has no position to give.
        const std::string text = Cp1252ToUtf8(given.GetString()) + utf8.substr(utf8.find('\n'));
        const StringTableRow completed{row.id, text.c_str()};
        RegisterStringTableUtf8(nullptr, &completed, 1);
    }
    for (const BarResource& b : Resources()) {
        std::vector<UINT> buttons;
        // Separators are dropped here, so the strip has no gaps. The selection bar {29020, 0,
        // 29024, 29025} gives three buttons and a strip of 60 x 20, with 29024 painted at x = 20.
        for (UINT c : b.commands)
            if (c)
                buttons.push_back(c);
        // The offset gives the strip a number apart from its bar's: bar 128 has bitmap 20128.
        const UINT bitmapId = 20000 + b.id;   // the bars' picture strips
        // The painter captures its own copy of the buttons, because it can be called after this
        // pass of the loop has ended and the local vector is gone.
        RegisterBitmapResource(nullptr, bitmapId, kPicture * static_cast<int>(buttons.size()), kPicture,
                               [buttons](CDC& dc, int, int) {
                                   for (size_t i = 0; i < buttons.size(); ++i)
                                       PaintCommand(dc, kPicture * static_cast<int>(i), buttons[i]);
                               });
        ToolBarResource res;
        res.bitmapId = bitmapId;
        res.width = kPicture;
        res.height = kPicture;
        // Here the zeros are kept, as the toolbar needs them to place its separators.
        res.commands = b.commands;
        RegisterToolBarResource(nullptr, b.id, res);
    }
}

// Does nothing for a null pointer or a combo without a window, so it has to be called after
// Create, as CreateControls does.
void SetComboDropHeight(CComboBox* list, int n)
{
    // A drop-down list of the toolkit keeps the height of its selection field: its open list
    // is sized by the number of items it shows.
    if (list && list->m_hWnd)
        list->SetMinVisibleItems(n);
}

int GetComboLayerId(int index)
{
    // Covers entry 0 as well as the -1 that GetCurSel answers when nothing is selected.
    if (index <= 0)
        return -1;
    const CListCtrlLayer* layers = CListCtrlLayer::Get();
    // User layers are numbered from 1 here, so an index equal to the count is still valid: with
    // three layers, 1 to 3 pass and 4 gives -1.
    if (!layers || index > layers->GetUserLayerCount())
        return -1;
    // The user layers start at row 5 of the layer list, so entry 1 reads row 5 and entry 3 row 7.
    // The layer number is the upper 16 bits of the row's value: 0x00070002 gives 7.
    return static_cast<int>(HIWORD(layers->GetRow(5 + index - 1).userValue));
}

// ---------------------------------------------------------------------------------------------

bool CFlatToolBarSlider::CreateControls()
{
    // The bar must already have its buttons, as the controls are placed by looking up their
    // commands. A false answer can leave the bar half done: the slider may exist when the pass
    // field could not be made.
    int index = CommandToIndex(ID_SIM_SPEED_BUTTON);
    if (index < 0)
        return false;
    // The width has to be set before GetItemRect, which then answers the 80 pixel space that the
    // slider is to fill.
    SetButtonInfo(index, ID_SIM_SPEED_BUTTON, TBBS_SEPARATOR, 80);
    CRect r;
    GetItemRect(index, &r);
    if (!slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, r, this, ID_SIM_SPEED))
        return false;
    slider.SetRange(0, 40);
    slider.SetPos(10);
    // The index is looked up afresh for the second placeholder, which is widened to 25 pixels and
    // measured in the same order as the first.
    index = CommandToIndex(ID_SIM_PASS);
    if (index < 0)
        return false;
    SetButtonInfo(index, ID_SIM_PASS, TBBS_SEPARATOR, 25);
    GetItemRect(index, &r);
    if (!pass.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, ID_SIM_PASS))
        return false;
    // Limits typing to four characters, so 9999 is the largest number that can be entered.
    pass.LimitText(4);
    return true;
}

void CFlatToolBarSlider::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    // The position is read from the slider and not from the scroll arguments, because Windows
    // supplies a position there only for thumb movements, not for arrow keys or clicks on the
    // track.
    table.OnHScroll([this](UINT, UINT, CWnd*) {
        CMainFrame* frame = GetMainFrame();
        if (frame && frame->IsSimulationMode() && slider.m_hWnd)
            frame->SetSimulationSpeed(slider.GetPos());
    });
}

bool CFlatToolBarAttribute::CreateControls()
{
    // A stock font belongs to the system and outlives the controls, so it can be handed to all
    // three without being kept or deleted here.
    CFont* gui = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    int index = CommandToIndex(ID_CURRENT_COLOUR);
    if (index < 0)
        return false;
    // As on the simulation bar, the placeholder gets its width before its rectangle is read for
    // the control.
    SetButtonInfo(index, ID_CURRENT_COLOUR, TBBS_SEPARATOR, 100);
    CRect r;
    GetItemRect(index, &r);
    if (!colour.Create("automatic", WS_CHILD | WS_VISIBLE, r, this, ID_CURRENT_COLOUR))
        return false;
    colour.SetFont(gui);
    colour.SetCustomText(LoadString(199));
    colour.SetComboLook(TRUE);   // its text label on
    colour.SetDefaultColor(RGB(96, 192, 200));
    SetColorNames(200);
    // The two lists are made alike, and the id alone decides which member receives the window. An
    // early false return leaves the controls made so far in place.
    for (UINT id : {static_cast<UINT>(ID_CURRENT_LAYER), static_cast<UINT>(ID_CURRENT_LINE_STYLE)}) {
        index = CommandToIndex(id);
        if (index < 0)
            return false;
        SetButtonInfo(index, id, TBBS_SEPARATOR, 100);
        GetItemRect(index, &r);
        CComboBox& list = id == ID_CURRENT_LAYER ? layers : lineStyles;
        if (!list.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_VSCROLL | CBS_DROPDOWNLIST, r, this, id))
            return false;
        list.SetFont(gui);
        // Only possible now that Create has given the list its window.
        SetComboDropHeight(&list, 10);
    }
    // Entry 0 stands for no user layer and is what GetComboLayerId turns into -1. The line style
    // list gets no entries here.
    layers.AddString("Automatic");
    layers.SetCurSel(0);
    return true;
}

// Stores the choice in the document's current attributes and shows it in the picker. Without a
// frame or a document the choice is ignored.
void CFlatToolBarAttribute::OnColourChosen(COLORREF chosen)
{
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!doc)
        return;
    CAttributes& a = doc->m_CurrentAttributes;
    if (chosen == CLR_AUTOMATIC) {
        // The colour has to be -1 before OnLayerChosen runs, since that is how it knows to show
        // the layer's colour in the picker. It also stores the selected layer again and moves the
        // focus to the graphic window.
        a.SetColor(-1);
        colour.SetComboLook(TRUE);
        OnLayerChosen();
        return;
    }
    a.SetColor(static_cast<int>(chosen));
    colour.SetDefaultColor(chosen);
    // A colour of its own takes the picker out of the look that stands for automatic.
    colour.SetComboLook(FALSE);
    Invalidate();
}

void CFlatToolBarAttribute::OnLayerChosen()
{
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!doc)
        return;
    CAttributes& a = doc->m_CurrentAttributes;
    const int entry = layers.GetCurSel();
    // Entry 0 and an empty selection both give -1, and that is also what the attributes store as
    // their layer.
    const int layer = GetComboLayerId(entry);
    a.SetLayer(layer);
    // An automatic colour follows the layer, so the picker is repainted with it. With entry 0 or
    // no selection the geometry layer's colour is shown instead. This changes the picker's
    // display, not the stored colour.
    if (a.GetColor() == -1 || entry <= 0) {
        colour.SetDefaultColor(entry <= 0 ? GetGeometryLayerColor() : GetLayerColor(layer));
        colour.Invalidate();
    }
    // Gives the keyboard back to the drawing once its window exists; otherwise further keys would
    // go on changing the list's selection.
    if (frame->GetGraphic() && frame->GetGraphic()->m_hWnd)
        frame->GetGraphic()->SetFocus();
}

void CFlatToolBarAttribute::OnLineStyleChosen()
{
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!doc)
        return;
    // The list index itself is stored as the line style, so the order of the entries must match
    // the style numbers. With nothing selected the stored value is -1.
    doc->m_CurrentAttributes.SetLineStyle(lineStyles.GetCurSel());
    if (frame->GetGraphic() && frame->GetGraphic()->m_hWnd)
        frame->GetGraphic()->SetFocus();
}

void CFlatToolBarAttribute::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    // The picker sends the colour in wParam and its control id in lParam. The id is tested because
    // the message number alone doesn't tell which picker sent it.
    table.OnMessage(CPN_SELENDOK, [this](WPARAM w, LPARAM l) {
        if (static_cast<UINT>(l) == ID_CURRENT_COLOUR)
            OnColourChosen(static_cast<COLORREF>(w));
        return LRESULT(0);
    });
    table.OnControl(CBN_SELCHANGE, ID_CURRENT_LAYER, [this]() { OnLayerChosen(); });
    table.OnControl(CBN_SELCHANGE, ID_CURRENT_LINE_STYLE, [this]() { OnLineStyleChosen(); });
}
