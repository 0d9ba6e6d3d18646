// The picked-element record that the pick modes and the geometry commands pass around: the
// element and the operation holding it, for a point taken at a crossing also the second
// element and its operation, the pick point, the picked portion of the element (parameters
// 0 and 1 for the whole element) and cached copies of the element and of the pick point
// re-expressed in a work plane.
#pragma once

#include "geometry/Point_type.h"

class CDC;
class CDocDrawState;
class CGraphicElem;
class CMatrix44;
class CReferentiel;
class CVector;
class COneUsinage;

class ElPick {
public:
    // No element or owner, pick point unset, parameters 0.0 and 1.0.
    ElPick();
    // A pick of an element (or of a free point when elem is none) of an operation. The pick
    // point is expressed in the owner's work plane when the owner is machinable, else in the
    // element's, and in the document's current work plane without element.
    ElPick(CGraphicElem* elem, COneUsinage* owner, double x, double y, double z);
    // A point of a kind on an element, and on a second one at a crossing; expressed in the
    // element's work plane, or the document's current one without element.
    ElPick(CGraphicElem* elem, CGraphicElem* second, double x, double y, double z, BYTE kind);
    // Elements, owners and pick point; the parameters start again at 0.0 and 1.0 and there
    // are no cached copies.
    ElPick(const ElPick& other);
    ElPick& operator=(const ElPick&) = delete;
    ~ElPick();

    // The element re-expressed in the work plane (none: world), copied once and cached; a
    // work plane (type 110) is the element itself; none without an element or for one that
    // is neither a contour element nor a work plane. The copy takes the owner's work plane
    // first unless the owner is the geometry pool.
    CGraphicElem* GetPlacedElem(CReferentiel* plane);
    // The pick point re-expressed in the work plane, copied once and cached.
    CGraphicElem* GetPlacedGeometry(CReferentiel* plane);
    // Deletes the two cached copies.
    void FreeCache();
    // Each given copy replaces its cache, deleting the old one.
    void SetCache(CGraphicElem* elem, CGraphicElem* point);

    // Elements, owners, pick point and both parameters; never the caches.
    void Copy(const ElPick& other);
    ElPick* Clone() const;
    // The pick point at pos, converted from the work plane src into its own when given; the
    // placed point is dropped.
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

    // In the active view: the portion (else the element) with the draw type, placed by the
    // owner, then the pick point. The second argument is not read.
    void Draw(int drawType, int unused = 0);
    // The portion, else the element, with its own drawing in mode 8.
    void DrawOnDC(CDocDrawState* doc, CDC* dc, CMatrix44* matrix);
    // A short highlight of the record, ending with the final draw type.
    void Flash(int finalDrawType);
    // A short highlight of the owner operation, ending with the final draw type.
    void FlashOwner(int finalDrawType);

    CGraphicElem* GetElement() const { return m_Elem; }
    CGraphicElem* GetSecondElement() const { return m_Elem2; }
    COneUsinage* GetOwner() const { return m_Owner; }
    COneUsinage* GetSecondOwner() const { return m_Owner2; }
    void SetOwner(COneUsinage* owner) { m_Owner = owner; }
    // The element forgotten (it was deleted); the cached copies go with it.
    void ClearElement()
    {
        FreeCache();
        m_Elem = nullptr;
    }
    // The second element of a crossing and its operation.
    void SetSecond(CGraphicElem* elem, COneUsinage* owner)
    {
        m_Elem2 = elem;
        m_Owner2 = owner;
    }
    CPoint_type& GetPickPoint() { return m_PickPoint; }
    const CPoint_type& GetPickPoint() const { return m_PickPoint; }

    double m_StartParam;
    double m_EndParam;

private:
    CGraphicElem* m_Elem;    // not owned
    CGraphicElem* m_Elem2;   // not owned
    COneUsinage* m_Owner;    // not owned
    COneUsinage* m_Owner2;   // not owned
    CPoint_type m_PickPoint;
    CGraphicElem* m_PlacedElem;
    CGraphicElem* m_PlacedGeometry;
};
