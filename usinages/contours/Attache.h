// A tab: a holding bridge left on a cut-out contour, drawn as its outline elements.
#pragma once

#include <vector>

#include "geometry/GraphicElem.h"
#include "geometry/GrElemTree.h"

class CGeometrie;

class COneAttache : public CGraphicElem {
    DECLARE_DYNAMIC(COneAttache)
public:
    // Every field zero.
    COneAttache();
    // Width and height in millimetres, slope in degrees from the vertical.
    COneAttache(double width, double height, double slope, int type);
    // Deletes the outline elements.
    ~COneAttache() override;

    // Copies type, width, height, param and elnum (not slope).
    void CopyValues(const COneAttache& other);
    // Appends a transformed copy of every outline element to the target, in order.
    void AddOutlineCopies(CGrElemTree* target, const CMatrix44* m);
    // Rebuilds the outline on an operation's contour: the foot on the contour (on the second
    // contour where that one starts lower), the top raised by the height and the flanks
    // between them. No contour: no outline.
    void PlaceOnContours(CGrElemTree* contour, CGrElemTree* secondContour);

    // The outline elements (owned by the tab).
    CGrElemTree& GetOutline() { return m_Outline; }
    double GetWidth() const { return m_Width; }
    void SetWidth(double w) { m_Width = w; }
    double GetHeight() const { return m_Height; }
    void SetHeight(double h) { m_Height = h; }
    double GetParam() const { return m_Param; }
    void SetParam(double p) { m_Param = p; }
    double GetSlope() const { return m_Slope; }
    void SetSlope(double s) { m_Slope = s; }
    int GetTabType() const { return m_Type; }
    void SetTabType(int t) { m_Type = t; }
    int GetElnum() const { return m_Elnum; }
    void SetElnum(int n) { m_Elnum = n; }

    // The "<one_tab>" record.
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
    void ComputeBox() override;

private:
    void DeleteOutline();
    // Segments of the flank that rises from the foot's start (or, fromEnd, its end) to the
    // top over the run r.
    void AddFlank(const std::vector<CGeometrie*>& foot, bool fromEnd, double r, double z0);

    CGrElemTree m_Outline;
    double m_Width;
    double m_Height;
    double m_Param;
    double m_Slope;
    int m_Type;
    int m_Elnum;
};
