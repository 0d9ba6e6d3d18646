#include "cad_io/FileTypes.h"

#include <cctype>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "base/CString.h"
#include "base/filesys.h"
#include "base/pathsplit.h"

namespace {

const char* const kUsi[] = {"usi", nullptr};
const char* const kQilo[] = {"qilo", nullptr};
const char* const kIso[] = {"iso", nullptr};
const char* const kImage[] = {"gif", "bmp", "pbm", "png", "jpg", "tiff", "jpeg", "tif", "jpe", "pnm", "ppm", "pgm", nullptr};
const char* const k3dm[] = {"3dm", nullptr};
const char* const kSkp[] = {"skp", nullptr};
// STEP names are told as spelled: "part.Stp" is not one by its name.
const char* const kStep[] = {"stp", "STP", "STEP", "step", nullptr};
const char* const kIges[] = {"igs", "iges", nullptr};
const char* const kDxf[] = {"dxf", nullptr};
const char* const kMesh[] = {"off", "3ds", "trib", "stlb", "ase", "stl", "stla", "byu", "gmod",
                             "hrc", "iv",  "obj", "smf",  "vla",  "wrl", "tria", "tri", "dxf", nullptr};

// The open command tries the rows in this order; a DXF name is a drawing before it is a mesh.
// The dialog's entries come in the order of string 402, which the table keeps: the importers
// take no name of each other but the DXF one, so one order serves both.
const CFileType kTypes[] = {
    {FILE_DOCUMENT, "Fichier tornvale (*.USI)", "*.usi", kUsi, false, nullptr, nullptr, true},
    {FILE_DXF, "Dxf (*.dxf)", "*.dxf", kDxf, false, &SniffDxf, &CFileTypeReader::ReadDxf, false},
    {FILE_STEP, "Step (*.stp,*.step)", "*.stp;*.step", kStep, true, &SniffStep, &CFileTypeReader::ReadStep, false},
    {FILE_IGES, "IGES (*.igs,*.iges)", "*.igs;*.iges", kIges, false, &SniffIges, &CFileTypeReader::ReadIges, false},
    {FILE_3DM, "Rhino (*.3dm)", "*.3dm", k3dm, false, &Sniff3dm, &CFileTypeReader::Read3dm, false},
    {FILE_SKP, "Sketchup (*.skp)", "*.skp", kSkp, false, nullptr, &CFileTypeReader::ReadSkp, false},
    {FILE_ISO, "GCodes (*.iso)", "*.iso", kIso, false, nullptr, &CFileTypeReader::ReadIso, false},
    {FILE_MESH,
     "Fichiers Facettes(*.stl;*.wrl;*.3ds;*.trib;*.ase;*.byu;*.gmod;*.hrc;*.iv;*.obj;*.off;*.smf;*.vla)",
     "*.stl;*.stlb;*.stla;*.wrl;*.3ds;*.trib;*.ase;*.byu;*.gmod;*.hrc;*.iv;*.obj;*.off;*.smf;*.vla", kMesh, false,
     nullptr, &CFileTypeReader::ReadMeshes, false},
    {FILE_IMAGE, "Fichiers images (*.jpg,*.bmp,*.gif,*.tiff,*.png)", "*.jpg;*.bmp;*.gif;*.tiff;*.png", kImage, false,
     nullptr, &CFileTypeReader::ReadImage, false},
    {FILE_SKETCH, nullptr, nullptr, kQilo, false, nullptr, nullptr, true},
};

const CFileType* Row(FileTypeKind kind)
{
    for (const CFileType& t : kTypes)
        if (t.kind == kind)
            return &t;
    return nullptr;
}

bool EndsWith(const char* name, size_t n, const char* ext, bool exactCase)
{
    const size_t e = std::strlen(ext);
    if (n < e + 1 || name[n - e - 1] != '.')
        return false;
    for (size_t i = 0; i < e; ++i) {
        const unsigned char a = static_cast<unsigned char>(name[n - e + i]);
        const unsigned char b = static_cast<unsigned char>(ext[i]);
        if (exactCase ? a != b : std::tolower(a) != std::tolower(b))
            return false;
    }
    return true;
}

bool NameMatches(const CFileType& t, const char* name)
{
    if (!name)
        return false;
    const size_t n = std::strlen(name);
    for (const char* const* e = t.extensions; *e; ++e)
        if (EndsWith(name, n, *e, t.exactCase))
            return true;
    return false;
}

// The head without a UTF-8 byte order mark and leading white space.
size_t SkipBlank(const unsigned char* head, size_t length, size_t at = 0)
{
    if (at == 0 && length >= 3 && head[0] == 0xEF && head[1] == 0xBB && head[2] == 0xBF)
        at = 3;
    while (at < length && (head[at] == ' ' || head[at] == '\t' || head[at] == '\r' || head[at] == '\n'))
        ++at;
    return at;
}

bool StartsWith(const unsigned char* head, size_t length, size_t at, const char* text)
{
    const size_t t = std::strlen(text);
    return length >= at + t && std::memcmp(head + at, text, t) == 0;
}

// The line from 'at' without its end and surrounding blanks; 'at' moves past the line end.
// False when the head ends before the line does.
bool NextLine(const unsigned char* head, size_t length, size_t& at, std::string& line)
{
    const size_t start = at;
    while (at < length && head[at] != '\n')
        ++at;
    if (at >= length)
        return false;
    line.assign(reinterpret_cast<const char*>(head) + start, at - start);
    ++at;
    const size_t b = line.find_first_not_of(" \t\r");
    const size_t e = line.find_last_not_of(" \t\r");
    line = b == std::string::npos ? std::string() : line.substr(b, e - b + 1);
    return true;
}

} // namespace

const CFileType* FileTypes() { return kTypes; }
size_t FileTypeCount() { return sizeof kTypes / sizeof kTypes[0]; }

bool FileNameIsOfKind(FileTypeKind kind, const char* name)
{
    const CFileType* t = Row(kind);
    return t && NameMatches(*t, name);
}

bool IsIsoFile(const char* name) { return FileNameIsOfKind(FILE_ISO, name); }
bool IsImageFile(const char* name) { return FileNameIsOfKind(FILE_IMAGE, name); }
bool Is3dmFile(const char* name) { return FileNameIsOfKind(FILE_3DM, name); }
bool IsSkpFile(const char* name) { return FileNameIsOfKind(FILE_SKP, name); }
bool IsStepFile(const char* name) { return FileNameIsOfKind(FILE_STEP, name); }
bool IsIgesFile(const char* name) { return FileNameIsOfKind(FILE_IGES, name); }
bool IsDxfFile(const char* name) { return FileNameIsOfKind(FILE_DXF, name); }
bool IsMeshFile(const char* name) { return FileNameIsOfKind(FILE_MESH, name); }

// An ASCII DXF: pairs of lines, a group code and its value; after comments (999) the first
// pair is 0 SECTION.
bool SniffDxf(const unsigned char* head, size_t length)
{
    size_t at = SkipBlank(head, length);
    std::string code, value;
    for (int pairs = 0; pairs < 16; ++pairs) {
        if (!NextLine(head, length, at, code) || !NextLine(head, length, at, value))
            return false;
        if (code == "999")
            continue;
        return code == "0" && value == "SECTION";
    }
    return false;
}

// A STEP exchange file begins with its standard's number.
bool SniffStep(const unsigned char* head, size_t length)
{
    return StartsWith(head, length, SkipBlank(head, length), "ISO-10303-21;");
}

// An IGES file's first line is of 80 columns, the 73rd the start section's letter S and the
// last seven its sequence number.
bool SniffIges(const unsigned char* head, size_t length)
{
    size_t end = 0;
    while (end < length && head[end] != '\n' && head[end] != '\r')
        ++end;
    if (end != 80 || head[72] != 'S')
        return false;
    bool digit = false;
    for (size_t i = 73; i < 80; ++i) {
        if (std::isdigit(head[i]))
            digit = true;
        else if (head[i] != ' ' && head[i] != '0')
            return false;
    }
    return digit && end < length;
}

// A 3DM model's file signature.
bool Sniff3dm(const unsigned char* head, size_t length) { return StartsWith(head, length, 0, "3D Geometry File Format "); }

const CFileType* FileTypeOfName(const char* name)
{
    for (const CFileType& t : kTypes)
        if (NameMatches(t, name))
            return &t;
    return nullptr;
}

const CFileType* FileTypeOfHead(const unsigned char* head, size_t length)
{
    if (!head)
        return nullptr;
    for (const CFileType& t : kTypes)
        if (t.sniff && t.read && t.sniff(head, length))
            return &t;
    return nullptr;
}

const CFileType* FileTypeToOpen(const char* path)
{
    if (const CFileType* t = FileTypeOfName(path))
        return t->read ? t : nullptr;
    if (!path || !*path)
        return nullptr;
    // Only a regular file is sniffed: a pipe or a device is neither waited for nor read.
    const std::string posix = ResolvePath(path);
    const int fd = posix.empty() ? -1 : ::open(posix.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st;
    unsigned char head[kFileTypeHeadBytes];
    size_t n = 0;
    if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) {
        while (n < sizeof head) {
            const ssize_t r = ::read(fd, head + n, sizeof head - n);
            if (r <= 0)
                break;
            n += static_cast<size_t>(r);
        }
    }
    ::close(fd);
    return FileTypeOfHead(head, n);
}

const char* FileTypesOpenFilter()
{
    static const std::string filter = [] {
        std::string s;
        for (const CFileType& t : kTypes)
            if (t.label)
                s += std::string(t.label) + "|" + t.patterns + "|";
        return s + "Tous les fichiers (*.*)|*.*||";
    }();
    return filter.c_str();
}

bool IsPreviewExtension(const char* path)
{
    if (!path)
        return false;
    CString ext;
    SplitPath(path, nullptr, nullptr, nullptr, &ext);
    ext.MakeLower();
    for (const CFileType& t : kTypes)
        if (t.preview)
            for (const char* const* e = t.extensions; *e; ++e)
                if (ext.Left(static_cast<int>(std::strlen(*e))) == *e)
                    return true;
    return false;
}
