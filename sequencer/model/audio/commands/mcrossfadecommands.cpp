/*
 * Edits the link between two overlapping audio events and the fades that meet there, in runs that
 * can be undone and redone. The crossfade macro builds its sub-commands at construction, runs them
 * first and makes the link last, so its undo drops the link before it takes the sub-commands back.
 * The single commands mostly swap their stored value with the event's, so the next run reverses
 * the one before; taking a crossfade apart saves state instead and has an undo of its own. A
 * single command's run without write access to the node fails before it touches an event.
 */
#include "sequencer/model/audio/commands/mcrossfadecommands.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmcontainer.h"
#include "sequencer/model/audio/commands/mfadecommands.h"
#include "sequencer/model/audio/functions/maudioeventgathering.h"
#include "sequencer/model/audio/maudioevent.h"
#include "sequencer/model/audio/mfade.h"
#include "sequencer/model/audio/minterpolator.h"
#include "sequencer/model/edit/context/mcontext.h"
#include "sequencer/model/edit/nodes/mdatanode.h"

CMOBJECT_REGISTER(MCrossfadeCommand, MMacroCommand, 0)
CMOBJECT_REGISTER(MCrossfadeCurveCommand, MCommand, 0)
CMOBJECT_REGISTER(MCrossfadeSymmetricCommand, MCommand, 0)
CMOBJECT_REGISTER(MCrossFadeLinkCommand, MCommand, 0)
CMOBJECT_REGISTER(MCrossFadePassCommand, MCommand, 0)
CMOBJECT_REGISTER(MCrossFadeRemoveCommand, MCommand, 0)

namespace {

bool hasFadeCurve(const MFade* fade) {
    return fade && fade->getCurve();
}

void markCrossfadeEvent(MDataNode* node, MAudioEvent* event) {
    if (node && event) node->eventChanged(event, true);
}

void addCrossfadeObject(CmContainer* list, CmObject* object) {
    if (list && object) list->add(object);
}

// Takes the pointer by reference and nulls it, so a second call, or the destructor after it, finds
// nothing to release.
void releaseCrossfadeCurve(MInterpolator*& curve) {
    if (curve) curve->release();
    curve = nullptr;
}

// The curve taken off the fade when it is an equal-power one (kept with the caller's new
// reference), else null.
MInterpolator* takeEqualPowerCurve(MFade* fade) {
    MInterpolator* curve = fade ? fade->getCurve() : nullptr;
    if (!curve || !curve->isTypeOf("MEqualPowerInterpolator", true)) return nullptr;
    // The reference is taken before the fade lets go of the curve; in the other order the curve
    // could be deleted while it is being handed over.
    curve->addRef();
    fade->setCurve(nullptr);
    return curve;
}

// The fade adopts the kept curve when it exists; else the curve is released.
void giveBackCurve(MFade* fade, MInterpolator*& curve) {
    if (!curve) return;
    if (fade) {
        fade->setCurve(curve);
        // The reference now belongs to the fade. Without the null the command's destructor would
        // release it a second time.
        curve = nullptr;
    } else {
        releaseCrossfadeCurve(curve);
    }
}

} // namespace

// ---------------------------------------------------------------------------------------------
// MCrossfadeCommand

MCrossfadeCommand::MCrossfadeCommand(MAudioEvent* left, MAudioEvent* right, MContext* context,
                                     bool makeSymmetric)
    : left(left), right(right), node(context ? context->getDataNode() : nullptr) {
    if (!left || !right || !context) return;
    MAudioEvent* leftPartner = left->getNextPartner();
    MAudioEvent* rightPartner = right->getPrevPartner();
    // Remembered because it also forces a new fade-out length below: the old length fitted the
    // overlap with the former partner, not the one with `right`.
    const bool unlinksLeft = leftPartner && leftPartner != right;
    if (unlinksLeft) add(new MCrossFadeRemoveCommand(left, node, false));
    // A crossfade is taken apart from its left event, so the link into `right` is removed through
    // `rightPartner`. The false keeps the fades of the unlinked events as they are.
    if (rightPartner && rightPartner != left) add(new MCrossFadeRemoveCommand(rightPartner, node, false));

    const bool leftHasCurve = hasFadeCurve(left->getFadeOut());
    // A fade-out that has a curve and did not belong to another crossfade keeps its length.
    // Otherwise, with `left` ending at 10 s and `right` starting at 8 s, the length is the 2 s
    // overlap converted to the left event's units.
    if (!leftHasCurve || unlinksLeft) {
        if (!leftHasCurve) add(new MFadeOutCurveCommand(left, node, getCrossfadePresetFadeOutCurve()));
        // From the right event's start to the left one's end, in the left event's units.
        const double overlap = context->inverseSpan(
            left, context->secondsToDistanceFromEnd(left, context->getEventStart(right)));
        add(new MFadeOutLengthCommand(left, node, overlap));
    }
    if (!hasFadeCurve(right->getFadeIn())) {
        add(new MFadeInCurveCommand(right, node, getCrossfadePresetFadeInCurve()));
        // From the right event's start to the left one's end, in the right event's units.
        const double overlap = context->secondsToEventPosition(right, context->getEventEnd(left));
        add(new MFadeInLengthCommand(right, node, overlap));
    }
    if (makeSymmetric && !left->followsOverlap()) add(new MCrossfadeSymmetricCommand(left, node, true));
}

// Shared by the first run and redo. It opens write access of its own, as the macro holds none
// while its sub-commands run; on false neither event has been touched.
bool MCrossfadeCommand::link() {
    MAudioEditCommand::WriteAccess access(node);
    if (!access.isOpen()) return false;
    MAudioEvent::linkCrossfade(left, right);
    markCrossfadeEvent(node, left);
    markCrossfadeEvent(node, right);
    return true;
}

bool MCrossfadeCommand::doIt() {
    if (!left || !right) return false;
    if (!MMacroCommand::doIt()) return false;
    // The sub-commands may all have been void; the link still is to be made unless it holds.
    if (getState() == kActionVoid) {
        // Both directions are checked, since a link counts as holding only when each event names
        // the other. The state then stays void.
        if (left->getNextPartner() == right && right->getPrevPartner() == left) return true;
        // Making the link is a change even when no sub-command had anything to do, so the run must
        // not remain void.
        setState(kActionNew);
    }
    if (link()) return true;
    // The link was refused after the sub-commands ran: take them back, so that the failed run
    // leaves the fades as they were.
    MMacroCommand::undoIt();
    return false;
}

bool MCrossfadeCommand::undoIt() {
    if (!left || !right) return false;
    {
        // The block ends the write access before the sub-commands are undone. The link has to go
        // first: undoing a sub-command may give `left` its former partner back, and clearing the
        // link after that would remove the restored one.
        MAudioEditCommand::WriteAccess access(node);
        if (!access.isOpen()) return false;
        MAudioEvent::linkCrossfade(left, nullptr);
        markCrossfadeEvent(node, left);
        markCrossfadeEvent(node, right);
    }
    return MMacroCommand::undoIt();
}

bool MCrossfadeCommand::redoIt() {
    if (!left || !right) return false;
    MMacroCommand::redoIt();
    if (link()) return true;
    // As in the first run: a refused link takes the sub-commands back.
    MMacroCommand::undoIt();
    return false;
}

bool MCrossfadeCommand::merge(IActionTarget* other) {
    MCommand* command = castToMCommand(other, "MCrossfadeCommand");
    auto* newer = static_cast<MCrossfadeCommand*>(command);
    // A command of another class comes out of the cast as null and is refused here too. The events
    // are compared by identity and by role, so a crossfade of the same two in swapped order does
    // not merge.
    if (!newer || newer->left != left || newer->right != right || newer->node != node) return false;
    return MMacroCommand::merge(other);
}

void MCrossfadeCommand::unmerge(IActionTarget* other) {
    MCommand* command = castToMCommand(other, "MCrossfadeCommand");
    auto* newer = static_cast<MCrossfadeCommand*>(command);
    // The same test as in `merge`, so only a command that could have been merged is taken out
    // again.
    if (!newer || newer->left != left || newer->right != right || newer->node != node) return;
    MMacroCommand::unmerge(other);
}

void MCrossfadeCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    addCrossfadeObject(nodes, node);
    addCrossfadeObject(objects, left);
    addCrossfadeObject(objects, right);
}

// ---------------------------------------------------------------------------------------------
// MCrossfadeCurveCommand

MCrossfadeCurveCommand::MCrossfadeCurveCommand(MAudioEvent* left, MDataNode* node,
                                               MInterpolator* fadeOutCurve, MInterpolator* fadeInCurve) {
    add(new MFadeOutCurveCommand(left, node, fadeOutCurve));
    // The partner is looked up now, so a link changed before the run does not redirect the fade-in
    // curve to another event.
    add(new MFadeInCurveCommand(left ? left->getNextPartner() : nullptr, node, fadeInCurve));
}

// ---------------------------------------------------------------------------------------------
// MCrossfadeSymmetricCommand

bool MCrossfadeSymmetricCommand::doIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    const bool current = target->followsOverlap();
    // Nothing to swap: the stored value stays and no event is marked as changed.
    if (current == symmetric) {
        setState(kActionVoid);
        return true;
    }
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    target->setFollowsOverlap(symmetric);
    markChanged(target, true);
    markChanged(target->getNextPartner(), true);
    // With true stored and false in the event, this run leaves true in the event and false here;
    // the next run swaps them back.
    symmetric = current;
    return true;
}

// ---------------------------------------------------------------------------------------------
// The fade length kept by the link and pass commands

MCrossfadeLengthKeeper::MCrossfadeLengthKeeper(const MCrossfadeLengthKeeper& other)
    : event(other.event), outEdge(other.outEdge), kept(other.kept) {
    // Copies share the kept fade, each with a reference of its own that its destructor gives back.
    if (kept) kept->addRef();
}

MCrossfadeLengthKeeper::~MCrossfadeLengthKeeper() {
    if (kept) kept->release();
}

void MCrossfadeLengthKeeper::give(MAudioEvent* target, bool out, double length) {
    // Works once per keeper. A second call would overwrite `kept` with the already changed fade
    // and lose the original.
    if (!target || event) return;
    event = target;
    outEdge = out;
    MFade* fade =
        outEdge ? static_cast<MFade*>(target->getFadeOut()) : static_cast<MFade*>(target->getFadeIn());
    if (fade) {
        // The event gets a copy to change; the fade as it was stays here.
        fade->addRef();
        kept = fade;
        if (outEdge)
            target->replaceFadeOut(static_cast<MFadeOut*>(fade->clone()));
        else
            target->replaceFadeIn(static_cast<MFadeIn*>(fade->clone()));
    }
    // If the event had no fade, `kept` is still null here, and the next `exchange` takes away the
    // fade that this call creates.
    if (outEdge)
        target->setFadeOutLength(length);
    else
        target->setFadeInLength(length);
}

void MCrossfadeLengthKeeper::exchange() {
    if (!event) return;
    MFade* current =
        outEdge ? static_cast<MFade*>(event->getFadeOut()) : static_cast<MFade*>(event->getFadeIn());
    // Without this reference the replacement below could delete the fade that is about to be kept.
    // For example, with an original length of 1.0 and a changed one of 2.5, undo puts the 1.0 fade
    // back and holds the 2.5 one, and redo reverses that.
    if (current) current->addRef();
    // The event adopts the kept reference (null takes its fade away) and releases its own.
    if (outEdge)
        event->replaceFadeOut(static_cast<MFadeOut*>(kept));
    else
        event->replaceFadeIn(static_cast<MFadeIn*>(kept));
    kept = current;
}

// ---------------------------------------------------------------------------------------------
// MCrossFadeLinkCommand

bool MCrossFadeLinkCommand::doIt() {
    MAudioEvent* target = getAudioEvent();
    if (!target) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    MAudioEvent* replaced = target->getNextPartner();
    // Tests the keeper as well as the state, so a copy that already holds a fade exchanges it
    // instead of keeping a second one. When the first run changed no length, the later `exchange`
    // finds no event and does nothing.
    if (getState() == kActionNew && !lengths.getEvent()) {
        if (replaced && partner) lengths.give(partner, false, replaced->getFadeInLength());
    } else {
        lengths.exchange();
    }
    MAudioEvent::linkCrossfade(target, partner);
    markChanged(target, true);
    markChanged(replaced, true);
    markChanged(partner, true);
    // With A linked to B and C stored, the run links A to C and stores B; the next run links A to
    // B and stores C again.
    partner = replaced;
    return true;
}

void MCrossFadeLinkCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    addCrossfadeObject(nodes, node);
    MAudioEvent* target = getAudioEvent();
    addCrossfadeObject(objects, target);
    // Before a run this is the partner to be replaced and the stored one is the new partner; after
    // it the roles are exchanged, so both are reported either way.
    if (target) addCrossfadeObject(objects, target->getNextPartner());
    addCrossfadeObject(objects, partner);
}

// ---------------------------------------------------------------------------------------------
// MCrossFadePassCommand

bool MCrossFadePassCommand::doIt() {
    MAudioEvent* from = getAudioEvent();
    if (!from || !to) return false;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // Read before the unlink below, which clears it.
    MAudioEvent* partner = from->getNextPartner();
    MAudioEvent::linkCrossfade(from, nullptr);
    MAudioEvent::linkCrossfade(to, partner);
    if (getState() == kActionNew && !lengths.getEvent())
        lengths.give(to, true, from->getFadeOutLength());
    else
        lengths.exchange();
    // The roles swap, so the next run hands the link back. The length keeper is unaffected,
    // because it remembers its own event rather than using `event` or `to`.
    event = to;
    to = from;
    return true;
}

void MCrossFadePassCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    addCrossfadeObject(nodes, node);
    addCrossfadeObject(objects, event);
    addCrossfadeObject(objects, to);
}

// ---------------------------------------------------------------------------------------------
// MCrossFadeRemoveCommand

MCrossFadeRemoveCommand::MCrossFadeRemoveCommand(MAudioEvent* left, MDataNode* node, bool resetFades)
    : MAudioEditCommand(left, node), right(left ? left->getNextPartner() : nullptr), resetFades(resetFades) {}

MCrossFadeRemoveCommand::MCrossFadeRemoveCommand(const MCrossFadeRemoveCommand& other)
    : MAudioEditCommand(other), right(other.right), savedFadeInLength(other.savedFadeInLength),
      savedFadeOutLength(other.savedFadeOutLength), savedFadeOutCurve(other.savedFadeOutCurve),
      savedFadeInCurve(other.savedFadeInCurve), resetFades(other.resetFades) {
    if (savedFadeOutCurve) savedFadeOutCurve->addRef();
    if (savedFadeInCurve) savedFadeInCurve->addRef();
}

MCrossFadeRemoveCommand::~MCrossFadeRemoveCommand() {
    releaseCrossfadeCurve(savedFadeOutCurve);
    releaseCrossfadeCurve(savedFadeInCurve);
}

bool MCrossFadeRemoveCommand::doIt() {
    MAudioEvent* left = getAudioEvent();
    if (!left) return false;
    // `right` was fixed at construction, as `left` no longer knows its partner once the link is
    // gone. Null means there was no crossfade to take apart.
    if (!right) {
        setState(kActionVoid);
        return true;
    }
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    // Read before the reset below sets both to 0, and on every run, so a redo saves the lengths as
    // they are then.
    savedFadeInLength = right->getFadeInLength();
    savedFadeOutLength = left->getFadeOutLength();
    if (resetFades) {
        // A curve kept from an earlier run went back with its undo; never hold two.
        releaseCrossfadeCurve(savedFadeOutCurve);
        releaseCrossfadeCurve(savedFadeInCurve);
        // Other kinds of curve stay on their fades; only the equal-power one is taken off.
        savedFadeOutCurve = takeEqualPowerCurve(left->getFadeOut());
        savedFadeInCurve = takeEqualPowerCurve(right->getFadeIn());
        left->setFadeOutLength(0.0);
        right->setFadeInLength(0.0);
    }
    MAudioEvent::linkCrossfade(left, nullptr);
    markChanged(left, true);
    markChanged(right, true);
    return true;
}

bool MCrossFadeRemoveCommand::undoIt() {
    MAudioEvent* left = getAudioEvent();
    if (!left) return false;
    if (!right) return true;
    WriteAccess access(node);
    if (!access.isOpen()) return false;
    MAudioEvent::linkCrossfade(left, right);
    // Written back even when the fades were not reset; a length changed since the run returns to
    // its saved value.
    left->setFadeOutLength(savedFadeOutLength);
    right->setFadeInLength(savedFadeInLength);
    // Does nothing when no curve was taken. After a successful hand-over the pointer is null, so a
    // redo takes the curve off the fade afresh.
    giveBackCurve(left->getFadeOut(), savedFadeOutCurve);
    giveBackCurve(right->getFadeIn(), savedFadeInCurve);
    markChanged(left, true);
    markChanged(right, true);
    return true;
}

void MCrossFadeRemoveCommand::getObjects(CmContainer* nodes, CmContainer* objects) {
    addCrossfadeObject(nodes, node);
    addCrossfadeObject(objects, event);
    addCrossfadeObject(objects, right);
}
