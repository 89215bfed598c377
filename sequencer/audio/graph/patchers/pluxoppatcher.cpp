// The patcher base: arrangements, the connection tables and their matching, the inner
// operator, the block step and the operator overrides. Wiring, editing and the stored forms
// are in pluxoppatcherwiring.cpp, pluxoppatcherediting.cpp and pluxoppatcherstorage.cpp.
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"

#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxoppatchertables.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"

#include <algorithm>
#include <utility>

CMOBJECT_REGISTER(PluxOpPatcher, PluxOperator, 0)

using namespace PluxPatcherTables;

// Both tables are made here and stay until the destructor releases them, so the counting and
// lookup methods use them without a null check.
PluxOpPatcher::PluxOpPatcher(const String& name)
    : PluxOperator(name), inputTable(newTable()), outputTable(newTable()) {}

PluxOpPatcher::PluxOpPatcher(const PluxOpPatcher& other)
    : PluxOperator(other), baseArrangement(other.baseArrangement),
      innerInputArrangement(other.innerInputArrangement),
      innerOutputArrangement(other.innerOutputArrangement), inputTable(copyTable(other.inputTable)),
      outputTable(copyTable(other.outputTable)), innerLatency(other.innerLatency),
      innerOperator(other.innerOperator), previous(other.previous), next(other.next) {
    // The inner operator stays the original's child, which goes when the original goes.
    if (innerOperator) {
        // letGoOfInner gives this reference back: the flag sends it to release instead of
        // removeChild, because the operator was never added as a child of the copy.
        innerOperator->addRef();
        innerHeldByReference = true;
    }
    // The neighbours link to the original only: when they go they unlink it, not the copy. The
    // copy keeps what it links to and what its tables name alive until it goes itself.
    const auto hold = [this](PluxOperator* op) {
        // Each operator is held once, however many table entries name it, so that the destructor's
        // single release per list item balances. A previous patcher named by four speakers'
        // entries gets one addRef. The inner operator is left out because it already has its own
        // reference.
        if (!op || op == innerOperator ||
            std::find(heldByCopy.begin(), heldByCopy.end(), op) != heldByCopy.end())
            return;
        op->addRef();
        heldByCopy.push_back(op);
    };
    hold(previous);
    hold(next);
    for (const CmLinkedList* table : {inputTable, outputTable})
        for (int32 i = 0; i < table->count(); ++i)
            for (PluxSpeakerConnection* connection : connectionsOf(entryAt(table, i)))
                hold(connection->getPeer());
    // The copied wires name the original's peers, which know nothing of the copy (and may go
    // before it): the copy is wired by its own rewire.
    for (int32 b = 0; b < countInputBusses(); ++b)
        for (int32 i = 0; i < getInputBus(b)->countConnections(); ++i)
            getInputBus(b)->getConnectionAt(i)->clear();
    for (int32 b = 0; b < countOutputBusses(); ++b)
        for (int32 i = 0; i < getOutputBus(b)->countConnections(); ++i)
            getOutputBus(b)->getConnectionAt(i)->clear();
}

PluxOpPatcher::~PluxOpPatcher() {
    // Must run while innerOperator is still set: unlinkNeighbours also strips the neighbours'
    // entries that name the inner operator, and it finds them by that pointer.
    unlinkNeighbours();
    releaseMergers();
    releaseSplitters();
    if (innerOperator) {
        PluxOperator* inner = innerOperator;
        innerOperator = nullptr;
        letGoOfInner(inner);
    }
    inputTable->release();
    outputTable->release();
    // Last: a held neighbour that goes now finds no link back to this patcher.
    for (PluxOperator* op : heldByCopy) op->release();
}

// Cuts the links on both sides, but changes a neighbour only when its link back names this
// patcher. The entries are removed before the link is cleared, since the link is the only way to
// the neighbour's table.
void PluxOpPatcher::unlinkNeighbours() {
    // A neighbour that links elsewhere (a neighbour of a copy) is not touched: it may be gone.
    const PluxOperator* inner = innerOperator;
    // Matches entries by address: a neighbour's table may name this patcher directly or, for
    // speakers that run through it, the inner operator.
    const auto naming = [this, inner](const PluxSpeakerConnection& connection) {
        return connection.getPeer() == this || (inner && connection.getPeer() == inner);
    };
    PluxOpPatcher* const after = next;
    if (previous && previous->next == this) {
        removeConnectionsIf(previous->outputTable, naming);
        previous->next = nullptr;
    }
    if (next && next->previous == this) {
        removeConnectionsIf(next->inputTable, naming);
        next->previous = nullptr;
        // It no longer runs this patcher's splitters.
        after->refreshChain();
    }
    previous = nullptr;
    next = nullptr;
    // The cached chain may still hold splitters of the former previous patcher. Rebuilding it
    // after the links are null drops those pointers.
    refreshChain();
}

// --- tables ---------------------------------------------------------------------------------

CmLinkedList* PluxOpPatcher::entryAt(const CmLinkedList* table, int32 index) {
    return table ? static_cast<CmLinkedList*>(table->at(index)) : nullptr;
}

int32 PluxOpPatcher::countInputEntries() const {
    return inputTable->count();
}

int32 PluxOpPatcher::countOutputEntries() const {
    return outputTable->count();
}

CmLinkedList* PluxOpPatcher::getInputEntry(int32 index) const {
    return entryAt(inputTable, index);
}

CmLinkedList* PluxOpPatcher::getOutputEntry(int32 index) const {
    return entryAt(outputTable, index);
}

// The lists run parallel to the arrangement: the index of a speaker in the input arrangement is
// the index of its list, so with left and right the right speaker owns list 1. A change of
// arrangement therefore has to be followed by retable, or lists end up under the wrong speakers.
CmLinkedList* PluxOpPatcher::inputEntryFor(const ASpeakerProperty& speaker) const {
    const ASpeakerArrangement* arrangement = const_cast<PluxOpPatcher*>(this)->getInputArrangement(0);
    return arrangement ? entryAt(inputTable, arrangement->indexOfSpeaker(speaker.getType())) : nullptr;
}

CmLinkedList* PluxOpPatcher::outputEntryFor(const ASpeakerProperty& speaker) const {
    const ASpeakerArrangement* arrangement = const_cast<PluxOpPatcher*>(this)->getOutputArrangement(0);
    return arrangement ? entryAt(outputTable, arrangement->indexOfSpeaker(speaker.getType())) : nullptr;
}

CmLinkedList* PluxOpPatcher::inputConnections(const ASpeakerProperty& speaker) const {
    return inputEntryFor(speaker);
}

CmLinkedList* PluxOpPatcher::outputConnections(const ASpeakerProperty& speaker) const {
    return outputEntryFor(speaker);
}

// Records one end of a wire only; the source's own table is not touched, so callers that join two
// patchers add both ends. A speaker without a list leaves no entry.
void PluxOpPatcher::addInputConnection(const ASpeakerProperty& speaker, PluxOperator* source, int32 bus,
                                       const ASpeakerProperty& sourceSpeaker) {
    if (CmLinkedList* list = inputEntryFor(speaker))
        list->append(new PluxSpeakerConnection(source, bus, sourceSpeaker.getType()));
}

// Virtual on purpose for the chain's end: PluxOpOutputPatcher overrides it with an empty body, so
// a call through a patcher pointer may record nothing.
void PluxOpPatcher::addOutputConnection(const ASpeakerProperty& speaker, PluxOperator* destination, int32 bus,
                                        const ASpeakerProperty& destinationSpeaker) {
    if (CmLinkedList* list = outputEntryFor(speaker))
        list->append(new PluxSpeakerConnection(destination, bus, destinationSpeaker.getType()));
}

// Only the connections go. The per-speaker lists have to remain, because matchArrangements appends
// to them right after clearing.
void PluxOpPatcher::clearInputConnections() {
    emptyLists(inputTable);
}

void PluxOpPatcher::clearOutputConnections() {
    emptyLists(outputTable);
}

// An inner operator is named in two places: as a destination in the previous patcher's outputs and
// as a source in this patcher's inputs. Both are searched, and this has to happen while previous
// is still linked.
void PluxOpPatcher::forgetTableEntriesOf(const PluxOperator* op) {
    const auto naming = [op](const PluxSpeakerConnection& connection) { return connection.getPeer() == op; };
    if (previous) removeConnectionsIf(previous->outputTable, naming);
    removeConnectionsIf(inputTable, naming);
}

// The neighbours' lists are indexed by the neighbours' speakers, so retable on this patcher's
// tables cannot reach them. If left, right and centre shrink to left and right, the previous
// patcher's entry leading to centre here is removed, while its entries for left and right stay.
void PluxOpPatcher::dropNeighbourEntriesLacking(const ASpeakerArrangement& kept) {
    const auto lost = [this, &kept](const PluxSpeakerConnection& connection) {
        return connection.getPeer() == this && connection.getPeerBus() == 0 &&
               !kept.hasSpeaker(connection.getPeerSpeaker().getType());
    };
    if (previous) removeConnectionsIf(previous->outputTable, lost);
    if (next) removeConnectionsIf(next->inputTable, lost);
}

void PluxOpPatcher::retable(const ASpeakerArrangement& oldArrangement,
                            const ASpeakerArrangement& newArrangement, bool outputsToo) {
    rearrangeTable(inputTable, oldArrangement, newArrangement);
    if (outputsToo) rearrangeTable(outputTable, oldArrangement, newArrangement);
}

// --- arrangements ---------------------------------------------------------------------------

bool PluxOpPatcher::setArrangement(const ASpeakerArrangement& arrangement, bool reconnect) {
    // A copy, because the setters below overwrite the arrangement, while retable and the following
    // patcher's match still need the earlier one.
    const ASpeakerArrangement old(*getInputArrangement(0));
    // Arrangement equality ignores speaker order, so a request that only reorders the speakers
    // ends here. PluxOpOutputPatcher::applyArrangement compares the order as well.
    if (old == arrangement) return true;

    ASpeakerArrangement united;
    // Base speakers cannot be requested away: with a base of left and right, a request for centre
    // alone gives centre, left, right.
    arrangement.unite(baseArrangement, united);
    PluxOperator::setInputArrangement(0, united);
    PluxOperator::setOutputArrangement(0, united);
    retable(old, united, true);

    dropNeighbourEntriesLacking(united);

    // Passes the change down the chain, one patcher at a time, since the following patcher's
    // setArrangement does the same for its own next. A patcher that keeps its speakers, such as
    // the downmix patcher, ends the spread, but its tables are still matched because the output
    // before it has changed.
    if (next && reconnect) {
        PluxOpPatcher* following = next;
        // Has to be read before the call below, or matchArrangements could not tell that the
        // following patcher's input changed.
        const ASpeakerArrangement followingBefore(*following->getInputArrangement(0));
        following->setArrangement(united, true);
        following->matchArrangements(old, followingBefore, true);
        following->rewire();
        following->notifyChanged(kChanged);
    }
    return true;
}

// Rebuilds the wires between the previous patcher and this one by speaker. The two "before"
// arrangements serve only to detect a change; when both sides equal them, the existing connections
// are kept, including any that do not follow the speaker-for-speaker pattern.
void PluxOpPatcher::matchArrangements(const ASpeakerArrangement& previousOutputBefore,
                                      const ASpeakerArrangement& inputBefore, bool updateInner) {
    if (!previous) return;
    ASpeakerArrangement previousOutput(*previous->getOutputArrangement(0));
    ASpeakerArrangement input(*getInputArrangement(0));
    if (previousOutput == previousOutputBefore && input == inputBefore) return;

    previous->clearOutputConnections();
    clearInputConnections();

    // The local arrangements serve as lists of speakers still to be wired. With left, right and
    // centre on both sides and a stereo inner operator, left and right are routed through the
    // operator and struck off, and centre is left for the direct loop at the end.
    if (innerOperator) {
        if (updateInner) updateInnerArrangements();
        ASpeakerArrangement innerInput(*innerOperator->getInputArrangement(0));
        ASpeakerArrangement innerOutput(*innerOperator->getOutputArrangement(0));
        // Speakers that the tables wire to the inner operator already are not wired again.
        for (int32 i = innerInput.getSpeakerCount() - 1; i >= 0; --i)
            if (anyListNames(previous->outputTable, innerOperator, 0, innerInput.getSpeakerTypeAt(i)))
                innerInput.removeSpeakerAt(i);
        for (int32 i = innerOutput.getSpeakerCount() - 1; i >= 0; --i)
            if (anyListNames(inputTable, innerOperator, 0, innerOutput.getSpeakerTypeAt(i)))
                innerOutput.removeSpeakerAt(i);

        // Runs backwards so that removing a speaker does not shift the indices still to be
        // visited.
        for (int32 i = previousOutput.getSpeakerCount() - 1; i >= 0; --i) {
            const ASpeakerProperty speaker(previousOutput.getSpeakerTypeAt(i));
            if (!innerInput.hasSpeaker(speaker.getType())) continue;
            previous->addOutputConnection(speaker, innerOperator, 0, speaker);
            previousOutput.removeSpeakerAt(i);
        }
        // The return side is matched on its own, because the inner operator may put out other
        // speakers than it takes in.
        for (int32 i = input.getSpeakerCount() - 1; i >= 0; --i) {
            const ASpeakerProperty speaker(input.getSpeakerTypeAt(i));
            if (!innerOutput.hasSpeaker(speaker.getType())) continue;
            addInputConnection(speaker, innerOperator, 0, speaker);
            input.removeSpeakerAt(i);
        }
    }

    // What the inner operator does not carry passes it, speaker for speaker.
    for (int32 i = 0; i < previousOutput.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(previousOutput.getSpeakerTypeAt(i));
        // A direct wire needs the speaker to be left over on both sides. If the inner operator
        // takes left and puts out left and right, right remains in previousOutput but is already
        // struck off input, so the incoming right is not wired past the operator.
        if (!input.hasSpeaker(speaker.getType())) continue;
        previous->addOutputConnection(speaker, this, 0, speaker);
        addInputConnection(speaker, previous, 0, speaker);
    }
}

// Settles what the inner operator is asked to take and give. An empty stored arrangement means
// "follow the chain": the previous patcher's output for the input side, this patcher's input for
// the output side.
void PluxOpPatcher::updateInnerArrangements() {
    if (!previous || !innerOperator) return;
    const ASpeakerArrangement& previousOutput = *previous->getOutputArrangement(0);
    const ASpeakerArrangement& input = *getInputArrangement(0);
    // A stored choice with more speakers than the chain offers is dropped, and the operator
    // follows the chain again: six stored speakers against a two-speaker output are cleared. Only
    // the counts are compared.
    if (innerInputArrangement.getSpeakerCount() > previousOutput.getSpeakerCount())
        innerInputArrangement.clear();
    if (innerOutputArrangement.getSpeakerCount() > input.getSpeakerCount()) innerOutputArrangement.clear();

    const ASpeakerArrangement wantedInput(innerInputArrangement.getSpeakerCount() > 0 ? innerInputArrangement
                                                                                      : previousOutput);
    const ASpeakerArrangement wantedOutput(
        innerOutputArrangement.getSpeakerCount() > 0 ? innerOutputArrangement : input);
    if (*innerOperator->getInputArrangement(0) == wantedInput &&
        *innerOperator->getOutputArrangement(0) == wantedOutput)
        return;

    innerOperator->setArrangements(wantedInput, wantedOutput);
    // Read back rather than assumed, because the operator may settle on something other than what
    // was asked.
    const ASpeakerArrangement& innerInput = *innerOperator->getInputArrangement(0);
    const ASpeakerArrangement& innerOutput = *innerOperator->getOutputArrangement(0);
    // One stored side is enough to store both, so after this step the operator's actual input and
    // output arrangements are the stored ones. With neither stored, both stay empty and go on
    // following the chain.
    if (innerInputArrangement.getSpeakerCount() > 0 || innerOutputArrangement.getSpeakerCount() > 0) {
        innerInputArrangement.assign(innerInput);
        innerOutputArrangement.assign(innerOutput);
    }
    PluxOperator* inner = innerOperator;
    // Entries leading to speakers the operator no longer has would name inputs that do not exist;
    // the second removal does the same for its outputs.
    removeConnectionsIf(previous->outputTable, [inner, &innerInput](const PluxSpeakerConnection& connection) {
        return connection.getPeer() == inner && connection.getPeerBus() == 0 &&
               !innerInput.hasSpeaker(connection.getPeerSpeaker().getType());
    });
    removeConnectionsIf(inputTable, [inner, &innerOutput](const PluxSpeakerConnection& connection) {
        return connection.getPeer() == inner && connection.getPeerBus() == 0 &&
               !innerOutput.hasSpeaker(connection.getPeerSpeaker().getType());
    });
}

// --- inner operator and neighbours ------------------------------------------------------------

void PluxOpPatcher::setInnerOperator(PluxOperator* inner, bool takeArrangement, bool keepConnections) {
    // Without a previous patcher the call changes nothing, even when it is meant to remove the
    // operator, because the operator's input wires live in the previous patcher's table.
    if (!previous) return;
    // Held across the call: the operator may be the current one, which leaves the children.
    if (inner) inner->addRef();

    if (innerOperator) {
        // No wire and no table entry may name the operator once it is gone.
        releaseMergers();
        // The splitters that feed this patcher's inner operator belong to the previous patcher, so
        // releasing this patcher's mergers alone would leave wires to the old operator.
        previous->releaseSplitters();
        PluxOperator* old = innerOperator;
        innerOperator = nullptr;
        forgetTableEntriesOf(old);
        letGoOfInner(old);
    }
    if (!inner) {
        innerInputArrangement.clear();
        innerOutputArrangement.clear();
        resetConnections(false);
    } else if (!keepConnections) {
        resetConnections(false);
    }

    // The base came from the earlier inner operator. If it stayed, its speakers would be united
    // into every later arrangement.
    baseArrangement.clear();
    if (takeArrangement) {
        if (inner) {
            baseArrangement.assign(*inner->getOutputArrangement(0));
            baseArrangement.sortSpeakers();
        }
        ASpeakerArrangement united;
        // The operator's speakers come first, then those of the previous output it lacks: an
        // operator with left and right after a left-only patcher widens the chain to left and
        // right. With no operator the base is empty and the patcher returns to the previous
        // output's speakers.
        baseArrangement.unite(*previous->getOutputArrangement(0), united);
        setArrangement(united, true);
    }

    if (inner) {
        innerOperator = inner;
        addChild(inner);
        if (keepConnections)
            resetConnections(true);
        else
            updateInnerArrangements();
    }
    rewire();
    notifyChanged(kChanged);
    if (inner) inner->release();
}

void PluxOpPatcher::letGoOfInner(PluxOperator* old) {
    if (innerHeldByReference) {
        // Reset before the release so that a later operator, which setInnerOperator adds as a
        // child, is let go through removeChild.
        innerHeldByReference = false;
        old->release();
    } else {
        removeChild(old);
    }
}

PluxOperator* PluxOpPatcher::getInnerOperator() const {
    return innerOperator;
}

// Sets one direction only; the other patcher needs setNext(this) as well. Until then refreshChain
// keeps no cached list, because previous does not yet name this patcher as its next; setNext then
// refreshes this side again.
void PluxOpPatcher::setPrevious(PluxOpPatcher* patcher) {
    previous = patcher;
    refreshChain();
}

void PluxOpPatcher::setNext(PluxOpPatcher* patcher) {
    PluxOpPatcher* const old = next;
    next = patcher;
    // Whether a neighbour runs this patcher's splitters follows the link.
    if (old && old != patcher) old->refreshChain();
    if (patcher) patcher->refreshChain();
}

PluxOpPatcher* PluxOpPatcher::getPrevious() const {
    return previous;
}

PluxOpPatcher* PluxOpPatcher::getNext() const {
    return next;
}

// Returns the patcher to an unlinked, active state without an inner operator. The table entries
// naming the operator are removed before unlinkNeighbours, while previous can still be reached.
void PluxOpPatcher::clear() {
    releaseMergers();
    releaseSplitters();
    if (innerOperator) {
        PluxOperator* inner = innerOperator;
        innerOperator = nullptr;
        forgetTableEntriesOf(inner);
        letGoOfInner(inner);
    }
    baseArrangement.clear();
    innerInputArrangement.clear();
    innerOutputArrangement.clear();
    unlinkNeighbours();
    // Comes after the base is cleared, which would otherwise bring its speakers back, and after
    // the unlinking, so that the empty arrangement does not spread to the former next patcher.
    setArrangement(ASpeakerArrangement(), true);
    setActive(true);
    refreshChain();
}

// Covers the stretch from the previous patcher to this one. The stretch to the next patcher
// belongs to that patcher's own rewire, which is why setArrangement calls it on the following one.
void PluxOpPatcher::rewire() {
    std::vector<PluxOperator*> made;
    connectInputs(made);
    if (previous) previous->connectToNext(made, isActive());
    setMergers(std::move(made));
}

void PluxOpPatcher::setMergers(std::vector<PluxOperator*>&& made) {
    // connectInputs released the earlier ones.
    releaseOperators(mergers);
    // The cached chain holds plain pointers to the mergers, so the list must be rebuilt whenever
    // they are replaced.
    mergers = std::move(made);
    refreshChain();
}

PluxOperator* PluxOpPatcher::getMerger(int32 index) const {
    return index >= 0 && index < countMergers() ? mergers[static_cast<size_t>(index)] : nullptr;
}

PluxOperator* PluxOpPatcher::getSplitter(int32 index) const {
    return index >= 0 && index < countSplitters() ? splitters[static_cast<size_t>(index)] : nullptr;
}

// Other kinds of parent are not told, and a patcher without a parent does nothing.
void PluxOpPatcher::requestChannelRebuild() {
    if (parent && parent->isTypeOf("PluxProcessChannel")) parent->notify(this, kRebuildRequest);
}

// --- the block road ---------------------------------------------------------------------------

void PluxOpPatcher::refreshChain() {
    // Flattens the operators into one array in signal order: the previous patcher's splitters, the
    // inner operator, the input delay, the mergers. Two splitters, an inner operator, no delay and
    // one merger give a chainCount of 4.
    int32 n = 0;
    // Link changes in the previous patcher refresh only the patcher it names as next. When it
    // names another, as with a copy, cached splitters could go stale here, so no list is kept and
    // processChain walks the live lists.
    bool fits = !previous || previous->next == this;
    const auto add = [this, &n, &fits](PluxOperator* op) {
        if (n < kChainSlots)
            chainList[n++] = op;
        else
            fits = false;
    };
    if (previous && fits)
        for (PluxOperator* splitter : previous->splitters) add(splitter);
    if (innerOperator) add(innerOperator);
    if (inputDelay) add(inputDelay);
    for (PluxOperator* merger : mergers) add(merger);
    // -1 also stands for more operators than there are slots, so a cut-off list is never run. 0 is
    // a valid count and means there is nothing to process.
    chainCount = fits ? n : -1;
}

void PluxOpPatcher::processChain() {
    if (chainCount >= 0) {
        for (int32 i = 0; i < chainCount; ++i) chainList[i]->process();
        return;
    }
    // The same order as in the cached list. Splitters run here rather than in their owner, just
    // ahead of the operators in this patcher that come after them.
    if (previous)
        for (PluxOperator* splitter : previous->splitters) splitter->process();
    if (innerOperator) innerOperator->process();
    if (inputDelay) inputDelay->process();
    for (PluxOperator* merger : mergers) merger->process();
}

bool PluxOpPatcher::process() {
    processChain();
    return true;
}

void PluxOpPatcher::connectChainBuffers() {
    if (innerOperator) innerOperator->connectBuffers();
    if (inputDelay) inputDelay->connectBuffers();
    for (PluxOperator* merger : mergers) merger->connectBuffers();
}

bool PluxOpPatcher::connectBuffers() {
    connectChainBuffers();
    // Splitters are connected by the patcher that owns them, although the next patcher processes
    // them. PluxOpOutputPatcher, which has no successor, calls only connectChainBuffers.
    for (PluxOperator* splitter : splitters) splitter->connectBuffers();
    return true;
}

// --- operator overrides -----------------------------------------------------------------------

void PluxOpPatcher::endSetup() {
    PluxOperator::endSetup();
    if (!innerOperator) return;
    const int32 latency = innerOperator->getLatencySamples();
    // innerLatency holds the value seen at the last change: going from 0 to 64 samples rewires
    // once, and a further endSetup at 64 leaves the wiring alone.
    if (latency == innerLatency) return;
    // The input delay is made anew for the new latency.
    rewire();
    innerLatency = latency;
}

void PluxOpPatcher::setRingPosition(int32 index) {
    // Skips PluxOperator's version, since this class allocates no buffer tables per ring slot.
    // PluxOpOutputPatcher has them and calls the operator's version instead.
    PluxProcessNode::setRingPosition(index);
}

int32 PluxOpPatcher::getTailSamples() {
    // An inactive patcher reports 0 even when its inner operator has a tail; getLatencySamples
    // follows the same rule.
    return innerOperator && isActive() ? innerOperator->getTailSamples() : 0;
}

int32 PluxOpPatcher::getLatencySamples() {
    return innerOperator && isActive() ? innerOperator->getLatencySamples() : 0;
}

void PluxOpPatcher::setInputSilent(int32 bus) {
    if (innerOperator) innerOperator->setInputSilent(bus);
}

bool PluxOpPatcher::isOutputSilent(int32 bus) {
    // Without an inner operator the answer is false, so a plain pass-through is not reported as
    // silent.
    return innerOperator && innerOperator->isOutputSilent(bus);
}

bool PluxOpPatcher::setArrangements(const ASpeakerArrangement& input, const ASpeakerArrangement& output) {
    ASpeakerArrangement united;
    // A patcher has one arrangement for both sides: left and right in, with left, right and centre
    // out, become left, right and centre on both. The virtual setArrangement then decides whether
    // it is applied.
    input.unite(output, united);
    return setArrangement(united, true);
}

// The patcher passes speakers straight through, so use is asked downstream: an input counts as
// used when the output of the same speaker is. isOutputProduced asks upstream in the same way.
bool PluxOpPatcher::isInputUsed(int32, const ASpeakerProperty& speaker) {
    return isOutputUsed(0, speaker);
}

bool PluxOpPatcher::isOutputProduced(int32, const ASpeakerProperty& speaker) {
    return isInputActive(0, speaker);
}

// Forwards the question to whatever the output is wired to, using that peer's own bus and speaker,
// which may differ from the ones asked for here. Null means that no destination offers a buffer.
float* PluxOpPatcher::provideInputBuffer(int32, const ASpeakerProperty& speaker) {
    const PluxSpeakerConnection* connection = getOutputConnection(0, speaker);
    if (!connection || !connection->isConnected()) return nullptr;
    return connection->getPeer()->provideInputBuffer(connection->getPeerBus(), connection->getPeerSpeaker());
}

float* PluxOpPatcher::getOutputBuffer(int32, const ASpeakerProperty& speaker) {
    const PluxSpeakerConnection* connection = getInputConnection(0, speaker);
    // An unwired speaker reads as silence rather than null, unlike provideInputBuffer, so a reader
    // of this output gets the silence buffer to read from.
    if (!connection || !connection->isConnected()) return getSilenceBuffer();
    return connection->getPeer()->getOutputBuffer(connection->getPeerBus(), connection->getPeerSpeaker());
}

int32 PluxOpPatcher::countSideChainBusses() {
    return innerOperator ? innerOperator->countSideChainBusses() : 0;
}

PluxOperator* PluxOpPatcher::getSideChainBus(int32 index) {
    return innerOperator ? innerOperator->getSideChainBus(index) : nullptr;
}

// Left empty, as is useFirstRingSlot, because getOutputBuffer hands out the source's buffer and
// the patcher keeps none of its own. PluxOpOutputPatcher restores the operator's behaviour for
// both.
void PluxOpPatcher::allocateBuffers() {}

void PluxOpPatcher::useFirstRingSlot() {}
