// Moved to tools/MachiningDocument.h; this path stays until every user includes the new one.
#pragma once
#include "tools/MachiningDocument.h"
