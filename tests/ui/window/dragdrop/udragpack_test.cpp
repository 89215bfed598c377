/*
 * Exercises what a drag carries and who hears of it: the linked list of counted items with its
 * iterators and default item, the pack around a data source, the scroller that a pack contains,
 * and the view that turns drag events into messages for a listener. The tests compare objects by
 * identity and check exact reference counts, so a lost or doubled reference shows up as a wrong
 * number. The list tests name the fixture's items by position, so {0, 2} means items 0 and 2. The
 * pack test also follows the process-wide current pack, which changes when a pack is made or ends.
 */
#include "sequencer/ui/window/dragdrop/udragpack.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/values/controllers/fcontroller.h"
#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/uglobaldragobserverview.h"
#include "sequencer/ui/window/scroll/iscrollview.h"
#include "sequencer/ui/window/scroll/uscroller.h"
#include "sequencer/win/urect.h"
#include "tests/support/geometryprint.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

namespace {

// Five distinct items that outlive the lists under test; each starts with the count 1.
class DragItemListTest : public ::testing::Test {
protected:
    // Runs after the test body, when its local lists are gone. A count other than 1 means that a
    // list, a pop or the test kept a reference or gave back one too many.
    void TearDown() override {
        for (CmObject& item : items) EXPECT_EQ(item.getRefCount(), 1) << "an item reference leaked";
    }

    // The positions (in items) of the list's entries, head first, read by index.
    std::vector<int32> positionsOf(const DragItemList& list) {
        std::vector<int32> positions;
        for (int32 i = 0; i < list.count(); i++) positions.push_back(positionOf(list.at(i)));
        return positions;
    }
    // Answers -1 for null and 99 for an object that is not one of the items, so that a failure
    // shows which of the two came back.
    int32 positionOf(FObject* item) {
        for (int32 i = 0; i < 5; i++)
            if (item == &items[i]) return i;
        return item ? 99 : -1;
    }
    // n may be at most 5, the size of items. A failed ASSERT_TRUE leaves only this helper, and the
    // calling test goes on.
    void fill(DragItemList& list, int32 n) {
        for (int32 i = 0; i < n; i++) ASSERT_TRUE(list.append(&items[i]));
    }

    // Held by value, so their life is the fixture's. The count of 1 they start with keeps the last
    // release of a list from ending them.
    CmObject items[5];
};

TEST_F(DragItemListTest, removeAtUnlinksOneNodeAndKeepsHeadAndTailRight) {
    struct Case {
        int32 size;
        int32 index;
        bool removed;
        std::vector<int32> remaining;
    };
    // Covers the only node, the head, the tail and inner nodes, then indices that remove nothing:
    // -1, the size itself, and 0 in an empty list.
    const Case cases[] = {
        {1, 0, true, {}},        {3, 0, true, {1, 2}},      {3, 2, true, {0, 1}},     {3, 1, true, {0, 2}},
        {4, 2, true, {0, 1, 3}}, {3, -1, false, {0, 1, 2}}, {3, 3, false, {0, 1, 2}}, {0, 0, false, {}},
    };
    for (const Case& c : cases) {
        DragItemList list;
        fill(list, c.size);
        EXPECT_EQ(list.removeAt(c.index), c.removed) << c.size << "/" << c.index;
        EXPECT_EQ(positionsOf(list), c.remaining) << c.size << "/" << c.index;
        // A later append lands behind the last remaining node, and a later pop at either end
        // takes the right node: head and tail still point where they should.
        ASSERT_TRUE(list.append(&items[4]));
        EXPECT_EQ(positionOf(list.at(list.count() - 1)), 4) << c.size << "/" << c.index;
        FObject* front = list.popFront();
        // If nothing remained, the item just appended is head and tail at once, so the pop yields
        // item 4. Otherwise the old head comes first: after removing index 0 of three, that is
        // item 1.
        EXPECT_EQ(positionOf(front), c.remaining.empty() ? 4 : c.remaining.front())
            << c.size << "/" << c.index;
        front->release();
    }
}

TEST_F(DragItemListTest, removingTheOnlyItemEmptiesTheList) {
    DragItemList list;
    fill(list, 1);
    EXPECT_EQ(items[0].getRefCount(), 2);
    ASSERT_TRUE(list.removeAt(0));
    EXPECT_EQ(list.count(), 0);
    EXPECT_EQ(list.at(0), nullptr);
    EXPECT_EQ(items[0].getRefCount(), 1);
    DragItemIterator iterator(list);
    EXPECT_TRUE(iterator.isDone());
}

TEST_F(DragItemListTest, itemAfterAnswersTheDefaultForTheLastOrAMissingItem) {
    DragItemList list;
    fill(list, 3);
    ASSERT_TRUE(list.append(&items[1])); // 0 1 2 1
    struct Case {
        int32 item;
        int32 expected;
    };
    // The search stops at the first node holding the item: after item 1 comes 2, although the
    // second item 1 ends the list. Item 3 is not in the list, and without a default that gives
    // null, shown as -1.
    const Case withoutDefault[] = {{0, 1}, {1, 2}, {2, 1}, {3, -1}};
    for (const Case& c : withoutDefault)
        EXPECT_EQ(positionOf(list.itemAfter(&items[c.item])), c.expected) << c.item;

    list.setDefaultItem(&items[4]);
    const Case withDefault[] = {{0, 1}, {1, 2}, {2, 1}, {3, 4}};
    for (const Case& c : withDefault)
        EXPECT_EQ(positionOf(list.itemAfter(&items[c.item])), c.expected) << c.item;
    EXPECT_EQ(positionOf(list.itemAfter(nullptr)), 4);
    // Emptying the list leaves its default item in place. The reference to it is given back when
    // the list ends, as TearDown confirms.
    list.removeAll();
    EXPECT_EQ(positionOf(list.itemAfter(&items[0])), 4);
}

TEST_F(DragItemListTest, occurrencesAndRemoveGoByIdentity) {
    DragItemList list;
    ASSERT_TRUE(list.append(&items[0]));
    ASSERT_TRUE(list.append(&items[1]));
    ASSERT_TRUE(list.append(&items[0]));
    EXPECT_FALSE(list.append(nullptr));
    EXPECT_EQ(list.occurrences(&items[0]), 2);
    EXPECT_EQ(list.occurrences(&items[1]), 1);
    EXPECT_EQ(list.occurrences(&items[2]), 0);
    // One count is the fixture's, and one belongs to each of the two nodes that hold the item.
    EXPECT_EQ(items[0].getRefCount(), 3);

    EXPECT_TRUE(list.remove(&items[0])); // the first node holding it
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{1, 0}));
    EXPECT_FALSE(list.remove(&items[2]));
    // This removes the tail. The append below lands behind item 1 only if the tail pointer moved
    // back to that node.
    EXPECT_TRUE(list.remove(&items[0]));
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{1}));
    ASSERT_TRUE(list.append(&items[3]));
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{1, 3}));
}

TEST_F(DragItemListTest, popsHandTheReferenceOverOrAnswerTheDefault) {
    DragItemList list;
    EXPECT_EQ(list.popFront(), nullptr);
    EXPECT_EQ(list.popBack(), nullptr);

    list.setDefaultItem(&items[4]);
    EXPECT_EQ(items[4].getRefCount(), 2);
    // The list is still empty, so the pop answers the default item. It adds a reference for the
    // caller, so that a popped object is released in the same way whether it came from a node or
    // not.
    FObject* fallback = list.popBack();
    EXPECT_EQ(fallback, &items[4]);
    EXPECT_EQ(items[4].getRefCount(), 3); // one for the caller
    fallback->release();

    fill(list, 3);
    FObject* last = list.popBack();
    EXPECT_EQ(last, &items[2]);
    EXPECT_EQ(items[2].getRefCount(), 2); // the list's reference went to the caller
    last->release();
    FObject* first = list.popFront();
    EXPECT_EQ(first, &items[0]);
    first->release();
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{1}));
    FObject* only = list.popBack();
    EXPECT_EQ(only, &items[1]);
    only->release();
    EXPECT_EQ(list.count(), 0);
    // The pop before this took the last node. The append works only if head and tail were both
    // cleared with it.
    ASSERT_TRUE(list.append(&items[3]));
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{3}));
    list.setDefaultItem(nullptr);
}

TEST_F(DragItemListTest, iteratorsWalkBothWaysAndEndOnTheDefault) {
    DragItemList list;
    fill(list, 3);
    list.setDefaultItem(&items[4]);
    // The caller owns the iterator that newIterator makes.
    std::unique_ptr<DragItemIterator> iterator(list.newIterator());
    std::vector<int32> forward;
    // next() answers the current item and then moves on. The fourth call on three items finds no
    // current node and answers the default, item 4.
    for (int32 i = 0; i < 4; i++) forward.push_back(positionOf(iterator->next()));
    EXPECT_EQ(forward, (std::vector<int32>{0, 1, 2, 4}));
    EXPECT_EQ(positionOf(iterator->previous()), 4); // no current node

    DragItemIterator back(list);
    back.next();
    back.next(); // at item 2
    std::vector<int32> backward;
    for (int32 i = 0; i < 3; i++) backward.push_back(positionOf(back.previous()));
    // previous() also answers the current item before it moves, so item 2 comes first and not item
    // 1. The third call steps off the head, which leaves the iterator done.
    EXPECT_EQ(backward, (std::vector<int32>{2, 1, 0}));
    EXPECT_TRUE(back.isDone());
    list.setDefaultItem(nullptr);
}

TEST_F(DragItemListTest, removeAtIteratorRemovesTheCurrentItemAndMovesOn) {
    DragItemList list;
    fill(list, 4);
    DragItemIterator iterator(list);
    iterator.next(); // current: item 1
    // The iterator has to leave the node before it is unlinked. It then stands on item 2, which is
    // why the next call of next() answers 2.
    list.removeAtIterator(iterator);
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{0, 2, 3}));
    EXPECT_EQ(positionOf(iterator.next()), 2);
    // Answers item 3 and runs off the end. A removal without a current node must leave the count
    // at 3.
    iterator.next(); // current: none
    list.removeAtIterator(iterator);
    EXPECT_EQ(list.count(), 3);

    DragItemList other;
    DragItemIterator foreign(other);
    list.removeAtIterator(foreign); // an iterator of another list changes nothing
    EXPECT_EQ(list.count(), 3);

    DragItemIterator last(list);
    last.next();
    last.next(); // current: item 3, the tail
    list.removeAtIterator(last);
    // The removed node was the tail. Had the list's tail not gone back to item 2, this append
    // would hang behind a node that is no longer in the list.
    ASSERT_TRUE(list.append(&items[4]));
    EXPECT_EQ(positionsOf(list), (std::vector<int32>{0, 2, 4}));
}

TEST_F(DragItemListTest, copiesAndEmptyListsOwnTheirReferences) {
    auto list = std::make_unique<DragItemList>();
    fill(*list, 2);
    list->setDefaultItem(&items[3]);
    {
        DragItemList copy(*list);
        EXPECT_EQ(positionsOf(copy), (std::vector<int32>{0, 1}));
        EXPECT_EQ(copy.getDefaultItem(), &items[3]);
        // The fixture, the original and the copy hold one reference each: the copy has its own
        // nodes and does not share them. The same sum holds for the default item below.
        EXPECT_EQ(items[0].getRefCount(), 3);
        EXPECT_EQ(items[3].getRefCount(), 3);
        // createEmpty gives the caller a new list that takes over neither the items nor the
        // default of the one it is called on.
        std::unique_ptr<DragItemList> empty(copy.createEmpty());
        EXPECT_EQ(empty->count(), 0);
        EXPECT_EQ(empty->getDefaultItem(), nullptr);
    }
    EXPECT_EQ(items[0].getRefCount(), 2);
    list.reset();
}

TEST_F(DragItemListTest, packQueriesAndCopiesCarryTheItems) {
    IDataSource* data = UDragPack::makeDataSource();
    auto* filled = static_cast<MemoryDataSource*>(data);
    for (int32 i : {0, 1, 0}) filled->addObject(&items[i]);
    // The test does not release data itself: the pack takes over the reference from
    // makeDataSource, and a clone holds another. The data source and its items are let go with the
    // last pack.
    auto pack = new UDragPack(data, nullptr, 0);
    EXPECT_EQ(pack->getDragRect(), FRect(0, 0, 20, 20));
    EXPECT_EQ(pack->getScroller().getMargin(), UDragPack::kStartedScrollMargin);
    // A plain pointer without a reference, so the object has to outlive the pack and its copies.
    pack->referenceObject = &items[2];
    pack->setDragRect(FRect(1, 2, 30, 40));
    pack->setFlags(UDragPack::kAccepted | UDragPack::kCopy);
    pack->setDropResult(2);

    EXPECT_EQ(pack->countItem(&items[0]), 2);
    EXPECT_EQ(pack->countItem(&items[3]), 0);
    EXPECT_EQ(pack->findItem(&items[1]), &items[1]);
    EXPECT_EQ(pack->findItem(&items[3]), nullptr);
    EXPECT_EQ(pack->getObjectCount(), 3);
    EXPECT_EQ(pack->getDragObject(1), &items[1]);
    // With a class name the object is returned only if it is of that class. Nothing is converted,
    // so asking for a view gives null.
    EXPECT_EQ(pack->getDragObject(1, "CmObject"), &items[1]);
    EXPECT_EQ(pack->getDragObject(1, "UView"), nullptr);
    EXPECT_EQ(pack->getDragObject(3), nullptr);
    EXPECT_EQ(pack->getDragObject(-1), nullptr);
    FObject* same = pack->getConvertedObject(1, "CmObject");
    EXPECT_EQ(same, &items[1]) << "an object of the class is itself, with a reference";
    same->release();
    EXPECT_EQ(pack->getConvertedObject(1, "UView"), nullptr) << "no converter makes a view";
    EXPECT_EQ(pack->getConvertedObject(5, "CmObject"), nullptr);

    CmObject* cloned = pack->clone();
    ASSERT_NE(cloned, nullptr);
    ASSERT_TRUE(cloned->isA("UDragPack"));
    auto copy = static_cast<UDragPack*>(cloned);
    EXPECT_EQ(UDragPack::getCurrent(), copy) << "every new pack is the current one";
    EXPECT_EQ(copy->getData(), data) << "the copy shares the data";
    EXPECT_EQ(copy->countItem(&items[0]), 2);
    EXPECT_EQ(items[0].getRefCount(), 3); // twice in the one data source
    EXPECT_EQ(copy->referenceObject, &items[2]);
    EXPECT_EQ(items[2].getRefCount(), 1); // the reference object is not counted
    EXPECT_EQ(copy->getDragRect(), FRect(1, 2, 30, 40));
    EXPECT_EQ(copy->getFlags(), uint32(UDragPack::kAccepted | UDragPack::kCopy));
    EXPECT_TRUE(copy->isAccepted());
    EXPECT_FALSE(copy->isExternal());
    EXPECT_EQ(copy->getDropResult(), 2);
    EXPECT_EQ(copy->getScroller().getMargin(), UDragPack::kStartedScrollMargin);

    // The pack that ends here is not the current one, since the copy took that place, yet the
    // current pack is cleared all the same. The copy remains usable and keeps the data source
    // alive, so item 0 still counts 3.
    pack->release();
    EXPECT_EQ(UDragPack::getCurrent(), nullptr) << "a pack's end leaves no current pack";
    EXPECT_EQ(items[0].getRefCount(), 3);
    copy->release();
    EXPECT_EQ(items[0].getRefCount(), 1);
}

TEST(UScrollerTest, copiesCarryTheScrollViewMarginAndSteps) {
    // The scroller and its copy point to this view without counting it, so it is declared first
    // and outlives them.
    UView scrollView;
    UScroller scroller(25);
    scroller.setTarget(&scrollView, -3, 7);

    CmObject* cloned = scroller.clone();
    ASSERT_TRUE(cloned->isA("UScroller"));
    auto copy = static_cast<UScroller*>(cloned);
    EXPECT_EQ(copy->getScrollView(), &scrollView);
    EXPECT_EQ(copy->getMargin(), 25);
    EXPECT_EQ(copy->getHorizontalStep(), -3);
    EXPECT_EQ(copy->getVerticalStep(), 7);
    EXPECT_EQ(scrollView.getRefCount(), 1); // the scroll view is not counted

    // reset() drops the target and both steps but keeps the margin, which comes from the
    // constructor and not from setTarget.
    copy->reset();
    EXPECT_EQ(copy->getScrollView(), nullptr);
    EXPECT_EQ(copy->getHorizontalStep(), 0);
    EXPECT_EQ(copy->getVerticalStep(), 0);
    EXPECT_EQ(copy->getMargin(), 25);
    EXPECT_EQ(scroller.getHorizontalStep(), -3); // the original is untouched
    copy->release();
}

// Records the messages a drag observer sends and answers a fixed value.
class RecordingListener : public FController {
public:
    int32 handleMessage(FMessage* message) override {
        Received received;
        received.id = message->getID();
        received.view = message->getObject("GDOVView");
        received.pack = message->getObject("GDOVDragPack");
        // Messages without a position leave the text empty. The coordinates are copied as text, so
        // the later checks do not depend on the sender's UPoint.
        if (auto* where = static_cast<UPoint*>(message->getObject("GDOVDragPos")))
            received.where = std::to_string(where->x) + "," + std::to_string(where->y);
        messages.push_back(received);
        return answer;
    }

    // view and pack are bare pointers without a reference, meant for comparing addresses after the
    // call.
    struct Received {
        std::string id;
        CmObject* view;
        CmObject* pack;
        std::string where;
    };
    std::vector<Received> messages;
    int32 answer = 1;
};

TEST(UGlobalDragObserverViewTest, tellsItsListenerAboutEachDragEvent) {
    auto listener = new RecordingListener;
    // 7 differs from the default answer 1 and from the -1 given without a listener, so seeing it
    // shows that the listener's answer was passed through.
    listener->answer = 7;
    auto view = new UGlobalDragObserverView(URect(FRect(0, 0, 10, 10)), listener->getController());
    // The cast says which constructor is meant, since a pack can be built from a data source or
    // from a single object.
    UDragPack pack(static_cast<IDataSource*>(nullptr));

    IDragObserver* observer = nullptr;
    ASSERT_EQ(view->queryInterface(IDragObserver::iid, reinterpret_cast<void**>(&observer)), kResultOk);
    ASSERT_EQ(observer, static_cast<IDragObserver*>(view));

    struct Case {
        // Called through the interface, the member pointer is dispatched virtually and reaches the
        // view's own override.
        int32 (IDragObserver::*call)(UDragPack*);
        const char8* message;
    };
    const Case cases[] = {
        {&IDragObserver::dragStarted, "GDOVDragStarted"},
        {&IDragObserver::dragPackChanged, "GDOVDragPackChanged"},
        {&IDragObserver::dragFinished, "GDOVDragFinished"},
    };
    for (const Case& c : cases) {
        listener->messages.clear();
        EXPECT_EQ((observer->*c.call)(&pack), 7) << c.message;
        ASSERT_EQ(listener->messages.size(), 1u) << c.message;
        EXPECT_EQ(listener->messages[0].id, c.message);
        EXPECT_EQ(listener->messages[0].view, view) << c.message;
        EXPECT_EQ(listener->messages[0].pack, &pack) << c.message;
    }
    // The view's own drag calls: true (or 2 for the drop) only when the listener answers 1.
    struct DragCall {
        const char8* message;
        int32 answer;
        int32 expected;
    };
    // Answering 7 to an enter or 2 to a drop counts as a refusal: the view compares with 1 and
    // does not test for nonzero, unlike the observer calls above, which return the value as it is.
    const DragCall dragCalls[] = {{"GDOVOnDragEnter", 1, 1},  {"GDOVOnDragEnter", 7, 0},
                                  {"GDOVOnDragLeave", 1, 1},  {"GDOVOnDragInside", 1, 1},
                                  {"GDOVOnDragInside", 0, 0}, {"GDOVOnDrop", 1, 2},
                                  {"GDOVOnDrop", 2, 0}};
    for (const DragCall& c : dragCalls) {
        SCOPED_TRACE(std::string(c.message) + " " + std::to_string(c.answer));
        listener->messages.clear();
        listener->answer = c.answer;
        const UPoint where(3, 4);
        const std::string id = c.message;
        // The last branch takes any id not named before it, so a new kind of call in the table
        // needs a branch of its own or it would run onDrop.
        const int32 got = id == "GDOVOnDragEnter"    ? view->onDragEnter(where, &pack)
                          : id == "GDOVOnDragLeave"  ? view->onDragLeave(where, &pack)
                          : id == "GDOVOnDragInside" ? view->onDragInside(where, &pack)
                                                     : view->onDrop(where, &pack);
        EXPECT_EQ(got, c.expected);
        ASSERT_EQ(listener->messages.size(), 1u);
        EXPECT_EQ(listener->messages[0].id, id);
        EXPECT_EQ(listener->messages[0].pack, &pack);
        EXPECT_EQ(listener->messages[0].where, "3,4");
    }
    listener->answer = 7;

    listener->messages.clear();
    // A missing pack does not stop the message: the listener is still told, and finds null where
    // the pack would be.
    EXPECT_EQ(observer->dragStarted(nullptr), 7);
    ASSERT_EQ(listener->messages.size(), 1u);
    EXPECT_EQ(listener->messages[0].pack, nullptr);

    // Release through the observer interface reaches the view's count.
    EXPECT_EQ(view->getRefCount(), 2);
    observer->release();
    EXPECT_EQ(view->getRefCount(), 1);

    void* none = nullptr;
    EXPECT_EQ(view->queryInterface(IScrollView::iid, &none), kNoInterface);
    view->release();
    // The view returned its reference to the listener when it ended, so only the test's own is
    // left.
    EXPECT_EQ(listener->getRefCount(), 1);
    listener->release();
}

TEST(UGlobalDragObserverViewTest, copiesShareTheListenerAndWithoutOneAnswerMinusOne) {
    auto listener = new RecordingListener;
    auto view = new UGlobalDragObserverView(URect(FRect(5, 6, 25, 36)), listener->getController());
    EXPECT_EQ(listener->getRefCount(), 2);

    CmObject* cloned = view->clone();
    ASSERT_TRUE(cloned->isA("UGlobalDragObserverView"));
    auto copy = static_cast<UGlobalDragObserverView*>(cloned);
    EXPECT_EQ(copy->getListener(), listener->getController());
    // The test, the view and the copy hold one each: cloning shares the listener and adds a
    // reference instead of copying it.
    EXPECT_EQ(listener->getRefCount(), 3);
    EXPECT_EQ(copy->getFrameRect().rect, FRect(5, 6, 25, 36));
    UDragPack pack(static_cast<IDataSource*>(nullptr));
    EXPECT_EQ(copy->dragFinished(&pack), 1);
    ASSERT_EQ(listener->messages.size(), 1u);
    EXPECT_EQ(listener->messages[0].view, copy); // the copy names itself
    view->release();
    copy->release();
    EXPECT_EQ(listener->getRefCount(), 1);
    listener->release();

    UGlobalDragObserverView lonely(URect(FRect(0, 0, 1, 1)), nullptr);
    // Without a listener the observer calls answer -1, which sets the case apart from a listener
    // that answers 0. The view's own drag calls merely refuse with false or 0.
    EXPECT_EQ(lonely.dragStarted(&pack), -1);
    EXPECT_FALSE(lonely.onDragEnter(UPoint(), &pack));
    EXPECT_FALSE(lonely.onDragInside(UPoint(), &pack));
    EXPECT_EQ(lonely.onDrop(UPoint(), &pack), 0);
    EXPECT_EQ(lonely.dragFinished(&pack), -1);
    EXPECT_EQ(lonely.dragPackChanged(&pack), -1);
}

} // namespace
