#include "tests/support/alertrecorder.h"

#include "sequencer/base/objects/alerthook.h"

namespace {

AlertRecorder* recordingAlerts = nullptr;

} // namespace

AlertRecorder::AlertRecorder() {
    recordingAlerts = this;
    previous = setAlertHook(&AlertRecorder::record);
}

AlertRecorder::~AlertRecorder() {
    setAlertHook(previous);
    recordingAlerts = nullptr;
}

int32 AlertRecorder::record(const char16* text, int32, const char16*, const char16* button2,
                            const char16* button3) {
    AlertRecorder* recorder = recordingAlerts;
    if (!recorder) return 0;
    ++recorder->count;
    recorder->lastText.assign(text ? text : u"");
    // The buttons the box would show: a missing first button is "OK", and every button after a
    // missing one is left out.
    const int32 buttons = !button2 ? 1 : button3 ? 3 : 2;
    int32 chosen = recorder->answer;
    if (!recorder->queued.empty()) {
        chosen = recorder->queued.front() < 0 ? 0 : recorder->queued.front();
        recorder->queued.erase(recorder->queued.begin());
    }
    return chosen <= buttons ? chosen : buttons;
}
