// Declares a translated UI string constant from a narrow English literal:
//     TRANSLATED(kCancelText, "Cancel");
// The key is the wide-literal cache's copy of the text; the translation is looked up on first use
// (see `FTranslatedString`).
#pragma once

#include "sequencer/base/strings/ftranslatedstring.h"
#include "sequencer/base/strings/wideliteralcache.h"

#define TRANSLATED(name, text)                                                                               \
    FTranslatedString name = {WideLiteralCache::instance()->wideString(text), nullptr}
