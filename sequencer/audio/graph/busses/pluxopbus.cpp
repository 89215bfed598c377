/*
 * Sums the output of registered patchers into one set of channel buffers per block, and manages
 * the child busses, stored form and channel routes around that mix. Adding or removing a source
 * rebuilds the tables the block code reads; process then gathers ready slots, mixes them, advances
 * the sources and runs the children. The mix tables are sized by channel count times source count,
 * so a change of either must reallocate them. The route methods work backwards from the sources to
 * the channels that feed the bus, and so need the sources still registered.
 */
#include "sequencer/audio/graph/busses/pluxopbus.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxopchildbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/tree/ienginesides.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdevicenode.h"

#include <algorithm>
#include <atomic>
#include <string>

CMOBJECT_REGISTER(PluxOpBus, PluxOperator, 0)

namespace {

// Ids are handed out from 1; 0 names no bus in routing values.
std::atomic<int32> nextBusId{1};

// The fewest bytes a stored child record can take: bus id, bus type, two empty arrangements
// (a count each), an empty name (its length), the version byte and the child count. A stored
// child count above what the rest of the record can hold is no count at all.
constexpr int64 kMinStoredBusBytes = 4 + 4 + 4 + 4 + 4 + 1 + 4;

// Busses nest one level in real data (a bus and its child busses). Stored records are read
// recursively, so a crafted record nested without end must not take the stack with it.
constexpr int32 kMaxStoredNesting = 8;
thread_local int32 storedNesting = 0;

// Raises the depth while a record's children are being read and lowers it on every return path.
// The outermost record counts as 1, so eight levels pass and the ninth is too deep. Copying is
// deleted because a copy would lower the count twice for one raise.
class NestingGuard {
public:
    NestingGuard() { ++storedNesting; }
    ~NestingGuard() { --storedNesting; }
    NestingGuard(const NestingGuard&) = delete;
    NestingGuard& operator=(const NestingGuard&) = delete;
    bool tooDeep() const { return storedNesting > kMaxStoredNesting; }
};

// True when every speaker of part is one of whole's.
bool coversSpeakers(const ASpeakerArrangement& whole, const ASpeakerArrangement& part) {
    for (int32 i = 0; i < part.getSpeakerCount(); ++i)
        if (!whole.hasSpeaker(part.getSpeakerTypeAt(i))) return false;
    return true;
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

PluxOpBus::PluxOpBus(const String& name, int32 busType)
    : PluxOperator(name), busType(busType), busId(nextBusId.fetch_add(1, std::memory_order_relaxed)),
      bufferKernel(new DspBufferKernel) {}

// The copy keeps the bus id, so both objects answer to the same routing value. It gets a kernel of
// its own, and the sources and child busses are not taken over here.
PluxOpBus::PluxOpBus(const PluxOpBus& other)
    : PluxOperator(other), busType(other.busType), busId(other.busId), busFlag(other.busFlag),
      bufferKernel(new DspBufferKernel) {
    allocateMixLists();
}

PluxOpBus::~PluxOpBus() {
    // Routes go first: they are found through the sources and child busses, which the next steps
    // empty.
    detachRoutes();
    removeAllChildBusses();
    // A source still registered would keep a pointer to a bus that is gone.
    std::vector<PluxOpOutputPatcher*> patchers;
    // The table is moved aside and the sources are cleared before the patchers are told, so a
    // patcher that answers by calling removeSource finds nothing there and can't disturb the loop.
    patchers.swap(sourceTable);
    sources.clear();
    for (PluxOpOutputPatcher* patcher : patchers)
        if (patcher) patcher->onTargetBusDestroyed(this);
    freeMixLists();
    delete bufferKernel;
}

//------------------------------------------------------------------------------------------------
// Bus fields

int32 PluxOpBus::getBusType() const {
    return busType;
}

int32 PluxOpBus::getBusId() const {
    return busId;
}

void PluxOpBus::setBusId(int32 id) {
    busId = id;
}

int32 PluxOpBus::markRemoved() {
    // Id 7 becomes -7, and a second call leaves it at -7. Id 0 stays 0.
    if (busId > 0) busId = -busId;
    return busId;
}

void PluxOpBus::setBusFlag(int32 flag) {
    busFlag = flag;
}

int32 PluxOpBus::getBusFlag() const {
    return busFlag;
}

int32 PluxOpBus::getNextBusId() {
    return nextBusId.load(std::memory_order_relaxed);
}

// Moves the id counter past a restored id so that a new bus doesn't get the same one. With the
// counter at 5, a restored 9 moves it to 10 (if 9 is below the modulus), while a restored 3
// changes nothing. A negative id gives a candidate of at most 1, which can't raise a counter that
// starts at 1.
void PluxOpBus::noteRestoredBusId(int32 id) {
    const int32 candidate = id % kBusIdModulus + 1;
    int32 current = nextBusId.load(std::memory_order_relaxed);
    // A failed exchange reloads current, so the loop ends once another thread has moved the
    // counter far enough. The counter never goes back here.
    while (candidate > current &&
           !nextBusId.compare_exchange_weak(current, candidate, std::memory_order_relaxed)) {
    }
}

void PluxOpBus::setNextBusIdForTests(int32 next) {
    nextBusId.store(next, std::memory_order_relaxed);
}

//------------------------------------------------------------------------------------------------
// Channel buffers

void PluxOpBus::clearOutputs() {
    float* const* buffers = getOutputBuffers(0);
    if (!buffers) return;
    for (int32 k = 0; k < outputChannelCount; ++k)
        if (buffers[k]) (*bufferKernel)->floatUtility().fillAlternating(blockSize, buffers[k], 0.0f);
}

bool PluxOpBus::hasSignalAbove(float threshold) {
    float* const* buffers = getOutputBuffers(0);
    if (!buffers) return false;
    for (int32 k = 0; k < outputChannelCount; ++k)
        if (buffers[k] && (*bufferKernel)->floatUtility().exceedsThreshold(blockSize, buffers[k], threshold))
            return true;
    return false;
}

bool PluxOpBus::connectBuffers() {
    // A bus reads its sources through the source table: its inputs keep the silence buffer the
    // tables were made with. Every output channel is written by the bus itself.
    privateBuffers.restartSlot(ringPosition, blockSize);
    for (int32 k = 0; k < outputChannelCount; ++k) {
        float* buffer = takePrivateBuffer();
        // Without a private buffer the channel still gets a writable one, but its flag is cleared
        // so that readers that test the flag skip the scratch contents.
        setOutputBuffer(0, k, buffer ? buffer : getScratchBuffer());
        setOutputFlag(0, k, buffer != nullptr);
    }
    // Children connect after this bus has set its buffers, because a child that shares them looks
    // them up in shareParentBuffers.
    for (PluxOpBus* child : childBusses) child->connectBuffers();
    return true;
}

// Points each channel at the parent's buffer for the same speaker, matched by speaker and not by
// channel number: under a parent of left, right and centre, a child holding only centre writes to
// the parent's channel 2. The parent's buffers must be connected before this runs.
void PluxOpBus::shareParentBuffers() {
    auto* parentBus = parent && parent->isTypeOf("PluxOpBus") ? static_cast<PluxOpBus*>(parent) : nullptr;
    ASpeakerArrangement* own = getOutputArrangement(0);
    ASpeakerArrangement* shared = parentBus ? parentBus->getOutputArrangement(0) : nullptr;
    float* const* parentBuffers = parentBus ? parentBus->getOutputBuffers(0) : nullptr;
    const uint8* parentFlags = parentBus ? parentBus->getOutputFlags(0) : nullptr;
    for (int32 k = 0; k < outputChannelCount; ++k) {
        // A speaker the parent no longer has must not reach the parent's lookup, which answers
        // the silence buffer for it: nothing may ever write there.
        const int32 index = shared && own ? shared->indexOfSpeaker(own->getSpeakerTypeAt(k)) : -1;
        // index is -1 whenever there is no parent bus, so the first test keeps the later ones from
        // using a null parentBus.
        if (index < 0 || index >= parentBus->getOutputChannelCount() || !parentBuffers ||
            !parentBuffers[index]) {
            setOutputBuffer(0, k, getScratchBuffer());
            setOutputFlag(0, k, false);
            continue;
        }
        setOutputBuffer(0, k, parentBuffers[index]);
        // The flag is taken over too, so a parent channel that runs on scratch is marked unused in
        // the child as well.
        setOutputFlag(0, k, parentFlags && parentFlags[index]);
    }
}

//------------------------------------------------------------------------------------------------
// Sources

void PluxOpBus::addSource(PluxOperator* source) {
    if (!source) return;
    if (std::find(sources.begin(), sources.end(), source) == sources.end()) sources.push_back(source);
    rebuildSourceTable();
}

void PluxOpBus::removeSource(PluxOperator* source) {
    auto found = std::find(sources.begin(), sources.end(), source);
    if (found == sources.end()) return;
    sources.erase(found);
    rebuildSourceTable();
}

// Children are counted recursively and getSourceAt walks in the same order, so its valid indices
// run from 0 to this count less one.
int32 PluxOpBus::countSources() const {
    int32 count = static_cast<int32>(sources.size());
    for (const PluxOpBus* child : childBusses) count += child->countSources();
    return count;
}

PluxOperator* PluxOpBus::getSourceAt(int32 index) const {
    if (index < 0) return nullptr;
    // Own sources are answered from the table, so one that isn't an output patcher gives null at
    // its index although it is counted. With 2 own sources and a child that has 3, index 4 becomes
    // index 2 in that child.
    if (index < sourceCount) return sourceTable[static_cast<size_t>(index)];
    index -= static_cast<int32>(sources.size());
    for (const PluxOpBus* child : childBusses) {
        const int32 count = child->countSources();
        if (index < count) return child->getSourceAt(index);
        index -= count;
    }
    return nullptr;
}

// Derives the block tables from sources, index for index. Slots start at -1, meaning nothing to
// read, and sources other than output patchers keep a null entry that the block code skips. The
// mix lists are made anew because their size depends on the source count.
void PluxOpBus::rebuildSourceTable() {
    freeMixLists();
    sourceCount = static_cast<int32>(sources.size());
    sourceTable.assign(static_cast<size_t>(sourceCount), nullptr);
    readSlots.assign(static_cast<size_t>(sourceCount), -1);
    for (int32 j = 0; j < sourceCount; ++j) {
        PluxOperator* source = sources[static_cast<size_t>(j)];
        if (source->isTypeOf("PluxOpOutputPatcher"))
            sourceTable[static_cast<size_t>(j)] = static_cast<PluxOpOutputPatcher*>(source);
    }
    allocateMixLists();
}

void PluxOpBus::freeMixLists() {
    mixCounts.clear();
    mixCounts.shrink_to_fit();
    mixLists.clear();
    mixLists.shrink_to_fit();
}

void PluxOpBus::allocateMixLists() {
    mixCounts.assign(static_cast<size_t>(outputChannelCount), 0);
    // One flat array holds a row of sourceCount pointers per channel: with 3 sources, channel 2
    // owns entries 6 to 8. A row can't overflow, as each source adds at most one buffer per
    // channel.
    mixLists.assign(static_cast<size_t>(outputChannelCount) * static_cast<size_t>(sourceCount), nullptr);
}

void PluxOpBus::startProcessing() {
    if (!isActive()) return;
    for (PluxOpOutputPatcher* patcher : sourceTable)
        if (patcher) patcher->setRunning(true);
    PluxOperator::startProcessing();
}

void PluxOpBus::stopProcessing() {
    if (!isActive()) return;
    for (PluxOpOutputPatcher* patcher : sourceTable)
        if (patcher) patcher->setRunning(false);
    PluxOperator::stopProcessing();
}

//------------------------------------------------------------------------------------------------
// Block

bool PluxOpBus::gatherSources() {
    // The writes below index mixCounts by channel, so tables sized for another channel count are
    // turned away here, as is a bus without the process root that gives the block position.
    if (!processRoot || mixCounts.size() != static_cast<size_t>(outputChannelCount)) return false;
    const int64 position = processRoot->processedSamples();
    bool appended = false;
    for (int32 j = 0; j < sourceCount; ++j) {
        int32& slot = readSlots[static_cast<size_t>(j)];
        slot = -1;
        PluxOpOutputPatcher* source = sourceTable[static_cast<size_t>(j)];
        if (!source) continue;
        // The source is asked for the slot that belongs to this block's sample position. A
        // negative answer leaves it out of the mix, and its slot stays at -1 so that it isn't
        // advanced.
        const int32 ready = source->findReadySlot(position);
        if (ready < 0) continue;
        float* const* buffers = source->getSlotOutputBuffers(ready);
        const uint8* flags = source->getOutputFlags(0);
        if (!buffers || !flags) continue;
        slot = ready;
        // Channels pair by number, not by speaker, and the surplus on either side is ignored: a
        // 2-channel source fills only channels 0 and 1 of a 6-channel bus.
        const int32 channels = std::min(outputChannelCount, source->getOutputChannelCount());
        for (int32 k = 0; k < channels; ++k) {
            if (!flags[k] || !buffers[k]) continue;
            const size_t list = static_cast<size_t>(k) * static_cast<size_t>(sourceCount);
            // The count is the next free place in the row and, afterwards, the number of buffers
            // to sum: with 3 sources, the second buffer for channel 1 goes to entry 4.
            mixLists[list + static_cast<size_t>(mixCounts[static_cast<size_t>(k)]++)] = buffers[k];
            appended = true;
        }
    }
    return appended;
}

// Sums each channel's list into its output buffer at gain 1. With add false the sum replaces the
// old contents, and a channel without sources is filled with silence; with add true the sum goes
// on top, and a channel without sources keeps what it holds.
void PluxOpBus::mixChannels(bool add) {
    float* const* buffers = getOutputBuffers(0);
    for (int32 k = 0; k < outputChannelCount; ++k) {
        int32& count = mixCounts[static_cast<size_t>(k)];
        float* buffer = buffers ? buffers[k] : nullptr;
        if (buffer) {
            const float* const* list =
                mixLists.data() + static_cast<size_t>(k) * static_cast<size_t>(sourceCount);
            if (count > 0 && add)
                (*bufferKernel)->floatAccumulator().accumulateSum(blockSize, list, buffer, count, 1.0f);
            else if (count > 0)
                (*bufferKernel)->floatScaler().scaleSum(blockSize, list, buffer, count, 1.0f);
            else if (!add)
                (*bufferKernel)->floatUtility().fillAlternating(blockSize, buffer, 0.0f);
        }
        // Reset even when the channel has no buffer, since gatherSources appends from the count it
        // finds.
        count = 0;
    }
}

void PluxOpBus::advanceSources() {
    for (int32 j = 0; j < sourceCount; ++j) {
        const int32 slot = readSlots[static_cast<size_t>(j)];
        // A slot is noted only for a table entry that isn't null, so the entry can be used
        // directly.
        if (slot >= 0) sourceTable[static_cast<size_t>(j)]->advanceReadPosition(slot);
    }
}

bool PluxOpBus::process() {
    const bool appended = gatherSources();
    if (!appended && childBusses.empty()) {
        // Nothing for this block (the sources' units halted, a send faded out): the readers hear
        // silence, not the last block again. Cleared every such block: a reader working in place
        // writes into these buffers, so an earlier clear does not mean they are still silent.
        // A source that was ready but produced nothing has still been read.
        clearOutputs();
        advanceSources();
        return false;
    }
    // The bus overwrites its buffers before the children run, so that what a child adds to a
    // shared buffer isn't wiped. The sources advance only after the mix, because the lists point
    // into their slot buffers.
    mixChannels(false);
    advanceSources();
    bool contributed = appended;
    // The child call stands first so that it runs for every child; with contributed in front, the
    // first true would skip the rest.
    for (PluxOpBus* child : childBusses) contributed = child->process() || contributed;
    return contributed;
}

//------------------------------------------------------------------------------------------------
// Arrangement

bool PluxOpBus::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    // Both sides get the union: left and right in with centre out gives left, right and centre on
    // both. If the output already has that union, nothing is touched.
    ASpeakerArrangement united;
    input.unite(output, united);
    const ASpeakerArrangement* current = getOutputArrangement(0);
    if (current && united == *current) return true;
    // The mix tables are freed before the change and made after it, because their size follows the
    // output channel count.
    freeMixLists();
    setInputArrangement(0, united);
    setOutputArrangement(0, united);
    allocateMixLists();
    return true;
}

//------------------------------------------------------------------------------------------------
// Child busses

int32 PluxOpBus::countChildBusses() const {
    return static_cast<int32>(childBusses.size());
}

PluxOpBus* PluxOpBus::getChildBus(int32 index) const {
    if (index < 0 || index >= countChildBusses()) return nullptr;
    return childBusses[static_cast<size_t>(index)];
}

void PluxOpBus::childArrangementFor(const ASpeakerArrangement& arrangement,
                                    ASpeakerArrangement& result) const {
    // A child can only have speakers its parent has: asked for left and centre on a left-right
    // bus, it gets left alone. Without an input arrangement own stays empty, and so does the
    // result.
    ASpeakerArrangement own;
    if (const ASpeakerArrangement* input = const_cast<PluxOpBus*>(this)->getInputArrangement(0)) own = *input;
    arrangement.intersect(own, result);
}

// The returned child belongs to this bus: the list keeps the reference from its creation until the
// child is removed, so the caller must not release the pointer.
PluxOpBus* PluxOpBus::createChildBus(const String& name, const ASpeakerArrangement& arrangement) {
    auto* child = new PluxOpChildBus(name, busType);
    ASpeakerArrangement speakers;
    childArrangementFor(arrangement, speakers);
    child->setArrangements(speakers, speakers);
    appendChildBus(child);
    return child;
}

// Takes over the caller's reference without adding one; null is ignored. The child is entered in
// the bus list and through addChild, and a removal has to undo both.
void PluxOpBus::appendChildBus(PluxOpBus* child) {
    if (!child) return;
    childBusses.push_back(child);
    addChild(child);
}

void PluxOpBus::removeChildBus(PluxOpBus* child) {
    auto found = std::find(childBusses.begin(), childBusses.end(), child);
    if (!child || found == childBusses.end()) return;
    childBusses.erase(found);
    // The child is out of the list and detached before the release, which may destroy it.
    removeChild(child);
    child->release();
}

void PluxOpBus::removeAllChildBusses() {
    std::vector<PluxOpBus*> removed;
    removed.swap(childBusses);
    for (PluxOpBus* child : removed) {
        removeChild(child);
        child->release();
    }
}

// Covers the bus itself and its direct children; deeper levels aren't searched, and null is never
// included.
bool PluxOpBus::includesBus(const PluxOpBus* bus) const {
    if (!bus) return false;
    if (bus == this) return true;
    // Through the child calls, which a device bus answers in its own way, so that this check and
    // the walks of the mixer over the same calls agree.
    const int32 count = countChildBusses();
    for (int32 i = 0; i < count; ++i)
        if (getChildBus(i) == bus) return true;
    return false;
}

// The child starts without speakers, and its stored record sets them afterwards. Both readers are
// prepared for a null answer.
PluxOpBus* PluxOpBus::makeStoredChild() {
    return createChildBus(String(), ASpeakerArrangement());
}

//------------------------------------------------------------------------------------------------
// Stored description

bool PluxOpBus::storeAttributes(FAttributes& attributes) {
    bool ok = attributes.setString("Name", name);
    // The &= form goes on storing after a failure, so one refused value makes the result false
    // without losing the others.
    ok &= attributes.setInt("Bus UID", busId);
    ok &= attributes.setInt("Bus Type", busType);
    if (ASpeakerArrangement* input = getInputArrangement(0))
        ok &= attributes.storeObject("Input Arrangement", input);
    if (ASpeakerArrangement* output = getOutputArrangement(0))
        ok &= attributes.storeObject("Output Arrangement", output);
    for (PluxOpBus* child : childBusses) ok &= attributes.storeObjectToSubList("Child Bus", child, false);
    return ok;
}

bool PluxOpBus::restoreAttributes(FAttributes& attributes) {
    String restoredName;
    if (!attributes.getString("Name", restoredName)) attributes.getString("DeviceNode Name", restoredName);
    setName(restoredName);

    int32 id = 0;
    attributes.getInt("Bus UID", id);
    // A missing id leaves 0, the value that names no bus, and the counter then stays where it is.
    busId = id;
    noteRestoredBusId(id);

    int32 type = kDefaultBus;
    if (!attributes.getInt("Bus Type", type)) type = kDefaultBus;
    busType = type;

    ASpeakerArrangement input, output;
    attributes.restoreObject("Input Arrangement", &input);
    attributes.restoreObject("Output Arrangement", &output);
    // The bus takes its speakers before any child is read, because restoreChild checks each child
    // against them.
    setArrangements(input, output);

    removeAllChildBusses();
    NestingGuard nesting;
    // Past the nesting limit the bus keeps its own fields and just gets no children, whereas load
    // refuses such a record.
    if (nesting.tooDeep()) return true;
    const int32 count = attributes.getListCount("Child Bus");
    attributes.rewindList("Child Bus");
    for (int32 i = 0; i < count; ++i) {
        FAttributes* entry = attributes.getNextFromSubList("Child Bus");
        if (!entry) break;
        const bool restored = restoreChild(*entry);
        entry->release();
        // A failed child ends the loop, but the children restored before it stay and the bus still
        // counts as restored.
        if (!restored) break;
    }
    return true;
}

// True lets the caller's loop go on, which includes a skipped entry and a child dropped for its
// speakers. Only a failed restore of the child itself gives false.
bool PluxOpBus::restoreChild(FAttributes& entry) {
    PluxOpBus* child = makeStoredChild();
    // A bus that makes no children of its own (a child bus) skips the entry.
    if (!child) return true;
    if (!child->restoreAttributes(entry)) {
        removeChildBus(child);
        return false;
    }
    const ASpeakerArrangement* own = getInputArrangement(0);
    const ASpeakerArrangement* childSpeakers = child->getInputArrangement(0);
    // A child with a speaker this bus lacks is removed: a centre child on a left-right bus would
    // have no parent channel to write to.
    if (!own || !childSpeakers || !coversSpeakers(*own, *childSpeakers)) removeChildBus(child);
    return true;
}

bool PluxOpBus::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream) return false;
    NestingGuard nesting;
    if (nesting.tooDeep()) return false;

    int32 id = 0, type = kDefaultBus;
    // The fields carry no keys and are found by position alone, so the order of the reads in this
    // method is the format.
    if (!stream->readInt32(id) || !stream->readInt32(type)) return false;
    busId = id;
    noteRestoredBusId(id);
    busType = type;

    ASpeakerArrangement input, output;
    if (!input.load(archive) || !output.load(archive)) return false;
    setArrangements(input, output);

    String loadedName;
    if (!loadedName.readFromArchive(archive)) return false;
    setName(loadedName);
    if (!PDeviceNode::skipRecordFields(archive)) return false;

    removeAllChildBusses();
    int32 count = 0;
    if (!stream->readInt32(count) || count < 0) return false;
    const int64 remaining = stream->remainingBytes();
    // A negative remainder skips this test. With 100 bytes left, at most 4 children of 25 bytes
    // fit, so a count of 5 is refused before any child is made.
    if (remaining >= 0 && count > remaining / kMinStoredBusBytes) return false;
    for (int32 i = 0; i < count; ++i) {
        PluxOpBus* child = makeStoredChild();
        if (!child) {
            // The record is read to its end all the same, into a bus that is dropped.
            auto* dummy = new PluxOpBus(String("Dummy"), kDefaultBus);
            const bool read = dummy->load(archive);
            dummy->release();
            if (!read) return false;
            continue;
        }
        if (!child->load(archive)) {
            removeChildBus(child);
            return false;
        }
        const ASpeakerArrangement* own = getInputArrangement(0);
        const ASpeakerArrangement* childSpeakers = child->getInputArrangement(0);
        // The child's record has been read to its end by now, so dropping the child doesn't shift
        // where the next one starts.
        if (!own || !childSpeakers || !coversSpeakers(*own, *childSpeakers)) removeChildBus(child);
    }
    return archive.checkStream() == 0;
}

//------------------------------------------------------------------------------------------------
// Routes into the bus

namespace {

// Calls visit(list, index, slot, destination) for each slot of the channel's routing slot lists,
// with the bus the channel routes that slot to (null for none). The list's slot count is read
// again after each visit: a visit may reroute the channel.
template <typename Visit> void forEachRoutingSlot(const PluxProcessChannel& channel, Visit visit) {
    // The channel must have an owner; feedingChannels returns only channels that do.
    const IProcessChannelOwner& owner = *channel.getOwner();
    for (int32 k = 0; k < IProcessChannelOwner::kRoutingSlotListCount; ++k) {
        ISlotList* list = owner.getRoutingSlotList(k);
        for (int32 i = 0; list && i < list->countSlots(); ++i)
            visit(k, i, list->getSlot(i), channel.getSlotDestinationBus(list, i));
    }
}

} // namespace

std::vector<PluxProcessChannel*> PluxOpBus::feedingChannels() const {
    std::vector<PluxProcessChannel*> channels;
    // Finds the process channel behind each source. Sources without a unit, with a unit of another
    // kind or with an ownerless channel are left out, and a channel behind several sources appears
    // once.
    auto noteSources = [&channels](const std::vector<PluxOperator*>& list) {
        for (PluxOperator* source : list) {
            PluxProcessUnit* unit = source ? source->getProcessUnit() : nullptr;
            if (!unit || !unit->isTypeOf("PluxProcessChannel")) continue;
            auto* channel = static_cast<PluxProcessChannel*>(unit);
            if (channel->getOwner() && std::find(channels.begin(), channels.end(), channel) == channels.end())
                channels.push_back(channel);
        }
    };
    noteSources(sources);
    // Only direct children are looked at, the same single level that includesBus covers.
    for (const PluxOpBus* child : childBusses) noteSources(child->sources);
    return channels;
}

FAttributes* PluxOpBus::storeRouting() {
    auto* snapshot = new FAttributes;
    bool any = false;
    // An entry holds the node's path and, for a slot, the slot's own values. The main output has
    // no slot and stores just the path.
    auto addEntry = [&](IRoutingNode& node, IChannelSlot* slot) {
        auto* entry = new FAttributes;
        entry->setString8("DevicePath", node.getDevicePath().c_str());
        if (slot) slot->storeSlotAttributes(*entry);
        snapshot->addToSubList("Connections", entry);
        any = true;
    };
    for (PluxProcessChannel* channel : feedingChannels()) {
        IProcessChannelOwner& owner = *channel->getOwner();
        // Only routes to this very bus are stored here; those to a child go into the child's
        // snapshot below.
        if (channel->getOutputBusOperator() == this) addEntry(owner, nullptr);
        forEachRoutingSlot(*channel, [&](int32, int32, IChannelSlot* slot, const PluxOpBus* destination) {
            if (slot && destination == this) addEntry(*slot, slot);
        });
    }
    for (size_t i = 0; i < childBusses.size(); ++i) {
        if (FAttributes* child = childBusses[i]->storeRouting()) {
            // The key carries the child's position, so restoreRouting hands "Child0" to whichever
            // child is first at that time.
            const std::string key = "Child" + std::to_string(i);
            snapshot->setObject(key.c_str(), child, true);
            any = true;
        }
    }
    // A snapshot without routes is dropped and null returned, so an unrouted child leaves no key
    // in its parent's snapshot.
    if (!any || !snapshot->convertObjectsForArchive()) {
        snapshot->release();
        return nullptr;
    }
    return snapshot;
}

bool PluxOpBus::restoreRouting(CmObject* stored, IRoutingNodeLookup& lookup) {
    if (!stored || !stored->isTypeOf("FAttributes")) return false;
    auto& snapshot = static_cast<FAttributes&>(*stored);
    snapshot.rewindLists();
    // Bounded by the entries the snapshot holds; each is read once.
    const int32 count = snapshot.getListCount("Connections");
    for (int32 n = 0; n < count; ++n) {
        FAttributes* entry = snapshot.getNextFromSubList("Connections");
        if (!entry) break;
        const char8* path = entry->getString8("DevicePath");
        IRoutingNode* node = path ? lookup.findRoutingNode(path) : nullptr;
        // Only a node whose output value is 0, meaning no bus, is taken, so one that has been
        // routed elsewhere in the meantime keeps its route.
        if (node && node->hasOutputBusValue() && node->getOutputBusValue() == 0) {
            if (IChannelSlot* slot = node->asSlot()) slot->restoreSlotAttributes(*entry);
            // The bus's current id is written, not a stored one, so routes come back even if the
            // id has changed since the snapshot.
            node->setOutputBusValue(busId);
        }
        entry->release();
    }
    for (size_t i = 0; i < childBusses.size(); ++i) {
        const std::string key = "Child" + std::to_string(i);
        if (FAttributes* child = snapshot.getAttributes(key.c_str()))
            childBusses[i]->restoreRouting(child, lookup);
    }
    return true;
}

void PluxOpBus::detachRoutes() {
    // Clearing a value reroutes its channel, which removes sources from this bus: the channels
    // are gathered first.
    for (PluxProcessChannel* channel : feedingChannels()) {
        IProcessChannelOwner& owner = *channel->getOwner();
        // includesBus takes in the direct children, so routes to a child are cleared along with
        // those to this bus.
        if (includesBus(channel->getOutputBusOperator()))
            owner.clearRoutingValue(IProcessChannelOwner::kOutputBusTag);
        forEachRoutingSlot(*channel,
                           [&](int32 list, int32 index, IChannelSlot*, const PluxOpBus* destination) {
                               // The owner's slot calls count from 1 while the visit counts from
                               // 0, so the slot at index 2 is cleared as 3.
                               if (includesBus(destination)) owner.clearSlotRoutingValue(list, index + 1);
                           });
        if (includesBus(owner.getDirectOutputBus())) owner.clearDirectOutput();
    }
}

void PluxOpBus::refreshRoutes() {
    // The channels are gathered before the loop, as in detachRoutes, because reapplying a route
    // may change the sources.
    for (PluxProcessChannel* channel : feedingChannels()) {
        IProcessChannelOwner& owner = *channel->getOwner();
        if (includesBus(channel->getInputBusOperator()))
            owner.reapplyRoutingValue(IProcessChannelOwner::kInputBusTag);
        if (includesBus(channel->getOutputBusOperator()))
            owner.reapplyRoutingValue(IProcessChannelOwner::kOutputBusTag);
        forEachRoutingSlot(*channel,
                           [&](int32 list, int32 index, IChannelSlot* slot, const PluxOpBus* destination) {
                               if (!includesBus(destination)) return;
                               // Only slots of list 0 are reapplied by value. A send slot in
                               // either kind of list resolves its destination itself, so a send
                               // slot in list 0 gets both calls.
                               if (list == 0) owner.reapplySlotRoutingValue(list, index + 1);
                               if (slot && slot->getSlotKind() == IChannelSlot::kSendSlot)
                                   slot->reResolveDestination();
                           });
        if (includesBus(owner.getDirectOutputBus())) owner.reapplyDirectOutput();
    }
}
