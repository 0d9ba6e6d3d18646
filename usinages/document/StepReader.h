// The STEP wire reader: the curves and points of a STEP file's DATA section (edge curves,
// geometric sets, point sets) as elements of the document's drawing.
#pragma once

#include "base/CString.h"

class CStepTable;
class CGrElemTree;

// Every entity of the table once, by rising number; the elements made go to the tail of the
// pool's tree, which owns them. Nothing is reported; entities of other types make nothing.
void StepReadGeometry(const CStepTable& table, CGrElemTree* pool);
// The elements of one EDGE_CURVE record, appended to the list.
void StepReadEdgeCurve(const CStepTable& table, const CString& record, CGrElemTree* list);
