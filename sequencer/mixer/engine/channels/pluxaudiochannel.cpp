#include "sequencer/mixer/engine/channels/pluxaudiochannel.h"
#include "sequencer/ui/window/core/imainloop.h"

#include "sequencer/audio/device/pluxdeck.h"
#include "sequencer/audio/device/pluxdirectmonitoringroot.h"
#include "sequencer/audio/graph/channels/pluxprocesschannel.h"
#include "sequencer/audio/graph/disk/pluxoprecorder.h"
#include "sequencer/audio/graph/disk/pluxoprecorderchild.h"
#include "sequencer/audio/graph/disk/pluxoptrack.h"
#include "sequencer/audio/graph/tree/pluxprocessroot.h"
#include "sequencer/audio/math/mresamplekernel.h"
#include "sequencer/audio/record/pluxrecorder.h"
#include "sequencer/audio/streams/aspeakerarrangement.h"
#include "sequencer/audio/streams/audioaccessor.h"
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/files/fnpath.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/mixer/engine/channels/pluxinputchannel.h"
#include "sequencer/mixer/engine/mixerdevice/irecordfilepathservice.h"
#include "sequencer/mixer/engine/mixerdevice/pluxmixerdevice.h"
#include "sequencer/mixer/engine/routing/pluxbuscollection.h"
#include "sequencer/mixer/engine/routing/pluxbusvalue.h"
#include "sequencer/mixer/processors/ichannelpanner.h"
#include "sequencer/mixer/resumeenginelater.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <algorithm>
#include <climits>
#include <cstdio>
#include <string>

CMOBJECT_REGISTER(PLUXAudioChannel, PLUXChannel, 0)

namespace {

// The float resampling kernels the channels read their recording rings through live from the first
// start-up step to shut-down.
const OneTimeProcedure kAudioChannelKernelsStartup(true, &createFloatResampleKernels, "PLUXAudioChannel", 0);
const OneTimeProcedure kAudioChannelKernelsShutdown(false, &destroyFloatResampleKernels, "PLUXAudioChannel",
                                                    50);

} // namespace

PLUXAudioChannel* castToPLUXAudioChannel(PLUXChannel* channel) {
    return channel && channel->isTypeOf("PLUXAudioChannel") ? static_cast<PLUXAudioChannel*>(channel)
                                                            : nullptr;
}

//------------------------------------------------------------------------------------------------
// The track-channel link: the track's way in.

class PLUXAudioChannel::LinkPart : public ITrackChannelLink {
public:
    explicit LinkPart(PLUXAudioChannel& owner) : owner(owner) {}
    virtual ~LinkPart() = default;

    tresult queryInterface(const TUID& iid, void** obj) override { return owner.queryInterface(iid, obj); }
    uint32 addRef() override { return owner.addRef(); }
    uint32 release() override { return owner.release(); }

    void setTrackSource(IAudioEventSource* source) override { owner.setTrackSource(source); }
    void setTakeCollector(ITakeCollector* collector) override { owner.setTakeCollector(collector); }
    void invalidatePlayback(bool whole, double from, double to) override {
        owner.invalidatePlayback(whole, from, to);
    }
    bool isStopPending() override { return owner.isStopPending(); }
    bool getTrackArrangement(ASpeakerArrangement* out) override { return owner.getTrackArrangement(out); }

private:
    PLUXAudioChannel& owner;
};

namespace {

PluxOpRecorder* asRecorder(PluxOperator* bus) {
    return bus && bus->isTypeOf("PluxOpRecorder") ? static_cast<PluxOpRecorder*>(bus) : nullptr;
}

const ASpeakerArrangement* outputArrangementOf(PluxOperator* bus) {
    return bus ? bus->getOutputArrangement(0) : nullptr;
}

bool outputMatches(PluxOperator* bus, const ASpeakerArrangement& arrangement) {
    const ASpeakerArrangement* speakers = outputArrangementOf(bus);
    return speakers && *speakers == arrangement;
}

bool inputMatches(PluxOperator* bus, const ASpeakerArrangement& arrangement) {
    const ASpeakerArrangement* speakers = bus ? bus->getInputArrangement(0) : nullptr;
    return speakers && *speakers == arrangement;
}

PLUXMixerDevice* mixerOf() {
    return PLUXMixerDevice::instance();
}

// Sets a value as a programmatic change would (no user edit).
void setValueQuietly(UValue* value, int32 number) {
    if (value && value->getValue() != number) value->setValue(number);
}

} // namespace

//------------------------------------------------------------------------------------------------
// Construction

PLUXAudioChannel::PLUXAudioChannel() : PLUXChannel() {
    setKind(kKindAudio);
    initMembers();
}

PLUXAudioChannel::PLUXAudioChannel(const char8* name, const char16* title, FNode* mixer, int32 mixerIndex,
                                   bool emptySlots)
    : PLUXChannel(name, title, mixer, mixerIndex) {
    setKind(kKindAudio);
    initMembers();
    build(emptySlots ? ChannelSetup{} : channelSetupFor(kKindAudio));
    if (PLUXRecorder* recorder = PLUXRecorder::instance()) preloadTime = recorder->getPreloadSeconds();
    setPreloadTime(preloadTime);
    setSourceOperator(createSourceOperator());
    getInputBusValue()->setKind(PLUXBusValue::kKindAudioInput, this);
    getOutputBusValue()->setKind(PLUXBusValue::kKindAudioOutput, this);
    // The record name follows the channel's name.
    if (const char16* text = getTitle()) setRecordName(String(text));
}

PLUXAudioChannel::PLUXAudioChannel(const PLUXAudioChannel& other)
    : PLUXChannel(other), trackMode(other.getTrackMode()), preloadTime(other.preloadTime),
      recordName(other.recordName), inputBusArrangementType(other.inputBusArrangementType) {
    initMembers();
    // Settings only: no recording or playback state travels with a copy.
    audioFlags.store(other.getAudioFlags() & (kInputMonitoring | kNoPreRecord), std::memory_order_release);
    if (other.externalRecordFolder)
        externalRecordFolder = static_cast<FNPath*>(other.externalRecordFolder->clone());
}

void PLUXAudioChannel::initMembers() {
    setClassNameString(ConstString("AudioChannel"));
    if (!linkPart) linkPart = new LinkPart(*this);
}

PLUXAudioChannel::~PLUXAudioChannel() {
    UValueEditSuppression programmatic;
    if (getAudioFlags() & kInputMonitoring) setMonitoring(false);
    // A running take keeps its file: only a prepared one is deleted.
    endRunningTake();
    discardRecordFile(true);
    {
        FLockGuard guard(recordLock);
        if (recordFile) {
            recordFile->release();
            recordFile = nullptr;
            recordAudioFile = nullptr;
        }
        if (take) {
            take->release();
            take = nullptr;
        }
    }
    deleteRingReader();
    setTrackSource(nullptr);
    setTakeCollector(nullptr);
    if (externalRecordFolder) externalRecordFolder->release();
    externalRecordFolder = nullptr;
    if (getProcessChannel()) setInputBusOperator(nullptr);
    // The recorder must not reach a channel that is gone through a request it still holds.
    if (PLUXRecorder* recorder = PLUXRecorder::instance()) recorder->forgetChannel(this);
    delete linkPart;
}

tresult PLUXAudioChannel::queryInterface(const TUID& iid, void** obj) {
    if (obj && iid == ITrackChannelLink::iid) {
        *obj = static_cast<ITrackChannelLink*>(linkPart);
        addRef();
        return kResultOk;
    }
    return PLUXChannel::queryInterface(iid, obj);
}

//------------------------------------------------------------------------------------------------
// Values and messages

void PLUXAudioChannel::notify(CmObject* sender, int32 message) {
    if (message == UValue::kChanged && sender) {
        if (sender == getTitleValue() || sender == getMixerIndexValue()) {
            if (const char16* text = getTitle()) setRecordName(String(text));
        } else if (UValue* value = UValue::cast(sender);
                   value && value == getValueById(IMixerChannel::kRecordEnableTag)) {
            // Record enable: a disabled value cannot be switched on; else the recorder prepares
            // or discards the file and queues starts and stops.
            if (!value->plugIsEnabled() && value->getValue() >= 1) {
                value->setValue(0);
                return;
            }
            if (PLUXRecorder* recorder = PLUXRecorder::instance())
                recorder->onRecordEnableChanged(this);
            else
                setValueQuietly(value, 0);
            // The mixer's record-enable summaries follow at its next idle.
            if (PLUXMixerDevice* mixer = mixerOf()) {
                mixer->setRecountPending();
                // Constrained delay compensation suspends inserts of recording channels only:
                // the process lists are built anew.
                UValue* constrained = mixer->getDelayCompConstrainedValue();
                PluxProcessChannel* unit = getProcessChannel();
                PluxProcessRoot* root = unit ? unit->getProcessRoot() : nullptr;
                if (constrained && constrained->getValue() == 1 && root) root->requestRebuild();
            }
        }
    }
    PLUXChannel::notify(sender, message);
}

int32 PLUXAudioChannel::handleMessage(FMessage* message) {
    if (!message) return PLUXChannel::handleMessage(message);
    if (message->isMessage(IMainLoop::kIdleMessage)) {
        // The take collector changes the project: it hears from the writer thread only here and
        // at the stop, on the main thread.
        tellTakeCollector();
        ITakeCollector* collector = nullptr;
        {
            FLockGuard guard(recordLock);
            if (isRecording() && takeCollector) {
                collector = takeCollector;
                collector->addRef();
            }
        }
        if (collector) {
            collector->recordRelocated();
            collector->release();
            // Where the take belongs, for the take journal (the model is read here only).
            refreshRecordOrigin();
        }
        return 1;
    }
    if (message->isMessage(kSetupBuffersMessage)) {
        setupBuffers(static_cast<int32>(message->getInt(kSetupBuffersChannelsKey)), -1);
        return 1;
    }
    if (message->isMessage("Set Record Folder")) {
        setExternalRecordFolder(FNPath::fromUnknown(message->getUnknown("Path")));
        return 1;
    }
    if (message->isMessage("Has Extern Record Folder")) return externalRecordFolder ? 1 : 0;
    if (message->isMessage("Connect Default Input")) {
        if (inputBusArrangementType >= 0) {
            connectDefaultInput(ASpeakerArrangement(inputBusArrangementType));
        } else if (PluxOpTrack* track = getTrackOperator()) {
            if (const ASpeakerArrangement* speakers = track->getInputArrangement(0)) {
                const ASpeakerArrangement wanted(*speakers);
                connectDefaultInput(wanted);
            }
        }
        return 1;
    }
    return PLUXChannel::handleMessage(message);
}

//------------------------------------------------------------------------------------------------
// Engine side and input

PluxOperator* PLUXAudioChannel::createSourceOperator() {
    return new PluxOpTrack(String(PluxOpTrack::kTrackOperatorName), getTrackPlayer(), nullptr);
}

PluxOpTrack* PLUXAudioChannel::getTrackOperator() const {
    PluxOperator* source = getSourceOperator();
    return source && source->isTypeOf("PluxOpTrack") ? static_cast<PluxOpTrack*>(source) : nullptr;
}

void PLUXAudioChannel::setInputBusOperator(PluxOpBus* bus) {
    PluxOpRecorder* recorder = asRecorder(bus);
    PluxProcessRoot* root = PluxProcessRoot::instance();
    if (root) root->suspend();
    resumeEngineLater later;
    PluxOpTrack* track = getTrackOperator();
    if (track) {
        if (recorder && recorder != track->getMonitorSource())
            if (const ASpeakerArrangement* speakers = recorder->getOutputArrangement(0))
                track->setArrangements(*speakers, *speakers);
        track->setMonitorSource(recorder);
    }
    const bool changed = recorder != recorderBus;
    // A take keeps reading only the ring it began on.
    if (changed) leaveRing();
    if (recorder) recorder->addRef();
    if (recorderBus) recorderBus->release();
    recorderBus = recorder;
    if (changed && recorder && isRecording()) joinRing();
    PLUXChannel::setInputBusOperator(recorder);

    UValue* recordEnable = getValueById(IMixerChannel::kRecordEnableTag);
    UValue* monitor = getValueById(IMixerChannel::kMonitorTag);
    if (recorder) {
        // The file's channel count follows the bus.
        if (changed) renewPreparedFileUnlessRecording();
        if (recordEnable) recordEnable->plugSetEnabled(true);
        if (monitor) monitor->plugSetEnabled(true);
    } else {
        clearAudioFlags(kInputMonitoring);
        setValueQuietly(getMonitorModeValue(), 0);
        if (monitor) {
            setValueQuietly(monitor, 0);
            monitor->plugSetEnabled(false);
        }
        if (recordEnable) {
            setValueQuietly(recordEnable, 0);
            recordEnable->plugSetEnabled(false);
        }
    }
}

void PLUXAudioChannel::updateSpeakerNames() {
    PLUXChannel::updateSpeakerNames();
    PluxOpTrack* track = getTrackOperator();
    const ASpeakerArrangement* played = track ? track->getOutputArrangement(0) : nullptr;
    if (IChannelPanner* pan = getPanner(); pan && played) pan->setSpeakerArrangement(*played);
}

bool PLUXAudioChannel::setMonitoring(bool on) {
    if (on)
        setAudioFlags(kInputMonitoring);
    else
        clearAudioFlags(kInputMonitoring);
    setValueQuietly(getMonitorModeValue(), on ? 1 : 0);
    setValueQuietly(getValueById(IMixerChannel::kMonitorTag), on ? 1 : 0);
    PluxOpTrack* track = getTrackOperator();
    if (!track) return false;
    PLUXMixerDevice* mixer = mixerOf();
    PluxDirectMonitoringRoot* direct = mixer ? mixer->getDirectMonitoringRoot() : nullptr;
    PluxDirectMonitoringManager* manager = direct ? direct->getManager() : nullptr;
    if (manager && getMainNode()) {
        // Direct monitoring: the interface passes the input, so the software monitor signal
        // stays blocked; the manager switches the track when the gains it queued are applied.
        track->setMonitorBlocked(true);
        manager->setNativeMonitoring(track, on);
    } else {
        // Software monitoring: the track operator passes the recorder bus's signal.
        track->setMonitorBlocked(false);
        track->setMonitoring(on);
    }
    return true;
}

namespace {

// The input is the bus of a bus recorder.
bool isBusRecorderInput(PluxOpRecorder* bus) {
    return bus && bus->getBusType() == PluxOpBus::kProcessBusRecorderBus;
}

} // namespace

void PLUXAudioChannel::reapplyEngineState() {
    if (isBusRecorderInput(recorderBus)) return;
    PLUXChannel::reapplyEngineState();
    setMonitoring(getMonitorMode() > 0);
}

void PLUXAudioChannel::createDirectMonitoring() {
    if (isBusRecorderInput(recorderBus)) return;
    PLUXChannel::createDirectMonitoring();
}

void PLUXAudioChannel::refreshDirectMonitoring() {
    if (isBusRecorderInput(recorderBus)) return;
    PLUXChannel::refreshDirectMonitoring();
}

const ASpeakerArrangement& PLUXAudioChannel::getInputArrangement() const {
    PluxOpTrack* track = getTrackOperator();
    const ASpeakerArrangement* speakers = track ? track->getInputArrangement(0) : nullptr;
    return speakers ? *speakers : PLUXChannel::getInputArrangement();
}

void PLUXAudioChannel::connectDefaultInput(const ASpeakerArrangement& arrangement) {
    // A choice the program makes, not a user edit.
    UValueEditSuppression programmatic;
    PLUXMixerDevice* mixer = mixerOf();
    PluxOpBus* chosen = nullptr;
    if (recorderBus && outputMatches(recorderBus, arrangement)) chosen = recorderBus;
    PluxOpRecorder* dflt = mixer ? asRecorder(mixer->peekDefaultInputBus()) : nullptr;
    if (!chosen && dflt && inputMatches(dflt, arrangement)) chosen = dflt;
    const PLUXBusCollection* busses = mixer ? &mixer->getBusCollection() : nullptr;
    constexpr uint32 kRecorderMask = 1u << PluxOpBus::kChannelRecorderBus;
    auto recorderAt = [&](int32 n) -> PluxOpRecorder* {
        const int32 id = busses ? busses->busIdAt(kRecorderMask, n) : 0;
        return id ? asRecorder(busses->findBusById(id)) : nullptr;
    };
    if (!chosen && busses) {
        for (int32 n = 0; !chosen; ++n) {
            PluxOpRecorder* bus = recorderAt(n);
            if (!bus) {
                if (!busses->busIdAt(kRecorderMask, n)) break;
                continue;
            }
            if (outputMatches(bus, arrangement)) chosen = bus;
        }
    }
    if (!chosen && dflt) {
        const ASpeakerArrangement* input = dflt->getInputArrangement(0);
        if (input && input->getSpeakerCount() == 1 && arrangement.getSpeakerCount() == 2) chosen = dflt;
    }
    if (!chosen && dflt)
        for (int32 i = 0; i < dflt->countChildBusses() && !chosen; ++i)
            if (outputMatches(dflt->getChildBus(i), arrangement)) chosen = dflt->getChildBus(i);
    if (!chosen && busses) {
        // The last input bus with a matching child supplies the choice.
        for (int32 n = 0; busses->busIdAt(kRecorderMask, n); ++n) {
            PluxOpRecorder* bus = recorderAt(n);
            if (!bus) continue;
            for (int32 i = 0; i < bus->countChildBusses(); ++i)
                if (outputMatches(bus->getChildBus(i), arrangement)) {
                    chosen = bus->getChildBus(i);
                    break;
                }
        }
    }
    getInputBusValue()->setValue(chosen ? chosen->getBusId() : PLUXBusValue::kNoBus);
}

bool PLUXAudioChannel::hasInput() const {
    return getSourceOperator() && getInputBusValue() && getInputBusValue()->getValue() != 0;
}

int32 PLUXAudioChannel::getMonitorMode() const {
    return getMonitorModeValue() ? getMonitorModeValue()->getValue() : 0;
}

bool PLUXAudioChannel::canRecord() const {
    PluxProcessChannel* unit = getProcessChannel();
    if (!unit || !unit->isActive()) return false;
    // The engine's mute (the mute value, or a solo elsewhere), not the value alone.
    if (trackMode == 2 && unit->isMuted()) return false;
    // A frozen channel plays its frozen rendering, not the track it would record into.
    return getFreezePlayer() == nullptr;
}

double PLUXAudioChannel::getSampleRate() const {
    PluxDeck* deck = PluxDeck::instance();
    return deck ? deck->getEffectiveSampleRate() : kNoDeviceSampleRate;
}

int32 PLUXAudioChannel::getInputLatency() const {
    PLUXMixerDevice* mixer = mixerOf();
    if (!mixer || !recorderBus) return 0;
    // The input channel whose recorder bus (or a child of it) is this channel's input.
    PLUXChannel* feeding = mixer->findChannelByBus(recorderBus, false);
    auto* input =
        feeding && feeding->isTypeOf("PLUXInputChannel") ? static_cast<PLUXInputChannel*>(feeding) : nullptr;
    PluxOpBus* deviceBus = input ? input->getDeviceBus() : nullptr;
    if (!deviceBus) return 0;
    // The device bus answers the input latency of the device behind its ports. That is the
    // device's input latency itself, so it is counted once: adding the device's figure as well
    // would place every take twice the latency too late.
    int64 latency = std::max(0, deviceBus->getLatencySamples());
    PluxDeck* deck = PluxDeck::instance();
    if (deck && deck->hasFlag(PluxDeck::kLatencyCompensation))
        if (PluxProcessChannel* unit = input->getProcessChannel()) latency += std::max(0, unit->getLatency());
    return static_cast<int32>(std::min<int64>(latency, INT32_MAX));
}

void PLUXAudioChannel::setTrackMode(int32 mode) {
    trackMode.store(mode, std::memory_order_relaxed);
}

void PLUXAudioChannel::setTrackSource(IAudioEventSource* source) {
    IAudioEventSource* old = trackSource.load(std::memory_order_relaxed);
    if (source == old) return;
    if (source) source->addRef();
    // The preload thread reads the source on its own: it sees the old one or the new one.
    trackSource.store(source, std::memory_order_release);
    if (old) old->release();
}

void PLUXAudioChannel::setTakeCollector(ITakeCollector* collector) {
    FLockGuard guard(recordLock);
    if (collector == takeCollector) return;
    if (collector) collector->addRef();
    if (takeCollector) takeCollector->release();
    takeCollector = collector;
}

bool PLUXAudioChannel::getTrackArrangement(ASpeakerArrangement* out) const {
    PluxOpTrack* track = getTrackOperator();
    const ASpeakerArrangement* speakers = track ? track->getOutputArrangement(0) : nullptr;
    if (!speakers) return false;
    if (out) *out = *speakers;
    return true;
}

//------------------------------------------------------------------------------------------------
// Record name and folder

void PLUXAudioChannel::setTitle(const char16* title) {
    PLUXChannel::setTitle(title);
    // A name given by the program (the track's rename) reaches no controller as an edit does.
    if (const char16* text = getTitle()) setRecordName(String(text));
}

void PLUXAudioChannel::setRecordName(const String& text) {
    std::u16string name(makeLegalRecordFileName(text).text16());
    if (name.size() > static_cast<size_t>(kRecordNameLength)) {
        name.resize(kRecordNameLength);
        // A character cut in half (the first unit of a pair) is no character of the name.
        if (name.back() >= 0xD800 && name.back() <= 0xDBFF) name.pop_back();
    }
    for (char16& c : name)
        if (c == u'.') c = u'_';
    String result;
    if (UIntValue* index = getMixerIndexValue(); index && index->plugIsEnabled()) {
        char prefix[24];
        std::snprintf(prefix, sizeof prefix, "%02d - ", static_cast<int>(getMixerIndex()));
        result.assign(prefix);
    }
    result.append(String(name.c_str()));
    if (result == recordName) return;
    recordName = result;
    renewPreparedFileUnlessRecording();
}

bool PLUXAudioChannel::setExternalRecordFolder(FNPath* path) {
    if (path && !path->isFolder()) return false;
    // The channel keeps a copy of its own: the caller's path may change or go.
    FNPath* copy = path ? static_cast<FNPath*>(path->clone()) : nullptr;
    if (externalRecordFolder) externalRecordFolder->release();
    externalRecordFolder = copy;
    renewPreparedFileUnlessRecording();
    if (PluxDeck* deck = PluxDeck::instance()) deck->notifyChangedLater(PluxDeck::kChangedRecordFolder);
    return true;
}

void PLUXAudioChannel::renewPreparedFileUnlessRecording() {
    if (!isRecording() && hasRecordFile()) renewRecordFile();
}
