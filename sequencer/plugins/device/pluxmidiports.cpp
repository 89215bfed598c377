/*
 * Carries MIDI between the application and a plug-in's event busses. On the input side,
 * receiveEvent sorts incoming events into a time queue, and fillEvents takes out those due in a
 * block and turns them into plug-in records or parameter points. Events the audio thread has
 * finished with go through a ring that idle empties, so idle must be called regularly; it also
 * carries out the flush that a transport stop marks. The input further passes note-expression and
 * key-switch queries on to the bound edit controller. The output hands plug-in events to one
 * replaceable consumer.
 */
#include "sequencer/plugins/device/pluxmidiports.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/time/systemclock.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/midi/events/pmidievent.h"
#include "sequencer/mixer/midi/events/pmidireset.h"
#include "sequencer/mixer/midi/events/pscoreevents.h"
#include "sequencer/mixer/midi/events/psysexevent.h"
#include "sequencer/model/time/transport/itransport.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/plugins/device/pluxctrleffect.h"
#include "sequencer/plugins/device/pluxnoteexpressionvalue.h"
#include "sequencer/plugins/device/pluxparamtransfer.h"
#include "sequencer/plugins/host/pluxeditcontroller.h"
#include "sequencer/plugins/sdk/ipluxnoteexpression.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstring>
#include <thread>

CMOBJECT_REGISTER(PluxMidiInput, PMultiInput, 0)
CMOBJECT_REGISTER(PluxMidiOutput, PMultiOutput, 0)

// The port as a listener of the application's transport. The transport calls its listeners on
// its own thread with its listener lock held, and removing the registration takes that lock, so
// no call is still running once the port's destructor has removed it.
struct PluxMidiInput::TransportPart final : ITransport {
    // Making the part does not register it; listenToTransport does that and stores the transport
    // in registeredWith.
    explicit TransportPart(PluxMidiInput& port) : port(port) {}
    ~TransportPart() {
        // The transport that heard the registration may have gone meanwhile.
        if (registeredWith && registeredWith == TGTransport::getTransport())
            registeredWith->removeTransportListener(this);
    }
    bool start() override { return true; }
    // Marks the stop and returns at once, since this runs on the transport's thread. The flush
    // itself is done by the next idle call.
    bool stop() override {
        port.stopPending.store(true, std::memory_order_release);
        return true;
    }
    bool locate(const TTime&) override { return true; }
    void setLocators(const TTime&, const TTime&) override {}

    PluxMidiInput& port;
    TGTransport* registeredWith = nullptr;
};

// A port made this way has its tables but does not listen to the transport, so no stop is marked
// on it.
PluxMidiInput::PluxMidiInput() {
    allocateTables();
}

PluxMidiInput::PluxMidiInput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount)
    : PMultiInput(device, name), busIndex(busIndex), channelCount(channelCount) {
    allocateTables();
    listenToTransport();
}

// The copy takes over the settings, but starts with an empty queue, fresh tables and no bound
// controller. It gets its own registration with the transport, because the original's part refers
// to the original port.
PluxMidiInput::PluxMidiInput(const PluxMidiInput& other)
    : PMultiInput(other), title(other.title), busIndex(other.busIndex), channelCount(other.channelCount),
      instrumentMarker(other.instrumentMarker), side(other.side), sampleRate(other.getSampleRate()) {
    allocateTables();
    listenToTransport();
}

// Without a transport the port stays unregistered and keeps its sample rate.
void PluxMidiInput::listenToTransport() {
    TGTransport* transport = TGTransport::getTransport();
    if (!transport) return;
    // Events may come before the engine ran a block (which then sets the engine's rate): they
    // are placed at the transport's rate, not at a rate the port guessed.
    if (transport->getSampleRate() > 0.) setSampleRate(transport->getSampleRate());
    transportPart.reset(new TransportPart(*this));
    // Stored before the registration, so that the part's destructor knows which transport to
    // leave.
    transportPart->registeredWith = transport;
    transport->addTransportListener(transportPart.get());
}

// Becomes false when the current transport is no longer the one the port registered with. The old
// pointer is compared but not used.
bool PluxMidiInput::isTransportListener() const {
    return transportPart && transportPart->registeredWith &&
           transportPart->registeredWith == TGTransport::getTransport();
}

PluxMidiInput::~PluxMidiInput() {
    // First, so that no stop is marked on a port that goes.
    transportPart.reset();
    releaseEvents();
    // Done while the controller is still bound; the values are detached first, so one that
    // survives elsewhere cannot ask this port again.
    releaseExpressionValues();
    bindController(nullptr, busIndex);
}

bool PluxMidiInput::getIndex(int32& out) {
    out = busIndex;
    return true;
}

// The new holder gains its reference before the old one loses its own. Binding the same controller
// again would otherwise drop its last reference and leave a dead pointer. A null holder unbinds
// the port and clears both sources.
void PluxMidiInput::bindController(PluxEditController* holder, int32 index) {
    if (holder) holder->addRef();
    if (controller) controller->release();
    controller = holder;
    busIndex = index;
    // Taken from the new controller at once (a rebinding after a controller-mapping change must
    // not lose them), read again when the plug-in says they changed, never kept past it.
    reloadNoteExpressions();
}

// No reference is added here for the two interfaces. They are used under the reference held on the
// controller, which is why every rebinding fetches them again.
void PluxMidiInput::reloadNoteExpressions() {
    noteExpressionSource = controller ? controller->getNoteExpression() : nullptr;
    keyswitchSource = controller ? controller->getKeyswitchController() : nullptr;
}

// The two parts are members of the port, so the reference is counted on the port: whoever holds
// one of the interfaces keeps the whole port alive.
tresult PluxMidiInput::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluxMidiNoteExpressions::iid) {
        addRef();
        *obj = static_cast<IPluxMidiNoteExpressions*>(&noteExpressionPart);
        return kResultOk;
    }
    if (iid == IPluxMidiKeyswitches::iid) {
        addRef();
        *obj = static_cast<IPluxMidiKeyswitches*>(&keyswitchPart);
        return kResultOk;
    }
    return PMultiInput::queryInterface(iid, obj);
}

//------------------------------------------------------------------------------------------------
// PluxMidiInput: events

namespace {

// Shared by all input ports. While it is null, currentTick reads the system tick count.
PluxMidiInput::TickSource midiInputTickSource = nullptr;

// The sample at seconds x rate, truncated. The engine hands a block's times over as seconds of
// its integral sample position, and seconds x rate can land a hair below that integer; a bare
// truncation then gave the block a start one sample early and 255 samples of 256, so an event
// on a block's last sample slipped into the next block. A product within the rounding of a
// double of an integer counts as that integer.
int64 midiSampleOf(double seconds, double rate) {
    const double samples = seconds * rate;
    // Both limits are written as negated comparisons, so a product that is not a number ends in
    // the first branch and never reaches the integer cast. Half of the integer range is returned,
    // so a sample offset can still be added without overflow.
    if (!(samples < 9.0e18)) return INT64_MAX / 2;
    if (!(samples > -9.0e18)) return INT64_MIN / 2;
    const double nearest = std::nearbyint(samples);
    // For a product of 255.99999999999997 the tolerance is about 2.6e-10, so the result is 256 and
    // not 255. A product of 255.5 is far outside it and is truncated to 255.
    if (std::fabs(samples - nearest) <= 1e-12 * std::max(1.0, std::fabs(samples)))
        return static_cast<int64>(nearest);
    return static_cast<int64>(samples);
}

// -1 stands for "no id" throughout this code. The flag decides, because the id field alone does
// not show whether an id was given.
int32 noteIdOf(const PMidiEvent& event) {
    return event.hasFlag(PEvent::kHasNoteId) ? event.getId() : -1;
}

// Tells the queue which note an event starts or ends. Other events keep the default description.
PluxEventTimeQueue::Note describeNote(const PMidiEvent& event) {
    PluxEventTimeQueue::Note note;
    const uint8 kind = event.getKind();
    if (kind == PMidiEvent::kNoteOn || kind == PMidiEvent::kNoteOff) {
        // isNoteOff decides here and not the kind alone, as a note-off can also be sent as a
        // note-on with velocity 0.
        note.kind =
            event.isNoteOff() ? PluxEventTimeQueue::Note::kNoteOff : PluxEventTimeQueue::Note::kNoteOn;
        note.channel = static_cast<uint8>(event.getChannel());
        note.pitch = static_cast<uint8>(event.getData1() & 0x7F);
        const int32 id = noteIdOf(event);
        // The queue's description uses 0 for a note without an id, unlike noteIdOf, which uses -1.
        note.noteId = id == -1 ? 0 : id;
    }
    return note;
}

} // namespace

// A full ring gives up its oldest id to make room, so the newest kSize ids survive.
void PluxMidiInput::NoteIdRing::push(int32 id) {
    if (count == kSize) {
        first = (first + 1) % kSize;
        --count;
    }
    ids[(first + count) % kSize] = id;
    ++count;
}

// Returns the ids in the order they were pushed, and -1 when none is left.
int32 PluxMidiInput::NoteIdRing::pop() {
    if (count == 0) return -1;
    const int32 id = ids[first];
    first = (first + 1) % kSize;
    --count;
    return id;
}

// At least one channel is allocated even for a bus without channels, so that index 0 from
// channelIndexOf stays valid. An entry of -1 means that no note id is known for that pitch.
void PluxMidiInput::allocateTables() {
    const int32 n = std::max(1, channelCount);
    channels.reset(new ChannelTables[static_cast<size_t>(n)]);
    for (int32 c = 0; c < n; ++c)
        for (int32 p = 0; p < 128; ++p) channels[c].noteIds[p] = -1;
}

// Null entries are skipped: getNoteExpressionValue also stores the answer for a type the plug-in
// does not have.
void PluxMidiInput::releaseExpressionValues() {
    for (auto& entry : expressionValues)
        if (entry.second) {
            // A value someone else still holds must not reach back into this port.
            entry.second->detachSource();
            entry.second->release();
        }
    expressionValues.clear();
}

// Gives back the references held in four places: the events kept for the last block, the queue,
// the release ring and the delayed events.
void PluxMidiInput::releaseEvents() {
    for (int32 i = 0; i < keptCount; ++i) kept[i]->release();
    keptCount = 0;
    drainQueue();
    releaseRing->releaseAll();
    for (Delayed& entry : delayed) entry.event->release();
    delayed.clear();
}

void PluxMidiInput::setTickSource(TickSource source) {
    midiInputTickSource = source;
}

uint32 PluxMidiInput::currentTick() {
    return midiInputTickSource ? midiInputTickSource() : getTickCount();
}

// A channel above the range falls to the last one: with 4 channels, channel 15 gives index 3. A
// bus with no channels gives 0.
int32 PluxMidiInput::channelIndexOf(int32 channel) const {
    return std::clamp(channel, 0, std::max(1, channelCount) - 1);
}

// Entry for events into the port. kRefused means the event is not for this port or the port is
// inactive, kDropped that the queue had no room or the note-off could not be made, and kQueued
// that it was accepted. The busy flag is cleared on every return by the scope's destructor.
int32 PluxMidiInput::receiveEvent(PEvent* event) {
    struct BusyScope {
        std::atomic<bool>& flag;
        explicit BusyScope(std::atomic<bool>& f) : flag(f) { flag.store(true, std::memory_order_release); }
        ~BusyScope() { flag.store(false, std::memory_order_release); }
    } scope(busy);
    if (!event || !isActive()) return kRefused;
    // Only MIDI events reach the queue; a note change is one whatever its flags say.
    if (!event->isTypeOf("PMidiEvent", true)) return kRefused;
    auto* midi = static_cast<PMidiEvent*>(event);
    if (!event->isTypeOf("PNoteChangeEvent", true) &&
        !(event->hasFlag(PEvent::kMidiEvent) && midi->isMidiMessage()))
        return kRefused;

    midi->resolveStart();
    midi->setLateness(0);

    // A note-on with a known length is split into a note-on and its own note-off. A live note of
    // length 0 is still being held, so its note-off has to come as a separate event; a recorded
    // note of length 0 is split and ends where it starts.
    const bool noteOn = midi->getKind() == PMidiEvent::kNoteOn && midi->getData2() > 0;
    const double length = midi->getLength();
    const bool split = noteOn && !midi->hasFlag(PEvent::kNoSplit) &&
                       (length > 0.0 || (!midi->hasFlag(PEvent::kLive) && length == 0.0));
    if (!split) return enqueueEvent(midi, false) == PluxEventTimeQueue::kDropped ? kDropped : kQueued;

    // Cloned before anything is queued, so a failed clone leaves nothing behind in the queue.
    auto* off = static_cast<PMidiEvent*>(midi->clone());
    if (!off) {
        // No event memory: the note-on alone would hang.
        return kDropped;
    }
    const int32 id = noteIdOf(*midi);
    off->setKind(PMidiEvent::kNoteOff);
    off->setData2(midi->getReleaseVelocity() & 0x7F);
    off->setId(id == -1 ? 0 : id);
    off->setLength(0.0);
    const double start = midi->getStart();
    // A note at 2.0 seconds lasting 0.5 gets its note-off at 2.5. A negative start means "as soon
    // as possible", so the length is counted from the start of the block processed last.
    off->setStart(start >= 0.0 ? start + length : blockStartSeconds.load(std::memory_order_relaxed) + length);
    int32 answer = kQueued;
    if (enqueueEvent(midi, true) == PluxEventTimeQueue::kDropped)
        answer = kDropped; // its note-off goes with it
    else if (enqueueEvent(off, false) == PluxEventTimeQueue::kDropped)
        answer = kDropped;
    // The queue holds its own reference to an inserted event, so the one from the clone is given
    // back whether or not the insert worked.
    off->release();
    return answer;
}

// Works out the sample at which an event is due and puts it in the queue. offFollows tells the
// queue that the matching note-off comes next.
PluxEventTimeQueue::Insert PluxMidiInput::enqueueEvent(PMidiEvent* event, bool offFollows) {
    // Such events are not queued, yet the answer is kInserted, so receiveEvent does not report
    // them as dropped.
    if (!isActive() || event->getKind() > PMidiEvent::kQuarterFrame) return PluxEventTimeQueue::kInserted;
    const double start = event->getStart();
    // An event without a start stays at sample 0, which lies before the running block, so the next
    // fillEvents takes it at once.
    int64 s = 0;
    if (start >= 0.0) s = midiSampleOf(start, getSampleRate());
    if (event->hasFlag(PEvent::kSampleOffset)) {
        s += event->getSampleOffset();
        const int64 end = lastBlockEnd.load(std::memory_order_acquire);
        // A time inside a block that has already been processed is moved to the end of that block,
        // and the distance is noted as lateness. With a last end of 1024, an event at 1000 is
        // moved to 1024 with a lateness of 24. Events with kFixedTime keep their time.
        if (s > 0 && s < end && !event->hasFlag(PEvent::kFixedTime)) {
            event->setLateness(static_cast<int32>(std::min<int64>(end - s, INT32_MAX)));
            s = end;
        }
    }
    PluxEventTimeQueue::Note note = describeNote(*event);
    if (offFollows && note.kind == PluxEventTimeQueue::Note::kNoteOn) note.offFollows = true;
    return timeQueue->insertWaiting(event, s, 0, 0, note);
}

// Empties the queue whatever the times of its events. kBusy means that the fetch lock is held
// elsewhere, so the loop tries again; it must therefore not run on the audio thread.
void PluxMidiInput::drainQueue() {
    PEvent* event = nullptr;
    int64 time = 0;
    for (;;) {
        const PluxEventTimeQueue::Fetch result = timeQueue->fetch(INT64_MAX, event, time);
        if (result == PluxEventTimeQueue::kBusy) continue;
        if (result == PluxEventTimeQueue::kNone) break;
        event->release();
    }
}

// Clears the waiting events after a stop without leaving notes hanging. Waiting note-offs are
// collected and queued again for the next block, controllers going to zero, aftertouch at zero and
// a centred pitch bend keep their times, and everything else fetched is dropped. A non-null source
// is passed to the fetch to limit it to that source's events.
void PluxMidiInput::flush(FUnknown* source) {
    // Before the first block nothing has reached the plug-in, so no note can be sounding and the
    // queue can simply be emptied.
    if (!processed.load(std::memory_order_acquire)) {
        drainQueue();
        return;
    }
    // One flush is enough until the next block. blockProcessed clears the flag; a second flush
    // before that would only go over the note-offs queued by the first.
    if (!isActive() || flushed.load(std::memory_order_acquire)) return;
    flushed.store(true, std::memory_order_release);

    const int32 n = std::max(1, channelCount);
    // Pending note-offs by pitch and channel, with the last velocity of each.
    std::vector<uint16> pending(static_cast<size_t>(128 * n), 0);
    std::vector<uint8> velocity(static_cast<size_t>(128 * n), 0);
    struct Kept {
        PEvent* event;
        int64 time;
    };
    std::vector<Kept> kept;
    PEvent* event = nullptr;
    int64 time = 0;
    for (;;) {
        const PluxEventTimeQueue::Fetch result = timeQueue->fetch(INT64_MAX, event, time, 0, source);
        if (result == PluxEventTimeQueue::kBusy) continue;
        if (result == PluxEventTimeQueue::kNone) break;
        auto* midi = static_cast<PMidiEvent*>(event);
        const uint8 kind = midi->getKind();
        if (midi->isNoteOff()) {
            const int32 channel = channelIndexOf(midi->getChannel());
            const int32 pitch = midi->getData1() & 0x7F;
            // One row of n channels per pitch: pitch 60 on channel 2 of 16 is at 60 * 16 + 2 =
            // 962. The loop that writes the note-offs uses the same index.
            const size_t at = static_cast<size_t>(pitch * n + channel);
            // The count stops at 65535 instead of wrapping to 0, which would lose all the
            // note-offs of that pitch.
            if (pending[at] < 0xFFFF) ++pending[at];
            velocity[at] = midi->getData2() & 0x7F;
            // The ids wait in arrival order, so that each new note-off gets the id of one that was
            // removed.
            channels[channel].pendingIds[pitch].push(noteIdOf(*midi));
        } else if ((kind == PMidiEvent::kController && midi->getData2() == 0) ||
                   (kind == PMidiEvent::kAftertouch && midi->getData1() == 0) ||
                   (kind == PMidiEvent::kPitchBend && midi->getData1() == 0 && midi->getData2() == 64)) {
            kept.push_back(Kept{event, time});
            continue; // the reference goes with it
        }
        event->release();
    }

    // The note-offs are inserted at sample 0, so they are due at the start of the next block no
    // matter when the notes were meant to end.
    for (int32 pitch = 0; pitch < 128; ++pitch)
        for (int32 channel = 0; channel < n; ++channel) {
            const size_t at = static_cast<size_t>(pitch * n + channel);
            for (uint16 k = 0; k < pending[at]; ++k) {
                auto* off = new PMidiEvent(static_cast<uint8>(PMidiEvent::kNoteOff | (channel & 0x0F)),
                                           static_cast<uint8>(pitch), velocity[at]);
                if (!off) continue;
                off->addFlags(PEvent::kKeepSerial);
                off->setSource(source);
                // When more note-offs were pending than the ring can hold, the last ones get -1
                // here and go out without an id.
                const int32 id = channels[channel].pendingIds[pitch].pop();
                if (id != -1) {
                    off->addFlags(PEvent::kHasNoteId);
                    off->setId(id);
                }
                PluxEventTimeQueue::Note note = describeNote(*off);
                timeQueue->insertWaiting(off, 0, 0, 0, note);
                off->release();
            }
        }
    // Put back after the fetch loop has ended; inserted inside it, they would be fetched again and
    // the loop would not finish. The reference that came with the fetch is released once the queue
    // has its own.
    for (const Kept& entry : kept) {
        timeQueue->insertWaiting(entry.event, entry.time, 0, 0, PluxEventTimeQueue::Note{});
        entry.event->release();
    }
}

// Publishes the end of the block for the lateness check in enqueueEvent, allows a new flush, and
// records that the plug-in has been given a block.
void PluxMidiInput::blockProcessed(int64 end) {
    lastBlockEnd.store(end, std::memory_order_release);
    flushed.store(false, std::memory_order_release);
    processed.store(true, std::memory_order_release);
}

// Does the work that the audio and transport threads leave behind: frees finished events, flushes
// after a stop and sends delayed events that are due. The flush comes first, so it does not remove
// delayed events sent in the same call.
void PluxMidiInput::idle(uint32 now) {
    releaseRing->releaseAll();
    // The exchange reads and clears the mark in one step, so a stop that arrives during the flush
    // is kept for the next call.
    if (stopPending.exchange(false, std::memory_order_acq_rel)) flush(nullptr);
    // The signed difference still works when the tick counter wraps: due 5 and now 0xFFFFFFF0 give
    // 21, so the event waits. Only the front is tested, because each entry is added at the end
    // with the same delay.
    while (!delayed.empty() && static_cast<int32>(delayed.front().due - now) < 0) {
        PEvent* event = delayed.front().event;
        delayed.erase(delayed.begin());
        // The start time is taken away, as the event is to sound as soon as possible now. The
        // entry has already left the list, and its reference is released after receiveEvent.
        event->setStart(PEvent::kNoStart);
        receiveEvent(event);
        event->release();
    }
}

int32 PluxMidiInput::handleMessage(FMessage* message) {
    if (!message) return 0;
    if (message->isMessage(kIdleMessage)) {
        idle(currentTick());
        return 1;
    }
    if (message->isMessage(kSoloOnMessage) || message->isMessage(kSoloOffMessage)) {
        if (!soloTarget) return 1;
        const bool on = message->isMessage(kSoloOnMessage);
        // Before the solo is taken off, the connections are asked how many are soloing. With a
        // count of 2 or more the target stays soloed.
        if (!on) {
            auto* count = new FMessage(kSoloCountMessage);
            count->setInt(kCountAttribute, 0);
            sendToConnections(count);
            const int64 soloing = count->getInt(kCountAttribute);
            count->release();
            if (soloing >= 2) return 1;
        }
        soloTarget->setSoloed(on);
        return 1;
    }
    // The controller messages that silence the channels, fed through receiveEvent.
    if (PMidiReset::handle(message, this)) return 1;
    if (message->isMessage(kSendEventMessage)) {
        CmObject* object = message->getObject(kEventAttribute);
        if (object && object->isTypeOf("PEvent", true)) {
            auto* event = static_cast<PEvent*>(object);
            // Held until idle sends the event, since the message may be gone by then.
            event->addRef();
            delayed.push_back(Delayed{event, currentTick() + kSendEventDelayMs});
        }
        return 1;
    }
    return PMultiInput::handleMessage(message);
}

//------------------------------------------------------------------------------------------------
// PluxMidiInput: note expressions and key switches

IPluxNoteExpressionController* PluxMidiInput::noteExpressions() const {
    // Queried under the note-expression interface id, so it is that interface.
    return static_cast<IPluxNoteExpressionController*>(noteExpressionSource);
}

// The four query methods of this part add the port's bus index and pass the call on. Without a
// note-expression controller they answer 0 or kResultFalse.
int32 PluxMidiInput::NoteExpressionPart::getNoteExpressionCount(int16 channel) {
    IPluxNoteExpressionController* plugin = port->noteExpressions();
    return plugin ? plugin->getNoteExpressionCount(port->busIndex, channel) : 0;
}

tresult PluxMidiInput::NoteExpressionPart::getNoteExpressionInfo(int16 channel, int32 index,
                                                                 Plux::NoteExpressionTypeInfo& info) {
    IPluxNoteExpressionController* plugin = port->noteExpressions();
    return plugin ? plugin->getNoteExpressionInfo(port->busIndex, channel, index, info) : kResultFalse;
}

tresult PluxMidiInput::NoteExpressionPart::getNoteExpressionStringByValue(int16 channel, uint32 typeId,
                                                                          double normalized, char16* string) {
    IPluxNoteExpressionController* plugin = port->noteExpressions();
    return plugin && string
               ? plugin->getNoteExpressionStringByValue(port->busIndex, channel, typeId, normalized, string)
               : kResultFalse;
}

tresult PluxMidiInput::NoteExpressionPart::getNoteExpressionValueByString(int16 channel, uint32 typeId,
                                                                          const char16* string,
                                                                          double& normalized) {
    IPluxNoteExpressionController* plugin = port->noteExpressions();
    return plugin && string
               ? plugin->getNoteExpressionValueByString(port->busIndex, channel, typeId, string, normalized)
               : kResultFalse;
}

// Creates the value on the first request and returns the same one afterwards. The map owns the
// reference, so the caller gets a borrowed pointer, which may be null.
PluxNoteExpressionValue* PluxMidiInput::NoteExpressionPart::getNoteExpressionValue(int16 channel,
                                                                                   uint32 typeId) {
    const auto key = std::make_pair(channel, typeId);
    auto& values = port->expressionValues;
    auto found = values.find(key);
    if (found != values.end()) return found->second;
    PluxNoteExpressionValue* value = makeNoteExpressionValue(channel, typeId);
    values.emplace(key, value);
    return value;
}

// The caller names an expression by its type id, but the value is built on an index, so the
// plug-in's list is searched for it. The search ends when the plug-in refuses an index.
PluxNoteExpressionValue* PluxMidiInput::NoteExpressionPart::makeNoteExpressionValue(int16 channel,
                                                                                    uint32 typeId) {
    if (getNoteExpressionCount(channel) <= 0) return nullptr;
    Plux::NoteExpressionTypeInfo info{};
    for (int32 index = 0; getNoteExpressionInfo(channel, index, info) == kResultOk; ++index)
        if (info.typeId == typeId) return new PluxNoteExpressionValue(this, channel, index);
    return nullptr;
}

// The key-switch queries follow the same pattern: the port's bus index is added, and without a
// source the answer is 0 or kResultFalse.
int32 PluxMidiInput::KeyswitchPart::getKeyswitchCount(int16 channel) {
    IPluxKeyswitchController* plugin = port->keyswitchSource;
    return plugin ? plugin->getKeyswitchCount(port->busIndex, channel) : 0;
}

tresult PluxMidiInput::KeyswitchPart::getKeyswitchInfo(int16 channel, int32 index,
                                                       Plux::KeyswitchInfo& info) {
    IPluxKeyswitchController* plugin = port->keyswitchSource;
    return plugin ? plugin->getKeyswitchInfo(port->busIndex, channel, index, info) : kResultFalse;
}

PluxMidiOutput::PluxMidiOutput() = default;

PluxMidiOutput::PluxMidiOutput(PDeviceNode* device, const char8* name, int32 busIndex, int32 channelCount)
    : PMultiOutput(device, name), busIndex(busIndex), channelCount(channelCount) {}

// Both ports deliver to the same consumer, so the copy adds a reference of its own.
PluxMidiOutput::PluxMidiOutput(const PluxMidiOutput& other)
    : PMultiOutput(other), title(other.title), busIndex(other.busIndex), channelCount(other.channelCount) {
    IPluxEventConsumer* consumer = other.eventConsumer.load();
    if (consumer) consumer->addRef();
    eventConsumer.store(consumer);
}

PluxMidiOutput::~PluxMidiOutput() {
    // Taken out first, so that a delivery starting from now on finds no consumer. After the wait
    // no call is inside it, and it can be disconnected and released.
    IPluxEventConsumer* consumer = eventConsumer.exchange(nullptr);
    while (delivering.load()) std::this_thread::yield();
    if (consumer) {
        consumer->disconnect();
        consumer->release();
    }
}

// Takes its own reference to the new consumer; null removes the current one. The call can block
// briefly, so it belongs on a thread that may wait.
void PluxMidiOutput::setEventConsumer(IPluxEventConsumer* consumer) {
    if (consumer) consumer->addRef();
    IPluxEventConsumer* previous = eventConsumer.exchange(consumer);
    // The audio thread may still be inside the previous one's consumeEvent: wait for it (never
    // the other way round).
    while (delivering.load()) std::this_thread::yield();
    if (previous) previous->release();
}

// Returns whether a consumer got the event. An inactive port delivers nothing.
bool PluxMidiOutput::deliverEvent(const Plux::Event& event, int64 blockStart) {
    if (!isActive()) return false;
    // Must be set before the consumer is loaded. The other side swaps the pointer first and reads
    // this flag afterwards, so either this thread sees the new pointer or the other thread sees
    // the flag and waits. This relies on the default sequentially consistent order; a weaker one
    // could let both miss each other.
    delivering.store(true);
    IPluxEventConsumer* consumer = eventConsumer.load();
    if (consumer) consumer->consumeEvent(event, blockStart);
    delivering.store(false);
    return consumer != nullptr;
}

bool PluxMidiOutput::getIndex(int32& out) {
    out = busIndex;
    return true;
}

//------------------------------------------------------------------------------------------------
// PluxMidiInput: the audio thread's side

namespace {

// Copies the bytes, so the payload needs no particular type or alignment. The range is not
// checked: at plus the size of T must lie within the payload.
template <class T> void put(Plux::Event& record, int32 at, T value) {
    std::memcpy(record.payload + at, &value, sizeof(T));
}

enum RecordType : uint16 {
    kNoteOnRecord = 0,
    kNoteOffRecord = 1,
    kDataRecord = 2,
    kPolyPressureRecord = 3,
    kExpressionValueRecord = 4,
    kExpressionTextRecord = 5,
    kMidiMessageRecord = 0xFFFF,
};

// The text kinds of an expression-text record.
constexpr uint32 kTextKindText = 6;
constexpr uint32 kTextKindPhonetic = 7;

// The numbers start above 127, so one byte can hold either a controller number (0 to 127) or one
// of these messages.
enum MessageNumber : uint8 {
    kChannelPressureNumber = 128,
    kPitchBendNumber = 129,
    kProgramChangeNumber = 130,
    kPolyPressureNumber = 131,
    kQuarterFrameNumber = 132,
};

// Payload layout: the number in byte 0, the channel in byte 1, the value in byte 2 and, if asked
// for, a second value in byte 3. Both values are cut to 7 bits.
void midiMessageRecord(Plux::Event& record, uint8 number, int32 channel, int32 value, int32 second,
                       bool withSecond) {
    record.type = kMidiMessageRecord;
    put<uint8>(record, 0, number);
    put<int8>(record, 1, static_cast<int8>(channel));
    put<int8>(record, 2, static_cast<int8>(value & 0x7F));
    if (withSecond) put<int8>(record, 3, static_cast<int8>(second & 0x7F));
}

// A negative id means that nothing is mapped and is ignored. If the change list returns no queue,
// the point is left out.
void addPoint(PluxParameterChanges& changes, int32 parameterId, int32 offset, double value) {
    if (parameterId < 0) return;
    int32 index = 0;
    if (IPluxParamValueQueue* queue =
            changes.addParameterData(static_cast<Plux::ParamID>(parameterId), &index))
        queue->addPoint(offset, value, &index);
}

} // namespace

// Leaves the release to idle, as freeing memory on the audio thread could hold up the block.
void PluxMidiInput::releaseFromAudio(PEvent* event) {
    // Released here only when the ring is full.
    if (!releaseRing->push(event)) event->release();
}

// Fills the list with the events of one block. Those that do not fit stay in the queue and come in
// a later block. The end of the block is published even if no event was taken.
bool PluxMidiInput::fillEvents(int32 bus, double startSeconds, double endSeconds, PluxEventList& list,
                               PluxParameterChanges* changes) {
    const double rate = getSampleRate();
    // Both ends in samples: the length is their difference, so that blocks of the same size
    // follow one another without a gap or an overlap.
    const int64 start = midiSampleOf(startSeconds, rate);
    const int64 length = std::max<int64>(0, midiSampleOf(endSeconds, rate) - start);
    const int64 end = start + length;
    blockStartSeconds.store(startSeconds, std::memory_order_relaxed);
    // The records of the previous block pointed into these events. A new block begins, so nothing
    // may use those pointers any more.
    for (int32 i = 0; i < keptCount; ++i) releaseFromAudio(kept[i]);
    keptCount = 0;

    // Only tries the lock: if another thread is draining or flushing, this block goes without
    // events instead of waiting for it.
    if (!list.isFull() && timeQueue->tryLockForFetch()) {
        PEvent* event = nullptr;
        int64 time = 0;
        // One record at most per event: stop while the list (or the kept list) has no room.
        while (!list.isFull() && keptCount < kMaxKept &&
               timeQueue->fetchLocked(end, event, time, 0, nullptr)) {
            auto* midi = static_cast<PMidiEvent*>(event);
            // An event left over from an earlier block is still played, and its delay is noted: at
            // time 1000 in a block starting at 1024 the lateness is 24.
            if (time < start) midi->setLateness(static_cast<int32>(std::min<int64>(start - time, INT32_MAX)));
            convertEvent(*midi, time, start, length, bus, list, changes);
        }
        timeQueue->unlock();
    }
    blockProcessed(end);
    return true;
}

// Takes over the reference that came with the fetch. Each path either puts the event in the kept
// list, because its record points into it, or hands it to releaseFromAudio. The caller has made
// sure that both the list and the kept array have room.
void PluxMidiInput::convertEvent(PMidiEvent& event, int64 time, int64 start, int64 length, int32 bus,
                                 PluxEventList& list, PluxParameterChanges* changes) {
    Plux::Event record{};
    int64 offset = time - start;
    // In a block of 256 samples from 1024, time 1100 gives offset 76. A time outside the block,
    // such as 1000, is placed at 0, while position below keeps the unchanged time.
    if (offset < 0 || offset >= length) offset = 0;
    record.busIndex = bus;
    record.sampleOffset = static_cast<int32>(offset);
    record.position = static_cast<double>(time);
    record.flags = event.hasFlag(PEvent::kLive) ? 1 : 0;
    const uint8 kind = event.getKind();

    if (kind == PMidiEvent::kSysex) {
        // The bytes stay the event's: the record points at them until the next block.
        const CmBuffer* bytes = nullptr;
        uint32 size = 0;
        // A sysex kind of another class still makes a record, with size 0 and a null pointer.
        if (event.isTypeOf("PSysexEvent", true)) {
            bytes = &static_cast<PSysexEvent&>(event).getData();
            size = bytes->getFillSize();
        }
        record.type = kDataRecord;
        put<uint32>(record, 0, size);
        put<uint32>(record, 4, 0);
        put<const void*>(record, 8, bytes ? bytes->getMemory() : nullptr);
        list.addEvent(&record);
        kept[keptCount++] = &event;
        return;
    }
    if (kind == PNoteTextEvent::kText || kind == PNoteTextEvent::kPhonetic) {
        // Only an event that carries a text makes a record (a status-0 list of items does not);
        // the record points at the text, kept until the next block.
        if (!event.isTypeOf("PNoteTextEvent", true)) {
            releaseFromAudio(&event);
            return;
        }
        const auto& text = static_cast<const PNoteTextEvent&>(event);
        record.type = kExpressionTextRecord;
        put<uint32>(record, 0, kind == PNoteTextEvent::kPhonetic ? kTextKindPhonetic : kTextKindText);
        put<int32>(record, 4, noteIdOf(event));
        put<uint32>(record, 8, text.getTextLength());
        put<const char16*>(record, 16, text.getText());
        list.addEvent(&record);
        kept[keptCount++] = &event;
        return;
    }
    // Sysex and text were handled above, as they need no channel. All that follows is tied to one
    // and is dropped on a bus without channels.
    if (channelCount <= 0) {
        releaseFromAudio(&event);
        return;
    }
    const int32 channel = std::min(event.getChannel(), channelCount - 1);
    ChannelTables& tables = channels[channel];
    const int32 data1 = event.getData1() & 0x7F;
    const int32 data2 = event.getData2() & 0x7F;
    const int32 offset32 = record.sampleOffset;
    bool add = false;
    switch (kind) {
    case PMidiEvent::kPluginEvent:
        if (event.isTypeOf("PNoteChangeEvent", true)) {
            const auto& change = static_cast<const PNoteChangeEvent&>(event);
            record.type = kExpressionValueRecord;
            put<uint32>(record, 0, static_cast<uint32>(change.type));
            put<int32>(record, 4, noteIdOf(event));
            put<double>(record, 8, change.value);
            add = true;
        }
        break;
    case PMidiEvent::kNoteOff:
        record.type = kNoteOffRecord;
        put<int16>(record, 0, static_cast<int16>(channel));
        put<int16>(record, 2, static_cast<int16>(data1));
        put<float>(record, 4, static_cast<float>(data2) / 127.f);
        put<int32>(record, 8, noteIdOf(event));
        put<float>(record, 12, 0.f);
        // The note has ended, so later poly pressure on this pitch must not name its id.
        tables.noteIds[data1] = -1;
        add = true;
        break;
    case PMidiEvent::kNoteOn: {
        const float velocity = static_cast<float>(data2) / 127.f;
        const int32 id = noteIdOf(event);
        // A note-on with velocity 0 is a note-off in MIDI and gets the same record as one, with
        // release velocity 0.
        if (velocity > 0.f) {
            record.type = kNoteOnRecord;
            put<int16>(record, 0, static_cast<int16>(channel));
            put<int16>(record, 2, static_cast<int16>(data1));
            put<float>(record, 4, 0.f);
            put<float>(record, 8, velocity);
            // A length that is unknown, zero or too large for an int32 is passed as 0.
            const int64 samples = midiSampleOf(event.getLength(), getSampleRate());
            put<int32>(record, 12, samples > 0 && samples < INT32_MAX ? static_cast<int32>(samples) : 0);
            put<int32>(record, 16, id);
            // Remembered because poly pressure names a pitch only; its record takes the id of the
            // note sounding there.
            tables.noteIds[data1] = id;
        } else {
            record.type = kNoteOffRecord;
            put<int16>(record, 0, static_cast<int16>(channel));
            put<int16>(record, 2, static_cast<int16>(data1));
            put<float>(record, 4, 0.f);
            put<int32>(record, 8, id);
            put<float>(record, 12, 0.f);
            tables.noteIds[data1] = -1;
        }
        add = true;
        break;
    }
    case PMidiEvent::kPolyPressure:
        // Here and below, a null changes means that the plug-in gets the MIDI messages themselves
        // as records. With a change list, controllers, program changes, aftertouch and pitch bend
        // become points on the mapped parameters instead.
        if (changes) {
            record.type = kPolyPressureRecord;
            put<int16>(record, 0, static_cast<int16>(channel));
            put<int16>(record, 2, static_cast<int16>(data1));
            put<float>(record, 4, static_cast<float>(data2) / 127.f);
            put<int32>(record, 8, tables.noteIds[data1]);
        } else {
            midiMessageRecord(record, kPolyPressureNumber, channel, data1, data2, true);
        }
        add = true;
        break;
    case PMidiEvent::kController:
        if (!changes) {
            midiMessageRecord(record, static_cast<uint8>(data1), channel, data2, 0, false);
            add = true;
        } else if (tables.controllerMap) {
            addPoint(*changes, tables.controllerMap[data1], offset32, data2 / 127.);
        }
        break;
    case PMidiEvent::kProgramChange:
        if (!changes) {
            midiMessageRecord(record, kProgramChangeNumber, channel, data1, 0, false);
            // The program number is scaled by the step count: program 32 of 64 steps gives 0.5.
            // Programs above the count are ignored, and a count of 0 means that no parameter is
            // mapped.
            add = true;
        } else if (tables.programCount > 0 && data1 <= tables.programCount) {
            addPoint(*changes, tables.programParameter, offset32,
                     static_cast<double>(data1) / static_cast<double>(tables.programCount));
        }
        break;
    case PMidiEvent::kAftertouch:
        if (!changes) {
            midiMessageRecord(record, kChannelPressureNumber, channel, data1, 0, false);
            add = true;
        } else if (tables.controllerMap) {
            addPoint(*changes, tables.controllerMap[kMapChannelPressure], offset32, data1 / 127.);
        }
        break;
    case PMidiEvent::kPitchBend:
        if (!changes) {
            midiMessageRecord(record, kPitchBendNumber, channel, data1, data2, true);
            add = true;
        } else if (tables.controllerMap) {
            // The two 7-bit halves form a value from 0 to 16383, with data2 as the upper half. The
            // centre, 0 and 64, is 8192 and gives about 0.50003.
            addPoint(*changes, tables.controllerMap[kMapPitchBend], offset32, (data2 * 128 + data1) / 16383.);
        }
        break;
    case PMidiEvent::kQuarterFrame:
        // Quarter frames have no parameter to go to, so with a change list they are dropped.
        if (!changes) {
            midiMessageRecord(record, kQuarterFrameNumber, channel, data1, 0, false);
            add = true;
        }
        break;
    default:
        break;
    }
    if (add) list.addEvent(&record);
    releaseFromAudio(&event);
}

// Both maps are built before the results are combined, so a failure of the first does not leave
// the second out of date.
bool PluxMidiInput::updateControllerMaps(IMidiAssignments* assignments, int32 bus) {
    const bool controllers = buildControllerMap(assignments, bus);
    const bool programs = buildProgramChangeMap(assignments, bus);
    return controllers && programs;
}

// Without assignments the existing map stays as it is and the answer is false.
bool PluxMidiInput::buildControllerMap(IMidiAssignments* assignments, int32 bus) {
    if (!assignments) return false;
    // A parameter is kept only when the controller device knows it (a port of another device
    // keeps what the plug-in says).
    PDeviceNode* owner = getOwner();
    PluxCtrlEffect* device =
        owner && owner->isTypeOf("PluxCtrlEffect", true) ? static_cast<PluxCtrlEffect*>(owner) : nullptr;
    const int32 n = std::max(1, channelCount);
    for (int32 c = 0; c < n; ++c) {
        // Allocated on the first call and refilled on later ones, so every entry has to be written
        // again, including those without a parameter.
        if (!channels[c].controllerMap) channels[c].controllerMap.reset(new int32[kMapSize]);
        int32* map = channels[c].controllerMap.get();
        for (int32 number = 0; number < kMapSize; ++number) {
            int32 id = -1;
            const bool assigned = assignments->controllerParameter(bus, static_cast<int16>(c),
                                                                   static_cast<int16>(number), id) &&
                                  id >= 0 &&
                                  (!device || device->findParameterNode(PluxCtrlEffect::tagOfParameter(id)));
            map[number] = assigned ? id : -1;
        }
    }
    return true;
}

// Unlike the controller map, a null assignments clears the program mapping of all channels, and
// the answer is still true.
bool PluxMidiInput::buildProgramChangeMap(IMidiAssignments* assignments, int32 bus) {
    const int32 n = std::max(1, channelCount);
    for (int32 c = 0; c < n; ++c) {
        channels[c].programParameter = 0;
        channels[c].programCount = 0;
        int32 id = 0;
        int32 steps = 0;
        if (assignments && assignments->programParameter(bus, static_cast<int16>(c), id, steps) &&
            steps > 0) {
            channels[c].programParameter = id;
            channels[c].programCount = steps;
        }
    }
    return true;
}

// Returns -1 for a channel or number out of range, for a map not built yet and for a number
// without a parameter.
int32 PluxMidiInput::mappedParameter(int32 channel, int32 number) const {
    if (channel < 0 || channel >= std::max(1, channelCount) || number < 0 || number >= kMapSize) return -1;
    const int32* map = channels[channel].controllerMap.get();
    return map ? map[number] : -1;
}
