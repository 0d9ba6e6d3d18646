// The element list reader (points, segments, arcs, circles, splines, texts, dimensions)
// and what reading computes of each element; what was read is written again.
#include "FuzzTarget.h"
#include "base/CArchive.h"
#include "geometry/ActiveDocument.h"
#include "geometry/ElemRecords.h"
#include "geometry/Geometrie.h"
#include "geometry/GrElemTree.h"
#include "geometry/Referentiel.h"

namespace {

// A document of one frame, the default one (number 0).
struct OneFrameDocument : CActiveDocument {
    OneFrameDocument() { SetActiveDocument(this); }
    ~OneFrameDocument() override { SetActiveDocument(nullptr); }
    CReferentiel* GetDefaultRef() override { return &frame; }
    CReferentiel* GetElemByNum(int num) override { return num == 0 ? &frame : nullptr; }
    CReferentiel frame;
};

struct Tree : CGrElemTree {
    ~Tree() override { DeleteAll(); }
};

}  // namespace

MIVO_FUZZ_TARGET(elem_records)
{
    OneFrameDocument doc;
    Tree tree;
    mivofuzz::WithArchive(data, size, [&](CArchive& ar) { ReadElemList(ar, &tree, "</END>"); });
    for (POSITION pos = tree.GetHeadPosition(); pos;) {
        CGraphicElem* e = tree.GetNext(pos);
        mivofuzz::Stored([&](CArchive& ar) { e->Serialize(ar); });
        if (CGeometrie* g = dynamic_cast<CGeometrie*>(e)) {
            CVector mid;
            g->GetPointAt(0.5, &mid);
            delete g->Duplicate();
        }
    }
    return 0;
}
