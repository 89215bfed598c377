// Speed of the play-slice collector over a track of 10^4 audio events, as a playback rebuild
// meets them: takes in groups of four that overlap on lanes of their own (the later ones on top),
// every fifth group inside an audio part, every group's first two takes crossfade partners with
// fades, and the track's automatic fades and crossfades on (10 ms). One round collects the whole
// track into a fresh queue and finishes the collector. With "maker", a stand-in stream maker
// hands out a small counted stream for every curve and crossfade segment, as the stream layer
// does; without, those segments play the plain stream. Goal: below 50 ms per rebuild.
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pevent.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/maudiocollector.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiopart.h"
#include "sequencer/model/audio/maudiostreammaker.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/pclipaudio.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "tests/model/edit/onetrackproject.h"

#include <benchmark/benchmark.h>

namespace {

constexpr int32 kCollectorBenchEvents = 10000;
constexpr int32 kCollectorBenchGroup = 4;
constexpr double kCollectorBenchRate = 44100.0;

// Audio that only answers its length: the collector reads no frames.
class CollectorBenchAudio : public PClipAudio {
public:
    FOBJECT_TYPE(CollectorBenchAudio, PClipAudio)
    CmObject* clone() const override { return new CollectorBenchAudio; }
    int64 getFrameCount() const override { return int64(kCollectorBenchRate) * 36000; }
    float getSampleRate() const override { return float(kCollectorBenchRate); }
    int32 getChannelCount() const override { return 2; }
    int32 getSampleSize() const override { return 24; }
    int32 countFiles() const override { return 1; }
    FNPath* getFilePath(int32) const override { return nullptr; }
    bool setFilePath(int32, const FNPath&) override { return false; }
    bool fileExists(int32) const override { return true; }
    bool isBeingWritten() const override { return false; }
    bool isRecording() const override { return false; }
    bool deleteFiles(bool) override { return false; }
    IMediaAttributes* getFileAttributes() const override { return nullptr; }
    const char16* getFileUID(int32) const override { return u""; }
    void setFileUID(int32, const char16*) override {}
    FObject* getSource() const override { return const_cast<CollectorBenchAudio*>(this); }
    PClipAudio* copyRange(int64, int64) const override { return nullptr; }
    bool updateFrameCount() override { return false; }
    void flush() override {}
};

class CollectorBenchStream : public CmObject {
public:
    FOBJECT_TYPE(CollectorBenchStream, CmObject)
    CmObject* clone() const override { return new CollectorBenchStream; }
};

class CollectorBenchMaker : public MAudioStreamMaker {
public:
    FObject* makeVolumeCurveStream(FObject*, int64, const MInterpolator*, int64) override {
        return new CollectorBenchStream;
    }
    FObject* makeCrossfadeStream(FObject*, int64, const MInterpolator*, int32, FObject*, int64,
                                 const MInterpolator*, int32, int32, float) override {
        return new CollectorBenchStream;
    }
};

MTrackEvent* makeCollectorBenchTrack(MDataNode* node) {
    auto* track = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 1));
    auto* event = new MAudioTrackEvent(node, track);
    track->release();
    return event;
}

struct CollectorBenchTrack : OneTrackProject {
    CollectorBenchTrack() : OneTrackProject(&makeCollectorBenchTrack) {
        auto* audio = new CollectorBenchAudio;
        clip = new PAudioClip(static_cast<PClipAudio*>(audio));
        audio->release();
        auto* setting = new MAutoFadeSetting;
        setting->flags = MAutoFadeSetting::kAllFades;
        setting->fadeLength = 0.01;
        setting->setFadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
        setting->setCrossfadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setCrossfadeOutCurve(makeLinearFadeOutCurve(1.0));
        static_cast<MAudioTrackEvent*>(track)->setAutoFadeSetting(setting);

        MAudioPartEvent* part = nullptr;
        for (int32 i = 0; i < kCollectorBenchEvents; ++i) {
            const int32 group = i / kCollectorBenchGroup;
            const int32 take = i % kCollectorBenchGroup;
            const double groupStart = 10.0 * group;
            MDataNode* node = trackNode;
            double start = groupStart + 1.5 * take;
            if (group % 5 == 4) {
                // This group lies in a part of its own, from the group's start on.
                if (take == 0) {
                    part = new MAudioPartEvent(u"Part", TTimeDomain());
                    part->setStart(groupStart);
                    part->setLength(9.0);
                    part->setPriority(1 << 20);
                    trackNode->addEvent(part);
                }
                node = part->getDataNode();
                start -= groupStart;
            }
            auto* event = new MAudioEvent(clip);
            event->setStart(start);
            event->setLength(4.0 * kCollectorBenchRate);
            event->setOffset(kCollectorBenchRate * (group % 100));
            event->setLane(take);
            event->setPriority(take);
            node->addEvent(event);
            if (take == 0) {
                previous = event;
            } else if (take == 1) {
                previous->setFadeInLength(0.05 * kCollectorBenchRate);
                MAudioEvent::linkCrossfade(previous, event);
                event->setFadeOutLength(0.2 * kCollectorBenchRate);
            }
        }
    }
    ~CollectorBenchTrack() { clip->release(); }

    PAudioClip* clip = nullptr;
    MAudioEvent* previous = nullptr;
};

void collectTrack(benchmark::State& state) {
    CollectorBenchTrack project;
    CollectorBenchMaker maker;
    if (state.range(0)) MAudioStreamMaker::install(&maker);
    int64 segments = 0;
    for (auto _ : state) {
        PEventQueue queue;
        MAudioCollector collector(MAudioCollector::kRestrictedPlayback);
        collector.collectTrack(project.track, queue, true);
        collector.finish();
        state.PauseTiming();
        // The queue's segments go outside the timing, as the track lets the old queue go after
        // the swap.
        segments = 0;
        while (PEvent* segment = queue.popFront()) {
            segment->release();
            ++segments;
        }
        state.ResumeTiming();
    }
    MAudioStreamMaker::install(nullptr);
    state.counters["segments"] = double(segments);
    state.SetLabel(state.range(0) ? "10^4 events, maker" : "10^4 events, plain streams");
}

} // namespace

BENCHMARK(collectTrack)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);
BENCHMARK_MAIN();
