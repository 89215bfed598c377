// The channel's meters: the peaks its process channel measures on the realtime side become the
// levels, maxima, overall level, peak hold and clip indicator that the mixer windows show.
//
// A reading is shown when it is heard, not when it is taken: each is stamped with the time at
// which it leaves the outputs (the tap's latency after the read) and waits in a small queue per
// meter channel until the display pass reaches that time. Between reads a held level decays.
//
// The process channel keeps, per meter channel, the largest peak since the last read and hands it
// over exchanged for 0, so a peak (or a clip) of any block between two passes is shown.
//
// Main thread only; the display pass runs at display rate, never faster than every 25 ms.
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/scheduling/pluxprocesstimer.h"
#include "sequencer/mixer/engine/channels/pluxchannel.h"
#include "sequencer/mixer/engine/levels/pluxmixervalues.h"
#include "sequencer/ui/values/uintvalue.h"
#include "sequencer/ui/window/core/uiclock.h"

#include <algorithm>
#include <deque>
#include <vector>

struct PLUXChannel::MeterState {
    struct Reading {
        float level = 0.f;
        double displayTime = 0.0; // ns
    };
    struct Hold {
        float held = 0.f;
        std::deque<Reading> queue;
    };
    std::vector<Hold> holds;
};

namespace {

// A decayed level below this shows as silence.
constexpr float kSilentLevel = 1e-7f;
// An input channel clips just below full scale: its converters cannot pass 1.0 itself.
constexpr float kInputClipLevel = 0.99999994f;
constexpr float kClipLevel = 1.f;

double tickNanoseconds(int64 extraMilliseconds = 0) {
    return (static_cast<double>(uiclock::tickCount()) + static_cast<double>(extraMilliseconds)) * 1e6;
}

float levelOf(UValue* value) {
    return value ? static_cast<UFloatValue*>(value)->getValueFloat() : 0.f;
}

void setLevel(UValue* value, float level) {
    if (value) static_cast<UFloatValue*>(value)->setValueFloat(level);
}

// The engine's time stands still or jumped: what is queued was not heard.
bool engineTimerBreak() {
    PluxProcessTimer* timer = PluxProcessTimer::getProcessTimer();
    return timer && (timer->isWaitingForStart() || timer->isSyncLost());
}

} // namespace

void PLUXChannel::releaseMeterState() {
    delete meterState;
    meterState = nullptr;
}

int32 PLUXChannel::getMeterCount() const {
    return meterCountTarget ? meterCountTarget->getValue() : 0;
}

void PLUXChannel::refreshMeterCount() {
    int32 count = 0;
    if (processChannel) count = processChannel->getTapArrangement().getSpeakerCount();
    count = std::clamp(count, 0, PluxChannelMeterValue::kMaxChannels);
    meterCountTarget->setValue(count);
    channelMeter->setChannelCount(count);
    if (!meterState) meterState = new MeterState;
    meterState->holds.resize(static_cast<size_t>(count));
}

void PLUXChannel::updateMeters(bool hold) {
    const int32 count = getMeterCount();
    if (count <= 0 || !processChannel) return;
    if (!meterState) meterState = new MeterState;
    if (meterState->holds.size() != static_cast<size_t>(count))
        meterState->holds.resize(static_cast<size_t>(count));

    const double now = tickNanoseconds();
    double elapsed = now - lastMeterPoll;
    if (elapsed < 0.0) elapsed = kMeterInterval;
    if (elapsed < kMeterInterval) return;
    const double blockTime = processChannel->getBlockSize() * processChannel->getSamplePeriod() * 1e9;
    if (elapsed < blockTime) return;
    lastMeterPoll = now;
    const double displayTime = processChannel->getMeterTimeOffset() * 1e9 + now;

    float peaks[PluxChannelMeterValue::kMaxChannels] = {};
    const int32 wanted = std::min(count, PluxChannelMeterValue::kMaxChannels);
    processChannel->takeMeterPeaks(peaks, wanted);

    const float decay = std::max(0.f, static_cast<float>(1.0 - meterFallRate * elapsed * 1e-9));
    for (int32 i = 0; i < wanted; ++i) {
        MeterState::Hold& record = meterState->holds[static_cast<size_t>(i)];
        float reading = peaks[i];
        const float decayed = record.held * decay;
        if (decayed > reading) reading = decayed;
        if (reading < kSilentLevel) reading = 0.f;
        record.held = reading;
        record.queue.push_back({reading, displayTime});
    }
    publishMeters(now, hold);
}

void PLUXChannel::publishMeters(double now, bool hold) {
    const int32 count = getMeterCount();
    if (!meterState || channelMeter->count() != count) return;
    const bool timerBreak = engineTimerBreak();
    const float clipLevel = kind == kKindInput ? kInputClipLevel : kClipLevel;
    float overall = 0.f;
    for (int32 i = 0; i < count && static_cast<size_t>(i) < meterState->holds.size(); ++i) {
        UValue* level = channelMeter->getMeter(i);
        UValue* maximum = channelMeter->getMeterMax(i);
        std::deque<MeterState::Reading>& queue = meterState->holds[static_cast<size_t>(i)].queue;
        float shown = levelOf(level);
        while (!queue.empty() && queue.front().displayTime <= now) {
            shown = queue.front().level;
            queue.pop_front();
        }
        if (timerBreak) shown = 0.f;

        if (shown != levelOf(level)) {
            if (!hold)
                setLevel(maximum, 0.f);
            else if (shown > levelOf(maximum))
                setLevel(maximum, shown);
            setLevel(level, shown);
        } else if (!hold) {
            setLevel(maximum, 0.f);
        }
        if (shown > levelOf(peakLevel) && now > peakHoldTime) {
            setLevel(peakLevel, shown);
            if (shown > clipLevel) clipFlag->setValue(1);
        }
        overall = std::max(overall, shown);
    }
    if (overall != levelOf(allMeterLevel)) {
        if (!hold)
            setLevel(allMeterMaxLevel, 0.f);
        else if (overall > levelOf(allMeterMaxLevel))
            setLevel(allMeterMaxLevel, overall);
        setLevel(allMeterLevel, overall);
    }
}

void PLUXChannel::resetMeters(bool levels, bool peak) {
    const int32 count = channelMeter->count();
    for (int32 i = 0; i < count; ++i) {
        UValue* maximum = channelMeter->getMeterMax(i);
        if (levelOf(maximum) > 0.f) setLevel(maximum, 0.f);
        if (levels) setLevel(channelMeter->getMeter(i), 0.f);
    }
    if (levelOf(allMeterMaxLevel) > 0.f) setLevel(allMeterMaxLevel, 0.f);
    if (peak) {
        setLevel(peakLevel, 0.f);
        clipFlag->setValue(0);
        peakHoldTime = tickNanoseconds(kPeakHoldRest);
    }
}
