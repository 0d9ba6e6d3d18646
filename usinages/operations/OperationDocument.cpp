/*
 * Keeps the pointer to the installed document and answers where the tool stands before an
 * operation. Both searches walk the machining order backwards from the entry that EntryBefore
 * finds, one for a path with an end, the other for a tool. GetSimStart then turns a previous
 * operation and a tool index into a point, an axis and a work plane. The two layer methods here
 * are defaults that do nothing, for a document without a layer table.
 */
#include "operations/OperationDocument.h"

#include "geometry/Matrix44.h"
#include "geometry/ProgramOriginElem.h"
#include "geometry/Referentiel.h"
#include "operations/WorkPlane.h"

namespace {

COperationDocument* g_document = nullptr;

// The entry before the operation's in the machining order; the entry before the last when
// the operation is not in the list.
POSITION EntryBefore(const CUsinageList& order, COneUsinage* operation)
{
    POSITION pos = operation ? order.Find(operation) : nullptr;
    if (!pos)
        pos = order.GetTailPosition();
    // Stepping back from the head gives null, so the callers' loops do not run for the first
    // operation.
    if (pos)
        order.GetPrev(pos);
    return pos;
}

} // namespace

COperationDocument::~COperationDocument()
{
    // Destroying a document that is not the installed one leaves the current pointer alone.
    if (g_document == this)
        g_document = nullptr;
}

COperationDocument* GetOperationDocument()
{
    return g_document;
}

void SetOperationDocument(COperationDocument* document)
{
    g_document = document;
}

CVector Doc_ProgramOrigin()
{
    COperationDocument* doc = GetOperationDocument();
    CProgramOriginElem* origin = doc ? doc->GetProgramOriginElem() : nullptr;
    return origin ? origin->GetPosition() : CVector(0, 0, 0);
}

int COperationDocument::MergeUserLayer(const CString& name, int colour, int status)
{
    (void)name;
    (void)colour;
    (void)status;
    return -1;
}

void COperationDocument::RefreshLayers(bool shown) { (void)shown; }

int COperationDocument::GetNewGroupNumber() const
{
    const CUsinageList& list = GetUsinages();
    if (list.IsEmpty())
        return 0;
    // Starting from a real group rather than 0 keeps negative numbers right: groups 3, 7, 5 give
    // 8, and a list of -1 gives 0.
    int highest = list.GetHead()->group;
    for (POSITION pos = list.GetHeadPosition(); pos;) {
        const COneUsinage* op = list.GetNext(pos);
        if (op->group > highest)
            highest = op->group;
    }
    return highest + 1;
}

COneUsinage* COperationDocument::GetPrevPathUsinage(COneUsinage* operation)
{
    const CUsinageList& order = GetMachiningOrder();
    for (POSITION pos = EntryBefore(order, operation); pos;) {
        COneUsinage* op = order.GetPrev(pos);
        if (!op || op->state != USI_STATE_NORMAL || op->IsGeometryItem())
            continue;
        double x = 0, y = 0, z = 0;
        if (op->GetPathEnd(&x, &y, &z))
            return op;
    }
    return nullptr;
}

int COperationDocument::GetSimToolIndex(COneUsinage* operation)
{
    const CUsinageList& order = GetMachiningOrder();
    for (POSITION pos = EntryBefore(order, operation); pos;) {
        COneUsinage* op = order.GetPrev(pos);
        if (!op || op->state == USI_STATE_DISABLED)
            continue;
        const int tool = op->GetToolIndex();
        if (tool != -1)
            return tool;
    }
    return -1;
}

CReferentiel* COperationDocument::GetSimStart(COneUsinage* previous, int toolIndex, CVector* position,
                                             CVector* axis)
{
    CProgramOriginElem* originElem = GetProgramOriginElem();
    const CVector origin = originElem ? originElem->GetPosition() : CVector(0, 0, 0);
    const MachMecaProperties& meca = GetMecaProperties();
    CVector p(origin.x + meca.start_X, origin.y + meca.start_Y, origin.z + meca.start_Z);
    CVector a(0, 0, 1);
    CReferentiel* plane = nullptr;
    if (previous) {
        // The start position and +Z go in as initial values, so whatever GetPathEnd leaves
        // unwritten keeps them.
        double x = p.x, y = p.y, z = p.z;
        previous->GetPathEnd(&x, &y, &z, &a, &plane);
        p.Set(x, y, z);
        const int tool = previous->GetToolIndex();
        // An operation without a tool (-1) causes no tool change, so the end of its path stands.
        if (tool != -1 && tool != toolIndex) {
            CVector change(meca.tl_chge_X, meca.tl_chge_Y, meca.tl_chge_Z);
            // The change position is turned before the origin is added, so that it swings about
            // the program origin and not about the world's zero.
            if (plane && WorkPlane_HasRotaryAxes(plane)) {
                CMatrix44 turn;
                plane->GetDefinition().ApplyRotaryAngles(turn, nullptr);
                change.Transform(turn);
            }
            p = change + origin;
            a.Set(0, 0, 1);
        }
    }
    if (position)
        *position = p;
    if (axis)
        *axis = a;
    return plane;
}
