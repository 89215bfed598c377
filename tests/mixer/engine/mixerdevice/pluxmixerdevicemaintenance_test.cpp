// The mixer device's engine upkeep: the restart while busy, removing channels (alone, by the
// reset and by the close), the default busses that follow a removed device channel, the
// direct-monitoring root and its rebuild, the routing displays' refresh and the export lists; the
// restore's progress window, the sample time the restart converts and the audio channels' services.
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/busses/pluxophalyxinputbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/record/pluxtakejournal.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/slots/pmixervaluesynchronizer.h"
#include "sequencer/ui/values/uintvalue.h"
#include "tests/mixer/engine/channels/audiochanneltesting.h"
#include "tests/mixer/engine/enginegraphtest.h"
#include "tests/mixer/engine/mixerupkeeptesting.h"
#include "tests/mixer/slots/slottesting.h"

#include <algorithm>
#include <functional>

using namespace halyxtest;
using namespace upkeeptest;

namespace {

void deliverDeferredChanges() {
    if (UpdateHandler* handler = UpdateHandler::instance(false)) handler->deliverDeferedChanges(nullptr);
}

class MixerMaintenanceTest : public MixerUpkeepTest {
protected:
    // Every list of the mixer, by kind 1..8.
    std::vector<int32> listSizes() const {
        std::vector<int32> sizes;
        for (int32 kind = 1; kind <= PLUXMixerDevice::kListCount; ++kind)
            sizes.push_back(mixer->countChannelsOfKind(kind));
        return sizes;
    }
    // The idle passes carry out what was scheduled (a restart schedules its resume for the next).
    void settle() {
        for (int32 pass = 0; pass < 3; ++pass) idle();
        EXPECT_EQ(suspendCount(), 0);
        EXPECT_EQ(PluxProcessRoot::instance()->getPendingResumes(), 0);
    }
};

// A restart asked for while the mixer is busy is dropped, and a restart-pending bit set meanwhile
// waits: the first idle pass after the busy time restarts, and the restart asks the next pass to
// rebuild the direct-monitoring streams.
TEST_F(MixerMaintenanceTest, aRestartWhileBusyWaitsForTheNextIdlePass) {
    mixer->setBusy(true);
    mixer->restartEngine(false);
    EXPECT_EQ(suspendCount(), 0) << "skipped while busy";
    mixer->signalProcessingStall();
    idle();
    EXPECT_NE(mixer->getPendingWork() & PLUXMixerDevice::kRestartPending, 0u);
    mixer->setBusy(false);
    idle();
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRestartPending, 0u);
    EXPECT_NE(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u)
        << "the restart asks for a rebuild";
    ASSERT_NE(mixer->getDirectMonitoringRoot(), nullptr) << "the stand-in driver offers direct monitoring";
    idle();
    EXPECT_EQ(mixer->getPendingWork() & PLUXMixerDevice::kRebuildDirectMonitoring, 0u);
    settle();
}

// The reset takes every audio, group and FX channel out and releases it, and keeps the input,
// output and instrument channels, whose settings go back to their defaults.
TEST_F(MixerMaintenanceTest, theResetKeepsAndResetsTheDeviceChannels) {
    struct Entry {
        int32 kind;
        const char8* name;
        bool kept;
    };
    const Entry entries[] = {
        {PLUXChannel::kKindInput, "In", true},       {PLUXChannel::kKindAudio, "Audio 1", false},
        {PLUXChannel::kKindAudio, "Audio 2", false}, {PLUXChannel::kKindGroup, "Group 1", false},
        {PLUXChannel::kKindFx, "FX 1", false},       {PLUXChannel::kKindInstrumentChannel, "Synth", true},
        {PLUXChannel::kKindOutput, "Out", true}};
    bool destroyed[std::size(entries)] = {};
    std::vector<UpkeepChannel*> channels;
    for (size_t i = 0; i < std::size(entries); ++i)
        channels.push_back(add(entries[i].kind, entries[i].name, static_cast<int32>(10 + i), &destroyed[i]));
    settle();
    mixer->reset();
    for (size_t i = 0; i < std::size(entries); ++i) {
        SCOPED_TRACE(entries[i].name);
        EXPECT_EQ(destroyed[i], !entries[i].kept);
        if (entries[i].kept) {
            EXPECT_EQ(channels[i]->resets, 1);
        }
    }
    EXPECT_EQ(listSizes(), (std::vector<int32>{0, 0, 1, 0, 0, 0, 1, 1}));
    EXPECT_EQ(mixer->countChannels(), 3);
    settle();
    // The kept channels go with the mixer, here, while the flags they set still exist.
    mixer->release();
    mixer = nullptr;
    for (size_t i = 0; i < std::size(entries); ++i) EXPECT_TRUE(destroyed[i]) << entries[i].name;
}

// The close takes every channel out and releases it: every list is empty.
TEST_F(MixerMaintenanceTest, theCloseEmptiesEveryList) {
    const int32 kinds[] = {PLUXChannel::kKindInput,  PLUXChannel::kKindInput,
                           PLUXChannel::kKindAudio,  PLUXChannel::kKindAudio,
                           PLUXChannel::kKindAudio,  PLUXChannel::kKindGroup,
                           PLUXChannel::kKindFx,     PLUXChannel::kKindInstrumentChannel,
                           PLUXChannel::kKindOutput, PLUXChannel::kKindOutput};
    bool destroyed[std::size(kinds)] = {};
    for (size_t i = 0; i < std::size(kinds); ++i)
        add(kinds[i], "Channel", static_cast<int32>(i), &destroyed[i]);
    ASSERT_EQ(mixer->countChannels(), 10);
    EXPECT_TRUE(mixer->deactivate());
    EXPECT_EQ(listSizes(), std::vector<int32>(PLUXMixerDevice::kListCount, 0));
    EXPECT_EQ(mixer->countChannels(), 0);
    EXPECT_EQ(mixer->getChannel(0), nullptr);
    for (size_t i = 0; i < std::size(kinds); ++i) EXPECT_TRUE(destroyed[i]) << i;
    settle();
}

// Removing a channel announces 100 + its kind and releases it; a channel the mixer does not hold
// changes no list and announces nothing. Either way the engine's suspension is paired.
TEST_F(MixerMaintenanceTest, removingAChannelAnnouncesItsKindOnce) {
    struct Case {
        int32 kind;
        bool held;
    };
    const Case cases[] = {{PLUXChannel::kKindAudio, true},  {PLUXChannel::kKindGroup, true},
                          {PLUXChannel::kKindFx, true},     {PLUXChannel::kKindInput, true},
                          {PLUXChannel::kKindOutput, true}, {PLUXChannel::kKindAudio, false}};
    MessageLog messages(mixer);
    UpkeepChannel* bystander = add(PLUXChannel::kKindAudio, "Bystander", 99);
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.kind << (c.held ? "" : " not held"));
        bool destroyed = false;
        auto* channel = new UpkeepChannel(c.kind, "Channel", 1, &destroyed);
        if (c.held) {
            ASSERT_TRUE(mixer->adoptChannel(channel));
        }
        settle();
        deliverDeferredChanges();
        messages.heard.clear();
        const std::vector<int32> before = listSizes();
        EXPECT_TRUE(mixer->removeChannel(channel));
        deliverDeferredChanges();
        EXPECT_EQ(messages.count(100 + c.kind), c.held ? 1 : 0);
        std::vector<int32> expected = before;
        if (c.held) expected[static_cast<size_t>(c.kind - 1)]--;
        EXPECT_EQ(listSizes(), expected);
        EXPECT_EQ(mixer->indexOfChannel(bystander), mixer->countInputChannels());
        if (c.held) {
            EXPECT_TRUE(destroyed);
        } else {
            EXPECT_FALSE(destroyed);
            channel->release();
        }
        settle();
    }
}

// The routing displays: with no bus named, every channel's input and output routing values and
// "routingTarget" announce a change; while bit 3 of the pending work is set, none does.
TEST_F(MixerMaintenanceTest, refreshesTheRoutingDisplays) {
    UpkeepChannel* input = add(PLUXChannel::kKindInput, "In", 10000);
    UpkeepChannel* output = add(PLUXChannel::kKindOutput, "Out", 20000);
    MessageLog inputRouting(input->getInputBusValue());
    MessageLog outputRouting(output->getOutputBusValue());
    MessageLog target(mixer->getRoutingTargetValue());
    deliverDeferredChanges();
    mixer->refreshRoutingValues(nullptr);
    deliverDeferredChanges();
    EXPECT_EQ(inputRouting.count(1), 1);
    EXPECT_EQ(outputRouting.count(1), 1);
    EXPECT_EQ(target.count(1), 1);
    // While bit 3 of the pending work is set, nothing is refreshed.
    mixer->addPendingWork(PLUXMixerDevice::kSkipRestart);
    mixer->refreshRoutingValues(nullptr);
    deliverDeferredChanges();
    EXPECT_EQ(inputRouting.count(1), 1);
    EXPECT_EQ(outputRouting.count(1), 1);
    EXPECT_EQ(target.count(1), 1);
}

// ---- on the dummy device ----

// Removing the channel that holds the default bus clears the default (announcing 10000 or 9999)
// and the next idle pass picks the remaining channel's bus; with none left it makes a new stereo
// bus.
TEST_F(MixerDeviceChannelsTest, theDefaultBusFollowsARemovedChannel) {
    for (const bool input : {true, false}) {
        SCOPED_TRACE(input ? "input" : "output");
        auto add = [&](const char* name) -> PluxOpBus* {
            return input ? static_cast<PluxOpBus*>(
                               mixer->addInputBus(String(name), ASpeakerArrangement::kStereo, false))
                         : static_cast<PluxOpBus*>(
                               mixer->addOutputBus(String(name), ASpeakerArrangement::kStereo, false));
        };
        auto defaultBus = [&] {
            return input ? mixer->peekDefaultInputBus() : mixer->peekDefaultOutputBus();
        };
        auto defaultChannel = [&] {
            return input ? mixer->getDefaultInputChannel() : mixer->getDefaultOutputChannel();
        };
        auto missing = [&] {
            return input ? mixer->isDefaultInputMissing() : mixer->isDefaultOutputMissing();
        };
        ASSERT_NE(add("First"), nullptr);
        ASSERT_NE(add("Second"), nullptr);
        settle();
        PLUXChannel* first = defaultChannel();
        ASSERT_NE(first, nullptr);
        const int32 kind = input ? PLUXChannel::kKindInput : PLUXChannel::kKindOutput;
        PLUXChannel* second = mixer->getChannelOfKind(kind, 0) == first ? mixer->getChannelOfKind(kind, 1)
                                                                        : mixer->getChannelOfKind(kind, 0);
        ASSERT_NE(second, nullptr);

        mixer->removeChannel(first);
        EXPECT_EQ(defaultBus(), nullptr);
        EXPECT_TRUE(missing());
        idleStep();
        EXPECT_FALSE(missing());
        EXPECT_EQ(defaultChannel(), second) << "the next idle pass picks the remaining channel";
        settle();

        // The last one goes: the next pass makes a new default bus and its channel.
        mixer->removeChannel(second);
        EXPECT_EQ(mixer->countChannelsOfKind(kind), 0);
        idleStep();
        EXPECT_EQ(mixer->countChannelsOfKind(kind), 1);
        EXPECT_NE(defaultBus(), nullptr);
        settle();
    }
}

// A closed mixer stays empty: the removal of its device channels leaves no default bus to be made
// again by the idle passes after it.
TEST_F(MixerDeviceChannelsTest, aClosedMixerMakesNoNewDefaultBusses) {
    ASSERT_NE(mixer->addInputBus(String("Stereo In"), ASpeakerArrangement::kStereo, false), nullptr);
    ASSERT_NE(mixer->addOutputBus(String("Stereo Out"), ASpeakerArrangement::kStereo, false), nullptr);
    settle();
    ASSERT_NE(mixer->getDefaultOutputChannel(), nullptr);
    EXPECT_TRUE(mixer->deactivate());
    settle();
    EXPECT_EQ(mixer->countChannels(), 0);
    EXPECT_EQ(mixer->peekDefaultInputBus(), nullptr);
    EXPECT_EQ(mixer->peekDefaultOutputBus(), nullptr);
}

// The reset keeps the device channels on their device busses, and the default busses with them.
TEST_F(MixerDeviceChannelsTest, theResetKeepsTheDeviceChannelsOnTheirBusses) {
    PluxOpBus* in = mixer->addInputBus(String("Stereo In"), ASpeakerArrangement::kStereo, false);
    PluxOpBus* out = mixer->addOutputBus(String("Stereo Out"), ASpeakerArrangement::kStereo, false);
    ASSERT_NE(in, nullptr);
    ASSERT_NE(out, nullptr);
    settle();
    PLUXChannel* input = mixer->getInputChannel(0);
    PLUXChannel* output = mixer->getOutputChannel(0);
    PluxOpBus* defaultIn = mixer->peekDefaultInputBus();
    PluxOpBus* defaultOut = mixer->peekDefaultOutputBus();
    ASSERT_NE(defaultIn, nullptr);
    ASSERT_NE(defaultOut, nullptr);
    mixer->reset();
    settle();
    EXPECT_EQ(mixer->getInputChannel(0), input);
    EXPECT_EQ(mixer->getOutputChannel(0), output);
    EXPECT_EQ(input->getInputBusOperator(), in);
    EXPECT_EQ(output->getOutputBusOperator(), out);
    EXPECT_EQ(mixer->peekDefaultInputBus(), defaultIn);
    EXPECT_EQ(mixer->peekDefaultOutputBus(), defaultOut);
}

// The mixer goes while the dummy's blocks run: it withdraws from the engine between two blocks,
// the blocks after it process without it, and a mixer made again drives the engine as before. The
// mixer is closed first, so that no channel removal suspends the engine on the way.
TEST_F(MixerDeviceChannelsTest, aMixerReleasedWhileBlocksRunLeavesTheEngineProcessing) {
    for (int32 round = 0; round < 3; ++round) {
        SCOPED_TRACE(round);
        settle();
        EXPECT_TRUE(mixer->deactivate());
        settle();
        // Blocks run up to the release, and on while it happens.
        ASSERT_TRUE(runBlocks(4));
        mixer->release();
        mixer = nullptr;
        // What the next mixer's idle pass would carry out.
        root->applyPendingResumes();
        EXPECT_EQ(root->getSuspendCount(), 0);
        const int64 processed = root->processedSamples();
        EXPECT_TRUE(idleUntil([&] { return root->processedSamples() > processed; }, 60000))
            << "no block is processed after the mixer went";
        mixer = new PLUXMixerDevice;
    }
}

} // namespace

// The restore's progress window hears the channel restore's texts and the progress reset; without
// one (headless: no dialogs installed) nothing opens and the forwards do nothing.
TEST_F(MixerMaintenanceTest, theRestoresProgressWindowTakesTheTextsAndTheReset) {
    mixer->openRestoreProgress(u"Loading Mixer");
    EXPECT_EQ(mixer->getRestoreProgress(), nullptr) << "no dialogs are installed";
    mixer->setProgressText(u"Loading Channel: Vox");
    mixer->resetProgress();
    auto* progress = new UProgressNotifier;
    mixer->setRestoreProgress(progress);
    progress->setValue(7);
    mixer->setProgressText(u"Loading Channel: Vox");
    EXPECT_EQ(progress->getText(), String(u"Loading Channel: Vox"));
    EXPECT_EQ(progress->getValue(), 7);
    mixer->resetProgress();
    EXPECT_EQ(progress->getValue(), 0);
    mixer->setRestoreProgress(nullptr);
    mixer->setProgressText(u"after the close");
    EXPECT_EQ(progress->getText(), String(u"Loading Channel: Vox"));
    progress->release();
}

// The module's sample time, made at 44100 Hz, counts samples at the engine's 48 kHz once the
// mixer's restart (at its construction here) converted it; a restart dropped while busy and a
// forced one keep it there.
TEST_F(MixerMaintenanceTest, theRestartConvertsTheSampleTimeToTheEnginesRate) {
    const TTime oneSecond(TTimeDomain::kSeconds, 0.0, 1.0);
    const double rate = PluxProcessRoot::instance()->getSampleRate();
    ASSERT_EQ(rate, 48000.0);
    EXPECT_DOUBLE_EQ(mixer->getSampleTime() + oneSecond, rate);
    mixer->setBusy(true);
    mixer->restartEngine(false);
    EXPECT_DOUBLE_EQ(mixer->getSampleTime() + oneSecond, rate);
    mixer->setBusy(false);
    mixer->restartEngine(true);
    EXPECT_DOUBLE_EQ(mixer->getSampleTime() + oneSecond, rate);
    settle();
}

// The audio channels' services: every audio channel takes its buffer length again, and the
// recording flag reaches every audio channel's record-enable switch (other channels keep theirs).
TEST_F(MixerMaintenanceTest, theAudioChannelServicesReachEveryAudioChannel) {
    std::vector<PLUXAudioChannel*> audio;
    for (const char8* name : {"Audio 1", "Audio 2"}) {
        auto* channel = new PLUXAudioChannel(name, nullptr, mixer, 0, true);
        ASSERT_TRUE(mixer->adoptChannel(channel));
        audio.push_back(channel);
    }
    UpkeepChannel* input = add(PLUXChannel::kKindInput, "In", 20);
    settle();
    audio[0]->setPreloadTime(2.5);
    mixer->reapplyAudioChannelBuffers();
    const PLUXRecorder* recorder = PLUXRecorder::instance();
    EXPECT_DOUBLE_EQ(audio[0]->getPreloadTime(), recorder ? recorder->getPreloadSeconds() : 2.5);
    for (const bool on : {true, false}) {
        SCOPED_TRACE(on);
        mixer->setAudioChannelsFlag(on);
        for (PLUXAudioChannel* channel : audio) EXPECT_EQ(channel->getRecordEnable() != 0, on);
    }
    EXPECT_NE(input, nullptr);
    settle();
}

// The engine's set-up end (a new rate or block size) has every audio channel take the recorder's
// buffer length again: the mixer answers the root's request itself, no caller needs to.
TEST_F(MixerMaintenanceTest, theEnginesSetUpEndReappliesTheAudioChannelBuffers) {
    PLUXRecorder recorder;
    recorder.setPreloadSeconds(3.0);
    auto* audio = new PLUXAudioChannel("Audio 1", nullptr, mixer, 0, true);
    ASSERT_TRUE(mixer->adoptChannel(audio));
    settle();
    ASSERT_EQ(PLUXRecorder::instance(), &recorder);
    audio->setPreloadTime(1.5);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    root->beginSetup();
    root->endSetup();
    EXPECT_DOUBLE_EQ(audio->getPreloadTime(), 3.0);
    settle();
}

// Record-enabling many audio channels in one pass (the switch of every channel, an edit that the
// selected channels follow) replaces the take journal once for the pass, and the journal lists
// every file the pass prepared when it returns, so that a crash just after still finds them; a
// single enable leaves its file listed when it returns. One replacement per channel made
// enabling N linked channels cost N journals of up to N lines each.
TEST_F(MixerMaintenanceTest, aPassOverTheRecordEnablesReplacesTheTakeJournalOnce) {
    WaveFileHandler::registerWaveFiles();
    TempFolder folder{"journalpass"};
    ASSERT_TRUE(folder.ok());
    ScopedEnv stateHome{"XDG_STATE_HOME", folder.nativeOf("state")};
    PLUXRecorder recorder;
    PluxTakeJournal journal(folder.nativeOf(PluxTakeJournal::kJournalFileName));
    recorder.setTakeJournal(&journal);
    PMixerChannel::resetSelectionMode();
    PMixerValueSynchronizer& synchronizer = *PMixerValueSynchronizer::instance();
    const int32 savedMode = synchronizer.getLinkMode();
    constexpr int32 kChannels = 5;
    std::vector<PLUXAudioChannel*> audio;
    std::vector<ScriptedRing*> rings;
    FNPath recordFolder = folder.folder();
    for (int32 i = 0; i < kChannels; ++i) {
        const std::string name = "Audio " + std::to_string(i + 1);
        auto* channel = new PLUXAudioChannel(name.c_str(), nullptr, mixer, i, true);
        ASSERT_TRUE(mixer->adoptChannel(channel));
        rings.push_back(new ScriptedRing(1));
        channel->setInputBusOperator(rings.back());
        ASSERT_TRUE(channel->setExternalRecordFolder(&recordFolder));
        channel->setRecordName(String(("Take " + std::to_string(i + 1)).c_str()));
        audio.push_back(channel);
    }
    settle();
    const auto recordEnable = [&](int32 i) {
        return audio[size_t(i)]->getValueById(IMixerChannel::kRecordEnableTag);
    };
    const auto listed = [&] {
        std::vector<std::string> files;
        journal.read(files);
        std::sort(files.begin(), files.end());
        return files;
    };
    // The files of the first count channels, as the journal should list them.
    const auto prepared = [&](int32 count) {
        std::vector<std::string> files;
        for (int32 i = 0; i < count; ++i) {
            String path;
            EXPECT_TRUE(audio[size_t(i)]->getRecordFilePath(path)) << i;
            files.push_back(std::string(path.text8()));
        }
        std::sort(files.begin(), files.end());
        return files;
    };
    struct Pass {
        const char8* name;
        std::function<void()> enable;
        // Replacements of the journal: one per enable when one at a time, else one for the
        // first channel's own edit and one for the pass.
        int32 replacements;
    };
    const Pass passes[] = {
        {"one channel at a time",
         [&] {
             for (int32 i = 0; i < kChannels; ++i) {
                 recordEnable(i)->plugSetValueEdited(1);
                 EXPECT_EQ(listed(), prepared(i + 1)) << "after enable " << i;
             }
         },
         kChannels},
        {"the switch of every channel", [&] { mixer->setAllRecordEnable(true); }, 1},
        {"an edit the selected channels follow",
         [&] {
             ASSERT_TRUE(PMixerValueSynchronizer::setLinkMode(PMixerValueSynchronizer::kLinkSelected));
             for (PLUXAudioChannel* channel : audio) PMixerChannel::setChannelSelected(channel, true, false);
             recordEnable(0)->plugSetValueEdited(1);
             synchronizer.followEdit(*audio[0], IMixerChannel::kRecordEnableTag);
             mixer->resetSelectedChannels();
             synchronizer.changeLinkMode(savedMode);
         },
         2},
    };
    for (const Pass& pass : passes) {
        SCOPED_TRACE(pass.name);
        const int32 before = journal.countReplacements();
        pass.enable();
        for (PLUXAudioChannel* channel : audio) ASSERT_TRUE(channel->hasRecordFile());
        EXPECT_EQ(journal.countReplacements() - before, pass.replacements);
        EXPECT_EQ(listed(), prepared(kChannels));
        mixer->setAllRecordEnable(false);
        for (PLUXAudioChannel* channel : audio) channel->discardRecordFile(false);
        std::vector<std::string> left;
        EXPECT_EQ(journal.read(left), PluxTakeJournal::kReadMissing);
        settle();
    }
    for (PLUXAudioChannel* channel : audio) channel->setInputBusOperator(nullptr);
    for (ScriptedRing* ring : rings) ring->release();
    recorder.setTakeJournal(nullptr);
}
