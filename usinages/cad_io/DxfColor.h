// The DXF colour number of a colour (it lives beside the DXF element writers).
#pragma once

#include "geometry/DxfWrite.h"
