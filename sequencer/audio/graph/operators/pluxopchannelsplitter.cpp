/*
 * Manages an operator whose output bus 0 is the main path and whose bus s + 1 belongs to split s,
 * which can feed a send patcher followed by a destination patcher. Setters publish target gains
 * and on/off requests through atomics. In a block, beginSplitBlock takes them, buildDistribution
 * turns them into gain ramps for a channel, and finishFades or finishMutedFades then advances the
 * gains and runs the destinations. That order matters, because ramps start from the gains the
 * previous block left. A split switched off keeps its path running at gain 0 for a counted number
 * of blocks, so that it drains before its destination stops.
 */
#include "sequencer/audio/graph/operators/pluxopchannelsplitter.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <algorithm>
#include <cstdint>

CMOBJECT_REGISTER(PluxOpChannelSplitter, PluxOperator, 0)

namespace {

template <typename T>
std::unique_ptr<std::atomic<T>[]> atomicsOf(int32 count, T value) {
    // Atomics can be neither copied nor moved, so the array is created at its final size and
    // filled by stores. At least one element is allocated even for a count of 0.
    auto values = std::make_unique<std::atomic<T>[]>(static_cast<size_t>(std::max(count, 1)));
    for (int32 i = 0; i < count; ++i) values[static_cast<size_t>(i)].store(value, std::memory_order_relaxed);
    return values;
}

// Forgets the ends a copied output bus keeps of the original's peers, which know nothing of the
// copy; the peers are not told.
void forgetCopiedEnds(PluxConnectionArrangement* bus) {
    if (!bus) return;
    for (int32 i = 0; i < bus->countConnections(); ++i)
        bus->setConnectionAt(i, nullptr, 0, ASpeakerProperty(ASpeakerProperty::kUndefined));
}

// The addition is done unsigned so that the counter wraps instead of overflowing a signed integer.
// Even and odd still alternate across the wrap, which publishState and beginSplitBlock depend on.
int32 nextGeneration(int32 generation) {
    return static_cast<int32>(static_cast<uint32>(generation) + 1u);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

PluxOpChannelSplitter::PluxOpChannelSplitter(const String& name, int32 count)
    : PluxOperator(name), splitCount(std::max(count, 0)), bufferKernel(new DspBufferKernel),
      mixKernel(new DspMixKernel) {
    setOutputBusCount(splitCount + 1);
    makeSplitArrays();
}

// The copy takes over gains and fade lengths but no patchers, destinations or on requests: its
// splits start off and unconnected. Ends copied on the split busses are forgotten from bus 1
// upwards, while bus 0 is left as PluxOperator copied it. The gains are stored after
// makeSplitArrays, which creates the arrays they go into.
PluxOpChannelSplitter::PluxOpChannelSplitter(const PluxOpChannelSplitter& other)
    : PluxOperator(other), splitCount(other.splitCount), fadeBlocks(other.fadeBlocks),
      drainLatency(other.drainLatency), bufferKernel(new DspBufferKernel), mixKernel(new DspMixKernel) {
    for (int32 k = 1; k < countOutputBusses(); ++k) forgetCopiedEnds(getOutputBus(k));
    makeSplitArrays();
    for (size_t s = 0; s < splitRecords.size(); ++s) {
        splitRecords[s].currentGain = other.splitRecords[s].currentGain;
        splitRecords[s].blockTarget = other.splitRecords[s].blockTarget;
    }
    for (int32 s = 0; s < splitCount; ++s) setTargetGain(s, other.getTargetGain(s));
    makeChannelRecords(inputChannelCount);
}

// Everything indexed by split is sized here once. The scratch arrays hold one entry per split, the
// most that buildDistribution can list for a channel, so the block code needs no allocation.
void PluxOpChannelSplitter::makeSplitArrays() {
    const size_t n = static_cast<size_t>(splitCount);
    sendPatchers.assign(n, nullptr);
    splitRecords.assign(n, SplitRecord());
    targetGains = atomicsOf(splitCount, 1.0f);
    requestedStates = atomicsOf<uint8>(splitCount, 0);
    scratchBuffers.assign(n, nullptr);
    scratchGains.assign(n, 1.0f);
    scratchIncrements.assign(n, 0.0f);
}

PluxOpChannelSplitter::~PluxOpChannelSplitter() {
    for (int32 s = 0; s < splitCount; ++s) clearSplit(s);
    delete mixKernel;
    delete bufferKernel;
}

DspRampDistributor& PluxOpChannelSplitter::distributor() {
    return (*mixKernel)->floatDistributor();
}

//------------------------------------------------------------------------------------------------
// Splits

void PluxOpChannelSplitter::refreshHasSendPatchers() {
    hasSendPatchers =
        std::any_of(sendPatchers.begin(), sendPatchers.end(), [](PluxOpPatcher* p) { return p; });
}

// Feeds the send patcher of split index from output bus index + 1, speaker by speaker. Without a
// patcher, or with an index out of range, just the hasSendPatchers flag is refreshed, which is
// what clearSplit uses it for.
void PluxOpChannelSplitter::connectSplitOutput(int32 index) {
    if (index >= 0 && index < splitCount) {
        if (PluxOpPatcher* patcher = sendPatchers[static_cast<size_t>(index)]) {
            if (const ASpeakerArrangement* speakers = patcher->getInputArrangement(0)) {
                // The loop walks a copy, so it does not depend on the patcher's own arrangement
                // while its connections are being changed.
                const ASpeakerArrangement copy(*speakers);
                for (int32 i = 0; i < copy.getSpeakerCount(); ++i) {
                    const ASpeakerProperty& speaker = *copy.getSpeakerAt(i);
                    // Connections remembered for this speaker are dropped first; otherwise they
                    // would remain beside the new one.
                    if (CmLinkedList* remembered = patcher->inputConnections(speaker))
                        remembered->removeAll();
                    patcher->addInputConnection(speaker, this, index + 1, speaker);
                }
            }
            patcher->rewire();
        }
    }
    refreshHasSendPatchers();
}

void PluxOpChannelSplitter::setSplitDestination(int32 index, PluxOpOutputPatcher* destination,
                                                PluxOpBus* bus) {
    if (index < 0 || index >= splitCount) return;
    const size_t s = static_cast<size_t>(index);
    // A null bus means removal. The stored destination has priority over the argument, and it is
    // cleared and its listeners are told before clearSplit, which may give up the last reference
    // to it.
    if (!bus) {
        PluxOpOutputPatcher* dropped =
            splitRecords[s].destination ? splitRecords[s].destination : destination;
        if (dropped) {
            dropped->clear();
            dropped->notifyChanged(PluxOpPatcher::kChanged);
        }
        clearSplit(index);
        return;
    }
    if (!destination) return;

    // An existing send patcher is kept together with its wiring, and just the destination behind
    // it changes. For a different destination, stopped is set to 1 so that runDestination starts
    // the new one before its first block.
    if (PluxOpPatcher* patcher = sendPatchers[s]) {
        PluxOpOutputPatcher* old = splitRecords[s].destination;
        if (old && old != destination) {
            if (old->getPrevious() == patcher) old->setPrevious(nullptr);
            if (containsChild(old)) removeChild(old);
            splitRecords[s].stopped = 1;
            splitRecords[s].stopDue = 0;
        }
        patcher->setNext(destination);
        destination->setPrevious(patcher);
        destination->setTargetBus(bus);
        splitRecords[s].destination = destination;
        if (!containsChild(destination)) addChild(destination);
        destination->rewire();
        destination->notifyChanged(PluxOpPatcher::kChanged);
        return;
    }

    // The splitter keeps the reference from new in addition to the child link, and clearSplit
    // gives back both. The destination is held as a child without such an extra reference, which
    // is why moveSplit has to add one for the time of the move.
    auto* patcher = new PluxOpPatcher(String("send source patcher"));
    addChild(patcher);
    patcher->setNext(destination);
    destination->setPrevious(patcher);
    if (const ASpeakerArrangement* input = getInputArrangement(0)) patcher->setArrangement(*input, true);
    destination->setTargetBus(bus);
    sendPatchers[s] = patcher;
    splitRecords[s].destination = destination;
    if (!containsChild(destination)) addChild(destination);
    splitRecords[s].stopped = 1;
    destination->rewire();
    destination->notifyChanged(PluxOpPatcher::kChanged);
    connectSplitOutput(index);
}

// Hands patcher and destination of one split to the same index of another splitter. Nothing
// changes if this split is empty or the other one is already occupied.
void PluxOpChannelSplitter::moveSplit(int32 index, PluxOpChannelSplitter* other) {
    if (!other || other == this || index < 0 || index >= splitCount || index >= other->splitCount) return;
    const size_t s = static_cast<size_t>(index);
    PluxOpPatcher* patcher = sendPatchers[s];
    PluxOpOutputPatcher* destination = splitRecords[s].destination;
    if (!patcher || other->sendPatchers[s]) return;

    // These values are read first because clearSplit below withdraws the request and sets stopped
    // to 1.
    const float currentGain = splitRecords[s].currentGain;
    const float targetGain = getTargetGain(index);
    const bool requested = getRequestedState(index);
    const uint8 stopped = splitRecords[s].stopped;

    // Out of this splitter first (a node has one parent). This splitter's own reference on the
    // send patcher goes to the other one; the destination is held across the move.
    if (destination) destination->addRef();
    sendPatchers[s] = nullptr;
    splitRecords[s].destination = nullptr;
    if (containsChild(patcher)) removeChild(patcher);
    if (destination && containsChild(destination)) removeChild(destination);
    // Both pointers are already null here, so clearSplit unwires the output bus and resets the
    // split's state without releasing the patcher or unlinking it from its destination.
    clearSplit(index);

    other->sendPatchers[s] = patcher;
    other->addChild(patcher);
    if (destination) {
        other->splitRecords[s].destination = destination;
        other->addChild(destination);
        destination->release();
    }
    other->splitRecords[s].currentGain = currentGain;
    other->setTargetGain(index, targetGain);
    // The split arrives as off with no blocks left, and the request is published anew. If it was
    // on, the other splitter takes that as a change and fades it in from 0.
    other->splitRecords[s].remainingBlocks = 0;
    other->splitRecords[s].currentState = 0;
    other->splitRecords[s].stopped = stopped;
    other->splitRecords[s].stopDue = 0;
    other->publishState(index, requested);
    if (const ASpeakerArrangement* input = other->getInputArrangement(0))
        patcher->setArrangement(*input, true);
    other->connectSplitOutput(index);
}

void PluxOpChannelSplitter::clearSplit(int32 index) {
    if (index < 0 || index >= splitCount) return;
    const size_t s = static_cast<size_t>(index);
    PluxOpPatcher* patcher = sendPatchers[s];
    PluxOpOutputPatcher* destination = splitRecords[s].destination;
    // The pointers leave the members before any reference is given back, so neither the members
    // nor the refresh below can reach a released patcher.
    sendPatchers[s] = nullptr;
    splitRecords[s].destination = nullptr;
    // The send patcher's inputs stop naming this splitter's split output, and the pair stops
    // naming each other: either may go with the references given back here.
    if (index + 1 < countOutputBusses()) disconnectOutputBus(index + 1);
    if (patcher) patcher->setNext(nullptr);
    if (destination && patcher && destination->getPrevious() == patcher) destination->setPrevious(nullptr);
    if (destination && containsChild(destination)) removeChild(destination);
    if (patcher) {
        if (containsChild(patcher)) removeChild(patcher);
        patcher->release();
    }
    // With the send patcher gone this call makes no connection and just updates hasSendPatchers.
    connectSplitOutput(index);
    splitRecords[s].currentState = 0;
    publishState(index, false);
    splitRecords[s].remainingBlocks = 0;
    splitRecords[s].stopDue = 0;
    splitRecords[s].stopped = 1;
}

//------------------------------------------------------------------------------------------------
// Requests and targets

void PluxOpChannelSplitter::publishState(int32 split, bool on) {
    // The generation is odd while a request is being written and even when it is complete: 4
    // becomes 5, the state is stored, then 6. A reader that sees an odd value, or a different one
    // after reading, discards what it read. The release fence keeps the odd value ahead of the
    // state, and the final release store publishes the state with the even value. The plain load
    // and store of the counter assume a single writer at a time. An unchanged request leaves the
    // generation alone.
    auto& requested = requestedStates[static_cast<size_t>(split)];
    if ((requested.load(std::memory_order_relaxed) != 0) == on) return;
    const int32 generation = requestGeneration.load(std::memory_order_relaxed);
    requestGeneration.store(nextGeneration(generation), std::memory_order_relaxed);
    std::atomic_thread_fence(std::memory_order_release);
    requested.store(on ? 1 : 0, std::memory_order_relaxed);
    requestGeneration.store(nextGeneration(nextGeneration(generation)), std::memory_order_release);
}

void PluxOpChannelSplitter::setSplitState(int32 index, bool on) {
    if (index < 0 || index >= splitCount || !sendPatchers[static_cast<size_t>(index)]) return;
    publishState(index, on);
}

bool PluxOpChannelSplitter::getRequestedState(int32 index) const {
    if (index < 0 || index >= splitCount) return false;
    return requestedStates[static_cast<size_t>(index)].load(std::memory_order_relaxed) != 0;
}

void PluxOpChannelSplitter::setTargetGain(int32 index, float gain) {
    if (index < 0 || index >= splitCount) return;
    targetGains[static_cast<size_t>(index)].store(gain, std::memory_order_relaxed);
}

float PluxOpChannelSplitter::getTargetGain(int32 index) const {
    if (index < 0 || index >= splitCount) return 0.0f;
    return targetGains[static_cast<size_t>(index)].load(std::memory_order_relaxed);
}

bool PluxOpChannelSplitter::isSettled() const {
    // Settled means that no request is being written and that the block side has finished a block
    // with the latest one. After a request moves the generation from 4 to 6, this stays false
    // until completeBlock stores 6.
    const int32 generation = getRequestGeneration();
    return (generation & 1) == 0 && generation == getAppliedGeneration();
}

//------------------------------------------------------------------------------------------------
// Queries

PluxOpOutputPatcher* PluxOpChannelSplitter::getSplitDestination(int32 index) const {
    if (index < 0 || index >= splitCount) return nullptr;
    return splitRecords[static_cast<size_t>(index)].destination;
}

PluxOpPatcher* PluxOpChannelSplitter::getSendPatcher(int32 index) const {
    if (index < 0 || index >= splitCount) return nullptr;
    return sendPatchers[static_cast<size_t>(index)];
}

PluxOpBus* PluxOpChannelSplitter::getSplitDestinationBus(int32 index) const {
    PluxOpOutputPatcher* destination = getSplitDestination(index);
    return destination ? destination->getTargetBus() : nullptr;
}

int32 PluxOpChannelSplitter::getSplitLatency(int32 index) {
    if (index < 0 || index >= splitCount) return 0;
    PluxOpPatcher* patcher = sendPatchers[static_cast<size_t>(index)];
    PluxOpOutputPatcher* destination = splitRecords[static_cast<size_t>(index)].destination;
    return (patcher ? patcher->getLatencySamples() : 0) +
           (destination ? destination->getLatencySamples() : 0);
}

int64 PluxOpChannelSplitter::getSplitDelay(int32) const {
    return 0;
}

// Tails are compared as unsigned numbers, so an endless tail of -1 becomes the largest value and
// wins over any finite one. Converted back, the result is -1 again; without destinations it is 0.
int32 PluxOpChannelSplitter::getMaxDestinationTail() {
    uint32 largest = 0;
    for (const SplitRecord& split : splitRecords)
        if (PluxOpOutputPatcher* destination = split.destination)
            largest = std::max(largest, static_cast<uint32>(destination->getTailSamples()));
    return static_cast<int32>(largest);
}

bool PluxOpChannelSplitter::isLastSplitOn() const {
    return splitCount > 0 && sendPatchers[static_cast<size_t>(splitCount - 1)] &&
           getRequestedState(splitCount - 1);
}

float PluxOpChannelSplitter::getCurrentGain(int32 index) const {
    return index >= 0 && index < splitCount ? splitRecords[static_cast<size_t>(index)].currentGain : 0.0f;
}

bool PluxOpChannelSplitter::getCurrentState(int32 index) const {
    return index >= 0 && index < splitCount && splitRecords[static_cast<size_t>(index)].currentState != 0;
}

int32 PluxOpChannelSplitter::getRemainingBlocks(int32 index) const {
    return index >= 0 && index < splitCount ? splitRecords[static_cast<size_t>(index)].remainingBlocks : 0;
}

bool PluxOpChannelSplitter::isDestinationStopped(int32 index) const {
    return index < 0 || index >= splitCount || splitRecords[static_cast<size_t>(index)].stopped != 0;
}

//------------------------------------------------------------------------------------------------
// Set-up

void PluxOpChannelSplitter::freeChannelRecords() {
    channelRecords.clear();
}

void PluxOpChannelSplitter::makeChannelRecords(int32 channels) {
    channelRecords.assign(static_cast<size_t>(std::max(channels, 0)), ChannelRecord());
}

bool PluxOpChannelSplitter::setArrangements(const ASpeakerArrangement& input,
                                            const ASpeakerArrangement& output) {
    ASpeakerArrangement united;
    input.unite(output, united);
    const ASpeakerArrangement* current = getInputArrangement(0);
    // An unchanged set returns before the channel records are dropped. Otherwise the records start
    // anew with empty rings, so allocateBuffers and the choice of a ring slot have to follow
    // before a channel has a list again.
    if (current && united == *current) return true;
    freeChannelRecords();
    setInputArrangement(0, united);
    for (int32 k = 0; k < countOutputBusses(); ++k) setOutputArrangement(k, united);
    makeChannelRecords(united.getSpeakerCount());
    for (int32 s = 0; s < splitCount; ++s) {
        if (PluxOpPatcher* patcher = sendPatchers[static_cast<size_t>(s)]) {
            patcher->setArrangement(united, true);
            connectSplitOutput(s);
        }
    }
    return true;
}

void PluxOpChannelSplitter::allocateBuffers() {
    PluxOperator::allocateBuffers();
    if (splitCount <= 0) return;
    const size_t slots = static_cast<size_t>(std::max(ringSize, 1));
    for (ChannelRecord& record : channelRecords) {
        // Records that already have a ring are kept. New ones get a list per ring slot with room
        // for each split, so connectBuffers can fill it without allocating.
        if (!record.ring.empty()) continue;
        record.ring.resize(slots);
        for (SlotList& list : record.ring) {
            list.buffers.assign(static_cast<size_t>(splitCount), nullptr);
            list.splits.assign(static_cast<size_t>(splitCount), 0);
            list.count = 0;
        }
        record.current = nullptr;
    }
}

void PluxOpChannelSplitter::freeBuffers() {
    PluxOperator::freeBuffers();
    for (ChannelRecord& record : channelRecords) {
        record.ring.clear();
        record.current = nullptr;
    }
}

void PluxOpChannelSplitter::useFirstRingSlot() {
    PluxOperator::useFirstRingSlot();
    for (ChannelRecord& record : channelRecords)
        record.current = record.ring.empty() ? nullptr : &record.ring[0];
}

void PluxOpChannelSplitter::setRingPosition(int32 index) {
    PluxOperator::setRingPosition(index);
    // current follows the ring slot so that the block code reaches its lists directly. A position
    // outside the ring gives null, which connectBuffers and buildDistribution skip.
    for (ChannelRecord& record : channelRecords)
        record.current = index >= 0 && static_cast<size_t>(index) < record.ring.size()
                             ? &record.ring[static_cast<size_t>(index)]
                             : nullptr;
}

bool PluxOpChannelSplitter::connectBuffers() {
    // The base pass comes first because the lists below store the output buffers it binds.
    PluxOperator::connectBuffers();
    const ASpeakerArrangement* input = getInputArrangement(0);
    const int32 channels =
        std::min(static_cast<int32>(channelRecords.size()), input ? input->getSpeakerCount() : 0);
    for (int32 i = 0; i < channels; ++i) {
        SlotList* list = channelRecords[static_cast<size_t>(i)].current;
        if (!list) continue;
        list->count = 0;
        const ASpeakerProperty& speaker = *input->getSpeakerAt(i);
        for (int32 s = 0; s < splitCount; ++s) {
            if (!isOutputUsed(s + 1, speaker)) continue;
            float* const* buffers = getOutputBuffers(s + 1);
            if (!buffers || !buffers[i]) continue;
            // The list is packed: if splits 0 and 2 use this speaker, entries 0 and 1 hold their
            // buffers, splits holds 0 and 2, and count is 2. The split number is kept because the
            // position no longer tells it.
            list->buffers[static_cast<size_t>(list->count)] = buffers[i];
            list->splits[static_cast<size_t>(list->count)] = s;
            ++list->count;
        }
    }
    for (int32 s = 0; s < splitCount; ++s) {
        // Patcher before destination follows the signal path, after this operator's own outputs
        // have their buffers.
        if (PluxOpPatcher* patcher = sendPatchers[static_cast<size_t>(s)]) patcher->connectBuffers();
        if (PluxOpOutputPatcher* destination = splitRecords[static_cast<size_t>(s)].destination)
            destination->connectBuffers();
    }
    return true;
}

void PluxOpChannelSplitter::setInputSilent(int32) {
    inputSilent = true;
}

bool PluxOpChannelSplitter::isOutputSilent(int32) {
    // Reading clears the mark, so a second query without a new setInputSilent gives false.
    const bool silent = inputSilent;
    inputSilent = false;
    return silent;
}

// The input is needed as soon as one output, main or split, uses the speaker, whatever input bus
// is asked about.
bool PluxOpChannelSplitter::isInputUsed(int32, const ASpeakerProperty& speaker) {
    for (int32 k = 0; k < countOutputBusses(); ++k)
        if (isOutputUsed(k, speaker)) return true;
    return false;
}

bool PluxOpChannelSplitter::isOutputProduced(int32, const ASpeakerProperty& speaker) {
    return isInputActive(0, speaker);
}

void PluxOpChannelSplitter::updateLatency(int64 count) {
    PluxOperator::updateLatency(count);
    int64 latency = 0;
    // The slowest split decides, since a single fade length serves them all.
    for (int32 s = 0; s < splitCount; ++s) latency = std::max<int64>(latency, getSplitLatency(s));
    drainLatency = latency;
    updateFadeBlocks();
}

void PluxOpChannelSplitter::setBlockSize(int32 size, int32 subSize) {
    PluxOperator::setBlockSize(size, subSize);
    updateFadeBlocks();
}

void PluxOpChannelSplitter::updateFadeBlocks() {
    // Rounds up to whole blocks: a latency of 1000 samples at a block size of 256 gives (1000 +
    // 255) / 256 = 4 blocks on top of kMinFadeBlocks. Without a block size just the minimum
    // remains, and the sum is capped before it is narrowed to int32.
    const int64 drain = blockSize > 0 ? (drainLatency + blockSize - 1) / blockSize : 0;
    fadeBlocks = static_cast<int32>(std::min<int64>(kMinFadeBlocks + drain, INT32_MAX));
}

void PluxOpChannelSplitter::startProcessing() {
    if (!isActive()) return;
    // A split that is off may still drain its path: it goes on at gain 0, as the block before
    // the stop left it, instead of fading out a second time from its target.
    for (int32 s = 0; s < splitCount; ++s)
        splitRecords[static_cast<size_t>(s)].currentGain =
            splitRecords[static_cast<size_t>(s)].currentState ? getTargetGain(s) : 0.0f;
    for (PluxOpPatcher* patcher : sendPatchers)
        if (patcher) patcher->startProcessing();
}

void PluxOpChannelSplitter::stopProcessing() {
    if (!isActive()) return;
    // Destinations already stopped are not stopped again. Clearing stopDue keeps beginSplitBlock
    // from repeating the stop later, and stopped = 1 makes runDestination start the destination
    // before its next block.
    for (int32 s = 0; s < splitCount; ++s) {
        const size_t i = static_cast<size_t>(s);
        if (splitRecords[i].destination && !splitRecords[i].stopped)
            splitRecords[i].destination->stopProcessing();
        splitRecords[i].stopped = 1;
        splitRecords[i].stopDue = 0;
    }
    for (PluxOpPatcher* patcher : sendPatchers)
        if (patcher) patcher->stopProcessing();
}

//------------------------------------------------------------------------------------------------
// Block

bool PluxOpChannelSplitter::beginSplitBlock() {
    // Stops due from the previous block are carried out before new requests are taken, so a split
    // switched on again right now is started afresh by runDestination.
    for (int32 s = 0; s < splitCount; ++s) {
        const size_t i = static_cast<size_t>(s);
        if (!splitRecords[i].stopDue) continue;
        splitRecords[i].stopDue = 0;
        if (splitRecords[i].destination) splitRecords[i].destination->stopProcessing();
        splitRecords[i].stopped = 1;
    }

    changeTaken = false;
    const int32 generation = requestGeneration.load(std::memory_order_acquire);
    // An odd generation means a write is in progress, and an equal one means nothing is new.
    // States go to stagedState first and become current once the second look at the generation
    // shows that no write came in between.
    if ((generation & 1) == 0 && generation != appliedGeneration.load(std::memory_order_relaxed)) {
        for (int32 s = 0; s < splitCount; ++s)
            splitRecords[static_cast<size_t>(s)].stagedState =
                requestedStates[static_cast<size_t>(s)].load(std::memory_order_relaxed);
        std::atomic_thread_fence(std::memory_order_acquire);
        // A change written meanwhile is taken at a later block, whole.
        if (requestGeneration.load(std::memory_order_relaxed) == generation) {
            changeTaken = true;
            takenGeneration = generation;
            for (SplitRecord& split : splitRecords) split.currentState = split.stagedState;
        }
    }
    for (int32 s = 0; s < splitCount; ++s)
        splitRecords[static_cast<size_t>(s)].blockTarget =
            targetGains[static_cast<size_t>(s)].load(std::memory_order_relaxed);
    // False means that there is neither a new request nor a split with blocks left, so the splits
    // need no work in this block.
    return changeTaken || fading.load(std::memory_order_relaxed);
}

// Lists the split buffers of one channel that need writing, each with a start gain and a step per
// sub-block. It reads the states and targets beginSplitBlock took and the gains the last block
// left, so it must run before the finish methods change them. Without pending work the list is
// empty. The arrays are shared scratch memory, so a list is valid until the next call.
PluxOpChannelSplitter::Distribution PluxOpChannelSplitter::buildDistribution(int32 channel, bool pending,
                                                                             bool muteAll) {
    Distribution list;
    list.buffers = scratchBuffers.data();
    list.gains = scratchGains.data();
    list.increments = scratchIncrements.data();
    if (!pending || channel < 0 || static_cast<size_t>(channel) >= channelRecords.size()) return list;
    const SlotList* split = channelRecords[static_cast<size_t>(channel)].current;
    if (!split) return list;
    const float c = static_cast<float>(subBlockPeriod);
    for (int32 e = 0; e < split->count; ++e) {
        const size_t s = static_cast<size_t>(split->splits[static_cast<size_t>(e)]);
        float gain = 0.0f, increment = 0.0f;
        if (muteAll) {
            // When everything is muted, a split that was running fades from its current gain to 0.
            // One without remaining blocks has nothing to fade and stays out, even if it is on.
            if (splitRecords[s].remainingBlocks < 1) continue;
            gain = splitRecords[s].currentGain;
            increment = -splitRecords[s].currentGain * c;
        } else if (splitRecords[s].remainingBlocks < 1) {
            // A split that was idle and is on now starts at gain 0 and ramps up to its target.
            if (!splitRecords[s].currentState) continue;
            increment = splitRecords[s].blockTarget * c;
        } else {
            // A running split goes from its current gain to its target, or to 0 when off: from 1.0
            // to a target of 0.25 the step is -0.75 * c. An off split that already reached 0 stays
            // listed with gain and step 0, so its path is fed silence while it drains.
            gain = splitRecords[s].currentGain;
            increment = splitRecords[s].currentState
                            ? (splitRecords[s].blockTarget - splitRecords[s].currentGain) * c
                            : -splitRecords[s].currentGain * c;
        }
        const size_t k = static_cast<size_t>(list.count++);
        scratchBuffers[k] = split->buffers[static_cast<size_t>(e)];
        scratchGains[k] = gain;
        scratchIncrements[k] = increment;
    }
    return list;
}

void PluxOpChannelSplitter::clearChannel(int32 channel, const Distribution& list) {
    float* const* inputs = getInputBuffers(0);
    float* const* outputs = getOutputBuffers(0);
    const uint8* outputFlags = getOutputFlags(0);
    DspFloatUtility& utility = (*bufferKernel)->floatUtility();
    // An output in place is left alone, because filling it would overwrite the input's memory.
    if (inputs && outputs && outputFlags && outputFlags[channel] && outputs[channel] != inputs[channel])
        utility.fillAlternating(blockSize, outputs[channel], 0.0f);
    for (int32 k = 0; k < list.count; ++k) utility.fillAlternating(blockSize, list.buffers[k], 0.0f);
}

void PluxOpChannelSplitter::runDestination(int32 split) {
    const size_t s = static_cast<size_t>(split);
    PluxOpOutputPatcher* destination = splitRecords[s].destination;
    if (destination) {
        // Destinations are started here, at their first block after a stop, rather than in
        // startProcessing.
        if (splitRecords[s].stopped) {
            destination->startProcessing();
            splitRecords[s].stopped = 0;
        }
        splitRecords[s].stopDue = 0;
        destination->process();
    }
    // With fadeBlocks at 3, a block with the split on sets 3 and leaves 2. After switching off,
    // the fading block leaves 1 and the next leaves 0, which marks the stop; beginSplitBlock
    // carries it out one block later, so the last block is still fully processed.
    if (--splitRecords[s].remainingBlocks == 0 && destination) splitRecords[s].stopDue = 1;
}

void PluxOpChannelSplitter::completeBlock() {
    // The generation is published as applied after the block that used it, which is what isSettled
    // waits for.
    if (changeTaken) appliedGeneration.store(takenGeneration, std::memory_order_release);
    const bool any = std::any_of(splitRecords.begin(), splitRecords.end(),
                                 [](const SplitRecord& split) { return split.remainingBlocks > 0; });
    // This flag makes beginSplitBlock return true in later blocks without a new request, so fades
    // and drains run to their end.
    fading.store(any, std::memory_order_release);
}

void PluxOpChannelSplitter::finishFades() {
    for (int32 s = 0; s < splitCount; ++s) {
        const size_t i = static_cast<size_t>(s);
        // A split that is on has its counter renewed in each block and its gain set to where the
        // ramp ended. One that is off keeps counting down from the value left over, with its gain
        // at 0.
        if (splitRecords[i].currentState) {
            splitRecords[i].remainingBlocks = fadeBlocks;
            splitRecords[i].currentGain = splitRecords[i].blockTarget;
        } else {
            splitRecords[i].currentGain = 0.0f;
        }
        if (splitRecords[i].remainingBlocks > 0) runDestination(s);
    }
    completeBlock();
}

void PluxOpChannelSplitter::finishMutedFades() {
    for (int32 s = 0; s < splitCount; ++s) {
        const size_t i = static_cast<size_t>(s);
        // Destinations run before the counter is renewed, so a split that was idle is not run in
        // this block, matching the entry buildDistribution leaves out when muted. For a split that
        // is on, stopDue is cleared again, because the countdown in runDestination may have just
        // reached 0.
        if (splitRecords[i].remainingBlocks > 0) runDestination(s);
        if (splitRecords[i].currentState) {
            splitRecords[i].remainingBlocks = fadeBlocks;
            splitRecords[i].stopDue = 0;
        }
        // The muted block ended at silence, so the next unmuted one ramps up from 0.
        splitRecords[i].currentGain = 0.0f;
    }
    completeBlock();
}
