// Closing a turning profile into the region between it and a straight level beyond it.
#pragma once

class CProfile;

// Closes the open profile with lines to a radial level (Y form) or an axial level (X form):
// first above ymax + margin (right of xmax) with result 1, then below ymin - margin (left of
// xmin) with result 0, each moved by passes x step; the side taken is the one where the zone
// winds counter-clockwise. With a reference its box gives the levels and the zone is cut to
// the reference region. The Y form falls back on the X form; when every try fails the profile
// is unchanged and the result 0.
int Turn_Close_Zone_Y(CProfile& profile, const CProfile* reference, int passes, double margin, double step);
int Turn_Close_Zone_X(CProfile& profile, const CProfile* reference, int passes, double margin, double step);

// The closed profile reduced to its common part with the closed reference region.
void Profile_Intersect_Region(CProfile& profile, const CProfile& reference);
