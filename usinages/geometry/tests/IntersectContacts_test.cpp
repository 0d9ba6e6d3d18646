// Intersections of segments and arcs at the scale of the tolerance, judged by the long-double
// reference of ContactReference.h: arcs of radius 2e-4 to 5e-2 and segments shorter than the
// tolerance among ordinary ones, crossing at every angle, nearly tangent, touching at ends,
// near the origin and far from it. For both dispatchers and both orders of the pair:
// - every point reported lies within the tolerance of both supports;
// - a point both elements accept (IsPointOn) lies within the tolerance of both elements;
// - every place where the elements meet has a reported point that both elements accept,
//   at that place or along the stretch where the elements stay within the tolerance of
//   each other.
// MIVO_GEOM_CASES sets the cases (default 10000), MIVO_GEOM_SEED the first seed; a failure
// names the seed that replays it alone; MIVO_GEOM_VERBOSE describes the elements.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "geometry/Intersect.h"
#include "geometry/IntersectArray.h"
#include "geometry/tests/ContactCases.h"

namespace intersect_contacts {

using namespace property_cases;
using namespace contact_cases;

struct Tally {
    long cases = 0, contacts = 0, offSupport = 0, offElement = 0, missed = 0, shown = 0;
    long failures() const { return offSupport + offElement + missed; }
};

std::string Pts(const std::vector<CVector>& got, CGeometrie& x, CGeometrie& y)
{
    std::ostringstream s;
    s.precision(17);
    for (const CVector& q : got) {
        CVector qq = q;
        s << " (" << q.x << ", " << q.y << ") on " << int(x.IsPointOn(&qq, 0, kTol)) << int(y.IsPointOn(&qq, 0, kTol));
    }
    return s.str();
}

// The contract of one call on the pair (x, y) against the contacts found between them.
void Check(bool alt, Elem& x, Elem& y, const std::vector<contact_reference::Contact>& contacts, const Piece& sampled,
           const Piece& other, uint64_t seed, Tally& tally)
{
    CVector* pts = nullptr;
    const int n = alt ? Elem_Intersect_Alt(*x.g, *y.g, &pts) : Elem_Intersect(*x.g, *y.g, &pts);
    const std::vector<CVector> got(pts, pts + std::max(0, n));
    std::ostringstream why;
    why.precision(17);
    const LD slack = 1.01L * kTol;
    auto accepted = [&](const CVector& q) {
        CVector qq = q;
        return x.g->IsPointOn(&qq, 0, kTol) != 0 && y.g->IsPointOn(&qq, 0, kTol) != 0;
    };
    bool bad = false;
    for (const CVector& q : got) {
        const LD sx = std::fabs(x.ref.Support(L(q))), sy = std::fabs(y.ref.Support(L(q)));
        if (!(sx < slack && sy < slack)) {
            ++tally.offSupport;
            bad = true;
            why << " point (" << q.x << ", " << q.y << ") off the supports by " << static_cast<double>(sx) << ", "
                << static_cast<double>(sy);
        }
        if (accepted(q)) {
            const LD dx = x.ref.DistTo(L(q)), dy = y.ref.DistTo(L(q));
            if (!(dx < slack && dy < slack)) {
                ++tally.offElement;
                bad = true;
                why << " point (" << q.x << ", " << q.y << ") accepted " << static_cast<double>(dx) << ", "
                    << static_cast<double>(dy) << " off the elements";
            }
        }
    }
    for (const auto& k : contacts) {
        LD lo, hi;
        contact_reference::StretchWithin(sampled, other, k.t, kTol, &lo, &hi);
        bool seen = false;
        for (const CVector& q : got) {
            if (!accepted(q) || !(x.ref.DistTo(L(q)) < slack && y.ref.DistTo(L(q)) < slack))
                continue;
            if (contact_reference::Dist(L(q), k.at) < kTol) {
                seen = true;
                break;
            }
            const LD u = contact_reference::NearestParam(sampled, L(q));
            if (u >= lo && u <= hi) {
                seen = true;
                break;
            }
        }
        if (!seen) {
            if (++tally.missed, bad)
                continue;
            bad = true;
            why << (k.crossing ? " crossing" : " touch") << " at (" << static_cast<double>(k.at.x) << ", "
                << static_cast<double>(k.at.y) << ") missed";
        }
    }
    if (bad && ++tally.shown <= 8) {
        why << "; reported" << Pts(got, *x.g, *y.g);
        if (std::getenv("MIVO_GEOM_VERBOSE"))
            why << "\n  first " << x.note << "\n  second " << y.note;
        ADD_FAILURE() << Where(seed) << (alt ? " Elem_Intersect_Alt" : " Elem_Intersect") << ":" << why.str();
    }
}

struct Contacts : ::testing::Test {
    void SetUp() override { AllocIntersections(); }
    void TearDown() override { FreeIntersections(); }
};

TEST_F(Contacts, SegmentsAndArcsAtTheScaleOfTheTolerance)
{
    Tally plain, alt;
    const uint64_t first = FirstSeed() + 131;
    // A quarter of the cases of the other properties: each takes some milliseconds of
    // long-double sampling.
    const long cases = std::max(1L, Cases() / 4);
    for (long k = 0; k < cases; ++k) {
        Rng r(first + k);
        Elem a, b;
        if (!FirstElem(r, Place(r), &a) || !SecondElem(r, a.ref, &b))
            continue;
        // Sample the shorter element against the longer one.
        const bool aShort = a.ref.Length() <= b.ref.Length();
        const Piece& sampled = aShort ? a.ref : b.ref;
        const Piece& other = aShort ? b.ref : a.ref;
        const auto contacts = Overlap(a.ref, b.ref) ? std::vector<contact_reference::Contact>()
                                                    : contact_reference::Contacts(sampled, other, 1e-9L);
        ++plain.cases;
        plain.contacts += static_cast<long>(contacts.size());
        for (int swap = 0; swap < 2; ++swap) {
            Elem& x = swap ? b : a;
            Elem& y = swap ? a : b;
            Check(false, x, y, contacts, sampled, other, first + k, plain);
            Check(true, x, y, contacts, sampled, other, first + k, alt);
        }
    }
    std::printf("%ld cases, %ld contacts; Elem_Intersect: %ld off the supports, %ld accepted off the elements, %ld "
                "missed; Elem_Intersect_Alt: %ld, %ld, %ld\n",
                plain.cases, plain.contacts, plain.offSupport, plain.offElement, plain.missed, alt.offSupport,
                alt.offElement, alt.missed);
    EXPECT_EQ(plain.failures(), 0);
    EXPECT_EQ(alt.failures(), 0);
}

}  // namespace intersect_contacts
