// `MTempoEvent`, one point of the project's tempo map: at a musical position (ticks, 480 per
// quarter) the tempo jumps to, or ramps linearly in ticks towards, a new tempo. The tempo is kept
// as seconds per quarter note. The event also caches the time in seconds at which its position is
// reached; only the tempo track writes that cache (mtempotrackevent.h).
//
// Its third interface is `ITempoEvent`. Main thread only, like every event.
#pragma once

#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/time/tempo/itempoevent.h"

class MTempoEvent : public MEvent, public ITempoEvent {
public:
    CMOBJECT_CLASS(MTempoEvent, MEvent)

    // The keys of a tempo event's attribute form.
    static constexpr const char8* kBpmKey = "BPM";
    static constexpr const char8* kOldSecondsKey = "TempoSPB";
    static constexpr const char8* kPositionKey = "PPQ";
    static constexpr const char8* kTypeKey = "Func";
    // The kind name that tempo events and the tempo track answer.
    static constexpr const char8* kKindName = "tempo";

    // The segment that ends at the event.
    enum TempoType : int32 { kJump = 0, kRamp = 1 };

    // Seconds per quarter of the default tempo, 120 quarter notes per minute.
    static constexpr float kDefaultSecondsPerQuarter = 0.5f;
    // The slowest tempo the event keeps: one quarter note per minute.
    static constexpr float kMaxSecondsPerQuarter = 60.0f;

    // A tempo at a position; the cached time starts at 0.
    explicit MTempoEvent(double position = 0.0, float bpm = 120.0f, int32 type = kJump);
    // All four fields and the event part.
    MTempoEvent(const MTempoEvent& other);
    MTempoEvent& operator=(const MTempoEvent&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override;
    bool hasKindName(const char8* kind) const override;

    // "BPM" (60 / seconds per quarter), "PPQ" (the position) and "Func" (the type, only when not
    // 0); nothing of the event part.
    bool storeAttributes(FAttributes& attributes) override;
    // "BPM" through the tempo setter, else "TempoSPB" (seconds per quarter, kept in (0, 60] by
    // mendSecondsPerQuarter), else 120 quarter notes per minute; "PPQ" when present and finite
    // (false otherwise, the position unchanged); "Func", 0 when absent. The time is not stored.
    bool restoreAttributes(FAttributes& attributes) override;

    // The start is the position.
    void setStart(double start) override { position = start; }
    double getStart() const override { return position; }
    // A tempo event has no length and no offset: setting them is ignored.
    void setLength(double) override {}
    double getLength() const override { return 0.0; }
    void setOffset(double) override {}
    double getOffset() const override { return 0.0; }
    int32 getStackingKind() const override { return kStackByStart; }
    // Its tempo holds until the next tempo event.
    bool isPointEvent() const override { return true; }

    // ITempoEvent. Made at once (without a target or with an execute-only one) the change is
    // told to the holding node, so the map's times and its published snapshot follow at once;
    // otherwise an MSetTempoCommand / MTempoTypeCommand goes to the target.
    float getTempo() override;
    tresult setTempo(FUnknown* context, float bpm, MCommandTarget* target) override;
    int32 getTempoType() override { return tempoType; }
    tresult setTempoType(FUnknown* context, int32 type, MCommandTarget* target) override;

    // Plain field access for the track (no notification).
    float getSecondsPerQuarter() const { return secondsPerQuarter; }
    // 60 / max (bpm, 1); a tempo that is not a number counts as 1, one so fast that its quarter
    // would not be above 0 as 120.
    void setBpm(float bpm);
    // Stored as mendSecondsPerQuarter gives it.
    void setSecondsPerQuarter(float seconds) { secondsPerQuarter = mendSecondsPerQuarter(seconds); }
    double getTime() const { return time; }
    void setTime(double seconds) { time = seconds; }
    void setType(int32 type) { tempoType = type; }

    // The tempo in hundredths of quarter notes per minute, rounded (the duplicate test's value),
    // at most INT32_MAX; the setter takes the same unit and stores 60 / max (value / 100, 1).
    int32 getIntegerValue() const;
    void setIntegerValue(int32 hundredths);

    // Seconds per quarter read from outside data, kept in (0, 60]: a value that is not finite or
    // not above 0, or so small that its tempo is not finite in float32, gives 0.5 (120 quarter
    // notes per minute), one above 60 gives 60.
    static float mendSecondsPerQuarter(double seconds);
    // 60 / max (bpm, 1) as setBpm stores it.
    static float secondsPerQuarterOf(double bpm);

private:
    // Tells the holding node that the event changed (only when it is a tempo map's node).
    void reportChange();

    float secondsPerQuarter = kDefaultSecondsPerQuarter;
    double time = 0.0;
    double position = 0.0;
    int32 tempoType = kJump;
};

// object as a tempo event, or null.
MTempoEvent* castToMTempoEvent(FObject* object);
