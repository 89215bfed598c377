/*
 * Writes channel input to a main output and to the split buffers in one kernel call per channel,
 * with an optional mute, peak meter or volume ramp. Each process method opens the block with
 * beginSplitBlock, hands forEachChannel a lambda holding the per-channel work, and closes pending
 * fades once the channels are done. The volume variants carry the gain reached at the end of one
 * block into the next as its ramp start, so it may only advance after the channel loop. Peaks
 * travel from the block to the reader through an array of atomics sized by setArrangements.
 */
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"

#include <cmath>

CMOBJECT_REGISTER(PluxOpChannelVolumeSplitter, PluxOpChannelSplitter, 0)
CMOBJECT_REGISTER(PluxOpChannelVuSplitter, PluxOpChannelSplitter, 0)
CMOBJECT_REGISTER(PluxOpChannelVuVolumeSplitter, PluxOpChannelVuSplitter, 0)

namespace {

// The largest magnitude of a block.
float peakOf(int32 count, const float* samples) {
    // std::fmax returns the other operand when one is NaN, so a NaN sample leaves the running peak
    // as it was. An empty block gives 0.
    float peak = 0.0f;
    for (int32 i = 0; i < count; ++i) peak = std::fmax(peak, std::fabs(samples[i]));
    return peak;
}

} // namespace

//------------------------------------------------------------------------------------------------
// PluxOpChannelVolumeSplitter

PluxOpChannelVolumeSplitter::PluxOpChannelVolumeSplitter(const String& name, int32 splitCount)
    : PluxOpChannelSplitter(name, splitCount) {}

// Atomics have no copy constructor, so the two switches are read through their accessors. The
// current volume is copied along with the target, and a copy continues from the same ramp
// position.
PluxOpChannelVolumeSplitter::PluxOpChannelVolumeSplitter(const PluxOpChannelVolumeSplitter& other)
    : PluxOpChannelSplitter(other), volume(other.volume), muted(other.isMuted()),
      muteSplits(other.isMutingSplits()) {}

void PluxOpChannelVolumeSplitter::startProcessing() {
    // An inactive splitter keeps its volume and split gains untouched.
    if (!isActive()) return;
    PluxOpChannelSplitter::startProcessing();
    volume.current = getTargetVolume();
    if (!isMuted()) return;
    // Starting at 0 means a muted channel has nothing to fade out in its first block. The split
    // gains follow only when the splits are muted too; a later unmute then fades them up from 0.
    volume.current = 0.0f;
    if (isMutingSplits())
        for (SplitRecord& split : splitRecords) split.currentGain = 0.0f;
}

void PluxOpChannelVolumeSplitter::endSetup() {
    PluxOpChannelSplitter::endSetup();
    volume.current = getTargetVolume();
}

bool PluxOpChannelVolumeSplitter::process() {
    const bool pending = beginSplitBlock();
    const bool isMutedNow = isMuted();
    // The split setting matters only while muted. Both switches are held in locals so that every
    // channel and the closing fade call act on the same state.
    const bool splitsMuted = isMutedNow && isMutingSplits();
    const float start = volume.current;
    const float target = isMutedNow ? 0.0f : getTargetVolume();
    // The ramp step per sample. If subBlockPeriod is 1/64, going from 1.0 to 0.0 gives -0.015625
    // for each of 64 samples. With start equal to target the step is 0 and the kernel applies a
    // constant gain.
    const float increment = (target - start) * static_cast<float>(subBlockPeriod);
    forEachChannel(
        pending, splitsMuted, [&](int32, float* input, float* output, bool used, const Distribution& list) {
            // A channel that nobody uses and that has no splits in its list costs no kernel call.
            // Every channel gets the same start and increment, which keeps the volume equal across
            // channels.
            if (used || list.count > 0)
                distributor().distributeAndScale(blockSize, subBlockSize, input, output, list.buffers,
                                                 list.gains, list.increments, list.count, start, increment);
        });
    // Must follow the channel loop, where start stands for the old value. The next block then
    // begins at the target and has step 0 until the target or mute changes.
    volume.current = target;
    if (pending) {
        // The closing call has to match the splitsMuted flag given to forEachChannel above.
        if (splitsMuted)
            finishMutedFades();
        else
            finishFades();
    }
    return true;
}

//------------------------------------------------------------------------------------------------
// PluxOpChannelVuSplitter

PluxOpChannelVuSplitter::PluxOpChannelVuSplitter(const String& name, int32 splitCount)
    : PluxOpChannelSplitter(name, splitCount) {}

PluxOpChannelVuSplitter::PluxOpChannelVuSplitter(const PluxOpChannelVuSplitter& other)
    : PluxOpChannelSplitter(other), peakCount(other.peakCount), metering(other.isMetering()) {
    // A copy gets its own zeroed peaks and does not take over the other's readings. At least one
    // element is allocated, so the pointer is non-null even with a peakCount of 0.
    peakValues = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(std::max(peakCount, 1)));
}

void PluxOpChannelVuSplitter::setMetering(bool on) {
    for (int32 i = 0; i < peakCount; ++i)
        peakValues[static_cast<size_t>(i)].store(0.0f, std::memory_order_relaxed);
    metering.store(on, std::memory_order_relaxed);
}

float PluxOpChannelVuSplitter::getPeakValue(int32 channel) const {
    if (channel < 0 || channel >= peakCount) return 0.0f;
    return peakValues[static_cast<size_t>(channel)].load(std::memory_order_relaxed);
}

// The exchange reads and clears in one atomic step. With a separate load and store, a peak raised
// between the two would be wiped unread.
float PluxOpChannelVuSplitter::takePeakValue(int32 channel) {
    if (channel < 0 || channel >= peakCount) return 0.0f;
    return peakValues[static_cast<size_t>(channel)].exchange(0.0f, std::memory_order_relaxed);
}

void PluxOpChannelVuSplitter::storePeak(int32 channel, float peak) {
    if (channel < 0 || channel >= peakCount) return;
    std::atomic<float>& value = peakValues[static_cast<size_t>(channel)];
    // With 0.5 stored, a peak of 0.3 ends the loop at once without a store, while 0.7 replaces it.
    // A NaN peak compares false and is never stored.
    float seen = value.load(std::memory_order_relaxed);
    // A reader's exchange between the load and the store makes the compare fail; the loop then
    // raises the fresh 0.
    while (peak > seen && !value.compare_exchange_weak(seen, peak, std::memory_order_relaxed)) {
    }
}

bool PluxOpChannelVuSplitter::setArrangements(const ASpeakerArrangement& input,
                                              const ASpeakerArrangement& output) {
    const ASpeakerArrangement* current = getInputArrangement(0);
    // Taken by value before the base call, which may change the arrangement the pointer leads to;
    // comparing through the pointer afterwards could compare the new arrangement with itself.
    const ASpeakerArrangement before = current ? *current : ASpeakerArrangement();
    PluxOpChannelSplitter::setArrangements(input, output);
    current = getInputArrangement(0);
    // An unchanged arrangement keeps the array, and with it the peaks not yet read.
    if (peakValues && current && before == *current && peakCount == inputChannelCount) return true;
    peakCount = inputChannelCount;
    // make_unique value-initialises: every peak starts at 0.
    peakValues = std::make_unique<std::atomic<float>[]>(static_cast<size_t>(std::max(peakCount, 1)));
    return true;
}

bool PluxOpChannelVuSplitter::process() {
    const bool pending = beginSplitBlock();
    const bool meter = isMetering();
    forEachChannel(
        pending, false, [&](int32 i, float* input, float* output, bool used, const Distribution& list) {
            // Metering takes this path even for a channel without splits or consumer, because the
            // kernel delivers the peak as part of the copy.
            if (meter) {
                float peak = 0.0f;
                distributor().distributeAndCopy(blockSize, subBlockSize, input, output, list.buffers,
                                                list.gains, list.increments, list.count, &peak);
                storePeak(i, peak);
            } else if (list.count > 0 && output == input) {
                // Running in place, the main output already holds the samples, so only the splits
                // are written.
                distributor().distribute(blockSize, subBlockSize, input, list.buffers, list.gains,
                                         list.increments, list.count);
            } else if (list.count > 0) {
                // Start 1 with step 0 makes the main output a plain copy, made in the same pass as
                // the splits.
                distributor().distributeAndScale(blockSize, subBlockSize, input, output, list.buffers,
                                                 list.gains, list.increments, list.count, 1.0f, 0.0f);
            } else if (used && output != input) {
                (*bufferKernel)->floatScaler().scale(blockSize, input, output, 1.0f);
            }
        });
    if (pending) finishFades();
    return true;
}

//------------------------------------------------------------------------------------------------
// PluxOpChannelVuVolumeSplitter

PluxOpChannelVuVolumeSplitter::PluxOpChannelVuVolumeSplitter(const String& name, int32 splitCount)
    : PluxOpChannelVuSplitter(name, splitCount) {}

void PluxOpChannelVuVolumeSplitter::startProcessing() {
    if (!isActive()) return;
    PluxOpChannelVuSplitter::startProcessing();
    volume.current = getTargetVolume();
}

void PluxOpChannelVuVolumeSplitter::endSetup() {
    PluxOpChannelVuSplitter::endSetup();
    volume.current = getTargetVolume();
}

// Meters first and scales second within each channel, so the peak is the level before the volume.
bool PluxOpChannelVuVolumeSplitter::process() {
    const bool pending = beginSplitBlock();
    const bool meter = isMetering();
    const float start = volume.current;
    const float target = getTargetVolume();
    const float increment = (target - start) * static_cast<float>(subBlockPeriod);
    // Both ends are tested because a ramp may leave or reach 1. From 0.5 to 1.0 this block must
    // still scale; the next one runs from 1.0 to 1.0 and may skip.
    const bool notUnity = start != 1.0f || target != 1.0f;
    forEachChannel(
        pending, false, [&](int32 i, float* input, float* output, bool used, const Distribution& list) {
            // Has to come before the kernel call: when output and input are the same buffer,
            // scaling overwrites the samples to be measured.
            if (meter) storePeak(i, peakOf(blockSize, input));
            // At unity, without splits and in place, the output is already right and the channel
            // is skipped.
            if (notUnity || list.count > 0 || (output != input && used))
                distributor().distributeAndScale(blockSize, subBlockSize, input, output, list.buffers,
                                                 list.gains, list.increments, list.count, start, increment);
        });
    volume.current = target;
    if (pending) finishFades();
    return true;
}
