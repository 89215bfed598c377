// `MTempoTrackEvent`, the project's tempo track: a track event whose content node
// (`MTempoTrackNode`) holds the tempo events, and the project's `TTempoTrack` map.
//
// Each event caches the time in seconds at which its position is reached; `updateEventTimes`
// recomputes the caches after a change, on the main thread only. For readers on other threads
// (the transport's Timer thread, the audio thread) the track publishes an immutable snapshot of
// the map (every event's position, time, seconds per quarter and type, and the rehearsal state)
// whenever a changing accessor on its node closes, a change of the node is delivered, an event
// is changed through `ITempoEvent`, the rehearsal state changes, and after restore and load; the
// times are brought up to date first. Every conversion reads the snapshot inside a reclaimer read
// section (freclaimer.h): it takes no lock, allocates nothing and never writes the events. On the
// program's main thread (the one that ran its start-up), a conversion first publishes again when
// the times are not valid, so there results always follow the events.
//
// The first event always sits at position 0 and is fixed and not removable. Without events the
// map runs at 120 quarter notes per minute. While rehearsal mode is on, every conversion uses the
// rehearsal tempo instead of the events.
#pragma once

#include "sequencer/base/threads/freclaimer.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/model/time/tempo/tlivemaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"

class MAccessor;
class MArrayAccessor;
class MCommandBuilder;
class MTempoTrackNode;
struct TTempoSnapshot;

class MTempoTrackEvent : public MTrackEvent, public TTempoTrack {
public:
    CMOBJECT_CLASS(MTempoTrackEvent, MTrackEvent)

    // The keys of the tempo track's attribute form.
    static constexpr const char8* kEventListKey = "TempoEvent";
    static constexpr const char8* kRehearsalTempoKey = "RehearsalTempo";
    static constexpr const char8* kRehearsalModeKey = "RehearsalMode";

    // The default tempo, where no event says otherwise.
    static constexpr float kDefaultTempo = 120.0f;

    // An empty node, rehearsal tempo 120, rehearsal mode off; no events.
    MTempoTrackEvent();
    // As the default, with one event at position 0 of that tempo (a jump), fixed and not
    // removable.
    explicit MTempoTrackEvent(float startTempo);
    // The track part with a copy of the node, and the rehearsal fields.
    MTempoTrackEvent(const MTempoTrackEvent& other);
    MTempoTrackEvent& operator=(const MTempoTrackEvent&) = delete;
    ~MTempoTrackEvent() override;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    bool hasKindName(const char8* kind) const override;
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new MTempoTrackEvent(*this); }

    // From its own node, the times are brought up to date and published first; then the track's
    // handling.
    void notify(CmObject* sender, int32 message) override;
    // Binary form: int32 count; per event float32 seconds per quarter, float64 time, float64
    // position, int16 type; float32 rehearsal tempo; 16-bit bool rehearsal mode; the track part.
    // Save brings the times up to date first and fails when the events written differ from the
    // count.
    bool save(CmArchive& archive) override;
    // Fails for a count of 0 or less and at the first record that cannot be read; then the events
    // the track had stay. Seconds per quarter are kept in (0, 60], a position that is not finite
    // fails the load. The stored times are taken only when they are finite, start at 0 and never
    // decrease; otherwise they are recomputed. The rehearsal fields are read for class versions
    // above 0, the track part for versions 2 and above.
    bool load(CmArchive& archive) override;
    // The object list "TempoEvent" (only the first event while saveFilterFlags has
    // kSaveFirstEventOnly), "RehearsalTempo", "RehearsalMode" (1, only when on) and
    // "Additional Attributes".
    bool storeAttributes(FAttributes& attributes) override;
    // Replaces the events by the tempo events of "TempoEvent" (up to the first object that is
    // none); "RehearsalTempo" (kept when absent), "RehearsalMode" (off when absent) and
    // "Additional Attributes".
    bool restoreAttributes(FAttributes& attributes) override;

    // The node's name, or "Tempo" when it has none.
    const char16* getName() const override;
    // With a root, the node's domain becomes musical ticks through this map and the root's
    // signature map; without one, seconds. Then the track's handling.
    void setRoot(MRoot* root) override;
    // Only a tempo node is taken.
    bool setDataNode(MDataNode* node) override;
    // Only the musical ticks domain is taken.
    void setTimeDomain(const TTimeDomain& domain) override;
    TTempoTrack* getTempoMap() override { return this; }
    // The tempo track's range-edit handler (mtemporangehandler.h).
    MEventHandler* getHandler() const override;

    // True with more than one event.
    virtual bool hasTempoChanges() const;

    // The track's edits. Undoable steps go into the history of the track's root.
    //
    // One undo step "Set Constant Tempo": the first event takes bpm and every other event goes.
    // False (nothing changes) when the node holds no event or the step could not be performed.
    virtual bool setConstantTempo(float bpm);
    // Every event's tempo × factor (the product in double, stored as float32), executed at once
    // without an undo step.
    virtual void scaleTempo(double factor);
    // The rehearsal tempo as one undo step "Set Tempo"; the perform result.
    virtual bool changeRehearsalTempo(float bpm);
    // The slow-down switched as one undo step "Rehearsal Mode"; the perform result.
    virtual bool setSlowDown(bool on);

    // The additional attribute 'TtSd' marks a slowed-down track.
    static constexpr int32 kSlowDownAttribute = eventAttributeId("TtSd");
    static constexpr float kSlowDownFactor = 0.75f;
    bool isSlowedDown() const;
    // On: marks the track and scales every tempo by 0.75; off: removes the mark and scales by
    // 4/3. False, with nothing changed, when the mark already is in the wanted state.
    bool applySlowDown(bool on);
    // Sets the tempo and type at a tick position: an event within 1e-4 ticks of it takes them,
    // otherwise a new event is inserted. With a root that is built (not under construction)
    // the change is one undo step "Set Tempo"; otherwise it is made directly. False when nothing
    // changes, for a position before 0 or not finite and for a tempo that is no number.
    bool setTempoAt(double position, float bpm, int32 type);
    // Called by the signature track when bars firstBar … endBar - 1 take the signature
    // numerator/denominator, so their lengths change by shift ticks in all: the commands that
    // keep every rebuilt bar's duration (tempos and the events' offsets in their bar scaled by new
    // length / old length) and move the events after the bars by shift are added to builder. The signature
    // map is the root's. False (also when commands were added: they are in the builder).
    bool adaptTempoToSignature(MCommandBuilder* builder, int64 firstBar, int64 endBar, int32 numerator,
                               int32 denominator, double shift);

    // TTempoTrack. Conversions may be called from any thread.
    float getTempoAtPosition(double position) override;
    float getTempoAtTime(double seconds) override;
    double timeToPosition(double seconds) override;
    double positionToTime(double position) override;
    void setRehearsalTempo(float bpm) override;
    // Both rehearsal queries read the published state, so any thread may ask.
    float getRehearsalTempo() override;
    void setRehearsalMode(bool on) override;
    bool isRehearsalMode() override;
    // Main thread: update flags UpdateContent, UpdateInstances or UpdateRehearsal pending.
    bool hasPendingChanges() override;
    // Rehearsal mode on, or every event of the same tempo.
    bool isConstant() override;

    // The tempo of the events at a position, ignoring rehearsal mode.
    float getMapTempoAt(double position);
    // Brings every event's cached time up to date (main thread only; nothing while they are
    // valid): the first event goes to position 0, fixed and not removable, the others lose
    // those marks.
    void updateEventTimes();
    // Puts accessor (of this track's node) on the event in effect at a time. True.
    bool findEventAtTime(double seconds, MArrayAccessor& accessor);
    // Brings the times up to date and publishes the snapshot (main thread only).
    void publishSnapshot();

    MTempoTrackNode* getTempoNode() const;
    uint64 getLiveKey() const { return liveKey.get(); }

private:
    // The current snapshot, republished first when called on the main thread while the times are
    // not valid. Call inside a read section.
    const TTempoSnapshot& readSnapshot();
    // The rehearsal change: update flag, deferred notification, new snapshot.
    void rehearsalChanged();

    float rehearsalTempo = kDefaultTempo;
    bool rehearsalMode = false;
    FPublished<TTempoSnapshot> snapshot;
    TLiveMapKey liveKey{this, static_cast<TTempoTrack*>(this)};
};

// A stand-alone tempo map made through the class registry by the map's interface id (one event of
// 120 at position 0), with one reference for the caller; null when it cannot be made.
TTempoTrack* newTempoMap();
