/*
 * Describes a parting-off operation and builds its drawing from the values on its dialog page.
 * BuildGeometry draws the cut as a line between two radii at one Z, adds three copies a quarter
 * turn apart and, if the page asks for it, joins their ends into circles. The page is looked up on
 * each use and may be absent, in which case values read as zero and nothing is drawn.
 */
#include "operations/TurnTronconnage.h"

#include <vector>

#include "base/strtable.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "shapes/ShapePages.h"

namespace {

constexpr UINT IDS_PARTING_OFF = 29252;
// Points no farther apart than this count as one, since an arc through three points needs them
// distinct.
constexpr double kApart = 0.0005;

CGeometrie* Geom(CGraphicElem* e) { return dynamic_cast<CGeometrie*>(e); }

// The half circles a -> b -> c and c -> d -> a, each where its points are apart.
void HalfCircles(const CVector& a, const CVector& b, const CVector& c, const CVector& d, CGrElemTree* walls)
{
    // The distance from a to c is tested for both halves, so when these two meet no arc is made. A
    // cut down to diameter 0 thus gets no inner circle.
    if (b.Dist(c) > kApart && c.Dist(a) > kApart)
        walls->AddTail(new CArc_type(a, b, c));
    if (d.Dist(c) > kApart && c.Dist(a) > kApart)
        walls->AddTail(new CArc_type(c, d, a));
}

}  // namespace

CTurnTronconnage::CTurnTronconnage(CProfils_PSheet* record, int group) : CProfils_user(group)
{
    // Stored before BuildGeometry, which takes its values from the page.
    m_Sheet = record;
    BuildGeometry();
}

CDlgTurnTronconnage* CTurnTronconnage::GetPartingPage() const
{
    return dynamic_cast<CDlgTurnTronconnage*>(GetPage());
}

void CTurnTronconnage::GetPartingValues(double levels[2], CString* secondLevelText, double chamferSizes[2],
                                        int chamferTypes[2])
{
    // Cleared first, so a caller gets zeros and an empty text when there is no page.
    levels[0] = levels[1] = 0;
    chamferSizes[0] = chamferSizes[1] = 0;
    chamferTypes[0] = chamferTypes[1] = 0;
    if (secondLevelText)
        secondLevelText->Empty();
    CDlgTurnTronconnage* page = GetPartingPage();
    if (!page)
        return;
    levels[0] = page->diamDebut.GetValue();
    // The second level comes from partDiam, while the drawn line ends at diamFin. Both levels are
    // diameters, not halved as in BuildGeometry.
    levels[1] = page->partDiam.GetValue();
    if (secondLevelText)
        *secondLevelText = page->partDiam.GetText();
    chamferSizes[0] = page->val1.GetValue();
    chamferSizes[1] = page->val2.GetValue();
    chamferTypes[0] = page->type1;
    chamferTypes[1] = page->type2;
}

CString CTurnTronconnage::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    text += LoadStringOrRegister(IDS_PARTING_OFF, "Tronconnage");
    if (CDlgTurnTronconnage* page = GetPartingPage()) {
        CString values;
        // The labels touch their values: 40, 20 and -5 give "D140 D220 Z-5".
        values.Format("D1%s D2%s Z%s", page->diamDebut.GetText().GetString(), page->diamFin.GetText().GetString(),
                      page->zPos.GetText().GetString());
        values.Trim();
        text += " " + values;
    }
    return text;
}

void CTurnTronconnage::BuildGeometry()
{
    CDlgTurnTronconnage* page = GetPartingPage();
    if (!IsGeometryItem() || !page || !geometry || !secondContour || !walls)
        return;
    // The page holds diameters: 40 gives a radius of 20.
    const double r1 = page->diamDebut.GetValue() / 2.0;
    const double r2 = page->diamFin.GetValue() / 2.0;
    const double z = page->zPos.GetValue();
    auto* cut = new CSegment_type(0, r1, z, 0, r2, z);
    geometry->AddTail(cut);
    CMatrix44 quarter;
    quarter.SetRotation(2, GEOM_PI / 2.0);
    CVector starts[4] = {cut->GetStart()};
    CGeometrie* previous = cut;
    // Each copy is turned from the previous one, so the same matrix yields 90, 180 and 270
    // degrees. Entry 0 of starts belongs to the cut itself.
    for (int i = 1; i < 4; ++i) {
        CGeometrie* copy = previous->Duplicate();
        copy->Transform(quarter);
        secondContour->AddTail(copy);
        starts[i] = Elem_StartPoint(*copy);
        previous = copy;
    }
    if (!page->dispCyl)
        return;
    HalfCircles(starts[0], starts[1], starts[2], starts[3], walls);
    if (geometry->IsEmpty() || secondContour->GetCount() < 3)
        return;
    std::vector<CVector> ends;
    // Walks back from the tail, so the ends come at 270, 180 and 90 degrees. Together with the
    // cut's own end they still follow one another around the circle, only in the opposite
    // direction.
    for (POSITION pos = secondContour->GetTailPosition(); pos && ends.size() < 3;)
        if (CGeometrie* g = Geom(secondContour->GetPrev(pos)))
            ends.push_back(Elem_EndPoint(*g));
    CGeometrie* last = Geom(geometry->GetTail());
    if (!last || ends.size() < 3)
        return;
    HalfCircles(Elem_EndPoint(*last), ends[0], ends[1], ends[2], walls);
}

COneUsinage* CTurnTronconnage::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    // The machining is of this same class, made from the item's sheet, lists and draft settings.
    return new CTurnTronconnage(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour,
                                machinedGeometry, machinedSecondContour, sweptSection, draftAngles, draftTypes,
                                draftOverlaps, tabs);
}

CProfils_user* CTurnTronconnage::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    // Unlike the constructor that takes a sheet, this one leaves the new item without built
    // geometry.
    auto* item = new CTurnTronconnage(groupNumber);
    item->m_Sheet = record;
    return item;
}
