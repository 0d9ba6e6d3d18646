// Pictures the programs load by number: bitmaps, icons and toolbar resources, drawn in code
// for this project and registered per module (null: the program), as string tables are.
// Look-ups search the resource module first (AfxGetResourceHandle), then the program.
#pragma once

#include "ui/DC.h"
#include "base/dynlib.h"

#include <functional>
#include <vector>

// A resource named by a number: the number in the low 16 bits of the name's address.
inline LPTSTR MAKEINTRESOURCE(UINT id) { return reinterpret_cast<LPTSTR>(static_cast<UINT_PTR>(static_cast<WORD>(id))); }
inline bool IS_INTRESOURCE(LPCTSTR name) { return (reinterpret_cast<UINT_PTR>(name) >> 16) == 0; }

// Paints a registered picture into a memory DC holding a width x height bitmap, which it
// finds filled with the fill colour given at registration.
using PicturePainter = std::function<void(CDC& dc, int width, int height)>;

void RegisterBitmapResource(HMODULE module, UINT id, int width, int height, PicturePainter paint,
                            COLORREF fill = RGB(192, 192, 192));
BOOL LoadBitmapResource(UINT id, CBitmap& bitmap);
// As LoadBitmapResource, with the classic 3D colours replaced by the system's (black to
// button text, dark grey to button shadow, light grey to button face, white to button
// highlight): the pictures of toolbars and menus follow the system colours.
BOOL LoadMappedBitmapResource(UINT id, CBitmap& bitmap);
// The same replacement on a bitmap's own pixels.
void MapBitmapToSysColors(CBitmap& bitmap);
// As LoadBitmapResource, with the greys of the 3D look replaced by the system's (128 to 3D
// shadow, 192 to 3D face, 223 to 3D light), as pictures loaded with 3D colours are.
BOOL LoadBitmapResource3DColors(UINT id, CBitmap& bitmap);

// Draws an SVG picture (a file, or ":/..." for one compiled into the program with the
// toolkit's resource system) scaled into the rectangle of the memory DC's bitmap, over what
// is there; FALSE when the picture cannot be read or the DC holds no bitmap.
BOOL DrawSvgPicture(CDC& dc, const RECT& rect, LPCTSTR path);
// Whether the picture can be read.
BOOL SvgPictureExists(LPCTSTR path);

// A toolbar resource: its bitmap holds one picture of width x height per button, left to
// right; the commands in button order, 0 for a separator (which has no picture).
struct ToolBarResource
{
    UINT bitmapId = 0;
    int width = 16;
    int height = 15;
    std::vector<UINT> commands;
    // The picture index of a command (its place among the non-separators), -1 when absent.
    int ImageOf(UINT command) const;
};
void RegisterToolBarResource(HMODULE module, UINT id, const ToolBarResource& toolbar);
const ToolBarResource* FindToolBarResource(UINT id);

// Icons: pictures with transparent pixels. A handle stays valid until DestroyIcon.
struct ICONINFO
{
    BOOL fIcon;
    DWORD xHotspot;   // the centre of an icon
    DWORD yHotspot;
    HBITMAP hbmMask;  // monochrome-looking mask: black where the icon shows, white elsewhere
    HBITMAP hbmColor; // the colours (black where transparent)
};
typedef ICONINFO* PICONINFO;

// An icon is painted like a bitmap; pixels of the transparent colour stay transparent.
void RegisterIconResource(HMODULE module, UINT id, int width, int height, PicturePainter paint,
                          COLORREF transparent = RGB(255, 0, 255));
HICON LoadIconResource(UINT id);
// Icons made from bitmaps: the mask's white pixels are transparent (no mask: none are).
HICON CreateIconIndirect(const ICONINFO* info);
HICON CopyIcon(HICON icon);
// Fills the record with two new bitmaps that the caller deletes; FALSE for an unknown handle.
BOOL GetIconInfo(HICON icon, ICONINFO* info);
BOOL DestroyIcon(HICON icon);
// The icon's size; FALSE for an unknown handle.
BOOL GetIconSize(HICON icon, SIZE* size);

enum : UINT { DI_MASK = 0x1, DI_IMAGE = 0x2, DI_NORMAL = 0x3, DI_DEFAULTSIZE = 0x8 };
BOOL DrawIconEx(HDC dc, int x, int y, HICON icon, int width, int height, UINT step, HBRUSH background, UINT flags);

// Cursors: painted pictures with a hot spot, pixels of the transparent colour transparent;
// the system's shapes by their IDC_ numbers. A handle stays valid until DestroyCursor (the
// system's shapes for ever).
typedef struct HCURSOR__* HCURSOR;
#define IDC_ARROW reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32512))
#define IDC_IBEAM reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32513))
#define IDC_WAIT reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32514))
#define IDC_CROSS reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32515))
#define IDC_SIZEWE reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32644))
#define IDC_SIZENS reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32645))
#define IDC_SIZEALL reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32646))
#define IDC_NO reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32648))
#define IDC_HAND reinterpret_cast<LPCTSTR>(static_cast<UINT_PTR>(32649))
void RegisterCursorResource(HMODULE module, UINT id, int width, int height, POINT hotSpot, PicturePainter paint,
                            COLORREF transparent = RGB(255, 0, 255));
HCURSOR LoadCursorResource(UINT id);
// The module null and an IDC_ number: the system's shape; else the registered cursor of that
// number (MAKEINTRESOURCE form). Null when unknown.
HCURSOR LoadCursor(HINSTANCE module, LPCTSTR name);
BOOL DestroyCursor(HCURSOR cursor);
// The cursor shown over every window of the program until another is set; the arrow (or
// null) gives the windows their own cursors back. The previous one.
HCURSOR SetCursor(HCURSOR cursor);
HCURSOR GetCursor();
// The cursor's picture size and hot spot; FALSE for an unknown handle.
BOOL GetCursorInfoOf(HCURSOR cursor, SIZE* size, POINT* hotSpot);

// The hourglass while a long step runs (stacked: each begin has its end).
void BeginWaitCursor();
void EndWaitCursor();
class CWaitCursor {
public:
    CWaitCursor() { BeginWaitCursor(); }
    ~CWaitCursor() { EndWaitCursor(); }
    CWaitCursor(const CWaitCursor&) = delete;
    CWaitCursor& operator=(const CWaitCursor&) = delete;
};
