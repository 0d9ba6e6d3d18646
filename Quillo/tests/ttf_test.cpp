// TrueType outlines: DejaVu Sans and Liberation Sans against fontTools' unscaled glyph
// points, the scale from the "A", the emission of pieces, and damaged fonts.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "Quillo/curve.h"
#include "Quillo/tempheap.h"
#include "Quillo/ttf.h"

namespace {

const char kDejaVu[] = "/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf";
const char kLiberation[] = "/usr/share/fonts/truetype/liberation/LiberationSans-Regular.ttf";

// True only when the interpreter starts and the import succeeds, since the shell then returns
// status 0. Tests use it to leave out the checks that need a generated or compared font.
bool HaveFontTools()
{
    return std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null") == 0;
}

// Owns the model behind the global SK and a scratch folder for one test. As SK, the parameter
// lists and the font cache are shared globals, only one of these may live at a time.
struct TtfSketch {
    std::unique_ptr<SketchModel> model = std::make_unique<SketchModel>();
    std::string folder;
    TtfSketch()
    {
        // Zeroed tables start with no entities or curves, so counts such as curveCount can be
        // checked as absolute numbers.
        std::memset(model.get(), 0, sizeof(SketchModel));
        SK = model.get();
        preRebuildParams.count = 0;
        SketchRebuildParams();
        TtfFlushCache();
        // mkdtemp overwrites the X's in place, so the name must be a writable array and not a
        // literal.
        char name[] = "/tmp/quillo-ttf-XXXXXX";
        folder = mkdtemp(name);
        // The glyph units as they are: point 0 at the origin, point 1 at (0, 1024).
        importTransform = {0, 0, 0, 1024, 1024, 0};
    }
    ~TtfSketch()
    {
        // The fonts go first, while SK still points to a live model. The model itself is freed
        // after this body, when the members are destroyed.
        TtfFlushCache();
        SK = nullptr;
        TempHeapReset();
        std::system(("rm -rf '" + folder + "'").c_str());
    }
    // Runs a script and returns what it printed. A nonzero exit, also from an assert inside the
    // script, fails the test but does not stop it, and the caller then gets whatever was written.
    std::string Python(const std::string& script) const
    {
        const std::string py = folder + "/s.py", out = folder + "/out.txt";
        // The unnamed stream is destroyed at the semicolon, so the script is flushed and closed
        // before the interpreter opens it.
        std::ofstream(py) << script;
        EXPECT_EQ(std::system(("/usr/bin/python3 '" + py + "' > '" + out + "'").c_str()), 0);
        std::ifstream in(out);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }
};

}  // namespace

TEST(SketchTtf, StoredPointsEqualFontToolsGlyphs)
{
    if (!HaveFontTools())
        GTEST_SKIP() << "python3-fonttools missing";
    for (const char* path : {kDejaVu, kLiberation}) {
        SCOPED_TRACE(path);
        // A font that is not installed is passed over, and the other one is still compared.
        if (access(path, R_OK) != 0)
            continue;
        TtfSketch sk;
        TtfSelectFont(path);
        TtfFont* font = TtfCurrentFont();
        ASSERT_NE(font, nullptr);
        char name[128];
        TtfFontName(path, name);
        // The script prints the full name, the scale, then for each code from 32 to 126 its glyph
        // index, point count and points as x,y,on,end. Composite and empty glyphs print a count of
        // 0, which the loader must match. The scale is 1024 * 1024 divided by the height of the
        // "A", rounded down.
        const std::string want = sk.Python(std::string("from fontTools.ttLib import TTFont\n"
                                                       "f = TTFont('") + path + "')\n"
                                           "print(f['name'].getDebugName(4))\n"
                                           "cmap = f.getBestCmap(); g = f['glyf']; order = f.getGlyphOrder()\n"
                                           "a = g[cmap[65]]\n"
                                           "print(1048576 // a.yMax)\n"
                                           "for c in range(32, 127):\n"
                                           "    gl = g[cmap[c]]\n"
                                           "    if gl.isComposite() or gl.numberOfContours == 0:\n"
                                           "        print(c, order.index(cmap[c]), 0); continue\n"
                                           "    coords, ends, flags = gl.getCoordinates(g)\n"
                                           "    print(c, order.index(cmap[c]), len(coords), ' '.join('%d,%d,%d,%d' % (x, y, fl & 1, i in ends) for i, ((x, y), fl) in enumerate(zip(coords, flags))))\n");
        std::istringstream in(want);
        std::string fullName;
        // The name may hold blanks, so it is taken as a whole line before the numbers are read
        // with >>.
        std::getline(in, fullName);
        EXPECT_EQ(std::string(name), fullName);
        int scale = 0;
        in >> scale;
        EXPECT_EQ(font->scale, scale);
        int c, g, n, compared = 0;
        while (in >> c >> g >> n) {
            EXPECT_EQ(font->charMap[c], g) << c;
            const TtfGlyph& glyph = font->glyphs[g];
            // Stops the test on a different count, since the loop below would otherwise index by a
            // wrong length and read the next items out of step.
            ASSERT_EQ(glyph.pointCount, n) << c;
            for (int i = 0; i < n; ++i) {
                std::string item;
                in >> item;
                int x, y, on, end;
                ASSERT_EQ(std::sscanf(item.c_str(), "%d,%d,%d,%d", &x, &y, &on, &end), 4);
                ASSERT_EQ(glyph.points[i].x, x) << c << " " << i;
                ASSERT_EQ(glyph.points[i].y, y) << c << " " << i;
                ASSERT_EQ(glyph.points[i].onCurve, on) << c << " " << i;
                ASSERT_EQ(glyph.points[i].endsContour, end) << c << " " << i;
            }
            ++compared;
        }
        // Codes 32 to 126 make 95 glyphs. Output that breaks off early would end the loop without
        // a mismatch, and only this count would show it.
        EXPECT_EQ(compared, 95);
    }
}

TEST(SketchTtf, TheCapitalAReaches1024AndTextsAdvance)
{
    TtfSketch sk;
    TtfSelectFont(kDejaVu);
    ASSERT_NE(TtfCurrentFont(), nullptr);
    TextToCurves(1, "A", 0);
    ASSERT_GT(SK->curveCount, 3);
    double top = -1e9, bottom = 1e9;
    for (int i = 0; i < SK->curveCount; ++i)
        for (double t : {0.0, 1.0}) {
            double x, y;
            EvalPiece(SK->curves[i], t, &x, &y);
            top = std::max(top, y);
            bottom = std::min(bottom, y);
        }
    EXPECT_EQ(top, 1024);
    EXPECT_EQ(bottom, 0);
    // Every contour is closed: the pieces chain end to start.
    int closedJoins = 0;
    // The bound allows two breaks, where one contour ends and the next begins. With 11 pieces
    // there are 10 neighbouring pairs, and at least 8 must join.
    for (int i = 0; i + 1 < SK->curveCount; ++i) {
        double x0, y0, x1, y1;
        EvalPiece(SK->curves[i], 1, &x0, &y0);
        EvalPiece(SK->curves[i + 1], 0, &x1, &y1);
        closedJoins += x0 == x1 && y0 == y1;
    }
    EXPECT_GE(closedJoins, SK->curveCount - 3);
    // A second "A" after a blank: one advance, the blank's and the spacing further on.
    const TtfFont& f = *TtfCurrentFont();
    const int a = f.charMap[65], blank = f.charMap[32];
    int pen = 0;
    // The spacing of 10.4 moves the integer pen by 10.
    TtfDrawGlyph('A', &pen, 1, 10.4);
    EXPECT_EQ(pen, f.glyphs[a].advanceWidth + 10);
    // A blank adds its advance but no spacing. With advances of 1400 and 650 the pen would go from
    // 0 to 1410 and then to 2060.
    TtfDrawGlyph(' ', &pen, 1, 10.4);
    EXPECT_EQ(pen, f.glyphs[a].advanceWidth + 10 + f.glyphs[blank].advanceWidth);
    // Codes above 127 use entries 128 to 255 (a composite glyph draws nothing).
    EXPECT_NE(f.charMap[0xe9], 0);   // e acute
    const int before = SK->curveCount;
    pen = 0;
    TtfDrawGlyph(0xe9, &pen, 1, 0);
    // Compares two truths, so it holds for either kind of glyph: no stored points and no new
    // pieces, or points and some pieces.
    EXPECT_EQ(f.glyphs[f.charMap[0xe9]].pointCount == 0, SK->curveCount == before);
}

TEST(SketchTtf, OffCurvePairsAndTheSquare)
{
    TtfSketch sk;
    TtfSelectFont(kDejaVu);
    TtfFont* f = TtfCurrentFont();
    ASSERT_NE(f, nullptr);
    // A contour on (0, 0), off (100, 200), off (300, 200), on (400, 0) at scale 1024.
    f->scale = 1024;
    // A reference into the loaded font, so the edits below are what TextToCurves draws. The
    // fixture's flush drops them at the end of the test.
    TtfGlyph& g = f->glyphs[f->charMap['B']];
    g.pointCount = 4;
    g.xMin = 0;
    g.leftSideBearing = 0;
    // The fields are onCurve, endsContour, x, y. Between the two off-curve points lies an implied
    // on-curve point at their middle, ((100 + 300) / 2, 200) = (200, 200).
    const TtfPoint pts[4] = {{1, 0, 0, 0}, {0, 0, 100, 200}, {0, 0, 300, 200}, {1, 1, 400, 0}};
    std::memcpy(g.points, pts, sizeof pts);
    TextToCurves(1, "B", 0);
    ASSERT_EQ(SK->curveCount, 3);   // two quadratics joined at (200, 200), then the closing line
    double x, y;
    EvalPiece(SK->curves[0], 1, &x, &y);
    EXPECT_EQ(x, 200);
    EXPECT_EQ(y, 200);
    // The weights at 0.5 are 1/4, 1/2 and 1/4: x = 0 + 50 + 50 and y = 0 + 100 + 50.
    EvalPiece(SK->curves[0], 0.5, &x, &y);
    EXPECT_DOUBLE_EQ(x, 100);    // B(0.5) of (0,0), (100,200), (200,200)
    EXPECT_DOUBLE_EQ(y, 150);
    EvalPiece(SK->curves[1], 1, &x, &y);
    EXPECT_EQ(x, 400);
    EXPECT_EQ(SK->curves[2].bx, 0);   // straight back to the start
    // At the scale of an "A" of height 1500, y = 1500 maps to (1500 * 699 + 512) >> 10 = 1024.
    f->scale = 699;
    // 1500 * 699 is 1048500, just under 1024 * 1024. Without the added 512 the shift would give
    // 1023.
    g.points[3].y = 1500;
    // TextToCurves appends, so the count is reset to make index 1 the second piece of this
    // drawing.
    SK->curveCount = 0;
    TextToCurves(1, "B", 0);
    EvalPiece(SK->curves[1], 1, &x, &y);
    EXPECT_EQ(y, 1024);

    // No font or no text: the square.
    for (const char* path : {"", "/no/such/font.ttf"}) {
        SK->curveCount = 0;
        // A failed selection must also drop the font that was current before, or the text would
        // still be drawn with it.
        TtfSelectFont(path);
        EXPECT_EQ(TtfCurrentFont(), nullptr);
        TextToCurves(1, "Abc", 0);
        // One square stands for the whole text, not one for each of the three letters.
        ASSERT_EQ(SK->curveCount, 4);
        EvalPiece(SK->curves[1], 1, &x, &y);
        EXPECT_EQ(x, 1024);
        EXPECT_EQ(y, 1024);
    }
}

TEST(SketchTtf, APlatformOneCmapAloneFailsAndDamagedFontsStayInTheirRecords)
{
    TtfSketch sk;
    if (HaveFontTools()) {
        const std::string mac = sk.folder + "/mac.ttf";
        // The script's assert makes sure a platform 1 table is left, so the refusal below is not
        // caused by an empty cmap.
        sk.Python(std::string("from fontTools.ttLib import TTFont\nf = TTFont('") + kDejaVu + "')\n"
                  "f['cmap'].tables = [t for t in f['cmap'].tables if t.platformID == 1]\n"
                  "assert f['cmap'].tables\nf.save('" + mac + "')\n");
        TtfSelectFont(mac.c_str());
        EXPECT_EQ(TtfCurrentFont(), nullptr);
        TtfSelectFont(kDejaVu);
        EXPECT_NE(TtfCurrentFont(), nullptr);
    }
    // An "A" of 300 points whose flags end in a repeat of 255: the repeat stops at the
    // glyph's point count (unbounded, it wrote 254 flags past the 512 of a glyph).
    if (HaveFontTools()) {
        const std::string repeat = sk.folder + "/repeat.ttf", big = sk.folder + "/big.ttf";
        // The polygon has radius 750 around (750, 750), so its top is at 1500. The flags start
        // after the 10-byte header, the contour ends, the instruction length and the instructions.
        // In the pattern, 0x09 with 255 covers 256 points, 43 single flags bring it to 299, and
        // the last repeat claims 256 more where one point remains. The patch keeps the file's
        // length, so the table offsets still hold.
        sk.Python(std::string("import math, struct\nfrom fontTools.ttLib import TTFont\n"
                              "from fontTools.pens.ttGlyphPen import TTGlyphPen\nf = TTFont('") + kDejaVu + "')\n"
                  "name = f.getBestCmap()[65]\npen = TTGlyphPen(None)\npen.moveTo((1500, 750))\n"
                  "for k in range(1, 300):\n"
                  "    pen.lineTo((round(750 + 750 * math.cos(2 * math.pi * k / 300)), round(750 + 750 * math.sin(2 * math.pi * k / 300))))\n"
                  "pen.closePath()\nf['glyf'][name] = pen.glyph()\nf.save('" + big + "')\n"
                  "f = TTFont('" + big + "')\nraw = bytearray(open('" + big + "', 'rb').read())\n"
                  "gid = f.getGlyphOrder().index(name)\n"
                  "at = f.reader.tables['glyf'].offset + f['loca'][gid]\n"
                  "nc = struct.unpack('>h', raw[at:at + 2])[0]\n"
                  "count = struct.unpack('>H', raw[at + 10 + 2 * (nc - 1):at + 12 + 2 * (nc - 1)])[0] + 1\n"
                  "assert count == 300, count\n"
                  "ins = struct.unpack('>H', raw[at + 10 + 2 * nc:at + 12 + 2 * nc])[0]\n"
                  "fl = at + 12 + 2 * nc + ins\n"
                  "pattern = bytes([0x09, 255]) + bytes([0x01]) * (count - 1 - 256) + bytes([0x09, 255])\n"
                  "raw[fl:fl + len(pattern)] = pattern\nopen('" + repeat + "', 'wb').write(raw)\n");
        TtfSelectFont(big.c_str());
        ASSERT_NE(TtfCurrentFont(), nullptr);
        EXPECT_EQ(TtfCurrentFont()->glyphs[TtfCurrentFont()->charMap[65]].pointCount, 300);
        // Its height is 1500: the scale is 1048576 / 1500 = 699 and the top reaches 1024.
        EXPECT_EQ(TtfCurrentFont()->scale, 699);
        SK->curveCount = 0;
        TextToCurves(1, "A", 0);
        double top = -1e9;
        // Starts alone are enough here: on a closed polygon each corner begins a piece.
        for (int i = 0; i < SK->curveCount; ++i) {
            double x, y;
            EvalPiece(SK->curves[i], 0, &x, &y);
            top = std::max(top, y);
        }
        EXPECT_EQ(top, 1024);
        // Loading and refusing are both accepted. If it loads, no glyph may exceed the limit.
        TtfSelectFont(repeat.c_str());
        if (TtfFont* f = TtfCurrentFont())
            for (const TtfGlyph& g : f->glyphs)
                EXPECT_LE(g.pointCount, TTF_MAX_POINTS);
        SK->curveCount = 0;
        TextToCurves(1, "AbgQ@&", 0);
    }
    // Cuts and flips: a load or a refusal, never a write past a record (ASan build).
    std::ifstream in(kDejaVu, std::ios::binary);
    std::stringstream s;
    s << in.rdbuf();
    const std::string font = s.str();
    ASSERT_GT(font.size(), 1000u);
    // The fixed seed gives the same sequence of numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 rng(17);
    int loaded = 0;
    for (int round = 0; round < 60; ++round) {
        std::string bytes = font;
        // Rounds 0, 3, 6 and so on, 20 of the 60, are also cut short before their bytes are
        // overwritten.
        if (round % 3 == 0)
            bytes.resize(rng() % bytes.size());
        for (int k = 0; k < 200; ++k)
            bytes[rng() % bytes.size()] = static_cast<char>(rng());
        const std::string path = sk.folder + "/bad" + std::to_string(round) + ".ttf";
        std::ofstream(path, std::ios::binary) << bytes;
        TtfSelectFont(path.c_str());
        loaded += TtfCurrentFont() != nullptr;
        // Emptied in each round so that the pieces of 60 drawings do not pile up in the table.
        SK->curveCount = 0;
        TextToCurves(1, "AbgQ@&", 0);
        char name[128];
        // The name is read by path, whether or not the font loaded. It must end within 100
        // characters, even when the damage hits the name table.
        TtfFontName(path.c_str(), name);
        EXPECT_LT(std::strlen(name), 101u);
    }
    // Printed for information only, as either outcome is valid for a damaged font.
    std::printf("damaged fonts loaded: %d of 60\n", loaded);
}
