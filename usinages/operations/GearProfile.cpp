/*
 * Turns the values of a gear or radial-rectangle page into outline elements and stores them in the
 * operation's lists. Both classes take the same path: BuildGeometry casts the sheet's page to the
 * type it needs, a builder fills a temporary outline, and PlaceInto moves that outline into the
 * geometry list or the second contour, chosen by the sign of the depth. A page of another type, or
 * an operation that is a machining, builds nothing. Gear_NewRecordOperation picks the class for a
 * record before the record itself is read.
 */
#include "operations/GearProfile.h"

#include <cmath>
#include <cstring>
#include <string>
#include <utility>

#include "base/CArchive.h"
#include "base/strtable.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "operations/EngravingText.h"
#include "operations/GearOutline.h"
#include "shapes/ShapePages.h"

namespace {

constexpr UINT IDS_GEARS = 29254;
// Depths smaller than this count as zero: 0.0003 gives a flat gear outline in the geometry list,
// with no copy and no walls.
constexpr double kDepthTol = 0.0005;

CMatrix44 PagePlacement(const CGeomPage& page)
{
    // The page's angle is in degrees. The rotation is set first and the translation added after
    // it, so the outline turns about its own origin and X, Y, Z are not turned with it.
    CMatrix44 m;
    m.SetRotation(2, DegToRad(page.a.GetValue()));
    m.AddTranslation(page.x.GetValue(), page.y.GetValue(), page.z.GetValue());
    return m;
}

// Moves the outline's elements into the list, each placed by m.
void PlaceInto(CGrElemTree& outline, const CMatrix44& m, CGrElemTree* list)
{
    for (POSITION pos = outline.GetHeadPosition(); pos;) {
        CGraphicElem* e = outline.GetNext(pos);
        e->Transform(m);
        list->AddTail(e);
    }
    // The list now holds the same element pointers, so the outline lets go of them without
    // deleting them.
    outline.RemoveAll();
}

CString ListText(signed char state, const CString& name, const CString& values)
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    CString trimmed = values;
    trimmed.Trim();
    return text + name + " " + trimmed;
}

bool Automatic(const CFormulaValue& v)
{
    // Looks only at the first character of the text, so "*" and "*2" both ask for a tangent
    // fillet, while an empty text or a plain number does not.
    return v.GetText().GetString()[0] == '*';
}

}  // namespace

// ---- gears ----

CGearProfile::CGearProfile(CProfils_PSheet* record, int group) : CProfils_user(group)
{
    // The sheet has to be in place before the build, which works from its page. Inside a
    // constructor the virtual call runs this class's own BuildGeometry, not an override in a
    // derived class.
    m_Sheet = record;
    BuildGeometry();
}

void CGearProfile::BuildGeometry()
{
    Gear_BuildGeometry(dynamic_cast<CDlgPignons*>(GetPage()));
}

void CGearProfile::Gear_BuildGeometry(CDlgPignons* page)
{
    // Appends to the lists without emptying them: on a rebuild they must have been cleared
    // beforehand, or the outline would be there twice.
    if (!IsGeometryItem() || !page)
        return;
    const CMatrix44 m = PagePlacement(*page);
    const bool autoTip = Automatic(page->tipRadius);
    const bool autoRoot = Automatic(page->rootRadius);
    CGrElemTree outline;
    const BYTE type = static_cast<BYTE>(page->type);
    // From type 2 on the page describes a sprocket and two fields change their meaning: the module
    // is handed over as the chain pitch and the root radius as the roller diameter. Root diameter,
    // pressure angle and shift are then left unused.
    if (page->type < 2)
        Gear_Build_Profile(page->teeth.GetValue(), page->teethDrawn.GetValue(), type, page->module.GetValue(),
                           page->tipDiameter.GetValue(), page->rootDiameter.GetValue(),
                           DegToRad(page->pressureAngle.GetValue()), page->shift.GetValue(),
                           page->thickness.GetValue(), page->tipRadius.GetValue(), page->rootRadius.GetValue(),
                           autoTip, autoRoot, &outline);
    else
        Gear_Build_Profile_Alt(page->teeth.GetValue(), page->teethDrawn.GetValue(), type, page->module.GetValue(),
                               page->tipDiameter.GetValue(), page->rootRadius.GetValue(), page->thickness.GetValue(),
                               page->tipRadius.GetValue(), autoTip, &outline);
    const double depth = page->d.GetValue();
    const bool extruded = std::fabs(depth) >= kDepthTol;
    CGrElemTree* target = geometry;
    CGrElemTree* other = secondContour;
    // The outline itself goes to target and its moved copy to other. With depth 5 the swap puts
    // the outline in the second contour and the copy in the geometry list; with depth -5 there is
    // no swap and the outline stays in the geometry list.
    if (extruded && depth > 0.0)
        std::swap(target, other);
    PlaceInto(outline, m, target);
    if (extruded)
        Chain_Extrude_Z(target, depth, other, walls);
}

CString CGearProfile::GetListText()
{
    CDlgPignons* page = dynamic_cast<CDlgPignons*>(GetPage());
    if (!page)
        return CProfils_user::GetListText();
    const CString name = page->name.IsEmpty() ? LoadStringOrRegister(IDS_GEARS, "Pignons") : page->name;
    CString values;
    // Teeth and module appear as the field's text, the placement and depth as computed numbers:
    // "NbD20 M2 X10.000 Y0.000 Z0.000 P-5.000".
    values.Format("NbD%s M%s X%.3f Y%.3f Z%.3f P%.3f", page->teeth.GetText().GetString(),
                  page->module.GetText().GetString(), page->x.GetValue(), page->y.GetValue(), page->z.GetValue(),
                  page->d.GetValue());
    return ListText(state, name, values);
}

COneUsinage* CGearProfile::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    // This inherited constructor takes over the item's lists and does not run BuildGeometry; a
    // later rebuild does nothing either, because a machining is not a geometry item.
    return new CGearProfile(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour,
                            machinedGeometry, machinedSecondContour, sweptSection, draftAngles, draftTypes,
                            draftOverlaps, tabs);
}

CProfils_user* CGearProfile::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    // The copy keeps the copied outline: it is not built again.
    auto* item = new CGearProfile(groupNumber);
    item->m_Sheet = record;
    return item;
}

// ---- radial rectangles ----

CRadialRectProfile::CRadialRectProfile(CProfils_PSheet* record, int group) : CProfils_user(group)
{
    m_Sheet = record;
    BuildGeometry();
}

void CRadialRectProfile::BuildGeometry()
{
    RadialRect_BuildGeometry(dynamic_cast<CDlgRectangRadial*>(GetPage()));
}

void CRadialRectProfile::RadialRect_BuildGeometry(CDlgRectangRadial* page)
{
    if (!IsGeometryItem() || !page)
        return;
    const CMatrix44 m = PagePlacement(*page);
    CGrElemTree outline;
    // The page's zPos becomes the builder's d and its diameter the builder's e: outside mode 1, a
    // diameter of 40 lays the rectangle at Y = 20 before the page's placement is applied.
    Build_Radial_Rectangle(page->width.GetValue(), page->length.GetValue(), page->depth.GetValue(),
                           page->radius.GetValue(), page->tilt.GetValue(), page->zPos.GetValue(),
                           page->diameter.GetValue(), 0.0, page->mode, &outline);
    const double depth = page->depth.GetValue();
    // Only one list is filled. Depth 3 chooses the second contour; depth -3 and a depth of 0.0003
    // both choose the geometry list.
    PlaceInto(outline, m, std::fabs(depth) >= kDepthTol && depth > 0.0 ? secondContour : geometry);
}

CString CRadialRectProfile::GetListText()
{
    CDlgRectangRadial* page = dynamic_cast<CDlgRectangRadial*>(GetPage());
    if (!page)
        return CProfils_user::GetListText();
    const CString name = page->name.IsEmpty() ? CString("Rectangle Radial") : page->name;
    CString values;
    values.Format("A%s B%s P%s R%s E%s", page->width.GetText().GetString(), page->length.GetText().GetString(),
                  page->depth.GetText().GetString(), page->radius.GetText().GetString(),
                  page->diameter.GetText().GetString());
    return ListText(state, name, values);
}

COneUsinage* CRadialRectProfile::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    return new CRadialRectProfile(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour,
                                  machinedGeometry, machinedSecondContour, sweptSection, draftAngles, draftTypes,
                                  draftOverlaps, tabs);
}

CProfils_user* CRadialRectProfile::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    // The inherited constructor taking only a group number leaves the outline unbuilt, unlike the
    // one that takes a sheet.
    auto* item = new CRadialRectProfile(groupNumber);
    item->m_Sheet = record;
    return item;
}

// ---- the "<pignon>" record ----

COneUsinage* Gear_NewRecordOperation(CArchive& ar)
{
    // The sheet's block follows the record's first lines: its page path tells the shape.
    char buffer[1024];
    // Peeking leaves the record to be read in full afterwards. One byte of the buffer is kept back
    // for the terminator.
    const UINT n = ar.PeekBytes(buffer, sizeof buffer - 1);
    buffer[n] = '\0';
    std::string ahead(buffer);
    const size_t end = ahead.find("</PROFIL_USER_PARAMETERS>");
    // Cutting at the end of this sheet's block keeps a "DLL NAME" line of a later record from
    // deciding the shape.
    if (end != std::string::npos)
        ahead.resize(end);
    bool radial = false;
    const size_t key = ahead.find("DLL NAME");
    if (key != std::string::npos) {
        const size_t lineEnd = ahead.find('\n', key);
        const std::string line = ahead.substr(key, lineEnd == std::string::npos ? std::string::npos : lineEnd - key);
        const size_t eq = line.find('=');
        // The page path counts only after the '=' and on the same line. A missing key or another
        // path leaves the choice at the gear.
        radial = eq != std::string::npos && line.find("**5**", eq) != std::string::npos;
    }
    if (radial)
        return new CRadialRectProfile(new CProfils_PSheet(nullptr, "**5**"), 0);
    return new CGearProfile(new CProfils_PSheet(nullptr, "**4**"), 0);
}
