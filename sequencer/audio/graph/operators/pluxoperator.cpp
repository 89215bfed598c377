/*
 * Wires audio operators together channel by channel and decides which sample memory each channel
 * reads or writes in every ring slot. Bus set-up gives a direction its arrangements and flags,
 * allocateBuffers adds the pointer tables, the connect calls record each wire at both ends, and
 * connectBuffers then fills the tables of the current slot from the neighbours' answers. Input and
 * output share one set of helpers, which work on a bundle of references to the members of one
 * direction. A change of a bus's arrangement drops that bus's tables, so allocateBuffers and
 * connectBuffers have to run again before its channels have buffers.
 */
#include "sequencer/audio/graph/operators/pluxoperator.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/graph/tree/pluxprocessunit.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/mixer/devices/pdevicenode.h"

#include <algorithm>
#include <cstring>
#include <vector>

// updateLatency and getProcessUnit recognise operators by the string "PluxOperator", which nothing
// ties to the class name at build time, so a rename has to change those strings too.
CMOBJECT_REGISTER(PluxOperator, PluxProcessNode, 0)

namespace {

// The array has to own its entries: setBusCount and the copy constructor add freshly made
// arrangements and keep no other pointer through which to delete them.
CmArray* newBusArray() {
    auto* array = new CmArray(0, 10);
    array->setOwnership(CmContainer::kOwning);
    return array;
}

// A missing array answers null just like a missing bus, so callers need one test for both. The
// index itself is not checked here but left to CmArray::at.
PluxConnectionArrangement* busAt(CmArray* busses, int32 bus) {
    return busses ? static_cast<PluxConnectionArrangement*>(busses->at(bus)) : nullptr;
}

// This is the real count taken from the array. The members inputBusCount and outputBusCount are
// copies of it that must be refreshed whenever busses are added or removed.
int32 busCount(CmArray* busses) {
    return busses ? busses->count() : 0;
}

// n rounded down to a multiple of four, plus four: room for n flags, padded.
size_t flagBytes(int32 n) {
    // The result is always larger than n: 3 channels give 4 bytes, 4 give 8, 7 give 8 and 8 give
    // 12. Seven is therefore the largest count that fits kInlineFlagBytes.
    return static_cast<size_t>((n / 4) * 4 + 4);
}

// The flag arrays of one direction lie in one allocation: a header with the bus count, the
// per-bus pointers, then a room of kInlineFlagBytes per bus where a bus of up to seven channels
// keeps its flags. A block then reads a bus's flags from the line of the pointers (a bus that
// gathers a hundred sources reads every source's flags each block); a larger bus gets an array
// of its own.
constexpr size_t kInlineFlagBytes = 8;

uint8** newFlagTable(int32 busses) {
    // A table for no busses still gets one cell, so the pointer is valid and the header holds at
    // least 1. That header can thus exceed the bus count, but is never below it.
    const size_t n = static_cast<size_t>(std::max(busses, 1));
    // With 8-byte pointers, two busses take 8 bytes of header, 16 of pointers and 16 of flags, 40
    // in all. The returned pointer lies just behind the header, so the block must be freed through
    // freeFlagTable and not with delete on the table.
    void* memory = ::operator new(sizeof(int64) + n * sizeof(uint8*) + n * kInlineFlagBytes);
    new (memory) int64(static_cast<int64>(n));
    auto* cells = reinterpret_cast<uint8**>(static_cast<int64*>(memory) + 1);
    for (size_t i = 0; i < n; ++i) new (cells + i) uint8*(nullptr);
    std::memset(cells + n, 0, n * kInlineFlagBytes);
    return cells;
}

size_t flagTableBusses(uint8** table) {
    return static_cast<size_t>(*(reinterpret_cast<int64*>(table) - 1));
}

// The flag rooms start where the pointer cells end. In a table of three busses with 8-byte
// pointers, the room of bus 2 begins 3 * 8 + 2 * 8 = 40 bytes after the table pointer.
uint8* inlineFlagsOf(uint8** table, int32 bus) {
    return reinterpret_cast<uint8*>(table + flagTableBusses(table)) +
           static_cast<size_t>(bus) * kInlineFlagBytes;
}

// Zeroed flags for a bus of n channels (n > 0).
uint8* newBusFlags(uint8** table, int32 bus, int32 n) {
    if (flagBytes(n) <= kInlineFlagBytes && static_cast<size_t>(bus) < flagTableBusses(table)) {
        uint8* room = inlineFlagsOf(table, bus);
        // The room outlives any one arrangement of its bus, so it may still hold flags of the
        // previous one and has to be cleared on each use.
        std::memset(room, 0, kInlineFlagBytes);
        return room;
    }
    return new uint8[flagBytes(n)]();
}

// Only an array from new[] may be deleted; the inline room is part of the table's single
// allocation. The comparison of addresses tells the two apart, so no channel count has to be
// remembered. The cell is cleared first, which makes a second call do nothing.
void freeBusFlags(uint8** table, int32 bus) {
    uint8* flags = table[bus];
    table[bus] = nullptr;
    if (flags && (static_cast<size_t>(bus) >= flagTableBusses(table) || flags != inlineFlagsOf(table, bus)))
        delete[] flags;
}

// Releases the header, cells and inline rooms together. Larger flag arrays are separate
// allocations, so freeBusFlags must have run for each bus before this.
void freeFlagTable(uint8** table) {
    if (table) ::operator delete(reinterpret_cast<int64*>(table) - 1);
}

// One wire's far end, held by value while addSpeaker rebuilds the bus that stored it. The speaker
// is kept as its type number, from which an ASpeakerProperty can be made again.
struct SavedConnection {
    PluxOperator* peer;
    int32 bus;
    int32 speakerType;
};

} // namespace

PluxOperator::PluxOperator(const String& name) : PluxProcessNode(name) {
    // Both bus arrays are still null at this point; setBusCount creates them on its first call for
    // each direction.
    setInputBusCount(1);
    setOutputBusCount(1);
}

PluxOperator::PluxOperator(const PluxOperator& other)
    : PluxProcessNode(other), processRoot(other.processRoot), timeOffset(other.timeOffset),
      inputBusses(newBusArray()), outputBusses(newBusArray()), inputChannelCount(other.inputChannelCount),
      outputChannelCount(other.outputChannelCount) {
    // The cloned connections name the source's peers, but those peers do not name the copy.
    // disconnectInput and disconnectOutput check the far end for this reason, so destroying the
    // copy leaves the wires of the copied operator in place.
    for (int32 i = 0; i < busCount(other.inputBusses); ++i)
        inputBusses->add(busAt(other.inputBusses, i)->clone());
    for (int32 i = 0; i < busCount(other.outputBusses); ++i)
        outputBusses->add(busAt(other.outputBusses, i)->clone());
    inputBusCount = busCount(inputBusses);
    outputBusCount = busCount(outputBusses);
    // Flag arrays of the copy's own; the tables come with its own setRingSize.
    auto copyFlags = [](CmArray* busses, uint8**& flags) {
        // The new flags start at zero and are not taken over from the other operator; they get
        // their values from the copy's own connectBuffers.
        const int32 n = busCount(busses);
        flags = newFlagTable(n);
        for (int32 i = 0; i < n; ++i) {
            const int32 speakers = busAt(busses, i)->getSpeakerCount();
            if (speakers > 0) flags[i] = newBusFlags(flags, i, speakers);
        }
    };
    copyFlags(inputBusses, inputFlags);
    copyFlags(outputBusses, outputFlags);
}

PluxOperator::~PluxOperator() {
    // Busses go before the arrays are released, because removal still walks them to find and
    // disconnect the peers. Without that step a peer would keep a pointer to a destroyed operator.
    removeInputBusses();
    removeOutputBusses();
    if (inputBusses) inputBusses->release();
    if (outputBusses) outputBusses->release();
}

bool PluxOperator::load(CmArchive& archive) {
    PDeviceNode::skipRecord(archive);
    return archive.checkStream() == 0;
}

// The members are references, so a helper that takes a Side by value still changes this operator's
// own pointers and counts. The order of the initialisers must match the order in struct Side.
PluxOperator::Side PluxOperator::inputSide() {
    return Side{inputBusses,   inputFlags,        inputRing,    inputRingSlots,
                currentInputs, inputChannelCount, inputBusCount};
}

PluxOperator::Side PluxOperator::outputSide() {
    return Side{outputBusses,   outputFlags,        outputRing,    outputRingSlots,
                currentOutputs, outputChannelCount, outputBusCount};
}

//------------------------------------------------------------------------------------------------
// Node overrides

void PluxOperator::setRoot(PluxProcessNode* root) {
    PluxProcessNode::setRoot(root);
    processRoot =
        root && root->isTypeOf("PluxProcessRoot", true) ? static_cast<PluxProcessRoot*>(root) : nullptr;
}

void PluxOperator::setSampleRate(double rate) {
    // Rate and offset are read before the base call, which takes the new rate. An offset of 0.01 s
    // at 48000 is 480 samples; at 96000 it becomes 48000 * 0.01 / 96000 = 0.005 s, still 480
    // samples.
    const double oldRate = sampleRate;
    const double oldOffset = timeOffset;
    PluxProcessNode::setSampleRate(rate);
    timeOffset = rate > 0.0 ? oldRate * oldOffset / rate : 0.0;
}

void PluxOperator::setRingSize(int32 n) {
    // The comparison needs the old ringSize, so it comes before the base call, while
    // allocateBuffers sizes a new ring by ringSize and comes after it. Without the free,
    // allocateRing would keep the existing ring with its old number of slots.
    if (n != ringSize) freeBuffers();
    PluxProcessNode::setRingSize(n);
    allocateBuffers();
    useFirstRingSlot();
}

// connectBuffers takes private buffers by ringPosition but writes its entries through the current
// tables, so both must stand for the same slot. An index outside the ring leaves null tables, and
// the buffer getters then answer null.
void PluxOperator::setRingPosition(int32 index) {
    PluxProcessNode::setRingPosition(index);
    currentInputs = inputRing && index >= 0 && index < inputRingSlots ? inputRing[index] : nullptr;
    currentOutputs = outputRing && index >= 0 && index < outputRingSlots ? outputRing[index] : nullptr;
}

//------------------------------------------------------------------------------------------------
// Virtual operations

void PluxOperator::renameFrom(FObject*) {}

bool PluxOperator::connectBuffers() {
    // Private buffers handed out when this slot was last wired are given back first; otherwise
    // each new wiring would take more of them. Pointers taken earlier for this slot must not be
    // used after this.
    privateBuffers.restartSlot(ringPosition, blockSize);
    float* const silence = getSilenceBuffer();

    // 1. Inputs read what their sources write.
    for (int32 b = 0; b < countInputBusses(); ++b) {
        const int32 channels = getInputBus(b)->getSpeakerCount();
        for (int32 j = 0; j < channels; ++j) {
            bool flag = false;
            // The source answers from its own current tables, so it must stand at the same ring
            // slot and be wired already. Before that its entries still hold the scratch buffer
            // allocateRing put there.
            float* buffer = sourceBufferOf(b, j, flag);
            setInputBuffer(b, j, buffer);
            setInputFlag(b, j, flag);
        }
    }

    // 2. Main output channels with an input of the same number write in place, unless the
    // destination offers a buffer of its own; never into the silence buffer.
    PluxConnectionArrangement* input0 = getInputBus(0);
    PluxConnectionArrangement* output0 = getOutputBus(0);
    // With two inputs and six outputs this gives 2: channels 0 and 1 are handled here and 2 to 5
    // in the next loop. A missing main bus on either side gives 0, so every output goes the other
    // way.
    const int32 inPlace =
        input0 && output0 ? std::min(input0->countConnections(), output0->countConnections()) : 0;
    for (int32 j = 0; j < inPlace; ++j) {
        bool ignored = false;
        // The input's own buffer is the starting choice, so samples can be processed in place. An
        // output channel without a destination keeps it too and does not go to the scratch buffer.
        float* buffer = sourceBufferOf(0, j, ignored);
        bool flag = false;
        PluxSpeakerConnection* connection = output0->getConnectionAt(j);
        if (connection && connection->getPeer()) {
            PluxOperator* destination = connection->getPeer();
            flag = destination->isInputUsed(connection->getPeerBus(), connection->getPeerSpeaker());
            if (float* offered =
                    destination->provideInputBuffer(connection->getPeerBus(), connection->getPeerSpeaker()))
                buffer = offered;
        }
        // The silence buffer is shared by all unconnected inputs under the root, so one write into
        // it would be heard in each of them. The test comes after the offer and thus covers an
        // offered buffer too. A null pointer, as without a root, is also replaced.
        if (buffer == silence || !buffer) buffer = takePrivateBuffer();
        setOutputBuffer(0, j, buffer);
        setOutputFlag(0, j, flag);
    }

    // 3. Further main output channels, 4. every channel of the other output busses.
    for (int32 b = 0; b < countOutputBusses(); ++b) {
        const int32 channels = getOutputBus(b)->countConnections();
        // Bus 0 continues where the in-place loop stopped; other busses have no matching input and
        // start at channel 0.
        for (int32 j = b == 0 ? inPlace : 0; j < channels; ++j) {
            bool flag = false;
            float* buffer = furtherOutputBuffer(b, j, flag);
            setOutputBuffer(b, j, buffer);
            setOutputFlag(b, j, flag);
        }
    }
    return true;
}

// Flag and buffer are independent answers: a source that does not produce the channel still names
// a buffer, and only the flag turns false.
float* PluxOperator::sourceBufferOf(int32 bus, int32 channel, bool& flag) const {
    flag = false;
    float* buffer = getSilenceBuffer();
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    PluxSpeakerConnection* connection = arrangement ? arrangement->getConnectionAt(channel) : nullptr;
    if (connection && connection->getPeer()) {
        PluxOperator* source = connection->getPeer();
        flag = source->isOutputProduced(connection->getPeerBus(), connection->getPeerSpeaker());
        buffer = source->getOutputBuffer(connection->getPeerBus(), connection->getPeerSpeaker());
    }
    return buffer;
}

// Choices run from cheapest to dearest. Unread channels can all share the scratch buffer because
// nobody reads what they overwrite there; only a channel with a reader and no offered buffer costs
// a private one.
float* PluxOperator::furtherOutputBuffer(int32 bus, int32 channel, bool& flag) {
    flag = false;
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    PluxSpeakerConnection* connection = arrangement ? arrangement->getConnectionAt(channel) : nullptr;
    if (!connection || !connection->getPeer()) return getScratchBuffer();
    PluxOperator* destination = connection->getPeer();
    flag = destination->isInputUsed(connection->getPeerBus(), connection->getPeerSpeaker());
    if (float* offered =
            destination->provideInputBuffer(connection->getPeerBus(), connection->getPeerSpeaker()))
        return offered;
    return takePrivateBuffer();
}

int32 PluxOperator::getTailSamples() {
    return 0;
}

void PluxOperator::setInputSilent(int32) {}

bool PluxOperator::isOutputSilent(int32) {
    return false;
}

// Only the main bus can be set this way, since entries after the first are ignored. A null list,
// an empty list and a first entry of another type all end as the empty arrangement.
bool PluxOperator::setArrangementsFromLists(CmContainer* inputs, CmContainer* outputs) {
    auto firstArrangement = [](CmContainer* list) -> const ASpeakerArrangement* {
        CmObject* first = list && list->count() > 0 ? list->at(0) : nullptr;
        return first && first->isTypeOf("ASpeakerArrangement", true)
                   ? static_cast<ASpeakerArrangement*>(first)
                   : nullptr;
    };
    const ASpeakerArrangement empty;
    const ASpeakerArrangement* input = firstArrangement(inputs);
    const ASpeakerArrangement* output = firstArrangement(outputs);
    return setArrangements(input ? *input : empty, output ? *output : empty);
}

bool PluxOperator::setArrangements(const ASpeakerArrangement&, const ASpeakerArrangement&) {
    return false;
}

ASpeakerArrangement* PluxOperator::getInputArrangement(int32 bus) {
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    return arrangement ? &arrangement->getArrangement() : nullptr;
}

ASpeakerArrangement* PluxOperator::getOutputArrangement(int32 bus) {
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    return arrangement ? &arrangement->getArrangement() : nullptr;
}

bool PluxOperator::isInputUsed(int32, const ASpeakerProperty&) {
    return true;
}

bool PluxOperator::isOutputProduced(int32, const ASpeakerProperty&) {
    return true;
}

float* PluxOperator::provideInputBuffer(int32, const ASpeakerProperty&) {
    return nullptr;
}

// The caller names a speaker, not a channel number, so the index is looked up in the bus's
// arrangement. Each failure ends in the silence buffer, and the result is null only when that is
// null too, as without a root.
float* PluxOperator::getOutputBuffer(int32 bus, const ASpeakerProperty& speaker) {
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    const int32 index = arrangement ? arrangement->indexOfSpeaker(speaker) : -1;
    if (index < 0 || !currentOutputs || !currentOutputs[bus]) return getSilenceBuffer();
    float* entry = currentOutputs[bus][index];
    return entry ? entry : getSilenceBuffer();
}

int32 PluxOperator::countSideChainBusses() {
    return 0;
}

PluxOperator* PluxOperator::getSideChainBus(int32) {
    return nullptr;
}

int32 PluxOperator::getLatencySamples() {
    return 0;
}

// Each operator divides by its own sample rate: 480 samples at 48000 give 0.01 s. Children that
// are not operators are skipped.
void PluxOperator::updateLatency(int64 count) {
    timeOffset = sampleRate > 0.0 ? static_cast<double>(count) / sampleRate : 0.0;
    forEachChild([count](PluxProcessNode* child) {
        if (child->isTypeOf("PluxOperator", true)) static_cast<PluxOperator*>(child)->updateLatency(count);
    });
}

bool PluxOperator::isExternalEffect() {
    return false;
}

bool PluxOperator::isAlwaysProcessWanted() {
    return false;
}

bool PluxOperator::canProcess() {
    return true;
}

void PluxOperator::freeBuffers() {
    freeRing(inputSide());
    freeRing(outputSide());
    // freeRing returns early when a direction has no ring and then leaves its current pointer
    // alone, so both are cleared here in any case.
    currentInputs = nullptr;
    currentOutputs = nullptr;
}

// The fill values matter until connectBuffers replaces them: an unwired input reads silence and an
// unwired output writes where nobody listens. They are taken from the root at the time of the
// call, so without a root the new entries are null.
void PluxOperator::allocateBuffers() {
    allocateRing(inputSide(), getSilenceBuffer());
    allocateRing(outputSide(), getScratchBuffer());
}

// Only the current tables move to slot 0; ringPosition is not touched.
void PluxOperator::useFirstRingSlot() {
    currentInputs = inputRing && inputRingSlots > 0 ? inputRing[0] : nullptr;
    currentOutputs = outputRing && outputRingSlots > 0 ? outputRing[0] : nullptr;
}

void PluxOperator::setInputArrangement(int32 bus, const ASpeakerArrangement& arrangement) {
    setBusArrangement(inputSide(), bus, arrangement);
}

void PluxOperator::setOutputArrangement(int32 bus, const ASpeakerArrangement& arrangement) {
    setBusArrangement(outputSide(), bus, arrangement);
}

//------------------------------------------------------------------------------------------------
// Bus set-up

void PluxOperator::setInputBusCount(int32 n) {
    setBusCount(inputSide(), n);
}

void PluxOperator::setOutputBusCount(int32 n) {
    setBusCount(outputSide(), n);
}

void PluxOperator::resetInputBus(int32 bus) {
    resetBus(inputSide(), bus);
}

void PluxOperator::resetOutputBus(int32 bus) {
    resetBus(outputSide(), bus);
}

void PluxOperator::removeInputBusses() {
    removeBusses(inputSide());
}

void PluxOperator::removeOutputBusses() {
    removeBusses(outputSide());
}

PluxConnectionArrangement* PluxOperator::getInputBus(int32 bus) const {
    return busAt(inputBusses, bus);
}

PluxConnectionArrangement* PluxOperator::getOutputBus(int32 bus) const {
    return busAt(outputBusses, bus);
}

// Ends with no ring for this direction, since removeBusses frees it. The table of a slot is sized
// by the bus count, so a ring made for the old count could not serve the new one.
void PluxOperator::setBusCount(Side side, int32 n) {
    removeBusses(side);
    n = std::max(n, 0);
    if (!side.busses) side.busses = newBusArray();
    // Made before any bus gets speakers, because setBusArrangement stores flags only when this
    // table exists. A negative n was raised to 0 above and still yields a table.
    side.flags = newFlagTable(n);
    for (int32 i = 0; i < n; ++i) side.busses->add(new PluxConnectionArrangement);
    side.busCount = busCount(side.busses);
}

void PluxOperator::removeBusses(Side side) {
    // The order matters. resetBus needs the arrangements, the flag table and the ring; freeRing
    // takes its loop count from the bus array, so emptying that array first would leak the channel
    // tables. The flag table goes last, once its cells are released.
    for (int32 b = 0; b < busCount(side.busses); ++b) resetBus(side, b);
    freeRing(side);
    if (side.busses) side.busses->removeAll();
    side.busCount = 0;
    freeFlagTable(side.flags);
    side.flags = nullptr;
}

void PluxOperator::resetBus(Side side, int32 bus) {
    PluxConnectionArrangement* arrangement = busAt(side.busses, bus);
    if (!arrangement) return;
    // Side does not say which direction it is. Its busses member is a reference, so comparing
    // addresses with this operator's member tells input from output.
    const bool input = &side.busses == &inputBusses;
    // Disconnecting comes before the arrangement is cleared, since it walks the speakers to find
    // each wire and its peer.
    if (input)
        disconnectInputBus(bus);
    else
        disconnectOutputBus(bus);
    if (side.ring) {
        // The bus loses its channel table in every slot, not just the current one, as all were
        // sized for the old speaker count. The null left behind makes the getters answer null and
        // tells allocateRing which entries to make again.
        for (int32 slot = 0; slot < side.ringSlots; ++slot) {
            BusTable table = side.ring[slot];
            if (table) {
                delete[] table[bus];
                table[bus] = nullptr;
            }
        }
    }
    arrangement->clear();
    if (side.flags) freeBusFlags(side.flags, bus);
    if (bus == 0) side.channelCount = 0;
}

void PluxOperator::setBusArrangement(Side side, int32 bus, const ASpeakerArrangement& arrangement) {
    PluxConnectionArrangement* target = busAt(side.busses, bus);
    if (!target) return;
    // The arrangement may be the bus's own (a caller passing getInputArrangement back).
    const ASpeakerArrangement copy(arrangement);
    // resetBus sets the channel count of bus 0 to 0 and releases the old flags, so both are set
    // anew below. An arrangement without speakers leaves the flag cell null.
    resetBus(side, bus);
    target->setArrangement(copy);
    const int32 n = target->getSpeakerCount();
    if (n > 0 && side.flags) side.flags[bus] = newBusFlags(side.flags, bus, n);
    if (bus == 0) side.channelCount = n;
}

// Works in two steps so that it serves a new ring and one with gaps alike. After one bus of a
// four-slot ring was reset, only the four missing channel tables are made, and the entries of
// other busses keep their wiring.
void PluxOperator::allocateRing(Side side, float* fill) {
    const int32 busses = busCount(side.busses);
    if (!side.ring) {
        // A ring size of 0 still gives one slot, so slot 0 exists for useFirstRingSlot.
        side.ringSlots = std::max(ringSize, 1);
        side.ring = new BusTable[static_cast<size_t>(side.ringSlots)];
        for (int32 slot = 0; slot < side.ringSlots; ++slot)
            side.ring[slot] = new ChannelTable[static_cast<size_t>(std::max(busses, 1))]();
    }
    for (int32 slot = 0; slot < side.ringSlots; ++slot) {
        BusTable table = side.ring[slot];
        for (int32 b = 0; b < busses; ++b) {
            const int32 n = busAt(side.busses, b)->getSpeakerCount();
            if (table[b] || n <= 0) continue;
            table[b] = new float*[static_cast<size_t>(n)];
            std::fill(table[b], table[b] + n, fill);
        }
    }
}

// Frees pointer tables only; the sample memory they point to belongs to others. The bus array must
// still hold as many busses as when the ring was made. Null entries of busses already reset are
// harmless to delete[].
void PluxOperator::freeRing(Side side) {
    if (!side.ring) return;
    const int32 busses = busCount(side.busses);
    for (int32 slot = 0; slot < side.ringSlots; ++slot) {
        BusTable table = side.ring[slot];
        if (!table) continue;
        for (int32 b = 0; b < busses; ++b) delete[] table[b];
        delete[] table;
    }
    delete[] side.ring;
    side.ring = nullptr;
    side.ringSlots = 0;
    side.current = nullptr;
}

//------------------------------------------------------------------------------------------------
// Speaker connections

void PluxOperator::connectInput(PluxOperator* source, int32 sourceBus, const ASpeakerProperty& sourceSpeaker,
                                int32 inputBus, const ASpeakerProperty& inputSpeaker) {
    PluxSpeakerConnection* connection = getInputConnection(inputBus, inputSpeaker);
    if (!connection) return;
    if (!source) {
        disconnectInput(inputBus, inputSpeaker);
        return;
    }
    if (connection->names(source, sourceBus, sourceSpeaker.getType())) return;
    // Goes through disconnectInput and not just an overwrite, so that the previous source also
    // forgets the wire.
    disconnectInput(inputBus, inputSpeaker);
    connection->set(source, sourceBus, sourceSpeaker.getType());
    source->connectOutput(this, inputBus, inputSpeaker, sourceBus, sourceSpeaker);
}

// Either end can start a wire: a call here reaches the destination's connectInput, whose call back
// stops at the names test.
void PluxOperator::connectOutput(PluxOperator* destination, int32 destinationBus,
                                 const ASpeakerProperty& destinationSpeaker, int32 outputBus,
                                 const ASpeakerProperty& outputSpeaker) {
    PluxSpeakerConnection* connection = getOutputConnection(outputBus, outputSpeaker);
    if (!connection) return;
    if (!destination) {
        disconnectOutput(outputBus, outputSpeaker);
        return;
    }
    if (connection->names(destination, destinationBus, destinationSpeaker.getType())) return;
    disconnectOutput(outputBus, outputSpeaker);
    connection->set(destination, destinationBus, destinationSpeaker.getType());
    destination->connectInput(this, outputBus, outputSpeaker, destinationBus, destinationSpeaker);
}

void PluxOperator::disconnectInput(int32 bus, const ASpeakerProperty& speaker) {
    PluxSpeakerConnection* connection = getInputConnection(bus, speaker);
    if (!connection || !connection->getPeer()) return;
    // The far end is copied before clear, which wipes it from the connection. Clearing this end
    // before calling the peer also stops the recursion, because the peer's look back no longer
    // finds itself named here.
    PluxOperator* peer = connection->getPeer();
    const int32 peerBus = connection->getPeerBus();
    const ASpeakerProperty peerSpeaker(connection->getPeerSpeaker().getType());
    connection->clear();
    // Only a peer whose end names this speaker loses its wire (a clone's copied connections
    // name peers that do not know it).
    PluxSpeakerConnection* back = peer->getOutputConnection(peerBus, peerSpeaker);
    if (back && back->names(this, bus, speaker.getType())) peer->disconnectOutput(peerBus, peerSpeaker);
}

void PluxOperator::disconnectOutput(int32 bus, const ASpeakerProperty& speaker) {
    PluxSpeakerConnection* connection = getOutputConnection(bus, speaker);
    if (!connection || !connection->getPeer()) return;
    PluxOperator* peer = connection->getPeer();
    const int32 peerBus = connection->getPeerBus();
    const ASpeakerProperty peerSpeaker(connection->getPeerSpeaker().getType());
    connection->clear();
    // The far end may by now belong to another operator or never have named this one; only an
    // exact match of operator, bus and speaker type is cleared.
    PluxSpeakerConnection* back = peer->getInputConnection(peerBus, peerSpeaker);
    if (back && back->names(this, bus, speaker.getType())) peer->disconnectInput(peerBus, peerSpeaker);
}

void PluxOperator::disconnectInputBus(int32 bus) {
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    if (!arrangement) return;
    // Disconnecting clears the wire but keeps the speaker, so count and indexes stay valid during
    // the loop.
    for (int32 i = 0; i < arrangement->getSpeakerCount(); ++i)
        disconnectInput(bus, ASpeakerProperty(arrangement->getArrangement().getSpeakerTypeAt(i)));
}

void PluxOperator::disconnectOutputBus(int32 bus) {
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    if (!arrangement) return;
    for (int32 i = 0; i < arrangement->getSpeakerCount(); ++i)
        disconnectOutput(bus, ASpeakerProperty(arrangement->getArrangement().getSpeakerTypeAt(i)));
}

ASpeakerProperty PluxOperator::addInputSpeaker(int32 bus) {
    return addSpeaker(true, bus);
}

ASpeakerProperty PluxOperator::addOutputSpeaker(int32 bus) {
    return addSpeaker(false, bus);
}

// Setting the larger arrangement resets the bus and cuts its wires on both ends, so they are saved
// before and made again after. The bus has no channel tables afterwards, and its channels have no
// buffers until allocateBuffers and connectBuffers have run.
ASpeakerProperty PluxOperator::addSpeaker(bool input, int32 bus) {
    PluxConnectionArrangement* arrangement = input ? getInputBus(bus) : getOutputBus(bus);
    if (!arrangement) return ASpeakerProperty(ASpeakerProperty::kUndefined);
    ASpeakerArrangement grown(arrangement->getArrangement());
    const int32 type = grown.getNextSpeakerType();
    grown.appendSpeaker(type);
    std::vector<SavedConnection> saved;
    // Unconnected channels are saved too, so that an entry's position stays its channel number.
    // With two speakers and a wire only on the second, entry 0 has no peer and is skipped, entry 1
    // is rewired to channel 1, and the new channel 2 stays unconnected.
    for (int32 i = 0; i < arrangement->countConnections(); ++i) {
        const PluxSpeakerConnection* connection = arrangement->getConnectionAt(i);
        saved.push_back(
            {connection->getPeer(), connection->getPeerBus(), connection->getPeerSpeaker().getType()});
    }
    // Calls the virtual setter and not setBusArrangement, so a subclass that overrides it also
    // sees the added channel.
    if (input)
        setInputArrangement(bus, grown);
    else
        setOutputArrangement(bus, grown);
    for (size_t i = 0; i < saved.size(); ++i) {
        if (!saved[i].peer) continue;
        const ASpeakerProperty own(grown.getSpeakerTypeAt(static_cast<int32>(i)));
        const ASpeakerProperty peerSpeaker(saved[i].speakerType);
        if (input)
            connectInput(saved[i].peer, saved[i].bus, peerSpeaker, bus, own);
        else
            connectOutput(saved[i].peer, saved[i].bus, peerSpeaker, bus, own);
    }
    return ASpeakerProperty(type);
}

PluxSpeakerConnection* PluxOperator::getInputConnection(int32 bus, const ASpeakerProperty& speaker) const {
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    return arrangement ? arrangement->getConnectionForSpeaker(speaker) : nullptr;
}

PluxSpeakerConnection* PluxOperator::getOutputConnection(int32 bus, const ASpeakerProperty& speaker) const {
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    return arrangement ? arrangement->getConnectionForSpeaker(speaker) : nullptr;
}

bool PluxOperator::isInputConnected(int32 bus, const ASpeakerProperty& speaker) const {
    const PluxSpeakerConnection* connection = getInputConnection(bus, speaker);
    return connection && connection->getPeer();
}

bool PluxOperator::isOutputConnected(int32 bus, const ASpeakerProperty& speaker) const {
    const PluxSpeakerConnection* connection = getOutputConnection(bus, speaker);
    return connection && connection->getPeer();
}

// Asks the source at the time of the call, whereas getInputFlags gives the answer stored by the
// last connectBuffers; the two can differ if the source has changed its mind since.
bool PluxOperator::isInputActive(int32 bus, const ASpeakerProperty& speaker) const {
    const PluxSpeakerConnection* connection = getInputConnection(bus, speaker);
    if (!connection || !connection->getPeer()) return false;
    return connection->getPeer()->isOutputProduced(connection->getPeerBus(), connection->getPeerSpeaker());
}

bool PluxOperator::isOutputUsed(int32 bus, const ASpeakerProperty& speaker) const {
    const PluxSpeakerConnection* connection = getOutputConnection(bus, speaker);
    if (!connection || !connection->getPeer()) return false;
    return connection->getPeer()->isInputUsed(connection->getPeerBus(), connection->getPeerSpeaker());
}

//------------------------------------------------------------------------------------------------
// Lookups and buffers

PluxProcessUnit* PluxOperator::getProcessUnit() const {
    const PluxProcessNode* node = this;
    while (node->getParent() && node->getParent()->isTypeOf("PluxOperator", true)) node = node->getParent();
    PluxProcessNode* above = node->getParent();
    return above && above->isTypeOf("PluxProcessUnit", true) ? static_cast<PluxProcessUnit*>(above) : nullptr;
}

int64 PluxOperator::getTimeOffsetSamples() const {
    // Adding 0.5 before the cast rounds an offset of zero or more to the nearest sample, so a
    // product such as 479.9999 gives 480 and not 479.
    return static_cast<int64>(timeOffset * sampleRate + 0.5);
}

// Unlike getOutputBuffer this answers null, not silence, for a channel that does not exist, so a
// caller has to test the result.
float* PluxOperator::getInputBuffer(int32 bus, int32 channel) const {
    float* const* buffers = getInputBuffers(bus);
    if (!buffers || channel < 0) return nullptr;
    // Bus 0's speaker count is kept beside the tables; other busses ask their arrangement.
    if (bus == 0) return channel < inputChannelCount ? buffers[channel] : nullptr;
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    if (!arrangement || channel >= arrangement->getSpeakerCount()) return nullptr;
    return buffers[channel];
}

float* PluxOperator::getSilenceBuffer() const {
    return processRoot ? processRoot->getSilenceBuffer() : nullptr;
}

float* PluxOperator::getScratchBuffer() const {
    return processRoot ? processRoot->getScratchBuffer() : nullptr;
}

// Stores the pointer without taking ownership. Calls for a bus whose table is absent, as after a
// reset, are dropped.
void PluxOperator::setInputBuffer(int32 bus, int32 channel, float* buffer) {
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    if (!currentInputs || !arrangement || !currentInputs[bus]) return;
    if (channel < 0 || channel >= arrangement->getSpeakerCount()) return;
    currentInputs[bus][channel] = buffer;
}

void PluxOperator::setOutputBuffer(int32 bus, int32 channel, float* buffer) {
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    if (!currentOutputs || !arrangement || !currentOutputs[bus]) return;
    if (channel < 0 || channel >= arrangement->getSpeakerCount()) return;
    currentOutputs[bus][channel] = buffer;
}

// There is one set of flags per direction for all ring slots, while buffers are kept per slot.
// Wiring a further slot overwrites the flags of the one before.
void PluxOperator::setInputFlag(int32 bus, int32 channel, bool on) {
    PluxConnectionArrangement* arrangement = getInputBus(bus);
    if (!inputFlags || !arrangement || !inputFlags[bus]) return;
    if (channel < 0 || channel >= arrangement->getSpeakerCount()) return;
    inputFlags[bus][channel] = on ? 1 : 0;
}

void PluxOperator::setOutputFlag(int32 bus, int32 channel, bool on) {
    PluxConnectionArrangement* arrangement = getOutputBus(bus);
    if (!outputFlags || !arrangement || !outputFlags[bus]) return;
    if (channel < 0 || channel >= arrangement->getSpeakerCount()) return;
    outputFlags[bus][channel] = on ? 1 : 0;
}

// The buffer is booked under ringPosition, the same slot that connectBuffers restarts, so wiring
// one slot leaves the private buffers of the others in use.
float* PluxOperator::takePrivateBuffer() {
    return privateBuffers.take(ringPosition);
}
