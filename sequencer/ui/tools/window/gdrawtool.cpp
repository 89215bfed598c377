#include "sequencer/ui/tools/window/gdrawtool.h"

GManipulator* GDrawTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}

GManipulator* GLineTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}
