// Hole positions taken from picked elements: the recognition of points, arcs, circles and
// circular splines with the merging of duplicates and pieces of one circle, the rows of the
// list "Coordonnées trouvées" as texts (every later step reads its numbers back from them), the
// hole depths of circles stacked at one XY position, the Z-max and D-max filters, the header
// text filters and sort keys, and the result in the order of picking.
#pragma once

#include <memory>
#include <vector>

#include "base/CString.h"
#include "geometry/Attributes.h"
#include "tools/Cycles_percages.h"

class ElPick;
class CGraphicElem;
class CReferentiel;

// The classes of a candidate.
enum : BYTE { PICK_POINT = 0, PICK_PARTIAL = 1, PICK_FULL = 2, PICK_DISCARDED = 255 };

struct CPickCandidate {
    std::unique_ptr<ElPick> pick;
    BYTE PickClass = PICK_POINT;
    bool listed = true;   // false: a spline that is no circle, kept but never listed
};
typedef std::vector<CPickCandidate> CPickCandidates;

// First pass: elements that are no point, arc or spline go; arcs and circular splines out
// of the XY planes go; a circular spline becomes an arc at its top Z (the candidate's cached
// placed element, with the current attributes). Second pass: duplicates and pieces of one
// circle merged, the classes set.
void Pick_ClassifyCandidates(CPickCandidates& candidates, CReferentiel* plane, double tol,
                             const CAttributes& current);

// One row of the found or retrieved list, as texts.
struct CFoundRow {
    CString x, y, z, diameter, depth, type;
    DWORD_PTR data = 0;
    double X() const;
    double Y() const;
    double Z() const;
    double D() const;
    double P() const;
    // The text of a list column (0 the number, then x, y, z, diameter, [depth,] type).
    CString Cell(int column, bool withDepth) const;
};
typedef std::vector<CFoundRow> CFoundRows;

// A row per listed candidate (class not 255, a point or an arc placed), in candidate order.
CFoundRows Pick_FoundRows(CPickCandidates& candidates, CReferentiel* plane);

// The settings that the depths and filters read.
struct CHoleDepthSettings {
    int DepthMode = 1;         // 0 none, 1 from Z max, 2 by sections, 3 from the reference
    double ReferenceZ = 0;
    bool KeepChamfersOnly = false;
};
// By x, then y, then z downward, then the diameter downward (tolerance tol).
void Pick_SortByPosition(CFoundRows& rows, double tol);
void Pick_ComputeDepths(CFoundRows& rows, const CHoleDepthSettings& settings, double tol);
void Pick_KeepZMaxFilter(CFoundRows& rows, bool keepDMax);
void Pick_KeepDMaxFilter(CFoundRows& rows, double tol);
// Rows whose cell of the column (upper case) does not match the filter text are removed: a
// text of "?" only is "*", a text without "*" is "*text*".
void Pick_TextFilter(CFoundRows& rows, int column, const CString& text, bool withDepth);
// The comparison of two rows by up to eight keys (column + 1, negative descending, -20 ends).
int Pick_CompareRowsByKeys(const CFoundRow& a, const CFoundRow& b, const signed char keys[8], bool withDepth);
void Pick_SortByKeys(CFoundRows& rows, const signed char keys[8], bool withDepth);

// The positions of the retrieved rows: a row at the place of an earlier one is left out; with
// 1 to 199 positions they follow the order of picking (a position that no candidate lies
// under is dropped), with more the order of the rows.
std::vector<CPosition> Pick_Result(const CFoundRows& retrieved, CPickCandidates& candidates, CReferentiel* plane,
                                   bool withDepth);
