#include "sequencer/base/strings/ftranslatedstring.h"

namespace {

const char16 kEmptyText[] = u"";

// Constant-initialised, so a hook installed by any static initialiser is never overwritten.
std::atomic<FTranslatedString::TranslateHook> translateHook{nullptr};

} // namespace

const char16* FTranslatedString::get(FTranslatedString& string) {
    const char16* text = string.text.load(std::memory_order_acquire);
    if (text) return text;
    TranslateHook hook = translateHook.load(std::memory_order_acquire);
    const char16* translated = hook ? hook(string.key) : string.key;
    if (!translated || !*translated) translated = kEmptyText;
    // Two first readers at once store the same answer.
    string.text.store(translated, std::memory_order_release);
    return translated;
}

void FTranslatedString::setTranslateHook(TranslateHook hook) {
    translateHook.store(hook, std::memory_order_release);
}

FTranslatedString::TranslateHook FTranslatedString::getTranslateHook() {
    return translateHook.load(std::memory_order_acquire);
}
