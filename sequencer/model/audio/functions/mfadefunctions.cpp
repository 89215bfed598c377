// The fade functions: fades to the transport's cursor, a fade curve sent by the fade editor, and
// the steps of event values through the multi-event controller.
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/audio/commands/mfadecommands.h"
#include "sequencer/model/audio/functions/maudioeditcommit.h"
#include "sequencer/model/audio/functions/maudioeditfunctions.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/edit/commands/mcommandbuilder.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/controllers/meventinfocontroller.h"
#include "sequencer/model/edit/meventcontroller.h"
#include "sequencer/model/project/mroot.h"
#include "sequencer/model/time/conversion/ttime.h"
#include "sequencer/model/time/conversion/ttimedomain.h"
#include "sequencer/model/time/transport/tgtransport.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/ieditviewer.h"

namespace AudioEditFunctions {

// The type test guards the cast, as a viewer's document need not be a project.
MRoot* viewerDocument(IEditViewer* viewer) {
    CmObject* document = viewer ? viewer->getDocument() : nullptr;
    return document && document->isTypeOf("MRoot") ? static_cast<MRoot*>(document) : nullptr;
}

// A null title stays null and is not translated. The title is passed untranslated, so callers must
// not translate it first.
bool commitEdit(MCommandBuilder& builder, GAction* action, const char16* title) {
    const char16* text = title ? FTranslator::instance()->translate(title) : nullptr;
    if (action) return builder.commitAction(action, text);
    return builder.commit(text);
}

namespace {

// Fades need events placed in a context, so a viewer showing a clip is refused; range selections
// are still accepted.
constexpr int32 kFadeCollectFlags = AudioEventCandidates::kNoFallback | AudioEventCandidates::kNoShownClip;

// The length of one frame of the transport's timecode (a default fade of exactly 0 gets it).
double oneTimecodeFrame() {
    // At 25 frames per second this gives 0.04 s; without a transport or a positive rate it falls
    // back to 1/30 s.
    const TGTransport* transport = TGTransport::getTransport();
    const double fps = transport ? transport->getFramesPerSecond() : 0.0;
    return fps > 0.0 ? 1.0 / fps : 1.0 / 30.0;
}

// The context's events as the multi-event controller asks for them.
class ViewerContexts : public MEventContextProvider {
public:
    // The viewer is borrowed, so a provider must not be asked after the viewer is gone.
    explicit ViewerContexts(IEditViewer* viewer) : viewer(viewer) {}
    MContext* getEventContext(MEvent* event) override { return findViewerContext(viewer, event, 0); }

private:
    IEditViewer* viewer;
};

} // namespace

// Sets the fade of each gathered event under the cursor so that it reaches exactly to the cursor.
// With an event from 10 s to 14 s and the cursor at 11 s, a fade in covers the first second and a
// fade out the last three, both converted by the context into the event's own units.
bool fadeToCursor(IEditViewer* viewer, GAction* action, bool checkOnly, bool fadeIn) {
    AudioEventCandidates list;
    // The full list also when checking: the check looks for an event under the cursor.
    if (!collectAudioEvents(viewer, list, false, kFadeCollectFlags)) return false;
    TGTransport* transport = TGTransport::getTransport();
    // The wait comes before the position is read, so that a run works with the settled cursor; a
    // check does not block and takes the position as it is.
    if (!checkOnly && transport) transport->waitUntilIdle();
    const double position = transport ? transport->getPositionSeconds() : 0.0;

    MCommandBuilder builder(viewerDocument(viewer));
    bool contains = false;
    for (int32 i = 0; i < list.count(); ++i) {
        MAudioEvent* event = castToMAudioEvent(list.eventAt(i));
        MContext* context = list.contextAt(i);
        if (!event || !context) continue;
        // Both edges count as inside, unlike the strict overlap test of the range filter.
        if (!(context->getEventStart(event) <= position && context->getEventEnd(event) >= position)) continue;
        if (checkOnly) return true;
        contains = true;
        if (fadeIn) {
            const double length = context->secondsToEventPosition(event, position);
            // Equal lengths add no command, which keeps unchanged events out of the undo step.
            if (length != event->getFadeInLength())
                builder.add(new MFadeInLengthCommand(event, context->getDataNode(), length));
        } else {
            const double length = context->secondsToDistanceFromEnd(event, position);
            if (length != event->getFadeOutLength())
                builder.add(new MFadeOutLengthCommand(event, context->getDataNode(), length));
        }
    }
    // A check that gets here found no event under the cursor.
    if (checkOnly || !contains) return false;
    if (!builder.isEmpty())
        commitEdit(builder, action, fadeIn ? kFadeInToCursorTitle : kFadeOutToCursorTitle);
    // Also true when each fade already had the right length and nothing was committed.
    return true;
}

// Applies one curve, and a length if there is one, to a single side of each event. The side comes
// from which attribute the action has, its value being ignored; fade out wins when both are
// present.
bool applyFadeCurve(IEditViewer* viewer, GAction* action, bool checkOnly) {
    if (!viewer || !viewer->getSelection() || !action) return false;
    bool fadeOut = false;
    if (action->hasAttribute(kFadeOutAttribute))
        fadeOut = true;
    else if (!action->hasAttribute(kFadeInAttribute))
        return false;
    CmObject* named = action->getObject(kEventAttribute);
    MEvent* only = named && named->isTypeOf("MEvent") ? static_cast<MEvent*>(named) : nullptr;

    AudioEventCandidates list;
    if (!collectAudioEvents(viewer, list, checkOnly, kFadeCollectFlags)) return false;
    if (checkOnly) return true;

    // The curve and the length to apply (seconds; negative: none).
    MInterpolator* curve = nullptr;
    double length = -1.0;
    if (MInterpolator* given = castToInterpolator(action->getObject(kCurveAttribute))) {
        // Either branch leaves one reference in curve, given back after the loop; from here on, an
        // early return would have to release it.
        curve = cloneCurve(given);
        CmObject* time = action->getObject(kLengthAttribute);
        // A given curve without a time keeps length at -1: the fades are reshaped and their
        // lengths stay as they are.
        if (time && time->isTypeOf("TTime")) length = static_cast<TTime*>(time)->convertTo(gSecondsDomain);
    } else {
        curve = fadeOut ? getDefaultFadeOutCurve() : getDefaultFadeInCurve();
        length = fadeOut ? getDefaultFadeOutLength() : getDefaultFadeInLength();
        if (length == 0.0) length = oneTimecodeFrame();
    }
    if (!curve) return false;

    // The named event alone when it is not among the collected ones.
    if (only && !list.getList().containsEvent(only)) {
        MContext* context = findViewerContext(viewer, only, 0);
        list.getList().removeAll();
        if (context) list.getList().add(only, context);
    }

    MCommandBuilder builder(viewerDocument(viewer));
    for (int32 i = 0; i < list.count(); ++i) {
        MAudioEvent* event = castToMAudioEvent(list.eventAt(i));
        MContext* context = list.contextAt(i);
        if (!event || !context) continue;
        MDataNode* node = context->getDataNode();
        // Zero is a real length here and is applied; only negative values skip this step.
        if (length >= 0.0) {
            if (fadeOut) {
                const double end = context->getEventEnd(event);
                // For an event ending at 14 s and a length of 0.5 s, this converts the distance
                // between 13.5 s and the end.
                const double units = context->secondsToDistanceFromEnd(event, end - length);
                if (units != event->getFadeOutLength())
                    builder.add(new MFadeOutLengthCommand(event, node, units));
            } else {
                const double units =
                    context->secondsToEventPosition(event, context->getEventStart(event) + length);
                if (units != event->getFadeInLength())
                    builder.add(new MFadeInLengthCommand(event, node, units));
            }
        }
        MFade* fade =
            fadeOut ? static_cast<MFade*>(event->getFadeOut()) : static_cast<MFade*>(event->getFadeIn());
        // Without a fade and without a length there is nothing for the curve to shape. With a
        // length, its command has been added above and so stands before the curve command.
        if (!fade && length < 0.0) continue;
        // Each event needs its own clone, because it is fitted to that event's fade and then
        // handed to a command.
        MInterpolator* copy = cloneCurve(curve);
        if (!copy) continue;
        if (MInterpolator* existing = fade ? fade->getCurve() : nullptr) {
            // Fitting to the existing curve's ranges comes before comparing, so that the same
            // shape on another scale counts as equal. The curve command is then dropped, while a
            // length command added above stays.
            const bool fitted = copy->setRange(existing->getXMin(), existing->getXMax(), existing->getYMin(),
                                               existing->getYMax());
            if (fitted && copy->isEqual(existing)) {
                copy->release();
                continue;
            }
        }
        copy->pointsChanged();
        if (fadeOut)
            builder.add(new MFadeOutCurveCommand(event, node, copy));
        else
            builder.add(new MFadeInCurveCommand(event, node, copy));
    }
    curve->release();
    // Nothing to change gives false here, whereas fadeToCursor answers true in that case.
    if (builder.isEmpty()) return false;
    commitEdit(builder, action, action->getTitle().text16());
    return true;
}

// Needs an audio event as the first selected object, since the controller is created for it. The
// steps go through that controller and not through commitEdit, so the action is not used.
bool stepEventValue(IEditViewer* viewer, GAction*, bool checkOnly, const char8* name, int32 step) {
    GSelection* selection = viewer ? viewer->getSelection() : nullptr;
    if (!selection) return false;
    MAudioEvent* first = castToMAudioEvent(selection->getFirst());
    if (!first) return false;
    if (checkOnly) return true;
    FUnknown* made = FComponentRegistry::instance().createComponentFor(first, "MultiEventController");
    CmObject* object = made ? castToCmObject(made) : nullptr;
    if (!object || !object->isTypeOf("MEventController")) {
        if (made) made->release();
        // The answer stays true without a usable controller, matching what the check has promised.
        return true;
    }
    auto* controller = static_cast<MEventController*>(object);
    CmArray events;
    // Takes selected events of any kind, not just audio events; other objects are left out.
    for (int32 i = 0; i < selection->count(); ++i)
        if (CmObject* event = selection->at(i); event && event->isTypeOf("MEvent")) events.add(event);
    auto* contexts = new ViewerContexts(viewer);
    controller->setEvents(&events, contexts);
    controller->nudgeValue(name, step);
    // Detaches the controller before the provider is released and the local array goes away, so
    // that it keeps no pointer to either.
    controller->setEvents(nullptr, nullptr);
    contexts->release();
    controller->release();
    return true;
}

} // namespace AudioEditFunctions
