// Drawing of the tool-path elements: moves coloured by feed, technology records that set
// the feed and the pen for the moves that follow.
#include <cmath>

#include "geometry/DocDrawState.h"
#include "geometry/ElemDraw.h"
#include "geometry/Goto_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Tech_infos_type.h"
#include "gl/wgl.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"

namespace {

constexpr GLbitfield kMaskLines = 0x4B25;

// Compares addresses, so a different pen with the same look does not count.
bool HoldsDedicatedPen(CDocDrawState* doc, CDC* dc)
{
    return doc && dc && dc->GetCurrentPen() == &doc->GetDedicatedPen();
}

} // namespace

void CGoto_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType)
{
    if (!dc || !view)
        return;
    CVector start = m_Start, end;
    GetEndPoint(end.x, end.y, end.z);
    // Moves shorter than 0.0005 are skipped before any pen is touched.
    if (start.Dist(end) < 0.0005)
        return;
    int type = drawType & 0xFF;
    // Type 0 survives only while the dedicated pen is selected; otherwise it becomes 1, as do
    // types such as 11, so the move is coloured by feed.
    if (type != 2 && type != 3 && type != 8 && !(type == 0 && HoldsDedicatedPen(doc, dc)))
        type = 1;
    CPen* oldPen = nullptr;
    if (doc && doc->GetCurrentFeed() != m_Speed) {
        // The document's feed is replaced just for the pen choice, then restored, so the next move
        // compares against the feed of the last technology record. A move at that same feed keeps
        // the pen already selected.
        const double saved = doc->GetCurrentFeed();
        doc->SetCurrentFeed(m_Speed);
        oldPen = SelectPen(doc, dc, type);
        doc->SetCurrentFeed(saved);
    }
    const CMatrix44 m = ElemPlacement(m_Attributes, *view);
    CVector a, b;
    TransformPoint(start, m, a);
    TransformPoint(end, m, b);
    dc->MoveTo(static_cast<int>(a.x), static_cast<int>(a.y));
    dc->LineTo(static_cast<int>(b.x), static_cast<int>(b.y));
    if (oldPen)
        dc->SelectObject(oldPen);
}

void CGoto_type::DrawGL(const CMatrix44*, int drawType)
{
    CVector start = m_Start, end;
    GetEndPoint(end.x, end.y, end.z);
    if (start.Dist(end) < 0.0005)
        return;
    int type = drawType & 0xFF;
    if (type != 2 && type != 3 && type != 8)
        type = 1;
    glPushAttrib(kMaskLines);
    CDocDrawState* doc = GetCurrentUsinagesDoc();
    // When the feeds agree, the colour left by the preceding record is kept. Type 8 keeps the
    // current colour in every case.
    if (doc && doc->GetCurrentFeed() != m_Speed && type != 8) {
        const double saved = doc->GetCurrentFeed();
        doc->SetCurrentFeed(m_Speed);
        SetGLColorByType(this, type);
        doc->SetCurrentFeed(saved);
    }
    const bool frame = m_Attributes.GetReferential() != nullptr;
    if (frame) {
        CMatrix44 l2w;
        m_Attributes.GetRefMatrix(&l2w);
        glMatrixMode(GL_MODELVIEW);
        glPushMatrix();
        glMultMatrixd(l2w.m);
    }
    glBegin(GL_LINE_STRIP);
    glVertex3d(start.x, start.y, start.z);
    glVertex3d(end.x, end.y, end.z);
    glEnd();
    if (frame) {
        glMatrixMode(GL_MODELVIEW);
        glPopMatrix();
    }
    // Also returns the colour to that of the last technology record, ready for the next move.
    glPopAttrib();
}

void CTech_infos_type::DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44*, int drawType)
{
    int type = drawType & 0xFF;
    if (!doc || !dc || HoldsDedicatedPen(doc, dc) || type == 3)
        return;
    if (m_Kind == 0) {
        // Unlike in CGoto_type, this feed is not restored: it holds for the moves that follow.
        doc->SetCurrentFeed(m_Value);
        if (type == 0)
            type = 1;
    }
    // The pen stays selected for the moves that follow.
    SelectPen(doc, dc, type);
}

void CTech_infos_type::DrawGL(const CMatrix44*, int drawType)
{
    int type = drawType & 0xFF;
    CDocDrawState* doc = GetCurrentUsinagesDoc();
    if (!doc || type == 3 || type == 8)
        return;
    if (m_Kind == 0) {
        doc->SetCurrentFeed(m_Value);
        if (type == 0)
            type = 1;
    }
    // No glPushAttrib surrounds this, since the colour has to outlast the call and serve the
    // following moves.
    SetGLColorByType(this, type);
}
