// Comparisons of the version and revision numbers read from configuration sections.
#pragma once

inline bool Dpp_Below(double version, double limit) { return version < limit - 1e-6; }
inline bool Dpp_Above(double version, double limit) { return version > limit + 1e-6; }
inline bool Dpp_Is(double version, double value) { return !Dpp_Below(version, value) && !Dpp_Above(version, value); }
