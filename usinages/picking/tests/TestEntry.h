// The coordinate entry of the pick and drawing tests.
#pragma once

#include <vector>

#include "geometry/Vector.h"
#include "picking/PointEntry.h"

namespace pickfix {

// The coordinate entry of the tests: the fields are locked by setting their values and free
// bits; no field set (the entry-less rules apply).
class TestEntry : public CPointEntry {
public:
    bool IsShown() override { return shown; }
    // Only the flag is cleared, so a test sees through IsShown or shown that the code under test
    // closed the entry.
    void Hide() override { shown = false; }
    int GetCoordType() override { return type; }
    BYTE GetFreeBits() override { return free; }
    bool IsComplete() override { return complete; }
    // Nothing is read: the values stay as the test set them, and the count shows how often a
    // reading was asked for.
    void ReadFields() override { ++reads; }
    void UpdateFieldStates() override {}
    double GetFieldValue(Field f) override { return values[f]; }
    SavedField SaveField(Field f) override
    {
        SavedField s;
        s.value = values[f];
        // FIELD_PARAM has a flag of its own; the other fields get their lock from IsFieldLocked.
        s.locked = f == FIELD_PARAM ? paramLocked : IsFieldLocked(f);
        return s;
    }
    void RestoreField(Field f, const SavedField& s) override
    {
        // Only the value comes back. The saved lock is not applied, so locks still follow free and
        // paramLocked.
        values[f] = s.value;
        ++restores;
    }
    void ApplyTypedValues(const CVector& p, const CVector&, ElPick*, double l, double, const double*) override
    {
        shownPoint = p;
        shownLength = l;
    }
    CVector GetReferencePoint() override { return reference; }
    double GetReferenceAngle() override { return referenceAngle; }
    bool IsLengthMode() override { return lengthMode; }
    bool HasFieldSet() override { return false; }
    // Arguments are kept in call order, so a test can check both the number of resets and their
    // sequence.
    void Reset(BYTE argument) override { resets.push_back(argument); }
    bool UpdateLocks() override { return complete; }
    bool PointRule(CVector* out, const CVector& in, ElPick*) override
    {
        *out = in;
        // The point passes through unchanged; out is written without a null check, so callers must
        // give one.
        return false;
    }
    bool Construct(ElPick*, ElPick*, const CVector&, CVector*, double, BYTE, const CGrElemTree*, CGrElemTree*,
                   CUsinagesDoc*, int) override
    {
        return false;
    }
    void ShowValues(const CVector&, const CVector&, ElPick*, double, double, const double*) override {}
    bool IsPlanar() override { return false; }

    bool shown = true;
    int type = ENTRY_ABS;
    BYTE free = 0x1F;
    bool complete = false;
    bool paramLocked = false;
    CVector reference;
    double referenceAngle = 0;
    bool lengthMode = false;
    // Indexed directly by Field without a range check, so a Field used here must be below 6.
    double values[6] = {0, 0, 0, 0, 0, 0};
    int reads = 0, restores = 0;
    std::vector<BYTE> resets;
    CVector shownPoint;
    double shownLength = 0;
};

} // namespace pickfix
