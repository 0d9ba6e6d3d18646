// The drawing primitives of the sketch: one shared context that the view sets before it draws,
// in centred pixels (x to the right, y upwards, (0, 0) the centre of the view's client area),
// with a current colour of the 27-colour palette and a line style; the view's text entry box.
#pragma once

#include "base/wintypes.h"

class CDC;
class CWnd;
class CEdit;
class CPen;
class CBrush;
class CFont;

constexpr int SKETCH_COLOURS = 27;
constexpr int SKETCH_PRINT_COLOUR = 26;
// The palette, red, green and blue of each index.
extern const int kSketchPalette[SKETCH_COLOURS][3];
COLORREF SketchPaletteColour(int index);

// The objects the primitives select, made once by the view window (they live with the program).
struct SketchDrawResources {
    CPen* solidPens[SKETCH_COLOURS] = {};
    CPen* dashDotPens[SKETCH_COLOURS] = {};
    CBrush* brushes[SKETCH_COLOURS] = {};
    CPen* guidePen = nullptr;
    CFont* valueFont = nullptr;      // "Lucida Console" 14
    CFont* dimensionFont = nullptr;  // "Lucida Console" 18 bold
    CFont* printFont = nullptr;      // while printing
    CFont* sketchFont = nullptr;     // "Tahoma" 16, for controls
};

struct SketchDC {
    CDC* dc = nullptr;           // the surface being drawn, set by the view
    CWnd* view = nullptr;        // the sketch view's window
    CEdit* entryBox = nullptr;   // the text entry box
    int colour = 0;
    int style = 0;               // 0 solid, 1 dash-dot, 2 guide pen
    SketchDrawResources res;
    bool printing = false;
    // The client size the primitives map with (the view's clientRect).
    int Width() const;
    int Height() const;
};
extern SketchDC sketchDC;
// Makes the palette's pens and brushes, the guide pen and the fonts (once).
void SketchCreateDrawResources();

void DrawMoveTo(int x, int y);
void DrawLineTo(int x, int y);
void DrawFillRect(int x0, int y0, int x1, int y1);
void DrawCircleMark(int x, int y, int r);
void DrawTextF(int x, int y, int bold, const char* format, ...) __attribute__((format(printf, 4, 5)));
// Width and height of the text in the font DrawTextF would take.
void MeasureText(const char* text, int bold, SIZE* size);
int SetDrawColor(int index);
void SetDrawStyle(int style);
void SelectDrawPen();
int ClientToCentredX(int x);
void GetVisibleScreenRect(int* xmin, int* ymin, int* xmax, int* ymax);
void ShowTextEntryBox(const char* text, int x, int y);
void HideTextEntryBox();
// At most 9 characters, zero-ended; byte 10 cleared too (the buffer holds 11 bytes or more).
int GetTextEntryText(char* buffer);
bool IsTextEntryBoxShown();
void SetSketchFont(CWnd* wnd);
// Invalidates the sketch view of the main frame's active document; nothing without one.
void InvalidateSketchView();
