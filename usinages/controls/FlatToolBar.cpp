#include "controls/FlatToolBar.h"

#include "ui/DC.h"
#include "ui/GdiObjects.h"

std::vector<std::pair<UINT, UINT>>& CFlatToolBar::PaletteButtons()
{
    static std::vector<std::pair<UINT, UINT>> buttons;
    return buttons;
}

std::pair<UINT, UINT>* CFlatToolBar::FindPalette(UINT command)
{
    for (auto& entry : PaletteButtons())
        if (entry.first == command)
            return &entry;
    return nullptr;
}

BOOL CFlatToolBar::LoadFlatToolBar(UINT resourceId)
{
    if (!LoadToolBar(resourceId))
        return FALSE;
    if (m_hWnd)
        ModifyStyle(0, TBSTYLE_FLAT);
    return TRUE;
}

void CFlatToolBar::AddPalette(int index, UINT paletteId)
{
    if (index < 0 || index >= GetCount())
        return;
    PaletteButtons().emplace_back(GetItemID(index), paletteId);
}

void CFlatToolBar::RegisterHandlers(CHandlerTable& table)
{
    CToolBar::RegisterHandlers(table);
    table.OnNotifyReflect(NM_CUSTOMDRAW, [this](NMHDR* header, LRESULT* result) {
        auto* cd = reinterpret_cast<NMTBCUSTOMDRAW*>(header);
        *result = 0;
        switch (cd->nmcd.dwDrawStage) {
        case CDDS_PREPAINT:
            *result = CDRF_NOTIFYITEMDRAW;
            break;
        case CDDS_ITEMPREPAINT:
            if (FindPalette(static_cast<UINT>(cd->nmcd.dwItemSpec)))
                *result = CDRF_NOTIFYPOSTPAINT;
            break;
        case CDDS_ITEMPOSTPAINT: {
            CDC* dc = CDC::FromHandle(cd->nmcd.hdc);
            if (!dc)
                break;
            const UINT state = cd->nmcd.uItemState;
            const COLORREF colour = (state & (CDIS_GRAYED | CDIS_DISABLED)) ? GetSysColor(COLOR_BTNSHADOW) : RGB(255, 0, 0);
            const int inset = (state & (CDIS_SELECTED | CDIS_CHECKED)) ? 2 : 3;
            const int r = cd->nmcd.rc.right - inset, b = cd->nmcd.rc.bottom - inset;
            const POINT corners[3] = {{r - 4, b - 1}, {r - 1, b - 1}, {r - 1, b - 4}};
            CPen pen(PS_SOLID, 1, colour);
            CBrush brush(colour);
            CPen* oldPen = dc->SelectObject(&pen);
            CBrush* oldBrush = dc->SelectObject(&brush);
            dc->Polygon(corners, 3);
            dc->SelectObject(oldPen);
            dc->SelectObject(oldBrush);
            break;
        }
        default:
            break;
        }
    });
}
