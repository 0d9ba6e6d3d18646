// What the transformation commands share: the selection of the picks into elements and
// operations, the islands of milling machinings kept before the machinings that use them,
// and the islands of copies turned to the islands' copies.
#pragma once

#include <utility>
#include <vector>

class COneUsinage;
class CPick;
class CReferentiel;
class CUsinagesDoc;
class ElPick;

struct CTransformSelection {
    ~CTransformSelection();
    // Frees the element records.
    void FreeRecords();
    std::vector<ElPick*> records;        // owned: drawing elements and work planes
    std::vector<COneUsinage*> operations;
    // The work planes among the records.
    std::vector<CReferentiel*> Planes() const;
    bool IsPickedPlane(const CReferentiel* plane) const;
};

typedef std::vector<std::pair<COneUsinage*, COneUsinage*>> CUsinagePairs;

// Takes the pick's records and ends the pick mode (the current tool none, the routine
// cleared), then sorts the records into drawing elements, work planes (deepest first) and
// operations to carry.
void Transform_PrepareSelection(CUsinagesDoc* doc, CPick* pick, CTransformSelection& sel);
// The island operations of every milling machining before the entry that brings it.
void Order_Islands_First(CUsinagesDoc* doc, std::vector<COneUsinage*>& list);
// The island references of the operation's milling machinings turned from sources to copies.
void Remap_Island_Copies(CUsinagesDoc* doc, const CUsinagePairs& pairs, COneUsinage* op);
// The operation of the group whose order number is the dependence, through the definitions.
COneUsinage* Transform_DependenceTarget(CUsinagesDoc* doc, COneUsinage* op);
