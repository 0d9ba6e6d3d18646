// Moved to expressions/ParamLine.h; this path stays until every user includes the new one.
#pragma once
#include "expressions/ParamLine.h"
