// Profiles computed from a built-in shape page (kind 14): spur gears and roller-chain
// sprockets from the gear page ("**4**"), and radial rectangles from the radial-rectangle
// page ("**5**"). The geometry item rebuilds its outline from the page at every rebuild,
// placed by the page's angle and X, Y, Z; the depth chooses the list (and, for a gear,
// extrudes the outline); machinings are those of every user profile.
#pragma once

#include "operations/ProfilsUser.h"

class CArchive;
class CDlgPignons;
class CDlgRectangRadial;

class CGearProfile : public CProfils_user {
public:
    // The geometry item on a sheet; its outline is built at once.
    CGearProfile(CProfils_PSheet* record, int group);
    // A machining on a geometry item's lists.
    using CProfils_user::CProfils_user;

    int GetKind() const override { return KIND_GEAR; }
    // "XX " when disabled, the page's name (or "Pignons"), then "NbD.. M.. X.. Y.. Z.. P..".
    CString GetListText() override;
    void BuildGeometry() override;
    // The base operation's: the outline comes from the page, not from the sheet's elements.
    void ClearPaths(bool keepSweptSection) override { COneUsinage::ClearPaths(keepSweptSection); }

    // The outline of the page, turned by its angle and moved to X, Y, Z, in the geometry list
    // (depth 0 or negative) or the second contour (positive depth); a depth other than 0 adds
    // the copy moved down by the depth to the other list and the walls between. Nothing for a
    // machining.
    void Gear_BuildGeometry(CDlgPignons* page);

protected:
    COneUsinage* MakeMachining(CDefUsi* definition, int group, int order) override;
    CProfils_user* MakeItem(CProfils_PSheet* record, int group) override;
};

class CRadialRectProfile : public CProfils_user {
public:
    // The geometry item on a sheet; its outline is built at once.
    CRadialRectProfile(CProfils_PSheet* record, int group);
    // A machining on a geometry item's lists.
    using CProfils_user::CProfils_user;

    int GetKind() const override { return KIND_GEAR; }
    // "XX " when disabled, the page's name (or "Rectangle Radial"), then "A.. B.. P.. R.. E..".
    CString GetListText() override;
    void BuildGeometry() override;
    void ClearPaths(bool keepSweptSection) override { COneUsinage::ClearPaths(keepSweptSection); }

    // The rectangle of the page placed by its angle and X, Y, Z, in the second contour for a
    // positive depth, else in the geometry list; nothing is extruded. Nothing for a machining.
    void RadialRect_BuildGeometry(CDlgRectangRadial* page);

protected:
    COneUsinage* MakeMachining(CDefUsi* definition, int group, int order) override;
    CProfils_user* MakeItem(CProfils_PSheet* record, int group) override;
};

// The operation for a "<pignon>" record about to be read: a radial rectangle when the
// record's sheet names the page "**5**", else a gear; each on a new sheet of its page. The
// archive is only looked ahead into.
COneUsinage* Gear_NewRecordOperation(CArchive& ar);
