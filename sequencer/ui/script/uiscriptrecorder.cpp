#include "sequencer/ui/script/uiscriptrecorder.h"

UIScriptRecorder& UIScriptRecorder::instance() {
    static UIScriptRecorder recorder;
    return recorder;
}

void UIScriptRecorder::record(int32 kind, const UWindow* window, const UPoint& point) {
    if (enabled) records.push_back({kind, window, point});
}

void UIScriptRecorder::recordMouseDown(const UWindow* window, const UPoint& point) {
    record(kMouseDown, window, point);
}

void UIScriptRecorder::recordMouseUp(const UWindow* window, const UPoint& point) {
    record(kMouseUp, window, point);
}

void UIScriptRecorder::recordMouseMove(const UWindow* window, const UPoint& point) {
    record(kMouseMove, window, point);
}
