// The draw-feedback hook: what it drew is erased before each redraw and at the end.
#include "sequencer/base/objects/metaclass.h"
#include "sequencer/foundation/containers/cmarray.h"
#include "sequencer/ui/graphics/drawing/udrawport.h"
#include "sequencer/ui/tools/window/gmanipulationhooks.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/ui/tools/window/uoverlaydrawing.h"
#include "sequencer/ui/window/windows/uwindow.h"

CMOBJECT_REGISTER(GDrawFeedbackManipHook, GManipulationHook, 0)

// --- GDrawFeedbackManipHook ---

GDrawFeedbackManipHook::GDrawFeedbackManipHook(FeedbackDrawer* drawer, bool owns)
    : entries(new CmArray(0, 10)) {
    // Set before the first add, so the entries created in addEntry belong to the array and
    // releasing it in the destructor is enough.
    entries->setOwnership(CmContainer::kOwning);
    if (drawer) addEntry(drawer, owns);
}

GDrawFeedbackManipHook::~GDrawFeedbackManipHook() {
    entries->release();
}

void GDrawFeedbackManipHook::addEntry(FeedbackDrawer* drawer, bool owns) {
    entries->add(new GDrawFeedbackEntry(drawer, owns));
}

int32 GDrawFeedbackManipHook::countEntries() const {
    return entries->count();
}

void GDrawFeedbackManipHook::onManipulate(GManipulator* manipulator, const UPoint& where) {
    if (!manipulator) return;
    GViewer* view = manipulator->getViewer();
    if (!view) return;
    UView* target = view->getWindow();
    // A viewer without a window is drawn on directly. Erasing and drawing use the same target.
    if (!target) target = view;
    UOverlayDrawing& drawing = manipulator->getOverlayDrawing();
    const int32 phase = manipulator->getPhase();
    // dirty still holds the area of the previous call. It is invalidated and emptied before the
    // new drawing starts, so old and new areas do not pile up over a drag. The end phase stops
    // after this step and leaves nothing drawn.
    if ((phase == GManipulator::kMove || phase == GManipulator::kEnd) && !dirty.rect.isEmpty()) {
        drawing.invalidateFeedback(dirty, target, true);
        dirty.rect = FRect();
    }
    if (phase == GManipulator::kEnd) return;
    UDrawPort* port = drawing.beginDraw(target);
    if (!port) return;
    // The count is read anew after each entry: a drawer may add entries.
    for (int32 i = 0; i < entries->count(); ++i) {
        CmObject* object = entries->at(i);
        if (!object || !object->isTypeOf("GDrawFeedbackEntry")) continue;
        FeedbackDrawer* drawer = static_cast<GDrawFeedbackEntry*>(object)->getDrawer();
        URect drawn;
        // The areas of the drawers that report drawing merge into one rectangle, which the next
        // move or end erases in a single step.
        if (drawer && drawer->draw(view, where, *port, drawn)) dirty.rect.join(drawn.rect);
    }
    // Gives back the port obtained from beginDraw; the early returns above come before there is
    // one.
    port->release();
}
