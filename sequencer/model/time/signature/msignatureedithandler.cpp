/*
 * Turns time-range edits on a signature track into move, remove and insert commands. An edit finds
 * track and node through the context, converts seconds to bars, reads the node's signatures into a
 * list and passes commands to the builder; it sets bars directly on fresh copies, not on
 * signatures already in the node. Test mode answers whether the edit would change something and
 * adds no command. Copying yields signatures whose bars count from the copied start, and pasting
 * adds the target bar to them again.
 */
#include "sequencer/model/time/signature/msignatureedithandler.h"

#include "sequencer/base/containers/cmidlinkedlist.h"
#include "sequencer/base/values/cmrational.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/model/edit/events/meventlist.h"
#include "sequencer/model/edit/nodes/mlistaccessor.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/project/mtransfertrack.h"
#include "sequencer/model/time/signature/mbarrange.h"
#include "sequencer/model/time/signature/msignaturetrackevent.h"
#include "sequencer/model/time/signature/msignaturetracknode.h"
#include "sequencer/model/time/signature/mtimesignatureevent.h"
#include "sequencer/ui/commands/gcommand.h"

#include <cmath>
#include <cstdlib>
#include <numeric>
#include <vector>

namespace {

// One callback shared by the whole process. While it is null, interpretAction still reports the
// command as handled but opens nothing.
MSignatureEditHandler::BarsDialog barsDialog = nullptr;

using Signatures = std::vector<MTimeSignatureEvent*>;

// A replace paste that would have to look further than this many bars for the end of the
// replaced bars is refused: only forged signatures (bars of a few ticks against a clipboard of
// long bars) get there.
constexpr int64 kMaxBarSearch = 1 << 20;

// The signature track and node a context shows, both or neither.
struct Target {
    MSignatureTrackEvent* track = nullptr;
    MSignatureTrackNode* node = nullptr;
};

// The context's track is tried before its object, and the search ends at the first signature track
// found. If that one has no node, both pointers come back null, so callers need to test just one
// of them.
Target targetOf(MContext* context) {
    Target target;
    if (!context) return target;
    for (MEvent* candidate : {static_cast<MEvent*>(context->getTrack()), context->getObject()}) {
        if (candidate && candidate->isTypeOf("MSignatureTrackEvent", true)) {
            target.track = static_cast<MSignatureTrackEvent*>(candidate);
            break;
        }
    }
    if (target.track) target.node = target.track->getSignatureNode();
    if (!target.node) target.track = nullptr;
    return target;
}

// The accessor closes when this returns, so callers work on a list of unowned pointers that does
// not follow later changes to the node.
Signatures readSignatures(MSignatureTrackNode* node, int32 mode) {
    Signatures result;
    MListAccessor reader(node, mode);
    while (MEvent* event = reader.next())
        if (event->isTypeOf("MTimeSignatureEvent", true))
            result.push_back(static_cast<MTimeSignatureEvent*>(event));
    return result;
}

// Halves go away from zero: 2.5 gives 3 and -2.5 gives -3. The bounds lie just inside the int64
// range, so the cast is defined. The clamped results are halved so that one can be subtracted from
// the other: 2^62 - 1 minus -2^62 is exactly INT64_MAX.
int64 roundHalfAway(double value) {
    if (!std::isfinite(value)) return 0;
    const double rounded = std::round(value);
    if (rounded >= 9.2e18) return INT64_MAX / 2;
    if (rounded <= -9.2e18) return INT64_MIN / 2;
    return int64(rounded);
}

// Cuts toward zero, so 3.99 gives 3 and -0.5 gives 0. Clamping works as in roundHalfAway.
int64 integerPart(double value) {
    if (!std::isfinite(value)) return 0;
    const double whole = std::trunc(value);
    if (whole >= 9.2e18) return INT64_MAX / 2;
    if (whole <= -9.2e18) return INT64_MIN / 2;
    return int64(whole);
}

// Compares the numbers as written: 3/4 and 6/8 differ although their bars last equally long.
bool sameSignature(int32 n1, int32 d1, int32 n2, int32 d2) {
    return n1 == n2 && d1 == d2;
}

bool sameSignature(const MTimeSignatureEvent* a, const MTimeSignatureEvent* b) {
    return sameSignature(a->getNumerator(), a->getDenominator(), b->getNumerator(), b->getDenominator());
}

// The event's own priority is passed along, so the move asks for a new bar and nothing else.
void addMove(MCommandBuilder* builder, MSignatureTrackNode* node, MTimeSignatureEvent* event, int64 bar) {
    builder->add(new MMoveInsideCommand(event, node, double(bar), event->getPriority()));
}

void addRemove(MCommandBuilder* builder, MSignatureTrackNode* node, MTimeSignatureEvent* event) {
    builder->add(new MRemoveCommand(event, node));
}

// Takes over the caller's reference to the event.
void addInsert(MCommandBuilder* builder, MSignatureTrackNode* node, MTimeSignatureEvent* event) {
    builder->add(new MInsertCommand(event, node));
}

void addNewSignature(MCommandBuilder* builder, MSignatureTrackNode* node, int64 bar, int32 numerator,
                     int32 denominator) {
    addInsert(builder, node, new MTimeSignatureEvent(bar, int16(numerator), int16(denominator)));
}

// The caller owns the copy; here it goes on to addInsert or into a clipboard track.
MTimeSignatureEvent* copyAt(const MTimeSignatureEvent* source, int64 bar) {
    auto* copy = new MTimeSignatureEvent(*source);
    copy->setBar(bar);
    return copy;
}

// The tick position at which the signature starts.
int64 startOf(MSignatureTrackEvent* track, const MTimeSignatureEvent* event) {
    // A position that does not fit becomes INT64_MAX, which the test in insertTime counts as lying
    // behind the range start.
    const double position = track->getBarPosition(event->getBar(), 0, 0.0);
    return std::isfinite(position) && std::fabs(position) < 9.2e18 ? int64(position) : INT64_MAX;
}

// Whole notes as ticks (the fractions barsLength answers are counts of ticks / 1920).
bool lengthToTicks(const CmRational& length, int64& ticks) {
    // The denominator must divide 1920 so that the result is a whole number of ticks: 13/4 gives
    // 13 * 480 = 6240.
    const int64 d = length.getDenominator();
    if (d <= 0 || 1920 % d != 0) return false;
    return !__builtin_mul_overflow(length.getNumerator(), 1920 / d, &ticks);
}

// The bar length in ticks of the signature in force at bar in a list ordered by bar.
int64 barTicksAt(const Signatures& signatures, int64 bar) {
    // The list must not be empty. Bars before the first signature take its length. With signatures
    // of 1920 ticks at bar 0 and 1440 ticks at bar 4, bar 3 answers 1920 and bar 4 answers 1440.
    const MTimeSignatureEvent* inForce = signatures.front();
    for (const MTimeSignatureEvent* s : signatures) {
        if (s->getBar() > bar) break;
        inForce = s;
    }
    return inForce->getBarLength();
}

// The events of a paste source: a transfer track, an event list, or one signature.
Signatures pasteSourceEvents(FObject* source) {
    // The pointers still belong to the source, so the list must be used while the source lives.
    Signatures result;
    if (MTransferTrack* transfer = castToMTransferTrack(source)) {
        MBarSource events(transfer->getEvents());
        while (MTimeSignatureEvent* e = events.next()) result.push_back(e);
        return result;
    }
    CmObject* object = castToCmObject(source);
    if (object && object->isTypeOf("CmIDLinkedList", true)) {
        MBarSource events(*static_cast<CmIDLinkedList*>(object));
        while (MTimeSignatureEvent* e = events.next()) result.push_back(e);
    } else if (object && object->isTypeOf("MTimeSignatureEvent", true)) {
        result.push_back(static_cast<MTimeSignatureEvent*>(object));
    }
    return result;
}

} // namespace

MSignatureEditHandler* MSignatureEditHandler::instance() {
    static MSignatureEditHandler handler;
    return &handler;
}

bool MSignatureEditHandler::handlesObject(FObject* object, MContext*) {
    return object && object->isTypeOf("MTimeSignatureEvent", true);
}

void MSignatureEditHandler::setBarsDialog(BarsDialog open) {
    barsDialog = open;
}

int32 MSignatureEditHandler::interpretAction(MContext* context, FObject* action, bool flag) {
    CmObject* object = castToCmObject(action);
    if (!object || !object->isTypeOf("GCommand", true)) return 0;
    if (static_cast<GCommand*>(object)->getName() != "Insert Bars") return 0;
    // With the flag set the caller learns that the command is known here, before track or lock are
    // looked at. Without it, 5 means that no unlocked signature track was found.
    if (flag) return 1;
    MRoot* root = context ? context->getRoot() : nullptr;
    MTrackEvent* track = root ? root->getSignatureTrackEvent() : nullptr;
    if (!track || !track->isTypeOf("MSignatureTrackEvent", true) || track->isLocked()) return 5;
    if (barsDialog) barsDialog(static_cast<MSignatureTrackEvent*>(track));
    return 1;
}

bool MSignatureEditHandler::insertTime(MCommandBuilder* builder, MContext* context, const MRange& range,
                                       bool testOnly, bool, MAccessor*, FObject* extra) {
    const Target target = targetOf(context);
    if (!target.track || (!testOnly && !builder)) return false;
    const MBarRange* bars = castToMBarRange(extra);
    // An empty time range is accepted together with a bar range, since the edited bars then come
    // from the bar range alone.
    if (range.isEmpty() && !bars) return false;
    MSignatureTrackEvent* track = target.track;
    const Signatures signatures = readSignatures(target.node, MAccessor::kUnlocked);
    if (signatures.empty()) return false;

    if (!bars) {
        TBarInfo infoS;
        TBarInfo infoE;
        if (!track->getBarInfo(context->secondsToTicks(range.start), infoS) ||
            !track->getBarInfo(context->secondsToTicks(range.end), infoE))
            return false;
        // The whole bars between the range's start and end bars, in 64 bits: a 32-bit difference
        // of a range of 2^31 bars or more would move signatures back before the origin.
        int64 shift = 0;
        // In an ordered list the other signatures lie between the first and the last, so checking
        // these two sums covers each later addition of shift.
        int64 moved = 0;
        if (__builtin_sub_overflow(infoE.bar, infoS.bar, &shift) ||
            __builtin_add_overflow(signatures.back()->getBar(), shift, &moved) ||
            __builtin_add_overflow(signatures.front()->getBar(), shift, &moved))
            return false;
        // The first signature never moves.
        for (size_t i = 1; i < signatures.size(); i++) {
            MTimeSignatureEvent* e = signatures[i];
            // Signatures at or before the start bar stay. For a range from bar 2 to bar 5 the
            // shift is 3: a signature at bar 2 stays and one at bar 4 goes to bar 7.
            if (e->getBar() <= infoS.bar) continue;
            // Start and end fall in the same bar, so no signature would get a new bar.
            if (shift == 0) return false;
            if (testOnly) return true;
            addMove(builder, target.node, e, e->getBar() + shift);
        }
        // In test mode a track whose signatures stay where they are would not change.
        return !testOnly;
    }

    const double pS = track->getBarPosition(bars->startBar, 0, 0.0);
    const double pE = track->getBarPosition(bars->endBar, 0, 0.0);
    if (testOnly) {
        for (size_t i = 1; i < signatures.size(); i++)
            if (double(startOf(track, signatures[i])) >= pS - kSameBar) return true;
        return false;
    }
    TBarInfo infoA;
    TBarInfo infoB;
    if (!track->getBarInfo(pS, infoA) || !track->getBarInfo(pE, infoB)) return false;
    const int32 n = bars->numerator;
    const int32 d = bars->denominator;
    // True when the signature in force at the start bar also begins there. Both sides are whole
    // ticks, hence the truncation.
    const bool startsAtRange = double(infoA.signatureStart) == std::trunc(pS);
    const bool askedDiffersA = !sameSignature(infoA.numerator, infoA.denominator, n, d);
    switch (bars->mode) {
    case MBarRange::kInsert: {
        // Inserting bars 4 and 5 as 3/4 into a 4/4 track (startBar 4, endBar 6) moves signatures
        // from bar 4 on up by 2, puts 3/4 at bar 4 and brings 4/4 back at bar 6.
        const int64 count = int64(bars->endBar) - bars->startBar;
        for (MTimeSignatureEvent* e : signatures)
            if (e->getBar() >= bars->startBar) addMove(builder, target.node, e, e->getBar() + count);
        // A signature that began at the start bar has just been moved away, so the bar needs a new
        // one even when the numbers are the same. Bar 0 in particular must not be left without a
        // signature.
        if (askedDiffersA || bars->startBar == 0 || startsAtRange)
            addNewSignature(builder, target.node, bars->startBar, n, d);
        // If a signature began at the start bar, its own move to endBar already restores the old
        // numbers there.
        if (!startsAtRange && askedDiffersA)
            addNewSignature(builder, target.node, bars->endBar, infoA.numerator, infoA.denominator);
        break;
    }
    // Replacing moves nothing: signatures inside the bars go, the asked one takes the start bar,
    // and the old numbers resume at endBar.
    case MBarRange::kReplace: {
        for (MTimeSignatureEvent* e : signatures)
            if (e->getBar() >= bars->startBar && e->getBar() < bars->endBar)
                addRemove(builder, target.node, e);
        // Equal numbers still need a new signature when the one that began at the start bar was
        // removed above.
        if (askedDiffersA || startsAtRange) addNewSignature(builder, target.node, bars->startBar, n, d);
        const bool startsAtEnd = double(infoB.signatureStart) == std::trunc(pE);
        if (!startsAtEnd && !sameSignature(infoB.numerator, infoB.denominator, n, d))
            addNewSignature(builder, target.node, bars->endBar, infoB.numerator, infoB.denominator);
        break;
    }
    // A delete range adds no command here; cutTime does that work from its time span.
    default:
        break;
    }
    return true;
}

bool MSignatureEditHandler::cutTime(MCommandBuilder* builder, MContext* context, double start, double length,
                                    bool testOnly, bool keepLocal, MAccessor* accessor, FObject* extra) {
    // Written as a negation so that a NaN length is refused too.
    if (!(length > 0.0)) return false;
    const MBarRange* bars = castToMBarRange(extra);
    // Replaced bars keep their place, so the removing and closing-up below must not run for them.
    if (bars && bars->mode == MBarRange::kReplace)
        return insertTime(builder, context, MRange(start, start + length), testOnly, keepLocal, accessor,
                          extra);
    const Target target = targetOf(context);
    if (!target.track || (!testOnly && !builder)) return false;
    // Rounding snaps an edge that conversion left just beside a bar line, so 3.9999 counts as bar
    // 4.
    const int64 d = roundHalfAway(context->secondsToLocal(start));
    const int64 f = roundHalfAway(context->secondsToLocal(start + length));

    Signatures inside;
    Signatures after;
    MTimeSignatureEvent* s = nullptr;
    for (MTimeSignatureEvent* e : readSignatures(target.node, MAccessor::kUnlocked)) {
        // For a cut from bar 4 to bar 8, a signature at bar 4 becomes s, one at bar 6 goes to
        // inside and one at bar 8 to after. Since the list is in bar order, s ends as the
        // signature in force at bar d, or null if there is none.
        if (e->getBar() > d) {
            if (testOnly) return true;
            (e->getBar() < f ? inside : after).push_back(e);
        } else {
            s = e;
        }
    }
    if (testOnly) return false;

    const int64 n = f - d;
    if (d < 0) {
        // The gap starts before the origin, where bars follow the first signature: bar 0 becomes
        // the old bar n and takes the signature in force there, every signature up to bar n goes
        // and the later ones move back by n bars, so none lands before bar 0.
        const Signatures all = readSignatures(target.node, MAccessor::kUnlocked);
        MTimeSignatureEvent* inForce = nullptr;
        for (MTimeSignatureEvent* e : all) {
            // A cut from bar -2 to bar 3 gives n = 5. Of signatures at bars 0, 4 and 7 the first
            // two are removed, a copy of the one at bar 4 goes to bar 0, and the one at bar 7
            // moves to bar 2.
            if (e->getBar() <= n) {
                inForce = e;
                addRemove(builder, target.node, e);
            } else {
                addMove(builder, target.node, e, e->getBar() - n);
            }
        }
        if (inForce) addInsert(builder, target.node, copyAt(inForce, 0));
        return true;
    }

    // The signature in force at bar f before the edit, for the bars after the gap.
    TBarInfo atEnd;
    // If this lookup fails, the rest of the cut still goes ahead and just the closing signature is
    // left out.
    const bool haveEnd = target.track->getBarInfo(target.track->getBarPosition(f, 0, 0.0), atEnd);

    for (MTimeSignatureEvent* e : inside) addRemove(builder, target.node, e);
    bool needSignature = true;
    bool removedS = false;
    // A span that rounds to no bars (n = 0) moves nothing.
    if (!after.empty() && n > 0) {
        // The first later signature would land on the bar of s. Cutting bars 4 to 8 with
        // signatures at 4 and 8 moves the second to bar 4, so s has to go, and the moved one
        // already supplies the numbers.
        if (s && s->getBar() == after.front()->getBar() - n) {
            addRemove(builder, target.node, s);
            removedS = true;
            needSignature = false;
        } else {
            // A signature at bar f lands on bar d and speaks for itself. One further on, say at
            // bar 10 in a cut from 4 to 8, lands on bar 6 and leaves bars 4 and 5 in need of the
            // signature that held at bar 8.
            needSignature = after.front()->getBar() != f;
        }
        for (MTimeSignatureEvent* e : after) addMove(builder, target.node, e, e->getBar() - n);
    }
    // With nothing removed inside the gap, s was in force throughout and simply goes on.
    if (!inside.empty() && needSignature && haveEnd) {
        // The new signature takes bar d: a signature already there (the first one when d is 0)
        // goes, so that no two signatures share a bar.
        if (s && s->getBar() == d && !removedS) addRemove(builder, target.node, s);
        addNewSignature(builder, target.node, d, atEnd.numerator, atEnd.denominator);
    }
    return true;
}

bool MSignatureEditHandler::deleteRange(MCommandBuilder* builder, MContext* context, double start,
                                        double length, bool testOnly, MAccessor*, bool) {
    if (!(length > 0.0)) return false;
    const Target target = targetOf(context);
    if (!target.track || (!testOnly && !builder)) return false;
    // The span is not rounded here as in cutTime; kSameBar absorbs conversion error at its start
    // instead.
    const double d = context->secondsToLocal(start);
    const double e = context->secondsToLocal(start + length);
    for (MTimeSignatureEvent* event : readSignatures(target.node, MAccessor::kUnlocked)) {
        const double g = double(event->getBar());
        // The signature at bar 0 is kept whatever the span, because the bars from the origin on
        // depend on it.
        if (std::fabs(g) < kSameBar || g < d - kSameBar) continue;
        // Signatures after the span stay, in test mode as well.
        if (g > e) continue;
        if (testOnly) return true;
        addRemove(builder, target.node, event);
    }
    // Outside test mode the answer is true even when no signature lay in the span.
    return !testOnly;
}

MTransferTrack* MSignatureEditHandler::copyRange(MContext* context, double start, double length, int32 flags,
                                                 int32 mode, VirtualGroupMap*) {
    const Target target = targetOf(context);
    if (!target.track) return nullptr;
    const int64 d = roundHalfAway(context->secondsToLocal(start));
    const int64 f = roundHalfAway(context->secondsToLocal(start + length));
    CmArray collected;
    // Records whether a signature sits exactly on the first copied bar. If not, p, the last one
    // before it, supplies the numbers in force there.
    bool atD = false;
    MTimeSignatureEvent* p = nullptr;
    for (MTimeSignatureEvent* e : readSignatures(target.node, MAccessor::kRead)) {
        // The end bar is included, so a signature exactly at bar f is copied as well.
        if (e->getBar() > f) break;
        if (e->getBar() >= d) {
            collected.add(e);
            atD = atD || e->getBar() == d;
        } else {
            p = e;
        }
    }
    MEventList copies;
    // The list owns the copies, so those still in it are freed on an early return.
    copies.setOwnership(CmContainer::kOwning);
    if (!copyEvents(context->getRoot(), &collected, &copies, mode, false)) return nullptr;
    auto* clipboard = new MTransferTrack(context, 0, flags & kCopyContainerFlag);
    // Copying from bar 4 with 3/4 set at bar 2 puts a 3/4 at clipboard bar 0, so the clipboard
    // does not lose the meter it starts in.
    if (!atD && p) clipboard->add(copyAt(p, 0));
    // Taken out of the owning list, each object must either end up in the clipboard or be released
    // here.
    while (CmIDLink* link = copies.removeFirst()) {
        CmObject* object = castToCmObject(link);
        if (!object || !object->isTypeOf("MTimeSignatureEvent", true)) {
            if (object) object->release();
            continue;
        }
        auto* copy = static_cast<MTimeSignatureEvent*>(object);
        // Clipboard bars count from the copied start: with d = 4, a signature at bar 6 is stored
        // at bar 2.
        copy->setBar(copy->getBar() - d);
        if (!clipboard->add(copy)) copy->release();
    }
    if (clipboard->countEvents() == 0) {
        clipboard->release();
        return nullptr;
    }
    return clipboard;
}

bool MSignatureEditHandler::pasteEvents(MCommandBuilder* builder, MContext* context, FObject* source,
                                        const MRange& range, int32 flags, int32 mode, VirtualGroupMap*) {
    if (flags & kPasteContainer) return false;
    const Target target = targetOf(context);
    if (!target.track || !builder || target.track->isLocked()) return false;
    const bool inserting = (flags & kPasteInsertTime) != 0;
    // Bars are cut to their whole part here, whereas copyRange rounds them.
    const int64 c = integerPart(context->secondsToLocal(range.start));
    int64 e = integerPart(context->secondsToLocal(range.end));
    // Inserting fewer than one bar is refused at once. Replacing is refused further down, where
    // barsLength rejects an empty run.
    const int64 n = e - c;
    if (inserting && n < 1) return false;
    // Bars before the origin follow the first signature: pasted signatures there would come
    // before the one at bar 0.
    if (c < 0) return false;

    CmArray chosen;
    // Set when the clipboard brings its own signature for bar 0. Just then may the destination's
    // signature at bar 0 be moved or removed; otherwise the origin would be left without one.
    bool originSignature = false;
    for (MTimeSignatureEvent* s : pasteSourceEvents(source)) {
        if (!handlesObject(s, context)) continue;
        // The paste covers n bars: a clipboard signature at bar n or later would land behind them,
        // on a bar that keeps its own signature.
        if (n > 0 && s->getBar() >= n) continue;
        if (c == 0 && s->getBar() == 0) originSignature = true;
        chosen.add(s);
    }
    MEventList copies;
    copies.setOwnership(CmContainer::kOwning);
    if (!copyEvents(context->getRoot(), &chosen, &copies, mode, false)) return false;
    // Out of the owning list, these copies belong to this method until addInsert takes them over.
    Signatures prepared;
    while (CmIDLink* link = copies.removeFirst()) {
        CmObject* object = castToCmObject(link);
        if (object) prepared.push_back(static_cast<MTimeSignatureEvent*>(object));
    }
    // Each early return from here on has to run this, or the copies leak.
    auto releasePrepared = [&prepared] {
        for (MTimeSignatureEvent* s : prepared) s->release();
        prepared.clear();
    };

    const Signatures destination = readSignatures(target.node, MAccessor::kUnlocked);
    if (destination.empty()) {
        releasePrepared();
        return false;
    }
    MSignatureTrackNode* node = target.node;

    if (inserting) {
        // Pasting two bars of 3/4 at bar 4 of a 4/4 track (c = 4, e = 6) moves signatures from bar
        // 4 on up by 2, puts 3/4 at bar 4 and a copy of the 4/4 at bar 6.
        bool atC = false;
        MTimeSignatureEvent* p = nullptr;
        for (MTimeSignatureEvent* s : destination) {
            if (s->getBar() < c) p = s;
            if (s->getBar() == c) atC = true;
            if (s->getBar() >= c && (s->getBar() > 0 || originSignature))
                addMove(builder, node, s, s->getBar() + n);
        }
        MTimeSignatureEvent* last = nullptr;
        for (MTimeSignatureEvent* copy : prepared) {
            copy->setBar(copy->getBar() + c);
            last = copy;
            addInsert(builder, node, copy);
        }
        // The insert commands now hold the references, so the list is emptied without releasing.
        prepared.clear();
        // A signature that stood at a bar c above 0 has moved to bar e and sets the numbers there
        // itself. Otherwise p was in force and has to be restated behind the pasted bars.
        if (!atC && p && last && !sameSignature(p, last)) addInsert(builder, node, copyAt(p, e));
        return true;
    }

    // Replace: the clipboard's musical length A against the destination's from bar c.
    CmRational lengthA;
    // Must be measured before the copies get their target bars, as the run 0 to n counts from the
    // clipboard's start. With no copies the length fails and the paste is refused.
    MBarSource clipboard(prepared);
    int64 ticksA = 0;
    if (!barsLength(clipboard, 0, n, lengthA) || !lengthToTicks(lengthA, ticksA)) {
        releasePrepared();
        return false;
    }
    MBarSource destinationSource(destination);
    CmRational lengthB;
    int64 ticksB = 0;
    if (!barsLength(destinationSource, c, e, lengthB) || !lengthToTicks(lengthB, ticksB)) {
        releasePrepared();
        return false;
    }
    // m is the first destination bar that is kept. Take five 3/4 bars (A = 7200 ticks) pasted over
    // 4/4 from c = 4, e = 9: B is 9600, one step down gives m = 8 and 7680 ticks, and the
    // remainder is 480.
    int64 m = e;
    int64 remainder = 0; // R in ticks
    if (ticksB != ticksA) {
        int64 covered = ticksB; // length of bars c … m - 1
        if (ticksB < ticksA) {
            // Four 4/4 bars (7680 ticks) over four 3/4 bars (5760) take in two more destination
            // bars, reaching 8640 and leaving a remainder of 960.
            while (covered < ticksA) {
                if (m - e > kMaxBarSearch ||
                    __builtin_add_overflow(covered, barTicksAt(destination, m), &covered)) {
                    // No command has been added yet on the replace path, so giving up here leaves
                    // the builder as it was.
                    releasePrepared();
                    return false;
                }
                m++;
            }
        } else {
            // Step down while the bars c … m - 2 still hold more than A.
            while (m - c >= 2 && covered - barTicksAt(destination, m - 1) > ticksA) {
                covered -= barTicksAt(destination, m - 1);
                m--;
            }
        }
        // Both branches end with covered at or above A; the excess is the time the filler bar has
        // to last so that the music behind the paste keeps its position.
        remainder = std::max<int64>(covered - ticksA, 0);
    }

    // o is the first signature at or behind m, fromO holds it and all later ones, and q is the
    // last one before m, whose numbers held just before the kept bars.
    MTimeSignatureEvent* o = nullptr;
    MTimeSignatureEvent* q = nullptr;
    Signatures fromO;
    for (MTimeSignatureEvent* s : destination) {
        if (s->getBar() >= m) {
            if (!o) o = s;
            fromO.push_back(s);
            continue;
        }
        // Noted even when its removal is added on the next line, since its numbers may have to be
        // restated behind the paste.
        q = s;
        if (s->getBar() >= c && (s->getBar() > 0 || originSignature)) addRemove(builder, node, s);
    }
    MTimeSignatureEvent* t = nullptr;
    for (MTimeSignatureEvent* copy : prepared) {
        copy->setBar(copy->getBar() + c);
        t = copy;
        addInsert(builder, node, copy);
    }
    prepared.clear();
    if (remainder != 0) {
        // The filler bar: R whole notes as a signature with a denominator of at least 4.
        int64 rn = remainder / std::gcd(remainder, int64(1920));
        int64 rd = 1920 / std::gcd(remainder, int64(1920));
        // Doubling both numbers keeps the value: 480 ticks are 1/4 as they stand, 960 ticks go
        // from 1/2 to 2/4, and 1920 ticks from 1/1 to 4/4.
        while (rd < 4) {
            rn *= 2;
            rd *= 2;
        }
        // rd divides 1920 or was raised to 4, so it fits in 16 bits; rn is the number that can be
        // too large.
        if (rn <= INT16_MAX && rd <= INT16_MAX) {
            auto* filler = new MTimeSignatureEvent(e, int16(rn), int16(rd));
            t = filler;
            addInsert(builder, node, filler);
            // The filler takes one bar of its own, so e again names the first bar behind the
            // paste.
            e += 1;
        }
    }
    if (o) {
        // Kept signatures follow the change in bar count, which can go either way. In the example
        // with 3/4 bars e is 10 and m is 8, so they move up by 2; taking in two extra bars and
        // adding a filler moves them back by 1.
        if (e != m)
            for (MTimeSignatureEvent* s : fromO) addMove(builder, node, s, s->getBar() + (e - m));
        // A signature exactly at m now begins at e and sets the meter there, so nothing has to be
        // restated.
        if (o->getBar() == m) return true;
    }
    // Without this copy the bars from e on would follow the last pasted signature, or the filler,
    // up to the next kept one.
    if (t && q && !sameSignature(t, q)) addInsert(builder, node, copyAt(q, e));
    return true;
}

bool MSignatureEditHandler::deleteOverlaps() {
    // Nothing is searched or removed; the answer is fixed.
    return false;
}

bool MSignatureEditHandler::blocksTimeEdits(bool) {
    // The answer does not depend on the argument.
    return true;
}
