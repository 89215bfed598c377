// `MTempoEditHandler`, the edit handler of the tempo track: inserting and removing time, copying
// a range of the tempo map and pasting it. One stateless instance serves every tempo track
// (`MTempoTrackEvent::getHandler`).
//
// Its aim is that the tempo in effect outside an edited range stays as it was while events move,
// go or arrive: wherever a range border would change the tempo curve, anchor events are inserted
// that carry the tempo in effect there before the edit. Ranges arrive in project seconds and turn
// into tick positions through the context (the tempo map before the edit). Every change is a
// command added to the caller's builder (insert, remove and move-inside commands, and the tempo
// command of mtempocommands.h). The first tempo event, which cannot move, is never moved,
// removed or reported by the insert and cut operations.
//
// Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventhandler.h"

class MTempoEditHandler : public MEventHandler {
public:
    // Positions closer than this (ticks) are the same event for insert and cut.
    static constexpr double kSameTick = 1e-4;
    // Positions closer than this (ticks) are the same event for copy and paste.
    static constexpr double kSameCopyTick = 0.001;

    MTempoEditHandler() = default;

    // Tempo events.
    bool handlesObject(FObject* object, MContext* context) override;
    // 5 (refused) for the action named "Process Tempo", else 0.
    int32 interpretAction(MContext* context, FObject* action, bool flag) override;

    // insertTime: moves every movable event after the range start by the range's length. When
    // the first moved event ends a ramp (the ramp crossed the start), the inserted time runs at
    // one constant tempo and the ramp resumes after it. Test mode answers whether an event would
    // move. False for an empty range or a context whose object is no tempo track.
    // cutTime: removes the movable events in [start, start + length], moves the later ones back
    // by the length, and anchors the tempo at the cut: the tempo that was in effect at the range
    // end continues from the range start (at 0 the first event takes it). False for length ≤ 0 or
    // when nothing is affected.
    MEVENTHANDLER_DECLARE_TIME_EDITS
    // copyRange: the events of [start, start + length] in a new transfer track, counted from the
    // range start: it always begins with an event at 0 and, unless an event lies exactly at the
    // range end, ends with one at the range length, carrying the tempos in effect there. Null for
    // a context whose object is no tempo track or an empty range.
    // pasteEvents: pastes a copied tempo range (a transfer track or event list) at range.start;
    // range.end is where the pasted range ends in the target. Replace mode (kPasteInsertTime
    // clear) removes the target's events inside the range, insert mode moves the target's events
    // from the start on by the range's length. The tempo in effect after the pasted range
    // continues as before. False when flags hold kPasteContainer (the source is always a tempo
    // range here), when the target is locked or no tempo track, when the start is before 0 and
    // when a pasted event would land before 0.
    MEVENTHANDLER_DECLARE_RANGE_TRANSFER

    // False: tempo events are pasted without removing overlaps.
    bool deleteOverlaps() override;
    // The argument.
    bool blocksTimeEdits(bool flag) override;

    static MTempoEditHandler* instance();
};
