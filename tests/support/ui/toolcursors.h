// `ToolCursors`: the named cursors the tools ask for, registered for a test's time as cursors
// without a platform cursor, so that headless tests tell them apart by name.
#pragma once

#include "sequencer/ui/graphics/drawing/ucursor.h"

#include <string>

class ToolCursors {
public:
    ToolCursors() {
        for (const char8* name : kNames) {
            auto* cursor = new UCursor();
            UCursor::registerCursor(cursor, name);
            cursor->release();
        }
    }
    ~ToolCursors() { UCursor::releaseCursors(); }
    ToolCursors(const ToolCursors&) = delete;
    ToolCursors& operator=(const ToolCursors&) = delete;

    // The cursor's name, "none" for none, "other" for one not registered here.
    static std::string nameOf(UCursor* cursor) {
        if (!cursor) return "none";
        for (const char8* name : kNames)
            if (UCursor::getNamedCursor(name) == cursor) return name;
        return "other";
    }

    static constexpr const char8* kNames[] = {UCursor::kArrowCursor,          UCursor::kCrossCursor,
                                              UCursor::kSizeHorizontalCursor, UCursor::kSizeVerticalCursor,
                                              UCursor::kSizeSwNeCursor,       UCursor::kSizeNwSeCursor,
                                              UCursor::kPencilCursor};
};
