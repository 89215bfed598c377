// The effect operator: the plug-in's set-up, blocks and flushes, latency, tail, silence marks,
// the output guard and side-chain busses.
#include "sequencer/audio/graph/operators/pluxopeffect.h"

#include "sequencer/audio/graph/busses/pluxopbus.h"
#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/aspeakerproperty.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/istring.h"
#include "sequencer/base/strings/wideliteralcache.h"

#include <algorithm>
#include <climits>
#include <cstring>

CMOBJECT_REGISTER(PluxOpEffect, PluxOperator, 0)

namespace {

FTranslatedString kSideChainName = {WideLiteralCache::instance()->wideString("SideChain"), nullptr};

// A side chain that carries nothing above this is treated as silent.
constexpr float kSideChainThreshold = 1e-10f;

// Silence masks hold one bit per bus.
constexpr int32 kMaskBits = 32;

// The set-up without a block size or a sample rate.
constexpr int32 kDefaultSetupSamples = 1024;
constexpr double kDefaultSetupRate = 44100.;

// The direction code of output busses in the latency report.
constexpr int32 kOutputDirection = 1;

// The offset that lifts a block out of the denormal range: +1e-10 on even samples, -1e-10 on odd
// ones, +1e-10 on a last odd sample.
constexpr float kDenormalOffset = 1e-10f;

void addAlternatingOffset(float* samples, int32 count) {
    int32 s = 0;
    for (; s + 1 < count; s += 2) {
        samples[s] += kDenormalOffset;
        samples[s + 1] -= kDenormalOffset;
    }
    if (s < count) samples[s] += kDenormalOffset;
}

// The bits of a float, read as they are (a flush-to-zero mode would compare a denormal equal to 0).
uint32 floatBits(float value) {
    uint32 bits = 0;
    std::memcpy(&bits, &value, sizeof bits);
    return bits;
}
// A float with all exponent bits set is an infinity or a NaN; one with no exponent bit but some
// mantissa bit set is a denormal. Zero has neither, whatever its sign.
constexpr uint32 kExponentBits = 0x7F800000u;
constexpr uint32 kMantissaBits = 0x007FFFFFu;
constexpr uint32 kSignBit = 0x80000000u;

} // namespace

PluxOpEffect::PluxOpEffect(const String& name) : PluxOperator(name) {
    // The base version is named on purpose: there is no plug-in yet to set up or to switch.
    PluxOperator::setActive(false);
}

PluxOpEffect::PluxOpEffect(const PluxOpEffect& other)
    : PluxOperator(other), flags(other.flags),
      inputSilenceMask(other.inputSilenceMask.load(std::memory_order_relaxed)),
      outputSilenceMask(other.outputSilenceMask.load(std::memory_order_relaxed)),
      cachedLatency(other.cachedLatency), latencyKnown(other.latencyKnown), processor(other.processor),
      processMode(other.processMode), frameCount(other.frameCount),
      flushRequest(other.flushRequest.load(std::memory_order_relaxed)),
      flushAck(other.flushAck.load(std::memory_order_relaxed)) {
    // The copy shares the plug-in and holds a reference of its own, matched by the release in the
    // destructor.
    if (processor) processor->addRef();
}

PluxOpEffect::~PluxOpEffect() {
    // The side-chain busses are unwired and dropped while the operator is still whole, and the
    // plug-in reference goes last.
    removeSideChainBus();
    if (processor) processor->release();
}

void PluxOpEffect::setProcessor(IPluxBlockProcessor* newProcessor) {
    // Adding before releasing keeps the plug-in alive when the same one is set again and this
    // operator held its last reference.
    if (newProcessor) newProcessor->addRef();
    if (processor) processor->release();
    processor = newProcessor;
    // A new plug-in knows neither mode, block size nor rate, and the cached latency belonged to
    // the old one.
    flags |= kSetupPending;
    latencyKnown = false;
}

// Answers true when there was nothing to do, otherwise whether the plug-in accepted; without a
// plug-in a due set-up answers false. The pending flag is cleared before the plug-in is asked, so
// a refused set-up is not tried again until a setting changes or a caller forces it.
bool PluxOpEffect::setupProcessing(bool force) {
    if (!(flags & kSetupPending) && !force) return true;
    flags &= ~kSetupPending;
    const double rate = getSampleRate() > 0. ? getSampleRate() : kDefaultSetupRate;
    const int32 samples = getBlockSize() > 0 ? getBlockSize() : kDefaultSetupSamples;
    bool accepted = false;
    if (processor) {
        // The plug-in takes a set-up only while it is off.
        const bool wasOn = isActive();
        if (wasOn) processor->setActive(false);
        // The offline flag overrides the mode that was set.
        const int32 mode = (flags & kOfflinePlugin) ? int32(IPluxBlockProcessor::kOffline) : processMode;
        accepted = processor->setupProcessing(mode, samples, rate);
        if (wasOn) processor->setActive(true);
    }
    frameCount = samples;
    return accepted;
}

void PluxOpEffect::setProcessMode(int32 mode) {
    // Compared before the member is overwritten. The mode only marks the set-up as due here; the
    // plug-in hears of it at the next setupProcessing.
    if (mode != processMode) flags |= kSetupPending;
    processMode = mode;
    PluxOperator::setProcessMode(mode);
}

void PluxOpEffect::beginSetup() {
    // Remembers whether endSetup has to switch the operator on again. The flag is written on each
    // call, so nothing is left over from an earlier reconfiguration.
    setFlag(kWasActive, (flags & kDeactivateOnReconfigure) && isActive());
    if (flags & kWasActive) setActive(false);
    PluxOperator::beginSetup();
}

void PluxOpEffect::endSetup() {
    PluxOperator::endSetup();
    // Done while an operator switched off by beginSetup is still off, so the plug-in needs no
    // extra switching. The setActive below then finds nothing pending.
    setupProcessing(false);
    if (flags & kWasActive) {
        setFlag(kWasActive, false);
        setActive(true);
    }
}

// Forces the set-up even when no setting changed.
void PluxOpEffect::refresh() {
    setupProcessing(true);
    PluxOperator::refresh();
}

// Switching off and on is what resets the plug-in. As setActive drops the cached latency on each
// change, the next query asks for it again.
void PluxOpEffect::reset() {
    if (isActive()) {
        setActive(false);
        setActive(true);
    }
    PluxOperator::reset();
}

// A switched-off operator passes neither start nor stop on, so the plug-in sees setProcessing only
// while active.
void PluxOpEffect::startProcessing() {
    if (!isActive()) return;
    PluxOperator::startProcessing();
    if (processor) processor->setProcessing(true);
}

void PluxOpEffect::stopProcessing() {
    if (!isActive()) return;
    PluxOperator::stopProcessing();
    if (processor) processor->setProcessing(false);
}

void PluxOpEffect::requestFlush() {
    // Request and acknowledgement are counters, and a flush is pending while they differ. With
    // both at 4 the request goes to 5; a second call still expects 4, finds 5 and changes nothing,
    // so repeated calls merge into one request.
    const int32 acknowledged = flushAck.load(std::memory_order_acquire);
    // Raised only while none is pending.
    int32 expected = acknowledged;
    flushRequest.compare_exchange_strong(expected, acknowledged + 1, std::memory_order_acq_rel);
}

bool PluxOpEffect::isFlushPending() const {
    return flushRequest.load(std::memory_order_acquire) != flushAck.load(std::memory_order_acquire);
}

void PluxOpEffect::flushParameters() {
    // A plug-in switched off takes no process call; the request waits (the values wait in the
    // device's lists for the next block).
    if (!isActive()) return;
    const int32 request = flushRequest.load(std::memory_order_acquire);
    if (request == flushAck.load(std::memory_order_relaxed)) return;
    // Unless the plug-in takes one flush per request, the next call flushes again.
    flushAck.store((flags & kSingleFlush) ? request : request - 1, std::memory_order_release);
    if (!processor) return;
    const BlockSpan span = takeBlockContext();
    PluxBlockRequest block;
    if (blockDevice)
        block.inputParameterChanges =
            span.changeStart < 0. ? blockDevice->prepareParameterChanges(-1., -1., false, false)
                                  : blockDevice->prepareParameterChanges(
                                        span.changeStart, span.changeStart + span.length, false, false);
    // No input carries audio in a flush, so every input bit is set.
    block.inputSilence = ~0u;
    block.processContext = &blockContext;
    processor->flushParameters(block);
    // The flush produced no audio, so all outputs are marked silent. Input marks gathered so far
    // are dropped and do not reach the next block.
    inputSilenceMask.store(0, std::memory_order_release);
    outputSilenceMask.store(~0u, std::memory_order_release);
}

void PluxOpEffect::setName(const String& value) {
    PluxOperator::setName(value);
    // Follows the base call because the bus names are built from the operator's new name.
    renameSideChain();
}

void PluxOpEffect::renameFrom(FObject* object) {
    void* found = nullptr;
    // Objects that offer no text are ignored and the name stays.
    if (!object || object->queryInterface(IString::iid, &found) != kResultOk || !found) return;
    auto* text = static_cast<IString*>(found);
    // The text is copied before the release, since queryInterface handed out a reference that must
    // be given back and the text may go with it.
    const String name(text->getText16());
    text->release();
    setName(name);
}

void PluxOpEffect::setOption(int32 bit) {
    if (bit >= 0 && bit < kMaskBits) options |= 1u << bit;
}

void PluxOpEffect::updateLatency(int64 count) {
    PluxOperator::updateLatency(count);
    if (!hasPluginPresentationLatency()) return;
    // The offset without the operator's own latency: an offset of 1000 and a latency of 256 report
    // 744. The difference is 64 bits wide, so it is clamped before it is narrowed.
    const int64 presented = getTimeOffsetSamples() - getLatencySamples();
    const int32 samples = static_cast<int32>(std::clamp<int64>(presented, INT32_MIN, INT32_MAX));
    const int32 busses = countPluginOutputBusses();
    for (int32 b = 0; b < busses; ++b) reportPresentationLatency(b, samples);
}

void PluxOpEffect::setBlockSize(int32 size, int32 subSize) {
    // Has to compare before the base call stores the new size. An operator that is off only keeps
    // the mark, and setActive or endSetup delivers the set-up later.
    if (size != getBlockSize()) flags |= kSetupPending;
    PluxOperator::setBlockSize(size, subSize);
    // An operator that is on already (one added to a running graph) hears no further activation:
    // its plug-in takes the new set-up now, not the one it was switched on with.
    if (isActive()) setupProcessing(false);
}

void PluxOpEffect::setSampleRate(double rate) {
    if (rate != getSampleRate()) flags |= kSetupPending;
    PluxOperator::setSampleRate(rate);
    if (isActive()) setupProcessing(false);
}

// When switching on, the set-up comes first, because the plug-in takes it only while off. The
// plug-in is told last, after the base class has the new state, so setupProcessing still sees the
// operator as inactive and does not toggle the plug-in itself.
void PluxOpEffect::setActive(bool on) {
    if (on) setupProcessing(false);
    // A deactivated plug-in may report another latency when it comes back.
    if (on != isActive()) latencyKnown = false;
    PluxOperator::setActive(on);
    if (processor) processor->setActive(on);
}

// Runs one block in a fixed order: judge the side chain, collect the silence marks, fetch time,
// events and parameter changes, process the plug-in, guard its outputs, and let the device finish.
// The guard must follow the plug-in because it works on the samples just written.
bool PluxOpEffect::process() {
    PluxOpBus* sideChain = sideChainBusses.empty() ? nullptr : sideChainBusses.front();
    if ((flags & kSideChainActive) && sideChain) {
        // A side chain that fails to process or stays at or below the threshold is cleared and
        // input bus 1 is marked silent. The mark is set before the mask is collected below, so it
        // counts for this very block.
        if (!sideChain->process() || !sideChain->hasSignalAbove(kSideChainThreshold)) {
            sideChain->clearOutputs();
            setInputSilent(1);
        }
    }
    // A processed block carries the parameter changes a flush would have.
    flushAck.store(flushRequest.load(std::memory_order_acquire), std::memory_order_release);
    // Marks hold for one block. Reading and clearing in a single exchange keeps a mark set at the
    // same moment for the next block.
    const uint32 silentInputs = inputSilenceMask.exchange(0, std::memory_order_acq_rel);
    IPluxBlockDevice* device = blockDevice;
    const BlockSpan span = takeBlockContext();
    if (device) {
        const int64 stamp = blockContext.systemTime;
        if (span.eventStart < 0.) {
            // Without a root no project time reaches the operator: the block is asked for
            // without one.
            blockInputEvents = device->prepareEvents(-1., -1., stamp, 0.);
            blockInputChanges = device->prepareParameterChanges(-1., -1., false, false);
        } else {
            // Events are asked for in running time, parameter changes in project time; the two
            // starts differ once a cycle has folded the position back.
            blockInputEvents =
                device->prepareEvents(span.eventStart, span.eventStart + span.length, stamp, span.eventStart);
            blockInputChanges = device->prepareParameterChanges(span.changeStart,
                                                                span.changeStart + span.length, false, false);
        }
    }
    outputSilenceMask.store(processPlugin(silentInputs), std::memory_order_release);
    guardOutputs(getBlockSize());
    if (device) {
        const double rate = blockContext.sampleRate;
        // The last argument is the length of one sample in seconds, or 0 when the rate is unknown.
        device->finishBlock(span.position, blockContext.systemTime,
                            span.eventStart < 0. ? 0. : span.eventStart, rate > 0. ? 1. / rate : 0.);
        // The lists were fetched for this block only; clearing the pointers keeps a later block
        // without a device from passing them on again.
        blockInputEvents = nullptr;
        blockInputChanges = nullptr;
    }
    return true;
}

// Fills blockContext as a side effect and returns the block's times in seconds. At position 96000,
// 48000 Hz and 480 samples, the event start is 2.0 and the length 0.01.
PluxOpEffect::BlockSpan PluxOpEffect::takeBlockContext() {
    BlockSpan span;
    const double ownRate = getSampleRate() > 0. ? getSampleRate() : kDefaultSetupRate;
    PluxProcessRoot* root = getProcessRoot();
    if (!root) {
        // A fresh context drops the values of an earlier root. The span goes back with its initial
        // values, which the callers recognise by a negative start.
        blockContext = PluxProcessContext();
        blockContext.sampleRate = ownRate;
        return span;
    }
    root->contextForPlugin(blockContext, 0.);
    // A context without a usable rate takes the operator's own, or the default, so the divisions
    // below never meet 0.
    const double rate = blockContext.sampleRate > 0. ? blockContext.sampleRate : ownRate;
    blockContext.sampleRate = rate;
    span.position = root->getSamplePosition(true);
    span.length = static_cast<double>(getBlockSize()) / rate;
    span.eventStart = static_cast<double>(span.position) / rate;
    // The parameter changes (automation) read in project time: the running position folded
    // through the play segments (a cycle starts over at its left locator); while the clock
    // stands, from where it will start.
    span.changeStart = root->isRunning() ? root->warpTime(span.eventStart)
                                         : static_cast<double>(root->getSamplePosition(false)) / rate;
    return span;
}

bool PluxOpEffect::connectBuffers() {
    // The side-chain busses first: input busses 1 and up read their buffers.
    for (PluxOpBus* bus : sideChainBusses) bus->connectBuffers();
    const bool connected = PluxOperator::connectBuffers();
    // The plug-in prepares its buffers only after the base class has connected them; a failed
    // connection leaves it alone.
    if (connected && processor) processor->prepareBuffers();
    return connected;
}

// Offsets blocks that seem silent, so the plug-in's filters and feedback paths do not decay into
// slow denormal numbers. The offset of 1e-10 lies at about -200 dB relative to full scale.
void PluxOpEffect::liftSilentInputs(int32 samples) {
    if (samples <= 0) return;
    float* const silence = getSilenceBuffer();
    for (int32 b = 0; b < countInputBusses(); ++b) {
        float* const* channels = getInputBuffers(b);
        const PluxConnectionArrangement* bus = getInputBus(b);
        if (!channels || !bus) continue;
        for (int32 c = 0; c < bus->getSpeakerCount(); ++c) {
            float* block = channels[c];
            // The root's silence buffer is everybody's: the plug-in reads its own silent buffer
            // in its place.
            if (!block || block == silence) continue;
            // Only the last sample is tested, which costs one read per channel. Masking the sign
            // treats -0 like 0, and a denormal does not count as zero because the bits are
            // compared. Five samples would get +, -, +, - and +.
            if ((floatBits(block[samples - 1]) & ~kSignBit) == 0) addAlternatingOffset(block, samples);
        }
    }
}

// Stands in for an inactive plug-in and answers the silence mask of the outputs. With two inputs,
// three outputs and input mask 2, bus 0 is copied, bus 1 is cleared as silent, bus 2 is cleared
// for want of an input, and the answer is 6.
uint32 PluxOpEffect::passInputsOn(uint32 inputSilence) {
    const int32 samples = getBlockSize();
    const int32 busses = std::min(countInputBusses(), countOutputBusses());
    uint32 silence = 0;
    for (int32 b = 0; b < countOutputBusses(); ++b) {
        float* const* outputs = getOutputBuffers(b);
        const PluxConnectionArrangement* outBus = getOutputBus(b);
        if (!outputs || !outBus) continue;
        float* const* inputs = b < busses ? getInputBuffers(b) : nullptr;
        const PluxConnectionArrangement* inBus = b < busses ? getInputBus(b) : nullptr;
        const int32 channels = inBus ? inBus->getSpeakerCount() : 0;
        const bool silent = !inputs || (b < kMaskBits && (inputSilence & (1u << b)));
        if (silent && b < kMaskBits) silence |= 1u << b;
        for (int32 c = 0; c < outBus->getSpeakerCount(); ++c) {
            float* out = outputs[c];
            if (!out || samples <= 0) continue;
            // A silent bus is not read at all, whatever its buffers hold. Output channels beyond
            // the input's channel count also get null here and are zeroed.
            const float* in = (!silent && c < channels) ? inputs[c] : nullptr;
            // The samples are already in place, and memcpy must not be given overlapping memory.
            if (in == out) continue;
            if (in)
                std::memcpy(out, in, size_t(samples) * sizeof(float));
            else
                std::memset(out, 0, size_t(samples) * sizeof(float));
        }
    }
    return silence;
}

uint32 PluxOpEffect::processPlugin(uint32 inputSilence) {
    // Without a plug-in the output buffers are left as they are, and no output is marked silent.
    if (!processor) return 0;
    // An inactive plug-in is never processed: each output channel takes its input's samples.
    if (!isActive()) return passInputsOn(inputSilence);
    // Changes the input buffers themselves, unless the flag asks to leave them alone.
    if ((flags & kKeepSilentInputs) == 0) liftSilentInputs(getBlockSize());
    PluxBlockRequest request;
    request.numSamples = getBlockSize();
    request.inputSilence = inputSilence;
    request.inputEvents = blockInputEvents;
    request.inputParameterChanges = blockInputChanges;
    request.processContext = &blockContext;
    if (blockDevice) {
        request.outputEvents = blockDevice->getOutputEvents();
        request.outputParameterChanges = blockDevice->getOutputParameterChanges();
    }
    // The plug-in reads and writes through this operator's buffers and leaves its silent outputs
    // in the request, which becomes the mask that isOutputSilent reads.
    processor->processMasked(*this, request);
    return request.outputSilence;
}

// This and the following queries give a neutral answer without a plug-in: no latency, no tail, no
// busses. Callers therefore need no null test.
int32 PluxOpEffect::queryPluginLatency() {
    return processor ? processor->getLatencySamples() : 0;
}

int32 PluxOpEffect::queryPluginTail() {
    return processor ? processor->getTailSamples() : 0;
}

int32 PluxOpEffect::countPluginInputBusses() {
    return processor ? processor->countInputBusses() : 0;
}

bool PluxOpEffect::isAuxiliaryInput(int32 index) {
    return processor && processor->isAuxiliaryInput(index);
}

int32 PluxOpEffect::countPluginOutputBusses() {
    return processor ? processor->countOutputBusses() : 0;
}

bool PluxOpEffect::hasPluginPresentationLatency() {
    return processor && processor->hasPresentationLatency();
}

bool PluxOpEffect::reportPresentationLatency(int32 bus, int32 samples) {
    return processor && processor->setPresentationLatency(kOutputDirection, bus, samples);
}

// Keeps bad plug-in output from spreading through the graph, again judged by the last sample
// alone. An infinity or NaN there clears the whole channel block; a denormal such as 1e-40 gets
// the alternating offset; normal values and exact zeros pass unchanged.
void PluxOpEffect::guardOutputs(int32 samples) {
    if (samples <= 0) return;
    for (int32 b = 0; b < countOutputBusses(); ++b) {
        float* const* channels = getOutputBuffers(b);
        const PluxConnectionArrangement* bus = getOutputBus(b);
        if (!channels || !bus) continue;
        float* const scratch = getScratchBuffer();
        for (int32 c = 0; c < bus->getSpeakerCount(); ++c) {
            float* block = channels[c];
            // The scratch buffer is nobody's output.
            if (!block || block == scratch) continue;
            const uint32 bits = floatBits(block[samples - 1]);
            if ((bits & kExponentBits) == kExponentBits)
                std::memset(block, 0, size_t(samples) * sizeof(float));
            else if ((bits & kExponentBits) == 0 && (bits & kMantissaBits) != 0)
                addAlternatingOffset(block, samples);
        }
    }
}

int32 PluxOpEffect::getTailSamples() {
    // With any side-chain bus the tail counts as endless and the plug-in is not asked.
    if (!sideChainBusses.empty()) return kEndlessTail;
    return queryPluginTail();
}

void PluxOpEffect::setInputSilent(int32 bus) {
    if (bus < 0 || bus >= kMaskBits) return;
    // Setting the bit atomically lets marks for several busses add up until process collects them.
    inputSilenceMask.fetch_or(1u << bus, std::memory_order_acq_rel);
}

bool PluxOpEffect::isOutputSilent(int32 bus) {
    // A bus without a bit in the mask counts as sounding.
    if (bus < 0 || bus >= kMaskBits) return false;
    return (outputSilenceMask.load(std::memory_order_acquire) & (1u << bus)) != 0;
}

// Answers at most 1, and getSideChainBus gives the first bus for any index. The full list is
// reached through countAllSideChainBusses and getSideChainBusAt.
int32 PluxOpEffect::countSideChainBusses() {
    return sideChainBusses.empty() ? 0 : 1;
}

PluxOperator* PluxOpEffect::getSideChainBus(int32) {
    return sideChainBusses.empty() ? nullptr : sideChainBusses.front();
}

int32 PluxOpEffect::getLatencySamples() {
    if (!latencyKnown) {
        // A negative latency from the plug-in is taken as 0. The value is kept until another
        // plug-in is set or the active state changes.
        cachedLatency = std::max(0, queryPluginLatency());
        latencyKnown = true;
    }
    return cachedLatency;
}

int32 PluxOpEffect::createSideChainBusses() {
    // The old busses go first, so calling this again replaces them and does not add to them. This
    // also holds when the plug-in now has fewer than two inputs.
    removeSideChainBus();
    const int32 inputs = countPluginInputBusses();
    if (inputs < 2) return 0;
    const String busName(FTranslatedString::get(kSideChainName));
    for (int32 i = 1; i < inputs; ++i) {
        if (!isAuxiliaryInput(i)) continue;
        auto* bus = new PluxOpBus(busName, kSideChainBusType);
        // Lifts the id into the side-chain range, the only range that connectSideChainBusId
        // accepts.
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
    // Runs after all busses are in the list, because the wiring goes by their position in it.
    reconnectSideChain();
    return countAllSideChainBusses();
}

bool PluxOpEffect::removeSideChainBus() {
    if (sideChainBusses.empty()) return false;
    std::vector<PluxOpBus*> removed;
    // Emptying the member first means reconnectSideChain at the end finds no bus to wire and only
    // disconnects the inputs.
    removed.swap(sideChainBusses);
    for (PluxOpBus* bus : removed) {
        // The outputs are unwired while the bus surely exists. The child list holds the reference,
        // so the pointer must not be used after removeChild.
        for (int32 b = 0; b < bus->countOutputBusses(); ++b) bus->disconnectOutputBus(b);
        removeChild(bus);
    }
    reconnectSideChain();
    return true;
}

// Answers the state now in force. The flag must change before the reconnect, which reads it to
// decide whether to wire at all.
bool PluxOpEffect::setSideChainActive(bool on) {
    if (isSideChainActive() == on) return on;
    for (PluxOpBus* bus : sideChainBusses) bus->setActive(on);
    setFlag(kSideChainActive, on);
    reconnectSideChain();
    return on;
}

void PluxOpEffect::reconnectSideChain() {
    // Input bus 0 is the main signal and is never touched. Clearing the others first makes the
    // method repeatable: no wire is doubled, and switching off needs nothing more.
    for (int32 b = 1; b < countInputBusses(); ++b) disconnectInputBus(b);
    if (!isSideChainActive()) return;
    // Side-chain bus i feeds input bus i + 1, so one input fewer than the total is available.
    // Without any input this is -1 and the loop does not run.
    const int32 wired = std::min(countAllSideChainBusses(), countInputBusses() - 1);
    for (int32 i = 0; i < wired; ++i) {
        PluxOpBus* bus = sideChainBusses[static_cast<size_t>(i)];
        const PluxConnectionArrangement* output = bus->getOutputBus(0);
        const PluxConnectionArrangement* input = getInputBus(i + 1);
        if (!output || !input) continue;
        const ASpeakerArrangement& speakers = output->getArrangement();
        for (int32 s = 0; s < speakers.getSpeakerCount(); ++s) {
            const ASpeakerProperty speaker(speakers.getSpeakerTypeAt(s));
            // Wires by speaker and not by position. A speaker that the input lacks stays
            // unconnected.
            if (input->indexOfSpeaker(speaker) >= 0) connectInput(bus, 0, speaker, i + 1, speaker);
        }
    }
}

PluxOpBus* PluxOpEffect::getSideChainBusAt(int32 index) const {
    if (index < 0 || index >= countAllSideChainBusses()) return nullptr;
    return sideChainBusses[static_cast<size_t>(index)];
}

// Leaves busId unchanged when there is no bus at the index.
bool PluxOpEffect::getSideChainBusId(int32 index, int32& busId) const {
    const PluxOpBus* bus = getSideChainBusAt(index);
    if (!bus) return false;
    busId = bus->getBusId();
    return true;
}

bool PluxOpEffect::connectSideChainBusId(int32 index, int32 busId) {
    PluxOpBus* bus = getSideChainBusAt(index);
    if (!bus || busId < kSideChainIdBase) return false;
    // Ids must stay unique among the side chains of this operator. Giving a bus the id it already
    // has is allowed.
    for (const PluxOpBus* other : sideChainBusses)
        if (other != bus && other->getBusId() == busId) return false;
    bus->setBusId(busId);
    return true;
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
        // A nonzero channel count implies that the arrangement exists, so the pointer may be used
        // here. Two channels count as the usual case and get no suffix.
        if (channels != 0 && channels != 2) busName.append(" [").append(arrangement->getName()).append("]");
        bus->setName(busName);
    }
}
