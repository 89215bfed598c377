// The process context of the root: the per-block record for plug-ins and the play-segment
// lists behind it.
#include "sequencer/audio/graph/tree/pluxprocesscontext.h"

#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/time/conversion/itimetransformer.h"
#include "sequencer/model/time/conversion/teternaltoprojecttransformer.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/ttempotrack.h"
#include "sequencer/model/time/transport/itransportdevice.h"
#include "sequencer/model/time/transport/tgtransport.h"

#include <atomic>
#include <cmath>
#include <mutex>

namespace {

// 480 ticks per quarter note.
constexpr double kTicksPerQuarter = 480.0;
// Scales tick positions to the quarter notes the context carries: 960 ticks times this factor is
// 2.0 quarters.
constexpr double kTickFactor = 1.0 / kTicksPerQuarter;
constexpr int32 kSegmentListCount = 5;
// Segments are fetched for the span of 3 s around the position, again when it moved by 1.5 s.
constexpr double kSegmentReach = 3.0;
// Half of the reach, so the fetched span still extends on both sides when the next refresh falls
// due. A list fetched at 10 s covers 7 s to 13 s and serves until the position leaves 8.5 s to
// 11.5 s.
constexpr double kSegmentRefreshDistance = 1.5;
// A span differs when warping changes it by this many seconds.
constexpr double kWarpTolerance = 0.0001;
// Pieces a list holds without growing.
constexpr int32 kSegmentCapacity = 64;
// The sample period the context assumes until a block gives it one.
constexpr double kInitialSamplePeriod = 1.0 / 44100.0;

// The header spells this state as a plain number; the build breaks here if the two drift apart,
// because fillProcessContext skips warping on exactly this value.
static_assert(kPlayStateCountedAsPlaying == TGTransport::Located);

// Types 6 and 7 get the drop flag. Type 6 is in the pull-down set below as well, so it ends up
// with both flags, while 7 gets only this one.
bool isDropFrameType(int32 type) {
    return type == 6 || type == 7;
}

bool isPullDownType(int32 type) {
    return type == 4 || type == 6 || type == 12 || type == 13 || type == 14;
}

} // namespace

// The five play-segment lists (pieces of project time with their eternal offset), the one the
// block road reads, the sample period of the last block, and the transport state the main
// thread copies for realtime readers.
struct PluxSegmentLists {
    TTimePieceList lists[kSegmentListCount];
    // Index into lists, -1 until the first refresh; while it is negative, warpTime hands its input
    // back unchanged.
    std::atomic<int32> activeList{-1};
    // Readers inside warpTime (the audio thread and the slaves).
    std::atomic<int32> busy{0};
    // The preloader and the main thread's resume both refill lists: one at a time, so that
    // neither refills a list the other is filling nor moves the active list under it.
    std::mutex refreshing;
    // Far from any position at or after zero, so the first refresh never fails the distance test.
    double lastSegmentTime = -1000.0;
    int32 lastChangeCount = -1;
    // The cycle length in seconds as the last block computed it; contextForPlugin needs it beside
    // the quarter-note bounds in the context to wrap the sample position too.
    std::atomic<double> cycleLength{0.0};
    std::atomic<double> samplePeriod{kInitialSamplePeriod};
    // Both locators are in seconds, already converted on the main thread, so a block only loads
    // two numbers.
    std::atomic<double> leftLocator{0.0};
    std::atomic<double> rightLocator{0.0};
    // The project's time offset; the block converts it into frames of the current frame rate.
    std::atomic<double> timeOffsetSeconds{0.0};

    PluxSegmentLists() {
        for (auto& list : lists) list.resize(kSegmentCapacity);
        for (auto& list : lists) list.removeAll();
    }
};

// Each step feeds the next: the warped seconds give the ticks, and the ticks give tempo, bar and
// clock. The state bits are gathered in a local and stored last. The continuous time and the chord
// are not written, and no flag announces them.
double fillProcessContext(PluxProcessContext& context, const PluxTransportView& view, double rate,
                          double period, bool running, int64 systemTime, int64 position,
                          double (*warp)(void*, double), void* warpTarget) {
    TTempoTrack* tempoMap = view.tempoMap;
    if (!tempoMap) return 0.0;
    (void)period;

    context.sampleRate = rate;
    context.systemTime = systemTime;
    context.projectTimeSamples = position;
    uint32 state = 0;
    const bool countedAsPlaying = view.playState == kPlayStateCountedAsPlaying;
    if (countedAsPlaying || running) state |= PluxProcessContext::kPlaying;
    if (view.cycleOn) state |= PluxProcessContext::kCycleActive;
    if (view.recording) state |= PluxProcessContext::kRecording;

    // A rate of zero gives second 0 instead of a division by zero.
    double seconds = rate > 0.0 ? static_cast<double>(position) / rate : 0.0;
    if (!countedAsPlaying && warp) {
        const double warped = warp(warpTarget, seconds);
        // Rewritten only when the warp moved the position. An unmoved one keeps its exact sample
        // number, which a round trip through seconds and the truncating cast could lower by one.
        if (warped != seconds) {
            context.projectTimeSamples = static_cast<int64>(warped * rate);
            seconds = warped;
        }
    }

    // Must follow the warp: tempo, bar and music position all derive from these ticks and have to
    // describe project time, not engine time.
    const double ticks = tempoMap->timeToPosition(seconds);
    context.projectTimeMusic = ticks * kTickFactor;
    context.tempo = tempoMap->getTempoAtPosition(ticks);

    // The locators go straight through the tempo map, without the warp that the position takes.
    context.cycleStartMusic = tempoMap->timeToPosition(view.leftLocator) * kTickFactor;
    context.cycleEndMusic = tempoMap->timeToPosition(view.rightLocator) * kTickFactor;
    const double cycleLength = view.rightLocator - view.leftLocator;
    // Adding works like an or here because none of these bits has been set before; adding a flag a
    // second time would carry into the next bit.
    state += PluxProcessContext::kSystemTimeValid | PluxProcessContext::kProjectTimeMusicValid |
             PluxProcessContext::kTempoValid | PluxProcessContext::kCycleValid;

    TBarInfo bar;
    // Without a bar, both valid bits stay clear and the signature fields keep what the record held
    // before, so a reader has to look at the bits first.
    if (view.signatureMap && view.signatureMap->getBarInfo(ticks, bar)) {
        context.timeSigNumerator = bar.numerator;
        context.timeSigDenominator = bar.denominator;
        context.barPositionMusic = static_cast<double>(bar.barStart) * kTickFactor;
        state += PluxProcessContext::kTimeSigValid | PluxProcessContext::kBarPositionValid;
    }

    // Rounds to the nearest whole rate: 29.97 becomes 30, and 23.976 becomes 24. The flags below
    // tell such rates from the true whole ones.
    context.frameRate.framesPerSecond = static_cast<uint32>(std::trunc(view.framesPerSecond + 0.5));
    uint32 frameFlags = 0;
    if (isDropFrameType(view.frameRateType)) frameFlags |= PluxFrameRate::kDropRate;
    if (isPullDownType(view.frameRateType)) frameFlags |= PluxFrameRate::kPullDownRate;
    context.frameRate.flags = frameFlags;

    const double subframes = view.timeOffsetFrames * PluxProcessContext::kSubframesPerFrame;
    // The cast truncates, so the value is first nudged away from zero: one frame that arrives as
    // 79.99999 through rounding error becomes 80 rather than 79, and -79.99999 becomes -80.
    context.smpteOffsetSubframes =
        static_cast<int32>(subframes < 0.0 ? subframes - 0.0001 : subframes + 0.0001);

    const double clockTicks = std::trunc(ticks / 24.0) * 24.0;
    context.samplesToNextClock = static_cast<int32>(std::trunc(
        tempoMap->positionToTime(clockTicks) * rate - static_cast<double>(context.projectTimeSamples)));

    state += PluxProcessContext::kClockValid | PluxProcessContext::kSmpteValid;
    context.state = state;
    return cycleLength;
}

// The struct is defined in this file, so its creation and deletion stay here, where the type is
// complete.
void PluxProcessRoot::createSegmentLists() {
    segments = new PluxSegmentLists;
}

void PluxProcessRoot::destroySegmentLists() {
    delete segments;
    // The other methods test this pointer: once it is null, warpTime returns its input and the
    // refreshes do nothing.
    segments = nullptr;
}

int32 PluxProcessRoot::getActiveSegmentList() const {
    return segments ? segments->activeList.load(std::memory_order_acquire) : -1;
}

// Does the time conversions ahead of the blocks, called from applyPendingResumes and
// buildFirstSegments. Relaxed stores are enough because no other data is published through these
// values.
void PluxProcessRoot::refreshTransportState() {
    if (!segments) return;
    TGTransport* transport = TGTransport::getTransport();
    if (!transport) return;
    segments->leftLocator.store(transport->getLeftLocator().convertTo(gSecondsDomain),
                                std::memory_order_relaxed);
    segments->rightLocator.store(transport->getRightLocator().convertTo(gSecondsDomain),
                                 std::memory_order_relaxed);
    segments->timeOffsetSeconds.store(ITransportDevice::projectTimeOffset().convertTo(gSecondsDomain),
                                      std::memory_order_relaxed);
}

// Gathers the transport's state into a view and lets fillProcessContext rebuild the root's record
// from it; process calls this before any unit runs. When the transport, the lists or the tempo map
// is missing, the record of the block before stays.
void PluxProcessRoot::updateProcessContext(double rate, double period, bool running, int64 systemTime,
                                           int64 position) {
    TGTransport* transport = TGTransport::getTransport();
    if (!transport || !segments) return;
    // Opened before the track pointers are read and held to the end of the method, since the view
    // takes no reference on the tracks.
    FReadSection reading;
    PluxTransportView view;
    view.tempoMap = transport->getTempoTrack();
    view.signatureMap = transport->getSignatureTrack();
    view.playState = transport->getState();
    view.cycleOn = transport->isCycleEnabled();
    view.recording = transport->isRecording();
    view.leftLocator = segments->leftLocator.load(std::memory_order_relaxed);
    view.rightLocator = segments->rightLocator.load(std::memory_order_relaxed);
    view.frameRateType = transport->getFrameRateType();
    view.framesPerSecond = TTimeDomain::getFramesPerSecond(view.frameRateType);
    // Seconds times frame rate: an offset of 2 s at 25 frames per second is 50 frames, which
    // fillProcessContext turns into 4000 subframes.
    view.timeOffsetFrames =
        segments->timeOffsetSeconds.load(std::memory_order_relaxed) * view.framesPerSecond;
    if (!view.tempoMap) return;
    // A period of zero is not stored, so contextForPlugin keeps working with the last usable one.
    if (period > 0.0) segments->samplePeriod.store(period, std::memory_order_relaxed);
    // Captures nothing, which lets it convert to the plain function pointer; the root travels as
    // the warp target instead.
    auto warp = [](void* target, double seconds) {
        return static_cast<PluxProcessRoot*>(target)->warpTime(seconds);
    };
    const double cycleLength =
        fillProcessContext(processContext, view, rate, period, running, systemTime, position, warp, this);
    segments->cycleLength.store(cycleLength, std::memory_order_relaxed);
}

// Maps engine seconds to project seconds through the active list. A piece from 10 to 12 with
// offset 5 covers engine seconds 15 to 17, so 16 becomes 11. Both ends are inclusive and the first
// match wins; a time that no piece covers is returned as it came.
double PluxProcessRoot::warpTime(double seconds) {
    if (!segments) return seconds;
    // Marked busy before the list is chosen, so that refreshSegments never refills it meanwhile.
    segments->busy.fetch_add(1);
    double result = seconds;
    const int32 active = segments->activeList.load();
    if (active >= 0) {
        TTimePieceList& list = segments->lists[active];
        for (int32 i = 0; i < list.total(); ++i) {
            const TTimePiece& piece = list.at(i);
            if (piece.start + piece.offset <= seconds && seconds <= piece.end + piece.offset) {
                result = seconds - piece.offset;
                break;
            }
        }
    }
    // Release order keeps the list reads above from sinking below the decrement: a refresh that
    // sees zero may refill a list.
    segments->busy.fetch_sub(1, std::memory_order_release);
    return result;
}

// Compares the span's length before and after warping. Two points in the same piece shift alike
// and the difference cancels out; only a span whose ends shift differently is reported.
bool PluxProcessRoot::isWarpedSpan(double a, double b) {
    return std::fabs((warpTime(b) - warpTime(a)) - (b - a)) >= kWarpTolerance;
}

void PluxProcessRoot::refreshSegments(double seconds) {
    if (!segments) return;
    std::lock_guard<std::mutex> guard(segments->refreshing);
    refreshSegmentsLocked(seconds);
}

// Fills the list after the active one and then switches to it. The caller must hold the refreshing
// mutex.
void PluxProcessRoot::refreshSegmentsLocked(double seconds) {
    // Gives up without asking hasChanged or touching lastSegmentTime, so a later call still finds
    // the refresh due. A reader that arrives after this check takes the active list, not the one
    // being filled.
    if (segments->busy.load() != 0) return;
    TEternalToProjectTransformer* transformer = TEternalToProjectTransformer::getGlobal();
    const bool changed = transformer && transformer->hasChanged(segments->lastChangeCount);
    if (!changed && std::fabs(segments->lastSegmentTime - seconds) <= kSegmentRefreshDistance) return;
    const int32 active = segments->activeList.load(std::memory_order_acquire);
    // Goes round the lists: -1 leads to 0 at the start, and 4 leads back to 0. A list just
    // replaced is not refilled until four refreshes later.
    const int32 next = (active + 1) % kSegmentListCount;
    TTimePieceList& list = segments->lists[next];
    list.removeAll();
    // Without a transformer the list stays empty, and warpTime then leaves every time unchanged.
    // The span begins no earlier than zero: at 1 s it runs from 0 to 4.
    if (transformer)
        transformer->split(std::max(0.0, seconds - kSegmentReach), seconds + kSegmentReach, gSecondsDomain,
                           list);
    // Comes after the fill, so that a reader which picks up the new index finds a complete list.
    segments->activeList.store(next);
    segments->lastSegmentTime = seconds;
}

void PluxProcessRoot::buildFirstSegments() {
    if (!segments) return;
    refreshTransportState();
    const double rate = sampleRate > 0.0 ? sampleRate : 44100.0;
    // The audio thread does not process now: the list is built at once, whatever moved.
    std::lock_guard<std::mutex> guard(segments->refreshing);
    segments->lastSegmentTime = -1000.0;
    // Calls the locked variant directly: refreshSegments would take the same non-recursive mutex
    // again. Passing true asks for the timer's current position even while it is not locked.
    refreshSegmentsLocked(static_cast<double>(getSamplePosition(true)) / rate);
}

// Copies the block's record and moves it by timeOffset seconds. A stopped context or a zero offset
// gives the plain copy.
void PluxProcessRoot::contextForPlugin(PluxProcessContext& out, double timeOffset) const {
    out = processContext;
    if (!(out.state & PluxProcessContext::kPlaying) || timeOffset == 0.0) return;
    const double a = processContext.projectTimeMusic;
    // Seconds to quarters at the block's tempo: 0.5 s at 120 is one quarter. The tempo is taken as
    // constant over the offset.
    double b = a + timeOffset * processContext.tempo / 60.0;
    double offset = timeOffset;
    if (out.state & PluxProcessContext::kCycleActive) {
        const double startSamples = timer ? static_cast<double>(timer->getStartPosition()) : 0.0;
        const double period =
            segments ? segments->samplePeriod.load(std::memory_order_relaxed) : kInitialSamplePeriod;
        const double startQuarters = startSamples * period * processContext.tempo / 60.0;
        // Wraps only when the shift leaves the cycle from inside it and the cycle ends after the
        // start position. With a cycle from 4 to 8 at tempo 120, a position of 7.5 and an offset
        // of 0.5 s, 8.5 becomes 4.5.
        if (b > processContext.cycleEndMusic && a >= processContext.cycleStartMusic &&
            a <= processContext.cycleEndMusic && processContext.cycleEndMusic > startQuarters) {
            b -= processContext.cycleEndMusic - processContext.cycleStartMusic;
            // The same wrap in seconds, so that samples and quarters agree: in the example, 0.5 s
            // minus the 2 s cycle moves the sample position back by 1.5 s.
            offset -= segments ? segments->cycleLength.load(std::memory_order_relaxed) : 0.0;
        }
    }
    out.projectTimeSamples += static_cast<int64>(offset * processContext.sampleRate);
    out.projectTimeMusic = b;
    const double numerator = processContext.timeSigNumerator;
    if (processContext.barPositionMusic > b)
        out.barPositionMusic = processContext.barPositionMusic - numerator;
    else if (b > processContext.barPositionMusic + numerator)
        out.barPositionMusic = processContext.barPositionMusic + numerator;
}
