// Annotation settings of texts and dimensions ("Dimensions_*" of the profile section
// "Settings"): read at start-up, written when the main frame closes, edited in the
// dimension edit dialog.
#pragma once

#include "base/CString.h"

struct CAnnotationSettings {
    CString radiusPrefix = "R";      // "Dimensions_PR"
    CString diameterPrefix = "D";    // "Dimensions_PD"
    CString fontFace = "Arial";      // "Dimensions_POL"
    char decimalChar = ',';          // "Dimensions_CD"
    double extensionOvershoot = 5.0; // "Dimensions_D1": extension line beyond the dimension line
    double extensionGap = 5.0;       // "Dimensions_D2": gap at the measured point
    double arrowLength = 5.0;        // "Dimensions_D3": arrow stroke length
    double arrowAngle;               // "Dimensions_D4": arrow stroke angle, radians (15 degrees)
    double textHeight = 5.0;         // "Dimensions_D5": dimension text height

    CAnnotationSettings();
};

// The program's settings (the defaults until LoadAnnotationSettings runs).
CAnnotationSettings& GetAnnotationSettings();
// Reads the settings from the profile; missing or unreadable values take their defaults,
// "Dimensions_D2" the value of "Dimensions_D1".
void LoadAnnotationSettings();
// Writes the settings to the profile.
void SaveAnnotationSettings();
