// What the point pick asks of the coordinate-entry bar and of its current field set: the bar's
// visibility, coordinate type, free-field bits and typed fields, and the field set's reset,
// point rule, construction, value display and planar flag. The bar implements it and installs
// the one instance (SetPointEntry); without one the pick behaves as with the bar hidden and no
// field set. Tests install their own.
#pragma once

#include "base/CString.h"
#include "base/wintypes.h"
#include "geometry/Vector.h"

class CGrElemTree;
class CUsinagesDoc;
class ElPick;

// Coordinate types of the bar.
enum : int { ENTRY_ABS = 1, ENTRY_INC = 2, ENTRY_PARAM = 3, ENTRY_REF = 4 };
// Free-field bits (set while the field holds no typed value).
enum : BYTE { ENTRY_FREE_X = 0x10, ENTRY_FREE_Y = 0x08, ENTRY_FREE_Z = 0x04, ENTRY_FREE_LENGTH = 0x02,
              ENTRY_FREE_ANGLE = 0x01 };
// Reset arguments of the field set: 0 keeps the coordinate type, 16 also shows the angle field.
enum : BYTE { ENTRY_RESET_KEEP = 0, ENTRY_RESET_WITH_ANGLE = 16 };
// The value that the bar treats as unset.
constexpr double ENTRY_NO_VALUE = 999999999999.0;

class CPointEntry {
public:
    enum Field { FIELD_X, FIELD_Y, FIELD_Z, FIELD_LENGTH, FIELD_ANGLE, FIELD_PARAM };
    // A field's text and value, and whether a typed value locked it.
    struct SavedField {
        CString text;
        double value = 0;
        bool locked = false;
    };

    virtual ~CPointEntry();

    // ---- the bar ----
    virtual bool IsShown() = 0;
    virtual void Hide() = 0;
    virtual int GetCoordType() = 0;
    virtual BYTE GetFreeBits() = 0;
    // The typed values fully determine the point.
    virtual bool IsComplete() = 0;
    // The typed texts into the values.
    virtual void ReadFields() = 0;
    // The complete flag and the fields' enabled states from the typed fields.
    virtual void UpdateFieldStates() = 0;
    // A field's value (the angle in degrees).
    virtual double GetFieldValue(Field field) = 0;
    bool IsFieldLocked(Field field);
    virtual SavedField SaveField(Field field) = 0;
    // Puts the text and value back; a field that was locked is locked again.
    virtual void RestoreField(Field field, const SavedField& saved) = 0;
    // The origin and angle (radians) of the "Ref" type.
    virtual CVector GetReferencePoint() = 0;
    virtual double GetReferenceAngle() = 0;
    // The selector 30863 shows "Longueur" (a length along the element, not a parameter).
    virtual bool IsLengthMode() = 0;
    // The values shown in the free fields when no field set is current.
    virtual void ApplyTypedValues(const CVector& point, const CVector& raw, ElPick* proposal, double length,
                                  double endAngle, const double* shown) = 0;

    // ---- the current field set (each answers as the entry-less set without one) ----
    virtual bool HasFieldSet() = 0;
    // Empties the typed fields for the next point (the argument: ENTRY_RESET_*).
    virtual void Reset(BYTE argument) = 0;
    // Recomputes the free bits and the complete flag; answers the flag.
    virtual bool UpdateLocks() = 0;
    // Writes the constrained point and answers whether it wrote one.
    virtual bool PointRule(CVector* out, const CVector& in, ElPick* proposal) = 0;
    // The construction under the cursor (candidates and marks into the preview list); the
    // set may change the bar's free bits.
    virtual bool Construct(ElPick* previous, ElPick* proposal, const CVector& raw, CVector* out, double scale,
                           BYTE characteristic, const CGrElemTree* remembered, CGrElemTree* preview,
                           CUsinagesDoc* doc, int mode) = 0;
    virtual void ShowValues(const CVector& point, const CVector& raw, ElPick* proposal, double length,
                            double endAngle, const double* shown) = 0;
    // The set draws in the plane Z = 0.
    virtual bool IsPlanar() = 0;
};

CPointEntry* GetPointEntry();
void SetPointEntry(CPointEntry* entry);
