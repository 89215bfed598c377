/*
 * Runs the undoable edits of an audio event's fade lengths, fade curves, splices and volume curve,
 * and the removal of a fade. A doIt finds the event, sets the void state when there is nothing to
 * change, and opens write access on the node before it touches the model. Apart from removal, it
 * then keeps the replaced value in the command, so the next run puts that value back. An object
 * that is out of the event lives on through the command's reference, and that reference passes to
 * the event when the object goes in.
 */
#include "sequencer/model/audio/commands/mfadecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

// Registered with MCommand as parent and version 0, in line with the CMOBJECT_CLASS declarations;
// the shared base classes have no registration of their own.
CMOBJECT_REGISTER(MFadeInLengthCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeOutLengthCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeInCurveCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeOutCurveCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeInSpliceCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeOutSpliceCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeInRemoveCommand, MCommand, 0)
CMOBJECT_REGISTER(MFadeOutRemoveCommand, MCommand, 0)
CMOBJECT_REGISTER(MVolumeCurveCommand, MCommand, 0)

namespace {

void addFadeCommandRef(CmObject* object) {
    if (object) object->addRef();
}

void releaseFadeCommandRef(CmObject* object) {
    if (object) object->release();
}

// Both edges come back as the common base, which lets one run serve fade-in and fade-out. The
// event must not be null.
MFade* fadeOfEdge(MAudioEvent* event, bool outEdge) {
    return outEdge ? static_cast<MFade*>(event->getFadeOut()) : static_cast<MFade*>(event->getFadeIn());
}

} // namespace

// ---------------------------------------------------------------------------------------------
// Lengths

MFadeLengthCommandBase::MFadeLengthCommandBase(const MFadeLengthCommandBase& other)
    : MAudioEditCommand(other), length(other.length), held(other.held), shape(other.shape),
      madeFade(other.madeFade), outEdge(other.outEdge) {
    // The copy shares the very same objects instead of cloning them, so it needs references of its
    // own to balance its destructor.
    addFadeCommandRef(held);
    addFadeCommandRef(shape);
}

MFadeLengthCommandBase::~MFadeLengthCommandBase() {
    releaseFadeCommandRef(held);
    releaseFadeCommandRef(shape);
}

// Swaps lengths: with 100 in the model and 250 in the command, a run leaves 250 in the model and
// 100 in the command, and the next run reverses that. A fade made by the previous run is taken out
// instead.
bool MFadeLengthCommandBase::doIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    MFade* fade = fadeOfEdge(target, outEdge);
    const double current = outEdge ? target->getFadeOutLength() : target->getFadeInLength();
    // The fade an earlier run made goes again, whatever length it reads now.
    const bool takeOut = fade && madeFade;
    if (!takeOut && current == length) {
        setState(kActionVoid);
        return true;
    }
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    if (takeOut) {
        // The reference is taken before the replace call below, in which the event gives up the
        // fade.
        fade->addRef();
        releaseFadeCommandRef(held);
        held = fade;
        if (outEdge)
            target->replaceFadeOut(nullptr);
        else
            target->replaceFadeIn(nullptr);
        madeFade = false;
    } else {
        if (!fade) {
            // The event adopts the held fade (null: the setter below makes a new one).
            if (outEdge)
                target->replaceFadeOut(static_cast<MFadeOut*>(held));
            else
                target->replaceFadeIn(static_cast<MFadeIn*>(held));
            // The event owns the fade now; keeping the pointer would make the destructor release
            // it a second time.
            held = nullptr;
            madeFade = true;
        }
        // Cloned before the setter rescales the points. The local fade is still null when the
        // event was given one just above, so such a run keeps no copy.
        MInterpolator* found =
            fade && fade->getCurve() ? static_cast<MInterpolator*>(fade->getCurve()->clone()) : nullptr;
        if (outEdge)
            target->setFadeOutLength(length);
        else
            target->setFadeInLength(length);
        // Back at the length of the kept copy: its points, not the rescaled ones.
        MInterpolator* curve = fadeOfEdge(target, outEdge)->getCurve();
        // The x range is compared after the setter ran: a copy that ends at 100 is used only when
        // the curve ends at 100 again. The class must match too, as the assignment copies one
        // curve onto the other.
        if (curve && shape && shape->getXMax() == curve->getXMax() &&
            shape->isTypeOf(curve->getClassName(), false)) {
            *curve = *shape;
            curve->pointsChanged();
        }
        releaseFadeCommandRef(shape);
        shape = found;
    }
    // After a take-out this is the length the made fade had, so the run that gives the fade back
    // sets the same length.
    length = current;
    markChanged(target, true);
    // The partner on this edge plays the other half of the crossfade.
    markChanged(outEdge ? target->getNextPartner() : target->getPrevPartner(), true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Curves

MFadeCurveCommandBase::MFadeCurveCommandBase(const MFadeCurveCommandBase& other)
    : MAudioEditCommand(other), curve(other.curve), outEdge(other.outEdge) {
    addFadeCommandRef(curve);
}

MFadeCurveCommandBase::~MFadeCurveCommandBase() {
    releaseFadeCommandRef(curve);
}

// Swaps the command's curve with the one of the fade. No fade and a fade without a curve both
// count as a null curve.
bool MFadeCurveCommandBase::doIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    MFade* fade = fadeOfEdge(target, outEdge);
    MInterpolator* current = fade ? fade->getCurve() : nullptr;
    if (!current && !curve) {
        setState(kActionVoid);
        return true;
    }
    if (!node) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // The fade releases the curve it replaces; this reference keeps it for the next run.
    addFadeCommandRef(current);
    // The command's reference to its curve goes to the fade here, which is why the field is
    // overwritten below without a release.
    if (fade) {
        fade->setCurve(curve);
    } else if (outEdge) {
        // The curve cannot be null here: a missing fade means no current curve, and two null
        // curves ended the run as void.
        target->replaceFadeOut(new MFadeOut(curve));
    } else {
        target->replaceFadeIn(new MFadeIn(curve));
    }
    curve = current;
    markChanged(target, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Splices

bool MFadeSpliceCommandBase::doIt() {
    // Same swap for a plain number, with no ownership to track: 0.5 in the model and 0.3 in the
    // command change places.
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    const double current = outEdge ? target->getFadeOutSplice() : target->getFadeInSplice();
    if (current == splice) {
        setState(kActionVoid);
        return true;
    }
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    if (outEdge)
        target->setFadeOutSplice(splice);
    else
        target->setFadeInSplice(splice);
    splice = current;
    markChanged(target, false);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Removal

MFadeRemoveCommandBase::MFadeRemoveCommandBase(MAudioEvent* event, bool outEdge)
    : MAudioEditCommand(event, event ? event->getParentNode() : nullptr), outEdge(outEdge) {}

MFadeRemoveCommandBase::MFadeRemoveCommandBase(const MFadeRemoveCommandBase& other)
    : MAudioEditCommand(other), removed(other.removed), outEdge(other.outEdge) {
    addFadeCommandRef(removed);
}

MFadeRemoveCommandBase::~MFadeRemoveCommandBase() {
    releaseFadeCommandRef(removed);
}

bool MFadeRemoveCommandBase::doIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    MFade* fade = fadeOfEdge(target, outEdge);
    if (!fade) {
        setState(kActionVoid);
        return true;
    }
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // A fade still held from an earlier run would be a second one; it cannot be, as undo gives
    // the held fade back, but never leak it.
    releaseFadeCommandRef(removed);
    // Keeps the fade alive through the replace call, so undo can return the same object with the
    // settings it had.
    fade->addRef();
    removed = fade;
    if (outEdge)
        target->replaceFadeOut(nullptr);
    else
        target->replaceFadeIn(nullptr);
    markChanged(target, true);
    return true;
}

bool MFadeRemoveCommandBase::undoIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    // Nothing was taken out, for example because the run was void, so undo succeeds without asking
    // for write access.
    if (!removed) return true;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // The event adopts the command's reference.
    if (outEdge)
        target->replaceFadeOut(static_cast<MFadeOut*>(removed));
    else
        target->replaceFadeIn(static_cast<MFadeIn*>(removed));
    // Cleared because the reference went to the event; a later redo fetches the fade from the
    // event again.
    removed = nullptr;
    markChanged(target, true);
    return true;
}

// ---------------------------------------------------------------------------------------------
// Volume curve

MVolumeCurveCommand::MVolumeCurveCommand(const MVolumeCurveCommand& other)
    : MAudioEditCommand(other), curve(other.curve) {
    addFadeCommandRef(curve);
}

MVolumeCurveCommand::~MVolumeCurveCommand() {
    releaseFadeCommandRef(curve);
}

bool MVolumeCurveCommand::doIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    MInterpolator* current = target->getVolumeCurve();
    if (!current && !curve) {
        setState(kActionVoid);
        return true;
    }
    if (!node) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // Taken before the setter, as the event lets go of its old curve there. The reference to the
    // new curve goes the other way, into the event.
    addFadeCommandRef(current);
    target->setVolumeCurve(curve);
    curve = current;
    markChanged(target, true);
    return true;
}
