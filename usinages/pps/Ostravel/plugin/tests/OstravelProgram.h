// The program of the end-to-end tests (the shared builder) on Ostravel's run fixture.
#pragma once

#include "OstravelRunTest.h"
#include "PpsProgram.h"

using OstravelProgramTest = PpsProgram<OstravelRunTest>;
