#include "shapes/ImageVectorizer.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad_io/FileNames.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "shapes/BitmapEx.h"
#include "shapes/Stippler.h"

bool ImgVect_IsTracerFormat(const char* name)
{
    static const char* const kExtensions[] = {".bmp", ".pnm", ".ppm", ".pbm", ".pgm"};
    if (!name)
        return false;
    for (const char* e : kExtensions)
        if (EndsWithNoCase(name, e))
            return true;
    return false;
}

std::string ImgVect_PrivateTempFolder()
{
    const char* env = std::getenv("TMPDIR");
    std::string base = env && *env ? env : "/tmp";
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        base = "/tmp";
    if (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string dir = base + "/mivo-" + std::to_string(static_cast<unsigned long>(::getuid()));
    if (::mkdir(dir.c_str(), 0700) != 0 && errno != EEXIST)
        return std::string();
    // A folder (not a link) of this user that nobody else may enter.
    if (::lstat(dir.c_str(), &st) != 0 || !S_ISDIR(st.st_mode) || st.st_uid != ::getuid() ||
        (st.st_mode & 077) != 0)
        return std::string();
    return dir;
}

namespace {

// The part of the name between the last separator and the last dot.
std::string FileTitle(const std::string& name)
{
    const size_t slash = name.find_last_of("/\\");
    std::string t = slash == std::string::npos ? name : name.substr(slash + 1);
    const size_t dot = t.find_last_of('.');
    if (dot != std::string::npos)
        t.erase(dot);
    return t;
}

bool WriteAll(int fd, const std::vector<BYTE>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

std::string ImgVect_ConvertToTempBmp(const char* imageFile, int percent, bool invert)
{
    if (!imageFile)
        return std::string();
    CBitmapEx picture;
    picture.Load(imageFile);
    if (!picture.HasPixels())
        return std::string();
    if (percent > 0 && percent < 100) {
        picture.m_ResampleMode = 2;
        picture.Scale(percent, percent);
        if (!picture.HasPixels())
            return std::string();
    }
    if (invert)
        picture.InvertColors();
    const std::string dir = ImgVect_PrivateTempFolder();
    if (dir.empty())
        return std::string();
    const std::string title = FileTitle(imageFile);
    std::string path = dir + "/" + title + "_mivo.bmp";
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const std::string pattern = dir + "/" + title + "_XXXXXX_mivo.bmp";
        std::vector<char> tmpl(pattern.begin(), pattern.end());
        tmpl.push_back('\0');
        fd = ::mkstemps(tmpl.data(), 9);
        if (fd < 0)
            return std::string();
        path = tmpl.data();
    }
    const bool ok = WriteAll(fd, picture.SaveToBmpImage());
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return std::string();
    }
    return path;
}

void ImgVect_RemoveTempBmp(const std::string& converted, const char* imageFile)
{
    if (!converted.empty() && (!imageFile || converted != imageFile))
        ::unlink(converted.c_str());
}

int ImgVect_StippleCircles(const char* convertedBmp, int count, bool overlap, int subpixels, CGrElemTree* list)
{
    if (!convertedBmp || !list || count <= 0)
        return 0;
    StippleParams params;
    params.sInputFile = convertedBmp;
    params.noOfStipples = count;
    params.overlap = overlap ? 1 : 0;
    params.subpixels = subpixels;
    CStippler stippler(params);
    if (!stippler.HasPicture())
        return 0;
    stippler.Relax();
    std::vector<Stipple> stipples(static_cast<size_t>(count));
    stippler.GetStipples(stipples.data());
    int made = 0;
    for (const Stipple& s : stipples) {
        if (!(s.radius > 0))
            continue;
        const double x = s.x, y = s.y, r = s.radius;
        CArc_type* arc = new CArc_type(CVector(x + r, y, 0), CVector(x, y + r, 0), CVector(x - r, y, 0));
        arc->SetFullCircle();
        list->AddTail(arc);
        ++made;
    }
    return made;
}
