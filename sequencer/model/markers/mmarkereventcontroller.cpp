/*
 * Connects a marker's ID to an editable value and turns edits of it into undoable commands.
 * getParameter makes the value on first request, updateValue copies the marker's ID into it, and
 * createCommand reads it back to build an MMarkerIdCommand. Other tags and parameter names are
 * left to the base controller. Registration runs through a static one-time procedure and offers
 * one creator for a single marker and one for a selection.
 */
#include "sequencer/model/markers/mmarkereventcontroller.h"

#include "sequencer/base/objects/onetimeprocedure.h"
#include "sequencer/foundation/modules/fcomponentregistry.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/markers/mmarkerevent.h"
#include "sequencer/model/markers/mmarkeridcommand.h"
#include "sequencer/model/markers/mmarkertrackevent.h"
#include "sequencer/ui/values/uintvalue.h"

#include <cstring>

namespace {

// The context's event is protected: any of the lock flags is set.
bool markerControllerProtected(MContext* context) {
    // Without a context or an object in it, nothing counts as protected.
    MEvent* object = context ? context->getObject() : nullptr;
    return object &&
           (object->getFlags() & (MEvent::kPositionLock | MEvent::kSizeLock | MEvent::kFullEditLock)) != 0;
}

bool registerMarkerControllers() {
    return MMarkerEventController::registerControllers();
}
const OneTimeProcedure markerControllerProcedure(true, &registerMarkerControllers, "MMarkerEventController",
                                                 50);

} // namespace

MMarkerEventController::MMarkerEventController() {
    setViewName(kViewName);
}

MMarkerEventController::MMarkerEventController(MEvent* event) : MEventController(event) {
    setViewName(kViewName);
}

// The copied pointer needs a reference of its own, because each controller releases the value in
// its destructor.
MMarkerEventController::MMarkerEventController(const MMarkerEventController& other)
    : MEventController(other), idValue(other.idValue) {
    if (idValue) idValue->addRef();
}

MMarkerEventController::~MMarkerEventController() {
    if (idValue) {
        // Copies share the value, which reports to the controller that made it: only that one
        // unbinds it, so a copy going away leaves the original's edits working.
        if (idValue->getController() == this) idValue->setController(nullptr, kIdTag, false);
        idValue->release();
    }
}

UValue* MMarkerEventController::getParameter(const char8* name) {
    if (!name || std::strcmp(name, kIdParameter) != 0) return MEventController::getParameter(name);
    if (idValue) return idValue;
    idValue = new UIntValue(kMinId, kMaxId);
    idValue->setController(this, kIdTag, false);
    // idValue must be assigned before this, since updateValue skips the ID while the pointer is
    // null. The caller gets the value without an added reference.
    refresh(kIdTag);
    return idValue;
}

bool MMarkerEventController::getState(const char8* name) const {
    MEvent* event = getEvent();
    // Without a current event both states read false, the same answer as for an unknown name.
    if (!name || !event) return false;
    if (std::strcmp(name, kZeroLengthState) == 0) return event->isPointEvent();
    if (std::strcmp(name, kDisplayOnlyState) == 0) return !event->canMove();
    return false;
}

const char16* MMarkerEventController::getTitle(int32 tag) const {
    return tag == kIdTag ? kSetIdTitle : MEventController::getTitle(tag);
}

bool MMarkerEventController::ownsTag(int32 tag) const {
    return tag == kIdTag || MEventController::ownsTag(tag);
}

// Events that are no markers are ignored for every tag. kIdTag is dealt with here alone, other
// single tags by the base alone, and kAllTags by both.
void MMarkerEventController::updateValue(int32 tag, MEvent* event, MContext* context) {
    MMarkerEvent* marker = castToMarker(event);
    if (!marker) return;
    if (tag != kAllTags && tag != kIdTag) {
        MEventController::updateValue(tag, event, context);
        return;
    }
    if (idValue) {
        idValue->setValue(marker->getID());
        // Uses the same lock test as createCommand, so the field is disabled exactly when that
        // test would refuse the edit.
        idValue->plugSetEnabled(!markerControllerProtected(context));
    }
    if (tag == kAllTags) MEventController::updateValue(tag, event, context);
}

MCommand* MMarkerEventController::createCommand(int32 tag, MEvent* event, MContext* context) {
    MMarkerEvent* marker = castToMarker(event);
    // kForeignTags is kIdTag + 1. For an event that is no marker, tag 141425 and above stop here,
    // lower tags may still reach the base, and 141424 itself is turned away further down.
    if (tag >= kForeignTags && !marker) return nullptr;
    if (markerControllerProtected(context)) return nullptr;
    if (tag != kIdTag) return MEventController::createCommand(tag, event, context);
    if (!marker) return nullptr;
    // The context's object has to be the marker track. With a null track the command is still
    // made, but its doIt returns false and changes nothing.
    MMarkerTrackEvent* track = context ? castToMarkerTrack(context->getObject()) : nullptr;
    // If the value was never requested, the marker's present ID is used, so the command asks for
    // the number it already has.
    const int32 id = idValue ? idValue->getValue() : marker->getID();
    return new MMarkerIdCommand(marker, track, id, nullptr);
}

FUnknown* MMarkerEventController::createForEvent(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MMarkerEvent")) return nullptr;
    return static_cast<FObject*>(new MMarkerEventController(static_cast<MMarkerEvent*>(target)));
}

// The target serves only as a type check; the controller is made without an event.
FUnknown* MMarkerEventController::createForSelection(FObject* target, FComponentDescription*) {
    if (!target || !target->isTypeOf("MMarkerEvent")) return nullptr;
    return static_cast<FObject*>(new MMarkerEventController);
}

bool MMarkerEventController::registerControllers() {
    FComponentRegistry& registry = FComponentRegistry::instance();
    bool ok = true;
    // Looking for the component first makes repeated calls harmless. In each assignment the
    // registration stands before "&& ok", so the second category is still tried when the first one
    // failed.
    if (!registry.findComponent(kEventCategory, String(kComponentName)))
        ok = registry.registerCompiledIn(kEventCategory, kComponentName, 1, &createForEvent) && ok;
    if (!registry.findComponent(kMultiEventCategory, String(kComponentName)))
        ok = registry.registerCompiledIn(kMultiEventCategory, kComponentName, 1, &createForSelection) && ok;
    return ok;
}
