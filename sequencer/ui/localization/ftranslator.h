// The translator: answers the text of an English UI string in the chosen language.
//
// One process-wide object, made on first use and never destroyed. It installs its lookup into
// `FTranslatedString` while static data is initialised, so translated constants of the base
// library reach it. Until translation tables are loaded it is inactive and answers every key
// with the key itself. Any thread may call `translate`.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FTranslator {
public:
    static FTranslator* instance();

    // The translated text for key; the key itself when untranslated or while inactive.
    const char16* translate(const char16* key) const;
    // The untranslated key whose translation is text; null when none (always while inactive).
    const char16* findKey(const char16* text) const;
    bool isActive() const { return false; }
    // Loads translation data held in memory (a skin's translation file; flags 1). The
    // translator reads no translation tables yet, so the data is looked at by no one and the
    // answer is false.
    bool addTranslations(const char8* bytes, int64 count, int32 flags);

private:
    FTranslator() = default;
};
