// The fixture of the port handler's tests: the product's edition and channel setups, the dummy
// audio device with the capture and playback ports a test asks for, the mixer device opened on
// it (with its "Stereo In" and "Stereo Out"), and the handler's user side recorded. The handler
// is the process-wide one; the fixture puts its mode, start index and listening back.
#pragma once

#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/busses/pluxhalyxbuspin.h"
#include "sequencer/audio/graph/busses/pluxophalyxbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/values/frect.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/messages/fmessenger.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/win/edition/editionstore.h"
#include "sequencer/win/plat/eventloop.h"
#include "tests/mixer/halyx/halyxtesting.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"
#include "tests/support/ui/fakeplatforminfo.h"
#include "tests/support/ui/fakeplatformwindow.h"
#include "tests/support/ui/fakewindowsystem.h"

#include <gtest/gtest.h>

#include <atomic>
#include <memory>
#include <string>
#include <vector>

namespace porthandlertest {

// What the handler showed.
class RecordingUI : public IRLPortHandlerUI {
public:
    bool setBusyCursor(bool on) override {
        const bool was = busy;
        busy = on;
        if (on) ++busyShown;
        return was;
    }
    void showNotification(const String& text, int32 durationMs) override {
        notifications.emplace_back(String(text).text8());
        durations.push_back(durationMs);
    }
    void beginProgress(const String& title, int32 range) override {
        progressTitles.emplace_back(String(title).text8());
        progressRange = range;
    }
    void setProgress(int32 value) override { progressValue = value; }
    void setProgressText(const String& text) override { progressTexts.emplace_back(String(text).text8()); }
    void endProgress() override { ++progressEnded; }

    bool busy = false;
    int32 busyShown = 0;
    std::vector<std::string> notifications;
    std::vector<int32> durations;
    std::vector<std::string> progressTitles;
    std::vector<std::string> progressTexts;
    int32 progressRange = 0;
    int32 progressValue = 0;
    int32 progressEnded = 0;
};

// The recording state the handler sees.
inline std::atomic<bool> takeRunning{false};
inline bool takeIsRunning() {
    return takeRunning.load();
}

class PortHandlerTest : public halyxtest::DeviceLayerTest {
protected:
    void SetUp() override {
        DeviceLayerTest::SetUp();
        takeRunning = false;
        RLAudioPortHandler::setRecordingQuery(&takeIsRunning);
        RLAudioPortHandler::setUI(&ui);
        handler = RLAudioPortHandler::instance(true);
        ASSERT_NE(handler, nullptr);
        resetHandler(RLAudioPortHandler::kMultiTrackModeName, 0);
    }
    void TearDown() override {
        if (handler) {
            handler->setPortListening(false);
            if (FMessenger* messenger = FMessenger::instance()) messenger->cancelMessages(handler);
            resetHandler(RLAudioPortHandler::kMultiTrackModeName, 0);
        }
        RLAudioPortHandler::setRecordingQuery(nullptr);
        RLAudioPortHandler::setUI(nullptr);
        DeviceLayerTest::TearDown();
        stateHome.reset();
        stateFolder.reset();
        PLUXChannel::clearInstalledChannelSetups();
        EditionStore::clear();
    }

    // The handler's stored state, as the settings would give it back.
    void resetHandler(const char8* modeName, int32 start) {
        FAttributes attributes;
        attributes.setString8(RLAudioPortHandler::kModeKey, modeName);
        attributes.setInt(RLAudioPortHandler::kStereoOutStartKey, start);
        handler->restoreAttributes(attributes);
    }

    // The dummy device with `inputs` capture and `outputs` playback ports, and the mixer on it;
    // a pin limit above 0 takes the place of the edition's for that direction.
    void startDevices(int32 inputs, int32 outputs, int32 inputPins = 0, int32 outputPins = 0) {
        EditionStore::clear();
        if (inputPins > 0) {
            const EditionStore::Row row[] = {{"kMaxHalyxInputPins", float(inputPins)}};
            EditionStore::loadEditionTable(row, 1);
        }
        if (outputPins > 0) {
            const EditionStore::Row row[] = {{"kMaxHalyxOutputPins", float(outputPins)}};
            EditionStore::loadEditionTable(row, 1);
        }
        EditionStore::loadEditionTable(EditionStore::kProductTable, EditionStore::kProductTableCount);
        PLUXChannel::installChannelSetups();
        storeDriverName("Halyx Dummy");
        const std::string config = "in=" + std::to_string(inputs) + ",out=" + std::to_string(outputs) +
                                   ",rate=48000,block=256,speed=1,periods=1024,signal=identity";
        makeRealManager(config.c_str());
        ASSERT_TRUE(manager->activate());
        device = manager->getCurrentDevice();
        ASSERT_NE(device, nullptr);
        mixer = new PLUXMixerDevice;
        ASSERT_TRUE(mixer->activate());
        ASSERT_TRUE(settle());
        RLAudioPortHandler::collectSystemPorts(capture, playback, false);
        ASSERT_EQ(int32(capture.size()), inputs);
        ASSERT_EQ(int32(playback.size()), outputs);
    }

    // The multitrack device active over startDevices(inputs, outputs), its state in a folder of
    // the test's own; the test deactivates it.
    void startDeck(int32 inputs, int32 outputs) {
        stateFolder = std::make_unique<TempFolder>("porthandlerdeck");
        ASSERT_TRUE(stateFolder->ok());
        stateHome = std::make_unique<ScopedEnv>("XDG_STATE_HOME", stateFolder->nativeOf("state").c_str());
        startDevices(inputs, outputs);
        if (HasFatalFailure()) return;
        ASSERT_TRUE(PluxDeck::preInit());
        deck = PluxDeck::instance();
        ASSERT_NE(deck, nullptr);
        ASSERT_TRUE(deck->activate());
    }

    // Idle steps until the engine runs without a pending suspension or resume.
    bool settle() {
        PluxProcessRoot* root = PluxProcessRoot::instance();
        return idleUntil([&] { return root->getSuspendCount() == 0 && root->getPendingResumes() == 0; },
                         60000);
    }

    // Mono device channels made beside the mixer's defaults, unconnected.
    void addMonoInputs(int32 count) {
        for (int32 i = 0; i < count; ++i)
            ASSERT_NE(mixer->addInputBus(String("Mono In"), ASpeakerArrangement::kMono, false), nullptr) << i;
    }
    void addMonoOutputs(int32 count) {
        for (int32 i = 0; i < count; ++i)
            ASSERT_NE(mixer->addOutputBus(String("Mono Out"), ASpeakerArrangement::kMono, false), nullptr)
                << i;
    }

    std::vector<PLUXChannel*> channelsOf(int32 kind) const {
        std::vector<PLUXChannel*> list;
        for (int32 i = 0; PLUXChannel* c = mixer->getChannelOfKind(kind, i); ++i) list.push_back(c);
        return list;
    }
    // The device bus of an input or output channel.
    static PluxOpHalyxBus* deviceBus(PLUXChannel* channel) {
        PluxOpBus* bus = channel->getKind() == PLUXChannel::kKindOutput ? channel->getOutputBusOperator()
                                                                        : channel->getInputBusOperator();
        return bus && bus->isTypeOf("PluxOpHalyxBus") ? static_cast<PluxOpHalyxBus*>(bus) : nullptr;
    }
    // The ports pin `pin` of the channel's device bus is connected to, as indexes into `ports`
    // (-1 for a port outside it).
    static std::vector<int32> pinPorts(PLUXChannel* channel, int32 pin, const std::vector<PPort*>& ports) {
        std::vector<int32> found;
        PluxOpHalyxBus* bus = deviceBus(channel);
        PluxHalyxBusPin* p = bus ? bus->getPin(pin) : nullptr;
        for (int32 i = 0; p && i < p->countConnections(); ++i) {
            PPort* other = p->getConnection(i);
            int32 index = -1;
            for (size_t k = 0; k < ports.size(); ++k)
                if (ports[k] == other) index = int32(k);
            found.push_back(index);
        }
        return found;
    }
    static std::string titleOf(PLUXChannel* channel) { return String(channel->getTitle()).text8(); }

    RecordingUI ui;
    RLAudioPortHandler* handler = nullptr;
    PHalyxDevice* device = nullptr;
    std::vector<PPort*> capture;
    std::vector<PPort*> playback;
    PluxDeck* deck = nullptr;
    std::unique_ptr<TempFolder> stateFolder;
    std::unique_ptr<ScopedEnv> stateHome;
};

} // namespace porthandlertest
