// The coordinate forms of the hole dialog's working positions: cartesian (x, y, z), polar
// (angle in degrees, distance, z) and spherical (azimuth, elevation in degrees, radius); the
// cartesian form of radial holes holds radius, angle C in degrees and z.
#pragma once

#include "base/CString.h"
#include "geometry/Vector.h"

enum { HOLE_FORM_CARTESIAN = 0, HOLE_FORM_POLAR = 1, HOLE_FORM_SPHERICAL = 2 };

// The cartesian point of values held in a form.
CVector Hole_ToCartesian(const CVector& values, int form, bool radial);
// The values of a cartesian point in a form (for radial holes the cartesian form is the
// radius, angle C and z).
CVector Hole_FromCartesian(const CVector& point, int form, bool radial);
// Values of one form in another, through their cartesian point; a spherical row made polar
// keeps its azimuth as the angle.
CVector Hole_ConvertForm(const CVector& values, int fromForm, int toForm, bool radial);
// A coordinate as the lists show it: the drawing units' format, trimmed.
CString Hole_FormatValue(double value);
