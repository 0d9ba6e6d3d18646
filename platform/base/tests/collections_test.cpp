/*
 * Checks the pointer, object and string lists and the growable arrays of the base library, mainly
 * at their edges. The list tests share a fixture that owns the items and records misuse reports;
 * the lists hold bare pointers to those items, and small helpers turn a container into a vector so
 * that whole contents can be compared. The contract under test is that misuse changes nothing,
 * yields a null, zero or empty value and leaves a report, while legal edge cases stay silent.
 * Draining the recorder between groups of calls keeps their counts apart.
 */
#include "base/collections.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "MisuseRecorder.h"

namespace {

// The id equals the item's index in the fixture's array, so an expected order can be written as a
// list of numbers.
struct Item {
    int id;
};

typedef CTypedPtrList<CPtrList, Item*> ItemList;

// Ids from head to tail, walked with GetNext; checked against a walk back with GetPrev.
std::vector<int> Ids(ItemList& list)
{
    // The backward walk inserts at the front, so both vectors end up in head to tail order. They
    // differ if a previous link disagrees with the next links.
    std::vector<int> forward, backward;
    // GetNext returns the element at pos and moves pos on, to null after the tail, so the loop
    // needs no step of its own.
    for (POSITION pos = list.GetHeadPosition(); pos;)
        forward.push_back(list.GetNext(pos)->id);
    for (POSITION pos = list.GetTailPosition(); pos;)
        backward.insert(backward.begin(), list.GetPrev(pos)->id);
    EXPECT_EQ(forward, backward);
    EXPECT_EQ(static_cast<int>(forward.size()), list.GetCount());
    return forward;
}

// Reads through a const list, so the const GetNext is used here. There is no backward check as in
// Ids.
std::vector<std::string> Texts(const CStringList& list)
{
    std::vector<std::string> out;
    for (POSITION pos = list.GetHeadPosition(); pos;)
        out.push_back(list.GetNext(pos).GetString());
    return out;
}

// gtest builds a new fixture for each test, so the recorder starts empty. The items outlive the
// lists declared in a test body, which matters because the lists store pointers to them.
class ListTest : public ::testing::Test {
protected:
    ListTest()
    {
        for (int i = 0; i < 8; ++i)
            items[i].id = i;
    }
    Item items[8];
    MisuseRecorder misuse;
};

} // namespace

TEST_F(ListTest, PositionsSurviveRemovalOfNeighbours)
{
    ItemList list;
    POSITION pos[5];
    for (int i = 0; i < 5; ++i)
        pos[i] = list.AddTail(&items[i]);

    // With 1 and 3 gone, the nodes 0, 2 and 4 must be linked to each other while their positions
    // stay valid.
    list.RemoveAt(pos[1]);
    list.RemoveAt(pos[3]);
    EXPECT_EQ(list.GetAt(pos[2]), &items[2]);
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 2, 4}));

    // Next and previous of the kept position skip the removed neighbours.
    POSITION p = pos[2];
    list.GetNext(p);
    EXPECT_EQ(p, pos[4]);
    p = pos[2];
    list.GetPrev(p);
    EXPECT_EQ(p, pos[0]);

    // Taking both ends leaves one node, which must then be head and tail at once.
    EXPECT_EQ(list.RemoveHead(), &items[0]);
    EXPECT_EQ(list.RemoveTail(), &items[4]);
    EXPECT_EQ(list.GetHeadPosition(), pos[2]);
    EXPECT_EQ(list.GetTailPosition(), pos[2]);
    // GetNext still returns the element it started from and leaves null in p, as there is nothing
    // after it.
    p = pos[2];
    EXPECT_EQ(list.GetNext(p), &items[2]);
    EXPECT_EQ(p, nullptr);

    // Freed nodes are reused by new elements; the kept position still holds its element.
    POSITION before = list.InsertBefore(pos[2], &items[5]);
    POSITION after = list.InsertAfter(pos[2], &items[6]);
    list.AddHead(&items[7]);
    EXPECT_EQ(Ids(list), (std::vector<int>{7, 5, 2, 6}));
    EXPECT_EQ(list.GetAt(pos[2]), &items[2]);
    EXPECT_EQ(list.GetAt(before), &items[5]);
    EXPECT_EQ(list.GetAt(after), &items[6]);
    EXPECT_EQ(misuse.Count(), 0);
}

TEST_F(ListTest, PositionsSurviveManyInsertsAcrossBlocks)
{
    ItemList list(2); // several blocks of nodes
    POSITION middle = list.AddTail(&items[3]);
    POSITION head = list.AddHead(&items[1]);
    // Both inserts go right beside middle, so the list becomes 1, fifty 2s, 3, fifty 4s. That is
    // 102 elements, with middle at index 1 + 50 = 51.
    for (int i = 0; i < 50; ++i) {
        list.InsertAfter(middle, &items[4]);
        list.InsertBefore(middle, &items[2]);
    }
    EXPECT_EQ(list.GetCount(), 102);
    EXPECT_EQ(list.GetAt(middle), &items[3]);
    EXPECT_EQ(list.GetAt(head), &items[1]);
    EXPECT_EQ(list.FindIndex(51), middle);
    // Removes what follows middle until middle is the tail, then what precedes it until head is
    // next to it. Each pass starts again from middle because the node at p is gone after RemoveAt.
    // The break keeps head in place should the count be wrong.
    while (list.GetCount() > 2) {
        POSITION p = middle;
        list.GetNext(p);
        if (!p) {
            p = middle;
            list.GetPrev(p);
            if (p == head)
                break;
        }
        list.RemoveAt(p);
    }
    EXPECT_EQ(Ids(list), (std::vector<int>{1, 3}));
    EXPECT_EQ(misuse.Count(), 0);
}

TEST_F(ListTest, InsertWithNullPositionGoesToTheEnds)
{
    ItemList list;
    list.AddTail(&items[1]);
    // Null is a legal argument for these two inserts, unlike for GetAt, SetAt and RemoveAt, so no
    // report is expected.
    POSITION h = list.InsertBefore(nullptr, &items[0]);
    POSITION t = list.InsertAfter(nullptr, &items[2]);
    EXPECT_EQ(h, list.GetHeadPosition());
    EXPECT_EQ(t, list.GetTailPosition());
    EXPECT_EQ(Ids(list), (std::vector<int>{0, 1, 2}));
    EXPECT_EQ(misuse.Count(), 0);
}

TEST_F(ListTest, ReferencesReturnedByTheGetters)
{
    ItemList list;
    POSITION p0 = list.AddTail(&items[0]);
    list.AddTail(&items[1]);
    // The getters return references into the nodes, so an assignment replaces the stored pointer
    // without touching links or positions.
    list.GetHead() = &items[5];
    list.GetTail() = &items[6];
    EXPECT_EQ(Ids(list), (std::vector<int>{5, 6}));
    POSITION p = p0;
    // The reference belongs to the element p stood on, while p itself has moved on. This line
    // therefore writes the first element and the next line the second.
    list.GetNext(p) = &items[2];
    list.GetAt(p) = &items[3];
    EXPECT_EQ(Ids(list), (std::vector<int>{2, 3}));
    list.SetAt(p0, &items[4]);
    EXPECT_EQ(list.GetHead(), &items[4]);
    const ItemList& constList = list;
    EXPECT_EQ(constList.GetTail(), &items[3]);
}

TEST_F(ListTest, FindAndFindIndex)
{
    // Item 0 is stored twice, at a and c, which tells a first match from a match after a start
    // position.
    CPtrList list;
    POSITION a = list.AddTail(&items[0]);
    POSITION b = list.AddTail(&items[1]);
    POSITION c = list.AddTail(&items[0]);
    EXPECT_EQ(list.Find(&items[0]), a);
    EXPECT_EQ(list.Find(&items[0], a), c); // searches after the start position
    // The start position itself is not searched: c holds item 0, yet nothing is found from there
    // on.
    EXPECT_EQ(list.Find(&items[0], c), nullptr);
    EXPECT_EQ(list.Find(&items[1], b), nullptr);
    EXPECT_EQ(list.Find(&items[7]), nullptr);

    EXPECT_EQ(list.FindIndex(0), a);
    EXPECT_EQ(list.FindIndex(2), c);
    // An index outside the list gives null without a report, in contrast to the arrays, where a
    // bad index is misuse.
    EXPECT_EQ(list.FindIndex(3), nullptr);
    EXPECT_EQ(list.FindIndex(-1), nullptr);
    EXPECT_EQ(CPtrList().FindIndex(0), nullptr);
    EXPECT_EQ(misuse.Count(), 0);

    CStringList names;
    names.AddTail("Escargot");
    POSITION v = names.AddTail(CString("VCarve"));
    // Strings are found by content and with regard to case, not by address.
    EXPECT_EQ(names.Find("VCarve"), v);
    EXPECT_EQ(names.Find("vcarve"), nullptr);
}

TEST_F(ListTest, AddingWholeLists)
{
    ItemList a, b;
    a.AddTail(&items[3]);
    b.AddTail(&items[0]);
    b.AddTail(&items[1]);
    // The block keeps its order: 0, 1 go in front of 3. Adding the elements to the head one at a
    // time from b's head would give 1, 0, 3.
    a.AddHead(&b);
    EXPECT_EQ(Ids(a), (std::vector<int>{0, 1, 3}));
    a.AddTail(&b);
    EXPECT_EQ(Ids(a), (std::vector<int>{0, 1, 3, 0, 1}));
    EXPECT_EQ(Ids(b), (std::vector<int>{0, 1}));

    // A list added to itself is doubled, not walked forever.
    b.AddTail(&b);
    EXPECT_EQ(Ids(b), (std::vector<int>{0, 1, 0, 1}));
    b.AddHead(&b);
    EXPECT_EQ(Ids(b), (std::vector<int>{0, 1, 0, 1, 0, 1, 0, 1}));

    ItemList empty;
    a.AddTail(&empty);
    EXPECT_EQ(a.GetCount(), 5);

    CStringList s;
    s.AddTail("b");
    s.AddHead("a");
    s.AddTail(&s);
    EXPECT_EQ(Texts(s), (std::vector<std::string>{"a", "b", "a", "b"}));
    EXPECT_EQ(misuse.Count(), 0);
}

TEST_F(ListTest, MisuseIsReportedAndHarmless)
{
    ItemList list;
    // Empty list.
    EXPECT_EQ(list.RemoveHead(), nullptr);
    EXPECT_EQ(list.RemoveTail(), nullptr);
    EXPECT_EQ(list.GetHead(), nullptr);
    EXPECT_EQ(list.GetTail(), nullptr);
    // One report for each of the four calls above. Take also empties the record, so the next group
    // starts from zero.
    EXPECT_EQ(misuse.Take(), 4);
    EXPECT_TRUE(list.IsEmpty());

    // Null position.
    POSITION none = nullptr;
    EXPECT_EQ(list.GetNext(none), nullptr);
    EXPECT_EQ(none, nullptr);
    EXPECT_EQ(list.GetPrev(none), nullptr);
    EXPECT_EQ(list.GetAt(nullptr), nullptr);
    list.SetAt(nullptr, &items[0]);
    list.RemoveAt(nullptr);
    // GetNext, GetPrev, GetAt, SetAt and RemoveAt report once each; IsEmpty and the comparisons
    // add nothing.
    EXPECT_EQ(misuse.Take(), 5);
    EXPECT_TRUE(list.IsEmpty());

    // A write through the reference given for a misuse is lost.
    list.GetAt(nullptr) = &items[1];
    // The lost value must not turn up in a later misuse, so the second call has to yield null
    // again.
    EXPECT_EQ(list.GetAt(nullptr), nullptr);
    misuse.Take();

    // The position of a removed element, and one of another list.
    POSITION keep = list.AddTail(&items[0]);
    POSITION gone = list.AddTail(&items[1]);
    list.RemoveAt(gone);
    // The node of gone has been given up, so the list must recognise the stale position instead of
    // reading through it.
    EXPECT_EQ(list.GetAt(gone), nullptr);
    POSITION walk = gone;
    EXPECT_EQ(list.GetNext(walk), nullptr);
    EXPECT_EQ(walk, nullptr); // ends the loop that used it
    list.RemoveAt(gone);
    list.SetAt(gone, &items[2]);
    EXPECT_EQ(list.InsertAfter(gone, &items[3]), nullptr);
    EXPECT_EQ(list.Find(&items[0], gone), nullptr);
    EXPECT_NE(misuse.Last().find("POSITION of no element of this list"), std::string::npos);
    // The six are GetAt, GetNext, RemoveAt, SetAt, InsertAfter and Find, all given the stale
    // position.
    EXPECT_EQ(misuse.Take(), 6);

    ItemList other;
    POSITION foreign = other.AddTail(&items[4]);
    // The position is valid, but in the other list. Unlinking it here would damage both lists, so
    // both are checked afterwards.
    list.RemoveAt(foreign);
    EXPECT_EQ(list.InsertBefore(foreign, &items[5]), nullptr);
    EXPECT_EQ(misuse.Take(), 2);
    EXPECT_EQ(other.GetCount(), 1);
    EXPECT_EQ(Ids(list), (std::vector<int>{0}));
    EXPECT_EQ(list.GetAt(keep), &items[0]);

    CStringList strings;
    EXPECT_EQ(strings.RemoveHead(), "");
    // The cast selects the AddTail that takes a whole list; a plain nullptr could also mean a null
    // element.
    list.AddTail(static_cast<ItemList*>(nullptr));
    EXPECT_EQ(misuse.Take(), 2);
}

TEST_F(ListTest, RemoveAllAndReuse)
{
    // A small block size makes seven elements span several blocks, and the rounds check that a
    // list emptied by RemoveAll can be filled again.
    CStringList list(3);
    for (int round = 0; round < 3; ++round) {
        for (int i = 0; i < 7; ++i)
            list.AddTail(CString(static_cast<char>('a' + i)));
        EXPECT_EQ(list.GetCount(), 7);
        // The list holds a to g, so index 3 is "d". Once it is removed, "e" moves to that index.
        POSITION p = list.FindIndex(3);
        list.RemoveAt(p);
        EXPECT_EQ(list.GetAt(list.FindIndex(3)), "e");
        list.RemoveAll();
        EXPECT_TRUE(list.IsEmpty());
        EXPECT_EQ(list.GetHeadPosition(), nullptr);
        EXPECT_EQ(list.GetTailPosition(), nullptr);
    }
    EXPECT_EQ(misuse.Count(), 0);
}

namespace {

// The virtual destructor and the data member make this base take up space, which pushes the
// CObject part of CTestMixed away from the start of the object.
struct Other {
    virtual ~Other() = default;
    int other = 7;
};

// CObject is not the first base: its address differs from the object's.
class CTestMixed : public Other, public CObject {
public:
    int value = 0;
};

} // namespace

TEST_F(ListTest, TypedListOverCObListKeepsPointersExact)
{
    CTestMixed a, b;
    a.value = 1;
    b.value = 2;
    // Guards the premise: with equal addresses the test would pass even if the typed list mixed up
    // the two pointer types. The casts to void* keep the compiler from adjusting the pointers
    // before comparing.
    ASSERT_NE(static_cast<void*>(static_cast<CObject*>(&a)), static_cast<void*>(&a));
    CTypedPtrList<CObList, CTestMixed*> list;
    POSITION pa = list.AddTail(&a);
    list.AddTail(&b);
    EXPECT_EQ(list.GetHead(), &a);
    EXPECT_EQ(list.GetTail(), &b);
    EXPECT_EQ(list.GetAt(pa), &a);
    POSITION p = pa;
    // Reads a member through the returned pointer, which gives the wrong memory if the cast back
    // from CObject* skipped the address adjustment.
    EXPECT_EQ(list.GetNext(p)->value, 1);
    EXPECT_EQ(list.GetNext(p)->value, 2);
    EXPECT_EQ(p, nullptr);
    EXPECT_EQ(list.RemoveTail(), &b);
    EXPECT_EQ(list.RemoveHead(), &a);

    // The list is empty again here. Adding through the untyped base must store the same CObject
    // address as the typed AddTail does.
    CObList& base = list;
    base.AddTail(&a);
    EXPECT_EQ(base.GetHead(), static_cast<CObject*>(&a));
}

// ---------------------------------------------------------------------------
// Arrays

namespace {

// Converts to int so that expected contents can be written as plain number lists, and reads
// through the const operator[].
std::vector<int> Values(const CUIntArray& a)
{
    std::vector<int> out;
    for (int i = 0; i < a.GetSize(); ++i)
        out.push_back(static_cast<int>(a[i]));
    return out;
}

void Fill(CUIntArray& a, std::initializer_list<UINT> values)
{
    a.RemoveAll();
    for (UINT v : values)
        a.Add(v);
}

} // namespace

TEST(CArray, InvalidIndexesTouchNothing)
{
    MisuseRecorder misuse;
    CUIntArray a;
    Fill(a, {10, 20, 30});
    const CUIntArray& ca = a;
    // With three elements, -1 and 3 are the nearest invalid indexes; the others lie far out on
    // either side.
    for (int index : {-1, 3, 1000, -100000}) {
        SCOPED_TRACE(index);
        EXPECT_EQ(a.GetAt(index), 0u);
        EXPECT_EQ(ca.GetAt(index), 0u);
        EXPECT_EQ(a[index], 0u);
        EXPECT_EQ(ca[index], 0u);
        EXPECT_EQ(a.ElementAt(index), 0u);
        a.ElementAt(index) = 99; // lost
        a[index] = 98;
        EXPECT_EQ(a.GetAt(index), 0u);
        a.SetAt(index, 97);
        EXPECT_NE(misuse.Last().find("out of range"), std::string::npos);
        // Five reads, two writes through references, one more read and SetAt make nine reports.
        EXPECT_EQ(misuse.Take(), 9);
        EXPECT_EQ(Values(a), (std::vector<int>{10, 20, 30}));
    }

    CStringArray s;
    EXPECT_EQ(s.GetAt(0), "");
    s[0] = "lost";
    EXPECT_EQ(s.GetSize(), 0);
    EXPECT_EQ(s.GetAt(0), "");
    EXPECT_EQ(misuse.Take(), 3);

    // A negative size and a negative index are refused with one report each, and the contents stay
    // as they were.
    a.SetSize(-1);
    a.SetAtGrow(-1, 5);
    EXPECT_EQ(misuse.Take(), 2);
    EXPECT_EQ(Values(a), (std::vector<int>{10, 20, 30}));
}

TEST(CArray, InsertAtRanges)
{
    MisuseRecorder misuse;
    struct Case {
        int index;
        UINT value;
        int count;
        std::vector<int> expected;
    };
    const Case cases[] = {
        {0, 7, 1, {7, 1, 2, 3}},
        {1, 7, 1, {1, 7, 2, 3}},
        {2, 7, 3, {1, 2, 7, 7, 7, 3}},
        {3, 7, 1, {1, 2, 3, 7}},          // at the end: appended
        {5, 7, 2, {1, 2, 3, 0, 0, 7, 7}}, // past the end: the gap is zeros
        {1, 7, 0, {1, 2, 3}},             // nothing to insert
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        CUIntArray a;
        Fill(a, {1, 2, 3});
        // For index 5 and count 2 on three elements, zeros fill indexes 3 and 4 and the sevens
        // land on 5 and 6, so the size becomes 7.
        a.InsertAt(c.index, c.value, c.count);
        EXPECT_EQ(Values(a), c.expected);
    }
    EXPECT_EQ(misuse.Take(), 0);

    CUIntArray a;
    Fill(a, {1, 2, 3});
    a.InsertAt(-1, 7);
    a.InsertAt(1, 7, -2);
    EXPECT_EQ(misuse.Take(), 2);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3}));

    // A whole array, including the array itself.
    CUIntArray b;
    Fill(b, {8, 9});
    a.InsertAt(1, &b);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 8, 9, 2, 3}));
    // Source and target are the same storage, so the source must be taken before the elements
    // shift: five become ten, in unchanged order.
    a.InsertAt(0, &a);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 8, 9, 2, 3, 1, 8, 9, 2, 3}));
    Fill(a, {1});
    a.InsertAt(3, &b);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 0, 0, 8, 9}));
    a.InsertAt(0, static_cast<const CUIntArray*>(nullptr));
    EXPECT_EQ(misuse.Take(), 1);
}

TEST(CArray, RemoveAtRanges)
{
    MisuseRecorder misuse;
    struct Case {
        int index;
        int count;
        std::vector<int> expected;
        int reports;
    };
    // A removal is valid when index + count stays within the size, so {5, 0} passes and {5, 1}
    // does not. In the last row that sum would overflow an int, so the check cannot simply add the
    // two.
    const Case cases[] = {
        {0, 1, {2, 3, 4, 5}, 0},
        {4, 1, {1, 2, 3, 4}, 0},
        {1, 3, {1, 5}, 0},
        {0, 5, {}, 0},
        {2, 0, {1, 2, 3, 4, 5}, 0},
        {5, 0, {1, 2, 3, 4, 5}, 0},
        {5, 1, {1, 2, 3, 4, 5}, 1},  // past the end
        {3, 3, {1, 2, 3, 4, 5}, 1},  // runs past the end: nothing removed
        {-1, 2, {1, 2, 3, 4, 5}, 1},
        {1, -1, {1, 2, 3, 4, 5}, 1},
        {1, 0x7FFFFFFF, {1, 2, 3, 4, 5}, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.index << "," << c.count);
        CUIntArray a;
        Fill(a, {1, 2, 3, 4, 5});
        a.RemoveAt(c.index, c.count);
        EXPECT_EQ(Values(a), c.expected);
        EXPECT_EQ(misuse.Take(), c.reports);
    }
}

TEST(CArray, SizeGrowthAndCopies)
{
    MisuseRecorder misuse;
    CByteArray bytes;
    bytes.SetSize(4, 16);
    EXPECT_EQ(bytes.GetSize(), 4);
    EXPECT_EQ(bytes.GetUpperBound(), 3);
    for (int i = 0; i < 4; ++i)
        EXPECT_EQ(bytes[i], 0);
    bytes[2] = 0xFF;
    bytes.SetSize(2);
    bytes.SetSize(3);
    EXPECT_EQ(bytes[2], 0); // a regrown element is new, not the old value
    // Writing index 5 of a three-element array grows it to six; indexes 3 and 4 in between are
    // zero.
    bytes.SetAtGrow(5, 4);
    EXPECT_EQ(bytes.GetSize(), 6);
    EXPECT_EQ(bytes[5], 4);
    EXPECT_EQ(bytes[4], 0);
    // The grow-by step leaves room: adding within it does not move the storage.
    const BYTE* data = bytes.GetData();
    while (bytes.GetSize() < 16)
        bytes.Add(1);
    EXPECT_EQ(bytes.GetData(), data);
    bytes.SetSize(0);
    EXPECT_TRUE(bytes.IsEmpty());
    EXPECT_EQ(bytes.GetUpperBound(), -1);

    CUIntArray a, b;
    Fill(a, {1, 2});
    Fill(b, {3});
    // Append returns the index of the first added element, which is the old size: 2 here, then 3
    // for the append of the array to itself.
    EXPECT_EQ(a.Append(b), 2);
    EXPECT_EQ(a.Append(a), 3);
    EXPECT_EQ(Values(a), (std::vector<int>{1, 2, 3, 1, 2, 3}));
    b.Copy(a);
    // Copying an array onto itself must not clear the target first, as that would lose the source.
    a.Copy(a);
    EXPECT_EQ(Values(b), Values(a));
    a.FreeExtra();
    EXPECT_EQ(a.GetCount(), 6);
    EXPECT_EQ(a.GetData()[5], 3u);
    EXPECT_EQ(misuse.Count(), 0);
}

TEST(CArray, AddingAnElementOfTheSameArray)
{
    // The argument refers into the array's own storage, which the growth moves.
    CStringArray a;
    a.Add(CString('x', 40));
    for (int i = 0; i < 40; ++i)
        a.Add(a[0]);
    for (int i = 0; i < 10; ++i)
        a.InsertAt(0, a[a.GetUpperBound()], 3);
    // Each call writes two places past the last element, leaving two empty strings and one copy,
    // so ten calls add 30 elements.
    for (int i = 0; i < 10; ++i)
        a.SetAtGrow(a.GetSize() + 2, a[1]);
    for (int i = 0; i < a.GetSize(); ++i) {
        if (a[i].IsEmpty())
            continue; // the gaps left by SetAtGrow
        ASSERT_EQ(a[i], CString('x', 40)) << i;
    }
    // One first element plus 40 added, then 10 times 3 inserted, then 10 times 3 from SetAtGrow:
    // 101.
    EXPECT_EQ(a.GetSize(), 41 + 30 + 30);
}

TEST(CArray, TypedArraysHaveTheirRunTimeClass)
{
    CStringArray s;
    CDWordArray d;
    CPtrArray p;
    CObArray o;
    CWordArray w;
    EXPECT_STREQ(s.GetRuntimeClass()->m_lpszClassName, "CStringArray");
    EXPECT_STREQ(d.GetRuntimeClass()->m_lpszClassName, "CDWordArray");
    EXPECT_STREQ(p.GetRuntimeClass()->m_lpszClassName, "CPtrArray");
    EXPECT_STREQ(o.GetRuntimeClass()->m_lpszClassName, "CObArray");
    EXPECT_STREQ(w.GetRuntimeClass()->m_lpszClassName, "CWordArray");
    EXPECT_TRUE(s.IsKindOf(RUNTIME_CLASS(CObject)));
    CPtrList l;
    EXPECT_TRUE(l.IsKindOf(RUNTIME_CLASS(CPtrList)));
    // The two list classes are distinct kinds: CPtrList does not derive from CObList.
    EXPECT_FALSE(l.IsKindOf(RUNTIME_CLASS(CObList)));
}
