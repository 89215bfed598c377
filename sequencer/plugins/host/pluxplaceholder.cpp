#include "sequencer/plugins/host/pluxplaceholder.h"

#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/foundation/modules/fcomponentdescription.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/foundation/streams/fmemorystream.h"
#include "sequencer/plugins/catalog/pluxpluginfomanager.h"

#include <algorithm>
#include <cstring>

namespace {

// The stream is read in pieces of this size, so that memory follows the bytes actually read,
// whatever end position the stream claims.
constexpr int32 kCopyPiece = 64 * 1024;

// Keeps the bytes from the stream's position to its end in kept (replacing what it held).
tresult keepStreamBytes(IPluxStream* stream, FMemoryStream& kept) {
    if (!stream) return kInvalidArgument;
    kept.reset();
    int64 start = 0;
    int64 end = -1;
    if (stream->tell(&start) == kResultOk && stream->seek(0, 2, &end) == kResultOk)
        stream->seek(start, 0, nullptr);
    // A stream that cannot tell its end is read until it runs dry.
    int64 left = end >= start ? end - start : INT64_MAX;
    char8 piece[kCopyPiece];
    while (left > 0) {
        int32 want = int32(std::min<int64>(left, kCopyPiece));
        int32 got = 0;
        if (stream->read(piece, want, &got) != kResultOk || got <= 0) break;
        got = std::min(got, want);
        if (kept.writeRaw(piece, got) != got) break;
        left -= got;
    }
    kept.rewind();
    return kResultOk;
}

// Writes the kept bytes to the stream; nothing when there are none.
tresult writeKeptBytes(IPluxStream* stream, const FMemoryStream& kept) {
    if (!stream) return kInvalidArgument;
    const auto* bytes = static_cast<const char8*>(kept.getData());
    int64 left = bytes ? kept.getSize() : 0;
    while (left > 0) {
        int32 piece = int32(std::min<int64>(left, INT32_MAX));
        int32 written = 0;
        if (stream->write(bytes, piece, &written) != kResultOk || written <= 0) break;
        bytes += written;
        left -= written;
    }
    return kResultOk;
}

// The registry's instance holder around a new object (the holder keeps the only reference).
FUnknown* inHolder(FUnknown* object) {
    auto* holder = new CmDelegatingUnknown(object, nullptr);
    object->release();
    return static_cast<FObject*>(holder);
}

FUnknown* createMissingComponent(FObject*, FComponentDescription* description) {
    bool instrument = description && description->subCategories.contains(ConstString("Instrument"));
    return inHolder(static_cast<IPluxComponent*>(new Plux::MissingPluginComponent(instrument)));
}

FUnknown* createMissingController(FObject*, FComponentDescription*) {
    return inHolder(static_cast<IPluxEditController*>(new Plux::MissingPluginController));
}

void zeroChannels(Plux::AudioBusBuffers& bus, int32 fromChannel, int32 numSamples, size_t sampleBytes) {
    if (!bus.channelBuffers32) return;
    for (int32 c = std::max(fromChannel, 0); c < bus.numChannels; c++) {
        if (void* channel = bus.channelBuffers32[c])
            std::memset(channel, 0, size_t(numSamples) * sampleBytes);
    }
}

} // namespace

bool PluxPlaceholder::isMissingClass(const FComponentDescription* description) {
    return description && description->subCategories.contains(ConstString(kMissingMarker));
}

bool registerMissingPluginClass(const String& name, const FUID& classID, bool isInstrument,
                                const char8* sdkVersion, FComponentRegistry* registry) {
    FComponentRegistry& components = registry ? *registry : FComponentRegistry::instance();
    String title(name);
    title.toWideString();
    FComponentDescription* existing = components.findComponent(classID);
    // A class a module offers is never covered by a placeholder, and a placeholder already there
    // is reused rather than registered twice.
    if (existing && existing->createFunction != createMissingComponent) return true;
    if (!existing)
        components.registerCompiledIn(PluxPlugInfoManager::kAudioModuleCategory, title.text16(),
                                      FComponentDescription::kManyInstances, createMissingComponent,
                                      &classID);
    const FUID controllerID(PluxPlaceholder::kControllerClass);
    if (!components.findComponent(controllerID))
        components.registerCompiledIn(PluxPlugInfoManager::kControllerCategory, title.text16(),
                                      FComponentDescription::kManyInstances, createMissingController,
                                      &controllerID);
    FComponentDescription* description = components.findComponent(classID);
    if (!description) return true;
    description->setSubCategories(isInstrument ? PluxPlaceholder::kMissingInstrument
                                               : PluxPlaceholder::kMissingEffect);
    description->getNumber();
    if (sdkVersion) description->sdkVersion = sdkVersion;
    return true;
}

namespace Plux {

MissingPluginComponent::MissingPluginComponent(bool isInstrument)
    : storedState(new FMemoryStream), isInstrument(isInstrument) {
    setControllerClass(PluxPlaceholder::kControllerClass);
}

MissingPluginComponent::~MissingPluginComponent() {
    storedState->release();
}

tresult MissingPluginComponent::queryInterface(const TUID& iid, void** obj) {
    PLUX_QUERY(iid, obj, IPluxEventBusNames)
    return AudioEffect::queryInterface(iid, obj);
}

tresult MissingPluginComponent::initialize(FUnknown* context) {
    addAudioInput(u"Stereo In", 3);
    addAudioOutput(u"Stereo Out", 3);
    return AudioEffect::initialize(context);
}

tresult MissingPluginComponent::setBusArrangements(SpeakerArrangement* inputs, int32 numIns,
                                                   SpeakerArrangement* outputs, int32 numOuts) {
    numIns = inputs ? std::max(numIns, 0) : 0;
    numOuts = outputs ? std::max(numOuts, 0) : 0;
    if (!bussesConfigured) {
        removeAudioBusses();
        for (int32 i = 0; i < numIns; i++) addAudioInput(u"In", inputs[i]);
        for (int32 i = 0; i < numOuts; i++) addAudioOutput(u"Out", outputs[i]);
        bussesConfigured = true;
        return kResultFalse;
    }
    auto matches = [this](BusList* busses, SpeakerArrangement* proposed, int32 count) {
        if (busses->count() != count) return false;
        for (int32 i = 0; i < count; i++) {
            Bus* bus = busses->at(i);
            if (!bus->isTypeOf("Plux::AudioBus", true) ||
                static_cast<AudioBus*>(bus)->getArrangement() != proposed[i])
                return false;
        }
        return true;
    };
    return matches(audioInputs, inputs, numIns) && matches(audioOutputs, outputs, numOuts) ? kResultOk
                                                                                           : kResultFalse;
}

tresult MissingPluginComponent::setEventBusNames(int32 inCount, String128* inNames, int32 outCount,
                                                 String128* outNames) {
    removeEventBusses();
    // The host terminates each name; a name without its zero is cut at the buffer's end here too.
    auto add = [this](String128* names, int32 count, bool input) {
        for (int32 i = 0; names && i < count; i++) {
            char16 name[kString128Units];
            std::memcpy(name, names[i], sizeof(name));
            name[kString128Units - 1] = 0;
            if (input)
                addEventInput(name, 16);
            else
                addEventOutput(name, 16);
        }
    };
    add(inNames, inCount, true);
    add(outNames, outCount, false);
    return kResultOk;
}

tresult MissingPluginComponent::setState(IPluxStream* stream) {
    return keepStreamBytes(stream, *storedState);
}

tresult MissingPluginComponent::getState(IPluxStream* stream) {
    return writeKeptBytes(stream, *storedState);
}

tresult MissingPluginComponent::setActive(bool) {
    return kResultOk;
}

tresult MissingPluginComponent::setProcessing(bool) {
    return kResultOk;
}

tresult MissingPluginComponent::process(ProcessData* data) {
    if (!data || data->numSamples <= 0 || !data->outputs) return kResultOk;
    const int32 n = data->numSamples;
    const size_t sampleBytes = data->symbolicSampleSize == kSample64 ? sizeof(double) : sizeof(float);
    for (int32 i = 0; i < data->numOutputs; i++) {
        AudioBusBuffers& out = data->outputs[i];
        if (isInstrument || !data->inputs || i >= data->numInputs) {
            zeroChannels(out, 0, n, sampleBytes);
            out.silenceFlags = PluxPlaceholder::kAllSilent;
            continue;
        }
        AudioBusBuffers& in = data->inputs[i];
        const int32 shared =
            in.channelBuffers32 && out.channelBuffers32 ? std::min(in.numChannels, out.numChannels) : 0;
        for (int32 c = 0; c < shared; c++) {
            void* to = out.channelBuffers32[c];
            const void* from = in.channelBuffers32[c];
            if (to && from && to != from) std::memcpy(to, from, size_t(n) * sampleBytes);
        }
        zeroChannels(out, shared, n, sampleBytes);
    }
    return kResultOk;
}

MissingPluginController::MissingPluginController() : storedState(new FMemoryStream) {}

MissingPluginController::~MissingPluginController() {
    storedState->release();
}

tresult MissingPluginController::setComponentState(IPluxStream*) {
    return kResultOk;
}

tresult MissingPluginController::setState(IPluxStream* stream) {
    return keepStreamBytes(stream, *storedState);
}

tresult MissingPluginController::getState(IPluxStream* stream) {
    return writeKeptBytes(stream, *storedState);
}

IPluxPlugView* MissingPluginController::createView(const char8*) {
    return nullptr;
}

} // namespace Plux
