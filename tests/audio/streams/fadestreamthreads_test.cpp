// Crossfade streams on the disk threads: two loader threads read the crossfade segments of an
// audio track's playback queue while the main thread rebuilds the queue again and again, as
// every edit does. Under ThreadSanitizer (scripts/test --tsan) this shows that the streams share
// nothing unguarded with each other or with the model: each has its own curves and readers, and
// borrows its scratch memory from the locked buffer pool. Without it, that every read delivers
// its frames and every gain is a finite number.
#include "sequencer/audio/streams/acrossfadestream.h"
#include "sequencer/audio/streams/audiobufferpool.h"
#include "sequencer/audio/streams/audioclusterclipaudio.h"
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/maudiotrack.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "tests/model/edit/onetrackproject.h"
#include "tests/support/audio/floatsourcestream.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <thread>
#include <vector>

using namespace streamtesting;

namespace {

constexpr double kThreadsRate = 44100.0;

MAudioTrack* gThreadsTrack = nullptr;

MTrackEvent* makeThreadsAudioTrack(MDataNode* node) {
    gThreadsTrack = new MAudioTrack(nullptr, PDeviceConnection("Mixer", 1));
    return new MAudioTrackEvent(node, gThreadsTrack);
}

class FadeStreamThreads : public testing::Test, protected OneTrackProject {
protected:
    FadeStreamThreads() : OneTrackProject(&makeThreadsAudioTrack), audioTrack(gThreadsTrack) {
        UpdateHandler::instance(true);
        AudioBufferPool::createGlobal();
        AudioClusterClipAudio::install();
        auto* frames = new SharedFloatFrames(int64(kThreadsRate * 8), float(kThreadsRate), [](int64 f) {
            return 0.5f * float(std::sin(0.05 * double(f)));
        });
        PClipAudio* audio = PClipAudio::wrap(frames);
        frames->release();
        clip = new PAudioClip(audio);
        audio->release();
    }
    ~FadeStreamThreads() override {
        clip->release();
        audioTrack->release();
        AudioBufferPool::destroyGlobal();
    }

    // An event of the clip from start seconds, length seconds long, from offset seconds of it.
    void add(double start, double length, double offset) {
        auto* event = new MAudioEvent(clip);
        event->setStart(start);
        event->setLength(length * kThreadsRate);
        event->setOffset(offset * kThreadsRate);
        // The node takes the event over.
        trackNode->addEvent(event);
    }

    void setAutoFades(double length) {
        auto* setting = new MAutoFadeSetting;
        setting->flags = MAutoFadeSetting::kAllFades;
        setting->fadeLength = length;
        setting->setFadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setFadeOutCurve(makeLinearFadeOutCurve(1.0));
        setting->setCrossfadeInCurve(makeLinearFadeInCurve(1.0));
        setting->setCrossfadeOutCurve(makeLinearFadeOutCurve(1.0));
        static_cast<MAudioTrackEvent*>(track)->setAutoFadeSetting(setting);
    }

    int32 crossfadeSegments() {
        int32 n = 0;
        FLockGuard guard(audioTrack->getLock());
        for (PEvent* e = audioTrack->getQueue().first(); e; e = e->nextEvent()) {
            FObject* stream = static_cast<PAudioSegment*>(e)->getStream();
            if (stream && stream->isTypeOf("ACrossfadeStream")) ++n;
        }
        return n;
    }

    MAudioTrack* audioTrack;
    PAudioClip* clip = nullptr;
};

TEST_F(FadeStreamThreads, loadersReadCrossfadesWhileTheQueueIsRebuilt) {
    // Three takes one after another: two automatic crossfades, around 2 s and 4 s.
    add(0.0, 2.0, 0.0);
    add(2.0, 2.0, 2.5);
    add(4.0, 2.0, 1.0);
    setAutoFades(0.02);
    audioTrack->rebuildPlayData();
    ASSERT_EQ(crossfadeSegments(), 2);

    std::atomic<bool> stop{false};
    std::atomic<int32> reads{0};
    std::atomic<int32> failures{0};
    auto loader = [&](double crossfadeAt) {
        AudioEventCache cache;
        std::vector<float> out(512);
        while (!stop.load(std::memory_order_acquire)) {
            PAudioSegment* segment = audioTrack->getEventAt(crossfadeAt, cache);
            if (!segment) continue;
            FObject* object = segment->getStream();
            if (object && object->isTypeOf("ACrossfadeStream")) {
                auto* stream = static_cast<ACrossfadeStream*>(object);
                if (AudioStreamHandle* handle = stream->openDataStream(AudioStream::kAccessorOpenMode)) {
                    for (int64 at = 0; at < stream->getFrameCount(); at += 256) {
                        handle->seek(at);
                        if (handle->read(512, out.data()) != 512) ++failures;
                        for (float sample : out)
                            if (!std::isfinite(sample)) ++failures;
                        ++reads;
                    }
                    handle->close();
                }
            }
            segment->release();
        }
    };
    std::thread first(loader, 2.0);
    std::thread second(loader, 4.0);
    // Each rebuild makes new crossfade streams from the model's curves and swaps them in; the
    // rebuilding goes on until the loaders have read a good many blocks meanwhile.
    for (int32 round = 0; round < 200 || (reads.load() < 400 && round < 100000); ++round) {
        setAutoFades(round % 2 ? 0.02 : 0.03);
        audioTrack->rebuildPlayData();
    }
    stop.store(true, std::memory_order_release);
    first.join();
    second.join();
    EXPECT_EQ(failures.load(), 0);
    EXPECT_EQ(crossfadeSegments(), 2);
}

} // namespace
