// What the audio channel tests share: a recorder bus whose input stream the test sets by hand
// (`ScriptedRing`: the readable range, the clock offset, a gap, a failing read; every sample says
// where it came from), a take collector that remembers what it was told, a device side whose
// driver the test switches, and a fixture with a channel recording from the ring into a
// temporary folder.
#pragma once

#include "sequencer/audio/files/audiofile.h"
#include "sequencer/audio/files/wave/wavefilehandler.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/audio/streams/audiostreamtypes.h"
#include "sequencer/foundation/files/fnfilesystem.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/ui/window/core/imainloop.h"
#include "tests/mixer/engine/channelroottesting.h"
#include "tests/support/floattake.h"
#include "tests/support/scopedenv.h"
#include "tests/support/tempfolder.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstdio>
#include <string>
#include <thread>
#include <vector>

// The sample a scripted ring holds at a stream position for a channel: exact in 24 bits.
inline float scriptedSample(int64 position, int32 channel) {
    return static_cast<float>((position % 4096) - 2048 + channel * 7) / 4096.0f;
}

// Every frame of a mono take file carries the sample of the stream position it was recorded from.
inline void expectStreamFrames(const std::vector<float>& samples, int64 firstPosition, int64 frames) {
    ASSERT_EQ(static_cast<int64>(samples.size()), frames);
    for (int64 f = 0; f < frames; ++f)
        if (samples[size_t(f)] != scriptedSample(firstPosition + f, 0)) {
            ADD_FAILURE() << "frame " << f << " is not stream position " << firstPosition + f;
            return;
        }
}

class ScriptedRing : public PluxOpRecorder {
public:
    explicit ScriptedRing(int32 channels = 1)
        : PluxOpRecorder(String("Scripted"), kChannelRecorderBus, false) {
        setChannels(channels);
    }
    void setChannels(int32 channels) {
        const ASpeakerArrangement speakers = ASpeakerArrangement::ofChannels(channels);
        setArrangements(speakers, speakers);
    }

    bool getRecordedRange(int64& from, int32& frames) override {
        if (!hasRange) return false;
        from = first;
        frames = count;
        return true;
    }
    bool readRecorded(int64 position, int32 frames, float* destination) override {
        if (failReads || position < first || position + frames > first + count) return false;
        const int32 channels = getOutputArrangement(0)->getSpeakerCount();
        for (int32 f = 0; f < frames; ++f)
            for (int32 c = 0; c < channels; ++c)
                destination[f * channels + c] = inGap(position + f) ? 0.f : scriptedSample(position + f, c);
        return true;
    }
    // With inPlace, a one-channel stretch without a gap is given as a ring gives it where it
    // lies: in two parts (as over the ring's end), then answered as written over meanwhile when
    // writtenOver is set.
    InPlace giveRecordedInPlace(int64 position, int32 frames, IRingSink& sink) override {
        if (!inPlace || failReads || frames <= 0 || position < first || position + frames > first + count ||
            getOutputArrangement(0)->getSpeakerCount() != 1 || inGap(position) ||
            inGap(position + frames - 1))
            return InPlace::kNotInPlace;
        std::vector<float> samples(static_cast<size_t>(frames));
        for (int32 f = 0; f < frames; ++f) samples[size_t(f)] = scriptedSample(position + f, 0);
        const int32 firstPart = (frames + 1) / 2;
        ++givenStretches;
        if (!sink.take(samples.data(), firstPart)) return InPlace::kRefused;
        if (frames > firstPart && !sink.take(samples.data() + firstPart, frames - firstPart))
            return InPlace::kRefused;
        return writtenOver ? InPlace::kWrittenOver : InPlace::kGiven;
    }
    bool getClockOffset(int64& offset) override {
        offset = origin;
        return true;
    }
    bool getRecordedGap(int64& from, int64& to) override {
        if (gapStart < 0) return false;
        from = gapStart;
        to = gapEnd;
        return true;
    }
    bool inGap(int64 position) const { return gapStart >= 0 && position >= gapStart && position < gapEnd; }

    bool hasRange = true;
    int64 first = 0;
    int32 count = 0;
    int64 origin = 0;
    int64 gapStart = -1;
    int64 gapEnd = -1;
    bool failReads = false;
    bool inPlace = false;
    bool writtenOver = false;
    int32 givenStretches = 0;
};

class RecordingCollector : public ITakeCollector {
public:
    tresult queryInterface(const TUID&, void** obj) override {
        if (obj) *obj = nullptr;
        return kNoInterface;
    }
    uint32 addRef() override { return ++references; }
    uint32 release() override { return --references; }

    bool startRecording(PAudioSegment* take) override {
        noteThread();
        if (refuse) return false;
        if (takeOwner) take->setOwner(takeOwner);
        takes.push_back(take);
        return true;
    }
    bool shiftRecording(double seconds) override {
        noteThread();
        shifts.push_back(seconds);
        return true;
    }
    bool recordedAudio(const float*, int32 frameCount) override {
        noteThread();
        framesHeard += frameCount;
        return true;
    }
    bool recordRelocated() override {
        noteThread();
        return true;
    }
    bool finishRecording(PAudioSegment* take) override {
        noteThread();
        if (take) finished.push_back({take->getStart(), take->getOffset(), take->getEnd()});
        return true;
    }
    double shiftSum() const {
        double sum = 0;
        for (double s : shifts) sum += s;
        return sum;
    }

    struct Finished {
        double start, offset, end;
    };
    // The collector changes the project: every call must come on the thread that made it.
    void noteThread() {
        if (std::this_thread::get_id() != mainThread) ++callsOffMainThread;
    }

    uint32 references = 1;
    bool refuse = false;
    // Made the owner of every take (as the track makes the take's clip its owner).
    FUnknown* takeOwner = nullptr;
    std::thread::id mainThread = std::this_thread::get_id();
    std::atomic<int32> callsOffMainThread{0};
    std::vector<PAudioSegment*> takes;
    std::vector<double> shifts;
    std::vector<Finished> finished;
    int64 framesHeard = 0;
};

// A device side whose driver runs while the test says so.
class SwitchedDriver : public IEngineDeviceSide {
public:
    bool isDriverRunning() override { return running; }
    bool running = true;
};

class AudioChannelRecordingTest : public ChannelRootTest {
protected:
    static constexpr double kRate = 44100.0;

    void SetUp() override {
        ChannelRootTest::SetUp();
        ASSERT_TRUE(folder.ok());
        WaveFileHandler::registerWaveFiles();
        setEngineDeviceSide(&driver);
        ring = new ScriptedRing(1);
        channel = new PLUXAudioChannel("Audio 1", u"Take", nullptr, 0, true);
        channel->setInputBusOperator(ring);
        FNPath recordFolder = folder.folder();
        ASSERT_TRUE(channel->setExternalRecordFolder(&recordFolder));
        channel->setTakeCollector(&collector);
    }
    void TearDown() override {
        if (channel) channel->release();
        if (ring) ring->release();
        setEngineDeviceSide(nullptr);
        ChannelRootTest::TearDown();
    }

    // Prepares a file and starts the take at time.
    void start(double time = 0.0) {
        ASSERT_TRUE(channel->prepareRecordFile());
        ASSERT_TRUE(channel->startRecording(time, nullptr));
    }
    // The main thread's idle step, which lets the channel tell its take collector.
    void idle() {
        FMessage message(IMainLoop::kIdleMessage);
        channel->handleMessage(&message);
    }
    // Writes until the writer has nothing more.
    void writeAll() {
        while (channel->writeRecordedAudio()) {
        }
    }
    std::string filePath() {
        String path;
        channel->getRecordFilePath(path);
        return std::string(path.text8());
    }

    TempFolder folder{"audiochannel"};
    // Recorders made by a test journal their files here, never in the user's own state folder.
    ScopedEnv stateHome{"XDG_STATE_HOME", folder.nativeOf("state")};
    SwitchedDriver driver;
    ScriptedRing* ring = nullptr;
    PLUXAudioChannel* channel = nullptr;
    RecordingCollector collector;
};
