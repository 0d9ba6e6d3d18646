// The hole dialog's element pick on the real graphic view: a click on a circle under a tool
// path takes the circle, a circle drawn in pieces is taken whole wherever it is clicked (a DXF
// circle comes as two half circles), and the middle button then ends the pick.
#include "PickFixture.h"

#include <algorithm>
#include <cmath>
#include <random>

#include "geometry/Arc_type.h"
#include "geometry/Segment_type.h"
#include "operations/tests/OperationTestKind.h"
#include "picking/PickHolePositions.h"

namespace pickfix {
namespace {

constexpr double kPiHoles = 3.14159265358979323846;

class PickHolesTest : public PickViewTest {
protected:
    // The circle of centre (cx, cy) and radius r drawn as n arcs from the angle a0 (degrees).
    std::vector<CArc_type*> Circle(double cx, double cy, double r, int n, double a0 = 0)
    {
        std::vector<CArc_type*> out;
        for (int i = 0; i < n; ++i) {
            auto at = [&](double k) {
                const double a = (a0 + 360.0 * (i + k) / n) * kPiHoles / 180;
                return CVector(cx + r * std::cos(a), cy + r * std::sin(a), 0);
            };
            out.push_back(Draw(new CArc_type(at(0), at(0.5), at(1))));
        }
        return out;
    }
    // A machining whose path runs over the drawing.
    CTestOperation* Machining(std::initializer_list<CGraphicElem*> moves)
    {
        auto* op = new CTestOperation(d->GetNewGroupNumber(), 5);
        op->machinable = 1;
        op->strategy = 0;
        for (CGraphicElem* e : moves)
            op->path->AddTail(e);
        d->m_Usinages.AddTail(op);
        return op;
    }
    CPickHolePositions* Start()
    {
        auto* p = new CPickHolePositions(d);
        d->SetCurrentTool(p);
        return p;
    }
    std::vector<CGraphicElem*> Picked(CPick* p)
    {
        std::vector<CGraphicElem*> v;
        for (POSITION pos = p->GetPicked().GetHeadPosition(); pos;)
            v.push_back(p->GetPicked().GetNext(pos)->GetElement());
        std::sort(v.begin(), v.end());
        return v;
    }
    static std::vector<CGraphicElem*> Sorted(std::vector<CArc_type*> arcs)
    {
        std::vector<CGraphicElem*> v(arcs.begin(), arcs.end());
        std::sort(v.begin(), v.end());
        return v;
    }
};

} // namespace

TEST_F(PickHolesTest, CirclesUnderToolPathsAreTakenWholeAndTheMiddleButtonEnds)
{
    // Two holes as a DXF brings them (two half circles each) and one drawn in three pieces;
    // a pocket's pass runs over the tops of the first two.
    const auto first = Circle(0, 0, 3, 2);
    const auto second = Circle(12, 0, 3, 2);
    const auto third = Circle(-12, 0, 2, 3, 30);
    Machining({new CSegment_type(CVector(-5, 3, 0), CVector(17, 3, 0))});
    CPickHolePositions* p = Start();

    // On the first circle's top, where the pass is drawn too: the circle, both halves.
    Click(0, 3);
    ASSERT_EQ(d->GetCurrentTool(), p);
    EXPECT_TRUE(p->GetPending().IsEmpty());
    EXPECT_EQ(Picked(p), Sorted(first));
    // On the second circle's bottom, away from the pass: the circle too.
    Click(12, -3);
    // On the third circle's joint of two pieces (both under the cursor): the circle, whole.
    const double joint = 30 * kPiHoles / 180;
    Click(-12 + 2 * std::cos(joint), 2 * std::sin(joint));
    EXPECT_TRUE(p->GetPending().IsEmpty());
    std::vector<CArc_type*> all = first;
    all.insert(all.end(), second.begin(), second.end());
    all.insert(all.end(), third.begin(), third.end());
    EXPECT_EQ(Picked(p), Sorted(all));

    // The middle button over nothing ends the pick: the completion receives every piece once.
    Mouse(WM_MBUTTONDOWN, Px(30, 20), MK_MBUTTON);
    EXPECT_EQ(Log().calls, 1);
    std::vector<CGraphicElem*> handed = Log().elements;
    std::sort(handed.begin(), handed.end());
    EXPECT_EQ(handed, Sorted(all));
}

// The pieces that continue an arc round its circle: a closed run from either piece, a run that
// stops at a gap, and arcs of another circle, radius or plane left out.
TEST_F(PickHolesTest, CircleContinuationsFollowTheCircleEndToEnd)
{
    const auto whole = Circle(0, 0, 5, 4, 10);
    const auto gapped = Circle(20, 0, 5, 4);
    // A gap: the third quarter of the second circle is gone.
    pool->geometry->RemoveAt(pool->geometry->Find(gapped[2]));
    // The same circle, its ends elsewhere; a smaller one; one in another plane.
    Draw(new CArc_type(CVector(5.0004, 0, 0), CVector(0, 5.0004, 0), CVector(-5.0004, 0, 0)));
    Draw(new CArc_type(CVector(4, 0, 0), CVector(0, 4, 0), CVector(-4, 0, 0)));
    auto* lifted = Draw(new CArc_type(CVector(5, 0, 3), CVector(0, 5, 3), CVector(-5, 0, 3)));
    std::vector<CArc_type*> out;
    for (size_t i = 0; i < whole.size(); ++i) {
        Hole_CircleContinuations(whole[i], pool->geometry, out);
        EXPECT_EQ(out.size(), 3u) << i;
        EXPECT_EQ(std::count(out.begin(), out.end(), whole[i]), 0) << i;
        EXPECT_EQ(std::count(out.begin(), out.end(), lifted), 0) << i;
    }
    // From the piece after the gap: the one that follows it, then the one before the gap
    // (reached from its start round the other way).
    Hole_CircleContinuations(gapped[3], pool->geometry, out);
    EXPECT_EQ(out, (std::vector<CArc_type*>{gapped[0], gapped[1]}));
    Hole_CircleContinuations(gapped[1], pool->geometry, out);
    EXPECT_EQ(out, (std::vector<CArc_type*>{gapped[0], gapped[3]}));
    delete gapped[2];
}

// Generated circles cut into two to six pieces at random angles, each piece run either way and
// the pieces listed in any order among arcs of other circles: from any piece, the pieces that
// continue it are exactly those of its run round the circle (all the others when the circle is
// whole; with pieces taken away, those up to the gaps), as the pieces' order round the circle
// says.
TEST_F(PickHolesTest, GeneratedCirclesInPiecesInAnyOrderAndDirection)
{
    std::mt19937 random(20261229);
    std::uniform_real_distribution<double> unit(0, 1);
    for (int round = 0; round < 200; ++round) {
        SCOPED_TRACE(round);
        const double cx = unit(random) * 200 - 100, cy = unit(random) * 200 - 100, r = 0.5 + unit(random) * 40;
        const int n = 2 + static_cast<int>(unit(random) * 5);
        std::vector<double> cuts;
        for (int i = 0; i < n; ++i)
            cuts.push_back(unit(random) * 2 * kPiHoles);
        std::sort(cuts.begin(), cuts.end());
        // A piece shorter than a few tolerances is no piece: cuts kept apart.
        bool close = false;
        for (int i = 0; i < n; ++i)
            close = close || std::fmod(cuts[(i + 1) % n] - cuts[i] + 2 * kPiHoles, 2 * kPiHoles) * r < 0.05;
        if (close)
            continue;
        auto point = [&](double a) { return CVector(cx + r * std::cos(a), cy + r * std::sin(a), 0); };
        CGrElemTree list;
        std::vector<CArc_type*> pieces(n);
        for (int i = 0; i < n; ++i) {
            double a = cuts[i], b = cuts[(i + 1) % n];
            if (b <= a)
                b += 2 * kPiHoles;
            const bool reversed = unit(random) < 0.5;
            pieces[i] = reversed ? new CArc_type(point(b), point((a + b) / 2), point(a))
                                 : new CArc_type(point(a), point((a + b) / 2), point(b));
        }
        // The other circles: the same centre with another radius, the same radius elsewhere.
        std::vector<CGraphicElem*> all(pieces.begin(), pieces.end());
        all.push_back(new CArc_type(CVector(cx + r * 1.2, cy, 0), CVector(cx, cy + r * 1.2, 0), CVector(cx - r * 1.2, cy, 0)));
        all.push_back(new CArc_type(point(0) + CVector(3 * r, 0, 0), point(kPiHoles / 2) + CVector(3 * r, 0, 0),
                                    point(kPiHoles) + CVector(3 * r, 0, 0)));
        std::shuffle(all.begin(), all.end(), random);
        // Some pieces taken away (none in one round of three).
        std::vector<bool> gone(n, false);
        if (round % 3)
            for (int i = 0; i < n; ++i)
                gone[i] = n > 2 && unit(random) < 0.3;
        for (CGraphicElem* e : all) {
            auto it = std::find(pieces.begin(), pieces.end(), e);
            if (it != pieces.end() && gone[it - pieces.begin()])
                continue;
            list.AddTail(e);
        }
        for (int i = 0; i < n; ++i) {
            if (gone[i])
                continue;
            // The run of piece i: its neighbours round the circle up to a gap.
            std::vector<CArc_type*> expected;
            for (int k = 1; k < n && !gone[(i + k) % n]; ++k)
                expected.push_back(pieces[(i + k) % n]);
            for (int k = 1; k < n && !gone[(i - k + n) % n]; ++k)
                if (std::find(expected.begin(), expected.end(), pieces[(i - k + n) % n]) == expected.end())
                    expected.push_back(pieces[(i - k + n) % n]);
            std::vector<CArc_type*> got;
            Hole_CircleContinuations(pieces[i], &list, got);
            std::sort(got.begin(), got.end());
            std::sort(expected.begin(), expected.end());
            EXPECT_EQ(got, expected) << "piece " << i << " of " << n;
        }
        list.RemoveAll();
        for (CGraphicElem* e : all)
            delete e;
    }
}

} // namespace pickfix
