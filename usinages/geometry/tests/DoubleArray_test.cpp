/*
 * Checks a growing array of doubles through its count, its capacity and its values. Add and
 * InsertAt enlarge a full buffer by ten places, SetSize and Init set the size directly, and places
 * that come into use without a value must read as zero. Values copies the used part into a vector
 * so that whole contents can be compared. The last tests separate CopyFrom, which keeps a longer
 * target's tail, from assignment, which takes over the source's length.
 */
#include "geometry/DoubleArray.h"

#include <gtest/gtest.h>

namespace {

std::vector<double> Values(const CDoubleArray& a)
{
    std::vector<double> v;
    for (int i = 0; i < a.GetCount(); ++i)
        v.push_back(a.ElementAt(i));
    return v;
}

TEST(DoubleArray, GrowsByTen)
{
    CDoubleArray a;
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 0);
    // Add returns the new count, not the index of the value.
    for (int i = 0; i < 10; ++i)
        EXPECT_EQ(a.Add(i), i + 1);
    EXPECT_EQ(a.GetCapacity(), 10);
    EXPECT_EQ(a.Add(10), 11);
    EXPECT_EQ(a.GetCapacity(), 20);
    for (int i = 0; i < 11; ++i)
        EXPECT_EQ(a.ElementAt(i), i);
    // Shrinking lowers the count and keeps the buffer of 20.
    a.SetSize(3);
    EXPECT_EQ(a.GetCount(), 3);
    EXPECT_EQ(a.GetCapacity(), 20);
    EXPECT_EQ(*a.GetPtr(2), 2);
}

TEST(DoubleArray, SetSizeGivesZeroedNewValues)
{
    CDoubleArray a;
    a.Add(5);
    // A size beyond the capacity of 10 allocates exactly 15 places, without the step of ten used
    // by Add.
    a.SetSize(15);
    EXPECT_EQ(a.GetCapacity(), 15);
    EXPECT_EQ(a.ElementAt(0), 5);
    for (int i = 1; i < 15; ++i)
        EXPECT_EQ(a.ElementAt(i), 0) << i;

    // Growing back inside the buffer does not bring old values or the unzeroed part of a
    // grown buffer back.
    CDoubleArray b;
    // Eleven additions leave a buffer of 20 with old values in places 2 to 10, which the shrink
    // and regrowth below would expose if SetSize did not clear them.
    for (int i = 0; i < 11; ++i)
        b.Add(i + 1);
    b.SetSize(2);
    b.SetSize(18);
    EXPECT_EQ(b.GetCapacity(), 20);
    EXPECT_EQ(b.ElementAt(1), 2);
    for (int i = 2; i < 18; ++i)
        EXPECT_EQ(b.ElementAt(i), 0) << i;

    // A negative size counts as zero.
    b.SetSize(-4);
    EXPECT_EQ(b.GetCount(), 0);
}

TEST(DoubleArray, InitGivesZeroedCapacity)
{
    CDoubleArray a;
    a.Add(3);
    // Init drops the value already held; the SetSize below then uncovers the four places without
    // reallocating.
    a.Init(4);
    EXPECT_EQ(a.GetCount(), 0);
    EXPECT_EQ(a.GetCapacity(), 4);
    a.SetSize(4);
    EXPECT_EQ(Values(a), (std::vector<double>{0, 0, 0, 0}));
}

TEST(DoubleArray, InsertAt)
{
    CDoubleArray a;
    a.Add(1);
    a.Add(2);
    a.InsertAt(0, 9);
    EXPECT_EQ(Values(a), (std::vector<double>{9, 1, 2}));

    // count + 1 == capacity, and a full buffer that must grow.
    CDoubleArray b;
    b.Init(3);
    b.Add(1);
    b.Add(2);
    b.InsertAt(1, 7);
    EXPECT_EQ(Values(b), (std::vector<double>{1, 7, 2}));
    EXPECT_EQ(b.GetCapacity(), 3);
    // The buffer of 3 is full, so it grows by ten to 13 before the values move up.
    b.InsertAt(0, 8);
    EXPECT_EQ(Values(b), (std::vector<double>{8, 1, 7, 2}));
    EXPECT_EQ(b.GetCapacity(), 13);

    CDoubleArray c;
    for (int i = 0; i < 10; ++i)
        c.Add(i);
    c.InsertAt(5, 99);
    EXPECT_EQ(Values(c), (std::vector<double>{0, 1, 2, 3, 4, 99, 5, 6, 7, 8, 9}));

    // An index at or beyond the count appends.
    c.InsertAt(11, 50);
    c.InsertAt(100, 51);
    EXPECT_EQ(c.GetCount(), 13);
    EXPECT_EQ(c.ElementAt(11), 50);
    EXPECT_EQ(c.ElementAt(12), 51);
}

TEST(DoubleArray, CopyFromNeverShrinks)
{
    CDoubleArray src;
    src.Add(1);
    src.Add(2);
    CDoubleArray longer;
    for (int i = 0; i < 4; ++i)
        longer.Add(10 + i);
    // The two source values overwrite the front, and 12 and 13 stay behind them.
    longer.CopyFrom(src);
    EXPECT_EQ(Values(longer), (std::vector<double>{1, 2, 12, 13}));

    CDoubleArray empty;
    empty.CopyFrom(src);
    EXPECT_EQ(Values(empty), (std::vector<double>{1, 2}));

    src.CopyFrom(src);
    EXPECT_EQ(Values(src), (std::vector<double>{1, 2}));
}

TEST(DoubleArray, CopiesOwnTheirBuffer)
{
    CDoubleArray a;
    a.Add(1);
    a.Add(2);
    CDoubleArray b(a);
    b.ElementAt(0) = 5;
    EXPECT_EQ(a.ElementAt(0), 1);
    CDoubleArray c;
    c.Add(7);
    c.Add(8);
    c.Add(9);
    // Unlike CopyFrom, assignment shortens the longer target from three values to two.
    c = a;
    EXPECT_EQ(Values(c), (std::vector<double>{1, 2}));
    // Clear releases the capacity as well, and the array it was copied from keeps its values.
    c.Clear();
    EXPECT_EQ(c.GetCount(), 0);
    EXPECT_EQ(c.GetCapacity(), 0);
    EXPECT_EQ(Values(a), (std::vector<double>{1, 2}));
}

}  // namespace
