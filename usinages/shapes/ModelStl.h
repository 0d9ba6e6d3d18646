// The facet model (kind 13): a triangle mesh that the machinist places, shows and machines. The
// group head owns the facet store; its machinings share the head's store. The model is drawn
// as lit triangles (shaded mode) or facet outlines, compiled once into the operation's display
// list.
#pragma once

#include "operations/ProfilsUser.h"

class CFacetGroup;

class CModelStl : public CProfils_user {
public:
    // The group head on a sheet, without a facet store yet.
    CModelStl(CProfils_PSheet* record, int group);
    // A record being read (the reader gives it its sheet and store).
    explicit CModelStl(int group) : CProfils_user(group) {}
    using CProfils_user::CProfils_user;
    // A head deletes the store it owns.
    ~CModelStl() override;

    int GetKind() const override { return KIND_FACET_MODEL; }
    CFacetGroup* GetFacets() override { return m_Facets; }
    // Deletes the store it owns and takes the given one (owned or shared); none gives a new
    // empty store of its own.
    void SetFacets(CFacetGroup* store, bool owned = true) override;
    // The store already holds the placed model.
    void BuildGeometry() override {}
    // Only the display list goes.
    void ClearPaths(bool keepSweptSection) override;
    void Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType) override;
    // The OpenGL drawing: the display list (compiled and executed on the first call), then,
    // in the highlight colour, every facet's outline over it.
    void DrawGL(const CMatrix44* view, int drawType);

private:
    CFacetGroup* m_Facets = nullptr;
    bool m_OwnsFacets = false;
};
