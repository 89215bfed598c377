// Engine events and their queue: timing operations, copies and the attached object they share,
// the interface part, the start in musical time resolved through the transport's tempo map,
// and the queue's order with equal starts, its references and the ways in it refuses.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/mixer/devices/pevent.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/time/tempo/tconstantmaps.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

namespace {

// An object that only counts; attached to events to see its references.
class EventAttachment : public CmObject {};

// A producer that answers the event-source interface.
class Producer : public CmObject, public IEventSource {
public:
    // Answers IEventSource itself and leaves other ids to CmObject. The reference is added before
    // the pointer goes out, so a caller that gets kResultOk owes one release.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == IEventSource::iid) {
            addRef();
            *obj = static_cast<IEventSource*>(this);
            return kResultOk;
        }
        return CmObject::queryInterface(iid, obj);
    }
    // Both bases bring addRef and release. These overrides send the two to the one count in
    // FObject, so a reference taken through IEventSource can be released through the object and
    // the other way round.
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
};

// The caller owns the returned reference. A queue's insert adds its own, so the caller still has
// to release the event once after inserting it.
PEvent* eventAt(double start) {
    auto* event = new PEvent;
    event->setStart(start);
    return event;
}

TEST(PEventTest, trimmingTheStartKeepsTheEndAndLengthsNeverGoBelowZero) {
    PEvent event;
    EXPECT_EQ(event.getStart(), PEvent::kNoStart);
    event.setStart(1.0);
    event.setLength(2.0);
    // Start 1.0 and length 2.0 end at 3.0. The trim moves the start to 1.5, shortens the length to
    // 1.5 and adds 0.5 to the offset, so the end stays at 3.0.
    event.trimStart(0.5);
    EXPECT_DOUBLE_EQ(event.getStart(), 1.5);
    EXPECT_DOUBLE_EQ(event.getLength(), 1.5);
    EXPECT_DOUBLE_EQ(event.getOffset(), 0.5);
    EXPECT_DOUBLE_EQ(event.getEnd(), 3.0);

    event.setEnd(1.0);
    EXPECT_EQ(event.getLength(), 0.0) << "an end before the start gives length 0";
    // The length is counted anew from the start, 4.0 - 1.5 = 2.5; the earlier clamp to 0 leaves no
    // trace.
    event.setEnd(4.0);
    EXPECT_DOUBLE_EQ(event.getLength(), 2.5);
    event.trimEnd(1.0);
    EXPECT_DOUBLE_EQ(event.getLength(), 1.5);
    event.trimEnd(10.0);
    EXPECT_EQ(event.getLength(), 0.0);
}

TEST(PEventTest, aCopySharesTheAttachedObjectAndStartsWithoutMarkOrList) {
    auto* attached = new EventAttachment;
    Producer producer;
    auto* original = eventAt(2.0);
    original->setLength(1.0);
    original->setOffset(0.25);
    original->setPriority(7);
    // The producer reaches FUnknown through two bases. The cast settles on the FObject side, and
    // getSourceObject is compared with that same pointer below.
    original->setSource(static_cast<FObject*>(&producer));
    original->setObject(attached);
    original->setMark(3);
    original->setId(11);
    original->setFlags(0x1234);
    original->setExtra(5);
    // The original gets a neighbour on either side, at 1.0 and 5.0, so that a clone which took
    // over its links would show them.
    PEventQueue queue;
    ASSERT_TRUE(queue.insert(eventAt(1.0)));
    // The queue holds its own reference by now, so the one from eventAt is given back through the
    // queue's pointer.
    queue.first()->release();
    ASSERT_TRUE(queue.insert(original));
    original->release();
    ASSERT_TRUE(queue.insert(eventAt(5.0)));
    original->nextEvent()->release();
    // One reference is the test's own from new, the other the original's; the clone below adds a
    // third.
    EXPECT_EQ(attached->getRefCount(), 2);

    auto* copy = static_cast<PEvent*>(original->clone());
    EXPECT_EQ(attached->getRefCount(), 3);
    EXPECT_EQ(copy->getObject(), attached);
    EXPECT_EQ(copy->getSourceObject(), static_cast<FObject*>(&producer));
    EXPECT_EQ(copy->getPriority(), 7);
    EXPECT_EQ(copy->getId(), 11);
    EXPECT_EQ(copy->getFlags(), 0x1234);
    EXPECT_EQ(copy->getExtra(), 5);
    EXPECT_DOUBLE_EQ(copy->getStart(), 2.0);
    EXPECT_DOUBLE_EQ(copy->getLength(), 1.0);
    EXPECT_DOUBLE_EQ(copy->getOffset(), 0.25);
    // The mark was 3 on the original. Unlike the id, the flags and the extra value it is not
    // copied.
    EXPECT_EQ(copy->getMark(), 0);
    EXPECT_EQ(copy->getList(), nullptr);
    EXPECT_EQ(copy->getNext(), nullptr) << "the source's neighbours are not the copy's";
    EXPECT_EQ(copy->nextEvent(), nullptr);
    EXPECT_EQ(copy->previousEvent(), nullptr);
    // The qualified calls reach the link's own accessors, which PEvent's getNext hides, so the raw
    // links are checked as well as the typed neighbours.
    EXPECT_EQ(copy->CmIDLink::getNext(), nullptr);
    EXPECT_EQ(copy->CmIDLink::getPrevious(), nullptr);

    // Each of the two releases the object once.
    copy->release();
    EXPECT_EQ(attached->getRefCount(), 2);
    // The test gave up its reference to the original, so the queue's was the last: the original
    // goes here and releases the attached object.
    queue.removeAll();
    EXPECT_EQ(attached->getRefCount(), 1);
    attached->release();
}

TEST(PEventTest, answersItsInterfaceItsNeighbourAndItsProducersSourceInterface) {
    Producer producer;
    EventAttachment plain;
    PEventQueue queue;
    PEvent* first = eventAt(1.0);
    PEvent* second = eventAt(2.0);
    queue.insert(first);
    queue.insert(second);

    void* answer = nullptr;
    ASSERT_EQ(first->queryInterface(IEvent::iid, &answer), kResultOk);
    auto* asInterface = static_cast<IEvent*>(answer);
    EXPECT_EQ(asInterface->getNext(), static_cast<IEvent*>(second));
    EXPECT_EQ(asInterface->getNext()->getNext(), nullptr);
    EXPECT_DOUBLE_EQ(asInterface->getNext()->getStart(), 2.0);
    // Gives back the reference that queryInterface added; the neighbours read through getNext are
    // not released.
    asInterface->release();

    EXPECT_EQ(first->getSource(), nullptr);
    first->setSource(static_cast<FObject*>(&producer));
    // Read after setSource, so that a reference the setter may take stays out of the comparison
    // and only getSource is measured.
    const int32 before = producer.getRefCount();
    // getSource answers the producer's IEventSource side, not the FObject pointer that was set,
    // hence the two casts in the expected value.
    EXPECT_EQ(first->getSource(), static_cast<FUnknown*>(static_cast<IEventSource*>(&producer)));
    EXPECT_EQ(producer.getRefCount(), before) << "the caller gets no reference";
    first->setSource(static_cast<FObject*>(&plain));
    EXPECT_EQ(first->getSource(), nullptr) << "a producer without the interface";
    first->release();
    second->release();
}

TEST(PEventTest, isCreatedByNameAndPassesTheTypeTestOfItsBases) {
    FUnknown* made = ClassFactory::instance()->createInstance("PEvent");
    ASSERT_NE(made, nullptr);
    CmObject* object = castToCmObject(made);
    ASSERT_NE(object, nullptr);
    for (const char* name : {"PEvent", "CmIDLink", "CmObject"}) EXPECT_TRUE(object->isTypeOf(name)) << name;
    // An event made by the factory begins like one made by the constructor, with no start set.
    EXPECT_EQ(static_cast<PEvent*>(object)->getStart(), PEvent::kNoStart);
    object->release();
}

// A transport with a tempo map that runs at 120 BPM up to tick 1920 (2 s) and at 60 BPM after.
class MusicalStartTest : public ::testing::Test {
protected:
    void SetUp() override {
        engine = std::make_unique<TGTransport>();
        auto* tempo = new TLocalTempoTrack;
        // The points give seconds per beat, then the place in seconds and in ticks. At 0.5 s per
        // beat the first 2 s hold 4 beats, so 1920 ticks make 480 ticks a beat.
        ASSERT_TRUE(tempo->addTempoPoint({0.5f, 0.0, 0.0, 0}));
        ASSERT_TRUE(tempo->addTempoPoint({1.0f, 2.0, 1920.0, 0}));
        engine->setTempoSignatureTracks(tempo, nullptr);
        tempo->release();
    }
    // The transport must not outlive its test: resolveStartWithoutTransportKeepsTheStart asserts
    // that getTransport() answers null.
    void TearDown() override { engine.reset(); }

    std::unique_ptr<TGTransport> engine;
};

TEST_F(MusicalStartTest, resolveStartConvertsThroughTheTempoChangeOnce) {
    struct Case {
        const char* name;
        // Ticks where the flags hold kMusicalStart, else seconds already. Tick 960 is 2 beats of
        // 0.5 s, so 1.0 s. Tick 3840 lies 1920 ticks, or 4 beats of 1 s, after the change at 2 s,
        // so 6.0 s.
        double start;
        uint16 flags;
        double resolved;
    } cases[] = {
        {"before the change", 960.0, PEvent::kMusicalStart, 1.0},
        {"at the change", 1920.0, PEvent::kMusicalStart, 2.0},
        {"after the change at 60 BPM", 3840.0, PEvent::kMusicalStart, 6.0},
        {"no start set", -1.0, PEvent::kMusicalStart, -1.0},
        {"already linear", 3840.0, 0, 3840.0},
    };
    for (const Case& c : cases) {
        PEvent event;
        event.setStart(c.start);
        // The extra bit 0x4 has to survive; it would show if resolveStart cleared the whole flag
        // word.
        event.setFlags(uint16(c.flags | 0x4));
        event.resolveStart();
        EXPECT_DOUBLE_EQ(event.getStart(), c.resolved) << c.name;
        EXPECT_EQ(event.getFlags(), 0x4) << c.name << ": only the musical flag is cleared";
        // The cleared flag is what makes this call harmless: with it still set, a resolved 2.0
        // would be taken for a tick and converted again.
        event.resolveStart();
        EXPECT_DOUBLE_EQ(event.getStart(), c.resolved) << c.name << ": a second call changes nothing";
    }
}

TEST(PEventTest, resolveStartWithoutTransportKeepsTheStart) {
    ASSERT_EQ(TGTransport::getTransport(), nullptr);
    PEvent event;
    event.setStart(960.0);
    event.addFlags(PEvent::kMusicalStart);
    event.resolveStart();
    EXPECT_DOUBLE_EQ(event.getStart(), 960.0);
    // The flag goes even though nothing was converted, so a transport created later does not
    // change this start any more.
    EXPECT_FALSE(event.hasFlag(PEvent::kMusicalStart));
}

// Walks the links from the front without taking references; an empty queue gives an empty vector.
std::vector<double> startsOf(const PEventQueue& queue) {
    std::vector<double> starts;
    for (PEvent* event = queue.first(); event; event = event->nextEvent())
        starts.push_back(event->getStart());
    return starts;
}

// A new event goes behind those with an equal start. For 3, 1, 2, 2 the second 2 lands after the
// first and before the 3, which gives the indices 1, 2, 3, 0.
TEST(PEventQueueTest, keepsStartOrderAndInsertionOrderForEqualStarts) {
    struct Case {
        const char* name;
        std::vector<double> starts;
        std::vector<int32> order; // indices into starts, in queue order
    } cases[] = {
        {"mixed with a tie", {3.0, 1.0, 2.0, 2.0}, {1, 2, 3, 0}},
        {"ascending", {1.0, 2.0, 3.0}, {0, 1, 2}},
        {"descending", {3.0, 2.0, 1.0}, {2, 1, 0}},
        {"all equal", {5.0, 5.0, 5.0}, {0, 1, 2}},
        {"unset starts first", {0.0, -1.0, -1.0}, {1, 2, 0}},
    };
    for (const Case& c : cases) {
        PEventQueue queue;
        std::vector<PEvent*> events;
        for (double start : c.starts) {
            events.push_back(eventAt(start));
            ASSERT_TRUE(queue.insert(events.back())) << c.name;
            // The raw pointers in events stay valid after this, because the queue's reference
            // keeps each event alive until it is popped and released below.
            events.back()->release();
        }
        ASSERT_EQ(queue.count(), int32(c.starts.size())) << c.name;
        std::vector<PEvent*> popped;
        while (PEvent* event = queue.popFront()) popped.push_back(event);
        ASSERT_EQ(popped.size(), c.order.size()) << c.name;
        for (size_t i = 0; i < popped.size(); ++i)
            EXPECT_EQ(popped[i], events[c.order[i]]) << c.name << " at " << i;
        for (PEvent* event : popped) {
            EXPECT_EQ(event->getRefCount(), 1) << c.name << ": popFront hands over the queue's reference";
            event->release();
        }
    }
}

TEST(PEventQueueTest, eventsEnterOnlyThroughInsert) {
    PEventQueue queue;
    PEvent* queued = eventAt(1.0);
    ASSERT_TRUE(queue.insert(queued));
    EXPECT_EQ(queued->getRefCount(), 2);

    PEvent* other = eventAt(0.5);
    // The same queue seen as its base list, to show that the rules also hold for code that knows
    // only the list type.
    CmIDLinkedList& asList = queue;
    EXPECT_FALSE(queue.append(other));
    EXPECT_FALSE(queue.prepend(other));
    EXPECT_FALSE(queue.insertAt(0, other));
    EXPECT_FALSE(queue.insertSorted(other));
    // The cast selects the removal by CmObject, which is refused; the removal by PEvent further
    // down works.
    EXPECT_FALSE(queue.remove(static_cast<CmObject*>(queued)));
    EXPECT_FALSE(asList.remove(static_cast<CmObject*>(queued))) << "refused also through the list";
    EXPECT_FALSE(queue.insert(queued)) << "an event is in at most one list";
    EXPECT_FALSE(queue.insert(nullptr));
    EventAttachment notAnEvent;
    EXPECT_FALSE(asList.add(&notAnEvent));
    EXPECT_EQ(queue.count(), 1);
    // A refused call must not keep a reference, or the event would never be freed.
    EXPECT_EQ(other->getRefCount(), 1);

    // Whole lists are refused: unsorted, and in a mode of their own.
    CmIDLinkedList owning;
    owning.setOwnership(CmContainer::kOwning);
    // The owning list takes over the reference from eventAt, so no release follows, unlike with
    // the sharing queue.
    ASSERT_TRUE(owning.append(eventAt(0.25)));
    EXPECT_FALSE(queue.appendList(owning));
    EXPECT_FALSE(queue.prependList(owning));
    EXPECT_FALSE(queue.takeOver(owning));
    // A refused transfer leaves the source list as it was, and the queue keeps its order and its
    // sharing mode.
    EXPECT_EQ(owning.count(), 1);
    EXPECT_EQ(startsOf(queue), (std::vector<double>{1.0}));
    EXPECT_EQ(queue.getOwnership(), CmContainer::kSharing);
    PEventQueue swapped;
    EXPECT_TRUE(swapped.swap(queue)) << "two queues may exchange their events";
    EXPECT_EQ(startsOf(swapped), (std::vector<double>{1.0}));
    // A swap also has to change the list each event points to, since getList tells where the event
    // is queued.
    EXPECT_EQ(queued->getList(), &swapped);
    EXPECT_TRUE(queue.swap(swapped));
    EXPECT_EQ(queued->getList(), &queue);

    // The container's add does what insert does.
    EXPECT_TRUE(asList.add(other));
    // The event at 0.5 was added last and still stands first, so add sorts as insert does.
    EXPECT_EQ(startsOf(queue), (std::vector<double>{0.5, 1.0}));
    PEventQueue elsewhere;
    EXPECT_FALSE(elsewhere.remove(other)) << "not queued there";
    EXPECT_TRUE(queue.remove(other));
    // Removal gives back the queue's reference, which leaves the test's own, and clears the
    // event's list.
    EXPECT_EQ(other->getRefCount(), 1);
    EXPECT_EQ(other->getList(), nullptr);
    other->release();
    queued->release();
}

TEST(PEventQueueTest, releasesItsEventsAndCopiesByCloning) {
    auto* attached = new EventAttachment;
    PEvent* event = eventAt(2.0);
    event->setObject(attached);
    {
        PEventQueue queue;
        queue.insert(eventAt(3.0));
        queue.first()->release();
        queue.insert(event);
        std::unique_ptr<PEventQueue> copy(new PEventQueue(queue));
        EXPECT_EQ(startsOf(*copy), (std::vector<double>{2.0, 3.0}));
        EXPECT_NE(copy->first(), event);
        // The three are the test, the event and its clone. The clone at 3.0 has no attached
        // object.
        EXPECT_EQ(attached->getRefCount(), 3) << "the clone shares the attached object";
        EXPECT_EQ(copy->getOwnership(), CmContainer::kSharing);
        copy->removeAll();
        EXPECT_EQ(attached->getRefCount(), 2);
        // Emptying the copy freed only the clones; the test and the first queue still hold the
        // event.
        EXPECT_EQ(event->getRefCount(), 2);
    }
    EXPECT_EQ(event->getRefCount(), 1) << "the queue released what it held";
    // The list pointer is cleared when the queue ends, so the surviving event does not point to a
    // destroyed queue.
    EXPECT_EQ(event->getList(), nullptr);
    event->release();
    EXPECT_EQ(attached->getRefCount(), 1);
    attached->release();
}

} // namespace
