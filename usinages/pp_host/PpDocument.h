// What the post-processing host reads of its document and of the application's
// start-up configuration. The machining document implements it and registers
// itself with Pp.Set_Handle(static_cast<CPpDocument*>(doc)) when it is constructed:
// CPp::Handle holds that base pointer.
#pragma once

#include "base/CString.h"

class CPpDocument {
public:
    virtual ~CPpDocument();
    // The "options" attribute of the post-processor setting of the document's machine.
    virtual CString GetPpOptions() const = 0;
    // The number of the document's machine.
    virtual int GetMachineNumber() const = 0;
    // The data folder of the start-up configuration, without a trailing separator.
    virtual CString GetDataFolder() const = 0;
};
