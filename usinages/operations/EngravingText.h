// The geometry of engraved texts in the stroke fonts of the "FontSyst" folder: the ".fnc"
// font read once per build, each character's strokes chained, measured, scaled and placed on
// a line, on or inside a radius, or slanted, with the underline and strikeout rules, the
// justification, the mirror and, for a depth, the copy and the walls.
#pragma once

#include <string>
#include <vector>

#include "base/CString.h"

class CGrElemTree;
class CGravure_dialog;
class CVector;

// A stroke font as read from its file. Lines of a character are kept (at most 254
// characters each) so that a character is read again from its own lines.
struct CStrokeFont {
    struct Char {
        unsigned char code = 0;
        size_t firstLine = 0;  // the line after the character's "[" line
        double width = 0.0;    // nominal; the layout measures the strokes instead
    };
    double height = 10.0;
    double width = 10.0;
    double gap = 2.0;
    double lineGap = 2.0;
    std::vector<Char> chars;  // in file order; grows with the file
    std::vector<std::string> lines;

    // The first entry of that code; none.
    const Char* Find(unsigned char code) const;
};

// Reads "<program folder>/FontSyst/<name>". Only a plain file name is accepted (no
// separator, no ".."); false, the font left as it is, otherwise or when it cannot be read.
bool StrokeFont_Load(const CString& name, CStrokeFont& font);
// The same from a text already read (the file's bytes).
void StrokeFont_Parse(const std::string& text, CStrokeFont& font);

// The record's text in its stroke font into the geometry tree at Z; with a depth D, the copy
// at Z - D into the second contour and the walls between. Nothing (and no report) without a
// font, for a height or width of 0, or a radius of 0 in a radius mode.
void Engraving_Build_StrokeText(CGravure_dialog* record, CGrElemTree* geometry, CGrElemTree* secondContour,
                                CGrElemTree* walls);
// The record's text in its outline font: the outlines at the bottom of the depth, their copy at
// the top and the walls (when both trees are given); built for a tool path (closed loops
// keep their direction when mirrored, contours ordered) or as geometry. Nothing when the
// font has no outline metrics.
void Engraving_Build_OutlineText(CGravure_dialog* record, CGrElemTree* geometry, CGrElemTree* secondContour,
                                 CGrElemTree* walls, bool forPath);
// The record's geometry: nothing for a height or width of 0, else its outline or stroke text.
void Engraving_Build_Path(CGravure_dialog* record, CGrElemTree* geometry, CGrElemTree* secondContour,
                          CGrElemTree* walls, bool forPath);
// Re-orders the elements of the tree from index first into chains (open ends first), appended
// back in chain order; the smallest X and the width of their boxes.
void Glyph_Chain_Measure(CGrElemTree* tree, int first, double* minX, double* width);
// Copies of the tree's elements moved down by depth into the copy tree, and the segments that
// join each chain's start and every end to its copy into the walls tree.
void Chain_Extrude_Z(CGrElemTree* tree, double depth, CGrElemTree* copies, CGrElemTree* walls);
// One underline or strikeout rule: modes 1 (on a radius) and 2 (inside it) an arc about p at
// radius + y (or - y) from the start angle over the length; modes 0 and 3 the segment (0, y)
// - (length, y) turned by radiusOrSlant (radians) and moved by p.
void Engraving_Add_Rule(CGrElemTree* tree, int mode, const CVector& p, double startAngle, double length,
                        double radiusOrSlant, double y);
