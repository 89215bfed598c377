// The real "Timer" thread runs the transport through the project's own tempo and signature
// tracks while the main thread edits them through their write accessors and converts times
// through musical domains bound to them. Run under ThreadSanitizer this shows that the engine's
// conversions on the Timer thread (its musical position, musical timers, the musical locators of
// the cycle) race with no edit on the main thread; AddressSanitizer sees the destruction of the
// running engine touch nothing freed.
#include "sequencer/base/objects/updatehandler.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mrootupdater.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/model/time/tempo/mtempoevent.h"
#include "sequencer/model/time/tempo/mtempotrackevent.h"
#include "sequencer/model/time/tempo/mtempotracknode.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <cstring>
#include <memory>
#include <pthread.h>
#include <thread>

namespace {

bool onTimerThread() {
    char name[16] = {};
    pthread_getname_np(pthread_self(), name, sizeof name);
    return std::strcmp(name, "Timer") == 0;
}

// Counts the cycle's wraps; every call comes from the Timer thread.
class WrapCounter : public ITransport {
public:
    bool start() override { return true; }
    bool stop() override { return true; }
    bool locate(const TTime&) override { return true; }
    void setLocators(const TTime&, const TTime&) override {}
    bool didJump() override {
        wraps.fetch_add(1);
        return true;
    }
    std::atomic<int32> wraps{0};
};

// A musical timer whose handler converts on the Timer thread through the engine's maps and
// through domains in ticks and bars made on the main thread over the same tracks.
class ConvertingTimer : public ITransportTimer {
public:
    ConvertingTimer(TGTransport& engine, const TTimeDomain& ticks, const TTimeDomain& bars)
        : engine(engine), ticksDomain(ticks), bars(bars) {}

    void onTimer(int32, double ticks) override {
        if (!onTimerThread()) elsewhere.fetch_add(1);
        int32 numerator = 0;
        const int32 denominator = engine.getSignatureAt(static_cast<int32>(ticks), numerator);
        const double seconds = engine.ticksToSeconds(ticks);
        const double bar = TTimeDomain::convert(gSecondsDomain, bars, seconds);
        const double inTicks = TTimeDomain::convert(gSecondsDomain, ticksDomain, seconds) +
                               TTimeDomain::convert(bars, ticksDomain, bar);
        const double tempo = engine.getTempoAtTicks(ticks);
        // The main thread may publish new maps between two conversions, so a round trip need
        // not come back; every answer must still be a sound one.
        if (numerator < 1 || denominator < 1 || !(bar >= 0.0) || !std::isfinite(inTicks) || !(tempo > 0.0))
            wrong.fetch_add(1);
        fired.fetch_add(1);
    }

    std::atomic<int32> fired{0};
    std::atomic<int32> elsewhere{0};
    std::atomic<int32> wrong{0};

private:
    TGTransport& engine;
    const TTimeDomain& ticksDomain;
    const TTimeDomain& bars;
};

// Where the engine's cycle ends, in ticks: bar 1 of 4/4 to its second beat.
constexpr double kCycleStart = 1920.0;
constexpr double kCycleEnd = 2400.0;

// The main thread's edits, one kind per round: tempo events inserted, moved and removed, a
// signature added and removed, rehearsal mode switched. The tempo before the cycle's end stays
// 120 in both modes, so that the cycle keeps its seconds and wraps whatever the edits do after
// it; the Timer thread's conversions still read the whole map.
class TrackEditor {
public:
    TrackEditor(MTempoTrackEvent* tempo, MSignatureTrackEvent* signature)
        : tempo(tempo), signature(signature) {}

    void edit(int32 round) {
        switch (round % 4) {
        case 0: {
            MAccessor* writer = tempo->getTempoNode()->newAccessor(MAccessor::kWrite);
            if (writer->count() < 6)
                writer->insert(
                    new MTempoEvent(kCycleEnd + 480.0 * (round % 17), float(90 + round % 90), round % 2));
            else if (MEvent* last = writer->at(writer->count() - 1); last && writer->remove(last))
                last->release();
            writer->release();
            break;
        }
        case 1: {
            MAccessor* writer = tempo->getTempoNode()->newAccessor(MAccessor::kWrite);
            if (writer->count() > 1) {
                MEvent* moved = writer->at(1 + round % (writer->count() - 1));
                if (moved && writer->remove(moved)) {
                    moved->setStart(kCycleEnd + 240.0 * (round % 29));
                    writer->insert(moved);
                }
            }
            writer->release();
            break;
        }
        case 2:
            if (round % 8 == 2) {
                signature->addSignature(
                    new MTimeSignatureEvent(1 + round % 3, int16(2 + round % 4), round % 16 == 2 ? 8 : 4));
            } else {
                MListAccessor writer(signature->getSignatureNode(), MAccessor::kWrite);
                writer.next();
                while (MEvent* later = writer.next())
                    if (writer.remove(later)) later->release();
            }
            break;
        default:
            if (round % 12 == 3) tempo->setRehearsalTempo(round % 24 == 3 ? 120.0f : 150.0f);
            if (round % 24 == 3 || round % 24 == 15) tempo->setRehearsalMode(!tempo->isRehearsalMode());
            break;
        }
    }

private:
    MTempoTrackEvent* tempo;
    MSignatureTrackEvent* signature;
};

TEST(TGTransportTimerThread, convertsThroughTheProjectTracksWhileTheMainThreadEditsThem) {
    auto* root = new MRoot;
    auto* tempo = new MTempoTrackEvent(120.0f);
    MSignatureTrackEvent* signature = MSignatureTrackEvent::createWithDefault();
    root->setTempoTrack(tempo);
    root->setSignatureTrack(signature);
    const TTimeDomain ticks(tempo, signature, TTimeDomain::kMusicalTicks);
    const TTimeDomain bars(tempo, signature, TTimeDomain::kMusicalBars);

    auto engine = std::make_unique<TGTransport>();
    WrapCounter wraps;
    ConvertingTimer timer(*engine, ticks, bars);
    engine->addTransportListener(&wraps);
    engine->setTempoSignatureTracks(tempo, signature);
    engine->setTimeFormat(TTimeDomain::kMusicalBars);
    ASSERT_NE(engine->addTimer(&timer, 1, 240.0, 0, false), nullptr);
    ASSERT_TRUE(engine->startClock());
    // A cycle of one quarter note (half a second at 120), so that it wraps several times; the
    // engine keeps its locators in ticks and re-derives their seconds when the map changes.
    engine->setLocators(TTime(ticks, kCycleStart), TTime(ticks, kCycleEnd));
    engine->setCycle(true);
    engine->locate(TTime(ticks, kCycleStart));
    engine->start();

    TrackEditor editor(tempo, signature);
    const auto begin = std::chrono::steady_clock::now();
    double checksum = 0.0;
    int32 wrongOnMain = 0;
    for (int32 round = 0; std::chrono::steady_clock::now() - begin < std::chrono::seconds(2); round++) {
        editor.edit(round);
        const double now = engine->getPositionSeconds();
        const double atTicks = tempo->timeToPosition(now);
        TBarInfo info;
        if (!signature->getBarInfo(atTicks, info) || info.numerator < 1) wrongOnMain++;
        if (std::fabs(tempo->positionToTime(atTicks) - now) > 1e-6) wrongOnMain++;
        checksum += TTimeDomain::convert(gSecondsDomain, bars, now) + engine->getMusicalPosition();
        checksum += TTimeDomain::convert(bars, gSecondsDomain, 1.0 + round % 5);
        checksum += TTimeDomain::convert(ticks, gSecondsDomain, 480.0 * (round % 9));
        if (round % 16 == 0) {
            // What the idle step does: the root's update pass, then the deferred notifications,
            // among them the tempo track's change that re-derives the musical locators.
            root->getUpdater()->deliverChanges();
            UpdateHandler::instance()->deliverDeferedChanges(nullptr);
            // What a change of the tempo map asks of the engine: locators again from their ticks.
            engine->reapplyMusicalLocators();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(wrongOnMain, 0);
    EXPECT_TRUE(std::isfinite(checksum));
    EXPECT_GT(timer.fired.load(), 0);
    EXPECT_EQ(timer.elsewhere.load(), 0) << "musical timers fire on the Timer thread";
    EXPECT_EQ(timer.wrong.load(), 0);
    EXPECT_GT(wraps.wraps.load(), 0) << "the cycle ran on the Timer thread";
    engine->reapplyMusicalLocators();
    EXPECT_DOUBLE_EQ(engine->getLeftLocator().convertTo(gSecondsDomain), tempo->positionToTime(kCycleStart));
    EXPECT_DOUBLE_EQ(engine->getRightLocator().convertTo(gSecondsDomain), tempo->positionToTime(kCycleEnd));

    // Destroyed with its clock running: no tick may reach the engine afterwards.
    engine->removeTransportListener(&wraps);
    engine.reset();
    root->setTempoTrack(nullptr);
    root->setSignatureTrack(nullptr);
    FReclaimer::synchronize();
    tempo->release();
    signature->release();
    root->release();
}

} // namespace
