#include "sequencer/ui/tools/window/gsizetool.h"

GManipulator* GSizeTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}

UCursor* GSizeTool::getCursor(const UPoint&) {
    return namedCursor("arrow");
}
