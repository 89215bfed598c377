// The rect a test viewer gives a drag pack: that of its selected objects together, each as the
// viewer gives it. Main (test) thread only.
#pragma once

#include "sequencer/base/values/frect.h"
#include "sequencer/ui/tools/gselection.h"
#include "sequencer/ui/tools/window/gviewer.h"
#include "sequencer/win/urect.h"

#include <algorithm>

// The union of the rects of viewer's selected objects; false (rect untouched) when none has one.
inline bool selectedObjectsRect(GViewer& viewer, URect& rect) {
    GSelection* selection = viewer.getSelection();
    bool any = false;
    for (int32 i = 0; selection && i < selection->count(); ++i) {
        URect one;
        if (!viewer.getObjectRect(selection->at(i), one)) continue;
        rect.rect =
            any ? FRect(std::min(rect.rect.left, one.rect.left), std::min(rect.rect.top, one.rect.top),
                        std::max(rect.rect.right, one.rect.right),
                        std::max(rect.rect.bottom, one.rect.bottom))
                : one.rect;
        any = true;
    }
    return any;
}
