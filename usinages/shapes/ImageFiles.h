// The picture files that the image tools take, by the name's extension.
#pragma once

// True for the extensions gif, bmp, pbm, png, jpg, tiff, jpeg, tif, jpe, pnm, ppm and pgm,
// compared without case.
bool IsImageFile(const char* name);
