// The document's layer services served by the layers list (the process's one CListCtrlLayer):
// the part of the document host that the main frame, and programs without a main frame,
// share.
#pragma once

#include "document/DocumentHost.h"

class CLayerListHost : public CDocumentHost {
public:
    void ClearUserLayers() override;
    void SerializeLayers(CArchive& ar) override;
    void RebuildLayerRowMap() override;
    // The colour and style rows are rebuilt and the visibility computed again.
    void RefreshLayers() override;
    int AddImportedLayer(const char* name, int colour, bool visible) override;
    bool WriteDxfLayers(FILE* file) override;
};
