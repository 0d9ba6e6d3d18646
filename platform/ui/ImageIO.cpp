/*
 * Turns bitmaps into PNG data and picture files into raw pixels, with Qt's codecs doing the format
 * work. The path form of SaveBitmapPng opens the file and passes it to the CFile form;
 * LoadImagePixels goes the other way.
 */
#include "ui/ImageIO.h"

#include "base/CFile.h"
#include "ui/DC_p.h"
#include "ui/GdiObjects.h"

#include <QBuffer>
#include <QByteArray>
#include <QImage>

BOOL SaveBitmapPng(CBitmap* bitmap, CFile& out)
{
    QImage* image = bitmap ? gdi::BitmapImage(bitmap) : nullptr;
    if (!image || image->isNull())
        return FALSE;
    // The picture is encoded in memory first, so a failed encoding writes nothing to the file.
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    if (!image->convertToFormat(QImage::Format_RGB32).save(&buffer, "PNG"))
        return FALSE;
    return out.Write(bytes.constData(), static_cast<UINT>(bytes.size()));
}

BOOL SaveBitmapPng(CBitmap* bitmap, const char* path)
{
    CFile file;
    if (!file.Open(path, CFile::modeCreate | CFile::modeWrite | CFile::typeBinary))
        return FALSE;
    const BOOL ok = SaveBitmapPng(bitmap, file);
    // Close stands first in the condition so that it runs even when the save failed.
    return file.Close() && ok;
}

BOOL LoadImagePixels(const char* path, int* width, int* height, std::vector<unsigned char>* bgra)
{
    if (!path || !width || !height || !bgra)
        return FALSE;
    QImage image;
    if (!image.load(QString::fromLocal8Bit(path)) || image.isNull())
        return FALSE;
    // ARGB32 words are B, G, R, A bytes on a little-endian machine.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    const int w = argb.width(), h = argb.height();
    std::vector<unsigned char> pixels(static_cast<size_t>(w) * h * 4);
    for (int r = 0; r < h; ++r) {
        const uchar* line = argb.constScanLine(h - 1 - r);
        for (int c = 0; c < w; ++c) {
            const QRgb q = reinterpret_cast<const QRgb*>(line)[c];
            unsigned char* p = &pixels[(static_cast<size_t>(r) * w + c) * 4];
            p[0] = static_cast<unsigned char>(qBlue(q));
            p[1] = static_cast<unsigned char>(qGreen(q));
            p[2] = static_cast<unsigned char>(qRed(q));
            p[3] = static_cast<unsigned char>(qAlpha(q));
        }
    }
    *width = w;
    *height = h;
    // The outputs are set after all decoding is done, which keeps them unchanged on failure.
    bgra->swap(pixels);
    return TRUE;
}
