/*
 * Drives the processor half of a plug-in: creation by class id, bus layout, buffer binding,
 * processing and state. The constructor queries the interfaces once and holds them. Audio then
 * follows a fixed path: set up, arrange busses, `prepareBuffers`, and one of the process calls.
 * These calls share a single `processData`, whose channels are bound to engine buffers or to the
 * holder's own silence and discard buffers. The latency cache and the last input-silence mask are
 * kept between calls, so methods that change the set-up or the binding also reset them.
 */
#include "sequencer/plugins/host/pluxaudiocomponent.h"

#include "sequencer/audio/graph/patchers/pluxconnectionarrangement.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmstring.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

#include <algorithm>
#include <vector>

CMOBJECT_REGISTER(PluxAudioComponent, PlugInstance, 0)

namespace {

template <class Interface> void releaseHeld(Interface*& pointer) {
    if (pointer) pointer->release();
    pointer = nullptr;
}

// Lets the copy constructor take its extra references inside the initialiser list; null passes
// through.
template <class Interface> Interface* addHeldRef(Interface* pointer) {
    if (pointer) pointer->addRef();
    return pointer;
}

// One speaker mask per list entry, in list order; an entry that is not an arrangement counts 0.
std::vector<Plux::SpeakerArrangement> speakerMasks(CmArray* list) {
    std::vector<Plux::SpeakerArrangement> masks;
    if (!list) return masks;
    masks.reserve(size_t(std::max(0, list->count())));
    for (int32 i = 0; i < list->count(); i++) {
        CmObject* entry = list->at(i);
        bool isArrangement = entry && entry->isTypeOf("ASpeakerArrangement", true);
        // The 0 keeps the positions aligned: the plug-in pairs masks with busses by index, so
        // skipping an entry would shift the ones after it.
        masks.push_back(isArrangement ? static_cast<ASpeakerArrangement*>(entry)->getPlugSpeakerMask() : 0);
    }
    return masks;
}

// One event bus name as the plug-in reads it.
struct NameSlot {
    Plux::String128 text;
};
static_assert(sizeof(NameSlot) == sizeof(Plux::String128));

// The names of a list of `CmString`s in 128-unit slots, at most 127 units each, terminated.
std::vector<NameSlot> busNames(CmArray* list) {
    std::vector<NameSlot> names;
    if (!list) return names;
    names.resize(size_t(std::max(0, list->count())));
    for (int32 i = 0; i < list->count(); i++) {
        NameSlot& slot = names[size_t(i)];
        // Cleared before the type check, so an entry that is not a `CmString` still takes its slot
        // as an empty name and later names keep their index.
        std::fill(std::begin(slot.text), std::end(slot.text), char16(0));
        CmObject* entry = list->at(i);
        if (!entry || !entry->isTypeOf("CmString", true)) continue;
        const String& text = static_cast<CmString*>(entry)->getString();
        // A name of 200 units is cut to 127, which leaves the last unit for the terminator.
        int32 length = std::min<int32>(text.length(), Plux::kString128Units - 1);
        if (length > 0) text.copyTo16(slot.text, 0, length);
        slot.text[Plux::kString128Units - 1] = 0;
    }
    return names;
}

} // namespace

PluxAudioComponent* PluxAudioComponent::createByClassID(const FUID& classID, FComponentRegistry* registry) {
    FComponentRegistry& components = registry ? *registry : FComponentRegistry::instance();
    FUnknown* object = components.createInstanceEx(classID, true);
    // The second way of creating the object is tried only when the first gives none.
    if (!object) object = components.createInstance(nullptr, classID);
    if (!object) return nullptr;
    // The plain creation goes through the class's category creator, which may make something
    // else for the class (the program makes a controller device for plug-in classes): only an object
    // of the plug-in's processor half is held.
    if (FUnknown* half = queryObject<IPluxComponent>(object)) {
        half->release();
    } else {
        object->release();
        return nullptr;
    }
    auto* holder = new PluxAudioComponent(object, components.findComponent(classID));
    // The holder took a reference of its own in its constructor, so the one from creation is given
    // back.
    object->release();
    return holder;
}

// Each interface pointer is either null or holds one reference, and the methods below check for
// null because a plug-in need not offer them all. Only the component and the processor are
// required by `isValid`.
PluxAudioComponent::PluxAudioComponent(FUnknown* plugObject, FComponentDescription* classDescription)
    : PlugInstance(plugObject, classDescription) {
    // Points into this very object, so the process data always has a context even when a caller's
    // record brings none.
    processData.processContext = &processContext;
    if (!plugObject) return;
    component = queryObject<IPluxComponent>(plugObject);
    connectionPoint = queryObject<IPluxConnectionPoint>(plugObject);
    processor = queryObject<IPluxAudioProcessor>(plugObject);
    programListData = queryObject<IPluxProgramListData>(plugObject);
    processExtension = queryObject<IPluxProcessExtension>(plugObject);
    presentationLatency = queryObject<IPluxPresentationLatency>(plugObject);
}

PluxAudioComponent::PluxAudioComponent(const PluxAudioComponent& other)
    : PlugInstance(other), component(addHeldRef(other.component)),
      connectionPoint(addHeldRef(other.connectionPoint)), processor(addHeldRef(other.processor)),
      programListData(addHeldRef(other.programListData)),
      processExtension(addHeldRef(other.processExtension)),
      presentationLatency(addHeldRef(other.presentationLatency)) {
    // The clone has process data of its own: it is prepared before it processes.
    processData.processContext = &processContext;
}

// Runs before the base destructor, so the interface references are gone by the time the base
// terminates the object. The base's own reference keeps the object alive until then.
PluxAudioComponent::~PluxAudioComponent() {
    processData.unprepare();
    releaseHeld(programListData);
    releaseHeld(connectionPoint);
    releaseHeld(processor);
    releaseHeld(component);
    releaseHeld(processExtension);
    releaseHeld(presentationLatency);
}

// The base returns true at once for a holder that is already initialised, so a repeated call still
// updates the catalogue entry.
bool PluxAudioComponent::initialize() {
    if (!PlugInstance::initialize()) return false;
    if (PluxPlugInfoManager* catalogue = PluxPlugInfoManager::instance())
        catalogue->updatePlugInfoFromProcessor(processor, getClassID());
    // Asked a second time for a plug-in that answers for this interface only after it has been
    // initialised.
    if (getPlugObject() && !processExtension) processExtension = queryPlugin<IPluxProcessExtension>();
    return true;
}

bool PluxAudioComponent::isValid() const {
    return PlugInstance::isValid() && component && processor;
}

bool PluxAudioComponent::getControllerClassID(FUID& classID) const {
    if (!component) return false;
    // Filled locally first, so `classID` stays as it was when the plug-in refuses.
    TUID id{};
    if (component->getControllerClassId(&id) != kResultOk) return false;
    classID = id;
    return true;
}

int32 PluxAudioComponent::getBusCount(int32 mediaType, int32 direction) const {
    if (!component) return 0;
    // A count no plug-in can mean (negative, or more busses than the process data holds) is
    // read as none, as the process data reads it.
    int32 count = component->getBusCount(mediaType, direction);
    // Every index check in this class goes through this count, so a rejected count also makes all
    // bus indices of that type and direction invalid.
    return count < 0 || count > PluxProcessData::kMaxBusses ? 0 : count;
}

bool PluxAudioComponent::getBusInfo(int32 mediaType, int32 direction, int32 index,
                                    Plux::BusInfo& info) const {
    if (!component || index < 0 || index >= getBusCount(mediaType, direction)) return false;
    if (component->getBusInfo(mediaType, direction, index, &info) != kResultOk) return false;
    // The plug-in wrote the name; ending it here keeps a name that fills all 128 units from being
    // read past the array.
    info.name[Plux::kString128Units - 1] = 0;
    return true;
}

bool PluxAudioComponent::activateBus(int32 mediaType, int32 direction, int32 index, bool state) {
    if (!component || index < 0 || index >= getBusCount(mediaType, direction)) return false;
    return component->activateBus(mediaType, direction, index, state) == kResultOk;
}

bool PluxAudioComponent::getArrangement(int32 direction, int32 index,
                                        ASpeakerArrangement& arrangement) const {
    if (!processor || index < 0 || index >= getBusCount(Plux::kAudio, direction)) return false;
    // The mask is read into a local, so `arrangement` is changed only on success.
    Plux::SpeakerArrangement mask = 0;
    if (processor->getBusArrangement(direction, index, &mask) != kResultOk) return false;
    arrangement.setPlugSpeakerMask(mask);
    return true;
}

bool PluxAudioComponent::getInputArrangement(int32 index, ASpeakerArrangement& arrangement) const {
    return getArrangement(Plux::kInput, index, arrangement);
}

bool PluxAudioComponent::getOutputArrangement(int32 index, ASpeakerArrangement& arrangement) const {
    return getArrangement(Plux::kOutput, index, arrangement);
}

bool PluxAudioComponent::setArrangements(CmArray* inputs, CmArray* outputs) {
    if (!processor) return false;
    std::vector<Plux::SpeakerArrangement> inputMasks = speakerMasks(inputs);
    std::vector<Plux::SpeakerArrangement> outputMasks = speakerMasks(outputs);
    // The plug-in gets a set-up before its first arrangement call. If `setupProcessing` has not
    // run yet, a default one is handed over, with 32-bit samples and the default block size and
    // rate. Its result is not checked; the answer of this method is that of the arrangement call
    // alone.
    if (!setupDone) {
        Plux::ProcessSetup setup{0, Plux::kSample32, kDefaultMaxSamples, kDefaultSampleRate};
        processor->setupProcessing(&setup);
        processData.processMode = 0;
        processData.symbolicSampleSize = Plux::kSample32;
        processData.sizeSilentInput(kDefaultMaxSamples, Plux::kSample32);
        setupDone = true;
        // A latency read before the set-up may no longer hold, so the next `getLatency` asks
        // again.
        latencyCache = -1;
    }
    // A null or empty list arrives as count 0, in which case the data pointer may be null.
    return processor->setBusArrangements(inputMasks.data(), int32(inputMasks.size()), outputMasks.data(),
                                         int32(outputMasks.size())) == kResultOk;
}

bool PluxAudioComponent::setEventBusNames(CmArray* inputNames, CmArray* outputNames) {
    auto* names = queryPlugin<IPluxEventBusNames>();
    if (!names) return false;
    std::vector<NameSlot> in = busNames(inputNames);
    std::vector<NameSlot> out = busNames(outputNames);
    // An empty vector has no first element to take the address of, so an empty list is passed as
    // count 0 with a null pointer.
    names->setEventBusNames(int32(in.size()), in.empty() ? nullptr : &in[0].text, int32(out.size()),
                            out.empty() ? nullptr : &out[0].text);
    names->release();
    return false;
}

bool PluxAudioComponent::setupProcessing(const Plux::ProcessSetup& setup) {
    if (!processor) return false;
    // Set whatever the plug-in answers, so after a refused set-up `setArrangements` doesn't put
    // its default in place.
    setupDone = true;
    processData.processMode = setup.processMode;
    latencyCache = -1;
    // The interface takes a non-const pointer; the copy keeps the caller's set-up unchanged if the
    // plug-in writes to it.
    Plux::ProcessSetup handed = setup;
    bool accepted = processor->setupProcessing(&handed) == kResultOk;
    // The unconnected channels' own buffers, for blocks up to the set-up's size.
    if (setup.maxSamplesPerBlock > 0)
        processData.sizeSilentInput(setup.maxSamplesPerBlock, setup.symbolicSampleSize);
    // `prepareBuffers` passes this size on, so a change of sample size takes effect in the buffers
    // with the next prepare.
    processData.symbolicSampleSize = setup.symbolicSampleSize;
    return accepted;
}

void PluxAudioComponent::setActive(bool state) {
    // The plug-in hears only real changes, so calling this twice with the same state reaches it
    // once.
    if (state != active) {
        active = state;
        if (component) component->setActive(state);
    }
    // Cleared even when the state stays the same, which makes a repeated call enough to have the
    // latency read again.
    latencyCache = -1;
}

void PluxAudioComponent::setProcessing(bool state) {
    if (processor) processor->setProcessing(state);
}

int32 PluxAudioComponent::getLatency() {
    // A negative cache means unknown. A latency of 0 is a valid cached answer, so a plug-in
    // without latency is not asked each time.
    if (latencyCache >= 0) return latencyCache;
    uint32 latency = processor ? processor->getLatencySamples() : 0;
    // A count beyond int32 is no latency a block can carry: read as none.
    latencyCache = latency > uint32(INT32_MAX) ? 0 : int32(latency);
    return latencyCache;
}

bool PluxAudioComponent::setPresentationLatency(int32 direction, int32 busIndex, int32 samples) {
    if (!presentationLatency || (direction != Plux::kInput && direction != Plux::kOutput)) return false;
    if (busIndex < 0 || busIndex >= getBusCount(Plux::kAudio, direction)) return false;
    return presentationLatency->setPresentationLatency(direction, busIndex, samples) == kResultOk;
}

int32 PluxAudioComponent::getTailSamples() const {
    if (!processor) return 0;
    uint32 tail = processor->getTailSamples();
    // Here an oversized count is clamped instead of read as none: a tail of 0xFFFFFFFF becomes
    // `INT32_MAX` and so stays very long.
    return tail > uint32(INT32_MAX) ? INT32_MAX : int32(tail);
}

bool PluxAudioComponent::getState(IPluxStream* stream) {
    // Without a component or a stream there is nothing to transfer, and that counts as success.
    if (!component || !stream) return true;
    return Plux::isAccepted(component->getState(stream));
}

bool PluxAudioComponent::setState(IPluxStream* stream) {
    if (!component || !stream) return true;
    return Plux::isAccepted(component->setState(stream));
}

bool PluxAudioComponent::getProgramData(int32 listId, int32 programIndex, IPluxStream* stream) {
    return programListData && programListData->getProgramData(listId, programIndex, stream) == kResultOk;
}

bool PluxAudioComponent::setProgramData(int32 listId, int32 programIndex, IPluxStream* stream) {
    return programListData && programListData->setProgramData(listId, programIndex, stream) == kResultOk;
}

// Lays the engine's buffers over channels that already have a binding. Connection `i` belongs to
// bus `i`, and the loop ends at the shorter of the two counts. Entries of another type, or without
// speakers, leave their bus as it was.
void PluxAudioComponent::bindConnected(CmArray* connections, float** const* channels,
                                       Plux::AudioBusBuffers* busses, int32 busCount) {
    if (!connections) return;
    for (int32 i = 0; i < connections->count() && i < busCount; i++) {
        CmObject* entry = connections->at(i);
        if (!entry || !entry->isTypeOf("PluxConnectionArrangement", true)) continue;
        int32 speakers = static_cast<PluxConnectionArrangement*>(entry)->getSpeakerCount();
        if (speakers < 1) continue;
        Plux::AudioBusBuffers& bus = busses[i];
        if (!bus.channelBuffers32) continue;
        // A connection of 6 speakers on a 2-channel bus binds 2 channels; with 2 speakers on a
        // 6-channel bus, channels 2 to 5 keep the buffers they had.
        int32 n = std::min(speakers, bus.numChannels);
        // A channel the engine gives no buffer for keeps this holder's own: a plug-in handed a
        // null channel would write through it.
        for (int32 c = 0; c < n; c++)
            if (float* engine = channels && channels[i] ? channels[i][c] : nullptr)
                bus.channelBuffers32[c] = engine;
    }
}

bool PluxAudioComponent::prepareBuffers(CmArray* inputConnections, float** const* inputChannels,
                                        CmArray* outputConnections, float** const* outputChannels) {
    if (!component) return false;
    if (!processData.prepare(component, 0, processData.symbolicSampleSize)) return false;
    // When the process data owns its buffers, all binding is skipped; `bindChannel` and
    // `processMain` respect the same condition.
    if (!processData.getOwnsBuffers()) {
        // Covers a prepare without an earlier set-up: the shared buffer must have a size before
        // channels are pointed at it.
        if (processData.getSilentInputSamples() == 0)
            processData.sizeSilentInput(kDefaultMaxSamples, processData.symbolicSampleSize);
        // Every channel first gets the holder's own silence or discard buffer, and the engine's
        // buffers replace these afterwards. In the reverse order the defaults would overwrite the
        // engine's buffers.
        for (int32 i = 0; i < processData.numInputs; i++)
            for (int32 c = 0; c < processData.inputs[i].numChannels; c++) processData.bindSilentInput(i, c);
        for (int32 i = 0; i < processData.numOutputs; i++)
            for (int32 c = 0; c < processData.outputs[i].numChannels; c++)
                processData.bindDiscardOutput(i, c);
        bindConnected(inputConnections, inputChannels, processData.inputs, processData.numInputs);
        bindConnected(outputConnections, outputChannels, processData.outputs, processData.numOutputs);
    }
    // The binding set the silence flags of the silent channels; the next masked call sets them
    // from its mask.
    for (int32 i = 0; i < processData.numInputs; i++) processData.inputs[i].silenceFlags = 0;
    // Must match the flags just cleared, because `processMasked` writes flags only when the
    // record's mask differs from this value.
    lastInputSilence = 0;
    return true;
}

// Swaps one channel's buffer without a new prepare, and needs a successful `prepareBuffers`
// beforehand. A null buffer puts the channel back on the holder's own one. Leaving the silent
// buffer clears that channel's silence bit: with flags 0b11, binding channel 1 leaves 0b01.
bool PluxAudioComponent::bindChannel(int32 direction, int32 bus, int32 channel, float* buffer) {
    const bool input = direction == Plux::kInput;
    if (processData.getOwnsBuffers()) return false;
    const int32 count = input ? processData.numInputs : processData.numOutputs;
    Plux::AudioBusBuffers* table = input ? processData.inputs : processData.outputs;
    if (bus < 0 || bus >= count) return false;
    Plux::AudioBusBuffers& entry = table[bus];
    if (channel < 0 || channel >= entry.numChannels || !entry.channelBuffers32) return false;
    const void* own = input ? processData.getSilentInput() : processData.getDiscardOutput();
    // Read before anything is changed, as the comparisons below need the old binding to tell
    // whether the channel was on the holder's own buffer.
    float* const bound = entry.channelBuffers32[channel];
    if (!buffer)
        return bound == own || (input ? processData.bindSilentInput(bus, channel)
                                      : processData.bindDiscardOutput(bus, channel));
    if (bound == buffer) return true;
    entry.channelBuffers32[channel] = buffer;
    // A channel that read the silent buffer reads a source now.
    if (input && bound == own) entry.silenceFlags &= ~(uint64(1) << (channel % 32));
    return true;
}

void PluxAudioComponent::processMasked(PluxMaskedProcessRecord& record) {
    processData.inputParameterChanges = record.inputParameterChanges;
    processData.outputParameterChanges = record.outputParameterChanges;
    processData.inputEvents = record.inputEvents;
    processData.outputEvents = record.outputEvents;
    processData.numSamples = record.numSamples;
    // The holder's own context steps in when the record has none, so the pointer is never null for
    // the plug-in and none from an earlier block remains.
    processData.processContext = record.processContext ? record.processContext : &processContext;
    // The mask has one bit per input bus, and a set bit marks the bus's low 32 channels silent.
    // With mask 0b10, bus 0 gets flags 0 and bus 1 gets 0xFFFFFFFF. An unchanged mask skips the
    // loop.
    if (record.inputSilence != lastInputSilence) {
        for (int32 i = 0; i < processData.numInputs; i++)
            processData.inputs[i].silenceFlags =
                (record.inputSilence >> (uint32(i) % 32u)) & 1u ? 0xFFFFFFFFull : 0;
        lastInputSilence = record.inputSilence;
    }
    // Cleared before the call, so flags found afterwards were set by the plug-in in this block.
    for (int32 i = 0; i < processData.numOutputs; i++) processData.outputs[i].silenceFlags = 0;
    // The unconnected inputs read silence, whatever a plug-in wrote into them in the last block.
    processData.clearBoundSilentInput(record.numSamples);
    if (processor) processor->process(&processData);
    // Folds the channel flags into one bit per bus: flags of 0 on output 0 and 3 on output 1 give
    // the mask 0b10.
    uint32 silence = 0;
    for (int32 i = 0; i < processData.numOutputs; i++)
        if (processData.outputs[i].silenceFlags != 0) silence |= 1u << (uint32(i) % 32u);
    record.outputSilence = silence;
}

// Works on the main busses only, taking plain channel arrays for input 0 and output 0. The
// channels are bound anew in each call, so the caller may pass different buffers every block.
// Channels beyond the caller's count keep their earlier binding.
tresult PluxAudioComponent::processMain(PluxMainProcessRecord& record) {
    if (!processor) return kNotImplemented;
    if (!processData.getOwnsBuffers()) {
        if (processData.numInputs > 0 && processData.inputs[0].channelBuffers32) {
            int32 n = std::min(record.numInputChannels, processData.inputs[0].numChannels);
            // A channel the caller gives no buffer for reads this holder's silence (and writes
            // its discard buffer below), never through a null pointer.
            for (int32 c = 0; c < n; c++) {
                if (float* given = record.inputChannels ? record.inputChannels[c] : nullptr)
                    processData.inputs[0].channelBuffers32[c] = given;
                else
                    processData.bindSilentInput(0, c);
            }
        }
        if (processData.numOutputs > 0 && processData.outputs[0].channelBuffers32) {
            int32 n = std::min(record.numOutputChannels, processData.outputs[0].numChannels);
            for (int32 c = 0; c < n; c++) {
                if (float* given = record.outputChannels ? record.outputChannels[c] : nullptr)
                    processData.outputs[0].channelBuffers32[c] = given;
                else
                    processData.bindDiscardOutput(0, c);
            }
        }
    }
    // Here the record's value goes in as the channel flags of bus 0, unlike in `processMasked`,
    // where each bit stands for a whole bus.
    if (processData.numInputs > 0) processData.inputs[0].silenceFlags = record.inputSilence;
    processData.numSamples = record.numSamples;
    processData.processContext = record.processContext ? record.processContext : &processContext;
    processData.inputParameterChanges = record.inputParameterChanges;
    processData.outputParameterChanges = record.outputParameterChanges;
    processData.inputEvents = record.inputEvents;
    processData.outputEvents = record.outputEvents;
    // Comes after the binding, so the channels just put on the silent buffer read zeros in this
    // block too.
    processData.clearBoundSilentInput(record.numSamples);
    return processor->process(&processData);
}

// Delivers parameter changes without rendering audio: the plug-in's process call runs with no
// samples and no busses. Without `withExtras` it gets only the input changes, and the event lists
// and output changes are null.
tresult PluxAudioComponent::flushParameters(PluxMaskedProcessRecord& record, bool withExtras) {
    if (!processor) return kNotImplemented;
    processData.inputParameterChanges = record.inputParameterChanges;
    processData.outputParameterChanges = withExtras ? record.outputParameterChanges : nullptr;
    processData.inputEvents = withExtras ? record.inputEvents : nullptr;
    processData.outputEvents = withExtras ? record.outputEvents : nullptr;
    processData.processContext = record.processContext ? record.processContext : &processContext;
    // The counts describe the prepared buffers, which stay in place; they are put back after the
    // call, or the next block would process no busses.
    const int32 samples = processData.numSamples;
    const int32 inputs = processData.numInputs;
    const int32 outputs = processData.numOutputs;
    processData.numSamples = 0;
    processData.numInputs = 0;
    processData.numOutputs = 0;
    tresult result = processor->process(&processData);
    processData.numSamples = samples;
    processData.numInputs = inputs;
    processData.numOutputs = outputs;
    // No audio was produced, so all outputs are reported silent. The early return without a
    // processor leaves this field alone.
    record.outputSilence = ~0u;
    return result;
}

bool PluxAudioComponent::supportsBuiltInPanner() const {
    auto* answer = queryPlugin<IPluxBuiltInPanner>();
    if (answer) answer->release();
    // The pointer is only compared with null here; its reference was already given back.
    return answer != nullptr;
}

bool PluxAudioComponent::supportsOptionalFeature() const {
    auto* answer = queryPlugin<IPluxOptionalFeature>();
    if (answer) answer->release();
    return answer != nullptr;
}

bool PluxAudioComponent::callComponentExtension(int32 a, int32 b) {
    // Queried for each call and released afterwards, unlike the process extension, which is held
    // for the holder's lifetime.
    auto* extension = queryPlugin<IPluxComponentExtension>();
    if (!extension) return false;
    bool done = extension->call(a, b) == kResultOk;
    extension->release();
    return done;
}

double PluxAudioComponent::queryExtensionValue(int32 a, int32 b, int32 c) {
    // -1.0 is the answer when the plug-in has no such extension.
    return processExtension ? processExtension->queryValue(a, b, c) : -1.0;
}

bool PluxAudioComponent::callExtension4(int32 a, int32 b, int32 c) {
    return processExtension && processExtension->call(a, b, c) == kResultOk;
}

// Both ends must exist. A plug-in without a connection point gives false, the same answer as a
// refused connection.
bool PluxAudioComponent::connect(IPluxConnectionPoint* other) {
    return connectionPoint && other && connectionPoint->connect(other) == kResultOk;
}

bool PluxAudioComponent::disconnect(IPluxConnectionPoint* other) {
    return connectionPoint && other && connectionPoint->disconnect(other) == kResultOk;
}
