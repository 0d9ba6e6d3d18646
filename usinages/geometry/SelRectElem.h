// Light elements shown over the drawing and never stored, picked or selected: the
// rubber-band rectangle of a window selection and the infinite construction line.
#pragma once

#include "base/wintypes.h"
#include "geometry/GraphicElem.h"

class CGeometrie;

class CSelRectElem : public CGraphicElem {
    DECLARE_DYNAMIC(CSelRectElem)
public:
    CSelRectElem(int left, int top, int right, int bottom);
    ~CSelRectElem() override;

    void SetRect(int left, int top, int right, int bottom, int dashed, COLORREF outline, COLORREF fill,
                 BYTE outlineAlpha, BYTE fillAlpha);
    const RECT& GetRect() const { return m_Rect; }
    int IsDashed() const { return m_Dashed; }
    COLORREF GetOutlineColor() const { return m_OutlineColor; }
    COLORREF GetFillColor() const { return m_FillColor; }
    BYTE GetOutlineAlpha() const { return m_OutlineAlpha; }
    BYTE GetFillAlpha() const { return m_FillAlpha; }

    void Serialize(CArchive& ar) override;
    void CopyGeometry(const CGraphicElem& other) override;
    CGraphicElem* Clone() override;
    void Transform(const CMatrix44& m) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    void DrawAlt(const CMatrix44* view, int drawType) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    BYTE GetType() override;
    int IsContourElement() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;

private:
    RECT m_Rect;
    int m_Dashed;
    COLORREF m_OutlineColor;
    COLORREF m_FillColor;
    BYTE m_OutlineAlpha;
    BYTE m_FillAlpha;
};

class CConstrLineElem : public CGraphicElem {
    DECLARE_DYNAMIC(CConstrLineElem)
public:
    CConstrLineElem(const CVector& point, const CVector& direction);
    // Through the element's start point, towards its end point.
    explicit CConstrLineElem(CGeometrie* elem);
    ~CConstrLineElem() override;

    const CVector& GetPoint() const { return m_Point; }
    const CVector& GetDirection() const { return m_Direction; }

    void Serialize(CArchive& ar) override;
    void CopyGeometry(const CGraphicElem& other) override;
    CGraphicElem* Clone() override;
    void Transform(const CMatrix44& m) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    void DrawAlt(const CMatrix44* view, int drawType) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest, int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    BYTE GetType() override;
    int IsContourElement() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;

private:
    CVector m_Point;
    CVector m_Direction;
};

// Rubber-band feedback of the OpenGL view: the previous rectangle (none at the first move)
// and the new one drawn into the front buffer with the XOR colour operation, so that the
// first erases the outline left by the last call.
void DrawGLRubberBand(CSelRectElem* previous, CSelRectElem* current);
