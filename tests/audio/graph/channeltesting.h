// What the process-channel tests share: a mixer channel and slots as the graph sees them (they
// record the routing calls the graph makes and answer them as the mixer does), and a fixture
// that runs one `PluxProcessChannel` fed by a constant stereo track into an output bus of a
// unit behind it, block by block, offline.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "tests/audio/graph/graphengine.h"
#include "tests/support/speakertypes.h"

#include <map>
#include <string>
#include <vector>

namespace channeltesting {

const ASpeakerArrangement kStereo = arrangementOfTypes({-1, -2});

// The routing calls the graph made, in order ("clear 4102", "reapply slot 0:1", ...).
using CallLog = std::vector<std::string>;

class FakeSlot : public IChannelSlot {
public:
    FakeSlot(Kind kind, int32 index, std::string path, CallLog& log)
        : kind(kind), index(index), path(std::move(path)), log(log) {}

    Kind getSlotKind() const override { return kind; }
    int32 getSlotIndex() const override { return index; }
    bool isSlotActive() const override { return active; }
    bool isPreFader() const override { return preFader; }
    float getSendLevel() const override { return level; }
    PluxOpBus* getTargetBus() const override { return target; }
    PluxOperator* getSlotOperator() const override { return op; }
    PluxOpPatcher* getSlotPatcher() const override { return patcher; }
    std::string getDevicePath() const override { return path; }
    bool hasOutputBusValue() const override { return true; }
    int32 getOutputBusValue() const override { return outputBus; }
    void setOutputBusValue(int32 id) override { outputBus = id; }
    bool storeSlotAttributes(FAttributes& attributes) override {
        attributes.setInt("Level", static_cast<int64>(level * 1000.0f));
        return true;
    }
    bool restoreSlotAttributes(FAttributes& attributes) override {
        int64 stored = 0;
        if (attributes.getInt("Level", stored)) level = static_cast<float>(stored) / 1000.0f;
        return true;
    }
    void reResolveDestination() override { log.push_back("re-resolve " + path); }

    Kind kind;
    int32 index;
    std::string path;
    CallLog& log;
    bool active = true;
    bool preFader = true;
    float level = 1.0f;
    PluxOpBus* target = nullptr;
    // Not held: the test keeps them.
    PluxOperator* op = nullptr;
    PluxOpPatcher* patcher = nullptr;
    int32 outputBus = 0;
};

class FakeSlotList : public ISlotList {
public:
    int32 countSlots() const override { return static_cast<int32>(slots.size()); }
    IChannelSlot* getSlot(int32 i) const override {
        return i >= 0 && i < countSlots() ? slots[static_cast<size_t>(i)] : nullptr;
    }
    int32 countPreFaderSlots() const override { return preFader; }

    std::vector<FakeSlot*> slots;
    int32 preFader = 0;
};

// A mixer channel: clearing its output-bus value unroutes its process channel, as the mixer's
// routing value does; every call is logged.
class FakeOwner : public IProcessChannelOwner {
public:
    explicit FakeOwner(CallLog& log, std::string path = "/Mixer/Audio 1") : path(std::move(path)), log(log) {}

    String getChannelName() const override { return String("Audio 1"); }
    int32 getChannelKind() const override { return 1; }
    IChannelAutomation& getAutomation() override { return automation; }
    std::string getDevicePath() const override { return path; }
    bool hasOutputBusValue() const override { return true; }
    int32 getOutputBusValue() const override { return outputBus; }
    void setOutputBusValue(int32 id) override { outputBus = id; }
    ISlotList* getRoutingSlotList(int32 list) const override {
        return list >= 0 && list < kRoutingSlotListCount ? lists[list] : nullptr;
    }
    void clearRoutingValue(int32 tag) override {
        log.push_back("clear " + std::to_string(tag));
        if (tag == kOutputBusTag && channel) channel->setOutputBusOperator(nullptr);
    }
    void reapplyRoutingValue(int32 tag) override { log.push_back("reapply " + std::to_string(tag)); }
    void clearSlotRoutingValue(int32 list, int32 number) override {
        log.push_back("clear slot " + std::to_string(list) + ":" + std::to_string(number));
    }
    void reapplySlotRoutingValue(int32 list, int32 number) override {
        log.push_back("reapply slot " + std::to_string(list) + ":" + std::to_string(number));
    }
    PluxOpBus* getDirectOutputBus() const override { return directOutput; }
    void clearDirectOutput() override { log.push_back("clear direct output"); }
    void reapplyDirectOutput() override { log.push_back("reapply direct output"); }

    std::string path;
    CallLog& log;
    IChannelAutomation automation;
    ISlotList* lists[kRoutingSlotListCount] = {};
    PluxProcessChannel* channel = nullptr;
    PluxOpBus* directOutput = nullptr;
    int32 outputBus = 0;
};

// Silence skipping for a test's scope (a process-wide switch).
struct ScopedSilenceSkipping {
    explicit ScopedSilenceSkipping(bool on) { PluxProcessChannel::setSilenceSkipping(on); }
    ~ScopedSilenceSkipping() { PluxProcessChannel::setSilenceSkipping(false); }
    ScopedSilenceSkipping(const ScopedSilenceSkipping&) = delete;
    ScopedSilenceSkipping& operator=(const ScopedSilenceSkipping&) = delete;
};

// One channel below the root, its track a constant signal (levels 1 and 2 on the stereo pair)
// and its output bus "out" in the unit "busses" that runs after it. Each bus made by the
// fixture is run (and held) by a runner in that unit.
class ChannelGraphTest : public OfflineGraphTest {
protected:
    void SetUp() override {
        OfflineGraphTest::SetUp();
        busUnit = unit("busses");
        setup.owner = &owner;
        setup.sendSlots = &sends;
        setup.outputSlots = &outputs;
    }

    // The channel from setup (call after adjusting setup), with its track and output bus.
    void build() {
        channel = makeChannel();
        root->addChild(channel);
        channel->release();
        owner.channel = channel;
        busUnit->addInputUnit(channel);
        track = new TestSignalOperator(kStereo);
        track->setLevel(0, 1.0f);
        track->setLevel(1, 2.0f);
        channel->setTrackOperator(track);
        track->release();
        out = makeBus("out");
        channel->setOutputBusOperator(out);
    }
    // The kind of channel build makes.
    virtual PluxProcessChannel* makeChannel() { return new PluxProcessChannel(setup); }
    PluxOpBus* makeBus(const char* name) {
        auto* bus = new PluxOpBus(String(name));
        bus->setArrangements(kStereo, kStereo);
        runners.push_back(add(busUnit, new TestRunnerOperator(bus)));
        bus->release();
        return bus;
    }
    // Sample i of channel c of what bus took in the last block (0 when it took nothing).
    float took(PluxOpBus* bus, int32 c, int32 i = kBlock - 1) const {
        for (TestRunnerOperator* runner : runners)
            if (runner->getInner() == bus) return runner->lastResult() ? channel_(bus, c, i) : 0.0f;
        return -99.0f;
    }
    static float channel_(PluxOpBus* bus, int32 c, int32 i) { return OfflineGraphTest::channel(bus, c)[i]; }
    // The mixer's idle pass (the resumes the changes scheduled; the root runs again), then n
    // blocks.
    void run(int32 n) {
        root->applyPendingResumes();
        ASSERT_EQ(root->getSuspendCount(), 0);
        for (int32 k = 0; k < n; ++k) ASSERT_TRUE(block());
    }

    CallLog log;
    FakeOwner owner{log};
    FakeSlotList sends;
    FakeSlotList outputs;
    PluxProcessChannelSetup setup;
    TestProcessUnit* busUnit = nullptr;
    PluxProcessChannel* channel = nullptr;
    TestSignalOperator* track = nullptr;
    PluxOpBus* out = nullptr;
    std::vector<TestRunnerOperator*> runners;
};

} // namespace channeltesting
