/*
 * Keeps fades, crossfades and crossfade links in step with the events they belong to. After an
 * edit, checkFadeConstraints reads a container's events, gathers corrections as commands and runs
 * them as one macro on the edit's action. removeFades turns the fades and crossfades of the
 * gathered events into one committed edit, fitCrossfadeToOverlap sets lengths on the events
 * themselves, and relinkCopiedCrossfades rebuilds links between copies from the sources named in
 * their attributes. Where pairs are collected, a crossfade is represented by its left event, and
 * getNextPartner leads to the right one.
 */
#include "sequencer/model/audio/functions/mfadeupkeep.h"

#include "sequencer/foundation/attributes/fattributevalue.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/audio/commands/mcrossfadecommands.h"
#include "sequencer/model/audio/commands/mfadecommands.h"
#include "sequencer/model/audio/functions/maudioeditcommit.h"
#include "sequencer/model/audio/functions/maudioeditfunctions.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mreplacecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/meventattributes.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gactiontarget.h"

#include <algorithm>
#include <cmath>
#include <vector>

namespace AudioEditFunctions {

namespace {

bool listed(const std::vector<MAudioEvent*>& list, const MAudioEvent* event) {
    return std::find(list.begin(), list.end(), event) != list.end();
}

// Null is passed over and a repeat leaves the list as it is, so a pair can be reported from either
// of its events without leading to two commands.
void addOnce(std::vector<MAudioEvent*>& list, MAudioEvent* event) {
    if (event && !listed(list, event)) list.push_back(event);
}

// The preferred side of the check, read from the action or derived from its command and kept.
int32 preferredFade(GAction* action, MCommand* command) {
    const int64 stored =
        action->hasAttribute(kPreferFadeAttribute) ? action->getInt(kPreferFadeAttribute) : 0;
    if (stored != 0) return stored < 1 ? kFadeInWins : int32(stored);
    // A command of a type not tested below leaves the fade-in as the winner.
    int32 side = kFadeInWins;
    if (command->isTypeOf("MCrossfadeCommand"))
        side = kCrossfadeEdit;
    else if (command->isTypeOf("MFadeOutLengthCommand") || command->isTypeOf("MSizeEndCommand"))
        side = kFadeOutWins;
    // An absent attribute reads as 0 above, so a plain 0 would look like "not derived yet" and a
    // later check could choose another side from its own command. That is why the fade-in's win is
    // written as -1.
    action->setInt(kPreferFadeAttribute, side == kFadeInWins ? -1 : side);
    return side;
}

// Among the events the running edit put in replaced's place, the audio event overlapping
// [eS, eE] with the smallest (latest: the largest) start; null when none.
MAudioEvent* replacementFor(MAudioEvent* replaced, MContext* context, double eS, double eE, bool latest) {
    CmArray found;
    if (!ReplaceBatch::findReplacements(replaced, &found)) return nullptr;
    MAudioEvent* best = nullptr;
    double bestStart = 0.0;
    for (int32 i = 0; i < found.count(); ++i) {
        MAudioEvent* candidate = castToMAudioEvent(found.at(i));
        if (!candidate) continue;
        const double s = context->getEventStart(candidate);
        const double e = context->getEventEnd(candidate);
        // Both bounds are inclusive, so a replacement that merely touches counts: with eS 5 and eE
        // 10, one that starts at 10 still qualifies.
        if (!(s <= eE && e >= eS)) continue;
        // The comparison is strict, so among equal starts the first one found stays.
        if (!best || (latest ? s > bestStart : s < bestStart)) {
            best = candidate;
            bestStart = s;
        }
    }
    return best;
}

// The lengths wanted for one event, gathered from the length check and from both crossfade sides,
// so that at most one command per fade comes out. An unset side means that fade stays as it is.
struct FadeFit {
    bool inSet = false;
    bool outSet = false;
    double in = 0.0;
    double out = 0.0;
    // With smaller, the value is an upper limit and an earlier, shorter result survives: 4
    // followed by a limit of 6 stays 4. Without it the value is exact and replaces what was there,
    // so 4 followed by 6 gives 6.
    void setIn(double value, bool smaller) {
        in = inSet && smaller ? std::min(in, value) : value;
        inSet = true;
    }
    void setOut(double value, bool smaller) {
        out = outSet && smaller ? std::min(out, value) : value;
        outSet = true;
    }
};

// Step a: the two fades of one event made to fit its length.
void fitFades(MAudioEvent* event, int32 side, FadeFit& fit) {
    const double length = event->getLength();
    const double fi = event->getFadeInLength();
    const double fo = event->getFadeOutLength();
    if (side == kFadeInWins) {
        // The winner keeps its length and the other fade gets the rest. With length 10, fade-in 6
        // and fade-out 7, the fade-out becomes 4 and the fade-in stays 6.
        const double out = std::max(length - fi, 0.0);
        if (event->getFadeOut() && out < fo) fit.setOut(out, false);
        // The winner gives way too when it alone is longer than the event: with length 10 and
        // fade-in 12, a fade-out drops to 0 and the fade-in is cut to 10.
        const double in = std::max(length - (fit.outSet ? fit.out : fo), 0.0);
        if (event->getFadeIn() && in < fi) fit.setIn(in, false);
    } else if (side == kFadeOutWins) {
        const double in = std::max(length - fo, 0.0);
        if (event->getFadeIn() && in < fi) fit.setIn(in, false);
        // Uses the fade-in just fitted, if there is one, since the old length would shorten the
        // fade-out for space that is already freed.
        const double out = std::max(length - (fit.inSet ? fit.in : fi), 0.0);
        if (event->getFadeOut() && out < fo) fit.setOut(out, false);
    }
}

} // namespace

int32 checkFadeConstraints(MContext* context, GAction* action, MDataNode* container) {
    if (!context || !action) return 1;
    MCommand* command = nullptr;
    // The first target that is a command decides the side; further commands on the action are not
    // looked at.
    for (int32 i = 0; i < action->countTargets() && !command; ++i)
        command = castToMCommand(action->getTarget(i));
    if (!command) return 1;
    const int32 side = preferredFade(action, command);
    MDataNode* node = container ? container : context->getDataNode();
    if (!node) return 1;

    // Left events whose link is to go. An entry also marks its pair as decided, so the partner's
    // turn in the loop does not judge it again.
    std::vector<MAudioEvent*> unlinkCandidates;
    // Left events that received a new partner through a correction; they are taken off the unlink
    // list after the loop.
    std::vector<MAudioEvent*> relinked;
    std::vector<MCommand*> corrections;
    for (int32 index = 0; index < node->getEventCount(); ++index) {
        MAudioEvent* event = castToMAudioEvent(node->getEventAt(index));
        if (!event) continue;
        FadeFit fit;
        if (side != kCrossfadeEdit) fitFades(event, side, fit);
        // These are the lengths the event has now, not the fitted ones; the fitted ones come in
        // again through the smaller flag of FadeFit.
        const double fi = event->getFadeInLength();
        const double fo = event->getFadeOutLength();
        const double eS = context->getEventStart(event);
        const double eE = context->getEventEnd(event);

        MAudioEvent* next = event->getNextPartner();
        if (next && !listed(unlinkCandidates, event)) {
            const double nS = context->getEventStart(next);
            const double nE = context->getEventEnd(next);
            // The pair must overlap in order, each event reaching to or beyond the other on its
            // own side. Event 0 to 10 with next 8 to 20 is intact; next 3 to 7 is not, as it ends
            // inside the event.
            const bool intact = nS <= eE && eE <= nE && eS <= nS;
            if (intact && next->getParentNode() == node) {
                // The fade-in may not run into the crossfade at the end: with event 0 to 10 and
                // next from 8, a fade-in of 9 is limited to 8.
                if (nS < context->eventPositionToSeconds(event, fi))
                    fit.setIn(context->secondsToEventPosition(event, nS), true);
                if (event->followsOverlap()) {
                    const double overlap = context->secondsToDistanceFromEnd(event, nS);
                    // Small rounding differences from the unit conversions would otherwise give a
                    // correction after each edit although nothing has changed.
                    if (std::fabs(overlap - fo) >= kCrossfadeLengthTolerance) fit.setOut(overlap, false);
                }
            } else if (intact) {
                // The partner has left this node, so the event taking over its place is sought,
                // the earliest one because it has to meet this event's end.
                if (MAudioEvent* taken = replacementFor(next, context, eS, eE, false)) {
                    corrections.push_back(new MCrossFadeLinkCommand(event, taken, node));
                    addOnce(relinked, event);
                }
                addOnce(unlinkCandidates, event);
            } else {
                addOnce(unlinkCandidates, event);
            }
        }

        MAudioEvent* prev = event->getPrevPartner();
        if (prev && !listed(unlinkCandidates, prev)) {
            const double pS = context->getEventStart(prev);
            const double pE = context->getEventEnd(prev);
            // The mirror of the test above, seen from the right event. It also requires the
            // previous partner to lie in this node, as its position is compared through this
            // context.
            if (prev->getParentNode() == node && pS <= eS && eS <= pE && pE <= eE) {
                // The fade-out may not begin before the incoming crossfade is over: with event 8
                // to 20, previous end 11 and fade-out 10, it would begin at 10 and is limited to
                // 9.
                if (context->positionBeforeEndToSeconds(event, fo) < pE)
                    fit.setOut(context->secondsToDistanceFromEnd(event, pE), true);
                if (prev->followsOverlap()) {
                    const double overlap = context->secondsToEventPosition(event, pE);
                    if (std::fabs(overlap - fi) >= kCrossfadeLengthTolerance) fit.setIn(overlap, false);
                }
            } else if (prev->getParentNode() != node) {
                // Several pieces may stand in for the old left partner; the one with the latest
                // start is the one next to this event.
                if (MAudioEvent* taken = replacementFor(prev, context, eS, eE, true)) {
                    corrections.push_back(new MCrossFadePassCommand(prev, taken, node));
                    addOnce(relinked, prev);
                }
                addOnce(unlinkCandidates, prev);
            } else {
                addOnce(unlinkCandidates, prev);
            }
        }

        // Added after both partner checks, when the limits and exact overlaps have been merged
        // into one length per fade.
        if (fit.inSet) corrections.push_back(new MFadeInLengthCommand(event, node, fit.in));
        if (fit.outSet) corrections.push_back(new MFadeOutLengthCommand(event, node, fit.out));
    }

    // Has to come before the removals below: a removal queued behind the new link would undo it
    // within the same macro.
    for (MAudioEvent* event : relinked)
        unlinkCandidates.erase(std::remove(unlinkCandidates.begin(), unlinkCandidates.end(), event),
                               unlinkCandidates.end());
    for (MAudioEvent* left : unlinkCandidates) {
        MAudioEvent* partner = left->getNextPartner();
        if (!partner) continue;
        // Links hold no reference on the partner: one that lies in no node any more is gone from
        // the project (deleted), and its link is dropped without a step of its own.
        if (partner->getParentNode())
            corrections.push_back(new MCrossFadeRemoveCommand(left, node, false));
        else
            MAudioEvent::linkCrossfade(left, nullptr);
    }
    // Without corrections the action gets no further target.
    if (corrections.empty()) return 1;
    auto* macro = new MMacroCommand;
    for (MCommand* correction : corrections) macro->add(correction);
    // The macro joins the action's targets only if it ran; the local reference is given up in both
    // cases.
    if (MCommand::execute(macro)) action->addTarget(macro->getInterface(), true);
    macro->release();
    return 1;
}

bool removeFades(IEditViewer* viewer, GAction* action, bool checkOnly) {
    AudioEventCandidates list;
    if (!collectAudioEvents(viewer, list, false, 0)) return false;
    const bool ranged = list.hasRange();
    const double rs = list.getRangeStart();
    const double re = list.getRangeEnd();
    // Without a range everything meets it. With one, the ends are inclusive: a range of 5 to 8
    // meets a fade from 2 to 5.
    auto meets = [&](double a, double b) { return !ranged || (b >= rs && a <= re); };

    MCommandBuilder builder(viewerDocument(viewer));
    std::vector<MAudioEvent*> crossfades;
    std::vector<MContext*> crossfadeContexts;
    for (int32 i = 0; i < list.count(); ++i) {
        MAudioEvent* event = castToMAudioEvent(list.eventAt(i));
        MContext* context = list.contextAt(i);
        if (!event || !context) continue;
        const double eS = context->getEventStart(event);
        const double eE = context->getEventEnd(event);
        // A fade on a side with a partner is half of a crossfade and is left to the pair handling
        // below, which treats both halves together.
        if (event->getFadeIn() && !event->getPrevPartner() &&
            meets(eS, context->eventPositionToSeconds(event, event->getFadeInLength()))) {
            if (checkOnly) return true;
            builder.add(new MFadeInRemoveCommand(event));
        }
        if (event->getFadeOut() && !event->getNextPartner() &&
            meets(context->positionBeforeEndToSeconds(event, event->getFadeOutLength()), eE)) {
            if (checkOnly) return true;
            builder.add(new MFadeOutRemoveCommand(event));
        }
        // Each event can belong to two pairs, one at each end. Both are entered under their left
        // event, so a pair with both events gathered is handled once.
        for (MAudioEvent* left : {event->getNextPartner() ? event : nullptr, event->getPrevPartner()}) {
            if (!left || listed(crossfades, left)) continue;
            crossfades.push_back(left);
            crossfadeContexts.push_back(context);
        }
    }
    for (size_t i = 0; i < crossfades.size(); ++i) {
        MAudioEvent* left = crossfades[i];
        MContext* context = crossfadeContexts[i];
        MAudioEvent* right = left->getNextPartner();
        // The overlap, from the right event's start to the left event's end, is what must meet the
        // range, not the events as a whole.
        if (!right || !meets(context->getEventStart(right), context->getEventEnd(left))) continue;
        if (checkOnly) return true;
        builder.add(new MCrossFadeRemoveCommand(left, context->getDataNode(), true));
    }
    if (checkOnly) return false;
    // Nothing to remove is no success: the viewer hears "not possible", as from the check.
    if (builder.isEmpty()) return false;
    commitEdit(builder, action, kRemoveFadesTitle);
    return true;
}

void fitCrossfadeToOverlap(MContext* context, MAudioEvent* event) {
    MAudioEvent* next = event ? event->getNextPartner() : nullptr;
    if (!context || !next) return;
    const double nS = context->getEventStart(next);
    const double eE = context->getEventEnd(event);
    // Events that are apart keep their fades; events that just touch get length 0. With an end at
    // 10 and next from 8, both fades span the 2 between them.
    if (eE < nS) return;
    event->setFadeOutLength(context->secondsToDistanceFromEnd(event, nS));
    next->setFadeInLength(context->secondsToEventPosition(next, eE));
}

namespace {

MAudioEvent* copySourceOf(MEvent* copy) {
    // The attribute names the event a copy was made from. Without it, or if it names something
    // other than an audio event, there is no source and the copy is left out of linking.
    const FIntIDAttribute* entry = copy ? copy->findAttribute(EventAttributes::kCopySource) : nullptr;
    return entry ? castToMAudioEvent(entry->getObject()) : nullptr;
}

} // namespace

void relinkCopiedCrossfades(CmContainer* events) {
    if (!events) return;
    const int32 n = events->count();
    for (int32 i = 0; i < n; ++i) {
        MAudioEvent* copy = castToMAudioEvent(events->at(i));
        MAudioEvent* source = copySourceOf(copy);
        MAudioEvent* sourcePartner = source ? source->getNextPartner() : nullptr;
        // A partner found here implies that copy is not null, so it may be used. A copy that
        // already has a next partner keeps it.
        if (!sourcePartner || copy->getNextPartner()) continue;
        // The search starts behind the copy, so the right copy has to follow the left one in the
        // container. With two runs A1 B1 A2 B2, A2 therefore finds B2 and not B1.
        for (int32 j = i + 1; j < n; ++j) {
            MAudioEvent* later = castToMAudioEvent(events->at(j));
            if (later && copySourceOf(later) == sourcePartner) {
                MAudioEvent::linkCrossfade(copy, later);
                break;
            }
        }
    }
}

} // namespace AudioEditFunctions
