/*
 * Turns a mouse press in a viewer into a selection change, a rubber band, an "Open" message or a
 * drag. The modifiers, drag state and double-click state come from the UI controller, and the
 * object under the mouse from the viewer. Changes to the selection are made while the manipulator
 * is being created, so for a press on an object the result is mostly a null manipulator that just
 * consumes the press. Drags go through a pack whose filter holds copies of the masks in the
 * edit-modifier pool. The static functions at the end write and read that pool.
 */
#include "sequencer/ui/tools/window/gselecttool.h"

#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/tools/geditmodifiers.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

namespace {

// Without a controller no key counts as held, so a press is handled as a plain one.
int32 selectToolModifiers() {
    UController* ui = UController::instance();
    return ui ? ui->getModifiers() : 0;
}

bool selectToolDragStarted() {
    UController* ui = UController::instance();
    return ui && ui->isDragStarted();
}

bool selectToolDoubleClick() {
    UController* ui = UController::instance();
    return ui && ui->isDoubleClick();
}

// Looks the group up without making it, so reading a modifier leaves the pool unchanged.
GEditModifiers* selectToolGroup(const char8* name) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    return pool ? pool->getModifiers(name) : nullptr;
}

// The group of that name in the pool, made and added when it is missing; null without a pool.
GEditModifiers* selectToolGroupMade(const char8* name) {
    GEditModifierPool* pool = GEditModifierPool::instance();
    return pool ? pool->getOrAddModifiers(name) : nullptr;
}

// The fallback stands in for a missing group only; once the group exists its own answer is used,
// even if that is 0.
int32 dragAndDropMask(const char8* function, int32 fallback) {
    GEditModifiers* group = selectToolGroup(GSelectTool::kDragAndDropGroup);
    return group ? group->getModifier(function) : fallback;
}

} // namespace

// Null without a viewer or a selection. The branches go from empty space to Shift alone, Control
// alone, other key combinations and finally no keys, so each later branch relies on the earlier
// ones having returned.
GManipulator* GSelectTool::createManipulator(GViewer* target, const UPoint& where) {
    if (!target) return nullptr;
    GSelection* sel = target->getSelection();
    if (!sel) return nullptr;
    CmObject* object = target->findObjectAt(where);
    target->focusObject(object, true);

    const int32 modifiers = selectToolModifiers();
    const bool shift = (modifiers & UKeyCode::kShift) != 0;
    const bool alt = (modifiers & UKeyCode::kAlternate) != 0;
    const bool control = (modifiers & UKeyCode::kControl) != 0;

    if (!object) {
        // A press on empty space starts a rubber band; without Shift or Control it replaces the
        // selection, which is emptied first.
        if (!shift && !control) {
            target->beginSelectionChange(sel);
            sel->removeAll();
        }
        return new GSelectManipulator(target, where, sel);
    }
    if (shift && !alt && !control) {
        // With Shift a drag begun on an object draws a band just as on empty space, and the object
        // is not toggled first.
        if (selectToolDragStarted()) return new GSelectManipulator(target, where, sel);
        toggleSelection(target, object);
        if (selectToolDoubleClick()) {
            // The toggle above may just have removed the object, so it is selected alone whatever
            // the toggle did, before the command runs on the selection.
            selectOnlyIn(target, object, true);
            GCommand command(kEditCategory, kSelectEqualVertical);
            command.perform(0);
        }
        return new GNullManipulator(true);
    }
    if (control && !shift && !alt) return selectOrDrag(target, object, true);
    // Alt alone or two or more keys together, for example Shift+Alt (3), select instead of
    // toggling.
    if (shift || alt || control) return selectOrDrag(target, object, false);

    // Read before the selection changes, because the click case at the end must tell an object
    // that was already selected from one selected by this press.
    const bool wasSelected = sel->contains(object);
    if (!wasSelected) selectOnlyIn(target, object, true);
    if (selectToolDoubleClick()) {
        auto* action = new GAction(kEditCategory, kOpenAction);
        // An unselected object has just been made the only one, giving "Object". Double-clicking
        // one of three selected objects leaves all three, giving "ClickedObject".
        const int32 count = sel->count();
        if (count == 1)
            action->setObject(kObjectAttribute, object, false);
        else if (count > 1)
            action->setObject(kClickedObjectAttribute, object, false);
        auto* message = new FMessage(GAction::kInterpretMessage);
        message->setObject(GAction::kActionAttribute, action, 0);
        UWindow* window = target->getWindow();
        // The window gets the message first if there is one; the viewer handles it only when it
        // has no window. A positive answer becomes the result of the null manipulator.
        const int32 answer = window ? window->handleMessage(message) : target->handleMessage(message);
        message->release();
        action->release();
        return new GNullManipulator(answer > 0);
    }
    if (selectToolDragStarted())
        dragSelection(target, object);
    else if (wasSelected)
        // A plain click on a member of a multiple selection keeps only that member.
        selectOnlyIn(target, object, true);
    return new GNullManipulator(true);
}

// A drag passes force as false, so a multiple selection that holds the object is dragged whole,
// while an unselected object replaces the selection first. Toggling happens only without a drag,
// otherwise Control could deselect the very object being dragged.
GManipulator* GSelectTool::selectOrDrag(GViewer* target, CmObject* object, bool toggle) {
    if (selectToolDragStarted()) {
        selectOnlyIn(target, object, false);
        dragSelection(target, object);
    } else if (toggle) {
        toggleSelection(target, object);
    } else {
        selectOnlyIn(target, object, true);
    }
    return new GNullManipulator(true);
}

bool GSelectTool::selectOnly(CmObject* object, bool force) {
    return selectOnlyIn(viewer, object, force);
}

bool GSelectTool::selectOnlyIn(GViewer* target, CmObject* object, bool force) {
    GSelection* sel = target ? target->getSelection() : nullptr;
    if (!sel) return false;
    const bool contained = sel->contains(object);
    // With three objects selected, this one among them, force goes on and reduces them to one;
    // without force, or when it is the only one, the selection stays as it is.
    if (contained && (!force || sel->count() < 2)) return false;
    // One change announcement for the whole replacement.
    sel->setChangeNotification(false);
    if (contained) sel->remove(object);
    target->beginSelectionChange(sel);
    sel->removeAll();
    sel->add(object);
    // Turned on again before the viewer is told of the end. No path returns between switching it
    // off and here, which must stay so or the selection would remain silent.
    sel->setChangeNotification(true);
    return target->endSelectionChange(sel);
}

void GSelectTool::toggleSelection(GViewer* target, CmObject* object) {
    GSelection* sel = target ? target->getSelection() : nullptr;
    if (!sel) return;
    if (sel->contains(object)) {
        sel->setChangeNotification(false);
        target->beginSelectionChange(sel);
        sel->remove(object);
        sel->setChangeNotification(true);
    } else {
        sel->add(object);
    }
    target->endSelectionChange(sel);
}

// The object is ignored: the pack carries the viewer's whole selection, so callers settle the
// selection before calling this.
void GSelectTool::dragSelection(GViewer* target, CmObject*) {
    UDragPack* pack = makeDragPack(target);
    if (!pack) return;
    pack->startDrag(nullptr, nullptr);
    pack->release();
}

UDragPack* GSelectTool::makeDragPack(GViewer* target) {
    GSelection* sel = target ? target->getSelection() : nullptr;
    if (!sel) return nullptr;
    GEditModifiers* group = selectToolGroup(kDragAndDropGroup);
    const int32 modifiers = selectToolModifiers();
    // One shared bit is enough here, while the filter's isConstrain wants the full mask: with a
    // mask of 6, Alt alone (2) sets the constrained flags but does not satisfy the filter. Without
    // the group the default mask is not consulted and the drag starts unconstrained.
    const bool constrained =
        group && modifiers != 0 && (modifiers & group->getModifier(kConstraintFunction)) != 0;
    auto* pack = new UDragPack(sel, target, constrained ? kConstrainedDragFlags : kDragFlags);
    if (group) pack->setModifierFilter(new GDragModifierFilter(group));
    URect range;
    if (target->getRangeRect(sel, range)) pack->setDragRect(range.rect);
    return pack;
}

void GSelectTool::registerDragAndDropModifiers(int32 copy, int32 sharedCopy, int32 constraint) {
    GEditModifiers* group = selectToolGroupMade(kDragAndDropGroup);
    if (!group) return;
    group->setModifier(kCopyFunction, copy);
    group->setModifier(kSharedCopyFunction, sharedCopy);
    group->setModifier(kConstraintFunction, constraint);
}

void GSelectTool::registerModifier(const char8* function, int32 mask) {
    if (GEditModifiers* group = selectToolGroupMade(kSelectToolGroup)) group->setModifier(function, mask);
}

bool GSelectTool::isModifierDown(const char8* function) {
    GEditModifiers* group = selectToolGroup(kSelectToolGroup);
    if (!group) return false;
    const int32 mask = group->getModifier(function);
    // The match is exact: a mask of 4 fails when Shift is held too (5). A mask of 0 is refused
    // first, as it would otherwise match whenever no key is held.
    return mask != 0 && mask == selectToolModifiers();
}

int32 GSelectTool::getCopyModifier() {
    return dragAndDropMask(kCopyFunction, kDefaultCopyMask);
}

int32 GSelectTool::getSharedCopyModifier() {
    return dragAndDropMask(kSharedCopyFunction, kDefaultSharedCopyMask);
}

int32 GSelectTool::getConstraintModifier() {
    return dragAndDropMask(kConstraintFunction, kDefaultConstraintMask);
}

// The masks are copied, so registering new ones later does not affect a filter already made.
// Without a group they stay 0 and both tests answer false.
GDragModifierFilter::GDragModifierFilter(GEditModifiers* group) {
    if (!group) return;
    copyMask = group->getModifier(GSelectTool::kCopyFunction);
    sharedCopyMask = group->getModifier(GSelectTool::kSharedCopyFunction);
    constraintMask = group->getModifier(GSelectTool::kConstraintFunction);
}

// Any shared bit counts: with masks 2 and 3, Shift alone (1) already means copy, through the
// shared-copy mask.
bool GDragModifierFilter::isCopy(int32 modifiers) {
    return (copyMask != 0 && (copyMask & modifiers) != 0) ||
           (sharedCopyMask != 0 && (sharedCopyMask & modifiers) != 0);
}

bool GDragModifierFilter::isConstrain(int32 modifiers) {
    // Extra keys do no harm: a mask of 4 holds with modifiers 6. The test for 0 is needed because
    // an empty mask would otherwise match every state of the keys.
    return constraintMask != 0 && (constraintMask & modifiers) == constraintMask;
}
