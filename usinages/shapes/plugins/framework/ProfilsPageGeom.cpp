#include "shapes/plugins/framework/ProfilsPageGeom.h"

#include <cstdio>

#include "expressions/FormulaDDX.h"
#include "operations/OneUsinage.h"

namespace {
enum : UINT { IDC_FRAME = 999, IDC_ANGLE = 1003, IDC_CX = 1004, IDC_CY = 1005, IDC_CZ = 1006, IDC_DEPTH = 1008 };
} // namespace

CProfils_Page_Geom::CProfils_Page_Geom() = default;

CProfils_Page_Geom::CProfils_Page_Geom(int, CPtrList* list) : CGeomPage(IDD), elementList(list)
{
    machType = 0;
    dispCyl = 1;
}

CProfils_Page_Geom::~CProfils_Page_Geom() = default;

CProfils_Page_Geom& CProfils_Page_Geom::operator=(CProfils_Page_Geom& other)
{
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
    DDX_Control(pDX, IDC_FRAME, originCombo);
    DDX_CBString(pDX, IDC_FRAME, originName);
}

BOOL CProfils_Page_Geom::OnInitDialog()
{
    CGeomPage::OnInitDialog();
    FillNamesList(originCombo, &originName, nullptr);
    if (CWnd* depth = GetDlgItem(IDC_DEPTH))
        depth->EnableWindow(depthLocked ? FALSE : TRUE);
    return TRUE;
}

void CProfils_Page_Geom::OnOK() { CGeomPage::OnOK(); }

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
        s.id = 0xFFFF;
        s.text = text;
        s.style = SS_LEFT | WS_VISIBLE;
        t.Place(s, RECT{lx, ly, lx + width, ly + 10});
    };
    PlaceEdit(t, IDC_ANGLE, p.angleX, p.angleY);
    label("Position du Centre X Y Z", p.centreLabelX, p.centreLabelY, 100);
    PlaceEdit(t, IDC_CX, p.centreX, p.centreY);
    PlaceEdit(t, IDC_CY, p.centreX + 44, p.centreY);
    PlaceEdit(t, IDC_CZ, p.centreX + 89, p.centreY);
    label("Profondeur", p.depthLabelX, p.depthLabelY, 42);
    PlaceEdit(t, IDC_DEPTH, p.depthX, p.depthY);
    label("Nom du r\xE9" "f\xE9rentiel d'usinage", p.comboLabelX, p.comboLabelY, p.comboX - p.comboLabelX - 2);
    CDlgItem combo;
    combo.className = "COMBOBOX";
    combo.id = IDC_FRAME;
    combo.style = CBS_DROPDOWN | CBS_SORT | WS_VSCROLL | WS_TABSTOP | WS_VISIBLE;
    t.Place(combo, RECT{p.comboX, p.comboY, p.comboX + p.comboWidth, p.comboY + 14});
}

void CProfils_Page_Geom::BeginDescription()
{
    name = ProfilsPlugin_String(134);
    AddToDescription(" P", d.GetValue());
}

void CProfils_Page_Geom::AddToDescription(const char* tag, double value)
{
    char text[64];
    std::snprintf(text, sizeof text, "%9.3f", value);
    CString number(text);
    number.Trim();
    name += tag;
    name += number;
}

void CProfils_Page_Geom::Append(CPROFILS_USER_ELEMENT* record)
{
    if (elementList)
        elementList->AddTail(record);
    else
        delete record;
}
