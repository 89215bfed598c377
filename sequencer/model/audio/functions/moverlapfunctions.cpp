// The functions that rearrange events on a track: "Delete Overlaps", "Close Gaps (Crossfade)" and
// the events made from detected silence.
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/audio/commands/mcrossfadecommands.h"
#include "sequencer/model/audio/functions/maudioeditcommit.h"
#include "sequencer/model/audio/functions/maudioeditfunctions.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/functions/meventsfromregions.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/mrange.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/ieditviewer.h"

#include <algorithm>
#include <climits>
#include <vector>

namespace AudioEditFunctions {

namespace {

// The slack of the covered-range tests (seconds).
constexpr double kOverlapTolerance = 0.00001;

// A piece of a cut: the event it is, with the one reference the cut made, or the event in the
// model (no reference).
struct CutEvent {
    MEvent* event = nullptr;
    // Decides how the lane is changed: by a command for an event of the project, directly for a
    // piece that is not part of it yet.
    bool inModel = true;
};

// Turns the cuts of one candidate into commands in a builder shared by all candidates, and owns
// the pieces its splits create. Pieces handed to a command get a further reference, so destroying
// the cutter gives up just the one from the split.
class OverlapCutter {
public:
    // The builder and the context are not owned and must outlive the cutter.
    OverlapCutter(MCommandBuilder& builder, MContext* context, int32 lane)
        : builder(builder), context(context), lane(lane) {}
    ~OverlapCutter() {
        for (MEvent* piece : held) piece->release();
    }

    // Splits event at seconds into two new pieces (kept alive here); false when the split gives
    // fewer than two.
    bool split(MEvent* event, double seconds, MEvent*& left, MEvent*& right) {
        left = right = nullptr;
        // A split that yields a single piece is no cut: that piece is released at once and nothing
        // enters held.
        if (!event->split(context, seconds, &left, &right) || !left || !right) {
            if (left) left->release();
            if (right) right->release();
            return false;
        }
        held.push_back(left);
        held.push_back(right);
        return true;
    }
    void toLane(const CutEvent& piece) {
        // An event of the project goes through a command so that the change belongs to the edit; a
        // new piece is not in the project yet and can be set at once.
        if (piece.inModel)
            builder.add(new MVerticalCommand(piece.event, context->getDataNode(), lane));
        else
            piece.event->setVertical(lane);
    }
    // piece (new, on the lane) takes current's place.
    void replace(const CutEvent& current, MEvent* piece) {
        piece->setVertical(lane);
        // The reference from the split is released with held, so the command is given one of its
        // own.
        piece->addRef();
        builder.add(new MReplaceCommand(context->getDataNode(), current.event, piece));
    }
    void insert(MEvent* piece) {
        piece->setVertical(lane);
        piece->addRef();
        builder.insertEvent(piece, context, false);
    }

    MCommandBuilder& getBuilder() { return builder; }

private:
    MCommandBuilder& builder;
    MContext* context;
    int32 lane;
    // The reference from split for each piece, including the covered middle pieces that go to no
    // command and end with the cutter.
    std::vector<MEvent*> held;
};

// Null also for events that are not audio events, such as audio parts, so those are cut as if they
// had no crossfade.
MAudioEvent* nextPartnerOf(MEvent* event) {
    MAudioEvent* audio = castToMAudioEvent(event);
    return audio ? audio->getNextPartner() : nullptr;
}

MAudioEvent* prevPartnerOf(MEvent* event) {
    MAudioEvent* audio = castToMAudioEvent(event);
    return audio ? audio->getPrevPartner() : nullptr;
}

// Cuts a partly covered event along its covered ranges; the pieces that stay go to results.
// False when a split gives only one piece.
bool cutCoveredRanges(OverlapCutter& cutter, MEvent* candidate, MContext* context, const MRanges& ranges,
                      std::vector<CmObject*>& results) {
    // Follows the piece that later ranges apply to. After a cut inside, that is the part behind
    // the range, so the ranges need to come in ascending order.
    CutEvent current{candidate, true};
    // A piece a later range cuts again is replaced and leaves the project: it leaves the result
    // list too, so that the selection holds only events of the project.
    auto replaceCurrent = [&](MEvent* piece) {
        results.erase(std::remove(results.begin(), results.end(), current.event), results.end());
        cutter.replace(current, piece);
    };
    for (int32 r = 0; r < ranges.count(); ++r) {
        double o = 0.0;
        double t = 0.0;
        if (!ranges.getRangeAt(r, o, t)) continue;
        // Measured anew for each range because current may have become a shorter piece in the
        // previous round.
        const double s = context->getEventStart(current.event);
        const double n = context->getEventEnd(current.event);
        // Example: event 0 to 10 with range 0 to 3 is split at 3, and the piece 3 to 10 takes its
        // place.
        if (s >= o - kOverlapTolerance && s < t) {
            // The range covers the beginning.
            if (prevPartnerOf(current.event)) {
                // An overlap on a side with a partner belongs to the crossfade; cutting it away
                // would take the crossfade its overlap, so the event just changes lane.
                cutter.toLane(current);
            } else {
                MEvent* left = nullptr;
                MEvent* right = nullptr;
                if (!cutter.split(current.event, t, left, right)) return false;
                replaceCurrent(right);
                current = CutEvent{right, false};
            }
        } else if (s < o - kOverlapTolerance && n > t + kOverlapTolerance) {
            // The range lies inside.
            MAudioEvent* partner = nextPartnerOf(current.event);
            MEvent* before = nullptr;
            MEvent* rest = nullptr;
            // Example: event 0 to 10 with range 4 to 6. This split gives 0 to 4 and 4 to 10, the
            // next one cuts the latter into 4 to 6 and 6 to 10. The first piece replaces the
            // event, the last is inserted and the middle one is dropped.
            if (!cutter.split(current.event, o, before, rest)) return false;
            replaceCurrent(before);
            MEvent* covered = nullptr;
            MEvent* after = nullptr;
            // A failure here comes after a replace command was already added; the caller therefore
            // gives up the whole builder on false.
            if (!cutter.split(rest, t, covered, after)) return false;
            cutter.insert(after);
            if (MAudioEvent* audio = castToMAudioEvent(after); audio && partner)
                cutter.getBuilder().add(new MCrossfadeCommand(audio, partner, context, false));
            current = CutEvent{after, false};
        } else if (n > o && n <= t + kOverlapTolerance) {
            // The range covers the end.
            if (nextPartnerOf(current.event)) {
                cutter.toLane(current);
            } else {
                MEvent* left = nullptr;
                MEvent* right = nullptr;
                if (!cutter.split(current.event, o, left, right)) return false;
                replaceCurrent(left);
                current = CutEvent{left, false};
            }
        }
        // An event that only changes lane remains current over several ranges, so it is looked up
        // first to enter the results once.
        if (std::find(results.begin(), results.end(), current.event) == results.end())
            results.push_back(current.event);
    }
    return true;
}

// The event when it is of the audio kind: an audio event or an audio part.
MEvent* audioKindOf(CmObject* object) {
    if (!object || !object->isTypeOf("MEvent")) return nullptr;
    auto* event = static_cast<MEvent*>(object);
    // The conditional applies to the whole "or": either test is enough to return the event.
    return castToMAudioEvent(event) || event->hasKindName("audio") ? event : nullptr;
}

} // namespace

// Works in two passes: the first gathers the audio events and parts of the selection that lie on
// unlocked tracks, the second cuts, moves or removes each according to its coverage. The edit is
// committed as a whole or, if one split fails, not at all.
bool deleteOverlaps(IEditViewer* viewer, GAction* action, bool checkOnly) {
    MRoot* document = viewerDocument(viewer);
    GSelection* selection = viewer ? viewer->getSelection() : nullptr;
    if (!document || !selection || selection->getKind() != GSelection::kEvents) return false;

    struct Candidate {
        MEvent* event;
        MContext* context;
    };
    std::vector<Candidate> candidates;
    bool anyAudio = false;
    for (int32 i = 0; i < selection->count(); ++i) {
        MEvent* event = audioKindOf(selection->at(i));
        if (!event) continue;
        if (checkOnly) return true;
        anyAudio = true;
        MContext* context = findViewerContext(viewer, event, 0);
        if (!context || isTrackLocked(context)) continue;
        candidates.push_back({event, context});
    }
    if (!anyAudio) return false;

    // All remaining events meet on the smallest lane in use: candidates on lanes 2, 3 and 5 end up
    // on 2. It has to be known before the first cutter is made.
    int32 lane = INT_MAX;
    for (const Candidate& c : candidates) lane = std::min(lane, c.event->getVertical());

    MCommandBuilder builder(document);
    std::vector<CmObject*> results;
    // The pieces stay alive until the selection holds them.
    std::vector<OverlapCutter*> cutters;
    bool failed = false;
    for (const Candidate& c : candidates) {
        MRanges ranges;
        const int32 coverage = c.context->findCoverage(c.event, nullptr, &ranges);
        auto* cutter = new OverlapCutter(builder, c.context, lane);
        cutters.push_back(cutter);
        if (coverage == MContext::kFullyCovered) {
            // A fully covered event leaves the project and is therefore not entered in the
            // results.
            builder.removeEvent(c.event, c.context, false, false);
        } else if (coverage == MContext::kPartlyCovered) {
            if (!cutCoveredRanges(*cutter, c.event, c.context, ranges, results)) {
                failed = true;
                break;
            }
        } else {
            // Nothing covers this event, so it needs no cut and just joins the others on the
            // common lane.
            cutter->toLane(CutEvent{c.event, true});
            if (std::find(results.begin(), results.end(), c.event) == results.end())
                results.push_back(c.event);
        }
    }
    if (!failed) {
        // The commit comes before the selection changes, so that the new pieces are in the project
        // when they are selected.
        commitEdit(builder, action, kDeleteOverlapsTitle);
        selection->replace(results);
    }
    // Runs after a failure too, when it gives up the pieces of the cuts already made.
    for (OverlapCutter* cutter : cutters) delete cutter;
    return !failed;
}

// Goes through neighbouring pairs from left to right and moves the start of each right event so
// that it overlaps its left one by the preset length. Each event gets at most one size command,
// which combines the new start from its left pair with the cut from its right pair.
bool closeGapsCrossfade(IEditViewer* viewer, GAction* action, bool checkOnly) {
    if (!viewer || !viewer->getSelection()) return false;
    AudioEventCandidates list;
    const int32 flags = AudioEventCandidates::kCurrentPartFallback | AudioEventCandidates::kNoShownClip;
    if (!collectAudioEvents(viewer, list, checkOnly, flags)) return false;
    if (checkOnly) return true;

    const double overlap = getCrossfadePresetLength();
    MCommandBuilder builder(viewerDocument(viewer));
    const int32 n = list.count();
    // x[i]: the new start of event i (seconds).
    std::vector<double> x(static_cast<size_t>(n), 0.0);
    for (int32 i = 0; i < n; ++i) x[size_t(i)] = list.contextAt(i)->getEventStart(list.eventAt(i));

    // A size command for event i: its start moved to x[i] when it neighbours event i - 1, with the
    // offset and length following; shortened by cut (seconds) at its end.
    auto sizeOf = [&](int32 i, bool fromPrevious, double cut) {
        MEvent* event = list.eventAt(i);
        MContext* context = list.contextAt(i);
        const double start = context->getEventStart(event);
        const double newStart = fromPrevious ? x[size_t(i)] : start;
        // Positive when the start moves left. From 12 to 9.5 the length grows by 2.5 and the
        // offset falls by 2.5, so the material already heard stays at its time.
        const double shift = context->secondsToEventSpan(event, start - newStart);
        const double length = event->getLength() + shift - context->secondsToEventSpan(event, cut);
        const double offset = event->getOffset() - shift;
        builder.add(new MSizeCommand(event, context->getDataNode(), context->secondsToLocal(newStart), length,
                                     offset));
    };
    // The index tests come first so that -1 and n can be passed for pairs beyond the ends of the
    // list. The second event must follow the first directly and be an audio event.
    auto neighbours = [&](int32 a, int32 b) {
        return a >= 0 && b < n && list.eventAt(a)->nextOfSameClass() == list.eventAt(b) &&
               castToMAudioEvent(list.eventAt(b)) != nullptr;
    };

    for (int32 i = 0; i + 1 < n; ++i) {
        MEvent* a = list.eventAt(i);
        MEvent* b = list.eventAt(i + 1);
        MContext* contextA = list.contextAt(i);
        MContext* contextB = list.contextAt(i + 1);
        const double h = contextA->getEventEnd(a);
        const double m = contextB->getEventStart(b);
        // With a preset of 0.5, a gap from 10 to 12 gives 9.5. If the first event ends at 10 and
        // the second starts at 8, the result is 7.5, and the first is cut back to 8 further down.
        const double newStart = std::min(h, m) - overlap;
        double earliest = 0.0;
        double maxStart = 0.0;
        double minEnd = 0.0;
        double maxEnd = 0.0;
        // Of the four limits only earliest is used below. It stays 0 when b is not an audio event.
        if (MAudioEvent* audio = castToMAudioEvent(b))
            audio->getResizeLimits(contextB, true, &earliest, &maxStart, &minEnd, &maxEnd);
        MAudioEvent* prev = prevPartnerOf(a);
        // Cutting a back to m must not end it inside its own incoming crossfade. If its previous
        // partner ends at 7 and b starts at 6, the pair is left alone.
        const double incomingEnd = prev ? contextA->getEventEnd(prev) : contextA->getEventStart(a);
        const bool adjacent = neighbours(i, i + 1);
        const bool overlapping = h > m;
        const bool changed = !adjacent || (newStart >= earliest && (!overlapping || m >= incomingEnd));
        // For events that are not neighbours the value has no effect, since sizeOf takes x just
        // where the neighbour test holds.
        x[size_t(i + 1)] = changed ? newStart : m;
        if (!changed) {
            // A pair that stays still lets its first event take the start its left neighbour's
            // pair gave it; otherwise that crossfade would be made for events that never meet.
            if (neighbours(i - 1, i) && x[size_t(i)] != contextA->getEventStart(a)) sizeOf(i, true, 0.0);
            continue;
        }
        // The cut applies to overlapping neighbours alone; h - m brings the end of a back to the
        // old start of b.
        sizeOf(i, neighbours(i - 1, i), adjacent && overlapping ? h - m : 0.0);
        if (adjacent)
            if (MAudioEvent* left = castToMAudioEvent(a))
                if (MAudioEvent* right = castToMAudioEvent(b))
                    builder.add(new MCrossfadeCommand(left, right, contextA, true));
    }
    // The last event has no pair to its right, so the loop does not size it. With a single event
    // the neighbour test fails at -1 and its own start is used.
    if (n > 0) sizeOf(n - 1, neighbours(n - 2, n - 1), 0.0);
    if (!builder.isEmpty()) commitEdit(builder, action, kCloseGapsCrossfadeTitle);
    return true;
}

// Takes the event and the regions from the action's attributes, not from the selection, and so
// answers false to a mere check.
bool eventsFromDetectedSilence(IEditViewer* viewer, GAction* action, bool checkOnly) {
    if (checkOnly || !action) return false;
    MAudioEvent* event = castToMAudioEvent(action->getObject(kAudioEventAttribute));
    CmObject* listed = action->getObject(kListRegionsAttribute);
    if (!event || !listed || !listed->isTypeOf("CmContainer")) return false;
    auto* regions = static_cast<CmContainer*>(listed);
    MContext* context = findViewerContext(viewer, event, 0);
    if (!context || isTrackLocked(context)) return false;

    MCommandBuilder builder(viewerDocument(viewer));
    if (action->getInt(kAddAsEventsAttribute) != 0) {
        if (regions->isEmpty()) {
            // No regions means nothing of the event is to be kept, so it is removed as a whole.
            builder.add(new MRemoveCommand(event, context->getDataNode()));
        } else {
            AudioEventCandidates range;
            GSelection* selection = viewer ? viewer->getSelection() : nullptr;
            // Only a range selection limits the replacement; with another selection, or none, no
            // range is set.
            if (selection && selection->isTypeOf("PRangeSelection")) {
                auto* chosen = static_cast<PRangeSelection*>(selection);
                range.setRange(chosen->getStart(), chosen->getEnd());
            }
            // Returns before the commit, so commands already in the builder are not carried out.
            if (!replaceEventByRegions(&range, event, context, builder, regions, -1)) return false;
        }
    }
    if (!builder.isEmpty()) commitEdit(builder, action, kDetectSilenceTitle);
    return true;
}

} // namespace AudioEditFunctions
