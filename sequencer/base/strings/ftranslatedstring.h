// A translated UI string constant: the English text (a wide-literal cache copy, which is also the
// lookup key of the translation files) and its translation, looked up on first use and then kept.
//
// Static initialisers fill key and leave text null:
//     FTranslatedString kReplace = {WideLiteralCache::instance()->wideString("Replace"), nullptr};
// The translation service lives above the base library; it installs its lookup with
// `setTranslateHook`. Without one, `get` answers the key, as an inactive translator does.
// Records are filled once and never freed; any thread may call `get`.
#pragma once

#include "sequencer/base/objects/ftypes.h"

#include <atomic>

struct FTranslatedString {
    // Answers the text for an English key, or null or "" when there is none.
    using TranslateHook = const char16* (*)(const char16* key);

    const char16* key;
    std::atomic<const char16*> text;

    // The translation, looked up on first call; a null or empty translation gives the shared empty
    // wide string. Never null.
    static const char16* get(FTranslatedString& string);

    // Called by the translation service while static data is initialised; null removes it.
    static void setTranslateHook(TranslateHook hook);
    static TranslateHook getTranslateHook();
};
