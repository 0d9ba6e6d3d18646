/*
 * Checks CProfile and Chain_Fit_Plane on small hand-made shapes whose results can be worked out on
 * paper. Rectangle fills a list with heap segments, and each test hands such lists to a profile or
 * straight to the plane fit. Who owns the elements changes on the way: after Assign the profile
 * has them, and after Detach the test must delete them itself.
 */
#include <gtest/gtest.h>

#include <cmath>

#include "contours/Profile.h"
#include "geometry/Arc_type.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"

namespace {

// The rectangle (0,0) (10,0) (10,5) (0,5) at height z, counter-clockwise or not.
void Rectangle(CGraphicElemList& l, double z, bool ccw, double raise = 0.0)
{
    // raise lifts the third corner alone, so with a value other than 0 the four corners no longer
    // share a plane.
    CVector c[4] = {CVector(0, 0, z), CVector(10, 0, z), CVector(10, 5, z + raise), CVector(0, 5, z)};
    for (int i = 0; i < 4; ++i) {
        // The clockwise branch walks the corners backwards from the same start: 0 to 3, 3 to 2, 2
        // to 1, 1 to 0.
        if (ccw)
            l.AddTail(new CSegment_type(c[i], c[(i + 1) % 4]));
        else
            l.AddTail(new CSegment_type(c[(4 - i) % 4], c[(7 - i) % 4]));
    }
}

}

TEST(ProfileTest, AssignTakesTheElementsAndComputesFlags)
{
    CGraphicElemList l;
    Rectangle(l, 2, true);
    CProfile p;
    p.Assign(l);
    l.RemoveAll();  // the caller empties its list; the profile owns the elements now
    EXPECT_EQ(p.GetCount(), 4);
    EXPECT_EQ(p.IsOpen(), 0);
    EXPECT_EQ(p.GetOrientation(), 1);
    // 10 + 5 + 10 + 5.
    EXPECT_NEAR(p.GetLength(), 30.0, 1e-12);
    CVector lo, hi;
    p.GetBox(&lo, &hi);
    EXPECT_NEAR(lo.z, 2.0, 1e-12);
    EXPECT_NEAR(hi.x, 10.0, 1e-12);

    CGraphicElemList cw;
    Rectangle(cw, 0, false);
    CProfile q;
    q.Assign(cw);
    EXPECT_EQ(q.GetOrientation(), -1);

    // Open: orientation 1 whatever the turn.
    CGraphicElemList open;
    open.AddTail(new CSegment_type(0, 0, 0, 10, 0, 0));
    open.AddTail(new CSegment_type(10, 0, 0, 10, -5, 0));
    CProfile r;
    r.Assign(open);
    EXPECT_EQ(r.IsOpen(), 1);
    EXPECT_EQ(r.GetOrientation(), 1);
    EXPECT_TRUE(r.AnyEndBelow(1));
    EXPECT_FALSE(r.AnyEndBelow(0));
    EXPECT_FALSE(r.AnyEndBelow(5));

    // One full circle is closed.
    CGraphicElemList circle;
    CArc_type* c = new CArc_type(CVector(1, 0, 0), CVector(0, 1, 0), CVector(-1, 0, 0));
    c->SetFullCircle();
    circle.AddTail(c);
    CProfile s;
    s.Assign(circle);
    EXPECT_EQ(s.IsOpen(), 0);
    EXPECT_FALSE(s.CheckOpen());
}

TEST(ProfileTest, TransformAndDetach)
{
    CGraphicElemList l;
    Rectangle(l, 0, true);
    // Kept to show that Transform moves the listed element itself, not a copy.
    CSegment_type* first = static_cast<CSegment_type*>(l.GetHead());
    {
        CProfile p;
        p.Assign(l);
        CMatrix44 m;
        m.SetTranslation(0, 0, 7);
        p.Transform(m);
        CVector lo, hi;
        p.GetBox(&lo, &hi);
        EXPECT_NEAR(lo.z, 7.0, 1e-12);
        EXPECT_NEAR(first->GetStart().z, 7.0, 1e-12);
        // Without this both the profile and the loop below would free the same segments.
        p.Detach();  // the elements survive the profile
        EXPECT_TRUE(p.IsEmpty());
    }
    EXPECT_NEAR(first->GetEnd().x, 10.0, 1e-12);
    // GetNext moves pos on before the element is deleted.
    for (POSITION pos = l.GetHeadPosition(); pos;)
        delete l.GetNext(pos);
}

TEST(ProfileTest, ChainFitPlane)
{
    CGraphicElemList flat, raised;
    Rectangle(flat, 5, true);
    Rectangle(raised, 5, true, 1.0);
    CVector p(0, 0, 0), n(0, 0, 0);
    // The result tells the cases apart: 3 for a flat chain, 2 for one off the plane, 1 for an
    // empty list.
    EXPECT_EQ(Chain_Fit_Plane(flat, &p, &n), 3);
    // Either direction of the normal is accepted.
    EXPECT_NEAR(std::fabs(n.z), 1.0, 1e-9);
    EXPECT_NEAR((CVector(3, 3, 5) - p).Dot(n), 0.0, 1e-9);  // the point lies on the plane
    EXPECT_EQ(Chain_Fit_Plane(raised, &p, &n), 2);
    CGraphicElemList empty;
    EXPECT_EQ(Chain_Fit_Plane(empty, &p, &n), 1);
    for (CGraphicElemList* l : {&flat, &raised})
        for (POSITION pos = l->GetHeadPosition(); pos;)
            delete l->GetNext(pos);
}
