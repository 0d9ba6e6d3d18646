// The post-processing run: it loads the machine's post-processor plug-in, binds its entry
// points, resets Pp, drives the calls over the enabled operations in machining order and
// over their path elements, and unloads the plug-in in every case. Host side only.
#pragma once

#include "base/collections.h"

class CMatrix44;
class COneUsinage;
class CPp;
class CReferentiel;
class CTool;
class CVector;

// Post-processes the document registered in Pp (Pp.Handle); nothing without one.
void RunPostProcessor();

// While one lives (a run's), CPp::GetRotAngles reads each operation's path once for its first
// rotary-table record: the paths do not change during a run.
class PpRotTablesScope {
public:
    PpRotTablesScope();
    ~PpRotTablesScope();
    PpRotTablesScope(const PpRotTablesScope&) = delete;
    PpRotTablesScope& operator=(const PpRotTablesScope&) = delete;
};

// The operation's global matrix for a frame, by the last result of Pp_Change_Origin:
// 0 (also without a frame or without an origin-number text) placement x frame placement;
// 1 the placement; 2 the placement x frame placement x the machine's rotary-axes matrix
// for the frame's chosen solution; 3 the placement moved by the frame's origin; any
// other value the placement.
CMatrix44 Build_Usi_GlobMat(signed char originResult, const COneUsinage* operation, const CReferentiel* frame);

// The entry points that a post-processor plug-in exports, in the binding order.
constexpr int PP_ENTRY_COUNT = 35;
extern const char* const Pp_Entry_Names[PP_ENTRY_COUNT];

// What the queries and the run share: output operation n (the enabled operations of the
// machining order, from 0) and its position in that list; the tool of an operation in
// the document's tool table; a direction through the global matrix's rotation and the
// current frame's work-plane axes, normalised.
COneUsinage* Pp_OutputOperation(const CPp& pp, int n, POSITION* at);
// The factor from the document's lengths to the unit the plug-in asked for the current
// operation (1, 25.4 or 1/25.4): the run sets it, the queries apply it to the lengths they hand
// over outside the global matrix (drilling phases, the chord tolerance of points).
void Pp_SetRunUnitFactor(double factor);
double Pp_RunUnitFactor();
CTool* Pp_OperationTool(const CPp& pp, COneUsinage* op);
void Pp_LocalDirection(const CPp& pp, CVector d, CVector* out);
