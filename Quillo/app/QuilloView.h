// The one view of the sketch: the model-to-pixel mapping's zoom, pan and fit, the paint on an
// off-screen surface, printing, the preview picture (a PNG of the drawing), the drawing
// resources and the in-place edit box, and the routing of mouse and keys to the tools.
#pragma once

#include "Quillo/view.h"
#include "ui/Controls.h"
#include "ui/DocView.h"

#include <string>

class CQuilloDoc;

enum : UINT {
    ID_VIEW_ZOOM_OUT = 30000,
    ID_VIEW_ZOOM_IN = 30001,
    ID_VIEW_FIT = 30002,
    ID_VIEW_CONSTRUCTIONS = 30003,
    ID_VIEW_CONSTRAINTS = 30004,
    ID_VIEW_REPAINT = 30862,
    ID_DESELECT_ALL = 30795,
};

// The command the view's validate message (the middle button) applies to the selection.
enum PendingCommand : unsigned char {
    PENDING_NONE = 0,
    PENDING_DIMENSION = 1,
    PENDING_DELETE = 3,
    PENDING_PERPENDICULAR = 4,
    PENDING_PARALLEL = 5,
    PENDING_EQUAL = 6,
    PENDING_MIDPOINT = 7,
    PENDING_SYMMETRIC = 8,
    PENDING_HORIZONTAL = 9,
    PENDING_VERTICAL = 10,
    PENDING_COINCIDENT = 11,
    PENDING_COMPLEMENT_ARC = 12,
    PENDING_DYNAMIC_EDIT = 13,
    PENDING_INFO = 14,
    PENDING_EXTEND = 15,
    PENDING_TRIM_INTERSECTION = 16,
    PENDING_SEGMENT = 17,
    PENDING_MIRROR = 18,
    PENDING_RADIUS_DIAMETER = 19,
};

// What the view hands to the mouse tools (centred pixels); the tools install their own, the
// defaults do nothing.
struct SketchToolHooks {
    void (*buttonDown)(int cx, int cy) = nullptr;
    void (*buttonUp)(int cx, int cy) = nullptr;
    void (*doubleClick)(int cx, int cy) = nullptr;
    void (*rightButton)(int cx, int cy) = nullptr;
    void (*mouseMove)(int cx, int cy, bool leftHeld) = nullptr;
    void (*key)(int key) = nullptr;
    void (*dropTool)() = nullptr;
    void (*validate)(int pendingCommand) = nullptr;
};
extern SketchToolHooks sketchTools;

// Program-wide view data beside the view state of Quillo/view.h.
extern int lastMouseX, lastMouseY;
extern int panStartX, panStartY;
extern double panOriginX, panOriginY;

// Millimetres of a model length (value x factor / 1000), cut to `decimals` (-2: 2, -1: all ten),
// leading and trailing zeros removed; one of eight ring buffers of 20 characters.
const char* FormatLength(double value, double factor, int decimals);

class CQuilloView : public CView {
public:
    CQuilloView();
    ~CQuilloView() override;
    static CView* Make() { return new CQuilloView; }

    CQuilloDoc* GetSketchDoc() const;

    int showConstraints = 1;
    int showConstructions = 1;
    unsigned char pendingCommand = 0;
    int guideShown = 0;
    double guideLine[4] = {};
    CEdit m_entryBox;

    void OnDraw(CDC* dc) override;
    BOOL OnPreparePrinting(CPrintInfo* info) override;
    void OnBeginPrinting(CDC* dc, CPrintInfo* info) override;
    void OnPrint(CDC* dc, CPrintInfo* info) override;
    void OnEndPrinting(CDC* dc, CPrintInfo* info) override;
    void OnInitialUpdate() override;
    void RegisterHandlers(CHandlerTable& table) override;

    // The fit command (30002): the whole sketch, 85 % of the tighter direction.
    void FitToSketch();
    void ZoomBy(double factor);
    // Wheel zoom about the screen point; FALSE when the point is outside the client area.
    BOOL WheelZoom(short delta, CPoint screenPoint);
    void ToggleConstraints();
    void ToggleConstructions();
    void RedrawNow();
    // The drawing without constraints and constructions as a W x H PNG: into the stream when
    // given, else "<folder>/screen_copy_blue.png" ("blue") or ".../screen_copy_white.png".
    bool WriteScreenCopy(std::string* stream, const char* colourName, const char* folder, int width, int height);
    // The keyboard routing of WM_KEYDOWN (virtual key, Ctrl held).
    void RouteKey(UINT key, bool ctrl);
    // Client point to centred pixels with the stored client size.
    static void ClientToCentred(CPoint p, int* cx, int* cy);

private:
    bool m_painting = false;
    // While printing: the saved client size and scale.
    int m_savedWidth = 0, m_savedHeight = 0;
    double m_savedScale = 0;
};

// The sketch view of the main frame's active document, none without one.
CQuilloView* ActiveSketchView();
// The active sketch view, else the last view made (a view without a frame, as in tests).
CQuilloView* CurrentSketchView();
int AreConstraintsShown();
int AreConstructionsShown();
// The view's bottom and top background colours (the settings'; defaults without them).
void SketchBackgroundColours(COLORREF* top, COLORREF* bottom);
