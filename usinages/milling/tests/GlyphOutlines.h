// Glyph outlines of the DejaVu faces read with FreeType, their quadratic and cubic pieces
// flattened within a chord tolerance, and a grid over the outline's segments for fast
// distance and inside tests (the checks of medial axes on many glyphs).
#pragma once

#include <ft2build.h>
#include FT_FREETYPE_H
#include FT_OUTLINE_H

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "milling/MedialAxis.h"

namespace glyph_test {

// The reference stays valid for the whole run, as the list is a function static built on the first
// call.
inline const std::vector<std::string>& DejaVuFaces()
{
    static const std::vector<std::string> faces{"DejaVuSans.ttf",     "DejaVuSans-Bold.ttf",
                                                "DejaVuSansMono.ttf", "DejaVuSansMono-Bold.ttf",
                                                "DejaVuSerif.ttf",    "DejaVuSerif-Bold.ttf"};
    return faces;
}

// Only joins the strings. Whether the file exists shows later, in GlyphReader::Ok().
inline std::string DejaVuPath(const std::string& face)
{
    return "/usr/share/fonts/truetype/dejavu/" + face;
}

// The Latin-1 codes with an outline: 0x21-0x7E and 0xA1-0xFF.
inline std::vector<unsigned> Latin1Codes()
{
    std::vector<unsigned> codes;
    // The gap between the two loops leaves out the control codes 0x7F-0x9F and the no-break space
    // 0xA0. The result holds 94 + 95 = 189 codes.
    for (unsigned c = 0x21; c <= 0x7E; ++c)
        codes.push_back(c);
    for (unsigned c = 0xA1; c <= 0xFF; ++c)
        codes.push_back(c);
    return codes;
}

class GlyphReader {
public:
    // A face at an em of `em` millimetres; quadratic and cubic pieces flattened within tol.
    GlyphReader(const std::string& path, double em, double tol) : tol_(tol)
    {
        // The && stops at the first failure, so no face is opened without a library.
        ok_ = FT_Init_FreeType(&lib_) == 0 && FT_New_Face(lib_, path.c_str(), 0, &face_) == 0;
        if (ok_)
            scale_ = em / face_->units_per_EM;
    }
    ~GlyphReader()
    {
        // The face goes first, because FT_Done_FreeType also destroys the faces still open in its
        // library.
        if (face_)
            FT_Done_Face(face_);
        if (lib_)
            FT_Done_FreeType(lib_);
    }
    // A copy would hold the same FreeType handles and release them a second time.
    GlyphReader(const GlyphReader&) = delete;
    GlyphReader& operator=(const GlyphReader&) = delete;
    bool Ok() const { return ok_; }

    // The closed contours of a character moved by (dx, dy), each without its repeated closing
    // point; empty when the character has no outline. advance: the pen's advance in mm.
    std::vector<CContourSample> Outline(unsigned code, double dx = 0, double dy = 0, double* advance = nullptr)
    {
        out_.clear();
        // NO_SCALE keeps the coordinates in font units, which scale_ expects. On a failed load
        // *advance is left untouched.
        if (!ok_ || FT_Load_Char(face_, code, FT_LOAD_NO_SCALE | FT_LOAD_NO_HINTING) != 0)
            return out_;
        // Written before the outline is looked at, so a blank such as the space still gives its
        // advance.
        if (advance)
            *advance = face_->glyph->advance.x * scale_;
        if (face_->glyph->format != FT_GLYPH_FORMAT_OUTLINE)
            return out_;
        dx_ = dx;
        dy_ = dy;
        // Zeroed so that shift and delta are 0 and FreeType passes the coordinates on unchanged.
        FT_Outline_Funcs funcs{};
        funcs.move_to = &GlyphReader::MoveTo;
        funcs.line_to = &GlyphReader::LineTo;
        funcs.conic_to = &GlyphReader::ConicTo;
        funcs.cubic_to = &GlyphReader::CubicTo;
        FT_Outline_Decompose(&face_->glyph->outline, &funcs, this);
        // MoveTo finishes a contour only when the next one starts, so the last one is finished
        // here.
        Close();
        return out_;
    }

private:
    CVector P(const FT_Vector* v) const { return CVector(v->x * scale_ + dx_, v->y * scale_ + dy_, 0); }
    // Needs an open contour in out_, which MoveTo provides. Points within 1e-9 of the last one are
    // dropped, so no zero-length segments arise between neighbours.
    void Add(const CVector& p)
    {
        CContourSample& c = out_.back();
        if (c.empty() || c.back().Dist(p) > 1e-9)
            c.push_back(p);
    }
    void Close()
    {
        if (out_.empty())
            return;
        CContourSample& c = out_.back();
        // FreeType ends a contour by returning to its start. That repeat is removed here because
        // users of the contour, such as OutlineGrid, join the last point to the first themselves.
        while (c.size() > 1 && c.back().Dist(c.front()) < 1e-9)
            c.pop_back();
        // Fewer than three points enclose no area.
        if (c.size() < 3)
            out_.pop_back();
    }
    // The four callbacks return 0 to go on; any other value would make FT_Outline_Decompose stop.
    static int MoveTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<GlyphReader*>(user);
        self->Close();
        self->out_.emplace_back();
        self->cur_ = self->P(to);
        self->Add(self->cur_);
        return 0;
    }
    static int LineTo(const FT_Vector* to, void* user)
    {
        auto* self = static_cast<GlyphReader*>(user);
        self->cur_ = self->P(to);
        self->Add(self->cur_);
        return 0;
    }
    static int ConicTo(const FT_Vector* control, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<GlyphReader*>(user);
        const CVector a = self->cur_, b = self->P(control), c = self->P(to);
        // The chord error of n equal steps is |a - 2b + c| / (4 n^2).
        const double d = std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y);
        // With tol 0.005 and d = 0.4, sqrt(0.4 / 0.02) = 4.47 gives 5 steps and an error of 0.4 /
        // 100 = 0.004. A straight piece has d = 0 and takes one step.
        const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(d / (4 * self->tol_)))));
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            self->Add(CVector(u * u * a.x + 2 * u * t * b.x + t * t * c.x, u * u * a.y + 2 * u * t * b.y + t * t * c.y, 0));
        }
        // The pen moves to the exact end even if Add dropped that point, so the next piece starts
        // from the right place.
        self->cur_ = c;
        return 0;
    }
    static int CubicTo(const FT_Vector* c1, const FT_Vector* c2, const FT_Vector* to, void* user)
    {
        auto* self = static_cast<GlyphReader*>(user);
        const CVector a = self->cur_, b = self->P(c1), c = self->P(c2), d = self->P(to);
        // Bound of the second derivative over 6: the chord error of n steps within it / n^2.
        const double m = std::max(std::hypot(a.x - 2 * b.x + c.x, a.y - 2 * b.y + c.y),
                                  std::hypot(b.x - 2 * c.x + d.x, b.y - 2 * c.y + d.y));
        // The error is 0.75 m / n^2. With tol 0.005 and m = 0.2, sqrt(30) = 5.48 gives 6 steps and
        // an error of 0.0042.
        const int n = std::max(1, static_cast<int>(std::ceil(std::sqrt(0.75 * m / self->tol_))));
        for (int i = 1; i <= n; ++i) {
            const double t = double(i) / n, u = 1 - t;
            const double k0 = u * u * u, k1 = 3 * u * u * t, k2 = 3 * u * t * t, k3 = t * t * t;
            self->Add(CVector(k0 * a.x + k1 * b.x + k2 * c.x + k3 * d.x, k0 * a.y + k1 * b.y + k2 * c.y + k3 * d.y, 0));
        }
        self->cur_ = d;
        return 0;
    }

    FT_Library lib_ = nullptr;
    FT_Face face_ = nullptr;
    bool ok_ = false;
    double scale_ = 1, tol_ = 0.005, dx_ = 0, dy_ = 0;
    CVector cur_;
    std::vector<CContourSample> out_;
};

// The segments of closed contours in square cells: the distance of a point to the contours
// and the even-odd inside test, both exact, without visiting every segment.
class OutlineGrid {
public:
    explicit OutlineGrid(const std::vector<CContourSample>& contours, double cell = 0.5) : cell_(cell)
    {
        lo_x_ = lo_y_ = 1e300;
        double hx = -1e300, hy = -1e300;
        for (const CContourSample& c : contours)
            for (const CVector& p : c) {
                lo_x_ = std::min(lo_x_, p.x);
                lo_y_ = std::min(lo_y_, p.y);
                hx = std::max(hx, p.x);
                hy = std::max(hy, p.y);
            }
        // The extra cell gives the largest coordinate a place: a width of 3.2 in cells of 0.5
        // makes 7 columns, and 3.2 falls in column 6. Both counts must be set before Cx and Cy are
        // used, as these clamp to them.
        nx_ = std::max(1, static_cast<int>((hx - lo_x_) / cell_) + 1);
        ny_ = std::max(1, static_cast<int>((hy - lo_y_) / cell_) + 1);
        cells_.assign(static_cast<size_t>(nx_) * ny_, {});
        rows_.assign(static_cast<size_t>(ny_), {});
        for (const CContourSample& c : contours)
            for (size_t i = 0; i < c.size(); ++i) {
                const CVector& a = c[i];
                // The wrap-around adds the segment from the last point back to the first.
                const CVector& b = c[(i + 1) % c.size()];
                const int s = static_cast<int>(segs_.size());
                segs_.push_back({a.x, a.y, b.x, b.y});
                const int x0 = Cx(std::min(a.x, b.x)), x1 = Cx(std::max(a.x, b.x));
                const int y0 = Cy(std::min(a.y, b.y)), y1 = Cy(std::max(a.y, b.y));
                // A segment is filed in every cell of its bounding box, a superset of those it
                // crosses. It enters each row just once, which Inside relies on: a second entry
                // would undo its crossing.
                for (int y = y0; y <= y1; ++y) {
                    rows_[static_cast<size_t>(y)].push_back(s);
                    for (int x = x0; x <= x1; ++x)
                        cells_[static_cast<size_t>(y) * nx_ + x].push_back(s);
                }
            }
    }

    // Searches square rings of cells outwards from the point's cell. A point outside the grid
    // starts from the nearest border cell.
    double Distance(double x, double y) const
    {
        const int cx = Cx(x), cy = Cy(y);
        double best = 1e300;
        for (int ring = 0;; ++ring) {
            // Every segment within ring * cell of the point's cell has been seen.
            if (best <= (ring - 1) * cell_ || ring > nx_ + ny_ + 2)
                return best;
            for (int j = cy - ring; j <= cy + ring; ++j)
                for (int i = cx - ring; i <= cx + ring; ++i) {
                    // Keeps only the border of the square; its interior was visited by earlier
                    // rings.
                    if (std::max(std::abs(i - cx), std::abs(j - cy)) != ring)
                        continue;
                    if (i < 0 || j < 0 || i >= nx_ || j >= ny_)
                        continue;
                    for (int s : cells_[static_cast<size_t>(j) * nx_ + i])
                        best = std::min(best, SegmentDistance(segs_[static_cast<size_t>(s)], x, y));
                }
        }
    }

    bool Inside(double x, double y) const
    {
        if (y < lo_y_ || Cy(y) >= ny_)
            return false;
        bool in = false;
        for (int s : rows_[static_cast<size_t>(Cy(y))]) {
            const Seg& g = segs_[static_cast<size_t>(s)];
            // Counts crossings to the right of the point. The strict comparison on both ends gives
            // a vertex exactly at y to one of two rising edges, so passing through it counts once.
            // Horizontal edges never pass, which keeps the division away from zero.
            if ((g.ay > y) != (g.by > y) && g.ax + (y - g.ay) * (g.bx - g.ax) / (g.by - g.ay) > x)
                in = !in;
        }
        return in;
    }

private:
    struct Seg {
        double ax, ay, bx, by;
    };
    static double SegmentDistance(const Seg& g, double x, double y)
    {
        const double dx = g.bx - g.ax, dy = g.by - g.ay, l2 = dx * dx + dy * dy;
        // t is the projection along the segment, clamped to its ends: from (0,0)-(4,0) the point
        // (5,1) gives 1.25, cut to 1, and a distance of 1.414. A zero-length segment is treated as
        // its start point.
        double t = l2 > 0 ? ((x - g.ax) * dx + (y - g.ay) * dy) / l2 : 0;
        t = std::min(1.0, std::max(0.0, t));
        return std::hypot(x - g.ax - t * dx, y - g.ay - t * dy);
    }
    // Clamped, so a coordinate outside the bounds maps to a border cell and the index stays valid.
    int Cx(double x) const { return std::min(nx_ - 1, std::max(0, static_cast<int>((x - lo_x_) / cell_))); }
    int Cy(double y) const { return std::min(ny_ - 1, std::max(0, static_cast<int>((y - lo_y_) / cell_))); }

    double cell_, lo_x_, lo_y_;
    int nx_ = 1, ny_ = 1;
    std::vector<Seg> segs_;
    // Both hold indices into segs_; cells_ is stored row by row, at y * nx_ + x.
    std::vector<std::vector<int>> cells_, rows_;
};

}  // namespace glyph_test
