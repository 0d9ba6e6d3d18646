// Image engraving (kind 8): a picture machined as a relief, the darker a pixel the deeper.
// The geometry item, on a sheet with the image page ("**1**"), builds a rectangular outline
// and the relief mesh from the page's picture and sizes; its machinings share both and are
// machined like facet models (the relief is the surface they follow).
#pragma once

#include "operations/ProfilsUser.h"

class CDlgGravuresImages;
class CFacetGroup;

class CGravuresImages : public CProfils_user {
public:
    // The geometry item on a sheet: an empty relief of its own, then the outline and relief.
    CGravuresImages(CProfils_PSheet* record, int group);
    // A record being read: the reader gives it its sheet; an empty relief of its own, which
    // a machining exchanges for its item's when its record ends.
    explicit CGravuresImages(int group);
    // A machining on the item's lists; the relief is set by the caller (not owned).
    using CProfils_user::CProfils_user;
    // A geometry item deletes its relief.
    ~CGravuresImages() override;

    int GetKind() const override { return KIND_IMAGE_ENGRAVING; }
    // "XX " when disabled, "Gravure", the lengths and depth, the image file's title.
    CString GetListText() override;
    // The picture of a geometry item in a view (OpenGL or GDI); nothing for a machining or
    // an operation that is not in its normal state.
    void Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType) override;
    // The base placement, then the relief moved from the former references to the new ones.
    bool ApplyReferences(double a0, double x0, double y0, double z0, double d0) override;
    // The outline (four segments) and the relief; the picture is reloaded from its file when
    // the file exists. Nothing for a machining.
    void BuildGeometry() override;
    // The base operation's: the outline is rebuilt from the page whatever the sheet holds.
    void ClearPaths(bool keepSweptSection) override { COneUsinage::ClearPaths(keepSweptSection); }
    // The relief (the surface the strategies follow).
    CFacetGroup* GetFacets() override { return m_Relief; }
    // Takes the given relief (owned or shared) in place of its own; none gives an empty one.
    void SetFacets(CFacetGroup* store, bool owned = true) override;

    // The OpenGL picture on the page's placement, cached in the operation's display list.
    void DrawGL();
    CDlgGravuresImages* GetImagePage() const;

protected:
    void FreePictureTexture() override;
    COneUsinage* MakeMachining(CDefUsi* definition, int group, int order) override;
    CProfils_user* MakeItem(CProfils_PSheet* record, int group) override;

private:
    CFacetGroup* m_Relief = nullptr;
    bool m_OwnsRelief = false;
};

// The relief of a picture of W x H millimetres placed by M, each pixel's vertex at depth
// D x (1 - grey / 255): (w + 1) x (h + 1) vertices and up to 2 w h triangles.
class CBitmapEx;
class CMatrix44;
void Image_Build_Relief(const CBitmapEx& picture, double W, double H, double D, const CMatrix44& M,
                        CFacetGroup& relief);
