/*
 * Shows the type and measures of one sketch entity in a modal dialog. SetEntity must run before
 * the window opens: it stores the type name and makes a geometry element that the dialog owns, and
 * Rows turns this element into pairs of label and value. OnInitDialog creates the controls and
 * fills the list from Rows. Closing through OnOK or OnCancel drops the element, after which Rows
 * returns nothing.
 */
#include "Quillo/app/EntityInfoDialog.h"

#include "Quillo/utilgeom.h"
#include "geometry/Arc_type.h"
#include "geometry/Geometrie.h"
#include "geometry/Segment_type.h"

#include "base/CString.h"
#include "ui/CommCtrl.h"

#include <cmath>
#include <cstdio>

namespace {

constexpr double kPi = 3.14159265358979323846;

CString U(const char* utf8) { return CString(Utf8ToCp1252(utf8).c_str()); }

std::string Xy(double x, double y)
{
    char text[80];
    std::snprintf(text, sizeof text, "X%9.3f, Y%9.3f", x, y);
    return text;
}

std::string Number(double v)
{
    char text[40];
    std::snprintf(text, sizeof text, "%9.3f", v);
    return text;
}

}  // namespace

const char* EntityTypeName(int kind)
{
    switch (kind) {
    case ENTITY_POINT: return "Point";
    case ENTITY_LINE: return "Ligne de construction";
    case ENTITY_SEGMENT: return "Segment";
    case ENTITY_CIRCLE: return "Cercle";
    case ENTITY_ARC: return "Arc de cercle";
    case ENTITY_SPLINE: return "Spline";
    case ENTITY_TEXT: return "Texte";
    // The literal is split because a hex escape takes in every hex digit after it: \xe9 followed
    // directly by e would be read as \xe9e.
    case ENTITY_GEOMETRY: return "Geometrie import\xe9" "e";
    case 110: return "R\xe9" "f\xe9rentiel";
    default: return "Type Inconu";
    }
}

CEntityInfoDialog::CEntityInfoDialog(CWnd* parent) : CDialog(IDD, parent) {}

CEntityInfoDialog::~CEntityInfoDialog() = default;

void CEntityInfoDialog::SetEntity(const SketchEntity& entity)
{
    typeName = EntityTypeName(entity.kind);
    CGeometrie* g = nullptr;
    SketchEntityToElem(entity.id, &g);
    // The dialog owns the element from here on and deletes an earlier one; if g is still null,
    // Rows gives no rows.
    element.reset(g);
}

std::vector<std::pair<std::string, std::string>> CEntityInfoDialog::Rows() const
{
    std::vector<std::pair<std::string, std::string>> rows;
    CGeometrie* g = element.get();
    if (!g)
        return rows;
    auto* arc = dynamic_cast<CArc_type*>(g);
    auto* segment = dynamic_cast<CSegment_type*>(g);
    // An element of any other class leaves the list empty, and the dialog then shows the type name
    // alone.
    if (!arc && !segment)
        return rows;
    double sx, sy, sz, ex, ey, ez;
    g->GetStartPoint(sx, sy, sz);
    g->GetEndPoint(ex, ey, ez);
    rows.emplace_back("Point de d\xe9" "but", Xy(sx, sy));
    rows.emplace_back("Point de fin", Xy(ex, ey));
    rows.emplace_back("Longueur", Number(g->ComputeLength()));
    if (arc) {
        double cx, cy, cz;
        arc->GetCenter(cx, cy, cz);
        rows.emplace_back("Rayon", Number(std::fabs(arc->GetRadius())));
        rows.emplace_back("Point de centre", Xy(cx, cy));
        char text[120];
        std::snprintf(text, sizeof text, "%9.3f,%9.3f,%9.3f", arc->GetStartAngle() * 180 / kPi,
                      arc->GetEndAngle() * 180 / kPi, arc->GetSweepAngle() * 180 / kPi);
        rows.emplace_back("Angles debut, fin ouverture", text);
    } else {
        double x = ex - sx, y = ey - sy;
        const double n = std::hypot(x, y);
        if (n > 0) {
            x /= n;
            y /= n;
        }
        const double r = std::sqrt(x * x + y * y);
        double a = 0;
        // A segment of no length keeps the angle 0, as its direction is (0, 0) and r is 0.
        // Otherwise acos gives 0 to 180 degrees and a negative y mirrors it: from (0, 0) to (0,
        // -5) the direction is (0, -1), acos gives 90, and the result is 360 - 90 = 270.
        if (r >= 0.0005) {
            a = std::acos(x / r);
            if (y < 0)
                a = 2 * kPi - a;
        }
        rows.emplace_back("Angle", Number(a * 180 / kPi));
    }
    return rows;
}

void CEntityInfoDialog::BuildTemplate(CDialogTemplate& t)
{
    t.Caption(U("Informations sur Entitée")).Font("MS Sans Serif", 8);
    t.UnitSize(220, 130);
}

void CEntityInfoDialog::DoDataExchange(CDataExchange* dx)
{
    CDialog::DoDataExchange(dx);
    DDX_Text(dx, IDC_TYPE, typeName);
}

BOOL CEntityInfoDialog::OnInitDialog()
{
    CRect client;
    GetClientRect(&client);
    const int w = client.Width(), h = client.Height();
    m_type.Create(U("Type d'entité"), WS_CHILD | WS_VISIBLE | SS_LEFT, CRect(8, 8, w - 90, 26), this, IDC_TYPE);
    m_ok.Create("OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, CRect(w - 82, 6, w - 8, 30), this, IDOK);
    valueList.Create(WS_CHILD | WS_VISIBLE | WS_BORDER | WS_TABSTOP | LVS_REPORT | LVS_SINGLESEL, CRect(8, 36, w - 8, h - 8),
                     this, IDC_VALUES);
    // The controls exist before the base call so that the data exchange can find IDC_TYPE and put
    // typeName in it.
    CDialog::OnInitDialog();
    valueList.SetExtendedStyle(LVS_EX_GRIDLINES | LVS_EX_FULLROWSELECT | LVS_EX_INFOTIP);
    valueList.InsertColumn(0, "Item", LVCFMT_LEFT, 150);
    valueList.InsertColumn(1, "Valeur", LVCFMT_LEFT, 262);
    valueList.yieldingColumn = 0;
    for (const auto& [label, value] : Rows()) {
        const int row = valueList.InsertItem(valueList.GetItemCount(), label.c_str());
        valueList.SetItemText(row, 0, label.c_str());
        valueList.SetItemText(row, 1, value.c_str());
    }
    return TRUE;
}

void CEntityInfoDialog::OnOK()
{
    element.reset();
    CDialog::OnOK();
}

void CEntityInfoDialog::OnCancel()
{
    element.reset();
    CDialog::OnCancel();
}
