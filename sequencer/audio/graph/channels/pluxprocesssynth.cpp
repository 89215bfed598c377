// The instrument's process unit: its output patchers, freezing and the instrument's messages.
#include "sequencer/audio/graph/channels/pluxprocesssynth.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/disk/pluxopfreezeplayer.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"

CMOBJECT_REGISTER(PluxProcessSynth, PluxProcessUnit, 0)

PluxProcessSynth::PluxProcessSynth(const String& name, PluxOperator* instrument)
    : PluxProcessUnit(name), synthOperator(instrument) {
    // Without an instrument both patcher lists stay empty, so countOutputBusses gives 0 and the
    // bus getters answer null.
    if (!synthOperator) return;
    // This reference is the unit's own, separate from the child list, and the destructor gives it
    // back.
    synthOperator->addRef();
    addChild(synthOperator);
    const int32 busses = synthOperator->countOutputBusses();
    // The two lists grow in step, so one bus number indexes both. The patchers are not children
    // yet: the lists keep the creation reference, and connectOutput adds them to the children once
    // the bus gets a target.
    for (int32 b = 0; b < busses; ++b) {
        sourcePatchers.push_back(new PluxOpPatcher(String("synth output source patcher")));
        outputPatchers.push_back(new PluxOpOutputPatcher(String("synth output patcher")));
    }
}

PluxProcessSynth::~PluxProcessSynth() {
    // Target bus and mutual links are cleared before the releases, so neither patcher of a pair is
    // left pointing at the other if something else still holds it.
    for (size_t b = 0; b < outputPatchers.size(); ++b) {
        removeChild(outputPatchers[b]);
        removeChild(sourcePatchers[b]);
        outputPatchers[b]->setTargetBus(nullptr);
        outputPatchers[b]->setPrevious(nullptr);
        sourcePatchers[b]->setNext(nullptr);
        outputPatchers[b]->release();
        sourcePatchers[b]->release();
    }
    if (synthOperator) {
        removeChild(synthOperator);
        synthOperator->release();
    }
}

PluxOpPatcher* PluxProcessSynth::getSourcePatcher(int32 bus) const {
    // The range check uses the size of outputPatchers, which fits here because the constructor
    // fills both lists pairwise.
    return bus >= 0 && bus < countOutputBusses() ? sourcePatchers[static_cast<size_t>(bus)] : nullptr;
}

PluxOpOutputPatcher* PluxProcessSynth::getOutputPatcher(int32 bus) const {
    return bus >= 0 && bus < countOutputBusses() ? outputPatchers[static_cast<size_t>(bus)] : nullptr;
}

PluxOpBus* PluxProcessSynth::getOutputTarget(int32 bus) const {
    PluxOpOutputPatcher* patcher = getOutputPatcher(bus);
    return patcher ? patcher->getTargetBus() : nullptr;
}

const ASpeakerArrangement* PluxProcessSynth::getOutputArrangement(int32 bus) const {
    return synthOperator ? synthOperator->getOutputArrangement(bus) : nullptr;
}

// Doubles as the null check for synthOperator: process, getLatency and usesExternalEffect
// dereference it only after this returned true.
bool PluxProcessSynth::isInstrumentActive() const {
    return synthOperator && synthOperator->isActive();
}

void PluxProcessSynth::requestRebuild() {
    if (PluxProcessRoot* root = getProcessRoot()) root->requestRebuild();
}

// Collects the patchers with a target into a compact list, so an index into synthOutputs is not a
// bus number. With targets on busses 0 and 2 only, index 1 is bus 2. It has to run after each
// target change, since process, connectOperators and the output unit queries go by this list.
void PluxProcessSynth::rebuildOutputs() {
    synthOutputs.clear();
    for (PluxOpOutputPatcher* patcher : outputPatchers)
        if (patcher->getTargetBus()) synthOutputs.push_back(patcher);
}

void PluxProcessSynth::connectOutput(int32 bus, PluxOpBus* target) {
    PluxOpPatcher* source = getSourcePatcher(bus);
    PluxOpOutputPatcher* output = getOutputPatcher(bus);
    if (!source || !output) return;
    if (target) {
        source->setNext(output);
        output->setPrevious(source);
        const ASpeakerArrangement* speakers = getOutputArrangement(bus);
        if (speakers) {
            source->setArrangement(*speakers, false);
            // Old inputs go first; otherwise connecting a bus a second time would add its speakers
            // again on top of the existing ones.
            source->clearInputConnections();
            for (int32 k = 0; k < speakers->getSpeakerCount(); ++k) {
                const ASpeakerProperty speaker(speakers->getSpeakerTypeAt(k));
                source->addInputConnection(speaker, synthOperator, bus, speaker);
            }
        }
        output->setTargetBus(target);
        // A bus that is merely given another target has its patchers among the children already,
        // and the parent check keeps them from being added twice.
        if (!source->getParent()) addChild(source);
        if (!output->getParent()) addChild(output);
    } else {
        output->setTargetBus(nullptr);
        source->clearInputConnections();
        source->releaseMergers();
        source->releaseSplitters();
        output->releaseMergers();
        // Leaving the children does not end the patchers' life: the two lists still hold their
        // references, so the same pair can be connected again later.
        removeChild(output);
        removeChild(source);
    }
    rebuildOutputs();
    source->rewire();
    output->refreshConnections();
    output->rewire();
    // New patchers have neither buffers nor tables yet: the unit wires again before its next
    // block, as every unit whose operators changed.
    reconnect();
    requestRebuild();
}

void PluxProcessSynth::setOutputTarget(int32 bus, PluxOpBus* target) {
    PluxOpOutputPatcher* output = getOutputPatcher(bus);
    // Only a bus that is already connected is re-aimed; connecting one for the first time needs
    // connectOutput, which also sets up the source patcher. A null target takes the bus out of
    // synthOutputs but leaves its patchers among the children.
    if (output && output->getTargetBus()) output->setTargetBus(target);
    rebuildOutputs();
}

void PluxProcessSynth::setFreezePlayer(int32 bus, PluxOpFreezePlayer* player) {
    PluxOpOutputPatcher* output = getOutputPatcher(bus);
    if (!output) return;
    if (player) {
        synthFrozen = true;
        player->setupPlayback();
    } else {
        synthFrozen = false;
        // The inner operator is still the old player here; setInnerOperator below replaces it,
        // after which the patcher could no longer name the player to stop.
        PluxOpFreezePlayer::stopPlaybackOf(output->getInnerOperator());
    }
    // A bus without a target does not take the player into its patcher.
    if (output->getTargetBus()) output->setInnerOperator(player, false, true);
    reconnect();
    requestRebuild();
}

void PluxProcessSynth::handleInstrumentMessage(int32 message, bool wantedState) {
    switch (message) {
    case kHaltRequest:
    case kHaltRequestAgain:
        halt();
        break;
    case kStateChangeRequest:
        // Asking for the state the instrument has already changes nothing.
        if (wantedState != isInstrumentActive()) halt();
        break;
    case kChangeDone:
    case kChangeDoneAgain:
        unhalt();
        // An inactive instrument reports 0, so switching one with 512 samples of latency on or off
        // changes the value and asks for new process lists. A change that leaves the latency alone
        // skips that work.
        if (getLatency() != lastLatency) {
            lastLatency = getLatency();
            requestRebuild();
        }
        break;
    default:
        break;
    }
}

void PluxProcessSynth::notify(CmObject* sender, int32 message) {
    if (message == kHaltRequest || message == kHaltRequestAgain || message == kChangeDone ||
        message == kChangeDoneAgain || message == kStateChangeRequest) {
        // The plain notification carries no wanted state, so the opposite of the present one is
        // passed. For kStateChangeRequest the comparison then differs and the unit halts; the
        // other messages ignore the argument.
        handleInstrumentMessage(message, !isInstrumentActive());
        return;
    }
    PluxProcessUnit::notify(sender, message);
}

// ---- the block ----

bool PluxProcessSynth::process() {
    if (!beginBlock()) return false;
    const bool active = isInstrumentActive();
    // The instrument runs before the output patchers because they carry on what it has just
    // rendered.
    if (active) synthOperator->process();
    // An inactive instrument ends the block here unless the unit is frozen: then the output
    // patchers still run, because their freeze players supply the sound without the instrument.
    // The block counts as processed either way.
    if (!active && !synthFrozen) return true;
    for (PluxOpOutputPatcher* patcher : synthOutputs) patcher->process();
    return true;
}

int32 PluxProcessSynth::getLatency() {
    return isInstrumentActive() ? synthOperator->getLatencySamples() : 0;
}

int32 PluxProcessSynth::countOutputUnits() {
    return static_cast<int32>(synthOutputs.size());
}

PluxProcessUnit* PluxProcessSynth::getOutputUnit(int32 index) {
    if (index < 0 || index >= countOutputUnits()) return nullptr;
    // The index counts connected outputs, not busses, and goes through the compact list.
    PluxOpBus* target = synthOutputs[static_cast<size_t>(index)]->getTargetBus();
    return target ? target->getProcessUnit() : nullptr;
}

bool PluxProcessSynth::usesExternalEffect() {
    return isInstrumentActive() && synthOperator->isExternalEffect();
}

bool PluxProcessSynth::connectOperators() {
    // Buffers are connected along the signal path: instrument, then source patcher, then output
    // patcher.
    if (synthOperator) synthOperator->connectBuffers();
    for (PluxOpOutputPatcher* patcher : synthOutputs) {
        if (PluxOpPatcher* previous = patcher->getPrevious()) previous->connectBuffers();
        patcher->connectBuffers();
    }
    return true;
}
