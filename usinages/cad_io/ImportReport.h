// What an import brought in and what it left out: the report that every importer fills and
// that the document shows after the import.
#pragma once

#include <vector>

#include "base/CString.h"

// Why an import failed.
enum ImportFailure {
    IMPORT_OK = 0,
    IMPORT_CANNOT_OPEN,    // the file does not open
    IMPORT_DAMAGED,        // not of its format, or damaged beyond reading (at a line, if known)
    IMPORT_UNKNOWN_FORMAT, // the name says no format that the importer reads
    IMPORT_UNSUPPORTED,    // a format that this system cannot read
};

class CImportReport {
public:
    static constexpr int MAX_PLACES = 5;  // damaged places kept for the message

    struct CKind {
        CString name;
        int count;
    };

    // Empties the report for a new import of the file.
    void Reset(const char* fileName);

    // Kinds of entities (or keywords) that the importer does not handle.
    void CountSkipped(const char* kind, int n = 1);
    int GetSkipped(const char* kind) const;
    // A damaged entity skipped; place names where it lies ("ligne 12", "face 7").
    void CountDamaged(const char* place);
    void CountDamagedLine(int line);
    // Degenerate items dropped (a line of length 0, a triangle without area), by what they
    // were ("triangles de surface nulle"); also counted in m_Dropped.
    void CountDropped(const char* what, int n = 1);
    int GetDropped(const char* what) const;
    // A structural remark (the text is shown as it stands).
    void AddRemark(const char* text);
    // The import failed; the first failure stays. line > 0 names where reading stopped.
    void Fail(int failure, int line = 0, const char* detail = nullptr);

    // Something to tell the user: a failure, a skip, damage, a remark, or nothing imported.
    bool HasNews() const;
    // The message, Windows-1252, one statement a line.
    CString GetText() const;

    CString m_FileName;
    int m_Elements = 0;     // elements (facets for meshes) made
    int m_Dropped = 0;      // degenerate items dropped by the format's own rules
    std::vector<CKind> m_DroppedKinds;
    std::vector<CKind> m_Skipped;
    int m_Damaged = 0;
    std::vector<CString> m_DamagedPlaces;  // the first MAX_PLACES
    std::vector<CString> m_Remarks;
    int m_Failure = IMPORT_OK;
    int m_FailureLine = 0;
    CString m_FailureDetail;
};

// Shows the report in one message box when it has news; nothing after a clean import.
void ImportReport_Show(const CImportReport& report);
