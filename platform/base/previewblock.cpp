#include "base/previewblock.h"

#include <cerrno>
#include <cstdio>
#include <memory>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};

// A piece as the C library's line read gives it: up to and with the line feed, 'limit'
// characters at most. Empty at the end of the file.
void ReadPiece(std::FILE* f, std::size_t limit, std::string& piece)
{
    piece.clear();
    while (piece.size() < limit) {
        const int c = std::getc(f);
        if (c == EOF)
            break;
        piece.push_back(static_cast<char>(c));
        if (c == '\n')
            break;
    }
}

}  // namespace

bool ReadPreviewBlockImage(const std::string& path, std::size_t pieceLength, std::vector<unsigned char>& image)
{
    image.clear();
    if (path.empty() || pieceLength == 0)
        return false;
    // Without blocking on a pipe or a device that bears a document's name.
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0)
        return false;
    struct stat st {};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return false;
    }
    std::unique_ptr<std::FILE, FileCloser> file(::fdopen(fd, "rb"));
    if (!file) {
        ::close(fd);
        return false;
    }
    const unsigned long long size = static_cast<unsigned long long>(st.st_size);
    std::string piece;
    for (int count = 0; count < 31; ++count) {
        ReadPiece(file.get(), pieceLength, piece);
        if (piece.empty())
            return false;
        if (piece.find("<PREVIEW_DATA") == std::string::npos)
            continue;
        unsigned char field[8];
        if (std::fread(field, 1, 8, file.get()) != 8)
            return false;
        unsigned long long length = 0;
        for (int i = 7; i >= 0; --i)
            length = (length << 8) | field[i];
        if (length == 0 || length >= 0xFFFFFFFFULL || length >= size)
            continue;
        image.resize(static_cast<std::size_t>(length));
        if (std::fread(image.data(), 1, image.size(), file.get()) != image.size()) {
            image.clear();
            return false;
        }
        return true;
    }
    return false;
}
