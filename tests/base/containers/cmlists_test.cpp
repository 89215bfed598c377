/*
 * Tests the linked lists, the stack and the buffer pool. One kind of list wraps its entries, so an
 * object can be stored several times. The other kind chains the objects themselves, so a link can
 * be in one list at a time and must forget its neighbours and its list when it leaves. Most checks
 * read the contents back as a vector of keys, forwards and at times backwards, which also covers
 * the links in both directions. Reference counts show whether a list took, shared or left alone
 * what it was given.
 */
#include "sequencer/base/containers/cmbuffer.h"
#include "sequencer/base/containers/cmbufferpool.h"
#include "sequencer/base/containers/cmdlinkedlist.h"
#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/containers/cmilinkedlist.h"
#include "sequencer/base/containers/cmstack.h"

#include <gtest/gtest.h>

#include <memory>
#include <type_traits>
#include <vector>

namespace {

// An intrusive link with a key, ordered by key.
class KeyLink : public CmIDLink {
public:
    explicit KeyLink(int32 key) : key(key) {}
    // Reads the other object as a KeyLink without a check, so a list sorted by this must hold
    // nothing else.
    int32 compare(const CmObject* other) const override {
        int32 theirs = static_cast<const KeyLink*>(other)->key;
        return key < theirs ? -1 : (key > theirs ? 1 : 0);
    }
    CmObject* clone() const override { return new KeyLink(key); }
    int32 key;
};

class KeyObject : public CmObject {
public:
    explicit KeyObject(int32 key) : key(key) {}
    // Accepts null but does not check the type, so a list searched with this must hold KeyObjects.
    bool isEqual(const CmObject* other) const override {
        return other && static_cast<const KeyObject*>(other)->key == key;
    }
    int32 key;
};

// Follows the links themselves and not an iterator, so it shows the state of the chain from the
// head on.
std::vector<int32> linkKeys(const CmIDLinkedList& list) {
    std::vector<int32> keys;
    for (CmIDLink* link = list.getHead(); link; link = link->getNext())
        keys.push_back(static_cast<KeyLink*>(link)->key);
    return keys;
}

// Going backwards it starts at the last entry. Both next and previous return the current entry
// before they move, so the two directions visit the same entries.
template <class C> std::vector<int32> objectKeys(const C& list, bool backwards = false) {
    std::vector<int32> keys;
    std::unique_ptr<CmIterator> it(list.newIterator());
    if (backwards) it->last();
    while (!it->isDone())
        keys.push_back(static_cast<KeyObject*>(backwards ? it->previous() : it->next())->key);
    return keys;
}

} // namespace

TEST(CmDLinkedList, insertsAndWalksBothWays) {
    CmDLinkedList list;
    list.ownership = CmContainer::kOwning;
    EXPECT_EQ(list.removeFirst(), nullptr);
    list.add(new KeyObject(1));
    list.add(new KeyObject(3));
    EXPECT_TRUE(list.insertAt(1, new KeyObject(2)));
    // An index equal to the count is allowed and appends: with three entries, 3 is the end.
    EXPECT_TRUE(list.insertAt(3, new KeyObject(4)));
    auto* far = new KeyObject(9);
    // With four entries 5 lies past the end. A refused insert takes nothing over, even in owning
    // mode, so the test releases the object itself.
    EXPECT_FALSE(list.insertAt(5, far));
    far->release();
    KeyObject three(3);
    // The position is found by equality: three is a probe on the stack, and the stored entry with
    // the same key is the one that is matched.
    EXPECT_TRUE(list.insertAfter(&three, new KeyObject(35)));
    EXPECT_EQ(objectKeys(list), (std::vector<int32>{1, 2, 3, 35, 4}));
    EXPECT_EQ(objectKeys(list, true), (std::vector<int32>{4, 35, 3, 2, 1}));
    EXPECT_EQ(list.indexOf(&three), 2);
    CmObject* last = list.removeLast();
    // removeLast passes the list's reference to the caller, who must release it.
    EXPECT_EQ(last->getRefCount(), 1);
    last->release();
    EXPECT_TRUE(list.remove(list.at(1)));
    EXPECT_EQ(objectKeys(list), (std::vector<int32>{1, 3, 35}));
}

TEST(CmIDLinkedList, insertSortedKeepsEqualKeysInOrder) {
    CmIDLinkedList list;
    list.ownership = CmContainer::kOwning;
    auto* firstFive = new KeyLink(5);
    auto* secondFive = new KeyLink(5);
    list.insertSorted(firstFive);
    list.insertSorted(new KeyLink(1));
    list.insertSorted(new KeyLink(3));
    list.insertSorted(secondFive);
    EXPECT_EQ(linkKeys(list), (std::vector<int32>{1, 3, 5, 5}));
    // The second 5 went behind the first, so an equal key at the end becomes the new tail.
    EXPECT_EQ(list.getTail(), secondFive);
    // At the front it is the other way round: the new 1 goes before the stored 1 and becomes the
    // head.
    auto* newOne = new KeyLink(1);
    list.insertSorted(newOne);
    EXPECT_EQ(list.getHead(), newOne);
}

TEST(CmIDLinkedList, removeRefusesLinksOfOtherLists) {
    CmIDLinkedList mine;
    CmIDLinkedList theirs;
    auto* a = new KeyLink(1);
    auto* b = new KeyLink(2);
    auto* c = new KeyLink(3);
    mine.append(a);
    mine.append(b);
    theirs.append(c);
    auto* d = new KeyLink(4);
    theirs.append(d);
    // c has a next link and d a previous one: both would pass a test on the link fields alone.
    EXPECT_FALSE(mine.remove(c));
    EXPECT_FALSE(mine.remove(d));
    EXPECT_EQ(mine.count(), 2);
    EXPECT_EQ(theirs.count(), 2);
    EXPECT_EQ(linkKeys(theirs), (std::vector<int32>{3, 4}));
    // Nor can a link join a second list while it is in one.
    EXPECT_FALSE(mine.append(c));
    // This link was never in a list, so there is nothing to take it out of.
    KeyLink loose(7);
    EXPECT_FALSE(mine.remove(&loose));
    EXPECT_TRUE(mine.remove(b));
    // Removal clears both link fields, so b keeps no pointer into the list it left.
    EXPECT_EQ(b->getNext(), nullptr);
    EXPECT_EQ(b->getPrevious(), nullptr);
    // Not owning: the test releases the links.
    mine.removeAll();
    theirs.removeAll();
    // Released only after both lists are empty, as a list must not hold links that are already
    // freed.
    for (CmIDLink* link : {static_cast<CmIDLink*>(a), static_cast<CmIDLink*>(b), static_cast<CmIDLink*>(c),
                           static_cast<CmIDLink*>(d)})
        link->release();
}

TEST(CmIDLinkedList, containerRemoveFindsNothingButOwnRemoveWorks) {
    CmIDLinkedList list;
    list.ownership = CmContainer::kOwning;
    auto* link = new KeyLink(1);
    list.append(link);
    // Called through the base class, remove takes a plain object and finds no link. The list's own
    // remove takes a link and checks that it is a member.
    EXPECT_FALSE(static_cast<CmContainer&>(list).remove(static_cast<CmObject*>(link)));
    EXPECT_EQ(list.count(), 1);
    EXPECT_TRUE(list.remove(link));
    EXPECT_EQ(list.count(), 0);
}

namespace {

// A link that outlives its list (held elsewhere, or in a list that does not own it) must not
// point at its old neighbours: those may be freed, and walks such as an event's search for the
// next event of its class would follow them.
template <class List, class Link> void linkListsLeaveNoNeighbours() {
    struct Case {
        const char* name;
        CmContainer::Ownership mode;
        bool destroyList; // the list is destroyed rather than emptied
    };
    const Case cases[] = {
        {"owning, emptied", CmContainer::kOwning, false},
        {"owning, destroyed", CmContainer::kOwning, true},
        {"not owning, emptied", CmContainer::kNotOwning, false},
        {"not owning, destroyed", CmContainer::kNotOwning, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // On the heap, so that the case can destroy the list in the middle of the test while the
        // links live on.
        auto list = std::make_unique<List>();
        list->ownership = c.mode;
        Link* links[] = {new Link, new Link, new Link};
        for (Link* link : links) {
            ASSERT_TRUE(list->append(link));
            // The test's own reference keeps every link alive whatever the list does.
            if (c.mode == CmContainer::kOwning) link->addRef();
        }
        if (c.destroyList)
            list.reset();
        else
            list->removeAll();
        for (size_t i = 0; i < 3; i++) {
            EXPECT_EQ(links[i]->getNext(), nullptr) << i;
            // Compiled for CmIDLink alone, as the other link type chains forwards only.
            if constexpr (std::is_same_v<Link, CmIDLink>) {
                EXPECT_EQ(links[i]->getPrevious(), nullptr) << i;
            }
            EXPECT_EQ(links[i]->getList(), nullptr) << i;
        }
        // A let-go link can join a new list as a fresh one.
        List other;
        // append refuses a link that still belongs to a list, so success here also shows that the
        // membership was cleared.
        EXPECT_TRUE(other.append(links[1]));
        EXPECT_EQ(other.count(), 1);
        EXPECT_EQ(other.getHead()->getNext(), nullptr);
        other.removeAll();
        // One reference is left per link in every mode: the extra one where the list was owning,
        // the original one where it was not.
        for (Link* link : links) link->release();
    }
}

} // namespace

TEST(CmIDLinkedList, linksThatOutliveTheirListKeepNoNeighbours) {
    linkListsLeaveNoNeighbours<CmIDLinkedList, CmIDLink>();
}

TEST(CmILinkedList, linksThatOutliveTheirListKeepNoNeighbours) {
    linkListsLeaveNoNeighbours<CmILinkedList, CmILink>();
}

TEST(CmIDLinkedList, appendListMovesLinksAndMembership) {
    CmIDLinkedList mine;
    CmIDLinkedList other;
    // Both lists own their links, so a link left in both after the move would be released twice.
    mine.ownership = other.ownership = CmContainer::kOwning;
    mine.append(new KeyLink(1));
    auto* moved = new KeyLink(2);
    other.append(moved);
    other.append(new KeyLink(3));
    EXPECT_TRUE(mine.appendList(other));
    EXPECT_EQ(mine.count(), 3);
    EXPECT_EQ(other.count(), 0);
    EXPECT_EQ(other.getHead(), nullptr);
    EXPECT_EQ(linkKeys(mine), (std::vector<int32>{1, 2, 3}));
    // Membership moved along with the link, so the old list no longer accepts it as its own.
    EXPECT_FALSE(other.remove(moved));
    std::unique_ptr<CmIterator> it(mine.newIterator());
    // After moveTo the iterator stands on the link, so the first next returns that link and the
    // second its successor.
    it->moveTo(moved);
    EXPECT_EQ(it->next(), moved);
    EXPECT_EQ(static_cast<KeyLink*>(it->next())->key, 3);
    EXPECT_TRUE(mine.remove(moved));
}

TEST(CmIDLinkedList, copyClonesLinks) {
    CmIDLinkedList list;
    list.ownership = CmContainer::kSharing;
    auto* link = new KeyLink(1);
    list.append(link);
    // The sharing list took its own reference when the link was appended, so the test can give up
    // the original one here.
    link->release();
    CmIDLinkedList copy(list);
    EXPECT_EQ(copy.count(), 1);
    EXPECT_NE(copy.getHead(), link);
    // The copy owns its clones whatever the mode of the source, since nobody else holds a
    // reference to them.
    EXPECT_EQ(copy.ownership, CmContainer::kOwning);
    EXPECT_EQ(linkKeys(copy), (std::vector<int32>{1}));
}

TEST(CmILinkedList, removesByIdentityOnly) {
    CmILinkedList list;
    list.ownership = CmContainer::kOwning;
    auto* a = new CmILink;
    auto* b = new CmILink;
    auto* c = new CmILink;
    list.append(a);
    list.append(b);
    list.append(c);
    EXPECT_FALSE(static_cast<CmContainer&>(list).remove(static_cast<CmObject*>(b)));
    EXPECT_TRUE(list.remove(c));
    // Taking out the last link must move the tail back to its predecessor, or the next append
    // would hang on to a removed link.
    EXPECT_EQ(list.getTail(), b);
    CmILinkedList other;
    auto* foreign = new CmILink;
    other.ownership = CmContainer::kOwning;
    other.append(foreign);
    // Membership decides and not the type: a link of another list is refused.
    EXPECT_FALSE(list.remove(foreign));
    EXPECT_TRUE(list.insertBefore(b, new CmILink));
    EXPECT_EQ(list.count(), 3);
    // A fresh iterator stands on the first entry, hence index 0. The temporary unique_ptr lives
    // until the whole expression is done.
    EXPECT_EQ(list.indexOf(*std::unique_ptr<CmIterator>(list.newIterator())), 0);
}

TEST(CmStack, popsNewestAndRemovesOldestFromBottom) {
    CmStack stack;
    KeyObject a(1), b(2), c(3);
    stack.push(&a);
    stack.push(&b);
    stack.push(&c);
    EXPECT_EQ(stack.pop(), &c);
    EXPECT_EQ(stack.pop(), &b);
    // Two pops have left only a, which is then both top and bottom. Taking it from the bottom must
    // leave the stack empty at the top as well.
    EXPECT_EQ(stack.removeBottom(), &a);
    EXPECT_EQ(stack.top(), nullptr);
}

TEST(CmBufferPool, takesFirstFitAndTrims) {
    CmBufferPool pool;
    pool.giveBuffer(new CmBuffer(100));
    pool.giveBuffer(new CmBuffer(4000));
    Buffer buffer;
    // The 100-byte buffer is too small, so the 4000-byte one is handed out whole: the caller gets
    // at least what was asked for, not exactly that.
    pool.takeMemory(buffer, 500);
    EXPECT_EQ(buffer.getSize(), 4000u);
    EXPECT_EQ(pool.countPooled(), 1);
    Buffer big;
    // The remaining 100 bytes do not fit, so new memory of the exact size is made and the pool
    // stays as it was.
    pool.takeMemory(big, 8000);
    EXPECT_EQ(big.getSize(), 8000u);
    EXPECT_EQ(pool.countPooled(), 1);
    // The pool takes the memory out of the buffer, which is left without any. This makes two
    // pooled again, 100 and 4000 bytes.
    pool.giveMemory(buffer);
    EXPECT_EQ(buffer.getMemory(), nullptr);
    EXPECT_EQ(pool.countPooled(), 2);
    pool.trim(0);
    EXPECT_EQ(pool.countPooled(), 0);
}

TEST(CmDLinkedList, entryStoredTwiceIsRemovedOneOccurrenceAtATime) {
    CmDLinkedList list;
    KeyObject twice(7);
    KeyObject other(8);
    ASSERT_TRUE(list.append(&twice));
    ASSERT_TRUE(list.append(&other));
    ASSERT_TRUE(list.append(&twice));
    EXPECT_EQ(list.countEqual(&twice), 2);
    EXPECT_EQ(list.indexOf(&twice), 0);

    // From 7, 8, 7 the first occurrence goes, so the list now starts with 8 and the second 7 moves
    // to index 1.
    EXPECT_TRUE(list.remove(&twice));
    EXPECT_EQ(list.count(), 2);
    EXPECT_EQ(list.getFirst(), &other);
    EXPECT_EQ(list.getLast(), &twice);
    EXPECT_EQ(list.indexOf(&twice), 1);

    EXPECT_TRUE(list.remove(&twice));
    EXPECT_FALSE(list.remove(&twice));
    EXPECT_EQ(objectKeys(list), (std::vector<int32>{8}));
}

TEST(CmDLinkedList, removeAtIndexTakesTheEntryAtThatIndex) {
    CmDLinkedList list;
    KeyObject twice(7);
    KeyObject other(8);
    ASSERT_TRUE(list.append(&twice));
    ASSERT_TRUE(list.append(&other));
    ASSERT_TRUE(list.append(&twice));
    EXPECT_FALSE(list.removeAtIndex(3));
    EXPECT_FALSE(list.removeAtIndex(-1));
    // Index 2 is the second 7. Removal by equality would have taken the first and left 8, 7, but
    // the list must read 7, 8.
    EXPECT_TRUE(list.removeAtIndex(2));
    EXPECT_EQ(objectKeys(list), (std::vector<int32>{7, 8}));
    // The walk back checks that the new last entry is linked correctly from its other side.
    EXPECT_EQ(objectKeys(list, true), (std::vector<int32>{8, 7}));
    EXPECT_TRUE(list.removeAtIndex(0));
    EXPECT_EQ(objectKeys(list), (std::vector<int32>{8}));
}

TEST(CmDLinkedList, removeFirstOfTheOnlyEntryEmptiesBothEnds) {
    struct Case {
        bool fromFront;
    };
    for (const Case& c : {Case{true}, Case{false}}) {
        CmDLinkedList list;
        list.ownership = CmContainer::kSharing;
        auto* only = new KeyObject(1);
        ASSERT_TRUE(list.append(only));
        // One reference from creation and one that the sharing list took.
        EXPECT_EQ(only->getRefCount(), 2);

        CmObject* taken = c.fromFront ? list.removeFirst() : list.removeLast();
        EXPECT_EQ(taken, only);
        EXPECT_EQ(only->getRefCount(), 2) << "the list's reference passes to the caller";
        EXPECT_EQ(list.count(), 0);
        EXPECT_EQ(list.getFirst(), nullptr);
        EXPECT_EQ(list.getLast(), nullptr);
        std::unique_ptr<CmIterator> it(list.newIterator());
        EXPECT_TRUE(it->isDone());
        EXPECT_EQ(list.removeFirst(), nullptr);

        // The emptied list links new entries at both ends again.
        ASSERT_TRUE(list.prepend(new KeyObject(2)));
        ASSERT_TRUE(list.append(new KeyObject(3)));
        EXPECT_EQ(objectKeys(list), (std::vector<int32>{2, 3}));
        EXPECT_EQ(objectKeys(list, true), (std::vector<int32>{3, 2}));
        // Gives up the reference from creation. The list's own one keeps the object alive until
        // the list is destroyed.
        static_cast<KeyObject*>(list.at(0))->release();
        static_cast<KeyObject*>(list.at(1))->release();
        // taken and only are the same object with two references, so both releases are due.
        taken->release();
        only->release();
    }
}

TEST(CmDLinkedList, ownershipModeZeroLeavesReferenceCountsAlone) {
    KeyObject a(1);
    KeyObject b(2);
    KeyObject c(3);
    {
        CmDLinkedList list;
        ASSERT_EQ(list.getOwnership(), CmContainer::kNotOwning);
        ASSERT_TRUE(list.append(&a));
        ASSERT_TRUE(list.prepend(&b));
        // The list now reads b, c, a. Each way of adding is used once, so that none of them can
        // take a reference unnoticed.
        ASSERT_TRUE(list.insertAt(1, &c));
        for (KeyObject* o : {&a, &b, &c}) EXPECT_EQ(o->getRefCount(), 1);
        EXPECT_TRUE(list.remove(&c));
        EXPECT_EQ(list.removeFirst(), &b);
        // Only a is left at this point. Replacing it must neither release a nor take a reference
        // to c.
        EXPECT_TRUE(list.replaceAt(0, &c));
        for (KeyObject* o : {&a, &b, &c}) EXPECT_EQ(o->getRefCount(), 1);
        list.append(&a);
        list.removeAll();
        EXPECT_EQ(list.count(), 0);
        // Leaves an entry in the list, so that the end of this block tests destruction with
        // something still stored.
        list.append(&b);
    }
    for (KeyObject* o : {&a, &b, &c})
        EXPECT_EQ(o->getRefCount(), 1) << "destruction in mode 0 releases nothing";
}

TEST(CmDLinkedList, refusesNullAndAppendsAllInOrder) {
    CmDLinkedList list;
    // Every way of adding refuses null, which leaves null free to mean that there is no entry, as
    // getFirst shows below.
    EXPECT_FALSE(list.append(nullptr));
    EXPECT_FALSE(list.prepend(nullptr));
    EXPECT_FALSE(list.add(nullptr));
    EXPECT_FALSE(list.insertAt(0, nullptr));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.getFirst(), nullptr);

    KeyObject a(1);
    KeyObject b(2);
    CmDLinkedList source;
    source.append(&a);
    source.append(&b);
    list.append(&b);
    // Entries are added in the source's order behind the existing one, and b may be in the list
    // twice: 2, then 1, 2.
    EXPECT_TRUE(list.appendAll(source));
    EXPECT_EQ(objectKeys(list), (std::vector<int32>{2, 1, 2}));
    CmDLinkedList empty;
    // Nothing to append still counts as success.
    EXPECT_TRUE(list.appendAll(empty));
    EXPECT_EQ(list.count(), 3);
}
