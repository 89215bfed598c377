/*
 * Links one event to the values that show it. A changed value arrives in `notify`, `performEdit`
 * turns it into a command and runs it, and `refresh` writes the event's state back to the values.
 * `refreshing` is set meanwhile, so that values changed by the refresh start no new edit.
 * `eventCounted` records whether the controller holds a reference on its event, which it gives up
 * while that event caches the controller.
 */
#include "sequencer/model/edit/meventcontroller.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/model/edit/commands/mcommand.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/events/mevent.h"
#include "sequencer/model/edit/nodes/mdatanode.h"
#include "sequencer/ui/localization/ftranslator.h"
#include "sequencer/ui/values/uvalue.h"

MEventController::MEventController(MEvent* shown) : event(shown) {
    if (event) event->addRef();
}

MEventController::MEventController(const MEventController& other)
    : CmObject(other), event(other.event), context(other.context), viewName(other.viewName) {
    // The copy takes its own reference even when the source holds the event uncounted, and does
    // not take over `eventCounted`.
    if (event) event->addRef();
    if (context) context->addRef();
}

MEventController::~MEventController() {
    if (context) context->release();
    if (event && eventCounted) event->release();
}

void MEventController::setEvent(MEvent* newEvent) {
    // The caching event stays held without a reference.
    if (newEvent != event || eventCounted) {
        // The new event is referenced before the old one is released, so nothing is lost if the
        // old one was keeping it alive.
        if (newEvent) newEvent->addRef();
        if (event && eventCounted) event->release();
        event = newEvent;
        eventCounted = true;
    }
    refresh(kAllTags);
}

void MEventController::cachedBy(MEvent* owner) {
    if (!owner || owner != event || !eventCounted) return;
    // Cleared before the release: should that destroy the event and lead to `ownerDestroyed`, the
    // pointer is already known as uncounted and is dropped.
    eventCounted = false;
    event->release();
}

void MEventController::uncachedBy(MEvent* owner) {
    if (!owner || owner != event || eventCounted) return;
    // An event already on its way out is only forgotten.
    if (event->getRefCount() > 0)
        event->addRef();
    else
        event = nullptr;
    eventCounted = true;
}

// Forgets the event without releasing it, as no reference is held at this point.
void MEventController::ownerDestroyed(MEvent* owner) {
    if (!owner || owner != event || eventCounted) return;
    event = nullptr;
    eventCounted = true;
}

void MEventController::setContext(MContext* newContext) {
    // Referencing first keeps the context alive when the same one is set again.
    if (newContext) newContext->addRef();
    if (context) context->release();
    context = newContext;
}

UValue* MEventController::getParameter(const char8*) {
    return nullptr;
}

const char16* MEventController::getTitle(int32) const {
    return nullptr;
}

bool MEventController::ownsTag(int32) const {
    return false;
}

void MEventController::updateValue(int32, MEvent*, MContext*) {}

MCommand* MEventController::createCommand(int32, MEvent*, MContext*) {
    return nullptr;
}

void MEventController::refresh(int32 tag) {
    // The former state is restored rather than false, so a refresh nested in another leaves the
    // outer one guarded.
    const bool was = refreshing;
    refreshing = true;
    updateValue(tag, event, context);
    refreshing = was;
}

bool MEventController::performEdit(int32 tag) {
    MCommand* command = createCommand(tag, event, context);
    if (!command) return false;
    const char16* title = getTitle(tag);
    // The project of the context, else of the context's object, else of the node that holds the
    // event.
    MRoot* root = context ? context->getRoot() : nullptr;
    if (!root && context && context->getObject()) root = context->getObject()->getRoot();
    if (!root && event && event->getParentNode()) root = event->getParentNode()->getRoot();
    const bool done =
        MCommand::perform(command, title ? FTranslator::instance()->translate(title) : nullptr, root);
    command->release();
    // The values show what the edit left, also when it was refused.
    refresh(kAllTags);
    return done;
}

// Changes made during a refresh, and tags the controller does not own, go on to the base class.
void MEventController::notify(CmObject* sender, int32 message) {
    if (!refreshing && message == UValue::kChanged && sender && sender->isTypeOf("UValue")) {
        const int32 tag = static_cast<UValue*>(sender)->getTag();
        if (ownsTag(tag)) {
            performEdit(tag);
            return;
        }
    }
    CmObject::notify(sender, message);
}

int32 MEventController::handleMessage(FMessage* message) {
    // Typing in a text field of the line: answered so that the keys stay with the field.
    if (message && message->isMessage(kTextEditTypingMessage)) return 1;
    if (message && message->isMessage(kResetStateMessage)) {
        setParent(message->getObject(kParentObject));
        return 1;
    }
    return CmObject::handleMessage(message);
}

void MEventController::setParent(CmObject*) {}

void MEventController::setEvents(CmContainer*, MEventContextProvider*) {}

void MEventController::setStartResizes(bool) {}

void MEventController::nudgeValue(const char8*, int32) {}
