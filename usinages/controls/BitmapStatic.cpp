/*
 * Loads a bitmap resource into a static control, swaps it on colour changes and frees it when the
 * window is destroyed.
 */
#include "controls/BitmapStatic.h"

#include "ui/GdiObjects.h"
#include "ui/Resources.h"

void CBitmapStatic::SetBitmap(int id)
{
    if (id != -1)
        bitmapId = id;
    if (bitmapId == -1)
        return;
    CBitmap bitmap;
    if (!LoadBitmapResource3DColors(static_cast<UINT>(bitmapId), bitmap))
        return;
    // Detach keeps the local object from deleting the handle now shown. The control returns the
    // handle it showed before, which is deleted here.
    if (HBITMAP before = CStatic::SetBitmap(static_cast<HBITMAP>(bitmap.Detach())))
        ::DeleteObject(before);
}

void CBitmapStatic::RegisterHandlers(CHandlerTable& table)
{
    CStatic::RegisterHandlers(table);
    table.OnMessage(WM_SYSCOLORCHANGE, [this](WPARAM, LPARAM) {
        const LRESULT r = Default();
        SetBitmap(-1);
        return r;
    });
    // The shown bitmap goes with the window.
    table.OnMessage(WM_DESTROY, [this](WPARAM, LPARAM) {
        if (HBITMAP shown = CStatic::SetBitmap(nullptr))
            ::DeleteObject(shown);
        return Default();
    });
}
