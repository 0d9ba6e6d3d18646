// DXF output helpers shared by the element writers, the document's DXF frame and the layer
// table: the colour number of a colour and number output in the "C" locale.
#pragma once

#include <locale.h>
#include <stdio.h>

#include "base/wintypes.h"

// 64 x (R / 64) + 4 x (G / 16) + B / 64: the top bits of the three channels packed into one
// number from 0 to 255 (white 255, red 192, green 60, blue 3, black 0). Not the inverse of the
// import's palette.
int RgbToDxfColor(COLORREF colour);

// The version that the DXF export names in $ACADVER: the first in which every entity that the
// writers write exists (SPLINE came with AC1012), written in its form with subclass markers.
inline constexpr char DXF_VERSION[] = "AC1015";
// The header's handle seed: above the handles of the table heads (LAYER 2, LTYPE 5), the only
// handles written.
inline constexpr char DXF_HANDSEED[] = "100";

// The head of a TABLES section table of that version ("LTYPE", "LAYER") with its handle, and
// the head of one of its records.
void WriteDxfTableHead(FILE* file, const char* table, const char* handle, int count);
void WriteDxfTableRecordHead(FILE* file, const char* record, const char* subclass);

// Makes the calling thread format and read numbers in the "C" locale while it lives.
class CCLocaleScope {
public:
    CCLocaleScope();
    ~CCLocaleScope();
    CCLocaleScope(const CCLocaleScope&) = delete;
    CCLocaleScope& operator=(const CCLocaleScope&) = delete;

private:
    locale_t m_Previous;
};
