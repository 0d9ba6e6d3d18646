/*
 * Builds the desktop entry and the MIME package for sketch files as text and writes both under the
 * user's data folder. The two texts share kQuilloSketchMimeType, which is what ties the *.qilo
 * pattern to the program.
 */
#include "Quillo/app/QuilloShellTypes.h"

#include <string>

#include "base/filesys.h"

std::string QuilloDesktopEntryText(const CString& programPath)
{
    const std::string program = programPath.GetString();
    // The quotes keep a program path with spaces as one argument, and %f stands for a single file.
    // The Print action runs the same program with /p before the file.
    return "[Desktop Entry]\nType=Application\nName=Quillo\nComment=Quillo Document\nExec=\"" + program +
           "\" %f\nIcon=quillo\nMimeType=" + kQuilloSketchMimeType +
           ";\nTerminal=false\nCategories=Graphics;Engineering;\n"
           "Actions=Print;\n\n[Desktop Action Print]\nName=Print\nExec=\"" +
           program + "\" /p %f\n";
}

std::string QuilloMimeTypeText()
{
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
                       "<mime-info xmlns=\"http://www.freedesktop.org/standards/shared-mime-info\">\n"
                       "  <mime-type type=\"") +
           kQuilloSketchMimeType +
           "\">\n"
           "    <comment>Quillo.Document</comment>\n"
           "    <glob pattern=\"*.qilo\" case-sensitive=\"false\"/>\n"
           "  </mime-type>\n</mime-info>\n";
}

bool RegisterQuilloDocumentType(const CString& dataHome, const CString& programPath)
{
    if (dataHome.IsEmpty())
        return false;
    const std::string home = dataHome.GetString();
    const std::string apps = home + "/applications", mime = home + "/mime/packages";
    CreateDirectoryTree(apps.c_str());
    CreateDirectoryTree(mime.c_str());
    // The entry is written first; if that fails, the MIME package is not attempted.
    return WriteFileReplacing((apps + "/quillo.desktop").c_str(), QuilloDesktopEntryText(programPath)) &&
           WriteFileReplacing((mime + "/quillo-document.xml").c_str(), QuilloMimeTypeText());
}
