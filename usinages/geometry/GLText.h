// OpenGL outline-font lists shared by every text drawn in the OpenGL view: 256 lists from
// one outline font, made by the first text drawn and kept until released.
#pragma once

#include "base/wintypes.h"

struct GLYPHMETRICSFLOAT;
class CMatrix44;
class CGraphicElem;

// Makes the font lists from the face unless they exist (the first face asked wins).
void InitGLFont(const char* face);
// Deletes the font lists (before the view renders into another context).
void ReleaseGLFont();
bool IsGLFontBuilt();
unsigned int GetGLFontBase();
// Glyph metrics of a character code of the font lists.
const GLYPHMETRICSFLOAT& GetGLGlyphMetrics(unsigned char code);

// Multiplies the element's frame onto the model-view matrix (pushed) and back.
void GLPushElemFrame(CGraphicElem* elem);
void GLPopElemFrame();
