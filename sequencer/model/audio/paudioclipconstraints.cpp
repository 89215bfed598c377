// `PAudioClip::testConstraints`: after an offline process changed a range of the clip's audio
// (and maybe its length), the events on the tracks that play the clip, the clip's own regions and
// markers and its sync point follow, in one macro of event edits that joins the process's action,
// so that undoing the action undoes them too.
#include "sequencer/model/audio/commands/paudioreplacecommand.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/commands/mmacrocommand.h"
#include "sequencer/model/edit/commands/mmovecommand.h"
#include "sequencer/model/edit/commands/msizecommand.h"
#include "sequencer/model/edit/commands/mstructurecommands.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/media/pmediaattribcommands.h"
#include "sequencer/model/media/ppool.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/ui/commands/gaction.h"

#include <cmath>
#include <vector>

namespace {

// Comparisons of project positions allow this much.
constexpr double kProcessRangeTolerance = 0.001;

// The first process command of the action that edits clip; updates the action's cache of whether
// it holds any.
PAudioCommand* findProcessOf(GAction& action, const PAudioClip* clip) {
    const int64 known = action.getInt(PAudioClip::kHasAudioCommandsKey);
    if (known < 0) return nullptr;
    bool met = false;
    PAudioCommand* found = nullptr;
    for (int32 i = 0, n = action.countTargets(); i < n && !found; ++i) {
        MCommand* target = castToMCommand(action.getTarget(i));
        if (!target) continue;
        CmLinkedList processes;
        target->collectCommands("PAudioCommand", &processes);
        for (const CmLink* link = processes.getHead(); link; link = link->next) {
            met = true;
            auto* process = static_cast<PAudioCommand*>(link->object);
            if (process->getClip() == clip) {
                found = process;
                break;
            }
        }
    }
    if (known == 0) action.setInt(PAudioClip::kHasAudioCommandsKey, met ? 1 : -1);
    return found;
}

// Events whose position is all they are (markers) and hit points keep their places before the
// range. (This program's clips hold no note segments of a pitch analysis.)
bool isPositionOnly(MEvent* event) {
    return event->isTypeOf("MMarkerEvent") || event->isTypeOf("MHitPointEvent");
}

} // namespace

bool PAudioClip::testConstraints(GAction* action) {
    if (!action) return false;
    if (PPool* pool = getPool()) pool->checkConstraints(*this, *action);
    PAudioCommand* process = findProcessOf(*action, this);
    if (!process) return true;
    const double rate = getRoot() ? getRoot()->getSampleRate() : double(getSampleRate());
    if (rate <= 0.0) return true;
    const int64 start = process->getStartFrame();
    const int64 range = process->getFrames();
    const int64 change = process->getLengthChange();
    const bool inForce = change != 0 && !(process->getAudioFlags() & PAudioCommand::kKeepPositions);
    const int64 d = inForce ? change : 0;
    auto* macro = new MMacroCommand;

    // The events that play the clip.
    if (inForce && !action->hasAttribute(kTimeStretchedKey) && getRoot()) {
        const double shift = double(change) / rate;
        std::vector<MEvent*> users;
        for (int32 i = 0, n = countPlayingEvents(); i < n; ++i) users.push_back(getPlayingEvent(i));
        for (MEvent* event : users) {
            MDataNode* node = event->getParentNode();
            if (!node) continue;
            MEditContext* context = getRoot()->getEventContext(event, false);
            if (!context) continue;
            const double eventStart = context->getEventStart(event);
            const double eventEnd = context->getEventEnd(event);
            const double origin = eventStart - context->getEventOffset(event);
            const double r0 = origin + double(start) / rate;
            const double r1 = r0 + double(range) / rate;
            if (eventEnd <= r0) {
                // Before the range: as it was.
            } else if (eventStart > r1) {
                const double offset =
                    context->secondsToEventOffset(event, context->getEventOffset(event) + shift);
                if (offset != event->getOffset()) macro->add(new MOffsetCommand(event, node, offset));
            } else if (eventStart <= r0 + kProcessRangeTolerance && eventEnd >= r1 - kProcessRangeTolerance) {
                if (eventStart >= eventEnd + shift)
                    macro->add(new MRemoveCommand(event, node));
                else
                    macro->add(new MLengthCommand(
                        event, node, context->secondsToEventSpan(event, eventEnd + shift - eventStart)));
            } else if (event->isTypeOf("MAudioEvent")) {
                double minStart = 0.0, maxStart = 0.0, minEnd = 0.0, limit = eventEnd;
                static_cast<MAudioEvent*>(event)->getResizeLimits(context, true, &minStart, &maxStart,
                                                                  &minEnd, &limit);
                if (eventEnd <= limit) {
                    // Inside the new end.
                } else if (eventStart > limit) {
                    macro->add(new MRemoveCommand(event, node));
                } else {
                    macro->add(new MLengthCommand(event, node,
                                                  context->secondsToEventSpan(event, limit - eventStart)));
                }
            }
            context->release();
        }
    }

    // The clip's own events, in start order; positions in clip frames.
    if (d != 0 || range != 0) {
        std::vector<MEvent*> own;
        for (int32 i = 0, n = getEventCount(); i < n; ++i)
            if (MEvent* event = getEventAt(i)) own.push_back(event);
        size_t next = 0;
        for (; next < own.size(); ++next) {
            MEvent* event = own[next];
            if (event->getStart() > double(start)) break;
            if (isPositionOnly(event)) continue;
            const double end = std::trunc(event->getStart() + event->getLength());
            if (end >= double(start - d))
                macro->add(new MLengthCommand(event, this, event->getLength() + double(d)));
            else if (end > double(start))
                macro->add(new MRemoveCommand(event, this));
        }
        if (d != 0) {
            for (; next < own.size(); ++next) {
                MEvent* event = own[next];
                if (event->getStart() < double(start + range))
                    macro->add(new MRemoveCommand(event, this));
                else
                    macro->add(new MSimpleMoveCommand(event, this, event->getStart() + double(d)));
            }
        }
        // The sync point.
        const int64 sync = getSyncPoint();
        if (start < sync) {
            const int64 moved = start + range < sync ? sync + d : start;
            if (moved != sync) macro->add(new PMediaLongAttribCommand(this, kSyncPointKey, moved));
        }
    }

    if (!macro->isEmpty() && MCommand::execute(macro)) action->addTarget(macro->getInterface(), true);
    macro->release();
    return true;
}
