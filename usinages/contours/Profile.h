// A contour: one run of elements followed end to start, with its cached box, open flag,
// orientation and length. The profile owns its elements.
#pragma once

#include "geometry/ElemJoin.h"
#include "geometry/GrElemTree.h"
#include "geometry/Vector.h"

class CGeometrie;
class CMatrix44;

class CProfile : public CGrElemTree {
    DECLARE_DYNAMIC(CProfile)
public:
    CProfile();
    ~CProfile() override;
    CProfile(const CProfile&) = delete;
    CProfile& operator=(const CProfile&) = delete;

    // Deletes every element and the companion; length and box caches cleared.
    void DeleteAll();
    // Empties the profile without deleting the elements; the companion is deleted.
    void Detach();
    // Takes the list's elements without copying them (the caller empties the list), then the
    // open flag and the orientation.
    void Assign(const CGraphicElemList& source);
    // Open flag and orientation of the present elements; 0 when empty.
    signed char UpdateFlags();
    // Connected and closed: open flag 0, false; otherwise open flag 1, true.
    bool CheckOpen();
    int IsOpen() const { return m_Open; }
    // Stored flags as a chaining operation states them (nothing is recomputed).
    void SetOpen(int open) { m_Open = open; }
    void SetOrientation(signed char orientation) { m_Orientation = orientation; }
    // 1 for an open profile; for a closed one 1 counter-clockwise, -1 clockwise.
    signed char ComputeOrientation();
    signed char GetOrientation() const { return m_Orientation; }
    void ComputeBox();
    void GetBox(CVector* min, CVector* max);
    double GetLength();
    // Transforms every element and the companion, then recomputes the box.
    void Transform(const CMatrix44& m);
    // Some element's end point has its coordinate (0 X, 1 Y, 2 Z) below -0.0005.
    bool AnyEndBelow(int axis) const;
    // Moves the container's elements of 0.0005 or more in (shorter ones are deleted) and
    // empties it; 0 when nothing was taken, else the orientation.
    signed char TakeElems(CGrElemTree& source);
    // Appends a duplicate of every source element and copies flags, tags, box and length;
    // no companion.
    void CopyFrom(const CProfile& source);
    // Open: end to end; closed: first element kept first (reversed), the rest reversed.
    void Reverse();
    void SetZ(double z);
    // Append duplicates of the source elements of 0.0005 or more, coordinates permuted
    // (x, y, z) -> (z, x, y) when axis is set; SetClonesAsArcs replaces splines by segments
    // and arcs. Neither empties the profile first.
    void SetCopyOf(const CGraphicElemList& source, bool axis);
    signed char SetClonesAsArcs(const CGraphicElemList& source, bool axis);
    // Rotates the loop so that the element at pos comes first.
    void StartAt(POSITION pos);
    // Cuts at the point: the elements behind it move into a new profile (when newProfile is
    // given) or are deleted. Nothing changes when the point is on no element or at the end.
    void SplitAtPoint(const CVector& point, CProfile** newProfile);
    // Keeps the part between the profile points nearest to the two points (on the given
    // elements when set) and deletes the rest. Two points together on a closed profile keep
    // the whole loop, starting there.
    void CutAtNearest(const CVector& first, const CVector& second, CGraphicElem* firstElem,
                      CGraphicElem* lastElem);

    // Fillets (size > 0, radius size) or chamfers (size < 0, cutting |size| off each side) at
    // the corners that the selector admits: 0 left turns, 1 right turns, 2 all. Corners whose
    // sides are not longer than |size| stay sharp. The companion is deleted; length, box and
    // flags are left to the caller.
    void BlendCorners(int selector, double size);
    // Merges consecutive segments of one line and arcs of one circle with equal signed radii
    // (on a closed profile across the seam too); short elements stay.
    void MergeElements();
    // The closed profile minus (Subtract) or united with (Unite) a second closed contour; the
    // result loops replace the profile's elements. Length and box caches are cleared; 1.
    int Subtract(const CGraphicElemList& second);
    int Unite(const CProfile& second);
    // Offsets the profile in place by the signed distance (to the right of travel when
    // positive), with arcs at the joints; nothing below 0.0005 or when the offset vanishes.
    void OffsetSimple(double d);
    // Clears the cached length.
    void ResetLength() { m_Length = 0.0; }

    CGeometrie* GetCompanion() const { return m_Companion; }
    // The profile takes ownership of the element kept in step with it.
    void SetCompanion(CGeometrie* e);

    int m_IndexTag = 0;
    int m_GroupTag = 0;

private:
    void DeleteCompanion();
    void SetOpenFlag();

    CVector m_BoxMin;
    CVector m_BoxMax;
    int m_Open = 0;
    signed char m_Orientation = 1;
    double m_Length = 0.0;
    BYTE m_BoxValid = 0;
    CGeometrie* m_Companion = nullptr;
};

// A list of contours. A CProfile is itself a pointer list, so the list has an object base
// (on a CPtrList base, AddTail(profile) would append the profile's elements).
typedef CTypedPtrList<CObList, CProfile*> CProfileList;

// Free chain queries on element lists.
// Every element starts within 0.0005 of the previous end (1); 0 otherwise (pos = the first
// element that does not), 0 for an empty list.
int Chain_Is_Connected(POSITION* pos, const CGraphicElemList& list);
double Chain_Elems_Length(const CGraphicElemList& list);
// Widens the corners by every element's box (through m when given).
void Chain_Box(const CGraphicElemList& list, CVector* min, CVector* max, const CMatrix44* m);
void Chain_Transform(const CGraphicElemList& list, const CMatrix44& m);
// Some element's end point has its X, Y or Z (axis 0, 1, 2) below -0.0005.
bool Chain_Goes_Below(const CGraphicElemList& list, int axis);
// Plane of up to 1000 samples of the chain: 3 fitted and all samples on it, 2 fitted but not
// all on it, 1 or 0 when the fit failed (1 when no sample lies above the given plane).
int Chain_Fit_Plane(const CGraphicElemList& list, CVector* point, CVector* normal);

// The list is missing, empty, or its first start and last end are more than 0.0005 apart in
// XY (in space for the 3D form); one full circle is closed.
bool Chain_Is_Open(const CGraphicElemList* list);
bool Chain_Is_Open3D(const CGraphicElemList* list);
// False when empty; true when the last element is no contour element or the list is one full
// circle; else whether the ends are 0.0005 or more apart in XY.
bool Chain_Ends_Apart(const CGraphicElemList& list);
// Chain_Box from (999999999999, ...) and (-999999999999, ...).
void Chain_Box_New(const CGraphicElemList& list, CVector* min, CVector* max, const CMatrix44* m);
// Start point/direction of the first contour element, end point/direction of the last one;
// directions point out of the element. Each output is optional.
void Chain_End_Points(const CGraphicElemList& list, CVector* start, CVector* startDir,
                      CVector* end, CVector* endDir);
// 0 when the element object is in the list, -1 otherwise.
int Chain_Find_Elem(const CGraphicElemList& list, const CGraphicElem* e);
// First element holding the point (spatial, no end test): index of it and the parameter.
bool Chain_Find_Point(const CVector& point, const CGraphicElemList& list, int* index,
                      double* param);
// Nearest point of the run [first, first + count) to ref (the first element's end when ref is
// null). Tie mode 0: strictly smaller wins; 1: within 0.0005 the later wins; other: the
// earlier stays.
void Chain_Nearest_Point(const CGraphicElemList& list, int first, int count, const CVector* ref,
                         CVector* point, CGraphicElem** elem, POSITION* pos, double* dist,
                         int tieMode);
void Chain_Nearest_Point_All(const CGraphicElemList& list, const CVector* ref, CVector* point,
                             CGraphicElem** elem, POSITION* pos, double* dist, int tieMode);
// Point at the fraction of the profile length; false (point untouched) beyond the end.
bool Chain_Point_At_Ratio(CVector* point, POSITION* pos, CProfile& profile, double ratio);
// Fraction of the length at which the point lies; -1 when on no element.
double Chain_Ratio_Of_Point(const CVector& point, POSITION* pos, CGraphicElem** elem,
                            CProfile& profile);

// Extends the corners by the boxes of all elements of all lists.
void Chains_Box(const CGrElemTreeList& lists, CVector* min, CVector* max, const CMatrix44* m);
// Box of the parts of the elements inside the window; an element crossing the window is
// measured through its chord clipped to the window in XY.
void Chain_Extents(const CGraphicElemList& list, CVector* min, CVector* max,
                   const CVector& windowMin, const CVector& windowMax);
// Arcs flat within 0.0005 and every other element get the Z; then elements shorter than
// 0.0005 are removed and deleted.
void Chain_Set_Z(CGraphicElemList& list, double z);
// First element of the same type (segment or arc) with the same ends (and middle for arcs).
POSITION Chain_Find_Duplicate(CGeometrie* e, const CGraphicElemList& list);
// First element holding the point in XY (with the end test). Mode 2 passes over start hits
// after the first element; mode 1 moves an end hit on to the successor. 1 found, 0 not.
int Chain_Locate_Point(const CGraphicElemList& list, const CVector& point, int mode,
                       POSITION* pos, int* index, CGraphicElem** elem, double* param);

// Walks a plan distance along the profile from a point on the element at pos, forwards
// (direction +1) or backwards (-1), wrapping round a closed profile. On return *distance is
// what is left on the out element; at the end of an open profile the out element is none;
// a gap between elements stops the walk with *reached 0 and the last element walked.
void Profile_Walk(CProfile& profile, POSITION pos, int direction, const CVector& point,
                  double* distance, CVector* outPoint, CGraphicElem** outElem, int* reached);
