/*
 * Connects an audio track to its mixer channel and keeps the queue of segments that plays in step
 * with the edited events. A finished update reaches the event, which asks its track to rebuild;
 * the track collects a new queue, swaps it in under the lock and raises changeCount, by which
 * readers tell that their cached segment is stale. Track and event point at each other, so code
 * that changes an event's track has to move the track's owner event as well. Recording calls go on
 * to the recorder, and the queue is rebuilt when a take finishes. Names travel both ways between
 * event and channel, and equality tests end the round trip.
 */
#include "sequencer/model/audio/maudiotrack.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/base/strings/fstring.h"
#include "sequencer/base/threads/flock.h"
#include "sequencer/foundation/archives/cmarchive.h"
#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/foundation/streams/fstream.h"
#include "sequencer/mixer/devices/pdeviceconnection.h"
#include "sequencer/mixer/devices/pdevicenode.h"
#include "sequencer/mixer/devices/peventqueue.h"
#include "sequencer/mixer/studio/psolomanager.h"
#include "sequencer/model/audio/functions/mfadeupkeep.h"
#include "sequencer/model/audio/maudiocollector.h"
#include "sequencer/model/audio/maudiotrackpreferences.h"
#include "sequencer/model/audio/maudiotrackrecordhost.h"
#include "sequencer/model/audio/mautofadesetting.h"
#include "sequencer/model/audio/mtakerecorder.h"
#include "sequencer/model/audio/paudiosegment.h"
#include "sequencer/model/edit/commands/mpropertycommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/ieventobject.h"
#include "sequencer/model/edit/nodes/maccessor.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/edit/nodes/mlistnode.h"
#include "sequencer/model/project/imixerchannel.h"
#include "sequencer/model/project/mcopymodeflags.h"
#include "sequencer/model/project/mlanenode.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/values/ustringvalue.h"
#include "sequencer/ui/values/uvalue.h"

#include <cmath>

CMOBJECT_REGISTER(MAudioTrack, MTrack, 0)
CMOBJECT_REGISTER(MAudioTrackEvent, MTrackEvent, 1)

namespace {

// Archives of older versions name audio tracks "MAudioTrackFolder": such an event is an audio
// track event marked for the folder import.
FUnknown* newFolderImport() {
    auto* event = new MAudioTrackEvent;
    event->setAttributeInt(MAudioTrackEvent::kFolderImportKey, 1);
    // The cast through FObject fixes which base the FUnknown pointer comes from, whatever
    // interfaces the class adds beside it.
    return static_cast<FObject*>(event);
}

MetaClass folderImportClass("MAudioTrackFolder", &newFolderImport, nullptr, nullptr, 0);

} // namespace

namespace {

// While this is null, setConnectionSpeakers leaves the connection as it is.
MAudioTrack::SpeakerMaker gSpeakerMaker = nullptr;

MAudioTrack* castToAudioTrack(MTrack* track) {
    return track && track->isTypeOf("MAudioTrack") ? static_cast<MAudioTrack*>(track) : nullptr;
}

} // namespace

//------------------------------------------------------------------------------------------------
// MAudioTrack

MAudioTrack::MAudioTrack() : recorder(new MTakeRecorder), recordHost(new MAudioTrackRecordHost(*this)) {
    recorder->setHost(recordHost);
}

MAudioTrack::MAudioTrack(MRoot* owner, const PDeviceConnection& record)
    : MTrack(owner, record), recorder(new MTakeRecorder), recordHost(new MAudioTrackRecordHost(*this)) {
    recorder->setHost(recordHost);
}

// The copy gets its own recorder and host, because the destructor deletes both; sharing them would
// delete them twice. A take running in the other track is not carried over. The owner event is
// copied as a plain pointer and stays the other track's event until setOwnerEvent is called.
MAudioTrack::MAudioTrack(const MAudioTrack& other)
    : MTrack(other), IAudioEventSource(), ITakeCollector(), PSoloClient(other), trackFlags(other.trackFlags),
      ownerEvent(other.ownerEvent), changeCount(other.changeCount), recorder(new MTakeRecorder),
      recordHost(new MAudioTrackRecordHost(*this)) {
    recorder->setHost(recordHost);
}

MAudioTrack::~MAudioTrack() {
    // The recorder goes first: it was given the host through setHost and must not outlive it.
    delete recorder;
    delete recordHost;
}

tresult MAudioTrack::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAudioEventSource::iid) {
        // A successful query hands out one reference, which the caller releases. The cast to the
        // interface matters, since that base may lie at another address than the object itself.
        addRef();
        *obj = static_cast<IAudioEventSource*>(this);
        return kResultOk;
    }
    if (iid == ITakeCollector::iid) {
        addRef();
        *obj = static_cast<ITakeCollector*>(this);
        return kResultOk;
    }
    return MTrack::queryInterface(iid, obj);
}

// The stored bits are placed differently from those in memory: kFlag0 with kFlag3 gives 4 + 16 =
// 20. Bit 0 is never set here, which keeps it free for the meaning it has in older words.
int16 MAudioTrack::flagsToStored(uint32 flags) {
    int16 stored = 0;
    if (flags & kFlag2) stored |= 2;
    if (flags & kFlag0) stored |= 4;
    if (flags & kFlag4) stored |= 8;
    if (flags & kFlag3) stored |= 16;
    return stored;
}

// The reverse of flagsToStored. Bits other than these four are ignored, so save's marker and an
// older word's bit 0 need no masking: 21 reads as 20 does, kFlag0 with kFlag3.
uint32 MAudioTrack::flagsFromStored(int32 stored) {
    uint32 flags = 0;
    if (stored & 2) flags |= kFlag2;
    if (stored & 4) flags |= kFlag0;
    if (stored & 8) flags |= kFlag4;
    if (stored & 16) flags |= kFlag3;
    return flags;
}

bool MAudioTrack::storeAttributes(FAttributes& attributes) {
    if (!MTrack::storeAttributes(attributes)) return false;
    // restoreAttributes tests the same bit, so a transfer that leaves the flags out also leaves
    // the receiving track's flags alone.
    if (!(CopyModeFlags::partialStore & kTransferSkipsFlags))
        attributes.setInt(kTrackFlagsKey, flagsToStored(trackFlags));
    return true;
}

bool MAudioTrack::restoreAttributes(FAttributes& attributes) {
    if (!MTrack::restoreAttributes(attributes)) return false;
    int32 stored = 0;
    // A missing attribute changes nothing. When it is there, the four stored flags are replaced
    // and the other bits of trackFlags are kept.
    if (!(CopyModeFlags::partialStore & kTransferSkipsFlags) && attributes.getInt(kTrackFlagsKey, stored))
        trackFlags = (trackFlags & ~uint32(kFlag0 | kFlag2 | kFlag3 | kFlag4)) | flagsFromStored(stored);
    return true;
}

bool MAudioTrack::save(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !MTrack::save(archive)) return false;
    // The word follows the base class's data, and load has to read it in that order. The marker is
    // added here and not in flagsToStored, so the attribute value goes without it.
    return stream->writeInt16(int16(flagsToStored(trackFlags) | kFlagsWordMarker)) &&
           archive.checkStream() == 0;
}

bool MAudioTrack::load(CmArchive& archive) {
    FStream* stream = archive.getStream();
    if (!stream || !MTrack::load(archive)) return false;
    int16 word = 0;
    if (!stream->readInt16(word)) {
        archive.setError(CmArchive::kStreamError, "MAudioTrack");
        return false;
    }
    // A word without the marker comes from an older layout, whose bit 0 named the channel
    // layout (mono or stereo): the channel is set up from a layout of that code. The flag bits
    // read the same in both layouts.
    if (!(word & kFlagsWordMarker)) {
        // An unmarked word of 5 gives layout code 1 here and, further down, kFlag0 from its bit 4.
        olderLayoutCode = word & 1;
        // A channel setup the connection already read is fuller than the word's layout: kept.
        if (!getConnection().getObject()) setConnectionSpeakers(olderLayoutCode, 0);
    }
    // Unlike restoreAttributes, this replaces the whole set: bits that have no stored form are
    // cleared.
    trackFlags = flagsFromStored(word);
    return archive.checkStream() == 0;
}

int32 MAudioTrack::handleMessage(FMessage* message) {
    if (!message) return 0;
    // A running take is finished before the track goes on under the changed domain. The message
    // ends here and does not reach the base class.
    if (message->isMessage(MNodeDomainCommand::kDomainChanged)) {
        if (recorder->isRecording()) finishRecording(nullptr);
        return 1;
    }
    // The channel answers both record folder messages; -1 tells the sender that no channel is
    // connected.
    if (message->isMessage("Set Record Folder") || message->isMessage("Has Extern Record Folder")) {
        PDeviceNode* channel = getConnectedObject();
        return channel ? channel->handleMessage(message) : -1;
    }
    return MTrack::handleMessage(message);
}

ITrackChannelLink* MAudioTrack::getChannelLink() const {
    PDeviceNode* channel = getConnectedObject();
    if (!channel) return nullptr;
    void* link = nullptr;
    if (channel->queryInterface(ITrackChannelLink::iid, &link) != kResultOk || !link) return nullptr;
    // Borrowed: the channel lives while it is connected.
    auto* answer = static_cast<ITrackChannelLink*>(link);
    // Gives back the reference that queryInterface added. Callers must not release the link, nor
    // keep it beyond the connection.
    answer->release();
    return answer;
}

// Switching off passes null for both roles, so the channel is not left with pointers to a track
// that has been deactivated. A channel without the link interface is passed over.
void MAudioTrack::linkChannel(bool on) {
    ITrackChannelLink* link = getChannelLink();
    if (!link) return;
    link->setTakeCollector(on ? static_cast<ITakeCollector*>(this) : nullptr);
    link->setTrackSource(on ? static_cast<IAudioEventSource*>(this) : nullptr);
}

PSoloClient* MAudioTrack::getChannelSolo() const {
    // A cast across to a second base, which needs the run-time check. It gives null both without a
    // channel and for a channel that is no solo client.
    return dynamic_cast<PSoloClient*>(getConnectedObject());
}

bool MAudioTrack::activate() {
    if (!MTrack::activate()) return false;
    linkChannel(true);
    // The channel the track now plays through is named like the track; from now on a rename in
    // the mixer comes back to the track.
    if (ownerEvent) {
        // At activation the track's name wins: it is written to the channel before the event
        // starts listening for title changes.
        ownerEvent->nameChannel();
        ownerEvent->followChannelName(true);
    }
    if (PSoloClient* channel = getChannelSolo()) PSoloClient::joinGroup(channel, this);
    if (PSoloManager* solo = PSoloManager::instance()) solo->addParticipant(this);
    playDataChanged(0.0, 0.0);
    return true;
}

bool MAudioTrack::deactivate() {
    if (!isActive()) return false;
    // A take still running keeps what it recorded.
    if (recorder->isRecording()) finishRecording(nullptr);
    if (ownerEvent) ownerEvent->followChannelName(false);
    // From here on the steps of activate are taken back, with the base class last as it was first
    // there. The take was finished earlier because finishRecording still reaches the channel
    // through its link.
    if (PSoloManager* solo = PSoloManager::peekInstance()) solo->removeParticipant(this);
    linkChannel(false);
    if (PSoloClient* channel = getChannelSolo()) channel->leaveGroup(this);
    return MTrack::deactivate();
}

bool MAudioTrack::applyMute(bool muted) {
    notifyChangedLater(1);
    return muted;
}

bool MAudioTrack::applySolo(bool soloed) {
    notifyChangedLater(1);
    return soloed;
}

bool MAudioTrack::setMixerIndex(int32 index) {
    MTrack::setMixerIndex(index);
    return true;
}

// The queue is rebuilt whole whatever the range is; from and to only go on to the channel. The
// swap comes before invalidatePlayback, so a reader that reacts to the call finds the new
// segments.
void MAudioTrack::playDataChanged(double from, double to) {
    rebuildPlayData();
    if (ITrackChannelLink* link = getChannelLink()) link->invalidatePlayback(true, from, to);
}

void MAudioTrack::setLoopRange(double start, double end) {
    // Written as a negated comparison so that an empty range, a reversed one and a NaN bound all
    // return here.
    if (!(end > start)) return;
    // A pending update, or the end of the running take, will rebuild the queue anyway; collecting
    // now would do the work twice.
    if (ownerEvent && ownerEvent->rebuildsAtDelivery()) return;
    playDataChanged(start, end);
}

void MAudioTrack::rebuildPlayData() {
    // The new queue is built without the lock; the swap under it is all the engine's reader
    // waits for. The old segments go with the local queue, after the lock is left.
    PEventQueue fresh;
    // Without an owner event, or when muted, fresh stays empty, and swapping it in takes the old
    // segments out of play.
    if (ownerEvent && !MTrack::isMuted()) {
        MAudioCollector collector(MAudioCollector::kRestrictedPlayback);
        // Of a track with an active lane only that lane plays.
        if (MLaneNode* lanes = laneNodeOf(ownerEvent)) collector.setFilter(lanes->getActiveLaneFilter());
        collector.collectTrack(ownerEvent, fresh, ownerEvent->getDelay());
        collector.finish();
    }
    // Declared after fresh and therefore destroyed before it: the lock is released first, and only
    // then are the old segments freed.
    FLockGuard guard(getLock());
    getQueue().swap(fresh);
    // Raised under the same lock as the swap, so no reader that holds the lock can pair the new
    // queue with the old count.
    changeCount++;
}

bool MAudioTrack::setChannelCount(int32 count) {
    // The count can be chosen only while no channel is connected; zero and negative counts are
    // refused.
    if (getConnectedObject() || count <= 0) return false;
    requestedChannels = count;
    setConnectionSpeakers(-1, count);
    return true;
}

void MAudioTrack::setSpeakerMaker(SpeakerMaker maker) {
    gSpeakerMaker = maker;
}

// Callers give one of the two values: load passes a layout code with count 0, setChannelCount
// passes code -1 with a count, so a count of 6 arrives as (-1, 6).
void MAudioTrack::setConnectionSpeakers(int32 layoutCode, int32 channelCount) {
    CmObject* speakers = gSpeakerMaker ? gSpeakerMaker(layoutCode, channelCount) : nullptr;
    if (!speakers) return;
    // The connection is changed through a copy that is set back whole, which keeps its other
    // fields.
    PDeviceConnection record(getConnection());
    record.setObject(speakers);
    speakers->release();
    setConnection(record);
}

PAudioSegment* MAudioTrack::getEventAt(double time, AudioEventCache& cache) {
    FLockGuard guard(getLock());
    // hasEntry tells a remembered null, meaning no segment, from a cache that holds no answer. A
    // hit does not look at time, and this method writes only changeCount: entry and hasEntry are
    // the caller's to maintain.
    if (cache.changeCount == changeCount && cache.hasEntry) {
        if (cache.entry) cache.entry->addRef();
        return cache.entry;
    }
    cache.changeCount = changeCount;
    for (PEvent* event = getQueue().first(); event; event = event->nextEvent()) {
        // Only the end is compared. With segments ending at 2.0 and 5.0, a time of 2.0 gives the
        // first and 3.0 the second, even if the second starts later than 3.0.
        if (event->getEnd() >= time && event->isTypeOf("PAudioSegment")) {
            // Taken while the lock is held: otherwise a rebuild on another thread could free the
            // segment before the caller has its reference.
            event->addRef();
            return static_cast<PAudioSegment*>(event);
        }
    }
    return nullptr;
}

void MAudioTrack::getChangeCount(int32& reserved, int32& count) {
    FLockGuard guard(getLock());
    reserved = 0;
    count = changeCount;
}

bool MAudioTrack::startRecording(PAudioSegment* take) {
    return recorder->startRecording(take);
}

bool MAudioTrack::shiftRecording(double seconds) {
    return recorder->shiftRecording(seconds);
}

bool MAudioTrack::recordedAudio(const float* samples, int32 frameCount) {
    return recorder->recordedAudio(samples, frameCount);
}

bool MAudioTrack::recordRelocated() {
    return recorder->recordRelocated();
}

bool MAudioTrack::finishRecording(PAudioSegment* take) {
    // When the recorder refuses, the play data stays. Otherwise the rebuild is needed here,
    // because updates delivered during the take left the queue alone.
    if (!recorder->finishRecording(take)) return false;
    // The take's events play from now on.
    playDataChanged(0.0, 0.0);
    return true;
}

//------------------------------------------------------------------------------------------------
// MAudioTrackEvent

MAudioTrackEvent::MAudioTrackEvent() {
    setTrackFlags(getTrackFlags() | kAudioTrackFlag);
}

MAudioTrackEvent::MAudioTrackEvent(MDataNode* node, MAudioTrack* track) : MTrackEvent(node, track) {
    setTrackFlags(getTrackFlags() | kAudioTrackFlag);
    if (track) track->setOwnerEvent(this);
}

// The fade setting is cloned because either event releases its own. Nothing here makes the copy
// the owner event of the track; setTrack, load or restoreAttributes does that.
MAudioTrackEvent::MAudioTrackEvent(const MAudioTrackEvent& other)
    : MTrackEvent(other), legacyDelay(other.legacyDelay) {
    if (other.autoFadeSetting)
        autoFadeSetting = static_cast<MAutoFadeSetting*>(other.autoFadeSetting->clone());
}

MAudioTrackEvent::~MAudioTrackEvent() {
    // Removes this event from the title value's dependents, which would otherwise go on notifying
    // a destroyed object.
    followChannelName(false);
    // Cleared only if it still points here, since another event may have become the owner of the
    // same track.
    if (MAudioTrack* track = getAudioTrack(); track && track->getOwnerEvent() == this)
        track->setOwnerEvent(nullptr);
    if (autoFadeSetting) autoFadeSetting->release();
}

MAudioTrackEvent* MAudioTrackEvent::create(MRoot* root, const PDeviceConnection& connection,
                                           const char16* name) {
    auto* node = new MListNode(name ? name : u"Audio");
    auto* track = new MAudioTrack(root, connection);
    auto* event = new MAudioTrackEvent(node, track);
    // The event holds track and node itself by now, so the creating references are given back. The
    // caller receives the event with one reference.
    track->release();
    node->release();
    return event;
}

CmObject* MAudioTrackEvent::clone() const {
    return new MAudioTrackEvent(*this);
}

tresult MAudioTrackEvent::queryInterface(const TUID& iid, void** obj) {
    if (iid == IAudioTrackRecordInfo::iid) {
        addRef();
        *obj = static_cast<IAudioTrackRecordInfo*>(this);
        return kResultOk;
    }
    return MTrackEvent::queryInterface(iid, obj);
}

bool MAudioTrackEvent::setChannelCount(int32 count) {
    MAudioTrack* track = getAudioTrack();
    return track && track->setChannelCount(count);
}

FUnknown* MAudioTrackEvent::getLastRecording(bool onlyIfPresent) {
    MAudioTrack* track = getAudioTrack();
    MEvent* last = track ? track->getRecorder().getLastRecordedEvent() : nullptr;
    if (!last) return nullptr;
    // With onlyIfPresent, a recorded event that is no longer in this event's node, after an undo
    // for instance, counts as no recording.
    if (onlyIfPresent) {
        MDataNode* node = getDataNode();
        bool present = false;
        if (MAccessor* accessor = node ? node->newAccessor(MDataNode::kUnlocked) : nullptr) {
            present = accessor->contains(last);
            accessor->release();
        }
        if (!present) return nullptr;
    }
    void* answer = nullptr;
    if (last->queryInterface(IEventObject::iid, &answer) != kResultOk) return nullptr;
    // The reference that queryInterface added passes to the caller.
    return static_cast<FUnknown*>(answer);
}

MAudioTrack* MAudioTrackEvent::getAudioTrack() const {
    return castToAudioTrack(getTrack());
}

bool MAudioTrackEvent::setTrack(MTrack* track) {
    MAudioTrack* old = getAudioTrack();
    if (!MTrackEvent::setTrack(track)) return false;
    if (old && old != getAudioTrack() && old->getOwnerEvent() == this) old->setOwnerEvent(nullptr);
    // This also runs when the same track is set again, which makes this event its owner once more.
    if (MAudioTrack* audio = getAudioTrack()) audio->setOwnerEvent(this);
    return true;
}

namespace {
// The node changes that call for a new play queue. rebuildsAtDelivery and handleMessage must test
// the same mask: if they differed, setLoopRange could skip its rebuild for one that never comes.
constexpr uint32 kAudioTrackEventChanges = MDataNode::UpdateContent | MDataNode::UpdateEvents;
} // namespace

bool MAudioTrackEvent::rebuildsAtDelivery() const {
    MDataNode* node = getDataNode();
    MAudioTrack* track = getAudioTrack();
    if (!node || !track || node->getPrimaryUser() != this) return false;
    if ((node->getUpdateFlags() & kAudioTrackEventChanges) == 0) return false;
    // A recording track counts too: the update itself does not rebuild then, but finishRecording
    // does.
    return track->isActive() || track->getRecorder().isRecording();
}

int32 MAudioTrackEvent::handleMessage(FMessage* message) {
    // This is the delivery that rebuildsAtDelivery foretells. Updates of other nodes are left out,
    // and the message still goes on to the base class.
    if (message && message->isMessage(kUpdateDone)) {
        MDataNode* node = getDataNode();
        MAudioTrack* track = getAudioTrack();
        // While the track records, its take's event grows at every idle step: the play data
        // stays (the take's event would not play anyway) and the finish rebuilds it.
        if (node && track && track->isActive() && !track->getRecorder().isRecording() &&
            message->getObject(MTrackEvent::kNodeAttribute) == node &&
            (node->getUpdateFlags() & kAudioTrackEventChanges) != 0)
            track->playDataChanged(0.0, 0.0);
    }
    if (message && message->isMessage(kTestConstraints)) {
        // After an edit the fades and crossfade links of the track's events are put right; the
        // corrections join the edit's action.
        CmObject* object = message->getObject(GAction::kActionAttribute);
        MDataNode* node = getDataNode();
        // Without a GAction in the message nothing is corrected, as the corrections would have no
        // action to join.
        if (object && object->isTypeOf("GAction") && node)
            if (MContext* context = MContext::createForNode(node)) {
                AudioEditFunctions::checkFadeConstraints(context, static_cast<GAction*>(object), node);
                context->release();
            }
    }
    return MTrackEvent::handleMessage(message);
}

void MAudioTrackEvent::setName(const char16* name) {
    MTrackEvent::setName(name);
    nameChannel();
}

void MAudioTrackEvent::nameChannel() {
    MTrack* track = getTrack();
    PDeviceNode* channel = track ? track->getConnectedObject() : nullptr;
    if (!channel) return;
    const char16* own = getName();
    // An empty name is not passed on, so the channel keeps the one it has.
    if (!own || !own[0]) return;
    const String wanted(own);
    const char8* current = channel->getName();
    // The channel keeps an 8-bit name and a 16-bit title. Each is written only when it differs,
    // which spares needless notifications and stops the exchange with notify.
    if (!current || wanted != String(current)) channel->setName(wanted.text8());
    // The title is the channel's name value: the mixer shows it and the record files carry it.
    const char16* title = channel->getTitle();
    if (!title || wanted != ConstString(title)) channel->setTitle(wanted.text16());
}

void MAudioTrackEvent::followChannelName(bool on) {
    MTrack* track = on ? getTrack() : nullptr;
    PDeviceNode* channel = track ? track->getConnectedObject() : nullptr;
    UStringValue* wanted = channel ? channel->getTitleValue() : nullptr;
    // Keeps a repeated call from registering twice. With on false, wanted is null and the code
    // below only lets go of the old value.
    if (wanted == followedChannelName) return;
    if (followedChannelName) {
        followedChannelName->removeDependent(this);
        followedChannelName->release();
    }
    followedChannelName = wanted;
    if (followedChannelName) {
        // The reference keeps the value alive until removeDependent has been called on it, even if
        // the channel drops it earlier.
        followedChannelName->addRef();
        followedChannelName->addDependent(this);
    }
}

void MAudioTrackEvent::notify(CmObject* sender, int32 message) {
    if (sender && sender == followedChannelName) {
        if (message == UValue::kDestroyed) {
            followChannelName(false);
        } else if (message == UValue::kChanged) {
            const String& title = followedChannelName->getString();
            const char16* own = getName();
            // setName leads through nameChannel back to the channel, so a copy is passed in case
            // the string behind title changes meanwhile. After a mixer rename to "Bass" the event
            // takes that name, and nameChannel then finds the title equal and does not write it.
            if (!title.isEmpty() && (!own || title != ConstString(own))) setName(String(title).text16());
        }
        return;
    }
    MTrackEvent::notify(sender, message);
}

FObject* MAudioTrackEvent::getSoloClient() const {
    return getAudioTrack();
}

bool MAudioTrackEvent::recordFollowsSelection() const {
    return AudioTrackPreferences::recordOnSelection();
}

int32 MAudioTrackEvent::getRecordState() const {
    MTrack* track = getTrack();
    PDeviceNode* channel = track ? track->getConnectedObject() : nullptr;
    UValue* state = channel ? channel->getParameterValue(IMixerChannel::kStreamCountTag) : nullptr;
    // 2 is the answer when there is no channel or it lacks this value.
    return state ? state->getValue() : 2;
}

// The event's own setting comes before the one of the project root. The pointer is borrowed, and
// null when neither exists.
MAutoFadeSetting* MAudioTrackEvent::getAutoFadeSetting() const {
    if (autoFadeSetting) return autoFadeSetting;
    MRoot* root = getRoot();
    return root ? root->getAutoFadeSettings() : nullptr;
}

// Takes over the caller's reference without adding one, which is why a fresh clone can be passed
// directly. Passing the present setting again does not release it.
void MAudioTrackEvent::setAutoFadeSetting(MAutoFadeSetting* setting) {
    if (autoFadeSetting && autoFadeSetting != setting) autoFadeSetting->release();
    autoFadeSetting = setting;
}

bool MAudioTrackEvent::storeAttributes(FAttributes& attributes) {
    if (!MTrackEvent::storeAttributes(attributes)) return false;
    // Only a setting of its own is stored; an event that uses the root's writes no attribute.
    if (autoFadeSetting && !(CopyModeFlags::partialStore & kTransferSkipsAutoFades))
        attributes.setObject("Autofade Settings", autoFadeSetting, false);
    return true;
}

void MAudioTrackEvent::leaveTrack() {
    // A restore may replace the connection; the track it had must not point back here.
    if (MAudioTrack* old = getAudioTrack(); old && old->getOwnerEvent() == this) old->setOwnerEvent(nullptr);
}

bool MAudioTrackEvent::restoreAttributes(FAttributes& attributes) {
    // Must come before the base class restores: afterwards getAudioTrack may already answer
    // another track, and the old one could not be reached.
    leaveTrack();
    const bool restored = MTrackEvent::restoreAttributes(attributes);
    // Done before the result is tested, so that after a failed restore the track the event has
    // still points back to it.
    if (MAudioTrack* track = getAudioTrack()) track->setOwnerEvent(this);
    if (!restored) return false;
    if (!(CopyModeFlags::partialStore & kTransferSkipsAutoFades)) {
        // Without the attribute the present setting stays. getObject's reference is released
        // below, and the clone brings the one that setAutoFadeSetting takes over.
        if (CmObject* object = attributes.getObject("Autofade Settings")) {
            if (object->isTypeOf("MAutoFadeSetting"))
                setAutoFadeSetting(static_cast<MAutoFadeSetting*>(object->clone()));
            object->release();
        }
    }
    return true;
}

bool MAudioTrackEvent::save(CmArchive& archive) {
    if (!MTrackEvent::save(archive)) return false;
    return archive.writeObject(autoFadeSetting) && archive.checkStream() == 0;
}

bool MAudioTrackEvent::load(CmArchive& archive) {
    leaveTrack();
    const bool loaded = MTrackEvent::load(archive);
    if (MAudioTrack* track = getAudioTrack()) track->setOwnerEvent(this);
    if (!loaded) return false;
    const int32 version = archive.getVersion();
    // From version 1 on, the setting follows the base data. A null object with status 0 means the
    // event had none of its own; with another status the read failed.
    if (version >= 1) {
        setAutoFadeSetting(nullptr);
        if (CmObject* object = archive.readObject("MAutoFadeSetting")) {
            // A forged class name may make anything: only a setting is kept.
            if (!object->isTypeOf("MAutoFadeSetting")) {
                object->release();
                archive.setError(CmArchive::kObjectError, "MAudioTrackEvent");
                return false;
            }
            // Keeps readObject's reference as the event's own, so none is added or released.
            autoFadeSetting = static_cast<MAutoFadeSetting*>(object);
        } else if (archive.getStatus() != 0) {
            return false;
        }
    }
    // A delay of an old archive becomes the track's delay, counted the other way.
    if (legacyDelay != 0.0 && std::isfinite(legacyDelay)) setDelay(-legacyDelay);
    // An old delay of 0.5 has now become setDelay(-0.5). Clearing it keeps it from being applied
    // again, and one that is not finite is dropped.
    legacyDelay = 0.0;
    // newFolderImport sets this marker. The adoption waits until the event's own data is read,
    // because it searches the node that came with it.
    if (FIntIDAttribute* marker = findAttribute(kFolderImportKey); marker && marker->getInt() == 1)
        adoptFolderChild(archive);
    return archive.checkStream() == 0;
}

void MAudioTrackEvent::adoptFolderChild(CmArchive& archive) {
    // An older audio folder kept its one audio track as a child: among the first two events of
    // the folder's node, the first audio track event gives this event its track and its node.
    MDataNode* folderNode = getDataNode();
    if (!folderNode) return;
    MAudioTrackEvent* child = nullptr;
    if (MAccessor* accessor = folderNode->newAccessor(MDataNode::kUnlocked)) {
        accessor->first();
        for (int32 i = 0; i < 2 && !child; i++) {
            MEvent* event = accessor->next();
            if (!event) break;
            if (event != this && event->isTypeOf("MAudioTrackEvent"))
                child = static_cast<MAudioTrackEvent*>(event);
        }
        accessor->release();
    }
    if (!child) return;
    // The child stays alive until the archive goes, whatever the folder's node does with it.
    child->addRef();
    MTrack* track = child->getTrack();
    MDataNode* node = child->getDataNode();
    // Held before the child lets go: its references may be the last ones, and track or node would
    // be destroyed before this event has them.
    if (track) track->addRef();
    if (node) node->addRef();
    // The child is emptied first, which also clears it as the track's owner event before setTrack
    // below enters this one.
    child->setTrack(nullptr);
    child->setDataNode(nullptr);
    // setTrack takes over the reference; the track this event had is released.
    setTrack(track);
    setDataNode(node);
    // Unlike setTrack, setDataNode leaves the caller's reference with the caller, so it is
    // released here.
    if (node) node->release();
    // The archive takes over the reference and releases the child with itself.
    if (!archive.retainObject(child)) child->release();
}
