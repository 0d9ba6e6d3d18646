// What the machining document asks of the windows around it: the main frame, its side panel
// with the layer table and the graphic view. The main frame installs it when it is created;
// without one (tests, programs without windows) the document works on its own and layers,
// combos and previews are left out.
#pragma once

#include <cstdio>

#include "base/wintypes.h"
#include "geometry/GrElemTree.h"

class CArchive;
class CFile;
class CMatrix44;
class COneUsinage;
class CReferentiel;
class CVector;

class CDocumentHost {
public:
    virtual ~CDocumentHost() = default;
    // The layer table: empties the user layers, reads or writes the layer block, rebuilds the
    // row map, refreshes the colour rows and the visibility (commands 30779 and 42768).
    virtual void ClearUserLayers() {}
    virtual void SerializeLayers(CArchive& ar) { (void)ar; }
    virtual void RebuildLayerRowMap() {}
    virtual void RefreshLayers() {}
    // A layer of an imported drawing: the document's number of the user layer of that name,
    // added when missing; -1 for the drawing's layer "0" or without a layer table.
    virtual int AddImportedLayer(const char* name, int colour, bool visible)
    {
        (void)name;
        (void)colour;
        (void)visible;
        return -1;
    }
    // The main frame: the line-style and layer combos, the title, the machining time.
    virtual void FillLineStyleCombo() {}
    virtual void FillLayerCombo() {}
    virtual void SetMainTitle(const char* text) { (void)text; }
    virtual void ShowMachiningTime(double minutes) { (void)minutes; }
    // The side view: an operation added, the trees emptied or refreshed.
    virtual void AddUsinageToSideView(COneUsinage* op) { (void)op; }
    virtual void EmptySideTrees() {}
    virtual void RefreshSideTrees() {}
    // Destroys the operation through the side view, without a question (a geometry item
    // takes its group's machinings with it); false when there is no side view to do it.
    virtual bool DestroyInSideView(COneUsinage* op)
    {
        (void)op;
        return false;
    }
    // The graphic view: a PNG of width x height written to the stream; false without a view.
    virtual bool RenderPreview(CFile& stream, int width, int height)
    {
        (void)stream;
        (void)width;
        (void)height;
        return false;
    }
    // Posts the fit command (30018) to the main frame.
    virtual void PostZoomAll() {}
    // The DXF export: the XY view (command 30024) shown at once, the view's matrix (left as
    // it is without a view), the LAYER table (false without a layer table).
    virtual void ShowXYView() {}
    virtual void GetViewMatrix(CMatrix44& m) { (void)m; }
    virtual bool WriteDxfLayers(FILE* file)
    {
        (void)file;
        return false;
    }
    virtual void RedrawView() {}
    // What the profile builder picks through: the view's model-to-window matrix (left as it
    // is without a view), the element search of the view at a point, one element drawn
    // highlighted (pen 1) or normal, the turning-profile mode of the main menu.
    virtual void GetScreenMatrix(CMatrix44& m) { (void)m; }
    virtual void FindElements(CPoint point, const CMatrix44& screen, int pickDistance, CGraphicElemList& found)
    {
        (void)point;
        (void)screen;
        (void)pickDistance;
        (void)found;
    }
    virtual void DrawElemInActiveView(CGraphicElem* e, int pen)
    {
        (void)e;
        (void)pen;
    }
    virtual bool IsTurningProfileMode() const { return false; }
    // The simulation: whether the main frame's playback timer runs, command 29105 sent to
    // the main frame, the simulation bar shown, the status bar's position pane sized for the
    // tool position and the feed, the tool shown there, the view turned from one work plane
    // to another (which becomes the current one) and invalidated.
    virtual bool IsSimulationTimerRunning() const { return false; }
    virtual void StopSimulation() {}
    virtual void ShowSimulationBar() {}
    virtual void FitSimulationPane() {}
    virtual void ShowToolPosition(const char* tool, int inch, const CVector& position, double feed)
    {
        (void)tool;
        (void)inch;
        (void)position;
        (void)feed;
    }
    virtual void ActivateRef(CReferentiel* from, CReferentiel* to)
    {
        (void)from;
        (void)to;
    }
    virtual void InvalidateView() {}
};

CDocumentHost* GetDocumentHost();
void SetDocumentHost(CDocumentHost* host);
