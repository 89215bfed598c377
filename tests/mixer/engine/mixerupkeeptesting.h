// What the mixer device's start-up, command and upkeep tests share: a channel that notes what the
// mixer asks of it (latency limits, meter passes and resets, settings resets), a fixture with the
// mixer over a stand-in audio component, its idle pass and its command messages, and a fixture
// with the mixer on the dummy device for its device channels.
#pragma once

#include "sequencer/audio/graph/scheduling/pluxperformance.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/mixer/engine/barechannel.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/halyx/fakehalyxcomponent.h"
#include "tests/mixer/halyx/halyxtesting.h"

#include <string>
#include <utility>
#include <vector>

namespace upkeeptest {

// A channel of a given kind with values only (no engine chain) that records the mixer's calls.
class UpkeepChannel : public BareChannel {
public:
    UpkeepChannel(int32 kind, const char8* name, int32 number, bool* destroyed = nullptr)
        : BareChannel(kind, name, number), destroyed(destroyed) {}
    ~UpkeepChannel() override {
        if (destroyed) *destroyed = true;
    }
    void constrainLatency(bool on, int32 maximum) override { limits.emplace_back(on, maximum); }
    void updateMeters(bool hold) override { meterPasses.push_back(hold); }
    void resetMeters(bool levels, bool peak) override { meterResets.emplace_back(levels, peak); }
    void resetChannel(bool keepSelection) override {
        resets++;
        PLUXChannel::resetChannel(keepSelection);
    }
    // A template's custom view: the test's view under the name "strip", else none.
    UView* createView(const char8* name, UIViewElement*) override {
        return name && std::string(name) == "strip" ? stripView : nullptr;
    }

    std::vector<std::pair<bool, int32>> limits;
    std::vector<bool> meterPasses;
    std::vector<std::pair<bool, bool>> meterResets;
    int32 resets = 0;
    UView* stripView = nullptr;
    bool* destroyed;
};

// "Interpret" (execute) or "CanInterpret" of a command; a null category sends no "Action".
inline int32 sendCommand(PLUXMixerDevice* mixer, bool execute, const char8* category, const char8* name) {
    FMessage message(execute ? GAction::kInterpretMessage : GAction::kCanInterpretMessage);
    if (category) message.setObject(GAction::kActionAttribute, new GAction(category, name), 1);
    return mixer->handleMessage(&message);
}

class MixerUpkeepTest : public halyxtest::DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        halyxtest::FakeDriver driver = halyxtest::FakeDriver::named("FakeA", u"Fake A");
        driver.rate = 48000.0;
        makeFakeManager({driver});
        // The load meter is process-wide: the engines of earlier tests leave their load in it.
        LoadMeter::resetForTests();
        mixer = new PLUXMixerDevice;
        idle();
    }
    void TearDown() override {
        PLUXMixerDevice::setCpuLoadReader(nullptr);
        DeviceLayerTest::TearDown();
    }
    int32 idle() {
        FMessage message(IMainLoop::kIdleMessage);
        return mixer->handleMessage(&message);
    }
    UpkeepChannel* add(int32 kind, const char8* name, int32 number, bool* destroyed = nullptr) {
        auto* channel = new UpkeepChannel(kind, name, number, destroyed);
        EXPECT_TRUE(mixer->adoptChannel(channel)) << name;
        return channel;
    }
    int32 command(bool execute, const char8* category, const char8* name) {
        return sendCommand(mixer, execute, category, name);
    }
    int32 suspendCount() const { return PluxProcessRoot::instance()->getSuspendCount(); }
};

// The dummy device (8 in x 8 out) with the product's set-up, and the mixer driving the engine.
class MixerDeviceChannelsTest : public EngineGraphTest {
protected:
    void SetUp() override {
        EngineGraphTest::SetUp();
        startProductDevice("in=8,out=8,rate=48000,block=256");
    }
    // The idle passes carry out what was scheduled.
    void settle() {
        for (int32 pass = 0; pass < 3; ++pass) idleStep();
        EXPECT_EQ(root->getSuspendCount(), 0);
    }
    int32 interpret(const char8* category, const char8* name) {
        return sendCommand(mixer, true, category, name);
    }
};

} // namespace upkeeptest
