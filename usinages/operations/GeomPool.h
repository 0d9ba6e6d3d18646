// The geometry pool: the document's first operation (kind 7), which holds the drawing
// geometry and the work planes. Its record "<builded_geom>" holds the geometry block with
// the document's default origin and each element's record and attributes.
#pragma once

#include "operations/OneUsinage.h"

class CGeom_pool : public COneUsinage {
    DECLARE_DYNAMIC(CGeom_pool)
public:
    CGeom_pool();
    int GetKind() const override { return 7; }
    void ComputeToolpath() override {}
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
};
