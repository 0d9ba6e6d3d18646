// What the milling strategies reach of the machining document: its operations and its copies
// of the active machine's feed-modulation and mechanical properties. The document implements
// it and installs itself with SetMillingDocument when it becomes the current one (and removes
// itself with SetMillingDocument(nullptr)); without one there are no other operations to clear
// and no machine settings (no feed modulation, no machine limits).
#pragma once

#include "base/collections.h"

class COneUsinage;
struct MachFeedProperties;
struct MachMecaProperties;

// The document's operations, in list order (the geometry pool first).
typedef CTypedPtrList<CObList, COneUsinage*> CUsinageList;

class CMillingDocument {
public:
    virtual ~CMillingDocument();
    // Every operation of the document, in list order.
    virtual const CUsinageList& GetUsinages() const = 0;
    // The document's copy of the active machine's feed-modulation settings.
    virtual const MachFeedProperties& GetFeedProperties() const = 0;
    // The document's copy of the active machine's mechanical settings.
    virtual const MachMecaProperties& GetMecaProperties() const = 0;
    // The first operation of the list whose group number is the key, whatever its
    // dependence; none when there is none.
    virtual COneUsinage* FindUsinageByGroup(int group) const;
    // The head of the group: its geometry item; none when there is none.
    virtual COneUsinage* FindGroupHead(int group) const;
};

CMillingDocument* GetMillingDocument();
void SetMillingDocument(CMillingDocument* document);
// FindUsinageByGroup of the installed document; none without one.
COneUsinage* Milling_FindUsinageByGroup(int group);
// FindGroupHead of the installed document; none without one.
COneUsinage* Milling_FindGroupHead(int group);
