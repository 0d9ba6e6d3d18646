// What the tool and cycle records reach of the machining document. The document implements
// it and installs itself with SetMachiningDocument when it becomes the current one (and
// removes itself with SetMachiningDocument(nullptr)); without one the records fall back as
// their callers say (nothing re-linked, no renumbering, no preview).
#pragma once

#include "base/CString.h"
#include "base/collections.h"

class CDefUsi;
class COneUsinage;

class CMachiningDocument {
public:
    virtual ~CMachiningDocument();

    // The table filled when operations were renumbered: count pairs of old and new group
    // numbers (none: 0).
    virtual int GetGroupRenumbering(const int** oldGroups, const int** newGroups) const = 0;

    // The operation whose parameters are open in a dialog, or none.
    virtual COneUsinage* GetEditedOperation() const = 0;

    // Re-links the definitions (none: those of every operation) to their tools in the
    // document tool list and rebuilds the affected tool paths.
    virtual void UpdateToolLinks(CTypedPtrList<CPtrList, CDefUsi*>* definitions) = 0;

    // The machining definitions of the document's operations, in operation order (each
    // definition once). A document without operations leaves the list empty.
    virtual void GetDefinitions(CTypedPtrList<CPtrList, CDefUsi*>& definitions) const;

    // The data folder (the folder of conf, cycles and formes); empty when none is known.
    virtual CString GetDataFolder() const;

    // The interactive tool (a pick or drawing mode) running in the document is deleted.
    virtual void DeleteInteractiveTool() {}
    // The views are drawn again.
    virtual void RepaintViews() {}

    // The framework's report of a file that could not be opened (saving false) or created.
    virtual void ReportFileError(const char* path, bool saving) = 0;
};

CMachiningDocument* GetMachiningDocument();
void SetMachiningDocument(CMachiningDocument* document);
