/*
 * Tests the list, stack and dictionary containers: capacity growth, index checks, binary search,
 * insertion-ordered dictionaries that reuse freed slots, key comparers, and which containers free
 * their items. Tracked counts live objects through a shared int. This lets each step on an owning
 * container check exactly which objects were destroyed.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xlr/core/Dictionary.h"
#include "xlr/core/Lists.h"

using namespace xlr;

namespace {

// Runs f and returns the message of the EXlrException it throws, or a marker text that no expected
// message matches.
template <class F>
std::u16string MessageOf(F f) {
  try {
    f();
  } catch (const EXlrException& e) {
    return e.Message();
  }
  return u"(no exception)";
}

// Counts live instances so tests see exactly which objects were freed.
struct Tracked {
  // Holds a reference to the counter, so the counter must outlive every Tracked made with it.
  explicit Tracked(int& alive, int v = 0) : Alive(alive), Value(v) { ++Alive; }
  ~Tracked() { --Alive; }
  // Orders by Value for Sort and BinarySearch.
  int CompareTo(const Tracked& o) const { return Value - o.Value; }
  int& Alive;
  int Value;
};

}  // namespace

TEST(Lists, GrowthFollowsTheCapacityPolicy) {
  // Capacity doubles from 4 up to 1024, then grows by 1000 at a time. So 1025 items need 2024
  // slots, and 3025 items need 4024, one more step past 3024.
  const std::pair<int, int> cases[] = {{1, 4}, {5, 8}, {1000, 1024}, {1025, 2024}, {3025, 4024}};
  for (const auto& [n, capacity] : cases) {
    Int32List l;
    for (int i = 0; i < n; ++i) EXPECT_EQ(l.Add(i), i);
    EXPECT_EQ(l.Capacity(), capacity) << n;
  }
  Int32List m;
  m.AddManyInts(7, 5);
  EXPECT_EQ(m.Capacity(), 10);
  EXPECT_EQ(m.Count(), 5);
  const int32_t more[] = {1, 2, 3};
  m.AddArrayByte(more, 2);
  EXPECT_EQ(m.ToArray(), (std::vector<int32_t>{7, 7, 7, 7, 7, 1, 2}));
  m.Clear();
  EXPECT_EQ(m.Capacity(), 0);
}

TEST(Lists, EditingKeepsOrderAndChecksIndexes) {
  Int32List l;
  for (int v : {10, 20, 30, 40}) l.Add(v);
  l.Delete(3);
  // After 40 is deleted the count is 3, so inserting at 3 appends. The list is then 5,10,20,30,35,
  // and deleting two items from index 1 leaves 5,30,35.
  l.Insert(3, 35);  // index == Count appends
  l.Insert(0, 5);
  l.DeleteRange(1, 2);
  EXPECT_EQ(l.ToArray(), (std::vector<int32_t>{5, 30, 35}));
  auto copy = l.ToArray();
  copy[0] = 99;  // a copy, not the storage
  EXPECT_EQ(l[0], 5);

  // Each call goes one step past a bound: deleting at Count, inserting beyond Count, a negative
  // index, a range running past the end, a negative count, and popping an empty stack.
  const std::function<void()> bad[] = {
      [&] { l.Delete(l.Count()); },       [&] { l.Insert(l.Count() + 1, 1); }, [&] { (void)l[-1]; },
      [&] { l.DeleteRange(2, 2); },       [&] { l.DeleteRange(0, -1); },       [&] { TuStack<int>().Pop(); },
  };
  for (const auto& f : bad) EXPECT_EQ(MessageOf(f), u"Index out of bounds");
}

TEST(Lists, BinarySearchGivesLowestEqualIndexOrComplement) {
  Int32List l;
  for (int v : {1, 3, 3, 3, 5}) l.Add(v);
  // For 3, the lowest of the three equal items is found. A missing item gives the bitwise
  // complement of the index where it would go, so 4 gives ~4 and 9 gives ~5. On an empty list, 7
  // gives ~0, which is -1.
  const std::pair<int, int> cases[] = {{3, 1}, {1, 0}, {5, 4}, {4, ~4}, {0, ~0}, {9, ~5}};
  for (const auto& [item, expected] : cases) EXPECT_EQ(l.BinarySearch(item), expected) << item;
  EXPECT_EQ(Int32List().BinarySearch(7), -1);
}

TEST(Lists, OwningListFreesWhatLeavesIt) {
  int alive = 0;
  {
    TuObjectList<Tracked> l;
    // Six objects are alive. Delete and RemoveRange free their items, DeleteAndNotFree hands its
    // item to the caller, and SetButDontDestroy leaves the old item for the caller to free.
    for (int i = 0; i < 6; ++i) l.Add(std::make_unique<Tracked>(alive, i));
    l.Delete(0);
    EXPECT_EQ(alive, 5);
    l.RemoveRange(0, 2);
    EXPECT_EQ(alive, 3);
    std::unique_ptr<Tracked> kept(l.DeleteAndNotFree(0));
    EXPECT_EQ(alive, 3);
    Tracked* same = l[0];
    l.SetItem(0, same);  // the same object stays alive
    EXPECT_EQ(l[0]->Value, 4);
    // Replacing item 4 with a new object frees 4 and adds 40, leaving kept, 40 and 5 alive.
    l.SetItem(0, new Tracked(alive, 40));
    EXPECT_EQ(alive, 3);
    Tracked* other = l[1];
    l.SetButDontDestroy(1, nullptr);
    delete other;
    l.RemovePointer(l[0]);
    EXPECT_EQ(alive, 1);
  }
  EXPECT_EQ(alive, 0);
  Tracked outside(alive, 1);
  {
    // The false argument makes the list hold references without owning them, so Clear leaves
    // outside alive.
    TuObjectList<Tracked> refs(0, false);
    refs.Add(&outside);
    refs.Clear();
  }
  EXPECT_EQ(alive, 1);
}

TEST(Lists, VListSortsAndSearchesWithItsComparer) {
  int alive = 0;
  TuVList<Tracked> l;
  for (int v : {5, 1, 3, 3}) l.Add(std::make_unique<Tracked>(alive, v));
  l.Sort();
  EXPECT_EQ(l[0]->Value, 1);
  EXPECT_EQ(l[3]->Value, 5);
  EXPECT_EQ(l.BinarySearch(Tracked(alive, 3)), 1);
  // After sorting the list is 1,3,3,5, so 3 is first found at index 1 and 4 would go at index 3.
  EXPECT_EQ(l.BinarySearch(Tracked(alive, 4)), ~3);
}

TEST(Dictionary, GrowsThroughTheBucketSizes) {
  TFDictionary<int32_t, int32_t> d;
  EXPECT_EQ(d.BucketCount(), 17);
  // The table grows only when the count passes the bucket count: 26 items still fit in 26 buckets,
  // and the 27th moves the table to 40.
  const std::pair<int, int> steps[] = {{17, 17}, {18, 26}, {26, 26}, {27, 40}, {41, 61}, {62, 92}, {93, 139}, {140, 210}};
  int added = 0;
  for (const auto& [count, buckets] : steps) {
    while (added < count) d.Add(added, added * 10), ++added;
    EXPECT_EQ(d.BucketCount(), buckets) << count;
  }
  // Enumeration is still insertion order after growth, and every key is found.
  int expected = 0;
  for (const auto& e : d) {
    EXPECT_EQ(e.Key, expected);
    EXPECT_EQ(d[e.Key], expected * 10);
    ++expected;
  }
  EXPECT_EQ(expected, added);
  d.Clear();
  EXPECT_EQ(d.BucketCount(), 17);
  EXPECT_EQ(d.Count(), 0);
}

TEST(Dictionary, ReAddedKeysTakeTheFreedSlot) {
  StringIntHashtable d;
  d.Add(u"a", 1);
  d.Add(u"b", 2);
  d.Add(u"c", 3);
  d.Remove(u"b");
  d.Remove(u"missing");
  d.Add(u"d", 4);
  // Removing b frees slot 1, and d takes that slot instead of going to the end.
  EXPECT_EQ(d.Keys(), (std::vector<std::u16string>{u"a", u"d", u"c"}));
  d.Remove(u"a");
  d.Remove(u"c");
  // Slot 2, from c, was freed last, so e takes it and f takes slot 0, from a. With no free slot
  // left, g goes at the end.
  d.Add(u"e", 5);  // the last freed slot is reused first
  d.Add(u"f", 6);
  d.Add(u"g", 7);
  EXPECT_EQ(d.Keys(), (std::vector<std::u16string>{u"f", u"d", u"e", u"g"}));
  EXPECT_EQ(d.Count(), 4);
}

TEST(Dictionary, ErrorsAndLookups) {
  StringIntHashtable d;
  d.Add(u"Sheet1", 0);
  EXPECT_EQ(MessageOf([&] { d.Add(u"Sheet1", 5); }), u"Duplicated key in uDictionary");
  EXPECT_EQ(d[u"Sheet1"], 0);
  // The plain table compares keys case-sensitively, so the lower-case key is not found.
  EXPECT_EQ(MessageOf([&] { (void)d[u"sheet1"]; }), u"Key not found in uDictionary");
  int32_t v = -1;
  EXPECT_FALSE(d.TryGetValue(u"sheet1", v));
  EXPECT_FALSE(d.ContainsKey(u"x"));
  d.AddOrSetValue(u"Sheet1", 9);
  EXPECT_EQ(d[u"Sheet1"], 9);

  TCaseInsensitiveHashtableStrInt names;
  names.Add(u"Sheet1", 0);
  EXPECT_EQ(MessageOf([&] { names.Add(u"SHEET1", 1); }), u"Duplicated key in uDictionary");
  EXPECT_TRUE(names.TryGetValue(u"sHeEt1", v));
  EXPECT_EQ(v, 0);
  names.Add(u"\u00C9t\u00E9", 1);
  // Case folding covers non-ASCII letters, so the accented name matches in the other case.
  EXPECT_TRUE(names.ContainsKey(u"\u00E9T\u00C9"));
}

TEST(Dictionary, OwningDictionaryFreesValuesThatLeave) {
  int alive = 0;
  {
    TFVDictionary<int32_t, Tracked> d;
    d.Add(1, std::make_unique<Tracked>(alive));
    d.Add(2, std::make_unique<Tracked>(alive));
    Tracked* one = d[1];
    d.AddOrSetValue(1, one);  // the same object: kept
    EXPECT_EQ(alive, 2);
    // Replacing the value with a new object frees the old one, so the count stays at 2.
    d.AddOrSetValue(1, std::make_unique<Tracked>(alive));
    EXPECT_EQ(alive, 2);
    d.Remove(2);
    EXPECT_EQ(alive, 1);
    d.Add(3, std::make_unique<Tracked>(alive));
  }
  EXPECT_EQ(alive, 0);
}

TEST(Stack, PushPopPeek) {
  TuStack<std::u16string> s;
  EXPECT_EQ(s.Push(u"a"), 0);
  EXPECT_EQ(s.Push(u"b"), 1);
  EXPECT_EQ(s.Peek(), u"b");
  EXPECT_EQ(s.Pop(), u"b");
  EXPECT_EQ(s.Pop(), u"a");
  EXPECT_EQ(s.Count(), 0);
  // Pop on an empty stack raised the index message in an earlier test, while Peek on an empty
  // stack raises EXlrArgumentOutOfRange.
  EXPECT_THROW(s.Peek(), EXlrArgumentOutOfRange);
}
