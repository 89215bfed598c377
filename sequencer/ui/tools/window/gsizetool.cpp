#include "sequencer/ui/tools/window/gsizetool.h"

#include "sequencer/ui/graphics/drawing/ucursor.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gselecttool.h"
#include "sequencer/ui/tools/window/gsizemanipulator.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"

GManipulator* GSizeTool::createManipulator(GViewer* target, const UPoint& where) {
    if (!target) return nullptr;
    GSelection* sel = target->getSelection();
    CmObject* object = target->findObjectAt(where);
    if (!sel || !object) return nullptr;
    GSelectTool::selectOnlyIn(target, object, false);
    URect rect;
    target->getObjectRect(object, rect);
    const FRect limit(0, 0, target->getClientWidth(), target->getClientHeight());
    // The manipulator moves the edge (or corner) the cursor showed: of two opposite edges the
    // one on the half that was pressed.
    return new GSizeManipulator(target, where, edgesAt(edges, rect.rect, where), rect.rect, limit, object);
}

UCursor* GSizeTool::getCursor(const UPoint& where) {
    CmObject* object = viewer ? viewer->findObjectAt(where) : nullptr;
    URect rect;
    if (!object || !viewer->getObjectRect(object, rect)) return namedCursor(UCursor::kArrowCursor);
    const int32 taken = edgesAt(edges, rect.rect, where);
    // Every single edge shows the same sizing cursor.
    if (taken == kLeft || taken == kTop || taken == kRight || taken == kBottom)
        return namedCursor(UCursor::kSizeVerticalCursor);
    return namedCursor(UCursor::kArrowCursor);
}
