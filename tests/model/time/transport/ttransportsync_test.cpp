// Sync of the transport device with a timecode source and a machine-control device (studio
// devices that hear the sync messages), frame-rate changes, the software machine, the slaves that
// follow the engine and the class ids of the control interface.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/itransportcontrol.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/model/time/transport/ttransportdevice.h"
#include "sequencer/model/time/transport/ttransportmachine.h"
#include "sequencer/model/time/transport/tzidslave.h"
#include "sequencer/model/time/values/ttimedomainvalue.h"
#include "sequencer/ui/values/uvalue.h"
#include "tests/model/time/transportfixture.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <vector>

namespace {

// A studio device that records the sync messages it hears and may refuse activation.
class SyncPeer : public PDevice {
public:
    // Inside the initializer, the name in the parentheses is the parameter and the one before them
    // is the member.
    SyncPeer(const char8* name, bool refuses) : PDevice(name, nullptr), refuses(refuses) {}
    // Logs the four sync messages and answers them with 1 without passing them to PDevice. A
    // refusal travels back inside the message as "SyncNotPossible"; the return value is 1 either
    // way, so a sender has to look into the message.
    int32 handleMessage(FMessage* message) override {
        // The copy into a std::string makes the comparisons below compare text and not pointers.
        const std::string id = message->getID();
        if (id == "SyncActivate" || id == "SyncDeactivate" || id == "TransportActivate" ||
            id == "TransportDeactivate") {
            heard.push_back(id);
            if (id == "SyncActivate" && refuses) message->setInt("SyncNotPossible", 1);
            return 1;
        }
        return PDevice::handleMessage(message);
    }
    std::vector<std::string> heard;
    bool refuses;
};

using Heard = std::vector<std::string>;

class TransportSyncTest : public TransportFixture {
protected:
    void SetUp() override {
        // The names of the source and the machine control are kept in this group, so names left by
        // another test have to go before the device is made.
        FDefaultPool::instance()->removeDefaults("Transport");
        TransportFixture::SetUp();
    }
    void TearDown() override {
        TransportFixture::TearDown();
        FDefaultPool::instance()->removeDefaults("Transport");
    }
    // The tests never release the peer themselves; they take it out with removeDevice(). The
    // returned pointer is for reading what it heard and must not be used after that.
    SyncPeer* addPeer(const char8* name, bool refuses = false) {
        auto* peer = new SyncPeer(name, refuses);
        EXPECT_TRUE(studio->addDevice(peer, 0));
        return peer;
    }
    // Names the devices in the settings and applies them.
    void linkPeers(const char8* source, const char8* machine) {
        // The peers have to be in the studio already, since the names are matched against its
        // devices when the settings are applied. "None" links nothing.
        FDefaultPool::instance()->setString8("Transport", "TimecodeSource", source);
        FDefaultPool::instance()->setString8("Transport", "MachineControl", machine);
        device->applySyncSettings();
    }
    bool syncOn() const { return device->syncActive->getValue() != 0; }
};

TEST_F(TransportSyncTest, ActivationAsksTheSourceAndTellsTheMachineControl) {
    struct Case {
        const char* what;
        bool withSource;
        bool refuses;
        bool withMachine;
        bool on;
    };
    // Sync stays off in just one case, when a linked source refuses. Without a source there is
    // nobody to refuse, so it comes on.
    const Case cases[] = {
        {"an accepting source", true, false, true, true},
        {"a refusing source leaves sync off, the machine still hears it", true, true, true, false},
        {"no source at all", false, false, true, true},
        {"a source without machine control", true, false, false, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Both peers are in the studio in each case and only the linking differs, so the cases
        // without a link also show that an unlinked device hears nothing.
        SyncPeer* source = addPeer("Source", c.refuses);
        SyncPeer* machine = addPeer("Machine");
        linkPeers(c.withSource ? "Source" : "None", c.withMachine ? "Machine" : "None");
        EXPECT_EQ(device->getSyncSource(), c.withSource ? source : nullptr);
        EXPECT_EQ(device->getMachineControlDevice(), c.withMachine ? machine : nullptr);
        source->heard.clear();
        machine->heard.clear();

        // The call returns true even when the source refuses; whether sync came on has to be read
        // from the state afterwards.
        EXPECT_TRUE(device->getControl()->setSyncActive(true));
        EXPECT_EQ(syncOn(), c.on);
        EXPECT_EQ(device->getControl()->isSyncActive(), c.on);
        EXPECT_EQ(source->heard, c.withSource ? Heard{"SyncActivate"} : Heard{});
        EXPECT_EQ(machine->heard, c.withMachine ? Heard{"TransportActivate"} : Heard{});

        source->heard.clear();
        device->setSyncActive(false);
        EXPECT_FALSE(syncOn());
        // A source that refused hears the deactivation too, although sync never came on.
        EXPECT_EQ(source->heard, c.withSource ? Heard{"SyncDeactivate"} : Heard{});
        studio->removeDevice(source);
        studio->removeDevice(machine);
        // Resets the names in the pool and the links, so the next case does not start with those
        // of this one.
        linkPeers("None", "None");
    }
}

TEST_F(TransportSyncTest, NamesThatMatchNoDeviceLeaveTheLinksEmpty) {
    SyncPeer* source = addPeer("Source");
    linkPeers("Source", "None");
    ASSERT_EQ(device->getSyncSource(), source);
    device->setSyncActive(true);
    source->heard.clear();
    // The names now match no device. Replacing the linked source by none must still tell the old
    // one to stop.
    linkPeers("Nobody", "Nothing either");
    EXPECT_EQ(device->getSyncSource(), nullptr);
    EXPECT_EQ(device->getMachineControlDevice(), nullptr);
    EXPECT_EQ(source->heard, Heard{"SyncDeactivate"}) << "the old source was switched off";
    EXPECT_TRUE(syncOn()) << "sync stays on without a source to refuse it";
}

TEST_F(TransportSyncTest, ChangingTheSourceStoresItsNameAndRestartsSync) {
    SyncPeer* first = addPeer("First");
    SyncPeer* second = addPeer("Second");
    // Unlike linkPeers(), this sets the link directly, and the device itself writes the name to
    // the pool.
    device->setSyncSource(first);
    EXPECT_STREQ(FDefaultPool::instance()->getString8("Transport", "TimecodeSource"), "First");
    device->setSyncActive(true);
    first->heard.clear();

    device->setSyncSource(first);
    EXPECT_TRUE(first->heard.empty()) << "the current source hears nothing";

    device->setSyncSource(second);
    // The old source is switched off and the new one on, yet the device's own sync state is still
    // on afterwards.
    EXPECT_EQ(first->heard, Heard{"SyncDeactivate"});
    EXPECT_EQ(second->heard, Heard{"SyncActivate"});
    EXPECT_TRUE(syncOn());
    EXPECT_STREQ(FDefaultPool::instance()->getString8("Transport", "TimecodeSource"), "Second");

    device->setSyncSource(nullptr);
    EXPECT_STREQ(FDefaultPool::instance()->getString8("Transport", "TimecodeSource"), "None");
}

// The stored name says which source is in use: a name that found no device must not outlive a
// choice of none, and choosing the source already in use changes nothing else.
TEST_F(TransportSyncTest, ChoosingNoSourceWhenTheStoredOneWasNotFoundStoresNone) {
    SyncPeer* machine = addPeer("Machine");
    linkPeers("Unplugged Reader", "Machine");
    ASSERT_EQ(device->getSyncSource(), nullptr);
    device->setSyncActive(true);
    machine->heard.clear();

    // The link is already null, so a comparison of the new source with the current one finds no
    // change. The unmatched name in the pool must be replaced all the same.
    device->setSyncSource(nullptr);
    EXPECT_STREQ(FDefaultPool::instance()->getString8("Transport", "TimecodeSource"), "None");
    EXPECT_TRUE(syncOn());
    EXPECT_TRUE(machine->heard.empty()) << "the source stayed the same: sync is not switched";
}

TEST_F(TransportSyncTest, FrameRateChangeTogglesSyncOnceAndMovesTimecodeDisplays) {
    SyncPeer* source = addPeer("Source");
    linkPeers("Source", "None");
    device->setSyncActive(true);
    // One display is put on the engine's rate and the other on seconds: the first has to follow
    // the change, the second must not.
    device->timeDomain->setDomainType(engine->getFrameRateType());
    device->timeDomain2->setDomainType(TTimeDomain::kSeconds);
    source->heard.clear();
    const int32 current = engine->getFrameRateType();
    // The new rate has to differ from the current one, or the call would do nothing: 5 normally, 3
    // if the engine is already at 5.
    const int32 next = current == 5 ? 3 : 5;

    device->setFrameRate(current);
    EXPECT_TRUE(source->heard.empty()) << "the current rate does nothing";

    // Leaves a detected rate pending, so the -1 checked below shows that setting a rate by hand
    // discards it.
    device->setDetectedFrameRate(7);
    device->setFrameRate(next);
    // The extra parentheses keep the macro from splitting the braced list at its comma.
    EXPECT_EQ(source->heard, (Heard{"SyncDeactivate", "SyncActivate"}));
    EXPECT_TRUE(syncOn());
    EXPECT_EQ(engine->getFrameRateType(), next);
    EXPECT_EQ(device->getDetectedFrameRate(), -1);
    EXPECT_EQ(device->timeDomain->getDomain().type, next) << "a timecode display takes the new rate";
    EXPECT_EQ(device->timeDomain2->getDomain().type, TTimeDomain::kSeconds) << "seconds stay seconds";
}

TEST_F(TransportSyncTest, TypesThatAreNoTimecodeRateLeaveTheRateAndDisplays) {
    SyncPeer* source = addPeer("Source");
    linkPeers("Source", "None");
    device->setSyncActive(true);
    const int32 rate = engine->getFrameRateType();
    device->timeDomain->setDomainType(rate);
    // Bit 0 lets a detected rate switch the engine. Without it the idle step below would leave the
    // rate alone for any type, and the test would prove nothing about the types.
    device->setTimecodeFlags(1);
    struct Case {
        const char* what;
        int32 type;
    };
    // Real time types that are not timecode rates come first, then numbers outside the types on
    // either side, 99 and -3.
    const Case cases[] = {
        {"musical ticks", TTimeDomain::kMusicalTicks},
        {"seconds", TTimeDomain::kSeconds},
        {"film feet", TTimeDomain::kFeetFrames35mm},
        {"samples", TTimeDomain::kSamples},
        {"bars", TTimeDomain::kMusicalBars},
        {"no type", 99},
        {"a negative type", -3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        source->heard.clear();
        device->setFrameRate(c.type);
        // A timecode reader reporting the type is heard at the next idle step.
        device->setDetectedFrameRate(c.type);
        idle();
        EXPECT_EQ(engine->getFrameRateType(), rate);
        EXPECT_EQ(device->timeDomain->getDomain().type, rate) << "the timecode display keeps its rate";
        EXPECT_TRUE(source->heard.empty()) << "sync is not toggled";
        EXPECT_TRUE(syncOn());
    }
    device->setTimecodeFlags(0);
}

TEST_F(TransportSyncTest, SwitchingSyncOffStopsPlaybackUnlessATakeMayGoOn) {
    device->setSyncActive(true);
    device->requestStart();
    run(0.5);
    ASSERT_TRUE(device->isPlaying());
    device->setSyncActive(false);
    run(0.2);
    EXPECT_FALSE(device->isPlaying());

    // With timecode flag bit 2 a running take goes on.
    device->setTimecodeFlags(4);
    device->setSyncActive(true);
    device->getControl()->setRecord(true);
    run(0.5);
    ASSERT_TRUE(engine->isRecording());
    device->setSyncActive(false);
    run(0.2);
    EXPECT_TRUE(engine->isRecording());
    EXPECT_TRUE(device->isPlaying());
    device->setTimecodeFlags(0);
    // The take is still running at this point, so it is stopped before the tear-down.
    device->getControl()->requestStop();
    run(0.2);
}

TEST_F(TransportSyncTest, SoftwareMachineWindsInRealTimeAndNeverBelowZero) {
    // The machine is one shared instance. It must be stopped on entry, and stopWind() at the end
    // leaves it that way.
    TSoftwareMachine& machine = TSoftwareMachine::instance();
    EXPECT_TRUE(machine.isStopped());
    EXPECT_FALSE(machine.canLocate());
    // Starts at 10 and winds at -4 per second of the test clock, worked out at each tick: after 2
    // s it is at 10 - 8 = 2, after one more it would be at -2 and is held at 0, where it stays.
    machine.wind(10.0, 0, -4.0, -1);
    EXPECT_FALSE(machine.isStopped());
    clock.now += 2.0;
    engine->tick();
    EXPECT_NEAR(machine.getMachinePosition(), 2.0, 1e-9);
    clock.now += 1.0;
    engine->tick();
    EXPECT_DOUBLE_EQ(machine.getMachinePosition(), 0.0);
    clock.now += 1.0;
    engine->tick();
    EXPECT_DOUBLE_EQ(machine.getMachinePosition(), 0.0);

    // Speed 0 holds the position; a stopped machine reports the engine's position.
    machine.setSpeed(0.0);
    machine.wind(3.0, 0, 0.0, -1);
    clock.now += 1.0;
    engine->tick();
    EXPECT_DOUBLE_EQ(machine.getMachinePosition(), 3.0);
    machine.stopWind(true);
    EXPECT_DOUBLE_EQ(machine.getMachinePosition(), engine->getPositionSeconds());
}

//------------------------------------------------------------------------------------------------
// Slaves

class FakeTarget : public ITransportSlaveTarget {
public:
    // The period decides whether the slave subscribes to the engine: 0.25 does, 0.0 does not.
    explicit FakeTarget(double period) : period(period) {}
    // Answers to its own interface and to FUnknown, adding a reference for the caller. For any
    // other id the result is null.
    tresult queryInterface(const TUID& iid, void** obj) override {
        if (iid == ITransportSlaveTarget::iid || iid == FUnknown::iid) {
            addRef();
            *obj = static_cast<ITransportSlaveTarget*>(this);
            return kResultOk;
        }
        *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    // Counts down without deleting, because the targets live on the stack of the test. The count
    // starts at 1 for the test itself.
    uint32 release() override { return --references; }
    void slaveStart() override { ++starts; }
    void slaveStop() override { ++stops; }
    void slaveLocate(double seconds) override { located = seconds; }
    void slaveTimer(double projectTime, double, double) override {
        ++timers;
        lastProjectTime = projectTime;
    }
    void slaveJumped() override {}
    double getSlavePeriod() override { return period; }

    std::atomic<uint32> references{1};
    std::atomic<int> starts{0};
    std::atomic<int> stops{0};
    std::atomic<int> timers{0};
    // -1 marks a position that was never reported, since the test works with positions from 0 up.
    double located = -1.0;
    double lastProjectTime = -1.0;
    double period;
};

TEST_F(TransportSyncTest, SlavesHearTheEngineUntilRemoved) {
    FakeTarget target(0.25);
    ITransportControl* control = device->getControl();
    control->addSlave(&target);
    // Adding the same target again is not filtered out: it makes a second slave, which brings the
    // references to 1 + 2 = 3 and doubles each start and stop below.
    control->addSlave(&target);
    ASSERT_EQ(device->slaves.size(), 2u);
    EXPECT_TRUE(static_cast<TZidSlave*>(device->slaves[0])->hasSubscription());
    EXPECT_EQ(target.references.load(), 3u) << "each slave holds the target";

    device->locate(secondsAt(5.0), TransportDevice::kLocateUser);
    settle();
    EXPECT_NEAR(target.located, 5.0, 1e-9);
    control->requestStart();
    run(1.0);
    EXPECT_EQ(target.starts.load(), 2) << "both slaves forwarded the start";
    EXPECT_GT(target.timers.load(), 0);
    // Playback begins at 5.0 and runs for one second, so the last reported time lies between 5.0
    // and about 6; the upper bound leaves 0.1 s of slack.
    EXPECT_GE(target.lastProjectTime, 5.0);
    EXPECT_LE(target.lastProjectTime, 6.1);
    control->requestStop();
    settle();
    EXPECT_EQ(target.stops.load(), 2);

    control->removeSlave(&target);
    EXPECT_TRUE(device->slaves.empty()) << "every slave of the target goes";
    EXPECT_EQ(target.references.load(), 1u);
    // The counter already stands at 2, so it is remembered and compared after the next start.
    const int starts = target.starts.load();
    control->requestStart();
    run(0.3);
    EXPECT_EQ(target.starts.load(), starts);

    // Without a period no subscription is made; an object without the interface is no slave.
    FakeTarget plain(0.0);
    control->addSlave(&plain);
    ASSERT_EQ(device->slaves.size(), 1u);
    EXPECT_FALSE(static_cast<TZidSlave*>(device->slaves[0])->hasSubscription());
    control->removeSlave(&plain);
    PDevice other("Other", nullptr);
    control->addSlave(static_cast<FObject*>(&other));
    control->addSlave(nullptr);
    EXPECT_TRUE(device->slaves.empty());
}

//------------------------------------------------------------------------------------------------
// Class ids

TEST_F(TransportSyncTest, ClassIdsAnswerTheControlInterface) {
    for (const TUID& id :
         {TransportDevice::kTransportControlClassId, TransportDevice::kTransportControlClassId2}) {
        FUnknown* made = ClassFactory::instance()->createInstance(id);
        ASSERT_NE(made, nullptr);
        // Both ids lead to the control of the existing device and create nothing new; the
        // reference that comes with the answer is given back below.
        EXPECT_EQ(made, static_cast<FUnknown*>(device->getControl()));
        made->release();
    }
}

// Runs without the fixture, so that no device has been made. Asking for the control must then give
// null and not bring a device into being.
TEST(TransportClassIds, AnswerNullBeforeTheDeviceExists) {
    ASSERT_EQ(TransportDevice::getInstance(), nullptr);
    for (const TUID& id :
         {TransportDevice::kTransportControlClassId, TransportDevice::kTransportControlClassId2})
        EXPECT_EQ(ClassFactory::instance()->createInstance(id), nullptr);
}

} // namespace
