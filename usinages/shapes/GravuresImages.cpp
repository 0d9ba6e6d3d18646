/*
 * Turns a picture into an engraving: a rectangular outline and a triangle mesh whose depth follows
 * the grey of the pixels, both placed by the angle and offsets of the image page. BuildGeometry
 * makes outline and mesh for a geometry item; ApplyReferences later moves the mesh's vertices
 * without rebuilding it, and the drawing methods show the picture. Machinings made from an item
 * point to its mesh without owning it, so m_OwnsRelief decides who deletes it. Code that replaces
 * or moves the mesh also frees the GL resources, because the display list may be built from it.
 */
#include "shapes/GravuresImages.h"

#include <algorithm>
#include <cmath>

#include "base/filesys.h"
#include "base/strtable.h"
#include "cad_io/FacetGroup.h"
#include "geometry/ActiveDocument.h"
#include "geometry/DisplayState.h"
#include "geometry/Matrix44.h"
#include "geometry/ProgressSink.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "operations/RecordGroups.h"
#include "shapes/ImageDrawGDI.h"
#include "shapes/ShapePages.h"

namespace {

constexpr UINT IDS_ENGRAVING = 29249;

CString Text(UINT id, const char* utf8)
{
    return LoadStringOrRegister(id, utf8);
}

// The page's placement: turned about Z by A (degrees), then moved by (X, Y, Z).
CMatrix44 PagePlacement(const CGeomPage& page)
{
    return Shape_Placement(page.a.GetValue(), page.x.GetValue(), page.y.GetValue(), page.z.GetValue());
}

}  // namespace

// Needs a picture of at least one pixel each way, since the steps divide by its width and height.
// Vertices go in row by row, w + 1 to a row, and the facet loop relies on that order for its
// indices.
void Image_Build_Relief(const CBitmapEx& picture, double W, double H, double D, const CMatrix44& M,
                        CFacetGroup& relief)
{
    const int w = picture.m_Width, h = picture.m_Height;
    const double sx = W / w, sy = H / h;
    relief.ReserveVertices((w + 1) * (h + 1));
    relief.ReserveFacets(2 * (w + 1) * (h + 1));
    CProgressPass progress;
    progress.Phase("PREPA IMG");
    for (int r = 0; r <= h; ++r) {
        progress.Set(r * 50 / (h + 1));
        for (int c = 0; c <= w; ++c) {
            BYTE red = 0, green = 0, blue = 0;
            // There is one more vertex than pixels each way, so the last row and column repeat the
            // border pixel and the mesh spans the full W x H.
            picture.GetPixelRGB(std::min(c, w - 1), std::min(r, h - 1), &red, &green, &blue);
            const int grey = (30 * red + 59 * green + 11 * blue) / 100;
            // White stays on the surface and black goes down by D: with D = 5, grey 51 gives -5 x
            // (1 - 0.2) = -4.
            CVector p(c * sx, r * sy, -D * (1.0 - grey / 255.0));
            p.Transform(M);
            relief.AddVertex(p);
        }
    }
    int n = 0;
    for (int r = 0; r < h; ++r) {
        progress.Set(50 + r * 50 / h);
        for (int c = 0; c < w; ++c) {
            // Vertex a is the cell's corner at (c, r), b the one a row further: with w = 3, r = 1
            // and c = 2, a = 6 and b = 10. Both triangles of the cell run in the same turning
            // sense.
            const int a = r * (w + 1) + c, b = a + w + 1;
            // The number n advances only when the facet is accepted, so a refused one leaves no
            // gap in the numbering.
            if (relief.AddFacet(n, a, b, a + 1))
                ++n;
            if (relief.AddFacet(n, b, b + 1, a + 1))
                ++n;
        }
    }
    relief.FreeExtraVertices();
}

CGravuresImages::CGravuresImages(CProfils_PSheet* record, int group) : CProfils_user(group)
{
    m_Sheet = record;
    m_OwnsSheet = true;
    m_Relief = new CFacetGroup;
    m_OwnsRelief = true;
    BuildGeometry();
}

CGravuresImages::CGravuresImages(int group) : CProfils_user(group)
{
    m_Relief = new CFacetGroup;
    m_OwnsRelief = true;
}

CGravuresImages::~CGravuresImages()
{
    if (m_OwnsRelief)
        delete m_Relief;
    m_Relief = nullptr;
}

CDlgGravuresImages* CGravuresImages::GetImagePage() const
{
    return dynamic_cast<CDlgGravuresImages*>(GetPage());
}

void CGravuresImages::SetFacets(CFacetGroup* store, bool owned)
{
    // Handing back the present relief must not delete it; only its ownership then changes.
    if (m_OwnsRelief && store != m_Relief)
        delete m_Relief;
    m_Relief = store ? store : new CFacetGroup;
    m_OwnsRelief = store ? owned : true;
    FreeGlResources();
}

CString CGravuresImages::GetListText()
{
    CString text = state == USI_STATE_DISABLED ? "XX " : "";
    text += Text(IDS_ENGRAVING, "Gravure");
    CDlgGravuresImages* page = GetImagePage();
    if (!page)
        return text;
    CString sizes;
    sizes.Format("%sX%sX%7.3f", page->lengthX.GetText().GetString(), page->lengthY.GetText().GetString(),
                 page->d.GetValue());
    sizes.Trim();
    CString title = PathFindFileName(page->name);
    const int dot = title.ReverseFind('.');
    if (dot > 0)
        title = title.Left(dot);
    title = title.Left(255);
    title.Trim();
    text += " " + sizes + " " + title;
    return text;
}

void CGravuresImages::BuildGeometry()
{
    CDlgGravuresImages* page = GetImagePage();
    if (!IsGeometryItem() || !page || !geometry)
        return;
    const CMatrix44 M = PagePlacement(*page);
    const double W = page->lengthX.GetValue(), H = page->lengthY.GetValue(), D = page->d.GetValue();
    const CVector corners[4][2] = {{CVector(0, 0, 0), CVector(W, 0, 0)},
                                   {CVector(0, 0, 0), CVector(0, H, 0)},
                                   {CVector(0, H, 0), CVector(W, H, 0)},
                                   {CVector(W, H, 0), CVector(W, 0, 0)}};
    // Appends the four sides to whatever the geometry list already holds; nothing is cleared here.
    for (const auto& c : corners) {
        auto* s = new CSegment_type(c[0], c[1]);
        s->Transform(M);
        geometry->AddTail(s);
    }
    if (!m_Relief) {
        m_Relief = new CFacetGroup;
        m_OwnsRelief = true;
    }
    // Emptied in place, not replaced, as machinings may hold the same pointer. It comes before the
    // early return below, so a picture without pixels or a depth near zero leaves an empty relief,
    // not the previous one.
    m_Relief->RemoveAll();
    FreeGlResources();
    // A picture edited outside the program is taken up again; without its file the picture
    // read from the document stays.
    if (!page->name.IsEmpty() && PathFileExists(page->name))
        page->picture.Load(page->name);
    if (!page->picture.HasPixels() || std::fabs(D) < 0.0005)
        return;
    Image_Build_Relief(page->picture, W, H, D, M, *m_Relief);
}

bool CGravuresImages::ApplyReferences(double a0, double x0, double y0, double z0, double d0)
{
    const bool result = CProfils_user::ApplyReferences(a0, x0, y0, z0, d0);
    // A machining stops here: its relief may be the item's, which would otherwise be moved again
    // by each user.
    if (!m_Relief || !IsGeometryItem())
        return result;
    double A = 0, X = 0, Y = 0, Z = 0, D = 0;
    GetReferences(&A, &X, &Y, &Z, &D);
    CMatrix44 toOrigin, turn;
    toOrigin.SetTranslation(-x0, -y0, -z0);
    turn.SetRotation(2, DegToRad(A - a0));
    // Back to the old origin, turn by the change of angle, then out to the new one. Going from X
    // 10 to X 30 with a half turn, x = 15 becomes 5, then -5, then 25.
    CMatrix44 M = toOrigin * turn;
    M.AddTranslation(X, Y, Z);
    // Only the positions move; the facets keep their indices and normals.
    for (int i = 0; i < m_Relief->GetVertexCount(); ++i)
        m_Relief->GetVertex(i).m_Position.Transform(M);
    FreeGlResources();
    return result;
}

void CGravuresImages::FreePictureTexture()
{
    if (CDlgGravuresImages* page = GetImagePage())
        page->picture.DeleteTexture();
}

void CGravuresImages::DrawGL()
{
    CDlgGravuresImages* page = GetImagePage();
    if (!page || !page->picture.HasPixels())
        return;
    const double W = page->lengthX.GetValue(), H = page->lengthY.GetValue();
    const CMatrix44 M = PagePlacement(*page);
    CVector tl(0, H, 0), tr(W, H, 0), br(W, 0, 0), bl(0, 0, 0);
    tl.Transform(M);
    tr.Transform(M);
    br.Transform(M);
    bl.Transform(M);
    int list = static_cast<int>(glList);
    page->picture.DrawGL(&list, m_Relief, W, H, tl, tr, br, bl, &M, page->d.GetValue(), 255,
                         static_cast<BYTE>(page->display3D), GetShadedMode());
    glList = static_cast<UINT>(list);
}

void CGravuresImages::Draw(CDocDrawState* doc, CDC* dc, CMatrix44* view, int drawType)
{
    (void)doc;
    CDlgGravuresImages* page = GetImagePage();
    if (!IsGeometryItem() || state != USI_STATE_NORMAL || !page)
        return;
    CMatrix44 m;
    switch (GetDrawTarget(dc, view, &m)) {
    case DRAW_WITH_GL:
        DrawGL();
        return;
    case DRAW_NOTHING:
        return;
    case DRAW_ON_DC:
        break;
    }
    DrawPictureGDI(page->picture, dc, drawType, m,
                   CVector(page->x.GetValue(), page->y.GetValue(), page->z.GetValue()), page->lengthX.GetValue(),
                   page->lengthY.GetValue(), 255, static_cast<BYTE>(page->display3D));
}

COneUsinage* CGravuresImages::MakeMachining(CDefUsi* definition, int groupNumber, int order)
{
    auto* m = new CGravuresImages(m_Sheet, definition, groupNumber, order, geometry, walls, secondContour,
                                  machinedGeometry, machinedSecondContour, sweptSection, draftAngles, draftTypes,
                                  draftOverlaps, tabs);
    // Shared, not copied, so the item has to outlive the machining's use of the relief.
    m->m_Relief = m_Relief;
    m->m_OwnsRelief = false;
    return m;
}

CProfils_user* CGravuresImages::MakeItem(CProfils_PSheet* record, int groupNumber)
{
    auto* item = new CGravuresImages(groupNumber);
    item->m_Sheet = record;
    return item;
}
