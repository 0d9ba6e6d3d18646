// The lines of a positions file: "%lf %lf %lf" (with "%lf %lf" more for the diameter and depth)
// or the same separated by ";" in a .csv file. The reader takes the numbers of any line.
#pragma once

#include "base/CString.h"
#include "tools/Cycles_percages.h"

CString Hole_PositionLine(const CPosition& p, bool semicolons, bool diamsDepths);
// The five values (x, y, z, diameter, depth; the missing ones 0) of a line; false for a line
// to skip: a line that begins with "!" after its blanks, or that holds no digit. Every
// character but a digit, ".", "-" and a blank separates numbers, except the "e" or "E" of an
// exponent (between a digit and a digit or a sign followed by a digit) and its sign.
bool Hole_ReadPositionLine(const char* line, double values[5]);
