// The number format of the dimension texts: the post-processing host's rules, which stand above
// the geometry. The host (pp_host) installs its format when the program starts; without it (a
// program without the host) numbers are written in printf's fixed form.
#pragma once

#include "base/CString.h"

using RealTextFormat = CString (*)(double value, int decimals, char decimalChar);
void SetRealTextFormat(RealTextFormat format);
