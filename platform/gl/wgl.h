// OpenGL rendering contexts of windows and bitmaps, with the Windows calls that set them up.
//
// A context made on a window's DC draws into an image of the window's size; SwapBuffers
// shows it in the window (painted before the window's XOR overlay). Drawing into the front
// buffer with a mixing logic operation (GL_XOR, GL_INVERT, GL_EQUIV) is not drawn into that
// image: its primitives toggle shapes of the window's XOR overlay, so that rubber bands drawn
// twice vanish and survive repaints. A context made on a memory DC draws into the bitmap
// selected into it. Contexts run on OSMesa (software OpenGL 1.x to 4.5 compatibility
// profile), on any display and without one.
#pragma once

#include "base/wintypes.h"
#include "ui/GdiObjects.h"

#include <GL/gl.h>

#include <vector>

class CWnd;
class CDC;

typedef struct HGLRC__* HGLRC;

struct PIXELFORMATDESCRIPTOR {
    WORD nSize;
    WORD nVersion;
    DWORD dwFlags;
    BYTE iPixelType;
    BYTE cColorBits;
    BYTE cRedBits;
    BYTE cRedShift;
    BYTE cGreenBits;
    BYTE cGreenShift;
    BYTE cBlueBits;
    BYTE cBlueShift;
    BYTE cAlphaBits;
    BYTE cAlphaShift;
    BYTE cAccumBits;
    BYTE cAccumRedBits;
    BYTE cAccumGreenBits;
    BYTE cAccumBlueBits;
    BYTE cAccumAlphaBits;
    BYTE cDepthBits;
    BYTE cStencilBits;
    BYTE cAuxBuffers;
    BYTE iLayerType;
    BYTE bReserved;
    DWORD dwLayerMask;
    DWORD dwVisibleMask;
    DWORD dwDamageMask;
};
typedef PIXELFORMATDESCRIPTOR* LPPIXELFORMATDESCRIPTOR;

enum : DWORD {
    PFD_DOUBLEBUFFER = 0x00000001, PFD_STEREO = 0x00000002, PFD_DRAW_TO_WINDOW = 0x00000004,
    PFD_DRAW_TO_BITMAP = 0x00000008, PFD_SUPPORT_GDI = 0x00000010, PFD_SUPPORT_OPENGL = 0x00000020,
    PFD_GENERIC_FORMAT = 0x00000040, PFD_DEPTH_DONTCARE = 0x20000000,
    PFD_DOUBLEBUFFER_DONTCARE = 0x40000000, PFD_STEREO_DONTCARE = 0x80000000
};
enum : BYTE { PFD_TYPE_RGBA = 0, PFD_TYPE_COLORINDEX = 1, PFD_MAIN_PLANE = 0 };

// Pixel formats: format 1 draws to windows (double-buffered), format 2 to bitmaps; both RGBA
// with 8 bits per colour, 32-bit depth (24 real bits), 8-bit stencil and accumulation.
int ChoosePixelFormat(HDC dc, const PIXELFORMATDESCRIPTOR* pfd);
int DescribePixelFormat(HDC dc, int format, UINT size, LPPIXELFORMATDESCRIPTOR pfd);
BOOL SetPixelFormat(HDC dc, int format, const PIXELFORMATDESCRIPTOR* pfd);
int GetPixelFormat(HDC dc);

HGLRC wglCreateContext(HDC dc);
BOOL wglDeleteContext(HGLRC rc);
// Makes the context current on the DC (none, none: no context current).
BOOL wglMakeCurrent(HDC dc, HGLRC rc);
HGLRC wglGetCurrentContext();
HDC wglGetCurrentDC();
// Display lists: contexts share lists only when the second has made none yet.
BOOL wglShareLists(HGLRC first, HGLRC second);
// Shows the window context's image in its window; for bitmaps, finishes the drawing.
BOOL SwapBuffers(HDC dc);

// Test hook: the next call of the named function ("ChoosePixelFormat", "DescribePixelFormat",
// "SetPixelFormat", "wglCreateContext", "wglMakeCurrent") fails and leaves the error number in
// errno, as the system's last error.
void GlTestFailNextCall(const char* function, int error);

// Outline fonts.
struct POINTFLOAT {
    float x;
    float y;
};
struct GLYPHMETRICSFLOAT {
    float gmfBlackBoxX;
    float gmfBlackBoxY;
    POINTFLOAT gmfptGlyphOrigin;
    float gmfCellIncX;
    float gmfCellIncY;
};
typedef GLYPHMETRICSFLOAT* LPGLYPHMETRICSFLOAT;
enum : int { WGL_FONT_LINES = 0, WGL_FONT_POLYGONS = 1 };

// One display list per character code first .. first + count - 1 (Windows-1252 codes) of the
// font selected into the DC, from the outlines of its TrueType font: filled polygons or
// outlines in the XY plane, em square 1.0, each list ending with a move to the next
// character's origin. The metrics (same units) go to 'metrics' when given. Extrusion 0 only.
// The deviation is the largest chord error in em units (0: 1/500 em).
BOOL wglUseFontOutlines(HDC dc, DWORD first, DWORD count, DWORD listBase, float deviation,
                        float extrusion, int format, LPGLYPHMETRICSFLOAT metrics);

// Design metrics of the TrueType font standing for a face (the font table's mapping), for text
// layout: em height, Windows ascent and descent, line spacing (font units), and per
// Windows-1252 code its advance and the left and right ends of its ink (em = 1; a code
// without ink has inkLeft > inkRight). With outlines, also the flattened contours of each
// code (em = 1, Y up from the baseline). FALSE when no font can be found.
struct FONTDESIGNMETRICS {
    double emHeight;
    double ascent;
    double descent;
    double lineSpacing;
    float advance[256];
    float inkLeft[256];
    float inkRight[256];
};
typedef std::vector<std::vector<POINTFLOAT>> GLYPHCONTOURS;
BOOL GetFontDesignMetrics(const char* face, BOOL bold, BOOL italic, FONTDESIGNMETRICS* out,
                          std::vector<GLYPHCONTOURS>* outlines = nullptr);

// Text engraving's view of an outline font (a LOGFONT: face, weight, italic, lfHeight < 0 a
// character height, > 0 a cell height, in logical units). Outline metrics in those units.
struct OUTLINEFONTMETRICS {
    double cellHeight;        // ascent + descent
    double externalLeading;
    double subscriptSizeY, subscriptOffsetY;
    double superscriptSizeY, superscriptOffsetY;
    double strikeoutSize, strikeoutPosition;
    double underscoreSize, underscorePosition;
};
BOOL GetOutlineFontMetrics(const LOGFONT& lf, OUTLINEFONTMETRICS* out);
// The unhinted outline of a Windows-1252 code: contours of lines and quadratic pieces (one
// control point and the end point each; cubic pieces as two controls and the end), in logical
// units, Y up from the baseline; the advance. FALSE when the font or the glyph is missing.
enum { GLYPH_PRIM_LINE = 1, GLYPH_PRIM_QSPLINE = 2, GLYPH_PRIM_CSPLINE = 3 };
struct GLYPHNATIVEOUTLINE {
    struct Curve {
        int kind;
        std::vector<POINTFLOAT> points;
    };
    struct Contour {
        POINTFLOAT start;
        std::vector<Curve> curves;
    };
    std::vector<Contour> contours;
    double advance = 0.0;
};
BOOL GetGlyphNativeOutline(const LOGFONT& lf, unsigned char code, GLYPHNATIVEOUTLINE* out);
// The kerning of a pair of codes in logical units (0 without a pair).
double GetOutlineKerning(const LOGFONT& lf, unsigned char first, unsigned char second);

// Screenshot helper: what an OpenGL window shows (its last image and its XOR overlay) as a PNG
// file. False when the window shows no OpenGL image or the file cannot be written.
BOOL SaveGLViewPng(HDC windowDC, const char* path);
BOOL SaveGLViewPng(CWnd* view, const char* path);

// The current context's colour buffer copied aside, whole, and put back: a view keeps the
// picture of its drawing between repaints and draws again only what lies over it. Both answer
// FALSE without a current context of ours, and the restore when the size of the context's
// image changed since the copy.
struct GLFRAMECOPY {
    int width = 0;
    int height = 0;
    std::vector<unsigned char> colour;
};
BOOL SaveGLFrame(GLFRAMECOPY* copy);
BOOL RestoreGLFrame(const GLFRAMECOPY& copy);
// How many times the depth or the stencil test was enabled on the current context (0 without
// one): while the count stays, the depth and stencil buffers keep what glClear left in them.
UINT GetGLDepthStencilEnables();
