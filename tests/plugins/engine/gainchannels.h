// The workload of the plug-in engine runs: stand-in audio channels between "Stereo In" and
// "Stereo Out", each with a "Test Gain" from the test plug-in module in its first insert slot:
// the plug-in loaded into its controller device (`PluxCtrlInternalEffect`), whose engine
// operator the slot runs. The UI thread edits every channel's gain 100 times a second, through
// the gain's value as an editor does, and runs the device's idle step.
//
// The devices are `GainDevice`s (gaininsert.h), whose operators note each block's levels.
//
// Header-only; the fixture of each program derives from `GainChannels` and starts the device.
#pragma once

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/mixer/slots/apluginslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/plugins/device/pluxparamvalue.h"
#include "tests/mixer/engine/signalroad.h"
#include "tests/plugins/engine/gaininsert.h"
#include "tests/plugins/testplugin/testplugin.h"
#include "tests/support/plugins/fedeffect.h"
#include "tests/support/plugins/hostedplugin.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>
#include <vector>

namespace gainchannels {

constexpr int32 kChannels = 16;
// Edits per second of every channel's gain.
constexpr int32 kEditsPerSecond = 100;

// One channel's plug-in: its controller device with "Test Gain" loaded, the gain's value and
// the stand-in channel whose first insert runs the device's operator.
struct GainChannel {
    GainDevice* device = nullptr;
    PluxParamValue* gain = nullptr;
    StandInChannel* channel = nullptr;
    GainInsert* insert() const { return device ? device->getInsert() : nullptr; }
};

class GainChannels : public SignalRoadTest {
protected:
    // The dummy device with 2 in, 2 out, 48 kHz and 256 frames at the clock's pace (a 1 kHz sine
    // on both inputs), the mixer with "Stereo In" and "Stereo Out" running on it; asserts.
    void startDummy() {
        useProductSetups();
        savedPanLaw = PLUXFaderCurve::getPanLaw();
        PLUXFaderCurve::setPanLaw(kZeroDbPanLaw);
        setMultitrackDeviceSide(&preRecord);
        startDevice("in=2,out=2,rate=48000,block=256,speed=1,periods=1024,signal=sine(1000)");
        if (HasFatalFailure()) return;
        startMixer();
    }
    // The mixer on the device, its two device channels found; asserts.
    void startMixer() {
        ASSERT_TRUE(mixer->activate());
        input = static_cast<PLUXInputChannel*>(mixer->getInputChannel(0));
        output = static_cast<PLUXOutputChannel*>(mixer->getOutputChannel(0));
        ASSERT_TRUE(input && output);
        input->notifyRecorderBus();
    }

    // The module, then count channels with their plug-ins on the running mixer; asserts.
    void addGainChannels(int32 count = kChannels) {
        FModule::setHostContext(&FHostContext::instance());
        ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
        // The program's audio channels have no insert rack until plug-in slots come; these get
        // one slot.
        ChannelSetup audio = *PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio);
        audio.insertCount = 1;
        PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, audio);
        for (int32 i = 0; i < count; ++i) {
            SCOPED_TRACE("channel " + std::to_string(i + 1));
            gains.emplace_back();
            GainChannel& made = gains.back();
            const std::string name = "Audio " + std::to_string(i + 1);
            made.channel = StandInChannel::addTo(*mixer, name.c_str(), i + 1);
            ASSERT_NE(made.channel, nullptr);
            route(made.channel, input, output);
            ASSERT_TRUE(made.channel->setMonitoring(true));
            load(made);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(settled());
        ASSERT_TRUE(everyInsertRan(8)) << "the inserts do not run";
    }

    // "Test Gain" loaded into a new device and its operator into the channel's first insert, as a
    // slot that loads a plug-in will do it: the channel's process unit takes the operator into its
    // chain and switches it on. Asserts.
    void load(GainChannel& g) {
        g.device = new GainDevice;
        g.device->setComponentRegistry(&registry);
        ASSERT_TRUE(
            g.device->instantiateClass(registry.findComponent(FUID(testplugin::kProcessorClass)), nullptr));
        ASSERT_TRUE(fedeffect::makeStereo(*g.device->getProcessor()));
        ASSERT_NE(g.insert(), nullptr);
        g.gain = g.device->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
        ASSERT_NE(g.gain, nullptr);
        APluginSlot* slot = firstInsert(g);
        ASSERT_NE(slot, nullptr);
        slot->setEffectOperator(g.insert());
        slot->getOnValue()->setValue(1);
        PluxProcessChannel* unit = g.channel->getProcessChannel();
        ASSERT_NE(unit, nullptr);
        unit->onInsertSlotChanged(slot->getChannelSlot(), false);
        unit->onInsertBypassChanged(slot->getChannelSlot());
        ASSERT_EQ(unit->getInsertOperator(0), g.insert());
        deliver();
    }
    // The insert out of the chain and the slot, then the device released.
    void unload(GainChannel& g) {
        if (APluginSlot* slot = firstInsert(g); slot && g.channel->getProcessChannel()) {
            g.channel->getProcessChannel()->onInsertSlotChanged(slot->getChannelSlot(), true);
            slot->setEffectOperator(nullptr);
        }
        if (g.device) g.device->release();
        g.device = nullptr;
        g.gain = nullptr;
        deliver();
    }
    static APluginSlot* firstInsert(const GainChannel& g) {
        ASlotFolder* rack = g.channel ? g.channel->getInsertFolder() : nullptr;
        ASlot* slot = rack ? rack->getSlot(0) : nullptr;
        return slot && slot->isTypeOf("APluginSlot") ? static_cast<APluginSlot*>(slot) : nullptr;
    }
    // Idle passes until every suspension is ended; false after a minute.
    bool settled() { return idleUntilResumed(); }

    // Every loaded insert ran at least blocks more blocks from now; false after a minute.
    bool everyInsertRan(int64 blocks) {
        std::vector<int64> from;
        for (const GainChannel& g : gains) from.push_back(g.insert() ? g.insert()->countBlocks() : 0);
        return idleUntil(
            [&] {
                for (size_t i = 0; i < gains.size(); ++i)
                    if (gains[i].insert() && gains[i].insert()->countBlocks() < from[i] + blocks)
                        return false;
                return true;
            },
            60000);
    }

    // As an editor edits the gain: the value takes it and reports the edit; the device's idle
    // step follows.
    static void editGain(GainChannel& g, double normalized) {
        if (!g.gain) return;
        g.gain->setNormalized(static_cast<float>(normalized));
        g.gain->valueEdited();
        g.device->idle();
    }

    // For seconds of the clock: every channel's gain edited kEditsPerSecond times a second
    // (sweeping between -12 and 0 dB, each channel at its own phase), the program's idle step
    // between; each tick also runs between(tick). Answers the edits made.
    template <class Between> int64 editFor(double seconds, Between between) {
        using Clock = std::chrono::steady_clock;
        const auto start = Clock::now();
        const auto period = std::chrono::microseconds(1000000 / kEditsPerSecond);
        auto next = start;
        int64 edits = 0;
        for (int64 tick = 0; Clock::now() - start < std::chrono::duration<double>(seconds); ++tick) {
            for (int32 i = 0; i < static_cast<int32>(gains.size()); ++i) {
                const double db = -12. + 12. * (0.5 + 0.5 * std::sin(0.05 * static_cast<double>(tick) + i));
                editGain(gains[size_t(i)], testplugin::gainToNormalized(db));
                ++edits;
            }
            between(tick);
            idleStep();
            next += period;
            std::this_thread::sleep_until(next);
        }
        return edits;
    }
    int64 editFor(double seconds) {
        return editFor(seconds, [](int64) {});
    }

    // Every gain at db, then until every insert ran a few blocks more: each output peak over its
    // input peak, the lowest and the highest of them.
    void levelRatios(double db, double& lowest, double& highest) {
        for (GainChannel& g : gains) editGain(g, testplugin::gainToNormalized(db));
        lowest = 1e9;
        highest = -1.;
        if (!everyInsertRan(4)) return;
        for (const GainChannel& g : gains) {
            const float inPeak = g.insert() ? g.insert()->lastInputPeak() : 0.f;
            const double ratio = inPeak > 0.f ? g.insert()->lastOutputPeak() / inPeak : -1.;
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
        }
    }

    // The inserts and devices out, then the channels out of the mixer.
    void removeGainChannels() {
        for (GainChannel& g : gains) unload(g);
        for (GainChannel& g : gains)
            if (g.channel && mixer) mixer->removeChannel(g.channel);
        if (root) settled();
        gains.clear();
        registry.unloadAll();
    }

    FComponentRegistry registry;
    std::vector<GainChannel> gains;
};

} // namespace gainchannels
