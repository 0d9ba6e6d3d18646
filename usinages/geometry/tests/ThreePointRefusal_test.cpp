// Points the three-point form refuses (closer than the tolerance, or on one line) leave no
// element behind: not in the two builders, not in the code that builds arcs through points
// it is given (fitting, spline recognition, tangent-circle solutions, records), and never the
// zero arc at the origin. Generated triples: points of arcs of radius 1e-5 to 5e-4 (every
// sweep), points within the tolerance of each other, points on one line, away from the
// origin (10 to 1e6). Each element built must lie where its points are: its box within their
// box widened by the tolerance. MIVO_GEOM_CASES and MIVO_GEOM_SEED as for the other
// properties.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ElemTestUtil.h"
#include "geometry/Arc_type.h"
#include "geometry/CurveApprox.h"
#include "geometry/ElemRecords.h"
#include "geometry/GrElemTree.h"
#include "geometry/Segment_type.h"
#include "geometry/Spline_type.h"
#include "geometry/TangentCircles.h"
#include "geometry/tests/PropertyCases.h"

namespace three_point_refusal {

using namespace property_cases;

constexpr double kTol = 0.0005;
constexpr double kPi = 3.14159265358979323846;

struct Box {
    CVector lo{1e300, 1e300, 1e300}, hi{-1e300, -1e300, -1e300};
    void Add(const CVector& p)
    {
        lo.Set(std::min(lo.x, p.x), std::min(lo.y, p.y), std::min(lo.z, p.z));
        hi.Set(std::max(hi.x, p.x), std::max(hi.y, p.y), std::max(hi.z, p.z));
    }
    // The element's box lies within this one widened by w.
    bool Holds(CGraphicElem& e, double w) const
    {
        CVector a, b;
        e.GetLocalBox(&a, &b);
        return a.x >= lo.x - w && a.y >= lo.y - w && b.x <= hi.x + w && b.y <= hi.y + w;
    }
};

// A case: three points, and more points of the same arc (or line) for the builders of runs.
struct Triple {
    CVector p[3];
    std::vector<CVector> run;
    std::string what;
};

Triple Generate(Rng& r)
{
    static const double far[] = {10.0, 1e3, 1e5, 1e6};
    const double f = far[r.I(4)];
    const CVector at(f * r.Sign() * r.U(0.5, 1.0), f * r.Sign() * r.U(0.5, 1.0), r.U(-5, 5));
    Triple t;
    std::ostringstream w;
    w.precision(17);
    const int kind = r.I(3);
    if (kind == 0) {
        // Points of a small arc.
        const double R = r.LogU(1e-5, 5e-4), a0 = r.U(-kPi, kPi), sweep = r.Sign() * r.U(0.05, 2 * kPi - 0.05);
        for (int i = 0; i <= 8; ++i) {
            const double a = a0 + sweep * i / 8.0;
            t.run.push_back(at + CVector(R * std::cos(a), R * std::sin(a), 0.0));
        }
        w << "arc of radius " << R << " sweep " << sweep;
    } else if (kind == 1) {
        // Points within the tolerance of each other.
        for (int i = 0; i <= 8; ++i)
            t.run.push_back(at + CVector(r.U(-1, 1), r.U(-1, 1), 0.0) * (0.4 * kTol));
        w << "points within the tolerance";
    } else {
        // Points on one line, as far apart as the case wants.
        const double phi = r.U(0, 2 * kPi), len = r.LogU(1e-5, 10.0);
        for (int i = 0; i <= 8; ++i)
            t.run.push_back(at + CVector(std::cos(phi), std::sin(phi), 0.0) * (len * i / 8.0));
        w << "points on a line of length " << len;
    }
    t.p[0] = t.run[0];
    t.p[1] = t.run[4];
    t.p[2] = t.run[8];
    w << " about (" << at.x << ", " << at.y << ")";
    t.what = w.str();
    return t;
}

TEST(ThreePointRefusal, NothingLeftBehindByTheBuilders)
{
    long failures = 0;
    const uint64_t first = FirstSeed() + 9131;
    for (long k = 0; k < Cases(); ++k) {
        Rng r(first + k);
        const Triple t = Generate(r);
        Box box;
        for (const CVector& q : t.run)
            box.Add(q);
        std::ostringstream why;
        auto expect = [&](bool ok, const char* what) {
            if (!ok)
                why << " " << what << ";";
        };
        CArc_type probe;
        const bool takes = probe.SetBy3Points(t.p[0], t.p[1], t.p[2]);

        // The constructor itself: refused, an arc of length 0 at the start.
        CArc_type built(t.p[0], t.p[1], t.p[2]);
        expect(box.Holds(built, kTol), "the three-point constructor leaves an arc elsewhere");
        expect(takes || (built.GetLength() == 0.0 && built.GetStart().Dist(t.p[0]) == 0.0),
               "a refused three-point arc has a length or has moved");

        std::unique_ptr<CArc_type> arc(Arc_From_3Points(t.p[0], t.p[1], t.p[2]));
        expect((arc != nullptr) == takes, "Arc_From_3Points disagrees with the three-point form");
        if (arc) {
            expect(box.Holds(*arc, kTol), "the arc lies elsewhere");
            for (const CVector& q : t.p) {
                CVector qq = q;
                expect(arc->IsPointOn(&qq, 0, 1e-9 + 1e-15 * q.Length()) != 0, "the arc misses its points");
            }
        }
        std::unique_ptr<CGeometrie> elem(Elem_From_3Points(t.p[0], t.p[1], t.p[2]));
        if (elem) {
            expect(box.Holds(*elem, kTol), "Elem_From_3Points gives an element elsewhere");
            expect(elem->GetType() == 3 || t.p[0].Dist(t.p[2]) >= kTol, "a segment shorter than the tolerance");
        } else {
            expect(!takes && t.p[0].Dist(t.p[2]) < kTol, "Elem_From_3Points gives nothing for points apart");
        }

        // Fitting arcs and segments to the run.
        {
            CGrElemTree fitted;
            CVector* pts = static_cast<CVector*>(std::calloc(t.run.size(), sizeof(CVector)));
            for (size_t i = 0; i < t.run.size(); ++i)
                pts[i] = t.run[i];
            FitArcsToPoints(static_cast<unsigned>(t.run.size()), pts, kTol, false, 0, &fitted);
            for (POSITION pos = fitted.GetHeadPosition(); pos;)
                expect(box.Holds(*fitted.GetNext(pos), kTol), "FitArcsToPoints leaves an element elsewhere");
            fitted.DeleteAll();
        }
        // A spline through the run reduced to a segment or an arc.
        {
            CSpline_type spline(t.run.data(), static_cast<int>(t.run.size()));
            CGeometrie* reduced = spline.ReduceToPrimitive();
            if (reduced && reduced != &spline) {
                // A circle recognised within the tolerance of points closer than it may pass
                // beside them by up to the spline's length, never elsewhere.
                expect(box.Holds(*reduced, kTol + spline.GetLength()), "ReduceToPrimitive gives an element elsewhere");
                delete reduced;
            }
        }
        // A circle record through three of the points.
        {
            char line[512];
            std::snprintf(line, sizeof line,
                          "CIRCLE DEFINITION ID=\"1\"\nCIRCLE XS=%.17g YS=%.17g ZS=%.17g XM=%.17g YM=%.17g ZM=%.17g "
                          "XE=%.17g YE=%.17g ZE=%.17g FILLET=0\nENDOFFILE\n",
                          t.run[0].x, t.run[0].y, t.run[0].z, t.run[3].x, t.run[3].y, t.run[3].z, t.run[6].x,
                          t.run[6].y, t.run[6].z);
            CGrElemTree tree;
            LoadFromString(line, [&](CArchive& ar) { ReadElemList(ar, &tree, "ENDOFFILE"); });
            // The circle through its three points (as large as they make it), or an arc of
            // length 0 at the first.
            for (POSITION pos = tree.GetHeadPosition(); pos;) {
                CArc_type* c = dynamic_cast<CArc_type*>(tree.GetNext(pos));
                if (!c || c->GetLength() == 0.0) {
                    expect(c && c->GetStart().Dist(t.run[0]) == 0.0, "a circle record read elsewhere");
                    continue;
                }
                const CVector centre = Arc_Centre(*c);
                for (int i : {0, 3, 6})
                    expect(std::fabs(t.run[i].Dist(centre) - std::fabs(c->GetRadius()))
                               < 1e-9 * (1.0 + std::fabs(c->GetRadius())),
                           "a circle record read off its points");
            }
            tree.DeleteAll();
        }
        // A tangent-circle solution of the run's size.
        {
            const CVector c = t.run[0];
            const double rad = t.run[0].Dist(t.run[8]) / 2;
            CGrElemTree solutions;
            Circle_AddByCentre(c.x, c.y, c.z, rad, &solutions);
            for (POSITION pos = solutions.GetHeadPosition(); pos;) {
                CArc_type* s = static_cast<CArc_type*>(solutions.GetNext(pos));
                // One too small even for the centre form is the point where it starts.
                expect(Arc_Centre(*s).DistXY(c) < (rad < 5e-6 ? rad : 0.0) + 1e-9 + 1e-15 * c.Length(),
                       "a tangent-circle solution off its centre");
            }
            expect(solutions.GetCount() == (rad > 1e-12 ? 1 : 0), "a tangent-circle solution lost");
            solutions.DeleteAll();
        }
        if (!why.str().empty() && ++failures <= 8)
            ADD_FAILURE() << Where(first + k) << " " << t.what << ":" << why.str();
    }
    EXPECT_EQ(failures, 0);
}

}  // namespace three_point_refusal
