// A static control showing a bitmap resource whose greys follow the system's 3D colours:
// it loads the bitmap again when the system colours change.
#pragma once

#include "ui/Controls.h"

class CBitmapStatic : public CStatic {
public:
    int bitmapId = -1;

    // Shows the resource (-1: loads the present one again); a resource that cannot be loaded
    // leaves the picture as it is.
    void SetBitmap(int id);

protected:
    void RegisterHandlers(CHandlerTable& table) override;
};
