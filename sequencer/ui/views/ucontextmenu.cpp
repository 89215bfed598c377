#include "sequencer/ui/views/ucontextmenu.h"

namespace {

std::vector<ContextMenuRequest>& requests() {
    static std::vector<ContextMenuRequest> list;
    return list;
}

} // namespace

bool showContextMenu(UView* view, bool atMouse) {
    if (!view) return false;
    requests().push_back({view, atMouse});
    return false;
}

const std::vector<ContextMenuRequest>& getContextMenuRequests() {
    return requests();
}

void clearContextMenuRequests() {
    requests().clear();
}
