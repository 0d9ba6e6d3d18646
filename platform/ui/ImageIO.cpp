#include "ui/ImageIO.h"

#include "base/CFile.h"
#include "ui/DC_p.h"
#include "ui/GdiObjects.h"

#include <cstdint>

#include <QBuffer>
#include <QByteArray>
#include <QImage>

BOOL SaveBitmapPng(CBitmap* bitmap, CFile& out)
{
    QImage* image = bitmap ? gdi::BitmapImage(bitmap) : nullptr;
    if (!image || image->isNull())
        return FALSE;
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
    bgra->swap(pixels);
    return TRUE;
}

namespace {

BOOL ToBitmap(const QImage& image, CBitmap& bitmap, long long maxPixels)
{
    if (image.isNull() || image.width() <= 0 || image.height() <= 0 ||
        static_cast<long long>(image.width()) * image.height() > maxPixels)
        return FALSE;
    const QImage rgb = image.convertToFormat(QImage::Format_RGB32);
    CBitmap made;
    if (!made.CreateBitmap(rgb.width(), rgb.height(), 1, 32, nullptr))
        return FALSE;
    QImage* target = gdi::BitmapImage(&made);
    if (!target)
        return FALSE;
    *target = rgb;
    bitmap.DeleteObject();
    bitmap.Attach(made.Detach());
    return TRUE;
}

}  // namespace

BOOL DecodeImageBytes(const void* bytes, size_t size, CBitmap& bitmap, long long maxPixels)
{
    if (!bytes || size == 0 || size > static_cast<size_t>(INT32_MAX))
        return FALSE;
    QImage image;
    if (!image.loadFromData(static_cast<const uchar*>(bytes), static_cast<int>(size)))
        return FALSE;
    return ToBitmap(image, bitmap, maxPixels);
}

BOOL LoadImageFile(const char* path, CBitmap& bitmap, long long maxPixels)
{
    if (!path)
        return FALSE;
    QImage image;
    if (!image.load(QString::fromLocal8Bit(path)))
        return FALSE;
    return ToBitmap(image, bitmap, maxPixels);
}
