/*
 * Passes the document's layer requests to the layers list, which is looked up on each call. While
 * there is no list the void calls do nothing, an import answers -1 and the DXF export answers
 * false.
 */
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
        // Rows come first: the visibility pass reads the check boxes of the colour and style rows
        // that this call rebuilds.
        l->UpdateColoursAndStyles();
        l->RecomputeVisibility();
    }
}

int CLayerListHost::AddImportedLayer(const char* name, int colour, bool visible)
{
    CListCtrlLayer* l = CListCtrlLayer::Get();
    if (!l)
        return -1;
    const CString n(name);
    // The drawing's layer "0" is the document's geometry layer.
    if (n == "0")
        return -1;
    const int found = l->FindUserLayer(n);
    if (found != -1)
        return found;
    l->AddUserLayer(n, colour, visible ? 1 : 0, -2);
    return l->FindUserLayer(n);
}

bool CLayerListHost::WriteDxfLayers(FILE* file)
{
    CListCtrlLayer* l = CListCtrlLayer::Get();
    return l && l->WriteDxfLayers(file);
}
