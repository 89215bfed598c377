// `PluginSlotOperations`: what the main thread does to insert slots while the engine plays
// them. Two stand-in audio channels between "Stereo In" and "Stereo Out", each with four insert
// slots, play on the dummy device with four engine threads; `steps()` loads "Test Gain" through
// the slots' "effectType", edits the plug-ins' gains, bypasses them and switches them off,
// moves them inside a rack, onto an occupied slot and across racks, copies one, freezes a rack
// (releasing its plug-ins) and unfreezes it, drags a fader that the other channel's fader
// follows, and removes every plug-in. `runSteps` carries them out one by one, each settled and
// followed by blocks of the changed graph.
//
// The realtime tests count the realtime threads' calls around each step; the threads tests run
// the same steps under ThreadSanitizer. Header-only; main (test) thread.
#pragma once

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/base/objects/fuid.h"
#include "sequencer/foundation/archives/fbasestorage.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fprocessorinfo.h"
#include "sequencer/mixer/devices/pdeviceparameters.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/slots/pmixerchannel.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/mixer/studio/pstudio.h"
#include "sequencer/plugins/slots/pluxinsertdevices.h"
#include "tests/mixer/engine/sinktap.h"
#include "tests/plugins/slots/slothost.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

namespace slotoperations {

using namespace gainchannels;

inline constexpr int32 kSlotThreads = 4;
inline constexpr int32 kRackSlots = 4;
// Blocks the engine runs after each step has settled, so that the realtime threads play the
// changed graph (and its released objects would be noticed) before the count is read.
inline constexpr int64 kBlocksPerStep = 16;

// Every question the slots ask is answered with the first button (discard, replace).
inline int32 answerFirstButton(const char16*, int32, const char16*, const char16*, const char16*) {
    return 1;
}

// One operation of the main thread and the plug-ins it leaves in both racks.
struct SlotStep {
    const char* what;
    std::function<void()> run;
    int32 plugins;
};

class PluginSlotOperations : public SlotHostTest {
protected:
    void SetUp() override {
        setUpSlotHost(&answerFirstButton);
        if (HasFatalFailure()) return;
        ChannelSetup audio = *PLUXChannel::getInstalledChannelSetup(PLUXChannel::kKindAudio);
        audio.insertCount = kRackSlots;
        PLUXChannel::installChannelSetup(PLUXChannel::kKindAudio, audio);
        for (int32 i = 0; i < 2; ++i) {
            const std::string name = "Audio " + std::to_string(i + 1);
            StandInChannel* made = StandInChannel::addTo(*mixer, name.c_str(), i + 1);
            ASSERT_NE(made, nullptr);
            route(made, input, output);
            ASSERT_TRUE(made->setMonitoring(true));
            ASSERT_NE(made->getInsertFolder(), nullptr);
            ASSERT_EQ(made->getInsertFolder()->countSlots(), kRackSlots);
            standIns.push_back(made);
        }
        FComponentDescription* description = registry.findComponent(FUID(testplugin::kProcessorClass));
        ASSERT_NE(description, nullptr);
        gainNumber = description->getNumber() + 1;
        sink.attach(dummy()->control(), 0);

        setProcessorInfoForTests(kSlotThreads, ~uint64(0));
        root->setMultiprocessing(true);
        ASSERT_TRUE(idleUntil(
            [&] {
                return root->countThreads() == kSlotThreads && root->getSuspendCount() == 0 &&
                       root->getPendingResumes() == 0;
            },
            60000))
            << "the engine does not run on " << kSlotThreads << " threads";
    }
    void TearDown() override {
        unlinkFaders();
        for (StandInChannel* standIn : standIns)
            for (int32 k = 0; k < kRackSlots; ++k)
                if (ASlot* at = standIn->getInsertFolder()->getSlot(k)) at->reset();
        for (StandInChannel* standIn : standIns)
            if (mixer) mixer->removeChannel(standIn);
        if (root) {
            settled();
            root->setMultiprocessing(false);
            root->applyPendingResumes();
        }
        clearProcessorInfoForTests();
        tearDownSlotHost();
    }

    ASlotFolder* rack(int32 channel) const { return standIns[size_t(channel)]->getInsertFolder(); }
    APluginSlot* slot(int32 channel, int32 index) const {
        return static_cast<APluginSlot*>(rack(channel)->getSlot(index));
    }
    PluxCtrlInternalEffect* device(int32 channel, int32 index) const {
        PDevice* made = slot(channel, index)->getSlotDevice();
        return made && made->isTypeOf("PluxCtrlInternalEffect", true)
                   ? static_cast<PluxCtrlInternalEffect*>(made)
                   : nullptr;
    }
    int32 countPlugins() const {
        int32 count = 0;
        for (int32 c = 0; c < 2; ++c)
            for (int32 k = 0; k < kRackSlots; ++k) count += device(c, k) ? 1 : 0;
        return count;
    }
    // As an editor edits it.
    void setGainDb(int32 channel, int32 index, double db) {
        PluxCtrlInternalEffect* effect = device(channel, index);
        if (!effect) return;
        PluxParamValue* gain = effect->findParameterNode(PluxCtrlEffect::tagOfParameter(testplugin::kGainId));
        if (!gain) return;
        gain->setNormalized(static_cast<float>(testplugin::gainToNormalized(db)));
        gain->valueEdited();
        effect->idle();
    }
    // The stand-ins' faders, looked up through the channels' parameter table as a fader control
    // finds them (which binds them to follow channel links), the studio started and both
    // stand-ins selected: a fader gesture on one carries to the other.
    void linkFaders() {
        if (!studio->isStarted()) studio->startDevices();
        for (StandInChannel* standIn : standIns) {
            UValue* fader = standIn->getParameterValue(kTagVolume);
            ASSERT_EQ(fader, standIn->getVolumeValue());
            ASSERT_TRUE(fader->hasFlag(UValue::kFlag4000)) << "the fader does not follow channel links";
        }
        savedLinkMode = PMixerValueSynchronizer::instance()->getLinkMode();
        PMixerValueSynchronizer::instance()->changeLinkMode(PMixerValueSynchronizer::kLinkSelected);
        PMixerValueSynchronizer::instance()->setRelative(false);
        PMixerChannel::resetSelectionMode();
        for (StandInChannel* standIn : standIns) PMixerChannel::setChannelSelected(standIn, true, false);
        linked = true;
    }
    void unlinkFaders() {
        if (!linked) return;
        PMixerValueSynchronizer::instance()->changeLinkMode(PMixerValueSynchronizer::kLinkSuspended);
        PMixerValueSynchronizer::instance()->changeLinkMode(savedLinkMode);
        PMixerValueSynchronizer::instance()->setRelative(true);
        for (StandInChannel* standIn : standIns) PMixerChannel::setChannelSelected(standIn, false, false);
        linked = false;
    }
    void dragFader(int32 channel, std::initializer_list<double> levels) {
        PLUXVolumeValue* fader = standIns[size_t(channel)]->getVolumeValue();
        fader->beginEdit();
        for (double db : levels) fader->plugSetNormalizedWith(float(fader->positionOfDecibels(db)), true);
        fader->endEdit(true);
        FMessenger::instance()->dispatchMessages();
    }

    // True once the sink carries signal throughout a stretch of blocks.
    bool roadPlays() {
        return sink.playsThroughout([&](int64 blocks) { return runBlocks(blocks); }, 16);
    }

    std::vector<SlotStep> steps() {
        return {
            {"a plug-in chosen for the first two slots of each rack",
             [&] {
                 for (int32 c = 0; c < 2; ++c)
                     for (int32 k = 0; k < 2; ++k)
                         slot(c, k)->getEffectTypeValue()->setValueWith(gainNumber, true);
             },
             4},
            {"every plug-in's gain edited",
             [&] {
                 for (int32 c = 0; c < 2; ++c)
                     for (int32 k = 0; k < 2; ++k) setGainDb(c, k, -3.0 * (k + 1));
             },
             4},
            {"a slot bypassed",
             [&] {
                 slot(0, 0)->getBypassValue()->setValueWith(1, true);
                 EXPECT_TRUE(slot(0, 0)->isBypassed());
             },
             4},
            {"the bypass ended", [&] { slot(0, 0)->getBypassValue()->setValueWith(0, true); }, 4},
            {"a slot switched off",
             [&] {
                 slot(1, 1)->getOnValue()->setValueWith(0, true);
                 EXPECT_FALSE(slot(1, 1)->isOn());
             },
             4},
            {"the slot switched on", [&] { slot(1, 1)->getOnValue()->setValueWith(1, true); }, 4},
            {"a plug-in moved into an empty slot of its rack",
             [&] { EXPECT_TRUE(ASlotFolder::moveDevice(slot(0, 0), slot(0, 3))); }, 4},
            {"a plug-in moved onto an occupied slot of its rack",
             [&] {
                 EXPECT_TRUE(
                     rack(0)->dropOnSlot(rack(0), slot(0, 3), slot(0, 1), false, false, FUID(), nullptr));
             },
             4},
            {"a plug-in moved across racks",
             [&] {
                 EXPECT_TRUE(
                     rack(1)->dropOnSlot(rack(0), slot(0, 1), slot(1, 3), false, false, FUID(), nullptr));
             },
             4},
            {"a plug-in copied onto an occupied slot",
             [&] {
                 EXPECT_TRUE(
                     rack(0)->dropOnSlot(rack(1), slot(1, 0), slot(0, 2), true, false, FUID(), nullptr));
             },
             5},
            {"a rack frozen, its plug-ins released",
             [&] {
                 rack(1)->setFrozen(true, true, 0, kRackSlots - 1, false);
                 EXPECT_TRUE(slot(1, 0)->isFrozen());
             },
             5},
            {"the rack unfrozen",
             [&] {
                 rack(1)->setFrozen(false, true, 0, kRackSlots - 1, false);
                 EXPECT_FALSE(slot(1, 0)->isFrozen());
                 EXPECT_TRUE(slot(1, 0)->isOn()) << "the plug-in is not on again";
             },
             5},
            {"a fader gesture carried to the linked fader",
             [&] {
                 linkFaders();
                 dragFader(0, {-6.0, -9.0, -12.0});
                 EXPECT_NEAR(standIns[1]->getVolumeValue()->getDecibels(), -12.0, 0.05)
                     << "the linked fader does not follow";
                 unlinkFaders();
             },
             5},
            {"every plug-in removed",
             [&] {
                 for (int32 c = 0; c < 2; ++c)
                     for (int32 k = 0; k < kRackSlots; ++k)
                         if (device(c, k)) slot(c, k)->getEffectTypeValue()->setValueWith(0, true);
             },
             0},
        };
    }

    // Every step in turn, between settled engines and blocks of the changed graph: before(step)
    // right before it, after(step) once its change runs.
    void runSteps(const std::function<void(const SlotStep&)>& before,
                  const std::function<void(const SlotStep&)>& after) {
        for (const SlotStep& step : steps()) {
            SCOPED_TRACE(step.what);
            ASSERT_TRUE(settled());
            ASSERT_TRUE(runBlocks(kBlocksPerStep));
            before(step);
            step.run();
            deliver();
            ASSERT_TRUE(settled()) << "the engine does not resume";
            ASSERT_TRUE(runBlocks(kBlocksPerStep));
            after(step);
            EXPECT_EQ(countPlugins(), step.plugins);
            EXPECT_EQ(root->countThreads(), kSlotThreads);
        }
    }

    std::vector<StandInChannel*> standIns;
    int32 gainNumber = 0;
    SinkTap sink{kBlock};
    int32 savedLinkMode = PMixerValueSynchronizer::kLinkGroups;
    bool linked = false;
};

} // namespace slotoperations
