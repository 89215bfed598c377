// `PluxOpDelay`: a sample delay on bus 0, one ring per channel. The bypass uses it to keep a
// bypassed operator's latency, the patchers to compensate latencies between paths.
//
// The output trails the input by exactly `getDelay` samples, whatever the block size: each ring
// holds block size + delay samples; a block of input is written at the write position and a
// block read at the read position, both wrapping, and both advance one block per block. Input
// and output bus 0 always have the same speakers (the common speakers of what is asked for, in
// the input's order).
//
// Made, configured and destroyed on the main thread while the engine is suspended; rings are
// allocated only then. `process` runs on the block thread: no allocation, lock or I/O.
#pragma once

#include "sequencer/audio/graph/operators/pluxoperator.h"

#include <memory>

class DspBufferKernel;

class PluxOpDelay : public PluxOperator {
public:
    CMOBJECT_CLASS(PluxOpDelay, PluxOperator)

    // Without busses, delay 0 (the registered creator's delay).
    explicit PluxOpDelay(const String& name = String());
    // The longest delay in samples (about 95 s at 44.1 kHz, 11 s at 384 kHz): a longer one, as a
    // plug-in may report for its latency, is cut to it, so that every ring stays one allocation
    // of a size the allocator can hold.
    static constexpr int32 kMaxDelaySamples = 1 << 22;

    // Sets the block size, then both arrangements of bus 0 to arrangement; the delay is bounded
    // to 0 .. kMaxDelaySamples.
    PluxOpDelay(const String& name, const ASpeakerArrangement& arrangement, int32 delaySamples,
                int32 blockSize);
    // Every setting; rings of its own, zeroed.
    PluxOpDelay(const PluxOpDelay& other);
    PluxOpDelay& operator=(const PluxOpDelay&) = delete;
    ~PluxOpDelay() override;

    CmObject* clone() const override { return new PluxOpDelay(*this); }

    // Rebuilds zeroed rings when the delay changes (the delayed material is dropped). Bounded to
    // 0 .. kMaxDelaySamples.
    void setDelay(int32 samples);
    int32 getDelay() const { return delaySamples; }
    // Frees the rings, sets input and output bus 0 to their arrangements again keeping every
    // wire, and builds new zeroed rings; answers the arrangement type of output bus 0.
    int32 rebuildKeepingConnections();

    // Adds one channel to input and output bus 0 (the next free speaker type), keeping every
    // wire, and makes all rings anew (zeroed); answers the new speaker type.
    int32 addPin();

    // For an owner that runs the delay in place over its own buffers (the bypass): channel j
    // of bus 0 reads and writes buffer, with the flag as input and output flag. Main thread,
    // in the owner's connect pass; nothing outside the channels or without tables.
    void bindInPlace(int32 channel, float* buffer, bool active);

    // The ring length (block size + delay) and the positions, for tests.
    int32 getRingLength() const { return ringLength; }
    int32 getReadPosition() const { return readPosition; }
    int32 getWritePosition() const { return writePosition; }

    // --- operator overrides ---

    // Always true.
    bool process() override;
    // The node behaviour, then new rings when the block size changed.
    void setBlockSize(int32 blockSize, int32 subBlockSize) override;
    // The node behaviour, then every ring zeroed.
    void stopProcessing() override;
    // Both busses take the common speakers of input and output; when those differ from the
    // current input arrangement, the rings are made anew. Always true.
    bool setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) override;
    // Bus 0 only: whether the consumer of the output with the same speaker uses it.
    bool isInputUsed(int32 bus, const ASpeakerProperty& speaker) override;
    // Bus 0 only: whether the source of the input with the same speaker produces it.
    bool isOutputProduced(int32 bus, const ASpeakerProperty& speaker) override;

private:
    void freeRings();
    // One ring pointer per channel of bus 0 (rings not yet made).
    void allocateRingArray();
    // ringLength = block + delay; every ring new and zeroed; read = block, write = 0. Nothing
    // without the ring array.
    void rebuildRings();

    int32 writePosition = 0;
    int32 readPosition = 0;
    int32 delaySamples = 0;
    int32 ringLength = 0;
    // One ring per channel of bus 0, 16-byte aligned; null while the delay has no busses.
    float** rings = nullptr;
    int32 ringCount = 0;
    std::unique_ptr<DspBufferKernel> kernel;
};
