/*
 * Begin decides from the target how the DC works and Finish undoes that choice, so the two belong
 * together. For a screen target the drawing goes to a private bitmap that Finish copies over; for
 * a printing target the DC borrows the target's handles. The derived classes call Finish from
 * their own destructors, because the base destructor copies nothing. A separate part turns the
 * Windows version into a small process-wide code.
 */
#include "controls/OffscreenDC.h"

#include "base/winver.h"
#include "ui/Wnd.h"

COffscreenDC::~COffscreenDC() = default;

void COffscreenDC::Begin(CDC* target, const CRect& rect)
{
    m_pDC = target;
    m_rect = rect;
    m_bMemDC = target && !target->IsPrinting();
    if (!target)
        return;
    if (!m_bMemDC) {
        Attach(target->m_hDC);
        m_hAttribDC = target->m_hAttribDC;
        m_bPrinting = target->m_bPrinting;
        return;
    }
    CreateCompatibleDC(target);
    CRect device = rect;
    target->LPtoDP(&device);
    // LPtoDP can return the corners swapped when an axis of the target runs upwards; the bitmap
    // needs a positive width and height.
    device.NormalizeRect();
    m_bitmap.CreateCompatibleBitmap(target, device.Width(), device.Height());
    m_oldBitmap = SelectObject(&m_bitmap);
    SetWindowOrg(rect.left, rect.top);
}

void COffscreenDC::Finish()
{
    if (!m_pDC)
        return;
    if (m_bMemDC) {
        m_pDC->BitBlt(m_rect.left, m_rect.top, m_rect.Width(), m_rect.Height(), this, m_rect.left, m_rect.top, SRCCOPY);
        // A bitmap cannot be deleted while it is selected into a DC, so the previous one goes back
        // before m_bitmap is destroyed.
        SelectObject(m_oldBitmap);
    } else {
        // The handles were borrowed: they are given up, not released.
        Detach();
        m_hAttribDC = m_hDC;
        m_bPrinting = FALSE;
    }
    m_pDC = nullptr;
}

CMemDC::CMemDC(CDC* dc, const CRect* rect, COLORREF colour1, COLORREF colour2)
{
    Create(dc, rect, colour1, colour2);
}

CMemDC::~CMemDC()
{
    if (m_bCreated)
        Finish();
}

void CMemDC::Create(CDC* dc, const CRect* rect, COLORREF colour1, COLORREF colour2)
{
    if (!dc)
        return;
    m_bCreated = TRUE;
    CRect r;
    if (CWnd* w = dc->GetWindow())
        w->GetClientRect(&r);
    else if (rect)
        r = *rect;
    else
        dc->GetClipBox(&r);
    Begin(dc, r);
    if (m_bMemDC) {
        // A new memory DC starts in MM_TEXT; it takes over the target's mapping so that the caller
        // can draw in the target's logical units.
        SetMapMode(dc->GetMapMode());
        SetWindowExt(dc->GetWindowExt());
        SetViewportExt(dc->GetViewportExt());
        SetWindowOrg(r.left, r.top);
        if (colour1 == colour2) {
            FillSolidRect(&m_rect, colour1 == static_cast<COLORREF>(-1) ? dc->GetBkColor() : colour1);
        } else {
            // TRIVERTEX channels are 16 bits wide, so an 8-bit 255 becomes 255 << 8 = 65280.
            TRIVERTEX v[2] = {
                {m_rect.left, m_rect.top, static_cast<COLOR16>(GetRValue(colour1) << 8),
                 static_cast<COLOR16>(GetGValue(colour1) << 8), static_cast<COLOR16>(GetBValue(colour1) << 8), 0},
                {m_rect.right, m_rect.bottom, static_cast<COLOR16>(GetRValue(colour2) << 8),
                 static_cast<COLOR16>(GetGValue(colour2) << 8), static_cast<COLOR16>(GetBValue(colour2) << 8), 0}};
            GRADIENT_RECT g{0, 1};
            GradientFill(v, 2, &g, 1, GRADIENT_FILL_RECT_V);
        }
    } else {
        FillSolidRect(&m_rect, dc->GetBkColor());
    }
}

CBufferDC::CBufferDC(CDC* dc, const CRect& rect)
{
    Begin(dc, rect);
}

CBufferDC::~CBufferDC()
{
    Finish();
}

int ComputeWindowsVersionCode(DWORD packed, const OSVERSIONINFO* detailed)
{
    // The top bit of GetVersion's result marks the 9x family; its low byte is the major version.
    if (packed & 0x80000000u) {
        if (LOBYTE(packed) < 4)
            return 0;
        if (!detailed)
            return 2;
        if (detailed->dwMajorVersion == 4 && detailed->dwMinorVersion == 10)
            return 3;
        if (detailed->dwMajorVersion == 4 && detailed->dwMinorVersion == 90)
            return 4;
        return 2;
    }
    if (!detailed)
        return 1;
    if (detailed->dwMajorVersion == 4)
        return 5;
    if (detailed->dwMajorVersion == 5 && detailed->dwMinorVersion == 0)
        return 6;
    if (detailed->dwMajorVersion == 5 && detailed->dwMinorVersion == 1)
        return 7;
    return 1;
}

namespace {
int QueryVersionCode()
{
    OSVERSIONINFO info{};
    info.dwOSVersionInfoSize = sizeof info;
    return ComputeWindowsVersionCode(GetVersion(), GetVersionEx(&info) ? &info : nullptr);
}
int g_versionCode = QueryVersionCode();
} // namespace

int WindowsVersionCode() { return g_versionCode; }
void SetWindowsVersionCode(int code) { g_versionCode = code; }
