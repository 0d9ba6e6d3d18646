// The view as a picture file: the filter of the installed image encoders, the encoder lookup
// and the export command (raster pictures and enhanced metafiles).
#include "frame/MainFrame.h"

#include <vector>

#include "base/CFile.h"
#include "base/msgbox.h"
#include "base/strtable.h"
#include "frame/Graphic.h"
#include "tools/ToolShape.h"
#include "ui/CommonDialogs.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageEncoders.h"
#include "ui/ImageIO.h"

namespace {

struct FilterEntry {
    const char* type;
    const char* entry;
};
const FilterEntry kFilterEntries[] = {
    {"/BMP", "Bitmap Files (*.bmp)|*.bmp|"}, {"/GIF", "Gif Files (*.gif)|*.gif|"},
    {"/JPEG", "JPEG Files (*.jpg)|*.jpg|"},  {"/TIFF", "TIFF Files (*.tiff)|*.tiff|"},
    {"/PNG", "PNG Files (*.png)|*.png|"},
};

// Extensions are held in upper case without the dot, the form in which OnExportGraphic compares
// them. A new format needs a row here, and also one in kFilterEntries if the dialog is to offer
// it.
struct ExportFormat {
    const char* extension;
    const char* mime;   // none: enhanced metafile
};
const ExportFormat kFormats[] = {
    {"BMP", "image/bmp"}, {"GIF", "image/gif"},   {"JPG", "image/jpeg"}, {"TIFF", "image/tiff"},
    {"TIF", "image/tiff"}, {"PNG", "image/png"}, {"WMF", nullptr},
};

void ReportUnwritten(const CString& path)
{
    AfxMessageBox(CString("Impossible d'ecrire le fichier: ") + path, MB_OK | MB_ICONEXCLAMATION);
}

}  // namespace

// Puts no question to the user: it fills the filter text for the file dialog and returns the
// number of entries in it. With only BMP and PNG encoders installed the result is 3, since the
// metafile entry is added whatever the encoders are.
int AskImageFileName(CString& filter)
{
    filter.Empty();
    int count = 0;
    std::vector<ImageCodecInfo> encoders;
    GetImageEncoders(&encoders);
    for (const ImageCodecInfo& e : encoders) {
        // Cuts the type from its slash on: "image/jpeg" becomes "/jpeg", then "/JPEG", which
        // matches the third row of kFilterEntries.
        const int slash = e.MimeType.Find('/');
        CString type = slash >= 0 ? e.MimeType.Mid(slash) : e.MimeType;
        type.MakeUpper();
        for (const FilterEntry& f : kFilterEntries)
            if (type == f.type) {
                filter += f.entry;
                ++count;
            }
    }
    // Has to come last, because the double bar ends the filter list for the dialog.
    filter += "WMF Files (*.wmf)|*.wmf||";
    return count + 1;
}

// Returns the index of the first encoder with exactly this type, or -1. The class id is written
// only on a match, and a null clsid asks for the index alone.
int GetEncoderClsid(LPCTSTR mimeType, CLSID* clsid)
{
    std::vector<ImageCodecInfo> encoders;
    if (!mimeType || !GetImageEncoders(&encoders) || encoders.empty())
        return -1;
    for (size_t i = 0; i < encoders.size(); ++i)
        if (encoders[i].MimeType == mimeType) {
            if (clsid)
                *clsid = encoders[i].Clsid;
            return static_cast<int>(i);
        }
    return -1;
}

void CMainFrame::OnExportGraphic()
{
    CString filter;
    AskImageFileName(filter);
    // OFN_OVERWRITEPROMPT makes the dialog itself ask before an existing file is replaced, so the
    // writing below doesn't ask again.
    CFileDialog dialog(FALSE, "*.bmp", nullptr, OFN_HIDEREADONLY | OFN_OVERWRITEPROMPT | OFN_ENABLESIZING, filter, this);
    if (dialog.DoModal() != IDOK)
        return;
    const CString path = dialog.GetPathName();
    CString extension = dialog.GetFileExt();
    extension.MakeUpper();
    const ExportFormat* format = nullptr;
    for (const ExportFormat& f : kFormats)
        if (extension == f.extension) {
            format = &f;
            break;
        }
    if (!format || !m_Graphic)
        return;
    if (!format->mime) {
        CString description;
        description.Format("%s - %s", LoadStringOrRegister(1000, "Mivo").GetString(), path.GetString());
        HENHMETAFILE metafile = CreateViewMetafile(path, description);
        if (!metafile)
            ReportUnwritten(path);
        // Frees the handle only; a metafile recorded to disk keeps its file.
        DeleteEnhMetaFile(metafile);
        return;
    }
    CLSID encoder;
    GetEncoderClsid(format->mime, &encoder);
    // Paints what is still pending, such as the area the dialog covered, before the pixels are
    // copied from the window.
    UpdateWindow();
    // The view's client area in the main window's client coordinates, one pixel in.
    CRect area;
    // The copy below reads from the frame's own device context, hence the change of coordinates. A
    // view of 800 by 600 placed at (300, 50) gives (300, 50, 1100, 650), then (301, 51, 1099, 649)
    // and a picture of 798 by 598.
    m_Graphic->GetClientRect(&area);
    m_Graphic->ClientToScreen(&area);
    ScreenToClient(&area);
    area.DeflateRect(1, 1);
    const int w = area.Width(), h = area.Height();
    bool saved = false;
    // With library 1 the view renders itself into memory and the bytes are decoded; otherwise the
    // pixels are copied from the window. An empty area takes neither branch and is reported as
    // unwritten.
    if (w > 0 && h > 0 && Tool_GetGraphicLibrary() == 1) {
        CMemFile stream;
        CBitmap picture;
        if (m_Graphic->RenderToBitmap(&stream, "", "", w, h)) {
            std::vector<BYTE> bytes(static_cast<size_t>(stream.GetLength()));
            stream.SeekToBegin();
            stream.Read(bytes.data(), static_cast<UINT>(bytes.size()));
            saved = DecodeImageBytes(bytes.data(), bytes.size(), picture) &&
                    SaveBitmapWithEncoder(&picture, path, encoder);
        }
    } else if (w > 0 && h > 0) {
        CDC* client = GetDC();
        CDC mem;
        CBitmap picture;
        if (mem.CreateCompatibleDC(client) && picture.CreateCompatibleBitmap(client, w, h)) {
            CBitmap* old = mem.SelectObject(&picture);
            const bool copied = mem.BitBlt(0, 0, w, h, client, area.left, area.top, SRCCOPY) != FALSE;
            // The picture has to leave the device context before it is saved, as GDI doesn't read
            // the bits of a bitmap that is still selected.
            mem.SelectObject(old);
            saved = copied && SaveBitmapWithEncoder(&picture, path, encoder);
        }
        ReleaseDC(client);
    }
    if (!saved)
        ReportUnwritten(path);
}
