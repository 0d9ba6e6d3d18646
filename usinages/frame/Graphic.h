// The graphic view's fields that the element drawing reads: the pen that was selected when
// the view prepared its device context, and the model length of one pixel.
#pragma once

class CPen;

class CGraphic {
public:
    CGraphic() = default;
    CGraphic(const CGraphic&) = delete;
    CGraphic& operator=(const CGraphic&) = delete;

    // The pen current in the device context when the view prepared it (not owned).
    CPen* GetSavedPen() const { return m_SavedPen; }
    void SetSavedPen(CPen* pen) { m_SavedPen = pen; }
    // Model length of one pixel in the current view.
    double GetPixelSize() const { return m_PixelSize; }
    void SetPixelSize(double size) { m_PixelSize = size; }

private:
    CPen* m_SavedPen = nullptr;
    double m_PixelSize = 1.0;
};
