// Random simple contours (star-shaped about a centre, some sides bulging arcs): shuffled and
// partly reversed, they chain back into one closed contour of the same length and area, and
// point containment agrees with a winding count. Seeded, so every run sees the same cases.
#include <random>

#include "ChainTestUtil.h"
#include "contours/ChainContain.h"
#include "contours/ChainElements.h"

namespace {

class Rng {
public:
    explicit Rng(unsigned seed) : m_Engine(seed) {}
    double Uniform(double a, double b) { return a + (b - a) * (m_Engine() / 4294967296.0); }
    int Below(int n) { return static_cast<int>(m_Engine() % static_cast<unsigned>(n)); }

private:
    std::mt19937 m_Engine;
};

double AngleBetween(const CVector& u, const CVector& v)
{
    return u.AngleTo(v);
}

// Sides of a star-shaped polygon about a random centre, counter-clockwise. A side may bulge
// outwards as an arc small enough to stay inside its wedge, so the contour stays simple.
std::vector<CGeometrie*> RandomStar(Rng& rng, CVector* centreOut)
{
    const CVector c(rng.Uniform(-50, 50), rng.Uniform(-50, 50), 0);
    const int n = 3 + rng.Below(10);
    std::vector<double> angles;
    for (;;) {
        angles.clear();
        for (int i = 0; i < n; ++i)
            angles.push_back(rng.Uniform(0, GEOM_2PI));
        std::sort(angles.begin(), angles.end());
        double minGap = GEOM_2PI, maxGap = 0;
        for (int i = 0; i < n; ++i) {
            const double gap = i + 1 < n ? angles[i + 1] - angles[i] : angles[0] + GEOM_2PI - angles[i];
            minGap = std::min(minGap, gap);
            maxGap = std::max(maxGap, gap);
        }
        if (minGap > 0.05 && maxGap < 0.9 * GEOM_PI)
            break;
    }
    std::vector<CVector> v;
    for (double a : angles) {
        const double r = rng.Uniform(2, 10);
        v.push_back(c + CVector(r * std::cos(a), r * std::sin(a), 0));
    }
    std::vector<CGeometrie*> sides;
    for (int i = 0; i < n; ++i) {
        const CVector a = v[i], b = v[(i + 1) % n];
        const CVector chord = b - a;
        const double alphaA = AngleBetween(chord, a - c);
        const double alphaB = AngleBetween(a - b, b - c);
        const double maxHalfSweep = std::min({0.5 * alphaA, 0.5 * alphaB, GEOM_PI / 6});
        if (rng.Below(2) == 0 || maxHalfSweep < 0.02) {
            sides.push_back(new CSegment_type(a, b));
            continue;
        }
        // Half sweep phi: sagitta s = c / 2 tan(phi / 2), outwards (right of travel).
        const double phi = rng.Uniform(0.01, maxHalfSweep);
        const double len = chord.Length();
        const double s = len / 2 * std::tan(phi / 2);
        const CVector out(chord.y / len, -chord.x / len, 0);
        sides.push_back(new CArc_type(a, (a + b) * 0.5 + out * s, b));
    }
    *centreOut = c;
    return sides;
}

// The contour sampled densely (arcs in 256 pieces), in the order of the list.
std::vector<CVector> Sample(const CGraphicElemList& l)
{
    std::vector<CVector> pts;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        CGeometrie* g = static_cast<CGeometrie*>(l.GetNext(pos));
        const int pieces = g->GetType() == 3 ? 256 : 1;
        for (int k = 0; k < pieces; ++k) {
            CVector p;
            g->GetPointAt(static_cast<double>(k) / pieces, &p);
            pts.push_back(p);
        }
    }
    return pts;
}

double SignedArea(const std::vector<CVector>& p)
{
    double a = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CVector& u = p[i];
        const CVector& w = p[(i + 1) % p.size()];
        a += u.x * w.y - w.x * u.y;
    }
    return a / 2;
}

// Winding number of the closed polygon about q.
int Winding(const std::vector<CVector>& p, const CVector& q)
{
    int w = 0;
    for (size_t i = 0; i < p.size(); ++i) {
        const CVector& a = p[i];
        const CVector& b = p[(i + 1) % p.size()];
        const double side = (b.x - a.x) * (q.y - a.y) - (q.x - a.x) * (b.y - a.y);
        if (a.y <= q.y) {
            if (b.y > q.y && side > 0)
                ++w;
        } else if (b.y <= q.y && side < 0) {
            --w;
        }
    }
    return w;
}

double DistanceToContour(const CGraphicElemList& l, const CVector& q)
{
    double best = GEOM_UNSET;
    for (POSITION pos = l.GetHeadPosition(); pos;) {
        CVector n;
        static_cast<CGeometrie*>(l.GetNext(pos))->NearestPoint(&q, &n);
        best = std::min(best, n.DistXY(q));
    }
    return best;
}

double Length(const CGraphicElemList& l)
{
    double s = 0;
    for (POSITION pos = l.GetHeadPosition(); pos;)
        s += static_cast<CGeometrie*>(l.GetNext(pos))->GetLength();
    return s;
}

// The sides shuffled into the container, each reversed when reverse says so.
template <class Reverse>
void Shuffled(Rng& rng, const std::vector<CGeometrie*>& sides, CGrElemTree& out, Reverse reverse)
{
    std::vector<CGeometrie*> copy;
    for (CGeometrie* g : sides)
        copy.push_back(g->Duplicate());
    for (size_t i = copy.size(); i > 1; --i)
        std::swap(copy[i - 1], copy[static_cast<size_t>(rng.Below(static_cast<int>(i)))]);
    for (CGeometrie* g : copy) {
        if (reverse())
            g->Reverse();
        out.AddTail(g);
    }
}

}  // namespace

TEST_F(ChainTest, RandomStarsChainBackAndContainmentAgrees)
{
    Rng rng(20240611);
    int points = 0, inside = 0, levelRays = 0;
    for (int shape = 0; shape < 300; ++shape) {
        CVector centre;
        const std::vector<CGeometrie*> sides = RandomStar(rng, &centre);
        CGraphicElemList original;
        for (CGeometrie* g : sides)
            original.AddTail(g);
        const double length = Length(original);
        const std::vector<CVector> outline = Sample(original);
        const double area = SignedArea(outline);
        ASSERT_GT(area, 0.0) << shape;
        SCOPED_TRACE(testing::Message() << "shape " << shape << ", " << sides.size() << " sides");

        // Shuffled and partly reversed: the in-place orderer joins them, the chainer closes them.
        CGrElemTree tree;
        Shuffled(rng, sides, tree, [&] { return rng.Below(3) == 0; });
        Chain_Reorder(tree);
        ASSERT_EQ(tree.GetCount(), static_cast<int>(sides.size()));
        EXPECT_EQ(Chain_Is_Connected(nullptr, tree), 1);
        EXPECT_FALSE(Chain_Is_Open3D(&tree));
        EXPECT_NEAR(Length(tree), length, 1e-9 * length);
        EXPECT_NEAR(std::fabs(SignedArea(Sample(tree))), area, 1e-6 * area);
        CProfileList profiles;
        Chain_Elements(tree, profiles, 0, 0, 0, 0, 0);
        ASSERT_EQ(profiles.GetCount(), 1);
        CProfile* p = ProfileAt(profiles, 0);
        EXPECT_EQ(p->GetCount(), static_cast<int>(sides.size()));
        EXPECT_EQ(p->IsOpen(), 0);
        EXPECT_NEAR(p->GetLength(), length, 1e-9 * length);
        const double chainedArea = SignedArea(Sample(*p));
        EXPECT_NEAR(std::fabs(chainedArea), area, 1e-6 * area);
        EXPECT_EQ(p->GetOrientation(), chainedArea > 0 ? 1 : -1);

        // Shuffled only (all one way round, either way): the chainer alone closes them.
        const bool clockwise = rng.Below(2) == 0;
        CGrElemTree loose;
        Shuffled(rng, sides, loose, [&] { return clockwise; });
        CProfileList direct;
        Chain_Elements(loose, direct, 0, 0, 0, 0, 0);
        ASSERT_EQ(direct.GetCount(), 1);
        CProfile* q = ProfileAt(direct, 0);
        EXPECT_EQ(q->GetCount(), static_cast<int>(sides.size()));
        EXPECT_EQ(Chain_Is_Connected(nullptr, *q), 1);
        EXPECT_NEAR(SignedArea(Sample(*q)), clockwise ? -area : area, 1e-6 * area);
        EXPECT_EQ(q->GetOrientation(), clockwise ? -1 : 1);

        // Random points, some level with a vertex (the ray passes through it), none nearer
        // than 0.1 to the contour: the point-on test of a segment (its end distances add up to
        // its length within 0.0005) accepts points up to about sqrt(0.00025 L) from it, 0.07
        // for the longest sides here, and a point on the contour counts as inside.
        CVector lo, hi;
        p->GetBox(&lo, &hi);
        std::vector<CVector> probes = {centre};
        for (int k = 0; k < 40; ++k)
            probes.emplace_back(rng.Uniform(lo.x - 1, hi.x + 1), rng.Uniform(lo.y - 1, hi.y + 1), 0);
        for (int k = 0; k < 12; ++k) {
            const CVector v = StartOf(p->GetAt(p->FindIndex(rng.Below(p->GetCount()))));
            probes.emplace_back(rng.Uniform(lo.x - 1, hi.x + 1), v.y, 0);
        }
        for (size_t k = 0; k < probes.size(); ++k) {
            const CVector& probe = probes[k];
            if (DistanceToContour(*p, probe) <= 0.1)
                continue;
            const bool expected = Winding(outline, probe) != 0;
            ++points;
            inside += expected;
            levelRays += k > 40;
            EXPECT_EQ(Chain_Contains_Point(*p, probe), expected) << probe.x << ", " << probe.y;
            EXPECT_EQ(Chain_Contains_Point(*q, probe), expected) << probe.x << ", " << probe.y;
        }
        DeleteProfiles(profiles);
        DeleteProfiles(direct);
        for (CGeometrie* g : sides)
            delete g;
    }
    // The cases are varied: many points on either side, many rays through vertices.
    EXPECT_GT(inside, points / 5);
    EXPECT_LT(inside, points * 4 / 5);
    EXPECT_GT(levelRays, 2000);
}
