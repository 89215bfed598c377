/*
 * Registers the component with the class registry and implements its timed redraw, undoing the
 * exclusive window and the idle suspension before the result is returned.
 */
#include "sequencer/ui/window/windows/uwindowredrawmeasure.h"

#include "sequencer/base/objects/metaclass.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

#include <chrono>

namespace {

FUnknown* createRedrawMeasure() {
    return (new UWindowRedrawMeasure)->getInterface();
}

// Made by class id alone: the registry knows no class name for it.
MetaClass redrawMeasureById(nullptr, &createRedrawMeasure, &UWindowRedrawMeasure::classId, nullptr);

int64 nanosecondsNow() {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
               std::chrono::steady_clock::now().time_since_epoch())
        .count();
}

} // namespace

tresult UWindowRedrawMeasure::queryInterface(const TUID& id, void** obj) {
    if (id == IWindowRedrawMeasure::iid) {
        // The part forwards its counting to this object, so the reference is taken here.
        addRef();
        *obj = static_cast<IWindowRedrawMeasure*>(&part);
        return kResultOk;
    }
    return FObject::queryInterface(id, obj);
}

int64 UWindowRedrawMeasure::measure(FUnknown* unknown) {
    UWindow* window = UWindow::fromUnknown(unknown);
    if (!window || !window->isWindowOpen()) return -1;
    // Flushing events runs other code, so this reference keeps the window alive until its last use
    // here.
    window->addRef();
    UController* ui = UController::instance();
    UWindow::setExclusiveRedrawWindow(window);
    bool wasSuspended = ui ? ui->suspendIdle(true) : false;
    window->invalidate();
    // The clock starts after the invalidation, so only the event pass is counted; without a
    // controller nothing is flushed and the result is near zero.
    int64 begin = nanosecondsNow();
    if (ui) ui->flushEvents();
    int64 end = nanosecondsNow();
    if (ui) ui->suspendIdle(wasSuspended);
    UWindow::setExclusiveRedrawWindow(nullptr);
    window->release();
    return end - begin;
}
