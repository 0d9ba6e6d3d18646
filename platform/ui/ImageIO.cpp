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
