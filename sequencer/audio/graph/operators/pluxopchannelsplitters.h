// The three channel splitters of a mixer channel, on `PluxOpChannelSplitter` (see there for the
// splits, their fades and the request generation). Each process distributes one input channel
// to the main output and to every split buffer in one kernel call, each with its own gain ramp.
//
// Threads: the owner sets volumes, mute and metering from the main thread at any time (atomics);
// process reads them once per block on the unit's block thread, and raises the peak values,
// which the owner reads (atomics). No allocation, no lock, no I/O on the block thread.
#pragma once

#include "sequencer/audio/graph/operators/pluxopchannelsplitter.h"

// The volume of a splitter's main output: the owner's target and the block road's current value,
// ramped from one to the other over a sub-block.
struct PluxSplitterVolume {
    std::atomic<float> target{1.0f};
    float current = 1.0f;

    PluxSplitterVolume() = default;
    PluxSplitterVolume(const PluxSplitterVolume& other)
        : target(other.target.load(std::memory_order_relaxed)), current(other.current) {}
};

// `PluxOpChannelVolumeSplitter`: a channel's "pre splitter": its splits are the pre-fader sends,
// and its main output carries the volume with mute. Muted with mute splits on (the start
// setting), the splits fade out too while their destinations keep running silent; with it off
// they keep sounding while the main output fades to 0.
class PluxOpChannelVolumeSplitter : public PluxOpChannelSplitter {
public:
    CMOBJECT_CLASS(PluxOpChannelVolumeSplitter, PluxOpChannelSplitter)

    explicit PluxOpChannelVolumeSplitter(const String& name = String(), int32 splitCount = 0);
    PluxOpChannelVolumeSplitter(const PluxOpChannelVolumeSplitter& other);

    CmObject* clone() const override { return new PluxOpChannelVolumeSplitter(*this); }

    void setTargetVolume(float value) { volume.target.store(value, std::memory_order_relaxed); }
    float getTargetVolume() const { return volume.target.load(std::memory_order_relaxed); }
    float getCurrentVolume() const { return volume.current; }
    void setMuted(bool on) { muted.store(on, std::memory_order_relaxed); }
    bool isMuted() const { return muted.load(std::memory_order_relaxed); }
    void setMuteSplits(bool on) { muteSplits.store(on, std::memory_order_relaxed); }
    bool isMutingSplits() const { return muteSplits.load(std::memory_order_relaxed); }

    // True.
    bool process() override;
    // The splitter's start, then the current volume jumps to the target (0 when muted, and
    // with mute splits every current split gain 0).
    void startProcessing() override;
    // The node's, then current volume = target volume.
    void endSetup() override;

private:
    PluxSplitterVolume volume;
    std::atomic<bool> muted{false};
    std::atomic<bool> muteSplits{true};
};

// `PluxOpChannelVuSplitter`: a channel's "input splitter", "post splitter" and "output
// splitter": measures the input's peak per channel while metering is on.
//
// A peak value is the largest level since the reader last took it: every metered block raises
// it (never lowers it), and `takePeakValue` exchanges it for 0. The meters read far less often
// than blocks run (every 25 ms against a block of 2.7 ms at 96 kHz), so a peak, or a clip, of a
// block between two reads is never lost.
class PluxOpChannelVuSplitter : public PluxOpChannelSplitter {
public:
    CMOBJECT_CLASS(PluxOpChannelVuSplitter, PluxOpChannelSplitter)

    explicit PluxOpChannelVuSplitter(const String& name = String(), int32 splitCount = 0);
    PluxOpChannelVuSplitter(const PluxOpChannelVuSplitter& other);

    CmObject* clone() const override { return new PluxOpChannelVuSplitter(*this); }

    // Zeroes every peak value and stores the flag.
    void setMetering(bool on);
    bool isMetering() const { return metering.load(std::memory_order_relaxed); }
    // The largest peak of input channel i since it was last taken (or metering switched);
    // 0 outside the channels. Leaves it as it is.
    float getPeakValue(int32 channel) const;
    // The same, exchanged for 0 (the meters' read; any thread).
    float takePeakValue(int32 channel);
    int32 countPeakValues() const { return peakCount; }

    // The splitter's, then one zeroed peak value per channel.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // True.
    bool process() override;

protected:
    // Raises peak value i to peak when it is larger (block thread; lock-free).
    void storePeak(int32 channel, float peak);

    std::unique_ptr<std::atomic<float>[]> peakValues;
    int32 peakCount = 0;
    std::atomic<bool> metering{false};
};

// `PluxOpChannelVuVolumeSplitter`: measures the input's peak and applies a volume to the main
// output (no mute).
class PluxOpChannelVuVolumeSplitter : public PluxOpChannelVuSplitter {
public:
    CMOBJECT_CLASS(PluxOpChannelVuVolumeSplitter, PluxOpChannelVuSplitter)

    explicit PluxOpChannelVuVolumeSplitter(const String& name = String(), int32 splitCount = 0);
    PluxOpChannelVuVolumeSplitter(const PluxOpChannelVuVolumeSplitter& other) = default;

    CmObject* clone() const override { return new PluxOpChannelVuVolumeSplitter(*this); }

    void setTargetVolume(float value) { volume.target.store(value, std::memory_order_relaxed); }
    float getTargetVolume() const { return volume.target.load(std::memory_order_relaxed); }
    float getCurrentVolume() const { return volume.current; }

    // True.
    bool process() override;
    // The splitter's start, then the current volume jumps to the target.
    void startProcessing() override;
    // The node's, then current volume = target volume.
    void endSetup() override;

private:
    PluxSplitterVolume volume;
};
