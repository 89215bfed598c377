/*
 * Pins down how the containers treat the reference counts of their entries, and how they order,
 * grow, iterate and reload. Entries are mostly TestItem objects, whose key shows the order and
 * whose alive counter shows leaks. Tests common to several classes run over a table of container
 * makers; others address one class, down to the queue built on the linked list. The serialization
 * tests write a container to a memory stream, sometimes patch or shorten the bytes, and load a
 * second container from it. Throughout, the ownership mode decides who must release an entry, so
 * the explicit release calls are part of what is checked.
 */
#include "tests/foundation/fixtures/testarchive.h"
#include "tests/foundation/fixtures/testitem.h"

#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmbinaryarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/streams/fmemorystream.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace {

// Reads the keys in iteration order. The caller owns the iterator that newIterator returns, hence
// the unique_ptr. The cast is unchecked, so the container may hold nothing but TestItem objects.
std::vector<int32> keysOf(const CmContainer& container) {
    std::vector<int32> keys;
    std::unique_ptr<CmIterator> it(container.newIterator());
    while (!it->isDone()) keys.push_back(static_cast<TestItem*>(it->next())->key);
    return keys;
}

struct Maker {
    const char* name;
    std::function<CmContainer*()> make;
};

// The table is built once, on first use. Each call of make returns a new container that the caller
// must delete or release.
const std::vector<Maker>& allContainers() {
    static const std::vector<Maker> makers = {
        {"CmLinkedList", [] { return new CmLinkedList; }},
        {"CmArray", [] { return new CmArray; }},
        {"CmOrderedArray", [] { return new CmOrderedArray; }},
    };
    return makers;
}

} // namespace

TEST(CmContainer, ownershipModesDecideReferenceCounts) {
    struct Case {
        int16 mode;
        int32 afterAdd;
        int32 afterRemove;
    };
    // The table leaves out the test's own reference, so the counts compared are one higher. Mode 1
    // takes over the creation reference: 2 after add, 1 after remove. Mode 2 adds one of its own:
    // 3, then 2. Mode 0 leaves the count at 2 throughout.
    for (const Maker& maker : allContainers())
        for (Case c : {Case{0, 1, 1}, Case{1, 1, 0}, Case{2, 2, 1}}) {
            std::unique_ptr<CmContainer> container(maker.make());
            container->ownership = c.mode;
            auto* item = new TestItem(1);
            item->addRef(); // the test's own reference
            ASSERT_TRUE(container->add(item));
            EXPECT_EQ(item->getRefCount(), c.afterAdd + 1) << maker.name << " mode " << c.mode;
            ASSERT_TRUE(container->remove(static_cast<CmObject*>(item)));
            EXPECT_EQ(item->getRefCount(), c.afterRemove + 1) << maker.name << " mode " << c.mode;
            item->release();
            // In modes 0 and 2 the creation reference still belongs to the test and needs a second
            // release. In owning mode the container has already given it back, and another release
            // would be one too many.
            if (c.mode != CmContainer::kOwning) item->release();
        }
}

namespace {

// Replacing an entry by itself must not release it first: in an owning list, or a sharing one
// that holds the only reference, that frees what is about to be stored.
template <class List> void expectAnEntryReplacedByItselfStays(const char* what) {
    // Static because a local class cannot use automatic variables of the enclosing function. Each
    // instantiation of the template has its own counter, which is reset for each mode.
    static int32 gone;
    struct ReplacedByItself : CmObject {
        ~ReplacedByItself() override { ++gone; }
    };
    for (int16 mode : {int16(CmContainer::kOwning), int16(CmContainer::kSharing)}) {
        gone = 0;
        {
            List list;
            list.setOwnership(mode);
            auto* entry = new ReplacedByItself;
            ASSERT_TRUE(list.append(entry)) << what;
            // The sharing list added its own reference, so dropping the creation reference leaves
            // the list as sole holder. Both modes therefore reach replaceAt with a count of 1,
            // where a release before the store would destroy the entry.
            if (mode == CmContainer::kSharing) entry->release();
            EXPECT_TRUE(list.replaceAt(0, entry)) << what << ", mode " << mode;
            EXPECT_EQ(gone, 0) << what << ", mode " << mode;
            EXPECT_EQ(list.at(0), entry) << what << ", mode " << mode;
        }
        // The list is gone here, so its entry must have been destroyed exactly once; 0 would mean
        // that replaceAt had added a reference nobody gives back.
        EXPECT_EQ(gone, 1) << what << ", mode " << mode;
    }
}

} // namespace

TEST(CmContainer, aListEntryReplacedByItselfStays) {
    expectAnEntryReplacedByItselfStays<CmLinkedList>("linked list");
    expectAnEntryReplacedByItselfStays<CmDLinkedList>("doubly linked list");
}

TEST(CmContainer, refusesNullEntries) {
    for (const Maker& maker : allContainers()) {
        std::unique_ptr<CmContainer> container(maker.make());
        EXPECT_FALSE(container->add(nullptr)) << maker.name;
        EXPECT_EQ(container->count(), 0) << maker.name;
        EXPECT_EQ(container->find(nullptr), nullptr);
        EXPECT_EQ(container->indexOf(nullptr), -1);
    }
}

TEST(CmContainer, copyFromFollowsSourceMode) {
    CmLinkedList source;
    source.ownership = CmContainer::kOwning;
    source.add(new TestItem(1));
    source.add(new TestItem(2));
    CmObject* first = source.at(0);

    CmArray clones;
    clones.add(new TestItem(0));
    // The item was added in the default mode, which leaves its count at 1. Switching to kOwning
    // afterwards makes the container responsible for that reference.
    clones.ownership = CmContainer::kOwning;
    // The source owns its entries, so they are cloned: the originals keep a count of 1 and the
    // clones get other addresses. Copying appends, which is why the entry with key 0 stays in
    // front.
    clones.copyFrom(source);
    EXPECT_EQ(keysOf(clones), (std::vector<int32>{0, 1, 2}));
    EXPECT_NE(clones.at(1), first);
    EXPECT_EQ(first->getRefCount(), 1);

    CmLinkedList shared;
    source.ownership = CmContainer::kSharing;
    // With a sharing source the same objects are entered and counted once more, from 1 to 2.
    // Removing them from the copy brings the count back to 1.
    shared.copyFrom(source);
    EXPECT_EQ(shared.at(0), first);
    EXPECT_EQ(first->getRefCount(), 2);
    shared.removeAll();
    EXPECT_EQ(first->getRefCount(), 1);
    source.ownership = CmContainer::kOwning;
}

TEST(CmContainer, addAllWithRetainEvensReferences) {
    CmLinkedList source;
    source.ownership = CmContainer::kOwning;
    source.add(new TestItem(5));
    CmObject* item = source.at(0);
    for (int16 mode : {int16(0), int16(1), int16(2)}) {
        CmArray target;
        target.ownership = mode;
        target.addAll(source, true);
        // With the retain argument set, the count ends at 2 in each mode: one reference for the
        // source and one for the target. In modes 0 and 1 add alone would not count, while in mode
        // 2 it does, so addAll must not add a second one there.
        EXPECT_EQ(item->getRefCount(), 2) << mode;
        // Clearing in kNotOwning mode leaves the target's reference in place. The release below
        // returns it, so the next mode starts again from a count of 1.
        target.ownership = CmContainer::kNotOwning;
        target.removeAll();
        item->release();
    }
}

// A container whose stored entries name the container itself would keep itself alive: in every
// ownership mode that entry is left out and the others are restored.
TEST(CmContainer, restoreLeavesOutItselfAsAnEntry) {
    for (int16 mode : {CmContainer::kNotOwning, CmContainer::kOwning, CmContainer::kSharing}) {
        SCOPED_TRACE(mode);
        auto* array = new CmArray;
        // Lives on the stack, so its count must not fall to zero through a release. The array is
        // released before the end of the loop body, while the item it points at still exists.
        TestItem item(1);
        {
            FAttributes tree;
            tree.setInt("ownership", mode);
            tree.addToObjectList("obj", array, false);
            tree.addToObjectList("obj", &item, false);
            EXPECT_TRUE(array->restoreAttributes(tree));
        }
        EXPECT_FALSE(array->containsIdentical(array));
        EXPECT_EQ(array->count(), 1);
        EXPECT_TRUE(array->containsIdentical(&item));
        array->release();
    }
}

TEST(CmArray, growthRules) {
    // A step of -1 doubles the capacity. The first add to an empty array allocates 10 places, the
    // 11th entry raises that to 20 and the 21st to 40.
    CmArray doubling(0, -1);
    std::vector<int32> capacities;
    for (int i = 0; i < 21; i++) {
        doubling.add(new TestItem(i));
        capacities.push_back(doubling.size());
    }
    doubling.ownership = CmContainer::kOwning;
    EXPECT_EQ(capacities[0], 10);
    EXPECT_EQ(capacities[10], 20);
    EXPECT_EQ(capacities[20], 40);

    // A step of 0 fixes the capacity at 2. The third add is refused, and a refused entry stays
    // with the caller, who has to release it even though the array is owning.
    CmArray fixed(2, 0);
    fixed.ownership = CmContainer::kOwning;
    EXPECT_TRUE(fixed.add(new TestItem(1)));
    EXPECT_TRUE(fixed.add(new TestItem(2)));
    auto* extra = new TestItem(3);
    EXPECT_FALSE(fixed.add(extra));
    extra->release();
}

TEST(CmArray, sortedInsertPlacesEqualEntries) {
    CmArray array;
    array.ownership = CmContainer::kOwning;
    for (int32 key : {1, 3, 3, 5}) array.add(new TestItem(key));
    auto* atFront = new TestItem(1);
    // An entry equal to the first one goes in front of it, so the new 1 lands at index 0.
    // Elsewhere a new entry goes behind its equals: in 1, 1, 3, 3, 5 the new 3 lands at index 4.
    array.insertSorted(atFront);
    EXPECT_EQ(array.at(0), atFront);
    auto* middle = new TestItem(3);
    array.insertSorted(middle);
    EXPECT_EQ(array.indexOfIdentical(middle), 4);
    EXPECT_EQ(keysOf(array), (std::vector<int32>{1, 1, 3, 3, 3, 5}));
}

TEST(CmArray, mergeSortedInterleaves) {
    struct Case {
        std::vector<int32> mine;
        std::vector<int32> theirs;
    };
    // Both sides must already be sorted. The cases cover interleaving, everything in front,
    // everything behind, an empty array, and duplicates: 2, 4, 6, 8 with 1, 5, 5, 9 gives 1, 2, 4,
    // 5, 5, 6, 8, 9.
    for (const Case& c : {Case{{1, 4, 9}, {2, 3, 10}}, Case{{5, 6}, {1, 2}}, Case{{1, 2}, {3, 4}},
                          Case{{}, {1}}, Case{{2, 4, 6, 8}, {1, 5, 5, 9}}}) {
        CmArray array(0, 10);
        CmLinkedList other;
        // The merged entries end up in both containers, so the array must count references of its
        // own while the list keeps the original ones. The items of the array are released right
        // after add, which leaves the array as their only holder.
        array.ownership = CmContainer::kSharing;
        other.ownership = CmContainer::kOwning;
        for (int32 k : c.mine) {
            auto* item = new TestItem(k);
            array.add(item);
            item->release();
        }
        for (int32 k : c.theirs) other.add(new TestItem(k));
        ASSERT_TRUE(array.mergeSorted(other));
        std::vector<int32> expected = c.mine;
        expected.insert(expected.end(), c.theirs.begin(), c.theirs.end());
        std::sort(expected.begin(), expected.end());
        EXPECT_EQ(keysOf(array), expected);
    }
}

TEST(CmOrderedArray, keepsOrderAndSearches) {
    CmOrderedArray array;
    array.ownership = CmContainer::kOwning;
    auto* a = new TestItem(2);
    auto* b = new TestItem(2);
    array.add(new TestItem(3));
    array.add(a);
    array.add(new TestItem(1));
    array.add(b);
    auto* c = new TestItem(2);
    array.add(c);
    EXPECT_EQ(keysOf(array), (std::vector<int32>{1, 2, 2, 2, 3}));
    // Equal entries keep the order in which they were added: a, b and c stand at 1, 2 and 3.
    // indexOfIdentical compares addresses, whereas indexOf compares by key and gives the first
    // match, 1, for a query object that is not in the array.
    EXPECT_EQ(array.indexOfIdentical(c), 3);
    TestItem query(2);
    EXPECT_EQ(array.indexOf(&query), 1);
    EXPECT_TRUE(array.removeIdentical(b));
    EXPECT_EQ(keysOf(array), (std::vector<int32>{1, 2, 2, 3}));

    CmOrderedArray full(2, 0);
    full.ownership = CmContainer::kOwning;
    full.add(new TestItem(1));
    full.add(new TestItem(2));
    // With both places taken and a step of 0 there is no room to insert, and the answer is -1
    // although a sorted position for key 2 exists.
    EXPECT_EQ(full.findInsertPosition(&query), -1);
}

TEST(CmLinkedList, insertAndRemoveByPosition) {
    CmLinkedList list;
    list.ownership = CmContainer::kOwning;
    list.add(new TestItem(1));
    list.add(new TestItem(3));
    EXPECT_TRUE(list.insertAt(1, new TestItem(2)));
    // A position equal to the count appends: three entries, position 3. Position 5 with four
    // entries would leave a gap and is refused, so the item stays with the caller.
    EXPECT_TRUE(list.insertAt(3, new TestItem(4)));
    auto* far = new TestItem(9);
    EXPECT_FALSE(list.insertAt(5, far));
    far->release();
    EXPECT_EQ(keysOf(list), (std::vector<int32>{1, 2, 3, 4}));
    // removeLast hands the list's reference to the caller instead of releasing it, even in an
    // owning list. The count is still 1 and the test must release it.
    CmObject* last = list.removeLast();
    EXPECT_EQ(static_cast<TestItem*>(last)->key, 4);
    EXPECT_EQ(last->getRefCount(), 1);
    last->release();
    EXPECT_TRUE(list.insertSorted(new TestItem(0)));
    EXPECT_TRUE(list.insertSorted(new TestItem(2)));
    EXPECT_EQ(keysOf(list), (std::vector<int32>{0, 1, 2, 2, 3}));
    // Guards the tail link, which has to be right again after removeLast and the two sorted
    // insertions.
    EXPECT_EQ(list.getLast(), list.at(4));
}

TEST(CmContainer, removingWhileWalkingDiffersBetweenListAndArray) {
    CmLinkedList list;
    CmArray array;
    std::vector<std::unique_ptr<TestItem>> items;
    for (int i = 0; i < 6; i++) {
        items.emplace_back(new TestItem(i));
        list.add(items.back().get());
        array.add(items.back().get());
    }
    for (CmContainer* container : {static_cast<CmContainer*>(&list), static_cast<CmContainer*>(&array)}) {
        std::unique_ptr<CmIterator> it(container->newIterator());
        while (!it->isDone()) container->remove(it->next());
    }
    // The list iterator has moved on before its entry is removed, so the walk reaches all six. In
    // the array each removal shifts the rest down while the iterator's index still advances: after
    // 0 goes, 1 slides into its place and 2 is read next. That leaves 1, 3, 5.
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(keysOf(array), (std::vector<int32>{1, 3, 5}));
    array.removeAll();
    // The first release makes the unique_ptr give up the pointer, the second drops the object's
    // reference. Both containers are in the default mode and left the counts alone.
    for (auto& item : items) item.release()->release();
}

TEST(CmArrayIterator, previousPastFirstIsDone) {
    CmArray array;
    array.ownership = CmContainer::kOwning;
    array.add(new TestItem(1));
    std::unique_ptr<CmIterator> it(array.newIterator());
    // previous returns the entry it stands on and then steps back, so from the first entry it
    // succeeds once and leaves the iterator done, without a current entry.
    EXPECT_NE(it->previous(), nullptr);
    EXPECT_TRUE(it->isDone());
    EXPECT_EQ(it->current(), nullptr);
}

TEST(CmContainer, binaryFormRoundTrips) {
    struct Case {
        const char* name;
        int32 delta;
    };
    for (Case c : {Case{"CmLinkedList", 0}, Case{"CmArray", -1}, Case{"CmOrderedArray", 0}}) {
        FMemoryStream stream;
        CmContainer* source =
            static_cast<CmContainer*>(castToCmObject(ClassFactory::instance()->createInstance(c.name)));
        ASSERT_NE(source, nullptr) << c.name;
        if (c.delta) static_cast<CmArray*>(source)->setDelta(c.delta);
        source->ownership = CmContainer::kOwning;
        for (int32 k : {3, 1, 2}) source->add(new TestItem(k));
        {
            TestArchive writer(&stream, true);
            ASSERT_TRUE(writer.writeObject(source));
        }
        stream.rewind();
        TestArchive reader(&stream, false);
        CmObject* read = reader.readObject("CmContainer");
        ASSERT_NE(read, nullptr) << c.name;
        auto* copy = static_cast<CmContainer*>(read);
        // Compared with the source and not with 3, 1, 2, because the ordered array has already
        // sorted its entries to 1, 2, 3.
        EXPECT_EQ(keysOf(*copy), keysOf(*source)) << c.name;
        EXPECT_EQ(copy->ownership, CmContainer::kOwning);
        EXPECT_EQ(copy->at(0)->getRefCount(), 1);
        if (c.delta) {
            // The doubling step of -1 does not survive the round trip; the copy reports 10.
            EXPECT_EQ(static_cast<CmArray*>(copy)->getDelta(), 10);
        }
        read->release();
        source->release();
    }
}

TEST(CmContainer, truncatedBinaryFormKeepsWhatWasRead) {
    CmLinkedList source;
    source.ownership = CmContainer::kOwning;
    for (int32 k : {1, 2, 3}) source.add(new TestItem(k));
    FMemoryStream stream;
    {
        TestArchive writer(&stream, true);
        source.save(writer);
    }
    // Cut the last entry short, and announce a huge count in a second copy.
    FMemoryStream cut(stream.getData(), int32(stream.getSize() - 2));
    CmLinkedList partial;
    {
        TestArchive reader(&cut, false);
        // Two bytes are missing from the end, so the third entry cannot be read. load reports
        // failure but keeps the two complete entries and the mode, so a caller must not take false
        // to mean an empty container.
        EXPECT_FALSE(partial.load(reader));
    }
    EXPECT_EQ(keysOf(partial), (std::vector<int32>{1, 2}));
    EXPECT_EQ(partial.ownership, CmContainer::kOwning);

    FMemoryStream huge(stream);
    // The stream starts with the mode as an int16, followed by the count as an int32, so offset 2
    // overwrites just the count. Loading must end where the data ends, with the three real entries
    // kept.
    huge.seek(2, 0);
    huge.writeInt32(0x7FFFFFFF);
    huge.rewind();
    CmLinkedList announced;
    TestArchive reader(&huge, false);
    EXPECT_FALSE(announced.load(reader));
    EXPECT_EQ(keysOf(announced), (std::vector<int32>{1, 2, 3}));
}

TEST(CmContainer, readEntriesAreReleasedOnceWhateverTheStoredMode) {
    // Written by the binary archive and read back, as files bring them: the references the reader
    // hands over go back exactly once, also for a container that does not own its entries.
    for (const Maker& maker : allContainers()) {
        for (int16 mode : {CmContainer::kNotOwning, CmContainer::kOwning, CmContainer::kSharing}) {
            SCOPED_TRACE(std::string(maker.name) + " mode " + std::to_string(mode));
            ASSERT_EQ(TestItem::alive, 0);
            FMemoryStream stream;
            {
                CmLinkedList items;
                items.ownership = CmContainer::kOwning;
                for (int32 k : {1, 2, 3}) items.add(new TestItem(k));
                CmContainer* source = maker.make();
                source->ownership = mode;
                for (int32 i = 0; i < items.count(); i++) {
                    // An owning container takes over a reference of its own.
                    if (mode == CmContainer::kOwning) items.at(i)->addRef();
                    source->add(items.at(i));
                }
                CmBinaryArchive writer(&stream, true);
                ASSERT_TRUE(writer.writeObject(source, true));
                // The source goes before the list named items, which keeps the entries alive for a
                // source in mode 0. After the block no item is left, so whatever is counted later
                // was created by the reader.
                source->release();
            }
            ASSERT_EQ(TestItem::alive, 0);
            stream.rewind();
            CmObject* read = nullptr;
            {
                CmBinaryArchive reader(&stream, false);
                read = reader.readObject("CmContainer", true);
            }
            ASSERT_NE(read, nullptr);
            auto* copy = static_cast<CmContainer*>(read);
            EXPECT_EQ(copy->ownership, mode);
            // The archive is already destroyed here. In mode 0 the entries are alive only through
            // the references that the container kept from reading.
            EXPECT_EQ(keysOf(*copy), (std::vector<int32>{1, 2, 3}));
            read->release();
            EXPECT_EQ(TestItem::alive, 0);
        }
    }
}

TEST(CmContainer, refusesUnknownStoredModeAndReleasesNothingTwice) {
    CmLinkedList source;
    source.ownership = CmContainer::kOwning;
    for (int32 k : {1, 2}) source.add(new TestItem(k));
    FMemoryStream stream;
    {
        TestArchive writer(&stream, true);
        ASSERT_TRUE(source.save(writer));
    }
    for (int16 mode : {int16(3), int16(-1), int16(0x7FFF)}) {
        FMemoryStream patched(stream);
        patched.rewind();
        // Overwrites the leading int16, the mode, in a copy of the stream; count and entries stay
        // intact, so only the mode can cause the refusal.
        patched.writeInt16(mode);
        patched.rewind();
        {
            CmLinkedList loaded;
            TestArchive reader(&patched, false);
            EXPECT_FALSE(loaded.load(reader)) << mode;
            EXPECT_EQ(loaded.count(), 0) << mode;
            EXPECT_EQ(loaded.ownership, CmContainer::kNotOwning) << mode;
        }
        // The two living items are the source's own. A higher number would mean that the refused
        // load left entries behind.
        EXPECT_EQ(TestItem::alive, 2) << mode;
    }
}

TEST(CmContainer, modeSwitchAfterReadingStillReleasesOnce) {
    FMemoryStream stream;
    {
        CmArray source;
        TestItem item(7);
        // The stack item goes into an array in the default mode, which does not release it. It
        // dies with this block, so the counter below covers just the loaded entry.
        source.add(&item);
        TestArchive writer(&stream, true);
        ASSERT_TRUE(source.save(writer));
    }
    stream.rewind();
    {
        CmArray loaded;
        TestArchive reader(&stream, false);
        ASSERT_TRUE(loaded.load(reader));
        // An owner that takes ownership after reading: removal releases the read reference,
        // and the container does not release it a second time.
        loaded.ownership = CmContainer::kOwning;
        loaded.removeAll();
        EXPECT_EQ(TestItem::alive, 0);
    }
    EXPECT_EQ(TestItem::alive, 0);
}

TEST(CmArray, refusesStoredGrowthStepsThatCannotBeReal) {
    for (int32 delta : {-5, CmArray::kMaxStoredDelta + 1, 0x7FFFFFFF}) {
        FMemoryStream stream;
        // For a CmArray the growth step comes before the mode and the count. The other two fields
        // are valid and the count is 0, so the failure can only come from the step. The refused
        // value must not reach the array, which keeps its step of 10.
        stream.writeInt32(delta);
        stream.writeInt16(1);
        stream.writeInt32(0);
        stream.rewind();
        CmArray array;
        TestArchive reader(&stream, false);
        EXPECT_FALSE(array.load(reader)) << delta;
        EXPECT_EQ(reader.getStatus(), CmArchive::kObjectError);
        EXPECT_EQ(array.getDelta(), 10);
    }
}

TEST(CmQueue, handsObjectsOutInTheOrderTheyCameIn) {
    TestItem a(1), b(2), c(3);
    CmQueue queue;
    // An empty queue answers nullptr, and a refused null entry must not change the count. The
    // items are on the stack, which works because a queue in the default mode does not touch their
    // references.
    EXPECT_EQ(queue.dequeue(), nullptr);
    EXPECT_EQ(queue.count(), 0);
    EXPECT_FALSE(queue.enqueue(nullptr));
    EXPECT_EQ(queue.count(), 0);

    EXPECT_TRUE(queue.enqueue(&a));
    EXPECT_TRUE(queue.put(&b));
    EXPECT_TRUE(queue.enqueue(&c));
    EXPECT_EQ(queue.peek(), &a);
    EXPECT_EQ(queue.dequeue(), &a);
    EXPECT_EQ(queue.get(), &b);
    EXPECT_EQ(queue.dequeue(), &c);
    EXPECT_EQ(queue.count(), 0);

    // After the last entry left, a new one is both head and tail.
    EXPECT_TRUE(queue.enqueue(&b));
    EXPECT_EQ(queue.peek(), &b);
    EXPECT_EQ(queue.dequeue(), &b);
    EXPECT_EQ(queue.dequeue(), nullptr);
}

TEST(CmQueue, dequeueHandsTheQueuesReferenceToTheCaller) {
    auto* item = new TestItem(7);
    CmQueue queue;
    queue.setOwnership(CmContainer::kSharing);
    queue.enqueue(item);
    EXPECT_EQ(item->getRefCount(), 2);
    CmObject* out = queue.dequeue();
    ASSERT_EQ(out, item);
    // The count stays at 2 because the queue's reference now belongs to the caller. Two releases
    // follow: one for the dequeued pointer and one for the creation reference.
    EXPECT_EQ(item->getRefCount(), 2);
    out->release();
    item->release();
}

// What an owning queue releases: every entry still in it when it is cleared or destroyed, and
// none that pop handed out.
TEST(CmQueue, anOwningQueueReleasesWhatItStillHoldsButNotWhatPopHandedOut) {
    struct Case {
        const char* name;
        // Takes the pointer by reference so that the destroying case can set it to null, which
        // skips the checks on the queue further down.
        void (*end)(CmQueue*&);
    };
    const Case cases[] = {
        {"cleared", [](CmQueue*& queue) { queue->removeAll(); }},
        {"destroyed",
         [](CmQueue*& queue) {
             queue->release();
             queue = nullptr;
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto* queue = new CmQueue;
        queue->setOwnership(CmContainer::kOwning);
        auto* first = new TestItem(1);
        auto* second = new TestItem(2);
        auto* third = new TestItem(3);
        // The extra reference keeps the items readable after the queue has released its own, so
        // the counts can still be compared.
        for (TestItem* item : {first, second, third}) item->addRef();
        EXPECT_TRUE(queue->push(first));
        EXPECT_TRUE(queue->push(second));
        EXPECT_TRUE(queue->push(third));
        EXPECT_FALSE(queue->push(nullptr));
        EXPECT_EQ(queue->count(), 3);
        EXPECT_EQ(first->getRefCount(), 2) << "an owning queue takes the reference it is given";

        EXPECT_EQ(queue->peek(), first);
        EXPECT_EQ(queue->pop(), first);
        EXPECT_EQ(first->getRefCount(), 2) << "pop hands the queue's reference over";
        c.end(queue);
        EXPECT_EQ(first->getRefCount(), 2) << "the popped entry is no longer the queue's";
        EXPECT_EQ(second->getRefCount(), 1);
        EXPECT_EQ(third->getRefCount(), 1);
        if (queue) {
            EXPECT_EQ(queue->pop(), nullptr);
            EXPECT_EQ(queue->peek(), nullptr);
            EXPECT_EQ(queue->count(), 0);
            queue->release();
        }
        // The first item needs two releases, one for the reference that pop handed over and one
        // for the test's own. The other two lost the queue's reference when it was cleared or
        // destroyed.
        first->release();
        first->release();
        second->release();
        third->release();
    }
}

TEST(CmQueue, isMadeByNameAndAnswersItsBases) {
    CmObject* made = castToCmObject(ClassFactory::instance()->createInstance("CmQueue"));
    ASSERT_NE(made, nullptr);
    for (const char* base : {"CmQueue", "CmLinkedList", "CmContainer", "CmObject", "FObject"})
        EXPECT_TRUE(made->isTypeOf(base, true)) << base;
    // With false only the exact class matches; with true, as above, the bases count as well.
    EXPECT_FALSE(made->isTypeOf("CmLinkedList", false));
    auto* queue = static_cast<CmQueue*>(made);
    EXPECT_EQ(queue->count(), 0);
    EXPECT_EQ(queue->pop(), nullptr);
    made->release();
}
