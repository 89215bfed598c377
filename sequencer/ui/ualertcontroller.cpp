#include "sequencer/ui/ualertcontroller.h"

#include "sequencer/base/objects/alerthook.h"
#include "sequencer/ui/views/ualertwindow.h"
#include "sequencer/ui/window/controller/ucontroller.h"

#include <atomic>
#include <mutex>

namespace {

// Alerts may be asked from any thread: the shared bookkeeping is atomic, the text guarded.
std::atomic<int32> answer{1};
std::atomic<bool> answerChosen{false};
std::atomic<int32> alertCount{0};

std::mutex& textLock() {
    static std::mutex lock;
    return lock;
}

String& lastText() {
    static String text;
    return text;
}

// The buttons the box shows: a missing first button is "OK", and every button after a missing
// one is left out.
int32 countButtons(const char16* button2, const char16* button3) {
    if (!button2) return 1;
    return button3 ? 3 : 2;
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
    alertCount.fetch_add(1, std::memory_order_relaxed);
    {
        std::lock_guard<std::mutex> guard(textLock());
        lastText().assign(text ? text : u"");
    }
    if (UModalDialog::showsWindows()) {
        auto* box = new UAlertWindow(text, kind, button1, button2, button3);
        box->center();
        const int32 pressed = box->run();
        box->release();
        return pressed;
    }
    // Off the main thread nobody sees a box: unless a test chose the answer, the question counts
    // as closed without a choice, so that no acting button ("Remove", "Replace") is taken unseen.
    if (!UController::isMainThread() && !answerChosen.load(std::memory_order_acquire)) return 0;
    const int32 buttons = countButtons(button2, button3);
    const int32 chosen = answer.load(std::memory_order_acquire);
    return chosen <= buttons ? chosen : buttons;
}

void UAlertController::setAnswer(int32 button) {
    answer.store(button < 0 ? 0 : button, std::memory_order_release);
    answerChosen.store(true, std::memory_order_release);
}

void UAlertController::resetAnswer() {
    answer.store(1, std::memory_order_release);
    answerChosen.store(false, std::memory_order_release);
}

int32 UAlertController::getAnswer() {
    return answer.load(std::memory_order_acquire);
}

String UAlertController::getLastText() {
    std::lock_guard<std::mutex> guard(textLock());
    return lastText();
}

int32 UAlertController::countAlerts() {
    return alertCount.load(std::memory_order_relaxed);
}
