// The machining document's drawing state, as the element drawing reaches it: its display pens,
// the layer pens made in the line-style table's pen, the line-style table, the current feed,
// the OpenGL draw modes, its graphic view and its operation list. The document
// (document/UsinagesDoc.h) derives from it.
#pragma once

#include <memory>

#include "base/collections.h"
#include "base/wintypes.h"

class CGraphicViewState;
class CPen;
class CBrush;
class CPenAndLStyles;

class COneUsinage;

class CDocDrawState {
public:
    CDocDrawState();
    virtual ~CDocDrawState();
    CDocDrawState(const CDocDrawState&) = delete;
    CDocDrawState& operator=(const CDocDrawState&) = delete;

    // Deletes and makes again the display pens (done for every new document).
    void MakeDisplayPens();

    CPen& GetWhitePen() { return *m_Pens[0]; }
    CPen& GetPinkPen() { return *m_Pens[1]; }
    CPen& GetCyanDottedPen() { return *m_Pens[2]; }
    CPen& GetYellowPen() { return *m_Pens[3]; }      // pen 1
    CPen& GetToolOutlinePen() { return *m_Pens[4]; } // RGB(0, 0, 75)
    CPen& GetWideRedPen() { return *m_Pens[5]; }
    CPen& GetHighlightPen() { return *m_Pens[6]; }   // red
    CPen& GetLightGreenPen() { return *m_Pens[7]; }
    CPen& GetDashedPen() { return *m_Pens[8]; }      // pen 2
    CPen& GetTealPen() { return *m_Pens[9]; }
    CPen& GetYellowPen2() { return *m_Pens[10]; }
    CPen& GetWideGreyPen() { return *m_WideGreyPen; }
    CBrush& GetGreyBrush() { return *m_GreyBrush; }
    // While this pen is selected in a device context, technology records change no pen
    // and moves keep draw type 0.
    CPen& GetDedicatedPen() { return *m_DedicatedPen; }

    // Layer pens, made in the line-style table's pen; valid until the next such call.
    CPen* GetProfilesPen();
    CPen* GetGeometryPen();
    CPen* GetMachiningsPen();
    CPen* GetLinkMovesPen();

    CPenAndLStyles& GetLineStyles() { return *m_LineStyles; }

    double GetCurrentFeed() const { return m_CurrentFeed; }
    // A feed equal to 0 (within 0.001) stores 0 (rapid); a negative one is ignored; one below
    // the machine's minimum feed stores the minimum.
    void SetCurrentFeed(double feed);
    void SetMinimumFeed(double feed) { m_MinimumFeed = feed; }

    // The graphic view (not owned), none without a view.
    CGraphicViewState* GetGraphicView() const { return m_View; }
    void SetGraphicView(CGraphicViewState* view) { m_View = view; }

    // OpenGL state for feedback and highlight drawing; modes outside 2..13 change nothing.
    void SetDrawMode(int mode);

    // Background colour settings read by draw mode 3 (-1 = none): their mean, channel by
    // channel; a setting of -1 takes no part.
    void SetBackgroundColors(int top, int bottom)
    {
        m_Bkg1 = top;
        m_Bkg2 = bottom;
    }

    // Every operation and geometry item, owned by the document; the geometry pool is first.
    CTypedPtrList<CObList, COneUsinage*> m_Usinages;

private:
    CPen* MakeLayerPen(int style, COLORREF colour);

    std::unique_ptr<CPen> m_Pens[11];
    std::unique_ptr<CPen> m_WideGreyPen;
    std::unique_ptr<CPen> m_DedicatedPen;
    std::unique_ptr<CBrush> m_GreyBrush;
    std::unique_ptr<CPenAndLStyles> m_LineStyles;
    double m_CurrentFeed = 0;
    double m_MinimumFeed = 0;
    CGraphicViewState* m_View = nullptr;
    int m_Bkg1 = -1;
    int m_Bkg2 = -1;
};

// The application's current document (none at start), as the OpenGL drawing reaches it.
CDocDrawState* GetCurrentUsinagesDoc();
void SetCurrentUsinagesDoc(CDocDrawState* doc);
