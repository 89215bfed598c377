/*
 * Keeps one process-wide hook pointer and passes the question on to it.
 */
#include "sequencer/foundation/net/credentialshook.h"

#include <atomic>

namespace {

std::atomic<CredentialsHook> credentialsHook{nullptr};

} // namespace

void setCredentialsHook(CredentialsHook hook) {
    credentialsHook.store(hook, std::memory_order_release);
}

bool askUserAndPassword(const char16* title, const char16* prompt, String& user, String& password) {
    // One load serves both the test and the call, so the pointer tested is the pointer called.
    CredentialsHook hook = credentialsHook.load(std::memory_order_acquire);
    return hook ? hook(title, prompt, user, password) : false;
}
