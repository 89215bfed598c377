#include "sequencer/audio/graph/channels/pluxprocesschannel.h"

#include "sequencer/audio/dsp/dspkernel.h"
#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/busses/pluxophalyxoutputbus.h"
#include "sequencer/audio/graph/channels/iprocesschannelowner.h"
#include "sequencer/audio/graph/channels/islotlist.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/operators/pluxopchannelsplitters.h"
#include "sequencer/audio/graph/operators/pluxopeffect.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/patchers/pluxopoutputpatcher.h"
#include "sequencer/audio/graph/patchers/pluxoppatcher.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/foundation/settings/fdefaults.h"
#include "sequencer/ui/preferences/gpreference.h"
#include "sequencer/ui/preferences/gpreferencemanager.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>
#include <limits>

CMOBJECT_REGISTER(PluxProcessChannel, PluxProcessUnit, 0)

namespace {

// A plug-in insert the channel does not process in a block still takes the parameter changes
// its device asked to hand over (the operator flushes only then).
void flushUnprocessedEffect(PluxOpPatcher* patcher) {
    PluxOperator* inner = patcher->getInnerOperator();
    if (inner && inner->isTypeOf("PluxOpEffect")) static_cast<PluxOpEffect*>(inner)->flushParameters();
}

std::atomic<bool> silenceSkipping{false};

FTranslatedString kSilenceFlagsTitleText = {PluxProcessChannel::kSilenceFlagsTitle, nullptr};

// The audio threads read the switch: the preference reaches it through the atomic setter, not
// through a bound flag.
void silenceFlagsPreferenceCallback(UValue* value, bool apply) {
    if (apply)
        PluxProcessChannel::setSilenceSkipping(value->getValue() != 0);
    else
        value->setValue(PluxProcessChannel::isSilenceSkipping() ? 1 : 0);
}

const OneTimeProcedure channelStartUp(true, &PluxProcessChannel::registerPreferences, "PluxProcessChannel",
                                      50);

int32 slotCount(const ISlotList* list) {
    return list ? std::max(list->countSlots(), 0) : 0;
}

// Any active channel of the operator's input bus 0 above the threshold. The input splitter's
// inputs are the source's outputs, read through the wires (which go with the source).
bool inputHasSignal(PluxOperator* op, DspBufferKernel& kernel) {
    float* const* buffers = op->getInputBuffers(0);
    const uint8* flags = op->getInputFlags(0);
    if (!buffers) return false;
    const int32 size = op->getBlockSize();
    for (int32 k = 0; k < op->getInputChannelCount(); ++k)
        if (buffers[k] && (!flags || flags[k]) &&
            kernel->floatUtility().exceedsThreshold(size, buffers[k], PluxProcessChannel::kSignalThreshold))
            return true;
    return false;
}

DspBufferKernel& signalKernel() {
    static DspBufferKernel kernel;
    return kernel;
}

} // namespace

bool PluxProcessChannel::registerPreferences() {
    GPreferenceManager* manager = GPreferenceManager::instance();
    const char16* title = FTranslatedString::get(kSilenceFlagsTitleText);
    if (!manager || manager->findPreference(GPreferencePath(kPreferencePage).add(title))) return true;
    auto* preference =
        new GPreferenceValue(GPreferenceValue::kCheckBox, title, &silenceFlagsPreferenceCallback, 0, nullptr);
    // Off while the settings file holds no state of its own.
    if (FDefaultPool* pool = FDefaultPool::instance())
        if (FDefaults* group = pool->getDefaults(kPreferenceSection, 0, true);
            group && !group->contains(kSilenceFlagsKey))
            group->setInt(kSilenceFlagsKey, int64(0));
    preference->setSettingsKey(kPreferenceSection, kSilenceFlagsKey);
    manager->addPreference(preference, GPreferencePath(kPreferencePage), kPluginsSortKey);
    return true;
}

void PluxProcessChannel::setSilenceSkipping(bool on) {
    silenceSkipping.store(on, std::memory_order_relaxed);
}

bool PluxProcessChannel::isSilenceSkipping() {
    return silenceSkipping.load(std::memory_order_relaxed);
}

PluxProcessChannel::PluxProcessChannel() : PluxProcessUnit(String()) {}

PluxProcessChannel::PluxProcessChannel(const PluxProcessChannelSetup& setup)
    : PluxProcessUnit(setup.owner ? setup.owner->getChannelName() : String()) {
    signalKernel();
    buildChain(setup);
}

PluxProcessChannel::~PluxProcessChannel() {
    releaseChain();
}

CmObject* PluxProcessChannel::clone() const {
    auto* copy = new PluxProcessChannel();
    copy->setName(getName());
    return copy;
}

int32 PluxProcessChannel::getChannelKind() const {
    return owner ? owner->getChannelKind() : 0;
}

bool PluxProcessChannel::containsUnit(const PluxProcessUnit* unit) const {
    for (const PluxProcessNode* node = unit; node; node = node->getParent())
        if (node == this) return true;
    return false;
}

// --- building and releasing the chain -------------------------------------------------------

void PluxProcessChannel::buildChain(const PluxProcessChannelSetup& setup) {
    owner = setup.owner;
    insertSlots = setup.insertSlots;
    sendSlots = setup.sendSlots;
    outputSlots = setup.outputSlots;
    extraSendSlots = setup.extraSendSlots;
    hasListen = setup.hasListen;

    sendSplitCount = slotCount(sendSlots) + slotCount(extraSendSlots);
    outputSlotSplits = slotCount(outputSlots);
    int32 outputSplits = outputSlotSplits;
    if (setup.hasExtraOutputTap) extraOutputSplit = outputSplits++;
    if (hasListen) listenSplit = outputSplits++;

    inputSplitter = new PluxOpChannelVuSplitter(String("input splitter"), hasListen ? 1 : 0);
    inputSplitterPatcher = new PluxOpPatcher(String("input splitter patcher"));
    preSplitter = new PluxOpChannelVolumeSplitter(String("pre splitter"), sendSplitCount);
    preSplitterPatcher = new PluxOpPatcher(String("pre splitter patcher"));
    postSplitter = new PluxOpChannelVuSplitter(String("post splitter"), sendSplitCount);
    postSplitterPatcher = new PluxOpPatcher(String("post splitter patcher"));
    outputSplitter = new PluxOpChannelVuSplitter(String("output splitter"), outputSplits);
    mainOutputPatcher = new PluxOpOutputSplitterPatcher(String("main output patcher"));

    // The channel holds the input splitter and the patchers as children (the creation
    // references go); the patchers hold the other splitters.
    for (PluxProcessNode* node :
         std::initializer_list<PluxProcessNode*>{inputSplitter, inputSplitterPatcher, preSplitterPatcher,
                                                 postSplitterPatcher, mainOutputPatcher}) {
        addChild(node);
        node->release();
    }

    inputSplitterPatcher->setNext(preSplitterPatcher);
    preSplitterPatcher->setPrevious(inputSplitterPatcher);
    preSplitterPatcher->setNext(postSplitterPatcher);
    postSplitterPatcher->setPrevious(preSplitterPatcher);
    postSplitterPatcher->setNext(mainOutputPatcher);
    mainOutputPatcher->setPrevious(postSplitterPatcher);

    preSplitterPatcher->setInnerOperator(preSplitter, false, true);
    preSplitter->release();
    postSplitterPatcher->setInnerOperator(postSplitter, false, true);
    postSplitter->release();
    mainOutputPatcher->setExtraOperator(outputSplitter);
    outputSplitter->release();
    if (setup.mainTarget) mainOutputPatcher->setInnerOperator(setup.mainTarget, false, true);

    selectSplitterTap(kOutputTap);

    preFaderInsertCount = insertSlots ? std::max(insertSlots->countPreFaderSlots(), 0) : 0;
    setInputFilter(setup.inputFilter);
    stripPosition = preFaderInsertCount;
    freezePosition = preFaderInsertCount > 0 ? preFaderInsertCount - 1 : -1;
    setEqualizer(setup.equalizer);
    setCompressor(setup.compressor);
    setActive(true);
}

void PluxProcessChannel::releaseChain() {
    if (!inputSplitter) return;
    // The source's wires go while both ends exist.
    inputSplitter->disconnectInputBus(0);
    if (trackOperator) {
        removeChild(trackOperator);
        trackOperator = nullptr;
    }
    inputBus = nullptr;
    mainOutputPatcher->setTargetBus(nullptr);
    for (PluxOpChannelSplitter* splitter : std::initializer_list<PluxOpChannelSplitter*>{
             inputSplitter, preSplitter, postSplitter, outputSplitter})
        for (int32 s = 0; s < splitter->getSplitCount(); ++s)
            splitter->setSplitDestination(s, nullptr, nullptr);
    // Unlink from the end so that no patcher keeps a neighbour that is going.
    std::vector<PluxOpPatcher*> chain;
    for (PluxOpPatcher* p = inputSplitterPatcher; p; p = p->getNext()) chain.push_back(p);
    for (auto it = chain.rbegin(); it != chain.rend(); ++it) {
        (*it)->clear();
        removeChild(*it);
    }
    removeChild(inputSplitter);
    inputSplitter = nullptr;
    preSplitter = nullptr;
    postSplitter = nullptr;
    outputSplitter = nullptr;
    inputSplitterPatcher = inputFilterPatcher = eqPatcher = compressorPatcher = nullptr;
    freezePatcher = nullptr;
    frozen = false;
    preSplitterPatcher = postSplitterPatcher = nullptr;
    mainOutputPatcher = nullptr;
    outputTargets.clear();
    inputUnits.clear();
    requestRootRebuild();
}

bool PluxProcessChannel::haltForChange() {
    return !isStopped() && halt();
}

void PluxProcessChannel::endChange(bool halted, bool rebuild) {
    refreshOutputTargets();
    refreshInputUnits();
    updateTail();
    reconnect();
    if (rebuild) requestRootRebuild();
    if (halted) unhalt();
}

void PluxProcessChannel::requestRootRebuild() {
    if (PluxProcessRoot* root = getProcessRoot()) root->requestRebuild();
}

// --- chain editing ----------------------------------------------------------------------------

void PluxProcessChannel::linkPatcher(PluxOpPatcher* patcher, PluxOpPatcher* after) {
    if (!patcher || !after || patcher == after || after->getNext() == patcher) return;
    PluxOpPatcher* following = after->getNext();
    after->setNext(patcher);
    patcher->setPrevious(after);
    patcher->setNext(following);
    if (following) following->setPrevious(patcher);
    if (const ASpeakerArrangement* speakers = after->getOutputArrangement(0))
        patcher->setArrangement(*speakers, false);
    // The routes that ran from after to its successor now run through the new patcher.
    patcher->resetConnections(true);
    patcher->rewire();
    if (following) {
        following->resetConnections(true);
        following->rewire();
    }
}

void PluxProcessChannel::unlinkPatcher(PluxOpPatcher* patcher) {
    if (!patcher) return;
    PluxOpPatcher* before = patcher->getPrevious();
    PluxOpPatcher* following = patcher->getNext();
    if (!before) return;
    patcher->releaseMergers();
    patcher->releaseSplitters();
    before->releaseSplitters();
    before->setNext(following);
    if (following) following->setPrevious(before);
    patcher->setPrevious(nullptr);
    patcher->setNext(nullptr);
    if (following) {
        following->resetConnections(true);
        following->rewire();
    }
}

void PluxProcessChannel::setBuiltInPatcher(PluxOpPatcher*& patcher, const char* name, PluxOperator* op) {
    if (!inputSplitterPatcher) return;
    const bool halted = haltForChange();
    if (!op) {
        if (patcher) {
            unlinkPatcher(patcher);
            patcher->clear();
            removeChild(patcher);
            patcher = nullptr;
        }
        endChange(halted, true);
        return;
    }
    if (!patcher) {
        patcher = new PluxOpPatcher(String(name));
        addChild(patcher);
        patcher->release();
        PluxOpPatcher* after = &patcher == &inputFilterPatcher ? inputSplitterPatcher : stripAnchor();
        linkPatcher(patcher, after);
    }
    patcher->setInnerOperator(op, false, true);
    if (&patcher != &inputFilterPatcher) placeStripPatchers();
    PluxOpPatcher* following = patcher->getNext();
    if (following) {
        following->resetConnections(true);
        following->rewire();
    }
    endChange(halted, true);
}

void PluxProcessChannel::setInputFilter(PluxOperator* filter) {
    setBuiltInPatcher(inputFilterPatcher, "input filter patcher", filter);
}

void PluxProcessChannel::setEqualizer(PluxOperator* equalizer) {
    setBuiltInPatcher(eqPatcher, "eq patcher", equalizer);
}

void PluxProcessChannel::setCompressor(PluxOperator* compressor) {
    setBuiltInPatcher(compressorPatcher, "compressor patcher", compressor);
}

PluxOpPatcher* PluxProcessChannel::stripAnchor() const {
    // Behind the input filter (or the input splitter patcher) and the inserts before the strip
    // position.
    PluxOpPatcher* found = inputFilterPatcher ? inputFilterPatcher : inputSplitterPatcher;
    for (int32 i = 0; i < stripPosition; ++i)
        if (PluxOpPatcher* p = insertPatcherAt(i)) found = p;
    return found;
}

PluxOpPatcher* PluxProcessChannel::lastStripPatcher() const {
    if (compressorFirst) return eqPatcher ? eqPatcher : compressorPatcher;
    return compressorPatcher ? compressorPatcher : eqPatcher;
}

PluxOpPatcher* PluxProcessChannel::insertPatcherAt(int32 index) const {
    IChannelSlot* slot = insertSlots ? insertSlots->getSlot(index) : nullptr;
    if (!slot || slot->getSlotKind() != IChannelSlot::kPluginSlot || !slot->getSlotOperator()) return nullptr;
    PluxOpPatcher* patcher = slot->getSlotPatcher();
    return patcher && patcher->getPrevious() && containsChild(patcher) ? patcher : nullptr;
}

PluxOpPatcher* PluxProcessChannel::findPatcherBefore(int32 index) const {
    PluxOpPatcher* strip = lastStripPatcher();
    if (index < preFaderInsertCount) {
        PluxOpPatcher* found = stripPosition == 0 && strip ? strip
                               : inputFilterPatcher        ? inputFilterPatcher
                                                           : inputSplitterPatcher;
        for (int32 i = 0; i < index; ++i) {
            if (PluxOpPatcher* p = insertPatcherAt(i)) found = p;
            if (i + 1 == stripPosition && strip) found = strip;
        }
        return found;
    }
    PluxOpPatcher* found = preSplitterPatcher;
    for (int32 i = preFaderInsertCount; i < index; ++i)
        if (PluxOpPatcher* p = insertPatcherAt(i)) found = p;
    return found;
}

void PluxProcessChannel::onInsertSlotChanged(IChannelSlot* slot, bool remove) {
    PluxOpPatcher* patcher = slot ? slot->getSlotPatcher() : nullptr;
    if (!patcher || !inputSplitterPatcher || patcher->isTypeOf("PluxOpOutputPatcher")) return;
    const bool halted = haltForChange();
    if (containsChild(patcher)) {
        if (patcher->getPrevious()) unlinkPatcher(patcher);
        // The slot's operator stays the slot's: the patcher forgets it.
        patcher->clear();
        removeChild(patcher);
    }
    PluxOperator* op = slot->getSlotOperator();
    if (!remove && slot->getSlotKind() == IChannelSlot::kPluginSlot && op) {
        addChild(patcher);
        linkPatcher(patcher, findPatcherBefore(slot->getSlotIndex()));
        patcher->setInnerOperator(op, false, true);
        if (PluxOpPatcher* following = patcher->getNext()) {
            following->resetConnections(true);
            following->rewire();
        }
    }
    endChange(halted, true);
}

void PluxProcessChannel::onInsertBypassChanged(IChannelSlot* slot) {
    PluxOpPatcher* patcher = slot ? insertPatcherAt(slot->getSlotIndex()) : nullptr;
    PluxOperator* op = patcher ? patcher->getInnerOperator() : nullptr;
    if (!op || insertSlots->getSlot(slot->getSlotIndex()) != slot) return;
    // The plug-in's device may have switched the operator already ("on"): the patcher follows too.
    if (op->isActive() == slot->isSlotActive() && patcher->isActive() == slot->isSlotActive()) return;
    const bool halted = haltForChange();
    op->setActive(slot->isSlotActive());
    patcher->setActive(slot->isSlotActive());
    patcher->rewire();
    if (PluxOpPatcher* following = patcher->getNext()) following->rewire();
    endChange(halted, true);
}

PluxOperator* PluxProcessChannel::getInsertOperator(int32 index) const {
    PluxOpPatcher* patcher = insertPatcherAt(index);
    return patcher ? patcher->getInnerOperator() : nullptr;
}

void PluxProcessChannel::placeStripPatchers() {
    PluxOpPatcher* first = compressorFirst ? compressorPatcher : eqPatcher;
    PluxOpPatcher* second = compressorFirst ? eqPatcher : compressorPatcher;
    PluxOpPatcher* anchor = stripAnchor();
    // Nothing moves when the order is right already.
    PluxOpPatcher* expected = anchor->getNext();
    bool inPlace = true;
    for (PluxOpPatcher* p : {first, second}) {
        if (!p) continue;
        if (expected != p) inPlace = false;
        expected = p->getNext();
    }
    if (inPlace) return;
    for (PluxOpPatcher* p : {first, second})
        if (p && p->getPrevious()) unlinkPatcher(p);
    for (PluxOpPatcher* p : {first, second}) {
        if (!p) continue;
        linkPatcher(p, anchor);
        // The inner operator follows the new neighbours.
        if (PluxOperator* inner = p->getInnerOperator()) p->setInnerOperator(inner, false, true);
        anchor = p;
    }
}

void PluxProcessChannel::setStripPosition(int32 index) {
    const int32 position = std::clamp(index, 0, preFaderInsertCount);
    if (position == stripPosition) return;
    const bool halted = haltForChange();
    stripPosition = position;
    placeStripPatchers();
    endChange(halted, true);
}

void PluxProcessChannel::setCompressorFirst(bool on) {
    if (on == compressorFirst) return;
    const bool halted = haltForChange();
    compressorFirst = on;
    if (inputSplitterPatcher) placeStripPatchers();
    endChange(halted, true);
}

// --- source and targets -----------------------------------------------------------------------

void PluxProcessChannel::setTrackOperator(PluxOperator* track) {
    if (!inputSplitter || track == trackOperator) return;
    const bool halted = haltForChange();
    inputSplitter->disconnectInputBus(0);
    if (trackOperator) {
        trackOperator->disconnectOutputBus(0);
        removeChild(trackOperator);
    }
    trackOperator = track;
    if (trackOperator) insertChild(trackOperator, 0);
    connectSource();
    endChange(halted, true);
}

void PluxProcessChannel::setInputBusOperator(PluxOpBus* bus) {
    if (!inputSplitter || bus == inputBus) return;
    const bool halted = haltForChange();
    if (!trackOperator) inputSplitter->disconnectInputBus(0);
    inputBus = bus;
    connectSource();
    endChange(halted, true);
}

void PluxProcessChannel::connectSource() {
    PluxOperator* source = trackOperator ? trackOperator : static_cast<PluxOperator*>(inputBus);
    if (!source) return;
    const ASpeakerArrangement* speakers = source->getOutputArrangement(0);
    if (!speakers) return;
    const ASpeakerArrangement arrangement(*speakers);
    applyChainArrangement(arrangement);
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(arrangement.getSpeakerTypeAt(i));
        inputSplitter->connectInput(source, 0, speaker, 0, speaker);
    }
}

void PluxProcessChannel::applyChainArrangement(const ASpeakerArrangement& arrangement) {
    inputSplitter->setArrangements(arrangement, arrangement);
    inputSplitterPatcher->setArrangement(arrangement, false);
    inputSplitterPatcher->clearInputConnections();
    for (int32 i = 0; i < arrangement.getSpeakerCount(); ++i) {
        const ASpeakerProperty speaker(arrangement.getSpeakerTypeAt(i));
        inputSplitterPatcher->addInputConnection(speaker, inputSplitter, 0, speaker);
    }
    inputSplitterPatcher->rewire();
    // Every patcher behind takes the arrangement, its inner operator with it.
    for (PluxOpPatcher* p = inputSplitterPatcher->getNext(); p; p = p->getNext()) {
        p->setArrangement(arrangement, false);
        if (PluxOperator* inner = p->getInnerOperator()) inner->setArrangements(arrangement, arrangement);
        p->resetConnections(true);
        p->rewire();
    }
    outputSplitter->setArrangements(arrangement, arrangement);
    mainOutputPatcher->rewire();
}

void PluxProcessChannel::setOutputBusOperator(PluxOpBus* bus) {
    if (!mainOutputPatcher || bus == mainOutputPatcher->getTargetBus()) return;
    const bool halted = haltForChange();
    mainOutputPatcher->setTargetBus(bus);
    mainOutputPatcher->resetConnections(true);
    mainOutputPatcher->rewire();
    endChange(halted, true);
}

PluxOpBus* PluxProcessChannel::getOutputBusOperator() const {
    return mainOutputPatcher ? mainOutputPatcher->getTargetBus() : nullptr;
}

void PluxProcessChannel::setMainTarget(PluxOperator* target) {
    if (!mainOutputPatcher || target == mainOutputPatcher->getInnerOperator()) return;
    const bool halted = haltForChange();
    mainOutputPatcher->setInnerOperator(target, false, true);
    endChange(halted, true);
}

PluxOperator* PluxProcessChannel::getMainTarget() const {
    return mainOutputPatcher ? mainOutputPatcher->getInnerOperator() : nullptr;
}

void PluxProcessChannel::routeSplit(PluxOpChannelSplitter* splitter, int32 split, PluxOpBus* bus,
                                    const char* name) {
    if (!splitter || split < 0 || split >= splitter->getSplitCount()) return;
    PluxOpOutputPatcher* current = splitter->getSplitDestination(split);
    if (!bus) {
        if (current) splitter->setSplitDestination(split, nullptr, nullptr);
        return;
    }
    if (current && current->getTargetBus() == bus) return;
    if (current) {
        splitter->setSplitDestination(split, current, bus);
        return;
    }
    auto* destination = new PluxOpOutputPatcher(String(name));
    splitter->setSplitDestination(split, destination, bus);
    destination->release();
}

void PluxProcessChannel::setExtraOutputTarget(PluxOpBus* bus) {
    if (extraOutputSplit < 0) return;
    const bool halted = haltForChange();
    routeSplit(outputSplitter, extraOutputSplit, bus, "extra output patcher");
    endChange(halted, true);
}

void PluxProcessChannel::setRecorderOutputEnabled(bool on) {
    if (extraOutputSplit >= 0) outputSplitter->setSplitState(extraOutputSplit, on);
}

PluxOperator* PluxProcessChannel::getEntryPatcher() const {
    return inputSplitterPatcher;
}

void PluxProcessChannel::setClickEnabled(bool on) {
    PluxOpBus* bus = getOutputBusOperator();
    if (bus && bus->isTypeOf("PluxOpHalyxOutputBus"))
        static_cast<PluxOpHalyxOutputBus*>(bus)->setClickEnabled(on);
}

void PluxProcessChannel::setClickGains(float left, float right) {
    PluxOpBus* bus = getOutputBusOperator();
    if (bus && bus->isTypeOf("PluxOpHalyxOutputBus"))
        static_cast<PluxOpHalyxOutputBus*>(bus)->setClickGains(left, right);
}

PluxOpBus* PluxProcessChannel::getExtraOutputTarget() const {
    return extraOutputSplit >= 0 ? outputSplitter->getSplitDestinationBus(extraOutputSplit) : nullptr;
}

// --- slots ------------------------------------------------------------------------------------

int32 PluxProcessChannel::sendSplitIndex(IChannelSlot* slot) const {
    if (!slot) return -1;
    const int32 index = slot->getSlotIndex();
    for (int32 i = 0; i < slotCount(sendSlots); ++i)
        if (sendSlots->getSlot(i) == slot) return index >= 0 && index < slotCount(sendSlots) ? index : i;
    for (int32 i = 0; i < slotCount(extraSendSlots); ++i)
        if (extraSendSlots->getSlot(i) == slot) return slotCount(sendSlots) + i;
    return -1;
}

int32 PluxProcessChannel::outputSplitIndex(IChannelSlot* slot) const {
    for (int32 i = 0; slot && i < slotCount(outputSlots); ++i)
        if (outputSlots->getSlot(i) == slot) return i;
    return -1;
}

void PluxProcessChannel::onSlotMessage(IChannelSlot* slot, int32 message) {
    if (!slot || !inputSplitter) return;
    const bool isOutput = outputSplitIndex(slot) >= 0;
    switch (message) {
    case IChannelSlot::kSlotChanged:
    case IChannelSlot::kSlotTargetChanged:
        if (isOutput)
            onOutputSlotChanged(slot);
        else
            onSendSlotChanged(slot);
        break;
    case IChannelSlot::kSlotMoved:
        moveSend(slot);
        break;
    case IChannelSlot::kSlotEnabled:
    case IChannelSlot::kSlotDisabled:
        enableSlotOutput(slot, message == IChannelSlot::kSlotEnabled);
        break;
    case IChannelSlot::kSlotLevelChanged:
        setSendLevel(slot, slot->getSendLevel());
        break;
    case IChannelSlot::kInsertChanged:
    case IChannelSlot::kInsertRemoved:
        onInsertSlotChanged(slot, message == IChannelSlot::kInsertRemoved);
        break;
    case IChannelSlot::kInsertBypassChanged:
        onInsertBypassChanged(slot);
        break;
    default:
        break;
    }
}

namespace {

// A send's own panner (its slot's operator) places the split's signal on the speakers of the
// bus it feeds, as the main output's panner does for the channel.
void placeSendPanner(PluxOpChannelSplitter* splitter, int32 split, IChannelSlot* slot) {
    PluxOpOutputPatcher* destination = splitter ? splitter->getSplitDestination(split) : nullptr;
    PluxOperator* panner = slot ? slot->getSlotOperator() : nullptr;
    if (destination && destination->getInnerOperator() != panner)
        destination->setInnerOperator(panner, false, true);
}

} // namespace

void PluxProcessChannel::onSendSlotChanged(IChannelSlot* slot) {
    const int32 split = sendSplitIndex(slot);
    if (split < 0) return;
    const bool halted = haltForChange();
    PluxOpChannelSplitter* wanted = slot->isPreFader() ? static_cast<PluxOpChannelSplitter*>(preSplitter)
                                                       : static_cast<PluxOpChannelSplitter*>(postSplitter);
    PluxOpChannelSplitter* other = wanted == preSplitter ? static_cast<PluxOpChannelSplitter*>(postSplitter)
                                                         : static_cast<PluxOpChannelSplitter*>(preSplitter);
    if (other->getSplitDestination(split)) {
        if (wanted->getSplitDestination(split)) wanted->setSplitDestination(split, nullptr, nullptr);
        other->moveSplit(split, wanted);
    }
    routeSplit(wanted, split, slot->getTargetBus(), "send output patcher");
    placeSendPanner(wanted, split, slot);
    wanted->setTargetGain(split, slot->getSendLevel());
    wanted->setSplitState(split, slot->isSlotActive() && wanted->getSplitDestination(split));
    endChange(halted, true);
}

void PluxProcessChannel::onOutputSlotChanged(IChannelSlot* slot) {
    const int32 split = outputSplitIndex(slot);
    if (split < 0) return;
    const bool halted = haltForChange();
    routeSplit(outputSplitter, split, slot->getTargetBus(), "output slot patcher");
    placeSendPanner(outputSplitter, split, slot);
    outputSplitter->setSplitState(split, slot->isSlotActive() && outputSplitter->getSplitDestination(split));
    endChange(halted, true);
}

void PluxProcessChannel::moveSend(IChannelSlot* slot) {
    const int32 split = sendSplitIndex(slot);
    if (split < 0) return;
    PluxOpChannelSplitter* from = slot->isPreFader() ? static_cast<PluxOpChannelSplitter*>(postSplitter)
                                                     : static_cast<PluxOpChannelSplitter*>(preSplitter);
    PluxOpChannelSplitter* to = from == preSplitter ? static_cast<PluxOpChannelSplitter*>(postSplitter)
                                                    : static_cast<PluxOpChannelSplitter*>(preSplitter);
    if (!from->getSplitDestination(split) || to->getSplitDestination(split)) return;
    const bool halted = haltForChange();
    from->moveSplit(split, to);
    endChange(halted, true);
}

void PluxProcessChannel::enableSlotOutput(IChannelSlot* slot, bool on) {
    const int32 output = outputSplitIndex(slot);
    if (output >= 0) {
        outputSplitter->setSplitState(output, on);
        return;
    }
    int32 split = -1;
    if (PluxOpChannelSplitter* splitter = getSendOutput(sendSplitIndex(slot), &split))
        splitter->setSplitState(split, on);
}

void PluxProcessChannel::setSendLevel(IChannelSlot* slot, float level) {
    int32 split = -1;
    if (PluxOpChannelSplitter* splitter = getSendOutput(sendSplitIndex(slot), &split))
        splitter->setTargetGain(split, level);
}

PluxOpChannelSplitter* PluxProcessChannel::getSendOutput(int32 index, int32* split) const {
    if (split) *split = -1;
    if (!preSplitter || index < 0 || index >= sendSplitCount) return nullptr;
    if (split) *split = index;
    if (postSplitter->getSplitDestination(index)) return postSplitter;
    return preSplitter;
}

PluxOpBus* PluxProcessChannel::getSlotDestinationBus(const ISlotList* list, int32 index) const {
    if (!list || !inputSplitter || index < 0 || index >= list->countSlots()) return nullptr;
    int32 split = -1;
    if (list == outputSlots) return outputSplitter->getSplitDestinationBus(index);
    if (list == sendSlots)
        split = index;
    else if (list == extraSendSlots)
        split = slotCount(sendSlots) + index;
    PluxOpChannelSplitter* splitter = getSendOutput(split, &split);
    return splitter ? splitter->getSplitDestinationBus(split) : nullptr;
}

// --- listen -----------------------------------------------------------------------------------

int32 PluxProcessChannel::lastSplit(const PluxOpChannelSplitter* splitter) {
    return splitter && splitter->getSplitCount() > 0 ? splitter->getSplitCount() - 1 : -1;
}

void PluxProcessChannel::setListen(bool on) {
    if (!hasListen) return;
    listenOn = on;
    inputSplitter->setSplitState(lastSplit(inputSplitter), on && listenPreFader);
    outputSplitter->setSplitState(listenSplit, on && !listenPreFader);
}

void PluxProcessChannel::setListenPreFader(bool on) {
    // Frozen, the input splitter does not run: listening before the fader would hear nothing.
    if (frozen) on = false;
    if (!hasListen || on == listenPreFader) return;
    listenPreFader = on;
    setListen(listenOn);
}

void PluxProcessChannel::setListenBus(PluxOpBus* bus) {
    if (!hasListen || bus == listenBus) return;
    const bool halted = haltForChange();
    listenBus = bus;
    routeSplit(inputSplitter, lastSplit(inputSplitter), bus, "pre listen patcher");
    routeSplit(outputSplitter, listenSplit, bus, "post listen patcher");
    setListen(listenOn);
    endChange(halted, true);
}

// --- gain block -------------------------------------------------------------------------------

void PluxProcessChannel::setGain(float gain) {
    if (preSplitter) preSplitter->setTargetVolume(gain);
}

float PluxProcessChannel::getGain() const {
    return preSplitter ? preSplitter->getTargetVolume() : 1.0f;
}

void PluxProcessChannel::setMuted(bool on) {
    if (preSplitter) preSplitter->setMuted(on);
}

bool PluxProcessChannel::isMuted() const {
    return preSplitter && preSplitter->isMuted();
}

void PluxProcessChannel::setMuteSplits(bool on) {
    if (preSplitter) preSplitter->setMuteSplits(on);
}

bool PluxProcessChannel::isMutingSplits() const {
    return preSplitter && preSplitter->isMutingSplits();
}

// --- meters -----------------------------------------------------------------------------------

void PluxProcessChannel::selectSplitterTap(int32 mode) {
    // Another mode is kept as it came (a stored meter setting the channel does not know) but
    // taps nothing and leaves the splitters as they are. Frozen, the input splitter does not run:
    // its tap moves behind the fader.
    if (frozen && mode == kInputTap) mode = kPostFaderTap;
    meterSource = mode;
    if (!inputSplitter || mode < kNoTap || mode > kOutputTap) return;
    inputSplitter->setMetering(meterSource == kInputTap);
    postSplitter->setMetering(meterSource == kPostFaderTap);
    outputSplitter->setMetering(meterSource == kOutputTap);
}

PluxOpChannelVuSplitter* PluxProcessChannel::tappedSplitter() const {
    switch (meterSource) {
    case kInputTap:
        return inputSplitter;
    case kPostFaderTap:
        return postSplitter;
    case kOutputTap:
        return outputSplitter;
    default:
        return nullptr;
    }
}

int32 PluxProcessChannel::takeMeterPeaks(float* peaks, int32 count) {
    PluxOpChannelVuSplitter* splitter = tappedSplitter();
    if (!splitter || !peaks || count <= 0) return 0;
    const int32 n = std::min(count, splitter->countPeakValues());
    for (int32 i = 0; i < n; ++i) peaks[i] = splitter->takePeakValue(i);
    return n;
}

ASpeakerArrangement PluxProcessChannel::getTapArrangement() const {
    PluxOpChannelVuSplitter* splitter = tappedSplitter();
    const ASpeakerArrangement* speakers = splitter ? splitter->getInputArrangement(0) : nullptr;
    return speakers ? *speakers : ASpeakerArrangement();
}

double PluxProcessChannel::getMeterTimeOffset() const {
    PluxOpChannelVuSplitter* splitter = tappedSplitter();
    return splitter ? splitter->getTimeOffset() : 0.0;
}

// --- bookkeeping ------------------------------------------------------------------------------

void PluxProcessChannel::refreshOutputTargets() {
    outputTargets.clear();
    if (!mainOutputPatcher) return;
    if (mainOutputPatcher->getTargetBus()) outputTargets.push_back(mainOutputPatcher);
    for (PluxOpChannelSplitter* splitter : std::initializer_list<PluxOpChannelSplitter*>{
             inputSplitter, preSplitter, postSplitter, outputSplitter})
        for (int32 s = 0; s < splitter->getSplitCount(); ++s)
            if (splitter->getSplitDestinationBus(s))
                outputTargets.push_back(splitter->getSplitDestination(s));
}

void PluxProcessChannel::refreshInputUnits() {
    inputUnits.clear();
    auto addUnit = [&](PluxProcessUnit* unit) {
        if (unit && unit != this && std::find(inputUnits.begin(), inputUnits.end(), unit) == inputUnits.end())
            inputUnits.push_back(unit);
    };
    auto note = [&](PluxOperator* op) {
        if (!op) return;
        for (int32 bus = 0; bus < op->countInputBusses(); ++bus) {
            PluxConnectionArrangement* input = op->getInputBus(bus);
            const ASpeakerArrangement* speakers = op->getInputArrangement(bus);
            if (!input || !speakers) continue;
            for (int32 i = 0; i < speakers->getSpeakerCount(); ++i) {
                PluxSpeakerConnection* wire =
                    op->getInputConnection(bus, ASpeakerProperty(speakers->getSpeakerTypeAt(i)));
                PluxOperator* peer = wire ? wire->getPeer() : nullptr;
                addUnit(peer ? peer->getProcessUnit() : nullptr);
            }
        }
    };
    // A bus is fed by the patchers of the channels routed to it.
    auto noteSources = [&](PluxOperator* op) {
        auto* bus = op && op->isTypeOf("PluxOpBus") ? static_cast<PluxOpBus*>(op) : nullptr;
        for (int32 i = 0; bus && i < bus->countSources(); ++i) {
            PluxOperator* source = bus->getSourceAt(i);
            addUnit(source ? source->getProcessUnit() : nullptr);
        }
    };
    note(trackOperator);
    // A track operator's source is the recorder it monitors, not a wire.
    if (trackOperator && trackOperator->isTypeOf("PluxOpTrack")) {
        if (PluxOpRecorder* monitored = static_cast<PluxOpTrack*>(trackOperator)->getMonitorSource())
            addUnit(monitored->getProcessUnit());
    } else {
        // A bus at the head of the chain (an output channel's mix bus) mixes what is routed to it.
        noteSources(trackOperator);
    }
    note(inputSplitter);
    // Frozen, the operators in front of the freeze patcher do not run, so what feeds their side
    // inputs need not run before this channel.
    PluxOpPatcher* const head = frozen && freezePatcher ? freezePatcher : inputSplitterPatcher;
    for (PluxOpPatcher* p = head ? head->getNext() : nullptr; p; p = p->getNext())
        if (PluxOperator* inner = p->getInnerOperator())
            for (int32 k = 0; k < inner->countSideChainBusses(); ++k) noteSources(inner->getSideChainBus(k));
}

void PluxProcessChannel::updateTail() {
    noSkip = false;
    tailBlocks = 0;
    if (!inputSplitter || blockSize <= 0) return;
    int64 tail = static_cast<uint32>(inputSplitter->getTailSamples());
    PluxOperator* mainTarget = getMainTarget();
    if (inputSplitter->getTailSamples() == -1 || (mainTarget && mainTarget->isAlwaysProcessWanted())) {
        noSkip = true;
        return;
    }
    for (PluxOpPatcher* p = inputSplitterPatcher->getNext(); p; p = p->getNext()) {
        const int32 samples = p->getTailSamples();
        tail += static_cast<uint32>(samples);
        if (samples == -1 || tail > std::numeric_limits<int32>::max()) {
            noSkip = true;
            return;
        }
    }
    int64 destinations = 0;
    int32 fadeDelay = 0;
    for (PluxOpChannelSplitter* splitter : std::initializer_list<PluxOpChannelSplitter*>{
             inputSplitter, preSplitter, postSplitter, outputSplitter}) {
        destinations = std::max<int64>(destinations, static_cast<uint32>(splitter->getMaxDestinationTail()));
        fadeDelay = std::max(fadeDelay, splitter->getFadeDelayBlocks());
    }
    tail = std::max(tail, destinations);
    const int64 blocks =
        tail > 0 ? static_cast<int64>(static_cast<double>(tail) * channelBlockPeriod) + 1 : 0;
    tailBlocks = static_cast<int32>(std::min<int64>(blocks + fadeDelay, std::numeric_limits<int32>::max()));
}

// --- unit overrides ---------------------------------------------------------------------------

void PluxProcessChannel::setBlockSize(int32 size, int32 subBlock) {
    channelBlockPeriod = size > 0 ? 1.0 / size : 0.0;
    PluxProcessUnit::setBlockSize(size, subBlock);
    updateTail();
}

void PluxProcessChannel::startProcessing() {
    if (!isStopped()) return;
    PluxProcessUnit::startProcessing();
    operatorsStopped = false;
}

void PluxProcessChannel::stopProcessing() {
    PluxProcessUnit::stopProcessing();
    operatorsStopped = false;
}

bool PluxProcessChannel::usesExternalEffect() {
    for (int32 i = 0; i < slotCount(insertSlots); ++i) {
        IChannelSlot* slot = insertSlots->getSlot(i);
        PluxOperator* op =
            slot && slot->getSlotKind() == IChannelSlot::kPluginSlot ? slot->getSlotOperator() : nullptr;
        if (op && slot->isSlotActive() && op->isExternalEffect()) return true;
    }
    return false;
}

bool PluxProcessChannel::connectOperators() {
    if (!inputSplitter) return true;
    if (trackOperator) trackOperator->connectBuffers();
    inputSplitter->connectBuffers();
    for (PluxOpPatcher* p = inputSplitterPatcher; p; p = p->getNext()) p->connectBuffers();
    return true;
}

bool PluxProcessChannel::syncOutputs() {
    return isSettled();
}

bool PluxProcessChannel::isSettled() {
    if (!inputSplitter) return true;
    return inputSplitter->isSettled() && preSplitter->isSettled() && postSplitter->isSettled() &&
           outputSplitter->isSettled();
}

int32 PluxProcessChannel::countInputUnits() {
    // Asked on the main thread before the units are walked: the sources may have changed since
    // the last edit (a track operator's monitored recorder).
    refreshInputUnits();
    return static_cast<int32>(inputUnits.size());
}

PluxProcessUnit* PluxProcessChannel::getInputUnit(int32 index) {
    return index >= 0 && index < static_cast<int32>(inputUnits.size())
               ? inputUnits[static_cast<size_t>(index)]
               : nullptr;
}

int32 PluxProcessChannel::countOutputUnits() {
    return static_cast<int32>(outputTargets.size());
}

PluxProcessUnit* PluxProcessChannel::getOutputUnit(int32 index) {
    if (index < 0 || index >= countOutputUnits()) return nullptr;
    auto* target = static_cast<PluxOpOutputPatcher*>(outputTargets[static_cast<size_t>(index)]);
    PluxOpBus* bus = target->getTargetBus();
    return bus ? bus->getProcessUnit() : nullptr;
}

bool PluxProcessChannel::process() {
    if (!beginBlock() || !inputSplitter) return false;

    // The source: the track operator, processed here, or a bus of another unit (processed before
    // this one).
    bool signal = false;
    // Frozen: the freeze patcher's player is the source, and what lies before it is not run.
    PluxOpPatcher* const first = frozen && freezePatcher ? freezePatcher : inputSplitterPatcher;
    if (first != inputSplitterPatcher) {
        freezePatcher->process();
        PluxOperator* player = freezePatcher->getInnerOperator();
        signal = player && player->isTypeOf("PluxOpBus") &&
                 static_cast<PluxOpBus*>(player)->hasSignalAbove(kSignalThreshold);
    } else if (trackOperator) {
        if (trackOperator->process()) signal = inputHasSignal(inputSplitter, signalKernel());
    } else if (inputBus) {
        signal = inputHasSignal(inputSplitter, signalKernel());
    }
    const bool skipping = isSilenceSkipping();
    IChannelAutomation* automation = owner ? &owner->getAutomation() : nullptr;
    const bool automated = automation && (automation->isActive() || automation->isBusy());
    if (signal) {
        silentBlocks = 0;
    } else {
        if (!noSkip && skipping && silentBlocks >= tailBlocks && !(automation && automation->isBusy())) {
            if (!operatorsStopped) {
                for (PluxOpPatcher* p = inputSplitterPatcher; p; p = p->getNext()) p->stopProcessing();
                operatorsStopped = true;
            }
            for (PluxOpPatcher* p = first->getNext(); p; p = p->getNext()) flushUnprocessedEffect(p);
            return false;
        }
        if (silentBlocks < tailBlocks) ++silentBlocks;
    }
    if (automated) {
        const PluxProcessRoot* root = getProcessRoot();
        const double period = getSamplePeriod();
        const double start = (root ? static_cast<double>(root->getSamplePosition(true)) : 0.0) * period +
                             preSplitter->getTimeOffset();
        automation->setBlockTimeRange(start, start + blockSize * period);
    }
    if (operatorsStopped) {
        for (PluxOpPatcher* p = inputSplitterPatcher; p; p = p->getNext()) p->startProcessing();
        operatorsStopped = false;
    }

    if (first == inputSplitterPatcher) {
        inputSplitter->process();
    } else {
        // Frozen: the inserts in front of the freeze patcher do not run.
        for (PluxOpPatcher* p = inputSplitterPatcher->getNext(); p && p != first; p = p->getNext())
            flushUnprocessedEffect(p);
    }
    const bool flagSilence = skipping && !signal;
    bool silent = flagSilence;
    for (PluxOpPatcher* p = first->getNext(); p; p = p->getNext()) {
        if (!p->isActive()) continue;
        if (silent) p->setInputSilent(0);
        p->process();
        if (silent) silent = p->isOutputSilent(0);
    }
    return true;
}

void PluxProcessChannel::notify(CmObject* sender, int32 message) {
    if (message == PluxOpPatcher::kRebuildRequest) {
        const bool halted = haltForChange();
        endChange(halted, true);
        return;
    }
    PluxProcessUnit::notify(sender, message);
}
