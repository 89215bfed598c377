// `IPluxBlockProcessor`: what an effect operator asks of the plug-in processor it runs: the
// processing set-up, activation, latency, tail and input busses on the main thread; each block's
// buffers and process call, and the parameter-only call, on the block thread. The plug-in hosting
// implements it over its processor holder (the operator lies below that area and sees the plug-in
// only through this interface and the lists of the plug-in boundary).
//
// Buffers: `prepareBuffers` sizes the processor's tables after its busses; from then on every
// channel the operator gives no buffer of its own reads the processor's own silent input buffer or
// writes its own discard buffer, never the root's shared silence or scratch buffer, so that a
// plug-in that works in place dirties no other's input. `processMasked` binds the channels to the
// operator's buffers of the current ring slot before it runs the block.
//
// The operator holds one reference. Block-thread calls must not allocate, lock or call the system.
#pragma once

#include "sequencer/base/objects/fobject.h"

class IPluxEventList;
class IPluxParameterChanges;
class PluxOperator;
struct PluxProcessContext;

// One block as the operator hands it over: the samples, the silent input busses (bit n = input
// bus n), the lists of the block, the block's process context (the operator's record, valid for
// the call; null: none) and, answered by the processor, the output busses it reported silent
// (bit n = output bus n).
struct PluxBlockRequest {
    int32 numSamples = 0;
    uint32 inputSilence = 0;
    uint32 outputSilence = 0;
    IPluxEventList* inputEvents = nullptr;
    IPluxEventList* outputEvents = nullptr;
    IPluxParameterChanges* inputParameterChanges = nullptr;
    IPluxParameterChanges* outputParameterChanges = nullptr;
    const PluxProcessContext* processContext = nullptr;
};

class IPluxBlockProcessor : public FUnknown {
public:
    // {A1A78965-3DBA-4BE5-AEED-9B81FC932183}
    static constexpr TUID iid = makeTUID(0xA1A78965, 0x3DBA4BE5, 0xAEED9B81, 0xFC932183);

    // The process modes of the set-up.
    enum ProcessMode : int32 { kRealtime = 0, kOffline = 2 };

    // --- main thread, while the operator's unit does not process ---

    // Sends the set-up for 32-bit samples; true when the plug-in takes it.
    virtual bool setupProcessing(int32 processMode, int32 maxSamples, double sampleRate) = 0;
    virtual void setActive(bool on) = 0;
    virtual void setProcessing(bool on) = 0;
    // Samples, 0 or more.
    virtual int32 getLatencySamples() = 0;
    virtual int32 getTailSamples() = 0;
    // The plug-in's audio input busses, and whether input bus index is an auxiliary one.
    virtual int32 countInputBusses() = 0;
    virtual bool isAuxiliaryInput(int32 index) = 0;
    // The plug-in's audio output busses.
    virtual int32 countOutputBusses() = 0;
    // Whether the plug-in takes the latency at which its output is presented, and the hand-over
    // (direction 0 input, 1 output; bus index; samples, negative when the output comes early);
    // false when the plug-in has no such interface or refuses.
    virtual bool hasPresentationLatency() = 0;
    virtual bool setPresentationLatency(int32 direction, int32 bus, int32 samples) = 0;
    // Sizes the tables after the plug-in's busses; every channel reads the own silent buffer or
    // writes the own discard buffer until a block binds it. False when nothing can process.
    virtual bool prepareBuffers() = 0;

    // --- block thread ---

    // Binds the channels to the operator's current buffers (the root's silence and scratch
    // buffers and channels the operator lacks to the processor's own) and runs one block.
    virtual void processMasked(PluxOperator& op, PluxBlockRequest& request) = 0;
    // The parameter changes of the request alone: no samples, no busses.
    virtual void flushParameters(PluxBlockRequest& request) = 0;

protected:
    ~IPluxBlockProcessor() = default;
};
