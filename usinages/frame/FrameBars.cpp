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

namespace {

struct BarResource {
    UINT id;
    std::vector<UINT> commands;
};

// The resources as the program ships them: the frame removes a few buttons when it builds the
// bars (the standard bar's 57635, 57664 and 57669, the view bar's last two with GDI).
const std::vector<BarResource>& Resources()
{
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
    static std::map<UINT, CString> texts;
    return texts;
}

void CollectMenuTexts(CMenu& menu)
{
    for (int i = 0; i < menu.GetMenuItemCount(); ++i) {
        if (CMenu* sub = menu.GetSubMenu(i)) {
            CollectMenuTexts(*sub);
            continue;
        }
        const UINT id = menu.GetMenuItemID(i);
        CString text;
        menu.GetMenuString(static_cast<UINT>(i), text, MF_BYPOSITION);
        if (id && id != static_cast<UINT>(-1) && !text.IsEmpty())
            MenuTexts().emplace(id, text);
    }
}

// A picture drawn for a command: a rounded tile in a colour of the command's family with the
// first letter of its tooltip (else of its menu text), so that the buttons of one bar differ.
void PaintCommand(CDC& dc, int x, UINT id)
{
    // The coordinate-entry bar's undo, validate and cancel buttons: an arrow, a tick, a cross.
    if (id == 30843 || id == 30860 || id == 30859) {
        CPen pen(PS_SOLID, 2, id == 30860 ? RGB(20, 140, 40) : id == 30859 ? RGB(190, 30, 30) : RGB(40, 70, 160));
        CPen* old = dc.SelectObject(&pen);
        if (id == 30843) {
            dc.MoveTo(x + 13, 11); dc.LineTo(x + 13, 6); dc.LineTo(x + 4, 6);
            dc.MoveTo(x + 7, 3); dc.LineTo(x + 4, 6); dc.LineTo(x + 7, 9);
        } else if (id == 30860) {
            dc.MoveTo(x + 3, 8); dc.LineTo(x + 6, 11); dc.LineTo(x + 13, 3);
        } else {
            dc.MoveTo(x + 4, 3); dc.LineTo(x + 12, 11);
            dc.MoveTo(x + 12, 3); dc.LineTo(x + 4, 11);
        }
        dc.SelectObject(old);
        return;
    }
    static const COLORREF tiles[] = {RGB(40, 90, 170), RGB(30, 130, 70), RGB(170, 80, 30), RGB(120, 50, 140),
                                     RGB(20, 120, 130), RGB(150, 40, 60), RGB(90, 90, 30)};
    const COLORREF tile = tiles[(id / 3 + id) % 7];
    CBrush brush(tile);
    CPen pen(PS_SOLID, 1, RGB(0, 0, 0));
    CBrush* ob = dc.SelectObject(&brush);
    CPen* op = dc.SelectObject(&pen);
    dc.RoundRect(x + 1, 1, x + 15, 14, 4, 4);
    dc.SelectObject(ob);
    dc.SelectObject(op);
    CString text = LoadString(id);
    const int nl = text.Find('\n');
    CString label = nl >= 0 && nl + 1 < text.GetLength() ? text.Mid(nl + 1) : text;
    if (label.IsEmpty()) {
        auto it = MenuTexts().find(id);
        if (it != MenuTexts().end())
            label = it->second;
    }
    char letter = 0;
    for (int i = 0; i < label.GetLength() && !letter; ++i)
        if ((label[i] >= 'A' && label[i] <= 'Z') || (label[i] >= 'a' && label[i] <= 'z') || (label[i] >= '0' && label[i] <= '9'))
            letter = label[i];
    if (!letter)
        letter = static_cast<char>('0' + id % 10);
    CFont font;
    font.CreateFont(-10, 0, 0, 0, 700, 0, 0, 0, DEFAULT_CHARSET, 0, 0, ANTIALIASED_QUALITY, 0, "Arial");
    CFont* of = dc.SelectObject(&font);
    dc.SetBkMode(TRANSPARENT);
    dc.SetTextColor(RGB(255, 255, 255));
    CRect r(x + 1, 1, x + 15, 14);
    const char s[2] = {static_cast<char>(toupper(static_cast<unsigned char>(letter))), 0};
    dc.DrawText(s, &r, DT_CENTER | DT_VCENTER | DT_SINGLELINE);
    dc.SelectObject(of);
}

} // namespace

const std::vector<std::pair<int, UINT>>& ConstructionPullOuts()
{
    static const std::vector<std::pair<int, UINT>> p = {{0, 631}, {2, 593}, {1, 662}, {3, 600}, {4, 601},
                                                        {6, 406}, {7, 603}, {8, 296}, {9, 630}};
    return p;
}

void RegisterFrameToolBars()
{
    static bool done = false;
    if (done)
        return;
    done = true;
    {
        CMenu menu;
        menu.CreateMenu();
        BuildMainMenu(menu);
        CollectMenuTexts(menu);
        menu.DestroyMenu();
    }
    for (const BarResource& b : Resources()) {
        std::vector<UINT> buttons;
        for (UINT c : b.commands)
            if (c)
                buttons.push_back(c);
        const UINT bitmapId = 20000 + b.id;   // the bars' picture strips
        RegisterBitmapResource(nullptr, bitmapId, 16 * static_cast<int>(buttons.size()), 15,
                               [buttons](CDC& dc, int, int) {
                                   for (size_t i = 0; i < buttons.size(); ++i)
                                       PaintCommand(dc, 16 * static_cast<int>(i), buttons[i]);
                               });
        ToolBarResource res;
        res.bitmapId = bitmapId;
        res.commands = b.commands;
        RegisterToolBarResource(nullptr, b.id, res);
    }
}

void SetComboDropHeight(CComboBox* list, int n)
{
    // A drop-down list of the toolkit keeps the height of its selection field: its open list
    // is sized by the number of items it shows.
    if (list && list->m_hWnd)
        list->SetMinVisibleItems(n);
}

int GetComboLayerId(int index)
{
    if (index <= 0)
        return -1;
    const CListCtrlLayer* layers = CListCtrlLayer::Get();
    if (!layers || index > layers->GetUserLayerCount())
        return -1;
    return static_cast<int>(HIWORD(layers->GetRow(5 + index - 1).userValue));
}

// ---------------------------------------------------------------------------------------------

bool CFlatToolBarSlider::CreateControls()
{
    int index = CommandToIndex(ID_SIM_SPEED_BUTTON);
    if (index < 0)
        return false;
    SetButtonInfo(index, ID_SIM_SPEED_BUTTON, TBBS_SEPARATOR, 80);
    CRect r;
    GetItemRect(index, &r);
    if (!slider.Create(WS_CHILD | WS_VISIBLE | TBS_AUTOTICKS, r, this, ID_SIM_SPEED))
        return false;
    slider.SetRange(0, 40);
    slider.SetPos(10);
    index = CommandToIndex(ID_SIM_PASS);
    if (index < 0)
        return false;
    SetButtonInfo(index, ID_SIM_PASS, TBBS_SEPARATOR, 25);
    GetItemRect(index, &r);
    if (!pass.Create(WS_CHILD | WS_VISIBLE | WS_BORDER, r, this, ID_SIM_PASS))
        return false;
    pass.LimitText(4);
    return true;
}

void CFlatToolBarSlider::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    table.OnHScroll([this](UINT, UINT, CWnd*) {
        CMainFrame* frame = GetMainFrame();
        if (frame && frame->IsSimulationMode() && slider.m_hWnd)
            frame->SetSimulationSpeed(slider.GetPos());
    });
}

bool CFlatToolBarAttribute::CreateControls()
{
    CFont* gui = CFont::FromHandle(static_cast<HFONT>(GetStockObject(DEFAULT_GUI_FONT)));
    int index = CommandToIndex(ID_CURRENT_COLOUR);
    if (index < 0)
        return false;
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
        SetComboDropHeight(&list, 10);
    }
    layers.AddString("Automatic");
    layers.SetCurSel(0);
    return true;
}

void CFlatToolBarAttribute::OnColourChosen(COLORREF chosen)
{
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!doc)
        return;
    CAttributes& a = doc->m_CurrentAttributes;
    if (chosen == CLR_AUTOMATIC) {
        a.SetColor(-1);
        colour.SetComboLook(TRUE);
        OnLayerChosen();
        return;
    }
    a.SetColor(static_cast<int>(chosen));
    colour.SetDefaultColor(chosen);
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
    const int layer = GetComboLayerId(entry);
    a.SetLayer(layer);
    if (a.GetColor() == -1 || entry <= 0) {
        colour.SetDefaultColor(entry <= 0 ? GetGeometryLayerColor() : GetLayerColor(layer));
        colour.Invalidate();
    }
    if (frame->GetGraphic() && frame->GetGraphic()->m_hWnd)
        frame->GetGraphic()->SetFocus();
}

void CFlatToolBarAttribute::OnLineStyleChosen()
{
    CUsinagesDoc* doc = frame ? frame->GetDoc() : nullptr;
    if (!doc)
        return;
    doc->m_CurrentAttributes.SetLineStyle(lineStyles.GetCurSel());
    if (frame->GetGraphic() && frame->GetGraphic()->m_hWnd)
        frame->GetGraphic()->SetFocus();
}

void CFlatToolBarAttribute::RegisterHandlers(CHandlerTable& table)
{
    CFlatToolBar::RegisterHandlers(table);
    table.OnMessage(CPN_SELENDOK, [this](WPARAM w, LPARAM l) {
        if (static_cast<UINT>(l) == ID_CURRENT_COLOUR)
            OnColourChosen(static_cast<COLORREF>(w));
        return LRESULT(0);
    });
    table.OnControl(CBN_SELCHANGE, ID_CURRENT_LAYER, [this]() { OnLayerChosen(); });
    table.OnControl(CBN_SELCHANGE, ID_CURRENT_LINE_STYLE, [this]() { OnLineStyleChosen(); });
}
