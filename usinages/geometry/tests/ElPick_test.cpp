/*
 * Exercises picks: an element chosen at a point, with an optional owning operation, a second
 * element and a portion given by two parameters. Placing clones the picked geometry once and
 * re-expresses it in the frame asked for; trimming cuts new elements from the portion. Frames,
 * elements and operations are handed to the picks as plain addresses, so they must outlive them.
 * Trimmed elements, remainders and dimensions belong to the caller, while a placed element stays
 * with its pick.
 */
#include <gtest/gtest.h>

#include <memory>

#include "ElemTestUtil.h"
#include "base/collections.h"
#include "geometry/Arc_type.h"
#include "geometry/Dimension_type.h"
#include "geometry/ElPick.h"
#include "geometry/Matrix44.h"
#include "geometry/Segment_type.h"
#include "geometry/Text_type.h"
#include "geometry/Referentiel.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"

namespace {

// Returns a copy of the position, so the value stays good when a later call places the pick
// elsewhere. The cast is unchecked and relies on the placed geometry being a point.
CVector Placed(ElPick& p, CReferentiel* plane)
{
    return static_cast<CPoint_type*>(p.GetPlacedGeometry(plane))->GetPosition();
}

// A work plane moved by a translation.
void MoveFrame(CReferentiel& frame, double x, double y, double z)
{
    CMatrix44 m;
    m.SetTranslation(x, y, z);
    frame.SetPlacement(m);
}

class TestOperation : public CTestOperation {
public:
    explicit TestOperation(int kind) : CTestOperation(0, kind) {}
};

} // namespace

TEST(ElPick, FramesComeFromTheOwnerWhereItHasItsOwn)
{
    CReferentiel elemFrame, opFrame;
    CSegment_type seg(CVector(0, 0, 0), CVector(10, 0, 0));
    seg.GetAttributes().SetReferential(&elemFrame);
    TestOperation profile(5), pool(7);
    profile.attributes.SetReferential(&opFrame);
    pool.attributes.SetReferential(&opFrame);

    // Both picks share element, owner and kind 5; the flag alone decides whose frame the pick
    // point gets, the element's at 0 and the operation's at 1.
    profile.machinable = 0;
    ElPick plain(&seg, &profile, 1, 0, 0);
    EXPECT_EQ(plain.GetPickPoint().GetAttributes().GetReferential(), &elemFrame);
    profile.machinable = 1;
    ElPick own(&seg, &profile, 1, 0, 0);
    EXPECT_EQ(own.GetPickPoint().GetAttributes().GetReferential(), &opFrame);

    // The placed clone takes the owner's frame, except in the geometry pool, and is then
    // re-expressed in the asked one.
    MoveFrame(opFrame, 0, 100, 0);
    // The frames move after plain was built, so its values show that placing reads them at call
    // time: start y = 0 + 100 = 100. For inPool the start is (20,0) through elemFrame, and seen
    // from opFrame (20 - 0, 0 - 100) = (20,-100).
    MoveFrame(elemFrame, 20, 0, 0);
    CGraphicElem* placed = plain.GetPlacedElem(nullptr);
    EXPECT_EQ(placed->GetAttributes().GetReferential(), nullptr);
    EXPECT_DOUBLE_EQ(static_cast<CSegment_type*>(placed)->GetStart().y, 100);
    ElPick inPool(&seg, &pool, 1, 0, 0);
    placed = inPool.GetPlacedElem(&opFrame);
    EXPECT_EQ(placed->GetAttributes().GetReferential(), &opFrame);
    EXPECT_DOUBLE_EQ(static_cast<CSegment_type*>(placed)->GetStart().x, 20);
    EXPECT_DOUBLE_EQ(static_cast<CSegment_type*>(placed)->GetStart().y, -100);
    EXPECT_EQ(seg.GetAttributes().GetReferential(), &elemFrame);  // the picked element is untouched
    EXPECT_DOUBLE_EQ(seg.GetStart().x, 0);
    // A work plane is its own placed element; an element that is not a contour element has none.
    ElPick framePick(&opFrame, &pool, 0, 0, 0);
    // The frame itself comes back, not a clone, so the result must not be deleted or altered like
    // a copy.
    EXPECT_EQ(framePick.GetPlacedElem(nullptr), &opFrame);
    CText_type text;
    ElPick textPick(&text, &pool, 0, 0, 0);
    EXPECT_EQ(textPick.GetPlacedElem(nullptr), nullptr);
}

TEST(ElPick, CopyStartsWithFreshParametersAndNoCache)
{
    CSegment_type seg(CVector(0, 0, 0), CVector(10, 0, 0));
    CSegment_type other(CVector(0, 1, 0), CVector(10, 1, 0));
    TestOperation pool(7), profile(5);
    ElPick pick(&seg, &other, 3, 0, 0, 2);
    EXPECT_EQ(pick.m_StartParam, 0.0);
    EXPECT_EQ(pick.m_EndParam, 1.0);
    EXPECT_EQ(pick.GetSecondElement(), &other);
    pick.SetOwner(&pool);
    pick.SetSecond(&other, &profile);
    pick.m_StartParam = 0.25;
    pick.m_EndParam = 0.75;
    CReferentiel a, b;
    MoveFrame(a, -100, 0, 0);
    MoveFrame(b, 0, -50, 0);
    CGraphicElem* cached = pick.GetPlacedElem(&a);
    ASSERT_NE(cached, nullptr);
    // One clone serves a and b, so coordinates read through cached belong to the frame asked last.
    EXPECT_EQ(pick.GetPlacedElem(&b), cached);  // copied once
    // The point picked at x = 3 is seen from a frame whose origin lies at -100: 3 - (-100) = 103.
    EXPECT_DOUBLE_EQ(Placed(pick, &a).x, 103);

    ElPick copy(pick);
    EXPECT_EQ(copy.m_StartParam, 0.0);
    EXPECT_EQ(copy.m_EndParam, 1.0);
    EXPECT_EQ(copy.GetSecondElement(), &other);
    EXPECT_EQ(copy.GetSecondOwner(), &profile);
    EXPECT_EQ(copy.GetOwner(), &pool);
    EXPECT_EQ(copy.GetElement(), &seg);
    EXPECT_EQ(copy.GetPickPoint().GetKind(), 2);
    // The copy places anew.
    CGraphicElem* own = copy.GetPlacedElem(&b);
    // pick still holds its clone here, so a different address proves that the copy made its own.
    EXPECT_NE(own, cached);
    EXPECT_DOUBLE_EQ(static_cast<CSegment_type*>(own)->GetStart().y, 50);
    EXPECT_DOUBLE_EQ(Placed(copy, &b).y, 50);
    EXPECT_DOUBLE_EQ(Placed(copy, &b).x, 3);

    // cached is not read again after this; placing rebuilds from the source and gives 0 - (-50) =
    // 50.
    pick.FreeCache();
    EXPECT_DOUBLE_EQ(Placed(pick, &b).y, 50);

    // The pick point given in another work plane is converted into its own.
    pick.SetPickPoint(CVector(1, 2, 0), &a);
    // x = 1 in a frame at -100 is 1 - 100 = -99. The next line gives y = 2 + 50 = 52, which would
    // fail if the point placed before the change were reused.
    EXPECT_DOUBLE_EQ(pick.GetPickPoint().GetPosition().x, -99);
    EXPECT_DOUBLE_EQ(Placed(pick, &b).y, 52);

    ElPick none;
    EXPECT_EQ(none.GetElement(), nullptr);
    EXPECT_EQ(none.GetSecondElement(), nullptr);
    EXPECT_EQ(none.m_EndParam, 1.0);
    EXPECT_EQ(none.GetPickPoint().GetPosition().x, GEOM_UNSET);
}

TEST(ElPick, DimensionsFromPicks)
{
    FakeDocument doc;
    CSegment_type seg(CVector(0, 0, 0), CVector(10, 0, 0));
    CText_type text;
    CArc_type circle;
    circle.SetCircle(CVector(5, 0, 0), CVector(0, 0, 0), CVector(0, 0, 1));

    CTypedPtrList<CPtrList, ElPick*> picks;
    // Picks go on the heap because CreateDimensionFromPicks can take one off the list, as it does
    // with the text's; those left are deleted at the end.
    picks.AddTail(new ElPick(&text, 0, 1, 1, 0, 0));
    picks.AddTail(new ElPick(&seg, 0, 4, 0, 0, 0));
    bool made = false;
    std::unique_ptr<CDimension_type> d(CreateDimensionFromPicks(&picks, CVector(5, 10, 0), &made));
    ASSERT_TRUE(made);
    EXPECT_EQ(picks.GetCount(), 1);  // the text's pick is gone
    d->Compute(CVector(5, 10, 0), true);
    EXPECT_DOUBLE_EQ(d->GetValue(), 10);
    EXPECT_EQ(d->GetAttributes().GetLayer(), -1);

    // A pick snapped to an end makes nothing; an arc and a point make a distance.
    ElPick* end = new ElPick(&seg, 0, 10, 0, 0, 3);
    CTypedPtrList<CPtrList, ElPick*> one;
    one.AddTail(end);
    EXPECT_EQ(CreateDimensionFromPicks(&one, CVector(0, 0, 0), &made), nullptr);
    // made is still true from the first call, so this also shows that the flag is written when
    // nothing is made.
    EXPECT_FALSE(made);

    CTypedPtrList<CPtrList, ElPick*> two;
    two.AddTail(new ElPick(nullptr, 0, 20, 0, 0, 0));
    two.AddTail(new ElPick(&circle, 0, 5, 0, 0, 0));
    std::unique_ptr<CDimension_type> p(CreateDimensionFromPicks(&two, CVector(12, 10, 0), &made));
    ASSERT_TRUE(made);
    p->Compute(CVector(12, 10, 0), true);
    // The circle of radius 5 about the origin gives 20 - 5 = 15; its far side would give 25.
    EXPECT_NEAR(p->GetValue(), 15, 1e-9);  // from (20, 0) to the nearer side of the circle

    for (auto* l : {&picks, &one, &two})
        while (!l->IsEmpty())
            delete l->RemoveHead();
}

TEST(ElPick, PortionsTrimsAndRemainders)
{
    CSegment_type seg(CVector(0, 0, 0), CVector(8, 0, 0));
    // The typed null selects the constructor that takes an owner, since a second element can stand
    // in the same place.
    ElPick pick(&seg, static_cast<COneUsinage*>(nullptr), 1, 0, 0);
    EXPECT_FALSE(pick.HasTrim());
    EXPECT_EQ(pick.GetTrimmedCopy(), nullptr);
    pick.m_StartParam = 0.25;
    // On a segment 8 long the portion runs from 0.25 * 8 = 2 to 0.5 * 8 = 4, leaving 0-2 and 4-8
    // as remainders.
    pick.m_EndParam = 0.5;
    ASSERT_TRUE(pick.HasTrim());

    // Copy keeps the portion; the copy constructor does not.
    ElPick kept;
    kept.Copy(pick);
    EXPECT_EQ(kept.m_StartParam, 0.25);
    EXPECT_EQ(kept.m_EndParam, 0.5);
    std::unique_ptr<ElPick> clone(pick.Clone());
    EXPECT_TRUE(clone->HasTrim());
    EXPECT_FALSE(ElPick(pick).HasTrim());

    auto ends = [](CGraphicElem* e) {
        double x1, y1, z1, x2, y2, z2;
        static_cast<CGeometrie*>(e)->GetStartPoint(x1, y1, z1);
        static_cast<CGeometrie*>(e)->GetEndPoint(x2, y2, z2);
        return std::make_pair(x1, x2);
    };
    std::unique_ptr<CGraphicElem> trimmed(pick.GetTrimmedCopy());
    ASSERT_NE(trimmed, nullptr);
    EXPECT_NEAR(ends(trimmed.get()).first, 2, 1e-9);
    EXPECT_NEAR(ends(trimmed.get()).second, 4, 1e-9);
    std::unique_ptr<CGraphicElem> result(pick.CreateResultElem());
    EXPECT_NEAR(ends(result.get()).second, 4, 1e-9);

    CGraphicElem *before = nullptr, *after = nullptr;
    pick.GetTrimRemainders(&before, &after);
    std::unique_ptr<CGraphicElem> b(before), a(after);
    ASSERT_TRUE(before && after);
    EXPECT_NEAR(ends(before).first, 0, 1e-9);
    EXPECT_NEAR(ends(before).second, 2, 1e-9);
    EXPECT_NEAR(ends(after).first, 4, 1e-9);
    EXPECT_NEAR(ends(after).second, 8, 1e-9);

    // A remainder at a whole-element end is none.
    pick.m_StartParam = 0;
    // before still holds the first call's address, owned by b, so the null below must have been
    // written by this call. after is another new element and needs its own owner.
    pick.GetTrimRemainders(&before, &after);
    std::unique_ptr<CGraphicElem> a2(after);
    EXPECT_EQ(before, nullptr);
    EXPECT_NE(after, nullptr);

    // A portion 0-0 is a hidden point at the origin.
    pick.m_EndParam = 0;
    std::unique_ptr<CGraphicElem> dot(pick.GetTrimmedCopy());
    auto* pt = dynamic_cast<CPoint_type*>(dot.get());
    ASSERT_NE(pt, nullptr);
    EXPECT_EQ(pt->GetKind(), 15);
    EXPECT_EQ(pt->GetPosition().x, 0);
}

TEST(ElPick, ClosedElementRoundToTheSamePointIsWhole)
{
    CArc_type circle(CVector(5, 0, 0), CVector(5, 0, 0), 1, CVector(0, 0, 0));
    circle.SetFullCircle();
    ASSERT_TRUE(circle.IsClosed());
    ElPick pick(&circle, static_cast<COneUsinage*>(nullptr), 5, 0, 0);
    pick.m_StartParam = 0.3;
    pick.m_EndParam = 0.3004;
    // Parameters 0.0004 apart on a closed element count as a full turn back to the start, hence
    // the whole; 0.001 apart is a short portion.
    EXPECT_FALSE(pick.HasTrim());
    pick.m_EndParam = 0.301;
    EXPECT_TRUE(pick.HasTrim());

    // A text is no contour element: no portion and no result.
    CText_type text;
    ElPick onText(&text, static_cast<COneUsinage*>(nullptr), 0, 0, 0);
    onText.m_StartParam = 0.2;
    EXPECT_FALSE(onText.HasTrim());
    EXPECT_EQ(onText.CreateResultElem(), nullptr);
}
