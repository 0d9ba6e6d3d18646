// Toolkit side of icons, for platform/ui only.
#pragma once

#include "ui/Resources.h"

#include <QImage>

// The pixels of an icon (premultiplied ARGB), none for an unknown handle.
const QImage* IconImage(HICON icon);
// A new icon handle owning a copy of the image.
HICON MakeIcon(const QImage& image);
// Makes pixels of the colour transparent.
QImage WithTransparentColor(const QImage& image, COLORREF transparent);
