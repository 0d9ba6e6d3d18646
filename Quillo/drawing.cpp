// Imported drawings of GEOMETRY entities: the pen moves of HPGL files and the LINE entities
// of DXF files, read anew at every rebuild of the curves, placed by the import transform.
#include <fcntl.h>
#include <locale.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string>

#include "Quillo/curve.h"
#include "Quillo/drawing.h"

namespace {

struct Box {
    double minX, minY, maxX, maxY;
};
// Filled by the box pass and read by ImportPoint, so it has to be complete before any segment is
// placed.
Box g_Box;
// Counts the segments handed on for the current file, including those a full table drops; zero at
// the end calls up the placeholder cross.
int g_Added = 0;

// Numbers of the files read with a decimal point whatever the process locale.
double ToDouble(const char* text)
{
    // Created once and kept for the life of the process. If that fails, the plain conversion is
    // used, which follows the current locale.
    static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
    return c ? strtod_l(text, nullptr, c) : std::strtod(text, nullptr);
}

// A regular file only (a pipe named like a drawing would block the rebuild).
FILE* OpenDrawing(const char* path)
{
    // Without O_NONBLOCK, opening a pipe that has no writer would hang here, before the file type
    // could be checked. The check then uses the open descriptor, so it concerns the very file that
    // will be read.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return nullptr;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return nullptr;
    }
    FILE* f = ::fdopen(fd, "rb");
    // Once fdopen succeeds the stream owns the descriptor and fclose releases it; only on failure
    // must it be closed here.
    if (!f)
        ::close(fd);
    return f;
}

struct Target {
    hEntity entity;
    hLayer layer;
};

void Segment(const Target& t, double x0, double y0, double x1, double y1, int construction = 0)
{
    double ax, ay, bx, by;
    ImportPoint(x0, y0, &ax, &ay);
    ImportPoint(x1, y1, &bx, &by);
    AddDrawSegment(t.entity, 0, t.layer, construction, ax, ay, bx, by);
    ++g_Added;
}

}  // namespace

void ImportBoxAdd(double x, double y)
{
    g_Box.minX = std::fmin(g_Box.minX, x);
    g_Box.minY = std::fmin(g_Box.minY, y);
    g_Box.maxX = std::fmax(g_Box.maxX, x);
    g_Box.maxY = std::fmax(g_Box.maxY, y);
}

// Both axes are divided by the height, which keeps the drawing's proportions. In a box from (10,
// 0) to (30, 40), the corner (30, 40) becomes (0.5, 1). A flat drawing has no height and uses 1 to
// avoid dividing by zero.
void ImportPoint(double x, double y, double* sx, double* sy)
{
    double h = g_Box.maxY - g_Box.minY;
    if (h == 0)
        h = 1;
    ApplyImportTransform((x - g_Box.minX) / h, (y - g_Box.minY) / h, sx, sy);
}

// Scans for the two-letter commands PD, PU, PA and PR and skips everything else. Both passes must
// follow the pen identically, so they share this code and differ only in what they do with each
// move.
void ReadHpgl(hEntity entity, hLayer layer, const char* path, bool boxPass)
{
    FILE* f = OpenDrawing(path);
    if (!f)
        return;
    const Target t{entity, layer};
    double penX = 0, penY = 0;
    bool penDown = false;
    int c = std::fgetc(f);
    while (c != EOF) {
        if (std::tolower(c) != 'p') {
            c = std::fgetc(f);
            continue;
        }
        const int k = std::tolower(c = std::fgetc(f));
        if (k != 'd' && k != 'u' && k != 'a' && k != 'r')
            continue;   // c is looked at again: "PPD" is a pen-down
        if (k == 'd')
            penDown = true;
        else if (k == 'u')
            penDown = false;
        const bool relative = k == 'r';
        // Every coordinate pair of the command is a point; a command without numbers takes
        // nothing of the next one.
        double pair[2];
        // Reset for each command, so an unpaired last number is dropped and doesn't shift the
        // pairs that follow.
        int have = 0;
        c = std::fgetc(f);
        for (;;) {
            while (c == ',' || c == ' ' || c == '\t' || c == '\r' || c == '\n')
                c = std::fgetc(f);
            if (!(std::isdigit(c) || c == '.' || c == '-' || c == '+'))
                break;
            char number[32];
            size_t n = 0;
            while (std::isdigit(c) || c == '.' || c == '-' || c == '+') {
                // Characters past 31 are read but not stored, so an overlong number can't overrun
                // the buffer or be split in two.
                if (n < sizeof number - 1)
                    number[n++] = static_cast<char>(c);
                c = std::fgetc(f);
            }
            number[n] = 0;
            pair[have++] = ToDouble(number);
            if (have < 2)
                continue;
            have = 0;
            double x = pair[0], y = pair[1];
            if (relative) {
                x += penX;
                y += penY;
            }
            // The box pass ignores the pen state, so moves with the pen up, and the starting
            // position (0, 0), widen the box too.
            if (boxPass) {
                ImportBoxAdd(penX, penY);
                ImportBoxAdd(x, y);
            } else if (penDown) {
                Segment(t, penX, penY, x, y);
            }
            penX = x;
            penY = y;
        }
    }
    std::fclose(f);
}

namespace {

// Removes padding and the line ending that fgets leaves, so "  LINE\r\n" compares equal to "LINE".
std::string Trimmed(const char* line)
{
    const char* a = line;
    while (*a && std::isspace(static_cast<unsigned char>(*a)))
        ++a;
    const char* b = a + std::strlen(a);
    while (b > a && std::isspace(static_cast<unsigned char>(b[-1])))
        --b;
    return std::string(a, b);
}

}  // namespace

void ReadDxf(hEntity entity, hLayer layer, const char* path, bool boxPass)
{
    FILE* f = OpenDrawing(path);
    if (!f)
        return;
    const Target t{entity, layer};
    char line[1024];
    bool seek = true;   // looking for the next "LINE"
    // When the previous entity was cut short by another LINE, that header has already been
    // consumed, and the body is entered without reading a line.
    while (seek ? std::fgets(line, sizeof line, f) != nullptr : true) {
        if (seek && Trimmed(line) != "LINE")
            continue;
        seek = true;
        double v[4] = {};
        int got = 0;
        char code[1024], value[1024];
        while (got != 0xf) {
            // The file is read as pairs of lines, a group code and then its value; reading both
            // together keeps the two in step.
            if (!std::fgets(code, sizeof code, f) || !std::fgets(value, sizeof value, f))
                break;
            const int group = std::atoi(code);
            if (group == 0) {
                // Dropped before it is complete; its value may begin the next LINE.
                if (Trimmed(value) == "LINE")
                    seek = false;
                break;
            }
            // Codes 10 and 20 are the start point, 11 and 21 the end point. Each sets one bit of
            // got, so 1 + 2 + 4 + 8 = 0xf means all four have arrived, in whatever order.
            const int slot = group == 10 ? 0 : group == 20 ? 1 : group == 11 ? 2 : group == 21 ? 3 : -1;
            if (slot >= 0) {
                v[slot] = ToDouble(value);
                got |= 1 << slot;
            }
        }
        if (got == 0xf) {
            if (boxPass) {
                ImportBoxAdd(v[0], v[1]);
                ImportBoxAdd(v[2], v[3]);
            } else {
                Segment(t, v[0], v[1], v[2], v[3]);
            }
        }
        if (seek && std::feof(f))
            break;
    }
    std::fclose(f);
}

void ImportCurveFile(hLayer layer, const char* path, hEntity entity)
{
    // The box starts inside out, so the first point added sets all four sides.
    g_Box = {1e40, 1e40, -1e40, -1e40};
    g_Added = 0;
    void (*reader)(hEntity, hLayer, const char*, bool) = nullptr;
    const size_t n = path ? std::strlen(path) : 0;
    // The last four characters choose the reader, regardless of case; "hpgl" has no room for the
    // dot, so any name ending that way matches.
    if (n >= 4) {
        const char* end = path + n - 4;
        if (strcasecmp(end, ".plt") == 0 || strcasecmp(end, "hpgl") == 0)
            reader = ReadHpgl;
        else if (strcasecmp(end, ".dxf") == 0)
            reader = ReadDxf;
    }
    if (reader) {
        // The file is read twice, because no point can be scaled until the extent of the whole
        // drawing is known.
        reader(entity, layer, path, true);
        reader(entity, layer, path, false);
    }
    const Target t{entity, layer};
    // Reached for an unreadable file, an unknown ending or a file with nothing to draw. The unit
    // box lets ImportPoint pass the corners through unchanged, and the text below then reports
    // that box.
    if (g_Added == 0) {
        // A cross over the square of the reference points marks the missing drawing.
        g_Box = {0, 0, 1, 1};
        Segment(t, 0, 0, 1, 1, 1);
        Segment(t, 1, 0, 0, 1, 1);
    }
    if (SketchEntity* e = SketchEntityById(entity)) {
        static locale_t c = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(nullptr));
        // The formatting locale is switched for this thread alone and put back afterwards, so the
        // numbers get a decimal point without disturbing the rest of the program.
        locale_t old = c ? uselocale(c) : static_cast<locale_t>(nullptr);
        std::snprintf(e->text, sizeof e->text, "    (%.3f, %.3f)\r\n    (%.3f, %.3f)\r\n  so dy = %.3f", g_Box.minX,
                      g_Box.minY, g_Box.maxX, g_Box.maxY, g_Box.maxY - g_Box.minY);
        if (c)
            uselocale(old);
    }
}
