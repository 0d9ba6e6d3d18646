// The "Transformations" record (dialog 184): a translation, rotation, symmetry or repetition
// applied to hole positions or to duplicated operations. Its window comes with the hole
// dialogs; the record is read by its callers after OK.
#pragma once

#include <cstdlib>

#include "base/CString.h"
#include "expressions/FormulaValue.h"
#include "geometry/Vector.h"
#include "ui/Dialog.h"

class CTransformation : public CDialog {
public:
    enum { IDD = 184 };
    enum { KIND_TRANSLATION = 0, KIND_ROTATION = 1, KIND_SYMMETRY = 2, KIND_REPETITION = 3 };

    explicit CTransformation(CWnd* parent = nullptr) : CDialog(IDD, parent)
    {
        for (CFormulaValue* f : {&FirstY, &FirstX, &FirstZ, &SecondY, &SecondX, &SecondZ})
            f->SetValue(0.0);
    }

    int GetType() const { return Kind; }
    CVector GetFirstVector() const { return CVector(FirstX.GetValue(), FirstY.GetValue(), FirstZ.GetValue()); }
    CVector GetSecondVector() const { return CVector(SecondX.GetValue(), SecondY.GetValue(), SecondZ.GetValue()); }
    // The angle text read as a number (degrees).
    double GetAngle() const { return std::atof(AngleText.GetString()); }
    bool IsMirrorX() const { return MirrorX != 0; }
    bool IsMirrorY() const { return MirrorY != 0; }
    bool IsMirrorZ() const { return MirrorZ != 0; }

    CFormulaValue FirstY, FirstX, FirstZ;
    UINT FirstCount = 1;
    CFormulaValue SecondY, SecondX, SecondZ;
    UINT SecondCount = 1;
    CString AngleText;
    int MirrorX = 0, MirrorY = 0, MirrorZ = 0;
    BYTE Kind = KIND_TRANSLATION;
};
