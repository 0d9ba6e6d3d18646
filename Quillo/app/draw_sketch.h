// The paint of the sketch: construction lines, constraint symbols and dimensions, entity
// edges, point marks and free points, in the normal, hover and selection passes.
#pragma once

class CQuilloView;

void DrawSketch(CQuilloView* view);
void DrawConstructionLines(int pass, bool activeOnly = false);
void DrawConstraintsPass(int pass, bool activeOnly = false);
void DrawEntityEdges(int pass, bool activeOnly = false);
void DrawPointMarks(int pass, bool activeOnly = false);
void DrawFreePoints(int pass, bool activeOnly = false);
