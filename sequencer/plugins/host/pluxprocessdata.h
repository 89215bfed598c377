// `PluxProcessData`: the host's process-data record of one plug-in processor, with the bus buffer
// tables sized from what the plug-in's component reports about its audio busses.
//
// Its first 80 bytes are the process data a plug-in's `process` reads (`Plux::ProcessData`); the
// owner-private part follows. `prepare` rebuilds both tables when the bus layout, the sample size
// or the block-size kind changed, else it only clears the silence flags; with a block size above
// 0 every channel gets a sample buffer of the record's own, with 0 (how the host prepares) the
// channel pointers stay null for the host to fill.
//
// Each record also owns the silent input buffer its unconnected input channels read, sized on the
// main thread (`sizeSilentInput`). A processor that works in place writes into its inputs, so a
// silent buffer shared by several processors, or one never cleared, would carry one plug-in's
// output into another's input, also across realtime worker threads: here each processor has its
// own, and `clearBoundSilentInput` zeroes it before each process call in which it is bound. The
// channel's silence bit is bit (channel mod 32). In the same way each record owns the buffer its
// unconnected output channels write into and nobody reads (`bindDiscardOutput`), so that two
// processors on different realtime worker threads never write the same memory.
//
// What a plug-in reports is range-checked before a table is sized: a negative count or more than
// kMaxBusses busses count as none, and a bus whose channel count is negative or above kMaxChannels (the bits
// of a speaker arrangement) stays empty, as one whose information the plug-in does not give.
//
// Not reference counted; owned by the processor holder. `prepare`, `unprepare` and
// `sizeSilentInput` run on the main thread and never while a process call uses the record (the
// owner keeps them apart); `bindSilentInput` and `clearBoundSilentInput` allocate nothing and may
// run on the realtime thread.
#pragma once

#include "sequencer/plugins/sdk/ipluxinterfaces.h"

class PluxProcessData : public Plux::ProcessData {
public:
    static constexpr int32 kMaxBusses = 128;
    static constexpr int32 kMaxChannels = 64;

    PluxProcessData();
    ~PluxProcessData();
    PluxProcessData(const PluxProcessData&) = delete;
    PluxProcessData& operator=(const PluxProcessData&) = delete;

    // Makes the tables fit the component; always true.
    bool prepare(IPluxComponent* component, int32 blockSize, int32 sampleSize);
    // Frees both tables, every owned sample buffer and the silent input buffer.
    void unprepare();
    bool needsReallocation(IPluxComponent* component, int32 blockSize, int32 sampleSize) const;
    // Builds the table of one direction; answers the number of busses (nothing allocated for 0 or
    // fewer).
    int32 createBuffers(IPluxComponent* component, Plux::AudioBusBuffers*& table, int32 direction,
                        int32 blockSize);
    void destroyBuffers(Plux::AudioBusBuffers*& table, int32& count);

    // Sizes this record's silent input buffer and its discard output buffer for blocks of up to
    // maxSamples samples of the sample size code, cleared; false (buffers unchanged) for a size
    // below 1. Main thread.
    bool sizeSilentInput(int32 maxSamples, int32 sampleSize);
    int32 getSilentInputSamples() const { return silentSamples; }
    // Points an input channel at the silent buffer and marks it silent (bit channel mod 32); false
    // when the bus or channel does not exist, the buffer was never sized, or the record owns the
    // channel buffers.
    bool bindSilentInput(int32 bus, int32 channel);
    // Points an output channel at the discard buffer; false as bindSilentInput.
    bool bindDiscardOutput(int32 bus, int32 channel);
    // Zeroes the first numSamples samples of the silent buffer when a channel is bound to it.
    void clearBoundSilentInput(int32 numSamples);
    const void* getSilentInput() const { return silentInput; }
    const void* getDiscardOutput() const { return discardOutput; }

    bool getOwnsBuffers() const { return ownsBuffers; }

private:
    bool ownsBuffers = false;
    bool silentBound = false;
    int32 silentSamples = 0;
    int32 silentSampleBytes = 4;
    void* silentInput = nullptr;
    void* discardOutput = nullptr;
};
static_assert(offsetof(Plux::ProcessData, processContext) + sizeof(void*) == 80);
