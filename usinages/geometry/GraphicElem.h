// Base of every object a document can show: attributes, cached box, id, mark, marker word,
// and the first half of the element protocol (drawing, picking, type, copying, box).
#pragma once

#include <cstdio>

#include "base/CObject.h"
#include "geometry/Attributes.h"
#include "geometry/Vector.h"

class CArchive;
class CDC;
class CGrElemTree;
class CMatrix44;
class CPenAndLStyles;
class CReferentiel;
class CSpline_type;
class CDocDrawState;
class CGeometrie;

// Marker word value meaning "no value".
constexpr int ELEM_MARKER_NONE = 16777216;

// Box relation codes of TestBox and TestBoxWith.
enum {
    BOX_INSIDE = 0,
    BOX_DISJOINT = 1,
    BOX_OVERLAP = 2,
};

class CGraphicElem : public CObject {
    DECLARE_DYNAMIC(CGraphicElem)
public:
    ~CGraphicElem() override;

    // Reads or writes the element's text record.
    void Serialize(CArchive& ar) override = 0;

    // Copies another element's whole state into this one (same class).
    virtual void CopyGeometry(const CGraphicElem& other) = 0;
    // A new element with the same geometry and attributes.
    virtual CGraphicElem* Clone() = 0;
    // Transforms in place, coordinates and translation.
    virtual void Transform(const CMatrix44& m) = 0;

    // Draws through GDI, OpenGL or not at all, by the application's display mode;
    // 0 for an unknown mode.
    virtual BYTE Draw(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType);
    // Drawing of each class; the base draws nothing.
    virtual void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType);
    virtual void DrawGL(const CMatrix44* view, int drawType);
    virtual void DrawAlt(const CMatrix44* view, int drawType);
    // On-screen distance in pixels from a pick position; 999999999999 when not hit.
    virtual double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                                int pickSize) = 0;
    // Window selection test: 1 selected, 0 not; the base selects nothing.
    virtual int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point);
    // Type code (1 point, 2 segment, ... 110 frame).
    virtual BYTE GetType() = 0;
    // 1 for elements that can form contours.
    virtual int IsContourElement();
    // The element as a shape, or none (what dynamic_cast to CGeometrie gives, at the cost of
    // a call).
    virtual CGeometrie* AsGeometrie();
    // Appends a transformed clone to the tree; the base appends nothing.
    virtual void AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m);
    // Writes the element as a DXF entity; the base writes nothing.
    virtual void WriteDXF(CPenAndLStyles* styles, FILE* file);
    // Re-expresses the coordinates in another frame; the base does nothing.
    virtual void ChangeReferential(CReferentiel* ref);
    // Copies mark, id, box cache, marker word and attributes.
    virtual void CopyBase(const CGraphicElem& other);
    // Relation of the element's box to the given box: BOX_INSIDE, BOX_DISJOINT, BOX_OVERLAP.
    virtual BYTE TestBox(const CVector& min, const CVector& max) = 0;
    // Computes the cached box; the base box is the origin alone.
    virtual void ComputeBox();
    // The straight cubic spline from the element's start to its end, with its attributes;
    // none for elements without ends or when the spline library fails.
    CSpline_type* ToSpline();

    CAttributes& GetAttributes() { return m_Attributes; }
    const CAttributes& GetAttributes() const { return m_Attributes; }

    // Box corners of no extent: min +DBL_MAX, max -DBL_MAX. The valid flag is untouched.
    void ResetBox();
    void ExtendBox(double x, double y, double z);
    // Box in the element's own coordinates (computed when invalid).
    void GetLocalBox(CVector* min, CVector* max);
    // Box in world coordinates through the element's frame, then through m when given.
    void GetBoundingBox(CVector* min, CVector* max, const CMatrix44* m = nullptr);
    // Box relation of this element's box to the other's, in own coordinates.
    BYTE TestBoxWith(const CGraphicElem& other);
    // XY gap between this element's box and the given box; 0 unless they are disjoint.
    double GetBoxGap(const CVector& min, const CVector& max);
    // Turn from this element into the next: 1 left, -1 right, 0 straight on. The angle
    // (when asked for) is the deflection; GetCornerTurn reports the enclosed angle instead.
    signed char GetTurnDirection(const CGraphicElem& next, double* angle = nullptr);
    signed char GetCornerTurn(const CGraphicElem& next, double* angle = nullptr);

    bool IsBoxValid() const { return m_BoxValid != 0; }
    // Marks the box for recomputation.
    void InvalidateBox() { m_BoxValid = 0; }

    int GetMark() const { return m_Mark; }
    void SetRole(int mark) { m_Mark = mark; }
    int GetMarker() const { return m_Marker; }
    void SetMarker(int marker) { m_Marker = marker; }
    int GetId() const { return m_Id; }
    void SetId(int id) { m_Id = id; }

protected:
    CGraphicElem();
    CGraphicElem(const CGraphicElem&) = delete;
    CGraphicElem& operator=(const CGraphicElem&) = delete;

    CAttributes m_Attributes;
    int m_BoxValid;
    int m_Marker;
    CVector m_BoxMin;
    CVector m_BoxMax;
    int m_Mark;
    int m_Id;
};

// Free box helpers: a value replaces the minimum only when strictly smaller, the maximum
// only when strictly larger.
void Box_Reset(CVector& min, CVector& max);
void Box_Extend(CVector& min, CVector& max, const CVector& p);
