// Display attributes of an element or an operation: colour, layer and line style indexes,
// the visible flag and the coordinate frame its coordinates are expressed in.
#pragma once

#include "base/wintypes.h"

class CArchive;
class CMatrix44;
class CReferentiel;
class CString;

class CAttributes {
public:
    // -1, -1, -1, display role 0, no own attributes, visible, no frame.
    CAttributes();
    // Copies colour, layer, line style, visible and frame; the display role is not copied.
    CAttributes(const CAttributes& other);
    CAttributes& operator=(const CAttributes& other);
    void CopyFrom(const CAttributes& other);

    // Stores the four values, makes the record visible and recomputes the has-own flag.
    void Set(int color, int layer, int lineStyle, CReferentiel* ref);
    // Back to the constructed state.
    void Reset();

    int GetColor() const { return m_Color; }
    int GetLayer() const { return m_Layer; }
    int GetLineStyle() const { return m_LineStyle; }
    void SetColor(int color);
    void SetLayer(int layer);
    void SetLineStyle(int lineStyle);
    // True when colour, layer and line style are not all -1.
    bool HasOwnAttributes() const { return m_HasOwn; }

    // Transient drawing mark (21 text under edit, 20 text under the cursor); never stored.
    int GetDisplayRole() const { return m_DisplayRole; }
    void SetDisplayRole(int role) { m_DisplayRole = role; }

    BYTE IsVisible() const { return m_Visible ? 1 : 0; }
    void SetVisible(bool visible) { m_Visible = visible; }

    // The stored frame, or none.
    CReferentiel* GetReferential() const { return m_Ref; }
    void SetReferential(CReferentiel* ref) { m_Ref = ref; }
    // The stored frame, else the active document's default frame (none without a document).
    CReferentiel* GetEffectiveReferential() const;
    // Local-to-world (world-to-local) matrix of the effective frame; identity without one.
    void GetRefMatrix(CMatrix44* out) const;
    void GetRefInverse(CMatrix44* out) const;

    // Name of the layer in the active document; empty for -1 or an unknown layer.
    void GetLayerName(CString& out) const;

    // The "<ATTRIBUTES V="2.0">" block. Loading starts after the opening line, which the
    // caller has consumed, with the record reset.
    void Serialize(CArchive& ar);

private:
    void UpdateHasOwn() { m_HasOwn = m_Color != -1 || m_Layer != -1 || m_LineStyle != -1; }

    int m_Color;
    int m_Layer;
    int m_LineStyle;
    int m_DisplayRole;
    bool m_HasOwn;
    bool m_Visible;
    CReferentiel* m_Ref;  // not owned
};
