/*
 * Runs the array, ordered array, linked list and hash table through the same kinds of question:
 * what is refused, what a miss returns, in which order elements come back, and whether internal
 * links stay right after removals. Contents are read through the common iterator interface, so
 * many checks test the iterators as well. A miss gives back an empty element rather than failing,
 * which is why zeros appear as expected results. The last tests use shared pointers and strings to
 * show what a container does with elements that own something.
 */
#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/containers/thashtable.h"
#include "sequencer/base/containers/tlinkedlist.h"
#include "sequencer/base/objects/fobject.h"
#include "sequencer/base/objects/sharedptr.h"
#include "sequencer/base/strings/fstring.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

template <class T> std::vector<T> contentsOf(TContainer<T>& container) {
    std::vector<T> values;
    // The caller owns the iterator that newIterator returns, and OwningPtr disposes of it. Here
    // next() yields the current element and then advances, so done() must be asked before each
    // call.
    OwningPtr<TIterator<T>> iterator(container.newIterator());
    while (!iterator->done()) values.push_back(iterator->next());
    return values;
}

// A record keyed by level, the way the procedure lists and dependency tables sort their entries.
struct Leveled {
    uint32 level = 0;
    int32 tag = 0;

    uint32 key() const { return level; }
    // Equality ignores the tag. A probe with any tag therefore finds a record by level, and the
    // tag of the record found tells which of several equals it was.
    bool operator==(const Leveled& other) const { return level == other.level; }
};

// The result is always below the bucket count. A count of 0 would divide by zero, so a table must
// have at least one bucket before it hashes.
uint32 moduloHash(const int32& value, uint32 buckets) {
    return static_cast<uint32>(value) % buckets;
}

} // namespace

TEST(TArray, growsByItsStepOrDoubles) {
    struct Case {
        uint32 step;
        std::vector<int32> capacities;
    };
    // Both start without storage and reach 10 first, since doubling nothing would stay at nothing.
    // After that the fixed step gives 20 and 30, doubling gives 20 and 40.
    const Case cases[] = {
        {10, {10, 20, 30}},
        {TArrayBase<int32>::kGrowDouble, {10, 20, 40}},
    };
    for (const Case& c : cases) {
        TArray<int32> array(0, c.step);
        std::vector<int32> seen;
        for (int32 i = 0; i < 30; i++) {
            ASSERT_TRUE(array.add(i));
            // Notes the capacity only when it changes, leaving one entry per growth.
            if (seen.empty() || seen.back() != array.getSize()) seen.push_back(array.getSize());
        }
        EXPECT_EQ(seen, c.capacities) << "step " << c.step;
        EXPECT_EQ(array.getCount(), 30);
        EXPECT_EQ(array.at(29), 29);
    }
}

TEST(TArray, refusesInsertsWhenFullWithoutGrowth) {
    // A step of 0 turns growth off: the two initial slots are all there will be, and a refused add
    // leaves the count alone.
    TArray<int32> array(2, 0);
    EXPECT_TRUE(array.add(1));
    EXPECT_TRUE(array.add(2));
    EXPECT_FALSE(array.add(3));
    EXPECT_EQ(array.getCount(), 2);
}

TEST(TArray, insertsOnlyWithinItsCount) {
    TArray<int32> array;
    EXPECT_TRUE(array.insertAt(0, 1));
    // An index equal to the count appends. With three elements, 4 is refused because it would
    // leave a gap.
    EXPECT_TRUE(array.insertAt(1, 3));
    EXPECT_TRUE(array.insertAt(1, 2));
    EXPECT_FALSE(array.insertAt(4, 9));
    EXPECT_FALSE(array.insertAt(-1, 9));
    EXPECT_EQ(contentsOf<int32>(array), (std::vector<int32>{1, 2, 3}));
}

TEST(TArray, missedAccessReturnsTheEmptyElement) {
    TArray<int32> array;
    array.add(7);
    EXPECT_EQ(array.at(-1), 0);
    EXPECT_EQ(array.at(1), 0);
    // Compares addresses, not values: a missed access refers to the array's own empty element. A
    // stored 0 looks the same by value, so callers who must tell them apart check the index.
    EXPECT_EQ(&array.at(1), &array.getEmpty());
    EXPECT_EQ(array.lookup(8), 0);
    EXPECT_FALSE(array.removeAt(1));
    EXPECT_FALSE(array.remove(8));
}

TEST(TArray, removeAllKeepsStorageAndResizeZeroFreesIt) {
    TArray<int32> array;
    for (int32 i = 0; i < 5; i++) array.add(i);
    array.removeAll();
    EXPECT_EQ(array.getCount(), 0);
    // Five adds grew the array once, to 10. removeAll resets the count but keeps that room,
    // whereas resize(0) gives it up, and the next add has to grow from nothing again.
    EXPECT_EQ(array.getSize(), 10);
    array.add(1);
    EXPECT_TRUE(array.resize(0));
    EXPECT_EQ(array.getSize(), 0);
    EXPECT_EQ(array.getCount(), 0);
    EXPECT_TRUE(array.add(5));
    EXPECT_EQ(array.at(0), 5);
}

TEST(TArray, resizeBelowCountKeepsTheFirstElements) {
    TArray<int32> array;
    for (int32 i = 0; i < 8; i++) array.add(i);
    EXPECT_TRUE(array.resize(3));
    EXPECT_EQ(contentsOf<int32>(array), (std::vector<int32>{0, 1, 2}));
}

TEST(TArray, removesRangesAndRefusesBadOnes) {
    struct Case {
        int32 first, last;
        bool ok;
        std::vector<int32> rest;
    };
    // Both ends are inclusive: 1..2 removes two elements and 4..4 removes one. A reversed range, a
    // negative start or an end equal to the count is refused as a whole, not clipped.
    const Case cases[] = {
        {1, 2, true, {0, 3, 4}},         {0, 4, true, {}},
        {4, 4, true, {0, 1, 2, 3}},      {3, 2, false, {0, 1, 2, 3, 4}},
        {-1, 2, false, {0, 1, 2, 3, 4}}, {2, 5, false, {0, 1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        TArray<int32> array;
        for (int32 i = 0; i < 5; i++) array.add(i);
        EXPECT_EQ(array.removeRange(c.first, c.last), c.ok) << c.first << ".." << c.last;
        EXPECT_EQ(contentsOf<int32>(array), c.rest) << c.first << ".." << c.last;
        // Vacated slots hold the empty element again.
        EXPECT_EQ(array.at(array.getCount()), 0);
    }
}

TEST(TArray, iteratesBothWays) {
    TArray<int32> array;
    for (int32 i = 1; i <= 3; i++) array.add(i);
    OwningPtr<TIterator<int32>> iterator(array.newIterator());
    // A new iterator stands at the first element, so last() must come before walking backwards.
    // Once it has stepped past the front, current() gives the empty element.
    iterator->last();
    std::vector<int32> backwards;
    while (!iterator->done()) backwards.push_back(iterator->previous());
    EXPECT_EQ(backwards, (std::vector<int32>{3, 2, 1}));
    EXPECT_EQ(iterator->current(), 0);
}

TEST(TOrderedArray, keepsEqualKeysInInsertionOrder) {
    TOrderedArray<Leveled> array;
    // Sorted by level this gives 0, 25, 50, 50. The two entries with level 50 keep their order of
    // arrival, tag 0 before tag 2.
    const uint32 levels[] = {50, 0, 50, 25};
    for (int32 i = 0; i < 4; i++) array.add(Leveled{levels[i], i});
    std::vector<int32> tags;
    for (int32 i = 0; i < array.getCount(); i++) tags.push_back(array.at(i).tag);
    EXPECT_EQ(tags, (std::vector<int32>{1, 3, 0, 2}));
    // The probe's tag 99 plays no part, and the index is that of the first entry with level 50.
    EXPECT_EQ(array.indexOf(Leveled{50, 99}), 2);
    EXPECT_EQ(array.indexOf(Leveled{30, 0}), -1);
}

TEST(TOrderedArray, findsTheFirstOfARunInLargeArrays) {
    TOrderedArray<Leveled> array;
    // Levels repeat every seven entries, so each has a run of five or six. The first entry of a
    // level has i equal to the level, so tag == level proves that the search found the start of
    // the run and not some entry inside it.
    for (int32 i = 0; i < 40; i++) array.add(Leveled{uint32(i % 7), i});
    for (uint32 level = 0; level < 7; level++) {
        int32 index = array.indexOf(Leveled{level, -1});
        ASSERT_GE(index, 0);
        EXPECT_EQ(array.at(index).tag, int32(level)) << "level " << level;
        // The run of level 0 begins at index 0 and has nothing in front of it.
        if (index > 0) {
            EXPECT_LT(array.at(index - 1).level, level);
        }
    }
    for (int32 i = 1; i < array.getCount(); i++) EXPECT_LE(array.at(i - 1).level, array.at(i).level);
}

TEST(TOrderedArray, sortsNumbersAndRemovesByKey) {
    TOrderedArray<uint32> array;
    // 0xFFFFFFFF has to sort last. A signed comparison, or one that subtracts the keys, would
    // treat it as -1 and put it first.
    for (uint32 v : {5u, 1u, 0xFFFFFFFFu, 3u}) array.add(v);
    EXPECT_EQ(contentsOf<uint32>(array), (std::vector<uint32>{1, 3, 5, 0xFFFFFFFF}));
    EXPECT_TRUE(array.remove(3));
    EXPECT_FALSE(array.remove(4));
    EXPECT_EQ(contentsOf<uint32>(array), (std::vector<uint32>{1, 5, 0xFFFFFFFF}));
}

TEST(TLinkedList, removingTheLastKeepsTheTailRight) {
    TLinkedList<int32> list;
    for (int32 i = 1; i <= 3; i++) list.add(i);
    // Index 2 is the last node. If the tail still referred to it, the 4 added next would hang on a
    // removed node and be missing from the walk.
    EXPECT_TRUE(list.removeAt(2));
    list.add(4);
    EXPECT_EQ(contentsOf<int32>(list), (std::vector<int32>{1, 2, 4}));
    EXPECT_TRUE(list.removeAt(1));
    EXPECT_TRUE(list.removeAt(0));
    // Takes out the only node left. Both ends must be reset for the following add to start a new
    // list.
    EXPECT_TRUE(list.removeAt(0));
    EXPECT_TRUE(list.isEmpty());
    list.add(5);
    EXPECT_EQ(contentsOf<int32>(list), (std::vector<int32>{5}));
}

TEST(TLinkedList, takesFromBothEnds) {
    TLinkedList<int32> list;
    // Taking from an empty list returns the empty element and does not take the count below zero,
    // as the later total of 0 confirms.
    EXPECT_EQ(list.removeFirst(), 0);
    EXPECT_EQ(list.removeLast(), 0);
    for (int32 i = 1; i <= 4; i++) list.add(i);
    EXPECT_EQ(list.removeFirst(), 1);
    EXPECT_EQ(list.removeLast(), 4);
    EXPECT_EQ(list.removeLast(), 3);
    // Here the last node is also the first, so removing from the back has to clear the front too.
    EXPECT_EQ(list.removeLast(), 2);
    EXPECT_EQ(list.total(), 0);
    list.add(9);
    EXPECT_EQ(list.at(0), 9);
    EXPECT_EQ(list.at(1), 0);
}

TEST(TLinkedList, iteratesBackwardsFromTheTail) {
    TLinkedList<int32> list;
    for (int32 i = 1; i <= 3; i++) list.add(i);
    OwningPtr<TIterator<int32>> iterator(list.newIterator());
    iterator->last();
    std::vector<int32> backwards;
    while (!iterator->done()) backwards.push_back(iterator->previous());
    EXPECT_EQ(backwards, (std::vector<int32>{3, 2, 1}));
}

TEST(THashTable, aTableWithoutBucketsGetsOne) {
    // The requested 0 buckets become 1, which keeps the modulo in the hash function defined.
    THashTable<int32> table(&moduloHash, 0);
    EXPECT_EQ(table.getSize(), 1);
    EXPECT_TRUE(table.add(5));
    EXPECT_TRUE(table.contains(5));
}

TEST(THashTable, keepsEqualValuesAndFindsTheFirst) {
    struct Entry {
        int32 key;
        int32 tag;
        bool operator==(const Entry& other) const { return key == other.key; }
    };
    // 3 and 10 both fall into bucket 3 of 7. They share a chain, so lookups must compare values
    // and not trust the bucket alone.
    THashTable<Entry> table([](const Entry& e, uint32 buckets) { return uint32(e.key) % buckets; }, 7);
    table.add(Entry{3, 1});
    table.add(Entry{10, 2});
    table.add(Entry{3, 3});
    EXPECT_EQ(table.lookup(Entry{3, 0}).tag, 1);
    EXPECT_EQ(table.occurrences(Entry{3, 0}), 2);
    EXPECT_EQ(table.total(), 3);
    // Removes one match, the oldest, so the next lookup reaches the entry with tag 3.
    EXPECT_TRUE(table.remove(Entry{3, 0}));
    EXPECT_EQ(table.lookup(Entry{3, 0}).tag, 3);
    EXPECT_EQ(table.lookup(Entry{4, 0}).tag, 0);
}

TEST(THashTable, withoutHashFunctionNothingIsAdded) {
    // A missing hash function makes add and contains answer false instead of being called.
    THashTable<int32> table(nullptr, 4);
    EXPECT_FALSE(table.add(1));
    EXPECT_EQ(table.total(), 0);
    EXPECT_FALSE(table.contains(1));
}

TEST(THashTable, iteratorEndsWhenTheLastBucketsAreEmpty) {
    THashTable<int32> table(&moduloHash, 10);
    // Fills bucket 0 with 0 and 10, bucket 2 with 2 and bucket 3 with 3. Buckets 4 to 9 stay
    // empty: walking forwards must run through them and end, and last() must step back over them
    // to 3.
    for (int32 v : {0, 10, 2, 3}) table.add(v);
    EXPECT_EQ(contentsOf<int32>(table), (std::vector<int32>{0, 10, 2, 3}));
    OwningPtr<TIterator<int32>> iterator(table.newIterator());
    iterator->last();
    std::vector<int32> backwards;
    while (!iterator->done()) backwards.push_back(iterator->previous());
    EXPECT_EQ(backwards, (std::vector<int32>{3, 2, 10, 0}));
    // Past the front the iterator returns the empty element. As 0 is also a stored value here,
    // only done() tells the end apart from an element.
    EXPECT_EQ(iterator->next(), 0);
}

TEST(THashTable, removesByIndexInBucketOrder) {
    THashTable<int32> table(&moduloHash, 4);
    for (int32 v : {1, 5, 2, 3, 7}) table.add(v); // buckets: 1:{1,5} 2:{2} 3:{3,7}
    EXPECT_FALSE(table.removeAt(5));
    // Indices follow the buckets: 1, 5, 2, 3, 7 are 0 to 4. Index 4 goes first so that index 1
    // still means 5 afterwards.
    EXPECT_TRUE(table.removeAt(4));
    EXPECT_TRUE(table.removeAt(1));
    EXPECT_EQ(contentsOf<int32>(table), (std::vector<int32>{1, 2, 3}));
    table.add(11); // bucket 3, behind 3: the tail was kept right when 7 went
    EXPECT_EQ(contentsOf<int32>(table), (std::vector<int32>{1, 2, 3, 11}));
    table.removeAll();
    EXPECT_TRUE(table.isEmpty());
    EXPECT_EQ(table.getSize(), 4);
}

// A shared element holds one reference for as long as the container keeps it.
TEST(TContainers, sharedElementsHoldOneReferenceEach) {
    // The test holds the first reference itself, so every count below is one plus the references
    // held by containers and by taken.
    FObject* object = new FObject;
    {
        TArray<SharedPtr<FObject>> array;
        TLinkedList<SharedPtr<FObject>> list;
        array.add(object);
        array.add(object);
        list.add(object);
        EXPECT_EQ(object->getRefCount(), 4);
        EXPECT_TRUE(array.removeAt(0));
        EXPECT_EQ(object->getRefCount(), 3);
        // The list's reference passes to taken, so the count stays at 3 until taken is cleared.
        SharedPtr<FObject> taken = list.removeFirst();
        EXPECT_EQ(object->getRefCount(), 3);
        taken = nullptr;
        EXPECT_EQ(object->getRefCount(), 2);
        list.add(object);
        list.add(object);
        // Two more references bring the count to 4, and removeAll drops both at once rather than
        // when the list is destroyed.
        list.removeAll();
        EXPECT_EQ(object->getRefCount(), 2);
    }
    EXPECT_EQ(object->getRefCount(), 1);
    object->release();
}

// Text elements are copies: the container keeps its own text whatever happens to the caller's.
TEST(TContainers, holdTextsAsTheirOwnCopies) {
    TArray<String> array;
    TLinkedList<String> list;
    {
        String take("Take 1");
        array.add(take);
        list.add(take);
        // Changes the caller's string, which is then destroyed at the end of the block. The
        // containers must still hold the old text after both.
        take = "changed";
    }
    EXPECT_TRUE(array.insertAt(0, String("Intro")));
    EXPECT_STREQ(array.at(1).text8(), "Take 1");
    EXPECT_STREQ(list.at(0).text8(), "Take 1");
    // Lookups compare case-sensitively.
    EXPECT_EQ(array.indexOf(String("Take 1")), 1);
    EXPECT_EQ(array.indexOf(String("take 1")), -1);
    EXPECT_TRUE(array.removeAt(0));
    // One element is left, so index 1 is a miss and yields an empty string.
    EXPECT_TRUE(array.at(1).isEmpty());
    // Changing the capacity must carry the text over into the new storage.
    EXPECT_TRUE(array.resize(4));
    EXPECT_STREQ(array.at(0).text8(), "Take 1");
}
