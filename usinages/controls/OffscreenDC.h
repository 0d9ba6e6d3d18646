// Device contexts that collect a rectangle's drawing off screen and copy it to their target
// in one transfer when they go (CMemDC, CBufferDC). On a printing target they draw straight
// onto it, with its own handles, and copy nothing.
#pragma once

#include "ui/DC.h"

class COffscreenDC : public CDC
{
public:
    ~COffscreenDC() override;
    COffscreenDC(const COffscreenDC&) = delete;
    COffscreenDC& operator=(const COffscreenDC&) = delete;

protected:
    COffscreenDC() = default;
    // Off screen: a bitmap of the rectangle's device size, its window origin at the
    // rectangle's top-left corner (the caller draws in the target's coordinates). Straight:
    // the target's handles and printing flag.
    void Begin(CDC* target, const CRect& rect);
    // Copies the bitmap to the target and selects the previous bitmap back; or gives the
    // borrowed handles up.
    void Finish();

    CBitmap m_bitmap;
    CBitmap* m_oldBitmap = nullptr;
    CDC* m_pDC = nullptr;
    CRect m_rect;
    BOOL m_bMemDC = FALSE;
};

// The off-screen surface of the graphic view (GDI mode) and of the colour picker: the
// rectangle is filled with one colour, or with a vertical gradient of two.
class CMemDC : public COffscreenDC
{
public:
    // Colours: two equal ones fill plainly (-1: the target's background colour), two
    // different ones give a gradient from colour 1 at the top to colour 2 at the bottom.
    explicit CMemDC(CDC* dc, const CRect* rect = nullptr, COLORREF colour1 = static_cast<COLORREF>(-1),
                    COLORREF colour2 = static_cast<COLORREF>(-1));
    ~CMemDC() override;
    // The rectangle: the client rectangle of the DC's window, else the given one, else the
    // DC's clip box.
    void Create(CDC* dc, const CRect* rect, COLORREF colour1, COLORREF colour2);

    CMemDC* operator->() { return this; }
    operator CMemDC*() { return this; }

private:
    BOOL m_bCreated = FALSE;
};

// The buffered drawing of one rectangle (owner-drawn menu items).
class CBufferDC : public COffscreenDC
{
public:
    CBufferDC(CDC* dc, const CRect& rect);
    ~CBufferDC() override;
};

// The Windows version code, computed once at start-up (the menu drawing consults it):
// 0 the 9x family below version 4, 1 the NT family other than below, 2 the 9x family
// (Windows 95 and any other), 3 Windows 98, 4 Windows Me, 5 Windows NT 4, 6 Windows 2000,
// 7 Windows XP.
int WindowsVersionCode();
// The code of a packed version (GetVersion) and its detailed record (none when it could not
// be read).
struct OSVERSIONINFO;
int ComputeWindowsVersionCode(DWORD packedVersion, const OSVERSIONINFO* detailed);
// Replaces the process-wide code (tests of both menu styles).
void SetWindowsVersionCode(int code);
