// `showContextMenu`: shows a view's context menu at the mouse or at the view. Until the platform
// menus exist nothing is shown: the request is recorded (for tests and diagnostics) and the
// answer is false (not shown).
//
// Main thread only.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <vector>

class UView;

// True when the menu was shown and a choice handled.
bool showContextMenu(UView* view, bool atMouse);

struct ContextMenuRequest {
    UView* view;
    bool atMouse;
};
// The requests since the last clear, oldest first; the views are not referenced.
const std::vector<ContextMenuRequest>& getContextMenuRequests();
void clearContextMenuRequests();
