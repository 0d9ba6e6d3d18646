// What the element drawing reads of the graphic view: the pen that was selected when the view
// prepared its device context, and the model length of one pixel. The graphic view derives
// from it; tests make their own.
#pragma once

class CPen;

class CGraphicViewState {
public:
    CGraphicViewState() = default;
    virtual ~CGraphicViewState() = default;
    CGraphicViewState(const CGraphicViewState&) = delete;
    CGraphicViewState& operator=(const CGraphicViewState&) = delete;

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
