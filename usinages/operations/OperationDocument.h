// What the operations reach of the machining document: its two operation lists, its default
// origin and program origin, its copy of the active machine, the collision test of link moves,
// the box of its operations, and the searches along the machining order with which a tool path
// finds where the tool starts. (The current frame, the layers' check states, the rotary axes and
// the tool links are reached through the interfaces of the lower folders.) The document
// implements it and installs itself with SetOperationDocument when it becomes the current
// one (SetOperationDocument(nullptr) when it goes); without one the operations see an empty
// document (no previous operation, no origin, a machine of zeros).
#pragma once

#include <vector>

#include "base/CString.h"
#include "fleetbank/MachineRecords.h"
#include "operations/OneUsinage.h"

class CMatrix44;
class CProgramOriginElem;
class CReferentiel;

class COperationDocument {
public:
    virtual ~COperationDocument();

    // Every operation in document order, the geometry pool first. (The milling strategies
    // ask the same of the document, with the same signature.)
    virtual const CUsinageList& GetUsinages() const = 0;
    // The machinings in machining order (chaining, post-processing, simulation).
    virtual const CUsinageList& GetMachiningOrder() const = 0;
    // Takes the operation out of the operation list, the machining order and the side
    // panel's trees, without deleting it.
    virtual void RemoveUsinage(COneUsinage* operation) = 0;
    // The name of the default origin ("DEFAULT" in a new document), which stands for the
    // document's own frame.
    virtual CString GetDefaultOriginName() = 0;
    // The program-origin element (its position in world coordinates), none without one.
    virtual CProgramOriginElem* GetProgramOriginElem() = 0;
    // The document's copy of the active machine's mechanics (rapid feed, limits, start and
    // tool-change positions, h_mini, type).
    virtual const MachMecaProperties& GetMecaProperties() const = 0;
    // False for a move shorter than 0.0005; otherwise whether the straight move crosses the
    // geometry of a geometry item of the document, each tested in its own work plane.
    virtual bool LinkHitsParts(const CVector& a, const CVector& b) = 0;
    // The extents of the document's machinable geometry items (the whole document's box).
    virtual void GetBoundingBox(CVector* min, CVector* max) = 0;
    // Repaints the views (after the working copy went away).
    virtual void RepaintViews() = 0;
    // One more than the highest group number of the operations.
    virtual int GetNewGroupNumber() const;
    // Appends to the operation list only (a geometry item being made).
    virtual void AppendUsinage(COneUsinage* operation) = 0;
    // Appends to the operation list, the machining order and the side panel's trees.
    virtual void AddUsinage(COneUsinage* operation) = 0;
    // The side panel's trees receive an operation already in the list.
    virtual void ShowInSidePanel(COneUsinage* operation) = 0;
    virtual void SetModifiedFlag(BOOL modified) = 0;
    // Where the tool stands while paths are drawn or simulated.
    virtual void SetCurrentPosition(double x, double y, double z) = 0;
    // Every opening rebuilt in machining order, the positions chained; the number rebuilt.
    virtual int RecomputeToolpaths() = 0;
    // The layer table, as a profile builds from a shape's records: the user layer of that name
    // merged into the table (added with the colour and state when missing); its layer number,
    // -1 without a table.
    virtual int MergeUserLayer(const CString& name, int colour, int status);
    // The layer row map rebuilt; when shown, also the layer and line-style boxes of the main
    // frame and the side panel's layer list.
    virtual void RefreshLayers(bool shown);

    // Searches along the machining order from an operation's entry (an operation not in the
    // list counts as its last entry); an enabled machining has state 0 and is no geometry item.
    // The nearest enabled machining before it whose path has an end; none when none.
    virtual COneUsinage* GetPrevPathUsinage(COneUsinage* operation);
    // The tool index of the nearest operation before it that is not disabled and has a tool;
    // -1 when none.
    virtual int GetSimToolIndex(COneUsinage* operation);
    // Where the tool stands before an operation whose previous operation with a path is
    // `previous` (or none) and whose tool is toolIndex: the end of the previous path with its
    // tool axis, the tool-change position above the program origin when the tool changes, the
    // machine's start position above the program origin without a previous operation. The
    // work plane in force at the previous path's end, or none.
    virtual CReferentiel* GetSimStart(COneUsinage* previous, int toolIndex, CVector* position, CVector* axis);

    // The group tables of a document being read (the reader empties them before and after):
    // each group number read and the number given in its place (-1 for a machining).
    std::vector<int> groupsRead;
    std::vector<int> groupsGiven;
    // The simulation's state that the path drawing reads: the current tool (set at every
    // tool change of the simulation; not owned) and the footprint switch.
    const class CTool* simTool = nullptr;
    bool footprints = false;
};

COperationDocument* GetOperationDocument();
// The program origin's position (0, 0, 0 without a document or origin element).
CVector Doc_ProgramOrigin();
void SetOperationDocument(COperationDocument* document);
