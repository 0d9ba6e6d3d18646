/*
 * Checks who owns what among a geometry item, the machinings made from it and a machining that
 * repeats another: what they share, and what clearing or deleting one leaves to the others. The
 * group fixture builds the item first, then its machinings, and last turns one of them into a
 * dependent of the first. It has no destructor, so the tests that use it delete its objects
 * themselves. The remaining tests work on separate operations and cover the starting defaults, the
 * second path, the numbering within a group, the shown count and the drawing of the geometry.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <memory>

#include "contours/Attache.h"
#include "geometry/DoubleArray.h"
#include "geometry/Goto_type.h"
#include "geometry/Referentiel.h"
#include "geometry/Segment_type.h"
#include "geometry/Tech_infos_type.h"
#include "operations/OneUsinage.h"
#include "operations/tests/OperationTestKind.h"
#include "operations/tests/TestDocument.h"
#include "tools/DefUsi.h"

namespace {

// The modulo closes the contour: for i = 3 the end index is 4 % 4 = 0, so the last segment returns
// to the first corner. A call therefore adds four elements, a count the tests below rely on.
void AddSquareOneUsinage(CGrElemTree& tree, double side, double z)
{
    const CVector p[4] = {CVector(0, 0, z), CVector(side, 0, z), CVector(side, side, z), CVector(0, side, z)};
    for (int i = 0; i < 4; ++i)
        tree.AddTail(new CSegment_type(p[i], p[(i + 1) % 4]));
}

// Appends without clearing, so the count of a path that was empty equals n afterwards. The points
// step along X from 0 to n - 1.
void AddMoves(CGrElemTree& path, int n)
{
    for (int i = 0; i < n; ++i)
        path.AddTail(new CGoto_type(0, i, 0, 0, 100.0));
}

// A geometry item with every list filled, two machinings and a machining that repeats the
// first one.
struct GroupOneUsinage {
    // Plain pointers on purpose of the deletion test, which destroys these four in varying order;
    // whoever creates a group must delete all four.
    CTestOperation* item;
    CTestOperation* first;
    CTestOperation* second;
    CTestOperation* dependent;

    GroupOneUsinage()
    {
        item = new CTestOperation(3, 5);
        AddSquareOneUsinage(*item->geometry, 10, -5);
        AddSquareOneUsinage(*item->secondContour, 10, 0);
        item->walls->AddTail(new CSegment_type(CVector(0, 0, -5), CVector(0, 0, 0)));
        item->sweptSection = new CGrElemTree;
        item->sweptSection->AddTail(new CSegment_type(CVector(0, 0, 0), CVector(1, -5, 0)));
        // One draft entry for each of the four sides of the square, so the three draft lists run
        // parallel to the geometry.
        for (int i = 0; i < 4; ++i) {
            item->draftAngles->Add(0.1 * i);
            item->draftTypes->Add(static_cast<BYTE>(i));
            item->draftOverlaps->Add("10%");
        }
        item->tabs = new CAttacheList;
        item->tabs->AddTail(new COneAttache(10, 2, 0, 0));
        first = Machining(1);
        second = Machining(2);
        dependent = Machining(3);
        // Must come after both machinings exist: it replaces the path and definition that
        // Machining just gave the dependent with those of the first.
        dependent->CopyAsDependent(first);
    }
    // Makes a machining of the item with a definition of its own, three path moves and one link
    // move. The definition is also entered in the item's list, where CopyAsDependent later
    // redirects the entry of a dependent.
    CTestOperation* Machining(int order)
    {
        auto* m = static_cast<CTestOperation*>(item->NewMachining(new CDefUsi, order));
        item->definitions.AddTail(m->GetDefUsi());
        m->strategy = 0;
        AddMoves(*m->path, 3);
        m->linkMoves.AddTail(new CGoto_type(1, 0, 0, 10, 0.0));
        return m;
    }
};

} // namespace

TEST(OneUsinage, BothConstructorsStartFromTheSameDefaults)
{
    CTestOperation item(4, 5);
    CTestOperation machining(item, 1, 5);
    for (COneUsinage* op : {static_cast<COneUsinage*>(&item), static_cast<COneUsinage*>(&machining)}) {
        SCOPED_TRACE(op == &item ? "item" : "machining");
        EXPECT_EQ(op->time, -1.0);
        // In a 4 x 4 matrix stored as 16 numbers the indices 0, 5, 10 and 15 are the diagonal, so
        // this expects the identity.
        for (int i = 0; i < 16; ++i)
            EXPECT_EQ(op->placement.m[i], (i % 5 == 0) ? 1.0 : 0.0);
        EXPECT_EQ(op->GetState(), 0);
        EXPECT_EQ(op->materialSide, 1);
        EXPECT_EQ(op->machinable, 1);
        EXPECT_EQ(op->colour, 0);
        EXPECT_EQ(op->attributes.GetColor(), -1);
        EXPECT_EQ(op->attributes.GetLayer(), -1);
        EXPECT_EQ(op->attributes.GetLineStyle(), -1);
        EXPECT_TRUE(op->attributes.IsVisible());
        EXPECT_EQ(op->attributes.GetReferential(), nullptr);
        EXPECT_EQ(op->dependence, 0);
        EXPECT_NE(op->path, nullptr);
        EXPECT_TRUE(op->path->IsEmpty());
        EXPECT_EQ(op->secondPath, nullptr);
        EXPECT_STREQ(op->GetRuntimeClass()->m_lpszClassName, "COneUsinage");
    }
    // The item owns fresh lists; the machining takes the item's as they are.
    EXPECT_EQ(item.machinedGeometry, item.geometry);
    EXPECT_EQ(item.machinedSecondContour, item.secondContour);
    EXPECT_NE(item.walls, nullptr);
    EXPECT_EQ(machining.geometry, item.geometry);
    EXPECT_EQ(machining.draftTypes, item.draftTypes);
    // Unlike the geometry lists, the path is not taken over from the item: a machining starts with
    // an empty one of its own.
    EXPECT_NE(machining.path, item.path);
    EXPECT_EQ(machining.orderNumber, 1);
    EXPECT_EQ(item.orderNumber, 0);
    EXPECT_STREQ(COneUsinage::GetThisClass()->m_lpszClassName, "COneUsinage");
    EXPECT_EQ(COneUsinage::GetThisClass()->m_pBaseClass, RUNTIME_CLASS(CObject));
}

TEST(OneUsinage, KindsShareOneRunTimeClassAndDifferByKind)
{
    CTestOperation holes(0, KIND_HOLES), pool(0, KIND_GEOMETRY_POOL);
    EXPECT_EQ(holes.GetRuntimeClass(), pool.GetRuntimeClass());
    EXPECT_NE(holes.GetKind(), pool.GetKind());
}

// Every order of deleting an item, its two machinings and a dependent machining runs clean
// (under the sanitiser build too), and what each deletion leaves stays whole.
TEST(OneUsinage, AnyDeletionOrderFreesEachListOnce)
{
    // Has to start sorted, because next_permutation stops after the last ordering in sequence;
    // from here it runs through all 4! = 24.
    std::array<int, 4> order = {0, 1, 2, 3};
    int orders = 0;
    do {
        // A fresh group for each order, since the loop below deletes all four objects.
        GroupOneUsinage g;
        COneUsinage* ops[4] = {g.item, g.first, g.second, g.dependent};
        CGrElemTree* sharedPath = g.first->path;
        // Kept aside so that the first machining's definition can still be compared after the
        // dependent is gone.
        CDefUsi* sharedDef = g.first->GetDefUsi();
        EXPECT_EQ(g.dependent->path, sharedPath);
        EXPECT_EQ(g.dependent->GetDefUsi(), sharedDef);
        bool itemGone = false, firstGone = false;
        for (int k : order) {
            COneUsinage* op = ops[k];
            delete op;
            // The flags stop the checks below from reading an object already deleted. In the order
            // 1, 0, 2, 3, for example, the item is checked only after the first deletion.
            itemGone |= k == 0;
            firstGone |= k == 1;
            // The machinings hold the item's own list pointers, so deleting one must not empty or
            // free them while the item lives.
            if (!itemGone) {
                EXPECT_EQ(g.item->geometry->GetCount(), 4);
                EXPECT_EQ(g.item->secondContour->GetCount(), 4);
                EXPECT_EQ(g.item->walls->GetCount(), 1);
                EXPECT_EQ(g.item->sweptSection->GetCount(), 1);
                EXPECT_EQ(g.item->draftAngles->GetCount(), 4);
                EXPECT_EQ(g.item->draftTypes->GetSize(), 4);
                EXPECT_EQ(g.item->draftOverlaps->GetSize(), 4);
                EXPECT_EQ(g.item->tabs->GetCount(), 1);
            }
            // The path and definition must outlive the item, the second machining and the
            // dependent, for as long as the first machining exists.
            if (!firstGone) {
                EXPECT_EQ(g.first->path->GetCount(), 3);
                EXPECT_EQ(g.first->GetDefUsi(), sharedDef);
            }
        }
        ++orders;
    } while (std::next_permutation(order.begin(), order.end()));
    EXPECT_EQ(orders, 24);
}

TEST(OneUsinage, CopyAsDependentSharesPathAndDefinition)
{
    GroupOneUsinage g;
    EXPECT_EQ(g.dependent->dependence, 1);
    // The group number is the item's, 3 from its constructor, while the dependence is the order
    // number of the machining repeated, here 1.
    EXPECT_EQ(g.dependent->group, 3);
    // The dependent's own definition went; its entry of the list names the shared one.
    int shared = 0;
    // Each comparison adds 0 or 1. The entries of the first and the dependent match and that of
    // the second does not, giving 2 out of 3.
    for (POSITION pos = g.item->definitions.GetHeadPosition(); pos;)
        shared += g.item->definitions.GetNext(pos) == g.first->GetDefUsi();
    EXPECT_EQ(shared, 2);
    EXPECT_EQ(g.item->definitions.GetCount(), 3);
    delete g.dependent;
    delete g.second;
    delete g.first;
    delete g.item;
}

TEST(OneUsinage, ClearToolpathOfADependentEmptiesOnlyItsLinkMoves)
{
    GroupOneUsinage g;
    // Makes sure there is a link move to remove, so the check for an empty list cannot pass by
    // itself.
    g.dependent->linkMoves.AddTail(new CGoto_type(0, 1, 1, 1, 0.0));
    g.dependent->ClearToolpath();
    EXPECT_TRUE(g.dependent->linkMoves.IsEmpty());
    EXPECT_EQ(g.first->path->GetCount(), 3);
    EXPECT_EQ(g.first->linkMoves.GetCount(), 1);

    // An independent machining empties its link moves and its path, keeping the path tree.
    CGrElemTree* tree = g.first->path;
    g.first->ClearToolpath();
    EXPECT_TRUE(g.first->linkMoves.IsEmpty());
    EXPECT_EQ(g.first->path, tree);
    EXPECT_TRUE(tree->IsEmpty());
    delete g.dependent;
    delete g.first;
    delete g.second;
    delete g.item;
}

// A damaged file can make a machining repeat one of order number 0: it then has no dependence
// number yet shares the path and definition, and going must leave both to the one repeated.
TEST(OneUsinage, RepeatingAMachiningOfOrderZeroStillShares)
{
    GroupOneUsinage g;
    // Set before the copy, because the dependence number is taken from the order number of the
    // machining repeated.
    g.second->orderNumber = 0;
    CTestOperation* repeat = g.Machining(4);
    repeat->CopyAsDependent(g.second);
    EXPECT_EQ(repeat->dependence, 0);
    repeat->ClearToolpath();
    // With a dependence of 0 the repeat looks independent by number alone, yet clearing it must
    // not empty the path it shares.
    EXPECT_EQ(g.second->path->GetCount(), 3);
    delete repeat;
    EXPECT_EQ(g.second->path->GetCount(), 3);
    // (Its definition, freed twice before, is checked by the sanitizer build.)
    delete g.dependent;
    delete g.first;
    delete g.second;
    delete g.item;
}

TEST(OneUsinage, ASecondPathIsFreedOnceWhetherItIsThePathOrATreeOfItsOwn)
{
    CTestOperation item(1, 5);
    // Declared after the item, so these are destroyed before it, while the lists they share still
    // exist.
    CTestOperation same(item, 1, 5), own(item, 2, 5);
    same.strategy = own.strategy = 0;
    AddMoves(*same.path, 2);
    // Here the second path is an alias of the path, so freeing both pointers separately would
    // release one tree twice.
    same.secondPath = same.path;
    AddMoves(*own.path, 2);
    own.secondPath = new CGrElemTree;
    AddMoves(*own.secondPath, 4);
    same.ClearToolpath();
    own.ClearToolpath();
    EXPECT_EQ(same.secondPath, nullptr);
    EXPECT_EQ(own.secondPath, nullptr);
    EXPECT_TRUE(same.path->IsEmpty());
    // Both again, then left to the destructors.
    AddMoves(*same.path, 2);
    same.secondPath = same.path;
    own.secondPath = new CGrElemTree;
    AddMoves(*own.secondPath, 1);
}

TEST(OneUsinage, GroupNextOrderFollowsTheLastOperationOfTheGroupInTheList)
{
    CTestDocument doc;
    // With no operation in the group the next number is 0, which is the number an item carries.
    EXPECT_EQ(Group_Next_Order(2), 0);
    auto* item = new CTestOperation(2, 5);
    doc.Add(item);
    EXPECT_EQ(Group_Next_Order(2), 1);
    const int orders[] = {3, 1, 2};
    for (int n : orders) {
        auto* m = new CTestOperation(*item, n, 5);
        m->strategy = 0;
        doc.Add(m);
    }
    doc.Add(new CTestOperation(7, 5));
    EXPECT_EQ(Group_Next_Order(2), 3);  // the last of group 2 is number 2, not the largest 3
    // Group 7 holds only its item, number 0, so the next is 1; group 5 has no operation and gives
    // 0.
    EXPECT_EQ(Group_Next_Order(7), 1);
    EXPECT_EQ(Group_Next_Order(5), 0);
}

TEST(OneUsinage, ShownCountSwitchesTheSolidToolOff)
{
    CTestOperation op(0, 5);
    // Runs from both starting values, so the switch is shown to be cleared and not merely toggled.
    for (BYTE before : {0, 1}) {
        op.solidTool = before;
        op.SetShownCount(7);
        EXPECT_EQ(op.shownCount, 7u);
        EXPECT_EQ(op.solidTool, 0);
    }
}

TEST(OneUsinage, DrawGeometryCopiesTheItemsListsThroughItsWorkPlane)
{
    CTestOperation item(1, 5);
    AddSquareOneUsinage(*item.geometry, 10, -5);
    AddSquareOneUsinage(*item.secondContour, 10, 0);
    item.walls->AddTail(new CSegment_type(CVector(0, 0, -5), CVector(0, 0, 0)));
    CReferentiel plane;
    CMatrix44 up;
    up.SetTranslation(0, 0, 100);
    plane.SetPlacement(up);
    item.attributes.SetReferential(&plane);
    CMatrix44 right;
    right.SetTranslation(7, 0, 0);
    CGrElemTree target;
    item.DrawGeometry(&target, &right);
    // Four bottom segments, four top segments and one wall. The first start point (0, 0, -5) is
    // raised by 100 through the work plane and moved by 7 through the matrix passed in, giving X 7
    // and Z 95.
    ASSERT_EQ(target.GetCount(), 9);
    const CVector p = Elem_StartPoint(*static_cast<CGeometrie*>(target.GetHead()));
    EXPECT_NEAR(p.x, 7, 1e-12);
    EXPECT_NEAR(p.z, 95, 1e-12);
    // Empties the target so that the final check covers just the three calls that must draw
    // nothing.
    DeleteElems(&target);
    // Nothing for a hidden work plane, a disabled item or a machining.
    plane.GetAttributes().SetVisible(false);
    item.DrawGeometry(&target, &right);
    // The plane is made visible again, so the next call draws nothing because of the disabled
    // state alone.
    plane.GetAttributes().SetVisible(true);
    item.state = USI_STATE_DISABLED;
    item.DrawGeometry(&target, &right);
    item.state = USI_STATE_NORMAL;
    CTestOperation machining(item, 1, 5);
    machining.strategy = 0;
    machining.DrawGeometry(&target, &right);
    EXPECT_TRUE(target.IsEmpty());
}
