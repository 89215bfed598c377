// The track operator: playback, monitoring and the click-free switch between them.
#include "sequencer/audio/graph/disk/pluxoptrack.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxtrackloop.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"

#include <algorithm>
#include <cstring>

CMOBJECT_REGISTER(PluxOpTrack, PluxOpBus, 0)

namespace {

// The offset that moves a denormal block out of the denormal range.
constexpr float kDenormalOffset = 1e-10f;

enum class SampleClass { kNormal, kNonFinite, kDenormal };

// Sorts a sample by its IEEE 754 fields: an exponent of all ones is infinite or NaN, a zero
// exponent with a non-zero mantissa is denormal. 1e-40f is denormal; 0.0f and -0.0f count as
// normal.
SampleClass classify(float sample) {
    uint32 bits = 0;
    std::memcpy(&bits, &sample, sizeof bits);
    const uint32 exponent = (bits >> 23) & 0xFFu;
    const uint32 mantissa = bits & 0x7FFFFFu;
    if (exponent == 0xFFu) return SampleClass::kNonFinite;
    if (exponent == 0 && mantissa != 0) return SampleClass::kDenormal;
    return SampleClass::kNormal;
}

} // namespace

PluxOpTrack::PluxOpTrack()
    : PluxOpBus(String(), kDefaultBus), mixKernel(new DspMixKernel),
      trackLoop(new PluxTrackLoop(gSecondsDomain)) {}

PluxOpTrack::PluxOpTrack(const String& name, IPluxTrackPlayer* player, PluxOpRecorder* monitorSource)
    : PluxOpBus(name, kTrackBus), player(player), monitorSource(monitorSource), mixKernel(new DspMixKernel),
      trackLoop(new PluxTrackLoop(gSecondsDomain)) {}

// The mix kernel and the track loop are made anew because the destructor deletes both; a shared
// pointer would be deleted twice. The new loop takes over the other's loop handler.
PluxOpTrack::PluxOpTrack(const PluxOpTrack& other)
    : PluxOpBus(other), IPluxTrackTiming(), player(other.player), monitorSource(other.monitorSource),
      freeRun(other.getFreeRun()), monitoring(other.isMonitoring()),
      monitoringWanted(other.isMonitoringWanted()), playbackMuted(other.isPlaybackMuted()),
      playbackMutedWanted(other.isPlaybackMutedWanted()), rampPending(other.isRampPending()),
      fadeInPending(other.isFadeInPending()), monitorBlocked(other.isMonitorBlocked()),
      mixKernel(new DspMixKernel), trackLoop(new PluxTrackLoop(gSecondsDomain)) {
    trackLoop->setLoopHandler(other.trackLoop->getLoopHandler());
}

PluxOpTrack::~PluxOpTrack() {
    delete trackLoop;
    delete mixKernel;
}

tresult PluxOpTrack::queryInterface(const TUID& iid, void** obj) {
    if (!obj) return kInvalidArgument;
    if (iid == IPluxTrackTiming::iid) {
        // The caller receives a reference of its own. The cast matters: the interface is a second
        // base, so its pointer can differ from this, and a void pointer could not be adjusted
        // later.
        addRef();
        *obj = static_cast<IPluxTrackTiming*>(this);
        return kResultOk;
    }
    return PluxOpBus::queryInterface(iid, obj);
}

double PluxOpTrack::getLatencySeconds() {
    // With a sub-block of 64 samples at 48 kHz and no time offset this gives about 1.33 ms.
    return static_cast<double>(getSubBlockSize()) * getSamplePeriod() + getTimeOffset();
}

double PluxOpTrack::setMonitoring(bool on) {
    // Stores the wish and nothing else; process compares it with the state in effect at its next
    // block and starts the fade.
    monitoringWanted.store(on, std::memory_order_release);
    return getTimeOffset() + static_cast<double>(getBlockSize()) * getSamplePeriod();
}

void PluxOpTrack::startProcessing() {
    if (!isActive()) return;
    PluxOpBus::startProcessing();
    // A start takes the requested states without a ramp.
    monitoring.store(isMonitoringWanted(), std::memory_order_release);
    playbackMuted.store(isPlaybackMutedWanted(), std::memory_order_release);
    // A ramp left pending from before would fade out the first block although the states already
    // match.
    rampPending.store(false, std::memory_order_release);
}

int32 PluxOpTrack::countSources() const {
    return monitorSource ? 1 : 0;
}

// countSources depends on this pointer, so a root is asked to rebuild. Without a root only the
// pointer changes.
void PluxOpTrack::setMonitorSource(PluxOpRecorder* source) {
    monitorSource = source;
    if (PluxProcessRoot* root = getProcessRoot()) root->requestRebuild();
}

// A switch takes two blocks. When monitoring is requested during playback, the first block still
// fetches playback, fades it out and then stores the new states; the second passes the monitor
// source and fades it in.
bool PluxOpTrack::process() {
    // The requests are read once: the block that fades out switches to exactly these.
    const bool wantMonitoring = isMonitoringWanted();
    const bool wantMuted = isPlaybackMutedWanted();
    const bool nowMonitoring = isMonitoring();
    if (nowMonitoring != wantMonitoring || isPlaybackMuted() != wantMuted)
        rampPending.store(true, std::memory_order_relaxed);

    bool result = false;
    if (nowMonitoring) {
        // A blocked or missing source gives no signal but leaves a pending fade-in standing, so
        // the first block that passes later still fades in. The playback branches drop the fade-in
        // when they have no signal.
        result = !isMonitorBlocked() && passMonitorSource();
    } else if (isPlaybackMuted()) {
        fadeInPending.store(false, std::memory_order_relaxed);
    } else {
        result = fetchPlayback();
        if (!result) fadeInPending.store(false, std::memory_order_relaxed);
    }

    const int32 ramp = getSubBlockSize();
    // The gain change per sample: a sub-block of 64 gives 1/64, so the gain covers the way between
    // 1 and 0 in 64 samples.
    const float step = ramp > 0 ? 1.0f / static_cast<float>(ramp) : 1.0f;
    if (isRampPending()) {
        // The old signal is ramped before the states change. A silent block has nothing to fade,
        // yet the states still switch.
        if (result) rampOutputs(1.0f, -step);
        monitoring.store(wantMonitoring, std::memory_order_release);
        playbackMuted.store(wantMuted, std::memory_order_release);
        rampPending.store(false, std::memory_order_release);
        fadeInPending.store(true, std::memory_order_release);
    } else if (isFadeInPending() && result) {
        rampOutputs(0.0f, step);
        fadeInPending.store(false, std::memory_order_release);
    }
    // A silent block must not leave the previous block in the buffers for whoever reads them
    // without looking at the result.
    if (!result) clearOutputs();
    return result;
}

// A source that has no buffers still answers true, with the outputs filled with zeros.
bool PluxOpTrack::passMonitorSource() {
    PluxOpRecorder* source = monitorSource;
    const int32 frames = getBlockSize();
    const int32 channels = getOutputChannelCount();
    float* const* outputs = getOutputBuffers(0);
    if (!source || !outputs || frames <= 0) return false;
    const int32 sourceChannels = source->getOutputChannelCount();
    float* const* inputs = source->getOutputBuffers(0);
    DspBufferImpl& dsp = *bufferKernel->implementation;
    for (int32 i = 0; i < channels; ++i) {
        // A source with fewer channels feeds the rest again from its first one on, so a mono
        // recorder feeds every channel.
        const float* in = inputs && sourceChannels > 0 ? inputs[i % sourceChannels] : nullptr;
        // With a two-channel source, outputs 0 to 3 take channels 0, 1, 0, 1. A buffer shared with
        // the source already holds the signal and needs no copy.
        if (in) {
            if (in != outputs[i]) dsp.floatScaler().scale(frames, in, outputs[i], 1.0f);
        } else {
            dsp.floatUtility().fillAlternating(frames, outputs[i], 0.0f);
        }
    }
    return true;
}

bool PluxOpTrack::fetchPlayback() {
    PluxProcessRoot* root = getProcessRoot();
    if (!player || !root) return false;
    if (!root->isRunning() && getFreeRun() == 0) return false;
    const int32 frames = getBlockSize();
    const int32 channels = getOutputChannelCount();
    float* const* outputs = getOutputBuffers(0);
    if (!outputs || frames <= 0 || channels <= 0) return false;

    const int64 start = root->getSamplePosition(false) + getTimeOffsetSamples();
    // The player takes a 16-bit channel count; the limit keeps a larger count from turning
    // negative in the cast.
    if (!player->fill(start, start + frames, static_cast<int16>(std::min<int32>(channels, 32767)), outputs))
        return false;

    DspBufferImpl& dsp = *bufferKernel->implementation;
    // The last sample of channel 0 decides for the whole block. A non-finite one clears the
    // outputs, a denormal one adds the offset to every channel, and either way the block still
    // counts as delivered.
    switch (classify(outputs[0][frames - 1])) {
    case SampleClass::kNonFinite:
        clearOutputs();
        break;
    case SampleClass::kDenormal:
        for (int32 i = 0; i < channels; ++i)
            dsp.floatUtility().addAlternating(frames, outputs[i], kDenormalOffset);
        break;
    case SampleClass::kNormal:
        break;
    }

    // The root made the clock before any block ran, so this never creates it here.
    const PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    if (!timer || !timer->isLocked()) return true;
    // With a position source the block is silenced but still reported as delivered.
    if (timer->hasPositionSource()) {
        clearOutputs();
    } else if (start < timer->getStartPosition()) {
        // Samples before a locked clock's start are not heard yet.
        const int32 early = static_cast<int32>(std::min<int64>(frames, timer->getStartPosition() - start));
        // For a block of 512 from 1000 and a clock start at 1100, the first 100 samples are
        // silenced; a start at 5000 silences all 512. The minimum is taken in 64 bits, so a
        // distant start cannot overflow the cast.
        for (int32 i = 0; i < channels; ++i) dsp.floatUtility().fillAlternating(early, outputs[i], 0.0f);
    }
    return true;
}

void PluxOpTrack::rampOutputs(float start, float increment) {
    const int32 frames = getBlockSize();
    const int32 channels = getOutputChannelCount();
    float* const* outputs = getOutputBuffers(0);
    if (!outputs || frames <= 0) return;
    // Limited to the block, so the ramp length passed on never exceeds the buffer. Each channel is
    // its own input and single target.
    const int32 ramp = std::min(getSubBlockSize(), frames);
    for (int32 i = 0; i < channels; ++i) {
        float* const targets[1] = {outputs[i]};
        mixKernel->implementation->floatDistributor().distribute(frames, ramp, outputs[i], targets, &start,
                                                                 &increment, 1);
    }
}
