// The workload of the plug-in engine runs: sixteen stand-in audio channels between "Stereo In" and
// "Stereo Out", each with a "Test Gain" from the test plug-in module in its first insert slot,
// driven by a controller device (`PluxCtrlEffect`) as the block device of its effect operator.
// The UI thread edits every channel's gain 100 times a second while the engine runs the blocks.
//
// `GainInsert` is the effect operator of the runs: it hands each block to the processor holder
// through buffers of its own, bound once on the main thread (the graph's buffers change from ring
// slot to ring slot, and the holder binds its channel pointers only on the main thread), and notes
// the block's input and output peaks after the gain ramp, so that a run can tell the level the
// plug-in applied on the realtime thread.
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
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/host/pluxaudiocomponent.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "tests/mixer/engine/signalroad.h"
#include "tests/plugins/testplugin/testplugin.h"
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
// The largest block the operator's own buffers hold.
constexpr int32 kMaxBlock = 8192;

class GainInsert : public PluxOpEffect {
public:
    // Holds a reference on the processor holder and the device until it goes.
    GainInsert(PluxAudioComponent* holder, PluxCtrlEffect* device)
        : PluxOpEffect(String("Test Gain")), holder(holder), device(device) {
        holder->addRef();
        device->addRef();
        ASpeakerArrangement stereo = ASpeakerArrangement::ofChannels(2);
        setInputBusCount(1);
        setInputArrangement(0, stereo);
        setOutputArrangement(0, stereo);
        setBlockDevice(device);
        for (int32 c = 0; c < 2; ++c) {
            in[c] = inBuffers[c].get();
            out[c] = outBuffers[c].get();
        }
        float** inputs[1] = {in};
        float** outputs[1] = {out};
        bound = hostedplugin::prepareStereoBuffers(*holder, inputs, outputs);
    }
    ~GainInsert() override {
        holder->prepareBuffers(nullptr, nullptr, nullptr, nullptr);
        setBlockDevice(nullptr);
        device->release();
        holder->release();
    }

    bool isBound() const { return bound; }
    int64 countBlocks() const { return blocks.load(std::memory_order_acquire); }
    // The peaks of the last block after the ramp, input and output (left channel).
    float lastInputPeak() const { return inputPeak.load(std::memory_order_acquire); }
    float lastOutputPeak() const { return outputPeak.load(std::memory_order_acquire); }

protected:
    uint32 processPlugin(uint32 inputSilence) override {
        const int32 samples = std::min(getBlockSize(), kMaxBlock);
        float* const* source = getInputBuffers(0);
        float* const* destination = getOutputBuffers(0);
        if (!source || !destination || samples <= 0) return 0;
        for (int32 c = 0; c < 2; ++c) std::copy(source[c], source[c] + samples, in[c]);
        PluxMaskedProcessRecord record;
        record.numSamples = samples;
        record.inputEvents = getBlockInputEvents();
        record.inputParameterChanges = getBlockInputParameterChanges();
        record.outputParameterChanges = device->getOutputParameterChanges();
        record.inputSilence = inputSilence & 1u;
        holder->processMasked(record);
        for (int32 c = 0; c < 2; ++c) std::copy(out[c], out[c] + samples, destination[c]);
        float peakIn = 0.f, peakOut = 0.f;
        for (int32 s = std::min(testplugin::kRampSamples, samples); s < samples; ++s) {
            peakIn = std::max(peakIn, std::fabs(in[0][s]));
            peakOut = std::max(peakOut, std::fabs(out[0][s]));
        }
        inputPeak.store(peakIn, std::memory_order_release);
        outputPeak.store(peakOut, std::memory_order_release);
        blocks.fetch_add(1, std::memory_order_acq_rel);
        return record.outputSilence;
    }

private:
    PluxAudioComponent* holder;
    PluxCtrlEffect* device;
    std::unique_ptr<float[]> inBuffers[2] = {std::make_unique<float[]>(kMaxBlock),
                                             std::make_unique<float[]>(kMaxBlock)};
    std::unique_ptr<float[]> outBuffers[2] = {std::make_unique<float[]>(kMaxBlock),
                                              std::make_unique<float[]>(kMaxBlock)};
    float* in[2] = {};
    float* out[2] = {};
    bool bound = false;
    std::atomic<int64> blocks{0};
    std::atomic<float> inputPeak{0.f};
    std::atomic<float> outputPeak{0.f};
};

// One channel's plug-in: the processor and controller holders of "Test Gain", the controller
// device over them, and the stand-in channel whose first insert runs them.
struct GainChannel {
    PluxAudioComponent* processor = nullptr;
    PluxEditController* controller = nullptr;
    PluxCtrlEffect* device = nullptr;
    GainInsert* insert = nullptr; // held by the slot
    StandInChannel* channel = nullptr;
};

class GainChannels : public SignalRoadTest {
protected:
    // The module, then the sixteen channels with their plug-ins on the running mixer of a
    // device at rate and block; asserts.
    void addGainChannels(double rate, int32 block) {
        // The program's audio channels have no insert rack until plug-in slots come; these get
        // one slot.
        ChannelSetup audio = *PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio);
        audio.insertCount = 1;
        PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, audio);
        FModule::setHostContext(&FHostContext::instance());
        ASSERT_TRUE(hostedplugin::addModule(registry, SEQ_TEST_PLUGIN_FILE));
        for (int32 i = 0; i < kChannels; ++i) {
            SCOPED_TRACE("channel " + std::to_string(i + 1));
            gains.emplace_back();
            GainChannel& made = gains.back();
            made.processor =
                PluxAudioComponent::createByClassID(FUID(testplugin::kProcessorClass), &registry);
            ASSERT_TRUE(made.processor && made.processor->initialize());
            FUID controllerId;
            ASSERT_TRUE(made.processor->getControllerClassID(controllerId));
            made.controller = PluxEditController::createForClassID(controllerId, &registry);
            ASSERT_TRUE(made.controller && made.controller->initialize());
            made.device = new PluxCtrlEffect("fx", u"Test Gain");
            made.device->setEditController(made.controller);
            ASSERT_EQ(made.device->buildParameterTree(), 4);
            ASSERT_TRUE(made.processor->setupProcessing({0, Plux::kSample32, block, rate}));
            made.processor->setActive(true);
            made.processor->setProcessing(true);
            made.device->setProcessorAttached(true);

            const std::string name = "Audio " + std::to_string(i + 1);
            made.channel = StandInChannel::addTo(*mixer, name.c_str(), i + 1);
            ASSERT_NE(made.channel, nullptr);
            route(made.channel, input, output);
            ASSERT_TRUE(made.channel->setMonitoring(true));
            ASSERT_NE(made.channel->getInsertFolder(), nullptr);
            auto* slot = static_cast<APluginSlot*>(made.channel->getInsertFolder()->getSlot(0));
            ASSERT_TRUE(slot && slot->isTypeOf("APluginSlot"));
            made.insert = new GainInsert(made.processor, made.device);
            slot->setEffectOperator(made.insert);
            made.insert->release();
            ASSERT_TRUE(made.insert->isBound());
            slot->getOnValue()->setValue(1);
            // What a slot that loads a plug-in does: the channel's process unit takes the operator
            // into its chain and switches it on.
            PluxProcessChannel* unit = made.channel->getProcessChannel();
            ASSERT_NE(unit, nullptr);
            unit->onInsertSlotChanged(slot->getChannelSlot(), false);
            unit->onInsertBypassChanged(slot->getChannelSlot());
            ASSERT_EQ(unit->getInsertOperator(0), made.insert);
            deliver();
        }
        ASSERT_TRUE(
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000));
        ASSERT_TRUE(everyInsertRan(8)) << "the inserts do not run";
    }

    // Every insert ran at least blocks more blocks from now; false after a minute.
    bool everyInsertRan(int64 blocks) {
        std::vector<int64> from;
        for (const GainChannel& g : gains) from.push_back(g.insert->countBlocks());
        return idleUntil(
            [&] {
                for (size_t i = 0; i < gains.size(); ++i)
                    if (gains[i].insert->countBlocks() < from[i] + blocks) return false;
                return true;
            },
            60000);
    }

    // As the plug-in's editor does it: the controller takes the value, then reports the edit;
    // the device's idle step follows.
    static void editGain(GainChannel& g, double normalized) {
        g.controller->setNormalizedValue(testplugin::kGainId, static_cast<float>(normalized));
        g.device->performEdit(testplugin::kGainId, normalized);
        g.device->idleParameters();
    }

    // For seconds of the clock: every channel's gain edited kEditsPerSecond times a second
    // (sweeping between -12 and 0 dB, each channel at its own phase), the program's idle step
    // between; answers the edits made.
    int64 editFor(double seconds) {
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
            idleStep();
            next += period;
            std::this_thread::sleep_until(next);
        }
        return edits;
    }

    // Every gain at db, then until every insert ran a few blocks more: each output peak over its
    // input peak, the lowest and the highest of them.
    void levelRatios(double db, double& lowest, double& highest) {
        for (GainChannel& g : gains) editGain(g, testplugin::gainToNormalized(db));
        lowest = 1e9;
        highest = -1.;
        if (!everyInsertRan(4)) return;
        for (const GainChannel& g : gains) {
            const float inPeak = g.insert->lastInputPeak();
            const double ratio = inPeak > 0.f ? g.insert->lastOutputPeak() / inPeak : -1.;
            lowest = std::min(lowest, ratio);
            highest = std::max(highest, ratio);
        }
    }

    // The channels out of the mixer (their inserts go with them, on this thread), then the plug-ins.
    void removeGainChannels() {
        for (GainChannel& g : gains)
            if (g.channel && mixer) mixer->removeChannel(g.channel);
        deliver();
        if (root)
            idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; }, 60000);
        for (GainChannel& g : gains) {
            if (g.device) {
                g.device->setProcessorAttached(false);
                g.device->releaseParameterTree();
                g.device->release();
            }
            if (g.processor) {
                g.processor->setProcessing(false);
                g.processor->setActive(false);
                g.processor->release();
            }
            if (g.controller) g.controller->release();
        }
        gains.clear();
        registry.unloadAll();
    }

    FComponentRegistry registry;
    std::vector<GainChannel> gains;
};

} // namespace gainchannels
