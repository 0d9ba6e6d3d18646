// Picture element (type code 13): a bitmap placed on a rectangle of the drawing, with an
// optional relief facet group, drawn in the OpenGL view from a texture compiled into a
// display list at its first draw.
#pragma once

#include <string>
#include <vector>

#include "cad_io/FacetGroup.h"
#include "geometry/GraphicElem.h"
#include "shapes/BitmapEx.h"

// The picture with the OpenGL texture under which the 3D view shows it.
class CBitmapExMivo : public CBitmapEx {
public:
    CBitmapExMivo() = default;
    ~CBitmapExMivo() override;

    // Draws the picture, making its texture and display list at the first call.
    void DrawGL(int* listHolder, const CFacetGroup* relief, double width, double height, CVector topLeft,
                CVector topRight, CVector bottomRight, CVector bottomLeft, const CMatrix44* placement,
                double depth, BYTE transparency, BYTE display3D, BYTE shaded);
    // Deletes the texture (the current context's).
    void DeleteTexture();

    // Smallest power of two from 2 on that is not below n.
    static int TextureSize(int n);

    unsigned int m_Texture = 0;
};

class CImageElem : public CGraphicElem {
    DECLARE_SERIAL(CImageElem)
public:
    CImageElem();
    // Import form: the picture of the file, resampled to percent (limited to 100; bicubic
    // below it) and inverted on request; the size given, or one millimetre a pixel when a
    // component is 0 or none is given.
    CImageElem(const char* file, const CVector* origin, const double* sizeXY, BYTE proportional, BYTE transparency,
               BYTE percent, BYTE invert);
    ~CImageElem() override;

    // Deletes the picture's texture and display list.
    void FreeGlResources();

    // The size line "<Size X=... Y=... Z=...>".
    void Serialize(CArchive& ar) override;
    void CopyGeometry(const CGraphicElem& other) override;
    CGraphicElem* Clone() override;
    void Transform(const CMatrix44& m) override;
    void DrawGL(const CMatrix44* view, int drawType) override;
    void DrawGDI(CDocDrawState* doc, CDC* dc, const CMatrix44* view, int drawType) override;
    double PickDistance(const int pick[2], const CMatrix44* view, CVector* nearest,
                        int pickSize) override;
    BYTE GetType() override;
    BYTE TestBox(const CVector& min, const CVector& max) override;
    void ComputeBox() override;

    CVector m_Origin;
    double m_SizeX = 0.0;
    double m_SizeY = 0.0;
    double m_SizeZ = 0.0;
    BYTE m_Transparency = 255;
    int m_Display3D = 1;
    int m_Proportional = 0;
    CBitmapExMivo m_Picture;
    std::string m_FileName;
    int m_ScalePercent = 100;   // of the import form; not stored
    int m_List = 0;
    CFacetGroup* m_Relief = nullptr;  // owned
};
