// The transformation record and dialog "Transformations" (template 184): a translation,
// rotation, symmetry or repetition of hole positions, or of the operations that the
// duplicate command copies.
#pragma once

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "ui/Dialog.h"

class CTransformation : public CDialog {
public:
    enum { IDD = 184 };
    enum { KIND_TRANSLATION = 0, KIND_ROTATION = 1, KIND_SYMMETRY = 2, KIND_REPETITION = 3 };

    // Both vectors 0, both counts 1, empty angle, no mirror axis, translation.
    explicit CTransformation(CWnd* parent = nullptr);

    // The angle text read as a number of degrees.
    double GetAngle() const;

    CFormulaValue FirstY, FirstX, FirstZ;
    UINT FirstCount = 1;
    CFormulaValue SecondY, SecondX, SecondZ;
    UINT SecondCount = 1;
    CString AngleText;
    int MirrorX = 0, MirrorY = 0, MirrorZ = 0;
    BYTE Kind = KIND_TRANSLATION;
};
