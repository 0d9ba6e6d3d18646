/*
 * Keeps an element's colour, layer, line style, visibility and frame pointer together, with a
 * derived flag telling whether one of the three indexes differs from -1. The setters and the copy
 * recompute that flag, and the storing side of Serialize uses it to decide what to write. Both
 * matrix queries go through the same fallback, from the stored frame to the active document's
 * default one, and give the identity when neither exists.
 */
#include "geometry/Attributes.h"

#include "base/CArchive.h"
#include "base/CString.h"
#include "geometry/ActiveDocument.h"
#include "expressions/RecordReaders.h"
#include "geometry/Layers.h"
#include "geometry/Matrix44.h"
#include "geometry/Referentiel.h"

CAttributes::CAttributes()
    : m_Color(-1), m_Layer(-1), m_LineStyle(-1), m_DisplayRole(0), m_HasOwn(false),
      m_Visible(true), m_Ref(nullptr)
{
}

CAttributes::CAttributes(const CAttributes& other) : CAttributes()
{
    CopyFrom(other);
}

CAttributes& CAttributes::operator=(const CAttributes& other)
{
    CopyFrom(other);
    return *this;
}

// The display role is left as it was: a newly constructed copy has the default 0, while an
// assigned record keeps its own.
void CAttributes::CopyFrom(const CAttributes& other)
{
    m_Color = other.m_Color;
    m_Layer = other.m_Layer;
    m_LineStyle = other.m_LineStyle;
    m_Visible = other.m_Visible;
    m_Ref = other.m_Ref;
    UpdateHasOwn();
}

void CAttributes::Set(int color, int layer, int lineStyle, CReferentiel* ref)
{
    m_Color = color;
    m_Layer = layer;
    m_LineStyle = lineStyle;
    m_Ref = ref;
    m_Visible = true;
    UpdateHasOwn();
}

void CAttributes::Reset()
{
    *this = CAttributes();
    // The assignment above goes through CopyFrom, which skips the display role, so it is cleared
    // separately.
    m_DisplayRole = 0;
}

void CAttributes::SetColor(int color)
{
    m_Color = color;
    UpdateHasOwn();
}

void CAttributes::SetLayer(int layer)
{
    m_Layer = layer;
    UpdateHasOwn();
}

void CAttributes::SetLineStyle(int lineStyle)
{
    m_LineStyle = lineStyle;
    UpdateHasOwn();
}

CReferentiel* CAttributes::GetEffectiveReferential() const
{
    if (m_Ref)
        return m_Ref;
    CActiveDocument* doc = GetActiveDocument();
    return doc ? doc->GetDefaultRef() : nullptr;
}

void CAttributes::GetRefMatrix(CMatrix44* out) const
{
    CReferentiel* ref = GetEffectiveReferential();
    if (ref)
        *out = ref->GetLocalToWorld();
    else
        out->SetIdentity();
}

void CAttributes::GetRefInverse(CMatrix44* out) const
{
    CReferentiel* ref = GetEffectiveReferential();
    if (ref)
        *out = ref->GetWorldToLocal();
    else
        out->SetIdentity();
}

void CAttributes::GetLayerName(CString& out) const
{
    out.Empty();
    if (GetActiveDocument())
        ::GetLayerName(m_Layer, out);
}

void CAttributes::Serialize(CArchive& ar)
{
    if (ar.IsStoring()) {
        // With no index set and no frame, nothing is written, not even an empty block.
        if (!m_HasOwn && !m_Ref)
            return;
        ar.WriteString("<ATTRIBUTES V=\"2.0\">\n");
        CString line;
        if (m_HasOwn) {
            line.Format("<ATT_VALUES COLOR=\"%d\", LAYER=\"%d\", LSTYLE=\"%d\"/>\n", m_Color,
                        m_Layer, m_LineStyle);
            ar.WriteString(line);
        }
        // A frame numbered 0 gets no line.
        if (m_Ref && m_Ref->GetNumber() != 0) {
            line.Format("<REFERENTIEL ID=\"%d\"/>\n", m_Ref->GetNumber());
            ar.WriteString(line);
        }
        ar.WriteString("</ATTRIBUTES>\n");
        return;
    }

    CString line;
    while (ar.ReadString(line)) {
        if (line.Find("</ATTRIBUTES>") >= 0) {
            UpdateHasOwn();
            return;
        }
        if (line.Find("<ATT_VALUES") >= 0) {
            // Seeded with the current values, so an index that Read_Ints leaves untouched keeps
            // what it had.
            int values[3] = {m_Color, m_Layer, m_LineStyle};
            Read_Ints(line, values);
            m_Color = values[0];
            m_Layer = values[1];
            m_LineStyle = values[2];
        } else if (line.Find("<REFERENTIEL") >= 0) {
            int number = 0;
            Read_Int(line, number);
            CActiveDocument* doc = GetActiveDocument();
            // The block holds the frame's number only, so the pointer is looked up in the active
            // document; without a document the record has no frame.
            m_Ref = doc ? doc->GetElemByNum(number) : nullptr;
        }
    }
}
