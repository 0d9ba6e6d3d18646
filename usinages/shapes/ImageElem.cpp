/*
 * Draws a bitmap through OpenGL as a flat textured quad, a textured relief, a lit mesh or a bare
 * outline, and implements the drawing element that gives such a bitmap an origin and a size. The
 * first front-facing draw compiles a display list, and a texture where needed; later draws replay
 * that list, so changed arguments show only after FreeGlResources has dropped both. The element
 * also reads and writes itself as a tagged text record with the bitmap embedded as binary data,
 * and answers picking and box tests from its flat rectangle.
 */
#include "shapes/ImageElem.h"

#include <GL/gl.h>

#include <cmath>
#include <cstdio>
#include <algorithm>
#include <cstring>
#include <new>
#include <vector>

#include "base/CArchive.h"
#include "expressions/RecordReaders.h"
#include "geometry/DisplayState.h"
#include "geometry/ElemDraw.h"
#include "geometry/ElemRecords.h"
#include "geometry/GLText.h"
#include "geometry/Matrix44.h"
#include "shapes/ImageDrawGDI.h"
#include "geometry/Predicates.h"
#include "geometry/Referentiel.h"

IMPLEMENT_SERIAL(CImageElem, CGraphicElem, 1)

namespace {

CObject* NewImageElem() { return new CImageElem(); }

// The list reader creates a picture for a line that holds "<GRIMAGE>".
const bool g_imageKindRegistered = [] {
    // Runs during static initialisation; the constant exists only so that this call is made
    // without anyone having to invoke it.
    RegisterElemRecordKind({"<GRIMAGE>", true, &NewImageElem});
    return true;
}();

}  // namespace

// The texture belongs to the context that made it; DeleteTexture deletes it there.
CBitmapExMivo::~CBitmapExMivo() = default;

// The smallest power of two from 2 up that holds n: 100 gives 128, and 1 gives 2. The bound on d
// keeps the doubling from overflowing an int.
int CBitmapExMivo::TextureSize(int n)
{
    int d = 2;
    while (d < n && d < (1 << 30))
        d *= 2;
    return d;
}

// The context that made the texture must be current. Clearing the name makes a second call do
// nothing.
void CBitmapExMivo::DeleteTexture()
{
    if (m_Texture) {
        const GLuint t = m_Texture;
        glDeleteTextures(1, &t);
    }
    m_Texture = 0;
}

namespace {

void Outline(const CVector& tl, const CVector& tr, const CVector& br, const CVector& bl)
{
    glBegin(GL_LINE_STRIP);
    glVertex3d(tl.x, tl.y, tl.z);
    glVertex3d(tr.x, tr.y, tr.z);
    glVertex3d(br.x, br.y, br.z);
    glVertex3d(bl.x, bl.y, bl.z);
    glVertex3d(tl.x, tl.y, tl.z);
    glEnd();
}

} // namespace

// A null holder draws nothing, a non-zero one is replayed, and zero asks for a new list whose
// number is stored there. On replay only the corners still matter, for the red outline; size,
// depth, transparency and modes are those of the compilation.
void CBitmapExMivo::DrawGL(int* listHolder, const CFacetGroup* relief, double width, double height,
                           CVector tl, CVector tr, CVector br, CVector bl, const CMatrix44* placement,
                           double depth, BYTE transparency, BYTE display3D, BYTE shaded)
{
    if (!listHolder)
        return;
    if (*listHolder != 0) {
        GLdouble colour[4];
        // Read before the replay, because the list may itself set a colour. A caller that has set
        // exactly pure red gets a thick red frame over the picture.
        glGetDoublev(GL_CURRENT_COLOR, colour);
        glCallList(static_cast<GLuint>(*listHolder));
        if (colour[0] == 1.0 && colour[1] == 0.0 && colour[2] == 0.0) {
            glColor3d(1, 0, 0);
            glLineWidth(3);
            Outline(tl, tr, br, bl);
            glLineWidth(1);
        }
        return;
    }
    const int W = m_Width, H = m_Height;
    const int D = TextureSize(W), E = TextureSize(H);

    const CVector a = tr - tl, b = bl - tl;
    // The corners' turning sense in XY tells the side: unturned, a = (W, 0) and b = (0, -H) give
    // -W x H, the front. The negated test below also sends a zero area to the outline. No list is
    // stored in that case, so the side is tested again at the next draw.
    const double facing = a.x * b.y - a.y * b.x;
    if (!(facing < 0.0)) {
        glDisable(GL_LIGHTING);
        glDisable(GL_DEPTH_TEST);
        Outline(tl, tr, br, bl);
        return;
    }
    const GLuint list = glGenLists(1);
    *listHolder = static_cast<int>(list);

    auto noTexture = [&]() {
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        glBegin(GL_POLYGON);
        glVertex3d(tl.x, tl.y, tl.z);
        glVertex3d(tr.x, tr.y, tr.z);
        glVertex3d(br.x, br.y, br.z);
        glVertex3d(bl.x, bl.y, bl.z);
        glEnd();
        glEndList();
    };

    if (display3D) {
        GLint maxSize = 0;
        glGetIntegerv(GL_MAX_TEXTURE_SIZE, &maxSize);
        std::vector<unsigned char> texels;
        // The padded size counts, not the picture's own: 3000 pixels across need a texture 4096
        // wide.
        bool ok = D <= maxSize && E <= maxSize;
        if (ok) {
            try {
                texels.assign(static_cast<size_t>(D) * static_cast<size_t>(E) * 4, 0);
            } catch (const std::bad_alloc&) {
                ok = false;
            }
        }
        if (!ok) {
            noTexture();
            return;
        }
        for (int i = 0; i < H; ++i) {
            for (int j = 0; j < W; ++j) {
                // Pixels are stored blue first and the texture wants red first; the fourth byte is
                // replaced by the uniform transparency. Row order is kept, so the first stored row
                // lies at texture coordinate 0, the lower edge.
                const unsigned char* p = &m_Pixels[static_cast<size_t>(i) * m_Stride + static_cast<size_t>(j) * 4];
                unsigned char* t = &texels[(static_cast<size_t>(i) * D + j) * 4];
                t[0] = p[2];
                t[1] = p[1];
                t[2] = p[0];
                t[3] = transparency;
            }
        }
        GLuint tex = 0;
        glGenTextures(1, &tex);
        // Kept for DeleteTexture. The name is overwritten here, so an earlier texture must have
        // been deleted along with its list.
        m_Texture = tex;
        glBindTexture(GL_TEXTURE_2D, tex);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, D, E, 0, GL_RGBA, GL_UNSIGNED_BYTE, texels.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        // Without mipmaps the default minifying filter would leave the texture incomplete and the
        // picture untextured.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_REPEAT);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_REPEAT);

        // The texture was loaded outside the list, which only binds it by name; the texture must
        // therefore live as long as the list.
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        glBindTexture(GL_TEXTURE_2D, tex);
        glEnable(GL_TEXTURE_2D);
        glDisable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        if (!shaded) {
            // The picture fills only the lower corner of the padded texture: a width of 100 in 128
            // ends at u = 0.78125.
            const float u = static_cast<float>(W) / D, v = static_cast<float>(H) / E;
            glBegin(GL_QUADS);
            glTexCoord2f(0, v);
            glVertex3f(static_cast<float>(tl.x), static_cast<float>(tl.y), static_cast<float>(tl.z));
            glTexCoord2f(u, v);
            glVertex3f(static_cast<float>(tr.x), static_cast<float>(tr.y), static_cast<float>(tr.z));
            glTexCoord2f(u, 0);
            glVertex3f(static_cast<float>(br.x), static_cast<float>(br.y), static_cast<float>(br.z));
            glTexCoord2f(0, 0);
            glVertex3f(static_cast<float>(bl.x), static_cast<float>(bl.y), static_cast<float>(bl.z));
            glEnd();
        } else {
            const double sx = width / W, sy = height / H;
            // The same grey weights and depth rule as Image_Build_Relief, so the view agrees with
            // the mesh: at depth 4, grey 51 lies at -3.2 and white at 0.
            auto z = [&](int c, int r) {
                const unsigned char* p = &m_Pixels[static_cast<size_t>(r) * m_Stride + static_cast<size_t>(c) * 4];
                const int g = (30 * p[2] + 59 * p[1] + 11 * p[0]) / 100;
                return -(1.0 - g / 255.0) * depth;
            };
            auto vertex = [&](int c, int r) {
                CVector p(c * sx, r * sy, z(c, r));
                if (placement)
                    p.Transform(*placement);
                glTexCoord2d(static_cast<double>(c) / D, static_cast<double>(r) / E);
                glVertex3d(p.x, p.y, p.z);
            };
            // One strip joins each row to the next, so the pair needs r + 1 to exist; a picture
            // one row high draws nothing here.
            for (int r = 0; r + 1 < H; ++r) {
                glBegin(GL_QUAD_STRIP);
                for (int c = 0; c < W; ++c) {
                    vertex(c, r);
                    vertex(c, r + 1);
                }
                glEnd();
            }
        }
        glDisable(GL_TEXTURE_2D);
        glDisable(GL_DEPTH_TEST);
        glEndList();
        return;
    }
    if (shaded) {
        glNewList(list, GL_COMPILE_AND_EXECUTE);
        glEnable(GL_LIGHTING);
        glEnable(GL_DEPTH_TEST);
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        // Saves the light model and colour material settings changed below. Lighting was enabled
        // before the push, so the pop brings it back on and it has to be switched off explicitly
        // afterwards.
        glPushAttrib(GL_LIGHTING_BIT);
        glColor4ub(127, 127, 127, transparency);
        glColorMaterial(GL_FRONT_AND_BACK, GL_AMBIENT);
        glEnable(GL_COLOR_MATERIAL);
        glLightModeli(GL_LIGHT_MODEL_TWO_SIDE, 1);
        if (relief) {
            for (int t = 0; t < relief->GetFacetCount(); ++t) {
                const CFacet& f = relief->GetFacet(t);
                // Facets with fewer than three vertices are skipped, and of larger ones only the
                // first three are drawn. Positions are used as they stand, so the relief must
                // already be placed; the placement argument is not applied here.
                if (f.GetCount() < 3)
                    continue;
                glBegin(GL_TRIANGLES);
                for (int k = 0; k < 3; ++k) {
                    const int v = static_cast<int>(f.m_Ids[k]);
                    CVector n(0.0, 0.0, 1.0);
                    relief->GetVertexNormal(v, &n);
                    const CVector& p = relief->GetVertex(v).m_Position;
                    glNormal3f(static_cast<float>(n.x), static_cast<float>(n.y), static_cast<float>(n.z));
                    glVertex3f(static_cast<float>(p.x), static_cast<float>(p.y), static_cast<float>(p.z));
                }
                glEnd();
            }
        }
        glDisable(GL_COLOR_MATERIAL);
        glPopAttrib();
        glDisable(GL_DEPTH_TEST);
        glDisable(GL_LIGHTING);
        glEndList();
        return;
    }
    glNewList(list, GL_COMPILE_AND_EXECUTE);
    glDisable(GL_LIGHTING);
    glDisable(GL_DEPTH_TEST);
    Outline(tl, tr, br, bl);
    glEndList();
}

CImageElem::CImageElem() : m_Origin(0.0, 0.0, 0.0) {}

// Scaling comes before the size is chosen, so the default size is the pixel count after scaling.
// The given size is used only when both lengths are non-zero; a zero in either one falls back to
// the pixels for both.
CImageElem::CImageElem(const char* file, const CVector* origin, const double* sizeXY, BYTE proportional,
                       BYTE transparency, BYTE percent, BYTE invert)
    : CImageElem()
{
    m_FileName = file ? file : "";
    m_Picture.Load(file);
    if (m_Picture.HasPixels()) {
        m_ScalePercent = percent > 100 ? 100 : percent;
        if (m_ScalePercent < 100) {
            // The mode has to be set before Scale, which follows it directly.
            m_Picture.m_ResampleMode = 2;
            m_Picture.Scale(m_ScalePercent, m_ScalePercent);
        }
        if (invert)
            m_Picture.InvertColors();
    }
    if (origin)
        m_Origin = *origin;
    if (sizeXY && sizeXY[0] != 0 && sizeXY[1] != 0) {
        m_SizeX = sizeXY[0];
        m_SizeY = sizeXY[1];
    } else {
        m_SizeX = m_Picture.m_Width;
        m_SizeY = m_Picture.m_Height;
    }
    m_Proportional = proportional;
    m_Transparency = transparency;
}

CImageElem::~CImageElem()
{
    delete m_Relief;
}

// List and texture go together, since the list binds the texture by name. The context that owns
// them must be current.
void CImageElem::FreeGlResources()
{
    m_Picture.DeleteTexture();
    if (m_List)
        glDeleteLists(static_cast<GLuint>(m_List), 1);
    m_List = 0;
}

// Storing writes the opening tag itself, while loading expects the list reader to have consumed
// it. The relief and the file name are not part of the record.
void CImageElem::Serialize(CArchive& ar)
{
    CString line;
    if (ar.IsStoring()) {
        ar.WriteString("<GRIMAGE>\n");
        ar.WriteString("<Version=\"1.0\">\n");
        line.Format("<Origine X=\"%.18g\" Y=\"%.18g\" Z=\"%.18g\">\n", m_Origin.x, m_Origin.y, m_Origin.z);
        ar.WriteString(line);
        line.Format("<Size X=\"%.18g\" Y=\"%.18g\" Z=\"%.18g\">\n", m_SizeX, m_SizeY, m_SizeZ);
        ar.WriteString(line);
        line.Format("<Properties Transparency=\"%ud\" Propotionnal=\"%d\" Display3D=\"%d\">\n",
                    static_cast<unsigned>(m_Transparency), m_Proportional, m_Display3D);
        ar.WriteString(line);
        if (m_Picture.HasPixels()) {
            ar.WriteString(" <FILE_DATA version=\"1.0\">\n");
            // The length counts the 32-bit pixels, the headers and the palette; the 24-bit BMP
            // image fills its start, zeros the rest.
            const size_t n = m_Picture.GetPixelSize() + 54 + 4 * static_cast<size_t>(m_Picture.m_PaletteCount);
            std::vector<BYTE> data(n, 0);
            const std::vector<BYTE> bmp = m_Picture.SaveToBmpImage();
            std::memcpy(data.data(), bmp.data(), std::min(bmp.size(), n));
            // The length goes out low byte first, as the loader rebuilds it: 20054 is written as
            // 86, 78, 0, 0.
            const BYTE size[4] = {static_cast<BYTE>(n), static_cast<BYTE>(n >> 8), static_cast<BYTE>(n >> 16),
                                  static_cast<BYTE>(n >> 24)};
            ar.Write(size, 4);
            ar.Write(data.data(), static_cast<UINT>(n));
            ar.WriteString("\n </FILE_DATA>\n");
        }
        ar.WriteString("</GRIMAGE>\n");
        return;
    }
    // After the "<GRIMAGE>" line: up to the first line of no known kind ("</GRIMAGE>"). A
    // record of the older form holds the size line alone.
    while (ar.ReadString(line)) {
        const char* s = line.GetString();
        if (std::strncmp(s, "<Version", 8) == 0)
            continue;
        if (line.Find("<Origine") >= 0) {
            // All three numbers are needed; with fewer, the origin stays as it was.
            double v[3] = {m_Origin.x, m_Origin.y, m_Origin.z};
            if (Read_Doubles(s, v) >= 3)
                m_Origin = CVector(v[0], v[1], v[2]);
            continue;
        }
        if (line.Find("<Size") >= 0) {
            double v[3] = {m_SizeX, m_SizeY, m_SizeZ};
            if (Read_Doubles(s, v) >= 3) {
                m_SizeX = v[0];
                m_SizeY = v[1];
                m_SizeZ = v[2];
            }
            continue;
        }
        if (line.Find("<Properties") >= 0) {
            // Preset with the present values because the count read is not checked. The
            // transparency is clamped before the cast, so 300 becomes 255 and does not wrap to 44.
            int v[3] = {m_Transparency, m_Proportional, m_Display3D};
            Read_Ints(s, v);
            m_Transparency = static_cast<BYTE>(std::max(0, std::min(255, v[0])));
            m_Proportional = v[1];
            m_Display3D = v[2];
            continue;
        }
        if (line.Find("<FILE_DATA") >= 0) {
            BYTE size[4] = {0, 0, 0, 0};
            if (ar.Read(size, 4) != 4) {
                Record_SetFailed();
                break;
            }
            const DWORD n = size[0] | (size[1] << 8) | (size[2] << 16) | (static_cast<DWORD>(size[3]) << 24);
            // A length beyond what the file still holds refuses the picture.
            if (n > ar.GetBytesLeft()) {
                Record_SetFailed();
                break;
            }
            // Allocated only once the length is known to fit in the rest of the file, so a damaged
            // length cannot ask for up to 4 GB.
            std::vector<BYTE> data(n);
            if (n && ar.Read(data.data(), n) != n) {
                Record_SetFailed();
                break;
            }
            m_Picture.LoadFromBmpImage(data.data(), data.size());
            CString skip;
            // The first read takes the line break written after the binary data, the second the
            // closing FILE_DATA line.
            ar.ReadString(skip);
            ar.ReadString(skip);
            continue;
        }
        break;
    }
    InvalidateBox();
}

// Does nothing for an element of another type. The self test matters because the relief is deleted
// before the source's is copied. The relief is duplicated, so each element deletes its own, and
// the source's list and texture are not taken over.
void CImageElem::CopyGeometry(const CGraphicElem& other)
{
    const CImageElem* o = dynamic_cast<const CImageElem*>(&other);
    if (!o || o == this)
        return;
    m_Origin = o->m_Origin;
    m_SizeX = o->m_SizeX;
    m_SizeY = o->m_SizeY;
    m_SizeZ = o->m_SizeZ;
    m_Transparency = o->m_Transparency;
    m_Display3D = o->m_Display3D;
    m_Proportional = o->m_Proportional;
    m_Picture.SetPixels(o->m_Picture.m_Width, o->m_Picture.m_Height, o->m_Picture.m_Pixels);
    delete m_Relief;
    m_Relief = o->m_Relief ? new CFacetGroup(*o->m_Relief) : nullptr;
    CopyBase(other);
}

// The new element belongs to the caller. It starts without a display list and compiles its own at
// its first GL draw.
CGraphicElem* CImageElem::Clone()
{
    CImageElem* e = new CImageElem();
    e->CopyGeometry(*this);
    e->GetAttributes().CopyFrom(m_Attributes);
    return e;
}

void CImageElem::Transform(const CMatrix44& m)
{
    // Only the origin goes through the matrix; the sizes stay as they are, along X and Y. The
    // cached box no longer fits and is dropped.
    m_Origin.Transform(m);
    InvalidateBox();
}

void CImageElem::DrawGDI(CDocDrawState*, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    DrawPictureGDI(m_Picture, dc, drawType, ElemPlacement(m_Attributes, *view), m_Origin, m_SizeX, m_SizeY,
                   m_Transparency, m_Display3D != 0 ? 1 : 0);
}

void CImageElem::DrawGL(const CMatrix44*, int)
{
    // Tested before the frame is pushed, so this return leaves the push and pop balanced.
    if (!m_Picture.HasPixels())
        return;
    GLPushElemFrame(this);
    const CVector o = m_Origin;
    const CVector tl = o + CVector(0.0, m_SizeY, 0.0), tr = o + CVector(m_SizeX, m_SizeY, 0.0),
                  br = o + CVector(m_SizeX, 0.0, 0.0), bl = o;
    CMatrix44 place;
    place.SetIdentity();
    // The heights of the textured relief are computed from (0, 0), so they need this shift to the
    // origin; the corners above already include it.
    place.SetTranslation(o.x, o.y, o.z);
    m_Picture.DrawGL(&m_List, m_Relief, m_SizeX, m_SizeY, tl, tr, br, bl, &place, m_SizeZ, m_Transparency,
                     m_Display3D != 0 ? 1 : 0, GetShadedMode());
    GLPopElemFrame();
}

// A hit is all or nothing: 0 inside the projected rectangle, GEOM_UNSET outside, with no distance
// to its edges. The nearest point is set to the untransformed origin in both cases.
double CImageElem::PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int)
{
    CMatrix44 m;
    if (view)
        m = *view;
    if (CReferentiel* ref = m_Attributes.GetReferential())
        m = ref->GetLocalToWorld() * m;
    CVector c[4] = {m_Origin, m_Origin + CVector(m_SizeX, 0.0, 0.0), m_Origin + CVector(m_SizeX, m_SizeY, 0.0),
                    m_Origin + CVector(0.0, m_SizeY, 0.0)};
    for (CVector& p : c)
        p.Transform(m);
    const double px = pick[0], py = pick[1];
    bool inside = false;
    // Even-odd rule: each edge crossing the pick's height to its right flips the answer. For a
    // square from 0 to 10 and the pick (5, 5), only the edge at x = 10 counts, so it is inside.
    // Edges level in Y fail the first test, which keeps the division away from zero.
    for (int i = 0, j = 3; i < 4; j = i++)
        if ((c[i].y > py) != (c[j].y > py) && px < (c[j].x - c[i].x) * (py - c[i].y) / (c[j].y - c[i].y) + c[i].x)
            inside = !inside;
    if (nearest)
        *nearest = m_Origin;
    return inside ? 0.0 : GEOM_UNSET;
}

BYTE CImageElem::GetType()
{
    return 13;
}

BYTE CImageElem::TestBox(const CVector& min, const CVector& max)
{
    // The box is computed on demand; code that moves the element only has to invalidate it.
    if (!m_BoxValid)
        ComputeBox();
    return static_cast<BYTE>(BoxesOverlap(m_BoxMin, m_BoxMax, min, max));
}

void CImageElem::ComputeBox()
{
    // Two opposite corners are enough because the rectangle lies along X and Y. The box is flat at
    // the origin's Z: the relief depth m_SizeZ is not included.
    ResetBox();
    ExtendBox(m_Origin.x, m_Origin.y, m_Origin.z);
    ExtendBox(m_Origin.x + m_SizeX, m_Origin.y + m_SizeY, m_Origin.z);
    m_BoxValid = 1;
}
