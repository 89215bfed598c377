#include "sequencer/ui/tools/window/gselecttool.h"

GManipulator* GSelectTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}

bool GSelectTool::selectOnly(CmObject*, bool) {
    return false;
}

GManipulator* GSelectTool::selectOrDrag(GViewer*, CmObject*, bool) {
    return nullptr;
}

void GSelectTool::toggleSelection(GViewer*, CmObject*) {}

void GSelectTool::dragSelection(GViewer*, CmObject*) {}

bool GSelectTool::selectOnlyIn(GViewer*, CmObject*, bool) {
    return false;
}

void GSelectTool::registerDragAndDropModifiers(int32, int32, int32) {}

void GSelectTool::registerModifier(const char8*, int32) {}

bool GSelectTool::isModifierDown(const char8*) {
    return false;
}

int32 GSelectTool::getCopyModifier() {
    return kDefaultCopyMask;
}

int32 GSelectTool::getSharedCopyModifier() {
    return kDefaultSharedCopyMask;
}

int32 GSelectTool::getConstraintModifier() {
    return kDefaultConstraintMask;
}

GDragModifierFilter::GDragModifierFilter(GEditModifiers*) {}

bool GDragModifierFilter::isCopy(int32 modifiers) {
    return (copyMask != 0 && (copyMask & modifiers) != 0) ||
           (sharedCopyMask != 0 && (sharedCopyMask & modifiers) != 0);
}

bool GDragModifierFilter::isConstrain(int32 modifiers) {
    return constraintMask != 0 && (constraintMask & modifiers) == constraintMask;
}
