/*
 * Writes the desktop entry, the MIME types, the thumbnailer entry and the icons into the user's
 * data folder and has the desktop's databases rebuilt. RegisterShellFileTypes builds the contents
 * in memory and compares them with the files on disk, so an unchanged setup writes nothing and
 * starts no updater. A file that fails does not stop the others; it only turns the result to
 * false.
 */
#include "app/ShellTypes.h"

#include <algorithm>
#include <cstdio>
#include <string>

#include "base/CFile.h"
#include "base/filesys.h"
#include "base/process.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"
#include "ui/Resources.h"

namespace {

// A desktop entry's command-line argument: in double quotes, with '"', '`', '$' and '\'
// escaped by '\', and every '\' of that doubled again for the entry's string value.
CString QuoteExecArgument(const CString& arg)
{
    // The entry is unescaped twice, first as a string value and then as a command line. So a $
    // gets two backslashes in front and a backslash becomes four: a$b is written as "a\\$b".
    CString quoted = "\"";
    for (int i = 0; i < arg.GetLength(); ++i) {
        const char c = arg[i];
        if (c == '"' || c == '`' || c == '$')
            quoted += "\\\\";
        else if (c == '\\')
            quoted += "\\\\\\";
        quoted += c;
    }
    return quoted + "\"";
}

// A file that cannot be opened gives the same empty string as an empty file, which is why
// WriteIfDifferent also checks that the file exists.
std::string ReadAll(const CString& path)
{
    std::string s;
    if (FILE* f = std::fopen(path, "rb")) {
        char buf[4096];
        size_t n;
        while ((n = std::fread(buf, 1, sizeof buf, f)) > 0)
            s.append(buf, n);
        std::fclose(f);
    }
    return s;
}

// Writes the bytes through a temporary file renamed over the old one; 1 written, 0 already
// so, -1 failed.
int WriteIfDifferent(const CString& path, const std::string& bytes)
{
    if (GetFileAttributes(path) != INVALID_FILE_ATTRIBUTES && ReadAll(path) == bytes)
        return 0;
    // The path must contain a '/', as those built by RegisterShellFileTypes do.
    CString folder = path.Left(path.ReverseFind('/'));
    CreateDirectoryTree(folder);
    return WriteFileReplacing(path, bytes) ? 1 : -1;
}

// The icon on white as a PNG image.
std::string IconPng(HICON icon)
{
    SIZE size{32, 32};
    // A null icon or a failed step gives an empty string, and the caller then writes no icon
    // files.
    if (!icon || !GetIconSize(icon, &size))
        return {};
    CDC dc;
    CBitmap bmp;
    if (!dc.CreateCompatibleDC(nullptr) || !bmp.CreateCompatibleBitmap(&dc, size.cx, size.cy))
        return {};
    CBitmap* old = dc.SelectObject(&bmp);
    dc.FillSolidRect(0, 0, size.cx, size.cy, RGB(255, 255, 255));
    dc.DrawIcon(0, 0, icon);
    dc.SelectObject(old);
    CMemFile mem;
    if (!SaveBitmapPng(&bmp, mem))
        return {};
    std::string s(static_cast<size_t>(mem.GetLength()), '\0');
    // Saving has left the position at the end, so the read has to start from 0 again.
    mem.Seek(0, CFile::begin);
    if (mem.Read(s.data(), static_cast<UINT>(s.size())) != s.size())
        return {};
    return s;
}

}  // namespace

CString DesktopEntryText(const CString& programPath)
{
    CString s;
    s += "[Desktop Entry]\n";
    s += "Type=Application\n";
    s += "Name=Mivo\n";
    s += "GenericName=Machining programs\n";
    s += "GenericName[fr]=Programmation d'usinages\n";
    s += "Comment=Opens Mivo documents (.usi)\n";
    s += "Comment[fr]=Ouvre les documents Mivo (.usi)\n";
    // %f stays outside the quotes, so that the desktop replaces it with the path of the document
    // to open.
    s += "Exec=" + QuoteExecArgument(programPath) + " %f\n";
    // Names the file mivo.png that RegisterShellFileTypes writes, without its extension; the two
    // have to change together.
    s += "Icon=mivo\n";
    s += "Terminal=false\n";
    s += "MimeType=" + CString(kMivoMimeType) + ";\n";
    s += "Categories=Graphics;Engineering;\n";
    return s;
}

CString MimeTypeText()
{
    CString s;
    s += "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n";
    s += "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n";
    s += "  <mime-type type=\"" + CString(kMivoMimeType) + "\">\n";
    s += "    <comment>Mivo Document</comment>\n";
    s += "    <comment xml:lang=\"fr\">Document Mivo</comment>\n";
    // This name has to match the PNG file written to the mimetypes folder.
    s += "    <icon name=\"application-x-mivo-document\"/>\n";
    s += "    <glob pattern=\"*.usi\"/>\n";
    s += "  </mime-type>\n";
    s += "  <mime-type type=\"" + CString(kQuilloMimeType) + "\">\n";
    s += "    <comment>Quillo Sketch</comment>\n";
    s += "    <comment xml:lang=\"fr\">Esquisse Quillo</comment>\n";
    s += "    <glob pattern=\"*.qilo\"/>\n";
    s += "  </mime-type>\n";
    s += "</mime-info>\n";
    return s;
}

CString ThumbnailerPath(const CString& programPath)
{
    // The later of the two separators ends the folder. "/opt/mivo/mivo" has it at 9, so the first
    // 10 characters are kept and the result is "/opt/mivo/mivo-thumbnailer"; a bare program name
    // gives a bare thumbnailer name.
    const int slash = std::max(programPath.ReverseFind('/'), programPath.ReverseFind('\\'));
    return (slash >= 0 ? programPath.Left(slash + 1) : CString()) + "mivo-thumbnailer";
}

CString ThumbnailerEntryText(const CString& thumbnailerPath)
{
    CString s;
    s += "[Thumbnailer Entry]\n";
    s += "TryExec=" + QuoteExecArgument(thumbnailerPath) + "\n";
    // The desktop fills in the thumbnail size for %s, the input for %i and the output file for %o.
    s += "Exec=" + QuoteExecArgument(thumbnailerPath) + " -s %s %i %o\n";
    s += "MimeType=" + CString(kMivoMimeType) + ";" + CString(kQuilloMimeType) + ";\n";
    return s;
}

bool RegisterShellFileTypes(const CString& dataHome, const CString& programPath, HICON icon)
{
    if (dataHome.IsEmpty())
        return false;
    bool ok = true;
    bool mimeChanged = false, desktopChanged = false, iconChanged = false;
    // Collects the results: any failure clears ok for good, while changed is set only when a file
    // was really written.
    auto put = [&](const CString& path, const std::string& bytes, bool& changed) {
        const int r = WriteIfDifferent(path, bytes);
        ok = ok && r >= 0;
        changed = changed || r > 0;
    };
    put(dataHome + "/applications/mivo.desktop", std::string(DesktopEntryText(programPath).GetString()), desktopChanged);
    put(dataHome + "/mime/packages/mivo.xml", std::string(MimeTypeText().GetString()), mimeChanged);
    bool thumbnailerChanged = false;
    put(dataHome + "/thumbnailers/mivo.thumbnailer",
        std::string(ThumbnailerEntryText(ThumbnailerPath(programPath)).GetString()), thumbnailerChanged);
    const std::string png = IconPng(icon);
    if (!png.empty()) {
        put(dataHome + "/icons/hicolor/32x32/apps/mivo.png", png, iconChanged);
        put(dataHome + "/icons/hicolor/32x32/mimetypes/application-x-mivo-document.png", png, iconChanged);
    }
    // The desktop's caches, built before the registration returns (a second build of the same
    // cache at once fails); where a program is missing the files alone stay (they are read
    // when the caches are next built).
    auto start = [](const std::vector<CString>& argv) {
        // The wait is limited to 10 seconds for each updater and blocks the calling thread. An
        // updater that is missing or fails does not affect ok.
        if (HPROCESS p = StartProcess(argv)) {
            WaitForProcess(p, 10000);
            CloseProcessHandle(p);
        }
    };
    // The updater takes the mime folder itself, the parent of the packages folder written to
    // above.
    if (mimeChanged)
        start({"update-mime-database", dataHome + "/mime"});
    if (desktopChanged)
        start({"update-desktop-database", dataHome + "/applications"});
    return ok;
}
