#include "sequencer/audio/streams/apluginaudiostream.h"

#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/cmdelegatingunknown.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"

CMOBJECT_REGISTER(APluginAudioStream, AudioStream, 0)

namespace {

// Plug-ins create the host object by class id and get its access interface.
FUnknown* newPluginAccess() {
    return static_cast<IPluginAudioAccess*>(new APluginAudioStream);
}

const MetaClass pluginAccessById(nullptr, &newPluginAccess, &IPluginAudioAccess::iid, nullptr);

bool registerPluginStreamAdapter() {
    APluginAudioStream::registerAdapter(FComponentRegistry::instance());
    return true;
}

const OneTimeProcedure adapterStartup(true, &registerPluginStreamAdapter, "PlugAudioAccessStream", 50);

// The write bit and the share-for-writing bit both ask the plug-in for a write handle.
constexpr int32 kShareWrite = 8;

// A count the plug-in answers beyond what was asked is not believed.
int32 checkedCount(int32 result, int32 asked) {
    return result > asked ? kAudioResultFailed : result;
}

} // namespace

// A host handle around a plug-in handle, made by `openDataStream` and deleted by `release`.
class APluginAudioStream::Handle : public AudioStreamHandle {
public:
    Handle(APluginAudioStream* stream, IPluginAudioStreamHandle* plugin)
        : AudioStreamHandle(stream), plugin(plugin) {}
    ~Handle() override { plugin->release(); }

    int32 read(int32 frames, void* buffer) override {
        return checkedCount(plugin->read(frames, buffer), frames);
    }
    int32 write(int32 frames, const void* buffer) override {
        return checkedCount(plugin->write(frames, buffer), frames);
    }
    int64 seek(int64 frame) override { return plugin->seek(frame); }
    int64 tell() override { return plugin->getPosition(); }
    bool close() override { return plugin->close() == kResultOk; }

private:
    IPluginAudioStreamHandle* plugin;
};

APluginAudioStream::APluginAudioStream(IPluginAudioStream* stream) : pluginStream(stream) {}

APluginAudioStream::APluginAudioStream(const APluginAudioStream& other)
    : AudioStream(other), pluginStream(other.pluginStream) {
    if (pluginStream) pluginStream->addRef();
}

APluginAudioStream::~APluginAudioStream() {
    if (pluginStream) pluginStream->release();
}

tresult APluginAudioStream::queryInterface(const TUID& iid, void** obj) {
    if (iid == IPluginAudioAccess::iid) {
        addRef();
        *obj = static_cast<IPluginAudioAccess*>(this);
        return kResultOk;
    }
    return AudioStream::queryInterface(iid, obj);
}

bool APluginAudioStream::load(CmArchive&) {
    return false;
}

bool APluginAudioStream::save(CmArchive&) {
    return false;
}

bool APluginAudioStream::storeAttributes(FAttributes&) {
    return false;
}

bool APluginAudioStream::restoreAttributes(FAttributes&) {
    return false;
}

AudioStreamHandle* APluginAudioStream::createDataStream(int32) {
    return nullptr;
}

AudioStreamHandle* APluginAudioStream::openDataStream(int32 mode) {
    if (!pluginStream) return nullptr;
    const int32 forWrite = (mode & (kOpenWrite | kShareWrite)) ? 1 : 0;
    IPluginAudioStreamHandle* plugin = pluginStream->open(forWrite);
    if (!plugin) return nullptr;
    return new Handle(this, plugin);
}

IAudioStreamFormat* APluginAudioStream::pluginFormat() const {
    if (!pluginStream) return nullptr;
    void* answer = nullptr;
    if (pluginStream->queryInterface(IAudioStreamFormat::iid, &answer) != kResultOk) return nullptr;
    return static_cast<IAudioStreamFormat*>(answer);
}

namespace {

// The plug-in's answer to one query, or the fallback without one.
template <class T, class Query> T askPlugin(IAudioStreamFormat* format, Query query, T fallback) {
    if (!format) return fallback;
    T answer = (format->*query)();
    format->release();
    return answer;
}

} // namespace

int32 APluginAudioStream::getFrameFormat() {
    return askPlugin<int32>(pluginFormat(), &IAudioStreamFormat::getFrameFormat, kFrameFormatInterleaved);
}

int32 APluginAudioStream::getFrameSize() {
    return askPlugin<int32>(pluginFormat(), &IAudioStreamFormat::getFrameSize, 2);
}

int32 APluginAudioStream::getByteOrder() {
    return askPlugin<int32>(pluginFormat(), &IAudioStreamFormat::getByteOrder, kByteOrderLittleEndian);
}

int32 APluginAudioStream::getChannelCount() {
    return askPlugin<int32>(pluginFormat(), &IAudioStreamFormat::getChannelCount, 1);
}

float APluginAudioStream::getSampleRate() {
    return askPlugin<float>(pluginFormat(), &IAudioStreamFormat::getSampleRate, 1.0f);
}

int64 APluginAudioStream::getFrameCount() {
    return askPlugin<int64>(pluginFormat(), &IAudioStreamFormat::getFrameCount, 0);
}

int32 APluginAudioStream::getSampleFormat() {
    return askPlugin<int32>(pluginFormat(), &IAudioStreamFormat::getSampleFormat, kSampleFormatSigned);
}

int32 APluginAudioStream::getSampleSize() {
    return askPlugin<int32>(pluginFormat(), &IAudioStreamFormat::getSampleSize, 16);
}

IAudioAccessor* APluginAudioStream::createWriteAccessor(IPluginAudioStream* stream) {
    // The stream handed over replaces the one held before, which is given back.
    if (stream != pluginStream) {
        if (pluginStream) pluginStream->release();
        pluginStream = stream;
    } else if (stream) {
        // The same object once more: its reference is already held.
        stream->release();
    }
    AudioStreamHandle* handle = openDataStream(kOpenWrite | kShareWrite);
    if (!handle) return nullptr;
    // The accessor holds its own reference to this stream and closes the handle when it goes.
    auto* accessor = new AudioAccessor(handle, true, true);
    return static_cast<IAudioAccessor*>(accessor);
}

FUnknown* APluginAudioStream::adaptPluginStream(CmDelegatingUnknown* holder) {
    FUnknown* object = holder ? holder->getOuter() : nullptr;
    if (!object) return nullptr;
    void* answer = nullptr;
    if (object->queryInterface(IPluginAudioStream::iid, &answer) != kResultOk || !answer) return nullptr;
    // The reference the query added passes to the stream, which releases it when it goes.
    auto* stream = new APluginAudioStream(static_cast<IPluginAudioStream*>(answer));
    return static_cast<FObject*>(stream);
}

void APluginAudioStream::registerAdapter(FComponentRegistry& registry) {
    registry.registerAdapter(IPluginAudioStream::iid, &adaptPluginStream);
}
