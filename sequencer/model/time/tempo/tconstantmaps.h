// Maps that stand on their own, without a project: `TSingleTempoTrack` (one constant tempo),
// `TSimpleSignatureTrack` (one constant time signature) and `TLocalTempoTrack` (its own list of
// tempo points with jumps and linear ramps). A musical `TTimeDomain` built on them converts
// wherever musical time is needed apart from a project's tracks. Each is an object with the map
// interface as its second interface; references on the interface count on the object. Created
// directly (not through the class registry), with one reference; used by one thread at a time.
// Each carries a key in the table of live maps (tlivemaps.h).
#pragma once

#include "sequencer/model/time/signature/tsignaturetrack.h"
#include "sequencer/model/time/tempo/tlivemaps.h"
#include "sequencer/model/time/tempo/ttempotrack.h"

#include <memory>
#include <vector>

// One constant tempo. The rehearsal slots are its fixed tempo: setting it stores the tempo, the
// mode is always on and cannot be switched.
class TSingleTempoTrack : public CmObject, public TTempoTrack {
public:
    FOBJECT_TYPE(TSingleTempoTrack, CmObject)

    explicit TSingleTempoTrack(float tempo);
    TSingleTempoTrack(const TSingleTempoTrack& other);
    TSingleTempoTrack& operator=(const TSingleTempoTrack&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new TSingleTempoTrack(*this); }
    virtual bool hasTempoChanges() const { return false; }

    // The tempo everywhere.
    float getTempoAtPosition(double position) override;
    float getTempoAtTime(double seconds) override;
    // seconds / (60 / tempo) × 480; a tempo of 0 gives non-finite results.
    double timeToPosition(double seconds) override;
    // 60 / tempo × position / 480.
    double positionToTime(double position) override;
    void setRehearsalTempo(float bpm) override { tempo = bpm; }
    float getRehearsalTempo() override { return tempo; }
    // Ignored: the tempo is always fixed.
    void setRehearsalMode(bool) override {}
    bool isRehearsalMode() override { return true; }
    bool hasPendingChanges() override { return false; }
    bool isConstant() override { return true; }

    uint64 getLiveKey() const { return liveKey.get(); }

protected:
    float tempo;
    TLiveMapKey liveKey{this, static_cast<TTempoTrack*>(this)};
};

// One constant time signature. Beats are 1920 / denominator ticks and bars numerator beats. A
// beat or bar that would be shorter than one tick (denominator 0 or above 1920, numerator below 1)
// counts as a 4/4 bar of 1920 ticks with beats of 480; the stored numbers stay as given. The five
// 32-bit slots answer nothing: false, 0 and no change.
class TSimpleSignatureTrack : public CmObject, public TSignatureTrack {
public:
    FOBJECT_TYPE(TSimpleSignatureTrack, CmObject)

    TSimpleSignatureTrack(int32 numerator, int32 denominator);
    TSimpleSignatureTrack(const TSimpleSignatureTrack& other);
    TSimpleSignatureTrack& operator=(const TSimpleSignatureTrack&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new TSimpleSignatureTrack(*this); }

    bool getBarInfo32(double, TBarInfo32&) override { return false; }
    double getBarPosition32(int32, int32, double) override { return 0.0; }
    void setSignatureAt32(int32, int16, int16) override {}
    int64 snapToBar32(int32, int32, int32) override { return 0; }
    bool hasPendingChanges32() override { return false; }

    // False (out untouched) when the numerator or the denominator is below 1, or the position is
    // not a finite number within the int64 range. Division truncates toward zero, so a negative
    // position in the first bar gives bar 0 and negative ticks in the beat. The signature
    // positions are written as 0.
    bool getBarInfo(double position, TBarInfo& out) override;
    // bar × bar length + beat × beat length + ticks; 0.0 when the numerator or denominator is below 1.
    double getBarPosition(int64 bar, int32 beat, double ticks) override;
    // The position is ignored; each value above 0 that differs from the stored one is stored and
    // marks the map changed.
    void setSignatureAt(int64 position, int16 numerator, int16 denominator) override;
    // Negative positions give 0. Mode 1 the bar line at or before, 2 the one after (also from a
    // bar line), 0 the nearer one, any other mode the position itself; a bar line is taken only
    // when it lies closer than max (threshold, 0).
    int64 snapToBar(int64 position, int32 mode, int32 threshold) override;
    // True once setSignatureAt changed a value.
    bool hasPendingChanges() override { return changed != 0; }
    bool isConstant() override { return true; }

    int32 getNumerator() const { return numerator; }
    int32 getDenominator() const { return denominator; }
    // The lengths in ticks that the arithmetic uses (see the class comment).
    int64 getBeatLength() const;
    int64 getBarLength() const;
    // The same rule for any signature, shared by every signature map: beats of 1920 / denominator
    // ticks (integer division first), bars of numerator beats, and 480 / 1920 when either would
    // be shorter than one tick. Never 0.
    static int64 beatLengthOf(int32 numerator, int32 denominator);
    static int64 barLengthOf(int32 numerator, int32 denominator);
    uint64 getLiveKey() const { return liveKey.get(); }

protected:
    int32 numerator;
    int32 denominator;
    int32 changed = 0;
    TLiveMapKey liveKey{this, static_cast<TSignatureTrack*>(this)};
};

// A tempo map of its own points. Each point holds its tempo as seconds per quarter, its position
// in seconds and in ticks, and its kind: 0 the tempo jumps there, 1 it ramps linearly (in ticks)
// from the previous point towards it. The points are given whole (seconds included); nothing
// recomputes them. While the fixed flag is set every conversion uses the constant tempo. A clone
// shares the point list with the original.
class TLocalTempoTrack : public CmObject, public TTempoTrack {
public:
    FOBJECT_TYPE(TLocalTempoTrack, CmObject)

    struct Point {
        float secondsPerQuarter = 0.5f;
        double seconds = 0.0;
        double ticks = 0.0;
        int32 kind = 0; // 0 jump, 1 linear ramp towards this point
        bool operator==(const Point&) const = default;
    };

    TLocalTempoTrack();
    TLocalTempoTrack(const TLocalTempoTrack& other);
    TLocalTempoTrack& operator=(const TLocalTempoTrack&) = delete;

    tresult queryInterface(const TUID& iid, void** obj) override;
    uint32 addRef() override { return FObject::addRef(); }
    uint32 release() override { return FObject::release(); }
    CmObject* clone() const override { return new TLocalTempoTrack(*this); }
    // Sets the constant tempo; 0 is ignored.
    virtual void setLocalTempo(float bpm);
    // True with more than one point.
    virtual bool hasTempoChanges() const;

    // Inserts a point by its tick position (after points of the same position); false when an
    // equal point is already there.
    bool addTempoPoint(const Point& point);
    int32 countPoints() const { return int32(points->size()); }

    // The constant tempo (the points are not consulted).
    float getTempoAtPosition(double position) override;
    float getTempoAtTime(double seconds) override;
    // Through the point that begins the segment holding the time; rounded to a thousandth of a
    // tick inside a segment that has an end. Before the first point, at or before 0 seconds,
    // without points or while fixed: the constant tempo.
    double timeToPosition(double seconds) override;
    // Through the segment holding the position; before the first point, below 0, without points
    // or while fixed: the constant tempo.
    double positionToTime(double position) override;
    // The constant tempo; 0 is ignored.
    void setRehearsalTempo(float bpm) override { setLocalTempo(bpm); }
    float getRehearsalTempo() override { return tempo; }
    void setRehearsalMode(bool on) override { fixed = on ? 1 : 0; }
    bool isRehearsalMode() override { return fixed != 0; }
    bool hasPendingChanges() override { return false; }

    // 60 / x: seconds per quarter from a tempo and back.
    static double tempoToSecondsPerQuarter(double bpm) { return 60.0 / bpm; }
    static double secondsPerQuarterToTempo(double spq) { return 60.0 / spq; }
    // The ramp from p to q as a tempo line over ticks: tempo (x) = intercept + slope × x / 480.
    // Answers the tick distance; a distance of 0 leaves slope 0 and intercept the tempo at p.
    static double rampCoefficients(const Point& p, const Point& q, double& slope, double& intercept);

    uint64 getLiveKey() const { return liveKey.get(); }

protected:
    int32 fixed = 0;
    float tempo = 120.0f;
    std::shared_ptr<std::vector<Point>> points;
    TLiveMapKey liveKey{this, static_cast<TTempoTrack*>(this)};
};
