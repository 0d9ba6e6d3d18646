// Weighted Voronoi stippling: dots whose density follows the darkness of a picture, each
// moved to the darkness-weighted centroid of its Voronoi cell and sized from the cell.
#pragma once

#include <string>
#include <vector>

#include "shapes/BitmapEx.h"

struct StippleParams {
    std::string sInputFile;     // the picture (a BMP written by the vectoriser)
    int noOfStipples = 0;
    unsigned char overlap = 0;  // radius base: nearest edge line when set, farthest otherwise
    int subpixels = 1;          // samples a pixel along each axis when a cell is integrated
};

struct Stipple {
    float x, y, radius;
    unsigned char red, green, blue;
};

class CStippler {
public:
    explicit CStippler(const StippleParams& params);
    virtual ~CStippler();
    CStippler(const CStippler&) = delete;
    CStippler& operator=(const CStippler&) = delete;

    // One relaxation: the Voronoi cells of the stipples, then each stipple at its cell's
    // weighted centroid with a radius from the cell's size and mean darkness.
    virtual void Relax();
    // The mean distance the stipples moved in the last relaxation.
    virtual float GetDisplacement() const;
    // The stipples with the colour of the pixel under each; dest holds the stipple count.
    virtual void GetStipples(Stipple* dest) const;

    int Count() const { return static_cast<int>(m_X.size()); }
    bool HasPicture() const { return m_Picture.HasPixels(); }

private:
    void Place();

    StippleParams m_Params;
    CBitmapEx m_Picture;
    std::vector<float> m_X, m_Y, m_Radius;
    float m_Displacement;
};
