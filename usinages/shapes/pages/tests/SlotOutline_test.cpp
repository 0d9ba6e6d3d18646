// The oblong slot plug-in against GEOS over a matrix of radii and open angles, hostile ones
// included: every slot that OK accepts is a simple closed outline, and every slot that OK
// refuses is one whose outline (the four arcs of the page's table) crosses itself.
#include <geos_c.h>

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/msgbox.h"
#include "shapes/ProfilsPSheet.h"
#include "shapes/ProfilsUserElement.h"
#include "ui/UiTest.h"

namespace slot_outline_test {

constexpr double kPi = 3.14159265358979323846;

struct P2 {
    double x, y;
};

// Points of the circular arc from s through m to e (the three points when they are in line).
void ArcPoints(P2 s, P2 m, P2 e, std::vector<P2>& out)
{
    // The arc is rebuilt from the circumcentre of the three points, then walked from s to e on the
    // side where m lies.
    const double ax = s.x, ay = s.y, bx = m.x, by = m.y, cx = e.x, cy = e.y;
    // d is four times the signed area of the triangle s, m, e. It is the divisor of the centre's
    // coordinates, so points in line, or two that coincide, must leave before the division.
    const double d = 2 * (ax * (by - cy) + bx * (cy - ay) + cx * (ay - by));
    if (std::fabs(d) < 1e-12) {
        out.insert(out.end(), {s, m, e});
        return;
    }
    const double a2 = ax * ax + ay * ay, b2 = bx * bx + by * by, c2 = cx * cx + cy * cy;
    const double ux = (a2 * (by - cy) + b2 * (cy - ay) + c2 * (ay - by)) / d;
    const double uy = (a2 * (cx - bx) + b2 * (ax - cx) + c2 * (bx - ax)) / d;
    const double r = std::hypot(ax - ux, ay - uy);
    auto angle = [&](P2 p) { return std::atan2(p.y - uy, p.x - ux); };
    // Brings an angle into one turn from 0: -90 degrees becomes 270, so that angles measured from
    // s can be compared.
    auto turn = [](double v) { return v - 2 * kPi * std::floor(v / (2 * kPi)); };
    const double t0 = angle(s);
    double sweep = turn(angle(e) - t0);
    // sweep is counter-clockwise at first. When m lies beyond e in that direction the arc runs the
    // other way: with s at 0, m at 270 and e at 180 degrees, 270 > 180 turns the sweep of 180 into
    // -180.
    if (turn(angle(m) - t0) > sweep)
        sweep -= 2 * kPi;
    // Both ends are included, so consecutive arcs of an outline each contribute their common
    // point.
    for (int i = 0; i <= 400; ++i)
        out.push_back({ux + r * std::cos(t0 + sweep * i / 400), uy + r * std::sin(t0 + sweep * i / 400)});
}

// The ring of points, its repeated points dropped, closed: simple for GEOS?
bool GeosSimple(const std::vector<P2>& points)
{
    GEOSContextHandle_t h = GEOS_init_r();
    // Neighbours closer than 1e-9 are merged, which removes the doubled joints between arcs and
    // the rounding differences in them.
    std::vector<P2> ring;
    for (const P2& p : points)
        if (ring.empty() || std::hypot(p.x - ring.back().x, p.y - ring.back().y) > 1e-9)
            ring.push_back(p);
    // Closed on its first point exactly.
    if (ring.size() > 1 && std::hypot(ring.front().x - ring.back().x, ring.front().y - ring.back().y) <= 1e-9)
        ring.back() = ring.front();
    else if (!ring.empty())
        ring.push_back(ring.front());
    // A closed ring needs three different points and the first one again; anything shorter
    // encloses nothing and counts as not simple.
    if (ring.size() < 4) {
        GEOS_finish_r(h);
        return false;
    }
    GEOSCoordSequence* seq = GEOSCoordSeq_create_r(h, static_cast<unsigned>(ring.size()), 2);
    for (unsigned i = 0; i < ring.size(); ++i) {
        GEOSCoordSeq_setX_r(h, seq, i, ring[i].x);
        GEOSCoordSeq_setY_r(h, seq, i, ring[i].y);
    }
    // The line string takes over the coordinate sequence, so destroying the line frees both; seq
    // must not be destroyed separately.
    GEOSGeometry* line = GEOSGeom_createLineString_r(h, seq);
    const char simple = GEOSisSimple_r(h, line);
    GEOSGeom_destroy_r(h, line);
    GEOS_finish_r(h);
    // GEOS answers 0 for no, 1 for yes and 2 for an exception, hence the comparison with 1: a
    // failed check does not pass as simple.
    return simple == 1;
}

// The slot's outline as the page's table gives it, for the judge.
std::vector<P2> TableOutline(double theta, double rext, double rint)
{
    // m is the mean radius and w the width of the slot. With radii 20 and 10 they are 15 and 10,
    // so the first end cap runs from (20, 0) through (15, -5) to (10, 0).
    const double t = theta * kPi / 180, hh = t / 2, m = (rext + rint) / 2, w = rext - rint;
    std::vector<P2> out;
    ArcPoints({rext, 0}, {m, -w / 2}, {rint, 0}, out);
    // The middle point at half the angle fixes the direction, so the arc follows the sign of theta
    // and may also exceed 180 degrees.
    ArcPoints({rint, 0}, {rint * std::cos(hh), rint * std::sin(hh)}, {rint * std::cos(t), rint * std::sin(t)}, out);
    // The far cap's middle point is the mean-radius point moved by w / 2 along the tangent (-sin
    // t, cos t); at 90 degrees with radii 20 and 10 it is (-5, 15).
    ArcPoints({rint * std::cos(t), rint * std::sin(t)},
              {m * std::cos(t) - w / 2 * std::sin(t), m * std::sin(t) + w / 2 * std::cos(t)},
              {rext * std::cos(t), rext * std::sin(t)}, out);
    ArcPoints({rext * std::cos(t), rext * std::sin(t)}, {rext * std::cos(hh), rext * std::sin(hh)}, {rext, 0}, out);
    return out;
}

std::string Num(double v)
{
    // %g leaves no trailing zeros: 20 gives "20" and 38.5 gives "38.5". The same text is typed
    // into the fields and shown in failure messages.
    char b[32];
    std::snprintf(b, sizeof b, "%g", v);
    return b;
}

TEST(SlotOutline, AcceptedSlotsAreSimpleAndRefusedOnesCrossThemselves)
{
    struct Radii {
        double rext, rint;
    };
    const Radii radii[] = {{20, 10}, {10, 20}, {15, 15}, {30, 0}, {12, 11}, {100, 2}, {40, 38.5}};
    const double angles[] = {-360, -359, -300, -181, -90, -45, -10, -1, 0, 1, 10, 45, 90,
                             179, 181, 270, 300, 330, 340, 350, 355, 359, 360};
    const CString plugin = CString(MIVO_FORMES_DIR) + "/slotshape.so";
    int accepted = 0, refused = 0;
    for (const Radii& r : radii)
        for (double theta : angles) {
            const std::string at = "Rext " + Num(r.rext) + " Rint " + Num(r.rint) + " angle " + Num(theta);
            UiTestReset();
            CProfils_PSheet sheet(nullptr, plugin);
            sheet.ownElements = 0;
            bool open = false;
            // The step is queued before DoModal because it has to act while the dialog is up; it
            // captures open by reference to bring the outcome out.
            UiTestPushDialogStep([&](CDialog& dlg) {
                CGeomPage* page = sheet.GetGeomPage();
                UiTestTypeText(page, 1002, Num(theta).c_str());
                UiTestTypeText(page, 1000, Num(r.rext).c_str());
                UiTestTypeText(page, 1001, Num(r.rint).c_str());
                UiTestTypeText(page, 1008, "5");
                UiTestClickButton(&dlg, IDOK);
                UiTestProcessEvents();
                // A dialog still visible after OK means the page refused the values. It is then
                // cancelled, so that DoModal can return.
                open = dlg.m_hWnd && dlg.IsWindowVisible();
                if (open)
                    dlg.EndDialog(IDCANCEL);
            });
            sheet.DoModal();
            // The judge also asks for an outer radius larger than the inner one, so for 10/20 and
            // 15/15 a refusal is right at each of the 23 angles.
            const bool judgeSimple = r.rext > r.rint && GeosSimple(TableOutline(theta, r.rext, r.rint));
            if (open) {
                ++refused;
                EXPECT_TRUE(sheet.elements.IsEmpty()) << at;
                EXPECT_FALSE(judgeSimple) << at << ": a simple slot refused";
                EXPECT_EQ(UiTestMessageBoxTexts().size(), 1u) << at;
                continue;
            }
            ++accepted;
            std::vector<P2> outline;
            // GetNext returns the current element and moves pos on, so the arcs are joined in list
            // order, which must be the order around the outline.
            for (POSITION pos = sheet.elements.GetHeadPosition(); pos;) {
                auto* e = static_cast<const CPROFILS_USER_ELEMENT*>(sheet.elements.GetNext(pos));
                ASSERT_EQ(e->type, PUE_ARC) << at;
                // The record keeps the arc's end in x2, y2 and its intermediate point in x3, y3,
                // while ArcPoints takes the intermediate point second.
                ArcPoints({e->x1, e->y1}, {e->x3, e->y3}, {e->x2, e->y2}, outline);
            }
            EXPECT_EQ(sheet.elements.GetCount(), 4) << at;
            EXPECT_TRUE(GeosSimple(outline)) << at << ": the accepted outline crosses itself";
        }
    // Both kinds occur in the matrix.
    EXPECT_GT(accepted, 50);
    // Without these minimums a plug-in that refused everything, or accepted everything, could
    // leave one branch of the checks unused.
    EXPECT_GT(refused, 20);
    UiTestReset();
}

} // namespace slot_outline_test
