// `PluxBlockProcessor`: the plug-in side of an effect operator's processor (`IPluxBlockProcessor`)
// over the processor holder of one plug-in instance: the set-up, activation, latency, tail and
// input busses go to the holder; each block binds the holder's process data to the operator's
// buffers of the current ring slot and runs the masked process call.
//
// Channel binding per block: an input channel that reads the root's shared silence buffer, or
// that the operator does not have, reads the holder's own silent buffer (cleared before each call
// that binds it); an output channel that writes the root's scratch buffer, or that the operator
// does not have, writes the holder's own discard buffer. So a plug-in that works in place never
// writes into memory another plug-in reads, on any realtime worker thread. A block longer than
// the holder's own buffers is cut to their length.
//
// Holds one reference on the holder. Main thread but for processMasked and flushParameters,
// which run on the block thread and allocate nothing, lock nothing and call no system function.
#pragma once

#include "sequencer/audio/graph/operators/ipluxblockprocessor.h"
#include "sequencer/base/objects/fobject.h"

class PluxAudioComponent;

class PluxBlockProcessor : public CmObject, public IPluxBlockProcessor {
public:
    FOBJECT_TYPE(PluxBlockProcessor, CmObject)

    // References the holder (which may be null: then nothing processes).
    explicit PluxBlockProcessor(PluxAudioComponent* holder);
    ~PluxBlockProcessor() override;
    PluxBlockProcessor(const PluxBlockProcessor&) = delete;
    PluxBlockProcessor& operator=(const PluxBlockProcessor&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }

    bool setupProcessing(int32 processMode, int32 maxSamples, double sampleRate) override;
    void setActive(bool on) override;
    void setProcessing(bool on) override;
    int32 getLatencySamples() override;
    int32 getTailSamples() override;
    int32 countInputBusses() override;
    bool isAuxiliaryInput(int32 index) override;
    int32 countOutputBusses() override;
    bool hasPresentationLatency() override;
    bool setPresentationLatency(int32 direction, int32 bus, int32 samples) override;
    bool prepareBuffers() override;
    void processMasked(PluxOperator& op, PluxBlockRequest& request) override;
    void flushParameters(PluxBlockRequest& request) override;

    PluxAudioComponent* getHolder() const { return holder; }

private:
    void bindChannels(PluxOperator& op);

    PluxAudioComponent* holder;
};
