/*
 * Turns a picture file into drawing elements: stipple circles, Potrace curves or fitted outlines,
 * optionally with the picture itself behind them. The picture is first written as a temporary
 * bitmap in a folder private to the user, and the tracing functions load that bitmap by its path.
 * They append elements measured in picture pixels, so ImgVect_PlaceElements has to run afterwards
 * to bring them to the size and origin wanted in the drawing. Picture elements are left alone by
 * that step, since they receive their origin and size when constructed. The temporary bitmap stays
 * on disk until ImgVect_RemoveTempBmp is called.
 */
#include "shapes/ImageVectorizer.h"

#include <fcntl.h>
#include <potracelib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "cad_io/FileNames.h"
#include "geometry/Arc_type.h"
#include "geometry/GrElemTree.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "shapes/BitmapEx.h"
#include "shapes/ImageElem.h"
#include "shapes/OutlineTracer.h"
#include "shapes/Stippler.h"

// Looks at the ending only; a null name gives false.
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

// Returns the folder without a trailing separator, or an empty string when no folder passes the
// checks, which callers must treat as failure.
std::string ImgVect_PrivateTempFolder()
{
    const char* env = std::getenv("TMPDIR");
    std::string base = env && *env ? env : "/tmp";
    // A TMPDIR that does not exist or is not a folder is replaced by /tmp.
    struct stat st;
    if (::stat(base.c_str(), &st) != 0 || !S_ISDIR(st.st_mode))
        base = "/tmp";
    // The size test keeps a base of "/" from becoming empty.
    if (base.size() > 1 && base.back() == '/')
        base.pop_back();
    const std::string dir = base + "/mivo-" + std::to_string(static_cast<unsigned long>(::getuid()));
    // An existing entry is accepted here because an earlier call normally made it. Its kind, owner
    // and mode are therefore checked next: mode 0755 leaves 055 under the mask 077 and is refused,
    // 0700 leaves 0. lstat is used because stat would follow a link and report on its target.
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
    // Just the last extension goes: "a/b.c.png" gives "b.c".
    const size_t dot = t.find_last_of('.');
    if (dot != std::string::npos)
        t.erase(dot);
    return t;
}

// Returns true once every byte is written; write may take fewer bytes than asked, so the loop
// resumes at the first one not yet taken.
bool WriteAll(int fd, const std::vector<BYTE>& bytes)
{
    size_t done = 0;
    while (done < bytes.size()) {
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        // A signal that interrupts the call before anything is written is no failure; the same
        // part is tried again.
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        done += static_cast<size_t>(n);
    }
    return true;
}

} // namespace

// Returns the path of the new bitmap, or an empty string on failure. The caller owns the file and
// has to remove it.
std::string ImgVect_ConvertToTempBmp(const char* imageFile, int percent, bool invert)
{
    if (!imageFile)
        return std::string();
    CBitmapEx picture;
    picture.Load(imageFile);
    if (!picture.HasPixels())
        return std::string();
    // Other values, 100 and 0 included, keep the picture's size.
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
    // O_EXCL makes the open fail if the name is taken, so an existing file is never overwritten.
    // That happens easily, as a/x.png and b/x.jpg both lead to x_mivo.bmp; the branch below then
    // asks for a unique name.
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        const std::string pattern = dir + "/" + title + "_XXXXXX_mivo.bmp";
        std::vector<char> tmpl(pattern.begin(), pattern.end());
        tmpl.push_back('\0');
        // The 9 is the length of "_mivo.bmp", the suffix that follows the six X's; changing the
        // suffix means changing this number. The call rewrites the X's in place, hence the
        // writable, null-terminated copy.
        fd = ::mkstemps(tmpl.data(), 9);
        if (fd < 0)
            return std::string();
        path = tmpl.data();
    }
    const bool ok = WriteAll(fd, picture.SaveToBmpImage());
    // close comes first in the condition so that the descriptor is released even after a failed
    // write. An error from close may report a delayed write error, so it too discards the file.
    if (::close(fd) != 0 || !ok) {
        ::unlink(path.c_str());
        return std::string();
    }
    return path;
}

// Does nothing when the converted name is empty or is the image's own name, so a caller that
// traced the source directly does not lose it. The names are compared as text.
void ImgVect_RemoveTempBmp(const std::string& converted, const char* imageFile)
{
    if (!converted.empty() && (!imageFile || converted != imageFile))
        ::unlink(converted.c_str());
}

// Returns the number of circles added, which may be below count; 0 also stands for bad arguments
// or a picture that could not be read.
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
    // The stipples are read after relaxation, into an array that must hold count entries.
    stippler.Relax();
    std::vector<Stipple> stipples(static_cast<size_t>(count));
    stippler.GetStipples(stipples.data());
    int made = 0;
    for (const Stipple& s : stipples) {
        // Written as a negation so that a NaN radius is skipped along with zero and negative ones.
        if (!(s.radius > 0))
            continue;
        const double x = s.x, y = s.y, r = s.radius;
        // From its centre: three points of a circle of a thousandth of a pixel do not make one.
        CArc_type* arc = new CArc_type(CVector(x + r, y, 0), CVector(x + r, y, 0), 1, CVector(x, y, 0));
        arc->SetFullCircle();
        list->AddTail(arc);
        ++made;
    }
    return made;
}

namespace imgvect_prefilter {

// One dimension of the low-pass filter: a symmetric exponential smoothing (forward, then
// backward) run twice, whose kernel falls as (1 + |x|) e^(-2|x| / radius); a constant stays.
void SmoothLine(float* v, int n, size_t step, double radius)
{
    if (n < 2 || !(radius > 0))
        return;
    // The weights a and b add up to 1, which is why a constant line stays as it is. Radius 2 gives
    // a = 0.368 and b = 0.632; a larger radius brings a closer to 1 and smooths more.
    const double a = std::exp(-2.0 / radius), b = 1 - a;
    for (int pass = 0; pass < 2; ++pass) {
        double y = v[0];
        for (int i = 0; i < n; ++i) {
            y = b * v[static_cast<size_t>(i) * step] + a * y;
            v[static_cast<size_t>(i) * step] = static_cast<float>(y);
        }
        // The backward run starts from the forward run's last value, so it works on already
        // smoothed samples and cancels the shift that one direction alone would cause.
        y = v[static_cast<size_t>(n - 1) * step];
        for (int i = n - 1; i >= 0; --i) {
            y = b * v[static_cast<size_t>(i) * step] + a * y;
            v[static_cast<size_t>(i) * step] = static_cast<float>(y);
        }
    }
}

// Filters the rows, then the columns, in place. A column's samples lie w floats apart, hence the
// step.
void Blur(std::vector<float>& g, int w, int h, double radius)
{
    for (int y = 0; y < h; ++y)
        SmoothLine(&g[static_cast<size_t>(y) * w], w, 1, radius);
    for (int x = 0; x < w; ++x)
        SmoothLine(&g[static_cast<size_t>(x)], h, static_cast<size_t>(w), radius);
}

// Doubling by cubic interpolation: even samples are the old ones, odd ones the cubic's middle
// (-1, 9, 9, -1) / 16; the border's samples repeat outwards.
std::vector<float> DoubleLine(const float* v, int n, size_t step)
{
    std::vector<float> out(static_cast<size_t>(2 * n));
    auto at = [&](int i) { return v[static_cast<size_t>(std::clamp(i, 0, n - 1)) * step]; };
    for (int i = 0; i < n; ++i) {
        out[static_cast<size_t>(2 * i)] = at(i);
        out[static_cast<size_t>(2 * i + 1)] = (-at(i - 1) + 9 * at(i) + 9 * at(i + 1) - at(i + 2)) / 16;
    }
    return out;
}

} // namespace imgvect_prefilter

// Returns one byte per pixel, 1 for black, at twice the picture's width and height, row by row.
// Without pixels the result is empty and both sizes are 0.
std::vector<unsigned char> ImgVect_PotracePrefilter(const CBitmapEx& picture, double highPass, double lowPass,
                                                    double threshold, int* outW, int* outH)
{
    std::vector<unsigned char> black;
    if (outW)
        *outW = 0;
    if (outH)
        *outH = 0;
    if (!picture.HasPixels())
        return black;
    using namespace imgvect_prefilter;
    const int w = picture.m_Width, h = picture.m_Height;
    // Grey levels from 0 (black) to 1, the mean of the channels.
    std::vector<float> g(static_cast<size_t>(w) * h);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            BYTE r, gr, b;
            picture.GetPixelRGB(x, y, &r, &gr, &b);
            g[static_cast<size_t>(y) * w + x] = static_cast<float>((r + gr + b) / (3.0 * 255.0));
        }
    // Levels stay within 0 to 1; a low-pass result lies 2/255 below the blurred level, as
    // mkbitmap's does.
    const float bias = 2.0f / 255.0f;
    auto level = [](float v) { return std::clamp(v, 0.0f, 1.0f); };
    // Subtracting the blurred picture removes slow changes of brightness and centres the rest on
    // 0.5. An even area of level 0.8 becomes 0.8 - 0.792 + 0.5 = 0.508, so it stays white at a
    // threshold of 0.5.
    if (highPass > 0) {
        std::vector<float> blurred = g;
        Blur(blurred, w, h, highPass);
        for (size_t i = 0; i < g.size(); ++i)
            g[i] = level(g[i] - level(blurred[i] - bias) + 0.5f);
    }
    if (lowPass > 0) {
        Blur(g, w, h, lowPass);
        for (float& v : g)
            v = level(v - bias);
    }
    // Twice the size: the rows, then the columns.
    const int W = 2 * w, H = 2 * h;
    std::vector<float> rows(static_cast<size_t>(W) * h);
    for (int y = 0; y < h; ++y) {
        const std::vector<float> line = DoubleLine(&g[static_cast<size_t>(y) * w], w, 1);
        std::copy(line.begin(), line.end(), rows.begin() + static_cast<long>(y) * W);
    }
    black.assign(static_cast<size_t>(W) * H, 0);
    for (int x = 0; x < W; ++x) {
        // The columns are taken from the rows already doubled, so the stride is W while the length
        // is still h.
        const std::vector<float> column = DoubleLine(&rows[static_cast<size_t>(x)], h, static_cast<size_t>(W));
        for (int y = 0; y < H; ++y)
            // A level on the threshold (within the float's rounding) is white.
            black[static_cast<size_t>(y) * W + x] = column[static_cast<size_t>(y)] < threshold - 1e-6 ? 1 : 0;
    }
    if (outW)
        *outW = W;
    if (outH)
        *outH = H;
    return black;
}

// Returns the number of closed paths, not of elements, or -1 on failure; a picture with nothing
// black gives 0.
int ImgVect_TracePotrace(const char* convertedBmp, const PotraceOptions& options, CGrElemTree* list)
{
    if (!convertedBmp || !list)
        return -1;
    CBitmapEx picture(convertedBmp);
    if (!picture.HasPixels())
        return -1;
    // With a filter the bitmap is the filtered picture at twice the size; the result is halved.
    const bool filtered = options.highPass > 0 || options.lowPass > 0;
    int w = picture.m_Width, h = picture.m_Height;
    std::vector<unsigned char> black;
    if (filtered) {
        black = ImgVect_PotracePrefilter(picture, options.highPass, options.lowPass, options.blackLevel, &w, &h);
        if (black.empty())
            return -1;
    } else {
        black.assign(static_cast<size_t>(w) * h, 0);
        // The sum of the three channels is compared, which saves a division per pixel: level 0.5
        // gives 382.5, so a sum of 382 is black and 383 white.
        const double limit = 3.0 * options.blackLevel * 255.0;
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x) {
                BYTE r, g, b;
                picture.GetPixelRGB(x, y, &r, &g, &b);
                black[static_cast<size_t>(y) * w + x] = static_cast<double>(r) + g + b < limit ? 1 : 0;
            }
    }
    const int bits = static_cast<int>(sizeof(potrace_word) * 8);
    // Words per row, rounded up. With 64-bit words a width of 100 takes 2, and pixel 70 falls in
    // word 1 at bit 63 - 6 = 57, because Potrace puts the leftmost pixel in the highest bit.
    const int dy = (w + bits - 1) / bits;
    std::vector<potrace_word> map(static_cast<size_t>(dy) * static_cast<size_t>(h), 0);
    // Both count rows from the bottom.
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            if (black[static_cast<size_t>(y) * w + x])
                map[static_cast<size_t>(y) * dy + static_cast<size_t>(x / bits)] |=
                    static_cast<potrace_word>(1) << (bits - 1 - x % bits);
    potrace_bitmap_t bm;
    bm.w = w;
    bm.h = h;
    bm.dy = dy;
    bm.map = map.data();
    potrace_param_t* param = potrace_param_default();
    if (!param)
        return -1;
    param->turdsize = options.turdSize;
    param->alphamax = options.alphaMax;
    param->opttolerance = options.optTolerance;
    param->opticurve = 1;
    potrace_state_t* state = potrace_trace(param, &bm);
    potrace_param_free(param);
    // An interrupted trace still returns a state, which has to be freed as well.
    if (!state || state->status != POTRACE_STATUS_OK) {
        if (state)
            potrace_state_free(state);
        return -1;
    }
    // With these clamped end knots a cubic spline of four poles is exactly one Bezier curve.
    static const double kKnots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    CMatrix44 half;
    if (filtered)
        half.Scale3(0.5, 0.5, 1.0);
    auto add = [&](CGraphicElem* e) {
        if (filtered)
            e->Transform(half);
        list->AddTail(e);
    };
    int paths = 0;
    for (const potrace_path_t* p = state->plist; p; p = p->next) {
        const potrace_curve_t& c = p->curve;
        if (c.n <= 0)
            continue;
        ++paths;
        // The path is closed, so its first piece starts where its last one ends.
        CVector prev(c.c[c.n - 1][2].x, c.c[c.n - 1][2].y, 0);
        for (int i = 0; i < c.n; ++i) {
            const CVector p1(c.c[i][0].x, c.c[i][0].y, 0), p2(c.c[i][1].x, c.c[i][1].y, 0);
            const CVector end(c.c[i][2].x, c.c[i][2].y, 0);
            // A corner has its vertex in the second point and does not use the first; it becomes
            // two straight segments that meet at the vertex.
            if (c.tag[i] == POTRACE_CORNER) {
                add(new CSegment_type(p2, end));
                add(new CSegment_type(p2, prev));
            } else {
                const CVector poles[4] = {prev, p1, p2, end};
                add(new CSpline_type(poles, 4, kKnots, 3, 0.0, 1.0));
            }
            prev = end;
        }
    }
    potrace_state_free(state);
    return paths;
}

// Returns the number of curves, each of which may add several elements, or -1 on failure. Straight
// pieces use just their end points, p[0] and p[3].
int ImgVect_TraceOutlines(const char* convertedBmp, const TraceFittingOptions& options, CGrElemTree* list)
{
    if (!convertedBmp || !list)
        return -1;
    CBitmapEx picture(convertedBmp);
    if (!picture.HasPixels())
        return -1;
    std::vector<TracedCurve> curves;
    TraceOutlines(picture, options, &curves);
    static const double kKnots[8] = {0, 0, 0, 0, 1, 1, 1, 1};
    for (const TracedCurve& c : curves)
        for (const TracedSpline& s : c.pieces) {
            if (s.degree == 1) {
                list->AddTail(new CSegment_type(s.p[0], s.p[3]));
            } else if (s.degree == 3) {
                list->AddTail(new CSpline_type(s.p, 4, kKnots, 3, 0.0, 1.0));
            }
        }
    return static_cast<int>(curves.size());
}

// Derives the height from the width: a 400 by 300 picture with sizeX 200 gets 150. If the width or
// a pixel count is unusable, sizeY keeps its value.
void ImgVect_KeepProportions(double sizeX, double* sizeY, int w, int h)
{
    if (sizeY && sizeX != 0 && w > 0 && h > 0)
        *sizeY = h * sizeX / w;
}

// Scales from pixels to drawing size, then moves to the origin: sizeX 50 over 200 pixels gives a
// factor of 0.25, and a size of 0 keeps one unit per pixel. Call it once per traced list, since a
// second call would transform the elements again.
void ImgVect_PlaceElements(CGrElemTree* list, double originX, double originY, double originZ, double sizeX,
                           double sizeY, int w, int h)
{
    if (!list)
        return;
    const double sx = sizeX != 0 && w > 0 ? sizeX / w : 1.0;
    const double sy = sizeY != 0 && h > 0 ? sizeY / h : 1.0;
    CMatrix44 m;
    m.Scale3(sx, sy, 1.0);
    m.SetTranslation(originX, originY, originZ);
    for (POSITION p = list->GetHeadPosition(); p;) {
        CGraphicElem* e = list->GetNext(p);
        // Type 13 is the picture element, which is already in drawing coordinates.
        if (e && e->GetType() != 13)
            e->Transform(m);
    }
}

// Returns the element now in the list, or null if none was added. info receives width, height and
// bits per pixel, or zeros for a picture without pixels.
CImageElem* ImgVect_AddPictureElement(CGrElemTree* list, const char* imageFile, double originX, double originY,
                                      double originZ, double sizeX, double sizeY, bool keepProportions,
                                      int opacity, int percent, bool invert, int info[3])
{
    const CVector origin(originX, originY, originZ);
    const double size[2] = {sizeX, sizeY};
    // Limited before the cast to BYTE, where 300 would otherwise wrap to 44.
    const int op = std::max(0, std::min(255, opacity));
    CImageElem* e = new CImageElem(imageFile, &origin, size, keepProportions ? 1 : 0, static_cast<BYTE>(op),
                                   static_cast<BYTE>(std::max(0, std::min(255, percent))), invert ? 1 : 0);
    if (info) {
        const bool has = e->m_Picture.HasPixels();
        info[0] = has ? e->m_Picture.m_Width : 0;
        info[1] = has ? e->m_Picture.m_Height : 0;
        info[2] = has ? 8 * e->m_Picture.m_BytesPerPixel : 0;
    }
    // At opacity 0 the element served just to fill info, so it is deleted only after that.
    if (op == 0 || !list) {
        delete e;
        return nullptr;
    }
    // At the head, the picture precedes the traced elements in the list.
    list->AddHead(e);
    return e;
}
