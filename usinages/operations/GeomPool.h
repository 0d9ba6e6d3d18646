// The geometry pool: the document's first operation (kind 7), which holds the drawing
// geometry and the work planes. Its record "<builded_geom>" holds the geometry block with
// the document's default origin and each element's record and attributes.
#pragma once

#include "operations/OneUsinage.h"

class CGeom_pool : public COneUsinage {
    DECLARE_DYNAMIC(CGeom_pool)
public:
    CGeom_pool();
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
    // Writes the record with its opening and closing lines; reading starts after the opening
    // line and appends the elements to the geometry. False (reading) when a record of the
    // block was refused or the file ended inside the block.
    void Serialize(CArchive& ar) override;
    bool ReadRecord(CArchive& ar);
    // Line of the file (counted from the archive's start of the block) where a refused record
    // began, 0 when the block was read whole.
    int GetFailedLine() const { return m_FailedLine; }

private:
    int m_FailedLine = 0;
    CDefUsiList m_Definitions;
    CString m_OriginName;
    double m_Refs[5] = {0, 0, 0, 0, 0};
};
