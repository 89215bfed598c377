// The port handler's bus rebuild on the dummy device: device busses follow the active ports,
// kept channels stay on their ports, the stereo main output follows the mode, the engine's
// suspension and the mixer's rebuilding flag come back, a take in progress is left alone, and the
// mode, the stored attributes and the port listener behave as the settings and the port
// registry need.
#include "tests/app/live/livestarttesting.h"
#include "tests/app/live/rlaudioporthandlertesting.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/base/strings/stringobject.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/ports/pport.h"
#include "sequencer/mixer/slots/aslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtracklist.h"
#include "sequencer/ui/dialogs/uprogresswindow.h"

#include <memory>

using namespace porthandlertest;

namespace {

class PortHandler : public PortHandlerTest {};

// Eight active ports each way against twelve mono channels each way: the surplus goes from the
// back on both sides, so channel k keeps port k and its name, and every kept channel is the one
// that was there before (none moves to another port).
TEST_F(PortHandler, eightPortsAndTwelveChannelsKeepTheFirstEightOnTheirPorts) {
    startDevices(8, 8);
    if (HasFatalFailure()) return;
    addMonoInputs(12);
    addMonoOutputs(12);
    auto monoChannels = [&](int32 kind) {
        std::vector<PLUXChannel*> mono;
        for (PLUXChannel* channel : channelsOf(kind))
            if (deviceBus(channel) && deviceBus(channel)->countPins() == 1) mono.push_back(channel);
        return mono;
    };
    struct Case {
        int32 kind;
        const char* side;
        std::vector<PLUXChannel*> before;
    };
    Case cases[] = {{PLUXChannel::kKindInput, "inputs", monoChannels(PLUXChannel::kKindInput)},
                    {PLUXChannel::kKindOutput, "outputs", monoChannels(PLUXChannel::kKindOutput)}};
    for (const Case& c : cases) ASSERT_EQ(c.before.size(), 12u) << c.side;

    ASSERT_TRUE(handler->updateBusses(false));
    ASSERT_TRUE(settle());

    for (const Case& c : cases) {
        SCOPED_TRACE(c.side);
        const std::vector<PPort*>& ports = c.kind == PLUXChannel::kKindInput ? capture : playback;
        const std::vector<PLUXChannel*> kept = monoChannels(c.kind);
        ASSERT_EQ(kept.size(), 8u);
        for (size_t k = 0; k < kept.size(); ++k) {
            EXPECT_EQ(kept[k], c.before[k]) << "channel " << k << " is the one that was there";
            EXPECT_EQ(titleOf(kept[k]), std::string(String(ports[k]->getName()).text8())) << k;
            EXPECT_EQ(pinPorts(kept[k], 0, ports), std::vector<int32>{int32(k)}) << k;
        }
    }
    EXPECT_EQ(mixer->countInputChannels(), 8) << "the stereo input and channels 8 to 11 went";
    // Eight mono outputs and the stereo main output, which drives no port in multitrack mode.
    EXPECT_EQ(mixer->countOutputChannels(), 9);
    PLUXChannel* main = mixer->getDefaultOutputChannel();
    ASSERT_NE(main, nullptr);
    ASSERT_EQ(deviceBus(main)->countPins(), 2);
    EXPECT_TRUE(pinPorts(main, 0, playback).empty());
    EXPECT_TRUE(pinPorts(main, 1, playback).empty());
}

// Without channels of its own the rebuild makes one mono channel per port and a stereo main
// output named "Stereo" when the mixer has none on a device bus; switched-off ports get none.
TEST_F(PortHandler, missingChannelsAreMadeForActivePortsOnly) {
    startDevices(4, 4);
    if (HasFatalFailure()) return;
    // The mixer's stereo output is not the main output once it is taken out.
    ASSERT_TRUE(mixer->removeChannel(mixer->getOutputChannel(0)));
    capture[2]->setVisible(false);
    playback[3]->setVisible(false);
    ASSERT_TRUE(handler->updateBusses(true));
    ASSERT_TRUE(settle());

    std::vector<PLUXChannel*> inputs = channelsOf(PLUXChannel::kKindInput);
    ASSERT_EQ(inputs.size(), 3u);
    const std::vector<int32> expectedInputs = {0, 1, 3};
    for (size_t k = 0; k < inputs.size(); ++k)
        EXPECT_EQ(pinPorts(inputs[k], 0, capture), std::vector<int32>{expectedInputs[k]}) << k;

    std::vector<PLUXChannel*> outputs = channelsOf(PLUXChannel::kKindOutput);
    ASSERT_EQ(outputs.size(), 4u) << "three mono outputs and the stereo main output";
    PLUXChannel* main = mixer->getDefaultOutputChannel();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(titleOf(main), "Stereo");
    EXPECT_EQ(deviceBus(main)->countPins(), 2);
}

// Busses the edition's pin limits refuse are skipped: their ports feed nothing, the rest of the
// rebuild runs, and without room for a stereo main output the engine and the rebuilding flag
// still come back.
TEST_F(PortHandler, aBusTheEditionRefusesIsSkippedAndTheRestStillRuns) {
    startDevices(4, 2, 2, 2);
    if (HasFatalFailure()) return;
    // The mixer's stereo output gives its pins up, so that the mono outputs take them all.
    ASSERT_TRUE(mixer->removeChannel(mixer->getOutputChannel(0)));
    mixer->setBusy(false);
    ASSERT_TRUE(handler->updateBusses(true));
    EXPECT_FALSE(mixer->isBusy());
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kSkipRestart, 0u);
    ASSERT_TRUE(settle());

    std::vector<PLUXChannel*> inputs = channelsOf(PLUXChannel::kKindInput);
    ASSERT_EQ(inputs.size(), 2u) << "two pins: capture ports 3 and 4 feed no bus";
    EXPECT_EQ(pinPorts(inputs[0], 0, capture), std::vector<int32>{0});
    EXPECT_EQ(pinPorts(inputs[1], 0, capture), std::vector<int32>{1});
    std::vector<PLUXChannel*> outputs = channelsOf(PLUXChannel::kKindOutput);
    ASSERT_EQ(outputs.size(), 2u) << "no pins left for the stereo main output";
    for (PLUXChannel* channel : outputs) EXPECT_EQ(deviceBus(channel)->countPins(), 1);
    EXPECT_EQ(pinPorts(outputs[1], 0, playback), std::vector<int32>{1});
}

// A port switched off in the middle of the list: the channels behind it move up one port each and
// every channel ends on exactly one port, none still on the port it had before.
TEST_F(PortHandler, aPortSwitchedOffLeavesEveryChannelOnOnePort) {
    startDevices(4, 4);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(handler->updateBusses(true));
    ASSERT_TRUE(settle());
    ASSERT_EQ(mixer->countInputChannels(), 4);
    capture[1]->setVisible(false);
    playback[1]->setVisible(false);
    ASSERT_TRUE(handler->updateBusses(false));
    ASSERT_TRUE(settle());

    struct Case {
        int32 kind;
        const std::vector<PPort*>* ports;
    };
    for (const Case& c :
         {Case{PLUXChannel::kKindInput, &capture}, Case{PLUXChannel::kKindOutput, &playback}}) {
        std::vector<std::vector<int32>> wiring;
        for (PLUXChannel* channel : channelsOf(c.kind))
            if (deviceBus(channel)->countPins() == 1) wiring.push_back(pinPorts(channel, 0, *c.ports));
        EXPECT_EQ(wiring, (std::vector<std::vector<int32>>{{0}, {2}, {3}})) << "kind " << c.kind;
    }
}

// The stereo pair: the start index is clamped so that a pair fits; a single port feeds pin 1; in
// stereo mode the mono outputs drive nothing and the ports from index 2 on lose every connection,
// while ports 0 and 1 keep theirs.
struct StereoCase {
    int32 outputs;
    int32 start;
    std::vector<int32> pin0;
    std::vector<int32> pin1;
};

void PrintTo(const StereoCase& c, std::ostream* out) {
    *out << c.outputs << " outputs, start " << c.start;
}

class StereoPair : public PortHandlerTest, public testing::WithParamInterface<StereoCase> {};

TEST_P(StereoPair, theMainOutputDrivesThePairItsStartIndexGives) {
    const StereoCase& c = GetParam();
    startDevices(2, c.outputs);
    if (HasFatalFailure()) return;
    // A probe connected to the first and the last port before the rebuild.
    PMultiOutput probe(nullptr, "probe");
    ASSERT_TRUE(probe.connect(playback.front()));
    if (c.outputs > 2) {
        ASSERT_TRUE(probe.connect(playback.back()));
    }
    resetHandler(RLAudioPortHandler::kStereoModeName, c.start);
    ASSERT_TRUE(handler->updateBusses(true));
    ASSERT_TRUE(settle());

    PLUXChannel* main = mixer->getDefaultOutputChannel();
    ASSERT_NE(main, nullptr);
    EXPECT_EQ(pinPorts(main, 0, playback), c.pin0);
    EXPECT_EQ(pinPorts(main, 1, playback), c.pin1);
    for (PLUXChannel* channel : channelsOf(PLUXChannel::kKindOutput))
        if (channel != main) {
            EXPECT_TRUE(pinPorts(channel, 0, playback).empty()) << titleOf(channel);
        }
    EXPECT_TRUE(probe.isConnectedTo(playback.front())) << "port 0 keeps its connections";
    if (c.outputs > 2) {
        EXPECT_FALSE(probe.isConnectedTo(playback.back())) << "a port from index 2 on loses them";
    }
    probe.disconnectAll();
}

INSTANTIATE_TEST_SUITE_P(Cases, StereoPair,
                         testing::Values(StereoCase{8, 3, {3}, {4}}, StereoCase{8, 100, {6}, {7}},
                                         StereoCase{8, -1, {0}, {1}}, StereoCase{1, 0, {}, {0}}),
                         [](const testing::TestParamInfo<StereoCase>& info) {
                             const StereoCase& c = info.param;
                             return std::to_string(c.outputs) + "Outputs" +
                                    (c.start < 0 ? std::string("NoStart")
                                                 : "Start" + std::to_string(c.start));
                         });

// In stereo mode a click on an output port moves the pair (the last port starts the pair before
// it); input ports, and outputs in multitrack mode, are switched on and off.
TEST_F(PortHandler, portUseChoosesThePairInStereoModeAndSwitchesPortsOtherwise) {
    startDevices(4, 6);
    if (HasFatalFailure()) return;
    struct Case {
        const char8* mode;
        bool output;
        int32 port;
        bool use;
        int32 start; // expected start index afterwards
        bool active; // expected state of the port afterwards
    };
    const Case cases[] = {
        {RLAudioPortHandler::kStereoModeName, true, 5, true, 4, true},
        {RLAudioPortHandler::kStereoModeName, true, 2, false, 2, true},
        {RLAudioPortHandler::kStereoModeName, false, 1, false, 0, false},
        {RLAudioPortHandler::kMultiTrackModeName, true, 3, false, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.mode) + (c.output ? " output " : " input ") + std::to_string(c.port));
        resetHandler(c.mode, 0);
        PPort* port = (c.output ? playback : capture)[size_t(c.port)];
        port->setVisible(true);
        EXPECT_TRUE(handler->setPortUsed(port, c.use));
        EXPECT_EQ(handler->getStereoOutStartIndex(), c.start);
        EXPECT_EQ(port->isVisible(), c.active);
        if (!c.active) {
            EXPECT_EQ(port->countConnections(), 0);
        }
        port->setVisible(true);
    }
    EXPECT_FALSE(handler->setPortUsed(nullptr, true));
}

// Every rebuild puts the mixer's rebuilding flag back as it found it, holds no routing refresh
// back afterwards and leaves no suspension behind once the pending resumes ran.
TEST_F(PortHandler, aRebuildRestoresTheRebuildingFlagAndTheEngine) {
    startDevices(4, 4);
    if (HasFatalFailure()) return;
    PluxProcessRoot* root = PluxProcessRoot::instance();
    for (bool busyBefore : {false, true}) {
        for (int32 mode : {RLAudioPortHandler::kMultiTrackMode, RLAudioPortHandler::kStereoMode}) {
            SCOPED_TRACE(std::string(busyBefore ? "busy" : "idle") + " mixer, mode " + std::to_string(mode));
            resetHandler(RLAudioPortHandler::modeName(mode), 0);
            mixer->setBusy(busyBefore);
            const int32 suspendedBefore = root->getSuspendCount();
            ASSERT_TRUE(handler->updateBusses(true));
            EXPECT_EQ(mixer->isBusy(), busyBefore);
            EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kSkipRestart, 0u);
            EXPECT_EQ(root->getSuspendCount(), suspendedBefore);
            handler->assignTrackBusses(true);
            EXPECT_EQ(mixer->isBusy(), busyBefore);
            mixer->setBusy(false);
            ASSERT_TRUE(settle());
        }
    }
}

// A take in progress keeps its busses: the rebuild waits until the take has ended, and mode
// changes and port switches are refused meanwhile.
TEST_F(PortHandler, duringATakeTheBussesWaitAndModeAndPortChangesAreRefused) {
    startDevices(4, 4);
    if (HasFatalFailure()) return;
    addMonoInputs(6);
    const int32 inputsBefore = mixer->countInputChannels();
    takeRunning = true;

    EXPECT_FALSE(handler->updateBusses(true));
    FMessage posted(RLAudioPortHandler::kUpdateBussesMessage);
    EXPECT_EQ(handler->handleMessage(&posted), 1);
    for (int32 i = 0; i < 5; ++i) idleStep();
    EXPECT_EQ(mixer->countInputChannels(), inputsBefore) << "no input channel goes mid-take";
    EXPECT_TRUE(FMessenger::instance()->isMessagePending(handler, RLAudioPortHandler::kUpdateBussesMessage));

    EXPECT_FALSE(handler->setMode(RLAudioPortHandler::kStereoMode));
    EXPECT_EQ(handler->getMode(), RLAudioPortHandler::kMultiTrackMode);
    EXPECT_FALSE(handler->setPortUsed(capture[1], false));
    EXPECT_TRUE(capture[1]->isVisible());

    takeRunning = false;
    ASSERT_TRUE(idleUntil([&] { return mixer->countInputChannels() == 4; }, 60000))
        << "the rebuild runs once the take has ended";
    EXPECT_TRUE(handler->setMode(RLAudioPortHandler::kStereoMode));
}

// The stored form: "StereoMode" is the only text that gives stereo; a missing start index keeps
// the one the handler has.
TEST_F(PortHandler, storedAttributesReadAndWriteTheModeAndTheStartIndex) {
    struct Case {
        const char8* modeText; // null: no key
        bool hasStart;
        int32 start;
        int32 mode;
        int32 startAfter;
    };
    const Case cases[] = {
        {"StereoMode", true, 3, RLAudioPortHandler::kStereoMode, 3},
        {"MultiTrackMode", true, -1, RLAudioPortHandler::kMultiTrackMode, -1},
        {"stereomode", false, 0, RLAudioPortHandler::kMultiTrackMode, 7},
        {nullptr, false, 0, RLAudioPortHandler::kMultiTrackMode, 7},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.modeText ? c.modeText : "(no mode)");
        resetHandler(RLAudioPortHandler::kStereoModeName, 7);
        FAttributes in;
        if (c.modeText) in.setString8(RLAudioPortHandler::kModeKey, c.modeText);
        if (c.hasStart) in.setInt(RLAudioPortHandler::kStereoOutStartKey, c.start);
        EXPECT_TRUE(handler->restoreAttributes(in));
        EXPECT_EQ(handler->getMode(), c.mode);
        EXPECT_EQ(handler->getStereoOutStartIndex(), c.startAfter);

        FAttributes out;
        EXPECT_TRUE(handler->storeAttributes(out));
        String text;
        ASSERT_TRUE(out.getString(RLAudioPortHandler::kModeKey, text));
        EXPECT_EQ(std::string(text.text8()), RLAudioPortHandler::modeName(c.mode));
        int32 start = 0;
        ASSERT_TRUE(out.getInt(RLAudioPortHandler::kStereoOutStartKey, start));
        EXPECT_EQ(start, c.startAfter);
    }
}

// Other components switch the mode through the class factory; only the two names count.
TEST_F(PortHandler, theModeClassIdAnswersTheHandlersModeInterface) {
    FUnknown* made = ClassFactory::instance()->createInstance(IRLOutputMode::kClassId);
    ASSERT_NE(made, nullptr);
    auto* modes = static_cast<IRLOutputMode*>(made);

    EXPECT_EQ(modes->getModeName(nullptr), kInvalidArgument);
    StringObject* name = new StringObject;
    EXPECT_EQ(modes->getModeName(name), kResultOk);
    EXPECT_STREQ(name->getText8(), "MultiTrackMode");
    struct Case {
        const char8* text;
        tresult result;
        int32 mode;
    };
    for (const Case& c : {Case{"stereo", kInvalidArgument, RLAudioPortHandler::kMultiTrackMode},
                          Case{"StereoMode", kResultOk, RLAudioPortHandler::kStereoMode},
                          Case{"", kInvalidArgument, RLAudioPortHandler::kStereoMode},
                          Case{"MultiTrackMode", kResultOk, RLAudioPortHandler::kMultiTrackMode}}) {
        EXPECT_EQ(modes->setModeByName(c.text), c.result) << c.text;
        EXPECT_EQ(handler->getMode(), c.mode) << c.text;
    }
    name->release();
    made->release();
}

// A change of the set of system audio ports posts one rebuild, however often it is told; other
// changes and other ports post none.
TEST_F(PortHandler, onlyAChangedSetOfSystemAudioPortsPostsOneRebuild) {
    startDevices(2, 2);
    if (HasFatalFailure()) return;
    FMessenger* messenger = FMessenger::instance();
    PMultiOutput probe(nullptr, "probe");
    struct Case {
        PPort* port;
        int32 code;
        int32 rebuilds;
    };
    for (const Case& c : {Case{capture[0], kPortListChanged, 1}, Case{playback[1], kPortListChanged, 1},
                          Case{capture[0], kPortConnectionsChanged, 0}, Case{&probe, kPortListChanged, 0},
                          Case{nullptr, kPortListChanged, 0}}) {
        SCOPED_TRACE(c.code);
        messenger->cancelMessages(handler);
        for (int32 i = 0; i < 3; ++i) handler->portChanged(c.port ? c.port->getIPort() : nullptr, c.code);
        const int32 before = ui.busyShown;
        for (int32 i = 0; i < 3; ++i) idleStep();
        EXPECT_EQ(ui.busyShown - before, c.rebuilds);
    }
    messenger->cancelMessages(handler);
}

// The tracks' audio channels on the busses: channel k records from the k-th mono input and plays to
// the k-th mono output; the channels beyond the busses get no bus and read "Not Connected"; a take
// in progress keeps every channel as it is.
TEST_F(PortHandler, audioChannelsFollowTheMonoBussesAndTheRestShowNotConnected) {
    startDeck(8, 8);
    if (HasFatalFailure()) return;
    std::vector<PLUXChannel*> audio;
    for (int32 k = 0; k < 10; ++k) {
        CmObject* made = deck->createChannel(PluxDeck::kAudioChannel);
        ASSERT_NE(made, nullptr) << k;
        ASSERT_TRUE(made->isTypeOf("PLUXAudioChannel"));
        audio.push_back(static_cast<PLUXChannel*>(made));
    }
    ASSERT_TRUE(handler->updateBusses(true));
    ASSERT_TRUE(settle());
    const std::vector<PluxOpBus*> inputs = handler->collectMonoInputBusses();
    const std::vector<PluxOpBus*> outputs = handler->collectMonoOutputBusses();
    ASSERT_EQ(inputs.size(), 8u);
    ASSERT_EQ(outputs.size(), 8u);
    PLUXChannel* main = mixer->getDefaultOutputChannel();
    ASSERT_NE(main, nullptr);

    for (size_t k = 0; k < audio.size(); ++k) {
        SCOPED_TRACE(k);
        PLUXBusValue* in = audio[k]->getInputBusValue();
        PLUXBusValue* out = audio[k]->getOutputBusValue();
        String inText;
        String outText;
        in->toString(inText);
        out->toString(outText);
        if (k < inputs.size()) {
            EXPECT_EQ(in->getValue(), inputs[k]->getBusId());
            EXPECT_EQ(out->getValue(), outputs[k]->getBusId());
            EXPECT_EQ(std::string(inText.text8()), std::string(String(inputs[k]->getName()).text8()));
        } else {
            EXPECT_EQ(in->getValue(), 0);
            EXPECT_EQ(out->getValue(), 0);
            EXPECT_EQ(std::string(inText.text8()), RLBusNameRepresentation::kNotConnected);
            EXPECT_EQ(std::string(outText.text8()), RLBusNameRepresentation::kNotConnected);
        }
        ASlotFolder* sends = audio[k]->getSendFolder();
        ASlot* first = sends ? sends->getSlot(0) : nullptr;
        if (first && first->isTypeOf("ASendSlot")) {
            EXPECT_EQ(first->getValue("outputBus")->getValue(), main->getInputBusOperator()->getBusId());
            EXPECT_EQ(first->getValue("on")->getValue(), 1);
        }
    }

    // During a take nothing is rewired.
    audio[0]->getInputBusValue()->setValue(inputs[5]->getBusId());
    takeRunning = true;
    handler->assignTrackBusses(true);
    EXPECT_EQ(audio[0]->getInputBusValue()->getValue(), inputs[5]->getBusId());
    takeRunning = false;
    handler->assignTrackBusses(false);
    EXPECT_EQ(audio[0]->getInputBusValue()->getValue(), inputs[0]->getBusId());

    deck->deactivate();
}

// The input busses the handler adds once the engine runs can record: each one's recorder bus has
// its pre-record ring (a recorder made in a running graph once sized it only in a set-up pass,
// and every take through the program stayed at its file's header).
TEST_F(PortHandler, theInputsItAddsHaveTheirRecordRings) {
    startDeck(8, 8);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(handler->updateBusses(true));
    ASSERT_TRUE(settle());
    const std::vector<PLUXChannel*> inputs = channelsOf(PLUXChannel::kKindInput);
    int32 mono = 0;
    for (PLUXChannel* channel : inputs) {
        PluxOpHalyxBus* bus = deviceBus(channel);
        if (!bus || bus->countPins() != 1) continue;
        ++mono;
        SCOPED_TRACE(titleOf(channel));
        auto* input = dynamic_cast<PLUXInputChannel*>(channel);
        ASSERT_NE(input, nullptr);
        auto* recorder = dynamic_cast<PluxOpRecorder*>(input->getRecorderBus());
        ASSERT_NE(recorder, nullptr);
        EXPECT_GT(recorder->getRingLength(), 0);
    }
    EXPECT_EQ(mono, 8);
    deck->deactivate();
}

// A new project in the active project slot on eight inputs and outputs: eight mono tracks, each
// with a channel of the multitrack device that records from its input bus and plays to its output
// bus, track k on bus k, and carries its track's name (also after a rename).
TEST_F(PortHandler, aNewProjectsTracksRecordFromTheirOwnInputBus) {
    ASSERT_TRUE(RLAudioPortHandler::registerAudioTrackClass());
    startDeck(8, 8);
    if (HasFatalFailure()) return;
    ASSERT_TRUE(handler->updateBusses(true));
    ASSERT_TRUE(settle());
    auto* projects = new MProject;
    MProject::setInstance(projects);
    MRoot* project = newProjectRoot();
    projects->addProject(project);
    ASSERT_TRUE(projects->setActiveProject(project));

    EXPECT_EQ(handler->createDefaultTracks(project), 8);
    ASSERT_TRUE(settle());
    const std::vector<PluxOpBus*> inputs = handler->collectMonoInputBusses();
    const std::vector<PluxOpBus*> outputs = handler->collectMonoOutputBusses();
    const std::vector<MAudioTrackEvent*> tracks = RLAudioPortHandler::collectAudioTracks(project);
    ASSERT_EQ(tracks.size(), 8u);
    for (size_t k = 0; k < tracks.size(); ++k) {
        SCOPED_TRACE(k);
        PDeviceNode* node = tracks[k]->getAudioTrack()->getConnectedObject();
        ASSERT_NE(node, nullptr) << "the device hands the track a channel";
        ASSERT_TRUE(node->isTypeOf("PLUXAudioChannel"));
        auto* channel = static_cast<PLUXChannel*>(node);
        EXPECT_EQ(channel->getInputBusValue()->getValue(), inputs[k]->getBusId());
        EXPECT_EQ(channel->getOutputBusValue()->getValue(), outputs[k]->getBusId());
        EXPECT_EQ(RLAudioPortHandler::channelCountOf(tracks[k]), 1);
        // The channel is titled like its track: the mixer shows that name and the record files
        // carry it.
        const std::string name = String(tracks[k]->getName()).text8();
        EXPECT_EQ(std::string(String(channel->getTitle()).text8()), name);
        const std::string recordName = static_cast<PLUXAudioChannel*>(channel)->getRecordName().text8();
        EXPECT_NE(recordName.find(name), std::string::npos) << recordName;
    }
    // A renamed track's channel, and so its next record file, takes the new name.
    tracks[0]->setName(u"Kick");
    auto* kick = static_cast<PLUXAudioChannel*>(tracks[0]->getAudioTrack()->getConnectedObject());
    EXPECT_EQ(std::string(String(kick->getTitle()).text8()), "Kick");
    const std::string kickRecordName = kick->getRecordName().text8();
    EXPECT_NE(kickRecordName.find("Kick"), std::string::npos) << kickRecordName;
    EXPECT_EQ(kickRecordName.find("Track 001"), std::string::npos) << kickRecordName;
    EXPECT_EQ(std::string(String(tracks[1]->getAudioTrack()->getConnectedObject()->getTitle()).text8()),
              "Track 002");

    for (MAudioTrackEvent* track : tracks) {
        track->getAudioTrack()->deactivate();
        track->getAudioTrack()->setConnectedObject(nullptr);
    }
    projects->setActiveProject(nullptr);
    projects->forgetRoot(project);
    project->release();
    MProject::setInstance(nullptr);
    projects->release();
    deck->deactivate();
}

// The program's own progress: nothing without a desktop; with one, a window without Cancel that
// shows the range, the value and the text while it runs, and is gone after its end.
TEST(PortHandlerUI, theDefaultProgressIsAWindowOnTheDesktopUntilItEnds) {
    RLAudioPortHandler::setUI(nullptr);
    IRLPortHandlerUI& ui = RLAudioPortHandler::getUI();
    ui.beginProgress(String(RLAudioPortHandler::kCreatingTracksText), 3);
    ui.setProgress(1);
    ui.endProgress();

    FakeWindowSystem windows;
    auto progressWindows = [&] {
        CmArray found(0, 4);
        found.ownership = CmContainer::kNotOwning;
        windows.desktop->collectWindowsOfClass("UProgressDialog", &found);
        std::vector<UProgressDialog*> list;
        for (int32 i = 0; i < found.count(); ++i) list.push_back(static_cast<UProgressDialog*>(found.at(i)));
        return list;
    };
    ui.beginProgress(String(RLAudioPortHandler::kCreatingTracksText), 120);
    std::vector<UProgressDialog*> shown = progressWindows();
    ASSERT_EQ(shown.size(), 1u);
    EXPECT_FALSE(shown[0]->hasCancelButton());
    EXPECT_EQ(shown[0]->getMaximum(), 120);
    ui.setProgress(64);
    EXPECT_EQ(shown[0]->getProgress(), 64);
    ui.setProgressText(String(RLAudioPortHandler::kUpdatingEngineText));
    EXPECT_EQ(std::string(String(shown[0]->getText()).text8()), RLAudioPortHandler::kUpdatingEngineText);
    ui.endProgress();
    EXPECT_TRUE(progressWindows().empty());
}

} // namespace
