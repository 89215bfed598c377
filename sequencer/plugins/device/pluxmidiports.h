// The MIDI ports of a plug-in controller device, one for each event bus of the plug-in:
// `PluxMidiInput` for an event input bus, `PluxMidiOutput` for an event output bus. Both accept
// "midi". A port knows its bus index, channel count, title and on state (off is the port flag
// kPortInactive), and an input its instrument marker and the edit controller it is bound to for
// its bus.
//
// The input takes MIDI events from the threads that deliver events to ports (`receiveEvent`),
// turns their times (seconds) into sample positions at the port's sample rate and keeps them in
// its time queue (pluxeventtimequeue.h), from which the audio thread takes each block's events.
// A note-on with a length is split into the note-on and its note-off. Used events come back
// through the release ring and are released on the idle step, which also delivers the events
// sent with "SendEvent" three seconds late. A transport stop (`flush`) drops the queued note-ons
// and sends the pending note-offs at once, with their note ids. "Reset MIDI" feeds the resetting
// controller messages through `receiveEvent`; note texts reach the plug-in as text records.
//
// The device holds each port with one reference; a port points back at its device without one.
// Main thread, but for `receiveEvent` (the delivering threads) and the audio thread's fetch.
#pragma once

#include "sequencer/mixer/ports/pport.h"
#include "sequencer/plugins/device/ipluxeventconsumer.h"
#include "sequencer/plugins/device/ipluxmidiinputparts.h"
#include "sequencer/plugins/device/pluxeventtimequeue.h"

#include <atomic>
#include <map>
#include <memory>
#include <vector>

class PluxEditController;
class PluxEventList;
class PluxParameterChanges;
class PMidiEvent;

class PluxMidiInput : public PMultiInput {
public:
    CMOBJECT_CLASS(PluxMidiInput, PMultiInput)

    static constexpr const char8* kPortType = "midi";

    PluxMidiInput();
    PluxMidiInput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount);
    // The same bus and title; not bound (the copy's device binds it again).
    PluxMidiInput(const PluxMidiInput& other);
    ~PluxMidiInput() override;
    CmObject* clone() const override { return new PluxMidiInput(*this); }

    static constexpr const char8* kSideKind = "side";
    static constexpr const char8* kVirtualKind = "virtual";

    const char8* getPortType() override { return kPortType; }
    // "side" when the controller marked the port so, else "virtual".
    const char8* getPortSubtype() override { return side ? kSideKind : kVirtualKind; }
    bool getIndex(int32& out) override;

    int32 getBusIndex() const { return busIndex; }
    int32 getChannelCount() const { return channelCount; }
    const String& getTitle() const { return title; }
    void setTitle(const String& text) { title = text; }
    bool isOn() const { return isActive(); }
    void setOn(bool on) { setFlag(kPortInactive, !on); }
    void setSide(bool on) { side = on; }
    // Set for a port of an effect (not of an instrument).
    bool hasInstrumentMarker() const { return instrumentMarker; }
    void setInstrumentMarker(bool on) { instrumentMarker = on; }
    // Binds the port to the edit controller for its bus (a reference kept; null unbinds) and
    // takes that controller's note-expression and key-switch controllers.
    void bindController(PluxEditController* controller, int32 index);
    PluxEditController* getBoundController() const { return controller; }
    // The plug-in changed its note expressions: the port takes its bound controller's
    // note-expression and key-switch controllers again (none without one); the device then tells
    // the desktop "NoteExpressionChanged" with the port under "PPort". Its types are read with
    // the note-expression events. Not referenced: the bound controller keeps them.
    static constexpr const char8* kNoteExpressionChangedMessage = "NoteExpressionChanged";
    static constexpr const char8* kPortAttribute = "PPort";
    void reloadNoteExpressions();
    FUnknown* getNoteExpressionSource() const { return noteExpressionSource; }
    IPluxKeyswitchController* getKeyswitchSource() const { return keyswitchSource; }
    // The controllers the port forwards to (as reloadNoteExpressions takes them).
    void setNoteExpressionSource(FUnknown* source) { noteExpressionSource = source; }
    void setKeyswitchSource(IPluxKeyswitchController* source) { keyswitchSource = source; }

    // The note-expression part (IPluxMidiNoteExpressions::iid) and the key-switch part
    // (IPluxMidiKeyswitches::iid), besides the port's own interfaces.
    tresult queryInterface(const TUID& iid, void** obj) override;
    // The parts without a reference added.
    IPluxMidiNoteExpressions* getNoteExpressions() { return &noteExpressionPart; }
    IPluxMidiKeyswitches* getKeyswitches() { return &keyswitchPart; }

    // --- events ---

    static constexpr const char8* kIdleMessage = "Idle";
    // "SendEvent" with a `PEvent` under "Event": delivered on the first idle step
    // kSendEventDelayMs later, without a time (at the start of the next block).
    static constexpr const char8* kSendEventMessage = "SendEvent";
    static constexpr const char8* kEventAttribute = "Event";
    static constexpr uint32 kSendEventDelayMs = 3000;

    // The answers of receiveEvent.
    enum Receive : int32 {
        kRefused = 0,  // not taken (port off, not a playable MIDI event)
        kQueued = 1,   // queued (or ignored as a kind the port does not deliver)
        kDropped = -1, // taken but dropped: the time queue had no room (see pluxeventtimequeue.h)
    };
    // "SoloOn" and "SoloOff" from a source that solos the port: the instrument's channels are
    // soloed through the solo target its slot installs (consumed with no effect without one).
    // Before a "SoloOff" the port asks its connections with "SoloCount" ("Count" from 0; each
    // source that solos adds one): with 2 or more the solo stays.
    static constexpr const char8* kSoloOnMessage = "SoloOn";
    static constexpr const char8* kSoloOffMessage = "SoloOff";
    static constexpr const char8* kSoloCountMessage = "SoloCount";
    static constexpr const char8* kCountAttribute = "Count";
    class ISoloTarget {
    public:
        virtual void setSoloed(bool on) = 0;

    protected:
        ~ISoloTarget() = default;
    };
    // Not owned; null removes it.
    void setSoloTarget(ISoloTarget* target) { soloTarget = target; }

    // The threads that deliver events; never the audio thread.
    int32 receiveEvent(PEvent* event) override;
    // Main thread: a transport stop, or a source that goes (null: every source).
    void flush(FUnknown* source = nullptr);
    void transportStopped() { flush(nullptr); }
    // The port listens to the application's transport from its construction on (when there is
    // one then), and starts at its sample rate. A stop, heard on the transport's thread, is only marked
    // there; the port's next idle step flushes it on the main thread.
    bool isTransportListener() const;
    bool isStopPending() const { return stopPending.load(std::memory_order_acquire); }
    // Main thread: takes every queued event out and releases it.
    void drainQueue();
    // Main thread: releases what the audio thread handed back and delivers the delayed events
    // that are due at tick now (milliseconds).
    void idle(uint32 now);
    int32 handleMessage(FMessage* message) override;

    // Set by the device from its processing set-up; the queue's times are samples at this rate.
    void setSampleRate(double rate) { sampleRate.store(rate, std::memory_order_relaxed); }
    double getSampleRate() const { return sampleRate.load(std::memory_order_relaxed); }
    // The millisecond clock of "SendEvent" and the idle step; tests give their own (null
    // restores the system's).
    using TickSource = uint32 (*)();
    static void setTickSource(TickSource source);
    static uint32 currentTick();

    // --- the audio thread's side ---

    // Audio thread, once per block: turns the queued events before the block's end into the
    // plug-in's event records (or, with changes, controllers, pressure, bends and program
    // changes into points of the parameters mapped to them). The fetch stops while the list is
    // full: the rest stays queued and goes out at the next block's start with its lateness set.
    // System-exclusive data is not copied: the record points into the event, kept until the
    // next block. Nothing is fetched when the queue's lock is taken.
    bool fillEvents(int32 bus, double startSeconds, double endSeconds, PluxEventList& list,
                    PluxParameterChanges* changes);

    // Numbers of the controller map: 0..127 controllers, then these two.
    static constexpr int32 kMapChannelPressure = 128;
    static constexpr int32 kMapPitchBend = 129;
    static constexpr int32 kMapSize = 130;
    // What the plug-in assigns to MIDI controllers and program changes (by bus and channel).
    class IMidiAssignments {
    public:
        // The parameter assigned to the number (kMapSize numbers) of the channel; false when none.
        virtual bool controllerParameter(int32 bus, int16 channel, int16 number, int32& parameterId) = 0;
        // The program-change parameter of the channel's unit and its step count; false when none.
        virtual bool programParameter(int32 bus, int16 channel, int32& parameterId, int32& stepCount) = 0;

    protected:
        ~IMidiAssignments() = default;
    };
    // Main thread, while the audio thread does not fill: both maps; false without assignments.
    bool updateControllerMaps(IMidiAssignments* assignments, int32 bus);
    bool buildControllerMap(IMidiAssignments* assignments, int32 bus);
    bool buildProgramChangeMap(IMidiAssignments* assignments, int32 bus);
    // -1 when the number has no parameter or the channel no map.
    int32 mappedParameter(int32 channel, int32 number) const;
    int32 countKeptEvents() const { return keptCount; }

    PluxEventTimeQueue& getTimeQueue() { return *timeQueue; }
    PluxEventReleaseRing& getReleaseRing() { return *releaseRing; }
    int64 getLastBlockEnd() const { return lastBlockEnd.load(std::memory_order_acquire); }
    // Audio thread, at the end of a block taken from the queue: events before end come late.
    void blockProcessed(int64 end);
    bool hasProcessed() const { return processed.load(std::memory_order_acquire); }
    int32 countDelayedEvents() const { return static_cast<int32>(delayed.size()); }

private:
    struct Delayed {
        PEvent* event;
        uint32 due;
    };
    // A few note ids per pitch, in the order their note-offs were queued.
    struct NoteIdRing {
        static constexpr int32 kSize = 16;
        int32 ids[kSize];
        int32 first = 0;
        int32 count = 0;
        void push(int32 id);
        int32 pop();
    };
    struct ChannelTables {
        int32 noteIds[128];
        NoteIdRing pendingIds[128];
        std::unique_ptr<int32[]> controllerMap;
        int32 programParameter = 0;
        int32 programCount = 0;
    };
    // One event into its record (or a parameter point); false when nothing was made.
    void convertEvent(PMidiEvent& event, int64 time, int64 start, int64 length, int32 bus,
                      PluxEventList& list, PluxParameterChanges* changes);
    void releaseFromAudio(PEvent* event);
    static constexpr int32 kMaxKept = 2048;

    // Queues one event (its time converted to samples); kDropped when the queue had no room.
    PluxEventTimeQueue::Insert enqueueEvent(PMidiEvent* event, bool offFollows);
    int32 channelIndexOf(int32 channel) const;
    void allocateTables();
    // Releases the queued, handed-back and delayed events.
    void releaseEvents();
    void releaseExpressionValues();

    String title;
    PluxEditController* controller = nullptr;
    FUnknown* noteExpressionSource = nullptr;
    int32 busIndex = 0;
    int32 channelCount = 0;
    bool instrumentMarker = false;
    bool side = false;
    ISoloTarget* soloTarget = nullptr;

    // The parts' work: forwarded with the port's bus index.
    class NoteExpressionPart : public IPluxMidiNoteExpressions {
    public:
        explicit NoteExpressionPart(PluxMidiInput* port) : port(port) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return port->queryInterface(iid, obj);
        }
        uint32 addRef() override { return port->addRef(); }
        uint32 release() override { return port->release(); }
        int32 getNoteExpressionCount(int16 channel) override;
        tresult getNoteExpressionInfo(int16 channel, int32 index,
                                      Plux::NoteExpressionTypeInfo& info) override;
        tresult getNoteExpressionStringByValue(int16 channel, uint32 typeId, double normalized,
                                               char16* string) override;
        tresult getNoteExpressionValueByString(int16 channel, uint32 typeId, const char16* string,
                                               double& normalized) override;
        PluxNoteExpressionValue* getNoteExpressionValue(int16 channel, uint32 typeId) override;
        PluxNoteExpressionValue* makeNoteExpressionValue(int16 channel, uint32 typeId) override;

    private:
        PluxMidiInput* port;
    };
    class KeyswitchPart : public IPluxMidiKeyswitches {
    public:
        explicit KeyswitchPart(PluxMidiInput* port) : port(port) {}
        tresult queryInterface(const TUID& iid, void** obj) override {
            return port->queryInterface(iid, obj);
        }
        uint32 addRef() override { return port->addRef(); }
        uint32 release() override { return port->release(); }
        int32 getKeyswitchCount(int16 channel) override;
        tresult getKeyswitchInfo(int16 channel, int32 index, Plux::KeyswitchInfo& info) override;

    private:
        PluxMidiInput* port;
    };
    NoteExpressionPart noteExpressionPart{this};
    KeyswitchPart keyswitchPart{this};
    IPluxKeyswitchController* keyswitchSource = nullptr;

    IPluxNoteExpressionController* noteExpressions() const;
    // Ordered by channel, then type id; null remembers a failed creation.
    std::map<std::pair<int16, uint32>, PluxNoteExpressionValue*> expressionValues;

    std::unique_ptr<PluxEventTimeQueue> timeQueue{new PluxEventTimeQueue};
    std::unique_ptr<PluxEventReleaseRing> releaseRing{new PluxEventReleaseRing};
    std::unique_ptr<ChannelTables[]> channels;
    // Events whose data a record of the current block points into.
    std::unique_ptr<PEvent* []> kept { new PEvent*[kMaxKept] };
    int32 keptCount = 0;
    std::vector<Delayed> delayed;
    std::atomic<double> sampleRate{48000.0};
    // Seconds of the last block's start, for note-offs of events that come without a time.
    std::atomic<double> blockStartSeconds{0.0};
    std::atomic<int64> lastBlockEnd{0};
    std::atomic<bool> flushed{false};
    std::atomic<bool> processed{false};
    std::atomic<bool> busy{false};
    std::atomic<bool> stopPending{false};

    struct TransportPart;
    std::unique_ptr<TransportPart> transportPart;
    void listenToTransport();
};

// The output port hands each event the plug-in sends on its bus to its event consumer
// (ipluxeventconsumer.h), on the audio thread at the end of the block; an off port or one without
// a consumer drops them.
class PluxMidiOutput : public PMultiOutput {
public:
    CMOBJECT_CLASS(PluxMidiOutput, PMultiOutput)

    static constexpr const char8* kPortType = "midi";

    PluxMidiOutput();
    PluxMidiOutput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount);
    // The same bus, title and consumer (one more reference).
    PluxMidiOutput(const PluxMidiOutput& other);
    // Tells the consumer to disconnect and releases it.
    ~PluxMidiOutput() override;
    CmObject* clone() const override { return new PluxMidiOutput(*this); }

    const char8* getPortType() override { return kPortType; }
    const char8* getPortSubtype() override { return PluxMidiInput::kVirtualKind; }
    bool getIndex(int32& out) override;

    int32 getBusIndex() const { return busIndex; }
    int32 getChannelCount() const { return channelCount; }
    const String& getTitle() const { return title; }
    void setTitle(const String& text) { title = text; }
    bool isOn() const { return isActive(); }
    void setOn(bool on) { setFlag(kPortInactive, !on); }

    // Main thread: the consumer (a reference kept; null removes it). The one it replaces is
    // released once the audio thread no longer hands it an event; it is not told to disconnect.
    void setEventConsumer(IPluxEventConsumer* consumer);
    IPluxEventConsumer* getEventConsumer() const { return eventConsumer.load(); }
    // Audio thread: one event of the port's bus; false when dropped (port off, no consumer).
    bool deliverEvent(const Plux::Event& event, int64 blockStart);

private:
    String title;
    int32 busIndex = 0;
    int32 channelCount = 0;
    std::atomic<IPluxEventConsumer*> eventConsumer{nullptr};
    // Set by the audio thread while it hands an event over.
    std::atomic<bool> delivering{false};
};
