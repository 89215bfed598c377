/*
 * Runs one undoable step: the mode picks `doIt`, `undoIt` or `redoIt`, and the outcome is kept in
 * the state as well as returned. Description and merging are declined by default.
 */
#include "sequencer/ui/commands/gactiontarget.h"

tresult GActionTarget::queryInterface(const TUID& iid, void** obj) {
    if (iid == IActionTarget::iid) {
        // The interface lives in the member `face`, but the reference is counted on the target
        // itself.
        addRef();
        *obj = static_cast<IActionTarget*>(&face);
        return kResultOk;
    }
    return CmObject::queryInterface(iid, obj);
}

bool GActionTarget::perform(int32 mode) {
    bool result = false;
    switch (mode) {
    case 0:
        result = doIt();
        // A target that found nothing to change marks itself void during the call.
        if (!result)
            setState(kActionFailed);
        else if (state != kActionVoid)
            setState(kActionDone);
        break;
    case 1:
        // Unlike mode 0, undo and redo overwrite `kActionVoid` too.
        result = undoIt();
        setState(result ? kActionUndone : kActionFailed);
        break;
    case 2:
        result = redoIt();
        setState(result ? kActionDone : kActionFailed);
        break;
    default:
        // An unknown mode, say 3, runs nothing yet still replaces the state.
        setState(kActionFailed);
        break;
    }
    return result;
}

bool GActionTarget::getDescription(String&) {
    return false;
}

bool GActionTarget::merge(IActionTarget*) {
    return false;
}

void GActionTarget::unmerge(IActionTarget*) {}

bool GActionTarget::concerns(FObjectFilter* filter, int32, CmContainer*) {
    // A null filter concerns no target; the container stays untouched.
    return filter && filter->matches(this);
}

GActionTarget* GActionTarget::fromInterface(IActionTarget* target) {
    if (!target) return nullptr;
    CmObject* object = castToCmObject(target);
    // The type check makes the downcast valid; other implementations of the interface give null.
    return object && object->isTypeOf("GActionTarget") ? static_cast<GActionTarget*>(object) : nullptr;
}
