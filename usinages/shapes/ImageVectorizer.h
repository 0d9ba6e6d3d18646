// The image vectoriser's model side: the picture converted for tracing into a BMP file of its
// own, and the stipple mode that turns the picture into full circles.
#pragma once

#include <string>
#include <vector>

class CGrElemTree;

// True for the extensions the tracers read directly: bmp, pnm, ppm, pbm and pgm.
bool ImgVect_IsTracerFormat(const char* name);

// The picture loaded, scaled by percent (bicubic, when 0 < percent < 100) and inverted on
// request, written as a 24-bit BMP "<title>_mivo.bmp" into a folder of the user's own under
// the temporary folder (mode 0700, checked to be the user's; the file created exclusively,
// "<title>_<unique>_mivo.bmp" when the name is taken). Empty when the picture does not load
// or the file cannot be made.
std::string ImgVect_ConvertToTempBmp(const char* imageFile, int percent, bool invert);
// Deletes the converted file when it is not the image file itself.
void ImgVect_RemoveTempBmp(const std::string& converted, const char* imageFile);
// The folder ImgVect_ConvertToTempBmp writes into, made when missing; empty when it cannot
// be made or is not a private folder of the user.
std::string ImgVect_PrivateTempFolder();

// Stipple mode: count stipples of the converted picture after one relaxation, each a full
// circle (x, y, r) in pixels with y counted from the bottom row, appended to the list;
// stipples of radius 0 give no circle. Answers the circles appended.
int ImgVect_StippleCircles(const char* convertedBmp, int count, bool overlap, int subpixels, CGrElemTree* list);

// Potrace mode without pre-filters: the converted picture made bilevel (a pixel is black when
// the mean of its red, green and blue is below blackLevel x 255) and traced with potrace
// (speckle size, corner threshold, optimisation tolerance). Each curve becomes elements in the
// order of its segments: a corner gives a segment from the corner to its end point, then one
// from the corner to the previous end point; a Bezier segment a cubic spline with weights 1.
// Coordinates in pixels, y from the bottom row. Answers the number of paths, -1 when the
// picture does not load or tracing fails.
struct PotraceOptions {
    double blackLevel = 0.5;     // "Niveau de noir"
    int turdSize = 2;            // "Taille Suppression parasites"
    double alphaMax = 1.0;       // "Adoucir les coins "
    double optTolerance = 0.2;   // "Tol Optimisation chemins"
    double highPass = 0;         // "Filtre Superieur": radius of the high-pass filter, 0 none
    double lowPass = 0;          // "Filtre Inferieur": radius of the low-pass filter, 0 none
};
// With a filter the bitmap comes from the pre-filter below at twice the size, and the traced
// coordinates are halved.
int ImgVect_TracePotrace(const char* convertedBmp, const PotraceOptions& options, CGrElemTree* list);

// Potrace's pre-filter: grey levels (the mean of the channels, 0 to 1), a high-pass filter
// (the level minus its low-pass plus 0.5) when highPass > 0, a low-pass filter of radius
// lowPass when > 0, the size doubled by cubic interpolation and the threshold: 1 for a black
// pixel, rows from the bottom, 2w x 2h. Empty without pixels.
class CBitmapEx;
std::vector<unsigned char> ImgVect_PotracePrefilter(const CBitmapEx& picture, double highPass, double lowPass,
                                                    double threshold, int* outW, int* outH);

// Modes 3 and 4 ("Contour d'image 2", "Contour milieu"): the converted picture traced into
// outlines or centre lines (shapes/OutlineTracer.h); a piece of degree 1 becomes a segment
// from its first to its last point, one of degree 3 a cubic spline of its four control points
// with weights 1, in the order of the curves. Coordinates in pixels, y from the bottom row.
// Answers the number of curves, -1 when the picture does not load.
struct TraceFittingOptions;
int ImgVect_TraceOutlines(const char* convertedBmp, const TraceFittingOptions& options, CGrElemTree* list);

// "Conserve proportion X/Y": size Y from size X and the picture's w x h pixels (unchanged when
// size X is 0 or the picture's size is unknown).
void ImgVect_KeepProportions(double sizeX, double* sizeY, int w, int h);
// Placement of the traced elements (every element but pictures): scaled by size X / w and
// size Y / h (1 where a size or the picture's is 0), then moved by the origin.
void ImgVect_PlaceElements(CGrElemTree* list, double originX, double originY, double originZ, double sizeX,
                           double sizeY, int w, int h);

// The picture element of the result (import form) with the opacity as transparency: at the
// head of the list when the opacity is not 0, else not kept. The picture's width, height and
// bits per pixel (0 without pixels) go to info[3] when given. Answers the element kept.
class CImageElem;
CImageElem* ImgVect_AddPictureElement(CGrElemTree* list, const char* imageFile, double originX, double originY,
                                      double originZ, double sizeX, double sizeY, bool keepProportions,
                                      int opacity, int percent, bool invert, int info[3]);
