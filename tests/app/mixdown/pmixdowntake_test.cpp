// The mixdown of a take on a project as the program makes it: the application's transport, the
// multitrack device over the dummy device, the port handler's default tracks of a new project
// document (its own sample rate provider, as New Project makes it), and on a track the event the
// recorder leaves for a take (its clip on a 48 kHz take file holding a 1 kHz sine, the start at
// the project's start, the length and the pre-record offset in the file's frames), put there by
// an edit. The event must play in the offline render from its first frame, also while its
// channel monitors the input (an armed track under tape-machine monitoring with the transport
// stopped, as after Easy Record), and the mixdown command's own road
// (`PMixdownExport::exportActiveProject`: the main output rendered offline, WAV at 44.1 kHz)
// must last as long as the events and carry the track through its send to the main out. Edits
// between two idle steps rebuild the track's play list once. The fader curve is the mixer
// windows' service, which this program does not link: a stand-in straight through silence and
// each taper's unity value gives the new channels' faders unity and the send its level in dB.
//
// Through fades: a project of three takes on one track (two crossfaded with equal-power curves
// over their overlap, one with linear fades, automatic fades of 10 ms) is mixed down, and sox
// measures the RMS of 10 ms windows through every fade against the curves; soxi, sndfile-info and
// ffprobe read the file at its length. With the last take muted, the take before it fades out on
// its own.
#include "sequencer/app/live/rlaudioporthandler.h"
#include "sequencer/app/mixdown/pmixdownexport.h"
#include "sequencer/app/project/parrangement.h"
#include "sequencer/audio/files/wave/wave64filehandler.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/record/pluxpreloader.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/render/paudioexport.h"
#include "sequencer/audio/render/pluxofflinerendersource.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/streams/uprogressnotifier.h"
#include "sequencer/mixer/devices/pevent.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/mixer/engine/levels/pluxvolumevalue.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/slots/asendslot.h"
#include "sequencer/mixer/slots/aslotfolder.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/msimpleinterpolators.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/project/mproject.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/values/controllers/uvaluecontainer.h"
#include "tests/app/live/livestarttesting.h"
#include "tests/audio/graph/fadertaperstandin.h"
#include "tests/support/audiofilecheck.h"
#include "tests/support/floattake.h"
#include "tests/support/model/curvepoints.h"
#include "tests/support/outsidetool.h"
#include "tests/support/plugins/channelpanners.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdio>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <unistd.h>
#include <vector>

namespace porthandlertest {
namespace {

constexpr double kTakeRate = 48000.0;
constexpr double kMixdownRate = 44100.0;
constexpr double kSineHz = 1000.0;
constexpr double kSineLevel = 0.5;
// The take file: pre-record, then the take the event plays.
constexpr double kFileSeconds = 5.0;
constexpr double kPreRecordSeconds = 2.0;
constexpr double kEventSeconds = 3.0;

// The fader curve service while a fixture installs it: the gain is the position over the taper's
// unity position, so a fader at unity gives 1 and a level in dB gives its gain.
class LineTaper : public FaderTaperStandIn {
public:
    double gainToFaderPosition(double gain, int32 taper, bool clamp) override {
        const double position = gain * getUnityValue(taper) / kTop;
        return clamp ? std::clamp(position, 0.0, 1.0) : position;
    }
    double faderPositionToGain(double position, int32 taper) override {
        return position * kTop / getUnityValue(taper);
    }
    double getUnityValue(int32 taper) override { return taper == 1 ? kUnityRaw12dB : kUnityRaw6dB; }
    void formatPosition(double position, char16* text, int32, int32 taper) override {
        const std::string decibels = std::to_string(20.0 * std::log10(faderPositionToGain(position, taper)));
        size_t i = 0;
        for (; i < decibels.size() && i + 1 < size_t(kTextCapacity); ++i) text[i] = char16(decibels[i]);
        text[i] = 0;
    }
    double parsePosition(const char16* text, int32 taper) override {
        std::string decibels;
        for (; text && *text; ++text) decibels.push_back(char(*text));
        return gainToFaderPosition(std::pow(10.0, std::atof(decibels.c_str()) / 20.0), taper, false);
    }

private:
    static constexpr double kTop = 32767.0;
};

LineTaper lineTaper;
MetaClass taperById(nullptr, &FaderTaperStandIn::create, &IFaderTaper::iid, nullptr);

// The dialog confirms WAV over the whole extent; no progress window.
class WavMixdownUI : public IMixdownUI {
public:
    bool runMixdownDialog(UValueContainer& options) override {
        options.setIntValue("exportCycle", 0);
        options.setIntValue("exportMP3", 0);
        options.setIntValue("exportWav", 1);
        return true;
    }
    UProgressNotifier* openProgress(const char16*) override { return nullptr; }
    void closeProgress(UProgressNotifier*) override {}
};

class MixdownTake : public LiveStartTest {
protected:
    void SetUp() override {
        // Before the mixer exists: its new channels' faders and sends take their levels from it.
        FaderTaperStandIn::install(&lineTaper);
        // Every channel and send carries its panner, as in the program (an earlier program's
        // shut-down in this test program may have taken them away).
        ASSERT_TRUE(installChannelPanners());
        ASSERT_TRUE(installChannelProcessors());
        startProgram();
        if (HasFatalFailure()) return;
        audioFolder = stateFolder->nativeOf("Show/Audio");
        stateFolder->makeFolder("Show");
        stateFolder->makeFolder("Show/Audio");
        recordInto(audioFolder, false);
        if (HasFatalFailure()) return;
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(PMixdownExport::kSettingsGroup);
    }

    void TearDown() override {
        if (engine) stopTransport([&] { return anyRecording(); });
        disconnectTracks();
        closeProjects(document ? document->getRoot() : nullptr, document);
        if (FDefaultPool* pool = FDefaultPool::instance())
            pool->removeDefaults(PMixdownExport::kSettingsGroup);
        stopProgram();
        FaderTaperStandIn::install(nullptr);
    }

    // The window system's idle step: the deferred changes (the roots' update passes).
    void idleExtras() override {
        if (UpdateHandler* updates = UpdateHandler::instance(false)) updates->deliverDeferedChanges(nullptr);
        if (document) document->getRoot()->deliverClosedMacros();
    }

    // A new project document in the active slot with the handler's default tracks.
    void makeNewProject() {
        openProjects();
        if (HasFatalFailure()) return;
        FNPath folder(FNFileSystem::fromNativePath(stateFolder->nativeOf("Show").c_str()).text16(),
                      FPath::kFolder);
        document = new PArrangement(&folder);
        MRoot* root = document->getRoot();
        ASSERT_NE(root, nullptr);
        activateWithDefaultTracks(root);
    }

    // A take file as the recorder leaves it: mono, 24-bit PCM at the device's 48 kHz, a 1 kHz
    // sine at half scale starting at phase (radians), `seconds` long; its native path.
    std::string writeSineTake(const std::string& name, double seconds, double phase = 0.0) {
        const std::string path = audioFolder + "/" + name;
        const uint32 frames = uint32(std::llround(seconds * kTakeRate));
        std::string bytes;
        auto le = [&](uint32 value, int count) {
            for (int i = 0; i < count; ++i) bytes.push_back(char((value >> (8 * i)) & 0xFF));
        };
        bytes += "RIFF";
        le(36 + frames * 3, 4);
        bytes += "WAVEfmt ";
        le(16, 4);
        le(1, 2); // PCM
        le(1, 2); // mono
        le(uint32(kTakeRate), 4);
        le(uint32(kTakeRate) * 3, 4);
        le(3, 2);
        le(24, 2);
        bytes += "data";
        le(frames * 3, 4);
        for (uint32 f = 0; f < frames; ++f) {
            const double value = kSineLevel * std::sin(2.0 * M_PI * kSineHz * double(f) / kTakeRate + phase);
            le(uint32(int32(std::lround(value * 8388607.0))) & 0xFFFFFFu, 3);
        }
        FILE* file = std::fopen(path.c_str(), "wb");
        if (!file) return std::string();
        const bool written = std::fwrite(bytes.data(), 1, bytes.size(), file) == bytes.size();
        return std::fclose(file) == 0 && written ? path : std::string();
    }

    // The event the recorder leaves on a track for a take file: its clip on the file in the
    // project's pool domain, the start in the track's time, the length and the offset (the
    // pre-record before the take) in the file's frames. Not yet on the track (one reference).
    MAudioEvent* makeTakeEvent(MAudioTrackEvent* track, const std::string& file, double startSeconds,
                               double offsetFrames, double lengthFrames) {
        MRoot* root = document->getRoot();
        auto* path = new FNPath(FNFileSystem::fromNativePath(file.c_str()).text16(), FPath::kFile);
        auto* clip = new PAudioClip(static_cast<FObject*>(path));
        path->release();
        EXPECT_NE(clip->getAudio(), nullptr) << file;
        clip->setRoot(root);
        auto* event = new MAudioEvent(clip);
        clip->release();
        MDataNode* node = track->getDataNode();
        auto* context = new MContext(track, node);
        event->setStart(context->secondsToLocal(startSeconds));
        context->release();
        event->setOffset(offsetFrames);
        event->setLength(lengthFrames);
        return event;
    }

    // Puts the event on the track by an edit; the command takes over the event's reference.
    void insertEvent(MAudioTrackEvent* track, MAudioEvent* event) {
        MDataNode* node = track->getDataNode();
        ASSERT_NE(node, nullptr);
        auto* insert = new MInsertCommand(event, node);
        const bool done = MCommand::execute(insert);
        insert->release();
        ASSERT_TRUE(done);
    }

    void addTakeEvent(MAudioTrackEvent* track, const std::string& file, double startSeconds,
                      double offsetFrames, double lengthFrames) {
        MAudioEvent* event = makeTakeEvent(track, file, startSeconds, offsetFrames, lengthFrames);
        if (HasFailure()) {
            event->release();
            return;
        }
        insertEvent(track, event);
    }

    // A new project with the recorder's event for one take (the take's file past its pre-record,
    // at the project's start) on each of the first trackCount tracks, after the program's idle
    // step between the edits and a command: the root delivered the change. take: the file's path.
    void projectWithTakeEvents(size_t trackCount, std::string* take = nullptr) {
        makeNewProject();
        if (HasFatalFailure()) return;
        const std::string file = writeSineTake("Track 001_01.wav", kFileSeconds);
        ASSERT_FALSE(file.empty());
        if (take) *take = file;
        for (size_t k = 0; k < trackCount; ++k) {
            addTakeEvent(tracks[k], file, 0.0, kPreRecordSeconds * kTakeRate, kEventSeconds * kTakeRate);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(idleFor([] { return false; }));
    }

    // The mixdown command's road as WAV over the whole extent; mix: the interleaved stereo samples.
    void exportMixdown(std::vector<float>& mix) {
        WavMixdownUI ui;
        PMixdownExport mixdown(&ui);
        ASSERT_EQ(mixdown.exportActiveProject(), PMixdownExport::kExported)
            << mixdown.getLastMessage().text8();
        std::string written;
        ASSERT_TRUE(mixdown.getLastPath() && FNFileSystem::toNativePath(mixdown.getLastPath(), written));
        mix = readFloatTake(written, 2);
        ASSERT_FALSE(mix.empty()) << written;
    }

    // A new project with the take's event on track 1, mixed down by the command's road; the
    // track's send must lead to the main out's bus. sendGain: the send's level for the mix
    // (none: the level the port handler gave it). mix: the interleaved stereo samples.
    void mixdownOfOneTake(std::vector<float>& mix, std::optional<float> sendGain = std::nullopt) {
        projectWithTakeEvents(1);
        if (HasFatalFailure()) return;

        PLUXChannel* main = mixer->getDefaultOutputChannel();
        ASSERT_NE(main, nullptr);
        ASlotFolder* sends = channels[0]->getSendFolder();
        ASlot* first = sends ? sends->getSlot(0) : nullptr;
        ASSERT_TRUE(first && first->isTypeOf("ASendSlot"));
        auto* send = static_cast<ASendSlot*>(first);
        EXPECT_TRUE(send->isOn());
        ASSERT_NE(send->getTargetBus(), nullptr) << "the send keeps the main out's id without its bus";
        EXPECT_EQ(send->getTargetBus(), main->getInputBusOperator());
        if (sendGain) {
            send->getLevelValue()->setGain(*sendGain);
            ASSERT_FLOAT_EQ(send->getLevel(), *sendGain);
        }
        exportMixdown(mix);
    }

    std::string audioFolder;
    PArrangement* document = nullptr;
};

// Whether the track's channel monitors its input during the render.
struct MonitoringCase {
    const char* name;
    bool monitoring;
};

class MixdownTakeMonitoring : public MixdownTake, public ::testing::WithParamInterface<MonitoringCase> {};

// An event put on a track by an edit (here the recorder's own fields, at the project's start)
// reaches the track's playback once the root delivered the change, and the offline render plays
// it from its first frame: what the track operator gives is the take file from the event's
// offset on, for the event's length, then silence. A channel that monitors its input plays its
// events for the render (offline its input is silence) and monitors again afterwards.
TEST_P(MixdownTakeMonitoring, anEventAddedByAnEditPlaysInTheOfflineRenderFromItsFirstFrame) {
    std::string take;
    projectWithTakeEvents(1, &take);
    if (HasFatalFailure()) return;

    PluxOpTrack* track = channels[0]->getTrackOperator();
    ASSERT_NE(track, nullptr);
    if (GetParam().monitoring) {
        ASSERT_TRUE(channels[0]->setMonitoring(true));
        ASSERT_TRUE(idleFor([&] { return !track->isMonitoring(); })) << "the channel never monitored";
    }
    PluxOperator* tapped = channels[0]->getProcessChannel()->getOutputSplitter();
    ASSERT_NE(tapped, nullptr);
    PluxOfflineRenderSource source(PluxProcessRoot::instance(), tapped, &PluxPreloader::instance());
    ASSERT_EQ(source.getChannelCount(), 1);
    PAudioExport exporter(nullptr, 0);
    FNPath folder(FNFileSystem::fromNativePath(stateFolder->nativeOf("Show").c_str()).text16(),
                  FPath::kFolder);
    exporter.setDestinationFolder(folder);
    exporter.setFileName(u"played");
    ASSERT_TRUE(exporter.setSampleRate(kTakeRate));
    exporter.setSource(&source);
    exporter.setRange(0.0, kEventSeconds + 1.0);
    ASSERT_EQ(exporter.run(), PAudioExport::kExportDone) << exporter.getErrorText().text8();

    const std::vector<float> played = readFloatTake(stateFolder->nativeOf("Show/played.wav"));
    const std::vector<float> file = readFloatTake(take);
    const size_t offset = size_t(kPreRecordSeconds * kTakeRate);
    const size_t length = size_t(kEventSeconds * kTakeRate);
    ASSERT_EQ(played.size(), size_t((kEventSeconds + 1.0) * kTakeRate));
    ASSERT_GE(file.size(), offset + length);
    size_t differing = 0;
    for (size_t f = 0; f < length; ++f)
        if (std::fabs(played[f] - file[offset + f]) > 1e-4f) ++differing;
    EXPECT_EQ(differing, 0u) << "the take from the event's offset, from the render's first frame on (first "
                             << played[0] << " " << played[1] << " " << played[2] << ")";
    float after = 0.0f;
    for (size_t f = length; f < played.size(); ++f) after = std::max(after, std::fabs(played[f]));
    EXPECT_EQ(after, 0.0f) << "silence after the event";
    EXPECT_EQ(track->isMonitoringWanted(), GetParam().monitoring) << "the render left the monitoring changed";
}

INSTANTIATE_TEST_SUITE_P(Monitoring, MixdownTakeMonitoring,
                         ::testing::Values(MonitoringCase{"playing", false},
                                           MonitoringCase{"monitoring", true}),
                         [](const ::testing::TestParamInfo<MonitoringCase>& info) {
                             return info.param.name;
                         });

// Edits between two idle steps reach the track's play list in one rebuild, when the root
// delivers them, and the list then holds every edited event.
TEST_F(MixdownTake, editsBetweenTwoIdleStepsRebuildTheTracksPlayListOnce) {
    makeNewProject();
    if (HasFatalFailure()) return;
    const std::string take = writeSineTake("Track 001_01.wav", kFileSeconds);
    ASSERT_FALSE(take.empty());
    ASSERT_TRUE(idleFor([] { return false; }));
    MAudioTrack* audio = tracks[0]->getAudioTrack();
    const int32 before = audio->getChangeCount();
    for (int32 i = 0; i < 3; ++i) {
        addTakeEvent(tracks[0], take, double(i), 0.0, kTakeRate / 2.0);
        if (HasFatalFailure()) return;
    }
    EXPECT_EQ(audio->getChangeCount(), before) << "an edit rebuilt the play list before the delivery";
    ASSERT_TRUE(idleFor([] { return false; }));
    EXPECT_EQ(audio->getChangeCount(), before + 1);
    int32 played = 0;
    for (PEvent* event = audio->getQueue().first(); event; event = event->nextEvent()) ++played;
    EXPECT_EQ(played, 3);
}

// The mixdown command over a project with a take's events: the file lasts as long as the events
// do, by their frames at the take file's rate, converted to 44.1 kHz.
TEST_F(MixdownTake, theMixdownLastsAsTheTakesEvents) {
    projectWithTakeEvents(2);
    if (HasFatalFailure()) return;
    std::vector<float> mix;
    exportMixdown(mix);
    if (HasFatalFailure()) return;
    EXPECT_NEAR(double(mix.size() / 2), kEventSeconds * kMixdownRate, 2.0)
        << "the mixdown lasts as the events";
}

// The loudest sample of one side of an interleaved stereo mix.
float peakOf(const std::vector<float>& mix, size_t side) {
    float peak = 0.0f;
    for (size_t f = side; f < mix.size(); f += 2) peak = std::max(peak, std::fabs(mix[f]));
    return peak;
}

// The mixdown carries track 1's take through the track's send (the port handler's, on at its
// -12 dB) to the main out: the send leads to the main out's bus and the sine sounds there.
TEST_F(MixdownTake, theMixdownCarriesTheTakeThroughTheSendToTheMainOut) {
    std::vector<float> mix;
    mixdownOfOneTake(mix);
    if (HasFatalFailure()) return;
    EXPECT_GT(peakOf(mix, 0), 0.05f) << "the take's sine does not sound in the mixdown";
}

// The track is mono and the main out stereo: the take's sine reaches both sides of the mix, each
// at the take's level times the send's (0 dB here) times the centre gain of the mixer's -3 dB
// laws.
TEST_F(MixdownTake, theMixdownHoldsTheTakesSineOnBothSides) {
    constexpr float kPanLawOneGain = 0.70710677f;
    std::vector<float> mix;
    mixdownOfOneTake(mix, 1.0f);
    if (HasFatalFailure()) return;
    const float expected = float(kSineLevel) * 1.0f * kPanLawOneGain;
    for (size_t side = 0; side < 2; ++side) {
        SCOPED_TRACE(side == 0 ? "left" : "right");
        // The render converts 48 kHz to 44.1 kHz: a peak may fall between two samples.
        EXPECT_NEAR(peakOf(mix, side), expected, 0.02f * expected) << "the take's sine at the send's level";
    }
}

// ---- the track's pan in the mixdown ----

// One side of an interleaved stereo mix.
std::vector<float> sideOf(const std::vector<float>& mix, size_t side) {
    std::vector<float> samples;
    for (size_t f = side; f < mix.size(); f += 2) samples.push_back(mix[f]);
    return samples;
}

// The largest difference of a against b x gain, in steps of a 24-bit sample; -1 when the lengths
// differ.
double largestStepsApart(const std::vector<float>& a, const std::vector<float>& b, double gain) {
    if (a.size() != b.size() || a.empty()) return -1.0;
    double largest = 0.0;
    for (size_t i = 0; i < a.size(); ++i)
        largest = std::max(largest, std::fabs(double(a[i]) - double(b[i]) * gain) * 8388608.0);
    return largest;
}

// The track's pan in the main mix moved as a control of the send's view moves it: the value the
// send slot answers by name ("panner/panX", its panner's panX), one edit from press to release
// at the control's normalized place. (The track reaches the stereo main out only through this
// send; the channel's own panner feeds the track's mono output bus.)
void panTheMainSend(ASendSlot* send, float place) {
    const std::string name = std::string("panner/") + IChannelPanner::kPanXName;
    UValue* pan = send->getValue(name.c_str());
    ASSERT_NE(pan, nullptr) << "the send answers no " << name << " for a control to bind";
    pan->beginEdit();
    pan->plugSetNormalizedWith(place, true);
    pan->endEdit(true);
    EXPECT_FLOAT_EQ(pan->plugGetNormalized(), place);
}

// The mixdowns of one pan law: the mix's left and right side and the file, per place.
struct PannedMixdowns {
    std::vector<float> left[3], right[3];
    std::string written[3];
};

// The places of the pan control the mixdowns are made at.
struct PanCase {
    const char* name;
    float place;
};
constexpr PanCase kPanPlaces[] = {{"hard left", 0.0f}, {"centre", 0.5f}, {"hard right", 1.0f}};

// The two -3 dB laws of the mixer: "-3 dB" (1, what the project setup's "-3 dB" gives) and
// "Equal Power" (4, a new project's).
struct PanLawCase {
    const char* name;
    int32 law;
};
constexpr PanLawCase kMinus3dBLaws[] = {{"-3 dB", 1}, {"Equal Power", 4}};

// A mono take on track 1 mixed down three times, its pan in the main mix moved between the
// mixdowns as a control moves it, under each -3 dB pan law: hard left the right side is silent (sox reads a
// maximum amplitude of 0) and the left carries the take at the send's level (0 dB); in the centre both sides
// are the hard-left side x 0.70710677, within a 24-bit step; hard right mirrors hard left. The pan reaches
// the channel's panner and the mixdown's render hears it.
TEST_F(MixdownTake, thePanOfAMonoTrackPlacesItsTakeInTheMixdown) {
    constexpr float kCentreGain = 0.70710677f;
    projectWithTakeEvents(1);
    if (HasFatalFailure()) return;
    ASlotFolder* sends = channels[0]->getSendFolder();
    ASlot* first = sends ? sends->getSlot(0) : nullptr;
    ASSERT_TRUE(first && first->isTypeOf("ASendSlot"));
    auto* send = static_cast<ASendSlot*>(first);
    send->getLevelValue()->setGain(1.0f);

    for (const PanLawCase& law : kMinus3dBLaws) {
        SCOPED_TRACE(law.name);
        mixer->setPanLaw(law.law);
        PannedMixdowns made;
        for (size_t k = 0; k < 3; ++k) {
            SCOPED_TRACE(kPanPlaces[k].name);
            panTheMainSend(send, kPanPlaces[k].place);
            if (HasFatalFailure()) return;
            ASSERT_TRUE(idleFor([] { return false; }));
            WavMixdownUI ui;
            PMixdownExport mixdown(&ui);
            ASSERT_EQ(mixdown.exportActiveProject(), PMixdownExport::kExported)
                << mixdown.getLastMessage().text8();
            ASSERT_TRUE(mixdown.getLastPath() &&
                        FNFileSystem::toNativePath(mixdown.getLastPath(), made.written[k]));
            const std::vector<float> mix = readFloatTake(made.written[k], 2);
            ASSERT_FALSE(mix.empty()) << made.written[k];
            made.left[k] = sideOf(mix, 0);
            made.right[k] = sideOf(mix, 1);
        }
        const std::vector<float>& take = made.left[0];
        // The render converts 48 kHz to 44.1 kHz: a peak may fall between two samples.
        float peak = 0.0f;
        for (float sample : take) peak = std::max(peak, std::fabs(sample));
        EXPECT_NEAR(peak, float(kSineLevel), 0.02f * float(kSineLevel))
            << "hard left: the left is not the take";

        // Silent sides are exactly silent. The other sides are the take x gain within a 24-bit
        // step; the centre's gain is applied before the render's 48 kHz to 44.1 kHz conversion,
        // whose float sums then round apart by a few steps (3.5 seen), so it gets 4.
        struct SideCase {
            const char* what;
            const std::vector<float>& side;
            double gain;
            double steps;
        };
        const SideCase sides[] = {
            {"hard left, right side", made.right[0], 0.0, 0.0},
            {"centre, left side", made.left[1], kCentreGain, 4.0},
            {"centre, right side", made.right[1], kCentreGain, 4.0},
            {"hard right, left side", made.left[2], 0.0, 0.0},
            {"hard right, right side", made.right[2], 1.0, 1.0},
        };
        for (const SideCase& c : sides) {
            SCOPED_TRACE(c.what);
            const double apart = largestStepsApart(c.side, take, c.gain);
            EXPECT_GE(apart, 0.0) << "the mixdowns differ in length";
            EXPECT_LE(apart, c.steps) << "24-bit steps from the take x " << c.gain;
        }
        EXPECT_EQ(largestStepsApart(made.left[1], made.right[1], 1.0), 0.0) << "the centre's sides differ";
        // What an outside reader sees of the silent sides.
        for (const auto& [file, silentSide] :
             {std::pair{made.written[0], 2}, std::pair{made.written[2], 1}}) {
            const ToolRun run = runTool({"sox", file, "-n", "remix", std::to_string(silentSide), "stat"},
                                        std::string(), 30000);
            const size_t at = run.output.find("Maximum amplitude");
            ASSERT_NE(at, std::string::npos) << run.output;
            EXPECT_EQ(std::atof(run.output.c_str() + run.output.find(':', at) + 1), 0.0)
                << file << " side " << silentSide << ":\n"
                << run.output;
        }
    }
}

// ---- what a user hears through fades and crossfades ----

// The project of the fade tests on track 1, auto fades of 10 ms on: take A (phase 0) over
// [0, 2] s and take B (a quarter period ahead, so that the two sum by their powers) over
// [1.5, 3.5] s crossfade over their 0.5 s overlap with equal-power curves; take C (from 1 s into
// its file) follows B at 3.5 s for 1 s with linear 0.2 s fades in and out.
constexpr double kFadeTakeALength = 2.0;
constexpr double kFadeTakeBStart = 1.5;
constexpr double kFadeTakeBEnd = 3.5;
constexpr double kFadeTakeCEnd = 4.5;
constexpr double kFadeTakeCFade = 0.2;
constexpr double kFadeTakeCOffset = 1.0;
constexpr double kFadeAuto = 0.01;

// One gain curve over the project's time, in the mean square of a window (what RMS measures).
struct Heard {
    double at;     // window start, seconds
    double meanG2; // mean of the gain squared over [at, at + 10 ms]
    const char* what;
};

// The mean of ((t - a) / (b - a))^2 over [t0, t0 + w] for a rising line from a to b.
double risingMeanSquare(double a, double b, double t0, double w) {
    const double u0 = (t0 - a) / (b - a);
    const double u1 = (t0 + w - a) / (b - a);
    return (u1 * u1 * u1 - u0 * u0 * u0) / (3.0 * (u1 - u0));
}

// sox's RMS amplitude of the window [t, t + 10 ms] of one side of the file; -1 when sox did not
// answer.
double soxWindowRms(const std::string& path, int side, double t) {
    char start[32];
    std::snprintf(start, sizeof(start), "%.6f", t);
    const ToolRun run =
        runTool({"sox", path, "-n", "remix", std::to_string(side), "trim", start, "0.01", "stat"},
                std::string(), 30000);
    const size_t at = run.output.find("RMS     amplitude");
    if (!run.finished || at == std::string::npos) return -1.0;
    return std::atof(run.output.c_str() + run.output.find(':', at) + 1);
}

class MixdownFades : public MixdownTake {
protected:
    // The project above; with cMuted take C is muted and has no fade-in (which it would not play),
    // so that nothing but its silence keeps B from crossfading into it.
    void projectWithFadedTakes(bool cMuted) {
        makeNewProject();
        if (HasFatalFailure()) return;
        const std::string a = writeSineTake("Track 001_01.wav", 3.0);
        const std::string b = writeSineTake("Track 001_02.wav", 3.0, M_PI / 2.0);
        const std::string c = writeSineTake("Track 001_03.wav", 3.0);
        ASSERT_FALSE(a.empty() || b.empty() || c.empty());
        MAudioTrackEvent* track = tracks[0];
        auto* setting = new MAutoFadeSetting;
        setting->flags = MAutoFadeSetting::kAllFades;
        setting->fadeLength = kFadeAuto;
        setting->setFadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
        setting->setCrossfadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setCrossfadeOutCurve(makeLinearFadeOutCurve(1.0));
        track->setAutoFadeSetting(setting);

        MAudioEvent* takeA = makeTakeEvent(track, a, 0.0, 0.0, kFadeTakeALength * kTakeRate);
        MAudioEvent* takeB =
            makeTakeEvent(track, b, kFadeTakeBStart, 0.0, (kFadeTakeBEnd - kFadeTakeBStart) * kTakeRate);
        MAudioEvent* takeC = makeTakeEvent(track, c, kFadeTakeBEnd, kFadeTakeCOffset * kTakeRate,
                                           (kFadeTakeCEnd - kFadeTakeBEnd) * kTakeRate);
        const double overlap = (kFadeTakeALength - kFadeTakeBStart) * kTakeRate;
        takeA->setFadeOutLength(overlap);
        takeA->getFadeOut()->setCurve(equalPower(false));
        takeB->setFadeInLength(overlap);
        takeB->getFadeIn()->setCurve(equalPower(true));
        MAudioEvent::linkCrossfade(takeA, takeB);
        if (!cMuted) {
            takeC->setFadeInLength(kFadeTakeCFade * kTakeRate);
            takeC->getFadeIn()->setCurve(makeLinearFadeInCurve(1.0));
        }
        takeC->setFadeOutLength(kFadeTakeCFade * kTakeRate);
        takeC->getFadeOut()->setCurve(makeLinearFadeOutCurve(1.0));
        if (cMuted) takeC->setMuted(true);
        for (MAudioEvent* event : {takeA, takeB, takeC}) {
            insertEvent(track, event);
            if (HasFatalFailure()) return;
        }
        ASSERT_TRUE(idleFor([] { return false; }));

        // The send carries the track to the main out near +3 dB (what its taper gives for that
        // gain), against the pan law's -3 dB; the windows are measured against the takes'
        // -6 dBFS sine under the gain each side has.
        ASlotFolder* sends = channels[0]->getSendFolder();
        ASlot* first = sends ? sends->getSlot(0) : nullptr;
        ASSERT_TRUE(first && first->isTypeOf("ASendSlot"));
        auto* send = static_cast<ASendSlot*>(first);
        send->getLevelValue()->setGain(float(M_SQRT2));
        sideGain = double(send->getLevel()) * kPanLawGain;
    }

    static MInterpolator* equalPower(bool rising) {
        auto* curve = new MEqualPowerInterpolator;
        curvetesting::addCurvePoints(curve,
                                     {{0.0, rising ? 0.0 : 1.0}, {0.5, 0.5}, {1.0, rising ? 1.0 : 0.0}});
        return curve;
    }

    // The mixdown's file: 24-bit stereo WAV at 44.1 kHz that the outside tools read at the
    // length of the project's audio; every sample a finite number.
    std::string exportAndCheckFile() {
        WavMixdownUI ui;
        PMixdownExport mixdown(&ui);
        EXPECT_EQ(mixdown.exportActiveProject(), PMixdownExport::kExported)
            << mixdown.getLastMessage().text8();
        std::string written;
        if (!mixdown.getLastPath() || !FNFileSystem::toNativePath(mixdown.getLastPath(), written)) {
            ADD_FAILURE() << "no mixdown file";
            return std::string();
        }
        const std::vector<float> mix = readFloatTake(written, 2);
        const int64 frames = int64(mix.size() / 2);
        EXPECT_NEAR(double(frames), kFadeTakeCEnd * kMixdownRate, 2.0) << "the mixdown lasts as the events";
        EXPECT_TRUE(checkAudioFile(written, ExpectedAudio{2, int(kMixdownRate), frames, {}}));
        const ToolRun bits = runTool({"soxi", "-b", written}, std::string(), 30000);
        EXPECT_EQ(std::atoi(bits.output.c_str()), 24) << bits.output;
        size_t notFinite = 0;
        for (float sample : mix)
            if (!std::isfinite(sample)) ++notFinite;
        EXPECT_EQ(notFinite, 0u) << "samples that are not finite numbers";
        return written;
    }

    // Each window's RMS on both sides within 0.1 dB of the take's sine under the curve.
    void expectHeard(const std::string& file, const std::vector<Heard>& windows) {
        const double sineRms = kSineLevel / M_SQRT2 * sideGain;
        for (const Heard& window : windows) {
            SCOPED_TRACE(window.what);
            for (int side = 1; side <= 2; ++side) {
                const double rms = soxWindowRms(file, side, window.at);
                ASSERT_GE(rms, 0.0) << "sox gave no RMS at " << window.at;
                if (window.meanG2 == 0.0) {
                    EXPECT_LT(rms, 1e-4) << "silence at " << window.at;
                    continue;
                }
                const double expected = sineRms * std::sqrt(window.meanG2);
                EXPECT_NEAR(20.0 * std::log10(rms / expected), 0.0, 0.1)
                    << "at " << window.at << " s: RMS " << rms << ", expected " << expected;
            }
        }
    }

    static constexpr double kPanLawGain = 0.70710677;
    double sideGain = 1.0;
};

constexpr double kWindow = 0.01;

// Through the automatic fade-in, the body, the equal-power crossfade (whose sum stays at the
// takes' -6 dBFS within 0.2 dB), B's automatic fade-out where C's own fade-in begins, and C's
// linear fades.
TEST_F(MixdownFades, theMixdownFollowsEveryFadeAndCrossfade) {
    for (const char* tool : {"sox", "soxi", "sndfile-info", "ffprobe"}) ASSERT_TRUE(toolInstalled(tool));
    projectWithFadedTakes(false);
    if (HasFatalFailure()) return;
    const std::string file = exportAndCheckFile();
    if (HasFailure()) return;
    const double cStart = kFadeTakeBEnd;
    const double cFadeEnd = cStart + kFadeTakeCFade;
    expectHeard(
        file,
        {
            {0.0, 1.0 / 3.0, "take A's automatic fade-in"},
            {0.5, 1.0, "take A"},
            {1.2, 1.0, "take A before the crossfade"},
            {2.5, 1.0, "take B"},
            {3.2, 1.0, "take B before take C"},
            // C's own fade-in begins where B ends: no automatic crossfade runs into it,
            // B fades out on its own and C rises from silence without a jump.
            {kFadeTakeBEnd - kFadeAuto, 1.0 / 3.0, "take B's automatic fade-out"},
            {cStart, risingMeanSquare(cStart, cFadeEnd, cStart, kWindow), "take C's fade-in from silence"},
            {3.55, risingMeanSquare(cStart, cFadeEnd, 3.55, kWindow), "take C's fade-in"},
            {3.6, risingMeanSquare(cStart, cFadeEnd, 3.6, kWindow), "take C's fade-in"},
            {3.65, risingMeanSquare(cStart, cFadeEnd, 3.65, kWindow), "take C's fade-in"},
            {4.0, 1.0, "take C"},
            {4.35, risingMeanSquare(kFadeTakeCEnd, kFadeTakeCEnd - kFadeTakeCFade, 4.35, kWindow),
             "take C's fade-out"},
            {4.4, risingMeanSquare(kFadeTakeCEnd, kFadeTakeCEnd - kFadeTakeCFade, 4.4, kWindow),
             "take C's fade-out"},
        });
    // The equal-power crossfade of the two takes: their sum keeps the takes' level.
    const double sineRms = kSineLevel / M_SQRT2 * sideGain;
    for (double t = 1.52; t < 1.98; t += 0.06) {
        const double rms = soxWindowRms(file, 1, t);
        ASSERT_GE(rms, 0.0);
        EXPECT_NEAR(20.0 * std::log10(rms / sineRms), 0.0, 0.2) << "the crossfade's sum at " << t << " s";
    }
}

// With take C muted, take B meets silence at 3.5 s: it plays its automatic fade-out there (no
// crossfade into the muted take, which has nothing to fade in), and C's time stays silent.
TEST_F(MixdownFades, withTheFollowingTakeMutedTheTakePlaysItsAutomaticFadeOut) {
    for (const char* tool : {"sox", "soxi", "sndfile-info", "ffprobe"}) ASSERT_TRUE(toolInstalled(tool));
    projectWithFadedTakes(true);
    if (HasFatalFailure()) return;
    const std::string file = exportAndCheckFile();
    if (HasFailure()) return;
    expectHeard(file, {
                          {3.2, 1.0, "take B"},
                          {kFadeTakeBEnd - kFadeAuto, 1.0 / 3.0, "take B's automatic fade-out"},
                          {3.6, 0.0, "the muted take C"},
                          {4.0, 0.0, "the muted take C"},
                      });
}

} // namespace
} // namespace porthandlertest
