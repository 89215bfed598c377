// `UIScriptRecorder`: the process-wide recorder of user-interface input for UI scripts. While it
// is enabled it keeps one record per mouse press, release and move that a window hands to its
// views (the window and the point in its coordinates); while it is disabled it keeps nothing.
// It starts disabled and nothing in the program enables it; a test or a later script tool does.
// The window is kept as a plain pointer for comparison only, never called. Main thread only.
#pragma once

#include "sequencer/base/values/upoint.h"

#include <vector>

class UWindow;

class UIScriptRecorder {
public:
    enum Kind : int32 { kMouseDown = 0, kMouseUp = 1, kMouseMove = 2 };

    struct Record {
        int32 kind;
        const UWindow* window;
        UPoint point;
    };

    static UIScriptRecorder& instance();

    bool isEnabled() const { return enabled; }
    // Turning it off keeps the records; clear drops them.
    void setEnabled(bool state) { enabled = state; }
    void clear() { records.clear(); }

    void recordMouseDown(const UWindow* window, const UPoint& point);
    void recordMouseUp(const UWindow* window, const UPoint& point);
    void recordMouseMove(const UWindow* window, const UPoint& point);

    const std::vector<Record>& getRecords() const { return records; }

private:
    UIScriptRecorder() = default;
    void record(int32 kind, const UWindow* window, const UPoint& point);

    bool enabled = false;
    std::vector<Record> records;
};
