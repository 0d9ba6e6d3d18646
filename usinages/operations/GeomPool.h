// The geometry pool: the document's first operation (kind 7), which holds the drawing
// geometry and the work planes. Its record "<builded_geom>" holds the geometry block with
// the document's default origin and each element's record and attributes.
#pragma once

#include <vector>

#include "operations/OneUsinage.h"

// One changed element of an undo step and a copy of its other state (owned).
struct CGeomChange {
    CGeomChange(CGraphicElem* changed, CGraphicElem* copy) : elem(changed), stored(copy) {}
    ~CGeomChange();
    CGeomChange(const CGeomChange&) = delete;
    CGeomChange& operator=(const CGeomChange&) = delete;
    CGraphicElem* elem;    // in the drawing
    CGraphicElem* stored;  // owned
};
typedef std::vector<CGeomChange*> CGeomChangeList;

class CGeom_pool : public COneUsinage {
    DECLARE_DYNAMIC(CGeom_pool)
public:
    CGeom_pool();
    // Clears the history first.
    ~CGeom_pool() override;
    int GetKind() const override { return KIND_GEOMETRY_POOL; }
    void ComputeToolpath() override {}

    // The pool as the drawing's holder: no record of references of its own beyond five values,
    // no machinings, no copy; its geometry is the drawing, which no rebuild empties.
    CString GetListText() override { return CString("Constructions"); }
    COneUsinage* Clone() override { return nullptr; }
    int GetTreeInfo(PP_Mivo_SHAPE_INFOS*) override { return 0; }
    int Edit() override { return 2; }
    CDefUsiList* GetDefUsiList() override { return &m_Definitions; }
    COneUsinage* NewMachining(CDefUsi*, int) override { return nullptr; }
    void GetFingerprint(int* first, int* second) override
    {
        if (first)
            *first = 0;
        if (second)
            *second = 0;
    }
    void ApplyPatternStep(CTransformation*, int, int) override {}
    void MoveBy(const CMatrix44& m) override { COneUsinage::MoveBy(m); }
    void RotateTo(const CMatrix44& m) override { COneUsinage::RotateTo(m); }
    void Mirror(const CMatrix44& m) override { COneUsinage::Mirror(m); }
    void Transform(const CMatrix44& m) override { COneUsinage::Transform(m); }
    void GetOriginName(CString* name) override
    {
        if (name)
            *name = m_OriginName;
    }
    void SetOriginName(const CString& name) override { m_OriginName = name; }
    void GetReferences(double* a, double* x, double* y, double* z, double* d) override;
    void SetReferences(double a, double x, double y, double z, double d) override;
    void BuildGeometry() override {}
    void ClearPaths(bool keepSweptSection) override;
    // Elements of the drawing only; the recent elements are refreshed.
    bool DeletePathElem(CGraphicElem* elem) override;
    bool RemovePathElem(CGraphicElem* elem) override;

    // ---- the drawing's undo history ----
    // Drops the undone steps, then opens a new empty step that the recording calls fill.
    void NewUndoStep();
    // Appends the element to the drawing and records it as added by the last step.
    void AddElem(CGraphicElem* elem);
    // Takes the element out of the drawing, or else out of the first plain-geometry item
    // that holds it, and records it (and that list) as removed by the last step.
    void RemoveElem(CGraphicElem* elem);
    // Records the element's present state, then gives it the new geometry.
    void RecordChange(CGraphicElem* elem, const CGraphicElem& newGeometry);
    void Undo();
    void Redo();
    void ClearUndo();
    // Removes the last step and frees what it owns (by whether it is done).
    void DropLastStep();
    int GetStepCount() const { return static_cast<int>(m_Steps.size()); }
    UINT GetCursor() const { return m_Cursor; }

    // ---- recent elements for the point pick's snapping ----
    // The element under the cursor goes to the head of the recent elements (at most three);
    // an element that is not in the drawing's geometry list is ignored.
    void Pick_Remember_Elem(CGraphicElem* elem);
    // Up to three visible contour elements of the current origin, from the drawing's end.
    void RefreshRecent();
    const CGrElemTree& GetRecent() const { return m_Recent; }
    // Writes the record with its opening and closing lines; reading starts after the opening
    // line and appends the elements to the geometry. False (reading) when a record of the
    // block was refused or the file ended inside the block.
    void Serialize(CArchive& ar) override;
    bool ReadRecord(CArchive& ar);
    // Line of the file (counted from the archive's start of the block) where a refused record
    // began, 0 when the block was read whole.
    int GetFailedLine() const { return m_FailedLine; }

private:
    struct Step {
        CGrElemTree* removed;
        CGrElemTree* added;
        CGeomChangeList* changed;
        // The list each removed element came from, in the removed tree's order.
        std::vector<CGrElemTree*> removedFrom;
    };
    // Exchanges the stored and present states of the step's changes.
    void ExchangeChanges(Step& step);
    void RepaintViews();

    std::vector<Step> m_Steps;
    UINT m_Cursor = 0;
    CGrElemTree* m_CurRemoved = nullptr;
    CGrElemTree* m_CurAdded = nullptr;
    CGeomChangeList* m_CurChanged = nullptr;
    CGrElemTree m_Recent;  // not owned
    int m_FailedLine = 0;
    CDefUsiList m_Definitions;
    CString m_OriginName;
    double m_Refs[5] = {0, 0, 0, 0, 0};
};
