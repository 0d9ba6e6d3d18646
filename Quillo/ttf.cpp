/*
 * Parses TrueType files into fixed-size glyph tables and turns text into line and quadratic
 * pieces. TtfSelectFont makes a cached font current or has Load fill a new slot; TextToCurves then
 * walks the characters, and TtfDrawGlyph feeds each outline through an Emitter that scales and
 * joins the points. The current font is shared state: it must be selected before text is drawn,
 * and selecting another changes what later calls draw. The remaining functions search the system's
 * folders for font files and pick the default one.
 */
#include "Quillo/ttf.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <memory>
#include <string>
#include <vector>

#include "Quillo/curve.h"
#include "Quillo/trace.h"
#include "Quillo/util.h"

namespace {

// The slots own the fonts; g_Current only borrows one, so it has to be cleared whenever its slot
// is emptied.
std::unique_ptr<TtfFont> g_Cache[TTF_CACHE_SLOTS];
TtfFont* g_Current = nullptr;

// The file's bytes (fonts above 64 MiB are not read).
bool ReadWholeFile(const char* path, std::vector<uint8_t>& out)
{
    // O_NONBLOCK keeps the open from waiting on a named pipe, which the regular-file test below
    // then turns away.
    const int fd = ::open(path, O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st{};
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_size > (64 << 20)) {
        ::close(fd);
        return false;
    }
    out.resize(static_cast<size_t>(st.st_size));
    size_t got = 0;
    // One read may deliver less than asked, so it is repeated until the buffer is full, the file
    // ends or an error occurs.
    while (got < out.size()) {
        const ssize_t n = ::read(fd, out.data() + got, out.size() - got);
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    ::close(fd);
    // After an early stop the shorter buffer still counts as success; the Reader's limits then
    // decide how far parsing gets.
    out.resize(got);
    return true;
}

// Thrown by Reader when data runs out and by ReadGlyph when a glyph is too large; Load catches
// both and returns 0.
struct OutOfCharacters {};
struct LoadFailed {};

// Big-endian reads within the file, or within a table's end when one is set.
class Reader {
public:
    explicit Reader(const std::vector<uint8_t>& b) : m_B(b), m_End(b.size()) {}
    void Seek(size_t at, size_t end)
    {
        // The position itself is not checked here; one beyond the end makes the next read throw.
        // The end is clamped to the file, which is what keeps U8 inside the buffer.
        m_At = at;
        m_End = end < m_B.size() ? end : m_B.size();
    }
    void SeekFile(size_t at)
    {
        m_At = at;
        m_End = m_B.size();
    }
    uint8_t U8()
    {
        if (m_At >= m_End) {
            DebugTrace("out of characters");
            throw OutOfCharacters{};
        }
        return m_B[m_At++];
    }
    uint16_t U16()
    {
        // The high byte is read in its own statement because C++ does not fix the order in which
        // the operands of | are evaluated. U32 does the same with its high half.
        const uint16_t a = U8();
        return static_cast<uint16_t>((a << 8) | U8());
    }
    uint32_t U32()
    {
        const uint32_t a = U16();
        return (a << 16) | U16();
    }
    void Skip(size_t n)
    {
        // The remaining length is computed from a clamped position so that the unsigned
        // subtraction cannot wrap. With the end at 10 and the position at 8, skipping 3 exceeds
        // the remaining 2 and throws.
        if (n > m_End - (m_At < m_End ? m_At : m_End) || m_At > m_End) {
            DebugTrace("out of characters");
            throw OutOfCharacters{};
        }
        m_At += n;
    }

private:
    const std::vector<uint8_t>& m_B;
    size_t m_At = 0;
    size_t m_End;
};

struct Table {
    uint32_t offset = 0, length = 0;
    bool found = false;
};

// Reads one outline in stored order: header, contour ends, instructions, flags, all x, then all y.
// Each part starts where the previous one stops, so nothing may be reordered or left unread.
void ReadGlyph(Reader& r, TtfFont& font, int g, size_t end)
{
    TtfGlyph& glyph = font.glyphs[g];
    const uint16_t contours = r.U16();
    const int16_t xMin = static_cast<int16_t>(r.U16());
    r.U16();
    const int16_t xMax = static_cast<int16_t>(r.U16());
    const int16_t yMax = static_cast<int16_t>(r.U16());
    // Chosen so that the capital A comes out 1024 high in 10-bit fixed point: yMax 1409 gives
    // 1048576 / 1409 = 744, and (1409 * 744 + 512) >> 10 = 1024. charMap must therefore be filled
    // before any glyph is read.
    if (g == font.charMap[65] && yMax != 0)
        font.scale = 1048576 / yMax;
    glyph.pointCount = 0;
    // A composite glyph stores a negative contour count, which is above 256 when read unsigned, so
    // it keeps an empty outline.
    if (contours == 0 || contours > 256)
        return;
    uint16_t ends[256];
    for (int i = 0; i < contours; ++i)
        ends[i] = r.U16();
    // The last contour's end index gives the point count. The cast wraps 65535 + 1 to 0, leaving
    // no points to read.
    const int count = static_cast<uint16_t>(ends[contours - 1] + 1);
    // The hinting instructions are not used: their length is read and that many bytes are passed
    // over.
    r.Skip(r.U16());
    if (count > TTF_MAX_POINTS) {
        DebugTrace("too many points on glyph: %d", count);
        throw LoadFailed{};
    }
    (void)end;
    uint8_t flags[TTF_MAX_POINTS];
    // A repeat stops at the glyph's point count.
    for (int i = 0; i < count;) {
        const uint8_t f = r.U8();
        flags[i++] = f;
        // Bit 0x08 says that the next byte holds the number of further points sharing this flag.
        if (f & 0x08)
            for (int k = r.U8(); k > 0 && i < count; --k)
                flags[i++] = f;
    }
    int16_t v = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t f = flags[i];
        // Coordinates are stored as differences. With bit 0x02 one byte follows and 0x10 is its
        // sign: flag 0x12 and byte 5 add 5, flag 0x02 subtracts 5. Without 0x02, bit 0x10 repeats
        // the previous x and reads nothing; otherwise a signed 16-bit difference follows.
        if (f & 0x02) {
            const uint8_t d = r.U8();
            v = static_cast<int16_t>(v + ((f & 0x10) ? d : -d));
        } else if (!(f & 0x10)) {
            v = static_cast<int16_t>(v + static_cast<int16_t>(r.U16()));
        }
        glyph.points[i].x = v;
    }
    // The y values start again from zero and use bits 0x04 and 0x20 in the same way.
    v = 0;
    for (int i = 0; i < count; ++i) {
        const uint8_t f = flags[i];
        if (f & 0x04) {
            const uint8_t d = r.U8();
            v = static_cast<int16_t>(v + ((f & 0x20) ? d : -d));
        } else if (!(f & 0x20)) {
            v = static_cast<int16_t>(v + static_cast<int16_t>(r.U16()));
        }
        glyph.points[i].y = v;
    }
    for (int i = 0; i < count; ++i) {
        glyph.points[i].onCurve = flags[i] & 0x01;
        glyph.points[i].endsContour = 0;
    }
    // The stored ends are not checked for ascending order, so one at or above the point count is
    // ignored instead of marking a point that was not read.
    for (int k = 0; k < contours; ++k)
        if (ends[k] < count)
            glyph.points[ends[k]].endsContour = 1;
    glyph.pointCount = count;
    glyph.xMax = xMax;
    glyph.xMin = xMin;
}

// Works in two modes. With nameOut it stops after the name table and does not touch font, which
// may be null; otherwise it fills font. Both modes need all eight tables present. When filling
// fails, font may be left partly written, so the caller has to discard it.
int Load(const char* path, char* nameOut, TtfFont* font)
{
    std::vector<uint8_t> bytes;
    if (!ReadWholeFile(path, bytes))
        return 0;
    Reader r(bytes);
    try {
        r.U32();
        const int tables = r.U16();
        r.Skip(6);
        // The order of the tags must match the references bound to t[0] to t[7] below.
        static const char* const kTags[8] = {"glyf", "cmap", "head", "loca", "maxp", "name", "hhea", "hmtx"};
        Table t[8];
        for (int i = 0; i < tables; ++i) {
            char tag[4];
            for (char& c : tag)
                c = static_cast<char>(r.U8());
            r.U32();
            const uint32_t offset = r.U32(), length = r.U32();
            for (int k = 0; k < 8; ++k)
                if (std::memcmp(tag, kTags[k], 4) == 0) {
                    t[k].offset = offset;
                    t[k].length = length;
                    t[k].found = true;
                }
        }
        for (const Table& k : t)
            if (!k.found)
                return 0;
        auto at = [&r, &bytes](const Table& k) {
            // A table that runs past the file is read up to the file's end.
            const size_t end = static_cast<size_t>(k.offset) + k.length;
            r.Seek(k.offset, end > bytes.size() ? bytes.size() : end);
            if (k.offset > bytes.size()) {
                DebugTrace("out of characters");
                throw OutOfCharacters{};
            }
        };
        const Table &glyf = t[0], &cmap = t[1], &head = t[2], &loca = t[3], &maxp = t[4], &name = t[5], &hhea = t[6],
                    &hmtx = t[7];
        // name
        at(name);
        r.U16();
        const int count = r.U16(), storage = r.U16();
        int nameLength = -1, nameOffset = 0;
        for (int i = 0; i < count; ++i) {
            r.U16(), r.U16(), r.U16();
            const int id = r.U16(), length = r.U16(), offset = r.U16();
            // The first record with id 4 is taken, whatever its platform, and cut to 100 bytes, so
            // nameOut needs room for 101 characters.
            if (id == 4) {
                nameLength = length > 100 ? 100 : length;
                nameOffset = offset;
                break;
            }
        }
        if (nameOut) {
            if (nameLength < 0)
                return 0;
            r.SeekFile(static_cast<size_t>(name.offset) + storage + nameOffset);
            int n = 0;
            // Dropping zero bytes turns two-byte Latin text into plain characters: 00 41 00 42
            // becomes "AB".
            for (int i = 0; i < nameLength; ++i) {
                const uint8_t c = r.U8();
                if (c)
                    nameOut[n++] = static_cast<char>(c);
            }
            nameOut[n] = 0;
            return 1;
        }
        // head
        at(head);
        r.U32(), r.U32(), r.U32();
        const uint32_t magic = r.U32();
        if (magic != 0x5F0F3CF5) {
            DebugTrace("bad magic number: %08x", magic);
            return 0;
        }
        r.U16(), r.U16();
        // Passes the two 8-byte dates and 14 bytes of bounds and style fields to reach the format
        // of the loca table.
        r.Skip(16 + 14);
        const int locFormat = r.U16();
        r.U16();
        // hhea
        at(hhea);
        r.U32();
        r.Skip(30);
        const int hMetrics = r.U16();
        // maxp
        at(maxp);
        r.U32();
        const int numGlyphs = r.U16();
        const int glyphCount = numGlyphs < TTF_MAX_GLYPHS ? numGlyphs : TTF_MAX_GLYPHS;
        // hmtx
        at(hmtx);
        int advance = 0, bearing = 0;
        // Every slot is filled, including those above the font's own glyph count. Once the stored
        // metrics run out, the last advance carries on, as in a fixed-pitch font that stores it
        // once.
        for (int g = 0; g < TTF_MAX_GLYPHS; ++g) {
            if (g < hMetrics) {
                advance = r.U16();
                bearing = static_cast<int16_t>(r.U16());
            }
            font->glyphs[g].advanceWidth = advance;
            font->glyphs[g].leftSideBearing = bearing;
        }
        // cmap: the last 3/1 subtable, format 4.
        at(cmap);
        r.U16();
        const int subtables = r.U16();
        uint32_t sub = 0;
        bool found = false;
        for (int i = 0; i < subtables; ++i) {
            const int platform = r.U16(), encoding = r.U16();
            const uint32_t offset = r.U32();
            if (platform == 3 && encoding == 1) {
                sub = offset;
                found = true;
            }
        }
        if (!found)
            return 0;
        r.Seek(static_cast<size_t>(cmap.offset) + sub, static_cast<size_t>(cmap.offset) + cmap.length);
        if (r.U16() != 4)
            return 0;
        r.U16(), r.U16();
        // The file stores twice the number of segments.
        const int segCount = r.U16() / 2;
        if (segCount > 1024)
            return 0;
        r.Skip(6);
        std::vector<uint16_t> endCode(static_cast<size_t>(segCount)), startCode(endCode.size()), delta(endCode.size()),
            range(endCode.size());
        for (uint16_t& v : endCode)
            v = r.U16();
        // A padding word separates the end codes from the start codes.
        r.U16();
        for (uint16_t& v : startCode)
            v = r.U16();
        for (uint16_t& v : delta)
            v = r.U16();
        for (uint16_t& v : range)
            v = r.U16();
        // Characters that no segment maps stay at glyph 0, the font's glyph for missing
        // characters.
        std::memset(font->charMap, 0, sizeof font->charMap);
        for (int s = 0; s < segCount; ++s) {
            // Only segments mapped by a plain difference are used; the characters of the others
            // keep glyph 0.
            if (range[s] != 0)
                continue;
            for (int c = startCode[s] < 1 ? 1 : startCode[s]; c <= endCode[s] && c <= 255; ++c) {
                // The difference works modulo 65536: character 65 with delta 65507 gives 65572,
                // which is glyph 36.
                const int g = (c + delta[s]) % 65536;
                if (g < TTF_MAX_GLYPHS)
                    font->charMap[c] = static_cast<uint16_t>(g);
            }
        }
        // loca
        at(loca);
        // One entry more than there are glyphs, because a glyph's extent runs from its own offset
        // to the next one.
        std::vector<uint32_t> where(static_cast<size_t>(glyphCount) + 1);
        if (locFormat != 0 && locFormat != 1) {
            DebugTrace("bad headIndexToLocFormat: %d", locFormat);
            return 0;
        }
        // The short format stores half of each byte offset, so its values are doubled.
        for (uint32_t& w : where)
            w = locFormat == 1 ? r.U32() : 2u * r.U16();
        // glyf: each glyph within the table and the file.
        font->scale = 1024;
        for (int g = 0; g < glyphCount; ++g) {
            font->glyphs[g].pointCount = 0;
            // Equal neighbouring offsets mean a glyph without an outline, such as the space; its
            // metrics are still valid.
            if (where[static_cast<size_t>(g)] == where[static_cast<size_t>(g) + 1])
                continue;
            const size_t from = static_cast<size_t>(glyf.offset) + where[static_cast<size_t>(g)];
            const size_t end = static_cast<size_t>(glyf.offset) + glyf.length;
            if (where[static_cast<size_t>(g)] >= glyf.length || from >= bytes.size()) {
                DebugTrace("out of characters");
                return 0;
            }
            r.Seek(from, end);
            ReadGlyph(r, *font, g, end);
        }
        return 1;
    } catch (const OutOfCharacters&) {
        return 0;
    } catch (const LoadFailed&) {
        return 0;
    }
}

// The emission state of one contour.
struct Emitter {
    hEntity entity = 0;
    // 0 means that no point is held, 1 that the last point was on the curve, 2 that a control
    // point waits for the end of its quadratic.
    int state = 0;
    int lastX = 0, lastY = 0, ctrlX = 0, ctrlY = 0;
    int32_t scale = 1024;
    void Point(int x, int y, bool onCurve)
    {
        // Scales in 10-bit fixed point and rounds to nearest: 100 at scale 512 gives (51200 + 512)
        // >> 10 = 50. The 64-bit product cannot overflow.
        const int X = static_cast<int>((static_cast<int64_t>(x) * scale + 512) >> 10);
        const int Y = static_cast<int>((static_cast<int64_t>(y) * scale + 512) >> 10);
        if (onCurve) {
            if (state == 1)
                LinePiece(entity, lastX, lastY, X, Y);
            else if (state == 2)
                QuadPiece(entity, lastX, lastY, ctrlX, ctrlY, X, Y);
            lastX = X;
            lastY = Y;
            state = 1;
            return;
        }
        // Two control points in a row imply a curve point halfway between them: controls at x 100
        // and 200 end the first piece at 150, where the next one starts.
        if (state == 2) {
            const int mx = (ctrlX + X) / 2, my = (ctrlY + Y) / 2;
            QuadPiece(entity, lastX, lastY, ctrlX, ctrlY, mx, my);
            lastX = mx;
            lastY = my;
        }
        ctrlX = X;
        ctrlY = Y;
        state = 2;
    }
};

}  // namespace

TtfFont* TtfCurrentFont() { return g_Current; }

void TtfFlushCache()
{
    g_Current = nullptr;
    for (auto& slot : g_Cache)
        slot.reset();
}

int TtfLoadFont(const char* path, char* nameOut)
{
    if (nameOut)
        return Load(path, nameOut, nullptr);
    // Only TtfSelectFont provides the font to fill, so without a current one there is nothing to
    // load into.
    if (!g_Current)
        return 0;
    return Load(path, nullptr, g_Current);
}

void TtfFontName(const char* path, char* nameOut)
{
    nameOut[0] = 0;
    TtfLoadFont(path, nameOut);
}

void TtfSelectFont(const char* path)
{
    g_Current = nullptr;
    if (!path || !path[0])
        return;
    for (auto& slot : g_Cache)
        if (slot && std::strcmp(slot->path, path) == 0) {
            g_Current = slot.get();
            return;
        }
    for (auto& slot : g_Cache)
        if (!slot) {
            // One font takes about 3 MB (1024 glyphs of 3092 bytes), so a slot is allocated only
            // when it is needed.
            slot = std::make_unique<TtfFont>();
            std::memset(slot.get(), 0, sizeof(TtfFont));
            std::snprintf(slot->path, sizeof slot->path, "%s", path);
            // Set before loading because TtfLoadFont fills whatever font is current. On failure
            // both the slot and this pointer are cleared, so the next selection of the path tries
            // the file again.
            g_Current = slot.get();
            if (!TtfLoadFont(path, nullptr)) {
                slot.reset();
                g_Current = nullptr;
            }
            return;
        }
}

// Needs a current font, which TextToCurves checks before calling. The pen moves in unscaled font
// units; the Emitter does the scaling.
void TtfDrawGlyph(int c, int* pen, hEntity entity, double spacing)
{
    const TtfFont& font = *g_Current;
    const int g = font.charMap[c & 0xff];
    if (g >= TTF_MAX_GLYPHS)
        return;
    const TtfGlyph& glyph = font.glyphs[g];
    // A space only advances the pen, and the extra spacing is not added to it.
    if (c == 32) {
        *pen += glyph.advanceWidth;
        return;
    }
    const int p0 = *pen;
    // Places the glyph's left edge at the pen plus its bearing: pen 1000, xMin 50 and bearing 60
    // give 1010, so the leftmost point lands at 1060.
    const int offset = *pen - glyph.xMin + glyph.leftSideBearing;
    Emitter e;
    e.entity = entity;
    e.scale = font.scale;
    int first = 0;
    for (int i = 0; i < glyph.pointCount; ++i) {
        const TtfPoint& p = glyph.points[i];
        e.Point(p.x + offset, p.y, p.onCurve);
        // Repeating the contour's first point closes the outline; state 0 then keeps the next
        // contour from being joined to this one.
        if (p.endsContour) {
            const TtfPoint& f = glyph.points[first];
            e.Point(f.x + offset, f.y, f.onCurve);
            e.state = 0;
            first = i + 1;
        }
    }
    *pen = p0 + glyph.advanceWidth + RoundToInt(spacing);
}

void TextToCurves(hEntity entity, const char* text, double spacing)
{
    if (!g_Current || !text || !text[0]) {
        LinePiece(entity, 0, 0, 1024, 0);
        LinePiece(entity, 1024, 0, 1024, 1024);
        LinePiece(entity, 1024, 1024, 0, 1024);
        LinePiece(entity, 0, 1024, 0, 0);
        return;
    }
    int pen = 0;
    // The cast keeps characters above 127 positive, so they reach the upper half of charMap.
    for (const char* c = text; *c; ++c)
        TtfDrawGlyph(static_cast<unsigned char>(*c), &pen, entity, spacing);
}

const char* SketchSystemFolder()
{
    return "/usr/share";
}

std::string SketchFontFolder(const std::string& systemFolder)
{
    return systemFolder.size() < 925 ? systemFolder + "/fonts" : systemFolder;
}

// Folders found on the way are appended to the list being walked, hence the index instead of an
// iterator, which growth would invalidate. Folders that cannot be opened are passed over. stat
// follows links, so linked fonts and folders count too.
std::vector<std::string> SketchFontFiles(const std::string& fontFolder, size_t limit)
{
    std::vector<std::string> files, folders{fontFolder};
    // Breadth first through the subfolders, at most 64 levels of names.
    for (size_t f = 0; f < folders.size() && files.size() < limit && folders.size() < 100000; ++f) {
        DIR* d = ::opendir(folders[f].c_str());
        if (!d)
            continue;
        std::vector<std::string> here;
        while (dirent* e = ::readdir(d)) {
            const std::string name = e->d_name;
            if (name == "." || name == "..")
                continue;
            const std::string path = folders[f] + "/" + name;
            struct stat st{};
            if (::stat(path.c_str(), &st) != 0)
                continue;
            if (S_ISDIR(st.st_mode))
                folders.push_back(path);
            else if (S_ISREG(st.st_mode) && name.size() > 4) {
                std::string ext = name.substr(name.size() - 4);
                // Lower-casing makes names ending in ".TTF" count as well.
                std::transform(ext.begin(), ext.end(), ext.begin(), [](unsigned char c) { return std::tolower(c); });
                if (ext == ".ttf")
                    here.push_back(path);
            }
        }
        ::closedir(d);
        // readdir has no fixed order; sorting before the limit applies makes the choice of files
        // within a folder repeatable. The final sort then orders the paths across folders.
        std::sort(here.begin(), here.end());
        for (const std::string& p : here)
            if (files.size() < limit)
                files.push_back(p);
    }
    std::sort(files.begin(), files.end());
    return files;
}

void DefaultFontPath(char* buffer)
{
    static std::string found;
    static bool searched = false;
    // The search runs once per process and its result is kept, even an empty one, so a font
    // installed later is not noticed.
    if (!searched) {
        searched = true;
        for (const std::string& p : SketchFontFiles(SketchFontFolder(SketchSystemFolder())))
            if (p.size() >= 27 && p.compare(p.size() - 27, 27, "/LiberationSans-Regular.ttf") == 0) {
                found = p;
                break;
            }
    }
    std::snprintf(buffer, 1024, "%s", found.c_str());
}
