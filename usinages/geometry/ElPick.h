// The picked-element record that the pick modes and the geometry commands pass around:
// the element, its owner operation, the pick point, trim parameters and cached copies of
// the element and of the pick point placed by a matrix.
#pragma once

#include "geometry/Point_type.h"

class CGraphicElem;
class CMatrix44;
class CReferentiel;
class CVector;
class COneUsinage;

class ElPick {
public:
    // No element or owner, words 0, pick point unset, parameters 0.0 and 1.0.
    ElPick();
    // A pick of an element (or of a free point when elem is none) of an operation.
    ElPick(CGraphicElem* elem, COneUsinage* owner, double x, double y, double z);
    // A pick of an element with a word and a pick point kind.
    ElPick(CGraphicElem* elem, int word1, double x, double y, double z, BYTE kind);
    // Element, words, owner and pick point; the parameters start again at 0.0 and 1.0 and
    // there are no cached copies.
    ElPick(const ElPick& other);
    ElPick& operator=(const ElPick&) = delete;
    ~ElPick();

    // The picked element placed by the matrix, cloned once and cached; a frame element
    // (type 110) is the element itself.
    CGraphicElem* GetPlacedElem(const CMatrix44& m);
    // The pick point placed by the matrix, cloned once and cached.
    CGraphicElem* GetPlacedGeometry(const CMatrix44& m);
    // Deletes the two cached copies.
    void FreeCache();
    // Each given copy replaces its cache, deleting the old one.
    void SetCache(CGraphicElem* elem, CGraphicElem* point);

    // Element, words, owner, pick point and both parameters; never the caches.
    void Copy(const ElPick& other);
    ElPick* Clone() const;
    // The pick point at pos, converted from the frame src into its own when given; the placed
    // point is dropped.
    void SetPickPoint(const CVector& pos, CReferentiel* src);

    // A portion of a contour element is picked, not the whole element (a closed element
    // from any start round to the same point counts as whole).
    bool HasTrim() const;
    // The picked portion as a new element; a portion 0-0 is a hidden point at the origin.
    // None without a portion.
    CGraphicElem* GetTrimmedCopy() const;
    // The pieces before and after the portion, each new or none.
    void GetTrimRemainders(CGraphicElem** before, CGraphicElem** after) const;
    // The portion, else a copy of the whole contour element; none for other elements.
    CGraphicElem* CreateResultElem() const;

    CGraphicElem* GetElement() const { return m_Elem; }
    COneUsinage* GetOwner() const { return m_Owner; }
    CPoint_type& GetPickPoint() { return m_PickPoint; }
    const CPoint_type& GetPickPoint() const { return m_PickPoint; }

    int m_Word1;
    int m_Word2;
    double m_StartParam;
    double m_EndParam;

private:
    CGraphicElem* m_Elem;  // not owned
    COneUsinage* m_Owner;  // not owned
    CPoint_type m_PickPoint;
    CGraphicElem* m_PlacedElem;
    CGraphicElem* m_PlacedGeometry;
};
