#include "sequencer/base/objects/alerthook.h"

#include <atomic>

namespace {

std::atomic<AlertHook> alertHook{nullptr};
std::atomic<AlertCheckHook> alertCheckHook{nullptr};

} // namespace

AlertHook setAlertHook(AlertHook hook) {
    return alertHook.exchange(hook, std::memory_order_acq_rel);
}

int32 askUser(const char16* text, int32 kind, const char16* button1, const char16* button2,
              const char16* button3) {
    AlertHook hook = alertHook.load(std::memory_order_acquire);
    return hook ? hook(text, kind, button1, button2, button3) : 0;
}

AlertCheckHook setAlertCheckHook(AlertCheckHook hook) {
    return alertCheckHook.exchange(hook, std::memory_order_acq_rel);
}

int32 askUserWithCheck(const char16* text, int32 kind, const char16* button1, const char16* button2,
                       const char16* button3, bool* notAgain) {
    AlertCheckHook hook = alertCheckHook.load(std::memory_order_acquire);
    if (hook && notAgain) return hook(text, kind, button1, button2, button3, notAgain);
    return askUser(text, kind, button1, button2, button3);
}
