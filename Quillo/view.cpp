/*
 * Holds the single scale and origin of the view, converts between pixels and micrometres with
 * them, and reads and rounds typed lengths.
 */
#include "Quillo/view.h"

#include <charconv>
#include <cmath>
#include <cstring>

double viewScale = 72.0 / 25400.0;
double viewOriginX = 0;
double viewOriginY = 0;
bool viewInches = false;

namespace {

int RoundInt(double v)
{
    // Halves go up on both sides of zero, so pixel steps stay even across the origin.
    return static_cast<int>(std::floor(v + 0.5));
}

}  // namespace

double ToModelX(int cx) { return cx / viewScale + viewOriginX; }
double ToModelY(int cy) { return cy / viewScale + viewOriginY; }
double ToModelLength(int n) { return n / viewScale; }
int ToScreenX(double x) { return RoundInt((x - viewOriginX) * viewScale); }
int ToScreenY(double y) { return RoundInt((y - viewOriginY) * viewScale); }
int ToScreenLength(double length) { return RoundInt(viewScale * length); }

double ParseNumber(const char* text)
{
    // from_chars accepts neither leading blanks nor a plus sign, so both are skipped here.
    while (*text == ' ' || *text == '\t')
        ++text;
    if (*text == '+')
        ++text;
    double v = 0;
    if (std::from_chars(text, text + std::strlen(text), v).ec != std::errc())
        v = 0;
    return v;
}

double ParseLength(const char* text, double factor)
{
    // Typing 2 with factor 1 gives 50800 in inches and 2000 in millimetres.
    return ParseNumber(text) * factor * (viewInches ? 25400.0 : 1000.0);
}

void RoundDimensionValue(double& value, bool fine)
{
    // Fine rounding treats both signs alike: 1.236 gives 1.24 and -1.236 gives -1.24. The other
    // branch cuts 1239 to 1230.
    if (fine)
        value = (value < 0 ? -std::floor(-value * 100 + 0.5) : std::floor(value * 100 + 0.5)) / 100;
    else
        value = std::trunc(value * 0.1) * 10;
}

int pressX = 0, pressY = 0;

int viewClientWidth = 800;
int viewClientHeight = 600;

void ViewModelRect(double* xmin, double* ymin, double* xmax, double* ymax)
{
    // Subtracting the half keeps an odd pixel: width 801 spans -400 to 401.
    const double x0 = ToModelX(-viewClientWidth / 2), x1 = ToModelX(viewClientWidth - viewClientWidth / 2);
    const double y0 = ToModelY(-viewClientHeight / 2), y1 = ToModelY(viewClientHeight - viewClientHeight / 2);
    *xmin = std::fmin(x0, x1);
    *xmax = std::fmax(x0, x1);
    *ymin = std::fmin(y0, y1);
    *ymax = std::fmax(y0, y1);
}
