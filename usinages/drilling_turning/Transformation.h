// The "Transformations" record and dialog lives with the hole dialogs.
#pragma once
#include "drilling_turning/holes_dialog/Transformation.h"
