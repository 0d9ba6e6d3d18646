// A saved view of the graphic view: name, rotation matrix, translation matrix and scale, and
// its "SAVED VIEW BEGIN" block in the machining document.
#pragma once

#include "base/CObject.h"
#include "base/CString.h"
#include "geometry/Matrix44.h"

class CSaveView : public CObject {
public:
    CSaveView() = default;
    // Writes the block; reading starts after the opening line and ends after "SAVED VIEW END".
    void Serialize(CArchive& ar) override;

    CString name;
    CMatrix44 rotation;
    CMatrix44 translation;
    double scale = 1.0;
};
