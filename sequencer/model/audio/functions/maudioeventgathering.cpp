/*
 * Turns a viewer's state into the list of events, with their contexts, that an audio edit works
 * on, and reads the crossfade preset from the defaults pool. Gathering first settles the source: a
 * shown clip decides the outcome alone, otherwise the current part may stand in for an empty
 * selection, and the selected events pass type, lock, context and range tests in turn. A check
 * stops at the first hit, so its list must not be taken as complete. The clip collector builds on
 * the event collector, and the preset getters hand the pool's tree to the functions that also
 * accept a given tree.
 */
#include "sequencer/model/audio/functions/maudioeventgathering.h"

#include "sequencer/foundation/attributes/fattributes.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/settings/fdefaultpool.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/audio/paudioclip.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/context/meditcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/model/media/pmediadescriptor.h"
#include "sequencer/model/project/mtrackevent.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/ieditviewer.h"

#include <algorithm>
#include <cmath>

// The bounds count only while rangeSet is true; clearRange drops the flag and leaves the old
// numbers behind, so test hasRange before reading them.
void AudioEventCandidates::setRange(double start, double end) {
    rangeSet = true;
    rangeStart = start;
    rangeEnd = end;
}

MContext* asContext(CmObject* object) {
    return object && object->isTypeOf("MContext") ? static_cast<MContext*>(object) : nullptr;
}

MContext* findViewerContext(IEditViewer* viewer, MEvent* event, int32 flags) {
    if (!viewer) return nullptr;
    return asContext(viewer->findContext(event, flags & AudioEventCandidates::kContextLookupFlag));
}

// A null context or one without a track answers false, so callers must test the context
// themselves.
bool isTrackLocked(MContext* context) {
    MTrackEvent* track = context ? context->getTrack() : nullptr;
    return track && track->isEditLocked();
}

namespace {

// The audio events with a clip inside a part, with the viewer's context.
bool collectFromCurrentPart(IEditViewer* viewer, MEvent* part, AudioEventCandidates& list, bool checkOnly) {
    MDataNode* content = part ? part->getDataNode() : nullptr;
    MContext* context = asContext(viewer->getActiveContext());
    // The events are placed by the active context: without one none can be measured.
    if (!content || !context || !(part->isPart() || part->isContainerEvent())) return false;
    // Children that are not audio events, or have no clip, are passed over; the others share the
    // one active context.
    for (int32 i = 0; i < content->getEventCount(); ++i) {
        MAudioEvent* audio = castToMAudioEvent(content->getEventAt(i));
        if (!audio || !audio->getClip()) continue;
        list.getList().add(audio, context);
        if (checkOnly) return true;
    }
    return list.count() > 0;
}

} // namespace

bool collectAudioEvents(IEditViewer* viewer, AudioEventCandidates& list, bool checkOnly, int32 flags) {
    if (!viewer) return false;
    CmObject* shown = viewer->getShownObject();
    if (shown && shown->isTypeOf("PAudioClip")) {
        auto* clip = static_cast<PAudioClip*>(shown);
        // A shown clip never falls through to the selection: each failure in this branch ends the
        // whole call.
        if ((flags & AudioEventCandidates::kNoShownClip) != 0 || clip->getUsers().count() == 0) return false;
        MContext* active = asContext(viewer->getActiveContext());
        MAudioEvent* edited = active ? castToMAudioEvent(active->getObject()) : nullptr;
        MDataNode* container = edited ? edited->getParentNode() : nullptr;
        if (!container || container->getEventCount() == 0) return false;
        // The active context's object is the event itself, so the context that places it is looked
        // up from the node holding it.
        MContext* context = MEditContext::findByNode(container);
        if (!context) return false;
        list.getList().add(edited, context);
        return true;
    }

    GSelection* selection = viewer->getSelection();
    if (!selection) return false;
    if ((flags & AudioEventCandidates::kNoRangeSelection) != 0 && selection->isRangeSelection()) return false;

    // The list may come from an earlier call; a range left in it would filter this selection as
    // well.
    list.clearRange();
    if (selection->isTypeOf("PRangeSelection")) {
        auto* range = static_cast<PRangeSelection*>(selection);
        list.setRange(range->getStart(), range->getEnd());
    }

    const int32 fallback = AudioEventCandidates::kNoFallback | AudioEventCandidates::kCurrentPartFallback;
    // Both bits are masked so that kNoFallback wins: 0x08 passes, while 0x08 | 0x01 gives 0x09 and
    // does not.
    if ((flags & fallback) == AudioEventCandidates::kCurrentPartFallback && !selection->isRangeSelection() &&
        selection->isEmpty()) {
        CmObject* current = viewer->getCurrentObject();
        // Only a check returns here. A real run goes on with the part's events already in the
        // list; the selection is empty, so the final count answers for them.
        if (current && current->isTypeOf("MEvent") &&
            collectFromCurrentPart(viewer, static_cast<MEvent*>(current), list, checkOnly) && checkOnly)
            return true;
    }

    for (int32 i = 0; i < selection->count(); ++i) {
        CmObject* object = selection->at(i);
        if (!object || !object->isTypeOf("MEvent")) continue;
        auto* event = static_cast<MEvent*>(object);
        if ((event->getFlags() & MEvent::kFullEditLock) != 0) continue;
        // With kAnyMedia the list can hold events that are not audio events, so its users have to
        // cast each one again.
        if ((flags & AudioEventCandidates::kAnyMedia) != 0) {
            MDataNode* media = event->getDataNode();
            if (!media || !media->isTypeOf("PMediaDescriptor")) continue;
        } else {
            MAudioEvent* audio = castToMAudioEvent(event);
            if (!audio || !audio->getClip()) continue;
        }
        MContext* context = findViewerContext(viewer, event, flags);
        if (!context || isTrackLocked(context)) continue;
        if (list.hasRange()) {
            const double start = context->getEventStart(event);
            const double end = context->getEventEnd(event);
            // Touching is not overlapping: for a range from 2 to 4, an event from 4 to 6 is left
            // out and one from 3.9 to 6 is kept.
            if (!(end > list.getRangeStart() && start < list.getRangeEnd())) continue;
        }
        list.getList().add(event, context);
        if (checkOnly) return true;
    }
    return list.count() > 0;
}

bool collectAudioClips(IEditViewer* viewer, std::vector<PAudioClip*>& clips, bool checkOnly, int32 flags) {
    clips.clear();
    AudioEventCandidates list;
    // The result is ignored on purpose, since an empty list still leads to the fallback on the
    // shown clip below.
    collectAudioEvents(viewer, list, checkOnly, flags);
    for (int32 i = 0; i < list.count(); ++i) {
        MAudioEvent* audio = castToMAudioEvent(list.eventAt(i));
        PAudioClip* clip = audio ? audio->getClip() : nullptr;
        // Two events playing the same clip give one entry, in the order of first appearance.
        if (!clip || std::find(clips.begin(), clips.end(), clip) != clips.end()) continue;
        clips.push_back(clip);
        if (checkOnly) return true;
    }
    CmObject* shown = viewer ? viewer->getShownObject() : nullptr;
    // Reached, for instance, when the shown clip has no users: collecting events fails then, yet
    // the clip itself is still an answer.
    if (clips.empty() && shown && shown->isTypeOf("PAudioClip") &&
        (flags & (AudioEventCandidates::kNoShownClip | AudioEventCandidates::kNoClipFallback)) == 0)
        clips.push_back(static_cast<PAudioClip*>(shown));
    return !clips.empty();
}

namespace {

// A part may be stored as nested attributes or as an object; the nested form is tried first.
FAttributes* presetPart(FAttributes* preset, const char8* name) {
    if (!preset) return nullptr;
    if (FAttributes* part = preset->getAttributes(name)) return part;
    return preset->getObjectAttributes(name);
}

FAttributes* poolPreset() {
    FDefaultPool* pool = FDefaultPool::instance();
    if (!pool) return nullptr;
    CmObject* object =
        pool->getObject(CrossfadePreset::kGroup, CrossfadePreset::kName, CrossfadePreset::kType, 0);
    return object && object->isTypeOf("FAttributes") ? static_cast<FAttributes*>(object) : nullptr;
}

// Use out only after true: a stored infinity may already have been written to it when the test
// fails.
bool presetPartLength(FAttributes* preset, const char8* name, double& out) {
    FAttributes* part = presetPart(preset, name);
    return part && part->getFloat(CrossfadePreset::kLength, out) && std::isfinite(out);
}

} // namespace

// Cloning keeps the stored preset untouched when the caller reshapes its curve. A missing part, an
// object of another type and a failed clone all end in the linear curve.
MInterpolator* crossfadePresetCurve(FAttributes* preset, bool fadeIn) {
    FAttributes* part = presetPart(preset, fadeIn ? CrossfadePreset::kFadeIn : CrossfadePreset::kFadeOut);
    // The stored object is handed out with a reference of its own.
    if (CmObject* stored = part ? part->getObject(CrossfadePreset::kCurve) : nullptr) {
        MInterpolator* copy = nullptr;
        if (MInterpolator* curve = castToInterpolator(stored)) copy = cloneCurve(curve);
        // Released whether or not it was a curve, and only after cloning, which still needs it.
        stored->release();
        if (copy) return copy;
    }
    return fadeIn ? makeLinearFadeInCurve(1.0) : makeLinearFadeOutCurve(1.0);
}

// Lengths of 0.01 and 0.05 give 0.05; with just one of them present the result is 0.03, not the
// one found.
double crossfadePresetLength(FAttributes* preset) {
    double in = 0.0;
    double out = 0.0;
    if (!presetPartLength(preset, CrossfadePreset::kFadeIn, in) ||
        !presetPartLength(preset, CrossfadePreset::kFadeOut, out))
        return CrossfadePreset::kDefaultLength;
    return std::max(in, out);
}

// The pool is asked on each call, so a changed preset counts from the next call on; without a pool
// the null preset leads to the linear curve.
MInterpolator* getCrossfadePresetFadeOutCurve() {
    return crossfadePresetCurve(poolPreset(), false);
}

MInterpolator* getCrossfadePresetFadeInCurve() {
    return crossfadePresetCurve(poolPreset(), true);
}

double getCrossfadePresetLength() {
    return crossfadePresetLength(poolPreset());
}
