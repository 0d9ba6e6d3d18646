// The arc and helix decisions against closed forms.
#include <gtest/gtest.h>

#include "TaumbrelGeometry.h"

#include <cmath>

TEST(TaumbrelGeometry, Placeholder) { EXPECT_STREQ(ArcDirectionWord(0), "DR+"); }
