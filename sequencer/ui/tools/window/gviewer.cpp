/*
 * Turns mouse, key and drag events on an editing view into work for the current tool, and owns the
 * selection and crosshair shown there. A press obtains a manipulator, runs it and passes the
 * outcome to a completion handler, the viewer or the tool; a drop of the viewer's own objects
 * becomes a move or duplicate action sent through handleMessage. Viewers nest: an inner one
 * without a tool uses the outer one's, may borrow its edit unit and leaves the crosshair to the
 * outermost. Tool, selection and crosshair are held references, while the edit unit is a plain
 * pointer whose validity depends on the view hierarchy. Many hooks answer false, null or nothing
 * here, so a plain viewer has no objects of its own to find or accept.
 */
#include "sequencer/ui/tools/window/gviewer.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmlinkedlist.h"
#include "sequencer/foundation/messages/fmessage.h"
#include "sequencer/ui/commands/gaction.h"
#include "sequencer/ui/commands/gcommand.h"
#include "sequencer/ui/commands/ukeycode.h"
#include "sequencer/ui/standard/crosshaircursor.h"
#include "sequencer/ui/standard/gdragframefeedback.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/geditcontroller.h"
#include "sequencer/ui/tools/window/geditframe.h"
#include "sequencer/ui/tools/window/geditunitcontroller.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gtool.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/desktop/udesktop.h"
#include "sequencer/ui/window/dragdrop/memorydatasource.h"
#include "sequencer/ui/window/dragdrop/udragpack.h"
#include "sequencer/ui/window/scroll/uscrollview.h"

CMOBJECT_REGISTER(GViewer, UView, 0)

namespace {

// The enclosing viewer of view, none at the top.
GViewer* enclosingViewer(const UView* view) {
    // The search starts at the parent, so a viewer is not its own encloser, and views of other
    // types in between are skipped.
    for (UView* up = view->getParent(); up; up = up->getParent())
        if (up->isTypeOf("GViewer")) return static_cast<GViewer*>(up);
    return nullptr;
}

// Replaces the pack's data by the objects of list.
void replaceDragData(UDragPack* drag, CmContainer& list) {
    // An empty list still replaces the data: the pack then holds an empty source, not its former
    // objects.
    IMutableDataSource* data = MemoryDataSource::create();
    for (int32 i = 0; i < list.count(); ++i) data->addObject(list.at(i));
    drag->setData(data);
}

// The viewer a selection belongs to, or none.
GViewer* selectionOwner(GSelection* selection) {
    CmObject* owner = selection ? selection->getOwner() : nullptr;
    return owner && owner->isTypeOf("GViewer") ? static_cast<GViewer*>(owner) : nullptr;
}

// Lets go of a selection the viewer held: it announces nothing more and names no owner, in case
// another holder keeps it.
void letGoOfSelection(GSelection* selection) {
    if (!selection) return;
    // The release comes last because it may destroy the selection, after which neither the
    // notification switch nor the owner could be touched.
    selection->setChangeNotification(false);
    selection->setOwner(nullptr);
    selection->release();
}

// The dragged selection with an owner viewer, or none.
GSelection* draggedSelection(UDragPack* drag, GViewer*& owner) {
    // The owner is cleared before the first return, so a caller sees null whenever no selection is
    // answered. Just the object at index 0 is looked at, and a selection whose owner is not a
    // viewer counts as none.
    owner = nullptr;
    FObject* first = drag ? drag->getDragObject(0, "GSelection") : nullptr;
    if (!first) return nullptr;
    auto* selection = static_cast<GSelection*>(static_cast<CmObject*>(first));
    owner = selectionOwner(selection);
    return owner ? selection : nullptr;
}

} // namespace

// Gives unit to the viewers nested in view: each viewer that takes its unit from view's viewer
// (the nearest enclosing one), also through views between them, so none keeps a unit that went.
void GViewer::handUnitToNested(UView* view, GEditUnitController* unit) {
    for (int32 i = 0; i < view->countSubViews(); ++i) {
        UView* sub = view->getSubViewAt(i);
        if (!sub) continue;
        if (sub->isTypeOf("GViewer")) {
            auto* nested = static_cast<GViewer*>(sub);
            // setEditUnit passes the unit on to the viewers below nested, so the recursion here
            // needs to go through plain views alone.
            nested->setEditUnit(unit);
            // This must follow setEditUnit, which resets the flag. A unit that lists the viewer
            // itself is not borrowed; one that does not is marked, so that removal and
            // re-attachment drop the pointer.
            nested->unitFromOuter = unit && !unitHolds(*unit, *nested);
        } else {
            handUnitToNested(sub, unit);
        }
    }
}

bool GViewer::unitHolds(const GEditUnitController& unit, const GViewer& viewer) {
    for (int32 i = 0; i < unit.countViewers(); ++i)
        if (unit.getViewerAt(i) == &viewer) return true;
    return false;
}

GViewer::GViewer() = default;

GViewer::GViewer(const URect& size) : UView(size, nullptr) {}

// The copy gets a clone of the tool, pointed at the new viewer, because a tool serves one viewer
// at a time through setViewer. Selection, crosshair and edit unit are not carried over.
GViewer::GViewer(const GViewer& other) : UView(other), IEditViewer(), viewerFlags(other.viewerFlags) {
    if (other.tool) {
        tool = static_cast<GTool*>(other.tool->clone());
        if (tool) tool->setViewer(this);
    }
}

GViewer::~GViewer() {
    // A tool held elsewhere (by the edit unit) must not reach this viewer any more.
    if (tool) {
        tool->setViewer(nullptr);
        tool->release();
        tool = nullptr;
    }
    // The crosshair is released without being hidden and without a word to the unit, as the view
    // is going away.
    dropCrossHair(false, false);
    setSelection(nullptr);
}

// The answer 0 means unhandled: interpretAction returns it for an action nobody performs, and
// onDrop then reports that nothing was dropped.
int32 GViewer::handleMessage(FMessage*) {
    return 0;
}

// Answers false when there is no tool or no manipulator for the point; once a manipulator has run,
// a cancelled run still counts as a handled press. Nested viewers are asked first through
// createManipulator, and this viewer's tool is the fallback.
bool GViewer::onMouseDown(const UPoint& where) {
    GTool* current = getTool();
    if (!current) return false;
    GManipulator* manipulator = createManipulator(current, where);
    if (!manipulator) manipulator = current->createManipulator(this, where);
    if (!manipulator) return false;

    // The run pumps events: the viewer and the tool stay alive until the manipulation is over,
    // whatever happens to them meanwhile.
    addRef();
    current->addRef();
    GEditController* controller = getEditController();
    if (GEditUnitController* unit = getEditUnit()) unit->manipulationStarted(manipulator);
    // The condition is worked out once before the run, so the begin and end calls stay paired even
    // if the manipulator's flags change meanwhile.
    const bool bracket = controller && (manipulator->getFlags() & GManipulator::kSuspendsAutoScroll);
    if (bracket) controller->beginEndManipulation(true);
    const bool ok = manipulator->run();
    if (bracket) controller->beginEndManipulation(false);
    // The manipulator may belong to a nested viewer, which then gets the completion and the final
    // message. It is held separately because the references taken above cover just this viewer and
    // the tool.
    GViewer* target = manipulator->getViewer() ? manipulator->getViewer() : this;
    target->addRef();
    bool result = true;
    if (ok) {
        // A completion handler replaces the other two ways. Without one the target viewer goes
        // first, and the tool completes the manipulation if the viewer answers false.
        if (GManipulator::CompletionHandler* handler = manipulator->getCompletionHandler())
            result = handler->perform(manipulator);
        else
            result = target->manipulationDone(manipulator) || current->completeManipulation(manipulator);
    }
    manipulator->release();
    // Sent after a cancelled run too, and after the manipulator's release, so a receiver must not
    // expect to reach the manipulator through this message.
    FMessage finished(kManipulatorFinished);
    target->handleMessage(&finished);
    target->release();
    current->release();
    // This may be the last reference, so no member may be used after it; the answer is kept in a
    // local variable.
    release();
    return result;
}

bool GViewer::onMouseUp(const UPoint&) {
    return false;
}

bool GViewer::onMouseMove(const UPoint& where) {
    if (GTool* current = getTool()) {
        current->mouseHover(where, true);
        // Moves an existing crosshair and does not create one: that is left to onMouseEnter and
        // updateCrossHair.
        if (current->hasCrossHair()) moveCrossHair(where, nullptr, false);
    }
    return true;
}

bool GViewer::onMouseEnter(const UPoint& where) {
    if (getParentViewer()) return false;
    GTool* current = getTool();
    if (!current) return true;
    // Keys may have changed while the pointer was elsewhere, so the tool's state is read afresh
    // before it is asked for a cursor.
    current->setModifierState(currentModifiers());
    if (UCursor* cursor = current->getCursor(where))
        setCursor(cursor);
    else
        resetCursor();
    // The arguments are negated and the local flag sits between them: a tool that shows just the
    // vertical line passes true, false, false, meaning no horizontal line, tell the unit, keep the
    // vertical line.
    if (current->hasCrossHair() && isCrossHairEnabled())
        showCrossHair(where, nullptr, !current->showsHorizontalLine(), false, !current->showsVerticalLine());
    else if (crossHair)
        hideCrossHair(false);
    return true;
}

bool GViewer::onMouseExit(const UPoint& where) {
    if (getParentViewer()) return true;
    GTool* current = getTool();
    // While a drag is running, the tool's modifier state and the crosshair stay as they are when
    // the pointer leaves.
    if (!current || UDragPack::getCurrent()) return true;
    current->setModifierState(0);
    current->setTransientCrossHair(false);
    current->mouseHover(where, false);
    dropCrossHair(true, true);
    resetCursor();
    return true;
}

bool GViewer::onSetCursor(const UPoint& where) {
    GTool* current = getTool();
    UCursor* cursor = current ? current->getCursor(where) : nullptr;
    return cursor ? setCursor(cursor) : false;
}

bool GViewer::followModifierKey(const UKeyCode& key, bool down) {
    // A key that carries a character is not a bare modifier key and changes nothing here.
    if (key.character != 0) return false;
    int32 bit = 0;
    switch (key.virtualKey) {
    case UController::kShiftKey:
        bit = UKeyCode::kShift;
        break;
    case UController::kControlKey:
        bit = UKeyCode::kControl;
        break;
    case UController::kAltKey:
        bit = UKeyCode::kAlternate;
        break;
    default:
        return false;
    }
    // A press counts if the mouse is over this window, but a release is taken regardless;
    // otherwise a key let go after the pointer moved to another window would leave its bit set in
    // the tool.
    if (down) {
        UDesktop* desktop = UDesktop::instance();
        if (!desktop || !desktop->getMouseWindow() || desktop->getMouseWindow() != getWindow()) return false;
    }
    // The viewer's own tool is meant, not one borrowed from an outer viewer as getTool would give.
    if (!tool) return false;
    const int32 state = tool->getModifierState();
    // With Shift already set, pressing Control yields both bits, and releasing Shift then leaves
    // Control alone. A repeated key-down gives the same state and ends at the next test.
    const int32 changed = down ? state | bit : state & ~bit;
    if (changed == state) return false;
    tool->setModifierState(changed);
    URect visible;
    UPoint mouse;
    // A modifier can alter what the tool shows without any mouse movement, so a move and a cursor
    // update are replayed at the present position, provided it lies in the visible part.
    if (getVisibleClientRect(visible) && getMousePosition(mouse)) {
        if (visible.rect.pointInside(FPoint(mouse.x, mouse.y))) {
            onMouseMove(mouse);
            onSetCursor(mouse);
        }
    }
    return true;
}

bool GViewer::onKeyDown(const UKeyCode& key) {
    // The result is ignored on purpose of the flow: the base class gets the key whether or not the
    // tool's state changed.
    followModifierKey(key, true);
    return UView::onKeyDown(key);
}

bool GViewer::onKeyUp(const UKeyCode& key) {
    followModifierKey(key, false);
    return false;
}

void GViewer::onFocusGained() {
    if (GEditUnitController* unit = getEditUnit()) {
        unit->activate();
        unit->setActiveViewer(this);
    }
    UView::onFocusGained();
}

bool GViewer::onDragEnter(const UPoint& where, UDragPack* drag) {
    if (!drag) return false;
    const bool own = drag->isSource(this);
    // A nested viewer takes part in drags it started itself and declines those from elsewhere.
    if (!own && getParentViewer()) return false;
    URect rect;
    String text;
    // Either the viewer's own drag, an info text or an object rectangle is enough for frame
    // feedback. The text and rectangle are mere probes here and are thrown away; without any of
    // the three, canAcceptDrag decides.
    if (own || getDragInfo(where, drag, text) || getObjectRect(drag, rect)) {
        if (GEditController* controller = getEditController()) controller->beginEndManipulation(true);
        auto* feedback = new GDragFrameFeedback(this, drag);
        if (crossHairDuringDrag()) feedback->setOptions(GDragFrameFeedback::kShowCrossHair);
        drag->setFeedback(feedback);
        return true;
    }
    return canAcceptDrag(where, drag);
}

bool GViewer::onDragLeave(const UPoint&, UDragPack*) {
    if (GEditController* controller = getEditController()) controller->beginEndManipulation(false);
    return true;
}

bool GViewer::onDragInside(const UPoint& where, UDragPack* drag) {
    return canAcceptDrag(where, drag);
}

int32 GViewer::onDrop(const UPoint& where, UDragPack* drag) {
    if (GTool* current = getTool()) current->setModifierState(currentModifiers());
    if (!drag || !drag->isSource(this)) return UDragPack::kNothingDropped;
    // The grab point's offsets from the dragged objects' corner.
    const GDragFrameFeedback offsets(this, drag);
    if (!offsets.getViewer()) return UDragPack::kNothingDropped;
    const UPoint grab = offsets.getGrabOffset();
    // The masks of the select tool's "Drag & Drop" group.
    const int32 modifiers = currentModifiers() & ~GSelectTool::getConstraintModifier();
    // The test against 0 matters when a modifier setting is itself 0: without it, a drop with no
    // key held would match and become a copy. A shared copy also sets copy, so it uses the
    // duplicate action plus the light-copy mark.
    const bool shared = modifiers != 0 && modifiers == GSelectTool::getSharedCopyModifier();
    const bool copy = modifiers != 0 && (shared || modifiers == GSelectTool::getCopyModifier());
    auto* action = new GAction(GCommand::kEditCategory, copy ? kDuplicateAction : kMoveAction);
    if (shared) action->setInt(kLightCopy, 1);

    // Both points are shifted from the pointer to the objects' corner. With the drag started at x
    // 120, a grab offset of 20 and a drop at 300, the origin becomes 100 and the destination 280.
    // The y values stay pointer positions unless the viewer moves objects vertically, and then a
    // destination above 0 is limited to 0.
    UPoint origin = drag->getSourceStartPoint();
    UPoint destination = where;
    origin.x -= grab.x;
    destination.x -= grab.x;
    if (viewerFlags & kMovesVertically) {
        origin.y -= grab.y;
        destination.y -= grab.y;
        if (destination.y < 0) destination.y = 0;
    }
    // Applied after the offsets and the limit, so the held axis ends exactly at the origin's value
    // and the action sees no movement along it.
    if (drag->getFlags() & UDragPack::kHeldHorizontal) destination.y = origin.y;
    if (drag->getFlags() & UDragPack::kHeldVertical) destination.x = origin.x;

    URect size(drag->getDragRect());
    action->setObject(kOriginAttribute, &origin, false);
    action->setObject(kDestinationAttribute, &destination, false);
    action->setObject(kPackSizeAttribute, &size, false);
    action->setObject(kRefObjectAttribute,
                      drag->referenceObject ? castToCmObject(drag->referenceObject) : nullptr, false);
    const int32 answer = interpretAction(action);
    // The first three attributes point to variables of this call. They are taken out before the
    // release because a handler may have kept the action beyond this method.
    action->removeAttribute(kOriginAttribute);
    action->removeAttribute(kDestinationAttribute);
    action->removeAttribute(kPackSizeAttribute);
    action->removeAttribute(kRefObjectAttribute);
    action->release();
    if (answer <= 0) return UDragPack::kNothingDropped;
    return copy ? UDragPack::kCopied : UDragPack::kMoved;
}

void GViewer::removed(UView* oldParent) {
    dropCrossHair(false, false);
    // A unit taken from the outer viewer does not know this viewer and cannot tell it when it
    // goes: the viewer lets go of it on leaving and takes its new outer viewer's when attached.
    forgetUnitFromOuter();
    UView::removed(oldParent);
}

void GViewer::forgetUnitFromOuter() {
    // A unit that was set directly or through addViewer stays. The borrowed pointer is cleared
    // without a release, since no reference was taken on it.
    if (!unitFromOuter) return;
    editUnit = nullptr;
    unitFromOuter = false;
}

void GViewer::attached(UView* newParent) {
    // Taken out of its outer viewer while detached, the viewer may hold a unit that went since:
    // it is never used, the new place decides.
    forgetUnitFromOuter();
    // A viewer that still has a unit of its own keeps it. Otherwise the enclosing viewer takes
    // precedence over an edit frame, and its unit is borrowed without registering this viewer
    // there.
    if (!editUnit) {
        if (GViewer* outer = enclosingViewer(this)) {
            editUnit = outer->getEditUnit();
            unitFromOuter = editUnit && !unitHolds(*editUnit, *this);
        } else {
            for (UView* up = getParent(); up; up = up->getParent()) {
                if (!up->isTypeOf("GEditFrame")) continue;
                // The unit calls setEditUnit and hands out its tool.
                if (GEditUnitController* unit = static_cast<GEditFrame*>(up)->getUnit())
                    unit->addViewer(this);
                // The nearest frame ends the search even when it has no unit; frames further out
                // are not asked.
                break;
            }
        }
    }
    UView::attached(newParent);
}

GEditUnitController* GViewer::getEditUnit() const {
    // A unit taken from the outer viewer holds while this viewer is inside that viewer: taken out
    // while detached (no removed call comes then), the viewer answers none until it is attached.
    if (unitFromOuter) {
        const GViewer* outer = enclosingViewer(this);
        // The outer viewer runs the same check on its own unit, so a broken link higher up makes
        // the inner viewers answer null as well. The stored pointer is compared and not
        // dereferenced, which allows for a unit that is gone.
        if (!outer || outer->getEditUnit() != editUnit) return nullptr;
    }
    return editUnit;
}

void GViewer::setEditUnit(GEditUnitController* unit) {
    editUnit = unit;
    // A unit given here counts as the viewer's own; handUnitToNested sets the flag again
    // afterwards for viewers that merely borrow it.
    unitFromOuter = false;
    handUnitToNested(this, unit);
}

GEditController* GViewer::getEditController() const {
    GEditUnitController* unit = getEditUnit();
    return unit ? unit->getEditController() : nullptr;
}

void GViewer::setSelection(GSelection* newSelection) {
    // The method takes over the caller's reference. When the same selection is passed again, the
    // viewer already has one, so the extra reference is released.
    if (selection == newSelection) {
        if (newSelection) newSelection->release();
        return;
    }
    // The member is switched before the old selection is let go, so code that runs during its
    // release already finds the new one.
    GSelection* old = selection;
    selection = newSelection;
    letGoOfSelection(old);
}

GSelection* GViewer::getSelection() {
    // The selection is made on first request, so code that must not create one, such as setTool,
    // tests the member directly.
    if (!selection) selection = createSelection();
    return selection;
}

GSelection* GViewer::createSelection() {
    return new GSelectionList(this);
}

CmObject* GViewer::getDragObject(GSelection*) {
    // Null says that no single object stands for the selection; canAcceptDrag and
    // resolveSelectionDrag then go through its range or its elements.
    return nullptr;
}

bool GViewer::beginSelectionChange(GSelection*) {
    return false;
}

bool GViewer::endSelectionChange(GSelection*) {
    return false;
}

GManipulator* GViewer::createManipulator(GTool* current, const UPoint& where) {
    if (countSubViews() == 0) return nullptr;
    CmLinkedList found;
    collectSubViewsAt(where, found, true, nullptr);
    GViewer* chosen = nullptr;
    int32 chosenDepth = 0;
    for (int32 i = 0; i < found.count(); ++i) {
        CmObject* view = found.at(i);
        // Skipping this viewer keeps the call below from recursing into itself without end.
        if (view == this || !view->isTypeOf("GViewer")) continue;
        auto* viewer = static_cast<GViewer*>(view);
        const int32 depth = viewer->getDepth();
        // The viewer with the lowest depth wins, and the first found wins a tie: of depths 3 and
        // 5, 3 is taken. Its own createManipulator then looks further down, so each level can step
        // in before the deeper ones.
        if (!chosen || depth < chosenDepth) {
            chosen = viewer;
            chosenDepth = depth;
        }
    }
    if (!chosen) return nullptr;
    UPoint point = where;
    // The point goes through window coordinates because any number of views may lie between this
    // viewer and the chosen one.
    clientToWindow(point);
    chosen->windowToClient(point);
    return chosen->createManipulator(current, point);
}

int32 GViewer::interpretAction(GAction* action) {
    auto* message = new FMessage(GAction::kInterpretMessage);
    message->setObject(GAction::kActionAttribute, action, 0);
    const int32 answer = handleMessage(message);
    message->release();
    return answer;
}

bool GViewer::manipulationDone(GManipulator*) {
    return false;
}

bool GViewer::trackManipulation(GManipulator*, const UPoint&) {
    return false;
}

bool GViewer::moveDirect(GManipulator*, const UPoint&) {
    return false;
}

bool GViewer::snapPoint(UPoint&, CmObject*) {
    // The point is left unchanged; adjustCrossHairPoint relies on the changed point and ignores
    // this answer.
    return true;
}

CmObject* GViewer::findObjectAt(const UPoint&) {
    return nullptr;
}

bool GViewer::collectObjectsInRect(const URect&, CmContainer&) {
    return false;
}

bool GViewer::getObjectRect(CmObject*, URect&) {
    return false;
}

bool GViewer::getRangeRect(GSelection*, URect&) {
    return false;
}

void GViewer::scrollObjectIntoView(CmObject* object, bool horizontal, bool vertical) {
    URect rect;
    if (!getObjectRect(object, rect)) return;
    const UPoint corner(rect.rect.left, rect.rect.top);
    URect visible;
    getVisibleClientRect(visible);
    const FRect& shown = visible.rect;
    // The right and bottom edges are exclusive: with 0 to 100 shown, a corner at 99 is visible and
    // one at 100 is not. The top-left corner alone decides, so an object that is cut off further
    // right or down does not scroll.
    const bool insideX = corner.x >= shown.left && corner.x < shown.right;
    const bool insideY = corner.y >= shown.top && corner.y < shown.bottom;
    if (insideX && insideY) return;
    UView* found = findParentScrollView(3);
    if (!found) return;
    auto* scroller = static_cast<UScrollView*>(found);
    // Each axis is handled by itself: it scrolls if the caller allows it, the corner is outside on
    // that axis and the scroll view has a value for it.
    if (horizontal && !insideX && scroller->getHScrollValue()) {
        scroller->setHScrollPos(corner.x - kScrollIntoViewMargin);
        if (GEditController* controller = getEditController()) {
            FMessage suspend(kSuspendAutoScroll);
            controller->handleMessage(&suspend);
        }
    }
    if (vertical && !insideY && scroller->getVScrollValue())
        scroller->setVScrollPos(corner.y - kScrollIntoViewMargin);
}

bool GViewer::focusObject(CmObject*, bool) {
    return false;
}

bool GViewer::canAcceptObject(const UPoint&, CmObject*) {
    return false;
}

bool GViewer::canAcceptDrag(const UPoint& where, UDragPack* drag) {
    if (!drag) return false;
    if (drag->isSource(this)) return true;
    GViewer* owner = nullptr;
    if (GSelection* dragged = draggedSelection(drag, owner)) {
        if (CmObject* object = owner->getDragObject(dragged)) {
            // The swap below may drop the pack's last reference to the selection, so the object is
            // held and dragged is not used afterwards. The question thus alters the pack: it now
            // carries the object, and a later call normally ends in the loop over plain objects.
            object->addRef();
            CmLinkedList single;
            single.add(object);
            replaceDragData(drag, single);
            const bool accepted = canAcceptObject(where, object);
            object->release();
            return accepted;
        }
        // Ranges and lists are tested without changing the pack, and one acceptable object is
        // enough to accept the whole drag.
        if (dragged->getKind() == GSelection::kRange) {
            URect rect;
            CmLinkedList list;
            if (owner->getRangeRect(dragged, rect) && owner->collectObjectsInRect(rect, list))
                for (int32 i = 0; i < list.count(); ++i)
                    if (canAcceptObject(where, list.at(i))) return true;
            return false;
        }
        for (int32 i = 0; i < dragged->count(); ++i)
            if (canAcceptObject(where, dragged->at(i))) return true;
        return false;
    }
    for (int32 i = drag->getObjectCount() - 1; i >= 0; --i) {
        FObject* item = drag->getDragObject(i, "CmObject");
        if (item && canAcceptObject(where, static_cast<CmObject*>(item))) return true;
    }
    return false;
}

bool GViewer::resolveSelectionDrag(UDragPack* drag) {
    // A drag of the viewer's own or from outside the program keeps its data, as does one without a
    // non-empty selection; the answer is then false.
    if (!drag || drag->isSource(this) || (drag->getFlags() & UDragPack::kExternal)) return false;
    GViewer* owner = nullptr;
    GSelection* dragged = draggedSelection(drag, owner);
    if (!dragged || dragged->isEmpty()) return false;
    // Replacing the data may release the pack's reference, and the selection is still needed until
    // the end.
    dragged->addRef();
    if (CmObject* object = owner->getDragObject(dragged)) {
        CmLinkedList single;
        single.add(object);
        replaceDragData(drag, single);
    } else if (dragged->getKind() == GSelection::kRange) {
        URect rect;
        CmLinkedList list;
        if (owner->getRangeRect(dragged, rect) && owner->collectObjectsInRect(rect, list))
            replaceDragData(drag, list);
    } else {
        CmLinkedList list;
        for (int32 i = 0; i < dragged->count(); ++i) list.add(dragged->at(i));
        replaceDragData(drag, list);
    }
    dragged->release();
    return true;
}

bool GViewer::getDragInfo(const UPoint&, UDragPack*, String&) {
    return false;
}

bool GViewer::getDragAnchor(const UPoint&, UDragPack*, UPoint&) {
    return false;
}

void GViewer::getDragOriginCorrection(const URect&, UDragPack*, UPoint& correction) {
    correction = UPoint(0, 0);
}

void GViewer::startAutoScroll(const UPoint&, UDragPack*) {}

void GViewer::trackAutoScroll(const UPoint&, UDragPack*) {}

void GViewer::stopAutoScroll() {}

GTool* GViewer::getTool() const {
    // Climbs viewer by viewer until one has a tool. No reference is added, so a caller that runs
    // events must take its own, as onMouseDown does.
    if (tool) return tool;
    GViewer* outer = getParentViewer();
    return outer ? outer->getTool() : nullptr;
}

void GViewer::setTool(GTool* newTool) {
    bool replace = false;
    // A selection is replaced if it shares no kind bit with the new tool: kind 1 against kinds 6
    // gives 0 and is replaced, against kinds 3 gives 1 and stays. A tool with kinds 0, or no tool
    // at all, leaves the selection alone.
    if (selection && newTool && newTool->getSelectionKinds() != 0 &&
        (selection->getKind() & newTool->getSelectionKinds()) == 0) {
        // The selection is marked and emptied while the old tool is still in place, and is let go
        // after the switch.
        selection->markDiscarded();
        beginSelectionChange(selection);
        selection->removeAll();
        replace = true;
    }
    if (GTool* old = tool) {
        if (old->hasCrossHair() && crossHair) dropCrossHair(true, true);
        old->setViewer(nullptr);
        tool = nullptr;
        old->release();
    }
    tool = newTool;
    if (replace) {
        GSelection* old = selection;
        selection = nullptr;
        letGoOfSelection(old);
    }
    if (newTool) {
        setFocusable(true);
        // The viewer takes its own reference and the caller keeps its own, unlike setSelection,
        // which takes the caller's over.
        newTool->addRef();
        newTool->setViewer(this);
    }
    // Created after the new tool is in place, so createSelection can find that tool through
    // getTool.
    if (replace) selection = createSelection();
}

void GViewer::redrawCrossHair(const URect& rect) {
    if (crossHair) crossHair->redraw(rect);
}

void GViewer::updateCrossHair(const UPoint& where) {
    if (tool && tool->hasCrossHair() && isCrossHairEnabled()) {
        if (crossHair)
            moveCrossHair(where, nullptr, false);
        else
            showCrossHair(where, nullptr, !tool->showsHorizontalLine(), false, !tool->showsVerticalLine());
    } else if (crossHair) {
        hideCrossHair(false);
    }
}

bool GViewer::adjustCrossHairPoint(UPoint& point, CmObject* source, bool) {
    snapPoint(point, source);
    return true;
}

bool GViewer::isCrossHairEnabled() {
    return CrossHairCursor::isEnabled();
}

bool GViewer::crossHairDuringDrag() {
    return false;
}

bool GViewer::showCrossHair(const UPoint& where, CmObject* source, bool noHorizontalLine, bool local,
                            bool noVerticalLine) {
    if (getParentViewer()) return false;
    if (!crossHair) {
        // The line options apply on creation; a crosshair that already exists keeps the lines it
        // was made with.
        const int32 options = (noHorizontalLine ? CrossHairCursor::kNoHorizontalLine : 0) |
                              (noVerticalLine ? CrossHairCursor::kNoVerticalLine : 0);
        crossHair = new CrossHairCursor(this, options);
    }
    // Moved locally, because the unit hears of the same point through crossHairShown below and
    // would otherwise be told twice.
    moveCrossHair(where, source, true);
    const bool shown = crossHair->show();
    if (GEditUnitController* unit = local ? nullptr : getEditUnit())
        unit->crossHairShown(where, source, this);
    return shown;
}

void GViewer::moveCrossHair(const UPoint& where, CmObject* source, bool local) {
    if (!crossHair) return;
    UPoint point(where);
    adjustCrossHairPoint(point, source, local);
    crossHair->moveTo(point);
    if (GEditUnitController* unit = local ? nullptr : getEditUnit())
        unit->crossHairMoved(where, source, this);
}

void GViewer::hideCrossHair(bool local) {
    // The flag is inverted: local means that the unit is not told.
    dropCrossHair(true, !local);
}

bool GViewer::getCrossHairPosition(UPoint& out) const {
    if (!crossHair) return false;
    out = crossHair->getPoint();
    return true;
}

GViewer* GViewer::getParentViewer() const {
    return enclosingViewer(this);
}

bool GViewer::isActiveViewer() const {
    GEditUnitController* unit = getEditUnit();
    GViewer* active = unit ? unit->getActiveViewer() : nullptr;
    // Without a unit, or while the unit has no active viewer, each viewer counts as active.
    return !active || active == this;
}

void GViewer::dropCrossHair(bool hide, bool tellUnit) {
    if (!crossHair) return;
    CrossHairCursor* old = crossHair;
    // The member is cleared first, so a call that comes back during hide or from the unit finds no
    // crosshair and cannot release it twice.
    crossHair = nullptr;
    if (hide) old->hide();
    old->release();
    if (GEditUnitController* unit = tellUnit ? getEditUnit() : nullptr) unit->crossHairHidden(this);
}

int32 GViewer::currentModifiers() {
    UController* ui = UController::instance();
    // Other bits are removed because onDrop compares the result for equality with the tool's
    // modifier masks. Without a UController the answer is 0, as if no key were held.
    return ui ? ui->getModifiers() & (UKeyCode::kShift | UKeyCode::kAlternate | UKeyCode::kControl) : 0;
}
