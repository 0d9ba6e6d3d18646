// Text element (type code 14): lines of text at an anchor with height, angle,
// justification and style (underlined, framed, leader arrow). The layout uses the design
// metrics of the font "Arial" and rebuilds the frame and arrow elements.
#pragma once

#include <vector>

#include "base/CString.h"
#include "geometry/GraphicElem.h"
#include "geometry/GrElemTree.h"
#include "geometry/Point_type.h"

struct FONTDESIGNMETRICS;

// Style bits of a text.
enum {
    TEXT_UNDERLINED = 1,
    TEXT_FRAMED = 2,
    TEXT_ARROW = 4,
};

// Layout rectangle of a text, in the text's own units (origin at the anchor, Y down).
struct CTextLayoutRect {
    double x = 0, y = 0, width = 0, height = 0;
};

// The laid-out text: the pen position of each character (x along the baseline, baseline
// below the top of the box), in the text's own units, and the em size.
struct CTextPath {
    struct Glyph {
        unsigned char code;
        double x;
        double baseline;
    };
    std::vector<Glyph> glyphs;
    double emSize = 0;
    bool underline = false;
};

// Design metrics of the face (cached per face); none when no font can be found.
const FONTDESIGNMETRICS* GetTextFontMetrics(const char* face);

// Bounds of the ink of a laid-out path (the outlines of the face, text units, Y down);
// false when the face is missing or no glyph has ink.
bool GetTextPathBounds(const CTextPath& path, const char* face, CTextLayoutRect* bounds);

// Draws the glyph outlines of a laid-out path, warped from rect onto the window
// quadrilateral ul, ur, lr, ll: outlined with a solid pen of the width and colour and filled
// with a solid brush (winding rule). The device context's pen, brush and fill mode are kept.
void DrawTextPathGDI(CDC* dc, const CTextPath& path, const char* face, const CTextLayoutRect& rect,
                     const CVector& ul, const CVector& ur, const CVector& lr, const CVector& ll,
                     COLORREF outline, int outlineWidth, COLORREF fill);

// The head of two strokes at a tip: nothing when the length or the configured stroke angle
// ("Dimensions_D4") equals 0 within 0.0005, or the direction has no length; else two
// segments from the tip of that length, at plus and minus the angle from the direction.
void AddArrowHeadStrokes(CGrElemTree* tree, const CVector& tip, CVector direction, double length);

class CText_type : public CGraphicElem {
    DECLARE_SERIAL(CText_type)
public:
    CText_type();
    ~CText_type() override;

    // Lays the text out; with no target path it also rebuilds frame and arrow elements.
    void ComputeOutlines(CTextPath* target, CTextLayoutRect* rect, double* lineHeight);
    // Arrow point kind 9 (shown) or 15 (hidden).
    void ShowArrowHead(bool show);
    void CopyFrom(const CText_type& other);
    CText_type* Duplicate();
    bool IsEqual(const CText_type& other) const;

    // "<text definition ID=...>" record; loading reads the lines after the definition line.
    void Serialize(CArchive& ar) override;
    void CopyGeometry(const CGraphicElem& other) override;
    CGraphicElem* Clone() override;
    void Transform(const CMatrix44& m) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    int HitTest(int selMode, const CVector* corners, const CMatrix44* view, CVector* point) override;
    BYTE GetType() override;
    int IsContourElement() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void ComputeBox() override;

    const CString& GetText() const { return m_Text; }
    void SetText(const CString& text) { m_Text = text; InvalidateBox(); }
    const CVector& GetPosition() const { return m_Position; }
    void SetPosition(const CVector& p) { m_Position = p; InvalidateBox(); }
    CPoint_type& GetArrowPoint() { return m_ArrowPoint; }
    const CPoint_type& GetArrowPoint() const { return m_ArrowPoint; }
    void SetArrowPoint(const CVector& p);
    CGrElemTree& GetArrowElems() { return m_ArrowElems; }
    CGrElemTree& GetFrameElems() { return m_FrameElems; }
    double GetHeight() const { return m_Height; }
    void SetHeight(double h) { m_Height = h; InvalidateBox(); }
    double GetAngle() const { return m_Angle; }
    void SetAngle(double a) { m_Angle = a; InvalidateBox(); }
    int GetJustification() const { return m_Justification; }
    void SetJustification(int j) { m_Justification = j; InvalidateBox(); }
    int GetStyle() const { return m_Style; }
    void SetStyle(int s) { m_Style = s; InvalidateBox(); }

private:
    void BuildArrow();

    CString m_Text;
    CVector m_Position;
    CPoint_type m_ArrowPoint;
    CGrElemTree m_ArrowElems;
    CGrElemTree m_FrameElems;
    double m_Height;
    double m_Angle;
    int m_Justification;
    int m_Style;
};

// Record text helpers shared with the dimension element: CR LF as the bytes 0x01 0x02, and
// the texts that still need it (a double quote, a lone CR or LF) through the shared
// record-text escape; and back.
CString Record_EncodeAnnotationText(const CString& text);
CString Record_DecodeAnnotationText(const CString& value);
