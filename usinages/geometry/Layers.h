// Layer names of the layers list. The layers list is the program's layer table; it installs
// its lookup when it is built and removes it when it goes away. Without one no layer has a name.
#pragma once

#include <functional>

class CString;

// Answers the name of the layer of that number into name; false when the list holds none.
typedef std::function<bool(int layer, CString& name)> LayerNameLookup;
void SetLayerNameLookup(LayerNameLookup lookup);

// Empties out; for a layer other than -1 that the list holds, puts that layer's name.
void GetLayerName(int layer, CString& out);

// While a file is read: the document's layer number of a layer number of the file (the layer
// table installs the translation of the block it read). A number that the file's block did
// not declare is no layer (-1); without a translation installed, numbers stay as they are.
typedef std::function<int(int fileLayer)> ReadLayerMap;
void SetReadLayerMap(ReadLayerMap map);
int MapReadLayerNumber(int fileLayer);
