/*
 * Free functions around a content switch: a guarded fade of the old picture, a resize that climbs
 * the parents, and a focus handover.
 */
#include "sequencer/ui/layout/ulayoutswitch.h"

#include "sequencer/ui/views/uview.h"
#include "sequencer/ui/window/controller/ucontroller.h"
#include "sequencer/ui/window/windows/uwindow.h"

void startLayoutTransition(UView& view, int32_t ms) {
    const UController* ui = UController::instance();
    if (!ui || !ui->animationsEnabled || !view.isAttached()) return;
    UWindow* window = view.getWindow();
    if (!window || !window->isVisible()) return;
    view.fadeOutSnapshot(ms);
}

void sizeToContentUpwards(UView& view, bool ancestors) {
    view.sizeToContent(0, 0);
    if (!ancestors) return;
    // Nearest first, because each ancestor measures content that includes the view just resized
    // below it.
    for (UView* up = view.getParent(); up; up = up->getParent()) up->sizeToContent(0, 0);
}

void takeFirstFocus(UView& view) {
    if (UView* first = view.findFirstFocusable(0)) first->takeFocus();
}
