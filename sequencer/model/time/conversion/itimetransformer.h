// `ITimeTransformer`, the interface of a transformer that folds the transport's eternal time
// into project time (the cycle transformer is the one there is), with the piece record and the
// piece list its `split` fills.
//
// Eternal time is the transport's continuous time in seconds; it never jumps back when a cycle
// wraps. Project time is the song position. Both cross the interface as values in a time
// domain the caller names; stored times are converted into it.
//
// `toProject`, `split` and `getChangeCount` are called from any thread, the audio and timer
// threads included: they take no lock and allocate nothing, apart from growing a piece list
// past the capacity its owner reserved. `update` and the notifications are writers' calls.
#pragma once

#include "sequencer/base/containers/tarray.h"
#include "sequencer/base/objects/fobject.h"

class TTime;
class TTimeDomain;

// One span of playback in project time.
struct TTimePiece {
    enum Flags : int32 {
        // The piece starts at the cycle start: playback jumped there.
        kStartsAtJump = 0x1,
        // The piece ends at the cycle end: playback jumps after it.
        kEndsAtJump = 0x2,
    };

    double start = 0.0;
    double end = 0.0;
    // Eternal time minus project time within the piece.
    double offset = 0.0;
    // The right locator when the piece belongs to a cycling span, else 0.
    double cycleEnd = 0.0;
    int32 flags = 0;

    // True when the piece begins a new pass and x is not already its start.
    bool isJumpFrom(double x) const { return (flags & kStartsAtJump) && x != start; }
    // Equal in all five fields, compared exactly.
    bool operator==(const TTimePiece& other) const = default;
};

// The pieces of one split, in playback order; capacity grows by 10. Owners on realtime
// threads reserve capacity (`resize`) once, so that a split never allocates.
using TTimePieceList = TArray<TTimePiece>;

class ITimeTransformer : public FUnknown {
public:
    // {C1F05945-A346-40A5-ADFB-0EB371FC7E6E}
    static constexpr TUID iid = makeTUID(0xC1F05945, 0xA34640A5, 0xADFB0EB3, 0x71FC7E6E);

    // Re-reads the transport's locators, cycle state and times; flag: the transformer is being
    // installed (a re-read with a jump). Called by the process-wide transformer under its
    // writers' lock, with the transport's lock held.
    virtual void update(bool flag) = 0;
    // Raised whenever the folding changes.
    virtual int32 getChangeCount() = 0;
    // Appends the project pieces of the eternal span [start, end) in domain's units. True when
    // it added pieces.
    virtual bool split(double start, double end, const TTimeDomain& domain, TTimePieceList& pieces) = 0;
    // The project time of an eternal time, both in domain's units.
    virtual double toProject(double eternal, const TTimeDomain& domain) = 0;
    // The transport device located.
    virtual void notifyLocate(const TTime& time) = 0;
    // The transport clock stepped.
    virtual void notifyStep() = 0;
    // The offset the timecode output adds to its time.
    virtual double getTimeOffset(const TTimeDomain& domain) = 0;
    // The time after which the timecode output stops; 0 or below: no limit.
    virtual double getEndLimit(const TTimeDomain& domain) = 0;
    // The transport device reports a position.
    virtual void notifyPosition(const TTime& time) = 0;
    virtual void notifyOther(int32 what, double value, void* data) = 0;
    virtual bool isBusy() = 0;

protected:
    ~ITimeTransformer() = default;
};
