// The patchers' wiring: the connection tables turned into speaker wires, with mergers for
// fan-in, splitters for fan-out and the input delay that compensates an inner operator's
// latency on the paths that pass it.
#include "sequencer/audio/graph/operators/pluxopdelay.h"
#include "sequencer/audio/graph/operators/pluxopmerger.h"
#include "sequencer/audio/graph/operators/pluxopsplitter.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatchertables.h"

#include <algorithm>

using namespace PluxPatcherTables;

namespace {

const char16 kMergerName[] = u"patcher merger";
const char16 kSplitterName[] = u"patcher splitter";
// The name ends with a blank.
const char16 kInputDelayName[] = u"patcher input delay ";

const ASpeakerProperty kFirstPin(-1);
const ASpeakerProperty kSecondPin(-2);

bool containsOperator(const std::vector<PluxOperator*>& list, const PluxOperator* op) {
    return std::find(list.begin(), list.end(), op) != list.end();
}

// Whether a stored connection can be wired: the operator has the bus and the bus the speaker.
bool hasSpeaker(PluxOperator* op, int32 bus, const ASpeakerProperty& speaker, bool input) {
    if (!op || bus < 0 || bus >= (input ? op->countInputBusses() : op->countOutputBusses())) return false;
    const ASpeakerArrangement* arrangement =
        input ? op->getInputArrangement(bus) : op->getOutputArrangement(bus);
    return arrangement && arrangement->hasSpeaker(speaker.getType());
}

// Every wire of every bus of an operator that is about to go.
void disconnectAll(PluxOperator* op) {
    for (int32 b = 0; b < op->countInputBusses(); ++b) op->disconnectInputBus(b);
    for (int32 b = 0; b < op->countOutputBusses(); ++b) op->disconnectOutputBus(b);
}

} // namespace

void PluxOpPatcher::releaseOperators(std::vector<PluxOperator*>& list) {
    std::vector<PluxOperator*> going;
    going.swap(list);
    for (PluxOperator* op : going) {
        disconnectAll(op);
        if (PluxProcessNode* owner = op->getParent()) owner->removeChild(op);
        op->release();
    }
}

void PluxOpPatcher::releaseInputDelay() {
    if (!inputDelay) return;
    PluxOpDelay* delay = inputDelay;
    inputDelay = nullptr;
    disconnectAll(delay);
    removeChild(delay);
    refreshChain();
}

void PluxOpPatcher::releaseMergers() {
    disconnectInputBus(0);
    // Only the main busses: the patcher wires nothing else of its inner operator (side inputs
    // and further outputs belong to their owners). A copy's inner operator is the original's.
    if (innerOperator && containsChild(innerOperator)) {
        innerOperator->disconnectInputBus(0);
        innerOperator->disconnectOutputBus(0);
    }
    releaseOperators(mergers);
    releaseInputDelay();
    refreshChain();
}

void PluxOpPatcher::releaseSplitters() {
    disconnectOutputBus(0);
    releaseOperators(splitters);
    if (next) next->refreshChain();
}

void PluxOpPatcher::connectInputs(std::vector<PluxOperator*>& made) {
    releaseMergers();
    if (!isActive()) return;
    const ASpeakerArrangement input(*getInputArrangement(0));
    for (int32 i = 0; i < input.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(input.getSpeakerTypeAt(i));
        for (PluxSpeakerConnection* stored : connectionsOf(getInputEntry(i))) {
            PluxOperator* source = stored->getPeer();
            if (!hasSpeaker(source, stored->getPeerBus(), stored->getPeerSpeaker(), false)) continue;
            connectInputThroughMerger(speaker, source, stored->getPeerBus(), stored->getPeerSpeaker(), made);
        }
    }
}

void PluxOpPatcher::connectToNext(std::vector<PluxOperator*>& made, bool active) {
    releaseSplitters();
    const ASpeakerArrangement output(*getOutputArrangement(0));
    if (active) {
        for (int32 i = 0; i < output.getSpeakerCount(); ++i) {
            const ASpeakerProperty speaker(output.getSpeakerTypeAt(i));
            for (PluxSpeakerConnection* stored : connectionsOf(getOutputEntry(i))) {
                PluxOperator* destination = stored->getPeer();
                if (!hasSpeaker(destination, stored->getPeerBus(), stored->getPeerSpeaker(), true)) continue;
                connectOutputThroughSplitter(speaker, destination, stored->getPeerBus(),
                                             stored->getPeerSpeaker(), splitters, made);
            }
        }
    } else if (next) {
        // An inactive patcher is passed speaker by speaker.
        const ASpeakerArrangement& nextInput = *next->getInputArrangement(0);
        for (int32 i = 0; i < output.getSpeakerCount(); ++i) {
            const ASpeakerProperty speaker(output.getSpeakerTypeAt(i));
            if (nextInput.hasSpeaker(speaker.getType()))
                connectOutputThroughSplitter(speaker, next, 0, speaker, splitters, made);
        }
    }
    // The splitters made, and an input delay the next patcher made, are run by the next one.
    if (next) next->refreshChain();
}

void PluxOpPatcher::connectInputThroughMerger(const ASpeakerProperty& speaker, PluxOperator* source,
                                              int32 sourceBus, const ASpeakerProperty& sourceSpeaker,
                                              std::vector<PluxOperator*>& made) {
    // Patcher-to-patcher links are made from the source's side (connectToNext).
    if (!source || source->isTypeOf("PluxOpPatcher")) return;
    PluxSpeakerConnection* current = getInputConnection(0, speaker);
    if (!current) return;
    if (!current->isConnected()) {
        connectInput(source, sourceBus, sourceSpeaker, 0, speaker);
        return;
    }
    if (current->names(source, sourceBus, sourceSpeaker.getType())) return;
    PluxOperator* currentSource = current->getPeer();
    // Only a merger this patcher made takes another pin (an inner operator may be a merger too).
    if (currentSource->isTypeOf("PluxOpMerger") && containsOperator(made, currentSource)) {
        const ASpeakerProperty pin = currentSource->addInputSpeaker(0);
        currentSource->connectInput(source, sourceBus, sourceSpeaker, 0, pin);
        return;
    }
    const int32 oldBus = current->getPeerBus();
    const ASpeakerProperty oldSpeaker = current->getPeerSpeaker();
    auto* merger = new PluxOpMerger(String(kMergerName));
    addChild(merger);
    merger->connectInput(currentSource, oldBus, oldSpeaker, 0, kFirstPin);
    merger->connectInput(source, sourceBus, sourceSpeaker, 0, kSecondPin);
    connectInput(merger, 0, kFirstPin, 0, speaker);
    made.push_back(merger);
}

void PluxOpPatcher::connectOutputThroughSplitter(const ASpeakerProperty& speaker, PluxOperator* destination,
                                                 int32 destinationBus,
                                                 const ASpeakerProperty& destinationSpeaker,
                                                 std::vector<PluxOperator*>& splitterList,
                                                 std::vector<PluxOperator*>& made) {
    if (!destination) return;
    PluxOperator* target = destination;
    int32 targetBus = destinationBus;
    ASpeakerProperty targetSpeaker = destinationSpeaker;
    if (destination->isTypeOf("PluxOpPatcher")) {
        PluxSpeakerConnection end;
        if (!static_cast<PluxOpPatcher*>(destination)->prepareInputFromPatcher(destinationSpeaker, end, made))
            return;
        target = end.getPeer();
        targetBus = end.getPeerBus();
        targetSpeaker = end.getPeerSpeaker();
        if (!target) return;
    }
    PluxSpeakerConnection* current = getOutputConnection(0, speaker);
    if (!current) return;
    if (!current->isConnected()) {
        connectOutput(target, targetBus, targetSpeaker, 0, speaker);
        return;
    }
    if (current->names(target, targetBus, targetSpeaker.getType())) return;
    PluxOperator* currentDestination = current->getPeer();
    if (currentDestination->isTypeOf("PluxOpSplitter") &&
        containsOperator(splitterList, currentDestination)) {
        const ASpeakerProperty pin = currentDestination->addOutputSpeaker(0);
        currentDestination->connectOutput(target, targetBus, targetSpeaker, 0, pin);
        return;
    }
    const int32 oldBus = current->getPeerBus();
    const ASpeakerProperty oldSpeaker = current->getPeerSpeaker();
    auto* splitter = new PluxOpSplitter(String(kSplitterName));
    addChild(splitter);
    splitter->connectOutput(currentDestination, oldBus, oldSpeaker, 0, kFirstPin);
    splitter->connectOutput(target, targetBus, targetSpeaker, 0, kSecondPin);
    connectOutput(splitter, 0, kFirstPin, 0, speaker);
    splitterList.push_back(splitter);
}

bool PluxOpPatcher::prepareInputFromPatcher(const ASpeakerProperty& speaker, PluxSpeakerConnection& out,
                                            std::vector<PluxOperator*>& made) {
    out.clear();
    if (!previous || !getInputArrangement(0)->hasSpeaker(speaker.getType())) return false;

    // Signals from another patcher are delayed by the latency of this patcher's inner
    // operator, so that they meet the signals through it in line. Only the inner operator's:
    // an operator every path runs through (the output splitter patcher's extra operator)
    // delays both paths alike, and counting it here would put its latency on the bypassing
    // paths twice.
    const int32 latency = PluxOpPatcher::getLatencySamples();
    ASpeakerProperty pin(ASpeakerProperty::kUndefined);
    if (latency > 0) {
        if (!inputDelay) {
            ASpeakerArrangement onePin;
            onePin.appendSpeaker(kFirstPin.getType());
            inputDelay = new PluxOpDelay(String(kInputDelayName), onePin, latency, blockSize);
            addChild(inputDelay);
            // The child holds it; the patcher's pointer is released with the child.
            inputDelay->release();
            pin = kFirstPin;
        } else {
            pin = ASpeakerProperty(inputDelay->addPin());
        }
    }

    PluxSpeakerConnection* current = getInputConnection(0, speaker);
    if (!current) return false;
    if (!current->isConnected()) {
        if (inputDelay) {
            connectInput(inputDelay, 0, pin, 0, speaker);
            out.set(inputDelay, 0, pin.getType());
        } else {
            out.set(this, 0, speaker.getType());
        }
        return true;
    }
    PluxOperator* currentSource = current->getPeer();
    if (currentSource->isTypeOf("PluxOpMerger") && containsOperator(made, currentSource)) {
        const ASpeakerProperty mergerPin = currentSource->addInputSpeaker(0);
        if (inputDelay) {
            currentSource->connectInput(inputDelay, 0, pin, 0, mergerPin);
            out.set(inputDelay, 0, pin.getType());
        } else {
            out.set(currentSource, 0, mergerPin.getType());
        }
        return true;
    }
    const int32 oldBus = current->getPeerBus();
    const ASpeakerProperty oldSpeaker = current->getPeerSpeaker();
    auto* merger = new PluxOpMerger(String(kMergerName));
    addChild(merger);
    merger->connectInput(currentSource, oldBus, oldSpeaker, 0, kFirstPin);
    connectInput(merger, 0, kFirstPin, 0, speaker);
    made.push_back(merger);
    if (inputDelay) {
        merger->connectInput(inputDelay, 0, pin, 0, kSecondPin);
        out.set(inputDelay, 0, pin.getType());
    } else {
        out.set(merger, 0, kSecondPin.getType());
    }
    return true;
}
