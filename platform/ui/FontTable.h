// Windows font names mapped to installed, metric-compatible fonts.
// The one table used by windows, painting and the OpenGL outline fonts.
#pragma once

#include <string>

struct InstalledFont
{
    std::string family;   // installed family name, e.g. "Liberation Sans"
    std::string path;     // font file, e.g. ".../LiberationSans-Regular.ttf"
};

// Installed family standing for a Windows face name ("Arial" -> "Liberation Sans").
// Names missing from the table come back unchanged; an empty name gives the dialog font.
std::string FontFamilyForFace(const char* windowsFace);

// Font file and family for a Windows face name, weight and slant. Faces that are not
// installed fall back to the table's sans font, then to any sans font. Returns false
// only when no font at all can be found.
bool FindInstalledFont(const char* windowsFace, bool bold, bool italic, InstalledFont& out);
