// `MSignatureEditHandler`, the edit handler of the time-signature track: the range operations of
// every track answered in whole bars. Inserting time moves the later signatures by whole bars;
// removing time closes the gap and gives the bars after it their old signature; erasing removes
// signatures without moving any; a copied range of bars pastes in, inserting or replacing, and a
// replace makes up a length difference with a filler bar. Driven by the bar processing of the
// signature track, the operations take an `MBarRange` as their extra object and rewrite the
// signatures of those bars.
//
// Times arrive in project seconds; the context turns them into bars (the signature node's local
// units) or ticks. Every change is a command added to the caller's builder (insert, remove,
// move-inside commands and `MTimeSignatureCommand`), built from the track as it is before the
// edit. The first signature never moves and is never erased. One stateless instance serves every
// signature track (`MSignatureTrackEvent::getHandler`). Main thread only.
#pragma once

#include "sequencer/model/edit/events/meventhandler.h"

class MSignatureTrackEvent;

class MSignatureEditHandler : public MEventHandler {
public:
    // Two bar positions closer than this (bars or ticks) count as the same.
    static constexpr double kSameBar = 0.0001;

    MSignatureEditHandler() = default;

    // Exactly time-signature events.
    bool handlesObject(FObject* object, MContext* context) override;
    // The command named "Insert Bars" (a `GCommand`): when only asked (flag), 1; otherwise opens
    // the bars dialog for the context root's signature track and answers 1, or 5 when there is no
    // root, no signature track or the track is locked. Any other action: 0.
    int32 interpretAction(MContext* context, FObject* action, bool flag) override;

    // Opens the bars dialog on a signature track. The dialog is a window of the editors, which
    // install it while static data is initialised; without it "Insert Bars" opens nothing.
    using BarsDialog = void (*)(MSignatureTrackEvent* track);
    static void setBarsDialog(BarsDialog open);

    // insertTime: without a bar range (extra), every signature after the one holding the range
    // start moves by the whole bars between the range's start and end bars; false when that is 0
    // bars and a signature would move. With a bar range: mode 0 inserts bars startBar … endBar - 1
    // of the range's signature, mode 2 rewrites them to it, mode 1 does nothing. False for an
    // empty range without bar range.
    // cutTime: removes the bars of the span (start and end rounded to bars): signatures inside go,
    // later ones move back, and the bars after the gap keep the signature they had. A bar range in
    // replace mode hands over to insertTime. A span that starts before bar 0 makes the bar that
    // comes to bar 0 the first, with its signature. False for length ≤ 0.
    MEVENTHANDLER_DECLARE_TIME_EDITS
    // Removes the signatures in the span except the first; nothing moves. False for length ≤ 0 or
    // when nothing is removed in test mode.
    bool deleteRange(MCommandBuilder* builder, MContext* context, double start, double length, bool testOnly,
                     MAccessor* accessor = nullptr, bool positionLockOnly = false) override;
    // copyRange: the signatures of the span's bars in a new transfer track, counted from the
    // span's first bar; one at bar 0 with the signature in force there when none starts at it.
    // pasteEvents: pastes copied bars at the range's start bar c (integer part), the range's end
    // bar e: with kPasteInsertTime the later signatures move by e - c bars, otherwise bars c … are
    // replaced by the clipboard's musical length, a filler bar making up any difference. False
    // with kPasteContainer, for a locked track, for a start before bar 0 and when inserting fewer
    // than one bar.
    MEVENTHANDLER_DECLARE_RANGE_TRANSFER

    // False: the delete-overlaps switch does not apply to signatures.
    bool deleteOverlaps() override;
    // True: the info line and tools leave signature times alone.
    bool blocksTimeEdits(bool flag) override;

    // The one instance.
    static MSignatureEditHandler* instance();
};
