/*
 * Lists the picture encoders and writes a bitmap to a file with one of them. The table kWriters
 * drives both: GetImageEncoders hands out a CLSID that is the row's position plus one, and
 * SaveBitmapWithEncoder turns that number back into the row, then writes through Qt or, for GIF,
 * through giflib. Both ask Installed, so an encoder hidden by SetMissingImageEncoders is neither
 * listed nor usable.
 */
#include "ui/ImageEncoders.h"

#include <QCoreApplication>
#include <QImage>
#include <QImageWriter>

#include <gif_lib.h>

#include <algorithm>
#include <cstdio>

#include "base/filesys.h"
#include "ui/DC_p.h"
#include "ui/GdiObjects.h"

namespace {

struct Writer {
    const char* mime;
    const char* description;
    const char* extensions;
    const char* qtFormat;   // none: giflib
};

// A CLSID is a position in this table, so moving a row changes the format that a kept CLSID stands
// for.
const Writer kWriters[] = {
    {"image/bmp", "BMP", "*.BMP;*.DIB;*.RLE", "BMP"},
    {"image/jpeg", "JPEG", "*.JPG;*.JPEG;*.JPE;*.JFIF", "JPEG"},
    {"image/gif", "GIF", "*.GIF", nullptr},
    {"image/tiff", "TIFF", "*.TIF;*.TIFF", "TIFF"},
    {"image/png", "PNG", "*.PNG", "PNG"},
};
constexpr UINT kWriterCount = sizeof(kWriters) / sizeof(kWriters[0]);

std::vector<CString>& Missing()
{
    static std::vector<CString> missing;
    return missing;
}

// GIF has no Qt format and counts as installed unless its MIME type was set as missing. Qt lists
// its formats in lower case, hence "JPEG" is looked up as "jpeg".
bool Installed(const Writer& w)
{
    if (std::find(Missing().begin(), Missing().end(), CString(w.mime)) != Missing().end())
        return false;
    return !w.qtFormat || QImageWriter::supportedImageFormats().contains(QByteArray(w.qtFormat).toLower());
}

// GIF through giflib: the picture reduced to at most 256 colours by the toolkit.
bool SaveGif(const QImage& image, const char* path)
{
    const QImage indexed = image.convertToFormat(QImage::Format_Indexed8, Qt::ThresholdDither);
    QVector<QRgb> table = indexed.colorTable();
    // A GIF colour table has a power of two entries: 5 colours give a table of 8, and the three
    // spare entries stay black.
    int size = 2;
    while (size < table.size())
        size *= 2;
    std::vector<GifColorType> colours(static_cast<size_t>(size));
    for (int i = 0; i < table.size(); ++i)
        colours[static_cast<size_t>(i)] = GifColorType{static_cast<GifByteType>(qRed(table[i])),
                                                       static_cast<GifByteType>(qGreen(table[i])),
                                                       static_cast<GifByteType>(qBlue(table[i]))};
    ColorMapObject* map = GifMakeMapObject(size, colours.data());
    if (!map)
        return false;
    int error = 0;
    GifFileType* gif = EGifOpenFileName(path, false, &error);
    bool ok = gif != nullptr;
    if (ok)
        ok = EGifPutScreenDesc(gif, indexed.width(), indexed.height(), 8, 0, map) == GIF_OK &&
             EGifPutImageDesc(gif, 0, 0, indexed.width(), indexed.height(), false, nullptr) == GIF_OK;
    std::vector<GifPixelType> line(static_cast<size_t>(indexed.width()));
    for (int y = 0; ok && y < indexed.height(); ++y) {
        std::copy(indexed.constScanLine(y), indexed.constScanLine(y) + indexed.width(), line.begin());
        ok = EGifPutLine(gif, line.data(), indexed.width()) == GIF_OK;
    }
    // Closing also frees the giflib object, so it is done after a failed line too. It writes the
    // end of the file, so its failure makes the save fail.
    if (gif && EGifCloseFile(gif, &error) != GIF_OK)
        ok = false;
    GifFreeMapObject(map);
    return ok;
}

}  // namespace

BOOL GetImageEncoders(std::vector<ImageCodecInfo>* encoders)
{
    if (!encoders || !QCoreApplication::instance())
        return FALSE;
    encoders->clear();
    for (UINT i = 0; i < kWriterCount; ++i) {
        if (!Installed(kWriters[i]))
            continue;
        ImageCodecInfo info;
        // Zero stays free for a default CLSID, which the save refuses. GIF in row 2 gets 3,
        // whether or not the rows before it are installed.
        info.Clsid.writer = i + 1;
        info.MimeType = kWriters[i].mime;
        info.FormatDescription = kWriters[i].description;
        info.FilenameExtension = kWriters[i].extensions;
        encoders->push_back(info);
    }
    return TRUE;
}

BOOL SaveBitmapWithEncoder(CBitmap* bitmap, LPCTSTR path, const CLSID& encoder)
{
    QImage* image = bitmap ? gdi::BitmapImage(bitmap) : nullptr;
    if (!image || image->isNull() || !path || encoder.writer == 0 || encoder.writer > kWriterCount)
        return FALSE;
    const Writer& w = kWriters[encoder.writer - 1];
    if (!Installed(w))
        return FALSE;
    const std::string file = ToPosixPath(path);
    const QImage rgb = image->convertToFormat(QImage::Format_RGB32);
    bool ok;
    if (w.qtFormat) {
        QImageWriter writer(QString::fromStdString(file), w.qtFormat);
        ok = writer.write(rgb);
    } else {
        ok = SaveGif(rgb, file.c_str());
    }
    if (!ok)
        std::remove(file.c_str());
    return ok ? TRUE : FALSE;
}

void SetMissingImageEncoders(const std::vector<CString>& mimeTypes) { Missing() = mimeTypes; }
