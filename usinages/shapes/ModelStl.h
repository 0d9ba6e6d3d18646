// The facet model (kind 13): a triangle mesh that the machinist places, shows and machines. The
// group head owns the facet store; its machinings share the head's store. The model is drawn
// as lit triangles (shaded mode) or facet outlines, compiled once into the operation's display
// list.
#pragma once

#include "geometry/Point_type.h"
#include "operations/ProfilsUser.h"

class CDlgSTL;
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
    // Nothing for a disabled operation, a machining, a page whose display flag is 0 or
    // without facets.
    void Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType) override;
    // A head: the box of its vertices; a machining: the base's (its path when dependent).
    void ComputeBox(CVector* min, CVector* max, const CMatrix44* frame = nullptr) override;
    // "XX " when disabled, "Facettes" and the title of the page's model name.
    CString GetListText() override;
    // A head shown with its facets: every vertex within the tolerance (each the probe's
    // position in turn), nearest first; a machining: the first path element within it.
    CElPickList* BuildPathList(const int pick[2], const CMatrix44& view, int tolerance) override;
    // The facets moved from the former references to the new ones.
    bool ApplyReferences(double a0, double x0, double y0, double z0, double d0) override;
    // A head stores the step's new reference point in its page (the angle stays); a
    // machining stores nothing.
    void ApplyPatternStep(CTransformation* record, int i, int j) override;
    // A head without dependence moves its facets by the matrix; the others the base way.
    void MoveBy(const CMatrix44& m) override;
    void RotateTo(const CMatrix44& m) override;
    void Transform(const CMatrix44& m) override;
    CDlgSTL* GetStlPage() const;
    // The OpenGL drawing: the display list (compiled and executed on the first call), then,
    // in the highlight colour, every facet's outline over it.
    void DrawGL(const CMatrix44* view, int drawType);

protected:
    COneUsinage* MakeMachining(CDefUsi* definition, int group, int order) override;
    CProfils_user* MakeItem(CProfils_PSheet* record, int group) override;

private:
    // The head's facets moved by the matrix, the display list dropped.
    void TransformFacets(const CMatrix44& m);

    CFacetGroup* m_Facets = nullptr;
    // Placed on each vertex in turn while the head is picked.
    CPoint_type m_Probe;
    bool m_OwnsFacets = false;
};
