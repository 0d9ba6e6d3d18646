// Dimension element (type code 10): linear, angular and radius or diameter dimensions of
// one or two measured elements, with their drawn elements and formatted text.
#pragma once

#include "base/CString.h"
#include "base/collections.h"
#include "geometry/GraphicElem.h"
#include "geometry/GrElemTree.h"

class CGeometrie;
class ElPick;

// Kinds of a dimension.
enum {
    DIM_LINEAR = 0,      // linear, not yet placed
    DIM_ANGULAR = 1,
    DIM_RADIUS = 2,      // radius or diameter
    DIM_VERTICAL = 3,    // measures the Y difference
    DIM_HORIZONTAL = 4,  // measures the X difference
    DIM_ALIGNED = 5,
};

class CDimension_type : public CGraphicElem {
    DECLARE_SERIAL(CDimension_type)
public:
    CDimension_type();
    // One measured element (a segment gives a linear, an arc a radius dimension).
    CDimension_type(CGraphicElem* elem, const CVector& picked, const CVector& textPos);
    // Two measured elements (either may be none), ordered point, segment, arc.
    CDimension_type(CGraphicElem* first, CGraphicElem* second, const CVector& p1, const CVector& p2,
                    const CVector& textPos);
    ~CDimension_type() override;

    // Recomputes points, value, drawn elements and text; chooseKind picks the kind anew.
    void Compute(const CVector& textPos, bool chooseKind);
    // Builds the display text from the value and the options.
    void FormatText();
    void CopyFrom(const CDimension_type& other);
    CDimension_type* Duplicate();

    // "<DIMENSION>" record; loading reads the lines after "<DIMENSION>".
    void Serialize(CArchive& ar) override;
    void CopyGeometry(const CGraphicElem& other) override;
    CGraphicElem* Clone() override;
    void Transform(const CMatrix44& m) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    BYTE GetType() override;
    int IsContourElement() override;
    void AddTransformedCopy(CGrElemTree* tree, const CMatrix44* m) override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void ComputeBox() override;

    CGraphicElem* GetFirstRef() const { return m_Ref1; }
    CGraphicElem* GetSecondRef() const { return m_Ref2; }
    const CVector& GetTextPosition() const { return m_TextPos; }
    const CVector& GetFirstPoint() const { return m_P1; }
    const CVector& GetSecondPoint() const { return m_P2; }
    CGrElemTree& GetDrawnElems() { return m_Drawn; }
    const CVector& GetTextAnchor() const { return m_TextAnchor; }
    double GetValue() const { return m_Value; }
    const CString& GetDisplayText() const { return m_DisplayText; }
    double GetTextAngle() const { return m_TextAngle; }
    signed char GetTextJustification() const { return m_TextJust; }
    signed char GetRefCount() const { return m_RefCount; }

    // Options (the edit dialog writes them, then runs Compute).
    CString m_Template;
    signed char m_Kind;
    signed char m_Decimals;
    signed char m_TolKind;  // 0 none, 1 plus and minus, 2 symmetric, 3 limits, 4 fit text
    double m_TolUpper;
    double m_TolLower;
    CString m_FitText;
    signed char m_AngleUnit;  // 0 degrees-minutes-seconds, 1 degrees, 2 radians, 3 grads
    signed char m_Prefix;     // 0 none, 1 radius, 2 diameter
    signed char m_Quadrant;
    BYTE m_Ext1Shown;
    BYTE m_Ext2Shown;
    signed char m_Arrow1;     // 0 inside, 1 outside, 2 none
    signed char m_Arrow2;

private:
    void Flatten(CGraphicElem* first, CGraphicElem* second);
    void LayoutLinear(CVector p1, CVector p2, CVector t, bool chooseKind);
    void LayoutAngular(CGeometrie* s1, CGeometrie* s2, const CVector& p1, const CVector& p2,
                       const CVector& t, bool chooseKind);
    void LayoutRadius(CGeometrie* arc, const CVector& t);
    // Arrows and extension lines of a linear or angular dimension line.
    void AddArrowsAndExtensions(CGeometrie* line, const CVector& p1, const CVector& p2);
    void SetJustificationFromLine(CGeometrie* line, const CVector& t);

    CGraphicElem* m_Ref1;
    CGraphicElem* m_Ref2;
    CVector m_TextPos;
    CVector m_P1;
    CVector m_P2;
    CGrElemTree m_Drawn;
    CVector m_TextAnchor;
    double m_Value;
    CString m_DisplayText;
    signed char m_TextJust;
    double m_TextAngle;
    signed char m_RefCount;
};

// The dimension for one or two picks (picks of dimensions and texts are taken out of the
// list first), or none; made tells whether one was made.
CDimension_type* CreateDimensionFromPicks(CTypedPtrList<CPtrList, ElPick*>* picks, const CVector& textPos,
                                          bool* made);

// The real-number text of the post-processing host's rules, as the dimension texts use it
// (the format installed with SetRealTextFormat).
CString Format_Real_Text(double value, int decimals, char decimalChar);
