#include "sequencer/ui/ualertcontroller.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/ui/views/ualertwindow.h"

namespace {

int32 answer = 1;
int32 alertCount = 0;

String& lastText() {
    static String text;
    return text;
}

int32 alertThroughHook(const char16* text, int32 kind, const char16* button1, const char16* button2,
                       const char16* button3) {
    return UAlertController::alert(text, kind, button1, button2, button3);
}

struct HookInstaller {
    HookInstaller() { setAlertHook(&alertThroughHook); }
    ~HookInstaller() { setAlertHook(nullptr); }
} hookInstaller;

} // namespace

int32 UAlertController::alert(const char16* text, int32 kind, const char16* button1, const char16* button2,
                              const char16* button3) {
    ++alertCount;
    lastText().assign(text ? text : u"");
    if (UModalDialog::showsWindows()) {
        auto* box = new UAlertWindow(text, kind, button1, button2, button3);
        box->center();
        const int32 pressed = box->run();
        box->release();
        return pressed;
    }
    int32 buttons = button3 ? 3 : button2 ? 2 : button1 ? 1 : 0;
    if (buttons == 0) return 1;
    return answer <= buttons ? answer : buttons;
}

void UAlertController::setAnswer(int32 button) {
    answer = button < 0 ? 0 : button;
}

int32 UAlertController::getAnswer() {
    return answer;
}

const String& UAlertController::getLastText() {
    return lastText();
}

int32 UAlertController::countAlerts() {
    return alertCount;
}
