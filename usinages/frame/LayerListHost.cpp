#include "frame/LayerListHost.h"

#include "frame/ListCtrlLayer.h"

void CLayerListHost::ClearUserLayers()
{
    if (CListCtrlLayer* l = CListCtrlLayer::Get())
        l->ClearUserLayers();
}

void CLayerListHost::SerializeLayers(CArchive& ar)
{
    if (CListCtrlLayer* l = CListCtrlLayer::Get())
        l->SerializeLayers(ar);
}

void CLayerListHost::RebuildLayerRowMap()
{
    if (CListCtrlLayer* l = CListCtrlLayer::Get())
        l->RebuildLayerRowMap();
}

void CLayerListHost::RefreshLayers()
{
    if (CListCtrlLayer* l = CListCtrlLayer::Get()) {
        l->UpdateColoursAndStyles();
        l->RecomputeVisibility();
    }
}
