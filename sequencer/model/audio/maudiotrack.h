// The audio track of a project, in its two halves:
//
// - `MAudioTrack`, the track's connection to the engine (an `MTrack`): when it connects to its
//   mixer channel it hands the channel, through the channel's `ITrackChannelLink`, its event
//   source (the playback segments of the track, `IAudioEventSource`) and its take collector (the
//   recording of takes into the track, `ITakeCollector`, carried out by `MTakeRecorder`). It
//   rebuilds the playback queue when the track's events change and tells the channel where.
// - `MAudioTrackEvent`, the track's entry in the track list (an `MTrackEvent`): it holds the
//   events, the name, the track's own auto-fade setting and the delay read from old archives.
//
// Stored forms. `MAudioTrack`: after the `MTrack` part the "Flags" word (attributes; a 16-bit
// word with 0x20 in the binary form, class version 0). `MAudioTrackEvent`: after the
// `MTrackEvent` part "Autofade Settings" (attributes; only when present) or the setting as an
// archived object (binary, class version 1; version 0 has none).
//
// Threads: main thread, except the event source (the channel's preload thread; under the track
// lock) and the take collector (the channel's recording path; under the recorder lock).
#pragma once

#include "sequencer/mixer/studio/psoloclient.h"
#include "sequencer/model/audio/itrackchannellink.h"
#include "sequencer/model/project/mtrack.h"
#include "sequencer/model/project/mtrackevent.h"

class FLock;
class MAudioTrackEvent;
class MAutoFadeSetting;
class MAudioTrackRecordHost;
class MTakeRecorder;
class UStringValue;

class MAudioTrack : public MTrack, public IAudioEventSource, public ITakeCollector, public PSoloClient {
public:
    CMOBJECT_CLASS(MAudioTrack, MTrack)

    // The flag bits that are kept with the track (for its views); the track only keeps them.
    enum Flags : uint32 {
        kFlag0 = 0x01,
        kFlag2 = 0x04,
        kFlag3 = 0x08,
        kFlag4 = 0x10,
    };
    // Marks the binary flags word of the current layout.
    static constexpr uint16 kFlagsWordMarker = 0x20;
    // The track-transfer filter bit that skips the flags.
    static constexpr int32 kTransferSkipsFlags = 0x2000;

    MAudioTrack();
    MAudioTrack(MRoot* owner, const PDeviceConnection& record);
    // Copies the connection, the owner event, the change count and the flags; the copy has a
    // lock and a recorder of its own and records nothing: a take in progress belongs to the
    // track whose channel feeds it, and a copy sharing its events would finish it twice.
    MAudioTrack(const MAudioTrack& other);
    MAudioTrack& operator=(const MAudioTrack&) = delete;
    ~MAudioTrack() override;

    CmObject* clone() const override { return new MAudioTrack(*this); }

    // FUnknown: answers the event source and the take collector, else as `MTrack`.
    FOBJECT_DECLARE_UNKNOWN

    CMOBJECT_DECLARE_STORAGE_OPS
    // "Domain Changed" finishes a recording in progress (answers 1); "Set Record Folder" and
    // "Has Extern Record Folder" go to the mixer channel (-1 without one); else as `MTrack`.
    int32 handleMessage(FMessage* message) override;

    // After `MTrack`'s activation: the channel's link receives the collector and the event
    // source, the track joins the channel's solo group and the solo manager, and the play data
    // are rebuilt.
    bool activate() override;
    // A recording in progress is finished first; the track leaves the solo manager, the
    // channel's link receives null for both, the track leaves the channel's solo group; then
    // `MTrack`'s deactivation.
    bool deactivate() override;

    // --- PSoloClient: the track's dependents hear of a new state later; the state is taken.
    bool applyMute(bool muted) override;
    bool applySolo(bool soloed) override;

    // Sets the channel's "mixerIndex" as `MTrack` does; an audio track reports success even
    // while it has no channel.
    bool setMixerIndex(int32 index) override;
    // Rebuilds the play data under the track lock and tells the channel's link (whole, from, to).
    void playDataChanged(double from, double to);
    // The project's update pass hands over the span whose events changed: the play data are
    // rebuilt and the channel drops what it read there. An empty span changes nothing, and so
    // does a span of the owner event's own content node while that node's delivery is still to
    // come: its "UpdateDone" rebuilds the play data once for the whole pass (or, while the track
    // records, the take's finish does).
    void setLoopRange(double start, double end) override;
    // Empties the playback queue, counts the change and, unless there is no owner event or the
    // track is muted, collects the owner event's audio events into the queue.
    void rebuildPlayData();
    // Only while no mixer channel is connected: a speaker layout of that many channels becomes
    // the object of the track's device connection, which the channel the track gets next is set
    // up from (getRequestedChannels keeps the count). False otherwise and for a count below 1.
    bool setChannelCount(int32 count);
    int32 getRequestedChannels() const { return requestedChannels; }
    // The channel layout code (0 mono, 1 stereo) an older archive gave; -1 when none. The load
    // makes the connection's object a speaker layout of that code.
    int32 getOlderLayoutCode() const { return olderLayoutCode; }

    // Speaker layouts are objects of the audio streams, which install their maker at start-up:
    // a new layout (one reference) of the layout code when it is 0 or above, else of that many
    // channels; null when it cannot be made. Without a maker the connection keeps its object.
    using SpeakerMaker = CmObject* (*)(int32 layoutCode, int32 channelCount);
    static void setSpeakerMaker(SpeakerMaker maker);

    void setOwnerEvent(MAudioTrackEvent* event) { ownerEvent = event; }
    MAudioTrackEvent* getOwnerEvent() const { return ownerEvent; }
    int32 getChangeCount() const { return changeCount; }
    uint32 getTrackFlags() const { return trackFlags; }
    void setTrackFlags(uint32 value) { trackFlags = value; }
    // The recording of takes; never null.
    MTakeRecorder& getRecorder() { return *recorder; }

    // The key of the stored flag bits (the track's own word, apart from an event's flags).
    static constexpr const char8* kTrackFlagsKey = "Flags";
    // The stored "Flags" value of the flag bits, and back.
    static int16 flagsToStored(uint32 flags);
    static uint32 flagsFromStored(int32 stored);

    // --- IAudioEventSource ---
    PAudioSegment* getEventAt(double time, AudioEventCache& cache) override;
    void getChangeCount(int32& reserved, int32& count) override;

    // --- ITakeCollector (forwarded to the recorder) ---
    bool startRecording(PAudioSegment* take) override;
    bool shiftRecording(double seconds) override;
    bool recordedAudio(const float* samples, int32 frameCount) override;
    bool recordRelocated() override;
    bool finishRecording(PAudioSegment* take) override;

    // The connected channel's link, or null (no reference added).
    ITrackChannelLink* getChannelLink() const;

private:
    void linkChannel(bool on);
    // The connection's object becomes a speaker layout made by the installed maker.
    void setConnectionSpeakers(int32 layoutCode, int32 channelCount);
    // The solo participant of the connected channel, or null.
    PSoloClient* getChannelSolo() const;

    uint32 trackFlags = 0;
    int32 requestedChannels = 0;
    int32 olderLayoutCode = -1;
    MAudioTrackEvent* ownerEvent = nullptr;
    int32 changeCount = 1;
    MTakeRecorder* recorder;
    MAudioTrackRecordHost* recordHost;
};

// What the audio track UI asks a track event about recording.
class IAudioTrackRecordInfo : public FUnknown {
public:
    // {1A3A5B5E-AC16-424B-8AA2-2069FFE3F0A9}
    static constexpr TUID iid = makeTUID(0x1A3A5B5E, 0xAC16424B, 0x8AA22069, 0xFFE3F0A9);

    // `MAudioTrack::setChannelCount` of the event's track; false without one.
    virtual bool setChannelCount(int32 count) = 0;
    // The last event the track recorded, as its event interface with a reference; null without
    // one. With onlyIfPresent, only while that event is still among the track event's events.
    virtual FUnknown* getLastRecording(bool onlyIfPresent) = 0;

protected:
    ~IAudioTrackRecordInfo() = default;
};

class MAudioTrackEvent : public MTrackEvent, public IAudioTrackRecordInfo {
public:
    CMOBJECT_CLASS(MAudioTrackEvent, MTrackEvent)

    // The track-event flag every audio track event carries.
    static constexpr int32 kAudioTrackFlag = 0x80;
    // The track-transfer filter bit that skips the auto-fade setting.
    static constexpr int32 kTransferSkipsAutoFades = 0x1000;

    MAudioTrackEvent();
    // Over node and track (references added); the track's owner event becomes this event.
    MAudioTrackEvent(MDataNode* node, MAudioTrack* track);
    MAudioTrackEvent(const MAudioTrackEvent& other);
    MAudioTrackEvent& operator=(const MAudioTrackEvent&) = delete;
    ~MAudioTrackEvent() override;

    // A new audio track of root: a new audio track on the connection and a new event list (in
    // seconds) with the name; one reference for the caller.
    static MAudioTrackEvent* create(MRoot* root, const PDeviceConnection& connection, const char16* name);
    // The attribute that marks an event made under the older name "MAudioTrackFolder" (value 1).
    static constexpr int32 kFolderImportKey = 0x46706D49; // "ImpF"

    CmObject* clone() const override;

    // Answers the record-info interface, else as `MTrackEvent`.
    FOBJECT_DECLARE_UNKNOWN

    CMOBJECT_DECLARE_STORAGE_OPS
    // The track's owner event becomes this event.
    bool setTrack(MTrack* track) override;
    // "UpdateDone" for its own node after its events changed (added, removed, moved, resized,
    // undone: the root's update pass delivers every such change): the track's play data is
    // rebuilt, so that playback and the offline render play what the node now holds. Then as
    // `MTrackEvent`.
    int32 handleMessage(FMessage* message) override;
    // True while the delivery of this event's content node is to rebuild the track's play data
    // (the node holds event changes, this event is its first user, and the track is active or
    // records, whose finish rebuilds it): the spans the update pass hands over wait for it.
    bool rebuildsAtDelivery() const;
    // The rename; the connected channel takes the name too (its node name and its title, the
    // name the mixer shows and its record files carry) when they differ.
    void setName(const char16* name) override;
    // The connected channel takes the event's name (node name and title) where it differs: on
    // the rename and when the track gets its channel. A nameless event leaves it as it is.
    void nameChannel();
    // While on, the event hears of the connected channel's name value (tag 1024): a channel
    // renamed in the mixer renames the track, so that the project keeps the name the user gave.
    // Off (and when the value goes) it no longer listens.
    void followChannelName(bool on);
    // Title changes of the followed channel rename the event; then as `MTrackEvent`.
    void notify(CmObject* sender, int32 message) override;
    // The preference "Enable Record on Selected Audio Track".
    bool recordFollowsSelection() const override;
    // The audio track, whose `PSoloClient` part takes part in soloing; null for another track.
    FObject* getSoloClient() const override;

    // The track's own setting when it has one, else the project's; null without both.
    MAutoFadeSetting* getAutoFadeSetting() const;
    // Takes over the caller's reference; null clears.
    void setAutoFadeSetting(MAutoFadeSetting* setting);
    MAutoFadeSetting* getOwnAutoFadeSetting() const { return autoFadeSetting; }
    double getLegacyDelay() const { return legacyDelay; }
    void setLegacyDelay(double seconds) { legacyDelay = seconds; }
    // The audio track behind this event, or null.
    MAudioTrack* getAudioTrack() const;
    // The record state of the track's mixer channel (its value IMixerChannel::kStreamCountTag);
    // 2 without channel.
    int32 getRecordState() const;

    // --- IAudioTrackRecordInfo ---
    bool setChannelCount(int32 count) override;
    FUnknown* getLastRecording(bool onlyIfPresent) override;

private:
    void leaveTrack();
    // An event read under the older folder name takes over the track and node of the audio
    // track event inside it; nothing without one.
    void adoptFolderChild(CmArchive& archive);

    MAutoFadeSetting* autoFadeSetting = nullptr;
    double legacyDelay = 0.0;
    // The channel name value the event listens to, with a reference; null while it listens to
    // none.
    UStringValue* followedChannelName = nullptr;
};
