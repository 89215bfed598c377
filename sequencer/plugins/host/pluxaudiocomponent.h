// `PluxAudioComponent`: the host's handle on the processing half of one plug-in instance (an
// object of an "Audio Module Class" class) seen through the interfaces a processor offers. It
// creates the object for a class id, initialises it and records it in the plug-in catalogue,
// and forwards every processing-side request of the host to it: busses and speaker arrangements,
// activation, processing set-up, latency and tail, state and program data, and the realtime
// process calls, translating between the host's objects (`ASpeakerArrangement`, streams, the
// engine's buffer tables) and the plug-in's records.
//
// Plug-in answers are bounded: a bus index is checked against the count the plug-in reports
// before it is passed on, and the process data sizes its tables only from range-checked counts.
//
// Unconnected channels: each holder's process data owns the silent buffer its unconnected inputs
// read and the buffer its unconnected outputs write (sized on the main thread by the processing
// set-up); the silent buffer is cleared before each process call in which it is bound, so a
// plug-in that processes in place never passes its output to another plug-in's input, not even
// to itself in the next block.
//
// A clone shares the plug-in object and its interfaces, each held with a reference of its own;
// the object is terminated when its last holder goes (pluginstance.h).
//
// Threads: creation, initialisation, set-up, state, arrangement and `prepareBuffers` calls run on
// the main thread while the engine does not process this instance; `processMasked`,
// `processMain` and `flushParameters` run on an audio thread, use only the process data and the
// interfaces, allocate nothing and take no lock.
#pragma once

#include "sequencer/audio/graph/tree/pluxprocesscontext.h"
#include "sequencer/plugins/host/pluginstance.h"
#include "sequencer/plugins/host/pluxprocessdata.h"

class ASpeakerArrangement;
class CmArray;
class FComponentRegistry;

// The host's process context record: the plug-in format's process context (112 bytes), zero
// until the engine hands one in with a block.
struct Plux::ProcessContext : PluxProcessContext {};
static_assert(sizeof(Plux::ProcessContext) == sizeof(PluxProcessContext));

// Host-side interfaces a processor may answer besides the processing ones.
// A second process entry and two private calls. {9598D418-A004-48AC-9C6D-8248065B2E5C}
class IPluxProcessExtension : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x9598D418, 0xA00448AC, 0x9C6D8248, 0x065B2E5C);
    virtual double queryValue(int32 a, int32 b, int32 c) = 0;
    virtual tresult call(int32 a, int32 b, int32 c) = 0;
    virtual tresult processExtended(void* record) = 0;

protected:
    ~IPluxProcessExtension() = default;
};
// The latency at which a bus's signal is presented after the plug-in (direction 0 input, 1
// output; samples, negative when it comes early). {309ECE78-EB7D-4FAE-8B22-25D909FD08B6}
class IPluxPresentationLatency : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x309ECE78, 0xEB7D4FAE, 0x8B2225D9, 0x09FD08B6);
    virtual tresult setPresentationLatency(int32 direction, int32 busIndex, int32 samples) = 0;

protected:
    ~IPluxPresentationLatency() = default;
};
// The names of the event busses. {C21577FC-FDA7-48C6-8219-28622198ED8A}
class IPluxEventBusNames : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xC21577FC, 0xFDA748C6, 0x82192862, 0x2198ED8A);
    virtual tresult setEventBusNames(int32 inCount, Plux::String128* inNames, int32 outCount,
                                     Plux::String128* outNames) = 0;

protected:
    ~IPluxEventBusNames() = default;
};
// Presence tests only. {D7296A84-23B1-419C-AAD0-FAA353BB16B7}, {BD386132-4517-4BAD-A324-390BFD297506}
class IPluxBuiltInPanner : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xD7296A84, 0x23B1419C, 0xAAD0FAA3, 0x53BB16B7);

protected:
    ~IPluxBuiltInPanner() = default;
};
class IPluxOptionalFeature : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0xBD386132, 0x45174BAD, 0xA324390B, 0xFD297506);

protected:
    ~IPluxOptionalFeature() = default;
};
// A private call with two arguments. {181A0AF6-A109-47BA-8A6F-7C7C3FF37129}
class IPluxComponentExtension : public FUnknown {
public:
    static constexpr TUID iid = makeTUID(0x181A0AF6, 0xA10947BA, 0x8A6F7C7C, 0x3FF37129);
    virtual tresult call(int32 a, int32 b) = 0;

protected:
    ~IPluxComponentExtension() = default;
};

// What the effect operator hands to a masked process call: the block, its context and lists,
// the input silence mask (bit i mod 32 = input bus i is silent), and the output silence mask it
// receives (bit i mod 32 = output bus i reported silent).
struct PluxMaskedProcessRecord {
    int32 numSamples = 0;
    Plux::ProcessContext* processContext = nullptr;
    IPluxParameterChanges* inputParameterChanges = nullptr;
    IPluxParameterChanges* outputParameterChanges = nullptr;
    IPluxEventList* inputEvents = nullptr;
    IPluxEventList* outputEvents = nullptr;
    uint32 inputSilence = 0;
    uint32 outputSilence = 0;
};

// A process call on the first input and output bus with the caller's channel pointers.
struct PluxMainProcessRecord {
    int32 numInputChannels = 0;
    uint64 inputSilence = 0;
    float** inputChannels = nullptr;
    int32 numOutputChannels = 0;
    uint64 outputSilence = 0;
    float** outputChannels = nullptr;
    int32 numSamples = 0;
    Plux::ProcessContext* processContext = nullptr;
    IPluxParameterChanges* inputParameterChanges = nullptr;
    IPluxParameterChanges* outputParameterChanges = nullptr;
    IPluxEventList* inputEvents = nullptr;
    IPluxEventList* outputEvents = nullptr;
};

class PluxAudioComponent : public PlugInstance {
public:
    CMOBJECT_CLASS(PluxAudioComponent, PlugInstance)

    // The set-up handed over before the first arrangement proposal when none was given yet.
    static constexpr int32 kDefaultMaxSamples = 1024;
    static constexpr double kDefaultSampleRate = 44100.0;

    // The registry creates the object in the form that keeps its module in use, else plainly;
    // null when neither gives one, or gives an object that is no processor component. The
    // registry defaults to the process-wide one.
    static PluxAudioComponent* createByClassID(const FUID& classID, FComponentRegistry* registry = nullptr);

    // Queries the object (which may be null) for its interfaces; calls nothing else.
    explicit PluxAudioComponent(FUnknown* plugObject = nullptr,
                                FComponentDescription* classDescription = nullptr);
    ~PluxAudioComponent() override;
    CmObject* clone() const override { return new PluxAudioComponent(*this); }

    // The instance base's initialise, then the catalogue collects the class from the live
    // processor (once per class), then the process extension is asked for again if missing.
    bool initialize() override;
    // Valid as an instance, with component and processor.
    bool isValid() const override;
    bool getControllerClassID(FUID& classID) const;

    // Busses and arrangements. A count below 0 or above PluxProcessData::kMaxBusses is 0.
    int32 getBusCount(int32 mediaType, int32 direction) const;
    // False for an index outside the plug-in's own count (the plug-in is not asked).
    bool getBusInfo(int32 mediaType, int32 direction, int32 index, Plux::BusInfo& info) const;
    bool activateBus(int32 mediaType, int32 direction, int32 index, bool state);
    bool getInputArrangement(int32 index, ASpeakerArrangement& arrangement) const;
    bool getOutputArrangement(int32 index, ASpeakerArrangement& arrangement) const;
    // Lists of `ASpeakerArrangement` (other entries count as mask 0); the default set-up is handed
    // over first when none was; true when the plug-in accepts.
    bool setArrangements(CmArray* inputs, CmArray* outputs);
    // Lists of `CmString`; always false.
    bool setEventBusNames(CmArray* inputNames, CmArray* outputNames);

    // Set-up and activation.
    bool setupProcessing(const Plux::ProcessSetup& setup);
    void setActive(bool state);
    void setProcessing(bool state);
    int32 getLatency();
    int32 getTailSamples() const;
    // Whether the plug-in takes its presentation latency, and the hand-over: false without the
    // interface, for a bus outside the plug-in's audio busses of that direction, or refused.
    bool hasPresentationLatency() const { return presentationLatency != nullptr; }
    bool setPresentationLatency(int32 direction, int32 busIndex, int32 samples);
    bool isActive() const { return active; }
    bool isSetupDone() const { return setupDone; }

    // State and program data: ok and not implemented count as success; without component or
    // stream true and nothing is called.
    bool getState(IPluxStream* stream);
    bool setState(IPluxStream* stream);
    bool getProgramData(int32 listId, int32 programIndex, IPluxStream* stream);
    bool setProgramData(int32 listId, int32 programIndex, IPluxStream* stream);

    // Buffers and process calls. inputConnections/outputConnections: lists whose entries are
    // `PluxConnectionArrangement`s; inputChannels[i] / outputChannels[i] the channel pointers of
    // bus i (may be null). Unconnected channels use this holder's own silent and discard buffers.
    bool prepareBuffers(CmArray* inputConnections, float** const* inputChannels, CmArray* outputConnections,
                        float** const* outputChannels);
    // Block thread: binds one channel to buffer for the next process calls; null binds this
    // holder's own silent (input) or discard (output) buffer. False for a channel outside the
    // prepared tables or when the process data owns its buffers. Allocates nothing.
    bool bindChannel(int32 direction, int32 bus, int32 channel, float* buffer);
    void processMasked(PluxMaskedProcessRecord& record);
    tresult processMain(PluxMainProcessRecord& record);
    // Block thread: the engine's context of the next process calls that bring none of their own
    // (copied into the holder's record; no allocation).
    void takeProcessContext(const PluxProcessContext& context) {
        static_cast<PluxProcessContext&>(processContext) = context;
    }
    const Plux::ProcessContext& getProcessContext() const { return processContext; }
    tresult flushParameters(PluxMaskedProcessRecord& record, bool withExtras);

    // Other queries.
    bool supportsBuiltInPanner() const;
    bool supportsOptionalFeature() const;
    bool callComponentExtension(int32 a, int32 b);
    double queryExtensionValue(int32 a, int32 b, int32 c);
    bool callExtension4(int32 a, int32 b, int32 c);

    // The interfaces (borrowed), for the controller device and the connection with the controller.
    IPluxComponent* getComponent() const { return component; }
    IPluxAudioProcessor* getProcessor() const { return processor; }
    IPluxConnectionPoint* getConnectionPoint() const { return connectionPoint; }
    // Connects the processor with the other half's connection point; false when either is missing
    // or the plug-in refuses.
    bool connect(IPluxConnectionPoint* other);
    bool disconnect(IPluxConnectionPoint* other);

    const PluxProcessData& getProcessData() const { return processData; }

protected:
    PluxAudioComponent(const PluxAudioComponent& other);

private:
    bool getArrangement(int32 direction, int32 index, ASpeakerArrangement& arrangement) const;
    // Binds the channels of the buses from the connection list, up to the smaller count.
    void bindConnected(CmArray* connections, float** const* channels, Plux::AudioBusBuffers* busses,
                       int32 busCount);

    IPluxComponent* component = nullptr;
    IPluxConnectionPoint* connectionPoint = nullptr;
    IPluxAudioProcessor* processor = nullptr;
    IPluxProgramListData* programListData = nullptr;
    IPluxProcessExtension* processExtension = nullptr;
    IPluxPresentationLatency* presentationLatency = nullptr;
    PluxProcessData processData;
    Plux::ProcessContext processContext{};
    int32 latencyCache = -1;
    uint32 lastInputSilence = 0;
    bool setupDone = false;
    bool active = false;
};
