// mivo-thumbnailer -s SIZE INPUT OUTPUT: the desktop's thumbnailer of Mivo documents and
// sketches. Writes OUTPUT, a SIZE x SIZE PNG of the preview stored in INPUT (a path or a
// file:// URI), and exits with 0; exits with 1 and writes nothing when the file has no
// preview that can be shown, with 2 on a wrong command line.
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include <fcntl.h>
#include <unistd.h>

#include "ThumbTornvale/ThumbExtractor.h"
#include "base/CFile.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"

namespace {

// The message for a bad size in main spells this limit out as text, so the two must change
// together.
constexpr int kMaxSize = 4096;

// Returns the exit code for a wrong command line, so main can report and leave in one statement.
int Usage(const char* message)
{
    std::fprintf(stderr, "mivo-thumbnailer: %s\nusage: mivo-thumbnailer -s SIZE INPUT OUTPUT\n", message);
    return 2;
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    if (c >= 'a' && c <= 'f')
        return c - 'a' + 10;
    if (c >= 'A' && c <= 'F')
        return c - 'A' + 10;
    return -1;
}

// A local file URI as its path (percent escapes decoded); any other text as it is. Empty for
// a URI of another scheme or host, or with a bad escape.
std::string InputPath(const std::string& arg)
{
    // Percent signs in a plain path are literal: "a%20b" stays as it is, while "file:/a%20b"
    // becomes "/a b".
    if (arg.compare(0, 5, "file:") != 0)
        return arg;
    std::string rest = arg.substr(5);
    // A URI with a single slash, such as "file:/tmp/a.usi", has no host part and goes straight to
    // decoding.
    if (rest.compare(0, 2, "//") == 0) {
        rest = rest.substr(2);
        const size_t slash = rest.find('/');
        if (slash == std::string::npos)
            return {};
        const std::string host = rest.substr(0, slash);
        if (!host.empty() && host != "localhost")
            return {};
        rest = rest.substr(slash);
    }
    std::string path;
    for (size_t i = 0; i < rest.size(); ++i) {
        if (rest[i] != '%') {
            path += rest[i];
            continue;
        }
        const int hi = i + 2 < rest.size() ? HexDigit(rest[i + 1]) : -1;
        const int lo = i + 2 < rest.size() ? HexDigit(rest[i + 2]) : -1;
        // An escape cut short by the end of the text fails like one with a wrong digit. "%00" is
        // refused too, because a zero byte would end the path early once it is passed on as a C
        // string.
        if (hi < 0 || lo < 0 || (hi == 0 && lo == 0))
            return {};
        // For "%2F" this is 2 * 16 + 15 = 47, the slash.
        path += static_cast<char>(hi * 16 + lo);
        i += 2;
    }
    return path;
}

// Creates or truncates the file and succeeds only when every byte is written and close reports no
// error.
bool WriteWhole(const std::string& path, const std::string& bytes)
{
    int fd;
    do {
        fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    size_t done = 0;
    while (done < bytes.size()) {
        // A write may take fewer bytes than asked, so the loop resumes at the offset already
        // reached; an interrupted call is simply repeated.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        done += static_cast<size_t>(n);
    }
    // Close comes first in the test so that the descriptor is released even after a short write.
    const bool ok = ::close(fd) == 0 && done == bytes.size();
    // Removes the partial file, so a failed run leaves no truncated picture behind.
    if (!ok)
        ::unlink(path.c_str());
    return ok;
}

}  // namespace

int main(int argc, char** argv)
{
    int size = 0;
    std::string input, output;
    bool sized = false;
    int positional = 0;
    // The size option may stand before, between or after the two paths, and the last one given
    // wins.
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        if (a == "-s" || a == "--size") {
            if (i + 1 >= argc)
                return Usage("-s needs a size");
            const char* text = argv[++i];
            char* end = nullptr;
            // strtol sets errno on overflow but does not clear it on success, so an older error
            // must not linger here.
            errno = 0;
            const long v = std::strtol(text, &end, 10);
            // The end pointer catches trailing text: "128px" stops at the "p" and is refused, as
            // is an empty argument.
            if (!*text || *end || errno || v < 1 || v > kMaxSize)
                return Usage(("the size must be a whole number from 1 to 4096, not \"" + std::string(text) + "\"").c_str());
            size = static_cast<int>(v);
            sized = true;
        } else if (positional == 0) {
            input = a;
            ++positional;
        } else if (positional == 1) {
            output = a;
            ++positional;
        } else {
            return Usage("too many arguments");
        }
    }
    if (!sized)
        return Usage("no size given");
    if (positional != 2 || output.empty())
        return Usage("an input and an output are needed");
    const std::string path = InputPath(input);
    if (path.empty()) {
        std::fprintf(stderr, "mivo-thumbnailer: not a local file: %s\n", input.c_str());
        return 1;
    }

    CThumbExtractor extractor;
    // S_FALSE is the good answer from Load, whereas from Extract it means failure.
    if (extractor.Load(path.c_str()) != S_FALSE) {
        std::fprintf(stderr, "mivo-thumbnailer: not a Mivo document or sketch: %s\n", path.c_str());
        return 1;
    }
    // With null flags the answer cannot be E_PENDING, so the result needs no check.
    extractor.GetLocation(size, size, nullptr);
    CBitmap thumb;
    const HRESULT hr = extractor.Extract(thumb);
    // S_OK alone does not promise a picture, so the handle is tested as well.
    if (hr != S_OK || !thumb.m_hObject) {
        std::fprintf(stderr, "mivo-thumbnailer: %s: %s\n", path.c_str(),
                     hr != S_OK ? "cannot be opened" : "no preview");
        return 1;
    }
    CMemFile png;
    if (!SaveBitmapPng(&thumb, png)) {
        std::fprintf(stderr, "mivo-thumbnailer: the thumbnail cannot be encoded\n");
        return 1;
    }
    std::string bytes(static_cast<size_t>(png.GetLength()), '\0');
    // Reading starts at the current position, so it is set back to the start to fetch the whole
    // PNG.
    png.SeekToBegin();
    if (png.Read(bytes.data(), static_cast<UINT>(bytes.size())) != bytes.size() || !WriteWhole(output, bytes)) {
        std::fprintf(stderr, "mivo-thumbnailer: %s cannot be written\n", output.c_str());
        return 1;
    }
    return 0;
}
