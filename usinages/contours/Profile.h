// A contour: one run of elements followed end to start, with its cached box, open flag,
// orientation and length. The profile owns its elements.
#pragma once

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
