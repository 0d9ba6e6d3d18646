// C run-time behaviour that the model code assumes: a 15-bit rand() and a
// numeric locale with a decimal point.
#pragma once

#include <string>

// rand() of the original platform: values 0..32767, one sequence per thread,
// seeded with 1 until mivo_srand is called. Model code calls mivo_rand and
// mivo_srand wherever it uses rand and srand (the C library's RAND_MAX here
// is 2^31-1, which would change every result that scales a draw by 32767).
#define MIVO_RAND_MAX 32767

int mivo_rand();
void mivo_srand(unsigned int seed);

// Puts LC_NUMERIC to "C" so that printf/scanf/strtod use a decimal point.
// Every program calls it first; the UI layer calls it again once the toolkit
// has started (the toolkit sets the locale from the environment). Returns the
// name of the numeric locale that was in force before.
std::string SetNumericLocaleC();
// Puts LC_NUMERIC back to the user's default (the empty locale name).
void SetNumericLocaleUserDefault();
// The decimal separator of the user's own locale (from the environment),
// whatever the process's numeric locale is; "." when it cannot be told.
std::string GetUserDecimalSeparator();
