/*
 * Carries what the shape pages have in common: the placement fields, the dialog layout, the
 * description text, the element records and the picture. A shape's page calls BuildCommon for its
 * template and, on OK, BeginDescription, AddToDescription and Append before the base OnOK.
 * Painting asks the virtual Picture for polylines and fits them into the picture area. Records go
 * into the list given to the constructor, which the page points to but does not delete.
 */
#include "shapes/plugins/framework/ProfilsPageGeom.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>

#include "expressions/FormulaDDX.h"
#include "operations/OneUsinage.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/DocView.h"

namespace {
enum : UINT { IDC_FRAME = 999, IDC_ANGLE = 1003, IDC_CX = 1004, IDC_CY = 1005, IDC_CZ = 1006, IDC_DEPTH = 1008 };
} // namespace

CProfils_Page_Geom::CProfils_Page_Geom() = default;

// The first argument is ignored: the dialog is IDD whatever the caller passes.
CProfils_Page_Geom::CProfils_Page_Geom(int, CPtrList* list) : CGeomPage(IDD), elementList(list)
{
    machType = 0;
    dispCyl = 1;
}

CProfils_Page_Geom::~CProfils_Page_Geom() = default;

CProfils_Page_Geom& CProfils_Page_Geom::operator=(CProfils_Page_Geom& other)
{
    // Both pages then point to the same list, so records appended through either one end up
    // together.
    if (this != &other) {
        CopyVars(other);
        elementList = other.elementList;
    }
    return *this;
}

void CProfils_Page_Geom::CopyVars(const CGeomPage& other)
{
    a = other.a;
    x = other.x;
    y = other.y;
    z = other.z;
    d = other.d;
    name = other.name;
    machType = other.machType;
    dispCyl = other.dispCyl;
    // A plain geometry page lacks these two members; copying from one leaves them unchanged here.
    if (auto* o = dynamic_cast<const CProfils_Page_Geom*>(&other)) {
        extraText = o->extraText;
        depthLocked = o->depthLocked;
    }
}

void CProfils_Page_Geom::DoDataExchange(CDataExchange* pDX)
{
    CGeomPage::DoDataExchange(pDX);
    DDX_Formula(pDX, IDC_ANGLE, a);
    DDX_Formula(pDX, IDC_DEPTH, d);
    DDX_Formula(pDX, IDC_CX, x);
    DDX_Formula(pDX, IDC_CY, y);
    DDX_Formula(pDX, IDC_CZ, z);
    // Attaches the combo box to its member; OnInitDialog relies on this when it fills the list
    // after the base initialisation.
    DDX_Control(pDX, IDC_FRAME, originCombo);
    DDX_CBString(pDX, IDC_FRAME, originName);
}

BOOL CProfils_Page_Geom::OnInitDialog()
{
    CGeomPage::OnInitDialog();
    FillNamesList(originCombo, &originName, nullptr);
    // The depth field is looked up because a template may lack it; a locked depth is shown but
    // cannot be edited.
    if (CWnd* depth = GetDlgItem(IDC_DEPTH))
        depth->EnableWindow(depthLocked ? FALSE : TRUE);
    return TRUE;
}

void CProfils_Page_Geom::OnOK() { CGeomPage::OnOK(); }

// Reads and writes nothing, so a shape's own override alone decides which lines it stores.
void CProfils_Page_Geom::Serialize(CArchive&) {}

void CProfils_Page_Geom::PlaceEdit(CDialogTemplate& t, UINT id, int px, int py)
{
    CDlgItem e;
    e.className = "EDIT";
    e.id = id;
    e.style = ES_AUTOHSCROLL | WS_TABSTOP | WS_BORDER | WS_VISIBLE;
    t.Place(e, RECT{px, py, px + 40, py + 14});
}

void CProfils_Page_Geom::BuildCommon(CDialogTemplate& t, const char* caption, int cx, int cy, const Places& p)
{
    t.Caption(caption).Font("MS Sans Serif", 8).UnitSize(cx, cy);
    auto label = [&t](const char* text, int lx, int ly, int width) {
        CDlgItem s;
        s.className = "STATIC";
        // 0xFFFF is the usual id of static texts that no code needs to find.
        s.id = 0xFFFF;
        s.text = text;
        s.style = SS_LEFT | WS_VISIBLE;
        t.Place(s, RECT{lx, ly, lx + width, ly + 10});
    };
    PlaceEdit(t, IDC_ANGLE, p.angleX, p.angleY);
    label("Position du Centre X Y Z", p.centreLabelX, p.centreLabelY, 100);
    PlaceEdit(t, IDC_CX, p.centreX, p.centreY);
    // With edits 40 wide, the offsets 44 and 89 leave gaps of 4 and 5 units.
    PlaceEdit(t, IDC_CY, p.centreX + 44, p.centreY);
    PlaceEdit(t, IDC_CZ, p.centreX + 89, p.centreY);
    label("Profondeur", p.depthLabelX, p.depthLabelY, 42);
    PlaceEdit(t, IDC_DEPTH, p.depthX, p.depthY);
    // The label ends 2 units before the combo box: with the box at 272 and the label at 174 it is
    // 96 wide.
    label("Nom du r\xE9" "f\xE9rentiel d'usinage", p.comboLabelX, p.comboLabelY, p.comboX - p.comboLabelX - 2);
    CDlgItem combo;
    combo.className = "COMBOBOX";
    combo.id = IDC_FRAME;
    combo.style = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    t.Place(combo, RECT{p.comboX, p.comboY, p.comboX + p.comboWidth, p.comboY + 14});
}

void CProfils_Page_Geom::BeginDescription()
{
    // The assignment discards the previous description, so this must run before any
    // AddToDescription; a repeated OK then does not pile up texts.
    name = ProfilsPlugin_String(134);
    AddToDescription(" P", d.GetValue());
}

void CProfils_Page_Geom::AddToDescription(const char* tag, double value)
{
    char text[64];
    // The number is padded to 9 characters and then trimmed: 12.5 becomes "   12.500" and is added
    // as "12.500".
    std::snprintf(text, sizeof text, "%9.3f", value);
    CString number(text);
    number.Trim();
    name += tag;
    name += number;
}

void CProfils_Page_Geom::Append(CPROFILS_USER_ELEMENT* record)
{
    // The record passes to the list, or is deleted when there is none, so callers can hand over a
    // new object unchecked but must not use it afterwards.
    if (elementList)
        elementList->AddTail(record);
    else
        delete record;
}

CProfils_Page_Geom::Polyline CProfils_Page_Geom::ArcPoints(double cx, double cy, double r, double from, double to)
{
    Polyline p;
    // Steps are at most about 0.1 radian, with no fewer than two. A full circle gives 6.283 / 0.1
    // = 62, plus 1, so 63 segments and 64 points.
    const int n = std::max(2, static_cast<int>(std::fabs(to - from) / 0.1) + 1);
    for (int i = 0; i <= n; ++i) {
        const double t = from + (to - from) * i / n;
        p.push_back({cx + r * std::cos(t), cy + r * std::sin(t)});
    }
    return p;
}

void CProfils_Page_Geom::RegisterHandlers(CHandlerTable& table)
{
    CGeomPage::RegisterHandlers(table);
    table.OnPaint([this]() { DrawPicture(); });
}

void CProfils_Page_Geom::DrawPicture()
{
    // Created before the early return because it validates the window's paint region; without it
    // Windows would keep sending paint messages.
    CPaintDC dc(this);
    std::vector<Polyline> outline, dimensions;
    Picture(outline, dimensions);
    if (outline.empty() || m_PictureWidth <= 0 || m_PictureHeight <= 0)
        return;
    RECT at{7, 7, 7, 7};
    // Only the corner is converted from dialog units; the picture's width and height are already
    // pixels.
    MapDialogRect(&at);
    const int left = at.left, top = at.top, w = m_PictureWidth, h = m_PictureHeight;
    dc.FillSolidRect(left, top, w, h, RGB(255, 255, 255));
    double x0 = 1e300, y0 = 1e300, x1 = -1e300, y1 = -1e300;
    for (const auto* set : {&outline, &dimensions})
        for (const Polyline& l : *set)
            for (const auto& p : l) {
                x0 = std::min(x0, p.first), x1 = std::max(x1, p.first);
                y0 = std::min(y0, p.second), y1 = std::max(y1, p.second);
            }
    // One scale for both axes keeps the proportions, with a margin of 10 pixels on each side. For
    // the circle, 374 x 261 pixels and bounds of -12 to 12 give min(354 / 24, 241 / 24) = 10.04.
    // The 1e-9 prevents a division by zero for a flat drawing.
    const double scale = std::min((w - 20) / std::max(1e-9, x1 - x0), (h - 20) / std::max(1e-9, y1 - y0));
    // The centre of the bounds goes to the centre of the picture. The vertical terms have the
    // opposite sign because screen y grows downwards.
    const double ox = left + w / 2.0 - scale * (x0 + x1) / 2, oy = top + h / 2.0 + scale * (y0 + y1) / 2;
    auto draw = [&](const std::vector<Polyline>& set, COLORREF colour, int width) {
        CPen pen(PS_SOLID, width, colour);
        CPen* old = dc.SelectObject(&pen);
        for (const Polyline& l : set)
            for (size_t i = 0; i < l.size(); ++i) {
                const int px = static_cast<int>(ox + scale * l[i].first), py = static_cast<int>(oy - scale * l[i].second);
                if (i == 0)
                    dc.MoveTo(px, py);
                else
                    dc.LineTo(px, py);
            }
        // The old pen must be selected again before the local pen is destroyed at the end of the
        // call.
        dc.SelectObject(old);
    };
    // Dimension lines come first so that the thicker outline lies over them.
    draw(dimensions, RGB(0, 0, 192), 1);
    draw(outline, RGB(0, 0, 0), 2);
}

// The menu entry of the library: strings 134 and 135 copied as they are (never as formats)
// into the caller's buffers of 256 bytes.
PROFILS_PLUGIN_EXPORT void GetMenuName(char* menuText, char* description)
{
    std::strncpy(menuText, ProfilsPlugin_String(134), 255);
    // strncpy writes no terminator when the text fills all 255 characters, so the last byte is set
    // explicitly.
    menuText[255] = 0;
    std::strncpy(description, ProfilsPlugin_String(135), 255);
    description[255] = 0;
}
