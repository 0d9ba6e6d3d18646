/*
 * Names, renames, finds and deletes the autosave copies, which lie together in one folder. A copy
 * is recognised by the installation tag in its name, so copies of another computer in the same
 * folder are left alone. Folder, tag, clock and current copy name are shared by all CAutosave
 * objects. The constructor sets the tag, so an object must exist before names are made or files
 * searched. MakeAutosaveName only composes a name; no file is touched there.
 */
#include "document/Autosave.h"

#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <unistd.h>

#include <algorithm>
#include <string>

#include "base/CFile.h"
#include "base/filesys.h"
#include "document/AppPaths.h"

namespace {

CString g_Folder;
CString g_Tag;
CString g_CopyName;
bool g_FolderFixed = false;
long long (*g_Clock)() = nullptr;

// The same text at every start on one computer: a hash of the machine's id (or host name),
// with neither "_" nor "@".
CString MakeInstallationTag()
{
    std::string id;
    if (FILE* f = std::fopen("/etc/machine-id", "r")) {
        char buf[128] = {};
        if (std::fgets(buf, sizeof buf, f))
            id = buf;
        std::fclose(f);
    }
    // The host name serves when the id file is missing, unreadable or empty.
    if (id.empty()) {
        char host[256] = {};
        gethostname(host, sizeof host - 1);
        id = host;
    }
    unsigned long long h = 1469598103934665603ULL;
    for (unsigned char c : id) {
        // The 64-bit unsigned product wraps by design. Only the low 32 bits go into the tag, as
        // "mv" and eight hex digits. A change to this calculation changes the tag, and copies made
        // before would no longer be found or deleted.
        h ^= c;
        h *= 1099511628211ULL;
    }
    CString tag;
    tag.Format("mv%08llx", h & 0xFFFFFFFFULL);
    return tag;
}

// The owner text of an unnamed document's copy: the user and the host joined by "@".
CString OwnerText()
{
    const char* user = std::getenv("USER");
    char host[256] = {};
    gethostname(host, sizeof host - 1);
    CString s;
    s.Format("%s@%s", user && *user ? user : "user", host[0] ? host : "host");
    // "_" separates the parts of a copy name, so the owner part must not hold one: user "jean_d"
    // on host "PC1" gives "jean-d@pc1".
    s.Replace("_", "-");
    s.MakeLower();   // copy names are lower case throughout
    return s;
}

CString DefaultFolder()
{
    if (const char* local = std::getenv("LOCALAPPDATA"); local && *local)
        return CString(local) + "/Autosave_Mivo";
    return UserDataFolder() + "/Autosave_Mivo";
}

}  // namespace

CAutosave::CAutosave()
{
    // A folder given through SetFolder, even before the first object, outlives every construction.
    // The shared copy name does not: a new object clears it.
    if (!g_FolderFixed)
        g_Folder = DefaultFolder();
    if (GetFileAttributes(g_Folder) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryTree(g_Folder);
    g_Tag = MakeInstallationTag();
    g_CopyName.Empty();
}

void CAutosave::SetFolder(const CString& folder)
{
    g_Folder = folder;
    g_FolderFixed = true;
    if (GetFileAttributes(g_Folder) == INVALID_FILE_ATTRIBUTES)
        CreateDirectoryTree(g_Folder);
}

void CAutosave::SetClock(long long (*now)()) { g_Clock = now; }

const CString& CAutosave::GetFolder() { return g_Folder; }
const CString& CAutosave::GetInstallationTag() { return g_Tag; }
const CString& CAutosave::GetCurrentCopyName() { return g_CopyName; }

int CAutosave::MakeAutosaveName(const CString& documentPath)
{
    CString base = documentPath;
    base.MakeLower();
    base.Replace(".usi", "");
    // Either separator may come last; without one both searches give -1 and the whole text is the
    // name.
    const int cut = std::max(base.ReverseFind('\\'), base.ReverseFind('/'));
    if (cut >= 0)
        base = base.Mid(cut + 1);
    CString stamp;
    stamp.Format("%lld", g_Clock ? g_Clock() : static_cast<long long>(std::time(nullptr)));
    // An unnamed document takes the owner as its name and is reported with 1. Otherwise
    // "C:\Work\Part.USI" at clock 1000 gives "part_1000_<tag>_autosave.usi" and 0.
    if (base.IsEmpty() || base == "new") {
        g_CopyName.Format("%s_%s_%s_autosave.usi", OwnerText().GetString(), stamp.GetString(), g_Tag.GetString());
        return 1;
    }
    // The document is itself an opened copy: its name is kept, so stamp and tag are not added a
    // second time.
    if (base.Find(g_Tag) >= 0)
        g_CopyName = base + ".usi";
    else
        g_CopyName.Format("%s_%s_%s_autosave.usi", base.GetString(), stamp.GetString(), g_Tag.GetString());
    return 0;
}

void CAutosave::RenameLatest(const CString& fileName)
{
    // The file name must come without a folder, as it is put behind the autosave folder unchanged.
    // "Part.usi" gives "part_<tag>_autosave.usi", with no time stamp.
    CString name = fileName;
    name.MakeLower();
    name.Replace(".usi", "");
    CString target;
    if (name.Find(g_Tag + "_autosave") >= 0)
        target.Format("%s.usi", name.GetString());
    else
        target.Format("%s_%s_autosave.usi", name.GetString(), g_Tag.GetString());
    if (m_DocumentCopy.IsEmpty() || m_DocumentCopy == target)
        return;
    const CString source = g_Folder + "/" + m_DocumentCopy;
    if (GetFileAttributes(source) == INVALID_FILE_ATTRIBUTES)
        return;
    // The member follows only a successful rename, so it goes on naming the file that is really
    // there.
    if (CFile::Rename(source, g_Folder + "/" + target))
        m_DocumentCopy = target;
}

CString CAutosave::FindAutosaveFile() const
{
    CFileFind find;
    BOOL more = find.FindFile(g_Folder + "/*.usi");
    while (more) {
        more = find.FindNextFile();
        // The first match in listing order is returned, as a name without its folder; it need not
        // be the newest copy.
        if (!find.IsDirectory() && find.GetFileName().Find(g_Tag) >= 0)
            return find.GetFileName();
    }
    return CString();
}

void CAutosave::DeleteDocumentCopies()
{
    // The document's copy and the last composed name can differ, so both are tried. If they are
    // equal, the second round finds no file left.
    for (const CString& name : {m_DocumentCopy, g_CopyName}) {
        // A name without the tag is not one of this installation's copies and must not be deleted.
        if (name.IsEmpty() || name.Find(g_Tag) < 0)
            continue;
        for (const CString& file : {name, "tmp_" + name}) {
            const CString path = g_Folder + "/" + file;
            const DWORD a = GetFileAttributes(path);
            if (a != INVALID_FILE_ATTRIBUTES && !(a & FILE_ATTRIBUTE_DIRECTORY))
                DeleteFile(path);
        }
    }
    m_DocumentCopy.Empty();
}

void CAutosave::DeleteFiles() const
{
    CFileFind find;
    BOOL more = find.FindFile(g_Folder + "/*");
    while (more) {
        more = find.FindNextFile();
        // Unlike DeleteDocumentCopies, this takes the tagged files of all documents, whatever
        // their extension.
        if (!find.IsDirectory() && find.GetFileName().Find(g_Tag) >= 0)
            DeleteFile(find.GetFilePath());
    }
}
