// Moved to geometry/DialogReferentiel.h; this path stays until every user includes the new one.
#pragma once
#include "geometry/DialogReferentiel.h"
