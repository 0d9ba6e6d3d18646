// mivo-desktop-files DESTDIR PREFIX: writes, below DESTDIR (the staging folder of an
// installation, or PREFIX itself), the desktop files of an installation under PREFIX with the
// texts the programs register for their user: Mivo's desktop entry, its MIME types and its
// thumbnailer entry, the sketcher's desktop entry and MIME type. Run by `cmake --install`.
#include <cstdio>
#include <string>

#include "Quillo/app/QuilloShellTypes.h"
#include "app/ShellTypes.h"
#include "base/filesys.h"

namespace {

bool Put(const std::string& path, const std::string& text)
{
    CreateDirectoryTree(path.substr(0, path.rfind('/')).c_str());
    if (WriteFileReplacing(path.c_str(), text))
        return true;
    std::fprintf(stderr, "mivo-desktop-files: cannot write %s\n", path.c_str());
    return false;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || argv[2][0] != '/') {
        std::fprintf(stderr, "usage: mivo-desktop-files DESTDIR PREFIX (an absolute prefix)\n");
        return 2;
    }
    const std::string out = std::string(argv[1]) + "/share";
    const std::string prefix = argv[2];
    const CString mivo = (prefix + "/bin/mivo").c_str();
    const CString thumbnailer = (prefix + "/lib/mivo/mivo-thumbnailer").c_str();
    const CString quillo = (prefix + "/bin/quillo").c_str();
    const bool ok = Put(out + "/applications/mivo.desktop", DesktopEntryText(mivo).GetString()) &&
                    Put(out + "/mime/packages/mivo.xml", MimeTypeText().GetString()) &&
                    Put(out + "/thumbnailers/mivo.thumbnailer", ThumbnailerEntryText(thumbnailer).GetString()) &&
                    Put(out + "/applications/quillo.desktop", QuilloDesktopEntryText(quillo)) &&
                    Put(out + "/mime/packages/quillo-document.xml", QuilloMimeTypeText());
    return ok ? 0 : 1;
}
