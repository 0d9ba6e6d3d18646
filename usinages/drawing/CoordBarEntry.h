// The coordinate-entry bar as the point pick sees it: the bar's fields and states, and its
// current drawing-command object as the field set.
#pragma once

#include "picking/PointEntry.h"

class CCoordBar;
class CCoordEdit;
class CDrawCmd;
class CFormulaValue;

class CCoordBarEntry : public CPointEntry {
public:
    explicit CCoordBarEntry(CCoordBar* bar) : m_Bar(bar) {}

    bool IsShown() override;
    void Hide() override;
    int GetCoordType() override;
    BYTE GetFreeBits() override;
    bool IsComplete() override;
    void ReadFields() override;
    void UpdateFieldStates() override;
    double GetFieldValue(Field field) override;
    SavedField SaveField(Field field) override;
    void RestoreField(Field field, const SavedField& saved) override;
    CVector GetReferencePoint() override;
    double GetReferenceAngle() override;
    bool IsLengthMode() override;
    void ApplyTypedValues(const CVector& point, const CVector& raw, ElPick* proposal, double length,
                          double endAngle, const double* shown) override;

    bool HasFieldSet() override;
    void Reset(BYTE argument) override;
    bool UpdateLocks() override;
    bool PointRule(CVector* out, const CVector& in, ElPick* proposal) override;
    bool Construct(ElPick* previous, ElPick* proposal, const CVector& raw, CVector* out, double scale,
                   BYTE characteristic, const CGrElemTree* remembered, CGrElemTree* preview, CUsinagesDoc* doc,
                   int mode) override;
    void ShowValues(const CVector& point, const CVector& raw, ElPick* proposal, double length, double endAngle,
                    const double* shown) override;
    bool IsPlanar() override;

private:
    CDrawCmd* Command() const;
    // The field and the value behind a field of the pick (the parameter is typed in X).
    CCoordEdit* Edit(Field field) const;
    CFormulaValue* Value(Field field) const;

    CCoordBar* m_Bar;
};
