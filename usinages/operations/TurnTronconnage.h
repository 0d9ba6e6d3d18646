// The parting-off (kind 11): the lathe cut that separates the part from the bar, a user
// profile on the parting-off page ("**2**"). The geometry item shows the cut in the plane at
// its Z about the turning axis Z, and, with the page's display cylinder on, the circles of
// its two diameters; the machinings are turning machinings of every user profile.
#pragma once

#include "drilling_turning/turning/TurnParting.h"
#include "operations/ProfilsUser.h"

class CDlgTurnTronconnage;

class CTurnTronconnage : public CProfils_user, public CTurnPartingSource {
public:
    // The geometry item on a sheet; the cut is built at once.
    CTurnTronconnage(CProfils_PSheet* record, int group);
    // A machining on a geometry item's lists, or (group only) a record being read.
    using CProfils_user::CProfils_user;

    int GetKind() const override { return KIND_PARTING_OFF; }
    // "XX " when disabled, "Tronconnage", then "D1.. D2.. Z.." with the typed texts.
    CString GetListText() override;
    // Appends the cut (0, D1/2, Z) to (0, D2/2, Z) to the geometry, its three quarter-turn
    // copies to the second contour and the half circles of the two diameters to the walls.
    // Nothing for a machining.
    void BuildGeometry() override;
    void ClearPaths(bool keepSweptSection) override { COneUsinage::ClearPaths(keepSweptSection); }

    CDlgTurnTronconnage* GetPartingPage() const;
    // The bar's and the part's diameters ("Diam Barre", "Diam Pièce", the latter's text) and
    // the two corners of the page; zeros without a page.
    void GetPartingValues(double levels[2], CString* secondLevelText, double chamferSizes[2],
                          int chamferTypes[2]) override;

protected:
    COneUsinage* MakeMachining(CDefUsi* definition, int group, int order) override;
    CProfils_user* MakeItem(CProfils_PSheet* record, int group) override;
};
