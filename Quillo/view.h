// The program-wide view state the model uses: one scale and origin, the length unit, and
// the conversions between model units (micrometres) and centred pixels.
#pragma once

extern double viewScale;      // pixels per micrometre; 72 / 25400 at start
extern double viewOriginX;
extern double viewOriginY;
extern bool viewInches;       // typed and shown lengths in inches, else millimetres

// The centred pixel position of the last button press (left or middle) in the view: where a
// command issued from the view was clicked.
extern int pressX, pressY;

double ToModelX(int cx);
double ToModelY(int cy);
double ToModelLength(int n);
int ToScreenX(double x);
int ToScreenY(double y);
int ToScreenLength(double length);
// The number at the start of the text (C numeric locale; none reads as 0) times factor,
// in model units of the active length unit.
double ParseLength(const char* text, double factor);
// The plain number at the start of the text (C numeric locale; none reads as 0).
double ParseNumber(const char* text);
// A new dimension's value: two decimals of the model unit (fine), else truncated toward
// zero to a multiple of 10.
void RoundDimensionValue(double& value, bool fine);

// The view's client size in pixels (the window sets it) and the model rectangle it shows.
extern int viewClientWidth;
extern int viewClientHeight;
void ViewModelRect(double* xmin, double* ymin, double* xmax, double* ymax);
