// The effect operator: latency, tail, silence marks and side-chain busses.
#include "sequencer/audio/graph/operators/pluxopeffect.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

#include <algorithm>

CMOBJECT_REGISTER(PluxOpEffect, PluxOperator, 0)

namespace {

FTranslatedString kSideChainName = {WideLiteralCache::instance()->wideString("SideChain"), nullptr};

// A side chain that carries nothing above this is treated as silent.
constexpr float kSideChainThreshold = 1e-10f;

// Silence masks hold one bit per bus.
constexpr int32 kMaskBits = 32;

} // namespace

PluxOpEffect::PluxOpEffect(const String& name) : PluxOperator(name) {
    PluxOperator::setActive(false);
}

PluxOpEffect::PluxOpEffect(const PluxOpEffect& other)
    : PluxOperator(other), flags(other.flags),
      inputSilenceMask(other.inputSilenceMask.load(std::memory_order_relaxed)),
      outputSilenceMask(other.outputSilenceMask.load(std::memory_order_relaxed)),
      cachedLatency(other.cachedLatency), latencyKnown(other.latencyKnown) {}

PluxOpEffect::~PluxOpEffect() {
    removeSideChainBus();
}

void PluxOpEffect::setName(const String& value) {
    PluxOperator::setName(value);
    renameSideChain();
}

void PluxOpEffect::setBlockSize(int32 size, int32 subSize) {
    if (size != getBlockSize()) flags |= kSetupPending;
    PluxOperator::setBlockSize(size, subSize);
}

void PluxOpEffect::setSampleRate(double rate) {
    if (rate != getSampleRate()) flags |= kSetupPending;
    PluxOperator::setSampleRate(rate);
}

void PluxOpEffect::setActive(bool on) {
    // A deactivated plug-in may report another latency when it comes back.
    if (on != isActive()) latencyKnown = false;
    PluxOperator::setActive(on);
}

bool PluxOpEffect::process() {
    PluxOpBus* sideChain = sideChainBusses.empty() ? nullptr : sideChainBusses.front();
    if ((flags & kSideChainActive) && sideChain) {
        if (!sideChain->process() || !sideChain->hasSignalAbove(kSideChainThreshold)) {
            sideChain->clearOutputs();
            setInputSilent(1);
        }
    }
    const uint32 silentInputs = inputSilenceMask.exchange(0, std::memory_order_acq_rel);
    IPluxBlockDevice* device = blockDevice;
    if (device) {
        // No project time reaches the operator: the block is asked for without one.
        blockInputEvents = device->prepareEvents(-1., -1., 0, 0.);
        blockInputChanges = device->prepareParameterChanges(-1., -1., false, false);
    }
    outputSilenceMask.store(processPlugin(silentInputs), std::memory_order_release);
    if (device) {
        const double rate = getSampleRate();
        device->finishBlock(0, 0, 0., rate > 0. ? 1. / rate : 0.);
        blockInputEvents = nullptr;
        blockInputChanges = nullptr;
    }
    return true;
}

bool PluxOpEffect::connectBuffers() {
    // The side-chain busses first: input busses 1 and up read their buffers.
    for (PluxOpBus* bus : sideChainBusses) bus->connectBuffers();
    return PluxOperator::connectBuffers();
}

int32 PluxOpEffect::getTailSamples() {
    if (!sideChainBusses.empty()) return kEndlessTail;
    return queryPluginTail();
}

void PluxOpEffect::setInputSilent(int32 bus) {
    if (bus < 0 || bus >= kMaskBits) return;
    inputSilenceMask.fetch_or(1u << bus, std::memory_order_acq_rel);
}

bool PluxOpEffect::isOutputSilent(int32 bus) {
    if (bus < 0 || bus >= kMaskBits) return false;
    return (outputSilenceMask.load(std::memory_order_acquire) & (1u << bus)) != 0;
}

int32 PluxOpEffect::countSideChainBusses() {
    return sideChainBusses.empty() ? 0 : 1;
}

PluxOperator* PluxOpEffect::getSideChainBus(int32) {
    return sideChainBusses.empty() ? nullptr : sideChainBusses.front();
}

int32 PluxOpEffect::getLatencySamples() {
    if (!latencyKnown) {
        cachedLatency = std::max(0, queryPluginLatency());
        latencyKnown = true;
    }
    return cachedLatency;
}

int32 PluxOpEffect::createSideChainBusses() {
    removeSideChainBus();
    const int32 inputs = countPluginInputBusses();
    if (inputs < 2) return 0;
    const String busName(FTranslatedString::get(kSideChainName));
    for (int32 i = 1; i < inputs; ++i) {
        if (!isAuxiliaryInput(i)) continue;
        auto* bus = new PluxOpBus(busName, kSideChainBusType);
        if (bus->getBusId() < kSideChainIdBase) bus->setBusId(bus->getBusId() + kSideChainIdBase);
        // The bus carries the speakers of the input it feeds.
        if (const ASpeakerArrangement* arrangement = getInputArrangement(i))
            bus->setArrangements(*arrangement, *arrangement);
        addChild(bus);
        // The child list holds the bus from here on.
        bus->release();
        bus->setActive((flags & kSideChainActive) != 0);
        sideChainBusses.push_back(bus);
    }
    if (!sideChainBusses.empty()) renameSideChain();
    reconnectSideChain();
    return countAllSideChainBusses();
}

bool PluxOpEffect::removeSideChainBus() {
    if (sideChainBusses.empty()) return false;
    std::vector<PluxOpBus*> removed;
    removed.swap(sideChainBusses);
    for (PluxOpBus* bus : removed) {
        for (int32 b = 0; b < bus->countOutputBusses(); ++b) bus->disconnectOutputBus(b);
        removeChild(bus);
    }
    reconnectSideChain();
    return true;
}

bool PluxOpEffect::setSideChainActive(bool on) {
    if (isSideChainActive() == on) return on;
    for (PluxOpBus* bus : sideChainBusses) bus->setActive(on);
    setFlag(kSideChainActive, on);
    reconnectSideChain();
    return on;
}

void PluxOpEffect::reconnectSideChain() {
    for (int32 b = 1; b < countInputBusses(); ++b) disconnectInputBus(b);
    if (!isSideChainActive()) return;
    const int32 wired = std::min(countAllSideChainBusses(), countInputBusses() - 1);
    for (int32 i = 0; i < wired; ++i) {
        PluxOpBus* bus = sideChainBusses[static_cast<size_t>(i)];
        const PluxConnectionArrangement* output = bus->getOutputBus(0);
        const PluxConnectionArrangement* input = getInputBus(i + 1);
        if (!output || !input) continue;
        const ASpeakerArrangement& speakers = output->getArrangement();
        for (int32 s = 0; s < speakers.getSpeakerCount(); ++s) {
            const ASpeakerProperty speaker(speakers.getSpeakerTypeAt(s));
            if (input->indexOfSpeaker(speaker) >= 0) connectInput(bus, 0, speaker, i + 1, speaker);
        }
    }
}

PluxOpBus* PluxOpEffect::getSideChainBusAt(int32 index) const {
    if (index < 0 || index >= countAllSideChainBusses()) return nullptr;
    return sideChainBusses[static_cast<size_t>(index)];
}

void PluxOpEffect::renameSideChain() {
    // An unnamed operator leaves its busses their own name.
    if (getName().isEmpty()) return;
    const int32 count = countAllSideChainBusses();
    for (int32 i = 0; i < count; ++i) {
        PluxOpBus* bus = sideChainBusses[static_cast<size_t>(i)];
        String busName(getName());
        // Several side chains are told apart by the input they feed.
        if (count >= 3) {
            String number;
            number.printf("%d", i + 1);
            busName.append(" (").append(number).append(")");
        }
        const ASpeakerArrangement* arrangement = bus->getOutputArrangement(0);
        const int32 channels = arrangement ? arrangement->getSpeakerCount() : 0;
        if (channels != 0 && channels != 2) busName.append(" [").append(arrangement->getName()).append("]");
        bus->setName(busName);
    }
}
