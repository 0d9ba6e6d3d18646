// STEP exchange files (ISO 10303-21): the records of the DATA section held as text, the small
// readers that pick numbers, points, lists and curve data out of them, and the wireframe
// export.
#pragma once

#include <cstdio>
#include <ctime>
#include <map>
#include <vector>

#include "base/CString.h"
#include "cad_io/ImportReport.h"
#include "geometry/Vector.h"
#include "cad_io/FileTypes.h"

class CArchive;
class CGrElemTree;
class CGraphicElem;

// The records by entity number. Only numbers that a record has take room, so "#999999999999"
// costs one record; positions run from 0 (entity #1) to GetSize() - 1.
class CStepTable {
public:
    // One past the highest index: the highest entity number read.
    long long GetSize() const { return m_Records.empty() ? 0 : m_Records.rbegin()->first; }
    // The record of entity n, or none.
    const CString* Find(long long n) const;
    void Set(long long n, const CString& text) { m_Records[n] = text; }
    void RemoveAll() { m_Records.clear(); }
    // The records present, by rising number.
    const std::map<long long, CString>& Records() const { return m_Records; }

    // Lists refused by the readers (counted as damaged, with their entity).
    mutable CImportReport m_Report;

private:
    std::map<long long, CString> m_Records;
};

// Stores every record of every DATA section of the archive.
void StepLoadData(CStepTable& table, CArchive& ar);

CString StepGetEntityText(const CStepTable& table, long long index);
CString StepGetEntityNumber(const char* record);
CString StepGetEntityType(const char* record);
void StepSplitParams(const char* record, std::vector<CString>& params);
int StepReadReals(const char* text, double* x, double* y, double* z);
void StepReadPoint(long long n, const CStepTable& table, CVector* point);
void StepReadPlacement(long long n, const CStepTable& table, CVector* point);
void StepReadRefList(const char* text, std::vector<long long>& refs);
void StepReadPointList(const CStepTable& table, std::vector<CVector>& points, const char* text);
void StepReadIntList(std::vector<int>& list, const char* text);
// The reals of the list, each repeated by its multiplicity. A list whose multiplicities are
// negative or add up to more than maxCount reads nothing and answers false.
bool StepReadRealList(std::vector<double>& out, const char* text, const std::vector<int>& multiplicities,
                      size_t maxCount);
void StepReadWeights(const char* text, std::vector<double>& weights, int count);
void StepReadParameterValue(const char* text, double* value, long long* reference);
bool StepIsTrue(const char* text);
void StepReadCircle(const CStepTable& table, CVector* centre, CVector* axis, long long n, CVector* start);
void StepReadConicPlacement(CVector* location, CVector* axis, CVector* reference, long long n,
                            const CStepTable& table);
void StepReadHeaderRef(const char* record, std::vector<CString>& partials);
// The B-spline of a complex instance: false, reading nothing, without a "B_SPLINE_CURVE" part
// or when its knots do not fit (reported in the table's report).
bool StepReadBSpline(const CStepTable& table, std::vector<C4dVector>& controlPoints, int* count, int* degree,
                     std::vector<double>& knots, const std::vector<CString>& partials);

// The wireframe export: true when the whole file was written; false, leaving no file, for an
// empty list, a file that cannot be created or a write that fails.
bool WriteStepFile(const char* path, CGrElemTree* list);
// Writes the records of one element (none for other kinds); the number of its curve (or
// point) record, 0 when it wrote nothing.
int WriteStepElement(CGraphicElem* e, FILE* file);
// The clock of the FILE_NAME line (tests fix it; nullptr restores the real one).
void StepExport_SetClock(std::time_t (*clock)());
// The maker's address that ends the FILE_NAME line; empty by default.
void StepExport_SetMakerAddress(const char* address);
