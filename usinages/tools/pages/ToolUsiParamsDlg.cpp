/*
 * Edits one tool's family, type, sizes and corrector numbers, and adapts labels, enabled fields,
 * icons and picture to the family and type chosen. Values reach the tool through SaveControls,
 * which reads the controls into a scratch tool first, and come back through ShowValues. A family
 * change runs LayoutFamily, which goes on into LayoutType; a type or orientation click runs
 * LayoutType directly. Both begin by saving, so the controls must already show the tool when
 * either is called. m_shownFamily and m_slotIds record what the window shows, which during a
 * change differs from what the tool holds.
 */
#include "tools/pages/ToolUsiParamsDlg.h"

#include <cmath>
#include <vector>

#include "base/strtable.h"
#include "expressions/FormulaDDX.h"
#include "tools/Tool.h"
#include "tools/ToolImages.h"
#include "tools/pages/ToolPagesStrings.h"
#include "ui/DC.h"
#include "ui/DocView.h"
#include "ui/Resources.h"

namespace {

// One family's types; the type number is the index into each array. Entries from count on are zero
// and stand for no type. The dimensioned pictures are filled in for the third family alone.
struct FamilyTable {
    int count;
    UINT icons[10];
    UINT names[10];
    UINT bitmaps[10];
    UINT dimensioned[10];
};

// The row is the family number and must match the order of the strings in the family combo: 0
// "Percages", 1 "Fraisage", 2 "Tournage". A type added to a row needs its icon, name and bitmap at
// the same index, and a higher count.
const FamilyTable kFamilies[3] = {
    {7, {485, 486, 487, 491, 493, 494, 504}, {4900, 4901, 4902, 4903, 4904, 4905, 4908},
     {485, 486, 488, 491, 494, 495, 496}, {}},
    {7, {500, 501, 502, 503, 569, 636, 571}, {4906, 4907, 4909, 4910, 4921, 4922, 4923},
     {497, 497, 492, 493, 635, 637, 638}, {}},
    {10, {505, 610, 506, 512, 509, 513, 506, 507, 508, 510},
     {4911, 4911, 4913, 4914, 4915, 4916, 4917, 4918, 4919, 4920},
     {608, 615, 607, 609, 610, 611, 612, 613, 614, 505},
     {487, 616, 489, 502, 503, 501, 504, 498, 490, 505}},
};

// The orientation icons on the buttons 1637 to 1646.
const std::pair<UINT, UINT> kOrientIconOf[9] = {{1637, 488}, {1638, 490}, {1639, 489}, {1640, 495}, {1641, 499},
                                                 {1642, 498}, {1643, 496}, {1644, 497}, {1646, 511}};

// A family outside 0 to 2 reads the first row, so no caller can index past the table: Table(-1)
// and Table(5) both give row 0.
const FamilyTable& Table(int family) { return kFamilies[family >= 0 && family <= 2 ? family : 0]; }

CString Text(UINT id) { return LoadString(id); }

} // namespace

// The position in this array is the value that DDX_Radio stores in orient_type: button 1639 is 0,
// button 1643 is 7. The template and the layout follow the same order, so reordering it changes
// the meaning of orientations already stored in tools.
const UINT CToolUsiParamsDlg::kOrientButtons[9] = {1639, 1638, 1637, 1640, 1641, 1642, 1644, 1643, 1646};

// The page keeps the pointer and does not own the tool, which must outlive it. The registrations
// come before any window is made, because OnInitDialog already asks for icons and texts by number.
// The frame gets its back pointer here since it paints through the page.
CToolUsiParamsDlg::CToolUsiParamsDlg(CTool* tool, CWnd* parent) : CTabPageSSL(IDD, parent), m_pTool(tool)
{
    ToolPages_RegisterStrings();
    ToolImages_Register();
    Tool_RegisterStrings();
    m_frame.page = this;
}

// The buttons do not free the icons set on them, so the page destroys the handles it loaded; null
// ones are skipped.
CToolUsiParamsDlg::~CToolUsiParamsDlg()
{
    if (m_blankIcon)
        DestroyIcon(m_blankIcon);
    for (HICON& i : m_typeIcons)
        if (i)
            DestroyIcon(i);
    for (HICON& i : m_orientIcons)
        if (i)
            DestroyIcon(i);
}

// Gives 0 for a type the family lacks: family 2, type 7 gives 4918, while family 1, type 7 gives 0
// because that family stops at 6.
UINT CToolUsiParamsDlg::TypeNameId(int family, int type)
{
    const FamilyTable& f = Table(family);
    return type >= 0 && type < f.count ? f.names[type] : 0;
}

int CToolUsiParamsDlg::TypeCount(int family) { return Table(family).count; }

namespace {

// The labels that no rule changes.
enum : UINT {
    IDC_LBL_FAMILY = 2070, IDC_LBL_POCKET = 2045, IDC_LBL_DESCRIPTION = 2046, IDC_LBL_COR_LENGTH = 2042,
    IDC_LBL_COR_RADIUS = 2048, IDC_LBL_COR_RADIUS2 = 2049,
};

// Where the controls stand, in pixels, as a dialog laid out by coordinates: the fields in
// three columns on the left, the picture on the right, the orientation square below.
struct Place {
    UINT id;
    int x, y, w, h;
};
constexpr int kRowY[4] = {66, 92, 118, 144};
constexpr int kColX[3] = {8, 160, 312};
// A label, the gap of 2 and an edit take 150 pixels. The first column thus ends at 158, just
// before the next at 160, and the third ends at 462, before the picture at 468. Widening either
// constant makes them overlap.
constexpr int kLabelW = 108, kEditW = 40, kFieldH = 21;

std::vector<Place> Places()
{
    using P = CToolUsiParamsDlg;
    std::vector<Place> out = {
        {IDC_LBL_FAMILY, 8, 9, 30, 16},        {P::IDC_FAMILY, 40, 6, 104, 22},
        {IDC_LBL_POCKET, 152, 9, 50, 16},      {P::IDC_POCKET, 204, 6, 36, kFieldH},
        {IDC_LBL_DESCRIPTION, 248, 9, 60, 16}, {P::IDC_DESCRIPTION, 310, 6, 374, kFieldH},
        {P::IDC_PICTURE, 468, 34, 216, 208},
        {P::IDC_BR_FIXE, 8, 174, 146, 20},     {P::IDC_RESET, 160, 173, 72, 22},
        {P::IDC_LBL_SUPPORT, 312, 176, 60, 16}, {P::IDC_SUPPORT, 374, 174, 86, kFieldH},
    };
    for (int i = 0; i < P::TYPE_BUTTONS; ++i)
        out.push_back({static_cast<UINT>(P::IDC_TYPE_FIRST + i), 8 + i * 30, 34, 26, 26});
    // Rows and columns as seen on the page, each cell a label with its edit. Retraction and
    // inclination have separate cells although they show the same tool member.
    const UINT grid[4][3][2] = {
        {{P::IDC_LBL_DIAMETER, P::IDC_DIAMETER}, {P::IDC_LBL_CUT_LENGTH, P::IDC_CUT_LENGTH}, {P::IDC_LBL_TEETH, P::IDC_TEETH}},
        {{P::IDC_LBL_LENGTH, P::IDC_LENGTH}, {P::IDC_LBL_END_ANGLE, P::IDC_END_ANGLE}, {P::IDC_LBL_END_LENGTH, P::IDC_END_LENGTH}},
        {{P::IDC_LBL_ORIENT_ANGLE, P::IDC_ORIENT_ANGLE}, {P::IDC_LBL_RETRACT, P::IDC_RETRACT},
         {P::IDC_LBL_INCLINATION, P::IDC_INCLINATION}},
        {{IDC_LBL_COR_LENGTH, P::IDC_COR_LENGTH}, {IDC_LBL_COR_RADIUS, P::IDC_COR_RADIUS},
         {IDC_LBL_COR_RADIUS2, P::IDC_COR_RADIUS2}},
    };
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            // The 3 pixels lower the 16 pixel label so that its text lines up with the 21 pixel
            // edit beside it.
            out.push_back({grid[r][c][0], kColX[c], kRowY[r] + 3, kLabelW, 16});
            out.push_back({grid[r][c][1], kColX[c] + kLabelW + 2, kRowY[r], kEditW, kFieldH});
        }
    // Three buttons to a row: i = 5 falls in column 2, row 1, at x = 60, y = 228.
    for (int i = 0; i < 9; ++i)
        out.push_back({P::kOrientButtons[i], 8 + (i % 3) * 26, 202 + (i / 3) * 26, 24, 24});
    return out;
}

} // namespace

void CToolUsiParamsDlg::BuildTemplate(CDialogTemplate& t)
{
    // Made in the tab order; OnInitDialog puts each control in its place.
    t.Caption("Parametres").Font("MS Sans Serif", 8).PlacedByCode();
    // The combo has no CBS_SORT, and needs to stay so: its index is the family number, and sorting
    // would put "Fraisage" ahead of "Percages".
    t.Row().Static(IDC_LBL_FAMILY, "Type").Combo(IDC_FAMILY, CBS_DROPDOWNLIST | WS_VSCROLL | WS_TABSTOP)
        .Static(IDC_LBL_POCKET, "Poche N\xB0").Edit(IDC_POCKET).Static(IDC_LBL_DESCRIPTION, "Description")
        .Edit(IDC_DESCRIPTION);
    t.Row();
    for (int i = 0; i < TYPE_BUTTONS; ++i) {
        CDlgItem b;
        b.className = "BUTTON";
        b.id = static_cast<UINT>(IDC_TYPE_FIRST + i);
        // Only the first button carries WS_GROUP. DDX_Radio counts from it through the following
        // controls up to the next WS_GROUP, so the type buttons must be created one after another
        // in id order.
        b.style = BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_ICON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
        t.Add(b);
    }
    auto cell = [&t](UINT label, LPCTSTR text, UINT edit, DWORD labelStyle = SS_LEFT) {
        t.Static(label, text, 0, labelStyle).Edit(edit);
    };
    t.Row();
    // WS_GROUP on this label closes the group of type buttons that precedes it.
    cell(IDC_LBL_DIAMETER, "(D) Diametre", IDC_DIAMETER, SS_LEFT | WS_GROUP);
    cell(IDC_LBL_CUT_LENGTH, "(L) Lg coupe", IDC_CUT_LENGTH);
    cell(IDC_LBL_TEETH, "Nbre Dents", IDC_TEETH);
    t.Row();
    cell(IDC_LBL_LENGTH, "(L2) Lg dpassant", IDC_LENGTH);
    cell(IDC_LBL_END_ANGLE, "(A) Angle pointe", IDC_END_ANGLE);
    cell(IDC_LBL_END_LENGTH, "(L3) Longueur bout", IDC_END_LENGTH);
    t.Row();
    cell(IDC_LBL_ORIENT_ANGLE, "Angle d'orientation", IDC_ORIENT_ANGLE);
    cell(IDC_LBL_RETRACT, "Retraction laterale", IDC_RETRACT);
    cell(IDC_LBL_INCLINATION, "Inclinaison Porte outil", IDC_INCLINATION);
    t.Row();
    cell(IDC_LBL_COR_LENGTH, "N\xB0 C.Long", IDC_COR_LENGTH);
    cell(IDC_LBL_COR_RADIUS, "N\xB0 C.Rayon", IDC_COR_RADIUS);
    cell(IDC_LBL_COR_RADIUS2, "N\xB0 C.Ray 2", IDC_COR_RADIUS2);
    t.Row().Check(IDC_BR_FIXE, "Broche Fixe").Button(IDC_RESET, "Reset val", BS_PUSHBUTTON | WS_TABSTOP)
        .Static(IDC_LBL_SUPPORT, "Porte Outil").Edit(IDC_SUPPORT);
    for (int r = 0; r < 3; ++r) {
        t.Row();
        for (int c = 0; c < 3; ++c) {
            const int i = r * 3 + c;
            CDlgItem b;
            b.className = "BUTTON";
            b.id = kOrientButtons[i];
            b.style = BS_AUTORADIOBUTTON | BS_PUSHLIKE | BS_ICON | (i == 0 ? WS_GROUP | WS_TABSTOP : 0);
            t.Add(b);
        }
    }
    CDlgItem frame;
    frame.className = "STATIC";
    frame.id = IDC_PICTURE;
    // Created right after the orientation buttons, the frame closes their radio group with its own
    // WS_GROUP.
    frame.style = SS_LEFT | SS_SUNKEN | WS_GROUP;
    t.Row().Add(frame);
}

// Moves the controls without touching their z-order, because the tab order and the radio groups
// depend on the order of creation. An id without a window is skipped.
void CToolUsiParamsDlg::PlaceControls()
{
    // Room for the picture turned by any angle (its diagonal) inside the frame's border.
    for (const Place& p : Places())
        if (CWnd* w = GetDlgItem(static_cast<int>(p.id)))
            w->SetWindowPos(nullptr, p.x, p.y, p.w, p.h, SWP_NOZORDER | SWP_NOACTIVATE);
}

// Runs in both directions, as pDX says. While SaveControls is at work m_pTool points at its
// scratch tool, so nothing here may keep the address of a member beyond the call.
void CToolUsiParamsDlg::DoDataExchange(CDataExchange* pDX)
{
    CTool& t = *m_pTool;
    DDX_CBIndex(pDX, IDC_FAMILY, t.Family);
    // The type is the position of the pressed button counted from IDC_TYPE_FIRST, or -1 when none
    // is pressed; LayoutFamily and LayoutType deal with values that fit no type.
    DDX_Radio(pDX, IDC_TYPE_FIRST, t.type);
    DDX_Formula(pDX, IDC_POCKET, t.poc_num);
    DDX_Text(pDX, IDC_DESCRIPTION, t.description);
    DDX_Formula(pDX, IDC_DIAMETER, t.diameter);
    DDX_Formula(pDX, IDC_CUT_LENGTH, t.cut_length);
    DDX_Formula(pDX, IDC_LENGTH, t.length);
    DDX_Formula(pDX, IDC_END_ANGLE, t.end_angle);
    DDX_Formula(pDX, IDC_END_LENGTH, t.end_length);
    DDX_Formula(pDX, IDC_ORIENT_ANGLE, t.orient_angle);
    // One member, two edits: the one of the family shown.
    DDX_Formula(pDX, m_shownFamily == TOOL_FAMILY_TURN ? IDC_INCLINATION : IDC_RETRACT, t.retract_value);
    DDX_Formula(pDX, IDC_TEETH, t.teeth_nb);
    DDX_Formula(pDX, IDC_COR_LENGTH, t.cor_length);
    DDX_Formula(pDX, IDC_COR_RADIUS, t.cor_radius);
    DDX_Formula(pDX, IDC_COR_RADIUS2, t.cor_radius2);
    DDX_Text(pDX, IDC_SUPPORT, t.support);
    DDX_Radio(pDX, kOrientButtons[0], t.orient_type);
    DDX_Check(pDX, IDC_BR_FIXE, t.br_fixe);
}

// Brings a tool from outside into the ranges of the tables before it is shown. A type that is too
// low also goes to the highest one: family 0 with type -1 becomes type 6, and family 5 with type 8
// becomes family 0, type 6.
void CToolUsiParamsDlg::ClampTool()
{
    CTool& t = *m_pTool;
    if (t.Family < 0 || t.Family > 2)
        t.Family = TOOL_FAMILY_DRILL;
    const int n = TypeCount(t.Family);
    if (t.type < 0 || t.type >= n)
        t.type = n - 1;
}

// All or nothing: the exchange fills a scratch tool, and the real one changes only if the whole
// exchange succeeds. One formula that does not evaluate therefore leaves the tool as it was.
// Without a window it returns false as well, so callers stop there.
bool CToolUsiParamsDlg::SaveControls()
{
    if (!m_hWnd)
        return false;
    CTool scratch;
    // The scratch starts as a copy of the tool, so that what the exchange does not set comes back
    // unchanged.
    ToolParams_Copy(*m_pTool, scratch);
    CTool* const kept = m_pTool;
    // DoDataExchange works on m_pTool, hence the swap. The pointer must be put back before the
    // result is looked at, on success and on failure alike.
    m_pTool = &scratch;
    const bool ok = UpdateData(TRUE) != FALSE;
    m_pTool = kept;
    if (ok)
        ToolParams_Copy(scratch, *m_pTool);
    return ok;
}

void CToolUsiParamsDlg::ShowValues()
{
    if (!m_hWnd)
        return;
    // Writing into the edits raises EN_CHANGE just as typing does. The flag lets
    // ShowDimensionPicture ignore those, or a mere refresh would replace the turning picture.
    m_showing = true;
    UpdateData(FALSE);
    m_showing = false;
}

void CToolUsiParamsDlg::Enable(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->EnableWindow(on ? TRUE : FALSE);
}

void CToolUsiParamsDlg::Show(int id, bool on)
{
    if (CWnd* w = GetDlgItem(id))
        w->ShowWindow(on ? SW_SHOW : SW_HIDE);
}

void CToolUsiParamsDlg::Label(int id, UINT stringId) { SetDlgItemText(id, Text(stringId)); }

BOOL CToolUsiParamsDlg::OnInitDialog()
{
    CTabPageSSL::OnInitDialog();
    PlaceControls();
    if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FAMILY))) {
        combo->AddString("Percages");
        combo->AddString("Fraisage");
        combo->AddString("Tournage");
    }
    // Subclassing sends the static's paint message to CPictureFrame, which calls PaintPicture.
    m_frame.SubclassDlgItem(IDC_PICTURE, this);
    // 1. The blank icon and the orientation icons.
    m_blankIcon = LoadIconResource(IDI_TOOL_BLANK);
    for (int i = 0; i < 9; ++i) {
        m_orientIcons[i] = LoadIconResource(kOrientIconOf[i].second);
        if (auto* b = static_cast<CButton*>(GetDlgItem(static_cast<int>(kOrientIconOf[i].first))))
            b->SetIcon(m_orientIcons[i]);
    }
    // 2. The tooltips.
    toolTip.Create(this);
    // Provisional tips: LayoutFamily sets the real ones with UpdateTipText, which needs each
    // button added to the tooltip beforehand.
    static const UINT kInitialNames[TYPE_BUTTONS] = {4900, 4901, 4902, 4903, 4904, 4905, 4908, 4909, 4910, 4910};
    for (int i = 0; i < TYPE_BUTTONS; ++i)
        toolTip.AddTool(GetDlgItem(IDC_TYPE_FIRST + i), kInitialNames[i] ? Text(kInitialNames[i]).GetString() : "");
    toolTip.AddTool(GetDlgItem(IDC_POCKET), "Numero d'outil (T)");
    toolTip.AddTool(GetDlgItem(IDC_COR_LENGTH), "Numero du correcteur de longueur (H)");
    toolTip.AddTool(GetDlgItem(IDC_COR_RADIUS), "Numero du correcteur de rayon (D)");
    toolTip.AddTool(GetDlgItem(IDC_COR_RADIUS2),
                    "Numero du second correcteur pour l'outil (Outil \xE0 Gorge en tournage)");
    toolTip.Activate(TRUE);
    // 3. The holder text stays hidden.
    Show(IDC_SUPPORT, false);
    Show(IDC_LBL_SUPPORT, false);
    // 4.
    ClampTool();
    // The order matters. The family decides which edit receives the retract value, so it is set
    // before ShowValues; and the controls must be filled before LayoutFamily, whose first step
    // would otherwise save empty fields into the tool.
    m_shownFamily = m_pTool->Family;
    ShowValues();
    LayoutFamily();
    ShowTurningPicture();
    return TRUE;
}

// Rebuilds the page for the family now in the combo. If a value does not evaluate, SaveControls
// has left the tool alone, so the old family stays in force and the layout is not touched.
void CToolUsiParamsDlg::LayoutFamily()
{
    if (!m_hWnd)
        return;
    // 1.
    if (!SaveControls()) {
        // The page stays as it is: the combo shows the family again.
        if (auto* combo = static_cast<CComboBox*>(GetDlgItem(IDC_FAMILY)))
            combo->SetCurSel(m_shownFamily);
        return;
    }
    // A combo without a selection gives -1, which becomes the drilling family.
    if (m_pTool->Family < 0 || m_pTool->Family > 2)
        m_pTool->Family = TOOL_FAMILY_DRILL;
    const int family = m_pTool->Family;
    const FamilyTable& f = Table(family);
    // 2. The family's icons in the slots, the blank icon beyond its types.
    for (int i = 0; i < TYPE_BUTTONS; ++i) {
        if (m_typeIcons[i])
            DestroyIcon(m_typeIcons[i]);
        // Remembered so that a slot without a type can be recognised later by its blank icon, both
        // in the fallback below and when such a button is clicked.
        m_slotIds[i] = i < f.count ? f.icons[i] : IDI_TOOL_BLANK;
        m_typeIcons[i] = LoadIconResource(m_slotIds[i]);
        toolTip.UpdateTipText(i < f.count ? Text(f.names[i]).GetString() : "", GetDlgItem(IDC_TYPE_FIRST + i));
    }
    // 3.
    if (family == TOOL_FAMILY_DRILL) {
        SetDlgItemText(IDC_BR_FIXE, Text(4891));
        Show(IDC_BR_FIXE, true);
        Enable(IDC_BR_FIXE, true);
        Show(IDC_RESET, false);
        Enable(IDC_RESET, false);
        // The hidden edit may keep an old text, which does no harm: outside turning, the exchange
        // reads the retract value from IDC_RETRACT.
        Show(IDC_INCLINATION, false);
        Show(IDC_LBL_INCLINATION, false);
    } else if (family == TOOL_FAMILY_MILL) {
        Show(IDC_BR_FIXE, false);
        Enable(IDC_BR_FIXE, false);
        Show(IDC_RESET, false);
        Enable(IDC_RESET, false);
        Show(IDC_INCLINATION, false);
        Show(IDC_LBL_INCLINATION, false);
    } else {
        SetDlgItemText(IDC_BR_FIXE, Text(4890));
        Show(IDC_BR_FIXE, true);
        Enable(IDC_BR_FIXE, true);
        Show(IDC_RESET, true);
        Enable(IDC_RESET, true);
        Show(IDC_INCLINATION, true);
        Show(IDC_LBL_INCLINATION, true);
    }
    // 4.
    for (int i = 0; i < TYPE_BUTTONS; ++i)
        if (auto* b = static_cast<CButton*>(GetDlgItem(IDC_TYPE_FIRST + i)))
            b->SetIcon(m_typeIcons[i]);
    // 5. A type the family lacks falls back to the family's highest type.
    if (m_pTool->type >= TYPE_BUTTONS || m_pTool->type < 0)
        m_pTool->type = f.count - 1;
    // Going from turning type 9 to drilling, slots 9, 8 and 7 are blank, so the type steps down to
    // 6. Index 0 ends the loop in any case.
    while (m_pTool->type > 0 && m_slotIds[m_pTool->type] == IDI_TOOL_BLANK)
        --m_pTool->type;
    // The retract value now lives in the edit of the new family.
    m_shownFamily = family;
    // Needed before LayoutType, which starts by reading the controls back. Without it the old
    // button would bring back the old type, and the retract value would be read from an edit that
    // does not hold it yet. From milling to turning, for example, it moves here from IDC_RETRACT
    // to IDC_INCLINATION.
    ShowValues();
    // 6.
    LayoutType();
    ShowValues();
}

// Sets labels, enabled fields and picture for the current type. It also runs after an orientation
// click, which saves the new orientation and applies the threading rule to it. Enabling only
// affects editing: the values of disabled fields are still saved and shown.
void CToolUsiParamsDlg::LayoutType()
{
    if (!m_hWnd)
        return;
    // 1.
    const int previous = m_pTool->type;
    if (!SaveControls())
        return;
    CTool& t = *m_pTool;
    if (t.type < 0 || t.type >= TYPE_BUTTONS || m_slotIds[t.type] == IDI_TOOL_BLANK) {
        t.type = previous;
        ShowValues();
        return;
    }
    const int family = t.Family, type = t.type;
    // 2. The type's name to every window under the top-level owner.
    const CString name = Text(TypeNameId(family, type));
    if (CWnd* top = GetTopLevelOwner())
        top->SendMessageToDescendants(WM_APP, reinterpret_cast<WPARAM>(name.GetString()), 0, TRUE);
    // 3.
    if (family == TOOL_FAMILY_TURN)
        ShowTurningPicture();
    else
        LoadPicture(Table(family).bitmaps[type]);
    // 4.
    Enable(IDC_COR_RADIUS2, false);
    // The default for types whose case leaves the end angle alone: turning 0, 1, 2 and 5, drilling
    // 0 and 1. The other types set it again further down.
    Enable(IDC_END_ANGLE, true);
    if (family == TOOL_FAMILY_TURN) {
        // 5.
        Label(IDC_LBL_DIAMETER, 29056);
        Label(IDC_LBL_END_LENGTH, 29063);
        Enable(IDC_LBL_END_LENGTH, true);
        Enable(IDC_LENGTH, type >= 6 && type <= 9);
        Enable(IDC_LBL_RETRACT, false);
        Enable(IDC_RETRACT, false);
        Label(IDC_LBL_ORIENT_ANGLE, 29083);
        Enable(IDC_ORIENT_ANGLE, true);
        if (type == 7)
            Enable(IDC_COR_RADIUS2, true);
        // The flags stand for cutting length, end length and end angle, in that order: type 3
        // edits the first and the last but not the end length.
        auto set = [this](bool cut, bool endLength, bool endAngle) {
            Enable(IDC_CUT_LENGTH, cut);
            Enable(IDC_END_LENGTH, endLength);
            Enable(IDC_END_ANGLE, endAngle);
        };
        switch (type) {
        case 3: set(true, false, true); break;
        case 4: set(false, false, false); break;
        case 6: set(true, true, true); break;
        case 7: set(true, false, false); break;
        case 8: set(true, true, false); break;
        case 9:
            set(false, false, false);
            Enable(IDC_ORIENT_ANGLE, false);
            break;
        default:
            Enable(IDC_END_LENGTH, true);
            Enable(IDC_CUT_LENGTH, true);
            break;
        }
        Enable(IDC_TEETH, false);
        const bool threading = type == 8 || type == 9;
        for (UINT id : kOrientButtons) {
            Show(static_cast<int>(id), true);
            // These four ids are positions 2, 0, 6 and 4 of kOrientButtons, the same values that
            // the orient_type test below looks for. The two lists must change together.
            const bool corner = id == 1637 || id == 1639 || id == 1644 || id == 1641;
            Enable(static_cast<int>(id), !(corner && threading));
        }
        // A tool arriving with an orientation that is disabled for threading moves to 7, button
        // 1643, which stays enabled; 1, 3, 5, 7 and 8 are kept. The closing ShowValues presses the
        // new button.
        if (threading && (t.orient_type == 0 || t.orient_type == 2 || t.orient_type == 4 || t.orient_type == 6))
            t.orient_type = 7;
        Label(IDC_LBL_END_ANGLE, 29062);
    } else {
        // 6.
        Enable(IDC_TEETH, true);
        Enable(IDC_LENGTH, true);
        Label(IDC_LBL_CUT_LENGTH, 29074);
        Label(IDC_LBL_DIAMETER, 29048);
        Label(IDC_LBL_END_ANGLE, 29065);
        // Common texts come before the switch because some types replace this one: going from
        // drilling type 5 (29081) back to type 1, whose case sets no label, restores 29408.
        Label(IDC_LBL_END_LENGTH, 29408);
        Label(IDC_LBL_RETRACT, 29066);
        Label(IDC_LBL_ORIENT_ANGLE, 29060);
        // Retraction and orientation angle start disabled; of the drilling and milling types, only
        // drilling type 4 turns them on.
        Enable(IDC_RETRACT, false);
        Enable(IDC_ORIENT_ANGLE, false);
        if (family == TOOL_FAMILY_DRILL) {
            // The cutting length of every drilling tool is edited (no rule turns it off).
            Enable(IDC_CUT_LENGTH, true);
            switch (type) {
            case 0:
                Enable(IDC_ORIENT_ANGLE, false);
                Enable(IDC_RETRACT, false);
                Label(IDC_LBL_END_LENGTH, 29408);
                Enable(IDC_END_LENGTH, true);
                break;
            case 4:
                Enable(IDC_ORIENT_ANGLE, true);
                Enable(IDC_RETRACT, true);
                Enable(IDC_END_LENGTH, false);
                Enable(IDC_END_ANGLE, false);
                break;
            case 5:
            case 6:
                Enable(IDC_ORIENT_ANGLE, false);
                Enable(IDC_RETRACT, false);
                Label(IDC_LBL_END_LENGTH, 29081);
                Enable(IDC_END_LENGTH, true);
                Enable(IDC_END_ANGLE, false);
                break;
            case 2:
            case 3:
                Enable(IDC_END_LENGTH, false);
                Enable(IDC_END_ANGLE, false);
                break;
            case 1:
                Enable(IDC_END_LENGTH, false);
                break;
            default: break;
            }
        } else {
            // The cutting length is edited for each milling type except 6, the end length for 3 to
            // 6. Type 5 keeps the common end length text.
            switch (type) {
            case 3:
            case 4:
                Enable(IDC_CUT_LENGTH, true);
                Enable(IDC_END_LENGTH, true);
                Label(IDC_LBL_END_LENGTH, 29407);
                break;
            case 5:
                Enable(IDC_CUT_LENGTH, true);
                Enable(IDC_END_LENGTH, true);
                break;
            case 6:
                Enable(IDC_CUT_LENGTH, false);
                Enable(IDC_END_LENGTH, true);
                Label(IDC_LBL_END_LENGTH, 29407);
                break;
            default:
                Enable(IDC_CUT_LENGTH, true);
                Enable(IDC_END_LENGTH, false);
                Label(IDC_LBL_END_ANGLE, 29065);
                break;
            }
            if (type == 4) {
                Label(IDC_LBL_END_ANGLE, 29088);
                Enable(IDC_END_ANGLE, true);
            } else {
                Enable(IDC_END_ANGLE, false);
            }
        }
        for (UINT id : kOrientButtons) {
            Show(static_cast<int>(id), false);
            Enable(static_cast<int>(id), false);
        }
        // With -1 no orientation button is pressed. This is written to the tool itself, so a
        // turning tool switched to milling and back has no orientation until one is chosen.
        t.orient_type = -1;
    }
    // 7.
    ShowValues();
}

// Shows a bitmap as it is, unturned. Id 0 or a failed load empties the picture, and the frame then
// shows plain background instead of the previous type's image.
void CToolUsiParamsDlg::LoadPicture(UINT bitmapId)
{
    CBitmap bitmap;
    if (bitmapId && LoadBitmapResource(bitmapId, bitmap))
        m_picture.CopyFromHandle(bitmap);
    else
        m_picture.SetPixels(0, 0, {});
    if (m_frame.m_hWnd)
        m_frame.Invalidate();
}

// Draws the turning tool as it is mounted, flipped by the check box and turned by the inclination.
// It does nothing for other families. When the bitmap cannot be loaded, the previous picture
// stays.
void CToolUsiParamsDlg::ShowTurningPicture()
{
    if (m_pTool->Family != TOOL_FAMILY_TURN || m_pTool->type < 0 || m_pTool->type >= Table(2).count)
        return;
    int s = m_pTool->br_fixe;
    double inclination = m_pTool->retract_value.GetValue();
    // The edit's handlers call this on each keystroke, before anything is saved, so the window's
    // contents count. Without a window the stored values are used.
    if (m_hWnd) {
        // What the controls show now, before they are saved.
        s = IsDlgButtonChecked(IDC_BR_FIXE) == BST_CHECKED ? 1 : 0;
        CString text;
        GetDlgItemText(IDC_INCLINATION, text);
        CFormulaValue v;
        v = text.GetString();
        inclination = v.GetValue();
    }
    // Only whole degrees turn the picture: 12.7 gives 12.
    int c = static_cast<int>(inclination);
    // Mirroring swaps the flip and takes the supplement of the angle: box checked with 30 degrees
    // becomes no flip and c = 150.
    if (mirror) {
        s = s ? 0 : 1;
        c = 180 - c;
    }
    // Loaded afresh each time, so flips and rotations never add up on an image that was already
    // turned.
    CBitmap bitmap;
    if (!LoadBitmapResource(Table(2).bitmaps[m_pTool->type], bitmap))
        return;
    m_picture.CopyFromHandle(bitmap);
    // Flip first, then rotate. In the opposite order the same angle would appear to turn the other
    // way.
    if (s)
        m_picture.FlipHorizontal();
    m_picture.Rotate(-c, 0x00FFFFFF);
    if (m_frame.m_hWnd)
        m_frame.Invalidate();
}

// While a size is typed in turning, the picture with dimensions replaces the turned one, and stays
// until ShowTurningPicture runs again. Type 3 shows bitmap 502.
void CToolUsiParamsDlg::ShowDimensionPicture()
{
    if (m_showing || m_pTool->Family != TOOL_FAMILY_TURN || m_pTool->type < 0 || m_pTool->type >= Table(2).count)
        return;
    LoadPicture(Table(2).dimensioned[m_pTool->type]);
}

// Gives turning types 0, 1 and 5 the values 5 and 80, types 2 and 6 the values 5 and 55; the
// remaining types keep theirs. Saving first preserves what was typed in the other fields, which
// ShowValues would otherwise overwrite.
void CToolUsiParamsDlg::ResetAngles()
{
    if (m_hWnd && !SaveControls())
        return;
    CTool& t = *m_pTool;
    if (t.Family != TOOL_FAMILY_TURN)
        return;
    if (t.type == 0 || t.type == 1 || t.type == 5) {
        t.end_angle.SetValue(5);
        t.end_length.SetValue(80);
    } else if (t.type == 2 || t.type == 6) {
        t.end_angle.SetValue(5);
        t.end_length.SetValue(55);
    }
    ShowValues();
}

// Runs when the focus leaves the diameter or the teeth edit. The tool is saved before the message
// goes out, so the receiver can read the new values; if one does not evaluate, nothing is sent.
void CToolUsiParamsDlg::OnLeaveSizeEdit()
{
    if (!SaveControls())
        return;
    ShowValues();
    CWnd* parent = GetParent();
    // The command goes two windows up, and 1047 is the value of CToolUsiDlg's CMD_TOOL_CHANGED.
    // The page may have no such ancestor, hence the null checks.
    if (CWnd* grand = parent ? parent->GetParent() : nullptr)
        grand->SendMessage(WM_COMMAND, MAKEWPARAM(1047, 0), 0);
}

void CToolUsiParamsDlg::PaintPicture(CDC& dc)
{
    CRect r;
    m_frame.GetClientRect(&r);
    // The whole area is filled first, or a smaller picture would leave the edges of the previous
    // one around it.
    dc.FillSolidRect(&r, GetSysColor(COLOR_BTNFACE));
    if (!m_picture.HasPixels())
        return;
    // Centred, but never at a negative position: 100 pixels in a width of 212 start at 56, while
    // 300 pixels start at 0 and lose their right side.
    const int x = std::max(0, (r.Width() - m_picture.m_Width) / 2);
    const int y = std::max(0, (r.Height() - m_picture.m_Height) / 2);
    m_picture.Draw(&dc, x, y);
}

void CToolUsiParamsDlg::CPictureFrame::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnPaint([this]() {
        // Made even when there is no page: its BeginPaint validates the area, without which
        // Windows would keep sending WM_PAINT.
        CPaintDC dc(this);
        if (page)
            page->PaintPicture(dc);
    });
}

void CToolUsiParamsDlg::RegisterHandlers(CHandlerTable& table)
{
    CTabPageSSL::RegisterHandlers(table);
    table.OnControl(CBN_SELCHANGE, IDC_FAMILY, [this]() { LayoutFamily(); });
    for (UINT id = IDC_TYPE_FIRST; id <= IDC_TYPE_LAST; ++id)
        table.OnControl(BN_CLICKED, id, [this]() { LayoutType(); });
    for (UINT id : kOrientButtons)
        table.OnControl(BN_CLICKED, id, [this]() { LayoutType(); });
    // Inclination is left out here because its own handlers show the turned picture instead.
    for (UINT id : {IDC_DIAMETER, IDC_CUT_LENGTH, IDC_LENGTH, IDC_END_LENGTH, IDC_END_ANGLE, IDC_ORIENT_ANGLE})
        table.OnControl(EN_CHANGE, id, [this]() { ShowDimensionPicture(); });
    table.OnControl(EN_CHANGE, IDC_INCLINATION, [this]() { ShowTurningPicture(); });
    table.OnControl(EN_UPDATE, IDC_INCLINATION, [this]() { ShowTurningPicture(); });
    // The picture comes first since it reads the box directly: it follows the click even if
    // LayoutFamily then stops on a value that does not evaluate.
    table.OnControl(BN_CLICKED, IDC_BR_FIXE, [this]() {
        ShowTurningPicture();
        LayoutFamily();
    });
    table.OnControl(BN_CLICKED, IDC_RESET, [this]() { ResetAngles(); });
    table.OnControl(EN_KILLFOCUS, IDC_DIAMETER, [this]() { OnLeaveSizeEdit(); });
    table.OnControl(EN_KILLFOCUS, IDC_TEETH, [this]() { OnLeaveSizeEdit(); });
}
