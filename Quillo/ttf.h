// TrueType glyph outlines read from the font file itself: the tables a TEXT entity needs,
// a cache of loaded fonts, and the characters of a text as straight and quadratic pieces in
// glyph units (the capital "A" is 1024 high).
#pragma once

#include <string>
#include <vector>

#include <cstdint>

#include "Quillo/sketch.h"

constexpr int TTF_MAX_POINTS = 512;
constexpr int TTF_MAX_GLYPHS = 1024;
constexpr int TTF_CACHE_SLOTS = 128;

struct TtfPoint {
    uint8_t onCurve;
    uint8_t endsContour;
    int16_t x, y;
};

struct TtfGlyph {
    TtfPoint points[TTF_MAX_POINTS];
    int32_t pointCount;
    int32_t xMax;
    int32_t xMin;
    int32_t leftSideBearing;
    int32_t advanceWidth;
};

struct TtfFont {
    char path[1024];
    uint16_t charMap[256];
    TtfGlyph glyphs[TTF_MAX_GLYPHS];
    int32_t scale;
};

// The font of path becomes current (loaded when needed); none for an empty path, a font that
// cannot be loaded or a full cache.
void TtfSelectFont(const char* path);
inline void SelectSketchFont(const char* path) { TtfSelectFont(path); }
// 1 loaded, 0 failed (traced). nameOut null: fills the current font; else only the full name.
int TtfLoadFont(const char* path, char* nameOut);
// The full name (record 4) of the font, empty when it cannot be read.
void TtfFontName(const char* path, char* nameOut);
// The current font, or null.
TtfFont* TtfCurrentFont();
// The text's outlines through the curve pieces; the 1024 square without a font or text.
void TextToCurves(hEntity entity, const char* text, double spacing);
inline void TextOutline(hEntity entity, const char* text, double spacing) { TextToCurves(entity, text, spacing); }
void TtfDrawGlyph(int c, int* pen, hEntity entity, double spacing);
// Empties the cache (tests).
void TtfFlushCache();

// The fonts: the system folder (the stand-in of the Windows folder, "/usr/share"), its font
// folder ("<folder>/fonts" when the folder's text is below 925 characters, else the folder
// itself), the TrueType files under a folder (searched through its subfolders, sorted, at
// most 1000), and the default font, Liberation Sans (empty when it is not installed).
const char* SketchSystemFolder();
std::string SketchFontFolder(const std::string& systemFolder);
std::vector<std::string> SketchFontFiles(const std::string& fontFolder, size_t limit = 1000);
// The default font file into a buffer of 1024 characters.
void DefaultFontPath(char* buffer);
