// The thumbnailer: the block rules of the extractor on fixtures built here, the program run as
// the desktop's thumbnail service runs it (no display, no session bus), its PNG read back by
// the toolkit, pngcheck and Python's PIL, and the registration that the desktop finds it by.
#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include "ThumbTornvale/ThumbExtractor.h"
#include "app/ShellTypes.h"
#include "base/CFile.h"
#include "document/DocumentHost.h"
#include "document/UsinagesDoc.h"
#include "ui/DC.h"
#include "ui/GdiObjects.h"
#include "ui/ImageIO.h"

extern char** environ;

namespace fs = std::filesystem;

namespace {

// Indexed in the order top left, top right, bottom left, bottom right by the drawing and by the
// checks. Any two of them differ by far more than the tolerance of Near, so a mirrored or swapped
// picture is noticed.
const COLORREF kCorners[4] = {RGB(230, 20, 20), RGB(20, 200, 40), RGB(30, 40, 220), RGB(240, 220, 30)};

// A PNG of w x h whose four quarters have the four corner colours (top left, top right,
// bottom left, bottom right).
std::string QuartersPng(int w, int h)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap bm;
    bm.CreateBitmap(w, h, 1, 32, nullptr);
    CBitmap* old = mem.SelectObject(&bm);
    mem.FillSolidRect(0, 0, w / 2, h / 2, kCorners[0]);
    // The right and lower quarters take the odd pixel: a width of 255 is split into 127 and 128,
    // which leaves no undrawn column.
    mem.FillSolidRect(w / 2, 0, w - w / 2, h / 2, kCorners[1]);
    mem.FillSolidRect(0, h / 2, w / 2, h - h / 2, kCorners[2]);
    mem.FillSolidRect(w / 2, h / 2, w - w / 2, h - h / 2, kCorners[3]);
    mem.SelectObject(old);
    CMemFile f;
    EXPECT_TRUE(SaveBitmapPng(&bm, f));
    std::string bytes(static_cast<size_t>(f.GetLength()), '\0');
    f.SeekToBegin();
    f.Read(bytes.data(), static_cast<UINT>(bytes.size()));
    return bytes;
}

// The block's length field: eight bytes, lowest first. 300 (0x12C) becomes 2C 01 and six zero
// bytes.
std::string Length(unsigned long long n)
{
    std::string s(8, '\0');
    for (int i = 0; i < 8; ++i)
        s[i] = static_cast<char>((n >> (8 * i)) & 0xFF);
    return s;
}

// The length written is the caller's claim, not the size of the image, so a test can write a false
// one. The tag line takes 29 bytes with its line feed; the length field starts right after it.
std::string Block(const std::string& png, unsigned long long claimed)
{
    return "<PREVIEW_DATA version=\"1.0\">\n" + Length(claimed) + png + "\n</PREVIEW_DATA>\n";
}

// A machining document whose block line is piece 'at' (1-based), each earlier piece a short
// line.
std::string DocumentAt(int at, const std::string& png)
{
    // The header is piece 1 and the loop adds pieces 2 to at - 1. With at = 2 it adds none, and
    // the block follows the header directly.
    std::string d = "Mivo MACHINING FILE V1.1\n";
    for (int i = 2; i < at; ++i)
        d += "<line " + std::to_string(i) + "/>\n";
    return d + Block(png, png.size()) + "<ELEMENTS>\n</ELEMENTS>\n";
}

// The checksum that PNG chunks carry, computed bit by bit. The expression 0u - (c & 1u) is all
// ones when the low bit is set and zero otherwise, so the polynomial is applied only in the first
// case.
unsigned Crc32(const std::string& bytes)
{
    unsigned c = 0xFFFFFFFFu;
    for (unsigned char b : bytes) {
        c ^= b;
        for (int k = 0; k < 8; ++k)
            c = (c >> 1) ^ (0xEDB88320u & (0u - (c & 1u)));
    }
    return ~c;
}

// One PNG chunk. The big-endian length counts the data alone, while the checksum covers the type
// and the data; a reader may refuse the chunk if either differs.
std::string Chunk(const std::string& type, const std::string& data)
{
    auto be = [](unsigned v) {
        return std::string{static_cast<char>(v >> 24), static_cast<char>(v >> 16), static_cast<char>(v >> 8),
                           static_cast<char>(v)};
    };
    return be(static_cast<unsigned>(data.size())) + type + data + be(Crc32(type + data));
}

// A well-formed PNG header announcing w x h pixels, with a few bytes of pixel data.
std::string HugePng(unsigned w, unsigned h)
{
    // IHDR is 13 bytes: width and height, big-endian, then bit depth 8, colour type 2 (RGB) and
    // three zero bytes. At 100000 x 100000 the pixels would take 30 GB, while the file itself
    // stays tiny.
    std::string ihdr;
    for (unsigned v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            ihdr += static_cast<char>((v >> s) & 0xFF);
    ihdr += std::string("\x08\x02\x00\x00\x00", 5);
    // The explicit length is needed because the bytes contain zeros, at which a plain C string
    // would end.
    const std::string idat("\x78\x9c\x63\x60\x00\x00\x00\x02\x00\x01", 10);
    return std::string("\x89PNG\r\n\x1a\n", 8) + Chunk("IHDR", ihdr) + Chunk("IDAT", idat) + Chunk("IEND", "");
}

// A temporary folder that lives as long as the object and is removed with all that was written in
// it. Paths handed out by Write are good only during that time.
struct Scratch {
    Scratch()
    {
        std::string t = (fs::temp_directory_path() / "thumb-XXXXXX").string();
        // mkdtemp replaces the X characters inside t itself, so t holds the real name after the
        // call.
        path = mkdtemp(t.data()) ? t : std::string();
    }
    ~Scratch() { fs::remove_all(path); }
    std::string Write(const std::string& name, const std::string& bytes) const
    {
        const std::string p = path + "/" + name;
        // The stream is a temporary, closed at the end of this statement: the bytes are in the
        // file before its path is returned. A second write under the same name replaces the first.
        std::ofstream(p, std::ios::binary) << bytes;
        return p;
    }
    std::string path;
};

// A file that is missing or cannot be opened gives an empty string, which is why callers check the
// content or the status separately.
std::string ReadBytes(const std::string& path)
{
    std::ifstream f(path, std::ios::binary);
    std::stringstream s;
    s << f.rdbuf();
    return s.str();
}

// The status stays -1 when the program could not be started. An ending by signal gives 128 plus
// the signal's number, so it cannot be taken for the statuses 1 and 2 that the tests expect.
struct Ran {
    int status = -1;
    std::string err;
};

// Runs argv with the environment 'env' (nothing else of ours), standard error captured.
Ran RunProgram(const std::vector<std::string>& argv, const std::vector<std::string>& env, const std::string& scratch)
{
    Ran r;
    // The name is the same for each call in this process, so runs must follow one another. The
    // file is removed before the return, which the count of folder entries in the exit status test
    // relies on.
    const std::string errPath = scratch + "/stderr-" + std::to_string(getpid()) + ".txt";
    posix_spawn_file_actions_t fa;
    posix_spawn_file_actions_init(&fa);
    posix_spawn_file_actions_addopen(&fa, 2, errPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawn_file_actions_addopen(&fa, 1, "/dev/null", O_WRONLY, 0);
    std::vector<char*> a, e;
    for (const std::string& s : argv)
        a.push_back(const_cast<char*>(s.c_str()));
    a.push_back(nullptr);
    for (const std::string& s : env)
        e.push_back(const_cast<char*>(s.c_str()));
    e.push_back(nullptr);
    pid_t pid = 0;
    // A program name without a slash is looked up on PATH, which lets the tests name system tools
    // simply. The pointers in a and e borrow from argv and env, which outlive the call.
    if (posix_spawnp(&pid, a[0], &fa, nullptr, a.data(), e.data()) == 0) {
        int st = 0;
        waitpid(pid, &st, 0);
        r.status = WIFEXITED(st) ? WEXITSTATUS(st) : 128 + WTERMSIG(st);
    }
    posix_spawn_file_actions_destroy(&fa);
    r.err = ReadBytes(errPath);
    fs::remove(errPath);
    return r;
}

// The service's environment: a path and a home, no display, no session bus.
std::vector<std::string> BareEnv(const std::string& home)
{
    return {"PATH=/usr/bin:/bin", "HOME=" + home, "LC_ALL=C.UTF-8"};
}

// The environment variable names the program under test; without it the name is left to the PATH
// search.
const char* Thumbnailer()
{
    const char* p = std::getenv("MIVO_THUMBNAILER");
    return p ? p : "mivo-thumbnailer";
}

// The extractor as the service drives it; the bitmap's size, (0, 0) without one.
CSize Extract(const std::string& path, int w, int h, HRESULT* hr = nullptr)
{
    CThumbExtractor x;
    x.Load(path.c_str());
    x.GetLocation(w, h, nullptr);
    CBitmap bm;
    // The result and the bitmap are reported separately: a handled document without a usable
    // preview answers S_OK and leaves no bitmap, so a test has to look at both.
    const HRESULT r = x.Extract(bm);
    if (hr)
        *hr = r;
    BITMAP info{};
    if (!bm.m_hObject || !bm.GetBitmap(&info))
        return CSize(0, 0);
    return CSize(info.bmWidth, info.bmHeight);
}

// Reads one pixel through a device context of its own and puts the former bitmap back, so bm is
// free again for the next call; a bitmap can be selected into only one context at a time.
COLORREF PixelOf(CBitmap& bm, int x, int y)
{
    CDC mem;
    mem.CreateCompatibleDC(nullptr);
    CBitmap* old = mem.SelectObject(&bm);
    const COLORREF c = mem.GetPixel(x, y);
    mem.SelectObject(old);
    return c;
}

// Compares channel by channel, leaving room for the rounding of scaling: with the default
// tolerance, 230 against 224 passes and 230 against 223 does not.
bool Near(COLORREF a, COLORREF b, int tolerance = 6)
{
    return std::abs(GetRValue(a) - GetRValue(b)) <= tolerance && std::abs(GetGValue(a) - GetGValue(b)) <= tolerance &&
           std::abs(GetBValue(a) - GetBValue(b)) <= tolerance;
}

// GoogleTest builds a new object for each test, so each one starts with an empty folder and a 40 x
// 20 preview, and no file passes from one test to another.
class Thumb : public ::testing::Test {
protected:
    void SetUp() override { png = QuartersPng(40, 20); }
    Scratch dir;
    std::string png;
};

}  // namespace

// What counts is the text after the last dot of the last path component: ".usix" begins with a
// known extension and passes, ".us" is too short, and neither a dot in a folder's name nor
// ".usi.bak" is enough.
TEST(ThumbExtension, HandledByPrefixAnyCase)
{
    struct Case {
        const char* path;
        bool handled;
    } cases[] = {
        {"/a/b.usi", true},     {"/a/B.USI", true},    {"/a/b.usix", true},   {"/a/b.Qilo", true},
        {"/a/b.QILO", true},    {"/a/b.qilox", true},  {"/a/b.txt", false},   {"/a/b.us", false},
        {"/a/b.qil", false},    {"/a/usi", false},     {"/a.usi/b", false},   {"/a/b.usi.bak", false},
        {"C:\\x\\b.usi", true}, {"", false},
    };
    for (const Case& c : cases)
        EXPECT_EQ(IsThumbnailExtension(c.path), c.handled) << c.path;
    CThumbExtractor x;
    // Load answers S_FALSE for a name it handles and S_OK for one it does not, so its result must
    // not be read as plain success or failure.
    EXPECT_EQ(x.Load("/a/b.usi"), S_FALSE);
    EXPECT_EQ(x.Load("/a/b.txt"), S_OK);
}

TEST(ThumbLocation, KeepsTheSizeAndAnswersPendingWhenAsynchronous)
{
    CThumbExtractor x;
    DWORD flags = 0;
    EXPECT_EQ(x.GetLocation(96, 64, &flags), S_OK);
    EXPECT_EQ(x.Width(), 96);
    EXPECT_EQ(x.Height(), 64);
    // The asynchronous flag changes the answer, not the flags: the additional bit 0x40 and the
    // flag itself must come back as they were passed.
    flags = IEIFLAG_ASYNC | 0x40;
    EXPECT_EQ(x.GetLocation(128, 128, &flags), static_cast<HRESULT>(0x8000000Au));
    EXPECT_EQ(flags, IEIFLAG_ASYNC | 0x40u);
}

// A piece is at most 1022 characters, line feed included, and the tag is looked for in the first
// 31 pieces. After 1015 filler characters only seven characters of the tag fit in the piece, so it
// is not found; after 1022 it starts a new piece and is. The 32 x 24 asked for differs from the 40
// x 20 preview, so the size returned shows that the picture was scaled.
TEST_F(Thumb, TheBlockRules)
{
    const std::string header = "Mivo MACHINING FILE V1.1\n";
    auto shortLines = [](int n) {
        std::string s;
        for (int i = 0; i < n; ++i)
            s += "<l/>\n";
        return s;
    };
    const std::string tail = "<ELEMENTS>\n</ELEMENTS>\n";
    // A block with a false length, then a good one: the search must go on after a refusal. The
    // claim of 2^32 plus the image's size has plausible low 32 bits, so it is refused only if all
    // 64 are looked at; 2^63 would be negative as a signed number.
    auto afterBad = [&](unsigned long long claimed) {
        return header + "<PREVIEW_DATA version=\"1.0\">\n" + Length(claimed) + "\n" + Block(png, png.size()) + tail;
    };
    // Cut at its last image byte, this document still shows its picture: the length decides, and
    // the closing tag is not needed. One byte less and there is no picture.
    const std::string good = DocumentAt(3, png);
    struct Case {
        const char* name;
        std::string bytes;
        bool shown;
    } cases[] = {
        {"piece 2", DocumentAt(2, png), true},
        {"piece 31", DocumentAt(31, png), true},
        {"piece 32", DocumentAt(32, png), false},
        // A line of exactly 1022 characters is one piece: the block line is piece 31.
        {"1022-character line, piece 31", header + std::string(1021, 'x') + "\n" + shortLines(28) +
                                              Block(png, png.size()) + tail, true},
        // A line of 2045 characters is three pieces (1022, 1022, 1): the block line is piece 32.
        {"2045-character line, piece 32", header + std::string(2044, 'x') + "\n" + shortLines(27) +
                                              Block(png, png.size()) + tail, false},
        {"2045-character line, piece 31", header + std::string(2044, 'x') + "\n" + shortLines(26) +
                                              Block(png, png.size()) + tail, true},
        // The tag in the second piece of a long line: found, the length follows the line feed.
        {"tag in a long line's last piece", header + std::string(1022, 'x') + Block(png, png.size()) + tail, true},
        // The tag cut by a piece's end is not found.
        {"tag across two pieces", header + std::string(1015, 'x') + Block(png, png.size()) + tail, false},
        // A block line of 1031 characters: the tag in its first piece, the length read from
        // the rest of the line, refused.
        {"block line longer than a piece", header + "<PREVIEW_DATA" + std::string(1017, ' ') + "\n" +
                                               Length(png.size()) + png + tail, false},
        {"carriage return in the line", header + "<PREVIEW_DATA version=\"1.0\">\r\n" + Length(png.size()) + png + tail,
         true},
        {"high bits, then a good block", afterBad((1ULL << 32) + png.size()), true},
        {"2^63, then a good block", afterBad(1ULL << 63), true},
        {"length 0, then a good block", afterBad(0), true},
        {"0xFFFFFFFF, then a good block", afterBad(0xFFFFFFFFULL), true},
        {"the file's size, then a good block", [&] {
             // The claim has to equal the size of the file that holds it. Since the field is
             // overwritten in place, at offset 25 + 29 = 54 and for the same 8 bytes, the size
             // measured just before stays true.
             std::string d = afterBad(0);
             const std::string field = Length(d.size());
             d.replace(header.size() + 29, 8, field);
             return d;
         }(), true},
        {"cut right after the image", good.substr(0, good.find(png) + png.size()), true},
        {"image one byte short", good.substr(0, good.find(png) + png.size() - 1), false},
        {"length field cut", good.substr(0, header.size() + 33), false},
        {"no block", header + tail, false},
        {"bytes that are no image", DocumentAt(2, std::string(300, 'z')), false},
        {"empty file", "", false},
        {"a 100 000 x 100 000 PNG", DocumentAt(2, HugePng(100000, 100000)), false},
    };
    for (const Case& c : cases) {
        // Starts as a failure, so that S_OK can only come from the extractor.
        HRESULT hr = E_FAIL;
        const CSize s = Extract(dir.Write("case.usi", c.bytes), 32, 24, &hr);
        EXPECT_EQ(hr, S_OK) << c.name;
        EXPECT_EQ(s, c.shown ? CSize(32, 24) : CSize(0, 0)) << c.name;
    }
}

TEST_F(Thumb, WhatIsNotHandledOrNotOpenable)
{
    const std::string doc = DocumentAt(2, png);
    HRESULT hr = S_OK;
    // The same bytes are used for all names, so the refusal of "a.txt" below comes from the name
    // alone. Unlike a document without a block, an unhandled name or a missing file answers
    // S_FALSE.
    for (const char* name : {"a.USI", "a.usix", "a.QILO", "a.qilo"}) {
        EXPECT_EQ(Extract(dir.Write(name, doc), 16, 16, &hr), CSize(16, 16)) << name;
        EXPECT_EQ(hr, S_OK) << name;
    }
    EXPECT_EQ(Extract(dir.Write("a.txt", doc), 16, 16, &hr), CSize(0, 0));
    EXPECT_EQ(hr, S_FALSE);
    EXPECT_EQ(Extract(dir.path + "/missing.usi", 16, 16, &hr), CSize(0, 0));
    EXPECT_EQ(hr, S_FALSE);
    // A folder and a pipe named as documents: no picture, no wait.
    fs::create_directories(dir.path + "/folder.usi");
    EXPECT_EQ(Extract(dir.path + "/folder.usi", 16, 16), CSize(0, 0));
    // Opening a pipe for reading normally blocks until a writer comes, and none ever does here: an
    // extractor that opened it that way would hang the test.
    ASSERT_EQ(mkfifo((dir.path + "/pipe.usi").c_str(), 0600), 0);
    EXPECT_EQ(Extract(dir.path + "/pipe.usi", 16, 16), CSize(0, 0));
}

TEST_F(Thumb, StretchedToTheAskedSize)
{
    // 400 x 300 at 96 x 96: squeezed to fill it, each corner keeps its colour.
    const std::string wide = QuartersPng(400, 300);
    CThumbExtractor x;
    x.Load(dir.Write("wide.usi", DocumentAt(2, wide)).c_str());
    x.GetLocation(96, 96, nullptr);
    CBitmap bm;
    ASSERT_EQ(x.Extract(bm), S_OK);
    BITMAP info{};
    ASSERT_TRUE(bm.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 96);
    EXPECT_EQ(info.bmHeight, 96);
    // One pixel in from each edge. Had the proportions been kept, 400 x 300 would become 96 x 72
    // with borders of 12 rows above and below, and all four points would miss their colours.
    const CPoint corners[4] = {{1, 1}, {94, 1}, {1, 94}, {94, 94}};
    for (int i = 0; i < 4; ++i)
        EXPECT_TRUE(Near(PixelOf(bm, corners[i].x, corners[i].y), kCorners[i])) << i;
    // The quarters meet at the middle: the picture fills the square, no border.
    EXPECT_TRUE(Near(PixelOf(bm, 46, 46), kCorners[0]));
    // The quarters meet at 48 in both directions; 46 and 49 lie just on either side, far enough
    // not to be blended.
    EXPECT_TRUE(Near(PixelOf(bm, 49, 49), kCorners[3]));
    // Sizes 1 and 1024, and a size that is not square.
    EXPECT_EQ(Extract(dir.Write("w1.usi", DocumentAt(2, wide)), 1, 1), CSize(1, 1));
    EXPECT_EQ(Extract(dir.Write("w2.usi", DocumentAt(2, wide)), 1024, 1024), CSize(1024, 1024));
    EXPECT_EQ(Extract(dir.Write("w3.usi", DocumentAt(2, wide)), 50, 20), CSize(50, 20));
    // A size of zero gives no bitmap.
    EXPECT_EQ(Extract(dir.Write("w4.usi", DocumentAt(2, wide)), 0, 0), CSize(0, 0));
}

TEST_F(Thumb, CutAndFlippedFixturesNeverCrashOrHang)
{
    const std::string docs[] = {DocumentAt(3, QuartersPng(120, 80)), DocumentAt(2, HugePng(100000, 100000)),
                                DocumentAt(2, HugePng(30000, 30000))};
    // The seed is fixed and the generator's sequence is set by the C++ standard, so a case number
    // in a failure message leads back to the same numbers.
    std::mt19937 rng(29);
    for (int i = 0; i < 300; ++i) {
        // The document goes by i % 3 and the kind of damage by i % 2, so each of the six
        // combinations comes up 50 times in 300.
        std::string d = docs[i % 3];
        if (i % 2 == 0) {
            // The new length runs from 0 to one less than the old, so the document is always cut.
            d.resize(rng() % d.size());
        } else {
            // The bound is drawn again at each turn of the loop, and it is at least 1, so there
            // are one to eight flips. Drawing it once beforehand would shift all later numbers and
            // change the cases.
            for (int k = 0; k < 1 + static_cast<int>(rng() % 8); ++k)
                d[rng() % d.size()] ^= static_cast<char>(1 << (rng() % 8));
        }
        const std::clock_t start = std::clock();
        const CSize s = Extract(dir.Write("fuzz.usi", d), 64, 64);
        const double seconds = static_cast<double>(std::clock() - start) / CLOCKS_PER_SEC;  // processor time
        EXPECT_LT(seconds, 2.0) << "case " << i;
        // Damage may or may not spare the picture, so both outcomes are accepted, but nothing
        // between: no bitmap, or one of exactly the size asked for.
        EXPECT_TRUE(s == CSize(0, 0) || s == CSize(64, 64)) << "case " << i;
    }
}

// ---------------------------------------------------------------------------------------------
// The program, as the desktop's service runs it

namespace {

// The preview that the document host renders: quarters of four colours at the asked size.
struct QuartersHost : CDocumentHost {
    bool RenderPreview(CFile& stream, int w, int h) override
    {
        const std::string bytes = QuartersPng(w, h);
        return stream.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    }
};

// PIL's view of the thumbnail against the preview stored in the document, both read by
// Python: "<width> <height> <mean difference per channel> <corner colours>".
std::string PilCompare(const std::string& doc, const std::string& thumb, const std::string& scratch)
{
    const std::string script = scratch + "/compare.py";
    // The script finds the tag line, reads the 8-byte length after it and decodes the stored
    // preview independently of the extractor. It scales that preview to the thumbnail's size and
    // averages the differences over all red, green and blue bytes. The corners are printed in the
    // order of kCorners, one pixel in from the edges.
    std::ofstream(script) << R"(import sys, io, re
from PIL import Image
doc = open(sys.argv[1], 'rb').read()
m = re.search(rb'<PREVIEW_DATA[^\n]*\n', doc)
n = int.from_bytes(doc[m.end():m.end() + 8], 'little')
stored = Image.open(io.BytesIO(doc[m.end() + 8:m.end() + 8 + n])).convert('RGB')
thumb = Image.open(sys.argv[2]); thumb.load(); thumb = thumb.convert('RGB')
w, h = thumb.size
ref = stored.resize((w, h), Image.BILINEAR)
a, b = thumb.tobytes(), ref.tobytes()
mean = sum(abs(x - y) for x, y in zip(a, b)) / len(a)
px = thumb.load()
corners = [px[1, 1], px[w - 2, 1], px[1, h - 2], px[w - 2, h - 2]]
print(w, h, '%.3f' % mean, ' '.join('%d,%d,%d' % c for c in corners))
)";
    const std::string out = scratch + "/pil.txt";
    const std::string cmd = "/usr/bin/python3 '" + script + "' '" + doc + "' '" + thumb + "' > '" + out + "' 2>&1";
    // Python's error output goes to the same file as its result, so a failure message shows the
    // reason.
    EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(out);
    return ReadBytes(out);
}

}  // namespace

TEST_F(Thumb, RoundTripFromTheDocumentWriter)
{
    QuartersHost host;
    // The writer gets its preview from this host, a local object, so the host is set only for the
    // save and taken away before the checks.
    SetDocumentHost(&host);
    CUsinagesDoc doc;
    const std::string usi = dir.path + "/piece.usi";
    ASSERT_TRUE(doc.OnSaveDocument(usi.c_str()));
    SetDocumentHost(nullptr);
    // 54 is the 25 bytes of the header line plus the 29 of the tag line; the length field starts
    // there.
    ASSERT_EQ(ReadBytes(usi).compare(0, 54, "Mivo MACHINING FILE V1.1\n<PREVIEW_DATA version=\"1.0\">\n"), 0);
    // A sketch with the block at its start, and one with the block after a header line
    // (a 255 x 255 picture).
    const std::string sketchBlock = Block(QuartersPng(255, 255), QuartersPng(255, 255).size());
    const std::string qilo = dir.Write("esquisse.qilo", sketchBlock + "<record 1/>\n<record 2/>\n");
    const std::string qiloHeader =
        dir.Write("esquisse_entete.qilo", "Quillo SKETCH FILE V1.0\r\n" + sketchBlock + "<record 1/>\n");
    for (const std::string& input : {usi, qilo, qiloHeader}) {
        for (int size : {128, 256}) {
            const std::string out = dir.path + "/thumb-" + std::to_string(size) + ".png";
            // The three inputs share one output name per size. Without the removal, a run that
            // wrote nothing could pass on the picture of the input before it.
            fs::remove(out);
            const Ran r = RunProgram({Thumbnailer(), "-s", std::to_string(size), input, out}, BareEnv(dir.path), dir.path);
            ASSERT_EQ(r.status, 0) << input << ": " << r.err;
            // pngcheck, PIL and the toolkit read it.
            EXPECT_EQ(std::system(("pngcheck -q '" + out + "' > /dev/null").c_str()), 0) << input;
            std::istringstream pil(PilCompare(input, out, dir.path));
            int w = 0, h = 0;
            // If the line does not begin with a number, the first extraction fails, the later ones
            // do nothing, and 99 remains to fail the bound below.
            double mean = 99;
            pil >> w >> h >> mean;
            EXPECT_EQ(w, size);
            EXPECT_EQ(h, size);
            EXPECT_LT(mean, 2.0) << input << " at " << size;
            for (int i = 0; i < 4; ++i) {
                std::string c;
                pil >> c;
                int r8 = 0, g8 = 0, b8 = 0;
                ASSERT_EQ(std::sscanf(c.c_str(), "%d,%d,%d", &r8, &g8, &b8), 3);
                EXPECT_TRUE(Near(RGB(r8, g8, b8), kCorners[i])) << input << " corner " << i << " " << c;
            }
            CBitmap read;
            ASSERT_TRUE(LoadImageFile(out.c_str(), read));
            EXPECT_TRUE(Near(PixelOf(read, size - 2, size - 2), kCorners[3]));
        }
    }
}

TEST_F(Thumb, TheProgramsExitStatusAndOutput)
{
    const std::string doc = dir.Write("doc.USI", DocumentAt(2, QuartersPng(400, 300)));
    const std::string out = dir.path + "/out.png";
    // Removing the output first means that its presence afterwards speaks of this run alone. The
    // arguments are taken by value, since the program's name is put in front of them.
    auto run = [&](std::vector<std::string> args) {
        fs::remove(out);
        args.insert(args.begin(), Thumbnailer());
        return RunProgram(args, BareEnv(dir.path), dir.path);
    };
    // Sizes: 96 squeezes the picture into 96 x 96; a file URI as the input.
    Ran r = run({"-s", "96", "file://" + doc, out});
    ASSERT_EQ(r.status, 0) << r.err;
    CBitmap read;
    ASSERT_TRUE(LoadImageFile(out.c_str(), read));
    BITMAP info{};
    ASSERT_TRUE(read.GetBitmap(&info));
    EXPECT_EQ(info.bmWidth, 96);
    EXPECT_EQ(info.bmHeight, 96);
    EXPECT_TRUE(Near(PixelOf(read, 1, 94), kCorners[2]));
    // A name with a blank and a percent sign: the program must decode %20 and %25 in the URI to
    // reach the file, and accept localhost as the host.
    const std::string spaced = dir.Write("a b%.usi", DocumentAt(2, png));
    EXPECT_EQ(run({"-s", "8", "file://localhost" + dir.path + "/a%20b%25.usi", out}).status, 0);
    EXPECT_TRUE(fs::exists(out));
    for (const char* size : {"1", "1024"}) {
        EXPECT_EQ(run({"-s", size, doc, out}).status, 0) << size;
        EXPECT_TRUE(fs::exists(out)) << size;
    }
    // A wrong command line: status 2, a message, no output.
    for (const std::vector<std::string>& bad : std::vector<std::vector<std::string>>{
             {"-s", "0", doc, out}, {"-s", "-5", doc, out}, {"-s", "abc", doc, out}, {"-s", "12x", doc, out},
             {"-s", "5000", doc, out}, {doc, out}, {"-s", "64", doc}, {"-s"}}) {
        // The list holds sizes that are zero, negative, not a number, followed by a letter or too
        // large, then a missing size, a missing output and an option without its value. 1024
        // passes above and 5000 is refused here, so the upper limit lies between them.
        r = run(bad);
        EXPECT_EQ(r.status, 2) << bad.size();
        EXPECT_NE(r.err.find("usage: mivo-thumbnailer"), std::string::npos);
        EXPECT_FALSE(fs::exists(out));
    }
    // No thumbnail: status 1, no output file, nothing else written in the folder.
    fs::create_directories(dir.path + "/folder.usi");
    const std::string good = DocumentAt(2, png);
    const std::vector<std::string> none = {
        dir.Write("notes.txt", good),
        dir.path + "/missing.usi",
        dir.path + "/folder.usi",
        dir.Write("noblock.usi", "Mivo MACHINING FILE V1.1\n<ELEMENTS>\n"),
        dir.Write("badlength.usi", DocumentAt(2, png).replace(54, 8, Length(1ULL << 40))),
        dir.Write("noimage.usi", DocumentAt(2, std::string(200, 'q'))),
        dir.Write("cut.usi", good.substr(0, good.find(png) + png.size() / 2)),
        dir.Write("huge.usi", DocumentAt(2, HugePng(100000, 100000))),
        "http://example.invalid/a.usi",
    };
    for (const std::string& input : none) {
        // Counted before the run and compared after it, so that a temporary file left behind shows
        // up as well as an output file.
        const auto before = std::distance(fs::directory_iterator(dir.path), fs::directory_iterator());
        r = run({"-s", "128", input, out});
        EXPECT_EQ(r.status, 1) << input;
        EXPECT_FALSE(fs::exists(out)) << input;
        EXPECT_EQ(std::distance(fs::directory_iterator(dir.path), fs::directory_iterator()), before) << input;
    }
}

TEST_F(Thumb, RegisteredForTheDesktop)
{
    // The registration goes into a data folder of the test's own, so the user's is not changed.
    const std::string share = dir.path + "/share";
    const std::string bin = fs::path(Thumbnailer()).parent_path().string();
    ASSERT_TRUE(RegisterShellFileTypes(share.c_str(), (bin + "/mivo").c_str(), nullptr));
    const std::string entryPath = share + "/thumbnailers/mivo.thumbnailer";
    const std::string entry = ReadBytes(entryPath);
    ASSERT_FALSE(entry.empty());
    // Searching backwards from position 0 can match only at the very start, so this checks the
    // entry's first line.
    EXPECT_EQ(entry.rfind("[Thumbnailer Entry]\n", 0), 0u);
    EXPECT_NE(entry.find("TryExec=\"" + bin + "/mivo-thumbnailer\"\n"), std::string::npos);
    EXPECT_NE(entry.find("MimeType=application/x-mivo-document;application/x-quillo-sketch;\n"), std::string::npos);

    // The type of each fixture, as the desktop finds it in that data folder.
    ASSERT_EQ(RunProgram({"update-mime-database", share + "/mime"}, BareEnv(dir.path), dir.path).status, 0);
    const std::string usi = dir.Write("part.usi", DocumentAt(2, QuartersPng(300, 300)));
    const std::string qilo = dir.Write("sketch.qilo", Block(png, png.size()) + "<r/>\n");
    // The environment is emptied and the data home set to the test's folder, so the answer comes
    // from the type database just built there and the system's own. That is why
    // update-mime-database has to run first.
    auto typeOf = [&](const std::string& file) {
        const std::string out = dir.path + "/type.txt";
        const std::string cmd = "env -i PATH=/usr/bin:/bin HOME='" + dir.path + "' XDG_DATA_HOME='" + share +
                                "' XDG_DATA_DIRS=/usr/share gio info -a standard::content-type '" + file + "' > '" +
                                out + "' 2>&1";
        EXPECT_EQ(std::system(cmd.c_str()), 0) << ReadBytes(out);
        return ReadBytes(out);
    };
    EXPECT_NE(typeOf(usi).find("standard::content-type: application/x-mivo-document"), std::string::npos);
    EXPECT_NE(typeOf(qilo).find("standard::content-type: application/x-quillo-sketch"), std::string::npos);

    // The entry's command with its fields filled in, as the service runs it.
    const size_t at = entry.find("\nExec=");
    ASSERT_NE(at, std::string::npos);
    // The search includes the line feed so that it does not stop at "TryExec="; the 6 skips
    // "\nExec=" and the rest of the line is the command.
    const std::string exec = entry.substr(at + 6, entry.find('\n', at + 6) - at - 6);
    std::vector<std::string> words;
    std::string word;
    bool quoted = false, any = false;
    // Splits the command at blanks outside quotes; inside quotes a backslash takes the next
    // character as it is. The flag any records that a word had quotes, so that an empty quoted
    // word is kept. For example, "/x y/p" -s %s gives three words, the first with its blank and
    // without its quotes.
    for (size_t i = 0; i < exec.size(); ++i) {
        const char c = exec[i];
        if (quoted && c == '\\' && i + 1 < exec.size()) {
            word += exec[++i];
        } else if (c == '"') {
            quoted = !quoted;
            any = true;
        } else if (c == ' ' && !quoted) {
            if (any || !word.empty())
                words.push_back(word);
            word.clear();
            any = false;
        } else {
            word += c;
        }
    }
    if (any || !word.empty())
        words.push_back(word);
    ASSERT_EQ(words.size(), 5u) << exec;
    EXPECT_EQ(words[0], bin + "/mivo-thumbnailer");
    // The loop's value decides what stands in for the entry's %i: first the plain path, then a
    // file URI. The program must accept both.
    for (const char* input : {"%i", "%u"}) {
        const std::string out = dir.path + "/desktop-thumb.png";
        fs::remove(out);
        std::vector<std::string> argv = words;
        for (std::string& w : argv) {
            if (w == "%s")
                w = "256";
            else if (w == "%i")
                w = input == std::string("%i") ? usi : "file://" + usi;
            else if (w == "%o")
                w = out;
        }
        const Ran r = RunProgram(argv, BareEnv(dir.path), dir.path);
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(std::system(("pngcheck -q '" + out + "' > /dev/null").c_str()), 0);
    }

    // A second registration rewrites nothing.
    const auto written = fs::last_write_time(entryPath);
    // Both times are read between the two registrations; equal times after the second one show
    // that the files were left alone.
    const auto mimeWritten = fs::last_write_time(share + "/mime/packages/mivo.xml");
    ASSERT_TRUE(RegisterShellFileTypes(share.c_str(), (bin + "/mivo").c_str(), nullptr));
    EXPECT_EQ(fs::last_write_time(entryPath), written);
    EXPECT_EQ(fs::last_write_time(share + "/mime/packages/mivo.xml"), mimeWritten);
}
