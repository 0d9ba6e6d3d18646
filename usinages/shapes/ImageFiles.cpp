/*
 * Tells from the ending of a name alone, without opening the file, whether the image tools take
 * it.
 */
#include "shapes/ImageFiles.h"

#include "cad_io/FileNames.h"

bool IsImageFile(const char* name)
{
    static const char* const kExtensions[] = {".gif", ".bmp", ".pbm", ".png", ".jpg", ".tiff",
                                              ".jpeg", ".tif", ".jpe", ".pnm", ".ppm", ".pgm"};
    for (const char* e : kExtensions)
        if (EndsWithNoCase(name, e))
            return true;
    return false;
}
