// The "Language" preference: an option menu under "General" that lists the translator's
// languages (or "American English (built-in)" when no table named one) and stores a new choice
// for the next start (`FTranslator::setLanguage`). Filed by the translator's start when a
// preference manager is installed; never with the English marker file. Main thread.
#pragma once

#include "sequencer/base/objects/ftypes.h"

class FTranslator;
class UValue;

struct FLanguagePreference {
    // The value's tag, the page's sort key and the entry shown when no table named a language.
    static constexpr int32 kTag = 1000;
    static constexpr const char8* kSortKey = "a language";
    static constexpr const char16* kBuiltInName = u"American English (built-in)";

    // Files the preference of translator with the installed manager; false without one.
    static bool file(FTranslator& translator);
    // apply false: the value takes the current language's index; apply true: the choice is
    // stored. Only the value of tag kTag is handled.
    static void changed(UValue* value, bool apply);
};
