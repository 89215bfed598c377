/*
 * Turns a press in a viewer into the manipulator that carries out the drag, direct drawing or a
 * line, and answers null without a viewer.
 */
#include "sequencer/ui/tools/window/gdrawtool.h"

#include "sequencer/ui/tools/window/gmanipulationhooks.h"
#include "sequencer/ui/tools/window/gmanipulator.h"
#include "sequencer/ui/tools/window/gviewer.h"

GManipulator* GDrawTool::createManipulator(GViewer* target, const UPoint& where) {
    if (!target) return nullptr;
    auto* manipulator = new GDirectManipulator(target, where, 0, nullptr);
    // The viewer's setting and the tool's own wish must both agree.
    if (target->isCrossHairEnabled() && hasCrossHair())
        manipulator->addHook(new GCrossHairCursorManipHook(true, true));
    return manipulator;
}

GManipulator* GLineTool::createManipulator(GViewer* target, const UPoint& where) {
    return target ? new GLineManipulator(target, where) : nullptr;
}
