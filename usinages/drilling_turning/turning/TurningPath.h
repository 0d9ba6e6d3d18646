// The lathe tool path of a turning operation: the profile prepared in the turning plane
// (x axial, y radial), the passes of its cycle, the approach and retract, the technology
// records, and the permutation (x, y, z) -> (y, z, x) into machine axes.
#pragma once

#include "geometry/GrElemTree.h"

class COneUsinage;
class CString;

// Fills the path list of the operation (strategy byte = cycle kind 0..12). With CORRECTOR 2 or
// 3 the first run goes into the alternate list (emptied first; the caller's list is left as
// it is) and the second into the operation's second path list (made when missing); without an
// alternate list such a cycle runs once into the caller's list. A run whose path would bring the
// tool into the finished part (the nose nearer than its radius, a blade across its width) is
// not kept: its list keeps only the spindle record. reason (when given) receives, in French, why
// a run has no cutting move; it is left empty when the path cuts.
void Turning_Path(COneUsinage& operation, CGrElemTree& path, CGrElemTree* alternate = nullptr,
                  CString* reason = nullptr);

// The signed offset of profile pass i of N: threading (kind 5) with an automatic depth
// (autoDepth) T * sqrt((i + 1) / N), with a pass depth P the equal steps then a last pass of P
// (D the usable depth, T the depth to reach); other kinds d0 - (N - 1 - i) P. Returns false
// when the pass is skipped (a negative thread depth).
bool Turn_Pass_Offset(int kind, bool autoDepth, int i, int N, double P, double D, double T, double d0,
                      double* offset);
