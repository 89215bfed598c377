#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxoppatchertables.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <algorithm>
#include <cstdint>
#include <limits>

CMOBJECT_REGISTER(PluxOpOutputPatcher, PluxOpPatcher, 0)
CMOBJECT_REGISTER(PluxOpOutputSplitterPatcher, PluxOpOutputPatcher, 0)

using namespace PluxPatcherTables;

namespace {

// Counters that run on for as long as the engine does wrap instead of overflowing.
int32 nextCount(int32 count) {
    return static_cast<int32>(static_cast<uint32>(count) + 1u);
}

// The same speakers in the same order (arrangement equality ignores the order).
bool sameSpeakersInOrder(const ASpeakerArrangement& a, const ASpeakerArrangement& b) {
    if (a.getSpeakerCount() != b.getSpeakerCount()) return false;
    for (int32 i = 0; i < a.getSpeakerCount(); ++i)
        if (ASpeakerProperty::normalizeType(a.getSpeakerTypeAt(i)) !=
            ASpeakerProperty::normalizeType(b.getSpeakerTypeAt(i)))
            return false;
    return true;
}

} // namespace

// --- PluxOpOutputPatcher ----------------------------------------------------------------------

PluxOpOutputPatcher::PluxOpOutputPatcher(const String& name) : PluxOpPatcher(name) {}

PluxOpOutputPatcher::PluxOpOutputPatcher(const PluxOpOutputPatcher& other)
    : PluxOpPatcher(other), targetBus(other.targetBus), writeCount(other.getWriteCount()),
      readMark(other.getReadMark()), request(other.getTraceRequest()),
      acknowledged(other.getAcknowledgedRequest()) {
    // A target bus is always one the patcher is registered with: a bus that goes first then
    // tells the copy too, and the copy never keeps a pointer to a bus that is gone.
    if (targetBus) targetBus->addSource(this);
}

PluxOpOutputPatcher::~PluxOpOutputPatcher() {
    if (targetBus) targetBus->removeSource(this);
    targetBus = nullptr;
    // The busses go with the operator part. No new arrangement is applied: that would touch the
    // previous patcher, which the owner may have released already (a channel releases its
    // children first to last).
    slotStamps.reset();
    trace.reset();
    arraySize = 0;
}

void PluxOpOutputPatcher::setTargetBus(PluxOpBus* bus) {
    if (targetBus) targetBus->removeSource(this);
    targetBus = bus;
    if (bus) bus->addSource(this);
    ASpeakerArrangement arrangement;
    if (bus)
        arrangement.assign(*bus->getInputArrangement(0));
    else if (previous)
        arrangement.assign(*previous->getOutputArrangement(0));
    applyArrangement(arrangement);
    resetTrace();
}

void PluxOpOutputPatcher::onTargetBusDestroyed(PluxOpBus* bus) {
    if (!bus || bus != targetBus) return;
    targetBus = nullptr;
    resetTrace();
}

void PluxOpOutputPatcher::resetTrace() {
    writeCount.store(0, std::memory_order_release);
    readMark.store(0, std::memory_order_release);
    request.store(0, std::memory_order_release);
    acknowledged.store(0, std::memory_order_release);
}

bool PluxOpOutputPatcher::applyArrangement(const ASpeakerArrangement& arrangement) {
    const ASpeakerArrangement old(*getInputArrangement(0));
    // The bus reads channel k of its sources for its own channel k: its speakers come first, in
    // its order. The same speakers in another order are a change (the bus would mix left into
    // right).
    ASpeakerArrangement united;
    arrangement.unite(baseArrangement, united);
    if (sameSpeakersInOrder(old, united)) return true;
    PluxOperator::setInputArrangement(0, united);
    PluxOperator::setOutputArrangement(0, united);
    retable(old, united, true);
    if (previous) {
        dropNeighbourEntriesLacking(united);
        const ASpeakerArrangement previousOutput(*previous->getOutputArrangement(0));
        matchArrangements(previousOutput, old, true);
    }
    return true;
}

PluxProcessNode* PluxOpOutputPatcher::getProcessChannel() const {
    return parent && parent->isTypeOf("PluxProcessChannel") ? parent : nullptr;
}

void PluxOpOutputPatcher::setRunning(bool on) {
    running.store(on, std::memory_order_release);
    clearStamps();
}

void PluxOpOutputPatcher::clearStamps() {
    for (int32 slot = 0; slot < arraySize; ++slot)
        slotStamps[slot].store(kNoStamp, std::memory_order_release);
}

int32 PluxOpOutputPatcher::findReadySlot(int64 position) const {
    if (position == kNoStamp) return -1;
    for (int32 slot = 0; slot < arraySize; ++slot)
        if (slotStamps[slot].load(std::memory_order_acquire) == position) return slot;
    return -1;
}

float* const* PluxOpOutputPatcher::getSlotOutputBuffers(int32 slot) const {
    if (!outputRing || slot < 0 || slot >= ringSize || !outputRing[slot]) return nullptr;
    return outputRing[slot][0];
}

void PluxOpOutputPatcher::advanceReadPosition(int32) {
    // The block's own drain may move the mark at the same time: advance only from what was read.
    int32 mark = readMark.load(std::memory_order_acquire);
    if (mark == writeCount.load(std::memory_order_acquire)) return;
    readMark.compare_exchange_strong(mark, nextCount(mark), std::memory_order_acq_rel);
}

int64 PluxOpOutputPatcher::getSlotStamp(int32 slot) const {
    return slot >= 0 && slot < arraySize ? slotStamps[slot].load(std::memory_order_acquire) : kNoStamp;
}

void PluxOpOutputPatcher::setTraceRequest(int32 value) {
    request.store(value, std::memory_order_release);
}

int32 PluxOpOutputPatcher::getTraceEntry(int32 index) const {
    if (arraySize == 0) return -1;
    const int32 at = index & (arraySize - 1);
    return at >= 0 && at < arraySize ? trace[at].load(std::memory_order_acquire) : -1;
}

void PluxOpOutputPatcher::stampBlock() {
    const int32 wanted = request.load(std::memory_order_acquire);
    if (wanted != acknowledged.load(std::memory_order_relaxed)) {
        // Switching the trace off drains it before the channel sees the acknowledgement.
        if ((wanted & 1) == 0)
            readMark.store(writeCount.load(std::memory_order_relaxed), std::memory_order_release);
        acknowledged.store(wanted, std::memory_order_release);
    }
    if (getInputChannelCount() <= 0 || !processRoot || ringPosition < 0 || ringPosition >= arraySize) return;
    slotStamps[ringPosition].store(processRoot->processedSamples(), std::memory_order_release);
    if ((wanted & 1) != 0) {
        const int32 count = writeCount.load(std::memory_order_relaxed);
        trace[count & (arraySize - 1)].store(ringPosition, std::memory_order_relaxed);
        writeCount.store(nextCount(count), std::memory_order_release);
    }
}

bool PluxOpOutputPatcher::process() {
    processChain();
    stampBlock();
    return true;
}

bool PluxOpOutputPatcher::connectBuffers() {
    connectChainBuffers();
    connectOutputsToSources();
    return true;
}

void PluxOpOutputPatcher::connectOutputsToSources() {
    const ASpeakerArrangement output(*getOutputArrangement(0));
    for (int32 j = 0; j < output.getSpeakerCount(); ++j) {
        const ASpeakerProperty speaker(output.getSpeakerTypeAt(j));
        setOutputBuffer(0, j, getOutputBuffer(0, speaker));
        setOutputFlag(0, j, isInputActive(0, speaker));
    }
}

void PluxOpOutputPatcher::setRingPosition(int32 index) {
    PluxOperator::setRingPosition(index);
}

void PluxOpOutputPatcher::allocateBuffers() {
    PluxOperator::allocateBuffers();
    if (slotStamps && arraySize == ringSize) return;
    const int32 size = std::max(ringSize, 1);
    // A slot holds no block until it is processed: a zero stamp would pass for the first block
    // of every run.
    slotStamps = std::make_unique<std::atomic<int64>[]>(static_cast<size_t>(size));
    trace = std::make_unique<std::atomic<int32>[]>(static_cast<size_t>(size));
    for (int32 slot = 0; slot < size; ++slot) {
        slotStamps[slot].store(kNoStamp, std::memory_order_relaxed);
        trace[slot].store(0, std::memory_order_relaxed);
    }
    arraySize = size;
}

void PluxOpOutputPatcher::freeBuffers() {
    PluxOperator::freeBuffers();
    slotStamps.reset();
    trace.reset();
    arraySize = 0;
}

void PluxOpOutputPatcher::useFirstRingSlot() {
    PluxOperator::useFirstRingSlot();
}

void PluxOpOutputPatcher::clear() {
    PluxOpPatcher::clear();
    if (targetBus) targetBus->removeSource(this);
    targetBus = nullptr;
    // The base clear has forgotten the previous patcher: without one the arrangement is empty.
    ASpeakerArrangement arrangement;
    if (previous) arrangement.assign(*previous->getOutputArrangement(0));
    applyArrangement(arrangement);
    resetTrace();
}

bool PluxOpOutputPatcher::setArrangement(const ASpeakerArrangement& arrangement, bool) {
    if (targetBus) return true;
    return applyArrangement(arrangement);
}

void PluxOpOutputPatcher::addOutputConnection(const ASpeakerProperty&, PluxOperator*, int32,
                                              const ASpeakerProperty&) {}

void PluxOpOutputPatcher::setNext(PluxOpPatcher*) {}

bool PluxOpOutputPatcher::isInputUsed(int32, const ASpeakerProperty& speaker) {
    return targetBus && targetBus->isInputUsed(0, speaker);
}

float* PluxOpOutputPatcher::provideInputBuffer(int32, const ASpeakerProperty& speaker) {
    return targetBus ? targetBus->provideInputBuffer(0, speaker) : nullptr;
}

void PluxOpOutputPatcher::startProcessing() {
    clearStamps();
    PluxOpPatcher::startProcessing();
}

void PluxOpOutputPatcher::stopProcessing() {
    clearStamps();
    PluxOpPatcher::stopProcessing();
}

// --- PluxOpOutputSplitterPatcher ----------------------------------------------------------------

PluxOpOutputSplitterPatcher::PluxOpOutputSplitterPatcher(const String& name) : PluxOpOutputPatcher(name) {}

PluxOpOutputSplitterPatcher::PluxOpOutputSplitterPatcher(const PluxOpOutputSplitterPatcher& other)
    : PluxOpOutputPatcher(other), extraOperator(other.extraOperator) {
    // The operator stays the original's child, which goes when the original goes.
    if (extraOperator) {
        extraOperator->addRef();
        extraHeldByReference = true;
    }
}

PluxOpOutputSplitterPatcher::~PluxOpOutputSplitterPatcher() {
    removeExtraOperator();
}

void PluxOpOutputSplitterPatcher::removeExtraOperator() {
    if (!extraOperator) return;
    PluxOperator* extra = extraOperator;
    extraOperator = nullptr;
    // A copy holds the original's operator by a reference, not as a child: it leaves its wires
    // alone and lets go of its reference.
    if (extraHeldByReference) {
        extraHeldByReference = false;
        extra->release();
        return;
    }
    if (!containsChild(extra)) return;
    for (int32 b = 0; b < extra->countInputBusses(); ++b) extra->disconnectInputBus(b);
    extra->disconnectOutputBus(0);
    removeChild(extra);
}

void PluxOpOutputSplitterPatcher::setExtraOperator(PluxOperator* extra) {
    if (extra == extraOperator) return;
    removeExtraOperator();
    extraOperator = extra;
    if (extra) addChild(extra);
    rewire();
    notifyChanged(kChanged);
}

bool PluxOpOutputSplitterPatcher::process() {
    processChain();
    if (extraOperator) extraOperator->process();
    stampBlock();
    return true;
}

bool PluxOpOutputSplitterPatcher::connectBuffers() {
    connectChainBuffers();
    if (extraOperator) extraOperator->connectBuffers();
    connectOutputsToSources();
    return true;
}

void PluxOpOutputSplitterPatcher::rewire() {
    PluxOpOutputPatcher::rewire();
    if (!extraOperator) return;
    const ASpeakerArrangement input(*getInputArrangement(0));
    extraOperator->setArrangements(input, input);
    for (int32 i = 0; i < input.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(input.getSpeakerTypeAt(i));
        PluxSpeakerConnection* connection = getInputConnection(0, speaker);
        if (!connection || !connection->isConnected()) continue;
        if (!extraOperator->getInputArrangement(0)->hasSpeaker(speaker.getType())) continue;
        PluxOperator* source = connection->getPeer();
        const int32 sourceBus = connection->getPeerBus();
        const ASpeakerProperty sourceSpeaker = connection->getPeerSpeaker();
        disconnectInput(0, speaker);
        extraOperator->connectInput(source, sourceBus, sourceSpeaker, 0, speaker);
        connectInput(extraOperator, 0, speaker, 0, speaker);
    }
}

void PluxOpOutputSplitterPatcher::clear() {
    removeExtraOperator();
    PluxOpOutputPatcher::clear();
}

int32 PluxOpOutputSplitterPatcher::getLatencySamples() {
    const int64 sum = static_cast<int64>(PluxOpOutputPatcher::getLatencySamples()) +
                      (extraOperator ? extraOperator->getLatencySamples() : 0);
    return static_cast<int32>(std::clamp<int64>(sum, 0, std::numeric_limits<int32>::max()));
}

int32 PluxOpOutputSplitterPatcher::getTailSamples() {
    // Tails are unsigned 32-bit counts; all bits set is an endless tail, and so is any sum that
    // does not fit.
    const uint64 sum = static_cast<uint64>(static_cast<uint32>(PluxOpOutputPatcher::getTailSamples())) +
                       (extraOperator ? static_cast<uint32>(extraOperator->getTailSamples()) : 0u);
    return sum >= UINT32_MAX ? -1 : static_cast<int32>(static_cast<uint32>(sum));
}

void PluxOpOutputSplitterPatcher::updateLatency(int64 count) {
    PluxOpOutputPatcher::updateLatency(count);
    if (extraOperator) extraOperator->updateLatency(count);
}
