#include "sequencer/ui/tools/window/gsizetool.h"

#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"

GManipulator* GSizeTool::createManipulator(GViewer*, const UPoint&) {
    return nullptr;
}

UCursor* GSizeTool::getCursor(const UPoint& where) {
    CmObject* object = viewer ? viewer->findObjectAt(where) : nullptr;
    URect rect;
    if (!object || !viewer->getObjectRect(object, rect)) return namedCursor("arrow");
    const int32 taken = edgesAt(edges, rect.rect, where);
    // Every single edge shows the same sizing cursor.
    if (taken == kLeft || taken == kTop || taken == kRight || taken == kBottom)
        return namedCursor("size-vertical");
    return namedCursor("arrow");
}
