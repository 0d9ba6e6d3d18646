// What the hole operations reach of the machining document beyond COperationDocument: adding
// operations, the group lookups and the group renumbering of a document being read. The
// document implements it and installs itself with SetHoleDocument; without one a hole
// operation read or cloned is not added anywhere (the caller keeps it).
#pragma once

#include "operations/OneUsinage.h"

class CDefUsi;

class CHoleDocument {
public:
    virtual ~CHoleDocument();
    // Every operation in document order.
    virtual const CUsinageList& GetUsinages() const = 0;
    // Appends a machining to the operation list, the machining order and the side panel.
    virtual void AddUsinage(COneUsinage* op) = 0;
    // Appends a geometry item to the operation list and the side panel only.
    virtual void AddGeometryItem(COneUsinage* op) = 0;
    // One above the highest group number in use; 0 without operations.
    virtual int GetNewGroupNumber() const = 0;
    // The group's geometry item (strategy -1), none without one.
    virtual COneUsinage* FindGroupHead(int group) const = 0;
    virtual COneUsinage* FindUsinageByDef(const CDefUsi* def) const = 0;
    // The two renumbering arrays of the reading: a stored group number and the new one.
    virtual void AppendGroupRenumbering(int storedGroup, int newGroup) = 0;
    virtual int GetGroupRenumbering(const int** storedGroups, const int** newGroups) const = 0;
    // The definition whose records are being read (the cycle readers' renumbering).
    virtual void SetDefinitionBeingRead(CDefUsi* def) = 0;
};

CHoleDocument* GetHoleDocument();
void SetHoleDocument(CHoleDocument* document);
