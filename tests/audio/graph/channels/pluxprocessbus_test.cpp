// Process busses: the unit answers for its bus operator (and neutral values without one), is
// scheduled after the units that feed its bus, a recorder unit's output units are the channels
// that record from its bus, and a bus recorder runs (and holds its ring) only while it has users,
// every switch inside one suspend with one deferred resume. Registered classes are made by name,
// and a clone holds no operator.
#include "sequencer/audio/graph/channels/pluxprocessbus.h"

#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/tree/imultitrackdeviceside.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "tests/audio/graph/channeltesting.h"
#include "tests/audio/graph/graphengine.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

// A bus whose latency can be set.
class LatentBus : public PluxOpBus {
public:
    // The sample count is fixed at construction and handed back unchanged, so a test can recognise
    // its own number when the unit reports it, as with 17 in runsAfterTheUnitsThatFeedItsBus.
    explicit LatentBus(int32 samples) : PluxOpBus(String("latent bus")), samples(samples) {}
    int32 getLatencySamples() override { return samples; }

private:
    int32 samples;
};

// The mixer's audio channels as the graph sees them: per channel a record bus and a unit.
class AudioChannelsSide : public FakeMixerSide {
public:
    // Both pointers are borrowed: the side neither retains nor releases them. recordBus may be
    // null, which stands for a channel that records from no bus.
    struct Channel {
        PluxOpBus* recordBus;
        PluxProcessUnit* unit;
    };
    int32 countAudioChannels() override { return static_cast<int32>(list.size()); }
    PluxOpBus* getAudioChannelRecordBus(int32 index) override {
        // at() throws for an index outside the list, and a negative index becomes a huge size_t
        // and throws as well. A caller therefore has to stay below countAudioChannels().
        return list.at(static_cast<size_t>(index)).recordBus;
    }
    PluxProcessUnit* getAudioChannelProcessUnit(int32 index) override {
        return list.at(static_cast<size_t>(index)).unit;
    }
    std::vector<Channel> list;
};

// Stands in as the device side that the bus recorder tests register. They only ask whether a ring
// exists, never how long it is, so the number of seconds is not checked.
class FakeDeck : public IMultitrackDeviceSide {
public:
    double getPreRecordSeconds() override { return 4.0; }
};

// Objects made through the class factory get no constructor arguments from the test, so the table
// states the defaults: an empty unit name, the operator's class, bus type and name, and whether
// unit and operator start active. Only the bus recorder starts inactive.
TEST(PluxProcessBusClasses, areMadeByNameWithTheirOperators) {
    struct Case {
        const char* name;
        const char* operatorClass; // null: none
        int32 busType;
        const char* operatorName;
        bool active;
    };
    const Case cases[] = {
        {"PluxProcessBus", nullptr, 0, "", true},
        {"PluxProcessHalyxOutputs", "PluxOpHalyxOutputBus", PluxOpBus::kDeviceOutputBus, "", true},
        {"PluxProcessRecorder", "PluxOpRecorder", PluxOpBus::kChannelRecorderBus, "recorder bus", true},
        {"PluxProcessBusRecorder", "PluxOpRecorder", PluxOpBus::kProcessBusRecorderBus, "recorder bus",
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        CmObject* object = castToCmObject(ClassFactory::instance()->createInstance(c.name));
        ASSERT_NE(object, nullptr);
        ASSERT_STREQ(object->getClassName(), c.name);
        ASSERT_TRUE(object->isTypeOf("PluxProcessUnit"));
        // The cast relies on the exact class name asserted above; the isTypeOf check alone would
        // only prove a PluxProcessUnit.
        auto* unit = static_cast<PluxProcessBus*>(object);
        EXPECT_TRUE(unit->getName().isEmpty());
        EXPECT_EQ(unit->isActive(), c.active);
        PluxOpBus* op = unit->getBusOperator();
        if (!c.operatorClass) {
            EXPECT_EQ(op, nullptr);
            // The operator is a child of its unit, so a unit without one has no children at all.
            EXPECT_EQ(unit->countChildren(), 0);
        } else {
            ASSERT_NE(op, nullptr);
            EXPECT_STREQ(op->getClassName(), c.operatorClass);
            EXPECT_EQ(op->getBusType(), c.busType);
            EXPECT_EQ(op->getName(), String(c.operatorName));
            EXPECT_EQ(op->isActive(), c.active);
            EXPECT_TRUE(unit->containsChild(op));
        }
        object->release();
    }
}

// With a null operator the queries must not dereference it. Connecting still succeeds, as there is
// nothing to connect, while process() returns false because no block is produced.
TEST(PluxProcessBusClasses, aUnitWithoutOperatorAnswersTheNeutralValues) {
    auto* unit = new PluxProcessBus(String("empty"), nullptr);
    EXPECT_EQ(unit->getLatency(), 0);
    EXPECT_EQ(unit->countInputUnits(), 0);
    EXPECT_EQ(unit->getInputUnit(0), nullptr);
    EXPECT_TRUE(unit->connectOperators());
    EXPECT_FALSE(unit->process());
    unit->release();
}

TEST(PluxProcessBusClasses, aCloneHoldsNoOperatorSoNothingIsReleasedTwice) {
    for (const char* name : {"PluxProcessHalyxOutputs", "PluxProcessRecorder", "PluxProcessBusRecorder"}) {
        SCOPED_TRACE(name);
        auto* unit =
            static_cast<PluxProcessBus*>(castToCmObject(ClassFactory::instance()->createInstance(name)));
        ASSERT_NE(unit, nullptr);
        auto* copy = static_cast<PluxProcessBus*>(unit->clone());
        EXPECT_STREQ(copy->getClassName(), name);
        EXPECT_EQ(copy->getBusOperator(), nullptr);
        EXPECT_EQ(copy->countChildren(), 0);
        // The copy goes first, and the original is examined afterwards: had the two shared an
        // operator, releasing the copy would have taken a reference that the original still counts
        // on.
        copy->release();
        ASSERT_NE(unit->getBusOperator(), nullptr);
        EXPECT_TRUE(unit->containsChild(unit->getBusOperator()));
        unit->release();
    }
}

// The name given to the unit is passed on to its operator, unlike the recorders made by name
// above, whose operator has a name of its own while the unit's is empty.
TEST(PluxProcessBusClasses, anUnconnectedDeviceOutputBusSharesNoPin) {
    auto* unit = new PluxProcessHalyxOutputs(String("Stereo Out"), false);
    EXPECT_EQ(unit->getBusOperator()->getName(), String("Stereo Out"));
    EXPECT_FALSE(static_cast<PluxOpHalyxOutputBus*>(unit->getBusOperator())->isDelegatingChildBusses());
    EXPECT_FALSE(unit->hasSharedPin());
    unit->release();
}

class PluxProcessBusGraph : public OfflineGraphTest {};

TEST_F(PluxProcessBusGraph, runsAfterTheUnitsThatFeedItsBus) {
    auto* busUnit = new PluxProcessBus(String("group"), new LatentBus(17));
    root->addChild(busUnit);
    // The tree holds its own reference after addChild, so the test gives up the one from new. The
    // raw pointer stays usable for as long as the unit remains under root.
    busUnit->release();
    PluxOpBus* bus = busUnit->getBusOperator();
    bus->setArrangements(ASpeakerArrangement::ofChannels(2), ASpeakerArrangement::ofChannels(2));
    TestProcessUnit* source = unit("source");
    feed(bus, source, {0.5f, 0.25f});

    EXPECT_EQ(busUnit->getLatency(), 17);
    ASSERT_EQ(busUnit->countInputUnits(), 1);
    EXPECT_EQ(busUnit->getInputUnit(0), source);
    EXPECT_EQ(busUnit->getInputUnit(1), nullptr);
    start();
    // A smaller index runs earlier. The source has to come first, or the bus would read its input
    // before this block's samples are written.
    EXPECT_LT(root->indexInProcessOrder(source), root->indexInProcessOrder(busUnit));
    ASSERT_TRUE(block());
    // One channel is checked at its first frame and the other at its last, so the two lines cover
    // both channels and both ends of the block.
    EXPECT_EQ(channel(bus, 0)[0], 0.5f);
    EXPECT_EQ(channel(bus, 1)[kBlock - 1], 0.25f);
}

// Matching channels are numbered without gaps. Of the four in the list, a records from the bus
// itself and d from its child bus, while b uses another bus and c none; so the count is 2 and
// output unit 1 is d, although d stands at list position 3. Indices past the end or below zero
// give null.
TEST_F(PluxProcessBusGraph, aRecordersOutputUnitsAreTheChannelsRecordingFromItsBus) {
    auto* recorderUnit = new PluxProcessRecorder(String("In"), PluxOpBus::kChannelRecorderBus);
    root->addChild(recorderUnit);
    recorderUnit->release();
    PluxOpBus* recorder = recorderUnit->getBusOperator();
    recorder->setArrangements(ASpeakerArrangement::ofChannels(2), ASpeakerArrangement::ofChannels(2));
    PluxOpBus* child = recorder->createChildBus(String("left"), ASpeakerArrangement::ofChannels(1));
    auto* other = new PluxOpBus(String("other"));
    TestProcessUnit* a = unit("a");
    TestProcessUnit* b = unit("b");
    TestProcessUnit* c = unit("c");
    TestProcessUnit* d = unit("d");

    AudioChannelsSide side;
    side.list = {{recorder, a}, {other, b}, {nullptr, c}, {child, d}};
    setEngineMixerSide(&side);
    EXPECT_EQ(recorderUnit->countOutputUnits(), 2);
    EXPECT_EQ(recorderUnit->getOutputUnit(0), a);
    EXPECT_EQ(recorderUnit->getOutputUnit(1), d);
    EXPECT_EQ(recorderUnit->getOutputUnit(2), nullptr);
    EXPECT_EQ(recorderUnit->getOutputUnit(-1), nullptr);
    // The side is a local object, so the fixture's mixer is put back before it goes out of scope.
    // The count falls to 0 at once, which shows that the unit asks the current side on every call
    // and keeps no list.
    setEngineMixerSide(&mixer);
    EXPECT_EQ(recorderUnit->countOutputUnits(), 0);
    other->release();
}

TEST_F(PluxProcessBusGraph, aBusRecorderRunsAndHoldsItsRingOnlyWhileUsed) {
    FakeDeck deck;
    setMultitrackDeviceSide(&deck);
    auto* unit = new PluxProcessBusRecorder(String("bus recorder"));
    root->addChild(unit);
    unit->release();
    PluxOpRecorder* recorder = static_cast<PluxOpRecorder*>(unit->getBusOperator());
    recorder->setArrangements(ASpeakerArrangement::ofChannels(2), ASpeakerArrangement::ofChannels(2));
    start();
    // The baseline is read after start(), so the steps below measure only the suspends that the
    // user count causes.
    const int32 suspended = root->getSuspendCount();
    ASSERT_FALSE(unit->isActive());
    ASSERT_FALSE(recorder->hasRingStorage());

    struct Step {
        const char* name;
        bool add;
        int32 users;
        bool active;
        // True only where the count moves between 0 and 1. Going 1 to 2 or 2 to 1 leaves the
        // engine alone, and removing a user at 0 stays at 0 instead of going negative.
        bool switches;
    };
    const Step steps[] = {
        {"first user", true, 1, true, true},
        {"second user", true, 2, true, false},
        {"one of two leaves", false, 1, true, false},
        {"last user leaves", false, 0, false, true},
        {"nobody left to leave", false, 0, false, false},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.name);
        const int32 pending = root->getPendingResumes();
        EXPECT_EQ(s.add ? unit->addUser() : unit->removeUser(), s.users);
        EXPECT_EQ(unit->countUsers(), s.users);
        EXPECT_EQ(unit->isActive(), s.active);
        EXPECT_EQ(recorder->isActive(), s.active);
        // Activity and ring have already changed when addUser or removeUser returns, while the
        // engine is still suspended and before the resume is applied.
        EXPECT_EQ(recorder->hasRingStorage(), s.active);
        // A switch suspends once and schedules exactly one resume.
        EXPECT_EQ(root->getSuspendCount(), suspended + (s.switches ? 1 : 0));
        EXPECT_EQ(root->getPendingResumes(), pending + (s.switches ? 1 : 0));
        root->applyPendingResumes();
        EXPECT_EQ(root->getSuspendCount(), suspended);
        // An inactive unit has no place in the process order, which is reported as a negative
        // index.
        EXPECT_EQ(root->indexInProcessOrder(unit) >= 0, s.active);
    }
    setMultitrackDeviceSide(nullptr);
}

class BusRecorderChannelTest : public channeltesting::ChannelGraphTest {};

// Follows the recorder's user count back to the channel that feeds it: the channel's splitter has
// a split leading to the recorder, and its requested state must be on exactly while there is at
// least one user.
TEST_F(BusRecorderChannelTest, theFeedingChannelRunsItsRecorderOutputOnlyWhileTheRecorderIsUsed) {
    FakeDeck deck;
    setMultitrackDeviceSide(&deck);
    // Set before build(), which creates the channel from this setup.
    setup.hasExtraOutputTap = true;
    build();
    auto* recorderUnit = new PluxProcessBusRecorder(String("bus recorder"));
    root->addChild(recorderUnit);
    recorderUnit->release();
    auto* recorder = static_cast<PluxOpRecorder*>(recorderUnit->getBusOperator());
    recorder->setArrangements(channeltesting::kStereo, channeltesting::kStereo);
    channel->setExtraOutputTarget(recorder);
    // The connection exists although the recorder has no user yet; only the split's requested
    // state depends on the users.
    ASSERT_EQ(recorderUnit->getInputUnit(0), channel);
    start();
    run(2);

    PluxOpChannelVuSplitter* splitter = channel->getOutputSplitter();
    ASSERT_NE(splitter, nullptr);
    // Stays at -1 when no split leads to the recorder, so the assertion after the loop stops the
    // test before a negative index is used.
    int32 split = -1;
    for (int32 i = 0; i < splitter->getSplitCount(); ++i)
        if (splitter->getSplitDestinationBus(i) == recorder) split = i;
    ASSERT_GE(split, 0);
    EXPECT_FALSE(splitter->getRequestedState(split));

    recorderUnit->addUser();
    // The request changes inside addUser itself, before another block has run.
    EXPECT_TRUE(splitter->getRequestedState(split));
    run(3);
    EXPECT_TRUE(recorder->hasRingStorage());
    EXPECT_EQ(channel_(recorder, 0, kBlock - 1), 1.0f);
    EXPECT_EQ(channel_(recorder, 1, kBlock - 1), 2.0f);

    // The count goes 1, 2, 1 here, so the split must stay requested; only the next removeUser
    // reaches 0 and switches it off.
    recorderUnit->addUser();
    recorderUnit->removeUser();
    EXPECT_TRUE(splitter->getRequestedState(split));
    recorderUnit->removeUser();
    EXPECT_FALSE(splitter->getRequestedState(split));
    run(1);
    EXPECT_FALSE(recorder->hasRingStorage());
    setMultitrackDeviceSide(nullptr);
}

} // namespace
