#include "sequencer/base/strings/programlanguage.h"

#include <atomic>

namespace {

constexpr uint16 kEnglish = 0x09;

// Constant-initialised, so a provider installed by any static initialiser is never overwritten.
std::atomic<LanguageIdProvider> provider{nullptr};

} // namespace

void setProgramLanguageProvider(LanguageIdProvider newProvider) {
    provider.store(newProvider, std::memory_order_release);
}

uint16 getProgramLanguageId() {
    LanguageIdProvider current = provider.load(std::memory_order_acquire);
    return current ? current() : kEnglish;
}
